// Feed downloads against local servers: the limits of a transfer (a trickling server, a body
// that decodes without end, redirects), the proxy the environment names, quitting while a
// download waits, and the download a generation waits for when its server never answers.
#include "common/LogCatcher.h"
#include "common/TestFiles.h"
#include "common/TestHttpServer.h"
#include "composition/WaitedFeeds.h"
#include "composition/untGDICGRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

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
        m_server.quit();
        m_server.wait();
    }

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
        QCOMPARE(m_server.hits("/bomb"), 2);
        QCOMPARE(readBytes(file), kOldCopy);
        QVERIFY2(log.warnings().join('\n').contains(QLatin1String("more than 67108864 bytes")),
                 qPrintable(log.warnings().join('\n')));
    }

    // At most 10 redirects are followed.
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
        const QString result = Access::downloadFile(m_server.url("/hop0"), file);
        QCOMPARE(!result.isEmpty(), stored);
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

    // The program quits while a crawl's background download waits to start or stalls in its
    // body: the pool's tasks, which the shutdown waits for, end within half a second.
    void quittingEndsDownloadsAtOnce_data()
    {
        QTest::addColumn<int>("quitAfterMs");
        QTest::newRow("in the wait before the download") << 100;
        QTest::newRow("in a stalled body") << 1500;
    }

    void quittingEndsDownloadsAtOnce()
    {
        QFETCH(int, quitAfterMs);
        QThreadPool::globalInstance()->waitForDone();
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
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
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
        store.AddToQueue(std::make_shared<TItemGCScroll>(m_server.url(path), TItemGC::sVertical, 30,
                                                         0, 0, 100, 30, 0, 1.0, "Arial", false,
                                                         false, "Vertical"));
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
