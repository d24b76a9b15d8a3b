/*
 * Picks an item's motion by its kind: a clock for special texts, a ticker for tickers and a
 * read-ahead sequence for picture sequences; any other kind gets null and stands still.
 */
#include "chargen/CgMotion.h"

#include "chargen/CgClockMotion.h"
#include "chargen/CgSequenceMotion.h"
#include "chargen/CgTickerMotion.h"

std::shared_ptr<CgMotion> CgMotion::create(const CgItemData& item, qint64 t, int pictureWaitMs)
{
    switch (item.kind) {
    case CgItemKind::SpecialText:
        return std::make_shared<CgClockMotion>(item, t);
    case CgItemKind::Ticker:
        return std::make_shared<CgTickerMotion>(item, t);
    case CgItemKind::ImageSequence:
        return std::make_shared<CgSequenceMotion>(item, pictureWaitMs);
    default:
        return {};
    }
}
