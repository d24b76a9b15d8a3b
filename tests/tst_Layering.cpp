// The layers of src/ depend downward only. Reads every #include line of src/ and fails, naming
// file, line and include, where a layer includes a layer above it, a Qt module it may not use,
// or FFmpeg outside src/video; and where code outside src/video reaches a header of src/video
// that includes FFmpeg. Qt headers are resolved to their module in the Qt header folder, so a
// widget header in shared/ is caught whichever way it is written.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace Layering {

// What each layer may include besides itself. A layer may also use whatever the layers it
// names may use; FFmpeg is the exception, kept to src/video alone.
const QHash<QString, QStringList>& table()
{
    static const QHash<QString, QStringList> rules{
        {"platform", {"QtCore", "QtNetwork"}},
        {"shared", {"platform", "QtCore", "QtGui", "QtXml"}},
        {"shared_ui", {"shared", "QtWidgets"}},
        {"video", {"platform", "QtGui", "FFmpeg"}},
        {"video_ui", {"video", "QtWidgets"}},
        {"chargen", {"video", "platform", "QtGui", "QtXml"}},
        {"composition", {"shared", "video", "platform"}},
    };
    return rules;
}

// Includes found in src/ that the table does not allow, accepted until the design settles them;
// the test lists them on every run so that they stay in sight. Each names its reason.
struct Departure
{
    const char* layer;
    const char* target;
    const char* reason;
};
const Departure kDepartures[] = {
    {"video_ui", "QtMultimedia", "the preview plays the frames' sound through Qt Multimedia"},
};

const QStringList kLayers{"platform", "shared",  "shared_ui",   "video",
                          "video_ui", "chargen", "composition", "app"};

// The layer of a path relative to src/ ("shared/ui/CalendarGrid.h" is shared_ui), or empty.
QString layerOf(const QString& relativePath)
{
    const QStringList parts = relativePath.split(u'/');
    if (parts.size() < 2)
        return QString();
    if (parts.size() >= 3 && parts.at(1) == u"ui" &&
        (parts.at(0) == u"shared" || parts.at(0) == u"video"))
        return parts.at(0) + QStringLiteral("_ui");
    return kLayers.contains(parts.at(0)) ? parts.at(0) : QString();
}

// Every layer and module `layer` may include, itself included.
QSet<QString> allowed(const QString& layer)
{
    if (layer == u"app") {
        QSet<QString> all(kLayers.cbegin(), kLayers.cend());
        for (const QStringList& uses : table())
            for (const QString& use : uses)
                if (use != u"FFmpeg")
                    all.insert(use);
        all.insert(QStringLiteral("QtWidgets"));
        return all;
    }
    QSet<QString> out{layer};
    for (const QString& use : table().value(layer)) {
        out.insert(use);
        if (kLayers.contains(use)) {
            QSet<QString> below = allowed(use);
            below.remove(QStringLiteral("FFmpeg"));
            out.unite(below);
        }
    }
    return out;
}

// Why `layer` may not include `target` (a layer, a Qt module, "FFmpeg" or "system"); empty
// when it may.
QString violation(const QString& layer, const QString& target)
{
    if (target == u"system")
        return QString();
    if (!kLayers.contains(layer))
        return QStringLiteral("the file lies in no layer");
    if (target == u"FFmpeg")
        return layer == u"video" ? QString() : QStringLiteral("FFmpeg is used in src/video alone");
    if (allowed(layer).contains(target))
        return QString();
    for (const Departure& d : kDepartures)
        if (layer == QLatin1String(d.layer) && target == QLatin1String(d.target))
            return QString();
    return QStringLiteral("%1 may not use %2").arg(layer, target);
}

// Resolves includes to what they belong to: a layer of src/, a Qt module, FFmpeg or the system.
class Resolver
{
public:
    Resolver(const QString& sourceDir, const QString& qtHeaders)
        : m_src(QDir(sourceDir).absolutePath() + u'/')
    {
        const QDir root(qtHeaders);
        for (const QString& module : root.entryList({"Qt*"}, QDir::Dirs | QDir::NoDotAndDotDot))
            m_modules.append(module);
        m_qtRoot = root.absolutePath() + u'/';
    }

    bool hasQt() const { return m_modules.contains(QStringLiteral("QtCore")); }

    // The file a quoted include names, relative to src/, as the compiler finds it: beside the
    // including file first, then from src/. Empty when it is not in src/.
    QString projectFile(const QString& fromRelative, const QString& include) const
    {
        const QString beside = QFileInfo(fromRelative).path() + u'/' + include;
        if (QFileInfo(m_src + beside).isFile())
            return QDir::cleanPath(beside);
        if (QFileInfo(m_src + include).isFile())
            return QDir::cleanPath(include);
        return QString();
    }

