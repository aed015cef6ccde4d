// The command operations of the tool object: argument strings, jobs started at once and
// jobs added to the pending list.
#include "u_commands.h"

#include "u_tesk.h"
#include "u_visibleoutput.h"

#include <algorithm>
#include <functional>

#include "platform/dialogs.h"
#include "platform/messages.h"
#include "jobs/u_jobs.h"

QByteArray QuoteArgument(const QByteArray &text)
{
    // The splitting on the other side reads 2n backslashes before a quote as n and the
    // quote as a delimiter, 2n+1 as n and a literal quote; other backslashes are literal.
    QByteArray quoted;
    quoted.reserve(text.size() + 2);
    quoted.append('"');
    qsizetype backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(QByteArray(backslashes * 2 + 1, '\\'));
        } else {
            quoted.append(QByteArray(backslashes, '\\'));
        }
        backslashes = 0;
        quoted.append(c);
    }
    quoted.append(QByteArray(backslashes * 2, '\\'));  // before the closing quote
    quoted.append('"');
    return quoted;
}

bool ToolTakesText(const QString &text)
{
    return QString::fromLocal8Bit(text.toLocal8Bit()) == text;
}

namespace {

bool IsControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

} // namespace

bool HoldsControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), IsControl);
}

QString VisibleText(QString text)
{
    std::replace_if(text.begin(), text.end(), IsControl, QLatin1Char('?'));
    return text;
}

QString ControlCharacterText(const QString &fieldCaption)
{
    // The caption as the field's label shows it, without its colon.
    QString field = fieldCaption.trimmed();
    while (field.endsWith(QLatin1Char(':')))
        field.chop(1);
    return FillPlaceholders(
        CommonMessage(QStringLiteral("CONTROLCHARS"),
                      QStringLiteral("The field \"%s\" holds a line break or another control "
                                     "character, which cannot be handed to the console tool. "
                                     "Please remove it (a file or folder whose name holds "
                                     "one must be renamed).")),
        {field.trimmed()});
}

QByteArray SourceSubject(const QByteArray &source)
{
    if (source.size() < 2 || !source.startsWith('"') || !source.endsWith('"'))
        return source;  // a drive name
    // Undoes QuoteArgument: n backslashes before a quote were doubled and one added.
    const QByteArray inner = source.mid(1, source.size() - 2);
    QByteArray text;
    qsizetype backslashes = 0;
    for (const char c : inner) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(QByteArray(c == '"' ? backslashes / 2 : backslashes, '\\'));
        backslashes = 0;
        text.append(c);
    }
    text.append(QByteArray(backslashes / 2, '\\'));
    return text;
}

QString FillPlaceholders(const QString &text, const QStringList &values)
{
    QString filled;
    filled.reserve(text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] == QLatin1Char('s')) {
            if (next < values.size())
                filled += values[next++];
            ++i;
            continue;
        }
        filled += text[i];
    }
    return filled;
}

namespace {

QByteArray FlagText(uint32_t flags)
{
    QByteArray text;
    for (int bit = 0; bit < 8; ++bit) {
        if (flags & (1u << bit)) {
            text += '+';
            text += char('1' + bit);
        }
    }
    return text;
}

QString QueueFullText()
{
    return CommonMessage(QStringLiteral("QUEUEFULL"),
                         QStringLiteral("The job queue is full: %1 jobs are waiting.").arg(MaxJobs));
}

void StartAtOnce(TJobHost *host, const QByteArray &arguments,
                 const QByteArray &subject = QByteArray())
{
    if (!host)
        return;
    host->ImmediateJob = arguments;
    host->ImmediateSubject = subject;
    Msg::PostMessage(host->HostWindow(), Msg::WM_STARTJOB);
}

// The next free slot after the count has been raised, or null when the job is refused.
TTesk_Job *NextSlot(TJobHost *host)
{
    // Refused before anything is written: slot MaxJobs + 1 does not exist.
    if (!host || !CheckJobRoom(host))
        return nullptr;
    ++host->JobCount;
    return &host->Jobs[size_t(host->JobCount)];
}

void AnnounceJob(const TJobHost &host)
{
    if (!JobNotices)
        return;
    JobNotices->Notify(1, QStringLiteral("Job Status"), JobAddedText(*JobNotices, host.JobCount),
                       5000);
}

// Takes the next slot for a queued job and fills what every job carries.
TTesk_Job *QueueJob(const TTesk &tesk, const QByteArray &arguments, const QByteArray &imageName)
{
    TTesk_Job *job = NextSlot(tesk.Host());
    if (!job)
        return nullptr;
    job->ExecuteString = arguments;
    job->Target = tesk.Target;
    job->Lan = tesk.Lan;
    job->ImageName = imageName;
    return job;
}

// Starts the command at once, or queues it and lets fill set what only this kind of job
// carries before the job is announced.
void StartOrQueue(const TTesk &tesk, const QByteArray &arguments, const QByteArray &imageName,
                  bool queue, const std::function<void(TTesk_Job &)> &fill,
                  const QByteArray &subject = QByteArray())
{
    if (!queue) {
        StartAtOnce(tesk.Host(), arguments, subject);
        return;
    }
    TTesk_Job *job = QueueJob(tesk, arguments, imageName);
    if (!job)
        return;
    fill(*job);
    tesk.Host()->JobsChanged();
    AnnounceJob(*tesk.Host());
}

} // namespace

QString JobAddedText(const TVisibleOutput &texts, int count)
{
    return FillPlaceholders(texts.MessageText(JOBADDED), {QString::number(count)});
}

QString StatusLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString QueueWaitsText()
{
    return StatusLine(CommonMessage(
        QStringLiteral("JOBSWAITING"),
        QStringLiteral("Jobs are waiting in the queue: add this one to the queue, or start the queue")));
}

bool CheckJobRoom(const TJobHost *host)
{
    if (!host)
        return false;
    if (host->CanAddJob())
        return true;
    Dialogs::Warning(QueueFullText());
    return false;
}

void TTesk::InjectDisc(uint8_t discKind, const QByteArray &source, const QByteArray &imageName,
                       const QByteArray &startupId, uint32_t flags, bool queue)
{
    const QByteArray arguments = QByteArray(discKind == 1 ? "inject_dvd" : "inject_cd") + ' ' +
                                 Target + ' ' + QuoteArgument(imageName) + ' ' + source + ' ' +
                                 startupId + ' ' + FlagText(flags);
    StartOrQueue(*this, arguments, imageName, queue, [&](TTesk_Job &job) {
        // Only a drive has a disc to check; a quoted image path never starts with "cd".
        job.StartupId = source.startsWith("cd") ? startupId : QByteArray();
        job.Source = source;
    }, SourceSubject(source));
}

void TTesk::Extract(const QByteArray &imageName, const QByteArray &file, bool queue)
{
    const QByteArray arguments =
        "extract " + Target + ' ' + QuoteArgument(imageName) + ' ' + QuoteArgument(file);
    StartOrQueue(*this, arguments, imageName, queue,
                 [](TTesk_Job &job) { job.StartupId.clear(); });
}

void TTesk::DumpDisc(const QByteArray &source, const QByteArray &file)
{
    StartAtOnce(Host(), "dump " + source + ' ' + QuoteArgument(file), source);
}

bool TTesk::DeleteImage(const QByteArray &imageName)
{
    return Run("delete " + Target + ' ' + QuoteArgument(imageName));
}

bool TTesk::InitializeDisk(const QByteArray &device)
{
    return Run("initialize " + device);
}

void TTesk::PowerOff()
{
    // A local disk has no console to switch off.
    if (Lan)
        Run("poweroff " + Target);
}
