/*
 * Turns the command line into independent flags and supplies the texts for two of them, without
 * needing any application object.
 */
#include "u_options.h"

#include <cstring>

// Only whole, exact words count, and argv is left unchanged for Qt to read afterwards. Flags add
// up in any order: "--version -h" sets both Version and Help, and the caller decides which wins.
TStartOptions ReadStartOptions(int argc, char **argv)
{
    TStartOptions options;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
            options.Help = true;
        else if (std::strcmp(arg, "--version") == 0)
            options.Version = true;
        else if (std::strcmp(arg, "--demo") == 0)
            options.Demo = true;
    }
    return options;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: garvo_gui [--demo] [--help] [--version]\n"
        "A desktop front end for the console-disk tool garvo: PlayStation 2 game images on\n"
        "the console's hard disk, reached over the network or attached to this PC.\n"
        "\n"
        "  --demo     start on a fresh demo world in a temporary folder, with the stand-in\n"
        "             tool garvo-standin in place of the real one; your settings stay as\n"
        "             they are\n"
        "  --help     print this text and exit\n"
        "  --version  print the version and exit\n"
        "\n"
        "The tool is the setting TOOL (Preferences, \"Garvo Tool\"), else garvo in the\n"
        "program's folder, else the first garvo on PATH.\n");
}

QString VersionText()
{
    // GARVO_VERSION has to be a quoted string literal, since it is joined to its neighbours at
    // compile time.
    return QStringLiteral("garvo_gui " GARVO_VERSION "\n");
}
