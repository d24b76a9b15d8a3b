/*
 * Offers a colour choice as a list of sixteen fixed colours, each item carrying its QColor as item
 * data, plus a trailing entry with no data that opens the colour dialog. setColor is the one path
 * that changes m_color: it reselects the matching item through selectCurrent and emits
 * colorChanged, and onActivated routes the user's picks into it. A colour that is not in the list
 * is shown as one extra entry kept just before the trailing entry.
 */
#include "shared/ui/ColorComboBox.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {

// Builds a 16x12 icon filled with the colour and framed in gray. The rect is shrunk by one pixel
// so the frame's right and bottom edges fall inside the pixmap.
QIcon swatch(const QColor& color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

// Strips accelerator marks for display. Doubled ampersands are first swapped for a placeholder so
// they survive the removal of single ones, then restored: "&Mais..." becomes "Mais..." and "A&&B"
// becomes "A&B".
QString captionWithoutAccelerator(QString sCaption)
{
    return sCaption.replace(QLatin1String("&&"), QLatin1String("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

} // namespace

ColorComboBox::ColorComboBox(QWidget* pParent) : QComboBox(pParent)
{
    const QList<QPair<const char*, QRgb>> colours = {
        {"Black", 0x000000},  {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
        {"Navy", 0x000080},   {"Purple", 0x800080},  {"Teal", 0x008080},  {"Gray", 0x808080},
        {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},     {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
        {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},  {"White", 0xFFFFFF},
    };
    for (const auto& [name, rgb] : colours)
        addItem(swatch(QColor(rgb)), QString::fromLatin1(name), QColor(rgb));
    addItem(captionWithoutAccelerator(m_sOtherCaption));
    connect(this, &QComboBox::activated, this, &ColorComboBox::onActivated);
    selectCurrent();
}

void ColorComboBox::setOtherCaption(const QString& sCaption)
{
    m_sOtherCaption = sCaption;
    setItemText(count() - 1, captionWithoutAccelerator(sCaption));
}

void ColorComboBox::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    selectCurrent();
    emit colorChanged(color);
}

void ColorComboBox::onActivated(int iIndex)
{
    // Activating the trailing entry made it current. selectCurrent moves the selection back to the
    // colour's entry, whether the dialog was accepted or cancelled.
    if (iIndex == count() - 1) {
        const QColor chosen = QColorDialog::getColor(m_color, this);
        if (chosen.isValid())
            setColor(chosen);
        selectCurrent();
        return;
    }
    setColor(itemData(iIndex).value<QColor>());
}

void ColorComboBox::selectCurrent()
{
    const int iIndex = findData(m_color);
    if (iIndex >= 0) {
        setCurrentIndex(iIndex);
        return;
    }
    // A colour outside the list is shown as an extra entry before the last one.
    const int iCustom = count() - 2;
    // The sixteen standard entries sit at indices 0 to 15 and the trailing entry is last. A custom
    // entry sits at index 16 only when count() is 18; then iCustom is 16 and that entry is
    // replaced. With count() at 17, iCustom is 15, a standard colour, and it is kept.
    if (itemData(iCustom).value<QColor>().isValid() && iCustom >= 16)
        removeItem(iCustom);
    insertItem(count() - 1, swatch(m_color), m_color.name(), m_color);
    setCurrentIndex(count() - 2);
}
