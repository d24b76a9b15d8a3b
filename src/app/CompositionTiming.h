#pragma once

#include <QString>
#include <functional>
#include <memory>

class CharGen;
class TGDICGRenderer;

// The composition played on its own clock: Play hands every item's timing to the character
// generator (items that start later wait hidden), starts the picture sequences from their first
// picture and the store's clock; Restart goes back to the editing view (zero timing, every item
// shown, sequences held). The clock caption and the repeat after the repeat time come from
// tick(), which the window calls from its 100 ms timer. Works on the store and the generator it
// is given (not owned, outliving this object). UI thread only; the start hand-over with the
// generator's frame callback goes through the atomics of CGEvents.h.
class CompositionTiming
{
public:
    // What the timing asks of the character generator.
    class Generator
    {
    public:
        virtual ~Generator() = default;
        // Start, fade and duration in milliseconds, then the three values the generator expects
        // after them (0, 0, 1; all six 0 for untimed).
        virtual void setItemTiming(const QString& sId, int iStart, int iFade, int iDuration, int iA,
                                   int iB, int iC) = 0;
        virtual void showItem(const QString& sId, bool bShow, int iTransitionMs) = 0;
        virtual void holdSequence(const QString& sId, bool bHold) = 0;
        virtual void rewindSequence(const QString& sId) = 0;
    };

    // A date-time in days (Clock::now by default).
    using NowFunction = std::function<double()>;
    // The repeat time in days, read at each tick (the window reads it from its settings).
    using RepeatFunction = std::function<double()>;

    // The timer's interval, the hide before a later start, the caption of a stopped clock.
    static constexpr int kTimerIntervalMs = 100;
    static constexpr int kWaitHiddenMs = 50;
    static inline const QString kStoppedCaption = QStringLiteral("0:00:00.0");

    CompositionTiming(TGDICGRenderer* pStore, Generator* pGenerator, RepeatFunction repeat);

    void setNowFunction(NowFunction fnNow) { m_fnNow = std::move(fnNow); }

    // Play, before the window starts its timer: the start is pending until the generator's next
    // frame, the sequences start over, every item's timing goes out.
    void play();
    // Play, after the window cleared the selection: the store's effects and clock start now.
    void startStoreClock();
    // Restart, after the window stopped its timer: the store's clock stops, every item is shown
    // untimed, the sequences hold. The pending start is left as it is.
    void restart();

    // Every item in list order: its timing, and a 50 ms hide when it starts later than 0.
    void SendItemsTiming();
    // Every item in list order: untimed and shown at once.
    void ClearItemsTiming();
    // Every enabled picture sequence: held or running; bRestart rewinds it and shows it again
    // only when it starts at 0.
    void ControlImageSequences(bool bHold, bool bRestart);

    // One tick of the composition clock: the store's start follows the generator's first
    // frame, and past the repeat time the composition starts over. Gives the caption to show.
    QString tick();

    // "h:nn:ss.z" of the time of day in dDays, z its tenths of a second, cut to nine
    // characters: 1.25 s gives "0:00:01.2", 1.05 s "0:00:01.0".
    static QString FormatClock(double dDays);

private:
    double now() const { return m_fnNow(); }

    TGDICGRenderer* m_pStore;
    Generator* m_pGenerator;
    RepeatFunction m_fnRepeat;
    NowFunction m_fnNow;
};

// The timing's generator: the character generator the getter gives at each call (nothing is
// sent while it gives none). UI thread; the generator itself is thread-safe.
class CharGenTiming : public CompositionTiming::Generator
{
public:
    using CharGenGetter = std::function<std::shared_ptr<CharGen>()>;
    explicit CharGenTiming(CharGenGetter getter) : m_fnGetter(std::move(getter)) {}

    void setItemTiming(const QString& sId, int iStart, int iFade, int iDuration, int iA, int iB,
                       int iC) override;
    void showItem(const QString& sId, bool bShow, int iTransitionMs) override;
    void holdSequence(const QString& sId, bool bHold) override;
    void rewindSequence(const QString& sId) override;

private:
    CharGenGetter m_fnGetter;
};
