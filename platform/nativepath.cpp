/*
 * Converts paths to the system's separators and evens out folder endings.
 */
#include "nativepath.h"

#include <QDir>

namespace NativePath {

QString Of(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString FolderPrefix(const QString &folder)
{
    QString prefix = Of(folder);
    const QChar separator = QDir::separator();
    // An empty folder yields a lone separator, just as "/" does.
    while (prefix.endsWith(separator))
        prefix.chop(1);
    return prefix + separator;
}

} // namespace NativePath
