#pragma once
// The parsed text of one INI file, in memory, with the rules of Windows' own profile
// calls (the 8-bit ones), byte for byte:
// - a line ends at CR, LF or CR LF;
// - a file that starts with a byte order mark is read as Unicode: UTF-8 after EF BB BF,
//   UTF-16 little-endian after FF FE, big-endian after FE FF; a write keeps the file in
//   its own encoding;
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
//   and then loses one pair of surrounding single or double quotes.
// Texts of a file without a byte order mark are UTF-8 when the whole file is valid
// UTF-8, else Windows-1252. On Windows a file of ASCII alone counts as Windows-1252, so
// that new letters go into it as the system's own calls would write them.
//
// Writing one key keeps every other line as it was and creates the section when
// missing. New lines take the file's first line end. A value that the reader would trim
// or unquote is written between double quotes so that it reads back as written. A line
// break or zero character in a value, key or section, an empty key, or a key with "="
// is refused (false, text untouched): nothing written can add a line.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

#include "inicodec.h"

class TIniText {
public:
    explicit TIniText(const QByteArray &bytes = QByteArray());

    // The value as the platform's 8-bit call hands it out (already cut and unquoted, in
    // the file's own bytes; in UTF-8 for a file with a byte order mark); nothing when
    // the key is missing or has no value. Section and key are 8-bit texts, as they
    // would be passed to that call.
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
    // The whole file, in its own encoding.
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
    // Lines are kept in UTF-8 for every file with a byte order mark.
    bool Wide() const { return encoding_ != IniCodec::Encoding::Bytes; }
    bool Utf8() const { return Wide() || utf8_; }
    bool Encode(const QString &text, QByteArray &bytes) const;
    QString Decode(const QByteArray &bytes) const;
    const Line *Find(const QByteArray &section, const QByteArray &key) const;
    std::optional<QString> Text(const QString &section, const QString &key) const;

    // The steps of a write.
    void MoveToUtf8();
    QByteArray LineEnd() const;
    qsizetype SectionStart(const QByteArray &section) const;
    Line NewLine(const QByteArray &bytes, const QByteArray &end) const;
    void AppendSection(const QByteArray &section, const QByteArray &pair, const QByteArray &end);
    bool ReplaceKey(qsizetype begin, const QByteArray &key, const QByteArray &value);
    void InsertKey(qsizetype begin, const QByteArray &pair, const QByteArray &end);

    IniCodec::Encoding encoding_ = IniCodec::Encoding::Bytes;
    bool utf8_ = true;
    QByteArray odd_;   // a last single byte of a UTF-16 file, kept as it was
    QList<Line> lines_;
};

Q_DECLARE_TYPEINFO(TIniText::Line, Q_RELOCATABLE_TYPE);

// Decodes a whole text file: Unicode after a byte order mark; otherwise UTF-8, or
// Windows-1252 when it is not valid UTF-8.
QString DecodeText(const QByteArray &bytes);
