#pragma once
// The questions before jobs join the queue and before the queue starts: a disk that the
// queued images do not fit on, and the same game twice. A disk this session has not
// listed is listed once first, under the hourglass.
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

#include "jobs/u_queuecheck.h"

class TJobHost;
struct TDiskListing;

namespace QueueGuard {

// The latest listing of a disk, or one listing now under the hourglass; null when the
// disk does not answer.
std::shared_ptr<const TDiskListing> Listing(const QByteArray &disk, bool lan, TJobHost *host);

// Whether the queue may start: the queued images fit on every disk they go to, or the
// user said Yes to "Start the queue anyway?".
bool MayStart(TJobHost &host);

// Whether jobs may join the queue: with them the queued images fit, or the user said Yes
// to ask ("Add the job anyway?", "Add them anyway?").
bool MayAdd(TJobHost &host, const QList<TJobEffect> &joining, const QString &ask);

// Whether one install may join: it is no game or name the disk or the queue has
// already, or the user said Yes to the question that says which.
bool MayAddInstall(TJobHost &host, const TJobEffect &install);

} // namespace QueueGuard
