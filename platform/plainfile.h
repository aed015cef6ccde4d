#pragma once
// Reading and replacing small files that only ever should be plain files (settings and
// language files): a pipe, device or folder in their place must neither hang nor flood
// the program, and a save must never leave half a file.
#include <QByteArray>
#include <QString>

namespace PlainFile {

// Far above any real settings or language file.
inline constexpr qint64 MaxSize = 1024 * 1024;

enum class ReadResult {
    Read,      // a plain file of at most MaxSize bytes, read whole
    Missing,   // nothing there (also: a parent that is no folder)
    Refused,   // something else: a pipe, device, folder, a larger or unreadable file
};

// Checks the kind before opening, opens without blocking and reads at most MaxSize bytes.
ReadResult Read(const QString &path, QByteArray &bytes);

// Replaces the file with these bytes in one step: written beside it under a fixed name
// (so a save cut short by a kill leaves one known file that the next save reuses),
// flushed, then renamed over it. A symbolic link is followed; only a plain file or
// nothing is replaced. False when it cannot be done; the old file is then untouched.
bool Replace(const QString &path, const QByteArray &bytes);

// The name the bytes of a save are written under before the rename.
QString TemporaryName(const QString &path);

} // namespace PlainFile
