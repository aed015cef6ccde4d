/*
 * Reads and saves the program's own settings and writes the separate configuration the tool reads.
 * The named readers take an ini file the caller has opened and go through ReadText, ReadInteger or
 * ReadFlag, which fall back on the default in the key table; a TStore gathers new values until
 * Write hands them over together. The tool's file is built as text in memory and then replaced
 * whole. Languages and LanguagePath must agree on the file suffix, since the name one strips is
 * what the other completes. No setting is cached here.
 */
#include "u_settings.h"

#include <QByteArray>
#include <QDir>
#include <QHash>

#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/plainfile.h"

namespace Settings {

namespace {

// Built during static initialization, so another file's static initializer must not call the
// readers or TStore::Write.
const QString section = QString::fromLatin1(Section);

// The tool reads one "key" = "value" pair per line: a line break inside a value would
// end the line early and let the rest pass for a line of its own.
QString OneLine(QString value)
{
    // The break is dropped without a space in its place: "a", CR, LF, "b" becomes "ab".
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}

QByteArray Line(const char *key, const QString &value)
{
    return QByteArray("\"") + key + "\" = \"" + OneLine(value).toLocal8Bit() + "\"\r\n";
}

QString YesNo(bool yes)
{
    return yes ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

QString SettingsFile()
{
    return Paths::SettingsFile();
}

// Joined without a separator, unlike the paths below the profile folder: the settings folder has
// to bring its own.
QString LogFile()
{
    return Paths::SettingsFolder() + QStringLiteral("garvo_gui.log");
}

TIniFile Open()
{
    return TIniFile(SettingsFile());
}

QString DefaultIp()
{
    return QString::fromLatin1(Key::Ip.Default);
}

// The table's default wins over def, which counts only where the table holds null. An empty
// default such as that of Key::Tool is not null, so def is ignored there too.
QString ReadText(const TIniFile &ini, const TSetting &key, const QString &def)
{
    Q_ASSERT(key.Type == TSettingType::Text);
    return ini.ReadString(section, QLatin1String(key.Name),
                          key.Default ? QString::fromLatin1(key.Default) : def);
}

int ReadInteger(const TIniFile &ini, const TSetting &key)
{
    // Checked in debug builds only; a release build would read a key of the wrong type unnoticed.
    Q_ASSERT(key.Type == TSettingType::Integer);
    return ini.ReadInteger(section, QLatin1String(key.Name), QByteArray(key.Default).toInt());
}

// The default goes through a number as well: "1" gives true, "0" or a null default gives false.
bool ReadFlag(const TIniFile &ini, const TSetting &key)
{
    Q_ASSERT(key.Type == TSettingType::Flag);
    return ini.ReadBool(section, QLatin1String(key.Name), QByteArray(key.Default).toInt() != 0);
}

// Only queues the pair; the file stays untouched until Write.
void TStore::Text(const TSetting &key, const QString &value)
{
    Q_ASSERT(key.Type == TSettingType::Text);
    pairs_.append({QLatin1String(key.Name), value});
}

void TStore::Integer(const TSetting &key, int value)
{
    Q_ASSERT(key.Type == TSettingType::Integer);
    pairs_.append({QLatin1String(key.Name), TIniFile::IntegerText(value)});
}

void TStore::Flag(const TSetting &key, bool value)
{
    Q_ASSERT(key.Type == TSettingType::Flag);
    pairs_.append({QLatin1String(key.Name), TIniFile::BoolText(value)});
}

// The pairs are kept afterwards, so a second call hands over the same values again.
bool TStore::Write(TIniFile &ini) const
{
    return ini.WriteStrings(section, pairs_);
}

QString Ip(const TIniFile &ini)
{
    return ReadText(ini, Key::Ip);
}

QString IsoPathOr(const TIniFile &ini, const QString &def)
{
    return ReadText(ini, Key::IsoPath, def);
}

QString Lang(const TIniFile &ini)
{
    return ReadText(ini, Key::Lang);
}

int Release(const TIniFile &ini)
{
    return ReadInteger(ini, Key::Release);
}

QString ToolConfigPath(const TIniFile &ini)
{
    return ReadText(ini, Key::ToolConfig,
                    ProfileFolder() + Paths::Separator() + QStringLiteral("garvo.conf"));
}

bool Limit28Bit(const TIniFile &ini)
{
    return ReadFlag(ini, Key::Limit28Bit);
}

bool Aspi(const TIniFile &ini)
{
    return ReadFlag(ini, Key::Aspi);
}

bool Toxic(const TIniFile &ini)
{
    return ReadFlag(ini, Key::Toxic);
}

bool Compress(const TIniFile &ini)
{
    return ReadFlag(ini, Key::Compress);
}

QString LanguagePath(const QString &lang)
{
    // The language folder ends in its separator already.
    return Paths::LanguageFolder() + lang + QStringLiteral(".TESK");
}

// Works in two passes, because whether a name is shared is known only after every file has been
// read. If DE.TESK and AT.TESK both call themselves "Deutsch", they are listed as "Deutsch (AT)"
// and "Deutsch (DE)".
QList<TLanguage> Languages()
{
    const QString suffix = QStringLiteral(".TESK");
    // Only names the language path will find again: the suffix as it is written there.
    const QDir folder(Paths::LanguageFolder());
    const QStringList files = folder.entryList({QLatin1Char('*') + suffix},
                                               QDir::Files | QDir::CaseSensitive,
                                               QDir::Name | QDir::IgnoreCase);
    QList<TLanguage> languages;
    QList<bool> ownName;
    QHash<QString, int> shown;
    for (const QString &file : files) {
        const QString lang = file.left(file.size() - suffix.size());
        const QString name = TIniFile(folder.filePath(file))
                                 .ReadString(QStringLiteral("LANGUAGE"), QStringLiteral("NAME"),
                                             QString())
                                 .trimmed();
        // Kept in step with languages by index. A NAME of blanks only is empty after trimming and
        // counts as none.
        ownName << !name.isEmpty();
        languages.append({lang, name.isEmpty() ? lang : name});
        // Counted without regard to case, so "Deutsch" and "DEUTSCH" clash.
        ++shown[languages.last().Name.toCaseFolded()];
    }
    for (qsizetype i = 0; i < languages.size(); ++i) {
        // A file without its own name adds to the count but gets no suffix, as it already shows
        // its stored name.
        if (ownName[i] && shown.value(languages[i].Name.toCaseFolded()) > 1)
            languages[i].Name += QStringLiteral(" (%1)").arg(languages[i].Lang);
    }
    return languages;
}

QString ProfileFolder()
{
    return Paths::ProfileFolder();
}

QString DiscDatabasePath()
{
    return ProfileFolder() + Paths::Separator() + QStringLiteral("garvo.list");
}

QByteArray ToolConfigText(const TToolConfig &config)
{
    return ToolConfigText(config, DiscDatabasePath());
}

QByteArray ToolConfigText(const TToolConfig &config, const QString &discDatabase)
{
    QString database = discDatabase;
    // Done before Line adds the quotes: C:\Data\garvo.list is written as C:\\Data\\garvo.list.
    database.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    QByteArray text;
    text += Line("disc_database_file", database);
    text += Line("enable_aspi", YesNo(config.Aspi));
    text += Line("last_ip", config.LastIp);
    text += Line("limit_to_28bit", YesNo(config.Limit28Bit));
    text += Line("partition_naming",
                 config.ToxicNaming ? QStringLiteral("toxicos") : QStringLiteral("standard"));
    text += Line("use_compression", YesNo(config.Compression));
    return text;
}

bool WriteToolConfig(const QString &path, const TToolConfig &config, QString *why)
{
    // Checked to the last byte: a full disk must not leave a cut file that passes for
    // written.
    return PlainFile::Replace(path, ToolConfigText(config), why);
}

} // namespace Settings
