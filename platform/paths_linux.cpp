#include "paths.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>

namespace Paths {

QByteArray ShortPathName(const QByteArray &path)
{
    // A zero byte would cut the name the system sees: such a path names nothing.
    if (path.isEmpty() || path.contains('\0'))
        return QByteArray();
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return QByteArray();
    return path;
}

QString ProfileFolder()
{
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = QDir::homePath() + QStringLiteral("/.config");
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString UserSettingsFolder()
{
    // Named here rather than through the application's name, which is its display title.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/garvo_gui/");
}

QString Separator()
{
    return QStringLiteral("/");
}

QString ProgramFileName(const QString &name)
{
    return name;
}

} // namespace Paths
