// How long the editor's UI thread is held up while a crawl ticker's feed downloads slowly: the
// real main window with a composition of a box and a crawl ticker fed from the address given
// (a server that sends its feed slowly), then twenty pastes of the box 0.7 s apart, each making
// the generator document again (and asking for the feed again). A timer of 5 ms on the UI
// thread measures the gaps between its ticks from the first paste until 3 s after the last.
// Prints one line: the longest gap, the gaps over 100 ms, the time the pastes took.
//
// Usage: bench_feed_ui <feed address, or - for a ticker of plain text> [pastes (20)]
// Run it on the offscreen platform or a virtual X server; a local server only.
#include "app/Main.h"
#include "composition/untGDICGRenderer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Runs the event loop for iMs milliseconds.
void spin(int iMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < iMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_feed_ui <feed address> [pastes]\n");
        return 2;
    }
    // "-": the same edits with a ticker of plain text, what the pastes cost without any feed.
    const QString sArgument = QString::fromLocal8Bit(argv[1]);
    const QString sAddress =
        sArgument == QLatin1String("-") ? QStringLiteral("Texto fixo|sem feed") : sArgument;
    const int iPastes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20;
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());

    TfrmMarovane window(QStringList{});
    window.resize(1300, 800);
    window.show();
    spin(1000);
    {
        TGDICGRenderer composition;
        composition.AddToQueue(std::make_shared<TItemGCRectangle>(300, 420, 240, 240, 0x0000FF,
                                                                  0x0000FF, 1.0, TItemGC::Ignore,
                                                                  false, QStringLiteral("Box")));
        composition.AddToQueue(std::make_shared<TItemGCScroll>(
            sAddress, TItemGC::sHorizontal, 40, 100, 80, 1700, 60, 0xFFFFFF, 1.0,
            QStringLiteral("DejaVu Sans"), false, false, QStringLiteral("Crawl")));
        const QString sFile = data.path() + QStringLiteral("/composition.xml");
        composition.SalvarComposicao(sFile);
        window.LoadComposition(sFile);
        window.SelectItemByName(QStringLiteral("Box"));
        window.Copiar1Click();
    }
    spin(500);

    qint64 iLongest = 0;
    qint64 iLongestAt = 0;
    int iOver100 = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 iLast = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 gap = now - iLast;
        iLast = now;
        if (gap > 100)
            ++iOver100;
        if (gap > iLongest) {
            iLongest = gap;
            iLongestAt = now;
        }
    });
    tick.start(5);
    for (int i = 0; i < iPastes; ++i) {
        window.Colar1Click();
        spin(700);
    }
    const qint64 iPastesMs = clock.elapsed();
    spin(3000);
    tick.stop();
    std::printf("longest_gap_ms %lld at_ms %lld gaps_over_100ms %d pastes_ms %lld\n",
                static_cast<long long>(iLongest), static_cast<long long>(iLongestAt), iOver100,
                static_cast<long long>(iPastesMs));
    std::fflush(stdout);
    // Quitting ends the downloads still running, as the program's own quitting does.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    QApplication::exec();
    return 0;
}