    // What an include belongs to; `quoted` for "..." includes. Empty when it cannot be told.
    QString target(const QString& fromRelative, const QString& include, bool quoted) const
    {
        static const QRegularExpression ffmpeg(
            QStringLiteral("^lib(avcodec|avformat|avutil|avfilter|avdevice|swscale|swresample|"
                           "postproc)/"));
        if (quoted) {
            const QString file = projectFile(fromRelative, include);
            if (!file.isEmpty())
                return layerOf(file);
            // A form compiled from forms/: the header uic makes holds widgets.
            if (QFileInfo(include).fileName().startsWith(QLatin1String("ui_")))
                return QStringLiteral("QtWidgets");
            if (include.endsWith(QLatin1String(".moc")))
                return QStringLiteral("system");
            if (layerOf(include).isEmpty())
                return QString();
            return layerOf(include); // a header of a layer that does not exist yet
        }
        if (ffmpeg.match(include).hasMatch())
            return QStringLiteral("FFmpeg");
        const QString first = include.section(u'/', 0, 0);
        if (m_modules.contains(first))
            return first;
        for (const QString& module : m_modules)
            if (QFileInfo(m_qtRoot + module + u'/' + include).isFile())
                return module;
        return QStringLiteral("system");
    }

private:
    QString m_src;
    QString m_qtRoot;
    QStringList m_modules;
};

struct Include
{
    QString file; // relative to src/
    int line = 0;
    QString text; // as written, without #include
    QString name; // between the quotes or angle brackets
    bool quoted = false;
};

// Every #include line of the C++ sources below `sourceDir`.
QList<Include> readIncludes(const QString& sourceDir)
{
    static const QRegularExpression includeLine(
        QStringLiteral(R"(^\s*#\s*include\s*(["<])([^">]+)[">])"));
    QList<Include> out;
    const QDir root(sourceDir);
    QDirIterator it(sourceDir, {"*.h", "*.hpp", "*.cpp", "*.cc"}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files.append(root.relativeFilePath(it.next()));
    files.sort();
    for (const QString& relative : files) {
        QFile file(root.filePath(relative));
        if (!file.open(QIODevice::ReadOnly)) {
            out.append({relative, 0, QStringLiteral("<unreadable>"), QString(), false});
            continue;
        }
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            const QRegularExpressionMatch m = includeLine.match(line);
            if (m.hasMatch())
                out.append({relative, number,
                            m.captured(1) + m.captured(2) + (m.captured(1) == u"<" ? ">" : "\""),
                            m.captured(2), m.captured(1) == u"\""});
        }
    }
    return out;
}

// "file:line: #include x: reason" for every include the layers do not allow.
QStringList check(const QString& sourceDir, const Resolver& resolver)
{
    const QList<Include> includes = readIncludes(sourceDir);
    QStringList faults;
    const auto fault = [&](const Include& inc, const QString& reason) {
        faults.append(QStringLiteral("src/%1:%2: #include %3: %4")
                          .arg(inc.file)
                          .arg(inc.line)
                          .arg(inc.text, reason));
    };

    // Headers of src/video that include FFmpeg, directly or through another header of src/video.
    QHash<QString, QList<Include>> byFile;
    for (const Include& inc : includes)
        byFile[inc.file].append(inc);
    QHash<QString, QString> ffmpegVia; // video header -> the FFmpeg include it reaches
    bool grew = true;
    while (grew) {
        grew = false;
        for (auto it = byFile.cbegin(); it != byFile.cend(); ++it) {
            if (layerOf(it.key()) != u"video" || ffmpegVia.contains(it.key()) ||
                !it.key().endsWith(QLatin1String(".h")))
                continue;
            for (const Include& inc : it.value()) {
                const QString file =
                    inc.quoted ? resolver.projectFile(inc.file, inc.name) : QString();
                if (resolver.target(inc.file, inc.name, inc.quoted) == u"FFmpeg") {
                    ffmpegVia.insert(it.key(), inc.text);
                } else if (ffmpegVia.contains(file)) {
                    ffmpegVia.insert(it.key(), ffmpegVia.value(file) + " through " + file);
                } else {
                    continue;
                }
                grew = true;
                break;
            }
        }
    }

    for (const Include& inc : includes) {
        if (inc.line == 0) {
            fault(inc, QStringLiteral("the file cannot be read"));
            continue;
        }
        const QString layer = layerOf(inc.file);
        const QString target = resolver.target(inc.file, inc.name, inc.quoted);
        if (target.isEmpty()) {
            fault(inc, QStringLiteral("names no file of src/ nor a form"));
            continue;
        }
        const QString reason = violation(layer, target);
        if (!reason.isEmpty()) {
            fault(inc, reason);
            continue;
        }
        const QString file = inc.quoted ? resolver.projectFile(inc.file, inc.name) : QString();
        if (layer != u"video" && ffmpegVia.contains(file))
            fault(inc, QStringLiteral("%1 brings FFmpeg (%2) outside src/video")
                           .arg(file, ffmpegVia.value(file)));
    }
    return faults;
}

} // namespace Layering

