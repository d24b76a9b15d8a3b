/*
 * Lists the files of a sequence in natural name order. list() splits the path at its last
 * separator into folder and mask. It then asks QDir for matching files without sorting and sorts
 * them with naturalCompare(). An empty mask matches every extension Qt's image readers support.
 * The result holds full paths built from the folder.
 */
#include "chargen/CgPictureFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

int CgPictureFiles::naturalCompare(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Two digit runs are compared as numbers: "frame2" against "frame10" compares runs of
        // length 1 and 2, so the first sorts earlier.
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            // Compare the two numbers: leading zeros skipped, then length, then digits.
            qsizetype ei = i, ej = j;
            while (ei < a.size() && isDigit(a.at(ei)))
                ++ei;
            while (ej < b.size() && isDigit(b.at(ej)))
                ++ej;
            qsizetype si = i, sj = j;
            // Leading zeros are skipped but the last digit is kept, so "000" compares as "0" and
            // "007" ties with "7" here.
            while (si < ei - 1 && a.at(si) == u'0')
                ++si;
            while (sj < ej - 1 && b.at(sj) == u'0')
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            const int digits =
                QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj));
            if (digits != 0)
                return digits;
            i = ei;
            j = ej;
            continue;
        }
        // Other characters compare case-folded, so "A" and "a" tie at this step.
        const QChar ca = a.at(i).toCaseFolded();
        const QChar cb = b.at(j).toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter sorts first: "img" before "img1".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return a.compare(b); // names that differ only in case or leading zeros: a fixed order
}

QStringList CgPictureFiles::list(const QString& pathWithMask)
{
    if (pathWithMask.isEmpty())
        return {};
    // The last separator of either kind splits folder from mask; without one (cut = -1) the folder
    // is "." and the whole text is the mask.
    const qsizetype cut = std::max(pathWithMask.lastIndexOf(u'/'), pathWithMask.lastIndexOf(u'\\'));
    QString folder = cut >= 0 ? pathWithMask.left(cut) : QStringLiteral(".");
    const QString mask = pathWithMask.mid(cut + 1);
    // "/clip*.png" has its separator at 0, leaving an empty folder; that folder is the root.
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    // A folder that is not found as written is tried again with "\" turned into "/".
    if (!QFileInfo(folder).isDir() && folder.contains(u'\\'))
        folder.replace(u'\\', u'/');
    QDir dir(folder);
    if (!dir.exists())
        return {};

    QStringList names;
    if (mask.isEmpty()) {
        QStringList filters;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            filters.append(QStringLiteral("*.") + QString::fromLatin1(format));
        names = dir.entryList(filters, QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    } else {
        names = dir.entryList({mask}, QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    }
    // QDir is asked for no order, because the natural order is applied here.
    std::sort(names.begin(), names.end(),
              [](const QString& x, const QString& y) { return naturalCompare(x, y) < 0; });
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}
