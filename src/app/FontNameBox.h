#pragma once

#include <QFontComboBox>

// The font list of the text tool: a font box that says when its list is about to drop down, so
// that the list can be trimmed first. UI thread only.
class FontNameBox : public QFontComboBox
{
    Q_OBJECT

public:
    explicit FontNameBox(QWidget* pParent = nullptr) : QFontComboBox(pParent) {}

    // Emits popupAboutToShow, then drops the list down.
    void showPopup() override;

signals:
    void popupAboutToShow();
};
