// Figures of the shared components: saving and loading the program's settings, a log entry on
// top of a long log, the image-size probe, and decoding text files without a byte-order mark.
#include "platform/Codec1252.h"
#include "platform/TextFile.h"
#include "shared/SaveDesktop.h"
#include "shared/untAuxiliarXE.h"
#include "shared/untUtilitario.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs fn n times and prints the mean time of one run.
void measure(const char* what, int n, const std::function<void()>& fn)
{
    // There is no warm-up run, so the cost of a first call, such as creating a file, is averaged
    // in.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i)
        fn();
    std::printf("%-48s %10.3f ms\n", what, double(timer.nsecsElapsed()) / 1e6 / n);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    // Portuguese (Brazil) becomes the default locale before any setting is registered or written.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    // The editor's 24 settings: 14 integers, 2 doubles, 4 Booleans, 4 strings.
    int ints[14] = {};
    double doubles[2] = {};
    bool bools[4] = {};
    QString strings[4];
    // Each AdicionarVariavel call gets a name, the variable's address and a default, and its
    // result is stored back into that variable. In all 14 + 2 + 4 + 4 = 24 settings are
    // registered.
    auto registerAll = [&](TSaveDesktop& store) {
        for (int i = 0; i < 14; ++i)
            ints[i] = store.AdicionarVariavel(QStringLiteral("iSetting%1").arg(i), &ints[i], i);
        for (int i = 0; i < 2; ++i)
            doubles[i] =
                store.AdicionarVariavel(QStringLiteral("dSetting%1").arg(i), &doubles[i], 0.5);
        for (int i = 0; i < 4; ++i)
            bools[i] =
                store.AdicionarVariavel(QStringLiteral("bSetting%1").arg(i), &bools[i], true);
        for (int i = 0; i < 4; ++i)
            strings[i] = store.AdicionarVariavel(QStringLiteral("sSetting%1").arg(i), &strings[i],
                                                 QStringLiteral("/home/user/Tavrix/CGProjects"));
    };
    {
        TSaveDesktop store;
        store.SetRegDiretorio(QStringLiteral("marovane"));
        store.SetStyle(TSaveDesktop::toIniFile);
        store.SetStoreIni(TSaveDesktop::toUserSettingsFolder);
        registerAll(store);
        measure("ExportaControles, 24 settings (INI)", 20, [&] { store.ExportaControles(); });
        measure("ExportaControle, one setting (INI)", 100,
                [&] { store.ExportaControle(QStringLiteral("iSetting3")); });
        // Each timed run removes all 24 settings and registers them again, so the removal is
        // inside the time as well.
        measure("register 24 settings from the file (INI)", 20, [&] {
            store.RemoverTodasVariaveis();
            registerAll(store);
        });
    }

    // A log of 10 000 entries (30 000 lines) gets one more.
    {
        for (int i = 0; i < 10; ++i)
            WriteLog(QStringLiteral("erro %1").arg(i), QStringLiteral(".LOG"), false, 0, QString());
        QString big;
        // Each entry is three lines: a dash line, the message and a blank line. 10 000 entries
        // make the 30 000 lines the comment speaks of.
        for (int i = 0; i < 10000; ++i)
            big +=
                QStringLiteral("-----------------------------------------------------------------"
                               "\r\n[12/12/2026-13:00:00] Executando..: Access violation at "
                               "address 0040A1B2 OEX - TButton btOk\r\n\r\n");
        // Opening with WriteOnly truncates the file, so the 10 000 entries replace whatever the
        // log held before.
        QFile f(GetUserDataFolder(QString()) + QStringLiteral("marovane.LOG"));
        f.open(QIODevice::WriteOnly);
        f.write(big.toLatin1());
        f.close();
        // Each of the 10 timed calls adds an entry, so every call finds the log one entry longer
        // than the call before it.
        measure("WriteLog, 10 000-entry log", 10, [] {
            WriteLog(QStringLiteral("erro"), QStringLiteral(".LOG"), false, 0, QString());
        });
        // The same as above, but with 3000 as WriteLog's fourth argument, after the 10 entries the
        // run above added.
        measure("WriteLog, 10 000-entry log, iMaxLines 3000", 10, [] {
            WriteLog(QStringLiteral("erro"), QStringLiteral(".LOG"), false, 3000, QString());
        });
    }

    // The probe on pictures of 1920 x 1080.
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    // One 1920 x 1080 picture is saved in each of the three formats, and the reported size is
    // printed before the probe is timed.
    for (const char* format : {"png", "jpg", "bmp"}) {
        const QString path = home.filePath(QStringLiteral("picture.") + QLatin1String(format));
        picture.save(path, format);
        // Zeroed first, so the print shows 0 x 0 unless the probe writes them.
        quint16 w = 0, h = 0;
        GetImageSize(path, w, h);
        std::printf("(%s reports %d x %d)\n", format, int(w), int(h));
        measure(qPrintable(QStringLiteral("GetImageSize, 1920x1080 %1").arg(QLatin1String(format))),
                200, [&] {
                    quint16 w = 0, h = 0;
                    GetImageSize(path, w, h);
                });
    }

    // A 4 MiB ticker file without a mark (the most the generator reads of one) in three
    // encodings, through the decoder and through the code page alone (what every such file took
    // before UTF-8 was recognised). Medians and spread of 15 rounds, the two taken in turn.
    {
        // The line has non-ASCII letters and a euro sign. The ASCII line that follows is the same
        // text without them, for the third buffer.
        const QString line = QStringLiteral("São Paulo: Ação às 18h, preço € 5 | ");
        const QString ascii = QStringLiteral("Sao Paulo: Acao as 18h, preco 5 | ");
        QByteArray utf8, cp1252, plain;
        // Each buffer grows by whole lines until it reaches 4 MiB, so it ends a little over.
        while (utf8.size() < 4 * 1024 * 1024)
            utf8 += line.toUtf8() + "\r\n";
        while (cp1252.size() < 4 * 1024 * 1024)
            cp1252 += Codec1252::encode(line) + "\r\n";
        while (plain.size() < 4 * 1024 * 1024)
            plain += ascii.toLatin1() + "\r\n";
        const auto timeMs = [](const std::function<void()>& fn) {
            QElapsedTimer t;
            t.start();
            fn();
            return double(t.nsecsElapsed()) / 1e6;
        };
        // Sorts a copy. With 15 rounds the median is element 7, printed beside the lowest and
        // highest times.
        const auto report = [](const char* what, std::vector<double> v) {
            std::sort(v.begin(), v.end());
            std::printf("%-48s %10.3f ms (%.3f-%.3f)\n", what, v[v.size() / 2], v.front(),
                        v.back());
        };
        struct Case
        {
            const char* decoder;
            const char* codePage;
            const QByteArray* bytes;
        };
        const Case cases[] = {
            {"decode, 4 MiB UTF-8", "code page only, 4 MiB UTF-8", &utf8},
            {"decode, 4 MiB Windows-1252", "code page only, 4 MiB Windows-1252", &cp1252},
            {"decode, 4 MiB ASCII", "code page only, 4 MiB ASCII", &plain},
        };
        for (const Case& c : cases) {
            std::vector<double> decoder, codePage;
            qsizetype sink = 0;
            // Within each round the decoder and the code page run one after the other, so a slower
            // stretch of the machine falls on both.
            for (int round = 0; round < 15; ++round) {
                // sink adds up the decoded lengths, so neither decode is thrown away unused.
                decoder.push_back(timeMs([&] { sink += TextFile::decode(*c.bytes).size(); }));
                codePage.push_back(timeMs([&] { sink += Codec1252::decode(*c.bytes).size(); }));
            }
            report(c.decoder, decoder);
            report(c.codePage, codePage);
            if (sink == 0)
                std::printf("(nothing decoded)\n");
        }
    }
    return 0;
}
