// End-to-end on the real main window (offscreen, over the checkerboard, a data folder of its
// own, the editor's style and Qt's translations installed as at start-up): every dialog the
// editor opens speaks Portuguese and reads well, starts in a folder that exists, the file
// dialogs' column titles and places have room for their texts, and the background dialog's
// completion list closes with it.
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "common/Contrast.h"
#include "common/LogCatcher.h"
#include "common/MainWindowDriver.h"
#include "common/TestFiles.h"
#include "common/TextRoom.h"
#include "composition/untGDICGRenderer.h"
#include "shared/ui/untZoltDialog.h"
#include "ui_Main.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>

namespace {

constexpr int kWait = 15000;

// Runs the command; the first modal window it shows is handed to pLook once pLook finds it
// ready (it returns false until then), then closed. False when no modal window came.
bool withNextModal(const std::function<void()>& command, const std::function<bool(QWidget*)>& look)
{
    bool bDone = false;
    QElapsedTimer waited;
    waited.start();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (bDone || !pModal || !pModal->isVisible())
            return;
        if (!look(pModal) && waited.elapsed() < kWait)
            return;
        bDone = true;
        if (!pModal->isVisible())
            return; // answered by pLook
        if (auto* pDialog = qobject_cast<QDialog*>(pModal))
            pDialog->reject();
        else
            pModal->close();
    });
    timer.start(20);
    command();
    return bDone;
}

QString withoutAccelerator(QString s)
{
    return s.remove(QLatin1Char('&'));
}

// A file dialog is ready once its folder has been read.
bool folderRead(QFileDialog* pDialog)
{
    auto* pTree = pDialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    return pTree && pTree->model()->rowCount(pTree->rootIndex()) > 0;
}

} // namespace

class TestMainWindowDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void qtTextsArePortuguese();
    void aMissingTranslationIsLogged();
    void dialogsReadWell_data();
    void dialogsReadWell();
    void firstFolderExists_data();
    void firstFolderExists();
    void fileDialogTextsHaveRoom_data();
    void fileDialogTextsHaveRoom();
    void backgroundCompletionClosesWithTheDialog();

private:
    Ui::TfrmMarovane* ui() const { return m_pWindow->form(); }
    QString folder() const { return m_pData->path() + QStringLiteral("/projetos"); }
    // Measures the texts of the widget, saves its grab when MAROVANE_GRAB_DIR names a folder,
    // and fails with the texts that read badly.
    void checkReadsWell(QWidget* pWidget, const QString& sName);

    // The window on the data folder, shown, with its video format read.
    void startWindow();

    std::unique_ptr<QTemporaryDir> m_pData;
    std::unique_ptr<QTemporaryDir> m_pConfig;
    QTemporaryDir m_oRuntime;
    std::unique_ptr<TfrmMarovane> m_pWindow;
};

void TestMainWindowDialogs::initTestCase()
{
    QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime));
    // As the program's start-up does.
    QVERIFY(ApplyGlossyStyle(*qApp, false));
    QVERIFY(InstallQtTranslations(*qApp));
}

void TestMainWindowDialogs::init()
{
    QVERIFY(MainWindowDriver::useFreshDataFolder(m_pData));
    QVERIFY(MainWindowDriver::useFreshConfigFolder(m_pConfig));
    QVERIFY(QDir().mkpath(m_pData->path() + QStringLiteral("/marovane")));
    // The folder every dialog starts in: a composition, a picture, a clip and a folder.
    QVERIFY(QDir().mkpath(folder() + QStringLiteral("/Vinhetas")));
    QVERIFY(QFile::copy(QStringLiteral(MAROVANE_TEST_DATA "/app/Abertura.xml"),
                        folder() + QStringLiteral("/Abertura.xml")));
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(folder() + QStringLiteral("/Logo.jpg")));
    QVERIFY(QFile::copy(QStringLiteral(APP_MEDIA_DIR "/five_frames.mkv"),
                        folder() + QStringLiteral("/fundo 1.mkv")));
    QVERIFY(QFile::copy(QStringLiteral(APP_MEDIA_DIR "/five_frames.mkv"),
                        folder() + QStringLiteral("/fundo 2.mkv")));
    TestFiles::writeBytes(
        m_pData->path() + QStringLiteral("/marovane/marovane.sav"),
        ("[marovane]\r\nSavePath=" + folder() + "\r\nImgDirPath=" + folder() + "\r\n").toUtf8());
    startWindow();
}

