#pragma once
// The stand-in tool of a test's program folder, run for set-up and for a look at what it
// holds, and the simulated world the tests stand on, put together step by step.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "testenv.h"

namespace SimWorld {

// Runs the stand-in tool of the program folder in that folder; false when it did not end.
bool RunTool(QProcess &tool, const TestEnv::ProgramFolder &folder, const QStringList &arguments);
// The exit status of one run; -1 when it did not end normally.
int ToolStatus(const TestEnv::ProgramFolder &folder, const QStringList &arguments);
// What one run printed, output and error together.
QByteArray Tool(const TestEnv::ProgramFolder &folder, const QStringList &arguments);
// One run for set-up; false, with what the tool said as a warning, when it failed.
bool ToolOk(const TestEnv::ProgramFolder &folder, const QStringList &arguments);
// A small PS2 game image at path, made by the stand-in's sim_image (options "--dvd",
// "--size-mb" N); false, with what the tool said as a warning, when it failed.
bool MakeImageFile(const QString &path, const QString &startupId, const QString &title,
                   const QStringList &options = {});
// The same in the program folder; the image's path, or empty when it could not be made.
QString MakeImage(const TestEnv::ProgramFolder &folder, const QString &file,
                  const QString &startupId, const QString &title, const QStringList &options = {});

// A world built through the stand-in tool. Each step runs only while every step before
// it went through; Failure names the first that did not.
class TBuilder {
public:
    explicit TBuilder(const TestEnv::ProgramFolder &folder) : folder_(folder) {}

    // A console on the network at that address, its disk of the tool's default size.
    TBuilder &Console(const QString &address);
    // A disk attached to the PC: kind "ps2" (a console disk) or "pc".
    TBuilder &Disk(const QString &device, const QString &kind, int megabytes);
    // An empty disc drive.
    TBuilder &Drive(const QString &drive);
    // A game image made in the program folder and inserted into the drive.
    TBuilder &Disc(const QString &drive, const QString &file, const QString &startupId,
                   const QString &title);

    // Empty when the whole world stands.
    QString Failure() const { return failure_; }

private:
    TBuilder &Step(const QStringList &arguments);
    const TestEnv::ProgramFolder &folder_;
    QString failure_;
};

} // namespace SimWorld
