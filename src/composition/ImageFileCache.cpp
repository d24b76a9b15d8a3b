/*
 * Keeps up to kSlots decoded pictures under case-folded keys, all behind one mutex. picture()
 * first looks for the key among the filled slots; otherwise it advances the round-robin counter,
 * checks that the path is a regular file, decodes it and stores it in the counter's slot.
 * counter() and slotKey() read that same state under the lock.
 */
#include "composition/ImageFileCache.h"

#include "platform/Errors.h"

#include <QFileInfo>
#include <QImageReader>

QString ImageFileCache::key(const QString& sFileName)
{
    QString sKey = sFileName;
    // Only ASCII a to z change, so letters such as é or ß stay as they are, unlike with
    // QString::toUpper.
    for (QChar& c : sKey) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return sKey;
}

QImage ImageFileCache::picture(const QString& sFileName)
{
    if (sFileName.isEmpty())
        throw EMarovaneError(QStringLiteral("No image file"));
    const QString sKey = key(sFileName);
    QMutexLocker lock(&m_oLock);
    for (int i = 0; i < kSlots; ++i) {
        // A null image marks a slot never filled. The lock is held through the whole load below,
        // so a second caller waits instead of decoding the same file twice.
        if (!m_oBitmapImage[i].isNull() && m_sFileForImage[i] == sKey)
            return m_oBitmapImage[i];
    }
    // Round robin: 0 becomes 1 on the first load, 20 becomes 1 after the last slot, and slot
    // counter - 1 (0-based) is then replaced.
    m_iBitmapCounter = m_iBitmapCounter >= kSlots ? 1 : m_iBitmapCounter + 1;
    // A folder, a device (/dev/zero) or a pipe is never read: it may never end.
    const QFileInfo info(sFileName);
    if (!info.isFile())
        throw EMarovaneError(QStringLiteral("Cannot load the image \"%1\": %2")
                                 .arg(sFileName, info.exists()
                                                     ? QStringLiteral("it is no file")
                                                     : QStringLiteral("it does not exist")));
    QImageReader reader(sFileName);
    QImage loaded = reader.read();
    if (loaded.isNull()) {
        throw EMarovaneError(QStringLiteral("Cannot load the image \"%1\": %2")
                                 .arg(sFileName, reader.errorString()));
    }
    // Premultiplied once here, so that every frame draws it without converting.
    loaded.convertTo(QImage::Format_ARGB32_Premultiplied);
    // The key is stored, not the name as given, so a later request in another a-z case finds this
    // slot.
    m_oBitmapImage[m_iBitmapCounter - 1] = loaded;
    m_sFileForImage[m_iBitmapCounter - 1] = sKey;
    return loaded;
}

int ImageFileCache::counter() const
{
    QMutexLocker lock(&m_oLock);
    return m_iBitmapCounter;
}

QString ImageFileCache::slotKey(int iSlot) const
{
    QMutexLocker lock(&m_oLock);
    // Numbers outside 1 to 20 give an empty string instead of indexing past the arrays.
    if (iSlot < 1 || iSlot > kSlots)
        return QString();
    return m_sFileForImage[iSlot - 1];
}
