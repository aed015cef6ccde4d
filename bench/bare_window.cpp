// The yardstick of the start-up benchmark: a bare Qt Widgets program that shows one
// window of the main window's size with one label, and says so at its first expose, as
// garvo_gui does.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class TFirstExpose : public QObject {
public:
    explicit TFirstExpose(QWidget &window) : window_(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched == window_.windowHandle()
            && window_.windowHandle()->isExposed()) {
            watched->event(event);
            std::fputs("garvo_gui: main window shown\n", stdout);
            std::fputs("garvo_gui: every window made\n", stdout);
            std::fflush(stdout);
            QCoreApplication::instance()->removeEventFilter(this);
            return true;
        }
        return false;
    }

private:
    QWidget &window_;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(316, 146);
    QLabel label(QStringLiteral("Morvane's Garvo GUI"), &window);
    label.move(8, 8);
    TFirstExpose expose(window);
    app.installEventFilter(&expose);
    window.show();
    return QApplication::exec();
}
