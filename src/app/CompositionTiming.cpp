#include "app/CompositionTiming.h"

#include "app/CGEvents.h"
#include "chargen/CharGen.h"
#include "composition/untClassesGC.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Clock.h"

#include <cmath>

namespace {

constexpr qint64 kMsPerDay = 86400000;

} // namespace

CompositionTiming::CompositionTiming(TGDICGRenderer* pStore, Generator* pGenerator,
                                     RepeatFunction repeat)
    : m_pStore(pStore), m_pGenerator(pGenerator), m_fnRepeat(std::move(repeat)),
      m_fnNow(&Clock::now)
{
}

void CompositionTiming::play()
{
    // The time goes first: a frame between the two stores must not find the flag set and then
    // have its start time overwritten.
    g_dCompositionStartTime.store(-1.0);
    g_bCompositionStartPending.store(true);
    ControlImageSequences(false, true);
    SendItemsTiming();
}

void CompositionTiming::startStoreClock()
{
    m_pStore->SetCompositionEffectsOn(true);
    m_pStore->RestartCompositionTimer();
}

void CompositionTiming::restart()
{
    m_pStore->SetCompositionEffectsOn(false);
    m_pStore->StopCompositionTimer();
    ClearItemsTiming();
    ControlImageSequences(true, false);
}

void CompositionTiming::SendItemsTiming()
{
    for (int i = 0; i < m_pStore->GetCount(); ++i) {
        const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(i);
        const QString sId = pItem->Name();
        // The duration goes as it is, negative when the end lies before the start.
        m_pGenerator->setItemTiming(sId, pItem->CGStart(), pItem->CGInOut(),
                                    pItem->CGEnd() - pItem->CGStart(), 0, 0, 1);
        if (pItem->CGStart() > 0)
            m_pGenerator->showItem(sId, false, kWaitHiddenMs);
    }
}

void CompositionTiming::ClearItemsTiming()
{
    for (int i = 0; i < m_pStore->GetCount(); ++i) {
        const QString sId = m_pStore->GetItemFormQueue(i)->Name();
        m_pGenerator->setItemTiming(sId, 0, 0, 0, 0, 0, 0);
        m_pGenerator->showItem(sId, true, 0);
    }
}

void CompositionTiming::ControlImageSequences(bool bHold, bool bRestart)
{
    for (int i = 0; i < m_pStore->GetCount(); ++i) {
        const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(i);
        if (!qobject_cast<TItemGCImgSeq*>(pItem.get()) || !pItem->Enabled())
            continue;
        const QString sId = pItem->Name();
        m_pGenerator->holdSequence(sId, bHold);
        if (!bRestart)
            continue;
        m_pGenerator->rewindSequence(sId);
        m_pGenerator->showItem(sId, false, 0);
        if (pItem->CGStart() == 0)
            m_pGenerator->showItem(sId, true, 0);
    }
}

QString CompositionTiming::tick()
{
    // The generator's first frame after Play gave the start; until then the store keeps the
    // start Play gave it.
    const double dPending = g_dCompositionStartTime.load();
    if (dPending >= 0.0)
        m_pStore->SetupCompositionTimer(dPending);
    const double dElapsed = m_pStore->GetCompositionTiming();
    const QString sCaption = FormatClock(dElapsed);
    if (dElapsed > m_fnRepeat()) {
        // The composition starts over from its beginning, with no end event of its own.
        const double dNow = now();
        g_dCompositionStartTime.store(dNow);
        m_pStore->SetupCompositionTimer(dNow);
        SendItemsTiming();
    }
    return sCaption;
}

QString CompositionTiming::FormatClock(double dDays)
{
    if (!std::isfinite(dDays))
        return kStoppedCaption;
    // The time of day of the value rounded to milliseconds, then its tenths; a negative value
    // shows its size.
    const qint64 iMs =
        std::llround(std::fmod(std::fabs(dDays), 1.0) * double(kMsPerDay)) % kMsPerDay;
    const QString sText = QStringLiteral("%1:%2:%3.%4")
                              .arg(iMs / 3600000)
                              .arg(iMs / 60000 % 60, 2, 10, QLatin1Char('0'))
                              .arg(iMs / 1000 % 60, 2, 10, QLatin1Char('0'))
                              .arg(iMs % 1000 / 100);
    return sText.left(9);
}

void CharGenTiming::setItemTiming(const QString& sId, int iStart, int iFade, int iDuration, int iA,
                                  int iB, int iC)
{
    if (const std::shared_ptr<CharGen> pCG = m_fnGetter())
        pCG->setItemTiming(sId, iStart, iFade, iDuration, iA, iB, iC);
}

void CharGenTiming::showItem(const QString& sId, bool bShow, int iTransitionMs)
{
    if (const std::shared_ptr<CharGen> pCG = m_fnGetter())
        pCG->showItem(sId, bShow, iTransitionMs);
}

void CharGenTiming::holdSequence(const QString& sId, bool bHold)
{
    if (const std::shared_ptr<CharGen> pCG = m_fnGetter())
        pCG->holdSequence(sId, bHold);
}

void CharGenTiming::rewindSequence(const QString& sId)
{
    if (const std::shared_ptr<CharGen> pCG = m_fnGetter())
        pCG->rewindSequence(sId);
}
