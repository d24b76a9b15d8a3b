/*
 * Keeps the settings store's registrations and moves values between them and a storage back end.
 * TCustomSaveDesktop holds three parallel lists per kind of variable (address, default, name),
 * which share indexes, plus a list of guarded control pointers. Registration reads a stored value
 * through the virtual ExisteValor and Ler operations. Export writes current values through the
 * Gravar operations and reports progress through the writing event. TSaveDesktop supplies those
 * operations over either one INI file section or a registry key that falls back from the internal
 * hive to the backup hive, and each read relies on the preceding ExisteValor having selected the
 * hive to read.
 */
#include "shared/SaveDesktop.h"

#include "platform/AppFolders.h"
#include "shared/untAuxiliarXE.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVariant>

namespace {

// Compares the letters a to z without regard to case; every other character exactly.
bool sameTextAscii(const QString& a, const QString& b)
{
    // Texts of different lengths can never match, and checking this first lets the loop index both
    // strings at the same position.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        // Lowercase ASCII letters shift by 32 onto their capitals, so 'q' compares equal to 'Q';
        // letters outside a to z, such as accented ones, must match exactly.
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

// A control's geometry, through the properties every widget has. Left and Top are the window's
// frame position; Width and Height its frame size; ClientWidth and ClientHeight its inner size.
enum class Geometry
{
    Left,
    Top,
    Height,
    Width,
    ClientHeight,
    ClientWidth
};

// Gives the name that forms each geometry's stored key; ClientWidth falls out of the switch so
// that every input returns a name.
const char* geometryName(Geometry g)
{
    switch (g) {
    case Geometry::Left:
        return "Left";
    case Geometry::Top:
        return "Top";
    case Geometry::Height:
        return "Height";
    case Geometry::Width:
        return "Width";
    case Geometry::ClientHeight:
        return "ClientHeight";
    case Geometry::ClientWidth:
        break;
    }
    return "ClientWidth";
}

// Left and Top come from "pos", Height and Width from the outer "frameGeometry" rectangle, and the
// client pair from the inner "size".
int readGeometry(const QObject* o, Geometry g)
{
    switch (g) {
    case Geometry::Left:
        return o->property("pos").toPoint().x();
    case Geometry::Top:
        return o->property("pos").toPoint().y();
    case Geometry::Height:
        return o->property("frameGeometry").toRect().height();
    case Geometry::Width:
        return o->property("frameGeometry").toRect().width();
    case Geometry::ClientHeight:
        return o->property("size").toSize().height();
    case Geometry::ClientWidth:
        break;
    }
    return o->property("size").toSize().width();
}

// All three values are read before any change, so each case sets one dimension and keeps the
// others as they were on entry.
void writeGeometry(QObject* o, Geometry g, int iValue)
{
    const QPoint pos = o->property("pos").toPoint();
    const QSize size = o->property("size").toSize();
    const QRect frame = o->property("frameGeometry").toRect();
    switch (g) {
    case Geometry::Left:
        o->setProperty("pos", QPoint(iValue, pos.y()));
        return;
    case Geometry::Top:
        o->setProperty("pos", QPoint(pos.x(), iValue));
        return;
    case Geometry::Height:
        // Only the inner "size" can be set, so the border (frame height minus inner height) is
        // subtracted. Example: a frame of 530 over an inner 500 gives a border of 30, and a stored
        // Height of 630 sets an inner height of 600.
        o->setProperty("size", QSize(size.width(), iValue - (frame.height() - size.height())));
        return;
    case Geometry::Width:
        // The same border arithmetic as Height, applied to the width.
        o->setProperty("size", QSize(iValue - (frame.width() - size.width()), size.height()));
        return;
    case Geometry::ClientHeight:
        o->setProperty("size", QSize(size.width(), iValue));
        return;
    case Geometry::ClientWidth:
        o->setProperty("size", QSize(iValue, size.height()));
        return;
    }
}

// A key is the control's objectName, a dot and the geometry name, such as "frmMain.Left"; two
// controls with the same object name read and write the same keys.
QString geometryKey(const QObject* o, Geometry g)
{
    return o->objectName() + QLatin1Char('.') + QLatin1String(geometryName(g));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TCustomSaveDesktop

TCustomSaveDesktop::TCustomSaveDesktop(QObject* AOwner) : QObject(AOwner) {}

TCustomSaveDesktop::~TCustomSaveDesktop() = default;

// ---- The steps that the four kinds of variable share ----

template <typename T, typename Read>
T TCustomSaveDesktop::storedOr(const QString& sNome, Read read, const T& padrao)
{
    // ExisteValor runs first because in registry style it leaves the registry on the hive where it
    // found the value, or on the backup hive, and the Ler operation then reads from there.
    return ExisteValor(sNome) ? (this->*read)(sNome) : padrao;
}

template <typename T, typename Write>
void TCustomSaveDesktop::exportEntries(const QList<T*>& addresses, const QStringList& names,
                                       Write write)
{
    // Progress uses the list index and the full list size, so entries skipped for a null address
    // still count in both.
    const int total = int(addresses.size());
    for (int i = 0; i < total; ++i) {
        if (!addresses[i])
            continue;
        (this->*write)(names[i], *addresses[i]);
        // The event follows each write, so a handler sees that entry already stored.
        if (FOnWriting)
            FOnWriting(names[i], i, total);
    }
}

template <typename T, typename Write>
bool TCustomSaveDesktop::exportFirstNamed(const QString& sNome, const QList<T*>& addresses,
                                          const QStringList& names, Write write)
{
    // The name comparison is exact and case-sensitive, unlike RemoverVariavel and ExisteVariavel;
    // only the first non-null entry with that name is written.
    for (int i = 0; i < addresses.size(); ++i) {
        if (addresses[i] && names[i] == sNome) {
            (this->*write)(sNome, *addresses[i]);
            if (FOnWriting)
                FOnWriting(sNome, i, int(addresses.size()));
            return true;
        }
    }
    return false;
}

template <typename T, typename Read, typename OnLoad>
T TCustomSaveDesktop::registerVariable(const QString& sNome, T* pVar, const T& padrao,
                                       QList<T*>& addresses, QList<T>& defaults, QStringList& names,
                                       Read read, const OnLoad& onLoad)
{
    // The three lists grow together, so one index names the same entry in each; a repeated name
    // adds another entry instead of replacing the first.
    addresses.append(pVar);
    names.append(sNome);
    defaults.append(padrao);
    // The value goes into a local; the registered variable itself is untouched, so the caller must
    // assign the returned value.
    T value = storedOr(sNome, read, padrao);
    // The handler gets the local's address and the default, and whatever it leaves there is
    // returned.
    if (onLoad)
        onLoad(sNome, &value, padrao);
    return value;
}

template <typename T, typename Read>
void TCustomSaveDesktop::reloadEntries(const QList<T*>& addresses, const QList<T>& defaults,
                                       const QStringList& names, Read read)
{
    // Each non-null address receives its stored value or its registered default; the load events
    // are not called on reload.
    for (int i = 0; i < addresses.size(); ++i) {
        if (T* p = addresses[i])
            *p = storedOr(names[i], read, defaults[i]);
    }
}

// ---- The store's operations ----

void TCustomSaveDesktop::ExportaControle(const QString& sNome)
{
    // The kinds in this order; the first registration found is the one written.
    if (exportFirstNamed(sNome, m_oControleListaInteger, m_sControleListaInteger,
                         &TCustomSaveDesktop::GravarInteger))
        return;
    if (exportFirstNamed(sNome, m_oControleListaString, m_sControleListaString,
                         &TCustomSaveDesktop::GravarString))
        return;
    if (exportFirstNamed(sNome, m_oControleListaBoolean, m_sControleListaBoolean,
                         &TCustomSaveDesktop::GravarBoolean))
        return;
    // Doubles are searched last, so a name registered both as an integer and as a double writes
    // only the integer.
    exportFirstNamed(sNome, m_oControleListaDouble, m_sControleListaDouble,
                     &TCustomSaveDesktop::GravarDouble);
}

void TCustomSaveDesktop::ExportaControles()
{
    // All six keys are written for every control, whether or not it was registered as sizable.
    static const Geometry kWriteOrder[] = {Geometry::Left,         Geometry::Top,
                                           Geometry::Height,       Geometry::Width,
                                           Geometry::ClientHeight, Geometry::ClientWidth};
    // Progress counts the whole control list, including entries whose control has been destroyed
    // and is skipped.
    const int total = int(m_oControleLista.size());
    for (int i = 0; i < total; ++i) {
        QObject* o = m_oControleLista[i];
        if (!o)
            continue;
        for (Geometry g : kWriteOrder)
            GravarInteger(geometryKey(o, g), readGeometry(o, g));
        if (FOnWriting)
            FOnWriting(o->objectName(), i, total);
    }
    // Variables follow the controls, kind by kind, and each kind numbers its own progress from 0.
    ExportaControlesInteger();
    ExportaControlesDouble();
    ExportaControlesBoolean();
    ExportaControlesString();
}

void TCustomSaveDesktop::ExportaControlesString()
{
    exportEntries(m_oControleListaString, m_sControleListaString,
                  &TCustomSaveDesktop::GravarString);
}

void TCustomSaveDesktop::ExportaControlesInteger()
{
    exportEntries(m_oControleListaInteger, m_sControleListaInteger,
                  &TCustomSaveDesktop::GravarInteger);
}

void TCustomSaveDesktop::ExportaControlesDouble()
{
    exportEntries(m_oControleListaDouble, m_sControleListaDouble,
                  &TCustomSaveDesktop::GravarDouble);
}

void TCustomSaveDesktop::ExportaControlesBoolean()
{
    exportEntries(m_oControleListaBoolean, m_sControleListaBoolean,
                  &TCustomSaveDesktop::GravarBoolean);
}

void TCustomSaveDesktop::AdicionarControle(QObject* oObjeto, bool bSizable)
{
    // The guarded pointer turns null when the control is destroyed, which is how export skips it;
    // a null argument is stored as well, and RemoverControle(nullptr) takes such entries out.
    m_oControleLista.append(QPointer<QObject>(oObjeto));
    if (!oObjeto)
        return;
    // A geometry with no stored value stays as the control has it.
    auto restore = [&](Geometry g) {
        const QString key = geometryKey(oObjeto, g);
        if (ExisteValor(key))
            writeGeometry(oObjeto, g, LerInteger(key));
    };
    restore(Geometry::Left);
    restore(Geometry::Top);
    if (bSizable) {
        restore(Geometry::Height);
        restore(Geometry::Width);
        // The client pair comes after Height and Width because all four set the inner size, so
        // when all are stored, ClientWidth and ClientHeight decide the final size.
        restore(Geometry::ClientWidth);
        restore(Geometry::ClientHeight);
    }
    // The handler runs after the restore, so it sees the restored geometry and may override it.
    if (FOnLoadControl)
        FOnLoadControl(oObjeto);
}

void TCustomSaveDesktop::RemoverControle(QObject* oObjeto)
{
    // With a null argument, every entry whose control is gone is removed instead of a matching
    // one.
    m_oControleLista.removeIf([oObjeto](const QPointer<QObject>& p) {
        return oObjeto ? p.data() == oObjeto : p.isNull();
    });
}

int TCustomSaveDesktop::AdicionarVariavel(const QString& sNome, int* piVar, int iPadrao)
{
    return registerVariable(sNome, piVar, iPadrao, m_oControleListaInteger,
                            m_oControleListaPadraoInteger, m_sControleListaInteger,
                            &TCustomSaveDesktop::LerInteger, FOnLoadInteger);
}

double TCustomSaveDesktop::AdicionarVariavel(const QString& sNome, double* pdVar, double dPadrao)
{
    return registerVariable(sNome, pdVar, dPadrao, m_oControleListaDouble,
                            m_oControleListaPadraoDouble, m_sControleListaDouble,
                            &TCustomSaveDesktop::LerDouble, FOnLoadDouble);
}

bool TCustomSaveDesktop::AdicionarVariavel(const QString& sNome, bool* pbVar, bool bPadrao)
{
    return registerVariable(sNome, pbVar, bPadrao, m_oControleListaBoolean,
                            m_oControleListaPadraoBoolean, m_sControleListaBoolean,
                            &TCustomSaveDesktop::LerBoolean, FOnLoadBoolean);
}

QString TCustomSaveDesktop::AdicionarVariavel(const QString& sNome, QString* psVar,
                                              const QString& sPadrao)
{
    return registerVariable(sNome, psVar, sPadrao, m_oControleListaString,
                            m_oControleListaPadraoString, m_sControleListaString,
                            &TCustomSaveDesktop::LerString, FOnLoadString);
}

namespace {

// Matches names with Qt's case folding, which reaches beyond the a-to-z rule of ExisteVariavel;
// the three lists lose the same index, so they stay aligned.
template <typename T>
void removeFirstNamed(const QString& sNome, QList<T*>& addresses, QList<T>& defaults,
                      QStringList& names)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(sNome, Qt::CaseInsensitive) == 0) {
            addresses.removeAt(i);
            defaults.removeAt(i);
            names.removeAt(i);
            return;
        }
    }
}

bool anyNamed(const QString& sNome, const QStringList& names)
{
    for (const QString& n : names) {
        if (sameTextAscii(n, sNome))
            return true;
    }
    return false;
}

} // namespace

