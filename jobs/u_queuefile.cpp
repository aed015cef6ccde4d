/*
 * Turns the pending jobs into text and back, and ties that file to one host's job list. Saving
 * runs from PendingJobs through Encode to a replacement of the file. Loading runs through Salvage,
 * which keeps each job that is still whole; Decode is its strict form and refuses a damaged file.
 * TQueueKeeper sets itself as the host's change callback, but that callback saves nothing until
 * Restore has set armed_. Restore must therefore be called once at start-up, or the changes the
 * host announces are never written.
 */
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

// The parameter has to be unsigned: where char is signed, bytes from 0x80 up would be negative and
// count as below 0x20. "%" is escaped as well, so that a "%" in the file can only begin an escape.
bool Escaped(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '%';
}

// "50%" with a line feed after it becomes "50%25%0A": the upper four bits give the first digit,
// the lower four the second.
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

// On false, value may hold the part decoded so far and must not be used.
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
        // An escape cut short by the end of the text gives -1 for the missing digit and fails like
        // a wrong one. "%41" gives 4 * 16 + 1 = 65, the letter "A".
        const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        value += char(high * 16 + low);
        i += 2;
    }
    return true;
}

// The lines of the file; a line that an editor ended with CR LF reads the same. A last
// line without its line end is cut and is not taken.
struct TLines {
    // split returns at least one element, even for empty text, so last() is valid. "a\nb\n" ends
    // in an empty element, which is dropped; "a\nb" ends in "b", which sets cut and is dropped
    // too.
    explicit TLines(const QByteArray &text) : lines(text.split('\n'))
    {
        cut = !lines.last().isEmpty();
        lines.removeLast();
        for (QByteArray &line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
        }
    }
    QList<QByteArray> lines;
    bool cut = false;
};

// The value after "key " of a line; false when the line is another.
bool Value(const QByteArray &line, const QByteArray &key, QByteArray &value)
{
    // The blank belongs to the test, or "JOB" would also match "JOBS 2". A key alone counts as an
    // empty value, so a line whose trailing blank was stripped still reads.
    if (!line.startsWith(key + ' ') && line != key)
        return false;
    value = line.mid(key.size() + 1);
    return true;
}

bool Number(const QByteArray &line, const QByteArray &key, int &number)
{
    QByteArray value;
    // Three characters are enough for any valid count. Comparing with the number written back
    // refuses "007" and "+5", but "-5" passes, so callers check the range themselves.
    if (!Value(line, key, value) || value.isEmpty() || value.size() > 3)
        return false;
    bool ok = false;
    number = value.toInt(&ok);
    return ok && value == QByteArray::number(number);
}

// What goes to the tool never holds a line end or a zero byte: the command line would be
// cut there or carry a broken argument. Only a file changed by other hands has one.
bool FitsACommandLine(const TTesk_Job &job)
{
    // Checked after decoding, because an escaped "%0A" looks fine in the file and turns into a
    // line feed only then. JobName is not among the fields, as it is not part of what the tool
    // gets.
    for (const QByteArray *field :
         {&job.ExecuteString, &job.Target, &job.StartupId, &job.ImageName, &job.Source}) {
        if (field->contains('\0') || field->contains('\r') || field->contains('\n'))
            return false;
    }
    return true;
}

// One job's lines after its "JOB k": its seven fields in their order and nothing else.
bool ReadJob(const QList<QByteArray> &lines, TTesk_Job &job)
{
    static const QByteArray keys[] = {"ExecuteString", "Target", "Lan", "JobName",
                                      "StartupId", "ImageName", "Source"};
    if (lines.size() != qsizetype(std::size(keys)))
        return false;
    QByteArray values[std::size(keys)];
    for (size_t i = 0; i < std::size(keys); ++i) {
        QByteArray raw;
        if (!Value(lines[qsizetype(i)], keys[i], raw))
            return false;
        // Lan is compared as it stands, without decoding, so "%31" is not accepted for "1".
        if (keys[i] == "Lan")
            values[i] = raw;
        else if (!DecodeValue(raw, values[i]))
            return false;
    }
    if (values[2] != "0" && values[2] != "1")
        return false;
    job.ExecuteString = values[0];
    job.Target = values[1];
    job.Lan = values[2] == "1";
    job.JobName = QString::fromUtf8(values[3]);
    job.StartupId = values[4];
    job.ImageName = values[5];
    job.Source = values[6];
    return FitsACommandLine(job);
}

// The name a damaged job's lines still give, empty when none.
QString NameOf(const QList<QByteArray> &lines)
{
    for (const QByteArray &line : lines) {
        QByteArray raw;
        QByteArray name;
        if (Value(line, "JobName", raw) && DecodeValue(raw, name))
            return QString::fromUtf8(name);
    }
    return QString();
}

