#pragma once

// Tests reach the composition store's clock and its effects switch, which the store keeps to
// itself (it names this struct its friend).

#include "composition/untGDICGRenderer.h"

#include <QMutexLocker>
#include <functional>

struct TGDICGRendererTestAccess
{
    static void setClock(TGDICGRenderer& store, std::function<double()> fnNow)
    {
        store.m_fnNow = std::move(fnNow);
    }
    static bool effectsOn(TGDICGRenderer& store)
    {
        QMutexLocker lock(&store.m_oLock);
        return store.m_dCompositionEffectsOn;
    }
};
