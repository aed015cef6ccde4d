// Starts the program: the application, every window once, the message loop.
// The program takes no command-line arguments; any that are given are ignored.
#include <QApplication>

#include "f_Main.h"
#include "u_windows.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpApplication();
    CreateWindows();
    QObject::connect(fMain, &TfMain::Closed, &app, [] { QCoreApplication::exit(0); });
    fMain->show();
    const int result = QApplication::exec();
    DestroyWindows();
    return result;
}
