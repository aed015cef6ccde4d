#pragma once
// The job record, the pending-job list and the run settings. They live in the status
// window, which derives from TJobHost; a tool object is given the host when it is
// created and never reaches the window itself. The host also hands its tool objects the
// log their runs are written to.
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <functional>

class QObject;
class TToolLog;

constexpr int MaxJobs = 99;

struct TTesk_Job {
    QByteArray ExecuteString;  // the whole argument string, command word first
    QByteArray Target;
    bool Lan = false;
    QString JobName;           // the line that names the job to the user
    QByteArray StartupId;      // the disc the source drive must hold; empty: no check
    QByteArray ImageName;
    QByteArray Source;         // installs only: the drive or the quoted image path
};

class TJobHost {
public:
    // window: the object that WM_STARTJOB is posted to (the status window).
    explicit TJobHost(QObject *window);
    virtual ~TJobHost();
    TJobHost(const TJobHost &) = delete;
    TJobHost &operator=(const TJobHost &) = delete;

    QObject *HostWindow() const { return window_; }

    // Run settings.
    QByteArray Target;
    bool Lan = false;
    bool PowerOffConsole = false;
    bool ShutdownPc = false;
    QByteArray ToolFolder;
    QString StatusText;
    QByteArray ImmediateJob;
    // The image file or drive the job started at once reads, named by its error box.
    QByteArray ImmediateSubject;

    // The log that the runs of its tool objects are written to; none: they are not logged.
    TToolLog *Log = nullptr;
    // What the last of its runs that found no tool told the user: the same is not told
    // again at every run, only once a run has found the tool (or the search changed).
    QString ToolMissingSaid;

    // The pending list: slots 1 to MaxJobs; slot 0 is never used.
    std::array<TTesk_Job, MaxJobs + 1> Jobs;
    int JobCount = 0;
    // Jobs at the top of the list that the running queue has finished. They stay listed
    // until the run ends, but the saved queue leaves them out, so that a crash mid-run
    // does not offer them back to be installed twice.
    int FinishedInRun = 0;

    // Another job fits in the list.
    bool CanAddJob() const { return JobCount < MaxJobs; }
    // Removes every listed job (1..JobCount; numbers out of range are ignored) in one
    // change: the jobs behind them move down, every field with them.
    void RemoveJobs(const QList<int> &ks);
    // Moves the listed jobs one slot up (step -1) or down (step +1) together, every
    // field with them; the jobs they pass move the other way. Nothing moves when one of
    // them would leave the list. Returns the jobs' new numbers, or the old ones.
    QList<int> MoveJobs(const QList<int> &ks, int step);

    // Called after every change to the pending list, by whoever made it, so that a
    // listener (the saved queue) follows the list.
    std::function<void()> OnJobsChanged;
    void JobsChanged()
    {
        if (OnJobsChanged)
            OnJobsChanged();
    }

private:
    QObject *window_;
};
