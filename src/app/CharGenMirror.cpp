#include "app/CharGenMirror.h"

#include "app/AppLog.h"
#include "app/CGEvents.h"
#include "app/EditorCommand.h"
#include "app/PropertyRows.h"
#include "chargen/CgDocument.h"
#include "chargen/CgItemKeys.h"
#include "chargen/CgItemRenderer.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Errors.h"
#include "platform/FloatFormat.h"
#include "platform/TextFile.h"
#include "shared/untAuxiliarXE.h"

#include <QFileInfo>
#include <QLocale>

namespace {

QString decimal(qint64 iValue)
{
    return QString::number(iValue);
}

// The integer value of a measured size; 0 for a text that is no integer.
int sizeValue(const QString& sText)
{
    bool bOk = false;
    const int iValue = sText.trimmed().toInt(&bOk, 10);
    return bOk ? iValue : 0;
}

// The opacity sent for an item, 0..255. A gradient rectangle is always opaque; any other item
// goes through its transparency in whole percent, as the inspector shows it.
qint64 alphaOf(const TItemGC& item)
{
    if (item.metaObject() == &TItemGCRectangle::staticMetaObject) {
        const auto& rectangle = static_cast<const TItemGCRectangle&>(item);
        return rectangle.Gradient() != TItemGC::Ignore
                   ? 255
                   : FloatFormat::roundEven(item.Alfa() * 255.0);
    }
    const qint64 iTransp = FloatFormat::roundEven((1.0 - item.Alfa()) * 100.0);
    return FloatFormat::roundEven((1.0 - double(iTransp) / 100.0) * 255.0);
}

void sendPlacement(CharGen& cg, const QString& sId, const TItemGC& item)
{
    cg.setItemProperty(sId, CgItemKeys::kPosX, decimal(item.PosX()));
    cg.setItemProperty(sId, CgItemKeys::kPosY, decimal(item.PosY()));
    cg.setItemProperty(sId, CgItemKeys::kWidth, decimal(item.Width()));
    cg.setItemProperty(sId, CgItemKeys::kHeight, decimal(item.Height()));
}

// The generator document around the item lines, one line each, for a video of iWidth x iHeight.
// The item text ends every line with LF then CR: each of its lines is followed here by an empty
// line. A CR LF inside an item's text breaks that line once.
QStringList documentLines(const QString& sItemsXML, int iWidth, int iHeight)
{
    QStringList oLines = TextFile::splitLines(sItemsXML);
    oLines.prepend(QStringLiteral("<cg-items>"));
    oLines.prepend(QStringLiteral("<video-props interlace='auto' extra-buffer='1' width='") +
                   decimal(iWidth) + QStringLiteral("' height='") + decimal(iHeight) +
                   QStringLiteral("'/>"));
    oLines.prepend(QStringLiteral("<chargen>"));
    oLines.append(QStringLiteral("</cg-items>"));
    oLines.append(QStringLiteral("</chargen>"));
    return oLines;
}

// A plain or special text that shows something (a plain one with a text) and has no box: one
// saved while its box had been cleared, which nobody could click on the preview.
bool isUnmeasuredText(const TItemGC& item)
{
    if (!PropertyRows::isMeasuredText(item) || item.Width() != 0 || item.Height() != 0)
        return false;
    // A special text shows what its macro gives, whatever its own text.
    return !static_cast<const TItemGCText&>(item).Text().isEmpty() ||
           !PropertyRows::isPlainText(item);
}

} // namespace

CharGenMirror::CharGenMirror() : m_oNotifyCallback(std::make_shared<TCGEvents>()) {}

CharGenMirror::~CharGenMirror() = default;

void CharGenMirror::createCharGen()
{
    m_pCharGen = std::make_shared<CharGen>();
    m_pCharGen->registerCallback(m_oNotifyCallback);
}

void CharGenMirror::unregisterEvents()
{
    EditorCommand::swallow("Unregistering the generator's event sink", [this] {
        if (m_pCharGen && m_oNotifyCallback)
            m_pCharGen->unregisterCallback(m_oNotifyCallback);
    });
    m_oNotifyCallback.reset();
}

void CharGenMirror::releaseCharGen()
{
    m_pCharGen.reset();
}

QString CharGenMirror::ChargenDocumentPath()
{
    return GetUserDataFolder(QString()) + QStringLiteral("zoltgc.xml");
}

void CharGenMirror::LoadXMLInChargen(CharGen* oCG, const QString& sItemsXML, int iWidth,
                                     int iHeight)
{
    const QStringList oLines = documentLines(sItemsXML, iWidth, iHeight);
    const QString sFileName = ChargenDocumentPath();
    if (!TextFile::writeLines(sFileName, oLines))
        throw EMarovaneError(QStringLiteral("Cannot write the file ") + sFileName);
    if (oCG && QFileInfo::exists(sFileName))
        oCG->loadFile(sFileName);
}

void CharGenMirror::loadStoreInChargen(int iWidth, int iHeight)
{
    if (!m_pStore)
        return;
    // Texts without a box take their measured box before the document is written: the generator
    // then draws each text once, at that box, and keeps that drawing when the same document
    // comes again (the same file opened again, an undo).
    if (m_pCharGen)
        measureUnmeasuredTexts(iWidth, iHeight);
    LoadXMLInChargen(m_pCharGen.get(), m_pStore->GenerateXMLChargen(true, false), iWidth, iHeight);
    if (!m_pCharGen)
        return;
    // The document brings the selection frame hidden: it goes back on the selected item.
    showSelectorFor(m_pStore->GetSelectedObjectName());
}

