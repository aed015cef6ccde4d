#include "simworld.h"

#include <QDebug>

namespace SimWorld {

namespace {
// A stuck tool fails its test instead of hanging the suite. Generous: a Wine server
// shared by a whole suite run in parallel has made a tool run of a second take a minute.
constexpr int kPatienceMs = 120000;
} // namespace

bool RunTool(QProcess &tool, const TestEnv::ProgramFolder &folder, const QStringList &arguments)
{
    tool.setWorkingDirectory(folder.Folder());
    tool.start(folder.Path(QStringLiteral("garvo")), arguments);
    // False covers a tool that could not be started as well as one still running after the 120000
    // ms.
    return tool.waitForFinished(kPatienceMs);
}

int ToolStatus(const TestEnv::ProgramFolder &folder, const QStringList &arguments)
{
    QProcess tool;
    // The exit code means nothing after a crash, so the way the process ended is checked first.
    if (!RunTool(tool, folder, arguments) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    return tool.exitCode();
}

QByteArray Tool(const TestEnv::ProgramFolder &folder, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // The result is dropped on purpose: a run that failed still returns whatever it printed, which
    // is empty if it never started.
    RunTool(tool, folder, arguments);
    return tool.readAll();
}

bool ToolOk(const TestEnv::ProgramFolder &folder, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    const bool ok = RunTool(tool, folder, arguments) && tool.exitStatus() == QProcess::NormalExit
        && tool.exitCode() == 0;
    if (!ok)
        qWarning() << "garvo" << arguments << "failed:" << tool.exitCode() << tool.readAll();
    return ok;
}

bool MakeImageFile(const QString &path, const QString &startupId, const QString &title,
                   const QStringList &options)
{
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(TestEnv::StandIn(), QStringList{QStringLiteral("sim_image"), path, startupId, title} + options);
    const bool ok = make.waitForFinished(kPatienceMs) && make.exitStatus() == QProcess::NormalExit
        && make.exitCode() == 0;
    if (!ok)
        qWarning() << "sim_image" << path << "failed:" << make.exitCode() << make.readAll();
    return ok;
}

QString MakeImage(const TestEnv::ProgramFolder &folder, const QString &file,
                  const QString &startupId, const QString &title, const QStringList &options)
{
    const QString out = folder.Path(file);
    return MakeImageFile(out, startupId, title, options) ? out : QString();
}

TBuilder &TBuilder::Step(const QStringList &arguments)
{
    // Once failure_ is set the tool is not run again, so a later step can't overwrite the first
    // failure.
    if (failure_.isEmpty() && !ToolOk(folder_, arguments))
        failure_ = arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed");
    return *this;
}

TBuilder &TBuilder::Console(const QString &address)
{
    return Step({QStringLiteral("sim_console"), address});
}

TBuilder &TBuilder::Disk(const QString &device, const QString &kind, int megabytes)
{
    return Step({QStringLiteral("sim_disk"), device, kind, QString::number(megabytes)});
}

TBuilder &TBuilder::Drive(const QString &drive)
{
    return Step({QStringLiteral("sim_drive"), drive});
}

TBuilder &TBuilder::Disc(const QString &drive, const QString &file, const QString &startupId,
                         const QString &title)
{
    // The image is made outside Step, so the check for an earlier failure has to be repeated here,
    // or a broken chain would still write a file.
    if (!failure_.isEmpty())
        return *this;
    const QString image = MakeImage(folder_, file, startupId, title);
    if (image.isEmpty()) {
        failure_ = QStringLiteral("sim_image ") + file + QStringLiteral(" failed");
        return *this;
    }
    return Step({QStringLiteral("sim_insert"), drive, image});
}

} // namespace SimWorld
