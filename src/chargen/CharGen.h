#pragma once

#include "chargen/CgCompositor.h"

#include "chargen/ICharGenCallback.h"
#include "video/IVideoFrame.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct CgItem;

// Our character generator: loads the `chargen` document, keeps its items with their properties
// by key and draws them over video frames, first item at the back. Items fade in and out by
// show and hide transitions and by their timing. Clocks and tickers follow the generator's
// clock from the moment their item appears; picture sequences show one picture per frame. Every
// method is thread-safe: the UI thread, a pool thread and the frame thread may call at once.
// Times are milliseconds of the generator's clock, a steady clock unless another is given.
class CharGen
{
public:
    using Clock = std::function<qint64()>; // steady milliseconds

    explicit CharGen(Clock clock = {});
    ~CharGen();
    CharGen(const CharGen&) = delete;
    CharGen& operator=(const CharGen&) = delete;

    // Replaces all items by the file's. A file that cannot be read or is no document leaves no
    // items.
    void loadFile(const QString& fileName);

    // The item's property as text; the empty text for an unknown id or key. "cg-props::width"
    // and "cg-props::height" give the drawn size in pixels (measured for a text).
    QString itemProperty(const QString& id, const QString& key);
    // Unknown ids and keys are ignored.
    void setItemProperty(const QString& id, const QString& key, const QString& value);

    // Shows or hides the item, fading its opacity over transitionMs (0: at once).
    void showItem(const QString& id, bool show, int transitionMs);
    // Moves the item delta places to the front (+) or the back (-), clamped to the list.
    void restackItem(const QString& id, int delta);
    void removeItem(const QString& id);
    // From now: hidden until start, fading in over fade, shown for duration (0 or less: for
    // ever), fading out over fade. All of start, fade and duration 0: untimed again. The last
    // three values are accepted and not used.
    void setItemTiming(const QString& id, int startMs, int fadeMs, int durationMs, int, int, int);
    // Picture sequences: hold stops on the present picture, rewind goes back to the first. A
    // sequence shows the next picture on each frame it is drawn on; OnEndOfClip follows the
    // last picture of a single play.
    void holdSequence(const QString& id, bool held);
    void rewindSequence(const QString& id);
    // How long a frame waits for a sequence's next picture that is not read yet before it
    // shows the one before, for the items loaded or changed from now on (250 ms by default). A
    // check of every picture sets it long, so its result does not depend on the machine's speed.
    void setPictureWaitMs(int waitMs);

    // The callback is held until unregistered; no callback starts after unregisterCallback
    // returns (so a callback must not wait for a thread that is unregistering).
    void registerCallback(std::shared_ptr<ICharGenCallback> callback);
    void unregisterCallback(const std::shared_ptr<ICharGenCallback>& callback);

    // The input with every shown item drawn. Null for a null input. A frame handed over as its
    // only holder (std::move, use_count() 1: the reader's frames in play) is drawn on in place
    // and returned; a frame anyone else still holds (a paused or still picture the reader keeps)
    // is only read: the items are drawn on a copy of it. The same input frame under items drawn
    // exactly as last time gives the frame given last time (a still background under a still
    // composition): frames given out are not written to.
    std::shared_ptr<IVideoFrame> processFrame(std::shared_ptr<IVideoFrame> frame);

    // Draws every shown item onto a 32-bit picture in place (what processFrame does to its copy
    // of the frame), runs the timing and sends the callbacks. Straight or premultiplied alpha
    // pictures; other formats are converted.
    void drawOnto(QImage& image, int mediaTimeMs = 0);

    // How many times the generator has drawn the layer of a plain or special text since it was
    // made (a load draws the texts whose properties changed, a change of a text's look draws it
    // again); what a clock shows from second to second is not counted. Any thread.
    qint64 textDraws() const { return m_textDraws.load(std::memory_order_relaxed); }

private:
    struct Event
    {
        enum class Kind
        {
            Transition,
            EndOfClip
        };
        QString id;
        Kind kind;
        bool show;
    };
    struct Registration
    {
        std::shared_ptr<ICharGenCallback> callback;
        qint64 cookie;
    };

    using Items = std::vector<std::unique_ptr<CgItem>>;

    // What one frame draws: the shown items' layers in place (what moves already drawn for this
    // frame), and the timing events it ran into.
    struct Scene
    {
        std::vector<CgCompositor::Placed> placed;
        std::vector<Event> events;
        qint64 time = 0;
        qint64 frameNumber = 0;
    };
    Scene nextScene();
    // Sends the scene's events and the frame callback.
    void dispatch(const Scene& scene, int mediaTimeMs);

    // Writes the warning of an item whose layer draws nothing, once per item and reason.
    void warnIfNotDrawn(const QString& id, const CgLayer& layer);

    // With m_mutex held: the first item of the id; end() or null when there is none.
    Items::iterator locate(const QString& id);
    CgItem* find(const QString& id);
    qint64 now() const;

    Clock m_clock;
    std::atomic<int> m_pictureWaitMs;
    std::atomic<qint64> m_textDraws{0};
    std::mutex m_mutex; // guards everything below
    Items m_items;      // first at the back
    qint64 m_frames = 0;
    quint64 m_lastVersion = 0;
    std::vector<Registration> m_callbacks;
    qint64 m_nextCookie = 1;
    std::recursive_mutex m_dispatchMutex; // held while callbacks run
    std::mutex m_warnedMutex;             // guards m_warned
    QSet<QString> m_warned;               // "id LF reason" of the items warned about

    // The last frame processFrame gave, what it was made from and what was drawn on it.
    std::mutex m_outputMutex; // guards the three below
    std::shared_ptr<IVideoFrame> m_lastInput;
    std::vector<CgCompositor::Placed> m_lastPlaced;
    std::shared_ptr<IVideoFrame> m_lastOutput;
};
