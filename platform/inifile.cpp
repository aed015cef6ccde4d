#include "inifile.h"

#include <QOperatingSystemVersion>

#include <cstring>
#include <limits>

#include "plainfile.h"

namespace {

constexpr int MaxValueLength = 2047;
const QByteArray Bom("\xEF\xBB\xBF", 3);

// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined map to the
// control characters of the same value, as the system's own conversion does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString Decode1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(Cp1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

// False when a character has no place in Windows-1252.
bool Encode1252(const QString &text, QByteArray &bytes)
{
    bytes.clear();
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            bytes.append(static_cast<char>(unit));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32; ++i) {
            if (Cp1252High[i] == unit)
                found = i;
        }
        if (found < 0)
            return false;
        bytes.append(static_cast<char>(0x80 + found));
    }
    return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Qt's check
// holds to that and runs uninstrumented under the fuzzer.
bool IsValidUtf8(QByteArrayView bytes)
{
    return bytes.isValidUtf8();
}

// The blanks of the platform's profile calls: what isspace() knows, and ^Z (a DOS
// end of file, found in files from old media).
bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A';
}

bool IsBlankChar(QChar c)
{
    return c.unicode() < 0x80 && IsBlank(char(c.unicode()));
}

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

QByteArray TrimBlanks(const QByteArray &text)
{
    qsizetype start = 0;
    qsizetype stop = text.size();
    while (start < stop && IsBlank(text.at(start)))
        ++start;
    while (stop > start && IsBlank(text.at(stop - 1)))
        --stop;
    return text.mid(start, stop - start);
}

QString TrimmedControl(const QString &text)
{
    qsizetype start = 0;
    qsizetype stop = text.size();
    while (start < stop && IsBlankOrControl(text.at(start)))
        ++start;
    while (stop > start && IsBlankOrControl(text.at(stop - 1)))
        --stop;
    return text.mid(start, stop - start);
}

// Names and values are zero-terminated texts to the platform: a zero byte ends them.
QByteArray UpToZero(const QByteArray &text)
{
    const qsizetype zero = text.indexOf('\0');
    return zero < 0 ? text : text.left(zero);
}

// A name as a caller hands it in: up to a zero, blanks dropped.
QByteArray CallerName(const QByteArray &name)
{
    return TrimBlanks(UpToZero(name));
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

// Strict UTF-8, with an incomplete sequence at the end (left by the cut) dropped.
QString DecodeUtf8Cut(const QByteArray &bytes)
{
    qsizetype stop = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes.at(bytes.size() - back));
        if ((c & 0xC0) == 0x80)
            continue;
        if (c >= 0xC0) {
            const qsizetype need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (need > back)
                stop = bytes.size() - back;
        }
        break;
    }
    return QString::fromUtf8(bytes.left(stop));
}

// How a value is put into the file so that reading it gives back the same text: a value
// that the reader would trim or unquote goes between double quotes.
QString StoredValue(const QString &value)
{
    bool guard = !value.isEmpty() && (IsBlankChar(value.front()) || IsBlankChar(value.back()));
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            guard = true;
    }
    return guard ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

using Line = TIniText::Line;

QByteArrayView TrimmedView(QByteArrayView text)
{
    qsizetype start = 0;
    qsizetype stop = text.size();
    while (start < stop && IsBlank(text[start]))
        ++start;
    while (stop > start && IsBlank(text[stop - 1]))
        --stop;
    return text.sliced(start, stop - start);
}

QByteArray NameOf(QByteArrayView text)
{
    const qsizetype zero = text.indexOf('\0');
    return (zero < 0 ? text : text.first(zero)).toByteArray();
}

void Classify(Line &line)
{
    const QByteArrayView trimmed = TrimmedView(line.bytes);
    if (trimmed.isEmpty())
        return;
    if (trimmed.front() == '[') {
        const qsizetype close = trimmed.lastIndexOf(']');
        if (close > 0) {
            line.kind = Line::Section;
            line.name = NameOf(TrimmedView(trimmed.sliced(1, close - 1)));
            return;
        }
    }
    line.kind = Line::Key;
    line.comment = trimmed.front() == ';';
    const qsizetype eq = trimmed.indexOf('=');
    if (eq < 0) {
        line.name = NameOf(trimmed);
        return;
    }
    line.hasValue = true;
    line.name = NameOf(TrimmedView(trimmed.first(eq)));
    line.value = NameOf(TrimmedView(trimmed.sliced(eq + 1)));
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

QString TrimmedName(const QString &name)
{
    const qsizetype zero = name.indexOf(QChar(0));
    const QString text = zero < 0 ? name : name.left(zero);
    qsizetype start = 0;
    qsizetype stop = text.size();
    while (start < stop && IsBlankChar(text.at(start)))
        ++start;
    while (stop > start && IsBlankChar(text.at(stop - 1)))
        --stop;
    return text.mid(start, stop - start);
}

} // namespace

QString DecodeText(const QByteArray &bytes)
{
    const QByteArray body = bytes.startsWith(Bom) ? bytes.mid(Bom.size()) : bytes;
    return IsValidUtf8(body) ? QString::fromUtf8(body) : Decode1252(body);
}

