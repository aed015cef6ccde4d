/*
 * Reads and writes single settings of an INI file on disk, keeping only its path. Each read call
 * loads and parses the file anew through TIniText, so it sees what other programs wrote in the
 * meantime. The single writes all end in WriteStrings, which edits the bytes in memory and
 * replaces the file once.
 */
#include "inifile.h"

#include "plainfile.h"

TIniFile::TIniFile(const QString &path) : path_(path)
{
}

TIniText TIniFile::Load() const
{
    QByteArray bytes;
    // Missing and refused files both become an empty text, so reads then give the caller's
    // default.
    return PlainFile::Read(path_, bytes) == PlainFile::ReadResult::Read ? TIniText(bytes)
                                                                        : TIniText();
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    return Load().ReadString(section, key, def);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    return Load().ReadInteger(section, key, def);
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return Load().ReadBool(section, key, def);
}

QList<QPair<QString, QString>> TIniFile::ReadSectionLines(const QString &section) const
{
    return Load().ReadSectionLines(section);
}

bool TIniFile::WriteStrings(const QString &section, const QList<QPair<QString, QString>> &pairs)
{
    QByteArray bytes;
    switch (PlainFile::Read(path_, bytes)) {
    case PlainFile::ReadResult::Read:
    // A missing file starts from empty bytes, and the first pair creates its section.
    case PlainFile::ReadResult::Missing:
        break;
    case PlainFile::ReadResult::Refused:
        return false;   // its lines could not be kept
    }
    for (const auto &pair : pairs) {
        TIniText text(bytes);
        // Fails for a line break in a value or "=" in a key, for example. Leaving before Replace
        // keeps earlier pairs off the disk too.
        if (!text.WriteString(section, pair.first, pair.second))
            return false;
        // Parsed anew from the bytes, as the next single write would find the file.
        bytes = text.Bytes();
    }
    return PlainFile::Replace(path_, bytes);
}

bool TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    return WriteStrings(section, {qMakePair(key, value)});
}

bool TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, IntegerText(value));
}

bool TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, BoolText(value));
}

QString TIniFile::IntegerText(int value)
{
    return QString::number(value);
}

QString TIniFile::BoolText(bool value)
{
    // ReadBool reads an integer and takes any but 0 as true.
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
