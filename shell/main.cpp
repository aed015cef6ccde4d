// Starts the program: the application, every window once, the message loop.
// --help, --version and --paths print and end; --demo starts on a demo world of its own.
// Any other argument is left to Qt and otherwise ignored.
#include <QApplication>

#include <cstdio>
#include <memory>

#include "f_Main.h"
#include "platform/console.h"
#include "platform/termination.h"
#include "u_demo.h"
#include "u_options.h"
#include "u_startup.h"
#include "u_windows.h"

int main(int argc, char *argv[])
{
    const TStartOptions options = ReadStartOptions(argc, argv);
    if (options.Help || options.Version) {
        Console::Print(options.Help ? UsageText() : VersionText());
        return 0;
    }
    if (options.Paths) {
        // Paths are named from the program's folder, which the application object knows.
        QCoreApplication app(argc, argv);
        Console::Print(PathsText());
        return 0;
    }

    QApplication app(argc, argv);
    SetUpApplication();
    Termination::QuitOnRequest();
    std::unique_ptr<TDemoWorld> demo;
    if (options.Demo) {
        demo = std::make_unique<TDemoWorld>();
        QString error;
        if (!demo->Make(&error)) {
            std::fprintf(stderr, "garvo_gui --demo: %s\n", qPrintable(error));
            return 1;
        }
        std::fprintf(stdout, "Demo console: 192.168.0.10 (network), hdd1: (attached); images in %s/sim/demo\n",
                     qPrintable(demo->Folder()));
        std::fflush(stdout);
    }
    TStartUp start(qEnvironmentVariableIsSet("GARVO_REPORT_SHOWN"));
    start.Start();
    QObject::connect(fMain, &TfMain::Closed, &app, [] { QCoreApplication::exit(0); });
    const int result = QApplication::exec();
    DestroyWindows();
    return result;
}
