// What clearing a killed editor's leftovers costs: a small file saved (SafeFile, whose commit
// looks for the file's stale temporaries beside it) in a folder of 0 to 10,000 other files, and
// the start-up sweep (on a pool task in the editor) of a per-user folder holding that many other
// files and 20 stale leftovers, made anew before each run and timed with the sweep.
//
// Usage: bench_leftovers [runs]   (default 30). Prints medians in milliseconds.
#include "app/LeftoverFiles.h"
#include "platform/SafeFile.h"

#include "common/BenchTiming.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void touch(const QString& sPath, int iAgeSeconds)
{
    QFile file(sPath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("x");
    if (iAgeSeconds > 0)
        file.setFileTime(QDateTime::currentDateTime().addSecs(-iAgeSeconds),
                         QFileDevice::FileModificationTime);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int iRuns = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    std::printf("| other files in the folder | save of a small file, ms | of which the look for "
                "stale temporaries, ms | start-up sweep with 20 stale leftovers, ms |\n"
                "|---|---|---|---|\n");
    for (const int iOthers : {0, 1000, 10000}) {
        QTemporaryDir dir;
        for (int i = 0; i < iOthers; ++i)
            touch(dir.filePath(QStringLiteral("outro%1.xml").arg(i)), 0);
        const QString sTarget = dir.filePath(QStringLiteral("marovane.sav"));
        const double dSave =
            BenchTiming::medianMs(iRuns, [&] { SafeFile::writeFile(sTarget, "[marovane]\r\n"); });
        const double dLook =
            BenchTiming::medianMs(iRuns, [&] { SafeFile::removeStaleTemporaries(sTarget); });
        const double dSweep = BenchTiming::medianMs(iRuns, [&] {
            for (int i = 0; i < 20; ++i)
                touch(dir.filePath(QStringLiteral("GCTemp20240101120000-%1.tmp").arg(i + 2)), 3600);
            LeftoverFiles::removeStale(dir.path(), QString(), QString());
        });
        std::printf("| %d | %.2f | %.3f | %.2f |\n", iOthers, dSave, dLook, dSweep);
    }
    return 0;
}
