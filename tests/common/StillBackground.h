#pragma once

// Window tests over a still background: play() makes a 1920 x 1080 picture of one colour play
// behind the composition, looping so that frames keep passing through the generator, in the
// format chosen as the user does (it returns once the window knows the video's size; the caller
// waits for the picture itself); openItems() loads a composition made of given items.

#include "app/Main.h"
#include "composition/untGDICGRenderer.h"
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

// Saves the items as a composition in sFolder, in the format the background plays in (a load
// selects the first item's), and loads it into the window.
inline void openItems(TfrmMarovane& window, const QString& sFolder,
                      const QList<std::shared_ptr<TItemGC>>& items)
{
    const int iFormat = window.form()->comboBoxVidFormat->findText(QStringLiteral("HD1080 25p"));
    TGDICGRenderer composition;
    for (const std::shared_ptr<TItemGC>& pItem : items) {
        pItem->SetVideoFormat(iFormat);
        composition.AddToQueue(pItem);
    }
    const QString sFile = sFolder + QStringLiteral("/composicao.xml");
    QVERIFY(composition.SalvarComposicao(sFile));
    window.LoadComposition(sFile);
    QCOMPARE(window.CompositionStore()->GetCount(), int(items.size()));
}

} // namespace StillBackground
