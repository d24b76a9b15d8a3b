/*
 * Draws each tool button's glyph at run time onto a transparent 52-pixel square pixmap in a light
 * ink and wraps it in an icon. One function picks the drawing by the button's objectName, with a
 * shared helper for the bold letter T used by three of the glyphs. The strokes share one pen set
 * at the start, and filled shapes use the same ink colour. A name without a drawing gives a null
 * icon.
 */
#include "app/ToolIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 52; // drawn at twice the button's icon size

// Centres a bold serif "T" in box, sized so that the letter's pixel height equals the box height
// (44 for the text tool, 32 or 36 where the T shares the square with a second mark).
void drawLetterT(QPainter& p, const QRectF& box)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(int(box.height()));
    font.setBold(true);
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("T"));
}

} // namespace

namespace ToolIcons {

QIcon icon(const QString& sTool)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0xF2, 0xF2, 0xF2);
    // Round caps and joins keep the ends and corners of the 3-pixel strokes soft; every later
    // drawLine, drawRect and drawEllipse uses this pen.
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    if (sTool == QLatin1String("btSelecao")) {
        QPainterPath arrow;
        arrow.moveTo(14, 6);
        arrow.lineTo(14, 42);
        arrow.lineTo(23, 33);
        arrow.lineTo(30, 47);
        arrow.lineTo(36, 44);
        arrow.lineTo(29, 30);
        arrow.lineTo(41, 30);
        arrow.closeSubpath();
        // fillPath paints the arrow's inside only, with no outline from the pen.
        p.fillPath(arrow, ink);
    } else if (sTool == QLatin1String("btTexto")) {
        drawLetterT(p, QRectF(4, 4, 44, 44));
    } else if (sTool == QLatin1String("btTextoEspecial")) {
        drawLetterT(p, QRectF(0, 0, 36, 36));
        p.drawEllipse(QPointF(36, 36), 12, 12); // a clock: the macro texts
        p.drawLine(QPointF(36, 36), QPointF(36, 28));
        p.drawLine(QPointF(36, 36), QPointF(42, 36));
    } else if (sTool == QLatin1String("btImagem")) {
        p.drawRect(QRectF(6, 10, 40, 32));
        QPainterPath mountains;
        mountains.moveTo(8, 40);
        mountains.lineTo(20, 24);
        mountains.lineTo(28, 33);
        mountains.lineTo(34, 27);
        mountains.lineTo(44, 40);
        mountains.closeSubpath();
        p.fillPath(mountains, ink);
        p.drawEllipse(QPointF(36, 18), 3, 3);
    } else if (sTool == QLatin1String("btImgSeq")) {
        p.drawRect(QRectF(14, 6, 32, 24));
        p.drawRect(QRectF(10, 12, 32, 24));
        // The third frame is filled with a dark grey before its outline is drawn, so it covers the
        // parts of the two frames behind it and reads as the front of a stack.
        p.fillRect(QRectF(6, 18, 32, 24), QColor(0x45, 0x48, 0x4F));
        p.drawRect(QRectF(6, 18, 32, 24));
        // Three lines form a right-pointing play triangle inside the front frame.
        p.drawLine(QPointF(18, 24), QPointF(28, 30));
        p.drawLine(QPointF(28, 30), QPointF(18, 36));
        p.drawLine(QPointF(18, 36), QPointF(18, 24));
    } else if (sTool == QLatin1String("btRectangle")) {
        // The gradient runs vertically from y 12 to y 40, the rectangle's top and bottom edges, so
        // it spans the shape exactly.
        QLinearGradient gradient(0, 12, 0, 40);
        gradient.setColorAt(0, QColor(0xC0, 0xC0, 0xC0));
        gradient.setColorAt(1, QColor(0x70, 0x70, 0x70));
        // Only this branch sets a brush, so only the rectangle is filled by drawRect; the other
        // rectangles are outlines.
        p.setBrush(gradient);
        p.drawRect(QRectF(6, 12, 40, 28));
    } else if (sTool == QLatin1String("btScroll")) {
        drawLetterT(p, QRectF(2, 2, 32, 32));
        // A horizontal arrow under the T: a shaft and two barbs meeting at its right end.
        p.drawLine(QPointF(6, 42), QPointF(46, 42));
        p.drawLine(QPointF(46, 42), QPointF(39, 36));
        p.drawLine(QPointF(46, 42), QPointF(39, 48));
    } else {
        // Returned before p.end(); the painter still ends its work on the pixmap when it goes out
        // of scope.
        return {};
    }
    // Painting is ended before the pixmap is handed to QIcon.
    p.end();
    return QIcon(pixmap);
}

} // namespace ToolIcons
