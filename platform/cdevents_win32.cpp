// Disc events on Windows: the system broadcasts WM_DEVICECHANGE to top-level windows when
// a volume's medium arrives or leaves; a native event filter picks them out.
#include "cdevents.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>
#include <dbt.h>

namespace {

// The letter of the lowest drive in the mask, "E" for bit 4.
QString FirstDriveLetter(DWORD unitmask)
{
    for (int bit = 0; bit < 26; ++bit)
        if (unitmask & (DWORD(1) << bit))
            return QString(QChar(u'A' + bit));
    return QString();
}

class WindowsSource : public CDEventsSource, public QAbstractNativeEventFilter {
public:
    explicit WindowsSource(CDEvents *owner) : owner_(owner) {}
    ~WindowsSource() override
    {
        if (installed_ && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    CDEvents::Watching Begin(int, bool) override
    {
        if (!QCoreApplication::instance())
            return CDEvents::Watching::Nothing;
        QCoreApplication::instance()->installNativeEventFilter(this);
        installed_ = true;
        return CDEvents::Watching::Windows;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message != WM_DEVICECHANGE
            || (msg->wParam != DBT_DEVICEARRIVAL && msg->wParam != DBT_DEVICEREMOVECOMPLETE))
            return false;
        const auto *header = reinterpret_cast<const DEV_BROADCAST_HDR *>(msg->lParam);
        if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME)
            return false;
        const auto *volume = reinterpret_cast<const DEV_BROADCAST_VOLUME *>(header);
        // Only media in a drive, not drives plugged in or out.
        if (!(volume->dbcv_flags & DBTF_MEDIA))
            return false;
        const QString letter = FirstDriveLetter(volume->dbcv_unitmask);
        if (letter.isEmpty())
            return false;
        // Every top-level window receives the broadcast; report it once per message time.
        if (msg->time == lastTime_ && msg->wParam == lastKind_ && letter == lastLetter_)
            return false;
        lastTime_ = msg->time;
        lastKind_ = msg->wParam;
        lastLetter_ = letter;
        if (msg->wParam == DBT_DEVICEARRIVAL)
            owner_->RaiseArrival(letter);
        else
            owner_->RaiseRemove(letter);
        return false;
    }

private:
    CDEvents *const owner_;
    bool installed_ = false;
    DWORD lastTime_ = 0;
    WPARAM lastKind_ = 0;
    QString lastLetter_;
};

} // namespace

std::unique_ptr<CDEventsSource> CDEventsSource::Create(CDEvents *owner)
{
    return std::make_unique<WindowsSource>(owner);
}
