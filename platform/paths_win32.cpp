#include "paths.h"

#include <QDir>

#include <windows.h>
#include <shlobj.h>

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

QString UserSettingsFolder()
{
    QString roaming = qEnvironmentVariable("APPDATA");
    if (roaming.isEmpty()) {
        // A process started with an emptied environment still has the known folder.
        wchar_t *known = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known)))
            roaming = QString::fromWCharArray(known);
        CoTaskMemFree(known);
    }
    roaming = QDir::fromNativeSeparators(roaming);
    if (!roaming.endsWith(QLatin1Char('/')))
        roaming += QLatin1Char('/');
    return roaming + QStringLiteral("garvo_gui/");
}

QString Separator()
{
    return QStringLiteral("\\");
}

QString ProgramFileName(const QString &name)
{
    return name + QStringLiteral(".exe");
}

} // namespace Paths
