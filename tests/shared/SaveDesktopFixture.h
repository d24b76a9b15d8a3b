#pragma once

// The settings store's tests run on a per-user data folder of their own (XDG_DATA_HOME), emptied
// before every test, with the Portuguese locale the editor runs in. A test class derives from
// SaveDesktopFixture beside QObject and calls setUpDataHome() from initTestCase() and
// clearDataHome() from init().

#include <QDir>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

class SaveDesktopFixture
{
protected:
    void setUpDataHome()
    {
        QVERIFY(m_dataHome.isValid());
        qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
        m_sSettings = m_dataHome.path() + QStringLiteral("/marovane/marovane.sav");
    }

    void clearDataHome()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QDir(m_dataHome.path()).removeRecursively();
        QDir().mkpath(m_dataHome.path());
    }

    QTemporaryDir m_dataHome;
    QString m_sSettings; // <app-data>/marovane/marovane.sav
};
