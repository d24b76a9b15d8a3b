#include "shared/untUtilitario.h"

#include "platform/Clock.h"

#include <QCoreApplication>

void Delay(int iMilliseconds)
{
    const quint32 start = Clock::tickCount();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (static_cast<qint64>(static_cast<quint32>(Clock::tickCount() - start)) <
             static_cast<qint64>(iMilliseconds));
}
