// The character generator follows the composition store: the whole document after structural
// changes, single property values after a change of one item, and the selector frame.
#include "app/AppLog.h"
#include "app/Main.h"
#include "chargen/CgItemKeys.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Errors.h"
#include "platform/FloatFormat.h"
#include "platform/TextFile.h"
#include "shared/untAuxiliarXE.h"
#include "ui_Main.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// Every value sent to the generator passes through here as plain base-10 text, with no grouping
// separators and no locale digits.
QString decimal(qint64 iValue)
{
    return QString::number(iValue);
}

// The integer value of a measured size; 0 for a text that is no integer.
int sizeValue(const QString& sText)
{
    // A text is read as a base-10 integer after trimming, so " 120 " gives 120, while "12.5",
    // "abc" and an empty text all give 0.
    bool bOk = false;
    const int iValue = sText.trimmed().toInt(&bOk, 10);
    return bOk ? iValue : 0;
}

} // namespace

QString TfrmMarovane::ChargenDocumentPath()
{
    // The document always has this one name in the user data folder, so each load overwrites the
    // one written before it.
    return GetUserDataFolder(QString()) + QStringLiteral("zoltgc.xml");
}

void TfrmMarovane::LoadXMLInChargen(CharGen* oCG, const QString& sItemsXML, int iWidth, int iHeight)
{
    // The item text ends every line with LF then CR: each of its lines is followed here by an
    // empty line. A CR LF inside an item's text breaks that line once.
    QStringList oLines = TextFile::splitLines(sItemsXML);
    // The prepends run in reverse order, so the file opens with <chargen>, then <video-props>,
    // then <cg-items>. For example, width 1920 and height 1080 give width='1920' height='1080'.
    oLines.prepend(QStringLiteral("<cg-items>"));
    oLines.prepend(QStringLiteral("<video-props interlace='auto' extra-buffer='1' width='") +
                   decimal(iWidth) + QStringLiteral("' height='") + decimal(iHeight) +
                   QStringLiteral("'/>"));
    oLines.prepend(QStringLiteral("<chargen>"));
    oLines.append(QStringLiteral("</cg-items>"));
    oLines.append(QStringLiteral("</chargen>"));

    const QString sFileName = ChargenDocumentPath();
    // If the write fails, the error is thrown before the generator is touched, so it never reads a
    // partly written document.
    if (!TextFile::writeLines(sFileName, oLines))
        throw EMarovaneError(QStringLiteral("Cannot write the file ") + sFileName);
    // With a null generator the document is still written, but nothing loads it.
    if (oCG && QFileInfo::exists(sFileName))
        oCG->loadFile(sFileName);
}

void TfrmMarovane::PushItemGeometryToCG(int iIndex)
{
    const TGDICGRenderer::ItemPtr pItem = m_oGDIPlusRenderer->GetItemFormQueue(iIndex);
    // The local shared_ptr copy keeps the generator alive for all the calls below, even if the
    // member is reset meanwhile.
    const std::shared_ptr<CharGen> pCG = m_pCharGen;
    if (!pCG)
        return;
    // The item's name is its id in the generator; every property below is keyed by it.
    const QString sId = pItem->Name();
    pCG->setItemProperty(sId, CgItemKeys::kPosX, decimal(pItem->PosX()));
    pCG->setItemProperty(sId, CgItemKeys::kPosY, decimal(pItem->PosY()));
    pCG->setItemProperty(sId, CgItemKeys::kWidth, decimal(pItem->Width()));
    pCG->setItemProperty(sId, CgItemKeys::kHeight, decimal(pItem->Height()));

    qint64 iAlpha = 0;
    // The class name must match exactly, so a subclass of the rectangle takes the percent path
    // below. A rectangle with a gradient is sent fully opaque. Otherwise Alfa 0.5 gives 127.5,
    // which rounds half to even as 128.
    if (qstrcmp(pItem->metaObject()->className(), "TItemGCRectangle") == 0) {
        const auto* pRectangle = static_cast<const TItemGCRectangle*>(pItem.get());
        iAlpha = pRectangle->Gradient() != TItemGC::Ignore
                     ? 255
                     : FloatFormat::roundEven(pItem->Alfa() * 255.0);
    } else {
        // Through the transparency in whole percent, as the inspector shows it.
        const qint64 iTransp = FloatFormat::roundEven((1.0 - pItem->Alfa()) * 100.0);
        // Alfa 0.333 gives a transparency of 66.7, rounded to 67 percent, so 0.33 × 255 = 84.15
        // becomes 84. Scaling Alfa directly would give 85.
        iAlpha = FloatFormat::roundEven((1.0 - double(iTransp) / 100.0) * 255.0);
    }
    pCG->setItemProperty(sId, CgItemKeys::kAlpha, decimal(iAlpha));
}

