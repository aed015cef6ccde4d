#pragma once
// Paths as the system writes them: the ones the program shows, stores and hands to the
// tool. Qt's own use "/" everywhere; Windows' use "\".
#include <QString>

namespace NativePath {

// The path in the system's separators ("C:/drop/a.iso" is "C:\drop\a.iso" on Windows).
QString Of(const QString &path);

// The folder in the system's separators, ending in exactly one, however many it was typed
// with ("C:\Spiele\\" and "C:\Spiele" are both "C:\Spiele\"), so that a name put after it
// is parted from it by one separator.
QString FolderPrefix(const QString &folder);

} // namespace NativePath
