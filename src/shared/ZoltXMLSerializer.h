#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// Writes the published properties of objects into one XML document, each object under an element
// name the caller chooses, and reads them back: the composition file format. One serializer serves
// one operation (a save, a snapshot or a load) on one thread at a time.
//
// Layout of the text: the XML declaration, the root <classes>, per object a line of two spaces and
// <Name classname="Class">, one line per property of four spaces and
// <data name="Prop" type="Int64|Double|Boolean|String">value</data>, the closing tag; every line
// ends with CR LF. Numbers use the default QLocale's decimal separator.
class TZoltXMLSerializer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList XMLText READ XMLText WRITE SetXMLText)
    Q_PROPERTY(QString Filename READ Filename WRITE SetFilename)
    Q_PROPERTY(QString Encoding READ Encoding WRITE SetEncoding)
    Q_PROPERTY(QString Standalone READ Standalone WRITE SetStandalone)
    Q_PROPERTY(QString Version READ Version WRITE SetVersion)
public:
    // Create: a document holding the declaration and an empty root "classes".
    explicit TZoltXMLSerializer(QObject* AOwner = nullptr);

    // Appends Instance's published properties under an element named Name, after removing the
    // earlier elements of that name and class.
    void SaveObject(const QObject* Instance, const QString& Name);
    // Writes the values of the element named Name into Instance's properties, in file order.
    // Throws EConvertError / ERangeError at the first value that does not fit; the values before
    // it stay written.
    void LoadObject(QObject* Instance, const QString& Name);
    // The number of elements in the root; 0 when there is no root "classes".
    int GetClassesCount() const;
    // The root element's name ("classes" in a composition); empty when no document was read.
    QString RootName() const { return m_bHasRoot ? m_sRootName : QString(); }
    // The classname of the element named sClassName; empty when there is none.
    QString GetClassesByName(const QString& sClassName) const;
    // A property's value text as stored, converted by its type and back to text; empty if none.
    QString GetValueByName(const QString& sName, const QString& sValueKey) const;
    // Reads Filename (Windows-1252 whatever the declaration says). False when the file does not
    // exist; throws EXmlParseError when the text is no XML document.
    bool LoadFile();
    // Writes the whole text in Windows-1252 to Filename, through a temporary file renamed into
    // place so that the old file survives a failure. False on any failure; never throws.
    bool SaveFile();

    // The document's text as lines; writing parses the lines (EXmlParseError on failure).
    QStringList XMLText() const;
    void SetXMLText(const QStringList& lines);
    // The whole text: the lines of XMLText, each followed by CR LF.
    QString Text() const;

    QString Filename() const { return FFilename; }
    void SetFilename(const QString& s) { FFilename = s; }
    QString Encoding() const { return m_sEncoding; }
    void SetEncoding(const QString& s) { m_sEncoding = s; }
    QString Standalone() const { return m_sStandalone; }
    void SetStandalone(const QString& s) { m_sStandalone = s; }
    QString Version() const { return m_sVersion; }
    void SetVersion(const QString& s) { m_sVersion = s; }

    // The name of a value-type code ("Int64" for 20), empty for an unnamed code.
    static QString GetVarTypeName(int iCode);
    // The first code whose name equals sName exactly; 0 when none ("String" gives 256).
    static int GetVarTypeByName(const QString& sName);

private:
    struct DataNode
    {
        QString name;             // attribute "name"
        QString type;             // attribute "type"
        QString text;             // text content
        bool hasElements = false; // holds child elements of its own
    };
    struct ObjectNode
    {
        QString tag;
        QString classname;
        QList<DataNode> children;
    };

    void Parse(const QString& text);
    int FindObject(const QString& sName) const;
    void RebuildIndex() const;

    QString FFilename;
    QString m_sVersion;
    QString m_sEncoding;
    QString m_sStandalone;
    bool m_bHasRoot = true;
    QString m_sRootName;
    QList<ObjectNode> m_oObjects;
    // First position of each element name; rebuilt after removals.
    mutable QHash<QString, int> m_oFirstIndex;
    mutable bool m_bIndexValid = true;
};