TIniText::TIniText(const QByteArray &bytes)
{
    bom_ = bytes.startsWith(Bom);
    const qsizetype start = bom_ ? Bom.size() : 0;
    utf8_ = IsValidUtf8(QByteArray::fromRawData(bytes.constData() + start, bytes.size() - start));
    lines_ = SplitLines(bytes, start);
}

QByteArray TIniText::Bytes() const
{
    QByteArray out;
    if (bom_)
        out += Bom;
    for (const Line &line : lines_) {
        out += line.bytes;
        out += line.end;
    }
    return out;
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
    return CookedValue(line->value, bom_);
}

std::optional<QString> TIniText::Text(const QString &section, const QString &key) const
{
    QByteArray sectionName;
    QByteArray keyName;
    if (!Encode(TrimmedName(section), sectionName) || !Encode(TrimmedName(key), keyName))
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
    if (!Encode(TrimmedName(section), wanted))
        return pairs;
    bool inSection = wanted.isEmpty();
    for (const Line &line : lines_) {
        if (line.kind == Line::Section) {
            if (inSection)
                break;
            inSection = SameName(line.name, wanted);
        } else if (inSection && line.kind == Line::Key && line.hasValue && !line.comment) {
            pairs.append(qMakePair(TrimmedControl(Decode(line.name)),
                                   TrimmedControl(Decode(CookedValue(line.value, bom_)))));
        }
    }
    return pairs;
}

bool TIniText::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString sectionText = TrimmedName(section);
    const QString keyText = TrimmedName(key);
    if (BreaksLine(section) || BreaksLine(key) || BreaksLine(value)
        || !Writable(sectionText, keyText))
        return false;
    const QString stored = StoredValue(value);

    // A file in Windows-1252 takes new text in 1252 when it fits; otherwise the whole
    // file moves to UTF-8 so that every line still reads back.
    QByteArray probe;
    if (!Utf8() && !(Encode1252(sectionText, probe) && Encode1252(keyText, probe)
                     && Encode1252(stored, probe))) {
        QByteArray moved;
        for (const Line &line : lines_)
            moved += Decode1252(line.bytes).toUtf8() + line.end;
        *this = TIniText(moved);
    }
    QByteArray sectionName;
    QByteArray keyName;
    QByteArray storedBytes;
    Encode(sectionText, sectionName);
    Encode(keyText, keyName);
    Encode(stored, storedBytes);

    QByteArray lineEnd = DefaultLineEnd();
    for (const Line &line : lines_) {
        if (!line.end.isEmpty()) {
            lineEnd = line.end;
            break;
        }
    }

    // The first section of that name: lines [begin, end); none before the first header
    // for the section "".
    qsizetype begin = sectionName.isEmpty() ? 0 : -1;
    if (begin < 0) {
        for (qsizetype i = 0; i < lines_.size() && begin < 0; ++i) {
            if (lines_[i].kind == Line::Section && SameName(lines_[i].name, sectionName))
                begin = i + 1;
        }
    }
    const QByteArray pairBytes = keyName + '=' + storedBytes;
    const auto newLine = [&](const QByteArray &bytes) {
        Line line;
        line.bytes = bytes;
        line.end = lineEnd;
        Classify(line);
        return line;
    };

    if (begin < 0) {
        if (!lines_.isEmpty()) {
            Line &last = lines_.last();
            if (last.end.isEmpty())
                last.end = lineEnd;
            if (last.kind != Line::Blank)
                lines_.append(newLine(QByteArray()));
        }
        lines_.append(newLine('[' + sectionName + ']'));
        lines_.append(newLine(pairBytes));
        return true;
    }

    qsizetype lastPair = -1;
    for (qsizetype i = begin; i < lines_.size() && lines_[i].kind != Line::Section; ++i) {
        Line &line = lines_[i];
        if (line.kind != Line::Key)
            continue;
        if (SameName(line.name, keyName)) {
            // The key keeps its spelling and blanks; only what follows "=" changes.
            const qsizetype eq = line.bytes.indexOf('=');
            QByteArray head = eq >= 0 ? line.bytes.left(eq + 1) : line.bytes;
            if (eq < 0) {
                while (!head.isEmpty() && IsBlank(head.back()))
                    head.chop(1);
                head += '=';
            }
            line.bytes = head + storedBytes;
            const QByteArray end = line.end;
            line = newLine(line.bytes);
            line.end = end;
            return true;
        }
        if (line.hasValue && !line.comment)
            lastPair = i;
    }

    const qsizetype after = lastPair >= 0 ? lastPair : begin - 1;
    if (after >= 0 && lines_[after].end.isEmpty())
        lines_[after].end = lineEnd;
    lines_.insert(after + 1, newLine(pairBytes));
    return true;
}

TIniFile::TIniFile(const QString &path) : path_(path)
{
}

TIniText TIniFile::Load() const
{
    QByteArray bytes;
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
    case PlainFile::ReadResult::Missing:
        break;
    case PlainFile::ReadResult::Refused:
        return false;   // its lines could not be kept
    }
    for (const auto &pair : pairs) {
        TIniText text(bytes);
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
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
