#include "u_queuefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/plainfile.h"
#include "client/u_commands.h"
#include "client/u_tesk.h"
#include "client/u_toolpath.h"
#include "client/u_visibleoutput.h"

namespace QueueFile {

namespace {

const QByteArray Header = "GARVO_GUI_QUEUE 1";

bool Escaped(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '%';
}

QByteArray EncodeValue(const QByteArray &value)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(value.size());
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (Escaped(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool DecodeValue(const QByteArray &text, QByteArray &value)
{
    value.clear();
    value.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch != '%') {
            // A raw control character was never written by us.
            if (Escaped(static_cast<unsigned char>(ch)))
                return false;
            value += ch;
            continue;
        }
        const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        value += char(high * 16 + low);
        i += 2;
    }
    return true;
}

// Reads the lines one by one; a line that an editor ended with CR LF reads the same.
class TLines {
public:
    explicit TLines(const QByteArray &text) : lines_(text.split('\n'))
    {
        // The final line end leaves one empty piece behind; a file without it is cut.
        complete_ = !lines_.isEmpty() && lines_.last().isEmpty();
        if (complete_)
            lines_.removeLast();
        for (QByteArray &line : lines_) {
            if (line.endsWith('\r'))
                line.chop(1);
        }
    }
    bool Complete() const { return complete_; }
    bool AtEnd() const { return next_ >= lines_.size(); }
    int Number() const { return int(next_); }
    // The value after "key " on the next line; false when the line is another.
    bool Take(const QByteArray &key, QByteArray &value)
    {
        if (AtEnd())
            return false;
        const QByteArray &line = lines_[next_];
        if (!line.startsWith(key + ' ') && line != key)
            return false;
        value = line.mid(key.size() + 1);
        ++next_;
        return true;
    }

private:
    QList<QByteArray> lines_;
    qsizetype next_ = 0;
    bool complete_ = false;
};

bool TakeNumber(TLines &lines, const QByteArray &key, int &number)
{
    QByteArray value;
    if (!lines.Take(key, value) || value.isEmpty() || value.size() > 3)
        return false;
    bool ok = false;
    number = value.toInt(&ok);
    return ok && value == QByteArray::number(number);
}

bool TakeField(TLines &lines, const QByteArray &key, QByteArray &field)
{
    QByteArray raw;
    return lines.Take(key, raw) && DecodeValue(raw, field);
}

// What goes to the tool never holds a line end or a zero byte: the command line would be
// cut there or carry a broken argument. Only a file changed by other hands has one.
bool FitsACommandLine(const TTesk_Job &job)
{
    for (const QByteArray *field :
         {&job.ExecuteString, &job.Target, &job.StartupId, &job.ImageName, &job.Source}) {
        if (field->contains('\0') || field->contains('\r') || field->contains('\n'))
            return false;
    }
    return true;
}

bool Fail(QString *reason, const QString &why, const TLines &lines)
{
    if (reason)
        *reason = QStringLiteral("%1 (line %2)").arg(why).arg(lines.Number() + 1);
    return false;
}

} // namespace

QString Path()
{
    return Paths::SettingsFolder() + QStringLiteral("garvo_gui.queue");
}

QByteArray Encode(const QList<TTesk_Job> &jobs)
{
    QByteArray text = Header + '\n';
    text += "JOBS " + QByteArray::number(jobs.size()) + '\n';
    int k = 0;
    for (const TTesk_Job &job : jobs) {
        text += "JOB " + QByteArray::number(++k) + '\n';
        text += "ExecuteString " + EncodeValue(job.ExecuteString) + '\n';
        text += "Target " + EncodeValue(job.Target) + '\n';
        text += QByteArray("Lan ") + (job.Lan ? '1' : '0') + '\n';
        text += "JobName " + EncodeValue(job.JobName.toUtf8()) + '\n';
        text += "StartupId " + EncodeValue(job.StartupId) + '\n';
        text += "ImageName " + EncodeValue(job.ImageName) + '\n';
        text += "Source " + EncodeValue(job.Source) + '\n';
    }
    text += "END\n";
    return text;
}

bool Decode(const QByteArray &text, QList<TTesk_Job> &jobs, QString *reason)
{
    jobs.clear();
    TLines lines(text);
    QByteArray value;
    if (!lines.Take("GARVO_GUI_QUEUE", value) || value != "1")
        return Fail(reason, QStringLiteral("not a job queue of this version"), lines);
    int count = 0;
    if (!TakeNumber(lines, "JOBS", count) || count < 0 || count > MaxJobs)
        return Fail(reason, QStringLiteral("no job count"), lines);
    QList<TTesk_Job> read;
    for (int k = 1; k <= count; ++k) {
        int number = 0;
        if (!TakeNumber(lines, "JOB", number) || number != k)
            return Fail(reason, QStringLiteral("job %1 is missing").arg(k), lines);
        TTesk_Job job;
        QByteArray lan;
        QByteArray name;
        if (!TakeField(lines, "ExecuteString", job.ExecuteString)
            || !TakeField(lines, "Target", job.Target)
            || !lines.Take("Lan", lan) || (lan != "0" && lan != "1")
            || !TakeField(lines, "JobName", name)
            || !TakeField(lines, "StartupId", job.StartupId)
            || !TakeField(lines, "ImageName", job.ImageName)
            || !TakeField(lines, "Source", job.Source))
            return Fail(reason, QStringLiteral("job %1 is damaged").arg(k), lines);
        job.Lan = lan == "1";
        job.JobName = QString::fromUtf8(name);
        if (!FitsACommandLine(job))
            return Fail(reason, QStringLiteral("job %1 holds a line end or a zero byte").arg(k),
                        lines);
        read.append(job);
    }
    if (!lines.Take("END", value) || !value.isEmpty() || !lines.AtEnd())
        return Fail(reason, QStringLiteral("the file does not end after the jobs"), lines);
    if (!lines.Complete())
        return Fail(reason, QStringLiteral("the file is cut"), lines);
    jobs = read;
    return true;
}

QList<TTesk_Job> PendingJobs(const TJobHost &host)
{
    QList<TTesk_Job> jobs;
    const int count = std::clamp(host.JobCount, 0, MaxJobs);
    for (int k = std::clamp(host.FinishedInRun, 0, count) + 1; k <= count; ++k)
        jobs.append(host.Jobs[size_t(k)]);
    return jobs;
}

bool Save(const TJobHost &host, QString *why)
{
    const QString path = Path();
    const QList<TTesk_Job> jobs = PendingJobs(host);
    QFile file(path);
    if (jobs.isEmpty()) {
        if ((!file.exists() && !QFileInfo(path).isSymLink()) || file.remove())
            return true;
        if (why)
            *why = file.errorString();
        return false;
    }
    if (!Paths::MakeSettingsFolder()) {
        if (why)
            *why = QStringLiteral("Its folder could not be created.");
        return false;
    }
    return PlainFile::Replace(path, Encode(jobs), why);
}

} // namespace QueueFile

