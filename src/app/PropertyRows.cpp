/*
 * Turns an item's published properties into inspector rows and back, and turns those rows into
 * generator property values. buildRows classifies each property by its meta type and name, and
 * setupRows then flags and translates the captions. value, text and setValue read and write a row
 * through Qt's meta-object system, with times of day stored as fractions of a day. cgValues looks
 * up each translated caption's generator key, so it relies on setupRows having run first.
 * sendToCharGen sends those values under the item's name and then measures text items again;
 * copyTimingToAll works on the renderer's item queue rather than on rows.
 */
#include "app/PropertyRows.h"

#include "chargen/CgItemKeys.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"
#include "platform/FloatFormat.h"
#include "shared/PublishedProperties.h"

#include <QHash>
#include <QMetaEnum>

namespace PropertyRows {

namespace {

// Milliseconds in a day; times of day are stored as fractions of a day, so this scales between the
// two.
constexpr qint64 kMsPerDay = 86400000;

// The key keyOfCaption returns for "Cor 1"; cgValues skips it because the "Cor 2" row already
// sends both colours.
const QString kIgnoreKey = QStringLiteral("ignore");
// "Cor 2" stands for both colours, sent under the graphics colour key.
const QString kSecondColorKey = QStringLiteral("cor2");
const QString kGraphicsColorKey = QStringLiteral("graphics::color");

// Matched on the property name with case, so "Color", "Color1", "Color2" and "FontColor" qualify;
// only integer-typed properties reach this test.
bool isColorProperty(const QString& sName)
{
    return sName.startsWith(QLatin1String("Color")) || sName == QLatin1String("FontColor");
}

// The tests run in order: an enumeration wins over everything, and the two CG time names become
// TimeOfDay whatever their stored type. Only then does the meta type decide, so an integer
// property named FontName is an Integer, and any unlisted type falls to Text unless it is named
// FontName.
Kind kindOf(const QMetaProperty& property)
{
    const QString sName = QString::fromLatin1(property.name());
    if (property.isEnumType())
        return Kind::Enumeration;
    if (sName == QLatin1String("CGStartTime") || sName == QLatin1String("CGEndTime"))
        return Kind::TimeOfDay;
    switch (property.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return isColorProperty(sName) ? Kind::Color : Kind::Integer;
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Double;
    default:
        return sName == QLatin1String("FontName") ? Kind::FontName : Kind::Text;
    }
}

QMetaProperty metaProperty(const QObject& object, const Row& row)
{
    const QMetaObject* pMeta = object.metaObject();
    // An unknown property name gives index -1 and so a null QMetaProperty, whose read yields an
    // invalid QVariant; the callers then see 0, false or empty text.
    return pMeta->property(pMeta->indexOfProperty(row.property.toLatin1().constData()));
}

// The row's text read as an integer; 0 when it is none.
int integerOf(const QString& sText)
{
    bool bOk = false;
    // Blanks around the text are dropped before parsing: " 42 " gives 42, while "4.5", "" or "abc"
    // give 0.
    const int iValue = sText.trimmed().toInt(&bOk, 10);
    return bOk ? iValue : 0;
}

// The separator bothColors puts between the two colours of a gradient; Ignore gives the empty
// text, which bothColors never asks for.
QString gradientSeparator(TItemGC::TGradientType gradient)
{
    switch (gradient) {
    case TItemGC::Horizontal:
        return QStringLiteral("-");
    case TItemGC::Vertical:
        return QStringLiteral("/");
    case TItemGC::Diagonal:
        return QStringLiteral("+");
    case TItemGC::Radial:
        return QStringLiteral("*");
    case TItemGC::Ignore:
        break;
    }
    return QString();
}

QString alphaValue(const TItemGC& item, const QString& sRowText)
{
    // A rectangle with a gradient carries its opacity inside each colour (Alfa, AlfaEnd), so the
    // overall opacity is sent as fully opaque.
    if (const auto* pRect = qobject_cast<const TItemGCRectangle*>(&item);
        pRect && pRect->Gradient() != TItemGC::Ignore)
        return QStringLiteral("255");
    // The row holds a transparency percentage, and the opacity is its complement scaled to 0..255:
    // 40 gives (1 - 0.4) * 255 = 153, 0 gives 255 and 100 gives 0.
    const double dTransp = integerOf(sRowText);
    return QString::number(FloatFormat::roundEven((1.0 - dTransp / 100.0) * 255.0));
}

QString bothColors(const TItemGC& item)
{
    const auto* pRect = qobject_cast<const TItemGCRectangle*>(&item);
    if (!pRect)
        return QString();
    // Without a gradient only Color1 is sent, at alpha 1.0. With a vertical gradient, for example,
    // the text is Color1 with Alfa, then "/", then Color2 with AlfaEnd.
    if (pRect->Gradient() == TItemGC::Ignore)
        return TGDICGRenderer::ColorToHtmlCG(pRect->Color1(), 1.0);
    return TGDICGRenderer::ColorToHtmlCG(pRect->Color1(), pRect->Alfa()) +
           gradientSeparator(pRect->Gradient()) +
           TGDICGRenderer::ColorToHtmlCG(pRect->Color2(), pRect->AlfaEnd());
}

QString fontValue(const TItemGC& item, const QString& sRowText)
{
    // "Arial" on a bold italic text item becomes "Arial Bold Italic"; for an item that is not a
    // text the row text goes out unchanged.
    QString sFont = sRowText;
    if (const auto* pText = qobject_cast<const TItemGCText*>(&item)) {
        if (pText->Bold())
            sFont += QStringLiteral(" Bold");
        if (pText->Italic())
            sFont += QStringLiteral(" Italic");
    }
    return sFont;
}

QString fontColorValue(const TItemGC& item)
{
    const auto* pText = qobject_cast<const TItemGCText*>(&item);
    // The colour is taken from the item rather than from the row's decimal text, at full alpha;
    // items that are not texts send the empty value.
    return pText ? TGDICGRenderer::ColorToHtmlCG(pText->FontColor(), 1.0) : QString();
}

} // namespace

bool acceptProperty(const QString& sName, bool bTimeInMSec)
{
    static const QStringList hidden{QStringLiteral("Alfa"), QStringLiteral("Enabled"),
                                    QStringLiteral("AlfaEnd"), QStringLiteral("VideoFormat"),
                                    QStringLiteral("CGRestartTime")};
    if (hidden.contains(sName))
        return false;
    // Each mode shows exactly one timing pair: when bTimeInMSec is true the time-of-day pair is
    // hidden, otherwise the plain pair is.
    if (bTimeInMSec)
        return sName != QLatin1String("CGStartTime") && sName != QLatin1String("CGEndTime");
    return sName != QLatin1String("CGStart") && sName != QLatin1String("CGEnd");
}

QList<Row> buildRows(const QMetaObject* pMeta, const std::function<bool(const QString&)>& accept)
{
    QList<Row> rows;
    if (!pMeta)
        return rows;
    // PublishedProperties::list fixes the row order; a null accept keeps every property.
    for (const QMetaProperty& property : PublishedProperties::list(pMeta)) {
        const QString sName = QString::fromLatin1(property.name());
        if (accept && !accept(sName))
            continue;
        Row row;
        row.property = sName;
        row.caption = sName;
        row.kind = kindOf(property);
        // Names are stored by key index, and text() later indexes this list by the stored integer,
        // so a value past the end of the list shows empty text.
        if (row.kind == Kind::Enumeration) {
            const QMetaEnum enumerator = property.enumerator();
            for (int i = 0; i < enumerator.keyCount(); ++i)
                row.enumNames.append(QString::fromLatin1(enumerator.key(i)));
        }
        rows.append(row);
    }
    return rows;
}

QString translateCaption(const QString& sCaption)
{
    // Captions missing here, such as PosX and PosY, keep their English name, and keyOfCaption
    // relies on that.
    static const QHash<QString, QString> captions{
        {QStringLiteral("Color"), QStringLiteral("Cor")},
        {QStringLiteral("Color1"), QStringLiteral("Cor 1")},
        {QStringLiteral("Color2"), QStringLiteral("Cor 2")},
        {QStringLiteral("Width"), QStringLiteral("Largura")},
        {QStringLiteral("Height"), QStringLiteral("Altura")},
        {QStringLiteral("Enabled"), QStringLiteral("Ativado")},
        {QStringLiteral("FontSize"), QStringLiteral("Tam.Fonte")},
        {QStringLiteral("FontColor"), QStringLiteral("Cor Fonte")},
        {QStringLiteral("FontName"), QStringLiteral("Fonte")},
        {QStringLiteral("Name"), QStringLiteral("Nome")},
        {QStringLiteral("Details"), QStringLiteral("Descrição")},
        {QStringLiteral("Italic"), QStringLiteral("Itálico")},
        {QStringLiteral("Bold"), QStringLiteral("Negrito")},
        {QStringLiteral("Text"), QStringLiteral("Texto")},
        {QStringLiteral("FileName"), QStringLiteral("Arquivo")},
        {QStringLiteral("Gradient"), QStringLiteral("Gradiente")},
        {QStringLiteral("TranspPerc"), QStringLiteral("Transp.")},
        {QStringLiteral("CGStart"), QStringLiteral("Início")},
        {QStringLiteral("CGEnd"), QStringLiteral("Término")},
        {QStringLiteral("CGStartTime"), QStringLiteral("Início")},
        {QStringLiteral("CGEndTime"), QStringLiteral("Término")},
        {QStringLiteral("CGInOut"), QStringLiteral("In/Out")},
        {QStringLiteral("CSVItemX"), QStringLiteral("Coluna")},
        {QStringLiteral("CSVItemY"), QStringLiteral("Linha")},
        {QStringLiteral("Scroll"), QStringLiteral("Rolagem")},
        {QStringLiteral("Speed"), QStringLiteral("Velocidade")},
        {QStringLiteral("ForceUpper"), QStringLiteral("Maiúsculo")},
        {QStringLiteral("Path"), QStringLiteral("Pasta")},
        {QStringLiteral("PlayMode"), QStringLiteral("Excecução")},
        {QStringLiteral("Mask"), QStringLiteral("Extesão")},
        {QStringLiteral("Shadow"), QStringLiteral("Sombra")},
        {QStringLiteral("ShadowOffsetX"), QStringLiteral("D.Sombra X")},
        {QStringLiteral("ShadowOffsetY"), QStringLiteral("D.Sombra Y")},
        {QStringLiteral("TranspPercEnd"), QStringLiteral("Transp. Fim")},
    };
    // The caption itself is the fallback, so a translated caption comes back unchanged and a
    // second pass changes nothing.
    return captions.value(sCaption, sCaption);
}

void setupRows(QList<Row>& rows)
{
    for (Row& row : rows) {
        // Both flag tests match the English property names, so they must run before the caption is
        // replaced by its translation below.
        if (row.caption == QLatin1String("FileName") || row.caption == QLatin1String("Path") ||
            row.caption == QLatin1String("Name"))
            row.readOnly = true;
        if (row.caption.startsWith(QLatin1String("Color")) ||
            row.caption == QLatin1String("FontColor"))
            row.colorRow = true;
        row.caption = translateCaption(row.caption);
    }
}

QTime timeOfDay(double dDays)
{
    // 1.25 days is 108000000 ms, which is 06:00:00.000. The double modulo maps negatives into the
    // day, so -0.25 days gives 18:00:00.000 rather than a negative time.
    const qint64 iMs = FloatFormat::roundEven(dDays * double(kMsPerDay));
    const qint64 iWithin = ((iMs % kMsPerDay) + kMsPerDay) % kMsPerDay;
    return QTime::fromMSecsSinceStartOfDay(int(iWithin));
}

double withTimeOfDay(double dDays, const QTime& time)
{
    const qint64 iMs = FloatFormat::roundEven(dDays * double(kMsPerDay));
    // Integer division truncates toward zero, so a negative remainder steps back one day to get
    // the floor: -0.25 days gives whole day -1, and 06:00 then gives -0.75.
    qint64 iWholeDays = iMs / kMsPerDay;
    if (iMs % kMsPerDay < 0)
        --iWholeDays;
    // An invalid time counts as midnight, keeping only the whole days; 2.5 days with 06:00 gives
    // 2.25.
    const qint64 iNew = iWholeDays * kMsPerDay + (time.isValid() ? time.msecsSinceStartOfDay() : 0);
    return double(iNew) / double(kMsPerDay);
}

QVariant value(const QObject& object, const Row& row)
{
    // The stored value is converted to the editor's type; enumerations and colours both travel as
    // plain ints.
    const QVariant stored = metaProperty(object, row).read(&object);
    switch (row.kind) {
    case Kind::Integer:
    case Kind::Color:
    case Kind::Enumeration:
        return QVariant(stored.toInt());
    case Kind::Double:
        return QVariant(stored.toDouble());
    case Kind::Boolean:
        return QVariant(stored.toBool());
    case Kind::TimeOfDay:
        return QVariant(timeOfDay(stored.toDouble()));
    case Kind::FontName:
    case Kind::Text:
        break;
    }
    return QVariant(stored.toString());
}

QString text(const QObject& object, const Row& row)
{
    const QVariant current = value(object, row);
    switch (row.kind) {
    case Kind::Integer:
    case Kind::Color:
        return QString::number(current.toInt());
    case Kind::Double:
        return FloatFormat::formatGeneral(current.toDouble());
    case Kind::Boolean:
        return current.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Enumeration:
        // QList::value returns empty text for an ordinal outside enumNames.
        return row.enumNames.value(current.toInt());
    case Kind::TimeOfDay:
        return current.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    case Kind::FontName:
    case Kind::Text:
        break;
    }
    return current.toString();
}

void setValue(QObject& object, const Row& row, const QVariant& newValue)
{
    QVariant tagged;
    switch (row.kind) {
    case Kind::Integer:
    case Kind::Color:
    case Kind::Enumeration:
        // All integer kinds are handed over as a 64-bit qlonglong, whatever the property's own
        // integer width.
        tagged = QVariant(qlonglong(newValue.toLongLong()));
        break;
    case Kind::Double:
        tagged = QVariant(newValue.toDouble());
        break;
    case Kind::Boolean:
        tagged = QVariant(newValue.toBool());
        break;
    case Kind::TimeOfDay: {
        // The property is read again here so that the new time of day lands on the whole days it
        // already held.
        const double dDays = metaProperty(object, row).read(&object).toDouble();
        tagged = QVariant(withTimeOfDay(dDays, newValue.toTime()));
        break;
    }
    case Kind::FontName:
    case Kind::Text:
        tagged = QVariant(newValue.toString());
        break;
    }
    PublishedProperties::write(&object, row.property, tagged);
}

QString keyOfCaption(const QString& sCaption)
{
    // Keys are the translated captions, so the rows must have been through setupRows. "PosX" and
    // "PosY" stay untranslated, and "Arquivo" and "FileName" both map to the image path.
    static const QHash<QString, QString> keys{
        {QStringLiteral("Transp."), CgItemKeys::kAlpha},
        {QStringLiteral("PosX"), CgItemKeys::kPosX},
        {QStringLiteral("PosY"), CgItemKeys::kPosY},
        {QStringLiteral("Altura"), CgItemKeys::kHeight},
        {QStringLiteral("Largura"), CgItemKeys::kWidth},
        {QStringLiteral("Cor"), QStringLiteral("cg-props::color")},
        {QStringLiteral("Cor 1"), kIgnoreKey},
        {QStringLiteral("Cor 2"), kSecondColorKey},
        {QStringLiteral("Fonte"), QStringLiteral("text::font")},
        {QStringLiteral("Tam.Fonte"), QStringLiteral("text::font-size")},
        {QStringLiteral("Arquivo"), QStringLiteral("img::path")},
        {QStringLiteral("FileName"), QStringLiteral("img::path")},
        {QStringLiteral("Cor Fonte"), QStringLiteral("text::color")},
        {QStringLiteral("Texto"), CgItemKeys::kTextKey},
        {QStringLiteral("Sombra"), QStringLiteral("effects::shadow::enabled")},
        {QStringLiteral("D.Sombra X"), QStringLiteral("effects::shadow::offset-x")},
        {QStringLiteral("D.Sombra Y"), QStringLiteral("effects::shadow::offset-y")},
    };
    // Captions not in the table give the empty text, which cgValues skips.
    return keys.value(sCaption);
}

QList<CgValue> cgValues(const TItemGC& item, const QList<Row>& rows)
{
    QList<CgValue> values;
    for (const Row& row : rows) {
        const QString sKey = keyOfCaption(row.caption);
        if (sKey.isEmpty() || sKey == kIgnoreKey)
            continue;
        // The text is computed for every sending row, even when the branch below reads the item
        // instead.
        const QString sText = text(item, row);
        // The special keys are tested first, then the captions. A "Transp." row reading 40 sends
        // "153", and a "Sombra" row reading "True" sends CgItemKeys::kYes.
        if (sKey == CgItemKeys::kAlpha)
            values.append({sKey, alphaValue(item, sText)});
        else if (sKey == kSecondColorKey)
            values.append({kGraphicsColorKey, bothColors(item)});
        else if (row.caption == QLatin1String("Fonte"))
            values.append({sKey, fontValue(item, sText)});
        else if (row.caption == QLatin1String("Cor Fonte"))
            values.append({sKey, fontColorValue(item)});
        else if (row.caption == QLatin1String("Sombra"))
            values.append({sKey, sText.toUpper() == QLatin1String("TRUE") ? CgItemKeys::kYes
                                                                          : CgItemKeys::kNo});
        else
            values.append({sKey, sText});
    }
    return values;
}

bool needsWholeDocument(const TItemGC& item)
{
    // qobject_cast also accepts subclasses, unlike the exact metaObject comparisons in the two
    // functions below.
    return qobject_cast<const TItemGCSpecialText*>(&item) ||
           qobject_cast<const TItemGCScroll*>(&item) || qobject_cast<const TItemGCImgSeq*>(&item);
}

bool isPlainText(const TItemGC& item)
{
    return item.metaObject() == &TItemGCText::staticMetaObject;
}

bool isMeasuredText(const TItemGC& item)
{
    return isPlainText(item) || item.metaObject() == &TItemGCSpecialText::staticMetaObject;
}

bool measureText(CharGen& cg, TItemGC& item)
{
    if (!isMeasuredText(item))
        return false;
    const QString sId = item.Name();
    // Zeroing the box in the generator comes first, so the width and height read back below are
    // the size it gives the present text and font.
    cg.setItemProperty(sId, CgItemKeys::kWidth, QStringLiteral("0"));
    cg.setItemProperty(sId, CgItemKeys::kHeight, QStringLiteral("0"));
    const int iWidth = integerOf(cg.itemProperty(sId, CgItemKeys::kWidth));
    const int iHeight = integerOf(cg.itemProperty(sId, CgItemKeys::kHeight));
    // The parsed integers are written back, so the generator's box equals the item's, including
    // the 0 that a non-integer reading turns into.
    cg.setItemProperty(sId, CgItemKeys::kWidth, QString::number(iWidth));
    cg.setItemProperty(sId, CgItemKeys::kHeight, QString::number(iHeight));
    item.SetWidth(iWidth);
    item.SetHeight(iHeight);
    return true;
}

void sendToCharGen(CharGen& cg, TItemGC& item, const QList<Row>& rows)
{
    const QString sId = item.Name();
    for (const CgValue& sent : cgValues(item, rows))
        cg.setItemProperty(sId, sent.key, sent.value);
    // Runs after the values are sent so that the measure uses the font and text just sent; for
    // measured texts it replaces the Largura and Altura just sent.
    measureText(cg, item);
}

void copyTimingToAll(TGDICGRenderer& store, int iIndex)
{
    const TGDICGRenderer::ItemPtr pSource = store.GetItemFormQueue(iIndex);
    // The source's timing is read once before the loop, which also visits the source itself at
    // iIndex.
    const int iStart = pSource->CGStart();
    const int iEnd = pSource->CGEnd();
    const int iInOut = pSource->CGInOut();
    const int iCount = store.GetCount();
    for (int i = 0; i < iCount; ++i) {
        const TGDICGRenderer::ItemPtr pItem = store.GetItemFormQueue(i);
        pItem->SetCGStart(iStart);
        pItem->SetCGEnd(iEnd);
        pItem->SetCGInOut(iInOut);
    }
}

} // namespace PropertyRows
