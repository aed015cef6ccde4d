// The yardstick of the start-up benchmark: a bare Qt Widgets program that shows one
// window of the main window's size and says so the way garvo_gui does.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(316, 146);
    window.show();
    QTimer::singleShot(0, [] {
        std::fputs("garvo_gui: main window shown\n", stdout);
        std::fflush(stdout);
    });
    return QApplication::exec();
}
