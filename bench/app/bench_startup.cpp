// Start-up of the editor: time from process start to the first frame painted in the preview (the
// checkerboard with the empty composition drawn over it), and the resident memory after start.
//
// Usage: bench_startup [runs]   (default 7)
// Each run starts this program again as a fresh process (--child) with an empty data folder, so
// the figures include loading the program and its libraries and the first start's folder and
// settings work. The parent measures from starting the process to the child's report; the child
// also reports the time since its own main() began, and its resident memory 1 s after the first
// frame. Runs on the platform of QT_QPA_PLATFORM (offscreen when unset).
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "video/ui/VideoPreview.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Reports the first paint of the preview that follows a frame handed to it.
class FirstPaint : public QObject
{
public:
    FirstPaint(TfrmMarovane& window, QElapsedTimer& clock) : m_window(window), m_clock(clock)
    {
        connect(
            &window, &TfrmMarovane::framePresented, this, [this] { m_bFrameSeen = true; },
            Qt::DirectConnection);
        window.Preview()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint && m_bFrameSeen.load() && !m_bReported) {
            m_bReported = true;
            std::printf("FIRST_FRAME %lld\n", m_clock.elapsed());
            std::fflush(stdout);
            QTimer::singleShot(1000, this, [] {
                std::printf("RESIDENT %lld\n", residentKiB());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    TfrmMarovane& m_window;
    QElapsedTimer& m_clock;
    std::atomic<bool> m_bFrameSeen{false};
    bool m_bReported = false;
};

int child(int argc, char* argv[])
{
    QElapsedTimer clock;
    clock.start();
    MarovaneApplication app(argc, argv);
    ApplyGlossyStyle(app, false);
    TfrmMarovane window(QStringList{});
    window.show();
    FirstPaint probe(window, clock);
    QTimer::singleShot(20000, &app, [] {
        std::printf("TIMEOUT\n");
        QCoreApplication::exit(1);
    });
    return app.exec();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QCoreApplication app(argc, argv);
    const int iRuns = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    std::vector<double> oOuter, oInner, oRss;
    for (int i = 0; i < iRuns; ++i) {
        QTemporaryDir data;
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        clock.start();
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        double dOuter = -1;
        while (process.state() != QProcess::NotRunning || process.canReadLine()) {
            if (!process.canReadLine() && !process.waitForReadyRead(25000))
                break;
            while (process.canReadLine()) {
                const QList<QByteArray> oParts = process.readLine().trimmed().split(' ');
                if (oParts.value(0) == "FIRST_FRAME") {
                    dOuter = double(clock.elapsed());
                    oInner.push_back(oParts.value(1).toDouble());
                } else if (oParts.value(0) == "RESIDENT") {
                    oRss.push_back(oParts.value(1).toDouble() / 1024.0);
                } else if (oParts.value(0) == "TIMEOUT") {
                    std::printf("run %d: no frame within 20 s\n", i + 1);
                }
            }
        }
        process.waitForFinished(10000);
        if (dOuter >= 0 && oRss.size() == oInner.size()) {
            oOuter.push_back(dOuter);
            std::printf("run %d: first frame %.0f ms after process start (%.0f ms after main), "
                        "resident %.1f MiB\n",
                        i + 1, dOuter, oInner.back(), oRss.back());
        }
    }
    std::printf("median of %zu runs: first frame %.0f ms after process start (%.0f ms after main), "
                "resident memory %.1f MiB\n",
                oOuter.size(), median(oOuter), median(oInner), median(oRss));
    return oOuter.empty() ? 1 : 0;
}
