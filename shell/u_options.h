#pragma once
// The program's few command-line options. Anything else on the command line is left to
// Qt and otherwise ignored, as before.
#include <QString>

struct TStartOptions {
    bool Help = false;
    bool Version = false;
    bool Paths = false;
    bool Demo = false;
};

// Read before the application object exists, so that the options that print and end
// need no display.
TStartOptions ReadStartOptions(int argc, char **argv);

QString UsageText();    // for --help
QString VersionText();  // for --version
// For --paths: where this copy keeps its files and which tool it would run, one line each
// as "name: path", in the system's separators. Needs the application object (it names
// the program's folder).
QString PathsText();
