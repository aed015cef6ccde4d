#include "u_jobs.h"

#include <utility>

namespace {
// The hosts that live, newest first, chained through previous_.
TJobHost *newest = nullptr;
} // namespace

TJobHost::TJobHost(QObject *window) : window_(window), previous_(newest)
{
    newest = this;
}

TJobHost::~TJobHost()
{
    // A host may go before a younger one; unlink it wherever it stands.
    if (newest == this) {
        newest = previous_;
        return;
    }
    for (TJobHost *host = newest; host; host = host->previous_) {
        if (host->previous_ == this) {
            host->previous_ = previous_;
            return;
        }
    }
}

TJobHost *TJobHost::Current()
{
    return newest;
}

void TJobHost::RemoveJob(int k)
{
    if (k < 1 || k > JobCount)
        return;
    for (int i = k; i < JobCount; ++i)
        Jobs[i] = std::move(Jobs[i + 1]);
    // The vacated slot must not keep a moved-from or swapped-in job.
    Jobs[JobCount] = TTesk_Job{};
    --JobCount;
}
