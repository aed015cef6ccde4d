#pragma once
// What the tool's notices need of the notification area: a balloon built up piece by
// piece, and the icon shown or hidden. The tray icon is one; the logic that words the
// notices needs no window system.
#include <QString>

class TNoticeArea {
public:
    enum class BalloonIcon { None, Information, Warning, Error };

    virtual void SetBalloonIcon(BalloonIcon icon) = 0;
    virtual void SetBalloonText(const QString &text) = 0;
    virtual void SetBalloonTitle(const QString &title) = 0;
    virtual void SetBalloonTimeout(int milliseconds) = 0;
    virtual void ShowBalloon() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;

protected:
    TNoticeArea() = default;
    TNoticeArea(const TNoticeArea &) = default;
    TNoticeArea &operator=(const TNoticeArea &) = default;
    ~TNoticeArea() = default;
};
