// The store's own frame renderer: the items drawn with QPainter onto a copy of a video frame.

#include "composition/CompositionLog.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Clock.h"
#include "platform/Codec1252.h"
#include "platform/Errors.h"
#include "platform/FloatFormat.h"
#include "platform/SafeFile.h"
#include "shared/untAuxiliarXE.h"

#include <QBuffer>
#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <utility>

// A copy of what one item draws with, taken under the store's lock, and what drawing changed.
struct TGDICGRenderer::DrawnItem
{
    // Chosen once per item by takeDrawSnapshot from the item's class; DrawItem picks what to draw
    // by it alone, so a class that matches none of the other kinds falls to ImageSequence.
    enum class Kind
    {
        Rectangle,
        Text, // a plain text, or a text kind without a macro (a ticker)
        SpecialText,
        ImageFile,
        ImageSequence
    };

    // Shares ownership with the list, so an item taken out of the list while the frame is drawn
    // stays alive until the draw ends; writeBack compares it with the list's pointers to find it
    // again.
    ItemPtr item; // the list's item, for writing back
    int index = 0;
    Kind kind = Kind::Rectangle;
    QString name;
    int posX = 0, posY = 0, width = 0, height = 0;
    bool enabled = false;
    double alfa = 0;
    // Milliseconds from the clock's start: the start of the fade-in, the end (0 for none) and the
    // length of each fade.
    int cgStart = 0, cgEnd = 0, cgInOut = 0;
    TColor color1 = 0, color2 = 0;
    TItemGC::TGradientType gradient = TItemGC::Ignore;
    QString text;
    TColor fontColor = 0;
    QString fontName;
    int fontSize = 0;
    bool bold = false, italic = false;
    TItemGC::TSpecialTextMacro macro = TItemGC::hhmm;
    int csvX = 0, csvY = 0;
    QString fileName;

    // Set by DrawItem when it changes the copy; writeBack copies back only the fields whose flag
    // is set and skips an item with none set.
    bool placeChanged = false;
    bool sizeChanged = false;
    bool fontSizeChanged = false;
};

// The drawing settings of one frame, copied under the lock, and the one-shot settings the
// frame consumed.
struct TGDICGRenderer::FrameState
{
    double dNow = 0;
    double dStart = 0;
    double dEnd = 0;
    bool bEffectsOn = false;
    QString sSelected;
    QString sFitObject;
    bool bFitVertical = false;
    bool bIgnoreCenter = false;
    quint64 iTextSettingsSerial = 0;
    // Set when the fit object was found; only the first item of that name is fitted in a frame,
    // and writeBack then clears the fit setting.
    bool bFitConsumed = false;
    // Set when a text was fitted or measured; writeBack then stores bIgnoreCenter back as the
    // store's setting.
    bool bIgnoreCenterConsumed = false;
    QString sExport;
    int iWidth = 0, iHeight = 0, iRowBytes = 0;
};

