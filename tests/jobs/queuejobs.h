#pragma once
// The jobs the queue file tests save and read back: plain ones, and one whose fields hold
// every byte a line-based file could easily lose.
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

#include "platform/dialogs.h"
#include "tests/support/testenv.h"
#include "jobs/u_jobs.h"

namespace QueueJobs {

// What every case starts with: a program folder of its own, where the queue is saved,
// and a record of the boxes shown instead of showing them.
struct TQueueFolder {
    std::unique_ptr<Dialogs::Recorder> dialogs;
    std::unique_ptr<TestEnv::ProgramFolder> folder;

    void Make()
    {
        dialogs = std::make_unique<Dialogs::Recorder>();
        folder = std::make_unique<TestEnv::ProgramFolder>(false);
    }
    void Clear()
    {
        folder.reset();
        dialogs.reset();
    }
    QString Saved() const { return folder->Path(QStringLiteral("garvo_gui.queue")); }
};

inline TTesk_Job PlainJob(int n)
{
    const QByteArray tag = QByteArray::number(n);
    TTesk_Job job;
    job.ExecuteString = "inject_dvd 192.168.0.10 \"Game " + tag + "\" \"/isos/game " + tag
        + ".iso\" SLUS_" + tag + " ";
    job.Target = "192.168.0.10";
    job.Lan = n % 2 == 1;
    job.JobName = QStringLiteral("Transfer Game %1 to PS2").arg(n);
    job.ImageName = "Game " + tag;
    job.Source = "\"/isos/game " + tag + ".iso\"";
    return job;
}

// Bytes that a line-based file could easily lose.
inline TTesk_Job AwkwardJob()
{
    TTesk_Job job;
    job.ExecuteString = "inject_cd hdd1: \"a\tb\x01\x1F\x7F\" cd0: SLES_1%2 +1 ";
    job.Target = "hdd1:";
    job.Lan = false;
    // A name is only shown, and language texts put line breaks into names.
    job.JobName = QStringLiteral("Caf\u00E9 %s 100% \u2603 \U0001F3AE\ttab\ra\nb\r\n");
    job.JobName += QChar(0);
    job.StartupId = "SLES_1%20";
    job.ImageName = QByteArray("caf\xE9 \x7F\x01 end  ", 13);  // not UTF-8, trailing blanks
    job.Source = "cd0:";
    return job;
}

inline QList<TTesk_Job> Numbered(int count)
{
    QList<TTesk_Job> jobs;
    for (int n = 1; n <= count; ++n)
        jobs << PlainJob(n);
    return jobs;
}

inline void Fill(TJobHost &host, const QList<TTesk_Job> &jobs)
{
    for (int k = 1; k <= jobs.size(); ++k)
        host.Jobs[size_t(k)] = jobs[k - 1];
    host.JobCount = int(jobs.size());
}

} // namespace QueueJobs
