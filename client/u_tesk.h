#pragma once
// The tool object: one run of the console tool through runpipe, the output it sends
// back, the message of its exit status, and the command and listing operations (their
// bodies in u_commands.cpp and u_listings.cpp).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "u_outputlines.h"

class QObject;
class TJobHost;
class TToolLog;
struct TTesk_Toc;
struct TDiskTotals;

// Process-wide: who hears of each chunk of the running tool's output (ToolOutput, and
// the rules by which it is read, in u_outputlines.h).
extern QObject *OutputWindow;
extern int OutputMessage;
// The log of the run in progress, which CollectOutput hands each chunk to; null between
// runs and for a run that is not logged.
extern TToolLog *OutputLog;

// The output callback handed to exec_cli: appends the chunk to ToolOutput (and to
// OutputLog) and sends OutputMessage to OutputWindow.
extern "C" int CollectOutput(const char *bytes, int32_t length);

// The message under the heading "Garvo Client reports an error:" for an exit status;
// empty for 0. A message about the console names the target ("<target>: ...", nothing
// before it when the target is empty); one about the image read names subject instead,
// when one is given.
// A console addressed over the network that is not there is told as the tool tells it.
QString ExitStatusMessage(int status, const QByteArray &target,
                          const QByteArray &subject = QByteArray(), bool lan = false);
// The line after the message that tells why it failed when the message cannot: the tool
// that could not be started (-1), the signal that ended it (128 + n on POSIX), or the
// number of a status the table does not list. Empty when the message says it all.
QString ExitStatusCause(int status, const QString &program);
// What the tool said last, for a box whose message is only "Unknown Error": the last line
// of the output that is not a progress line (one whose text before its first "%" is a
// whole number), without blanks around it and with control characters as blanks, cut
// to 200 characters. Empty when the output has no such line.
QString LastToolWords(const QByteArray &output);
// The text of the one error box of a failed run: the caller's sentence first when it
// gave one, else the heading, then the tool's message.
QString RunErrorText(const QString &sentence, const QString &message);

// An optionally signed decimal whole number, blanks allowed before it; anything else 0.
long long ReadNumber(const QByteArray &text);

class TTesk {
public:
    // window 0 and message 0 announce output to nobody. host is where the tool's jobs
    // go and where its run settings are recorded, and gives the log its runs are written
    // to; without one, jobs are refused and runs are not logged.
    static std::unique_ptr<TTesk> Create(const QByteArray &target, bool lan, QObject *window,
                                         int message, const QString &toolFolder,
                                         TJobHost *host = nullptr);

    TJobHost *Host() const { return host_; }

    bool Lan = false;
    QByteArray ToolFolder;
    QByteArray Target;

    // What a failed run's one error box says besides the tool's message: the caller's
    // own sentence first (none: the usual heading), and the image file or drive that a
    // message about the image names in place of the console.
    QString Sentence;
    QByteArray Subject;
    // The exit status of the last run; -1 when the tool could not be started. Non-zero
    // means the run's error box has been shown, so the caller shows no second one.
    int LastStatus = 0;
    bool Reported() const { return LastStatus != 0; }
    // The last run was ended by a stop (ToolRun::Stop, or the program quitting): it shows
    // no error box, and its job did not finish.
    bool Stopped = false;
    // False for a run whose failure is expected and told otherwise (the disc probe before
    // a disc wait): it shows no error box.
    bool ReportErrors = true;
    // The last run's number in the tool's log; 0 before the first run.
    quint64 LastRun = 0;
    // An error box about the last run, with a Details button that opens the log at it.
    void ReportError(const QString &text) const;

    bool Run(const QByteArray &arguments);

    // Command operations.
    void InjectDisc(uint8_t discKind, const QByteArray &source, const QByteArray &imageName,
                    const QByteArray &startupId, uint32_t flags, bool queue);
    void Extract(const QByteArray &imageName, const QByteArray &file, bool queue);
    void DumpDisc(const QByteArray &source, const QByteArray &file);
    bool DeleteImage(const QByteArray &imageName);
    bool InitializeDisk(const QByteArray &device);
    void PowerOff();

    // Listings. ReadToc fills the table from its start, growing it to hold every image.
    int ReadToc(QList<TTesk_Toc> &table, int32_t &count, TDiskTotals &totals);
    bool QueryDevices(QStringList *disks, QStringList *opticals, bool consoleDisksOnly);
    bool DiscInfo(const QByteArray &source, QByteArray &startupId, QByteArray &title);

private:
    TTesk() = default;
    TToolLog *Log() const;
    // What a run told of a missing tool: the host's memory, else this object's own.
    QString &ToolMissingSaid();

    TJobHost *host_ = nullptr;
    QString toolMissingSaid_;
};