void TCustomSaveDesktop::RemoverVariavel(const QString& sNome, int iVariavel)
{
    // An unknown kind code removes nothing.
    switch (iVariavel) {
    case kInteger:
        removeFirstNamed(sNome, m_oControleListaInteger, m_oControleListaPadraoInteger,
                         m_sControleListaInteger);
        break;
    case kDouble:
        removeFirstNamed(sNome, m_oControleListaDouble, m_oControleListaPadraoDouble,
                         m_sControleListaDouble);
        break;
    case kBoolean:
        removeFirstNamed(sNome, m_oControleListaBoolean, m_oControleListaPadraoBoolean,
                         m_sControleListaBoolean);
        break;
    case kString:
        removeFirstNamed(sNome, m_oControleListaString, m_oControleListaPadraoString,
                         m_sControleListaString);
        break;
    default:
        break;
    }
}

// Controls stay registered; only the twelve variable lists are emptied.
void TCustomSaveDesktop::RemoverTodasVariaveis()
{
    m_oControleListaBoolean.clear();
    m_sControleListaBoolean.clear();
    m_oControleListaPadraoBoolean.clear();
    m_oControleListaInteger.clear();
    m_sControleListaInteger.clear();
    m_oControleListaPadraoInteger.clear();
    m_oControleListaString.clear();
    m_sControleListaString.clear();
    m_oControleListaPadraoString.clear();
    m_oControleListaDouble.clear();
    m_sControleListaDouble.clear();
    m_oControleListaPadraoDouble.clear();
}

