#include "app/FileDialogs.h"

#include "app/AppLog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace FileDialogs {

QString existingStartFolder(const QString& sWanted)
{
    if (!sWanted.isEmpty() && QFileInfo(sWanted).isDir())
        return sWanted;
    // Qt would show the nearest folder above with the missing name typed in as a file name.
    qCInfo(lcApp).noquote() << "The folder"
                            << (sWanted.isEmpty() ? QStringLiteral("\"\"") : sWanted)
                            << "does not exist; the dialog starts in the user's home";
    return QDir::homePath();
}

void prepare(QFileDialog& dialog, const QString& sStartFolder)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!sStartFolder.isEmpty())
        dialog.setDirectory(existingStartFolder(sStartFolder));
    // The completion list is a window of its own, outside the dialog's style: named for it.
    for (QLineEdit* pEdit : dialog.findChildren<QLineEdit*>())
        if (QCompleter* pCompleter = pEdit->completer())
            pCompleter->popup()->setObjectName(QStringLiteral("FileNameCompletion"));
    // Hiding the dialog leaves that window on screen, where it takes the next click; Enter in
    // the name box chooses the file and closes the dialog while the list is still showing.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [pDialog = &dialog] {
        const QList<QLineEdit*> edits = pDialog->findChildren<QLineEdit*>();
        for (QLineEdit* pEdit : edits)
            if (QCompleter* pCompleter = pEdit->completer())
                if (pCompleter->popup() && pCompleter->popup()->isVisible())
                    pCompleter->popup()->hide();
    });
}

} // namespace FileDialogs
