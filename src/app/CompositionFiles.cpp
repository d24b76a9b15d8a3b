#include "app/CompositionFiles.h"

#include "app/AppLog.h"
#include "app/LeftoverFiles.h"
#include "app/UndoHistory.h"
#include "composition/untClassesGC.h"
#include "composition/untGDICGRenderer.h"
#include "platform/AppFolders.h"
#include "platform/Codec1252.h"
#include "platform/SafeFile.h"
#include "platform/TextFile.h"
#include "video/IVideoFrame.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <vector>

namespace CompositionFiles {

namespace {

const QString kNameHeader = QStringLiteral("<DATA NAME=\"NAME\" TYPE=\"STRING\">");
const QString kTextHeader = QStringLiteral("<DATA NAME=\"TEXT\" TYPE=\"STRING\">");
const QString kDataClose = QStringLiteral("</data>");

// Without leading and trailing characters of code 32 or less.
QString trimmed(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// The first 32 characters, upper-cased. Upper-casing does not follow the user's locale: under
// a Turkish one "name" would become "NAMİ" and no header would ever match.
QString header(const QString& sTrimmed)
{
    return sTrimmed.left(32).toUpper();
}

// The value of a one-line element: after its first ">" and before the next "<" (looked for
// among the characters 2 to 1001), entities decoded.
QString lineValue(const QString& sTrimmed)
{
    const qsizetype iOpen = sTrimmed.indexOf(QLatin1Char('>'));
    const qsizetype iClose = sTrimmed.left(1001).indexOf(QLatin1Char('<'), 1);
    if (iOpen < 0 || iClose < 0 || iClose <= iOpen)
        return QString();
    QString v = sTrimmed.mid(iOpen + 1, iClose - iOpen - 1);
    v.replace(QLatin1String("&lt;"), QLatin1String("<"));
    v.replace(QLatin1String("&gt;"), QLatin1String(">"));
    v.replace(QLatin1String("&quot;"), QLatin1String("\""));
    v.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return v;
}

// The text escaped once, in the element's lines: "&", then "<", then ">"; each line break
// starts a new line; characters an XML document cannot hold are left out, as the serializer
// leaves them out.
QStringList escapedLines(const QString& sText)
{
    QString s;
    s.reserve(sText.size());
    for (const QChar c : sText) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n' || u == '\t' || (u >= 0x20 && u != 0xFFFE && u != 0xFFFF))
            s += c;
    }
    s.replace(QLatin1String("&"), QLatin1String("&amp;"));
    s.replace(QLatin1String("<"), QLatin1String("&lt;"));
    s.replace(QLatin1String(">"), QLatin1String("&gt;"));
    QStringList lines = s.split(QStringLiteral("\r\n"));
    QStringList out;
    for (const QString& l : lines)
        out += l.split(QRegularExpression(QStringLiteral("[\r\n]")));
    return out;
}

// The last line of the element opened at iFirst: the first line holding "</data>" (an escaped
// text holds no "<"); iFirst when the file ends without one.
qsizetype elementEnd(const QStringList& oLines, qsizetype iFirst)
{
    for (qsizetype j = iFirst; j < oLines.size(); ++j)
        if (oLines[j].contains(kDataClose))
            return j;
    return iFirst;
}

} // namespace

QString openFailedText(const QString& sFile, const QString& sReason)
{
    return QStringLiteral("A composição %1 não pôde ser aberta: %2")
        .arg(QDir::toNativeSeparators(sFile), sReason);
}

OpenResult open(TGDICGRenderer& store, UndoHistory* pHistory, const QString& sFile,
                const std::function<void()>& showLoaded)
{
    OpenResult result;
    // The store logs the reason in English; the operator reads it in Portuguese.
    QString sReason;
    if (!store.LoadComposicaoByFile(sFile, nullptr, &sReason)) {
        result.sWarning = openFailedText(sFile, sReason);
        return result;
    }
    result.bOpened = true;
    if (showLoaded)
        showLoaded();
    // The opened composition is the only undo state: undo right after it changes nothing.
    if (pHistory) {
        pHistory->clear();
        pHistory->PushUndoState(store.GetXMLCode(), true);
    }
    return result;
}

bool needsReplaceQuestion(const QString& sChosen, const QString& sCurrent)
{
    return sChosen != sCurrent && QFileInfo::exists(sChosen);
}

QString chooseSaveFile(const QString& sCurrent, const QString& sSavePath,
                       const SaveDialogs& dialogs)
{
    QString sFolder = sSavePath;
    QString sName;
    if (!sCurrent.isEmpty()) {
        sFolder = QFileInfo(sCurrent).absolutePath();
        sName = QFileInfo(sCurrent).fileName();
    }
    for (;;) {
        const std::optional<QString> chosen = dialogs.chooseFile(sFolder, sName);
        if (!chosen)
            return QString();
        if (!needsReplaceQuestion(*chosen, sCurrent) || dialogs.confirmReplace())
            return *chosen;
        // No: the dialog shows again where the user was, with that name.
        sFolder = QFileInfo(*chosen).absolutePath();
        sName = QFileInfo(*chosen).fileName();
    }
}

QString thumbnailPath(const QString& sComposition)
{
    const QFileInfo info(sComposition);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".jpg");
}

