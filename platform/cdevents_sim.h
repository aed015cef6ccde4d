#pragma once
// The stand-in tool's simulated drives as a source of disc events: each folder
// drives/cdN/ of its world holds drive.conf, whose line "disc=<image path>" names the disc
// in the drive (empty: none). Changes are seen at once through a file watcher and, should
// that miss one, at every poll.
#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "cdevents_state.h"

class CDEvents;

class CDSimDrives {
public:
    CDSimDrives(CDEvents *owner, const QString &world, int pollMs);
    void SetPollInterval(int ms) { timer_.setInterval(ms); }
    // Reads every drive now.
    void Scan();

    // The drives of a world and whether each holds a disc, by the tool's names ("cd0:").
    static QHash<QString, bool> Read(const QString &world);

private:
    CDEvents *const owner_;
    const QString world_;
    const QString drives_;
    QFileSystemWatcher watcher_;
    QTimer timer_;
    CDMediaStates states_;
    QStringList seen_;
};
