#include "u_demo.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include "platform/widgets/fileedit.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "settings/u_settings.h"

namespace {

// Making the world takes milliseconds; far longer means a stuck tool.
constexpr int MakeTimeoutMs = 60000;

const QString &LockName()
{
    static const QString name = QStringLiteral("garvo_gui-demo.lock");
    return name;
}

QString StandIn()
{
    return Paths::ProgramFolder() + Paths::ProgramFileName(QStringLiteral("garvo-standin"));
}

// What QTemporaryDir makes of "garvo_gui-demo-XXXXXX".
bool NamedAsOurs(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^garvo_gui-demo-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

bool Abandoned(const QFileInfo &world, const QFileInfo &own)
{
    if (!NamedAsOurs(world.fileName()) || world.isSymLink() || world.isJunction() || !world.isDir()
        || world.absoluteFilePath() == own.absoluteFilePath() || world.ownerId() != own.ownerId())
        return false;
    const QString lockPath = world.absoluteFilePath() + QLatin1Char('/') + LockName();
    const QFileInfo lockInfo(lockPath);
    return lockInfo.isFile() && !lockInfo.isSymLink() && THeldLock::Abandoned(lockPath);
}

} // namespace

void RemoveAbandonedDemoWorlds(const QString &folder, const QString &own)
{
    const QFileInfo ownInfo(own);
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("garvo_gui-demo-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries)
        if (Abandoned(entry, ownInfo))
            QDir(entry.absoluteFilePath()).removeRecursively();
}

TDemoWorld::TDemoWorld() : dir_(QDir::tempPath() + QStringLiteral("/garvo_gui-demo-XXXXXX")) {}

TDemoWorld::~TDemoWorld()
{
    if (lock_.Held())
        BrowseDialog::SetDefaultFolder(QString());
    // The lock file is let go before the folder goes.
    lock_.Release();
}

QString TDemoWorld::ImageFolder() const { return dir_.filePath(QStringLiteral("sim/demo")); }

bool TDemoWorld::Make(QString *error)
{
    if (!dir_.isValid()) {
        *error = QStringLiteral("cannot make a temporary folder: ") + dir_.errorString();
        return false;
    }
    // The tool makes the world while the rest is set up: a world without its lock file
    // yet is no one's to remove.
    QProcess maker;
    if (!StartSim(maker, error))
        return false;
    const bool locked = lock_.Take(dir_.filePath(LockName()));
    if (locked)
        RemoveAbandonedDemoWorlds(QDir::tempPath(), dir_.path());
    const bool set = locked && WriteSettings(error);
    if (!FinishSim(maker, error))
        return false;
    if (!locked)
        *error = QStringLiteral("cannot lock ") + dir_.filePath(LockName());
    if (!set)
        return false;
    BrowseDialog::SetDefaultFolder(ImageFolder());
    return true;
}

QString TDemoWorld::SimFolder() const { return dir_.filePath(QStringLiteral("sim")); }

bool TDemoWorld::StartSim(QProcess &maker, QString *error)
{
    const QString standIn = StandIn();
    if (!QFileInfo(standIn).isExecutable()) {
        *error = QStringLiteral("the stand-in tool is missing: ") + standIn;
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GARVO_SIM"), SimFolder());
    maker.setProcessEnvironment(env);
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.setStandardOutputFile(QProcess::nullDevice());
    maker.start(standIn, {QStringLiteral("sim_demo")});
    return true;
}

bool TDemoWorld::FinishSim(QProcess &maker, QString *error)
{
    if (!maker.waitForFinished(MakeTimeoutMs) || maker.exitStatus() != QProcess::NormalExit
        || maker.exitCode() != 0) {
        maker.kill();
        maker.waitForFinished(MakeTimeoutMs);
        *error = QStringLiteral("the demo world could not be made in ") + SimFolder()
                 + (maker.error() == QProcess::FailedToStart
                        ? QStringLiteral(": ") + maker.errorString()
                        : QString());
        return false;
    }
    qputenv("GARVO_SIM", QFile::encodeName(SimFolder()));
    return true;
}

// Settings of the demo's own: the stand-in as the tool, a folder for copies to the PC,
// and the tool's configuration file beside them.
bool TDemoWorld::WriteSettings(QString *error)
{
    const QString settings = dir_.filePath(QStringLiteral("settings"));
    // Copies back to the PC land here: the tool refuses to write inside its own world.
    const QString copies = dir_.filePath(QStringLiteral("pc"));
    for (const QString &folder : {settings, copies}) {
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("cannot make ") + folder;
            return false;
        }
    }
    TIniFile ini(settings + QStringLiteral("/garvo_gui.ini"));
    // One write: each separate one would wait for the disk. The paths as the system
    // writes them, since the preferences show them as they are.
    Settings::TStore store;
    store.Text(Settings::Key::Tool, QDir::toNativeSeparators(StandIn()));
    store.Text(Settings::Key::IsoPath, QDir::toNativeSeparators(copies + QLatin1Char('/')));
    store.Text(Settings::Key::ToolConfig,
               QDir::toNativeSeparators(settings + QStringLiteral("/garvo.conf")));
    if (!store.Write(ini)) {
        *error = QStringLiteral("cannot write ") + ini.FileName();
        return false;
    }
    Paths::SetSettingsFolderOverride(settings);
    // The tool's configuration and disc database stay out of the user's profile.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("profile"))));
    return true;
}