QByteArray encodeJpeg(const QImage& image, int iQuality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(iQuality);
    // JPEG has no alpha: the picture is written as it shows over black.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        qCWarning(lcApp).noquote() << "The thumbnail could not be encoded:" << writer.errorString();
        return QByteArray();
    }
    return bytes;
}

namespace {

// Writes the picture as a JPEG at the quality into sJpegFile, replacing it whole. The reason of
// a failure in English in *pError, in Portuguese in *pReason.
bool writeThumbnail(const QImage& image, const QString& sJpegFile, int iQuality, QString* pError,
                    QString* pReason)
{
    const QByteArray bytes = encodeJpeg(image, iQuality);
    if (bytes.isEmpty()) {
        if (pError)
            *pError = QStringLiteral("The thumbnail could not be encoded");
        if (pReason)
            *pReason = QStringLiteral("a imagem da saída não pôde ser convertida em JPEG");
        return false;
    }
    return SafeFile::writeFile(sJpegFile, bytes, pError, pReason);
}

} // namespace

bool SaveThumbnail(const QString& sBitmapFile, const QString& sJpegFile, int iQuality,
                   QString* pError, QString* pReason)
{
    QImageReader reader(sBitmapFile);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (pError)
            *pError = QStringLiteral("The snapshot %1 could not be read: %2")
                          .arg(sBitmapFile, reader.errorString());
        if (pReason)
            *pReason =
                QStringLiteral("a imagem da saída não pôde ser lida: %1").arg(reader.errorString());
        return false;
    }
    return writeThumbnail(image, sJpegFile, iQuality, pError, pReason);
}

namespace {

// From the item's name line on: replaces its "Text" element (see RewriteItemTextLine).
bool rewriteTextAfter(QStringList& oLines, qsizetype iNameLine, const QString& sText)
{
    for (qsizetype i = iNameLine + 1; i < oLines.size(); ++i) {
        const QString t = trimmed(oLines[i]);
        if (header(t) == kTextHeader) {
            const qsizetype iLast = elementEnd(oLines, i);
            QStringList replacement = escapedLines(sText);
            replacement.first().prepend(QStringLiteral("<data name=\"Text\" type=\"String\">"));
            replacement.last().append(kDataClose);
            oLines.remove(i, iLast - i + 1);
            for (qsizetype k = 0; k < replacement.size(); ++k)
                oLines.insert(i + k, replacement[k]);
            return true;
        }
        // The item's closing tag: it has no text element of that form (an empty text is
        // written as an empty element), and the next item's text is not this one's.
        if (t.startsWith(QLatin1String("</")) && t != kDataClose)
            return false;
    }
    return false;
}

// The first name line of each name (trimmed, upper-cased), as the search from the file's first
// line finds it.
QHash<QString, qsizetype> nameLines(const QStringList& oLines)
{
    QHash<QString, qsizetype> lines;
    for (qsizetype i = 0; i < oLines.size(); ++i) {
        const QString t = trimmed(oLines[i]);
        if (header(t) == kNameHeader) {
            const QString sName = trimmed(lineValue(t)).toUpper();
            if (!lines.contains(sName))
                lines.insert(sName, i);
        }
    }
    return lines;
}

} // namespace

