#pragma once
// The program's few command-line options. Anything else on the command line is left to
// Qt and otherwise ignored, as before.
#include <QString>

struct TStartOptions {
    bool Help = false;
    bool Version = false;
    bool Demo = false;
};

// Read before the application object exists, so --help and --version need no display.
TStartOptions ReadStartOptions(int argc, char **argv);

QString UsageText();    // for --help
QString VersionText();  // for --version
