#include "trayicon.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMetaObject>
#include <QSystemTrayIcon>
#include <QWidget>

#include "notices.h"

namespace {

std::optional<bool> trayAvailable;

DesktopNotices::Icon NoticeIconOf(TTrayIcon::BalloonIcon icon)
{
    switch (icon) {
    case TTrayIcon::BalloonIcon::Information: return DesktopNotices::Icon::Information;
    case TTrayIcon::BalloonIcon::Warning: return DesktopNotices::Icon::Warning;
    case TTrayIcon::BalloonIcon::Error: return DesktopNotices::Icon::Error;
    case TTrayIcon::BalloonIcon::None: break;
    }
    return DesktopNotices::Icon::None;
}

// The system's limits cut by characters, never through the middle of a surrogate pair.
QString Cut(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype keep = limit;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

QSystemTrayIcon::MessageIcon MessageIconOf(TTrayIcon::BalloonIcon icon)
{
    switch (icon) {
    case TTrayIcon::BalloonIcon::Information:
        return QSystemTrayIcon::Information;
    case TTrayIcon::BalloonIcon::Warning:
        return QSystemTrayIcon::Warning;
    case TTrayIcon::BalloonIcon::Error:
        return QSystemTrayIcon::Critical;
    case TTrayIcon::BalloonIcon::None:
        break;
    }
    return QSystemTrayIcon::NoIcon;
}

QAction *FindAction(const QMenu *menu, const QString &objectName)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == objectName)
            return action;
        if (const QMenu *sub = action->menu()) {
            if (QAction *found = FindAction(sub, objectName))
                return found;
        }
    }
    return nullptr;
}

} // namespace

TTrayIcon::TTrayIcon(QWidget *mainWindow, QObject *parent) : QObject(parent), mainWindow_(mainWindow)
{
    // Offscreen and on desktops without a tray there is nothing to show the icon in; the
    // object still keeps its state so that the program behaves the same.
    if (trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable())) {
        tray_ = new QSystemTrayIcon(this);
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // A right click opens the context menu on its own (see SetPopupMenu).
                    if (reason == QSystemTrayIcon::Trigger)
                        Click();
                    else if (reason == QSystemTrayIcon::DoubleClick)
                        DoubleClick();
                });
    }
    if (mainWindow)
        mainWindow->installEventFilter(this);
}

TTrayIcon::~TTrayIcon()
{
    if (tray_)
        tray_->hide();
}

void TTrayIcon::SetTrayAvailable(std::optional<bool> available)
{
    trayAvailable = available;
}

void TTrayIcon::SetIcon(const QIcon &icon)
{
    icon_ = icon;
    if (!tray_)
        return;
    tray_->setIcon(icon);
    if (visible_ && !icon.isNull())
        tray_->show();
}

void TTrayIcon::SetHint(const QString &hint)
{
    hint_ = hint;
    if (tray_)
        tray_->setToolTip(hint);
}

void TTrayIcon::SetPopupMenu(QMenu *menu)
{
    menu_ = menu;
    // Hosts that draw the menu themselves (the D-Bus trays) only know the context menu.
    if (tray_)
        tray_->setContextMenu(menu);
}

QAction *TTrayIcon::MenuItem(const QString &objectName) const
{
    if (!menu_ || objectName.isEmpty())
        return nullptr;
    return FindAction(menu_, objectName);
}

void TTrayIcon::ShowBalloon()
{
    last_ = next_;
    last_.text = Cut(next_.text, 255);
    last_.title = Cut(next_.title, 63);
    last_.serial = ++serial_;
    balloonShowing_ = true;
    if (tray_) {
        last_.shown = Shown::Tray;
        if (visible_)
            tray_->showMessage(last_.title, last_.text, MessageIconOf(last_.icon), last_.timeout);
        return;
    }
    // No tray: the desktop's notices, and where there are none, a window of ours.
    if (DesktopNotices::Show(NoticeIconOf(last_.icon), last_.title, last_.text, last_.timeout)) {
        last_.shown = Shown::Desktop;
        return;
    }
    last_.shown = Shown::Window;
    emit BalloonUnshown(last_.title, last_.text);
}

void TTrayIcon::Show()
{
    visible_ = true;
    balloonShowing_ = false;
    if (tray_ && !icon_.isNull())
        tray_->show();
}

void TTrayIcon::Hide()
{
    visible_ = false;
    // Hiding takes a balloon away; a desktop notice goes the same way.
    if (!tray_ && balloonShowing_ && last_.shown == Shown::Desktop)
        DesktopNotices::Close();
    balloonShowing_ = false;
    if (tray_)
        tray_->hide();
}

void TTrayIcon::SetMinimizeToTray(bool on)
{
    minimizeToTray_ = on;
}

void TTrayIcon::ShowMainWindow()
{
    if (!mainWindow_)
        return;
    mainWindow_->showNormal();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void TTrayIcon::HideMainWindow()
{
    if (mainWindow_)
        mainWindow_->hide();
}

void TTrayIcon::SetJobRunning(bool running)
{
    if (tray_) {
        if (running)
            HideMainWindow();
        else
            ShowMainWindow();
        return;
    }
    if (mainWindow_)
        mainWindow_->setEnabled(!running);
}

void TTrayIcon::Click()
{
    ++popupRequests_;
    // popup, never exec: a click must not start a nested loop of its own.
    if (menu_)
        menu_->popup(QCursor::pos());
}

void TTrayIcon::DoubleClick()
{
    emit DblClick();
}

bool TTrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    // Without a tray a hidden main window could not be brought back.
    if (minimizeToTray_ && tray_ && watched == mainWindow_ && event->type() == QEvent::WindowStateChange
        && mainWindow_->isMinimized()) {
        // Hiding inside the state change confuses some window managers; do it right after.
        QWidget *window = mainWindow_;
        QMetaObject::invokeMethod(window, [window] {
            if (window->isMinimized())
                window->hide();
        }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