void TfrmMarovane::ReadItemSizeFromCG(int iIndex)
{
    // A negative index, meaning no selection, returns before the renderer's queue is read.
    if (iIndex < 0)
        return;
    const TGDICGRenderer::ItemPtr pItem = m_oGDIPlusRenderer->GetItemFormQueue(iIndex);
    const std::shared_ptr<CharGen> pCG = m_pCharGen;
    if (!pCG)
        return;
    // A size the generator reports as text that is no integer sets the item's width or height to
    // 0.
    pItem->SetWidth(sizeValue(pCG->itemProperty(pItem->Name(), CgItemKeys::kWidth)));
    pItem->SetHeight(sizeValue(pCG->itemProperty(pItem->Name(), CgItemKeys::kHeight)));
}

int TfrmMarovane::GetSelectedItemIndex() const
{
    // The search stops at the first item whose name equals the selected name exactly, case
    // included. No renderer, no match or an exception all give -1.
    try {
        if (!m_oGDIPlusRenderer)
            return -1;
        const QString sSelected = m_oGDIPlusRenderer->GetSelectedObjectName();
        const int iCount = m_oGDIPlusRenderer->GetCount();
        for (int i = 0; i < iCount; ++i) {
            if (m_oGDIPlusRenderer->GetItemFormQueue(i)->Name() == sSelected)
                return i;
        }
    } catch (...) {
        // The exception is logged and swallowed, and the method falls through to -1.
        logSwallowed(lcApp(), "Finding the selected item");
    }
    return -1;
}

void TfrmMarovane::SelectItemByName(const QString& sName)
{
    if (!m_oGDIPlusRenderer)
        return;
    // The renderer's selection changes first, so the list row that SyncListSelection computes
    // follows the new name.
    m_oGDIPlusRenderer->SetSelectedObjectName(sName);
    SyncListSelection();
    // Unlike GetSelectedItemIndex, this match ignores case, using upper case in the default
    // locale. An empty name never matches, so the selector is hidden.
    const QLocale locale;
    const QString sUpper = locale.toUpper(sName);
    const int iCount = m_oGDIPlusRenderer->GetCount();
    for (int i = 0; i < iCount; ++i) {
        if (!sName.isEmpty() &&
            locale.toUpper(m_oGDIPlusRenderer->GetItemFormQueue(i)->Name()) == sUpper) {
            ShowSelectorOnItem(i);
            return;
        }
    }
    // When no item matches, the generator's selector frame is set to not show.
    if (const std::shared_ptr<CharGen> pCG = m_pCharGen)
        pCG->setItemProperty(TGDICGRenderer::kSelectorId, CgItemKeys::kShow, QStringLiteral("no"));
}

void TfrmMarovane::ShowSelectorOnItem(int iIndex)
{
    // The frame takes the item's position and size, and it is set to show only after all four
    // values are in place.
    try {
        const TGDICGRenderer::ItemPtr pItem = m_oGDIPlusRenderer->GetItemFormQueue(iIndex);
        const std::shared_ptr<CharGen> pCG = m_pCharGen;
        if (!pCG)
            return;
        pCG->setItemProperty(TGDICGRenderer::kSelectorId, CgItemKeys::kPosX,
                             decimal(pItem->PosX()));
        pCG->setItemProperty(TGDICGRenderer::kSelectorId, CgItemKeys::kPosY,
                             decimal(pItem->PosY()));
        pCG->setItemProperty(TGDICGRenderer::kSelectorId, CgItemKeys::kWidth,
                             decimal(pItem->Width()));
        pCG->setItemProperty(TGDICGRenderer::kSelectorId, CgItemKeys::kHeight,
                             decimal(pItem->Height()));
        pCG->setItemProperty(TGDICGRenderer::kSelectorId, CgItemKeys::kShow, QStringLiteral("yes"));
    } catch (...) {
        // A failure is logged and swallowed, so the frame keeps its previous state.
        logSwallowed(lcApp(), "Showing the selector on an item");
    }
}
