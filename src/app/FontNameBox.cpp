/*
 * Emits the signal before the list opens, so listeners can trim it first.
 */
#include "app/FontNameBox.h"

void FontNameBox::showPopup()
{
    emit popupAboutToShow();
    QFontComboBox::showPopup();
}
