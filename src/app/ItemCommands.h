#pragma once

#include "composition/untClassesGC.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class CharGenMirror;
class TGDICGRenderer;

// The commands that act on the selected item as a whole: copy, cut's parts, paste, delete,
// bring to front, send to back, one step up or down, a fixed transparency; and which entries the
// preview's popup menu enables and shows. Each keeps the store's list and the generator in step.
// Works on the store and the generator it is given (not owned, outliving this object); owns the
// clipboard item. UI thread only.
class ItemCommands
{
public:
    // What the commands ask of the character generator.
    class Generator
    {
    public:
        virtual ~Generator() = default;
        virtual void removeItem(const QString& sId) = 0;
        // The selection frame disappears.
        virtual void hideSelector() = 0;
        // Moves the item iDelta places to the front (+) or the back (-).
        virtual void restackItem(const QString& sId, int iDelta) = 0;
        // Position, size and opacity of the store's item at iIndex.
        virtual void pushGeometry(int iIndex) = 0;
        // The store's whole composition, as one document.
        virtual void reloadDocument() = 0;
    };

    // The entries of the preview's popup menu, by the selection, the clipboard and the kind.
    struct PopupState
    {
        bool bCopyCut = false;      // "Copiar", "Recortar" enabled
        bool bStacking = false;     // "Trazer para frente", "Enviar para trás" visible
        bool bPaste = false;        // "Colar" enabled
        bool bOriginalSize = false; // "Tamanho Original..." visible (an image file)
        bool bEditText = false;     // "Editar Texto" visible (a static text or a ticker)
    };

    // The class name of the item kind -> a name no item bears yet.
    using NameForClass = std::function<QString(const QString& sClass)>;
    // The index of the selected item; -1 when none.
    using SelectedIndex = std::function<int()>;

    ItemCommands(TGDICGRenderer* pStore, Generator* pGenerator, SelectedIndex selectedIndex,
                 NameForClass nameForClass);

    // The clipboard item becomes a blank of exactly the selected item's class with all its
    // properties but the name, named "Clipboard" (after onRename is set on it). False when no
    // item is selected.
    bool copySelected(const TNotifyEventName& onRename);
    // A new item at the front from the clipboard, centred on videoPoint, with a fresh name; the
    // generator is reloaded. The clipboard item keeps the centred position. The new item's name,
    // "" when nothing is copied.
    QString pasteAt(QPoint videoPoint);
    // Takes the selected item out of the generator and the list and selects nothing; the item
    // object stays valid for whoever holds it. False when nothing is selected.
    bool deleteSelected();
    // Restacking; each false when it changes nothing.
    bool bringToFront();
    bool sendToBack();
    // One place toward the front (iDelta > 0) or the back (iDelta < 0), within the list.
    bool moveSelected(int iDelta);
    // The selected item's transparency: Alfa = 1 - iPercent / 100; the geometry and opacity go
    // to the generator. False when nothing is selected.
    bool setTransparency(int iPercent);
    PopupState popupState() const;

    std::shared_ptr<TItemGC> clipBoard() const { return m_oClipBoard; }

    static inline const QString kClipboardName = QStringLiteral("Clipboard");
    // A blank (disabled) item of exactly the class named; null for an unknown class.
    static std::shared_ptr<TItemGC> createBlank(const QMetaObject& meta);

private:
    TGDICGRenderer* m_pStore;
    Generator* m_pGenerator;
    SelectedIndex m_selectedIndex;
    NameForClass m_nameForClass;
    std::shared_ptr<TItemGC> m_oClipBoard;
};

// The generator behind the editor's mirror (not owned); the video size for reloads comes from
// videoSize at the time.
class MirrorGenerator : public ItemCommands::Generator
{
public:
    using VideoSize = std::function<QSize()>;
    MirrorGenerator(CharGenMirror* pMirror, VideoSize videoSize);
    void removeItem(const QString& sId) override;
    void hideSelector() override;
    void restackItem(const QString& sId, int iDelta) override;
    void pushGeometry(int iIndex) override;
    void reloadDocument() override;

private:
    CharGenMirror* m_pMirror;
    VideoSize m_videoSize;
};