bool Fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

QString Path()
{
    return Paths::SettingsFolder() + QStringLiteral("garvo_gui.queue");
}

// The count at the top and END at the bottom let Salvage notice lost jobs and a cut file. An empty
// list would give "JOBS 0", which Salvage refuses; Save removes the file instead of writing that.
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

// Only a wrong version line or job count makes this fail. Anything else wrong sets Damaged and
// reading goes on, so one bad job does not cost the others. A true result alone does not mean a
// whole file: callers must look at Damaged as well.
bool Salvage(const QByteArray &text, TSalvage &salvage, QString *reason)
{
    salvage = TSalvage{};
    const TLines file(text);
    const QList<QByteArray> &lines = file.lines;
    QByteArray value;
    if (lines.isEmpty() || !Value(lines[0], "GARVO_GUI_QUEUE", value) || value != "1")
        return Fail(reason, QStringLiteral("not a job queue of this version"));
    int count = 0;
    if (lines.size() < 2 || !Number(lines[1], "JOBS", count) || count < 1 || count > MaxJobs)
        return Fail(reason, QStringLiteral("no job count"));
    const auto damaged = [&](const QString &why) {
        // The flag is still false at the first damage only, so later ones do not replace its
        // reason.
        if (!salvage.Damaged && reason)
            *reason = why;
        salvage.Damaged = true;
    };
    if (file.cut)
        damaged(QStringLiteral("the file is cut"));

    // Each "JOB k" line begins a job; the lines up to the next one are its fields.
    struct TBlock {
        int number = 0;
        QList<QByteArray> lines;
    };
    QList<TBlock> blocks;
    bool ended = false;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        int number = 0;
        if (ended) {
            damaged(QStringLiteral("the file does not end after the jobs"));
            break;
        }
        if (line == "END")
            ended = true;
        else if (Number(line, "JOB", number))
            blocks.append(TBlock{number, {}});
        else if (blocks.isEmpty())
            damaged(QStringLiteral("a line stands before the first job (line %1)").arg(i + 1));
        else
            blocks.last().lines.append(line);
    }
    if (!ended)
        damaged(QStringLiteral("the file does not end with END"));
    for (qsizetype b = 0; b < blocks.size(); ++b) {
        const TBlock &block = blocks[b];
        // A wrong number marks the file but does not drop the job: after "JOB 1", a "JOB 3" is
        // reported as out of order and its fields are still read.
        if (block.number != b + 1)
            damaged(QStringLiteral("job %1 is out of order").arg(block.number));
        TTesk_Job job;
        if (salvage.Jobs.size() < MaxJobs && ReadJob(block.lines, job)) {
            salvage.Jobs.append(job);
            continue;
        }
        damaged(QStringLiteral("job %1 is damaged").arg(block.number));
        salvage.LeftOut.append(TLeftOut{block.number, NameOf(block.lines)});
    }
    // With "JOBS 5" and three blocks, jobs 4 and 5 are listed as left out, without names. With
    // more blocks than counted, the loop does not run and the extra jobs stay.
    if (blocks.size() != count)
        damaged(QStringLiteral("%1 jobs counted, %2 found").arg(count).arg(blocks.size()));
    // Jobs the count promises but the file no longer holds.
    for (qsizetype k = blocks.size() + 1; k <= count; ++k)
        salvage.LeftOut.append(TLeftOut{int(k), QString()});
    return true;
}

// jobs is filled only on success and is empty otherwise, even when Salvage found whole jobs.
bool Decode(const QByteArray &text, QList<TTesk_Job> &jobs, QString *reason)
{
    jobs.clear();
    TSalvage salvage;
    if (!Salvage(text, salvage, reason) || salvage.Damaged)
        return false;
    jobs = salvage.Jobs;
    return true;
}

// Jobs already finished in the current run are left out, so a restored queue does not repeat them:
// with JobCount 5 and FinishedInRun 2, jobs 3 to 5 are returned. Both clamps keep the index within
// 1 to MaxJobs.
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
        // exists() follows links and is false for a link whose target is gone, so the link is
        // asked for separately and then removed like a file.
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
    QString bad = path + QStringLiteral(".bad");
    // QFile::rename does not overwrite, so an older file of that name has to go first.
    QFile::remove(bad);
    if (!QFile::rename(path, bad))
        QFile::remove(path);
    return bad;
}

} // namespace