// Uses the a-to-z rule, so names that differ only in accented letters' case count as different
// here.
bool TCustomSaveDesktop::ExisteVariavel(const QString& sNome) const
{
    return anyNamed(sNome, m_sControleListaInteger) || anyNamed(sNome, m_sControleListaString) ||
           anyNamed(sNome, m_sControleListaBoolean) || anyNamed(sNome, m_sControleListaDouble);
}

// Kinds reload in the order integer, string, Boolean, double.
void TCustomSaveDesktop::RecarregarVariaveis()
{
    reloadEntries(m_oControleListaInteger, m_oControleListaPadraoInteger, m_sControleListaInteger,
                  &TCustomSaveDesktop::LerInteger);
    reloadEntries(m_oControleListaString, m_oControleListaPadraoString, m_sControleListaString,
                  &TCustomSaveDesktop::LerString);
    reloadEntries(m_oControleListaBoolean, m_oControleListaPadraoBoolean, m_sControleListaBoolean,
                  &TCustomSaveDesktop::LerBoolean);
    reloadEntries(m_oControleListaDouble, m_oControleListaPadraoDouble, m_sControleListaDouble,
                  &TCustomSaveDesktop::LerDouble);
}

// ---------------------------------------------------------------------------------------------
// TSaveDesktop

