#pragma once
// The pieces of adding many images at once that need no window: which files a drop or a
// choice stands for, and the names the images get on the console disk.
#include <QSet>
#include <QtGlobal>
#include <QString>
#include <QStringList>

namespace ImageBatch {

// The longest name the console disk keeps for an image, in characters.
inline constexpr int NameLength = 32;

// One of the image types the open dialog offers (ISO, CUE, NRG, GI), in any case.
bool IsImageFile(const QString &path);

// What a drop or a choice names: each file as it is, and for each folder the image files
// directly inside it (not in its subfolders), in the order of their names. A file named
// twice counts once.
struct TExpanded {
    QStringList Files;
    QStringList EmptyFolders;  // folders without one image file
};
TExpanded Expand(const QStringList &paths);

// The largest image that is still a CD: 700 MiB of 2048-byte sectors.
inline constexpr qint64 LargestCd = 700LL * 1024 * 1024;

// The bytes of data an image holds in 2048-byte sectors: the file's size, and for a cue
// sheet the sizes of the track files it names, raw sectors counted as 2048 bytes each.
qint64 DataBytes(const QString &path);
// Whether the image is installed as a CD (else as a DVD): by its data's size.
bool IsCdImage(const QString &path);

// The first 32 characters of a text (a character above the 16-bit range counts once),
// trailing blanks removed.
QString CutName(const QString &text);
// The name itself when it is not taken, else the first of "name (2)", "name (3)"... that
// is not, the name cut so that the whole stays within 32 characters.
QString UniqueName(const QString &name, const QSet<QString> &taken);

} // namespace ImageBatch
