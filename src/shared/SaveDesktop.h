#pragma once

#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The settings store. The caller registers its variables (32-bit integer, double, string,
// Boolean), each under a name and with a default, and gets back the stored value; later it writes
// the variables' current values back, all at once or one by one. It also registers controls,
// whose position and size it restores on registration and saves with the variables.
//
// Ownership: the store owns neither the variables nor the controls. A registered variable must
// stay alive while it is registered; a registered control may be destroyed at any time (it is
// then skipped). Controls are QObjects with the geometry properties of a widget ("pos",
// "frameGeometry", "size"): pass a QWidget. Threading: UI thread only. Errors of the storage
// (EIniFileException, ERegistryException, EMarovaneError) propagate out of the operations.
class TCustomSaveDesktop : public QObject
{
    Q_OBJECT

public:
    // Which registry hive is written and read first; the other one is the backup hive.
    enum ThKey
    {
        hkCurrentUser,
        hkLocalMachine
    };
    Q_ENUM(ThKey)
    // Which store the storage operations use.
    enum TtoStyle
    {
        toRegistry,
        toIniFile
    };
    Q_ENUM(TtoStyle)
    // Where the INI file lies.
    enum TtoStorePlace
    {
        toUserSettingsFolder,
        toCurrentFolder
    };
    Q_ENUM(TtoStorePlace)

    // The handlers get the address of the value about to be returned and may change it.
    using TLoadControlEvent = std::function<void(QObject* oObjeto)>;
    using TLoadStringEvent =
        std::function<void(const QString& sNome, QString* psVar, const QString& sPadrao)>;
    using TLoadIntegerEvent = std::function<void(const QString& sNome, int* piVar, int iPadrao)>;
    using TLoadBooleanEvent = std::function<void(const QString& sNome, bool* pbVar, bool bPadrao)>;
    using TLoadDoubleEvent =
        std::function<void(const QString& sNome, double* pdVar, double dPadrao)>;
    // iProgress counts from 0; iTotal is the number of entries of the kind being written.
    using TWritingEvent = std::function<void(const QString& sNome, int iProgress, int iTotal)>;

    // Codes of the kinds for RemoverVariavel.
    static constexpr int kInteger = 3;
    static constexpr int kDouble = 5;
    static constexpr int kBoolean = 11;
    static constexpr int kString = 256;

    explicit TCustomSaveDesktop(QObject* AOwner = nullptr);
    ~TCustomSaveDesktop() override;

    // Writes the first registration named exactly sNome (case counts), searching the integers,
    // strings, Booleans and doubles in this order. Nothing happens without a match.
    void ExportaControle(const QString& sNome);
    // Writes every control's geometry, then every integer, double, Boolean and string.
    void ExportaControles();
    void ExportaControlesString();
    void ExportaControlesInteger();
    void ExportaControlesDouble();
    void ExportaControlesBoolean();

    // Registers a control (again, if already registered) and restores its stored Left and Top
    // and, when bSizable, its Height, Width, ClientWidth and ClientHeight.
    void AdicionarControle(QObject* oObjeto, bool bSizable);
    // Takes every registration of oObjeto out.
    void RemoverControle(QObject* oObjeto);

    // Registers a variable (a name registered before becomes a further entry) and returns its
    // stored value, or the default when the store has none. The variable itself is not written.
    int AdicionarVariavel(const QString& sNome, int* piVar, int iPadrao);
    double AdicionarVariavel(const QString& sNome, double* pdVar, double dPadrao);
    bool AdicionarVariavel(const QString& sNome, bool* pbVar, bool bPadrao);
    QString AdicionarVariavel(const QString& sNome, QString* psVar, const QString& sPadrao);
    // Takes out the first registration of the kind (a code above) named sNome, ignoring case.
    void RemoverVariavel(const QString& sNome, int iVariavel);
    void RemoverTodasVariaveis();
    // Whether any kind has a registration of that name, ignoring the case of a to z.
    bool ExisteVariavel(const QString& sNome) const;
    // Sets every registered variable to its stored value, or to its default.
    void RecarregarVariaveis();

    TLoadControlEvent OnLoadControle() const { return FOnLoadControl; }
    void SetOnLoadControle(TLoadControlEvent e) { FOnLoadControl = std::move(e); }
    TLoadStringEvent OnLoadString() const { return FOnLoadString; }
    void SetOnLoadString(TLoadStringEvent e) { FOnLoadString = std::move(e); }
    TLoadIntegerEvent OnLoadInteger() const { return FOnLoadInteger; }
    void SetOnLoadInteger(TLoadIntegerEvent e) { FOnLoadInteger = std::move(e); }
    TLoadBooleanEvent OnLoadBoolean() const { return FOnLoadBoolean; }
    void SetOnLoadBoolean(TLoadBooleanEvent e) { FOnLoadBoolean = std::move(e); }
    TLoadDoubleEvent OnLoadDouble() const { return FOnLoadDouble; }
    void SetOnLoadDouble(TLoadDoubleEvent e) { FOnLoadDouble = std::move(e); }
    TWritingEvent OnWriting() const { return FOnWriting; }
    void SetOnWriting(TWritingEvent e) { FOnWriting = std::move(e); }

protected:
    // The storage. A concrete store opens itself in its constructor (AbrirArmazenamento) and
    // closes itself in its destructor (FecharArmazenamento).
    virtual bool ExisteValor(const QString& sNome) = 0;
    virtual void GravarInteger(const QString& sNome, int iValor) = 0;
    virtual void GravarDouble(const QString& sNome, double dValor) = 0;
    virtual void GravarString(const QString& sNome, const QString& sValor) = 0;
    virtual void GravarBoolean(const QString& sNome, bool bValor) = 0;
    virtual int LerInteger(const QString& sNome) = 0;
    virtual double LerDouble(const QString& sNome) = 0;
    virtual QString LerString(const QString& sNome) = 0;
    virtual bool LerBoolean(const QString& sNome) = 0;
    virtual void AbrirArmazenamento() = 0;
    virtual void FecharArmazenamento() = 0;

private:
    // The steps that the four kinds of variable share. A kind is given by its three lists and
    // its storage operations: Read is LerInteger, LerDouble, LerString or LerBoolean, Write the
    // matching Gravar operation and OnLoad the matching load event.
    template <typename T, typename Read>
    T storedOr(const QString& sNome, Read read, const T& padrao);
    template <typename T, typename Write>
    void exportEntries(const QList<T*>& addresses, const QStringList& names, Write write);
    template <typename T, typename Write>
    bool exportFirstNamed(const QString& sNome, const QList<T*>& addresses,
                          const QStringList& names, Write write);
    template <typename T, typename Read, typename OnLoad>
    T registerVariable(const QString& sNome, T* pVar, const T& padrao, QList<T*>& addresses,
                       QList<T>& defaults, QStringList& names, Read read, const OnLoad& onLoad);
    template <typename T, typename Read>
    void reloadEntries(const QList<T*>& addresses, const QList<T>& defaults,
                       const QStringList& names, Read read);

