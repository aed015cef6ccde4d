#include "u_queueguard.h"

#include <QApplication>
#include <QLocale>

#include "client/u_disklistings.h"
#include "client/u_visibleoutput.h"
#include "platform/dialogs.h"

namespace QueueGuard {

namespace {

// Yes goes on; Enter and Escape take No, which leaves everything as it was.
bool Ask(const QString &text)
{
    return Dialogs::Show(Dialogs::Kind::Question, text, Dialogs::Buttons::YesNo,
                         Dialogs::Answer::No)
        == Dialogs::Answer::Yes;
}

// The disks the jobs do not fit on. Disks no image of known size goes to are not
// listed: there is nothing to compare.
QList<TShortfall> Shortfalls(TJobHost &host, const QList<TJobEffect> &jobs)
{
    QList<TShortfall> shortfalls;
    for (const TDiskNeed &need : DiskNeeds(jobs)) {
        if (need.Bytes == 0)
            continue;
        const auto listing = Listing(need.Disk, need.Lan, &host);
        if (listing && need.Bytes > listing->FreeBytes())
            shortfalls.append({need.Disk, need.Bytes, listing->FreeBytes(), need.Unknown});
    }
    return shortfalls;
}

// A copy is sized by the listing of the disk it reads.
void ListCopySources(TJobHost &host, const QList<TJobEffect> &jobs)
{
    for (const TJobEffect &job : jobs) {
        if (job.kind == TJobEffect::Kind::CopyToDisk)
            Listing(job.Source, !job.Source.endsWith(':'), &host);
    }
}

} // namespace

std::shared_ptr<const TDiskListing> Listing(const QByteArray &disk, bool lan, TJobHost *host)
{
    if (auto known = DiskListings::Find(disk))
        return known;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto listing = DiskListings::Latest(disk, lan, host);
    QApplication::restoreOverrideCursor();
    return listing;
}

bool MayStart(TJobHost &host)
{
    const QList<TJobEffect> jobs = ReadJobs(host);
    ListCopySources(host, jobs);
    const QList<TShortfall> shortfalls = Shortfalls(host, jobs);
    if (shortfalls.isEmpty())
        return true;
    return Ask(SpaceQuestion(
        shortfalls,
        CommonMessage(QStringLiteral("QSTARTANYWAY"), QStringLiteral("Start the queue anyway?")),
        QLocale::system()));
}

bool MayAdd(TJobHost &host, const QList<TJobEffect> &joining, const QString &ask)
{
    QList<TJobEffect> jobs = ReadJobs(host);
    jobs += joining;
    const QList<TShortfall> shortfalls = Shortfalls(host, jobs);
    if (shortfalls.isEmpty())
        return true;
    return Ask(SpaceQuestion(shortfalls, ask, QLocale::system()));
}

bool MayAddInstall(TJobHost &host, const TJobEffect &install)
{
    const auto disk = Listing(install.Disk, install.Lan, &host);
    const TDuplicate duplicate = FindDuplicate(install, disk.get(), ReadJobs(host));
    return !duplicate || Ask(DuplicateQuestion(duplicate));
}

} // namespace QueueGuard
