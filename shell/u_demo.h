#pragma once
// The demo world of --demo: the stand-in tool's simulated consoles, disks, drives and
// demo images in a temporary folder of its own, with settings of its own that name the
// stand-in as the tool. Everything goes when the object does; a world whose program was
// killed goes at the next --demo.
#include <QString>
#include <QTemporaryDir>

#include "platform/heldlock.h"

class QProcess;

class TDemoWorld {
public:
    TDemoWorld();
    ~TDemoWorld();
    TDemoWorld(const TDemoWorld &) = delete;
    TDemoWorld &operator=(const TDemoWorld &) = delete;

    // Makes the world and points the program at it; false with a reason when it could
    // not be made.
    bool Make(QString *error);
    QString Folder() const { return dir_.path(); }
    // Where the demo's image files lie: the file dialogs start there.
    QString ImageFolder() const;

private:
    QString SimFolder() const;
    bool StartSim(QProcess &maker, QString *error);
    bool FinishSim(QProcess &maker, QString *error);
    bool WriteSettings(QString *error);

    QTemporaryDir dir_;
    // Held while the program runs: it tells a later --demo that this world is in use.
    THeldLock lock_;
};

// Removes the demo worlds in folder that a program which ended without cleaning up left
// behind: only folders named as ours, made by this user, holding our lock file which
// no running program holds; never a link, never anything else. own is never touched.
void RemoveAbandonedDemoWorlds(const QString &folder, const QString &own);
