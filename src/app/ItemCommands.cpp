/*
 * Carries out the whole-item commands by pairing each change to the store's item list with the
 * matching call on a Generator, and adapts the editor's mirror to that interface. The selected
 * index and fresh names come from the callbacks given at construction and are read again on every
 * command, so they follow the current selection and list. Store indices run from back to front:
 * index 0 is the backmost item and GetCount() - 1 the front, and the restacking deltas follow that
 * order. The clipboard item is a detached copy owned here: copy fills it, and paste moves it and
 * copies its properties into a new store item.
 */
#include "app/ItemCommands.h"

#include "app/CharGenMirror.h"
#include "chargen/CgItemKeys.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"

ItemCommands::ItemCommands(TGDICGRenderer* pStore, Generator* pGenerator,
                           SelectedIndex selectedIndex, NameForClass nameForClass)
    : m_pStore(pStore), m_pGenerator(pGenerator), m_selectedIndex(std::move(selectedIndex)),
      m_nameForClass(std::move(nameForClass))
{
}

// Each test compares meta-object identity, so only these exact classes match and their order does
// not matter. Any other class, a subclass included, gives null, and copySelected then returns
// false.
std::shared_ptr<TItemGC> ItemCommands::createBlank(const QMetaObject& meta)
{
    // Exactly the class: a special text or a ticker is no plain text.
    if (&meta == &TItemGCText::staticMetaObject)
        return std::make_shared<TItemGCText>();
    if (&meta == &TItemGCSpecialText::staticMetaObject)
        return std::make_shared<TItemGCSpecialText>();
    if (&meta == &TItemGCScroll::staticMetaObject)
        return std::make_shared<TItemGCScroll>();
    if (&meta == &TItemGCRectangle::staticMetaObject)
        return std::make_shared<TItemGCRectangle>();
    if (&meta == &TItemGCFile::staticMetaObject)
        return std::make_shared<TItemGCFile>();
    if (&meta == &TItemGCImgSeq::staticMetaObject)
        return std::make_shared<TItemGCImgSeq>();
    return nullptr;
}

bool ItemCommands::copySelected(const TNotifyEventName& onRename)
{
    const int iIndex = m_selectedIndex();
    if (iIndex < 0)
        return false;
    // The clipboard is cleared before the blank is built, so a copy that fails for an unknown
    // class leaves nothing to paste and popupState disables "Colar".
    m_oClipBoard.reset();
    const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(iIndex);
    std::shared_ptr<TItemGC> pCopy = createBlank(*pItem->metaObject());
    if (!pCopy)
        return false;
    pItem->CopyPropertiesTo(pCopy.get());
    pCopy->OnChangeName = onRename;
    pCopy->SetName(kClipboardName);
    m_oClipBoard = std::move(pCopy);
    return true;
}

QString ItemCommands::pasteAt(QPoint videoPoint)
{
    // An empty clipboard adds nothing and returns "", which is also what a failed add returns.
    if (!m_oClipBoard)
        return QString();
    // Centred on the point; the clipboard item keeps the position.
    m_oClipBoard->SetPosX(videoPoint.x() - m_oClipBoard->Width() / 2);
    // Example: a 200x100 clipboard item pasted at (640, 360) is moved to (540, 310).
    m_oClipBoard->SetPosY(videoPoint.y() - m_oClipBoard->Height() / 2);
    const QString sClass = QString::fromLatin1(m_oClipBoard->metaObject()->className());
    // The name is asked for before the new item is queued, so the count of its kind does not yet
    // include the item itself.
    const QString sName = m_nameForClass(sClass);
    if (!m_pStore->AddToQueueByClassName(sClass))
        return QString();
    // The added item is taken as the last one in the queue, the front, where the paste puts it.
    const TGDICGRenderer::ItemPtr pNew = m_pStore->GetItemFormQueue(m_pStore->GetCount() - 1);
    // The copy overwrites every property of the new blank, its position included, so the name must
    // be set afterwards or it would read "Clipboard".
    m_oClipBoard->CopyPropertiesTo(pNew.get());
    pNew->SetName(sName);
    // The whole document is reloaded rather than one item being added to the generator.
    m_pGenerator->reloadDocument();
    return sName;
}

bool ItemCommands::deleteSelected()
{
    const int iIndex = m_selectedIndex();
    const QString sName = m_pStore->GetSelectedObjectName();
    // Both the name and the index are required: the generator removes by name, the store by index.
    if (sName.isEmpty() || iIndex < 0)
        return false;
    // The generator drops the item by its name before the store deletes it by index.
    m_pGenerator->removeItem(sName);
    m_pGenerator->hideSelector();
    m_pStore->DeleteObjectByIndex(iIndex);
    // Nothing stays selected: a later item that takes the same name (a paste names its item by
    // the count of its kind) must not become the selection unseen.
    m_pStore->SetSelectedObjectName(QString());
    return true;
}

