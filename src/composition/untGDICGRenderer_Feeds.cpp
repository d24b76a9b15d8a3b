// Ticker content: text files, local feed files and downloaded feeds in the content folder.

#include "composition/CompositionLog.h"
#include "composition/DelimitedText.h"
#include "composition/FeedReader.h"
#include "composition/HttpFetch.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Clock.h"
#include "platform/Codec1252.h"
#include "platform/Errors.h"
#include "platform/FloatFormat.h"
#include "platform/SafeFile.h"
#include "platform/TextFile.h"
#include "shared/untAuxiliarXE.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The background download lets the caller load the document that names the placeholder first.
constexpr int kDownloadDelayMs = 500;

// The feed a background download starts from: one line of 234 characters, a channel with one
// item without title.
QString PlaceholderFeed()
{
    const auto blanks = [](int n) { return QString(n, QLatin1Char(' ')); };
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?> <rss version=\"2.0\">") +
           blanks(20) + QStringLiteral("<channel>") + blanks(30) +
           QStringLiteral("<item><title></title></item>") + blanks(11) +
           QStringLiteral("</channel>") + blanks(29) + QStringLiteral("</rss>") + blanks(33);
}

// The content folder, created with its parents.
QString MakeContentFolder()
{
    const QString folder = TGDICGRenderer::ContentFolder();
    QDir().mkpath(folder);
    return folder;
}

// A ticker's name as a file name inside the content folder: "/", "\", "%" and control
// characters become "%" and two hexadecimal digits, so a name can neither leave the folder nor
// make two different names share one file.
QString SafeFileName(const QString& sName)
{
    QString out;
    out.reserve(sName.size());
    for (const QChar c : sName) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'/' || u == u'\\' || u == u'%')
            out += QStringLiteral("%%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

// One GET in the calling thread. bStream: the body goes straight into the file (first attempt);
// otherwise it is gathered in memory and saved once complete (second attempt). True when the
// whole body arrived with a success status and was saved byte for byte (every piece written,
// flushed to the disk, renamed into place); a failed transfer or write never replaces the file,
// *pProblem says why it failed and *pbMendable whether a second attempt may mend it.
bool Transfer(const QString& sURL, const QString& sFile, bool bStream,
              const HttpFetch::Options& options, QString* pProblem, bool* pbMendable)
{
    *pbMendable = false;
    SafeFile out(sFile);
    if (bStream && !out.open()) {
        *pProblem =
            QStringLiteral("the file \"%1\" cannot be written: %2").arg(sFile, out.errorString());
        return false;
    }
    QByteArray whole;
    // After a failed write every later one fails too, and so does the commit.
    const HttpFetch::Sink sink = [&](QByteArrayView piece) {
        if (bStream)
            return out.write(piece);
        whole.append(piece);
        return true;
    };
    if (!HttpFetch::get(QUrl(sURL), options, sink, pProblem, pbMendable)) {
        if (bStream)
            out.cancel();
        return false;
    }
    if (bStream ? out.commit() : !whole.isEmpty() && TextFile::writeAtomically(sFile, whole))
        return true;
    *pProblem = whole.isEmpty() && !bStream
                    ? QStringLiteral("the body is empty")
                    : QStringLiteral("the file \"%1\" cannot be written").arg(sFile);
    return false;
}

// Whether a ticker's text is a feed address: it begins with "http", in any letter case.
bool IsFeedAddress(const QString& sText)
{
    return sText.left(4).toUpper() == QLatin1String("HTTP");
}

// A steady clock in milliseconds.
qint64 SteadyMs()
{
    return QDeadlineTimer::current().deadline();
}

// Copy on 1-based positions: count characters from start, nothing when count is
// below 1, from the first character when start is below 1.
QStringView Copy(QStringView s, qsizetype start, qsizetype count)
{
    if (count < 1)
        return {};
    if (start < 1)
        start = 1;
    if (start > s.size())
        return {};
    return s.mid(start - 1, qMin(count, s.size() - start + 1));
}

// 1-based position of the first sTag in s, ignoring case; 0 when absent.
qsizetype Pos(QLatin1String sTag, QStringView s)
{
    return s.indexOf(sTag, 0, Qt::CaseInsensitive) + 1;
}

// The texts of a file that is no XML (a cut-off download, a page served in place of the feed),
// found by plain text search without regard to case: the first title as the channel's, the first
// description before the first item as its description, and for each "</item>" the first title
// and description of the text before it. Atom entries and titles of type html count as items and
// titles. What the search cuts out is raw markup: CDATA sections are unwrapped, tags removed and
// references decoded; descriptions are HTML besides.
FeedText ScanFeedText(const QString& sSource)
{
    QString T = TextFile::joinCrLf(TextFile::splitLines(sSource));
    T.replace(QLatin1String("<title type=\"html\">"), QLatin1String("<title>"),
              Qt::CaseInsensitive);
    T.replace(QLatin1String("<entry>"), QLatin1String("<item>"), Qt::CaseInsensitive);
    T.replace(QLatin1String("</entry>"), QLatin1String("</item>"), Qt::CaseInsensitive);

    const QLatin1String kTitle("<title>"), kTitleEnd("</title>");
    const QLatin1String kDesc("<description>"), kDescEnd("</description>");
    const QLatin1String kItem("<item>"), kItemEnd("</item>");
    const QStringView t(T);
    const auto html = [](QStringView raw) {
        return FeedReader::htmlToText(FeedReader::markupToText(raw));
    };

    FeedText feed;
    const qsizetype p1 = Pos(kTitle, t);
    if (p1 > 0)
        feed.title = FeedReader::markupToText(Copy(t, p1 + 7, Pos(kTitleEnd, t) - p1 - 7));
    const qsizetype d1 = Pos(kDesc, t);
    const qsizetype i1 = Pos(kItem, t);
    if (d1 > 0 && d1 < i1)
        feed.description = html(Copy(t, d1 + 13, Pos(kDescEnd, t) - d1 - 13));

    // The rest: from the first item on. It is walked by offset, never copied, so that large
    // files take linear time.
    QStringView R = i1 > 0 ? t.mid(i1 - 1) : t;
    for (;;) {
        const qsizetype q = Pos(kItemEnd, R);
        if (q == 0)
            break;
        const QStringView S = Copy(R, 7, q - 7);
        const qsizetype t1 = Pos(kTitle, S);
        const qsizetype e1 = Pos(kDesc, S);
        feed.items.append({FeedReader::markupToText(Copy(S, t1 + 7, Pos(kTitleEnd, S) - t1 - 7)),
                           html(Copy(S, e1 + 13, Pos(kDescEnd, S) - e1 - 13))});
        // "</item>" and the one character after it are dropped with everything before them.
        const qsizetype next = q - 1 + 8;
        R = next < R.size() ? R.mid(next) : QStringView();
    }
    return feed;
}

} // namespace

