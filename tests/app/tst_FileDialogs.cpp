// The editor's file dialogs on their own: the folder they start in, room for their column
// titles and places, and their completion list closed with them.
#include "app/FileDialogs.h"
#include "common/TextRoom.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

class TestFileDialogs : public QObject
{
    Q_OBJECT

private slots:
    // What Qt's file dialogs remember goes to a folder of the test's own.
    void initTestCase()
    {
        QVERIFY(m_oConfig.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_oConfig.path());
    }

    void startFolderExists_data()
    {
        QTest::addColumn<QString>("sWanted");
        QTest::addColumn<bool>("bKept");
        QTest::newRow("existing folder") << "" << true;
        QTest::newRow("folder that has gone") << "/gone" << false;
        QTest::newRow("folder under one that has gone") << "/gone/Documentos" << false;
        QTest::newRow("a file, not a folder") << "/file.txt" << false;
        QTest::newRow("nothing remembered") << QStringLiteral("<none>") << false;
    }

    // A folder that exists is kept; anything else gives the user's home.
    void startFolderExists()
    {
        QFETCH(QString, sWanted);
        QFETCH(bool, bKept);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.path() + QStringLiteral("/file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        sWanted = sWanted == QLatin1String("<none>") ? QString() : dir.path() + sWanted;
        QCOMPARE(FileDialogs::existingStartFolder(sWanted), bKept ? sWanted : QDir::homePath());
    }

    // The dialog starts in the folder that exists, with no name typed in.
    void preparedDialogStartsInAFolderThatExists()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFileDialog dialog;
        FileDialogs::prepare(dialog, dir.path() + QStringLiteral("/Documentos"));
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog.directory().absolutePath(), QDir::homePath());
        auto* pName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(pName);
        QCOMPARE(pName->text(), QString());
    }

    void textsHaveRoom_data()
    {
        QTest::addColumn<bool>("bNarrowRemembered");
        QTest::newRow("nothing remembered") << false;
        QTest::newRow("narrow widths remembered") << true;
    }

    // Each visible column title and each place of the side bar has the room its text needs
    // once the dialog shows, whether Qt remembers nothing or narrow widths from a dialog before.
    void textsHaveRoom()
    {
        QFETCH(bool, bNarrowRemembered);
        QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
            .remove(QStringLiteral("FileDialog"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (bNarrowRemembered) {
            // A dialog left with narrow columns and side bar; Qt keeps them as it goes.
            QFileDialog before;
            before.setOption(QFileDialog::DontUseNativeDialog);
            before.setDirectory(dir.path());
            before.show();
            QVERIFY(QTest::qWaitForWindowExposed(&before));
            QHeaderView* pHeader =
                before.findChild<QTreeView*>(QStringLiteral("treeView"))->header();
            for (int i = 0; i < pHeader->count(); ++i)
                pHeader->resizeSection(i, 30);
            auto* pSplitter = before.findChild<QSplitter*>(QStringLiteral("splitter"));
            const QList<int> sizes = pSplitter->sizes();
            pSplitter->setSizes({20, sizes.at(0) + sizes.at(1) - 20});
        }
        QFileDialog dialog;
        FileDialogs::prepare(dialog, dir.path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<TextRoom::Text> columns = TextRoom::headerSections(
            *dialog.findChild<QTreeView*>(QStringLiteral("treeView"))->header());
        const QList<TextRoom::Text> places =
            TextRoom::listEntries(*dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar")));
        for (const TextRoom::Text& text : columns + places)
            qInfo().noquote() << text.describe();
        QCOMPARE(columns.size(), 4);
        QVERIFY(places.size() >= 2);
        const QString sCramped = TextRoom::cramped(columns + places);
        QVERIFY2(sCramped.isEmpty(), qPrintable(QLatin1Char('\n') + sCramped));
    }

    // The completion list shown while a name is typed closes when the dialog is accepted or
    // cancelled, though the dialog itself lives on.
    void completionClosesWithTheDialog_data()
    {
        QTest::addColumn<bool>("bAccept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void completionClosesWithTheDialog()
    {
        QFETCH(bool, bAccept);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* pName : {"fundo 1.mkv", "fundo 2.mkv"}) {
            QFile file(dir.path() + QLatin1Char('/') + QLatin1String(pName));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFileDialog dialog;
        FileDialogs::prepare(dialog, dir.path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The names are completed once the folder has been read (on another thread).
        auto* pTree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(pTree);
        QTRY_COMPARE_WITH_TIMEOUT(pTree->model()->rowCount(pTree->rootIndex()), 2, 15000);
        auto* pName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(pName && pName->completer());
        pName->setFocus();
        QTest::keyClicks(pName, QStringLiteral("fun"));
        QAbstractItemView* pPopup = pName->completer()->popup();
        QTRY_VERIFY_WITH_TIMEOUT(pPopup->isVisible(), 15000);
        if (bAccept)
            QMetaObject::invokeMethod(&dialog, "accept");
        else
            dialog.reject();
        QVERIFY(!dialog.isVisible());
        QVERIFY(!pPopup->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    // Each time the dialog shows, the name it fills in (the name typed last, or the one chosen
    // for it) is selected with the focus in its box, once Qt has read the folder and filled the
    // box in again: what the operator types replaces it.
    void aTypedNameReplacesTheFilledInOne_data()
    {
        QTest::addColumn<bool>("bSave");
        QTest::newRow("open, the name typed last") << false;
        QTest::newRow("save, a name chosen for it") << true;
    }
    void aTypedNameReplacesTheFilledInOne()
    {
        QFETCH(bool, bSave);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList typed{dir.path() + QStringLiteral("/noticias.mp4"),
                                dir.path() + QStringLiteral("/fundo.png"),
                                dir.path() + QStringLiteral("/vinheta.mov")};
        for (const QString& sFile : typed) {
            QFile file(sFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFileDialog dialog;
        FileDialogs::prepare(dialog, dir.path());
        dialog.setFileMode(bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        auto* pName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(pName);
        if (bSave)
            dialog.selectFile(QStringLiteral("composicao.xml"));
        else
            pName->setText(QStringLiteral("antigo.mp4"));
        for (const QString& sTyped : typed) {
            const QString sFilledIn = pName->text();
            QVERIFY(!sFilledIn.isEmpty());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            // The folder read and the name filled in again meanwhile, on Qt's own time.
            QTest::qWait(300);
            QTRY_VERIFY(pName->hasFocus());
            QCOMPARE(pName->text(), sFilledIn);
            QCOMPARE(pName->selectedText(), sFilledIn);
            QTest::keyClicks(pName, sTyped);
            QCOMPARE(pName->text(), sTyped);
            dialog.hide();
        }
    }

private:
    QTemporaryDir m_oConfig;
};

QTEST_MAIN(TestFileDialogs)
#include "tst_FileDialogs.moc"