namespace {

QString NativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Moves a file that cannot be read out of the way; an older one of that name goes.
QString SetAside(const QString &path)
{
    const QString bad = path + QStringLiteral(".bad");
    QFile::remove(bad);
    if (!QFile::rename(path, bad))
        QFile::remove(path);
    return bad;
}

} // namespace

TQueueKeeper::TQueueKeeper(TJobHost &host) : host_(host)
{
    host_.OnJobsChanged = [this] {
        if (armed_)
            Save();
    };
}

TQueueKeeper::~TQueueKeeper()
{
    host_.OnJobsChanged = nullptr;
}

bool TQueueKeeper::Save()
{
    QString why;
    const bool saved = QueueFile::Save(host_, &why);
    if (!saved && !failed_) {
        Dialogs::Warning(FillPlaceholders(
            CommonMessage(QStringLiteral("QUEUENOTSAVED"),
                          QStringLiteral("The job queue could not be saved:#LF#%s#LF#%s")),
            {NativePath(QueueFile::Path()), why}));
    }
    failed_ = !saved;
    return saved;
}

void TQueueKeeper::Restore()
{
    if (armed_)
        return;
    const QString path = QueueFile::Path();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        armed_ = true;
        return;
    }
    QList<TTesk_Job> jobs;
    QFile file(path);
    // A queue holds at most 99 short jobs; anything far larger is no queue of ours.
    constexpr qint64 Largest = 4 << 20;
    const bool read = info.isFile() && info.size() <= Largest && file.open(QIODevice::ReadOnly)
        && QueueFile::Decode(file.readAll(), jobs);
    file.close();
    if (!read) {
        const QString bad = SetAside(path);
        armed_ = true;
        Dialogs::Warning(FillPlaceholders(
            CommonMessage(QStringLiteral("QUEUEBAD"),
                          QStringLiteral("The saved job queue could not be read. It was set "
                                         "aside as:#LF#%s")),
            {NativePath(bad)}));
        return;
    }
    const int room = MaxJobs - std::clamp(host_.JobCount, 0, MaxJobs);
    if (jobs.size() > room)
        jobs.resize(room);
    bool restore = false;
    if (!jobs.isEmpty()) {
        const QString question = jobs.size() == 1
            ? CommonMessage(QStringLiteral("QUEUERESTOREONE"),
                            QStringLiteral("Restore the job of the last queue?"))
            : FillPlaceholders(CommonMessage(QStringLiteral("QUEUERESTORE"),
                                             QStringLiteral("Restore the %s jobs of the last "
                                                            "queue?")),
                               {QString::number(jobs.size())});
        restore = Dialogs::AskYesNo(question);
    }
    armed_ = true;
    if (!restore) {
        Save();
        return;
    }
    for (const TTesk_Job &job : jobs)
        host_.Jobs[size_t(++host_.JobCount)] = job;
    // The runner starts queued jobs from the tool folder that the last tool object
    // recorded; in a fresh program none has been made yet.
    if (host_.ToolFolder.isEmpty())
        TTesk::Create(QByteArray(), false, nullptr, 0, ToolPath::Folder(), &host_);
    host_.JobsChanged();
}
