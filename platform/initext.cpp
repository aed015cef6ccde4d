#include "initext.h"

#include <QOperatingSystemVersion>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace IniCodec;

namespace {

constexpr int MaxValueLength = 2047;

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

// A name as a caller hands it in: up to a zero, blanks dropped.
QByteArray CallerName(const QByteArray &name)
{
    return TrimmedBlanks(UpToZero(QByteArrayView(name))).toByteArray();
}

QString CallerName(const QString &name)
{
    return TrimmedBlanks(UpToZero(QStringView(name))).toString();
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Only ASCII letters match without regard to case, as in the platform's profile calls.
bool SameName(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (AsciiLower(a.at(i)) != AsciiLower(b.at(i)))
            return false;
    }
    return true;
}

// A file with a byte order mark is read as UTF-16 by the platform: its limit counts
// UTF-16 units (two for a character beyond U+FFFF). Without one every byte is a unit.
// Gives the bytes of the longest head of text that holds at most maxUnits units, and
// the units in it.
qsizetype HeadBytes(const QByteArray &text, bool wide, qsizetype maxUnits, qsizetype &units)
{
    units = 0;
    qsizetype bytes = 0;
    while (bytes < text.size()) {
        qsizetype size = 1;
        qsizetype width = 1;
        const auto lead = static_cast<unsigned char>(text.at(bytes));
        if (wide && lead >= 0xC0) {
            size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            width = lead >= 0xF0 ? 2 : 1;
            if (bytes + size > text.size())
                size = width = 1;
        }
        if (units + width > maxUnits)
            break;
        units += width;
        bytes += size;
    }
    return bytes;
}

// What the platform's call copies into a buffer of 2048: the value cut to 2047 units,
// then, if it began with a quote and ended with the same one, without that pair, where
// the closing one is the last unit that survived the cut.
QByteArray CookedValue(const QByteArray &raw, bool wide)
{
    QByteArray value = raw;
    bool quoted = false;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front()) {
        quoted = true;
        value.remove(0, 1);
    }
    qsizetype units = 0;
    HeadBytes(value, wide, std::numeric_limits<qsizetype>::max(), units);
    const bool whole = units <= MaxValueLength;
    qsizetype kept = 0;
    value.truncate(HeadBytes(value, wide, MaxValueLength, kept));
    if (quoted && (whole || units == MaxValueLength + 1)) {
        // The last unit left goes: the closing quote, or what the cut kept last.
        qsizetype unused = 0;
        value.truncate(HeadBytes(value, wide, kept - 1, unused));
    }
    return value;
}

// How a value is put into the file so that reading it gives back the same text: a value
// that the reader would trim or unquote goes between double quotes.
QString StoredValue(const QString &value)
{
    bool guard = !value.isEmpty() && (IsBlank(value.front()) || IsBlank(value.back()));
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            guard = true;
    }
    return guard ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

using Line = TIniText::Line;

QByteArray NameOf(QByteArrayView text)
{
    return UpToZero(TrimmedBlanks(text)).toByteArray();
}

void Classify(Line &line)
{
    const QByteArrayView trimmed = TrimmedBlanks(QByteArrayView(line.bytes));
    if (trimmed.isEmpty())
        return;
    if (trimmed.front() == '[') {
        const qsizetype close = trimmed.lastIndexOf(']');
        if (close > 0) {
            line.kind = Line::Section;
            line.name = NameOf(trimmed.sliced(1, close - 1));
            return;
        }
    }
    line.kind = Line::Key;
    line.comment = trimmed.front() == ';';
    const qsizetype eq = trimmed.indexOf('=');
    if (eq < 0) {
        line.name = UpToZero(trimmed).toByteArray();
        return;
    }
    line.hasValue = true;
    line.name = NameOf(trimmed.first(eq));
    line.value = NameOf(trimmed.sliced(eq + 1));
}

QList<Line> SplitLines(const QByteArray &bytes, qsizetype start)
{
    static const QByteArray crlf("\r\n");
    static const QByteArray lf("\n");
    static const QByteArray cr("\r");
    QList<Line> lines;
    lines.reserve(bytes.count('\n') + bytes.count('\r') + 1);
    const char *const data = bytes.constData();
    const qsizetype size = bytes.size();
    while (start < size) {
        // The C library's search is many times faster than a loop over each byte.
        const auto *lfAt = static_cast<const char *>(std::memchr(data + start, '\n', size_t(size - start)));
        const qsizetype lfStop = lfAt ? lfAt - data : size;
        const auto *crAt = static_cast<const char *>(std::memchr(data + start, '\r', size_t(lfStop - start)));
        const qsizetype stop = crAt ? crAt - data : lfStop;
        Line line;
        line.bytes = bytes.mid(start, stop - start);
        if (stop < size) {
            if (data[stop] == '\n')
                line.end = lf;
            else
                line.end = stop + 1 < size && data[stop + 1] == '\n' ? crlf : cr;
        }
        Classify(line);
        start = stop + line.end.size();
        lines.append(std::move(line));
    }
    return lines;
}

