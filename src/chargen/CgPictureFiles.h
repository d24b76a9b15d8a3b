#pragma once

#include <QString>
#include <QStringList>

// The pictures of a sequence: the files of a folder that match a mask ("<folder>/<mask>", with
// "/" or "\" as the separator), listed once and in natural order. Pure functions; thread-safe.
namespace CgPictureFiles {

// Full paths, "frame2" before "frame10"; letter case is ignored where names otherwise tie. An
// empty mask matches every picture file. No paths when the folder is missing or nothing matches.
QStringList list(const QString& pathWithMask);

// Natural order: runs of digits compare by their value, other text without regard to case.
// Negative, zero or positive, as a comparison does.
int naturalCompare(const QString& a, const QString& b);

} // namespace CgPictureFiles
