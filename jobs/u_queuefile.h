#pragma once
// The pending list kept in "garvo_gui.queue" beside the settings file, so that a queue
// survives the end of the program, a crash or a power cut.
//
// The file is line-based text, each line ended by LF:
//   GARVO_GUI_QUEUE 1          the version line
//   JOBS n                     how many jobs follow (1 to 99; an empty queue has no file)
//   JOB k                      k = 1 to n, then the job's seven fields in this order:
//   ExecuteString <bytes>
//   Target <bytes>
//   Lan 0|1
//   JobName <the name in UTF-8>
//   StartupId <bytes>
//   ImageName <bytes>
//   Source <bytes>
//   END
// A value is every byte after the first blank up to the line end; "%", control
// characters (CR, LF and NUL among them) and DEL are written as "%" and two hex digits,
// so that every byte of a field comes back as it was. The fields that reach the tool never
// hold a CR, LF or zero byte; a job where one does is damaged, as is one with a field
// missing, and the rest of the file is still read.
#include <QByteArray>
#include <QList>
#include <QString>

#include "u_jobs.h"

namespace QueueFile {

// SettingsFolder(), then "garvo_gui.queue".
QString Path();

QByteArray Encode(const QList<TTesk_Job> &jobs);
// False (and why in reason) for anything but a whole file of this version whose jobs
// each fit a command line.
bool Decode(const QByteArray &text, QList<TTesk_Job> &jobs, QString *reason = nullptr);

// What a file that may be damaged still holds: every job read whole, and the jobs that
// could not be, by their number and the name their lines still give (empty when none).
struct TLeftOut {
    int Number = 0;
    QString Name;
};
struct TSalvage {
    QList<TTesk_Job> Jobs;
    QList<TLeftOut> LeftOut;
    bool Damaged = false;   // the file is not as it was written, whatever was read of it
};
// False (and why in reason) when the text is no job queue of this version at all: no
// version line, or no job count of 1 to 99. Otherwise true, with the first damage found
// in reason.
bool Salvage(const QByteArray &text, TSalvage &salvage, QString *reason = nullptr);

// The pending jobs 1 to JobCount.
QList<TTesk_Job> PendingJobs(const TJobHost &host);

// Replaces the file atomically with the pending list; an empty list removes it. False
// (and why in why, when given) when the file could not be written or removed; the old
// file is then as it was.
bool Save(const TJobHost &host, QString *why = nullptr);

} // namespace QueueFile

// Keeps the file in step with the pending list of one host: saves after every change
// the host announces, and offers the saved queue back at start-up.
class TQueueKeeper {
public:
    explicit TQueueKeeper(TJobHost &host);
    ~TQueueKeeper();
    TQueueKeeper(const TQueueKeeper &) = delete;
    TQueueKeeper &operator=(const TQueueKeeper &) = delete;

    // At start-up: a saved queue with jobs is offered back ("Restore the 5 jobs of the
    // last queue?"); Yes appends them to the pending list, No removes the file. A file
    // that cannot be read is set aside as "garvo_gui.queue.bad" with a message. Changes
    // to the list are saved only from here on, so that nothing overwrites the saved
    // queue before the user has been asked.
    void Restore();

    // Writes the list now; tells the user once when that fails, again only after a
    // save has worked in between.
    bool Save();

private:
    TJobHost &host_;
    bool armed_ = false;
    bool failed_ = false;
};
