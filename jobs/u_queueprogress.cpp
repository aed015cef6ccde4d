/*
 * Counts bytes and running time over the jobs of a queue and turns them into a line with an
 * estimate of the time left. Begin clears everything; then a job goes through Reach, StartJob,
 * Percent and EndJob, or is passed with SkipJob. Two byte counts are kept apart: ended_ is what
 * lies behind the queue, copied_ is what was really copied and, over the measured time, gives the
 * rate. QueueParts reads these figures and QueueLine joins the texts.
 */
#include "u_queueprogress.h"

#include <QLocale>
#include <algorithm>

#include "platform/clock.h"
#include "client/u_commands.h"
#include "client/u_sizes.h"
#include "client/u_visibleoutput.h"

namespace {

// A rate needs this much measured time before it says anything: the first progress
// lines of a run come before the copy has found its pace.
constexpr qint64 LeastMeasuredMs = 2000;
const QString Separator = QStringLiteral(" \u00B7 ");

} // namespace

void TQueueProgress::Begin(const QList<qint64> &sizes)
{
    *this = TQueueProgress();
    sizes_ = sizes;
}

qint64 TQueueProgress::Size(int k) const
{
    return k >= 1 && k <= sizes_.size() ? sizes_[k - 1] : -1;
}

void TQueueProgress::Reach(int k)
{
    // While a job runs, its number stays, as RunningBytes and EndJob look its size up by job_.
    if (!running_)
        job_ = k;
}

void TQueueProgress::StartJob(int k)
{
    job_ = k;
    running_ = true;
    percent_ = 0;
    startedMs_ = Clock::NowMs();
}

void TQueueProgress::Percent(int percent)
{
    if (running_)
        percent_ = std::clamp(percent, 0, 100);
}

qint64 TQueueProgress::RunningBytes() const
{
    const qint64 size = Size(job_);
    // Multiplied before dividing, or whole-number division would lose the fraction: 4,700,000,000
    // bytes at 37 percent give 1,739,000,000.
    return running_ && size > 0 ? size * percent_ / 100 : 0;
}

void TQueueProgress::EndJob(bool copied)
{
    if (!running_)
        return;
    const qint64 size = Size(job_);
    if (size >= 0) {
        // RunningBytes needs running_ and percent_, so both are reset only after this. A job of
        // 1000 bytes that fails at 40 percent adds 1000 to ended_ but 400 to copied_.
        ended_ += size;
        copied_ += copied ? size : RunningBytes();
        measuredMs_ += Clock::NowMs() - startedMs_;
    }
    running_ = false;
    percent_ = 0;
}

void TQueueProgress::SkipJob(int k)
{
    job_ = k;
    running_ = false;
    percent_ = 0;
    ended_ += std::max<qint64>(Size(k), 0);
}

qint64 TQueueProgress::DoneBytes() const
{
    return ended_ + RunningBytes();
}

qint64 TQueueProgress::TotalBytes() const
{
    qint64 total = 0;
    for (const qint64 size : sizes_)
        total += std::max<qint64>(size, 0);
    return total;
}

qint64 TQueueProgress::MeasuredMs() const
{
    // A job of unknown size adds no bytes, so its time would only make the rate look slower.
    const bool sized = running_ && Size(job_) >= 0;
    return measuredMs_ + (sized ? Clock::NowMs() - startedMs_ : 0);
}

qint64 TQueueProgress::SecondsLeft() const
{
    const qint64 copied = copied_ + RunningBytes();
    const qint64 ms = MeasuredMs();
    if (copied <= 0 || ms < LeastMeasuredMs)
        return -1;
    // With 3000 bytes left and 1000 copied in 2000 ms this comes to 6000 ms, told as 6 seconds;
    // 6001 ms would be told as 7.
    const qint64 left = TotalBytes() - DoneBytes();
    // bytes left / (copied / ms), in seconds, rounded up.
    return qint64((double(left) * double(ms) / double(copied) + 999.0) / 1000.0);
}

TQueueTexts LanguageQueueTexts()
{
    TQueueTexts texts;
    texts.Job = CommonMessage(QStringLiteral("S_QUEUEJOB"), texts.Job);
    texts.Part = CommonMessage(QStringLiteral("S_QUEUEPART"), texts.Part);
    texts.Minutes = CommonMessage(QStringLiteral("S_QUEUEMINUTES"), texts.Minutes);
    texts.Hours = CommonMessage(QStringLiteral("S_QUEUEHOURS"), texts.Hours);
    texts.UnderAMinute = CommonMessage(QStringLiteral("S_QUEUEUNDERMINUTE"), texts.UnderAMinute);
    return texts;
}

QString TimeLeftText(qint64 seconds, const TQueueTexts &texts)
{
    if (seconds < 60)
        return texts.UnderAMinute;
    // Rounded to the nearest minute: 89 seconds give 1 and 90 give 2. From 3570 seconds on this is
    // 60, so the hours text takes over with 1 h 0 min.
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return FillPlaceholders(texts.Minutes, {QString::number(minutes)});
    return FillPlaceholders(texts.Hours,
                            {QString::number(minutes / 60), QString::number(minutes % 60)});
}

TQueueParts QueueParts(const TQueueProgress &progress, const TQueueTexts &texts,
                       const QLocale &locale)
{
    TQueueParts parts;
    // Job() is 0 until a job is reached; the line then shows 1.
    parts.Job = FillPlaceholders(
        texts.Job,
        {QString::number(std::max(progress.Job(), 1)), QString::number(progress.Jobs())});
    const qint64 total = progress.TotalBytes();
    if (total > 0) {
        parts.Bytes =
            Sizes::Part(progress.DoneBytes(), total, texts.Part, locale, Sizes::LanguageUnits());
        const qint64 seconds = progress.SecondsLeft();
        if (seconds >= 0 && progress.DoneBytes() < total)
            parts.TimeLeft = TimeLeftText(seconds, texts);
    }
    return parts;
}

QString QueueLine(const TQueueParts &parts)
{
    QStringList told;
    for (const QString *part : {&parts.Job, &parts.Bytes, &parts.TimeLeft}) {
        if (!part->isEmpty())
            told << *part;
    }
    return told.join(Separator);
}

QString QueueLine(const TQueueProgress &progress, const TQueueTexts &texts, const QLocale &locale)
{
    return QueueLine(QueueParts(progress, texts, locale));
}
