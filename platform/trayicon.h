#pragma once
// The icon in the notification area with its balloon notices, its popup menu and the
// showing and hiding of the main window. The last balloon stays readable by tests,
// also where no system tray exists (offscreen).
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "noticearea.h"

class QMenu;
class QAction;
class QSystemTrayIcon;
class QWidget;

class TTrayIcon : public QObject, public TNoticeArea {
    Q_OBJECT
public:

    // Where a balloon went: the tray, the desktop's notices (no tray), or nowhere the
    // platform offers, left to the program's own windows (BalloonUnshown).
    enum class Shown { Tray, Desktop, Window };

    struct Balloon {
        BalloonIcon icon = BalloonIcon::None;
        QString title;
        QString text;
        int timeout = 0;
        int serial = 0;     // counts the balloons shown, 1 for the first
        Shown shown = Shown::Tray;
    };

    explicit TTrayIcon(QWidget *mainWindow, QObject *parent = nullptr);
    ~TTrayIcon() override;

    void SetIcon(const QIcon &icon);
    QIcon Icon() const { return icon_; }
    void SetHint(const QString &hint);
    QString Hint() const { return hint_; }
    // True where the platform shows the icon (a system tray exists).
    bool HasSystemTray() const { return tray_ != nullptr; }
    // Tests decide whether the next tray icons find a system tray; none restores the
    // platform's answer.
    static void SetTrayAvailable(std::optional<bool> available);
    // The popup menu opens on a right and also on a left click.
    void SetPopupMenu(QMenu *menu);
    QMenu *PopupMenu() const { return menu_; }
    // The menu item of that object name, or null.
    QAction *MenuItem(const QString &objectName) const;

    // The balloon in the making: icon, text, title and timeout are set one by one,
    // then ShowBalloon shows it (text cut to 255, title to 63 characters).
    void SetBalloonIcon(BalloonIcon icon) override { next_.icon = icon; }
    BalloonIcon NextBalloonIcon() const { return next_.icon; }
    void SetBalloonText(const QString &text) override { next_.text = text; }
    void SetBalloonTitle(const QString &title) override { next_.title = title; }
    void SetBalloonTimeout(int milliseconds) override { next_.timeout = milliseconds; }
    void ShowBalloon() override;
    // What was shown last; serial 0 while nothing was.
    const Balloon &LastBalloon() const { return last_; }
    bool BalloonShowing() const { return balloonShowing_; }

    void Show() override;
    void Hide() override;
    bool IsVisible() const { return visible_; }

    // Minimizing the main window hides it and its task-bar button.
    void SetMinimizeToTray(bool on);
    void ShowMainWindow();
    void HideMainWindow();
    // While a job runs the main window steps aside: hidden, to come back from the tray;
    // without a tray it stays on screen, disabled, so the program is never out of reach.
    void SetJobRunning(bool running);

    // What a click of the user does, for tests and for the platform's own signals.
    void Click();          // left or right: opens the popup menu
    void DoubleClick();    // emits DblClick
    // How often the popup menu was asked to open.
    int PopupRequests() const { return popupRequests_; }

signals:
    void DblClick();
    // A balloon that neither a tray nor the desktop could show.
    void BalloonUnshown(const QString &title, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> mainWindow_;
    QSystemTrayIcon *tray_ = nullptr;   // null where the platform has no tray
    QPointer<QMenu> menu_;
    QIcon icon_;
    QString hint_;
    Balloon next_;
    Balloon last_;
    bool balloonShowing_ = false;
    bool visible_ = false;
    bool minimizeToTray_ = false;
    int serial_ = 0;
    int popupRequests_ = 0;
};
