#pragma once

// Window tests: a still 1920 x 1080 picture of one colour plays behind the composition, looping
// so that frames keep passing through the generator, in the format chosen as the user does.
// Returns once the window knows the video's size; the caller waits for the picture itself.

#include "app/Main.h"
#include "ui_Main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QTest>

namespace StillBackground {

inline void play(TfrmMarovane& window, const QString& sFolder, QRgb colour)
{
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(colour);
    const QString sFile = sFolder + QStringLiteral("/background.png");
    QVERIFY(picture.save(sFile));
    QComboBox* pFormats = window.form()->comboBoxVidFormat;
    pFormats->setCurrentIndex(pFormats->findText(QStringLiteral("HD1080 25p")));
    QVERIFY(pFormats->currentIndex() >= 0);
    window.comboBoxVidFormatChange();
    QCheckBox* pLoop = window.form()->checkBoxLoop;
    if (!pLoop->isChecked())
        QTest::mouseClick(pLoop, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(pLoop->isChecked());
    window.OpenInReader(sFile);
    QTRY_COMPARE_WITH_TIMEOUT(window.VideoWidth(), 1920, 20000);
}

} // namespace StillBackground