    QList<QPointer<QObject>> m_oControleLista;
    QList<int*> m_oControleListaInteger;
    QList<int> m_oControleListaPadraoInteger;
    QStringList m_sControleListaInteger;
    QList<double*> m_oControleListaDouble;
    QList<double> m_oControleListaPadraoDouble;
    QStringList m_sControleListaDouble;
    QList<QString*> m_oControleListaString;
    QList<QString> m_oControleListaPadraoString;
    QStringList m_sControleListaString;
    QList<bool*> m_oControleListaBoolean;
    QList<bool> m_oControleListaPadraoBoolean;
    QStringList m_sControleListaBoolean;

    TLoadControlEvent FOnLoadControl;
    TLoadStringEvent FOnLoadString;
    TLoadIntegerEvent FOnLoadInteger;
    TLoadBooleanEvent FOnLoadBoolean;
    TLoadDoubleEvent FOnLoadDouble;
    TWritingEvent FOnWriting;
};

// The settings store over an INI file (one section, named by RegDiretorio) or over a registry
// key (RegDiretorio, in the internal hive, read from the backup hive when the internal one lacks
// a value). Construction opens, creating them when missing, the per-user folder and the registry
// key "\SOFTWARE\Pellandor\SaveDesktop" of the current user, in either style.
//
// INI file location: toCurrentFolder: the executable's folder + "marovane.sav";
// toUserSettingsFolder: GetUserDataFolder("") + "marovane.sav", or, when CustomUserSettingsFolder
// is not blank, GetUserDataFolder(CustomUserSettingsFolder) + CustomUserSettingsFolder + ".sav"
// (untrimmed). A RegDiretorio without a leading "\" names the key below the key that is open
// when it is set; that key is fixed then and is the one every later operation uses.
class TSaveDesktop : public TCustomSaveDesktop
{
    Q_OBJECT
    Q_PROPERTY(QString RegDiretorio READ RegDiretorio WRITE SetRegDiretorio)
    Q_PROPERTY(ThKey HKey READ HKey WRITE SetHKey)
    Q_PROPERTY(TtoStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(TtoStorePlace StoreIni READ StoreIni WRITE SetStoreIni)
    Q_PROPERTY(QString CustomUserSettingsFolder READ CustomUserSettingsFolder WRITE
                   SetCustomUserSettingsFolder)

public:
    explicit TSaveDesktop(QObject* AOwner = nullptr);
    ~TSaveDesktop() override;

    QString RegDiretorio() const { return FRegDiretorio; }
    void SetRegDiretorio(const QString& sValue);
    ThKey HKey() const { return FHKey; }
    void SetHKey(ThKey eValue);
    TtoStyle Style() const { return FtoStyle; }
    void SetStyle(TtoStyle eValue);
    TtoStorePlace StoreIni() const { return FtoStorePlace; }
    void SetStoreIni(TtoStorePlace eValue);
    QString CustomUserSettingsFolder() const { return FCustomUserSettingsFolder; }
    void SetCustomUserSettingsFolder(const QString& sValue);

    // The INI file that the store reads and writes in INI style.
    QString iniFileName() const;

protected:
    bool ExisteValor(const QString& sNome) override;
    void GravarInteger(const QString& sNome, int iValor) override;
    void GravarDouble(const QString& sNome, double dValor) override;
    void GravarString(const QString& sNome, const QString& sValor) override;
    void GravarBoolean(const QString& sNome, bool bValor) override;
    int LerInteger(const QString& sNome) override;
    double LerDouble(const QString& sNome) override;
    QString LerString(const QString& sNome) override;
    bool LerBoolean(const QString& sNome) override;
    void AbrirArmazenamento() override;
    void FecharArmazenamento() override;

private:
    // Selects the internal hive and opens the store's key, creating it.
    bool openInternalKey();

    QString FRegDiretorio;
    std::unique_ptr<Registry> m_oRegistro;
    std::unique_ptr<IniFile> m_oIniFile;
    ThKey FHKey = hkCurrentUser;
    TtoStyle FtoStyle = toRegistry;
    TtoStorePlace FtoStorePlace = toUserSettingsFolder;
    bool m_bHiveSet = false;
    Registry::Hive FInternalKey = Registry::Hive::CurrentUser;
    Registry::Hive FBackupKey = Registry::Hive::LocalMachine;
    QString FCustomUserSettingsFolder;
    QString m_sRegKeyPath; // RegDiretorio resolved to a path from the hive's root
};
