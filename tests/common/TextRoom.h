#pragma once

// The room a view gives its texts, measured as it paints them: a header section's label area
// (the style's label rectangle for the section's width, less the sort arrow) and a list entry's
// text area (the style's text rectangle for the part of the entry inside the view, less its
// icon, less the text's margins), each against the advance of the text in the view's font. Pixels.

#include <QAbstractItemView>
#include <QHeaderView>
#include <QList>
#include <QString>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

namespace TextRoom {

struct Text
{
    QString sText;
    int iRoom = 0;   // what the view has for the text
    int iNeeded = 0; // the text's advance
    int iWhole = 0;  // the section's width or the entry's visible width

    bool fits() const { return iRoom >= iNeeded; }
    QString describe() const
    {
        return QStringLiteral("\"%1\": %2 of %3 px (%4 px in all)")
            .arg(sText)
            .arg(iRoom)
            .arg(iNeeded)
            .arg(iWhole);
    }
};

// Each visible section of a horizontal header, with the sort arrow drawn in it (a click on any
// title sorts by that column), as much of it as lies inside the header's viewport.
inline QList<Text> headerSections(const QHeaderView& header)
{
    QList<Text> texts;
    for (int i = 0; i < header.count(); ++i) {
        if (header.isSectionHidden(i))
            continue;
        QStyleOptionHeader option;
        option.initFrom(&header);
        option.state |= QStyle::State_Horizontal;
        option.orientation = Qt::Horizontal;
        option.section = i;
        option.text = header.model()->headerData(i, Qt::Horizontal).toString();
        option.textAlignment = header.defaultAlignment();
        option.sortIndicator = QStyleOptionHeader::SortDown;
        option.rect =
            QRect(header.sectionViewportPosition(i), 0, header.sectionSize(i), header.height());
        // Only the part inside the header's viewport can be read without scrolling.
        const QRect shown = option.rect.intersected(header.viewport()->rect());
        const QRect label =
            header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
        texts.append({option.text, label.intersected(shown).width(),
                      header.fontMetrics().horizontalAdvance(option.text), option.rect.width()});
    }
    return texts;
}

namespace Detail {
// The delegate's own filling of an entry's option (text, icon and its size, font).
class OptionFiller : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::initStyleOption;
};
} // namespace Detail

// Each entry at the top level of a list, as much of it as lies inside the view's viewport.
inline QList<Text> listEntries(const QAbstractItemView& view)
{
    QList<Text> texts;
    const QAbstractItemModel* pModel = view.model();
    Detail::OptionFiller filler;
    for (int iRow = 0; iRow < pModel->rowCount(view.rootIndex()); ++iRow) {
        const QModelIndex index = pModel->index(iRow, 0, view.rootIndex());
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.font = view.font();
        option.fontMetrics = view.fontMetrics();
        option.decorationSize = view.iconSize().isValid()
                                    ? view.iconSize()
                                    : QSize(view.style()->pixelMetric(QStyle::PM_SmallIconSize),
                                            view.style()->pixelMetric(QStyle::PM_SmallIconSize));
        option.decorationPosition = QStyleOptionViewItem::Left;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.textElideMode = view.textElideMode();
        filler.initStyleOption(&option, index);
        option.rect = view.visualRect(index).intersected(view.viewport()->rect());
        const QRect text =
            view.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &view);
        // The text is drawn inside that rectangle, a focus frame's margin in from either side.
        const int iMargin =
            view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
        texts.append({option.text, text.intersected(option.rect).width() - 2 * iMargin,
                      option.fontMetrics.horizontalAdvance(option.text), option.rect.width()});
    }
    return texts;
}

// The texts that do not fit, one a line; empty when all do.
inline QString cramped(const QList<Text>& texts)
{
    QStringList lines;
    for (const Text& text : texts)
        if (!text.fits())
            lines << text.describe();
    return lines.join(QLatin1Char('\n'));
}

} // namespace TextRoom
