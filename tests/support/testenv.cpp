/*
 * Sets up a temporary program folder for a test and points the process at it through environment
 * variables and the program-folder override. The constructor fills the folder and redirects the
 * process; the destructor takes the redirection back, and the files go with the QTemporaryDir
 * member. These settings belong to the whole process, so two folders alive at once would overwrite
 * each other's.
 */
#include "testenv.h"

#include "client/u_disklistings.h"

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

QString ToolFileName()
{
    return QStringLiteral("garvo") + ProgramExtension;
}

ProgramFolder::ProgramFolder(bool withTool)
{
    QVERIFY2(dir_.isValid(), "no temporary folder");
    const QDir bundle(BundleDir());
    if (withTool) {
        QFile::copy(StandIn(), Path(ToolFileName()));
        QFile(Path(ToolFileName()))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    for (const QString &name : bundle.entryList({QStringLiteral("*.TESK")}, QDir::Files))
        QFile::copy(bundle.filePath(name), Path(name));
    QDir(dir_.path()).mkpath(QStringLiteral("sim"));
    qputenv("GARVO_SIM", Path(QStringLiteral("sim")).toLocal8Bit());
    // Notes the old value before overwriting it. An empty optional marks a variable that did not
    // exist, so the destructor removes it again instead of leaving it set to an empty text.
    const auto set = [this](const char *name, const QString &value) {
        saved_.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                             : std::nullopt});
        qputenv(name, value.toLocal8Bit());
    };
#ifdef Q_OS_WIN
    // A user's own folder is always there on Windows; the profile folder below it not yet.
    QDir(dir_.path()).mkpath(QStringLiteral("home"));
    set("USERPROFILE", QDir::toNativeSeparators(Path(QStringLiteral("home"))));
    set("APPDATA", Profile());
#else
    set("XDG_CONFIG_HOME", Profile());
#endif
    // The trailing slash gives the override the same form that Folder() returns.
    Paths::SetProgramFolderOverride(dir_.path() + QLatin1Char('/'));
    // A new world: what the session listed belongs to the one before.
    DiskListings::ForgetAll();
}

QString ProgramFolder::Profile() const
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(Path(QStringLiteral("home"))) + QStringLiteral("\\Application Data");
#else
    return Path(QStringLiteral("profile"));
#endif
}

ProgramFolder::~ProgramFolder()
{
    Paths::SetProgramFolderOverride(QString());
    qunsetenv("GARVO_SIM");
    for (const auto &[name, value] : saved_) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

} // namespace TestEnv
