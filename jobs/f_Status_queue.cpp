// Where a running queue stands, in a third bar of the status window and in the tray's
// hint: the job's number of all, the bytes done of the jobs of known size, and the time
// left at the rate this run has measured.
#include "f_Status.h"

#include <QLocale>
#include <utility>

#include "platform/trayicon.h"
#include "platform/widgets/progressfill.h"
#include "u_queuecheck.h"

namespace {

// The window's design height; the queue's bar stands below it.
constexpr int DesignHeight = 55;

} // namespace

void TfStatus::ShowQueueBar(bool shown)
{
    p_queue->setVisible(shown);
    setFixedSize(width(), shown ? p_queue->geometry().bottom() + 1 : DesignHeight);
}

void TfStatus::BeginQueueLine(int jobs)
{
    // The sizes as the checks before the start found them: image files, discs as their
    // drives told, images on disks as this session listed them.
    QList<qint64> sizes;
    for (int k = 1; k <= jobs; ++k)
        sizes << JobBytes(ReadJob(Jobs[size_t(k)]));
    queue_.Begin(sizes);
    queueLine_ = true;
    if (tray_)
        trayHint_ = tray_->Hint();
    ShowQueueLine();
}

void TfStatus::QueueJobReached(int k)
{
    queue_.Reach(k);
    ShowQueueLine();
}

void TfStatus::QueueJobStarts(int k)
{
    queue_.StartJob(k);
    ShowQueueLine();
}

void TfStatus::QueueJobEnds(bool copied)
{
    queue_.EndJob(copied);
    ShowQueueLine();
}

void TfStatus::QueueJobSkipped(int k)
{
    queue_.SkipJob(k);
    ShowQueueLine();
}

void TfStatus::QueueJobPercent(int percent)
{
    if (!queueLine_)
        return;
    queue_.Percent(percent);
    ShowQueueLine();
}

void TfStatus::ShowQueueLine()
{
    if (!queueLine_)
        return;
    TQueueParts parts = QueueParts(queue_, LanguageQueueTexts(), QLocale::system());
    const QString line = QueueLine(parts);
    // The time left on a line of its own: the whole line of a long queue would not fit
    // the bar in every language and font.
    const QString timeLeft = std::exchange(parts.TimeLeft, QString());
    p_queue->SetCaption(QueueLine(parts)
                        + (timeLeft.isEmpty() ? QString() : QLatin1Char('\n') + timeLeft));
    const qint64 total = queue_.TotalBytes();
    p_queue->SetValue(total > 0 ? int(queue_.DoneBytes() * 100 / total) : 0);
    if (tray_)
        tray_->SetHint(line);
}

void TfStatus::EndQueueLine()
{
    if (queueLine_ && tray_)
        tray_->SetHint(trayHint_);
    queueLine_ = false;
    p_queue->SetCaption(QString());
    p_queue->SetValue(0);
    ShowQueueBar(false);
}
