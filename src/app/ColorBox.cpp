/*
 * Colours are quint32 values $00BBGGRR, red in the low byte, converted to and from opaque QColor.
 * Each combo entry carries its value as data, so selecting finds it by findData, adding an entry
 * for an unlisted colour, and reading takes currentData.
 */
#include "app/ColorBox.h"

#include "platform/ColorNames.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr quint32 kWhite = 0xFFFFFF;

QIcon swatch(quint32 iColor)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(ColorBox::toQColor(iColor));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

QString caption(quint32 iColor)
{
    QString sName = ColorNames::colorToString(iColor);
    // A name like clRed is captioned Red.
    if (sName.startsWith(QLatin1String("cl")))
        sName = sName.mid(2);
    return sName;
}

} // namespace

namespace ColorBox {

QColor toQColor(quint32 iColor)
{
    // Example: 0x0000FF gives red 255, green 0, blue 0.
    return QColor(int(iColor & 0xFF), int((iColor >> 8) & 0xFF), int((iColor >> 16) & 0xFF));
}

quint32 fromQColor(const QColor& color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

void fill(QComboBox* pBox, bool bExtended)
{
    pBox->clear();
    const QStringList& oNames = ColorNames::names();
    // Without bExtended only the first sixteen names are listed.
    const int iCount = bExtended ? int(oNames.size()) : 16;
    for (int i = 0; i < iCount; ++i) {
        quint32 iColor = 0;
        ColorNames::stringToColor(oNames[i], &iColor);
        pBox->addItem(swatch(iColor), caption(iColor), QVariant::fromValue(iColor));
    }
    select(pBox, kWhite);
}

void select(QComboBox* pBox, quint32 iColor)
{
    int iIndex = pBox->findData(QVariant::fromValue(iColor));
    if (iIndex < 0) {
        pBox->addItem(swatch(iColor), caption(iColor), QVariant::fromValue(iColor));
        iIndex = pBox->count() - 1;
    }
    pBox->setCurrentIndex(iIndex);
}

quint32 selected(const QComboBox* pBox)
{
    const QVariant value = pBox->currentData();
    // With no current entry the variant is invalid, which reads as white.
    return value.isValid() ? value.value<quint32>() : kWhite;
}

} // namespace ColorBox