QString TGDICGRenderer::ContentFolder()
{
    return GetUserDataFolder(QString()) + QStringLiteral("GC_Temp/");
}

void TGDICGRenderer::SetIgnorarDescricaoRSS(bool bIgnorar)
{
    m_bIgnoreDesc = bIgnorar;
}

QString TGDICGRenderer::GenerateContentPath(const QString& sText, const QString& sName,
                                            bool bIgnoreDescricao, bool bIgnorePreload)
{
    try {
        const bool bAddress = IsFeedAddress(sText);
        // The extension: from the last "." after the last folder delimiter or drive colon.
        QString sExt;
        const qsizetype dot = sText.lastIndexOf(QLatin1Char('.'));
        const qsizetype delim =
            std::max({sText.lastIndexOf(QLatin1Char('/')), sText.lastIndexOf(QLatin1Char('\\')),
                      sText.lastIndexOf(QLatin1Char(':'))});
        if (dot >= 0 && dot > delim)
            sExt = sText.mid(dot).toUpper();
        const bool bLocalFile =
            !bAddress && (sExt == QLatin1String(".TXT") || sExt == QLatin1String(".RSS"));

        if (bLocalFile && QFileInfo(sText).isFile())
            return sText;
        if (bAddress && bIgnorePreload)
            return DownloadWaitedFeed(sText, bIgnoreDescricao, QDeadlineTimer(kWaitedDownloadMs));
        if (bAddress)
            return DownloadRSS(sText, bIgnoreDescricao);
        return SaveTextToTempFile(sName, sText);
    } catch (...) {
        qCWarning(lcComposition).noquote()
            << swallowedText(QStringLiteral("The content of %1").arg(sName));
        return QString();
    }
}

