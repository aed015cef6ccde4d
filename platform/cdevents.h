#pragma once
// Disc events: a disc (medium) arriving in or leaving an optical drive. Drives that come
// or go are not reported.
//
// FirstDriveLetter names the drive the way the console tool lists it. On Windows that is
// the drive letter ("E"). On Linux it is the tool's name for the machine's drive: "cd9:"
// for /dev/sr0, "cd8:" for /dev/sr1, counting down to "cd0:" for /dev/sr9 (the tool
// keeps the real drives clear of its simulated ones counting up from "cd0:"). Drives past
// /dev/sr9 have no name in the tool and are not reported.
//
// On Linux a udev monitor reports media changes on optical drives; where udev cannot be
// reached the drives' status is polled instead (non-blocking opens only, so an empty or
// busy drive never holds up the windows). With GARVO_SIM set, the simulated drives of the
// stand-in tool's world (drives/cdN/drive.conf) report through the same events.
#include <QObject>
#include <QString>

#include <memory>

class CDEventsSource;
class CDSimDrives;

class CDEvents : public QObject {
    Q_OBJECT
public:
    enum class Watching { Nothing, Udev, Polling, Windows };

    explicit CDEvents(QObject *parent = nullptr); // object name "CDEvents1"
    ~CDEvents() override;

    // Begins watching; a second Start while running does nothing. Returns false when no
    // source of events could be set up (the object still works for RaiseArrival/Remove).
    bool Start();
    void Stop();
    bool Running() const { return watching_ != Watching::Nothing || sim_; }
    Watching How() const { return watching_; }
    // While the stand-in tool's world is in use (GARVO_SIM names it), its simulated drives
    // are watched too, beside the machine's own.
    bool WatchesSimulatedDrives() const { return bool(sim_); }

    // Polling only: how often the drives' status is read (milliseconds, at least 100).
    void SetPollInterval(int ms);
    int PollInterval() const { return pollMs_; }
    // Poll even where udev could report (for machines whose udev misses the drives).
    void SetPreferPolling(bool prefer) { preferPolling_ = prefer; }
    // Polling only: reads every drive's status now instead of at the next tick.
    void PollNow();

    // Emit the events as a drive would; the watchers call these too.
    void RaiseArrival(const QString &drive);
    void RaiseRemove(const QString &drive);

    // The tool's name for a Linux device node or kernel name ("/dev/sr0" or "sr0" gives
    // "cd9:"); empty for anything that is not sr0..sr9.
    static QString DriveName(const QString &device);

signals:
    void AfterArrival(const QString &FirstDriveLetter);
    void AfterRemove(const QString &FirstDriveLetter);

private:
    std::unique_ptr<CDEventsSource> source_;
    std::unique_ptr<CDSimDrives> sim_;
    Watching watching_ = Watching::Nothing;
    int pollMs_ = 2000;
    bool preferPolling_ = false;
};

// One way of watching the drives, chosen per platform (cdevents_linux.cpp, cdevents_win32.cpp).
class CDEventsSource {
public:
    virtual ~CDEventsSource() = default;
    // Starts watching and says how; Nothing when it could not.
    virtual CDEvents::Watching Begin(int pollMs, bool preferPolling) = 0;
    virtual void SetPollInterval(int ms) { (void)ms; }
    virtual void PollNow() {}
    static std::unique_ptr<CDEventsSource> Create(CDEvents *owner);
};
