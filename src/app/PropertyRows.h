#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>

class CharGen;
class QObject;
class TGDICGRenderer;
class TItemGC;

// The rows of the property inspector without any widget: which published properties of an item
// become rows, in which order, under which Portuguese caption, with which editor; how a row's
// value is read and written; and which generator property keys and values the rows of an item
// send. Pure functions over the objects they are given; UI thread (items are used by one thread at
// a time).
namespace PropertyRows {

// What a row edits, and so which editor it gets.
enum class Kind
{
    Integer,     // a spin box
    Double,      // a spin box with decimals
    Boolean,     // a check box
    Enumeration, // a list of the names in ordinal order
    Color,       // our colour box ($00BBGGRR values)
    FontName,    // the installed font families
    Text,        // a line of text
    TimeOfDay    // a time of day, to the millisecond
};

struct Row
{
    QString property; // the published property's name
    QString caption;  // what the row shows; the property's name until translated
    Kind kind = Kind::Text;
    QStringList enumNames; // Enumeration: the value names in ordinal order
    bool readOnly = false; // the editor shows the value and takes no change
    bool colorRow = false; // colour editor without names, drop-down half the inspector's width
};

// Whether the property becomes a row: false for Alfa, Enabled, AlfaEnd, VideoFormat and
// CGRestartTime, and for the timing pair that bTimeInMSec does not show (CGStartTime and
// CGEndTime when true, CGStart and CGEnd when false). Names compared whole, with case.
bool acceptProperty(const QString& sName, bool bTimeInMSec);

// One row per published property of the class, in declared order (base class first), for which
// accept() is true; captions are the property names, nothing is read-only yet.
QList<Row> buildRows(const QMetaObject* pMeta, const std::function<bool(const QString&)>& accept);

// The Portuguese caption of a row caption; any other caption (already translated, or one the
// table lacks such as "PosX") comes back as it is.
QString translateCaption(const QString& sCaption);

// One pass of the row setup, for every row in order: captions "FileName", "Path" and "Name" make
// the row read-only; captions that begin with "Color" or are "FontColor" make it a colour row;
// then the caption is translated. Rows translated by an earlier pass stay as they are.
void setupRows(QList<Row>& rows);

// The row's current value as its editor takes it: int, double, bool, the enumeration's ordinal
// as int, the colour as int, QString, or QTime for a time of day.
QVariant value(const QObject& object, const Row& row);

// The row's value as text: integers in decimal, Booleans "True"/"False", enumerations by name,
// doubles in the general format, times of day "hh:mm:ss.zzz".
QString text(const QObject& object, const Row& row);

// Writes a value of the editor's type into the object's property. A time of day keeps the whole
// days the property held. Raises what PublishedProperties::write raises.
void setValue(QObject& object, const Row& row, const QVariant& newValue);

// The time of day of a value in days and back, to the millisecond; the whole days are kept
// apart (floor), so that negative values and values past a day round-trip.
QTime timeOfDay(double dDays);
double withTimeOfDay(double dDays, const QTime& time);

// A generator property sent for an item: the key and its value.
struct CgValue
{
    QString key;
    QString value;
    bool operator==(const CgValue& other) const { return key == other.key && value == other.value; }
};

// The generator key of a translated caption: one of the seventeen pairs, "ignore" for "Cor 1",
// and the empty text for a caption that sends nothing.
QString keyOfCaption(const QString& sCaption);

// What the item's rows send, in row order, key "ignore" left out: "Transp." the opacity
// 0..255 ("255" for a gradient rectangle), "Cor 2" both colours under "graphics::color", "Fonte"
// with " Bold" and " Italic", "Cor Fonte" the font colour, "Sombra" yes/no, the rest the row's
// text. Colours, bold and italic are read from the item itself.
QList<CgValue> cgValues(const TItemGC& item, const QList<Row>& rows);

// True for the kinds the generator takes only as a whole document: special texts, tickers and
// image sequences (their descendants too).
bool needsWholeDocument(const TItemGC& item);

// True for a plain text item (exactly a text, none of its descendants).
bool isPlainText(const TItemGC& item);

// True for the items whose box is the size the generator measures: plain texts and special
// texts (exactly those classes; tickers keep their box).
bool isMeasuredText(const TItemGC& item);

// Measures a plain or special text for the text and font the generator holds for it: its box is
// dropped in the generator, the size the generator then draws is read back (0 for a measure that
// is no integer) and becomes the box of both the item and the generator's item. False, with
// nothing sent, for any other item (tickers keep their box).
bool measureText(CharGen& cg, TItemGC& item);

// Sends the item's rows to the generator under the item's name. A plain text's box is then
// measured anew (measureText), whatever its width and height rows say: its box is always the size
// the generator measured for its present text and font.
void sendToCharGen(CharGen& cg, TItemGC& item, const QList<Row>& rows);

// Copies CGStart, CGEnd and CGInOut of the item at iIndex to every item of the store, that one
// included, in store order. Raises the store's range error for an index outside the list.
void copyTimingToAll(TGDICGRenderer& store, int iIndex);

} // namespace PropertyRows