void TestMainWindowDialogs::startWindow()
{
    m_pWindow = std::make_unique<TfrmMarovane>(QStringList{});
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    QTRY_COMPARE_WITH_TIMEOUT(m_pWindow->VideoWidth(), 1920, kWait);
    m_pWindow->OpenDialog()->setDirectory(folder());
}

void TestMainWindowDialogs::cleanup()
{
    m_pWindow.reset();
    QThreadPool::globalInstance()->waitForDone(kWait);
    m_pData.reset();
    m_pConfig.reset();
}

void TestMainWindowDialogs::cleanupTestCase()
{
    QThreadPool::globalInstance()->waitForDone(kWait);
}

void TestMainWindowDialogs::checkReadsWell(QWidget* pWidget, const QString& sName)
{
    QImage grab;
    const QList<Contrast::Patch> patches = Contrast::measureTexts(pWidget, &grab);
    // The grab and every figure, to look at.
    const QString sDir = qEnvironmentVariable("MAROVANE_GRAB_DIR");
    if (!sDir.isEmpty()) {
        grab.save(sDir + QLatin1Char('/') + sName + QStringLiteral(".png"));
        QFile figures(sDir + QLatin1Char('/') + sName + QStringLiteral(".txt"));
        if (figures.open(QIODevice::WriteOnly | QIODevice::Text))
            for (const Contrast::Patch& patch : patches)
                figures.write(patch.describe().toUtf8() + '\n');
    }
    double dLowest = 21;
    QString sLowest;
    for (const Contrast::Patch& patch : patches)
        if (patch.dRatio < dLowest) {
            dLowest = patch.dRatio;
            sLowest = patch.describe();
        }
    qInfo().noquote() << sName << "lowest:" << sLowest;
    // A warning has its text and its button.
    QVERIFY2(patches.size() >= 2, qPrintable(QString::number(patches.size())));
    const QString sBad = Contrast::badlyRead(patches, 4.5);
    QVERIFY2(sBad.isEmpty(), qPrintable(QLatin1Char('\n') + sBad));
}

// Qt's standard buttons, the file dialog's labels and the editors' context menus speak
// Portuguese.
void TestMainWindowDialogs::qtTextsArePortuguese()
{
    QStringList buttons;
    QVERIFY(withNextModal([this] { QTest::mouseClick(ui()->btLimpar, Qt::LeftButton); },
                          [&](QWidget* pModal) {
                              auto* pBox = qobject_cast<QMessageBox*>(pModal);
                              if (!pBox)
                                  return false;
                              for (QAbstractButton* pButton : pBox->buttons())
                                  buttons << withoutAccelerator(pButton->text());
                              return true;
                          }));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Não", "Sim"}));

    QStringList labels;
    QVERIFY(withNextModal(
        [this] { QTest::mouseClick(ui()->btAbrir, Qt::LeftButton); },
        [&](QWidget* pModal) {
            auto* pDialog = qobject_cast<QFileDialog*>(pModal);
            if (!pDialog)
                return false;
            for (const char* pName : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                if (auto* pLabel = pDialog->findChild<QLabel*>(pName))
                    labels << withoutAccelerator(pLabel->text());
            auto* pBox = pDialog->findChild<QDialogButtonBox*>();
            if (pBox)
                for (QAbstractButton* pButton : pBox->buttons())
                    labels << withoutAccelerator(pButton->text());
            return true;
        }));
    QCOMPARE(labels, (QStringList{"Procurar em:", "Nome do arquivo:", "Arquivos do tipo:", "Abrir",
                                  "Cancelar"}));

    // The inspector's and the tools' line edits share Qt's menu.
    std::unique_ptr<QMenu> pMenu(ui()->EditTexto->createStandardContextMenu());
    QStringList entries;
    for (QAction* pAction : pMenu->actions())
        if (!pAction->isSeparator())
            entries << withoutAccelerator(pAction->text()).section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(entries.contains(QStringLiteral("Desfazer")) &&
                 entries.contains(QStringLiteral("Colar")),
             qPrintable(entries.join(QLatin1Char('|'))));
}

// Without Qt's translation the editor starts all the same, and says why Qt speaks English.
void TestMainWindowDialogs::aMissingTranslationIsLogged()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    LogCatcher log("marovane.app");
    QVERIFY(!InstallQtTranslations(*qApp, empty.path()));
    QCOMPARE(log.warnings().size(), 1);
    QVERIFY2(log.warnings().constFirst().contains(QStringLiteral("qtbase_pt_BR.qm")),
             qPrintable(log.warnings().constFirst()));
    // The translation installed before stays.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
}