TQueueKeeper::TQueueKeeper(TJobHost &host) : host_(host)
{
    // The callback holds this, so the host must outlive the keeper, and the destructor clears it
    // before the keeper is gone. A host has room for one callback, hence one keeper.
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
    // failed_ remembers the last result: with saves that fail, fail, work and fail, the user is
    // warned at the first and the fourth.
    if (!saved && !failed_) {
        Dialogs::Warning(FillPlaceholders(
            CommonMessage(QStringLiteral("QUEUENOTSAVED"),
                          QStringLiteral("The job queue could not be saved:#LF#%s#LF#%s")),
            {NativePath(QueueFile::Path()), why}));
    }
    failed_ = !saved;
    return saved;
}

namespace {

// The jobs a damaged file lost, one a line after the heading; past 20 the rest counted.
QString LeftOutText(const QList<QueueFile::TLeftOut> &leftOut)
{
    // With 25 lost jobs, 20 are named and the last line counts the other 5.
    constexpr qsizetype Shown = 20;
    if (leftOut.isEmpty())
        return QString();
    QString text = QStringLiteral("\r\r")
        + CommonMessage(QStringLiteral("QUEUELEFTOUT"),
                        QStringLiteral("These jobs could not be read and were left out:"));
    const QString job = CommonMessage(QStringLiteral("QUEUEJOB"), QStringLiteral("Job %s"));
    for (qsizetype i = 0; i < leftOut.size() && i < Shown; ++i) {
        const QueueFile::TLeftOut &lost = leftOut[i];
        text += QLatin1Char('\r') + FillPlaceholders(job, {QString::number(lost.Number)});
        if (!lost.Name.isEmpty())
            text += QStringLiteral(": ") + VisibleText(lost.Name);
    }
    if (leftOut.size() > Shown)
        text += QLatin1Char('\r')
            + FillPlaceholders(CommonMessage(QStringLiteral("DELETEMORE"), QStringLiteral("and %s more")),
                               {QString::number(leftOut.size() - Shown)});
    return text;
}

} // namespace

void TQueueKeeper::Restore()
{
    // A second call does nothing, so the saved jobs cannot be appended twice.
    if (armed_)
        return;
    const QString path = QueueFile::Path();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        armed_ = true;
        return;
    }
    QueueFile::TSalvage salvage;
    QFile file(path);
    // A queue holds at most 99 short jobs; anything far larger is no queue of ours.
    constexpr qint64 Largest = 4 << 20;
    // The tests run from left to right, so a folder or an oversized file is turned down before it
    // is opened.
    const bool read = info.isFile() && info.size() <= Largest && file.open(QIODevice::ReadOnly)
        && QueueFile::Salvage(file.readAll(), salvage);
    // Closed before SetAside, because Windows does not rename a file that is still open here.
    file.close();
    // A damaged file is kept for whoever wants to look into it; the whole jobs in it are
    // offered back all the same.
    if (!read || salvage.Damaged) {
        const QString bad = SetAside(path);
        const QString lost = LeftOutText(salvage.LeftOut);
        if (!read || salvage.Jobs.isEmpty()) {
            // There is nothing to offer back, so saving starts now; the file has already been
            // moved away.
            armed_ = true;
            Dialogs::Warning(FillPlaceholders(
                                 CommonMessage(QStringLiteral("QUEUEBAD"),
                                               QStringLiteral("The saved job queue could not be "
                                                              "read. It was set aside as:#LF#%s")),
                                 {NativePath(bad)})
                             + lost);
            return;
        }
        Dialogs::Warning(
            FillPlaceholders(CommonMessage(QStringLiteral("QUEUEDAMAGED"),
                                           QStringLiteral("The saved job queue was damaged. It "
                                                          "was kept as:#LF#%s")),
                             {NativePath(bad)})
            + lost);
    }
    QList<TTesk_Job> jobs = salvage.Jobs;
    // The list may hold jobs already: with 95 of 99 places taken, only the first 4 saved jobs are
    // offered. With no room left, no question is asked.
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
    // Set only after the answer, so that a change to the list while the question is open does not
    // overwrite the saved queue.
    armed_ = true;
    if (!restore) {
        // Writes the list as it is now; when no job is pending, this removes the file.
        Save();
        return;
    }
    // JobCount goes up before it is used as the index, so an empty list fills Jobs[1] first. The
    // cut to room above keeps it within MaxJobs.
    for (const TTesk_Job &job : jobs)
        host_.Jobs[size_t(++host_.JobCount)] = job;
    // The runner starts queued jobs from the tool folder that the last tool object
    // recorded; in a fresh program none has been made yet.
    if (host_.ToolFolder.isEmpty())
        TTesk::Create(QByteArray(), false, nullptr, 0, ToolPath::Folder(), &host_);
    // Announced once, with all jobs in place and armed_ set, so that a save made from it holds the
    // complete list.
    host_.JobsChanged();
}
