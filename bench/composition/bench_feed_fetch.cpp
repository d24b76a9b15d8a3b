// The download of a feed into its file, as a ticker's feed is fetched (DownloadFile: the first
// attempt streams the body into the file), from a server the caller runs.
//
// Usage: bench_feed_fetch <address> [fetches]: one fetch to warm up, then each fetch's time in
// milliseconds on a line of its own. scripts beside it (feed_fetch.sh) interleave two builds.

#include "composition/untGDICGRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

// Reaches the store's private download.
struct TGDICGRendererTestAccess
{
    static QString downloadFile(const QString& u, const QString& f)
    {
        return TGDICGRenderer::DownloadFile(u, f);
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_feed_fetch <address> [fetches]\n");
        return 2;
    }
    const QString sUrl = QString::fromLocal8Bit(argv[1]);
    const int iFetches = argc > 2 ? QByteArray(argv[2]).toInt() : 1;
    QTemporaryDir dir;
    const QString sFile = dir.filePath(QStringLiteral("feed.RSS"));
    if (TGDICGRendererTestAccess::downloadFile(sUrl, sFile).isEmpty()) {
        std::fprintf(stderr, "the download failed\n");
        return 1;
    }
    const qint64 iSize = QFileInfo(sFile).size();
    for (int i = 0; i < iFetches; ++i) {
        QElapsedTimer timer;
        timer.start();
        const bool bOk = !TGDICGRendererTestAccess::downloadFile(sUrl, sFile).isEmpty();
        const double dMs = double(timer.nsecsElapsed()) / 1e6;
        if (!bOk || QFileInfo(sFile).size() != iSize) {
            std::fprintf(stderr, "the download failed\n");
            return 1;
        }
        std::printf("%.3f\n", dMs);
    }
    return 0;
}
