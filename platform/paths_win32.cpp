#include "paths.h"

#include <windows.h>

namespace Paths {

QByteArray ShortPathName(const QByteArray &path)
{
    if (path.isEmpty() || path.contains('\0'))
        return QByteArray();
    char buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(path.constData(), buffer, MAX_PATH);
    // 0: no such path; MAX_PATH or more: it did not fit and the buffer holds nothing.
    if (length == 0 || length >= MAX_PATH)
        return QByteArray();
    return QByteArray(buffer, static_cast<int>(length));
}

QString ProfileFolder()
{
    return qEnvironmentVariable("USERPROFILE") + QStringLiteral("\\Application Data");
}

QString Separator()
{
    return QStringLiteral("\\");
}

} // namespace Paths
