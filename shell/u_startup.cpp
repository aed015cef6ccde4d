#include "u_startup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>

#include "f_Main.h"
#include "platform/messages.h"
#include "u_windows.h"

namespace {

// Where no expose comes (a window system that maps nothing), the rest is made anyway.
constexpr int FallbackMs = 1000;

void Report(const char *line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// What the user can do to a window: none of it may reach a window before all exist.
bool FromTheUser(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

} // namespace

TStartUp::TStartUp(bool reportShown) : report_(reportShown), fallback_(new QTimer(this))
{
    fallback_->setSingleShot(true);
    connect(fallback_, &QTimer::timeout, this, &TStartUp::CreateTheRest);
}

TStartUp::~TStartUp()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TStartUp::Start()
{
    CreateMainWindow();
    QCoreApplication::instance()->installEventFilter(this);
    fMain->show();
    fallback_->start(FallbackMs);
}

bool TStartUp::eventFilter(QObject *watched, QEvent *event)
{
    if (complete_)
        return false;
    if (watched == fMain && Msg::Is(event, Msg::WM_AFTERCREATE)) {
        greetingHeld_ = true;
        return true;
    }
    if (event->type() == QEvent::Expose && fMain && watched == fMain->windowHandle()
        && fMain->windowHandle()->isExposed()) {
        // The picture first, then the rest, within the same turn of the message loop.
        watched->event(event);
        if (report_)
            Report("garvo_gui: main window shown\n");
        CreateTheRest();
        return true;
    }
    if (FromTheUser(event))
        CreateTheRest();
    return false;
}

void TStartUp::CreateTheRest()
{
    if (complete_)
        return;
    complete_ = true;
    fallback_->stop();
    QCoreApplication::instance()->removeEventFilter(this);
    CreateWindows();
    if (greetingHeld_)
        Msg::PostMessage(fMain, Msg::WM_AFTERCREATE);
    if (report_)
        Report("garvo_gui: every window made\n");
}
