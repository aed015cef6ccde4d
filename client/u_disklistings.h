#pragma once
// What this session has learnt of the console disks and discs: the latest listing of
// each disk, by its Target, and the sizes that the tool told of the discs it read. The
// checks before a job is queued or the queue starts read them, so that a disk is listed
// once, not once per question. A run of jobs may change any disk: its end forgets them.
#include <QByteArray>
#include <QtGlobal>
#include <memory>

#include "u_listings.h"
#include "u_toclist.h"

class TJobHost;

struct TDiskListing {
    TTocList Images;
    TDiskTotals Totals; // in GB, as the listing gives them
    qint64 FreeBytes() const;
    qint64 UsedBytes() const;
};

namespace DiskListings {

// A listing of target that succeeded; it replaces the one before.
void Record(const QByteArray &target, const TTocList &images, const TDiskTotals &totals);
// The listing of target failed: what was known of it no longer holds.
void Forget(const QByteArray &target);
void ForgetAll();
// The latest listing of target in this session; null when it has not been listed.
std::shared_ptr<const TDiskListing> Find(const QByteArray &target);
// The latest listing, or one listing of the disk now (one "tesk_toc", no error box);
// null when the disk could not be listed.
std::shared_ptr<const TDiskListing> Latest(const QByteArray &target, bool lan, TJobHost *host);

// The size of the disc with this startup ID as the tool told it when it read the disc;
// -1 when it did not tell.
void RecordDisc(const QByteArray &startupId, qint64 bytes);
qint64 DiscBytes(const QByteArray &startupId);

} // namespace DiskListings
