/*
 * Turns the command line into four flags and composes the texts for the options that print and
 * end. Nothing is printed here: the caller picks a text from the flags. The usage and version
 * texts are fixed, while the paths are worked out from the settings at each call.
 */
#include "u_options.h"

#include <QDir>

#include <cstring>

#include "client/u_toolpath.h"
#include "jobs/u_queuefile.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "settings/u_settings.h"

// Starts at 1 to skip the program's name. Only whole, case-sensitive matches count, so "--Demo"
// sets nothing. Flags add up and repeats do no harm; which of several wins is the caller's choice.
TStartOptions ReadStartOptions(int argc, char **argv)
{
    TStartOptions options;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
            options.Help = true;
        else if (std::strcmp(arg, "--version") == 0)
            options.Version = true;
        else if (std::strcmp(arg, "--paths") == 0)
            options.Paths = true;
        else if (std::strcmp(arg, "--demo") == 0)
            options.Demo = true;
    }
    return options;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: garvo_gui [--demo] [--help] [--version] [--paths]\n"
        "A desktop front end for the console-disk tool garvo: PlayStation 2 game images on\n"
        "the console's hard disk, reached over the network or attached to this PC.\n"
        "\n"
        "  --demo     start on a fresh demo world in a temporary folder, with the stand-in\n"
        "             tool garvo-standin in place of the real one; your settings stay as\n"
        "             they are\n"
        "  --help     print this text and exit\n"
        "  --version  print the version and exit\n"
        "  --paths    print where this copy keeps its settings, its log and its saved\n"
        "             queue, where the tool's garvo.conf and the language files are,\n"
        "             and which tool it would run; then exit\n"
        "\n"
        "The tool is the setting TOOL (Preferences, \"Garvo Tool\"), else garvo in the\n"
        "program's folder, else the first garvo on PATH.\n");
}

// GARVO_VERSION must be a macro holding a string literal, since the pieces are joined at compile
// time: "1.0" would give "garvo_gui 1.0".
QString VersionText()
{
    return QStringLiteral("garvo_gui " GARVO_VERSION "\n");
}

namespace {

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A folder as the system writes it, without its last separator.
QString NativeFolder(const QString &folder)
{
    // cleanPath drops the last separator but keeps a root's: "/opt/lang/" becomes "/opt/lang", "/"
    // stays "/".
    return Native(QDir::cleanPath(folder));
}

} // namespace

QString PathsText()
{
    const TIniFile settings = Settings::Open();
    // The search gets the setting from the same opened file that ToolConfigPath reads below, so
    // both lines describe one state of the settings.
    const TToolSearch tool = ToolPath::Find(ToolPath::Setting(settings));
    QString toolLine = Native(tool.Program);
    // An empty Program means nothing was found; the line then lists each place tried, parted by ";
    // ", and still stays one line.
    if (tool.Program.isEmpty()) {
        QStringList looked;
        for (const QString &place : tool.Looked)
            looked.append(Native(place));
        toolLine = QStringLiteral("not found; looked for ") + looked.join(QStringLiteral("; "));
    }
    // Scripts may read these names, so their spelling and order are part of the output.
    const QList<std::pair<const char *, QString>> lines{
        {"garvo_gui.ini", Native(Settings::SettingsFile())},
        {"log", Native(Settings::LogFile())},
        {"queue", Native(QueueFile::Path())},
        {"garvo.conf", Native(Settings::ToolConfigPath(settings))},
        {"languages", NativeFolder(Paths::LanguageFolder())},
        {"tool", toolLine},
    };
    QString text;
    for (const auto &[name, path] : lines)
        text += QLatin1String(name) + QStringLiteral(": ") + path + QLatin1Char('\n');
    return text;
}
