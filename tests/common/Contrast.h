#pragma once

// How well the texts of a window read, measured on a grab of it: the contrast ratio of relative
// luminances (1 : 1 to 21 : 1, the usual accessibility measure) between each text's colour and
// the background it is drawn on, both read from the grabbed pixels.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cmath>

namespace Contrast {

inline double luminance(QRgb rgb)
{
    const auto linear = [](int c) {
        const double s = c / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

inline double ratio(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One text as grabbed. dRatio is 0 when nothing was written in its rectangle.
struct Patch
{
    QString sWhat;
    QRgb text = 0;
    QRgb background = 0;
    double dRatio = 0;
    QString describe() const
    {
        return QStringLiteral("%1: %2 on %3 = %4 : 1")
            .arg(sWhat, QColor(text).name(), QColor(background).name())
            .arg(dRatio, 0, 'f', 2);
    }
};

// The background is the rectangle's commonest colour; the text's colour is the third strongest
// in contrast with it (so that a stray pixel or two of a border does not count), among at least
// a few pixels that differ from the background.
inline Patch measure(const QImage& image, const QRect& rect, const QString& sWhat)
{
    Patch patch;
    patch.sWhat = sWhat;
    const QRect area = rect.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    if (counts.isEmpty())
        return patch;
    patch.background = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(patch.background))
            patch.background = it.key();
    QList<QPair<double, QRgb>> ink;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const QRgb c = it.key();
        const int iDistance = qAbs(qRed(c) - qRed(patch.background)) +
                              qAbs(qGreen(c) - qGreen(patch.background)) +
                              qAbs(qBlue(c) - qBlue(patch.background));
        if (iDistance > 12)
            for (int i = 0; i < it.value(); ++i)
                ink.append({ratio(c, patch.background), c});
    }
    if (ink.size() < 6)
        return patch;
    std::sort(ink.begin(), ink.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    patch.text = ink.at(2).second;
    patch.dRatio = ink.at(2).first;
    // On a gradient (a button's), the text must read on each of its broad bands too.
    const int iArea = area.width() * area.height();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() * 10 >= iArea && ratio(patch.text, it.key()) < patch.dRatio) {
            patch.dRatio = ratio(patch.text, it.key());
            patch.background = it.key();
        }
    return patch;
}

// The rectangle of a widget, in the coordinates of the grabbed root, less iInset on each side.
inline QRect within(const QWidget* pRoot, const QWidget* pWidget, QRect rect, int iInset = 2)
{
    rect.translate(pWidget->mapTo(pRoot, QPoint(0, 0)));
    return rect.adjusted(iInset, iInset, -iInset, -iInset);
}

// The texts an item view shows: each visible cell with a text (the icon's part left out), and
// its header's sections.
inline void measureView(const QImage& image, const QWidget* pRoot, const QAbstractItemView* pView,
                        QList<Patch>& patches)
{
    const QAbstractItemModel* pModel = pView->model();
    if (!pModel)
        return;
    const QWidget* pPort = pView->viewport();
    const QString sName = pView->objectName().isEmpty()
                              ? QString::fromLatin1(pView->metaObject()->className())
                              : pView->objectName();
    const auto* pTree = qobject_cast<const QTreeView*>(pView);
    for (int row = 0; row < pModel->rowCount(pView->rootIndex()); ++row)
        for (int column = 0; column < pModel->columnCount(pView->rootIndex()); ++column) {
            if (pTree && pTree->isColumnHidden(column))
                continue;
            const QModelIndex index = pModel->index(row, column, pView->rootIndex());
            const QString sText = index.data(Qt::DisplayRole).toString();
            QRect cell = pView->visualRect(index);
            if (sText.trimmed().isEmpty() || !cell.intersects(pPort->rect()))
                continue;
            // The icon's part (its size when the view does not say, at most 32) left out.
            if (!index.data(Qt::DecorationRole).isNull())
                cell.setLeft(cell.left() +
                             (pView->iconSize().isValid() ? pView->iconSize().width() : 32) + 8);
            cell = cell.intersected(pPort->rect());
            const bool bSelected =
                pView->selectionModel() && pView->selectionModel()->isSelected(index);
            patches << measure(image, within(pRoot, pPort, cell, 1),
                               sName + QStringLiteral(" \"") + sText + QStringLiteral("\"") +
                                   (bSelected ? QStringLiteral(" (selected)") : QString()));
        }
    if (pTree && pTree->header() && pTree->header()->isVisible()) {
        const QHeaderView* pHeader = pTree->header();
        for (int i = 0; i < pHeader->count(); ++i) {
            if (pHeader->isSectionHidden(i))
                continue;
            // The sort arrow at the right is left out.
            const QRect section(pHeader->sectionViewportPosition(i), 0,
                                pHeader->sectionSize(i) - 18, pHeader->height());
            patches << measure(image, within(pRoot, pHeader->viewport(), section),
                               sName + QStringLiteral(" header \"") +
                                   pModel->headerData(i, Qt::Horizontal).toString() +
                                   QStringLiteral("\""));
        }
    }
}

// Every text shown by pRoot and the widgets in it: labels, buttons with a text, line edits,
// the first line of a text box, combo boxes and item views with their headers.
inline QList<Patch> measureTexts(QWidget* pRoot, QImage* pGrab = nullptr)
{
    const QImage image = pRoot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (pGrab)
        *pGrab = image;
    QList<Patch> patches;
    QList<QWidget*> widgets = pRoot->findChildren<QWidget*>();
    widgets.prepend(pRoot);
    for (QWidget* pWidget : std::as_const(widgets)) {
        if (!pWidget->isVisibleTo(pRoot) || pWidget->isWindow() != (pWidget == pRoot))
            continue;
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
            if (!pLabel->text().trimmed().isEmpty())
                patches << measure(image, within(pRoot, pLabel, pLabel->contentsRect(), 0),
                                   QStringLiteral("label \"") + pLabel->text() +
                                       QStringLiteral("\""));
        } else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget)) {
            auto* pTool = qobject_cast<QToolButton*>(pButton);
            if (pButton->text().isEmpty() ||
                (pTool && pTool->toolButtonStyle() == Qt::ToolButtonIconOnly))
                continue;
            QRect rect = pButton->rect();
            if (qobject_cast<QCheckBox*>(pButton) || qobject_cast<QRadioButton*>(pButton))
                rect.setLeft(20); // the box
            patches << measure(image, within(pRoot, pButton, rect, 3),
                               QStringLiteral("button \"") + pButton->text() +
                                   QStringLiteral("\""));
        } else if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget)) {
            if (!pEdit->text().isEmpty())
                patches << measure(image, within(pRoot, pEdit, pEdit->rect(), 3),
                                   QStringLiteral("edit \"") + pEdit->text() +
                                       QStringLiteral("\""));
        } else if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) {
            if (!pCombo->isEditable() && !pCombo->currentText().isEmpty()) {
                QRect rect = pCombo->rect();
                rect.setRight(rect.right() - 22); // the arrow
                if (!pCombo->itemIcon(pCombo->currentIndex()).isNull())
                    rect.setLeft(pCombo->iconSize().width() + 8);
                patches << measure(image, within(pRoot, pCombo, rect, 3),
                                   QStringLiteral("combo \"") + pCombo->currentText() +
                                       QStringLiteral("\""));
            }
        } else if (auto* pMemo = qobject_cast<QPlainTextEdit*>(pWidget)) {
            // The first line, from its first character to its last (selected or not).
            const QTextBlock first = pMemo->document()->firstBlock();
            if (first.text().trimmed().isEmpty())
                continue;
            QTextCursor cursor(first);
            const QRect start = pMemo->cursorRect(cursor);
            cursor.movePosition(QTextCursor::EndOfBlock);
            // The text cursor at either end is left out.
            const QRect line = start.united(pMemo->cursorRect(cursor)).adjusted(3, 0, -3, 0);
            patches << measure(image, within(pRoot, pMemo->viewport(), line, 0),
                               QStringLiteral("memo \"") + first.text() + QStringLiteral("\""));
        } else if (auto* pView = qobject_cast<QAbstractItemView*>(pWidget)) {
            if (!qobject_cast<QHeaderView*>(pView))
                measureView(image, pRoot, pView, patches);
        }
    }
    return patches;
}

// The patches that read badly (below dMinimum, or with no text found), one a line.
inline QString badlyRead(const QList<Patch>& patches, double dMinimum)
{
    QStringList lines;
    for (const Patch& patch : patches)
        if (patch.dRatio < dMinimum)
            lines << patch.describe();
    return lines.join(QLatin1Char('\n'));
}

} // namespace Contrast
