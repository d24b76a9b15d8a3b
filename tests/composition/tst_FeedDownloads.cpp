// Feed downloads against local servers: the limits of a transfer (a trickling server, a body
// that decodes without end, redirects), which failures are tried again, the proxy the
// environment names, quitting while a download waits, the downloads a generation waits for when
// their servers never answer, and background downloads that hold up nothing else: their own
// threads, one download per address, a time limit.
#include "common/LogCatcher.h"
#include "common/TestFiles.h"
#include "common/TestHttpServer.h"
#include "composition/FeedDownloads.h"
#include "composition/HttpFetch.h"
#include "composition/WaitedFeeds.h"
#include "composition/untGDICGRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

#include <sys/resource.h>

// Reaches the store's private download.
struct TGDICGRendererTestAccess
{
    static QString downloadFile(const QString& u, const QString& f)
    {
        return TGDICGRenderer::DownloadFile(u, f);
    }
    static QString downloadFile(const QString& u, const QString& f, const HttpFetch::Limits& l)
    {
        return TGDICGRenderer::DownloadFile(u, f, l);
    }
};
using Access = TGDICGRendererTestAccess;

using namespace TestFiles;
using TestHttp::Framing;
using Route = TestHttp::Server::Route;

namespace {

const QByteArray kRss = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
                        "<title>Canal</title><item><title>Primeira</title>"
                        "<description>Texto</description></item></channel></rss>\n";
const QByteArray kOldCopy = "<rss><channel><title>Antiga</title></channel></rss>";

// The process's peak resident memory so far, in bytes.
qint64 peakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// Sets an environment variable for a scope, then puts back what was there.
class ScopedEnv
{
public:
    ScopedEnv(const char* pName, const QByteArray& value)
        : m_pName(pName), m_bHad(qEnvironmentVariableIsSet(pName)), m_old(qgetenv(pName))
    {
        qputenv(pName, value);
    }
    ~ScopedEnv()
    {
        if (m_bHad)
            qputenv(m_pName, m_old);
        else
            qunsetenv(m_pName);
    }

private:
    const char* m_pName;
    bool m_bHad;
    QByteArray m_old;
};

// The path of the first content item of a generated item document.
QString contentPath(const QString& sXml)
{
    static const QRegularExpression re(QStringLiteral("content-item path='([^']*)'"));
    return re.match(sXml).captured(1);
}

// A vertical ticker of that feed address.
std::shared_ptr<TItemGCScroll> verticalTicker(const QString& sAddress, const QString& sName)
{
    return std::make_shared<TItemGCScroll>(sAddress, TItemGC::sVertical, 30, 0, 0, 100, 30, 0, 1.0,
                                           "Arial", false, false, sName);
}

// A feed of about 122 KB that the server sends at 2 KB/s: a minute, well above the low-speed
// limit all along.
Route feedAt2KBps()
{
    Route route{200, kRss + QByteArray(122 * 1024, ' ')};
    route.trickleMs = 10;
    route.trickleBytes = 20;
    return route;
}

// The warnings that name the address.
QStringList warningsAbout(const LogCatcher& log, const QString& sAddress)
{
    return log.warnings().filter(sAddress);
}

} // namespace

