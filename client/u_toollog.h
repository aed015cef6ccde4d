#pragma once
// The tool's output log: every run of the tool this session with its command line,
// start, duration, output and exit status, kept in memory within fixed bounds and
// appended to a log file that is rotated before it grows past its limit.
#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>

// One run. Output keeps what the tool printed, a line that it overwrote with a carriage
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
    QByteArray Output;
    qint64 Dropped = 0;         // bytes of older output no longer kept

    // Header and output as the log window, Copy, Save and the log file show it.
    QByteArray Text() const;
};

class TToolLog : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype MaxOutput = 1024 * 1024;
    static constexpr int MaxRuns = 100;
    static constexpr qint64 MaxFile = 1024 * 1024;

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
    // Every kept run's text, the newest first.
    QByteArray SessionText() const;

    // Where finished runs are appended; empty for no file. A file that cannot be written
    // is skipped without a word: the log never stands in the way of a run.
    void SetFile(const QString &path);
    QString File() const { return file_; }

    // Asks whoever shows the log (the log window) to open it at that run.
    void RequestShow(quint64 number) { emit ShowRequested(number); }

    // Forgets every run; the file is left as it is.
    void Clear();

signals:
    void RunBegun(quint64 number);
    void OutputAdded(quint64 number);
    void RunEnded(quint64 number);
    void ShowRequested(quint64 number);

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

    std::deque<TToolRun> runs_;
    QList<TLive> live_;        // the unfinished runs, the newest last
    quint64 next_ = 1;
    QString file_;
};
