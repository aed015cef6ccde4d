#include "u_demo.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "inifile.h"
#include "paths.h"

namespace {

// Nine small images and their installs take a few seconds; far longer means a stuck tool.
constexpr int MakeTimeoutMs = 120000;

} // namespace

TDemoWorld::TDemoWorld() : dir_(QDir::tempPath() + QStringLiteral("/garvo_gui-demo-XXXXXX")) {}

bool TDemoWorld::Make(QString *error)
{
    if (!dir_.isValid()) {
        *error = QStringLiteral("cannot make a temporary folder: ") + dir_.errorString();
        return false;
    }
    const QString program = Paths::ProgramFolder();
    const QString standIn = program + QStringLiteral("garvo-standin");
    const QString sim = dir_.filePath(QStringLiteral("sim"));
    const QString settings = dir_.filePath(QStringLiteral("settings"));
    // Copies back to the PC land here: the tool refuses to write inside its own world.
    const QString copies = dir_.filePath(QStringLiteral("pc"));
    if (!QFileInfo(standIn).isExecutable()) {
        *error = QStringLiteral("the stand-in tool is missing: ") + standIn;
        return false;
    }

    QProcess maker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GARVO_TOOL"), standIn);
    maker.setProcessEnvironment(env);
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.setStandardOutputFile(QProcess::nullDevice());
    maker.start(program + QStringLiteral("make-demo-sim"), {sim});
    if (!maker.waitForFinished(MakeTimeoutMs) || maker.exitStatus() != QProcess::NormalExit
        || maker.exitCode() != 0) {
        maker.kill();
        *error = QStringLiteral("the demo world could not be made in ") + sim
                 + (maker.error() == QProcess::FailedToStart
                        ? QStringLiteral(": ") + maker.errorString()
                        : QString());
        return false;
    }

    // Settings of the demo's own: the stand-in as the tool, a folder for copies to the PC,
    // and the tool's configuration file beside them.
    for (const QString &folder : {settings, copies}) {
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("cannot make ") + folder;
            return false;
        }
    }
    TIniFile ini(settings + QStringLiteral("/garvo_gui.ini"));
    const QString section = QStringLiteral("COMMON");
    const bool written = ini.WriteString(section, QStringLiteral("TOOL"), standIn)
        && ini.WriteString(section, QStringLiteral("ISOPATH"), copies + QLatin1Char('/'))
        && ini.WriteString(section, QStringLiteral("TESKCONF"), settings + QStringLiteral("/garvo.conf"));
    if (!written) {
        *error = QStringLiteral("cannot write ") + ini.FileName();
        return false;
    }
    Paths::SetSettingsFolderOverride(settings);
    qputenv("GARVO_SIM", QFile::encodeName(sim));
    // The tool's configuration and disc database stay out of the user's profile.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("profile"))));
    return true;
}
