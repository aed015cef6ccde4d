// TTesk: the tool object, one run of the tool, its output and its exit status.
#include "u_tesk.h"

#include "u_visibleoutput.h"

#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/termination.h"
#include "u_commands.h"
#include "jobs/u_jobs.h"
#include "u_toollog.h"
#include "u_toolpath.h"
#include "u_toolrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QScopeGuard>

#include <climits>

QByteArray ToolOutput;
QObject *OutputWindow = nullptr;
int OutputMessage = 0;
TToolLog *OutputLog = nullptr;

namespace {

// A missing tool is said once, not at every run; a run that finds it again, or a search
// that looked elsewhere, lets the next miss be said again. said is what was said last.
bool ToolMissing(const QByteArray &program, const QString &sentence, QString &said)
{
    if (QFileInfo(QFile::decodeName(program)).isFile()) {
        said.clear();
        return false;
    }
    const QString text = ToolPath::NotFoundText(ToolPath::Find());
    if (text != said)
        Dialogs::Error(sentence.isEmpty() ? text : sentence + QStringLiteral("\r\r") + text);
    said = text;
    return true;
}

// The tool a run starts; without a usable folder, the one in the program's folder.
QString ToolProgram(const QByteArray &toolFolder)
{
    if (toolFolder.isEmpty())
        return Paths::ProgramFolder() + ToolPath::FileName();
    return QString::fromLocal8Bit(toolFolder) + ToolPath::FileName();
}

// What a stop leaves when it ends the tool from outside: runpipe's 143 on Windows, where
// the tool gets no signal to say "interrupted" itself; SIGTERM's 143 or SIGKILL's 137 on
// POSIX for a tool that does not catch it.
bool EndedByTheStop(int status)
{
    return status == 143 || status == 137;
}

// The error box's button that opens the log at the run.
QString DetailsCaption()
{
    QString caption;
    if (JobNotices)
        caption = JobNotices->CommonText(QStringLiteral("LOGDETAILS"));
    return caption.isEmpty() ? QStringLiteral("Details") : caption;
}

} // namespace

extern "C" int CollectOutput(const char *bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return 0;
    // Grown by reserve, which reallocates in place where the allocator can: append's own
    // growth copies the whole text each time, which stalls the GUI thread for tens of
    // milliseconds once a tool nobody reads has written tens of MB.
    if (ToolOutput.capacity() - ToolOutput.size() < length)
        ToolOutput.reserve(qMax(2 * ToolOutput.capacity(), ToolOutput.size() + length));
    ToolOutput.append(bytes, length);
    if (OutputLog)
        OutputLog->Append(bytes, length);
    Msg::SendMessage(OutputWindow, OutputMessage);
    return 0;
}

namespace {

// The end of the running tool's output, for its last words when it fails: a window may
// have taken every line out of ToolOutput by then.
class TOutputTail {
public:
    static constexpr qsizetype Kept = qsizetype{8} * 1024;
    void Add(const char *bytes, qsizetype length)
    {
        tail_.append(bytes, length);
        if (tail_.size() > 2 * Kept)
            tail_.remove(0, tail_.size() - Kept);
    }
    const QByteArray &Bytes() const { return tail_; }

private:
    QByteArray tail_;
};

TOutputTail *runTail = nullptr;

int CollectWithTail(const char *bytes, int32_t length)
{
    if (runTail && bytes && length > 0)
        runTail->Add(bytes, length);
    return CollectOutput(bytes, length);
}

} // namespace

