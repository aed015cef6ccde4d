#include "u_toolpath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/inifile.h"
#include "platform/paths.h"
#include "settings/u_settings.h"
#include "client/u_commands.h"
#include "client/u_visibleoutput.h"

namespace ToolPath {

namespace {

bool IsTool(const QString &path)
{
    // isFile is needed as well, since a folder can also count as executable on Unix.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString FolderOf(const QString &program)
{
    const QString folder = QFileInfo(program).absolutePath();
    // Only a root such as "/" already ends in a slash; a second one would double it.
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
    search.Looked.append(FillPlaceholders(
        CommonMessage(QStringLiteral("TOOLONPATH"), QStringLiteral("%s in the folders on PATH")),
        {DefaultName()}));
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
    QString text = FillPlaceholders(
        CommonMessage(QStringLiteral("TOOLNOTFOUND"),
                      QStringLiteral("The console tool %s was not found.")),
        {search.Setting.isEmpty() ? DefaultName() : search.Setting});
    text += QStringLiteral("\r\r")
        + CommonMessage(QStringLiteral("TOOLLOOKEDFOR"), QStringLiteral("Looked for:"))
        + QLatin1Char('\r');
    // Paths as the user's system writes them.
    for (const QString &place : search.Looked)
        text += QStringLiteral("  ") + QDir::toNativeSeparators(place) + QLatin1Char('\r');
    // The field is named as the preferences window calls it in the language in use.
    const QString field =
        CaptionText(QStringLiteral("LABEL"), QStringLiteral("l_garvo_tool"), QStringLiteral("Garvo Tool"));
    text += QLatin1Char('\r')
        + FillPlaceholders(
              CommonMessage(QStringLiteral("TOOLSETPATH"),
                            QStringLiteral("Install the tool, or enter its full path under \"%s\" "
                                           "in the Preferences (the key TOOL in section COMMON of %s).")),
              {field, QDir::toNativeSeparators(Paths::SettingsFile())});
    return text;
}

} // namespace ToolPath
