#pragma once
// The time that estimates are measured by: a steady clock in milliseconds, which a test
// replaces so that it moves time forward instead of waiting for it.
#include <QtGlobal>
#include <functional>

namespace Clock {

// Milliseconds of a steady clock; only differences mean anything.
qint64 NowMs();

// While one exists, NowMs() answers what its function gives.
class Override {
public:
    explicit Override(std::function<qint64()> now);
    ~Override();
    Override(const Override &) = delete;
    Override &operator=(const Override &) = delete;

private:
    std::function<qint64()> previous_;
};

} // namespace Clock
