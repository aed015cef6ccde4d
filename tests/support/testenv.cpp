#include "testenv.h"

namespace TestEnv {

namespace {
// Windows finds programs by their extension.
#ifdef Q_OS_WIN
const QString ProgramExtension = QStringLiteral(".exe");
#else
const QString ProgramExtension;
#endif
} // namespace

QString StandIn()
{
    return BundleDir() + QStringLiteral("/garvo-standin") + ProgramExtension;
}

ProgramFolder::ProgramFolder(bool withTool)
{
    QVERIFY2(dir_.isValid(), "no temporary folder");
    const QDir bundle(BundleDir());
    if (withTool) {
        QFile::copy(StandIn(), Path(QStringLiteral("garvo") + ProgramExtension));
        QFile(Path(QStringLiteral("garvo") + ProgramExtension))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    for (const QString &name : bundle.entryList({QStringLiteral("*.TESK")}, QDir::Files))
        QFile::copy(bundle.filePath(name), Path(name));
    QDir(dir_.path()).mkpath(QStringLiteral("sim"));
    qputenv("GARVO_SIM", Path(QStringLiteral("sim")).toLocal8Bit());
    hadProfile_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    savedProfile_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", Profile().toLocal8Bit());
    Paths::SetProgramFolderOverride(dir_.path() + QLatin1Char('/'));
}

ProgramFolder::~ProgramFolder()
{
    Paths::SetProgramFolderOverride(QString());
    qunsetenv("GARVO_SIM");
    if (hadProfile_)
        qputenv("XDG_CONFIG_HOME", savedProfile_);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

} // namespace TestEnv
