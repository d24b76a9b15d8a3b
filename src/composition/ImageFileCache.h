#pragma once

#include <QImage>
#include <QMutex>
#include <QString>
#include <array>

// The decoded image files of the store's frame renderer: 20 slots numbered 1 to 20, each a
// picture and the key it was loaded under (the file name with the ASCII letters a to z upper
// cased, so "logo.png" and "LOGO.PNG" share a slot). A name not held is loaded into the slot after
// the one filled last (1 after 20); slots are never emptied, and a file that changes on disk is
// not read again while a slot holds its name. Thread-safe.
class ImageFileCache
{
public:
    static constexpr int kSlots = 20;

    // The picture of the file (premultiplied 32-bit). A name not held is loaded now. Throws
    // EMarovaneError for an empty name (nothing loaded) and for a file that cannot be read; the
    // counter has then moved on while the slot keeps its former picture and name.
    QImage picture(const QString& sFileName);

    // The key of a file name: a to z upper-cased, every other character kept.
    static QString key(const QString& sFileName);
    // The slot filled last, 1 to 20; 0 before the first load.
    int counter() const;
    // The key held by a slot (1 to 20); empty while the slot was never filled.
    QString slotKey(int iSlot) const;

private:
    mutable QMutex m_oLock;
    std::array<QImage, kSlots> m_oBitmapImage;
    std::array<QString, kSlots> m_sFileForImage;
    int m_iBitmapCounter = 0;
};
