// The INI reader: every section and the keys named in the input are read as text, integer,
// Boolean and float; then values are written and a section added, which rewrites the file
// keeping its other lines, and they must read back.

#include "FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Key names the file may hold: the text before "=" of its first lines (the reader's own notion
// of a key is what is under test, so this is only a source of names worth asking for).
QStringList candidateKeys(const QByteArray& bytes)
{
    QStringList keys;
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            keys << QString::fromLatin1(line.left(eq));
        if (keys.size() >= 8)
            break;
    }
    keys << QStringLiteral("Left") << QString();
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::init(argc, argv, FuzzSupport::App::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = FuzzSupport::writeInput(QStringLiteral("settings.ini"), bytes);
    IniFile ini(path);
    QStringList sections = ini.sectionNames().mid(0, 8);
    sections << QStringLiteral("Marovane");
    const QStringList keys = candidateKeys(bytes);
    for (const QString& section : sections) {
        (void)ini.sectionExists(section);
        for (const QString& key : keys) {
            (void)ini.valueExists(section, key);
            (void)ini.readString(section, key, QString());
            (void)ini.readInteger(section, key, -1);
            (void)ini.readBool(section, key, false);
            (void)ini.readFloat(section, key, 0.5);
        }
    }

    // Names the program itself uses: whatever the file holds, a value written under them must
    // read back, or the user's settings are lost.
    const QString section = QStringLiteral("Marovane");
    const QString key = QStringLiteral("Left");
    try {
        ini.writeString(section, key, QStringLiteral("valor\r\nnovo"));
        ini.addSection(QStringLiteral("Nova"));
        ini.writeInteger(QStringLiteral("Nova"), QStringLiteral("Numero"), 42);
        if (ini.readString(section, key, QString()) != QStringLiteral("valor novo") ||
            ini.readInteger(QStringLiteral("Nova"), QStringLiteral("Numero"), 0) != 42) {
            std::fprintf(stderr, "INI values written do not read back\n");
            std::abort();
        }
    } catch (const EIniFileException&) {
        // Only a file that exists and cannot be read is refused; the input file always can be.
        std::fprintf(stderr, "INI file refused a write\n");
        std::abort();
    }
    return 0;
}
