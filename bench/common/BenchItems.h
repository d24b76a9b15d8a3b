#pragma once

// The benchmarks' compositions: item i of a large composition, the six kinds in turn (rectangle,
// picture, text, clock text, ticker, image sequence). What differs between benchmarks (the
// picture's path, the clock's kind, the ticker's content and direction) is given in BenchItemKinds.

#include "composition/untClassesGC.h"

#include <QString>
#include <functional>
#include <memory>

struct BenchItemKinds
{
    QString picturePath = QStringLiteral("/media/logos/logo.png");
    TItemGC::TSpecialTextMacro clock = TItemGC::hhmmss;
    // The ticker's content for item i.
    std::function<QString(int)> tickerContent = [](int i) {
        return QStringLiteral("Texto rolante %1").arg(i);
    };
    TItemGC::TScrollType tickerType = TItemGC::sHorizontal;
};

inline std::shared_ptr<TItemGC> makeBenchItem(int i, const BenchItemKinds& kinds = {})
{
    const QString name = QStringLiteral("Item_%1").arg(i);
    switch (i % 6) {
    case 0:
        return std::make_shared<TItemGCRectangle>(i % 1920, i % 1080, 300, 80, 0x202020, 0xC08040,
                                                  0.85, TItemGC::Vertical, true, name);
    case 1:
        return std::make_shared<TItemGCFile>(10, 10, 200, 100, kinds.picturePath, 1.0, name);
    case 2:
        return std::make_shared<TItemGCText>(QStringLiteral("Notícia & <destaque> %1").arg(i), 36,
                                             100, 900, 0, 0, 0xFFFFFF, 1.0, "Arial", true, false,
                                             true, name);
    case 3:
        return std::make_shared<TItemGCSpecialText>(kinds.clock, 28, 1700, 40, 0, 0, 0xFFFFFF, 1.0,
                                                    "Arial", false, false, name);
    case 4:
        return std::make_shared<TItemGCScroll>(kinds.tickerContent(i), kinds.tickerType, 30, 0,
                                               1000, 1920, 60, 0xFFFFFF, 1.0, "Arial", false, false,
                                               name);
    default:
        return std::make_shared<TItemGCImgSeq>(0, 0, 1920, 1080, "/media/seq", "*.png", 0.5, name);
    }
}