QString ExitStatusMessage(int status, const QByteArray &target, const QByteArray &subject,
                          bool lan)
{
    // "<who>: " before a message about who; nothing before it when there is no name.
    const auto about = [](const QByteArray &who, const char *text) {
        const QString message = QString::fromLatin1(text);
        return who.isEmpty() ? message : QString::fromLocal8Bit(who) + QStringLiteral(": ") + message;
    };
    const auto console = [&](const char *text) { return about(target, text); };
    // The image read is the subject of these; without one they stay as the tool has them.
    const auto image = [&](const char *text) {
        if (subject.isEmpty())
            return QString::fromLatin1(text);
        // A drive name ends in its own colon.
        if (subject.endsWith(':'))
            return QString::fromLocal8Bit(subject) + QLatin1Char(' ') + QLatin1String(text);
        return about(subject, text);
    };
    switch (status) {
    case 0: return QString();
    case 2: return QStringLiteral("Out of Memory");
    case 101: return console("not a PlayStation 2 HDD.");
    case 102: return console("not a Tesk partition.");
    case 103: return QStringLiteral("partition not found");
    case 104: return QStringLiteral("Bad device name format.");
    case 105:
        // The device the tool did not recognise is the console address or disk asked for;
        // an address is no device, and the tool says there is no console there.
        if (lan && !target.isEmpty())
            return console("no such console");
        return target.isEmpty() ? QStringLiteral("Unrecognized device")
                                : QStringLiteral("Unrecognized device: ") + QString::fromLocal8Bit(target);
    case 106: return console("not enough free space.");
    case 107: return console("APA partition is broken; aborting.");
    case 108: return QStringLiteral("Contents are different.");
    case 109: return QStringLiteral("Operation were interrupted");
    case 110: return console("partition with such name already exists.");
    case 111: return subject.isEmpty() ? console("bad ISOFS.") : image("bad ISOFS.");
    case 112: return image("ISO or CD/DVD is not a Playstation 2 CD-ROM/DVD-ROM.");
    case 113: return image("SYSTEM.CNF is not in the expected format.");
    case 114: return QStringLiteral("Input or output is unsupported.");
    case 115: return QStringLiteral("Operation is not allowed.");
    case 116: return QStringLiteral("Input or output is supported, but invalid.");
    case 117: return QStringLiteral("Server reported error.");
    case 118:
        return QStringLiteral("First input is longer, but until then the contents are the same.");
    case 119:
        return QStringLiteral("Second input is longer, but until then the contents are the same.");
    case 120: return image("File not found.");
    case 121: return QStringLiteral("Broken link (linked file not found).");
    case 122: return QStringLiteral("Unable to limit HDD size to 128GB - data behind 128GB mark.");
    case 123: return QStringLiteral("ASPI error.");
    case 124: return QStringLiteral("Disc database file could not be found.");
    case 125: return QStringLiteral("There is no entry for that game in the disc database.");
    case 126: return QStringLiteral("Game is incompatible, according to disc database.");
    default: return QStringLiteral("Unknown Error");  // 1 and everything unlisted
    }
}

QString ExitStatusCause(int status, const QString &program)
{
    if (status == -1)
        return QStringLiteral("The tool could not be started: ") + QDir::toNativeSeparators(program);
    if (const int signal = Termination::EndingSignal(status))
        return QStringLiteral("The tool was ended by signal %1").arg(signal);
    const bool listed = status == 0 || status == 1 || status == 2 || (status >= 101 && status <= 126);
    return listed ? QString() : QStringLiteral("(exit status %1)").arg(status);
}

namespace {

bool IsProgressLine(const QByteArray &line)
{
    const qsizetype percent = line.indexOf('%');
    if (percent < 0)
        return false;
    qsizetype i = 0;
    while (i < percent && line[i] == ' ')
        ++i;
    if (i < percent && (line[i] == '+' || line[i] == '-'))
        ++i;
    if (i == percent)
        return false;
    for (; i < percent; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
    }
    return true;
}

} // namespace

QString LastToolWords(const QByteArray &output)
{
    constexpr qsizetype Longest = 200;
    // The last lines are enough: a line that matters is short.
    const QList<QByteArray> lines = OutputLines(output.right(qsizetype{64} * 1024));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (IsProgressLine(*it))
            continue;
        QString words = QString::fromLocal8Bit(*it);
        for (QChar &c : words) {
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char(' ');
        }
        words = words.trimmed();
        if (words.isEmpty())
            continue;
        if (words.size() > Longest)
            words = words.left(Longest - 1) + QChar(0x2026);
        return words;
    }
    return QString();
}

QString RunErrorText(const QString &sentence, const QString &message)
{
    const QString first =
        sentence.isEmpty() ? QStringLiteral("Garvo Client reports an error:") : sentence;
    return first + QStringLiteral("\r\r") + message;
}

long long ReadNumber(const QByteArray &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return 0;
    // Accumulate as a negative value so that the most negative number fits too.
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return 0;
        const int digit = c - '0';
        if (value < (LLONG_MIN + digit) / 10)
            return 0;  // out of range reads like any other non-number
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == LLONG_MIN)
            return 0;
        return -value;
    }
    return value;
}

