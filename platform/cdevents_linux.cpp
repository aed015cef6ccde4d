// Disc events on Linux: a udev monitor on optical drives, or polling their status.
#include "cdevents.h"
#include "cdevents_state.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <libudev.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace CDPoll {

namespace {

CDPoll::Probe &CurrentProbe()
{
    static CDPoll::Probe probe;
    return probe;
}

// O_NONBLOCK: an open of an empty or closing tray must not wait for the drive.
QHash<QString, bool> ReadMachineDrives()
{
    QHash<QString, bool> drives;
    for (int n = 0; n <= 9; ++n) {
        const QByteArray node = "/dev/sr" + QByteArray::number(n);
        const int fd = ::open(node.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
        ::close(fd);
        if (status < 0)
            continue; // not a drive that answers: leave it out rather than guess
        drives.insert(CDEvents::DriveName(QString::fromLatin1(node)), status == CDS_DISC_OK);
    }
    return drives;
}

} // namespace

void SetProbe(Probe probe)
{
    CurrentProbe() = std::move(probe);
}

QHash<QString, bool> ReadDrives()
{
    return CurrentProbe() ? CurrentProbe()() : ReadMachineDrives();
}

} // namespace CDPoll

namespace {

void Report(CDEvents *owner, CDMediaStates::Change change, const QString &drive)
{
    if (change == CDMediaStates::Change::Arrived)
        owner->RaiseArrival(drive);
    else if (change == CDMediaStates::Change::Removed)
        owner->RaiseRemove(drive);
}

class LinuxSource : public CDEventsSource {
public:
    explicit LinuxSource(CDEvents *owner) : owner_(owner) {}
    ~LinuxSource() override
    {
        delete timer_;
        delete notifier_;
        if (monitor_)
            udev_monitor_unref(monitor_);
        if (udev_)
            udev_unref(udev_);
    }

    CDEvents::Watching Begin(int pollMs, bool preferPolling) override
    {
        if (!preferPolling && BeginUdev())
            return CDEvents::Watching::Udev;
        BeginPolling(pollMs);
        return CDEvents::Watching::Polling;
    }

    void SetPollInterval(int ms) override
    {
        if (timer_)
            timer_->setInterval(ms);
    }

    void PollNow() override
    {
        if (timer_)
            Poll();
    }

private:
    // Without a running udev daemon a monitor opens but never hears anything, so its
    // control socket decides whether udev is there at all.
    bool BeginUdev()
    {
        if (::access("/run/udev/control", F_OK) != 0)
            return false;
        udev_ = udev_new();
        if (!udev_)
            return false;
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        if (!monitor_
            || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "block", "disk") < 0
            || udev_monitor_enable_receiving(monitor_) < 0) {
            return false;
        }
        const int fd = udev_monitor_get_fd(monitor_);
        if (fd < 0)
            return false;
        ReadPresentDrives();
        notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, owner_, [this] { Receive(); });
        return true;
    }

    // The starting state, so that the first change after start is told apart from noise.
    void ReadPresentDrives()
    {
        udev_enumerate *list = udev_enumerate_new(udev_);
        if (!list)
            return;
        udev_enumerate_add_match_subsystem(list, "block");
        udev_enumerate_add_match_property(list, "ID_CDROM", "1");
        udev_enumerate_scan_devices(list);
        udev_list_entry *entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(list))
        {
            udev_device *device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
            if (!device)
                continue;
            Take(device, false);
            udev_device_unref(device);
        }
        udev_enumerate_unref(list);
    }

    void Receive()
    {
        // The monitor's socket does not block; drain what is there.
        while (udev_device *device = udev_monitor_receive_device(monitor_)) {
            Take(device, true);
            udev_device_unref(device);
        }
    }

    void Take(udev_device *device, bool report)
    {
        const char *cdrom = udev_device_get_property_value(device, "ID_CDROM");
        if (!cdrom || qstrcmp(cdrom, "1") != 0)
            return;
        const QString drive = CDEvents::DriveName(QString::fromLocal8Bit(udev_device_get_sysname(device)));
        if (drive.isEmpty())
            return;
        const char *action = udev_device_get_action(device);
        if (action && qstrcmp(action, "remove") == 0) {
            states_.Forget(drive); // the drive itself went: not a disc event
            return;
        }
        const char *media = udev_device_get_property_value(device, "ID_CDROM_MEDIA");
        const CDMediaStates::Change change = states_.Update(drive, media && qstrcmp(media, "1") == 0);
        if (report)
            Report(owner_, change, drive);
    }

    void BeginPolling(int pollMs)
    {
        timer_ = new QTimer(owner_);
        timer_->setInterval(pollMs);
        QObject::connect(timer_, &QTimer::timeout, owner_, [this] { Poll(); });
        Poll();
        timer_->start();
    }

    void Poll()
    {
        const QHash<QString, bool> drives = CDPoll::ReadDrives();
        // Drives gone since the last poll start afresh when they come back.
        for (const QString &gone : std::as_const(seen_))
            if (!drives.contains(gone))
                states_.Forget(gone);
        seen_ = drives.keys();
        seen_.sort();
        for (const QString &drive : std::as_const(seen_))
            Report(owner_, states_.Update(drive, drives.value(drive)), drive);
    }

    CDEvents *const owner_;
    udev *udev_ = nullptr;
    udev_monitor *monitor_ = nullptr;
    QSocketNotifier *notifier_ = nullptr;
    QTimer *timer_ = nullptr;
    CDMediaStates states_;
    QStringList seen_;
};

} // namespace

std::unique_ptr<CDEventsSource> CDEventsSource::Create(CDEvents *owner)
{
    return std::make_unique<LinuxSource>(owner);
}