QString TGDICGRenderer::GetTempFeedFileName()
{
    const QString sBase = MakeContentFolder() +
                          Clock::fromDays(Clock::now()).toString(QStringLiteral("yyyyMMddHHmmss"));
    // Names made within one second get a counter, and the name is reserved by creating the file
    // exclusively, so that two feeds never share one file (in this process or another).
    for (int i = 1; i < 100000; ++i) {
        const QString sName =
            i == 1 ? sBase + QStringLiteral(".RSS") : QStringLiteral("%1-%2.RSS").arg(sBase).arg(i);
        QFile file(sName);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return sName;
        if (!file.exists())
            throw EMarovaneError(QStringLiteral("Cannot create file \"%1\".").arg(sName));
    }
    throw EMarovaneError(QStringLiteral("No free feed file name for \"%1\".").arg(sBase));
}

QString TGDICGRenderer::SaveTextToTempFile(const QString& sName, const QString& sText)
{
    const QString sFile = MakeContentFolder() + SafeFileName(sName) + QStringLiteral(".txt");
    const QStringList lines = DelimitedText::split(sText, QLatin1Char('|'));
    // Regenerating the document rewrites every ticker's text; an unchanged text keeps its file.
    if (!TextFile::writeLinesIfChanged(sFile, lines))
        throw EMarovaneError(QStringLiteral("Cannot create file \"%1\".").arg(sFile));
    return sFile;
}

QString TGDICGRenderer::DownloadRSS(const QString& sAddress, bool bIgnoreDescricao)
{
    FeedDownloads& downloads = FeedDownloads::instance();
    const QString sArq = GetTempFeedFileName();
    // The ticker shows the feed's last good copy while it is downloaded again, else the
    // placeholder.
    QByteArray good;
    if (const QString sGood = downloads.lastGood(sAddress, bIgnoreDescricao); !sGood.isEmpty()) {
        QFile file(sGood);
        if (file.open(QIODevice::ReadOnly))
            good = file.readAll();
    }
    const bool bPlaceholder = good.isEmpty();
    if (!(bPlaceholder ? TextFile::writeLines(sArq, {PlaceholderFeed()})
                       : TextFile::writeAtomically(sArq, good)))
        throw EMarovaneError(QStringLiteral("Cannot create file \"%1\".").arg(sArq));
    // The task touches no state of the store and nobody waits for it. A download of the address
    // under way serves this file too.
    if (!downloads.request(sAddress, {sArq, bIgnoreDescricao, bPlaceholder}, kDownloadDelayMs,
                           &TGDICGRenderer::StoreBackgroundFeed))
        qCInfo(lcComposition).noquote()
            << QStringLiteral("The feed %1 is being downloaded already; that download also fills "
                              "\"%2\".")
                   .arg(sAddress, sArq);
    return sArq;
}

void TGDICGRenderer::StoreBackgroundFeed(const QString& sAddress, FetchCancel* pCancel,
                                         int iTimeLimitMs,
                                         const FeedDownloads::TakeTargets& takeTargets)
{
    const QString sBody = GetTempFeedFileName();
    HttpFetch::Limits limits;
    limits.deadline = QDeadlineTimer(iTimeLimitMs);
    QString sProblem;
    QByteArray body;
    bool bGot = !DownloadFile(sAddress, sBody, limits, pCancel, &sProblem).isEmpty();
    if (bGot) {
        QFile file(sBody);
        bGot = file.open(QIODevice::ReadOnly);
        body = file.readAll();
        bGot = bGot && file.error() == QFileDevice::NoError;
        if (!bGot)
            sProblem = QStringLiteral("the file \"%1\" cannot be read").arg(sBody);
    }
    QFile::remove(sBody);
    if (!bGot && limits.deadline.hasExpired() && !pCancel->isCancelled())
        qCWarning(lcComposition).noquote()
            << QStringLiteral("The feed %1 did not arrive within %2 s, the longest a background "
                              "download runs (%3); its tickers keep what they show.")
                   .arg(sAddress)
                   .arg(iTimeLimitMs / 1000.0)
                   .arg(sProblem);
    // From here on a new generation starts a new download.
    for (const FeedDownloads::Target& target : takeTargets()) {
        try {
            // A file that holds the last good copy keeps it when the download failed.
            if (!bGot && !target.bPlaceholder)
                continue;
            if (bGot && !TextFile::writeAtomically(target.sFile, body))
                throw EMarovaneError(
                    QStringLiteral("Cannot create file \"%1\".").arg(target.sFile));
            NormalizeFeedFile(target.sFile, target.bIgnoreDescricao);
            if (bGot)
                FeedDownloads::instance().succeeded(sAddress, target);
        } catch (...) {
            qCWarning(lcComposition).noquote() << swallowedText(
                QStringLiteral("Storing the feed %1 in \"%2\"").arg(sAddress, target.sFile));
        }
    }
}

