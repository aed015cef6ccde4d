#pragma once
// What each drive last held, so that a watcher reports only real changes: udev sends
// several change events per disc (eject request, media change), and a poll sees the same
// state again and again.
#include <QHash>
#include <QString>

class CDMediaStates {
public:
    enum class Change { None, Arrived, Removed };

    // Records the drive's state. The first state seen for a drive is its starting point
    // and no change.
    Change Update(const QString &drive, bool hasMedia)
    {
        const auto known = media_.constFind(drive);
        const bool first = known == media_.constEnd();
        const bool before = first ? hasMedia : *known;
        media_.insert(drive, hasMedia);
        if (first || before == hasMedia)
            return Change::None;
        return hasMedia ? Change::Arrived : Change::Removed;
    }
    // A drive that went away is forgotten; coming back it starts afresh.
    void Forget(const QString &drive) { media_.remove(drive); }
    void Clear() { media_.clear(); }
    bool Knows(const QString &drive) const { return media_.contains(drive); }

private:
    QHash<QString, bool> media_;
};

#include <functional>

// The polling watcher's reading of the drives: each drive present, by the tool's name,
// and whether it holds a disc. Tests replace the probe; an empty one reads the machine's.
namespace CDPoll {
using Probe = std::function<QHash<QString, bool>()>;
void SetProbe(Probe probe);
QHash<QString, bool> ReadDrives();
} // namespace CDPoll
