#pragma once
// The settings file "garvo_gui.ini" in the program's folder and the tool's own
// configuration file "garvo.conf".
#include <QList>
#include <QString>

class TIniFile;

namespace Settings {

// Every key stands in this section.
inline constexpr const char *Section = "COMMON";

QString SettingsFile();          // the settings folder, then "garvo_gui.ini"
TIniFile Open();
// The tool's log "garvo_gui.log", beside the settings file.
QString LogFile();

// Keys and their defaults.
QString Ip(const TIniFile &ini);             // "IP", default "192.168.0.10"
QString IsoPathOr(const TIniFile &ini, const QString &def);  // "ISOPATH"
QString Lang(const TIniFile &ini);           // "LANG", default "ENGLISH"
int Release(const TIniFile &ini);            // "RELEASE", default 0
QString ToolConfigPath(const TIniFile &ini); // "TESKCONF", default <profile>/garvo.conf
bool Limit28Bit(const TIniFile &ini);        // "28bit", default true
bool Aspi(const TIniFile &ini);              // "ASPI", default true
bool Toxic(const TIniFile &ini);             // "TOXIC", default true
bool Compress(const TIniFile &ini);          // "COMPRESS", default false

// The language file a language name stands for: language folder, name, ".TESK".
QString LanguagePath(const QString &lang);

// A language the preferences offer: the name "LANG" stores (the file's name less
// ".TESK") and the name the list shows, the file's own from section "LANGUAGE" key
// "NAME", else the stored name. Two files of one shown name show their stored names too.
struct TLanguage {
    QString Lang;
    QString Name;
};
// The language files of the language folder, in the order of their names.
QList<TLanguage> Languages();

// The profile folder and the disc database the tool configuration names.
QString ProfileFolder();         // no trailing separator
QString DiscDatabasePath();      // the profile folder, then "garvo.list"

struct TToolConfig {
    bool Aspi = true;
    QString LastIp;
    bool Limit28Bit = true;
    bool ToxicNaming = true;
    bool Compression = false;
};

// The six lines of "garvo.conf", each ended by CR LF, naming DiscDatabasePath().
// Only the database path has its backslashes doubled; a CR or LF in a value is dropped
// so that no value can add a line of its own.
QByteArray ToolConfigText(const TToolConfig &config);
// The same naming another disc database path.
QByteArray ToolConfigText(const TToolConfig &config, const QString &discDatabase);
// Replaces the whole file atomically; false (and the file as it was) when it cannot be
// written: no such folder, a folder or another non-plain file in its place, a file
// without the right to write, or a full disk.
bool WriteToolConfig(const QString &path, const TToolConfig &config);

} // namespace Settings
