#pragma once
// The tool's output log: every run of the tool this session with its command line,
// start, duration, output and exit status, within fixed bounds. Memory holds the runs'
// headers and the output of a run in progress; a finished run's output is kept in a
// spool file and read back when it is shown or saved. Finished runs are also appended to
// a log file that is rotated before it grows past its limit.
#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>

#include "u_toollogspool.h"

// One run. Its output is what the tool printed, a line that it overwrote with a carriage
// return kept in its last state; beyond the bound only the newest part is kept.
struct TToolRun {
    quint64 Number = 0;         // counts the runs of the session from 1
    QByteArray CommandLine;     // as exec_cli composes it: "program" arguments
    QByteArray Folder;          // the working folder
    QDateTime Started;
    qint64 DurationMs = 0;      // set when the run ends
    bool Finished = false;
    int Status = 0;
    QString Message;            // the exit status's message, empty for 0
    QByteArray Output;          // the output while the run lasts (or when no spool took it)
    qint64 Dropped = 0;         // bytes of older output no longer kept
    qint64 Kept = 0;            // bytes of output kept, here or in the spool
    qint64 SpoolAt = -1;        // where the spool keeps them; -1 for Output
};

// The words of a run's text, %s standing for a value; the log file always has these,
// the log window those of the user's language.
struct TToolRunWords {
    QString Run = QStringLiteral("Run %s, started %s");
    QString Took = QStringLiteral("took %s s");
    QString Command = QStringLiteral("Command line");
    QString Folder = QStringLiteral("Folder");
    QString Status = QStringLiteral("Exit status");
    QString Running = QStringLiteral("still running");
    QString NotStarted = QStringLiteral("the tool could not be started");
    QString Output = QStringLiteral("Output");
    QString LeftOut = QStringLiteral("Output (the first %s bytes left out)");
    QString Unread = QStringLiteral("(the output could not be read back)");
};

class TToolLog : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype MaxOutput = qsizetype(1024) * 1024;
    static constexpr int MaxRuns = 100;
    static constexpr qint64 MaxFile = qint64(1024) * 1024;

    // The one log of the program's session.
    static TToolLog &Session();

    TToolLog() = default;

    // A run begins; output from now on belongs to it. Returns its number.
    quint64 Begin(const QByteArray &program, const QByteArray &arguments,
                  const QByteArray &folder);
    // A chunk of the newest unfinished run's output.
    void Append(const char *bytes, qsizetype length);
    // The run has ended: its status and message are kept and the run goes to the file.
    void End(quint64 number, int status, const QString &message);

    // Every kept run, the oldest first.
    const std::deque<TToolRun> &Runs() const { return runs_; }
    // The kept run of that number, or null.
    const TToolRun *Find(quint64 number) const;

    // The run's text: its header, then its output, of a longer one only the last tail
    // bytes, from the first line start among them when one is near; cut tells whether
    // the tail left any output out. Output that cannot be read back is said to be so.
    QByteArray Text(const TToolRun &run, const TToolRunWords &words = {},
                    qint64 tail = MaxOutput, bool *cut = nullptr);
    // The header alone, ending with the line that leads the output shown from that place
    // of the kept output on.
    static QByteArray Header(const TToolRun &run, const TToolRunWords &words, qint64 from = 0);
    // Output bytes [from, from + length) of the run; false when they cannot be read back.
    bool ReadOutput(const TToolRun &run, qint64 from, qint64 length, QByteArray &bytes);
    // The output of the whole run.
    QByteArray Output(const TToolRun &run);
    // Hands every kept run's text, the newest first, to write in pieces of bounded
    // size; stops at the first piece write refuses. False when a piece was refused.
    bool WriteSession(const std::function<bool(const QByteArray &)> &write,
                      const TToolRunWords &words = {});
    // Every kept run's text, the newest first, in one piece.
    QByteArray SessionText(const TToolRunWords &words = {});

    // Where finished runs are appended; empty for no file. A file that cannot be written
    // is skipped: the log never stands in the way of a run. The first failure for a file
    // is told by FileFailed.
    void SetFile(const QString &path);
    QString File() const { return file_; }

    // Asks whoever shows the log (the log window) to open it at that run.
    void RequestShow(quint64 number) { emit ShowRequested(number); }

    // Forgets every run; the file is left as it is.
    void Clear();

    // The spool that keeps finished runs' output: for tests and benchmarks.
    const TToolLogSpool &Spool() const { return spool_; }

signals:
    void RunBegun(quint64 number);
    void OutputAdded(quint64 number);
    void RunEnded(quint64 number);
    void ShowRequested(quint64 number);
    // A run could not be appended to the file, for the first time since it was set; why
    // is the system's cause.
    void FileFailed(const QString &path, const QString &why);

private:
    struct TLive {
        quint64 Number = 0;
        QElapsedTimer Clock;
        qsizetype LineStart = 0;   // where the unfinished line begins in Output
        bool PendingCr = false;    // a CR was the last byte: LF or an overwrite follows
    };

    TToolRun *Run(quint64 number);
    void Put(TToolRun &run, TLive &live, const char *bytes, qsizetype length);
    void Trim(TToolRun &run, TLive &live, qsizetype keep);
    void WriteToFile(const TToolRun &run);
    void SpoolOutput(TToolRun &run);
    void Drop();

    std::deque<TToolRun> runs_;
    QList<TLive> live_;        // the unfinished runs, the newest last
    quint64 next_ = 1;
    QString file_;
    bool fileChecked_ = false;   // a torn tail has been looked for this session
    bool fileFailureTold_ = false;
    TToolLogSpool spool_;
};
