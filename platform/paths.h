#pragma once
// The program's folder and the paths the system derives from it.
#include <QByteArray>
#include <QString>

namespace Paths {

// The folder that holds the running program, with a trailing separator.
QString ProgramFolder();
// Tests point the program's folder elsewhere; an empty text restores the real one.
void SetProgramFolderOverride(const QString &folder);

// The short (8.3) form of a path on Windows; elsewhere the path itself when it exists,
// empty when it does not. A trailing separator is kept.
QByteArray ShortPathName(const QByteArray &path);

// Where the tool keeps its configuration: "%USERPROFILE%\Application Data" on Windows,
// the per-user configuration folder ($XDG_CONFIG_HOME, else $HOME/.config) elsewhere.
// No trailing separator.
QString ProfileFolder();

// The platform's own path separator as text ("\\" on Windows, "/" elsewhere).
QString Separator();

} // namespace Paths
