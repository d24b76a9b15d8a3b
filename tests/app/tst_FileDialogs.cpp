// The editor's file dialogs on their own: the folder they start in, and their completion list
// closed with them.
#include "app/FileDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

class TestFileDialogs : public QObject
{
    Q_OBJECT

private slots:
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
};

QTEST_MAIN(TestFileDialogs)
#include "tst_FileDialogs.moc"
