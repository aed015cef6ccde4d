// Starts the program: the application, every window once, the message loop.
// The program takes no command-line arguments; any that are given are ignored.
#include <QApplication>

#include "f_Main.h"
#include "u_windows.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("garvo_gui"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(ApplicationTitle));
    // Only closing the main window ends the program; the other windows merely hide,
    // and while a run lasts the main window is hidden with them.
    QApplication::setQuitOnLastWindowClosed(false);

    CreateWindows();
    QObject::connect(fMain, &TfMain::Closed, &app, [] { QCoreApplication::exit(0); });
    fMain->show();
    const int result = QApplication::exec();
    DestroyWindows();
    return result;
}