namespace {
// The key path that opening the storage selects, written from the hive's root.
const QString kDefaultRegDiretorio = QStringLiteral("\\SOFTWARE\\Pellandor\\SaveDesktop");
}

TSaveDesktop::TSaveDesktop(QObject* AOwner) : TCustomSaveDesktop(AOwner)
{
    // Opening first creates the registry and selects the default key; SetHKey then fixes the hive
    // pair, and SetStoreIni creates the INI object, whose path uses the still empty custom folder.
    AbrirArmazenamento();
    SetHKey(FHKey);
    SetStyle(FtoStyle);
    SetStoreIni(FtoStorePlace);
    FCustomUserSettingsFolder.clear();
}

TSaveDesktop::~TSaveDesktop()
{
    FecharArmazenamento();
}

void TSaveDesktop::AbrirArmazenamento()
{
    // When no hive has been chosen yet, this sets the default pair before the registry is created
    // with the internal hive as its root.
    if (!m_bHiveSet)
        SetHKey(FHKey);
    m_oRegistro = std::make_unique<Registry>();
    m_oRegistro->setRootKey(FInternalKey);
    // Each opening points the store back at the default key and replaces any earlier RegDiretorio.
    SetRegDiretorio(kDefaultRegDiretorio);
}

void TSaveDesktop::FecharArmazenamento()
{
    m_oRegistro.reset();
    m_oIniFile.reset();
}