bool RewriteItemTextLine(QStringList& oLines, const QString& sName, const QString& sText)
{
    const QString sWanted = trimmed(sName).toUpper();
    for (qsizetype i = 0; i < oLines.size(); ++i) {
        const QString t = trimmed(oLines[i]);
        if (header(t) == kNameHeader && trimmed(lineValue(t)).toUpper() == sWanted)
            return rewriteTextAfter(oLines, i, sText);
    }
    return false;
}

bool RewriteTextLines(const QString& sFileName, const TGDICGRenderer& store, QString* pError,
                      QString* pReason)
{
    // Read as the composition's loader reads it, in the code page whatever the bytes look like,
    // so that the lines left alone are written back byte for byte.
    QFile file(sFileName);
    const bool bOpen = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = bOpen ? file.readAll() : QByteArray();
    const bool bRead = bOpen && file.error() == QFileDevice::NoError;
    const QString sText = Codec1252::decode(bytes);
    if (!bRead) {
        if (pError)
            *pError = QStringLiteral("The composition %1 could not be read back").arg(sFileName);
        if (pReason)
            *pReason = QStringLiteral("a composição preparada não pôde ser lida de volta");
        return false;
    }
    QStringList oLines = TextFile::splitLines(sText);
    // One pass finds every item's name line; the texts are then replaced from the file's end
    // back, so that a text of another number of lines leaves the places before it as found.
    const QHash<QString, qsizetype> names = nameLines(oLines);
    std::vector<std::pair<qsizetype, QString>> work;
    for (int i = 0; i < store.GetCount(); ++i) {
        const TGDICGRenderer::ItemPtr pItem = store.GetItemFormQueue(i);
        // The special texts and the tickers are texts too.
        const auto* pText = qobject_cast<const TItemGCText*>(pItem.get());
        if (!pText)
            continue;
        const auto found = names.constFind(trimmed(pText->Name()).toUpper());
        if (found != names.cend())
            work.emplace_back(*found, pText->Text());
    }
    std::stable_sort(work.begin(), work.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [iLine, sItemText] : work)
        rewriteTextAfter(oLines, iLine, sItemText);
    if (!TextFile::writeLines(sFileName, oLines)) {
        if (pError)
            *pError = QStringLiteral("The composition %1 could not be written").arg(sFileName);
        if (pReason)
            *pReason = QStringLiteral("os textos da composição não puderam ser gravados");
        return false;
    }
    return true;
}

