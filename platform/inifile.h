#pragma once
// Private-profile INI files on disk: read whole through the text model (initext.h) and
// replaced atomically on every write, so a failed write never leaves half a file. A
// missing file reads as empty, and so does anything but a plain file of at most
// PlainFile::MaxSize bytes.
#include <QString>

#include "initext.h"

class TIniFile {
public:
    explicit TIniFile(const QString &path);

    const QString &FileName() const { return path_; }

    // The file read and parsed once, for callers that read many keys in a row.
    TIniText Text() const { return Load(); }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    QList<QPair<QString, QString>> ReadSectionLines(const QString &section) const;

    // False when the file could not be written; the file is then as it was. A file
    // that is no plain file (or too large to be a settings file) is never replaced.
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, int value);
    bool WriteBool(const QString &section, const QString &key, bool value);
    // How the file stores an integer (in decimal) and a flag ("1" and "0").
    static QString IntegerText(int value);
    static QString BoolText(bool value);
    // Several keys of one section in one replacement of the file: the same bytes as
    // writing them one by one in this order, but all or none of them land.
    bool WriteStrings(const QString &section, const QList<QPair<QString, QString>> &pairs);

private:
    TIniText Load() const;
    QString path_;
};