QString TGDICGRenderer::DownloadFile(const QString& sURL, const QString& sFile)
{
    return DownloadFile(sURL, sFile, HttpFetch::Limits());
}

QString TGDICGRenderer::DownloadFile(const QString& sURL, const QString& sFile,
                                     const HttpFetch::Limits& limits, FetchCancel* pCancel,
                                     QString* pProblem)
{
    const QString sTarget = sFile.isEmpty() ? GetTempFeedFileName() : sFile;
    std::optional<QuitCancel> quit;
    if (!pCancel)
        pCancel = quit.emplace().get();
    HttpFetch::Options options;
    options.userAgent = "Mozilla/5.0";
    options.limits = limits;
    options.cancel = pCancel;
    QString sProblem;
    bool bMendable = false;
    bool bSaved = Transfer(sURL, sTarget, true, options, &sProblem, &bMendable);
    if (!bSaved && bMendable && !pCancel->isCancelled()) {
        qCInfo(lcComposition).noquote()
            << "The download of" << sURL << "is tried again, gathered in memory";
        QString sSecond;
        bSaved = Transfer(sURL, sTarget, false, options, &sSecond, &bMendable);
        // Both reasons: the second attempt's alone may hide what went wrong.
        if (!bSaved)
            sProblem = QStringLiteral("%1; the second attempt: %2").arg(sProblem, sSecond);
    } else if (!bSaved) {
        qCInfo(lcComposition).noquote()
            << "The download of" << sURL
            << "is not tried again: it was cancelled, its time is up or a second attempt would "
               "not mend it";
    }
    if (pProblem)
        *pProblem = sProblem;
    return bSaved ? sTarget : QString();
}

QHash<QString, QString> TGDICGRenderer::FetchWaitedFeeds(const QList<ItemPtr>& items,
                                                         bool bIgnoreDescricao)
{
    // The feed addresses of the vertical tickers, each once.
    QStringList addresses;
    for (const ItemPtr& item : items) {
        if (item->metaObject() != &TItemGCScroll::staticMetaObject)
            continue;
        const auto& scroll = static_cast<const TItemGCScroll&>(*item);
        if (scroll.Scroll() == TItemGC::sVertical && IsFeedAddress(scroll.Text()) &&
            !addresses.contains(scroll.Text()))
            addresses.append(scroll.Text());
    }
    const QDeadlineTimer deadline(kWaitedDownloadMs);
    std::vector<QString> paths(size_t(addresses.size()));
    const auto fetch = [&](qsizetype i) {
        const QString& sAddress = std::as_const(addresses).at(i);
        try {
            paths[size_t(i)] = DownloadWaitedFeed(sAddress, bIgnoreDescricao, deadline);
        } catch (...) {
            qCWarning(lcComposition).noquote()
                << swallowedText(QStringLiteral("The content of the feed %1").arg(sAddress));
        }
    };
    // Side by side: one thread each but the last, which the caller's thread fetches.
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i + 1 < addresses.size(); ++i)
        threads.emplace_back(fetch, i);
    if (!addresses.isEmpty())
        fetch(addresses.size() - 1);
    for (std::thread& thread : threads)
        thread.join();
    QHash<QString, QString> byText;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        byText.insert(addresses.at(i), paths[size_t(i)]);
    return byText;
}

