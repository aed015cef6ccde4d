#pragma once
// Which tool runs: the full path in the setting "TOOL" of section COMMON; when that is
// empty, `garvo` in the program's folder, else the first `garvo` on PATH ("garvo.exe"
// on Windows).
#include <QString>
#include <QStringList>

class TIniFile;

struct TToolSearch {
    QString Setting;     // the TOOL value as read, blanks trimmed
    QString Program;     // full path of the tool found; empty when none was found
    QStringList Looked;  // where it looked, in order, for the user
};

namespace ToolPath {

// The tool's file name looked for without a setting.
QString DefaultName();
// "TOOL" of section COMMON; empty when missing.
QString Setting(const TIniFile &settings);
// The search for a setting as given, and for the one in the settings file.
TToolSearch Find(const QString &setting);
TToolSearch Find();
// The folder of the tool found, with its separator; the program's folder when none was.
QString Folder();
// The tool's file name in its folder: that of the tool found, else DefaultName().
QString FileName();
// The message for a search that found nothing: where it looked and how to set it.
QString NotFoundText(const TToolSearch &search);

} // namespace ToolPath