std::unique_ptr<TTesk> TTesk::Create(const QByteArray &target, bool lan, QObject *window,
                                     int message, const QString &toolFolder, TJobHost *host)
{
    std::unique_ptr<TTesk> tesk(new TTesk);
    tesk->host_ = host;
    // The tool gets its folder in the system's own form: Qt's paths use forward slashes,
    // Windows' own are backslashes. A folder the 8-bit codec cannot carry has no usable
    // form for the tool.
    const QString native = QDir::toNativeSeparators(toolFolder);
    if (!native.isEmpty() && ToolTakesText(native))
        tesk->ToolFolder = Paths::ShortPathName(native.toLocal8Bit());
    tesk->Target = target;
    tesk->Lan = lan;

    OutputWindow = window;
    OutputMessage = message;
    ToolOutput.clear();

    if (host) {
        host->Target = tesk->Target;
        host->Lan = tesk->Lan;
        host->ToolFolder = tesk->ToolFolder;
    }
    return tesk;
}

TToolLog *TTesk::Log() const
{
    return host_ ? host_->Log : nullptr;
}

QString &TTesk::ToolMissingSaid()
{
    return host_ ? host_->ToolMissingSaid : toolMissingSaid_;
}

void TTesk::ReportError(const QString &text) const
{
    TToolLog *log = Log();
    if (!LastRun || !log) {
        Dialogs::Error(text);
        return;
    }
    // The tool's own words stand in the log; the box offers to show them.
    if (Dialogs::ShowDetails(Dialogs::Kind::Error, text, DetailsCaption()) == Dialogs::Answer::Details)
        log->RequestShow(LastRun);
}

bool TTesk::Run(const QByteArray &arguments)
{
    // A handler reached while a run takes up events must not start a second tool whose
    // output would go to the first one's windows; it gets a tool that did not start.
    if (ToolRun::InProgress()) {
        qWarning("garvo_gui: a tool run was asked for while another one is in progress");
        return false;
    }
    int status = -1;
    Stopped = false;
    const QByteArray program = ToolFolder + ToolPath::FileName().toLocal8Bit();
    if (!ToolFolder.isEmpty() && ToolMissing(program, Sentence, ToolMissingSaid())) {
        LastStatus = -1;
        return false;
    }
    TToolLog *log = Log();
    const quint64 run = log ? log->Begin(program, arguments, ToolFolder) : 0;
    // Without the program's folder the path would name a tool in whatever folder is
    // current; start nothing instead and report it like a tool that cannot start.
    TOutputTail tail;
    if (!ToolFolder.isEmpty()) {
        OutputLog = log;
        runTail = &tail;
        const auto unset = qScopeGuard([] {
            OutputLog = nullptr;
            runTail = nullptr;
        });
        // A run that announces its output to nobody kept the user's input out until the
        // tool ended; it still does, while windows go on repainting.
        status = ToolRun::Execute(program, arguments, ToolFolder, CollectWithTail,
                                  OutputWindow != nullptr, &Stopped);
    }
    LastStatus = status;
    // A tool the stop ended was interrupted, as one that tells it itself says.
    const bool interrupted = Stopped && EndedByTheStop(status);
    QString message = ExitStatusMessage(interrupted ? 109 : status, Target, Subject, Lan);
    const bool unknown = status != 0 && message == QLatin1String("Unknown Error");
    // "Unknown Error" alone hides whether the tool ran at all.
    if (const QString cause = ExitStatusCause(status, ToolProgram(ToolFolder));
        !cause.isEmpty() && !interrupted)
        message += QLatin1Char('\r') + cause;
    // Nor does it say what went wrong; the tool's own last words may ("write error: No
    // space left on device"). The log keeps them in the output already.
    QString shown = message;
    if (const QString words = unknown ? LastToolWords(tail.Bytes()) : QString(); !words.isEmpty())
        shown += QLatin1Char('\r') + words;
    // A stop is the user's doing, which the log says beside the status.
    QString logged = message;
    if (Stopped)
        logged = CommonMessage(QStringLiteral("LOGSTOPPED"), QStringLiteral("stopped by the user"))
            + (message.isEmpty() ? QString() : QLatin1Char('\r') + message);
    if (log)
        log->End(run, status, logged);
    LastRun = run;
    if (!message.isEmpty() && ReportErrors && !Stopped)
        ReportError(RunErrorText(Sentence, shown));
    return status >= 0;
}