void CharGenMirror::measureUnmeasuredTexts(int iWidth, int iHeight)
{
    const int iCount = m_pStore->GetCount();
    for (int i = 0; i < iCount; ++i) {
        const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(i);
        if (!isUnmeasuredText(*pItem))
            continue;
        // A text that cannot be measured keeps its box; the others are measured still.
        EditorCommand::swallow("Measuring a text without a box", [&] {
            // The item as the generator reads it from the document file (written in
            // Windows-1252), laid out without being drawn.
            const QStringList oLines = documentLines(
                m_pStore->GenerateItemXMLChargen(*pItem, true, false), iWidth, iHeight);
            const CgDocumentData document = CgDocument::parse(TextFile::decode(
                TextFile::encode(TextFile::joinCrLf(oLines), TextFile::Encoding::Ansi)));
            if (document.items.isEmpty())
                throw EMarovaneError(QStringLiteral("The generator reads no item ") +
                                     pItem->Name());
            const QSize size = CgItemRenderer::textSize(document.items.constFirst());
            pItem->SetWidth(size.width());
            pItem->SetHeight(size.height());
            qCInfo(lcApp).noquote() << "The text" << pItem->Name() << "had no box; measured"
                                    << size.width() << "x" << size.height();
        });
    }
}

bool CharGenMirror::MeasureText(int iIndex)
{
    if (!m_pStore || !m_pCharGen || iIndex < 0 || iIndex >= m_pStore->GetCount())
        return false;
    return PropertyRows::measureText(*m_pCharGen, *m_pStore->GetItemFormQueue(iIndex));
}

void CharGenMirror::PushItemGeometryToCG(int iIndex)
{
    if (!m_pStore)
        return;
    const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(iIndex);
    if (!m_pCharGen)
        return;
    sendPlacement(*m_pCharGen, pItem->Name(), *pItem);
    m_pCharGen->setItemProperty(pItem->Name(), CgItemKeys::kAlpha, decimal(alphaOf(*pItem)));
}

void CharGenMirror::ReadItemSizeFromCG(int iIndex)
{
    if (iIndex < 0 || !m_pStore)
        return;
    const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(iIndex);
    if (!m_pCharGen)
        return;
    pItem->SetWidth(sizeValue(m_pCharGen->itemProperty(pItem->Name(), CgItemKeys::kWidth)));
    pItem->SetHeight(sizeValue(m_pCharGen->itemProperty(pItem->Name(), CgItemKeys::kHeight)));
}

int CharGenMirror::GetSelectedItemIndex() const
{
    int iFound = -1;
    EditorCommand::swallow("Finding the selected item", [this, &iFound] {
        if (!m_pStore)
            return;
        const QString sSelected = m_pStore->GetSelectedObjectName();
        const int iCount = m_pStore->GetCount();
        for (int i = 0; i < iCount && iFound < 0; ++i) {
            if (m_pStore->GetItemFormQueue(i)->Name() == sSelected)
                iFound = i;
        }
    });
    return iFound;
}

void CharGenMirror::showSelectorFor(const QString& sName)
{
    if (!m_pStore)
        return;
    const QLocale locale;
    const QString sUpper = locale.toUpper(sName);
    const int iCount = m_pStore->GetCount();
    for (int i = 0; i < iCount; ++i) {
        if (!sName.isEmpty() && locale.toUpper(m_pStore->GetItemFormQueue(i)->Name()) == sUpper) {
            ShowSelectorOnItem(i);
            return;
        }
    }
    hideSelector();
}

void CharGenMirror::hideSelector()
{
    if (m_pCharGen)
        m_pCharGen->setItemProperty(TGDICGRenderer::kSelectorId, CgItemKeys::kShow,
                                    QStringLiteral("no"));
    selectorPlaced();
}

void CharGenMirror::selectorPlaced() const
{
    if (m_onSelectorPlaced)
        m_onSelectorPlaced();
}

CharGenMirror::OutputOnly::OutputOnly(CharGenMirror& mirror) : m_mirror(mirror)
{
    if (m_mirror.m_pCharGen)
        m_mirror.m_pCharGen->setItemProperty(TGDICGRenderer::kSelectorId, CgItemKeys::kShow,
                                             CgItemKeys::kNo);
}

CharGenMirror::OutputOnly::~OutputOnly()
{
    EditorCommand::swallow("Showing the selection frame again", [this] {
        if (m_mirror.m_pStore)
            m_mirror.showSelectorFor(m_mirror.m_pStore->GetSelectedObjectName());
    });
}

void CharGenMirror::ShowSelectorOnItem(int iIndex)
{
    EditorCommand::swallow("Showing the selector on an item", [this, iIndex] {
        if (!m_pStore)
            return;
        const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(iIndex);
        if (!m_pCharGen)
            return;
        sendPlacement(*m_pCharGen, TGDICGRenderer::kSelectorId, *pItem);
        m_pCharGen->setItemProperty(TGDICGRenderer::kSelectorId, CgItemKeys::kShow,
                                    QStringLiteral("yes"));
    });
    selectorPlaced();
}
