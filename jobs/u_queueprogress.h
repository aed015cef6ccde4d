#pragma once
// Where a running queue stands, for the status window's queue line and the tray's hint:
// "Job 2 of 5 · 14.2 of 31.0 GB · about 12 min left". The time left is the bytes still
// to copy at the rate measured so far in this run; jobs whose size is not known count by
// their number only, and neither their time nor a disc wait counts towards the rate.
#include <QList>
#include <QString>
#include <QtGlobal>

class QLocale;

class TQueueProgress {
public:
    // The sizes of jobs 1 to n in bytes, -1 where not known. Time is read from Clock.
    void Begin(const QList<qint64> &sizes);
    // The queue has come to job k; its disc may be awaited before it starts.
    void Reach(int k);
    // Job k's tool starts (after its disc, if any, is in the drive).
    void StartJob(int k);
    // The running job's progress in percent.
    void Percent(int percent);
    // The running job has ended; copied: it ran to its end, so all of it was copied.
    void EndJob(bool copied);
    // Job k did not run (its disc wait was aborted): its bytes are behind, none copied.
    void SkipJob(int k);

    int Job() const { return job_; }
    int Jobs() const { return int(sizes_.size()); }
    // Of the jobs of known size: the bytes behind the queue (jobs ended, and the part of
    // the running one) and in all.
    qint64 DoneBytes() const;
    qint64 TotalBytes() const;
    // Seconds until the jobs of known size are done; -1 before a rate is measured.
    qint64 SecondsLeft() const;

private:
    qint64 Size(int k) const;
    qint64 RunningBytes() const;
    qint64 MeasuredMs() const;

    QList<qint64> sizes_;
    int job_ = 0;
    bool running_ = false;
    int percent_ = 0;
    qint64 ended_ = 0;      // bytes of the jobs that have ended, copied or not
    qint64 copied_ = 0;     // bytes the ended jobs copied
    qint64 measuredMs_ = 0; // time the ended jobs of known size ran
    qint64 startedMs_ = 0;
};

// The texts of the queue line, in the user's language.
struct TQueueTexts {
    QString Job = QStringLiteral("Job %s of %s");
    QString Part = QStringLiteral("%s of %s");
    QString Minutes = QStringLiteral("about %s min left");
    QString Hours = QStringLiteral("about %s h %s min left");
    QString UnderAMinute = QStringLiteral("less than a minute left");
};
// The texts of the language in use.
TQueueTexts LanguageQueueTexts();

// The parts of the line: the job's number, the bytes when any job's size is known, the
// time left once a rate has been measured and bytes are left; empty where not told.
struct TQueueParts {
    QString Job;
    QString Bytes;
    QString TimeLeft;
};
TQueueParts QueueParts(const TQueueProgress &progress, const TQueueTexts &texts,
                       const QLocale &locale);
// The parts told, joined: "Job 2 of 5 · 14.2 of 31.0 GB · about 12 min left".
QString QueueLine(const TQueueParts &parts);
QString QueueLine(const TQueueProgress &progress, const TQueueTexts &texts, const QLocale &locale);
// "about 12 min left", "about 1 h 5 min left", "less than a minute left".
QString TimeLeftText(qint64 seconds, const TQueueTexts &texts);
