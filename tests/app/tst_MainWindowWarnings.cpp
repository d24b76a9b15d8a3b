// End-to-end on the real main window (offscreen, a data folder of its own, Qt's translations
// installed as at start-up): a damaged file opened through "Abrir" and a save through "Salvar"
// into a place that cannot be written each show one warning that names the file and speaks
// Brazilian Portuguese only, and leave the composition, its undo history and the current file
// as they were.
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "common/FullDisk.h"
#include "common/MainWindowDriver.h"
#include "common/TestFiles.h"
#include "composition/untClassesGC.h"
#include "composition/untGDICGRenderer.h"
#include "ui_Main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr int kWait = 15000;

// English words that a reason may hold when a text of the editor, of its file layer or of Qt
// escaped translation. "no" is left out: it is Portuguese too ("no dispositivo").
const QRegularExpression kEnglish(
    QStringLiteral("\\b(cannot|can't|could|the|document|error|file|root|element|range|check|"
                   "temporary|write|written|rename|replace|flush|close|create|disk|not|holds|"
                   "does|exist|open|read|value|valid|invalid|is|of|space|left|on|device|such|"
                   "directory|folder|permission|denied|unknown|premature|end|tag|mismatch|"
                   "line|column|character|unexpected|too|large)\\b"),
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);

// The English words of the text, as found.
QStringList englishWords(const QString& sText)
{
    QStringList words;
    for (auto it = kEnglish.globalMatch(sText); it.hasNext();)
        words << it.next().captured(1);
    return words;
}

// Clicks the button, answers its file dialog with sFile and takes the text of the message box
// that follows (accepted then). Fails the test when the dialog or the box does not come.
void clickAndTakeWarning(QAbstractButton* pButton, const QString& sFile, QString* pWarning)
{
    bool bDialogDone = false;
    bool bPlainText = false;
    QStringList unexpected;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pModal->isVisible())
            return;
        if (auto* pDialog = qobject_cast<QFileDialog*>(pModal); pDialog && !bDialogDone) {
            auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* pList = pDialog->findChild<QListView*>(QStringLiteral("listView"));
            // A name filled in is selected in the list once the folder has been read, which
            // writes it into the name box again: the user types after that.
            if (pName && !pName->text().isEmpty() && pList &&
                !pList->selectionModel()->hasSelection() && waited.elapsed() < kWait)
                return;
            if (pList)
                pList->selectionModel()->clearSelection();
            if (pName) {
                const QSignalBlocker noCompletion(pName);
                pName->setText(sFile);
            }
            bDialogDone = true;
            QMetaObject::invokeMethod(pDialog, "accept");
            return;
        }
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal); pBox && bDialogDone) {
            *pWarning = pBox->windowTitle() + QLatin1Char('|') + pBox->text();
            bPlainText = pBox->textFormat() == Qt::PlainText;
            pBox->accept();
            return;
        }
        unexpected << pModal->windowTitle();
        if (auto* pOther = qobject_cast<QDialog*>(pModal))
            pOther->reject();
    });
    poll.start(10);
    // The click returns when the command has ended, its modal windows answered.
    QTest::mouseClick(pButton, Qt::LeftButton);
    poll.stop();
    QCOMPARE(unexpected, QStringList());
    QVERIFY(bDialogDone);
    QVERIFY2(!pWarning->isEmpty(), "no warning");
    // The box shows the text as written: nothing in it is taken for markup and hidden.
    QVERIFY2(bPlainText, qPrintable(*pWarning));
}

std::shared_ptr<TItemGCText> textItem(const QString& sName, const QString& sText)
{
    return std::make_shared<TItemGCText>(sText, 40, 200, 600, 0, 0, 0xFFFFFF, 1.0,
                                         QStringLiteral("DejaVu Sans"), false, false, false, sName);
}

} // namespace

class TestMainWindowWarnings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void aDamagedFileWarnsInPortuguese_data();
    void aDamagedFileWarnsInPortuguese();
    void anUnwritableTargetWarnsInPortuguese_data();
    void anUnwritableTargetWarnsInPortuguese();

