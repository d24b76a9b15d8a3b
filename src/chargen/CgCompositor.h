#pragma once

#include "chargen/CgLayer.h"

#include <QImage>
#include <QPoint>
#include <memory>
#include <vector>

// Lays drawn item layers over a 32-bit picture in order, each at its place and opacity. The
// picture may hold straight alpha (Format_ARGB32: video frames) or premultiplied alpha; only the
// pixels that the layers cover are touched. Stateless; one call per picture at a time.
namespace CgCompositor {

struct Placed
{
    std::shared_ptr<const CgLayer> layer;
    QPoint position; // of the item; the layer's origin is added
    double opacity;  // 0..1
};

void draw(QImage& target, const std::vector<Placed>& layers);

} // namespace CgCompositor