bool ParseInteger(const QString &text, int &number)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (ok)
        number = value;
    return ok;
}

// Names and values that would change the file's structure cannot be written.
bool BreaksLine(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
        || text.contains(QChar(0));
}

bool Writable(const QString &section, const QString &key)
{
    if (section.contains(QLatin1Char(']')))
        return false;
    if (key.isEmpty() || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('['))
        || key.startsWith(QLatin1Char(';')))
        return false;
    return true;
}

QByteArray DefaultLineEnd()
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows
        ? QByteArrayLiteral("\r\n")
        : QByteArrayLiteral("\n");
}

// Windows' own calls write a file without a byte order mark in the code page; a file
// of ASCII alone is written on there as they would write it. Elsewhere such a file is
// UTF-8, as every text file around it.
bool BareFilesInCodePage()
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

bool IsAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

bool IsUtf16(Encoding encoding)
{
    return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
}

} // namespace

QString DecodeText(const QByteArray &bytes)
{
    const Encoding encoding = Detect(bytes);
    const QByteArrayView body = QByteArrayView(bytes).sliced(Mark(encoding).size());
    if (IsUtf16(encoding))
        return DecodeUtf8(Utf16ToUtf8(body, encoding == Encoding::Utf16Be));
    return IsValidUtf8(body) ? DecodeUtf8(body) : Decode1252(body);
}

TIniText::TIniText(const QByteArray &bytes)
{
    encoding_ = Detect(bytes);
    const qsizetype start = Mark(encoding_).size();
    if (IsUtf16(encoding_)) {
        lines_ = SplitLines(Utf16ToUtf8(QByteArrayView(bytes).sliced(start),
                                        encoding_ == Encoding::Utf16Be, &odd_),
                            0);
        return;
    }
    const QByteArrayView body = QByteArrayView(bytes).sliced(start);
    utf8_ = IsValidUtf8(body) && !(BareFilesInCodePage() && IsAscii(body));
    lines_ = SplitLines(bytes, start);
}

QByteArray TIniText::Bytes() const
{
    QByteArray text;
    for (const Line &line : lines_) {
        text += line.bytes;
        text += line.end;
    }
    if (IsUtf16(encoding_))
        return Mark(encoding_) + Utf8ToUtf16(text, encoding_ == Encoding::Utf16Be) + odd_;
    return Mark(encoding_) + text;
}

bool TIniText::Encode(const QString &text, QByteArray &bytes) const
{
    if (Utf8()) {
        bytes = text.toUtf8();
        return true;
    }
    return Encode1252(text, bytes);
}

QString TIniText::Decode(const QByteArray &bytes) const
{
    return Utf8() ? DecodeUtf8Cut(bytes) : Decode1252(bytes);
}

const Line *TIniText::Find(const QByteArray &section, const QByteArray &key) const
{
    // Lines before the first header are the section "".
    bool inSection = section.isEmpty();
    for (const Line &line : lines_) {
        if (line.kind == Line::Section) {
            if (inSection)
                return nullptr;   // the first section of that name is over
            inSection = SameName(line.name, section);
        } else if (inSection && line.kind == Line::Key && SameName(line.name, key)) {
            return &line;
        }
    }
    return nullptr;
}

std::optional<QByteArray> TIniText::Value(const QByteArray &section, const QByteArray &key) const
{
    const Line *line = Find(CallerName(section), CallerName(key));
    if (!line || !line->hasValue)
        return std::nullopt;
    return CookedValue(line->value, Wide());
}

std::optional<QString> TIniText::Text(const QString &section, const QString &key) const
{
    QByteArray sectionName;
    QByteArray keyName;
    if (!Encode(CallerName(section), sectionName) || !Encode(CallerName(key), keyName))
        return std::nullopt;   // a name this file cannot hold names nothing in it
    const std::optional<QByteArray> value = Value(sectionName, keyName);
    return value ? std::optional<QString>(Decode(*value)) : std::nullopt;
}

QString TIniText::ReadString(const QString &section, const QString &key, const QString &def) const
{
    return Text(section, key).value_or(def);
}

int TIniText::ReadInteger(const QString &section, const QString &key, int def) const
{
    const std::optional<QString> text = Text(section, key);
    int number = def;
    return (text && ParseInteger(*text, number)) ? number : def;
}

