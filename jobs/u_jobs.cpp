#include "u_jobs.h"

#include <algorithm>
#include <utility>

TJobHost::TJobHost(QObject *window) : window_(window)
{
}

TJobHost::~TJobHost() = default;

namespace {

// The distinct numbers of ks that name pending jobs, in ascending order.
QList<int> PendingNumbers(const QList<int> &ks, int count)
{
    QList<int> numbers;
    for (const int k : ks) {
        if (k >= 1 && k <= count && !numbers.contains(k))
            numbers.append(k);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

void TJobHost::RemoveJobs(const QList<int> &ks)
{
    const QList<int> numbers = PendingNumbers(ks, JobCount);
    if (numbers.isEmpty())
        return;
    // From the back, so that the numbers still to remove keep naming their jobs.
    for (auto k = numbers.crbegin(); k != numbers.crend(); ++k) {
        for (int i = *k; i < JobCount; ++i)
            Jobs[i] = std::move(Jobs[i + 1]);
        // The vacated slot must not keep a moved-from or swapped-in job.
        Jobs[JobCount] = TTesk_Job{};
        --JobCount;
    }
    JobsChanged();
}

QList<int> TJobHost::MoveJobs(const QList<int> &ks, int step)
{
    QList<int> numbers = PendingNumbers(ks, JobCount);
    if (numbers.isEmpty() || (step != -1 && step != 1))
        return numbers;
    if ((step < 0 && numbers.first() == 1) || (step > 0 && numbers.last() == JobCount))
        return numbers;
    QList<int> moved;
    // The job nearest the end it moves to goes first, so a block moves as one.
    if (step < 0) {
        for (const int k : numbers) {
            std::swap(Jobs[k - 1], Jobs[k]);
            moved.append(k - 1);
        }
    } else {
        for (auto k = numbers.crbegin(); k != numbers.crend(); ++k) {
            std::swap(Jobs[*k], Jobs[*k + 1]);
            moved.prepend(*k + 1);
        }
    }
    JobsChanged();
    return moved;
}
