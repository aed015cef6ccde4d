#include "paths.h"

#include <QCoreApplication>
#include <QDir>

namespace Paths {

namespace {
QString &Override()
{
    static QString folder;
    return folder;
}

QString WithSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(Separator()))
        return folder;
    return folder + QLatin1Char('/');
}
} // namespace

QString ProgramFolder()
{
    if (!Override().isEmpty())
        return WithSeparator(Override());
    // Without an application object there is no program path to ask for.
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath();
    return WithSeparator(folder);
}

void SetProgramFolderOverride(const QString &folder)
{
    Override() = folder;
}

} // namespace Paths