QImage drawComposition(const QString& sFile, QSize frameSize, QString* pError, QString* pReason)
{
    const auto fail = [&](const QString& sError, const QString& sReason) {
        if (pError)
            *pError = sError;
        if (pReason)
            *pReason = sReason;
        return QImage();
    };
    if (frameSize.isEmpty())
        return fail(QStringLiteral("No frame size to draw the composition in"),
                    QStringLiteral("o formato de vídeo não tem tamanho para desenhar a miniatura"));
    // A store of its own: the editor's store keeps its frame geometry and its clock.
    TGDICGRenderer drawer;
    QString sLoadError;
    QString sLoadReason;
    if (!drawer.LoadComposicaoByFile(sFile, &sLoadError, &sLoadReason))
        return fail(
            QStringLiteral("The saved composition could not be drawn: %1").arg(sLoadError),
            QStringLiteral("a composição salva não pôde ser desenhada: %1").arg(sLoadReason));
    const VideoFramePtr background =
        IVideoFrame::create(VideoProps::ofSize(frameSize.width(), frameSize.height()));
    background->image().fill(Qt::black);
    // Without effects the items are drawn whole, whatever the clock says of their entrances.
    drawer.SetCompositionEffectsOn(false);
    const VideoFramePtr drawn = drawer.DrawOnFrame(background, false, true);
    if (!drawn)
        return fail(QStringLiteral("The composition could not be drawn"),
                    QStringLiteral("a composição não pôde ser desenhada"));
    return drawn->constImage().copy();
}

SaveResult save(TGDICGRenderer& store, const QString& sFile, const QString& sSnapshotFile,
                QSize frameSize)
{
    SaveResult result;
    // The file is made whole where nobody keeps files, then replaces the user's in one step.
    QTemporaryDir work(AppFolders::temporaryFolderTemplate());
    if (!work.isValid()) {
        result.sError = QStringLiteral("No temporary folder: %1").arg(work.errorString());
        result.sReason = QStringLiteral("não foi possível criar uma pasta temporária: %1")
                             .arg(work.errorString());
        return result;
    }
    const QString sDraft = work.filePath(QStringLiteral("composition.xml"));
    if (!store.SalvarComposicao(sDraft)) {
        result.sError = QStringLiteral("The composition could not be written");
        result.sReason =
            QStringLiteral("a composição não pôde ser preparada numa pasta temporária");
        return result;
    }
    if (!RewriteTextLines(sDraft, store, &result.sError, &result.sReason))
        return result;
    QFile draft(sDraft);
    if (!draft.open(QIODevice::ReadOnly)) {
        result.sError = draft.errorString();
        result.sReason =
            QStringLiteral("a composição preparada não pôde ser lida: %1").arg(draft.errorString());
        return result;
    }
    const QByteArray bytes = draft.readAll();
    if (draft.error() != QFileDevice::NoError) {
        result.sError = draft.errorString();
        result.sReason =
            QStringLiteral("a composição preparada não pôde ser lida: %1").arg(draft.errorString());
        return result;
    }
    if (!SafeFile::writeFile(sFile, bytes, &result.sError, &result.sReason))
        return result;
    result.bSaved = true;
    // What saves of any composition of the folder left when they were killed goes now, off the
    // UI thread.
    LeftoverFiles::removeStaleTemporariesInBackground(QFileInfo(sFile).absolutePath());
    const QString sThumbnail = thumbnailPath(sFile);
    if (!sSnapshotFile.isEmpty()) {
        result.bThumbnail = SaveThumbnail(sSnapshotFile, sThumbnail, kThumbnailQuality,
                                          &result.sError, &result.sReason);
        if (result.bThumbnail)
            return result;
        qCWarning(lcApp).noquote()
            << result.sError << "- the thumbnail is drawn from the composition";
        result.sError.clear();
        result.sReason.clear();
    }
    const QImage drawn = drawComposition(sFile, frameSize, &result.sError, &result.sReason);
    result.bThumbnail = !drawn.isNull() && writeThumbnail(drawn, sThumbnail, kThumbnailQuality,
                                                          &result.sError, &result.sReason);
    // A picture of what the file held before would stand beside content it no longer shows.
    if (!result.bThumbnail && QFileInfo::exists(sThumbnail) && !QFile::remove(sThumbnail))
        qCWarning(lcApp).noquote() << "The old thumbnail" << sThumbnail << "could not be removed";
    return result;
}

bool waitForFile(const QString& sFile, std::chrono::milliseconds bound)
{
    const QDeadlineTimer deadline(bound);
    while (!QFileInfo::exists(sFile)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

} // namespace CompositionFiles
