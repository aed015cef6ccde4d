// TTesk: the tool object, one run of the tool, its output and its exit status.
#include "u_functions.h"

#include "dialogs.h"
#include "messages.h"
#include "paths.h"
#include "runpipe.h"
#include "u_jobs.h"
#include "u_toollog.h"

#include <QObject>

#include <climits>

QByteArray ToolOutput;
QObject *OutputWindow = nullptr;
int OutputMessage = 0;

namespace {

#if defined(_WIN32)
const char kToolName[] = "garvo.exe";
#else
const char kToolName[] = "garvo";
#endif

// exec_cli expects its own calling convention; CollectOutput keeps the plain one.
int RUNPIPE_CALL CollectOutputThunk(const char *bytes, int32_t length)
{
    return CollectOutput(bytes, length);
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
    ToolOutput.append(bytes, length);
    TToolLog::Session().Append(bytes, length);
    Msg::SendMessage(OutputWindow, OutputMessage);
    return 0;
}

QString ExitStatusMessage(int status, const QByteArray &target)
{
    const QString t = QString::fromLocal8Bit(target);
    switch (status) {
    case 0: return QString();
    case 2: return QStringLiteral("Out of Memory");
    case 101: return t + QStringLiteral(": not a PlayStation 2 HDD.");
    case 102: return t + QStringLiteral(": not a Tesk partition.");
    case 103: return QStringLiteral("partition not found");
    case 104: return QStringLiteral("Bad device name format.");
    case 105: return QStringLiteral("Unrecognized device");
    case 106: return t + QStringLiteral(": not enough free space.");
    case 107: return t + QStringLiteral(": APA partition is broken; aborting.");
    case 108: return QStringLiteral("Contents are different.");
    case 109: return QStringLiteral("Operation were interrupted");
    case 110: return t + QStringLiteral(": partition with such name already exists.");
    case 111: return t + QStringLiteral(": bad ISOFS.");
    case 112: return QStringLiteral("ISO or CD/DVD is not a Playstation 2 CD-ROM/DVD-ROM.");
    case 113: return QStringLiteral("SYSTEM.CNF is not in the expected format.");
    case 114: return QStringLiteral("Input or output is unsupported.");
    case 115: return QStringLiteral("Operation is not allowed.");
    case 116: return QStringLiteral("Input or output is supported, but invalid.");
    case 117: return QStringLiteral("Server reported error.");
    case 118:
        return QStringLiteral("First input is longer, but until then the contents are the same.");
    case 119:
        return QStringLiteral("Second input is longer, but until then the contents are the same.");
    case 120: return QStringLiteral("File not found.");
    case 121: return QStringLiteral("Broken link (linked file not found).");
    case 122: return QStringLiteral("Unable to limit HDD size to 128GB - data behind 128GB mark.");
    case 123: return QStringLiteral("ASPI error.");
    case 124: return QStringLiteral("Disc database file could not be found.");
    case 125: return QStringLiteral("There is no entry for that game in the disc database.");
    case 126: return QStringLiteral("Game is incompatible, according to disc database.");
    default: return QStringLiteral("Unknown Error");  // 1 and everything unlisted
    }
}

QList<QByteArray> OutputLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    const qsizetype end = [&] {
        const qsizetype zero = text.indexOf('\0');
        return zero < 0 ? text.size() : zero;
    }();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < end) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.append(text.mid(start, i - start));
        ++i;
        if (c == '\r' && i < end && text[i] == '\n')
            ++i;
        start = i;
    }
    if (start < end)
        lines.append(text.mid(start, end - start));
    return lines;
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
                                     int message, const QString &toolFolder)
{
    std::unique_ptr<TTesk> tesk(new TTesk);
    // A folder the 8-bit codec cannot carry has no usable form for the tool.
    const QByteArray folder8 = toolFolder.toLocal8Bit();
    if (QString::fromLocal8Bit(folder8) == toolFolder && !folder8.isEmpty())
        tesk->ToolFolder = Paths::ShortPathName(folder8);
    tesk->Target = target;
    tesk->Lan = lan;

    OutputWindow = window;
    OutputMessage = message;
    ToolOutput.clear();

    if (TJobHost *host = TJobHost::Current()) {
        host->Target = tesk->Target;
        host->Lan = tesk->Lan;
        host->ToolFolder = tesk->ToolFolder;
    }
    return tesk;
}

bool TTesk::Run(const QByteArray &arguments)
{
    int status = -1;
    const QByteArray program = ToolFolder + kToolName;
    TToolLog &log = TToolLog::Session();
    const quint64 run = log.Begin(program, arguments, ToolFolder);
    // Without the program's folder the path would name a tool in whatever folder is
    // current; start nothing instead and report it like a tool that cannot start.
    if (!ToolFolder.isEmpty()) {
        status = exec_cli(program.constData(), arguments.constData(), ToolFolder.constData(),
                          CollectOutputThunk);
    }
    const QString message = ExitStatusMessage(status, Target);
    log.End(run, status, message);
    if (!message.isEmpty()) {
        // The tool's own words stand in the log; the box offers to show them.
        if (Dialogs::ShowDetails(Dialogs::Kind::Error,
                                 QStringLiteral("Garvo Client reports an error:\r\r") + message,
                                 DetailsCaption())
            == Dialogs::Answer::Details)
            log.RequestShow(run);
    }
    return status >= 0;
}
