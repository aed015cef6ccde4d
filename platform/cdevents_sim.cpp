#include "cdevents_sim.h"

#include "cdevents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A drive.conf is one short line; anything much larger is not one.
constexpr qint64 MaxConfBytes = 64 * 1024;

bool HoldsDisc(const QString &conf)
{
    const QFileInfo info(conf);
    if (!info.isFile() || info.size() > MaxConfBytes)
        return false;
    QFile file(conf);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray line : file.read(MaxConfBytes).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("disc="))
            return line.size() > 5;
    }
    return false;
}

} // namespace

CDSimDrives::CDSimDrives(CDEvents *owner, const QString &world, int pollMs)
    : owner_(owner), world_(world), drives_(QDir(world).filePath(QStringLiteral("drives")))
{
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, owner_, [this] { Scan(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, owner_, [this] { Scan(); });
    QObject::connect(&timer_, &QTimer::timeout, owner_, [this] { Scan(); });
    timer_.setInterval(pollMs);
    timer_.start();
    Scan();
}

QHash<QString, bool> CDSimDrives::Read(const QString &world)
{
    static const QRegularExpression name(QStringLiteral("^cd[0-9]+$"));
    QHash<QString, bool> drives;
    const QDir folder(QDir(world).filePath(QStringLiteral("drives")));
    for (const QString &drive : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString conf = folder.filePath(drive + QStringLiteral("/drive.conf"));
        if (name.match(drive).hasMatch() && QFileInfo(conf).isFile())
            drives.insert(drive + QLatin1Char(':'), HoldsDisc(conf));
    }
    return drives;
}

void CDSimDrives::Scan()
{
    // The tool replaces drive.conf by renaming a new file into place, which ends a watch on
    // the old file: the folders are watched, and the files again after each change. The
    // world itself is watched for a drives folder made after the start.
    QStringList paths{world_, drives_};
    const QDir folder(drives_);
    for (const QString &drive : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        paths << folder.filePath(drive);
        const QString conf = folder.filePath(drive + QStringLiteral("/drive.conf"));
        if (QFileInfo(conf).isFile())
            paths << conf;
    }
    const QStringList watched = watcher_.files() + watcher_.directories();
    QStringList fresh;
    for (const QString &path : std::as_const(paths))
        if (QFileInfo::exists(path) && !watched.contains(path))
            fresh << path;
    if (!fresh.isEmpty())
        watcher_.addPaths(fresh);

    const QHash<QString, bool> drives = Read(world_);
    for (const QString &gone : std::as_const(seen_))
        if (!drives.contains(gone))
            states_.Forget(gone);
    seen_ = drives.keys();
    seen_.sort();
    QList<QPair<QString, CDMediaStates::Change>> changes;
    for (const QString &drive : std::as_const(seen_))
        changes.append({drive, states_.Update(drive, drives.value(drive))});
    // The handlers run the tool and let events through, so a scan may start inside this
    // one; each sees the states already updated and tells only what is new to it.
    for (const auto &[drive, change] : std::as_const(changes)) {
        if (change == CDMediaStates::Change::Arrived)
            owner_->RaiseArrival(drive);
        else if (change == CDMediaStates::Change::Removed)
            owner_->RaiseRemove(drive);
    }
}
