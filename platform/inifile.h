#pragma once
// Private-profile INI files with the platform's rules: section and key names compared
// without regard to case; blanks around keys and values dropped; one pair of surrounding
// single or double quotes removed; values cut after 2047 characters; of two equal keys
// in one section the first counts; a missing file reads as empty.
// Lines end in LF or CR LF; a UTF-8 byte order mark is skipped; lines whose first
// non-blank is ";" are comments; lines without "=" are ignored; only the first "="
// splits. A section named twice counts as one, in file order.
//
// Writing one key keeps every other line of the file as it was, creates the file and
// the section when missing, and replaces the file atomically, so a failed write never
// leaves half a file. A value that the reader would trim or unquote is written between
// double quotes so that it reads back as written. A line break or zero character in a
// value, key or section, an empty key, or a key with "=" is refused (false, file
// untouched): nothing written can ever add a line of its own.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class TIniFile {
public:
    explicit TIniFile(const QString &path);

    const QString &FileName() const { return path_; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Any integer counts; a missing or non-numeric value gives the default.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // An integer other than 0 counts as true; a missing or non-numeric value gives def.
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    // key=value lines of a section in file order, keys and values trimmed, the value
    // being everything after the first "=" (duplicates kept). Values follow the reading
    // rules above, then both lose leading and trailing blanks and control characters.
    QList<QPair<QString, QString>> ReadSectionLines(const QString &section) const;

    // False when the file could not be written; the file is then as it was.
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, int value);
    bool WriteBool(const QString &section, const QString &key, bool value);

private:
    QString path_;
};

// Decodes an 8-bit text file: UTF-8, or Windows-1252 when it is not valid UTF-8.
QString DecodeText(const QByteArray &bytes);