private:
    QString savePath() const { return m_pData->path() + QStringLiteral("/projetos"); }
    QString inSavePath(const QString& sName) const { return savePath() + QLatin1Char('/') + sName; }
    TGDICGRenderer* store() const { return m_pWindow->CompositionStore(); }
    // What the warning must leave as it was.
    struct State
    {
        QString sComposition;
        QStringList undo;
        QStringList redo;
        QString sLastFile;
    };
    State state() const
    {
        return {store()->GetXMLCode(), m_pWindow->UndoStack(), m_pWindow->RedoStack(),
                m_pWindow->LastFileName()};
    }
    // The warning's title "Marovane", the file named, no English word.
    static void checkWarning(const QString& sWarning, const QString& sFile,
                             const QString& sSentence);
    void checkUnchanged(const State& before) const;

    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
    std::unique_ptr<TfrmMarovane> m_pWindow;
    QString m_sComposition; // the composition opened at the start of every test
};

void TestMainWindowWarnings::initTestCase()
{
    QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime));
    // As the program's start-up does: the XML reader's and the system's texts in Portuguese.
    QVERIFY(InstallQtTranslations(*qApp));
}

void TestMainWindowWarnings::init()
{
    QVERIFY(MainWindowDriver::useFreshDataFolder(m_pData));
    QVERIFY(QDir().mkpath(m_pData->path() + QStringLiteral("/marovane")));
    QVERIFY(QDir().mkpath(savePath()));
    TestFiles::writeBytes(m_pData->path() + QStringLiteral("/marovane/marovane.sav"),
                          ("[marovane]\r\nSavePath=" + savePath() + "\r\n").toUtf8());
    m_pWindow = std::make_unique<TfrmMarovane>(QStringList{});
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    QTRY_COMPARE_WITH_TIMEOUT(m_pWindow->VideoWidth(), 1920, kWait);

    // A composition opened, then an edit: two undo states.
    m_sComposition = inSavePath(QStringLiteral("bom.xml"));
    {
        TGDICGRenderer composition;
        composition.AddToQueue(textItem(QStringLiteral("Titulo"), QStringLiteral("Olá")));
        QVERIFY(composition.SalvarComposicao(m_sComposition));
    }
    QVERIFY(m_pWindow->LoadComposition(m_sComposition, true));
    store()->AddToQueue(textItem(QStringLiteral("Novo"), QStringLiteral("novo")));
    m_pWindow->PushUndoState(true);
    QCOMPARE(m_pWindow->UndoStack().size(), 2);
    QCOMPARE(m_pWindow->LastFileName(), m_sComposition);
}

void TestMainWindowWarnings::cleanup()
{
    m_pWindow.reset();
    QThreadPool::globalInstance()->waitForDone(kWait);
    m_pData.reset();
}

void TestMainWindowWarnings::cleanupTestCase()
{
    QThreadPool::globalInstance()->waitForDone(kWait);
}

void TestMainWindowWarnings::checkWarning(const QString& sWarning, const QString& sFile,
                                          const QString& sSentence)
{
    const QString sStart =
        QStringLiteral("Marovane|") + sSentence.arg(QDir::toNativeSeparators(sFile));
    QVERIFY2(sWarning.startsWith(sStart), qPrintable(sWarning));
    QVERIFY2(sWarning.size() > sStart.size() + 2, qPrintable(sWarning)); // a reason follows
    const QStringList english = englishWords(sWarning);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char(' ')) + " in: " + sWarning));
}

void TestMainWindowWarnings::checkUnchanged(const State& before) const
{
    const State after = state();
    QCOMPARE(after.sComposition, before.sComposition);
    QCOMPARE(after.undo, before.undo);
    QCOMPARE(after.redo, before.redo);
    QCOMPARE(after.sLastFile, before.sLastFile);
}