bool ItemCommands::bringToFront()
{
    const int iIndex = m_selectedIndex();
    if (iIndex < 0)
        return false;
    // Example: with 5 items and index 1 selected, iDelta is 5 - 1 - 1 = 3, the item moves to index
    // 4 and the generator moves it 3 places forward. The front item gives 0 and returns false.
    const int iDelta = m_pStore->GetCount() - 1 - iIndex;
    if (iDelta == 0)
        return false;
    m_pStore->MoveObjectByIndex(iIndex, m_pStore->GetCount() - 1);
    m_pGenerator->restackItem(m_pStore->GetSelectedObjectName(), iDelta);
    return true;
}

bool ItemCommands::sendToBack()
{
    const int iIndex = m_selectedIndex();
    // Index 0 is already at the back, and -1 means no selection; both return false.
    if (iIndex <= 0)
        return false;
    m_pStore->MoveObjectByIndex(iIndex, 0);
    // Example: index 3 moves to 0, and the generator moves the item 3 places back.
    m_pGenerator->restackItem(m_pStore->GetSelectedObjectName(), -iIndex);
    return true;
}

bool ItemCommands::moveSelected(int iDelta)
{
    const int iCount = m_pStore->GetCount();
    if (iCount == 0)
        return false;
    const int iIndex = m_selectedIndex();
    if (iIndex < 0)
        return false;
    // A move that would leave the list, past the front or before the back, changes nothing.
    if ((iIndex == iCount - 1 && iDelta > 0) || (iIndex == 0 && iDelta < 0))
        return false;
    // The step is clamped so that the target index stays within 0 .. iCount - 1. Example: index 2
    // of 5 with iDelta 4 gives a step of 2 and target index 4.
    const int iStep = qBound(-iIndex, iDelta, iCount - 1 - iIndex);
    m_pStore->MoveObjectByIndex(iIndex, iIndex + iStep);
    m_pGenerator->restackItem(m_pStore->GetSelectedObjectName(), iDelta);
    return true;
}

bool ItemCommands::setTransparency(int iPercent)
{
    const int iIndex = m_selectedIndex();
    if (iIndex < 0)
        return false;
    // Example: 30 percent gives an Alfa of 0.7, and 0 percent gives a fully opaque 1.0.
    m_pStore->GetItemFormQueue(iIndex)->SetAlfa(1.0 - double(iPercent) / 100.0);
    m_pGenerator->pushGeometry(iIndex);
    return true;
}

ItemCommands::PopupState ItemCommands::popupState() const
{
    PopupState state;
    // Copy, cut and stacking depend only on a selected name. The kind-specific entries also need
    // an index that lies within the list.
    const bool bNamed = !m_pStore->GetSelectedObjectName().isEmpty();
    state.bCopyCut = bNamed;
    state.bStacking = bNamed;
    state.bPaste = m_oClipBoard != nullptr;
    const int iIndex = m_selectedIndex();
    if (bNamed && iIndex >= 0 && iIndex < m_pStore->GetCount()) {
        const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(iIndex);
        // qobject_cast also accepts subclasses of the image-file class.
        state.bOriginalSize = qobject_cast<TItemGCFile*>(pItem.get()) != nullptr;
        // A ticker is a text too; a special text is not edited this way.
        state.bEditText = qobject_cast<TItemGCText*>(pItem.get()) != nullptr &&
                          qobject_cast<TItemGCSpecialText*>(pItem.get()) == nullptr;
    }
    return state;
}

MirrorGenerator::MirrorGenerator(CharGenMirror* pMirror, VideoSize videoSize)
    : m_pMirror(pMirror), m_videoSize(std::move(videoSize))
{
}

void MirrorGenerator::removeItem(const QString& sId)
{
    // Removing or restacking does nothing while the mirror holds no generator.
    if (const std::shared_ptr<CharGen> pCG = m_pMirror->charGen())
        pCG->removeItem(sId);
}

void MirrorGenerator::hideSelector()
{
    m_pMirror->hideSelector();
}

void MirrorGenerator::restackItem(const QString& sId, int iDelta)
{
    if (const std::shared_ptr<CharGen> pCG = m_pMirror->charGen())
        pCG->restackItem(sId, iDelta);
}

void MirrorGenerator::pushGeometry(int iIndex)
{
    m_pMirror->PushItemGeometryToCG(iIndex);
}

void MirrorGenerator::reloadDocument()
{
    // The size is read on every reload, so the current video size is used.
    const QSize size = m_videoSize();
    m_pMirror->loadStoreInChargen(size.width(), size.height());
}