namespace {

constexpr double kOutlineAlfa = 0.8;
constexpr TColor kOutlineColor = 0xFFFFFF;

// The date-time separators of the user's locale, from its short formats.
QChar SeparatorIn(const QString& sFormat, QChar fallback)
{
    // The first character that is neither a letter nor a quote is the separator: "HH:mm" gives ':'
    // and "dd.MM.yyyy" gives '.'; a format made only of letters and quotes gives the fallback.
    for (const QChar c : sFormat) {
        if (!c.isLetter() && c != QLatin1Char('\''))
            return c;
    }
    return fallback;
}

QString TwoDigits(int i)
{
    // Pads to at least two digits without cutting: 7 gives "07", 123 stays "123".
    return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

// The four clock macros, each number zero-padded: at 9:05:03 with ':' as the locale's separator,
// hhmm gives "09:05" and hhmmss "09:05:03"; the year is padded to four digits; any other macro
// gives "".
QString FormatMacroDateTime(TItemGC::TSpecialTextMacro oMacro, double dNow)
{
    const QLocale locale;
    const QDateTime now = Clock::fromDays(dNow);
    const QDate d = now.date();
    const QTime t = now.time();
    const QChar time = SeparatorIn(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    const QChar date = SeparatorIn(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    const QString year = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    switch (oMacro) {
    case TItemGC::hhmm:
        return TwoDigits(t.hour()) + time + TwoDigits(t.minute());
    case TItemGC::hhmmss:
        return TwoDigits(t.hour()) + time + TwoDigits(t.minute()) + time + TwoDigits(t.second());
    case TItemGC::ddmmyyyy:
        return TwoDigits(d.day()) + date + TwoDigits(d.month()) + date + year;
    case TItemGC::mmddyyyy:
        return TwoDigits(d.month()) + date + TwoDigits(d.day()) + date + year;
    default:
        return QString();
    }
}

} // namespace

// ---- The frame -------------------------------------------------------------------------------

VideoFramePtr TGDICGRenderer::DrawOnFrame(const VideoFramePtr& FrameIn, bool bCPUEconomy,
                                          bool bInit)
{
    if (!FrameIn)
        return FrameIn;
    VideoFramePtr clone;
    if (bInit) {
        // The geometry is taken from the copy, not from FrameIn, since the copy's pixels are the
        // ones drawn on; it is stored under the lock because takeDrawSnapshot reads it there.
        clone = FrameIn->clone(IVideoFrame::CloneOutputAlt);
        const VideoProps props = clone->videoProps();
        QMutexLocker lock(&m_oLock);
        m_iVideoWidth = props.width;
        m_iVideoHeight = props.absHeight();
        m_iRowBytes = props.rowBytes;
    }
    // Returning here after bInit keeps the geometry just taken but drops the copy.
    if (m_bLoadingComposition || GetCount() == 0)
        return FrameIn;

    try {
        FrameState state;
        QList<DrawnItem> items = takeDrawSnapshot(state);
        if (!clone)
            clone = FrameIn->clone(IVideoFrame::CloneOutputAlt);
        int iSize = 0;
        uchar* pBuffer = clone->buffer(&iSize);
        // The geometry must fit the copy's buffer: a frame smaller than the geometry taken
        // last is not drawn rather than drawn past its end.
        if (!pBuffer || state.iWidth <= 0 || state.iHeight <= 0 ||
            qint64(state.iRowBytes) < qint64(state.iWidth) * 4 ||
            qint64(state.iRowBytes) * state.iHeight > iSize) {
            // Thrown into the catch below, which logs it and returns FrameIn.
            throw EMarovaneError(
                QStringLiteral("The frame (%1 bytes) does not hold the geometry %2 x %3, %4 "
                               "bytes a row")
                    .arg(iSize)
                    .arg(state.iWidth)
                    .arg(state.iHeight)
                    .arg(state.iRowBytes));
        }
        // Frames hold straight alpha: drawing on the pixels as such keeps the alpha of a keyed
        // frame right where an item is translucent.
        QImage bitmap(pBuffer, state.iWidth, state.iHeight, state.iRowBytes, QImage::Format_ARGB32);
        {
            // The painter lives in its own scope so that it has ended before the copy is written
            // back and exported.
            QPainter graphics(&bitmap);
            SetupGraphics(graphics, bCPUEconomy);
            DrawItems(graphics, state, items);
        }
        writeBack(state, items);
        if (!state.sExport.isEmpty()) {
            if (!ExportFrame(*clone, state.sExport))
                throw EMarovaneError(QStringLiteral("Cannot export \"%1\"").arg(state.sExport));
            // The export is cleared only when it is still the one just written: a name set while
            // this frame was drawn stays pending for the next frame. On a failed export the throw
            // skips this, so the same name is tried again.
            QMutexLocker lock(&m_oLock);
            if (m_sExportImageFileName == state.sExport)
                m_sExportImageFileName.clear();
        }
        return clone;
    } catch (...) {
        // Any failure, a failed export included, drops the drawn copy and hands FrameIn back
        // unchanged.
        qCWarning(lcComposition).noquote() << swallowedText(QStringLiteral("Drawing a frame"));
        return FrameIn;
    }
}

QList<TGDICGRenderer::DrawnItem> TGDICGRenderer::takeDrawSnapshot(FrameState& state)
{
    // The clock is read before the lock is taken, so m_fnNow never runs under it.
    const double dNow = Now();
    QList<DrawnItem> items;
    QMutexLocker lock(&m_oLock);
    // The first draw of a run whose clock is 0 starts the clock at this frame.
    if (m_dCompositionStart == 0.0)
        m_dCompositionStart = dNow;
    state.dNow = dNow;
    state.dStart = m_dCompositionStart;
    state.dEnd = m_dEndOfComposition;
    state.bEffectsOn = m_dCompositionEffectsOn;
    state.sSelected = m_sSelectedObjectName;
    state.sFitObject = m_sForceFontSizeFitObject;
    state.bFitVertical = m_bForceFontSizeFitVertical;
    state.bIgnoreCenter = m_bIgnoreCenterTextUpdate;
    state.iTextSettingsSerial = m_iTextSettingsSerial;
    state.sExport = m_sExportImageFileName;
    state.iWidth = m_iVideoWidth;
    state.iHeight = m_iVideoHeight;
    state.iRowBytes = m_iRowBytes;

    items.reserve(m_oItemsQueue.size());
    for (int i = 0; i < m_oItemsQueue.size(); ++i) {
        TItemGC* pItem = m_oItemsQueue[i].get();
        DrawnItem copy;
        // The copies hold only values; drawing works on them outside the lock, and only flagged
        // changes go back into the items.
        copy.item = m_oItemsQueue[i];
        copy.index = i;
        copy.name = pItem->Name();
        copy.posX = pItem->PosX();
        copy.posY = pItem->PosY();
        copy.width = pItem->Width();
        copy.height = pItem->Height();
        copy.enabled = pItem->Enabled();
        copy.alfa = pItem->Alfa();
        copy.cgStart = pItem->CGStart();
        copy.cgEnd = pItem->CGEnd();
        copy.cgInOut = pItem->CGInOut();
        // The order of the casts sets the kind: a special text is checked inside the text branch,
        // and any class that is neither a rectangle, a text nor a file is taken as an image
        // sequence.
        if (auto* rect = qobject_cast<TItemGCRectangle*>(pItem)) {
            copy.kind = DrawnItem::Kind::Rectangle;
            copy.color1 = rect->Color1();
            copy.color2 = rect->Color2();
            copy.gradient = rect->Gradient();
        } else if (auto* text = qobject_cast<TItemGCText*>(pItem)) {
            copy.text = text->Text();
            copy.fontColor = text->FontColor();
            copy.fontName = text->FontName();
            copy.fontSize = text->FontSize();
            copy.bold = text->Bold();
            copy.italic = text->Italic();
            if (auto* special = qobject_cast<TItemGCSpecialText*>(pItem)) {
                copy.kind = DrawnItem::Kind::SpecialText;
                copy.macro = special->Macro();
                copy.csvX = special->CSVItemX();
                copy.csvY = special->CSVItemY();
            } else {
                copy.kind = DrawnItem::Kind::Text;
            }
        } else if (auto* file = qobject_cast<TItemGCFile*>(pItem)) {
            copy.kind = DrawnItem::Kind::ImageFile;
            copy.fileName = file->FileName();
        } else {
            copy.kind = DrawnItem::Kind::ImageSequence;
        }
        items.append(std::move(copy));
    }
    return items;
}

void TGDICGRenderer::writeBack(const FrameState& state, const QList<DrawnItem>& items)
{
    // Font handlers are gathered here and called only after the lock is released.
    std::vector<std::pair<TNotifyEvent, ItemPtr>> fontEvents;
    {
        QMutexLocker lock(&m_oLock);
        for (const DrawnItem& drawn : items) {
            if (!drawn.placeChanged && !drawn.sizeChanged && !drawn.fontSizeChanged)
                continue;
            // An item taken out of the list meanwhile belongs to whoever took it.
            if (!m_oItemsQueue.contains(drawn.item))
                continue;
            TItemGC* pItem = drawn.item.get();
            if (drawn.fontSizeChanged) {
                auto* text = static_cast<TItemGCText*>(pItem);
                // The font event runs after the lock is released: a handler may use the store.
                TNotifyEvent onChange = std::exchange(text->OnChangeFont, TNotifyEvent());
                const bool bChanged = text->FontSize() != drawn.fontSize;
                text->SetFontSize(drawn.fontSize);
                text->OnChangeFont = onChange;
                if (bChanged && onChange)
                    fontEvents.emplace_back(std::move(onChange), drawn.item);
            }
            if (drawn.sizeChanged) {
                pItem->SetWidth(drawn.width);
                pItem->SetHeight(drawn.height);
            }
            if (drawn.placeChanged) {
                pItem->SetPosX(drawn.posX);
                pItem->SetPosY(drawn.posY);
            }
        }
        // The one-shot settings, unless they were set again while the frame was drawn.
        if (m_iTextSettingsSerial == state.iTextSettingsSerial) {
            if (state.bFitConsumed)
                m_sForceFontSizeFitObject.clear();
            if (state.bIgnoreCenterConsumed)
                m_bIgnoreCenterTextUpdate = state.bIgnoreCenter;
        }
    }
    for (auto& [onChange, item] : fontEvents)
        onChange(item.get());
}

void TGDICGRenderer::LogNotDrawn(const QString& sName, const QString& sReason)
{
    {
        QMutexLocker lock(&m_oWarnedLock);
        // The reason is part of the key, so the same item is warned about again when it fails for
        // another reason.
        const QString sKey = sName + QLatin1Char('\n') + sReason;
        if (m_oWarnedItems.contains(sKey))
            return;
        m_oWarnedItems.insert(sKey);
    }
    // Logged after the lock is released.
    qCWarning(lcComposition).noquote()
        << QStringLiteral("The item \"%1\" is not drawn: %2").arg(sName, sReason);
}

bool TGDICGRenderer::ExportFrame(const IVideoFrame& oFrame, const QString& sFileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Drawn into memory first, so nothing reaches the file unless the whole frame encoded; RGB32
    // drops the alpha that JPEG cannot hold, at quality 95.
    if (!oFrame.constImage().convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 95)) {
        qCWarning(lcComposition) << "Cannot encode the exported frame as JPEG";
        return false;
    }
    QString sError;
    if (!SafeFile::writeFile(sFileName, bytes, &sError)) {
        qCWarning(lcComposition).noquote()
            << QStringLiteral("Cannot write \"%1\": %2").arg(sFileName, sError);
        return false;
    }
    return true;
}

// ---- The items -------------------------------------------------------------------------------

void TGDICGRenderer::SetupGraphics(QPainter& oGraphics, bool bCPUEconomy)
{
    // Items are blended over the frame; bCPUEconomy turns every smoothing hint off at once.
    oGraphics.setCompositionMode(QPainter::CompositionMode_SourceOver);
    oGraphics.setRenderHint(QPainter::Antialiasing, !bCPUEconomy);
    oGraphics.setRenderHint(QPainter::SmoothPixmapTransform, !bCPUEconomy);
    oGraphics.setRenderHint(QPainter::TextAntialiasing, !bCPUEconomy);
}

void TGDICGRenderer::DrawItems(QPainter& oGraphics, FrameState& state, QList<DrawnItem>& items)
{
    for (DrawnItem& item : items) {
        // Checked before each item, so a load started or a list emptied meanwhile stops the frame
        // early; what was already drawn is still returned.
        if (m_bLoadingComposition || GetCount() == 0)
            break;
        try {
            // One item's failure is logged once and the remaining items are still drawn.
            DrawItem(oGraphics, state, item);
        } catch (...) {
            LogNotDrawn(item.name, currentExceptionMessage(QStringLiteral("unknown exception")));
        }
    }
}

void TGDICGRenderer::DrawItem(QPainter& oGraphics, FrameState& state, DrawnItem& item)
{
    const double f = GetFadeFactor(item, state);
    // Called for every item, so the first item drawn after the composition's end fires the event,
    // even when that item is faded out.
    CheckCompositionEnd(state);
    using Kind = DrawnItem::Kind;

    if (item.kind == Kind::Rectangle && f > 0 && item.enabled) {
        FillItemRectangle(oGraphics, item.posX, item.posY, item.width, item.height, item.color1,
                          item.color2, item.alfa * f, item.gradient);
    }

    if ((item.kind == Kind::Text || item.kind == Kind::SpecialText) && f > 0) {
        // A ticker has no macro: it shows its text standing still, as a plain text does.
        const QString sText =
            item.kind == Kind::SpecialText
                ? GetMacroText(item.index, item.macro, item.csvX, item.csvY, item.text)
                : item.text;
        if (item.enabled) {
            if (!state.bFitConsumed && !state.sFitObject.isEmpty() &&
                state.sFitObject == item.name) {
                state.bFitConsumed = true;
                // The fitted size replaces the item's, and a size of 0 x 0 makes the measuring
                // step below run at once; bIgnoreCenter keeps that measuring from moving the text.
                item.fontSize =
                    FitFontSize(oGraphics, item.width, item.height, sText, item.fontName, item.bold,
                                item.italic, state.bFitVertical);
                item.fontSizeChanged = true;
                item.width = 0;
                item.height = 0;
                item.sizeChanged = true;
                state.bIgnoreCenter = true;
                state.bIgnoreCenterConsumed = true;
            }
            // A text of size 0 x 0 is measured, then centred on its position unless bIgnoreCenter:
            // at (400, 300) a text measured 120 x 40 moves to (340, 280). The ignore setting lasts
            // for one measured text only.
            if (item.width == 0 && item.height == 0) {
                const QSize size = MeasureText(oGraphics, sText, item.fontSize, item.fontName,
                                               item.bold, item.italic);
                item.width = size.width();
                item.height = size.height();
                item.sizeChanged = true;
                if (!state.bIgnoreCenter) {
                    item.posX -= size.width() / 2;
                    item.posY -= size.height() / 2;
                    item.placeChanged = true;
                }
                state.bIgnoreCenter = false;
                state.bIgnoreCenterConsumed = true;
            }
            // Shadows are not drawn by this path.
            DrawItemText(oGraphics, sText, item.fontSize, item.posX, item.posY, item.fontColor,
                         item.alfa * f, item.fontName, item.bold, item.italic);
        }
    }

    if (item.kind == Kind::ImageFile && f > 0) {
        // DrawImageFile turns a 0 x 0 size into the image's own; that size is kept only for an
        // item that had none, and a disabled item keeps 0 x 0.
        int w = item.width, h = item.height;
        if (item.enabled)
            DrawImageFile(oGraphics, item.fileName, item.posX, item.posY, w, h, item.alfa * f);
        if (item.width == 0 && item.height == 0 && (w != 0 || h != 0)) {
            item.width = w;
            item.height = h;
            item.sizeChanged = true;
        }
    }

    // Image sequences are not drawn by this path; every kind gets the selection outline.
    if (!state.sSelected.isEmpty() && item.name == state.sSelected) {
        // Drawn whether or not the item is enabled or faded out: a dashed white frame two pixels
        // wide.
        DrawOutline(oGraphics, item.posX, item.posY, item.width, item.height, 2.0, kOutlineColor,
                    kOutlineAlfa, true);
    }
}

double TGDICGRenderer::GetFadeFactor(const DrawnItem& item, const FrameState& state) const
{
    if (!state.bEffectsOn)
        return 1.0;
    const qint64 s = item.cgStart, e = item.cgEnd, d = item.cgInOut;
    if (s == 0 && e == 0)
        return 1.0;
    // Elapsed clock time in whole milliseconds, halves rounded to even, to compare with the item's
    // millisecond figures.
    const qint64 t = FloatFormat::roundEven(TimeToSeconds(state.dNow - state.dStart) * 1000.0);
    // Worked example with start 1000, end 6000 and fades of 500: t = 1250 gives 0.5, t = 3000
    // gives 1, t = 5800 gives (6000 - 5800) / 500 = 0.4, and t = 900 or 6001 gives 0. An end of 0
    // has no end and no fade-out test that can pass before it.
    if (t < s || (e > 0 && t > e))
        return 0.0;
    // When the fades overlap, the fade-in is tested first and wins.
    if (d > 0 && s <= t && t <= s + d)
        return double(t - s) / double(d);
    if (d > 0 && e - d <= t && t <= e)
        return double(e - t) / double(d);
    return 1.0;
}

void TGDICGRenderer::CheckCompositionEnd(const FrameState& state)
{
    TStoreNotifyEvent onEnd;
    {
        QMutexLocker lock(&m_oLock);
        // Fires only with a handler, an end above 0, a run still armed and the elapsed days past
        // the end.
        if (!FOnCompositionEnd || !(m_dEndOfComposition > 0) || !m_bNotifyCompostionEnd ||
            !(state.dNow - m_dCompositionStart > m_dEndOfComposition))
            return;
        // Disarmed under the lock before the call, so two frame threads cannot both fire the same
        // run's end; the handler runs after the lock is released.
        m_bNotifyCompostionEnd = false;
        onEnd = FOnCompositionEnd;
    }
    onEnd(this);
}

QString TGDICGRenderer::GetMacroText(int iIndex, TItemGC::TSpecialTextMacro oMacro, int iX, int iY,
                                     const QString& sText)
{
    QString sResult;
    switch (oMacro) {
    case TItemGC::hhmm:
    case TItemGC::hhmmss:
    case TItemGC::ddmmyyyy:
    case TItemGC::mmddyyyy:
        sResult = FormatMacroDateTime(oMacro, Now());
        break;
    case TItemGC::extCSV:
        // The counter is shared by every CSV item: the file is looked at again on every 100th
        // evaluation of any of them.
        if (++m_iControlCSVCounter > 99) {
            // When the update throws, the counter is not reset and stays above 99, so the next
            // evaluation tries the file again; the throw reaches DrawItems, which logs the item as
            // not drawn.
            UpdateCSVMetadata();
            m_iControlCSVCounter = 0;
        }
        sResult = GetCSVInfo(iX, iY); // empty outside the table
        break;
    case TItemGC::extTXT:
        if (++m_iControlTXTCounter > 99) {
            // The item's text is the TXT file's path; one counter is shared by every TXT item, so
            // only the item whose evaluation reaches 100 has its file looked at.
            UpdateTXTMetadata(iIndex, sText);
            m_iControlTXTCounter = 0;
        }
        sResult = GetTXTInfo(iIndex, iY); // empty outside the table
        break;
    default:
        // The timer macros are counted by the character generator only: no text here.
        break;
    }
    // Held as 8-bit text of at most 255 characters, like the table cells.
    return Codec1252::roundTrip(sResult).left(kMaxCellLength);
}