QString TGDICGRenderer::DownloadWaitedFeed(const QString& sAddress, bool bIgnoreDescricao,
                                           const QDeadlineTimer& deadline)
{
    // The last good copy while its file lasts (the store's creation on a later day deletes it).
    const auto lastGood = [&] {
        const QString sCopy = m_oWaitedFeeds.lastGood(sAddress, bIgnoreDescricao);
        return QFileInfo::exists(sCopy) ? sCopy : QString();
    };
    const auto shown = [](const QString& sCopy) {
        return sCopy.isEmpty() ? QStringLiteral("there is no good copy to show")
                               : QStringLiteral("its last good copy is shown");
    };
    qint64 iAgoMs = 0;
    const QString sFailure = m_oWaitedFeeds.recentFailure(sAddress, SteadyMs(), &iAgoMs);
    if (!sFailure.isEmpty()) {
        const QString sCopy = lastGood();
        qCWarning(lcComposition).noquote()
            << QStringLiteral("The feed %1 is not waited for: its download failed %2 s ago (%3); "
                              "%4.")
                   .arg(sAddress)
                   .arg(iAgoMs / 1000)
                   .arg(sFailure, shown(sCopy));
        return sCopy;
    }
    const QString sFile = GetTempFeedFileName();
    HttpFetch::Limits limits;
    limits.deadline = deadline;
    QString sProblem;
    if (DownloadFile(sAddress, sFile, limits, nullptr, &sProblem).isEmpty()) {
        QFile::remove(sFile); // the reserved name, never written
        m_oWaitedFeeds.failed(sAddress, sProblem, SteadyMs());
        const QString sCopy = lastGood();
        qCWarning(lcComposition).noquote()
            << QStringLiteral("The feed %1 was waited for in vain (%2): for %3 s the generations "
                              "do not wait for it again; %4.")
                   .arg(sAddress, sProblem)
                   .arg(WaitedFeeds::kRestMs / 1000)
                   .arg(shown(sCopy));
        return sCopy;
    }
    NormalizeFeedFile(sFile, bIgnoreDescricao);
    m_oWaitedFeeds.succeeded(sAddress, sFile, bIgnoreDescricao);
    return sFile;
}

QString TGDICGRenderer::StripTags(const QString& sText)
{
    return FeedReader::stripTags(sText);
}

void TGDICGRenderer::NormalizeFeedFile(const QString& sFile, bool bIgnoreDescricao)
{
    QFile file(sFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EMarovaneError(QStringLiteral("Cannot open file \"%1\".").arg(sFile));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EMarovaneError(QStringLiteral("Cannot read file \"%1\".").arg(sFile));
    file.close();

    // A feed is read as XML; only a file that is no XML at all is searched as text.
    QString sProblem;
    std::optional<FeedText> feed = FeedReader::read(bytes, &sProblem);
    if (!feed) {
        qCWarning(lcComposition).noquote()
            << QStringLiteral("The feed \"%1\" is no well-formed XML (%2): its texts are taken by "
                              "a text search.")
                   .arg(sFile, sProblem);
        feed = ScanFeedText(FeedReader::decodeLoosely(bytes));
    } else if (!sProblem.isEmpty()) {
        qCWarning(lcComposition).noquote()
            << QStringLiteral("The feed \"%1\" does not read in its declared encoding: %2.")
                   .arg(sFile, sProblem);
    }
    if (!TextFile::writeAtomically(sFile, FeedReader::write(*feed, bIgnoreDescricao)))
        throw EMarovaneError(QStringLiteral("Cannot create file \"%1\".").arg(sFile));
}

void TGDICGRenderer::DeleteOldFeedFiles()
{
    DeleteOldFeedFiles(Clock::fromDays(Clock::now()).date());
}

void TGDICGRenderer::DeleteOldFeedFiles(const QDate& oToday)
{
    try {
        const QDir folder(ContentFolder()); // not created when missing
        if (!folder.exists())
            return;
        const qint64 iToday = oToday.toString(QStringLiteral("yyyyMMdd")).toLongLong();
        const QStringList files = folder.entryList({QStringLiteral("*.RSS")}, QDir::Files);
        for (const QString& sFile : files) {
            bool ok = false;
            qint64 iDay = FloatFormat::parseInteger(sFile.left(8), &ok);
            if (!ok)
                iDay = 0;
            if (iDay < iToday)
                QFile::remove(folder.filePath(sFile));
        }
    } catch (...) {
        qCWarning(lcComposition).noquote() << swallowedText("Deleting old feed files");
    }
}
