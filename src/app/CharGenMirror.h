#pragma once

#include <QString>
#include <functional>
#include <memory>

class CharGen;
class TCGEvents;
class TGDICGRenderer;

// The character generator as the mirror of the composition store: it owns the generator and its
// event sink, writes and loads the generator document, sends single property values of one item,
// reads back measured sizes, and places the selection frame. Made by the main window; UI thread
// (the generator itself is thread-safe, and the playback loop holds its own reference to it).
class CharGenMirror
{
public:
    // Makes the event sink; the generator is made by createCharGen().
    CharGenMirror();
    ~CharGenMirror();
    CharGenMirror(const CharGenMirror&) = delete;
    CharGenMirror& operator=(const CharGenMirror&) = delete;

    // The store the items come from (not owned; null until set, and set to null before it goes).
    void setStore(TGDICGRenderer* pStore) { m_pStore = pStore; }

    // Makes the generator and registers the event sink with it. Raises what the generator's
    // creation raises.
    void createCharGen();
    // Unregisters the sink (an error is logged and swallowed) and lets the sink go.
    void unregisterEvents();
    // Lets the generator go (others holding it keep it alive).
    void releaseCharGen();

    std::shared_ptr<CharGen> charGen() const { return m_pCharGen; }
    std::shared_ptr<TCGEvents> events() const { return m_oNotifyCallback; }

    // The generator document's full path: "zoltgc.xml" in the per-user folder.
    static QString ChargenDocumentPath();
    // Writes the generator document around sItemsXML for a video of iWidth x iHeight and, when
    // oCG is given and the file exists, loads it into oCG. Any thread. Raises EMarovaneError when
    // the document cannot be written.
    static void LoadXMLInChargen(CharGen* oCG, const QString& sItemsXML, int iWidth, int iHeight);
    // The store's whole composition into the generator. With a generator, a plain or special
    // text of 0 x 0 (one that was never measured; a plain one with a text) first takes the box
    // the generator measures for it, from the text's layout alone, so that the document holds it
    // and each text is drawn once. The selection frame is then placed on the store's selected
    // item (hidden when none).
    void loadStoreInChargen(int iWidth, int iHeight);

    // Sends the item's position, size and opacity to the generator.
    void PushItemGeometryToCG(int iIndex);
    // Takes the item's width and height from the generator's measured size (a value that is no
    // integer counts as 0); nothing for a negative index.
    void ReadItemSizeFromCG(int iIndex);
    // Measures the plain or special text at iIndex anew for its present text and font (see
    // PropertyRows::measureText); false for any other item or index, or without a generator.
    bool MeasureText(int iIndex);
    // The index of the store's selected item; -1 when none (or on an error, logged).
    int GetSelectedItemIndex() const;
    // The selection frame on the first item named sName (ignoring case), else hidden.
    void showSelectorFor(const QString& sName);
    // The selection frame over the item at iIndex (an error is logged and swallowed).
    void ShowSelectorOnItem(int iIndex);
    // The selection frame hidden.
    void hideSelector();
    // Called after each placing or hiding of the selection frame, which follows every change of
    // the selection and of the selected item's box (null: none). UI thread.
    void setOnSelectorPlaced(std::function<void()> onPlaced)
    {
        m_onSelectorPlaced = std::move(onPlaced);
    }

    // While it lives, the generator draws the output only: the selection frame, which only the
    // editor shows, is hidden. Afterwards the frame is placed again on the store's selected item.
    class OutputOnly
    {
    public:
        explicit OutputOnly(CharGenMirror& mirror);
        ~OutputOnly();
        OutputOnly(const OutputOnly&) = delete;
        OutputOnly& operator=(const OutputOnly&) = delete;

    private:
        CharGenMirror& m_mirror;
    };

private:
    void selectorPlaced() const;
    // Gives every unmeasured text of the store (see loadStoreInChargen) its measured box.
    void measureUnmeasuredTexts(int iWidth, int iHeight);

    TGDICGRenderer* m_pStore = nullptr;
    std::shared_ptr<TCGEvents> m_oNotifyCallback;
    std::shared_ptr<CharGen> m_pCharGen;
    std::function<void()> m_onSelectorPlaced;
};
