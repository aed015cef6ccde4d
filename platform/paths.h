#pragma once
// The program's folder and the paths the system derives from it.
#include <QByteArray>
#include <QString>

namespace Paths {

// The folder that holds the running program, with a trailing separator.
QString ProgramFolder();
// Tests point the program's folder elsewhere; an empty text restores the real one.
void SetProgramFolderOverride(const QString &folder);

// True when the program runs from an installed copy: its folder is <prefix>/lib/garvo_gui/
// with <prefix>/share/garvo_gui/lang/ beside it (cmake --install, the .deb), or it holds
// the mark InstalledMarkName() that the Windows installer leaves there.
bool IsInstalled();
// "garvo_gui.installed"
QString InstalledMarkName();

// Where every file the program writes lives (garvo_gui.ini, the log, the saved queue),
// with a trailing separator. A portable program keeps them in its own folder when it
// may write there, or when that folder already holds a garvo_gui.ini it may write;
// otherwise (an installed program, a read-only folder) they live in UserSettingsFolder().
// The folder may not exist yet: writers call MakeSettingsFolder first.
QString SettingsFolder();
// The demo keeps its settings apart from the user's; an empty text restores the rule.
void SetSettingsFolderOverride(const QString &folder);
// SettingsFolder(), then "garvo_gui.ini".
QString SettingsFile();
// Makes SettingsFolder() when it is missing; false when it cannot be made.
bool MakeSettingsFolder();

// Where the language files are, with a trailing separator: <prefix>/share/garvo_gui/lang/
// when installed, else the program's folder.
QString LanguageFolder();

// The short (8.3) form of a path on Windows; elsewhere the path itself when it exists,
// empty when it does not. A trailing separator is kept.
QByteArray ShortPathName(const QByteArray &path);

// Where the tool keeps its configuration: "%USERPROFILE%\Application Data" on Windows,
// the per-user configuration folder ($XDG_CONFIG_HOME, else $HOME/.config) elsewhere.
// No trailing separator.
QString ProfileFolder();

// The user's own folder for the program's writable files when it may not keep them
// beside itself, with a trailing separator: %APPDATA%\garvo_gui\ on Windows,
// <generic config location>/garvo_gui/ elsewhere.
QString UserSettingsFolder();

// The platform's own path separator as text ("\\" on Windows, "/" elsewhere).
QString Separator();

// The file name of a program of that name: with ".exe" on Windows, as it is elsewhere.
QString ProgramFileName(const QString &name);

} // namespace Paths