class TestFeedDownloads : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_dir;
    TestHttp::Server m_server;

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        // A proxy that the machine names never catches the test server.
        qputenv("no_proxy", "127.0.0.1,localhost");
        m_server.setRoute("/rss", {200, kRss});
        m_server.startServer();
    }

    void cleanupTestCase()
    {
        QThreadPool::globalInstance()->waitForDone();
        FeedDownloads::waitForDone();
        m_server.quit();
        m_server.wait();
    }

    void cleanup() { FeedDownloads::setTimeLimitMs(FeedDownloads::kDefaultTimeLimitMs); }

    // A server that sends a byte every 20 ms (50 bytes a second) would take 9 s for this body;
    // below 1 KB/s for a second (the limit made short here) it is given up, both attempts, and
    // the last good copy stays.
    void tricklingServerIsGivenUp()
    {
        Route route{200, kRss + QByteArray(300, ' ')};
        route.trickleMs = 20;
        m_server.setRoute("/trickle", route);
        const QString file = m_dir.filePath("trickle.rss");
        writeBytes(file, kOldCopy);
        HttpFetch::Limits limits;
        limits.lowSpeedSeconds = 1;
        LogCatcher log("marovane.composition");
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Access::downloadFile(m_server.url("/trickle"), file, limits), QString());
        QVERIFY2(timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(m_server.hits("/trickle"), 2);
        QCOMPARE(readBytes(file), kOldCopy);
        // libcurl's own words say why.
        QVERIFY2(log.warnings().join('\n').contains(QLatin1String("too slow")),
                 qPrintable(log.warnings().join('\n')));
    }

    // A gzip body of 520 KB that inflates to 512 MiB of zeros: refused at 64 MiB, in both
    // attempts, and the process never holds the bomb (its peak memory grows by far less).
    void gzipBombIsRefusedWithBoundedMemory()
    {
        constexpr qint64 kMiB = 1024 * 1024;
        Route route{200, {}, false, 0, Framing::Gzip};
        route.wire =
            std::make_shared<const QByteArray>(TestHttp::gzipped(QByteArray(kMiB, '\0'), 512));
        m_server.setRoute("/bomb", route);
        const QString file = m_dir.filePath("bomb.rss");
        writeBytes(file, kOldCopy);
        const qint64 before = peakMemory();
        LogCatcher log("marovane.composition");
        QCOMPARE(Access::downloadFile(m_server.url("/bomb"), file), QString());
        const qint64 grown = peakMemory() - before;
        qInfo("peak memory grew by %lld MiB", grown / kMiB);
        QVERIFY2(grown < 400 * kMiB, qPrintable(QString::number(grown / kMiB)));
        QCOMPARE(m_server.hits("/bomb"), 1); // a second attempt would not mend it
        QCOMPARE(readBytes(file), kOldCopy);
        QVERIFY2(log.warnings().join('\n').contains(QLatin1String("more than 67108864 bytes")),
                 qPrintable(log.warnings().join('\n')));
    }

    // At most 10 redirects are followed; more are not asked for again.
    void redirects_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("stored");
        QTest::newRow("ten") << 10 << true;
        QTest::newRow("eleven") << 11 << false;
    }

    void redirects()
    {
        QFETCH(int, count);
        QFETCH(bool, stored);
        for (int i = 0; i < count; ++i) {
            Route hop{302, "moved"};
            hop.location = i + 1 < count ? "/hop" + QByteArray::number(i + 1) : "/rss";
            m_server.setRoute("/hop" + QByteArray::number(i), hop);
        }
        const QString file = m_dir.filePath("redirected.rss");
        writeBytes(file, kOldCopy);
        const int hitsBefore = m_server.hits("/hop0");
        const QString result = Access::downloadFile(m_server.url("/hop0"), file);
        QCOMPARE(!result.isEmpty(), stored);
        QCOMPARE(m_server.hits("/hop0") - hitsBefore, 1);
        QCOMPARE(readBytes(file), stored ? kRss : kOldCopy);
    }

    // The proxy that http_proxy names gets an http feed's request in absolute form and serves
    // it; an address that no_proxy names goes past the proxy to its own server.
    void proxyFromTheEnvironment_data()
    {
        QTest::addColumn<bool>("bypassed");
        QTest::newRow("http_proxy") << false;
        QTest::newRow("no_proxy") << true;
    }

    void proxyFromTheEnvironment()
    {
        QFETCH(bool, bypassed);
        TestHttp::Server proxy;
        proxy.setRoute("http://feeds.example.invalid/noticias", {200, kRss});
        proxy.startServer();
        const ScopedEnv env("http_proxy",
                            QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toLatin1());
        const QString url = bypassed ? m_server.url("/rss")
                                     : QStringLiteral("http://feeds.example.invalid/noticias");
        const QString file = m_dir.filePath("proxied.rss");
        writeBytes(file, kOldCopy);
        const int directHits = m_server.hits("/rss");
        QCOMPARE(Access::downloadFile(url, file), file);
        QCOMPARE(readBytes(file), kRss);
        if (bypassed) {
            QCOMPARE(proxy.requestLines(), QList<QByteArray>());
            QCOMPARE(m_server.hits("/rss"), directHits + 1);
        } else {
            QCOMPARE(proxy.requestLines(),
                     QList<QByteArray>{"GET http://feeds.example.invalid/noticias HTTP/1.1"});
        }
    }

    // A proxy that refuses, by answering the tunnel's CONNECT with 403 or by not listening at
    // its port: the download fails at once, without a second attempt, and the log says that it
    // was the proxy.
    void refusingProxyIsNamed_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("CONNECT answered 403") << true;
        QTest::newRow("nothing at the proxy's port") << false;
    }

    void refusingProxyIsNamed()
    {
        QFETCH(bool, listening);
        TestHttp::Server proxy;
        proxy.setRoute("feeds.example.invalid:443", {403, "Forbidden"});
        proxy.startServer();
        quint16 port = proxy.port();
        if (!listening) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            port = closed.serverPort();
        }
        const ScopedEnv env("https_proxy",
                            QStringLiteral("http://127.0.0.1:%1").arg(port).toLatin1());
        const QString url = QStringLiteral("https://feeds.example.invalid/noticias");
        const QString file = m_dir.filePath("refused.rss");
        writeBytes(file, kOldCopy);
        LogCatcher log("marovane.composition");
        QCOMPARE(Access::downloadFile(url, file), QString());
        QCOMPARE(readBytes(file), kOldCopy);
        if (listening)
            QCOMPARE(proxy.hits("feeds.example.invalid:443"), 1);
        const QString said = warningsAbout(log, url).join('\n');
        QVERIFY2(said.contains(QLatin1String("the proxy")), qPrintable(said));
    }

    // Slow feed servers, twice as many as the machine has cores, are being downloaded for crawl
    // tickers: a task started on Qt's global pool meanwhile runs at once.
    void slowDownloadsHoldNoThreadOfTheGlobalPool()
    {
        FeedDownloads::setTimeLimitMs(1000); // so that they end soon after the test
        const int count = 2 * QThread::idealThreadCount();
        TGDICGRenderer store;
        QList<QByteArray> paths;
        for (int i = 0; i < count; ++i) {
            paths << "/slow-" + QByteArray::number(i);
            m_server.setRoute(paths.last(), feedAt2KBps());
            QVERIFY(
                !store.GenerateContentPath(m_server.url(paths.last()), "C", true, false).isEmpty());
        }
        const auto started = [&] {
            int n = 0;
            for (const QByteArray& path : std::as_const(paths))
                n += m_server.hits(path) > 0 ? 1 : 0;
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(started() >= qMin(count, FeedDownloads::kThreads), 5000);
        std::atomic<bool> ran{false};
        QElapsedTimer timer;
        timer.start();
        QThreadPool::globalInstance()->start([&ran] { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran.load(), 500);
        qInfo("the global pool's task ran after %lld ms", timer.elapsed());
        QThreadPool::globalInstance()->waitForDone();
    }

    // Five generations within half a second ask for one slow address, with and without item
    // descriptions: the server is asked once, and every file gets the feed as it asked for it.
    // The next generation starts from the feed it got and downloads it again.
    void oneDownloadPerAddress()
    {
        Route slow{200, kRss};
        slow.trickleMs = 5; // about a second for the body
        m_server.setRoute("/shared", slow);
        TGDICGRenderer store;
        const QString url = m_server.url("/shared");
        QStringList files;
        for (int i = 0; i < 5; ++i) {
            files << store.GenerateContentPath(url, "C", i % 2 == 0, false);
            QTest::qWait(100);
        }
        QVERIFY(FeedDownloads::waitForDone(15000));
        QCOMPARE(m_server.hits("/shared"), 1);
        for (int i = 0; i < files.size(); ++i) {
            const QByteArray bytes = readBytes(files[i]);
            QVERIFY2(bytes.contains("Primeira"), bytes.constData());
            QCOMPARE(bytes.contains("Texto"), i % 2 != 0);
        }
        const QString next = store.GenerateContentPath(url, "C", true, false);
        QVERIFY(readBytes(next).contains("Primeira"));
        QVERIFY(FeedDownloads::waitForDone(15000));
        QCOMPARE(m_server.hits("/shared"), 2);
    }

    // A background download ends at its time limit (made short here; two minutes in the
    // program) whatever the server still sends; the file keeps what it held, normalised, and the
    // log says why.
    void backgroundDownloadEndsAtTheTimeLimit()
    {
        FeedDownloads::setTimeLimitMs(1500);
        m_server.setRoute("/endless", feedAt2KBps());
        const QString url = m_server.url("/endless");
        TGDICGRenderer store;
        LogCatcher log("marovane.composition");
        QElapsedTimer timer;
        timer.start();
        const QString file = store.GenerateContentPath(url, "C", true, false);
        QVERIFY(FeedDownloads::waitForDone(8000));
        qInfo("the download ended after %lld ms", timer.elapsed());
        QVERIFY(readBytes(file).startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));
        QVERIFY(!readBytes(file).contains("Primeira"));
        QCOMPARE(m_server.hits("/endless"), 1);
        const QString said = warningsAbout(log, url).join('\n');
        QVERIFY2(said.contains(QLatin1String("1.5 s")), qPrintable(said));
    }

    // A fetch given a deadline ends at it, never a moment before: whoever gave the deadline asks
    // whether its time is up to tell why the fetch failed. libcurl counts whole milliseconds.
    void fetchEndsNoSoonerThanItsDeadline()
    {
        m_server.setRoute("/endless-fetches", feedAt2KBps());
        const QUrl url(m_server.url("/endless-fetches"));
        for (int i = 0; i < 25; ++i) {
            HttpFetch::Options options;
            options.limits.deadline = QDeadlineTimer(40, Qt::PreciseTimer);
            QVERIFY(!HttpFetch::get(url, options, [](QByteArrayView) { return true; }));
            QVERIFY2(options.limits.deadline.hasExpired(),
                     qPrintable(QStringLiteral("%1 ns were left")
                                    .arg(options.limits.deadline.remainingTimeNSecs())));
        }
    }

    // A generation with three vertical tickers whose feeds never arrive (two silent servers and
    // one that sends too slowly to finish) waits 5 s for all three together, and the log keeps
    // each failure's own reason.
    void verticalTickersShareOneWait()
    {
        Route silent;
        silent.silent = true;
        m_server.setRoute("/quiet-1", silent);
        m_server.setRoute("/quiet-2", silent);
        Route dribble{200, kRss + QByteArray(4000, ' ')};
        dribble.trickleMs = 20;
        m_server.setRoute("/dribble", dribble);
        TGDICGRenderer store;
        store.AddToQueue(verticalTicker(m_server.url("/quiet-1"), "V1"));
        store.AddToQueue(verticalTicker(m_server.url("/dribble"), "V2"));
        store.AddToQueue(verticalTicker(m_server.url("/quiet-2"), "V3"));
        LogCatcher log("marovane.composition");
        QElapsedTimer timer;
        timer.start();
        store.GenerateXMLChargen(true, false);
        QVERIFY2(timer.elapsed() < 6500, qPrintable(QString::number(timer.elapsed())));
        for (const QByteArray path : {"/quiet-1", "/dribble", "/quiet-2"}) {
            const QString said = warningsAbout(log, m_server.url(path)).join('\n');
            QVERIFY2(said.contains(QLatin1String("waited for in vain")), qPrintable(said));
        }
        // libcurl's words of the first attempt, with the bytes that had come.
        const QString said = warningsAbout(log, m_server.url("/dribble")).join('\n');
        QVERIFY2(said.contains(QRegularExpression("in vain \\(.*bytes received")),
                 qPrintable(said));
    }

    // The program quits while a crawl's background download waits to start or stalls in its
    // body: the downloads, which the shutdown waits for, end within half a second.
    void quittingEndsDownloadsAtOnce_data()
    {
        QTest::addColumn<int>("quitAfterMs");
        QTest::newRow("in the wait before the download") << 100;
        QTest::newRow("in a stalled body") << 1500;
    }

    void quittingEndsDownloadsAtOnce()
    {
        QFETCH(int, quitAfterMs);
        FeedDownloads::waitForDone();
        Route route{200, kRss, false, 0, Framing::Length, kRss.size() / 2};
        route.hold = true;
        m_server.setRoute("/stalled", route);
        TGDICGRenderer store;
        const QString file = store.GenerateContentPath(m_server.url("/stalled"), "C", true, false);
        QVERIFY(!file.isEmpty());
        QTimer::singleShot(quitAfterMs, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec(); // returns after aboutToQuit, as the program's does
        QElapsedTimer timer;
        timer.start();
        QVERIFY(FeedDownloads::waitForDone(30000));
        QVERIFY2(timer.elapsed() <= 500, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!readBytes(file).contains("Primeira"));
    }

    // A vertical ticker's feed, which the generation waits for, from a server that takes the
    // request and never answers: the first generation gives up within 6 s, the next one does not
    // wait at all; both show the last good copy when there is one, and the log says why.
    void waitedFeedThatNeverAnswers_data()
    {
        QTest::addColumn<bool>("goodCopyFirst");
        QTest::newRow("never answered") << false;
        QTest::newRow("answered once before") << true;
    }

    void waitedFeedThatNeverAnswers()
    {
        QFETCH(bool, goodCopyFirst);
        const QByteArray path = goodCopyFirst ? "/flaky" : "/silent";
        Route silent;
        silent.silent = true;
        m_server.setRoute(path, goodCopyFirst ? Route{200, kRss} : silent);
        TGDICGRenderer store;
        store.AddToQueue(verticalTicker(m_server.url(path), "Vertical"));
        QString good;
        if (goodCopyFirst) {
            good = contentPath(store.GenerateXMLChargen(true, false));
            QVERIFY(readBytes(good).contains("Primeira"));
            m_server.setRoute(path, silent);
        }
        const int hitsBefore = m_server.hits(path);
        LogCatcher log("marovane.composition");
        QElapsedTimer timer;
        timer.start();
        const QString first = contentPath(store.GenerateXMLChargen(true, false));
        QVERIFY2(timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(first, good);
        QVERIFY(m_server.hits(path) > hitsBefore);
        const int hitsAfterFirst = m_server.hits(path);
        timer.restart();
        const QString second = contentPath(store.GenerateXMLChargen(true, false));
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(second, good);
        QCOMPARE(m_server.hits(path), hitsAfterFirst);
        if (goodCopyFirst)
            QVERIFY(readBytes(second).contains("Primeira"));
        const QString said = log.warnings().join('\n');
        QVERIFY2(said.contains(QLatin1String("timed out")), qPrintable(said));
        QVERIFY2(said.contains(QLatin1String("is not waited for")), qPrintable(said));
    }

    // An address rests for a minute after its failure, then is waited for again; a good copy
    // ends the rest and is offered only as normalised (with or without descriptions).
    void failedAddressRestsForAMinute()
    {
        WaitedFeeds feeds;
        feeds.failed("http://a", "timed out", 1000);
        qint64 ago = 0;
        QCOMPARE(feeds.recentFailure("http://a", 1000 + 59999, &ago), QStringLiteral("timed out"));
        QCOMPARE(ago, 59999);
        QCOMPARE(feeds.recentFailure("http://a", 1000 + 60000), QString());
        QCOMPARE(feeds.recentFailure("http://b", 1000), QString());
        feeds.succeeded("http://a", "/x.RSS", true);
        QCOMPARE(feeds.recentFailure("http://a", 2000), QString());
        feeds.failed("http://a", "refused", 3000);
        QCOMPARE(feeds.lastGood("http://a", true), QStringLiteral("/x.RSS"));
        QCOMPARE(feeds.lastGood("http://a", false), QString());
    }
};

QTEST_GUILESS_MAIN(TestFeedDownloads)
#include "tst_FeedDownloads.moc"
