/*
 * Computes the sizes of the border panels that keep the preview at the video's aspect ratio. The
 * height margin comes first, from the full inner width; the width margin then comes from the
 * preview height that margin leaves.
 */
#include "app/PreviewLayout.h"

#include "platform/FloatFormat.h"

#include <algorithm>

std::optional<PreviewLayout> PreviewLayout::compute(QSize centralOuter, int iInset, int iVideoWidth,
                                                    int iVideoHeight)
{
    if (iVideoWidth <= 0 || iVideoHeight <= 0)
        return std::nullopt;
    const double dWidth = iVideoWidth;
    const double dHeight = iVideoHeight;
    PreviewLayout layout;
    // With the side panels at 0 the preview spans the inner width.
    const int iInnerWidth = std::max(0, centralOuter.width() - 2 * iInset);
    // Example: outer 1000x700, inset 0, video 1920x1080. Here 700 - 1000*1080/1920 = 137.5 rounds
    // to 138, giving topBottom 69 and a preview height of 562. Then 1000 - 562*1920/1080 ≈ 0.89
    // rounds to 1 and halves to 0, so the preview is 1000x562.
    const qint64 iA =
        FloatFormat::roundEven(centralOuter.height() - iInnerWidth * dHeight / dWidth) / 2;
    layout.topBottom = iA > 0 ? int(iA) : 0;
    const int iPreviewHeight =
        std::max(0, centralOuter.height() - 2 * iInset - 2 * layout.topBottom);
    const qint64 iB =
        FloatFormat::roundEven(centralOuter.width() - iPreviewHeight * dWidth / dHeight) / 2;
    layout.leftRight = iB > 0 ? int(iB) : 0;
    layout.preview = QSize(std::max(0, iInnerWidth - 2 * layout.leftRight), iPreviewHeight);
    return layout;
}
