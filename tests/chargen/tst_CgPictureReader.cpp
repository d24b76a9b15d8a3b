#include "chargen/CgPictureReader.h"
#include "common/PngFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace PngFiles;

// The pictures of a sequence read ahead on several threads: each one as Qt's reader gives it,
// premultiplied (PNG files of every kind, another format, a damaged file), in the order asked
// for, looping and starting over, whatever the number of threads and pictures ahead.
class TestCgPictureReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_files;
    QList<QImage> m_expected; // at the pictures' own size; null: unreadable

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        m_files.append(file.fileName());
        QImageReader reader(file.fileName());
        const QImage image = reader.read();
        // Straight 8-bit colour first (pictures of 16 bits too), then premultiplied.
        m_expected.append(image.isNull()
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32)
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Pictures of one size, each unlike the others, so that one out of order shows.
        for (int i = 0; i < 10; ++i) {
            const QImage picture = i % 3 == 1 ? opaque(24, 10, i) : translucent(24, 10, i);
            write(QStringLiteral("p%1.png").arg(i), encode(picture));
        }
        write("palette.png",
              encode(translucent(24, 10, 20).convertToFormat(QImage::Format_Indexed8)));
        write("deep.png", encode(translucent(24, 10, 21).convertToFormat(QImage::Format_RGBA64)));
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(opaque(24, 10, 22).save(&buffer, "JPG"));
        }
        write("photo.jpg", jpeg);
        const QList<Chunk> parts = chunks(encode(translucent(24, 10, 23)));
        const QByteArray raw = rows(parts, 24, 10);
        write("short.png", withImageData(parts, zlibStream(raw.left(raw.size() / 2))));
        write("p10.png", encode(translucent(24, 10, 24)));
        QVERIFY(m_expected.at(m_expected.size() - 2).isNull()); // the damaged one
        for (int i = 0; i < m_expected.size(); ++i)
            if (i != m_expected.size() - 2)
                QVERIFY(!m_expected.at(i).isNull());
    }

    void picturesInOrder_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("ahead");
        QTest::newRow("one thread, one ahead") << 1 << 1;
        QTest::newRow("four threads, six ahead") << 4 << 6;
        QTest::newRow("eight threads, three ahead") << 8 << 3;
    }

    void picturesInOrder()
    {
        QFETCH(int, threads);
        QFETCH(int, ahead);
        CgPictureReader reader(m_files, QSize(), true, ahead, threads);
        const auto expect = [&](qsizetype index) {
            QImage picture;
            // The bound only stops a reader that never answers; pictures come in milliseconds.
            QVERIFY(reader.take(index, 20000, &picture));
            QVERIFY2(picture == m_expected.at(index), qPrintable(m_files.at(index)));
        };
        // Twice through: the loop goes back to the first picture.
        for (int round = 0; round < 2; ++round)
            for (qsizetype i = 0; i < m_files.size(); ++i)
                expect(i);
        // Another picture than the next: reading starts over there and goes on from it.
        expect(3);
        expect(4);
        expect(1);
        reader.seek(7);
        expect(7);
        expect(8);
    }

    void scaledPicturesInOrder()
    {
        // At another size: the same pictures whatever the threads.
        const QSize size(17, 31);
        CgPictureReader one(m_files, size, false, 1, 1);
        CgPictureReader many(m_files, size, false, 6, 4);
        for (qsizetype i = 0; i < m_files.size(); ++i) {
            QImage a, b;
            QVERIFY(one.take(i, 20000, &a));
            QVERIFY(many.take(i, 20000, &b));
            QCOMPARE(b, a);
            QCOMPARE(b.isNull(), m_expected.at(i).isNull());
            if (!b.isNull())
                QCOMPARE(b.size(), size);
        }
    }
};

QTEST_MAIN(TestCgPictureReader)
#include "tst_CgPictureReader.moc"
