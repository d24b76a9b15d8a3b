#pragma once

#include <QSize>
#include <optional>

// The sizes of the four border panels that keep the preview panel at the video's aspect ratio
// inside the central panel. The central panel holds the top and bottom panels, and between them
// the left panel, the preview and the right panel; it keeps an inset on every side (its border).
// Pure and thread-safe; sizes in pixels.
struct PreviewLayout
{
    int topBottom = 0; // height of the top panel and of the bottom panel
    int leftRight = 0; // width of the left panel and of the right panel
    QSize preview;     // the preview panel's size that follows

    bool operator==(const PreviewLayout&) const = default;

    // centralOuter: the central panel's outer size, its border included; iInset: its border on
    // each side; iVideoWidth x iVideoHeight: the frame size. First the height margin is taken
    // with the preview at the full inner width, then the width margin with the preview at the
    // height that margin left; each is rounded (halves to even) and then halved, truncating, and
    // a negative margin gives 0. None while the frame size is not known (either side 0).
    static std::optional<PreviewLayout> compute(QSize centralOuter, int iInset, int iVideoWidth,
                                                int iVideoHeight);
};
