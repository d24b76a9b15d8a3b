#include "video/FrameFactory.h"
#include "video/MediaSource.h"
#include "video/VideoReader.h"

#include "VideoTestHelpers.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace VideoTest;

class TestMediaSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        QVERIFY2(QFile::exists(media("h264_1080.mp4")), "test media was not generated");
    }

    void failedOpenLogsFfmpegError_data()
    {
        QTest::addColumn<QString>("kind");
        // What the reader's warning says: the step, the file and FFmpeg's own text.
        QTest::addColumn<QString>("readerWarning");
        // The same for the picture loader; empty where it refuses before FFmpeg reads anything.
        QTest::addColumn<QString>("pictureWarning");
        QTest::newRow("missing file")
            << "missing"
            << "avformat_open_input.*nothing\\.mp4.*No such file or directory"
            << "";
        QTest::newRow("no media")
            << "text"
            << "avformat_open_input.*notes\\.mp4.*Invalid data found when processing input"
            << "avformat_open_input.*notes\\.mp4.*Invalid data found when processing input";
        QTest::newRow("video without decoder")
            << "no decoder"
            << "no decodable video stream.*no_decoder\\.avi.*Decoder not found"
            << "no decodable video stream.*no_decoder\\.avi.*Decoder not found";
    }

    void failedOpenLogsFfmpegError()
    {
        QFETCH(QString, kind);
        QFETCH(QString, readerWarning);
        QFETCH(QString, pictureWarning);
        QTemporaryDir dir;
        QString name;
        if (kind == "missing") {
            name = dir.filePath("nothing.mp4");
        } else if (kind == "text") {
            name = dir.filePath("notes.mp4");
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("just some words, no video at all\n").repeated(50));
        } else {
            name = media("no_decoder.avi");
            QVERIFY(QFile::exists(name));
        }
        VideoLogCatcher log;
        VideoReader reader;
        QVERIFY(!reader.open(name));
        const auto matches = [&](const QString& pattern) {
            const QRegularExpression expression(pattern);
            const QStringList warnings = log.warnings();
            for (const QString& warning : warnings) {
                if (expression.match(warning).hasMatch())
                    return true;
            }
            qWarning() << "no warning matches" << pattern << "among" << warnings;
            return false;
        };
        QVERIFY(matches(readerWarning));
        log.clear();
        QVERIFY(!FrameFactory::picture(name));
        if (!pictureWarning.isEmpty())
            QVERIFY(matches(pictureWarning));
    }
};

QTEST_MAIN(TestMediaSource)
#include "tst_MediaSource.moc"