bool TIniText::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QList<QPair<QString, QString>> TIniText::ReadSectionLines(const QString &section) const
{
    QList<QPair<QString, QString>> pairs;
    QByteArray wanted;
    if (!Encode(CallerName(section), wanted))
        return pairs;
    const auto trimmed = [](const QString &text) {
        return TrimmedBy(QStringView(text), IsBlankOrControl).toString();
    };
    bool inSection = wanted.isEmpty();
    for (const Line &line : lines_) {
        if (line.kind == Line::Section) {
            if (inSection)
                break;
            inSection = SameName(line.name, wanted);
        } else if (inSection && line.kind == Line::Key && line.hasValue && !line.comment) {
            pairs.append(qMakePair(trimmed(Decode(line.name)),
                                   trimmed(Decode(CookedValue(line.value, Wide())))));
        }
    }
    return pairs;
}

bool TIniText::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString sectionText = CallerName(section);
    const QString keyText = CallerName(key);
    if (BreaksLine(section) || BreaksLine(key) || BreaksLine(value)
        || !Writable(sectionText, keyText))
        return false;
    const QString stored = StoredValue(value);

    // A file in Windows-1252 takes new text in 1252 when it fits; otherwise the whole
    // file moves to UTF-8 so that every line still reads back.
    QByteArray probe;
    if (!Utf8() && !(Encode1252(sectionText, probe) && Encode1252(keyText, probe)
                     && Encode1252(stored, probe)))
        MoveToUtf8();
    QByteArray sectionName;
    QByteArray keyName;
    QByteArray storedBytes;
    Encode(sectionText, sectionName);
    Encode(keyText, keyName);
    Encode(stored, storedBytes);

    const QByteArray end = LineEnd();
    const QByteArray pair = keyName + '=' + storedBytes;
    const qsizetype begin = SectionStart(sectionName);
    if (begin < 0)
        AppendSection(sectionName, pair, end);
    else if (!ReplaceKey(begin, keyName, storedBytes))
        InsertKey(begin, pair, end);
    return true;
}

void TIniText::MoveToUtf8()
{
    QByteArray moved;
    for (const Line &line : lines_)
        moved += Decode1252(line.bytes).toUtf8() + line.end;
    *this = TIniText(moved);
    // Also where every line was ASCII, which on Windows would count as the code page.
    utf8_ = true;
}

// New lines take the file's first line end.
QByteArray TIniText::LineEnd() const
{
    for (const Line &line : lines_) {
        if (!line.end.isEmpty())
            return line.end;
    }
    return DefaultLineEnd();
}

// The line after the first header of that name, 0 for the section "" (which has none),
// -1 when there is no such section.
qsizetype TIniText::SectionStart(const QByteArray &section) const
{
    if (section.isEmpty())
        return 0;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Section && SameName(lines_[i].name, section))
            return i + 1;
    }
    return -1;
}

Line TIniText::NewLine(const QByteArray &bytes, const QByteArray &end) const
{
    Line line;
    line.bytes = bytes;
    line.end = end;
    Classify(line);
    return line;
}

// A new section at the end of the file, parted from what stood before by an empty line.
void TIniText::AppendSection(const QByteArray &section, const QByteArray &pair,
                             const QByteArray &end)
{
    if (!lines_.isEmpty()) {
        Line &last = lines_.last();
        if (last.end.isEmpty())
            last.end = end;
        if (last.kind != Line::Blank)
            lines_.append(NewLine(QByteArray(), end));
    }
    lines_.append(NewLine('[' + section + ']', end));
    lines_.append(NewLine(pair, end));
}

// The first line of the key in the section that starts at begin takes the new value;
// false when the section has no such key.
bool TIniText::ReplaceKey(qsizetype begin, const QByteArray &key, const QByteArray &value)
{
    for (qsizetype i = begin; i < lines_.size() && lines_[i].kind != Line::Section; ++i) {
        Line &line = lines_[i];
        if (line.kind != Line::Key || !SameName(line.name, key))
            continue;
        // The key keeps its spelling and blanks; only what follows "=" changes.
        const qsizetype eq = line.bytes.indexOf('=');
        QByteArray head = eq >= 0 ? line.bytes.left(eq + 1) : line.bytes;
        if (eq < 0) {
            while (!head.isEmpty() && IsBlank(head.back()))
                head.chop(1);
            head += '=';
        }
        line = NewLine(head + value, line.end);
        return true;
    }
    return false;
}

// A new key after the last pair of the section that starts at begin, or right after
// its header when it has none.
void TIniText::InsertKey(qsizetype begin, const QByteArray &pair, const QByteArray &end)
{
    qsizetype lastPair = -1;
    for (qsizetype i = begin; i < lines_.size() && lines_[i].kind != Line::Section; ++i) {
        if (lines_[i].kind == Line::Key && lines_[i].hasValue && !lines_[i].comment)
            lastPair = i;
    }
    const qsizetype after = lastPair >= 0 ? lastPair : begin - 1;
    if (after >= 0 && lines_[after].end.isEmpty())
        lines_[after].end = end;
    lines_.insert(after + 1, NewLine(pair, end));
}
