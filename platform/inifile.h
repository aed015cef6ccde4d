#pragma once
// Private-profile INI files with the rules of Windows' own profile calls (the 8-bit
// ones), byte for byte:
// - a line ends at CR, LF or CR LF; a UTF-8 byte order mark is skipped;
// - blanks are space, tab, LF, VT, FF, CR and ^Z; they are dropped around section
//   names, keys and values;
// - section names and keys are compared without regard to the case of ASCII letters;
// - only the first section of a name counts, and writes go there; lines before the
//   first header form the section "";
// - a header is a line that starts with "[" and has a "]" after it (the last one counts);
//   every other non-empty line is a key, "=" (the first) parting it from its value; a key
//   without "=" has no value and reads as missing; of two equal keys the first counts;
// - a zero byte ends a name or a value;
// - a value is cut after 2047 bytes (2047 UTF-16 units in a file with a byte order mark)
//   and then loses one pair of surrounding single or double quotes;
// - a missing file reads as empty, and so does anything but a plain file of at most
//   PlainFile::MaxSize bytes.
// Texts are UTF-8 when the whole file is valid UTF-8, else Windows-1252.
//
// Writing one key keeps every other line of the file as it was, creates the file and
// the section when missing, and replaces the file atomically, so a failed write never
// leaves half a file. New lines take the file's first line end. A value that the reader
// would trim or unquote is written between double quotes so that it reads back as
// written. A line break or zero character in a value, key or section, an empty key, or
// a key with "=" is refused (false, file untouched): nothing written can add a line.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The parsed text of one INI file, in memory. The file reader and writer below work
// through it.
class TIniText {
public:
    explicit TIniText(const QByteArray &bytes = QByteArray());

    // The value as the platform's 8-bit call hands it out (already cut and unquoted,
    // in the file's own bytes); nothing when the key is missing or has no value.
    // Section and key are 8-bit texts, as they would be passed to that call.
    std::optional<QByteArray> Value(const QByteArray &section, const QByteArray &key) const;

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Any integer counts; a missing or non-numeric value gives the default.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // An integer other than 0 counts as true; a missing or non-numeric value gives def.
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    // key=value lines of the section in file order (duplicates kept; lines without "="
    // and lines whose first non-blank is ";" left out). Values follow the reading rules
    // above, then keys and values lose leading and trailing blanks and control characters.
    QList<QPair<QString, QString>> ReadSectionLines(const QString &section) const;

    // Changes the text as a write of the file would; false (and the text as it was)
    // when the write is refused.
    bool WriteString(const QString &section, const QString &key, const QString &value);
    QByteArray Bytes() const;

    struct Line {
        QByteArray bytes;   // without its line end
        QByteArray end;     // "\r\n", "\n", "\r" or empty for a last line without one
        enum Kind { Blank, Section, Key } kind = Blank;
        bool comment = false;   // a key line whose first non-blank is ";"
        bool hasValue = false;  // a key line with "="
        QByteArray name;        // section name or key, trimmed, up to a zero byte
        QByteArray value;       // after the first "=", trimmed, up to a zero byte
    };

private:
    bool Utf8() const { return bom_ || utf8_; }
    bool Encode(const QString &text, QByteArray &bytes) const;
    QString Decode(const QByteArray &bytes) const;
    const Line *Find(const QByteArray &section, const QByteArray &key) const;
    std::optional<QString> Text(const QString &section, const QString &key) const;

    bool bom_ = false;
    bool utf8_ = true;
    QList<Line> lines_;
};

Q_DECLARE_TYPEINFO(TIniText::Line, Q_RELOCATABLE_TYPE);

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
    // Several keys of one section in one replacement of the file: the same bytes as
    // writing them one by one in this order, but all or none of them land.
    bool WriteStrings(const QString &section, const QList<QPair<QString, QString>> &pairs);

private:
    TIniText Load() const;
    QString path_;
};

// Decodes an 8-bit text file: UTF-8, or Windows-1252 when it is not valid UTF-8.
QString DecodeText(const QByteArray &bytes);
