/*
 * Keeps two process-wide tables in memory: disk listings by target and disc sizes by startup ID.
 * Latest answers from the first table when it can, otherwise reads the disk and looks again.
 * Forgetting disks leaves the disc sizes in place.
 */
#include "u_disklistings.h"

#include <QHash>

#include "u_sizes.h"
#include "u_tesk.h"
#include "u_toolpath.h"

namespace {

struct TSession {
    QHash<QByteArray, std::shared_ptr<const TDiskListing>> disks;
    QHash<QByteArray, qint64> discs;
};

TSession &Session()
{
    static TSession session;
    return session;
}

} // namespace

qint64 TDiskListing::FreeBytes() const
{
    return Sizes::FromGb(Totals.Free);
}

qint64 TDiskListing::UsedBytes() const
{
    return Sizes::FromGb(Totals.Used);
}

namespace DiskListings {

void Record(const QByteArray &target, const TTocList &images, const TDiskTotals &totals)
{
    auto listing = std::make_shared<TDiskListing>();
    listing->Images = images;
    listing->Totals = totals;
    // This replaces the pointer, not the listing behind it, so a caller still holding the older
    // one keeps it unchanged.
    Session().disks.insert(target, std::move(listing));
}

void Forget(const QByteArray &target)
{
    Session().disks.remove(target);
}

void ForgetAll()
{
    Session().disks.clear();
}

std::shared_ptr<const TDiskListing> Find(const QByteArray &target)
{
    return Session().disks.value(target);
}

std::shared_ptr<const TDiskListing> Latest(const QByteArray &target, bool lan, TJobHost *host)
{
    if (auto known = Find(target))
        return known;
    // A disk that does not answer now is not a question for the user: the job says so
    // itself when it runs.
    auto tool = TTesk::Create(target, lan, nullptr, 0, ToolPath::Folder(), host);
    tool->ReportErrors = false;
    TTocReader reader;
    int32_t count = 0;
    TDiskTotals totals;
    // The local count and totals are dropped: the answer is whatever listing the table then holds
    // for target, or null.
    ReadToc(*tool, reader, count, totals);
    return Find(target);
}

void RecordDisc(const QByteArray &startupId, qint64 bytes)
{
    // An unknown size, -1, must not overwrite one learnt earlier.
    if (!startupId.isEmpty() && bytes > 0)
        Session().discs.insert(startupId, bytes);
}

qint64 DiscBytes(const QByteArray &startupId)
{
    return Session().discs.value(startupId, -1);
}

} // namespace DiskListings
