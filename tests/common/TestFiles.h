#pragma once

// File helpers shared by the tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

namespace TestFiles {

// The whole file, or "<missing>" when it cannot be read.
inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return f.readAll();
}

// Creates or replaces a file with exactly these bytes; a failure fails the calling test.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

} // namespace TestFiles
