#pragma once
// The demo world of --demo: the stand-in tool's simulated consoles, disks, drives and
// demo images in a temporary folder of its own, with settings of its own that name the
// stand-in as the tool. Everything goes when the object does.
#include <QString>
#include <QTemporaryDir>

class TDemoWorld {
public:
    TDemoWorld();
    // Makes the world and points the program at it; false with a reason when it could
    // not be made.
    bool Make(QString *error);
    QString Folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};
