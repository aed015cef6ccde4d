#include "u_toolpath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/inifile.h"
#include "platform/paths.h"
#include "settings/u_settings.h"

namespace ToolPath {

namespace {

bool IsTool(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString FolderOf(const QString &program)
{
    const QString folder = QFileInfo(program).absolutePath();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

QString DefaultName()
{
    return Paths::ProgramFileName(QStringLiteral("garvo"));
}

QString Setting(const TIniFile &settings)
{
    return Settings::ReadText(settings, Settings::Key::Tool).trimmed();
}

TToolSearch Find(const QString &setting)
{
    TToolSearch search;
    search.Setting = setting.trimmed();
    if (!search.Setting.isEmpty()) {
        // A path the user gave is the tool or nothing: no other tool stands in for it.
        const QString path = QDir::cleanPath(QDir(Paths::ProgramFolder()).absoluteFilePath(search.Setting));
        search.Looked.append(path);
        if (IsTool(path))
            search.Program = path;
        return search;
    }
    const QString beside = Paths::ProgramFolder() + DefaultName();
    search.Looked.append(beside);
    if (IsTool(beside)) {
        search.Program = beside;
        return search;
    }
    search.Looked.append(QStringLiteral("%1 in the folders on PATH").arg(DefaultName()));
    const QString onPath = QStandardPaths::findExecutable(DefaultName());
    if (!onPath.isEmpty())
        search.Program = QDir::cleanPath(onPath);
    return search;
}

TToolSearch Find()
{
    return Find(Setting(TIniFile(Paths::SettingsFile())));
}

QString Folder()
{
    const TToolSearch search = Find();
    return search.Program.isEmpty() ? Paths::ProgramFolder() : FolderOf(search.Program);
}

QString FileName()
{
    const TToolSearch search = Find();
    return search.Program.isEmpty() ? DefaultName() : QFileInfo(search.Program).fileName();
}

QString NotFoundText(const TToolSearch &search)
{
    QString text = QStringLiteral("The console tool %1 was not found.\r\rLooked for:\r")
                       .arg(search.Setting.isEmpty() ? DefaultName() : search.Setting);
    // Paths as the user's system writes them.
    for (const QString &place : search.Looked)
        text += QStringLiteral("  ") + QDir::toNativeSeparators(place) + QLatin1Char('\r');
    text += QStringLiteral("\rInstall the tool, or enter its full path under \"Garvo Tool\" in "
                           "the Preferences (the key TOOL in section COMMON of %1).")
                .arg(QDir::toNativeSeparators(Paths::SettingsFile()));
    return text;
}

} // namespace ToolPath