void TSaveDesktop::SetRegDiretorio(const QString& sValue)
{
    FRegDiretorio = sValue;
    // Before the registry exists, the value is kept as given, and a relative path is not resolved.
    if (!m_oRegistro) {
        m_sRegKeyPath = sValue;
        return;
    }
    // A relative path names the key below the one open now; keep it as a path from the root so
    // that every later operation addresses the same key.
    if (sValue.startsWith(QLatin1Char('\\')))
        m_sRegKeyPath = sValue;
    else
        m_sRegKeyPath = QLatin1Char('\\') + m_oRegistro->currentPath() + QLatin1Char('\\') + sValue;
    // Opening with true creates the key when it is missing.
    m_oRegistro->openKey(m_sRegKeyPath, true);
}

void TSaveDesktop::SetHKey(ThKey eValue)
{
    FHKey = eValue;
    m_bHiveSet = true;
    // The backup hive is always the other of the two hives.
    if (eValue == hkCurrentUser) {
        FInternalKey = Registry::Hive::CurrentUser;
        FBackupKey = Registry::Hive::LocalMachine;
    } else {
        FInternalKey = Registry::Hive::LocalMachine;
        FBackupKey = Registry::Hive::CurrentUser;
    }
}

void TSaveDesktop::SetStyle(TtoStyle eValue)
{
    FtoStyle = eValue;
}

void TSaveDesktop::SetStoreIni(TtoStorePlace eValue)
{
    FtoStorePlace = eValue;
    // The previous INI object is released before the path is rebuilt, so exactly one INI object
    // exists after each call.
    m_oIniFile.reset();
    QString path;
    if (eValue == toCurrentFolder) {
        path = AppFolders::executableFolder() + QLatin1Char('/') + AppFolders::programName() +
               QLatin1String(".sav");
    } else if (FCustomUserSettingsFolder.trimmed().isEmpty()) {
        path = GetUserDataFolder(QString()) + AppFolders::programName() + QLatin1String(".sav");
    } else {
        path = GetUserDataFolder(FCustomUserSettingsFolder) + FCustomUserSettingsFolder +
               QLatin1String(".sav");
    }
    m_oIniFile = std::make_unique<IniFile>(path);
}

void TSaveDesktop::SetCustomUserSettingsFolder(const QString& sValue)
{
    FCustomUserSettingsFolder = sValue;
    // Rebuilds the INI path at once, so a new folder takes effect without setting StoreIni again.
    SetStoreIni(FtoStorePlace);
}