void TestMainWindowWarnings::aDamagedFileWarnsInPortuguese_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // a part of the reason the warning gives
    QTest::addColumn<QString>("name");   // the damaged file's name
    QTest::newRow("malformed XML")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<classes>\r\n"
                      "  <Item0000 classname=\"TItemGCText\">\r\n</classes>\r\n")
        << "Incompatibilidade de etiqueta de início e fim" << QStringLiteral("danificado.xml");
    QTest::newRow("XML of another kind")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<html><body>Ol\xE1</body></html>\r\n")
        << "não contém uma composição" << QStringLiteral("danificado.xml");
    QTest::newRow("binary bytes") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\x00", 18)
                                  << "linha 1" << QStringLiteral("danificado.xml");
    QTest::newRow("empty file") << QByteArray() << "Fim prematuro do documento"
                                << QStringLiteral("danificado.xml");
    QTest::newRow("number out of range")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<classes>\r\n"
                      "  <Item0000 classname=\"TItemGCRectangle\">\r\n"
                      "    <data name=\"PosX\" type=\"Int64\">10</data>\r\n  </Item0000>\r\n"
                      "  <Item0001 classname=\"TItemGCText\">\r\n"
                      "    <data name=\"FontSize\" type=\"Integer\">99999999999</data>\r\n"
                      "  </Item0001>\r\n</classes>\r\n")
        << "Item0001: valor fora do intervalo permitido" << QStringLiteral("danificado.xml");
    QTest::newRow("a word for a number")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<classes>\r\n"
                      "  <Item0000 classname=\"TItemGCRectangle\">\r\n"
                      "    <data name=\"PosX\" type=\"Int64\">quarenta</data>\r\n"
                      "  </Item0000>\r\n</classes>\r\n")
        << "Item0000: 'quarenta' não é um número inteiro válido"
        << QStringLiteral("danificado.xml");
    QTest::newRow("an element inside a value")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<classes>\r\n"
                      "  <Item0000 classname=\"TItemGCText\">\r\n"
                      "    <data name=\"Text\" type=\"String\"><b>x</b></data>\r\n"
                      "  </Item0000>\r\n</classes>\r\n")
        << "Item0000: o elemento \"Text\"" << QStringLiteral("danificado.xml");
    QTest::newRow("a name that looks like markup")
        << QByteArray() << "Fim prematuro do documento" << QStringLiteral("<b>danificado.xml");
}

void TestMainWindowWarnings::aDamagedFileWarnsInPortuguese()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(QString, name);
    const QString sDamaged = inSavePath(name);
    TestFiles::writeBytes(sDamaged, bytes);
    const State before = state();

    QString sWarning;
    clickAndTakeWarning(m_pWindow->form()->btAbrir, sDamaged, &sWarning);
    if (QTest::currentTestFailed())
        return;
    checkWarning(sWarning, sDamaged, QStringLiteral("A composição %1 não pôde ser aberta: "));
    QVERIFY2(sWarning.contains(reason), qPrintable(sWarning));
    checkUnchanged(before);
}

void TestMainWindowWarnings::anUnwritableTargetWarnsInPortuguese_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("a folder where nothing may be written") << "read-only folder";
    QTest::newRow("a missing folder") << "missing folder";
    QTest::newRow("a full disk") << "full disk";
}

void TestMainWindowWarnings::anUnwritableTargetWarnsInPortuguese()
{
    QFETCH(QString, target);
    std::unique_ptr<FullDisk::Tmpfs> pDisk;
    QString sFile;
    if (target == QLatin1String("read-only folder")) {
        // The system lets root write into any folder it may not.
        if (geteuid() == 0)
            QSKIP("runs as root, who may write into a read-only folder");
        const QString sFolder = inSavePath(QStringLiteral("somente-leitura"));
        QVERIFY(QDir().mkpath(sFolder));
        QVERIFY(QFile::setPermissions(sFolder, QFile::ReadOwner | QFile::ExeOwner));
        sFile = sFolder + QStringLiteral("/nova.xml");
    } else if (target == QLatin1String("missing folder")) {
        sFile = inSavePath(QStringLiteral("nao-existe/nova.xml"));
    } else {
        pDisk = std::make_unique<FullDisk::Tmpfs>();
        if (!pDisk->isMounted())
            QSKIP(qPrintable(pDisk->skipReason()));
        QVERIFY(pDisk->fill());
        sFile = pDisk->path() + QStringLiteral("/nova.xml");
    }
    const State before = state();

    QString sWarning;
    clickAndTakeWarning(m_pWindow->form()->btSalvar, sFile, &sWarning);
    if (QTest::currentTestFailed())
        return;
    checkWarning(sWarning, sFile, QStringLiteral("A composição %1 não pôde ser salva: "));
    checkUnchanged(before);
    QVERIFY(!QFileInfo::exists(sFile));
    const QFileInfo folder(QFileInfo(sFile).path());
    if (folder.exists())
        QCOMPARE(FullDisk::entries(folder.filePath()).filter(QStringLiteral("nova")),
                 QStringList());
}

QTEST_MAIN(TestMainWindowWarnings)
#include "tst_MainWindowWarnings.moc"
