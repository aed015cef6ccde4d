/*
 * Gives the time from a replacement function if one is set, else from a timer started on first
 * use.
 */
#include "u_clock.h"

#include <QElapsedTimer>
#include <utility>

namespace Clock {

namespace {

std::function<qint64()> &Replacement()
{
    static std::function<qint64()> now;
    return now;
}

} // namespace

qint64 NowMs()
{
    if (const auto &now = Replacement())
        return now();
    static QElapsedTimer steady = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return steady.elapsed();
}

Override::Override(std::function<qint64()> now)
    : previous_(std::exchange(Replacement(), std::move(now)))
{
}

// Puts back what construction found, so nested overrides must end in reverse order.
Override::~Override()
{
    Replacement() = std::move(previous_);
}

} // namespace Clock