QString TSaveDesktop::iniFileName() const
{
    // Gives the empty text while no INI object exists.
    return m_oIniFile ? m_oIniFile->fileName() : QString();
}

bool TSaveDesktop::openInternalKey()
{
    // The root is set on every call because ExisteValor may have left the backup hive selected.
    m_oRegistro->setRootKey(FInternalKey);
    return m_oRegistro->openKey(m_sRegKeyPath, true);
}

bool TSaveDesktop::ExisteValor(const QString& sNome)
{
    // In INI style the section is RegDiretorio as given, never the resolved registry path.
    if (FtoStyle == toIniFile)
        return m_oIniFile->valueExists(FRegDiretorio, sNome);
    if (openInternalKey() && m_oRegistro->valueExists(sNome))
        return true;
    // The fallback leaves the registry on the backup hive, so the next Ler call reads there, while
    // writes return to the internal hive through openInternalKey.
    m_oRegistro->setRootKey(FBackupKey);
    return m_oRegistro->openKey(m_sRegKeyPath, true) && m_oRegistro->valueExists(sNome);
}

void TSaveDesktop::GravarInteger(const QString& sNome, int iValor)
{
    if (FtoStyle == toIniFile) {
        m_oIniFile->writeInteger(FRegDiretorio, sNome, iValor);
        return;
    }
    // Integers throw EMarovaneError when the key cannot be opened or created, and the message
    // names RegDiretorio.
    if (!openInternalKey())
        throw EMarovaneError(QStringLiteral("SaveDesktop: Registro não pode ser salvo na pasta") +
                             QLatin1String("\n\r") + FRegDiretorio);
    m_oRegistro->writeInteger(sNome, iValor);
}

void TSaveDesktop::GravarDouble(const QString& sNome, double dValor)
{
    if (FtoStyle == toIniFile) {
        m_oIniFile->writeFloat(FRegDiretorio, sNome, dValor);
        return;
    }
    // The write goes to the internal hive, whatever hive the last ExisteValor selected.
    openInternalKey();
    m_oRegistro->writeFloat(sNome, dValor);
}

void TSaveDesktop::GravarString(const QString& sNome, const QString& sValor)
{
    if (FtoStyle == toIniFile) {
        m_oIniFile->writeString(FRegDiretorio, sNome, sValor);
        return;
    }
    openInternalKey();
    m_oRegistro->writeString(sNome, sValor);
}

void TSaveDesktop::GravarBoolean(const QString& sNome, bool bValor)
{
    if (FtoStyle == toIniFile) {
        m_oIniFile->writeBool(FRegDiretorio, sNome, bValor);
        return;
    }
    openInternalKey();
    m_oRegistro->writeBool(sNome, bValor);
}

int TSaveDesktop::LerInteger(const QString& sNome)
{
    // A missing INI entry reads as 0, just as the Double, String and Boolean reads give 0.0, the
    // empty text and false.
    if (FtoStyle == toIniFile)
        return m_oIniFile->readInteger(FRegDiretorio, sNome, 0);
    // Reads from the hive and key that the previous call left open, normally ExisteValor through
    // storedOr or the restore in AdicionarControle.
    return m_oRegistro->readInteger(sNome);
}

double TSaveDesktop::LerDouble(const QString& sNome)
{
    if (FtoStyle == toIniFile)
        return m_oIniFile->readFloat(FRegDiretorio, sNome, 0.0);
    return m_oRegistro->readFloat(sNome);
}

QString TSaveDesktop::LerString(const QString& sNome)
{
    if (FtoStyle == toIniFile)
        return m_oIniFile->readString(FRegDiretorio, sNome, QString());
    return m_oRegistro->readString(sNome);
}

bool TSaveDesktop::LerBoolean(const QString& sNome)
{
    if (FtoStyle == toIniFile)
        return m_oIniFile->readBool(FRegDiretorio, sNome, false);
    return m_oRegistro->readBool(sNome);
}
