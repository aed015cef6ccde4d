#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryFile>

namespace Paths {

namespace {
QString &Override()
{
    static QString folder;
    return folder;
}

// Either kind of slash counts as an ending. An empty text would become "/", so both overrides are
// tested for empty before they come here.
QString WithSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(Separator()))
        return folder;
    return folder + QLatin1Char('/');
}

const QString SettingsName = QStringLiteral("garvo_gui.ini");
// Left beside the program by the Windows installer, and by nothing else.
const QString InstalledMark = QStringLiteral("garvo_gui.installed");

// <prefix>/share/garvo_gui/lang/ for a program folder <prefix>/lib/garvo_gui/, else empty.
QString InstalledLanguageFolder(const QString &programFolder)
{
    // For /usr/lib/garvo_gui/ the names garvo_gui and lib match in turn, and
    // /usr/lib/../share/garvo_gui/lang is cleaned to /usr/share/garvo_gui/lang.
    const QDir folder(programFolder);
    if (folder.dirName() != QLatin1String("garvo_gui"))
        return QString();
    QDir lib(folder);
    if (!lib.cdUp() || lib.dirName() != QLatin1String("lib"))
        return QString();
    const QString lang = QDir::cleanPath(lib.absoluteFilePath(QStringLiteral("../share/garvo_gui/lang")));
    return QFileInfo(lang).isDir() ? WithSeparator(lang) : QString();
}

// Installed: the layout of cmake --install and the .deb, or the installer's mark. A write
// test cannot tell: a program run elevated (and any under Wine) may write Program Files.
bool Installed(const QString &programFolder)
{
    return !InstalledLanguageFolder(programFolder).isEmpty()
        || QFileInfo(programFolder + InstalledMark).isFile();
}

// Asks the file system itself: permission bits say nothing about a read-only mount, and
// root may write where the bits forbid it.
bool MayCreateFileIn(const QString &folder)
{
    QTemporaryFile probe(folder + QStringLiteral(".garvo_gui-probe-XXXXXX"));
    return probe.open();
}

bool MayWriteFile(const QString &path)
{
    // Opening for writing would create a missing file, so it must exist first; Append keeps the
    // open from emptying the user's settings.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

// The portable decision probes the disk; it is made once per program folder.
struct PortableCache {
    QMutex lock;
    QString folder;
    bool portable = false;
    bool known = false;
};

PortableCache &Cache()
{
    static PortableCache cache;
    return cache;
}

bool Portable(const QString &programFolder)
{
    PortableCache &cache = Cache();
    QMutexLocker locker(&cache.lock);
    if (!cache.known || cache.folder != programFolder) {
        cache.folder = programFolder;
        cache.portable = !Installed(programFolder)
            && (MayCreateFileIn(programFolder) || MayWriteFile(programFolder + SettingsName));
        cache.known = true;
    }
    return cache.portable;
}
} // namespace

QString ProgramFolder()
{
    if (!Override().isEmpty())
        return WithSeparator(Override());
    // Without an application object there is no program path to ask for.
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath();
    return WithSeparator(folder);
}

void SetProgramFolderOverride(const QString &folder)
{
    Override() = folder;
    // Portable notices a different folder by itself; clearing known also forces a fresh probe when
    // the same folder is set again.
    QMutexLocker locker(&Cache().lock);
    Cache().known = false;
}

bool IsInstalled()
{
    return Installed(ProgramFolder());
}

QString InstalledMarkName()
{
    return InstalledMark;
}

QString &SettingsOverride()
{
    static QString folder;
    return folder;
}

void SetSettingsFolderOverride(const QString &folder)
{
    SettingsOverride() = folder;
}

QString SettingsFolder()
{
    if (!SettingsOverride().isEmpty())
        return WithSeparator(SettingsOverride());
    const QString program = ProgramFolder();
    return Portable(program) ? program : UserSettingsFolder();
}

QString SettingsFile()
{
    return SettingsFolder() + SettingsName;
}

bool MakeSettingsFolder()
{
    return QDir().mkpath(SettingsFolder());
}

QString LanguageFolder()
{
    const QString program = ProgramFolder();
    const QString installed = InstalledLanguageFolder(program);
    return installed.isEmpty() ? program : installed;
}

} // namespace Paths