class TestLayering : public QObject
{
    Q_OBJECT

private slots:
    void rule_data()
    {
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("allowed");
        const struct
        {
            const char* name;
            const char* layer;
            const char* target;
            bool allowed;
        } rows[] = {
            {"platform uses QtNetwork", "platform", "QtNetwork", true},
            {"platform may not use QtGui", "platform", "QtGui", false},
            {"platform may not use shared", "platform", "shared", false},
            {"shared uses platform", "shared", "platform", true},
            {"shared uses QtXml", "shared", "QtXml", true},
            {"shared may not use app", "shared", "app", false},
            {"shared may not use widgets", "shared", "QtWidgets", false},
            {"shared may not use shared_ui", "shared", "shared_ui", false},
            {"shared_ui uses what shared may", "shared_ui", "QtXml", true},
            {"shared_ui uses platform", "shared_ui", "platform", true},
            {"shared_ui may not use video", "shared_ui", "video", false},
            {"video uses FFmpeg", "video", "FFmpeg", true},
            {"video may not use widgets", "video", "QtWidgets", false},
            {"video_ui may not use FFmpeg", "video_ui", "FFmpeg", false},
            {"video_ui uses widgets", "video_ui", "QtWidgets", true},
            {"chargen uses video", "chargen", "video", true},
            {"chargen may not use composition", "chargen", "composition", false},
            {"chargen may not use FFmpeg", "chargen", "FFmpeg", false},
            {"composition uses shared", "composition", "shared", true},
            {"composition may not use chargen", "composition", "chargen", false},
            {"composition may not use shared_ui", "composition", "shared_ui", false},
            {"composition may not use widgets", "composition", "QtWidgets", false},
            {"app uses everything", "app", "QtWidgets", true},
            {"app uses composition", "app", "composition", true},
            {"app may not use FFmpeg", "app", "FFmpeg", false},
            {"system headers anywhere", "platform", "system", true},
            {"outside every layer", "", "QtCore", false},
        };
        for (const auto& row : rows)
            QTest::newRow(row.name) << QString(row.layer) << QString(row.target) << row.allowed;
    }

    void rule()
    {
        QFETCH(QString, layer);
        QFETCH(QString, target);
        QFETCH(bool, allowed);
        QCOMPARE(Layering::violation(layer, target).isEmpty(), allowed);
    }

    void resolution_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("target");
        const struct
        {
            const char* name;
            const char* from;
            const char* include;
            bool quoted;
            const char* target;
        } rows[] = {
            {"class header", "shared/SaveDesktop.cpp", "QWidget", false, "QtWidgets"},
            {"module and class", "shared/SaveDesktop.cpp", "QtWidgets/QWidget", false, "QtWidgets"},
            {"whole module", "shared/SaveDesktop.cpp", "QtWidgets", false, "QtWidgets"},
            {"core class", "platform/Clock.h", "QString", false, "QtCore"},
            {"lower-case core header", "platform/Clock.h", "qglobal.h", false, "QtCore"},
            {"FFmpeg", "video/VideoReader.cpp", "libavcodec/avcodec.h", false, "FFmpeg"},
            {"standard library", "platform/Clock.h", "vector", false, "system"},
            {"POSIX", "platform/SafeFile.cpp", "sys/stat.h", false, "system"},
            {"layer path", "shared/SaveDesktop.cpp", "app/Main.h", true, "app"},
            {"beside the file", "chargen/CharGen.cpp", "CgColor.h", true, "chargen"},
            {"form", "shared/ui/untZoltDialog.cpp", "ui_untZoltDialog.h", true, "QtWidgets"},
            {"no such file", "shared/SaveDesktop.cpp", "nowhere.h", true, ""},
        };
        for (const auto& row : rows)
            QTest::newRow(row.name)
                << QString(row.from) << QString(row.include) << row.quoted << QString(row.target);
    }

    void resolution()
    {
        QFETCH(QString, from);
        QFETCH(QString, include);
        QFETCH(bool, quoted);
        QFETCH(QString, target);
        const Layering::Resolver resolver(MAROVANE_SOURCE_DIR, MAROVANE_QT_HEADERS);
        QVERIFY2(resolver.hasQt(), MAROVANE_QT_HEADERS);
        QCOMPARE(resolver.target(from, include, quoted), target);
    }

    void layersIncludeOnlyWhatTheyMayUse()
    {
        const Layering::Resolver resolver(MAROVANE_SOURCE_DIR, MAROVANE_QT_HEADERS);
        QVERIFY2(resolver.hasQt(), MAROVANE_QT_HEADERS);
        QVERIFY(QFileInfo(QStringLiteral(MAROVANE_SOURCE_DIR "/platform")).isDir());
        for (const Layering::Departure& d : Layering::kDepartures)
            qInfo("accepted for now: %s uses %s (%s)", d.layer, d.target, d.reason);
        const QStringList faults = Layering::check(MAROVANE_SOURCE_DIR, resolver);
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("%1 include(s) against the layers").arg(faults.size())));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_Layering.moc"
