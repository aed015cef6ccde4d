#pragma once
// The settings file "garvo_gui.ini" in the program's folder and the tool's own
// configuration file "garvo.conf".
#include <QList>
#include <QPair>
#include <QString>

class TIniFile;

namespace Settings {

// Every key stands in this section.
inline constexpr const char *Section = "COMMON";

// The keys of the settings file, each with how it is stored and its default. Integers
// are stored in decimal, flags as "1" and "0"; reading a flag, any integer but 0 counts
// as true.
enum class TSettingType { Text, Integer, Flag };
struct TSetting {
    const char *Name;
    TSettingType Type;
    // As the file would hold it; null where the reader gives the default, since it
    // depends on the window or the machine.
    const char *Default;
};

namespace Key {
inline constexpr TSetting Ip{"IP", TSettingType::Text, "192.168.0.10"};
inline constexpr TSetting IsoPath{"ISOPATH", TSettingType::Text, nullptr};
inline constexpr TSetting Lang{"LANG", TSettingType::Text, "ENGLISH"};
inline constexpr TSetting Release{"RELEASE", TSettingType::Integer, "0"};
// Read, never written by the preferences: a path typed there serves one save.
inline constexpr TSetting ToolConfig{"TESKCONF", TSettingType::Text, nullptr};
inline constexpr TSetting Limit28Bit{"28bit", TSettingType::Flag, "1"};
inline constexpr TSetting Aspi{"ASPI", TSettingType::Flag, "1"};
inline constexpr TSetting Toxic{"TOXIC", TSettingType::Flag, "1"};
inline constexpr TSetting Compress{"COMPRESS", TSettingType::Flag, "0"};
// The tool's full path; empty: looked for beside the program.
inline constexpr TSetting Tool{"TOOL", TSettingType::Text, ""};
// The disk whose list was read last, by its Target.
inline constexpr TSetting Listed{"LISTED", TSettingType::Text, ""};
} // namespace Key

// The default address, as the windows show it before they read the file.
QString DefaultIp();

// A key read with the table's default, or with the caller's where the table has none.
QString ReadText(const TIniFile &ini, const TSetting &key, const QString &def = QString());
int ReadInteger(const TIniFile &ini, const TSetting &key);
bool ReadFlag(const TIniFile &ini, const TSetting &key);

// Values to store, in the order they are set, all in one replacement of the file: a
// program ended during the save leaves the old settings or the new, never a mix.
class TStore {
public:
    void Text(const TSetting &key, const QString &value);
    void Integer(const TSetting &key, int value);
    void Flag(const TSetting &key, bool value);
    // False when the file could not be written; it is then as it was.
    bool Write(TIniFile &ini) const;

private:
    QList<QPair<QString, QString>> pairs_;
};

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
// without the right to write, or a full disk. Why in why (the system's words), when given.
bool WriteToolConfig(const QString &path, const TToolConfig &config, QString *why = nullptr);

} // namespace Settings
