#pragma once
// What the tests share: the built bundle, a temporary program folder with the real
// stand-in tool in it, and its simulated console folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <utility>

#include "platform/paths.h"

namespace TestEnv {

// A whole file's bytes; "<unreadable>" when it cannot be read.
inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Replaces the file with these bytes; false when that failed.
inline bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// build/bundle: the program's folder as the build assembles it.
inline QString BundleDir() { return qEnvironmentVariable("GARVO_BUNDLE"); }
inline QString DataDir() { return qEnvironmentVariable("GARVO_TEST_DATA"); }
// The stand-in tool as the bundle ships it; tests copy it into their folder as `garvo`
// (garvo.exe on Windows).
QString StandIn();
// The tool's file in a program folder: garvo, garvo.exe on Windows.
QString ToolFileName();

// A program folder of its own for one test: the bundle's tool and language files copied
// in, the program's folder pointed at it, GARVO_SIM at its sim/ subfolder, and the
// profile folder at a subfolder, not made yet, so that the preferences window never
// writes into the real one: profile/ through XDG_CONFIG_HOME, on Windows
// home\Application Data through USERPROFILE (and APPDATA, as Windows XP had it).
class ProgramFolder {
public:
    explicit ProgramFolder(bool withTool = true);
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;

    QString Folder() const { return dir_.path() + QLatin1Char('/'); }
    QString Path(const QString &name) const { return QDir(dir_.path()).filePath(name); }
    QString Sim() const { return Path(QStringLiteral("sim")); }
    // As the program names it: with backslashes on Windows.
    QString Profile() const;
    // A file in it, named with the platform's separator as the program names it.
    QString ProfileFile(const QString &name) const { return Profile() + Paths::Separator() + name; }

private:
    QTemporaryDir dir_;
    QList<std::pair<const char *, std::optional<QByteArray>>> saved_;   // variables set
};

} // namespace TestEnv
