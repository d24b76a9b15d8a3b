/*
 * Writes an undo or redo state into a freshly reserved temporary file and removes that file when
 * the object is destroyed. The constructor first reserves a unique name by exclusive creation,
 * then replaces the empty file with the encoded text through SafeFile. The static helpers give the
 * name pattern that reservation uses and recognise it in a folder listing.
 */
#include "app/UndoHandOver.h"

#include "app/AppLog.h"
#include "platform/Codec1252.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Names tried within one second before giving up.
constexpr int kMaxNames = 100000;

// Used from the destructor and the failure path: a file that cannot be removed is logged, not
// reported by an exception.
void removeFile(const QString& sFileName)
{
    QFile file(sFileName);
    if (file.exists() && !file.remove())
        qCWarning(lcApp).noquote() << QStringLiteral("Cannot remove the hand-over file \"%1\": %2")
                                          .arg(sFileName, file.errorString());
}

} // namespace

QString UndoHandOver::baseName(const QDateTime& oNow)
{
    return QStringLiteral("GCTemp") + oNow.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(".tmp");
}

bool UndoHandOver::isHandOverName(const QString& sName)
{
    // \A and \z anchor the pattern to the whole name; the optional counter has no leading zero.
    static const QRegularExpression oPattern(
        QStringLiteral("\\AGCTemp[0-9]{14}(-[1-9][0-9]*)?\\.tmp\\z"));
    return oPattern.match(sName).hasMatch();
}

QString UndoHandOver::reserveName(const QString& sFolder, const QDateTime& oNow)
{
    const QString sStem = QDir(sFolder).filePath(QStringLiteral("GCTemp") +
                                                 oNow.toString(QStringLiteral("yyyyMMddHHmmss")));
    // The first try has no counter; later tries add "-2", "-3" and so on up to kMaxNames.
    for (int i = 1; i <= kMaxNames; ++i) {
        const QString sName =
            i == 1 ? sStem + QStringLiteral(".tmp") : QStringLiteral("%1-%2.tmp").arg(sStem).arg(i);
        QFile file(sName);
        // NewOnly fails when the name exists, so a success reserves the name; the empty file stays
        // when QFile closes it.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return sName;
        // The open failed yet no file has that name: a real error such as a missing folder, so no
        // further name is tried.
        if (!file.exists())
            throw EMarovaneError(
                QStringLiteral("Cannot create file \"%1\": %2").arg(sName, file.errorString()));
    }
    throw EMarovaneError(QStringLiteral("No free hand-over file name for \"%1\".").arg(sStem));
}

UndoHandOver::UndoHandOver(const QString& sFolder, const QString& sState, const QDateTime& oNow)
    : m_sFileName(reserveName(sFolder, oNow))
{
    // Lines are normalised to CR LF before encoding to Windows-1252.
    const QByteArray bytes = Codec1252::encode(TextFile::joinCrLf(TextFile::splitLines(sState)));
    // The reserved empty file is replaced only by a file written, flushed and closed whole.
    QString sError;
    if (!SafeFile::writeFile(m_sFileName, bytes, &sError)) {
        // The reserved name is removed before raising, so a failed constructor leaves no file.
        removeFile(m_sFileName);
        throw EMarovaneError(sError);
    }
}

UndoHandOver::~UndoHandOver()
{
    removeFile(m_sFileName);
}