void TestMainWindowDialogs::dialogsReadWell_data()
{
    QTest::addColumn<QString>("sDialog");
    for (const char* pName : {"open", "save", "background", "picture", "folder", "question",
                              "warning", "text input", "text edit", "colour list", "font list"})
        QTest::newRow(pName) << QString::fromLatin1(pName);
}

// Each dialog's texts read at 4.5 : 1 or better against their backgrounds, a row selected in
// the file dialogs.
void TestMainWindowDialogs::dialogsReadWell()
{
    QFETCH(QString, sDialog);
    const QString sGrabName = QString(sDialog).replace(QLatin1Char(' '), QLatin1Char('-'));
    if (sDialog.endsWith(QLatin1String(" list"))) {
        QComboBox* pList = sDialog == QLatin1String("colour list")
                               ? ui()->cxColorComboBoxRectangleInicio
                               : static_cast<QComboBox*>(ui()->cxFontNameTexto);
        QTest::mouseClick(sDialog == QLatin1String("colour list") ? ui()->btRectangle
                                                                  : ui()->btTexto,
                          Qt::LeftButton);
        pList->showPopup();
        QTRY_VERIFY(pList->view()->isVisible());
        QTest::qWait(200);
        checkReadsWell(pList->view()->window(), sGrabName);
        pList->hidePopup();
        return;
    }
    const auto look = [&](QWidget* pModal) {
        if (auto* pFiles = qobject_cast<QFileDialog*>(pModal)) {
            if (!folderRead(pFiles))
                return false;
            auto* pTree = pFiles->findChild<QTreeView*>(QStringLiteral("treeView"));
            pTree->setCurrentIndex(pTree->model()->index(0, 0, pTree->rootIndex()));
            pTree->selectionModel()->select(pTree->currentIndex(),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
        }
        QTest::qWait(200);
        checkReadsWell(pModal, sGrabName);
        // A text box opens with its text selected: it must read as well once it is not.
        auto* pMemo = pModal->findChild<QPlainTextEdit*>();
        if (pMemo && pMemo->isVisible()) {
            pMemo->moveCursor(QTextCursor::End);
            QTest::qWait(100);
            checkReadsWell(pModal, sGrabName + QStringLiteral("-unselected"));
        }
        return true;
    };
    std::function<void()> command;
    if (sDialog == QLatin1String("open")) {
        command = [this] { QTest::mouseClick(ui()->btAbrir, Qt::LeftButton); };
    } else if (sDialog == QLatin1String("save")) {
        m_pWindow->LoadComposition(folder() + QStringLiteral("/Abertura.xml"));
        QVERIFY(m_pWindow->CompositionStore()->GetCount() > 0);
        command = [this] { QTest::mouseClick(ui()->btSalvar, Qt::LeftButton); };
    } else if (sDialog == QLatin1String("background")) {
        command = [this] { QTest::mouseClick(ui()->bfLoadFundo, Qt::LeftButton); };
    } else if (sDialog == QLatin1String("picture") || sDialog == QLatin1String("folder")) {
        QTest::mouseClick(sDialog == QLatin1String("picture") ? ui()->btImagem : ui()->btImgSeq,
                          Qt::LeftButton);
        command = [this] { m_pWindow->VerificaAdicionarItem(900, 500); };
    } else if (sDialog == QLatin1String("question")) {
        command = [this] { QTest::mouseClick(ui()->btLimpar, Qt::LeftButton); };
    } else if (sDialog == QLatin1String("warning")) {
        command = [] { TfrmMarovane::ShowWarning(QStringLiteral("O arquivo não pôde ser lido.")); };
    } else if (sDialog == QLatin1String("text edit")) {
        // "Editar Texto" on a static text of the composition.
        m_pWindow->LoadComposition(folder() + QStringLiteral("/Abertura.xml"));
        m_pWindow->SelectItemByName(QStringLiteral("GCText1"));
        command = [this] { ui()->EditarTexto1->trigger(); };
    } else if (sDialog == QLatin1String("text input")) {
        QTest::mouseClick(ui()->btTexto, Qt::LeftButton);
        ui()->EditTexto->clear();
        command = [this] { m_pWindow->VerificaAdicionarItem(900, 500); };
    }
    QVERIFY(withNextModal(command, look));
}

void TestMainWindowDialogs::firstFolderExists_data()
{
    QTest::addColumn<QString>("sDialog");
    QTest::newRow("picture, remembered folder gone") << "picture";
    QTest::newRow("folder, remembered folder gone") << "folder";
    QTest::newRow("open, last composition's folder gone") << "open";
}

// A folder that has gone gives the user's home, with no name typed in.
void TestMainWindowDialogs::firstFolderExists()
{
    QFETCH(QString, sDialog);
    const QString sGone = m_pData->path() + QStringLiteral("/levado");
    QVERIFY(QDir().mkpath(sGone));
    QVERIFY(QFile::copy(folder() + QStringLiteral("/Abertura.xml"),
                        sGone + QStringLiteral("/Abertura.xml")));
    std::function<void()> command;
    if (sDialog == QLatin1String("open")) {
        m_pWindow->LoadComposition(sGone + QStringLiteral("/Abertura.xml"));
        command = [this] { QTest::mouseClick(ui()->btAbrir, Qt::LeftButton); };
    } else {
        // The remembered folder is read at start-up: the editor starts again with it.
        m_pWindow.reset();
        TestFiles::writeBytes(
            m_pData->path() + QStringLiteral("/marovane/marovane.sav"),
            ("[marovane]\r\nSavePath=" + folder() + "\r\nImgDirPath=" + sGone + "\r\n").toUtf8());
        m_pWindow = std::make_unique<TfrmMarovane>(QStringList{});
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        QTest::mouseClick(sDialog == QLatin1String("picture") ? ui()->btImagem : ui()->btImgSeq,
                          Qt::LeftButton);
        command = [this] { m_pWindow->VerificaAdicionarItem(900, 500); };
    }
    QVERIFY(QDir(sGone).removeRecursively());
    QString sFolder;
    QString sName = QStringLiteral("?");
    QVERIFY(withNextModal(command, [&](QWidget* pModal) {
        auto* pDialog = qobject_cast<QFileDialog*>(pModal);
        if (!pDialog)
            return false;
        sFolder = pDialog->directory().absolutePath();
        if (auto* pEdit = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            sName = pEdit->text();
        return true;
    }));
    QCOMPARE(sFolder, QDir::homePath());
    QCOMPARE(sName, QString());
}

void TestMainWindowDialogs::fileDialogTextsHaveRoom_data()
{
    QTest::addColumn<QString>("sDialog");
    QTest::addColumn<bool>("bLaterStart");
    for (const char* pDialog : {"open", "save"}) {
        QTest::addRow("%s, first start", pDialog) << QString::fromLatin1(pDialog) << false;
        QTest::addRow("%s, later start", pDialog) << QString::fromLatin1(pDialog) << true;
    }
}

// "Abrir" and "Salvar" show every column title of their details view and every place of their
// side bar whole: on a first start, and on a later one where Qt brings back the narrow columns
// and side bar an operator left them with.
void TestMainWindowDialogs::fileDialogTextsHaveRoom()
{
    QFETCH(QString, sDialog);
    QFETCH(bool, bLaterStart);
    const bool bSave = sDialog == QLatin1String("save");
    const auto open = [this, bSave] {
        QTest::mouseClick(bSave ? ui()->btSalvar : ui()->btAbrir, Qt::LeftButton);
    };
    const auto loadForSaving = [this, bSave] {
        if (bSave)
            m_pWindow->LoadComposition(folder() + QStringLiteral("/Abertura.xml"));
    };
    loadForSaving();
    if (bLaterStart) {
        // The start before: the columns and the side bar narrowed by hand, the dialog closed.
        int iNarrowSidebar = -1;
        QVERIFY(withNextModal(open, [&](QWidget* pModal) {
            auto* pDialog = qobject_cast<QFileDialog*>(pModal);
            if (!pDialog || !folderRead(pDialog))
                return false;
            QHeaderView* pHeader =
                pDialog->findChild<QTreeView*>(QStringLiteral("treeView"))->header();
            for (int i = 0; i < pHeader->count(); ++i)
                pHeader->resizeSection(i, 40);
            auto* pSplitter = pDialog->findChild<QSplitter*>(QStringLiteral("splitter"));
            const QList<int> sizes = pSplitter->sizes();
            pSplitter->setSizes({30, sizes.at(0) + sizes.at(1) - 30});
            iNarrowSidebar = pSplitter->sizes().constFirst();
            return true;
        }));
        QVariant header;
        {
            QSettings remembered(QSettings::UserScope, QStringLiteral("QtProject"));
            remembered.beginGroup(QStringLiteral("FileDialog"));
            QCOMPARE(remembered.value(QStringLiteral("sidebarWidth")).toInt(), iNarrowSidebar);
            header = remembered.value(QStringLiteral("treeViewHeader"));
        }
        QVERIFY(header.isValid());
        // The window's own file dialog remembers its state too as the window closes; what the
        // next start finds is the narrowed dialog's, as when that one is closed last.
        m_pWindow.reset();
        {
            QSettings remembered(QSettings::UserScope, QStringLiteral("QtProject"));
            remembered.beginGroup(QStringLiteral("FileDialog"));
            remembered.setValue(QStringLiteral("sidebarWidth"), iNarrowSidebar);
            remembered.setValue(QStringLiteral("treeViewHeader"), header);
        }
        startWindow();
        loadForSaving();
    }
    if (bSave)
        QVERIFY(m_pWindow->CompositionStore()->GetCount() > 0);

    QList<TextRoom::Text> columns;
    QList<TextRoom::Text> places;
    QFileDialog::ViewMode viewMode = QFileDialog::List;
    QVERIFY(withNextModal(open, [&](QWidget* pModal) {
        auto* pDialog = qobject_cast<QFileDialog*>(pModal);
        if (!pDialog || !folderRead(pDialog))
            return false;
        viewMode = pDialog->viewMode();
        columns = TextRoom::headerSections(
            *pDialog->findChild<QTreeView*>(QStringLiteral("treeView"))->header());
        places = TextRoom::listEntries(
            *pDialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar")));
        return true;
    }));
    for (const TextRoom::Text& text : columns + places)
        qInfo().noquote() << text.describe();
    // The details view, its four columns, and the places Qt lists first.
    QCOMPARE(viewMode, QFileDialog::Detail);
    QStringList titles;
    for (const TextRoom::Text& text : columns)
        titles << text.sText;
    QCOMPARE(titles, (QStringList{"Nome", "Tamanho", "Tipo", "Data de modificação"}));
    QVERIFY(places.size() >= 2);
    QCOMPARE(places.constFirst().sText, QStringLiteral("Computador"));
    const QString sCramped = TextRoom::cramped(columns + places);
    QVERIFY2(sCramped.isEmpty(), qPrintable(QLatin1Char('\n') + sCramped));
}

// A name typed in the background dialog shows the completion list, which reads well; Enter
// chooses the file and the list goes with the dialog (kept for the window's lifetime): the next
// click on the window lands where it is aimed. Keys and clicks go through the windows, as the
// user's do.
void TestMainWindowDialogs::backgroundCompletionClosesWithTheDialog()
{
    bool bListShown = false;
    QList<Contrast::Patch> completion;
    QVERIFY(withNextModal([this] { QTest::mouseClick(ui()->bfLoadFundo, Qt::LeftButton); },
                          [&](QWidget* pModal) {
                              auto* pDialog = qobject_cast<QFileDialog*>(pModal);
                              if (!pDialog || !folderRead(pDialog))
                                  return false;
                              auto* pName =
                                  pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                              pName->setFocus();
                              pName->clear();
                              // A name in the folder the dialog shows, as an operator types
                              // it: the list completes it from the entries already read, with
                              // no other folder to wait for.
                              for (const QChar c : QStringLiteral("fundo 1.mkv")) {
                                  QTest::keyClick(pDialog->windowHandle(), c.toLatin1());
                                  QTest::qWait(10);
                              }
                              QAbstractItemView* pPopup = pName->completer()->popup();
                              QElapsedTimer shown;
                              shown.start();
                              while (!pPopup->isVisible() && shown.elapsed() < kWait)
                                  QTest::qWait(20);
                              bListShown = pPopup->isVisible();
                              QTest::qWait(100);
                              completion = Contrast::measureTexts(pPopup);
                              QTest::keyClick(pDialog->windowHandle(), Qt::Key_Return);
                              QTest::qWait(200);
                              // Enter accepted the dialog: nothing is left to close.
                              return true;
                          }));
    QVERIFY(bListShown);
    // The list reads as well as the dialog.
    QVERIFY(!completion.isEmpty());
    QVERIFY2(Contrast::badlyRead(completion, 4.5).isEmpty(),
             qPrintable(Contrast::badlyRead(completion, 4.5)));
    QTRY_COMPARE_WITH_TIMEOUT(ui()->lbNome->text(), QStringLiteral("fundo 1.mkv"), kWait);
    QTest::qWait(300);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // A click on the rectangle tool, through the window.
    QVERIFY(!ui()->btRectangle->isChecked());
    const QPoint at = ui()->btRectangle->mapTo(m_pWindow.get(), ui()->btRectangle->rect().center());
    QTest::mouseClick(m_pWindow->windowHandle(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(ui()->btRectangle->isChecked());
}

QTEST_MAIN(TestMainWindowDialogs)
#include "tst_MainWindowDialogs.moc"
