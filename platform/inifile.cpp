#include "inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QSaveFile>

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

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80)
            continue;
        int more = 0;
        unsigned char low = 0x80, high = 0xBF;   // range of the first continuation byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p < more)
            return false;
        if (*p < low || *p > high)
            return false;
        for (int i = 1; i < more; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += more;
    }
    return true;
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

template <typename Pred>
QString Trimmed(const QString &text, Pred drop)
{
    qsizetype start = 0;
    qsizetype stop = text.size();
    while (start < stop && drop(text.at(start)))
        ++start;
    while (stop > start && drop(text.at(stop - 1)))
        --stop;
    return text.mid(start, stop - start);
}

QString TrimBlanks(const QString &text)
{
    return Trimmed(text, IsBlank);
}

// A value as the platform hands it out: blanks dropped, one pair of surrounding quotes
// removed, cut after 2047 characters (never inside a surrogate pair).
QString CookedValue(const QString &raw)
{
    QString value = TrimBlanks(raw);
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    if (value.size() > MaxValueLength) {
        qsizetype keep = MaxValueLength;
        if (value.at(keep - 1).isHighSurrogate())
            --keep;
        value.truncate(keep);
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

enum class LineKind { Other, Comment, Section, Pair };

struct Line {
    QByteArray bytes;   // without its line end
    QByteArray end;     // "\r\n", "\n" or empty for a last line without one
    QString text;       // decoded
    LineKind kind = LineKind::Other;
    QString name;       // section name or key, blanks dropped
    QString rawValue;   // everything after the first "="
};

struct Document {
    bool bom = false;
    bool utf8 = true;
    QList<Line> lines;
};

void Classify(Line &line)
{
    const QString trimmed = TrimBlanks(line.text);
    if (trimmed.startsWith(QLatin1Char(';'))) {
        line.kind = LineKind::Comment;
        return;
    }
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = LineKind::Section;
            line.name = TrimBlanks(trimmed.mid(1, close - 1));
        }
        return;
    }
    const qsizetype eq = line.text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    line.kind = LineKind::Pair;
    line.name = TrimBlanks(line.text.left(eq));
    line.rawValue = line.text.mid(eq + 1);
}

Document Parse(QByteArray bytes)
{
    Document doc;
    if (bytes.startsWith(Bom)) {
        doc.bom = true;
        bytes.remove(0, Bom.size());
    }
    // Every byte of a line feed or "=" is itself in both encodings, so deciding once for
    // the file and decoding line by line gives the same text as decoding the whole.
    doc.utf8 = IsValidUtf8(bytes);
    qsizetype start = 0;
    while (start < bytes.size()) {
        Line line;
        const qsizetype lf = bytes.indexOf('\n', start);
        qsizetype stop = lf < 0 ? bytes.size() : lf;
        if (lf >= 0) {
            if (stop > start && bytes.at(stop - 1) == '\r') {
                --stop;
                line.end = QByteArrayLiteral("\r\n");
            } else {
                line.end = QByteArrayLiteral("\n");
            }
        }
        line.bytes = bytes.mid(start, stop - start);
        line.text = doc.utf8 ? QString::fromUtf8(line.bytes) : Decode1252(line.bytes);
        Classify(line);
        doc.lines.append(std::move(line));
        start = lf < 0 ? bytes.size() : lf + 1;
    }
    return doc;
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A missing or unreadable file reads as empty.
Document Load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Document();
    return Parse(file.readAll());
}

bool FindRawValue(const Document &doc, const QString &section, const QString &key, QString &raw)
{
    bool inSection = false;
    for (const Line &line : doc.lines) {
        if (line.kind == LineKind::Section)
            inSection = SameName(line.name, section);
        else if (inSection && line.kind == LineKind::Pair && SameName(line.name, key)) {
            raw = line.rawValue;
            return true;
        }
    }
    return false;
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
bool Writable(const QString &section, const QString &key, const QString &value)
{
    const auto breaksLine = [](const QString &text) {
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
            || text.contains(QChar(0));
    };
    if (breaksLine(section) || breaksLine(key) || breaksLine(value))
        return false;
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

QByteArray LineEndOf(const Document &doc)
{
    for (const Line &line : doc.lines) {
        if (!line.end.isEmpty())
            return line.end;
    }
    return DefaultLineEnd();
}

// Encodes new text for the file. A file in Windows-1252 gets the text in 1252 when it
// fits; otherwise the whole file moves to UTF-8 so that every line still reads back.
QByteArray EncodeFor(Document &doc, const QString &text)
{
    if (!doc.utf8) {
        QByteArray bytes;
        if (Encode1252(text, bytes))
            return bytes;
        for (Line &line : doc.lines)
            line.bytes = line.text.toUtf8();
        doc.utf8 = true;
    }
    return text.toUtf8();
}

Line NewLine(Document &doc, const QString &text, const QByteArray &end)
{
    Line line;
    line.text = text;
    line.bytes = EncodeFor(doc, text);
    line.end = end;
    return line;
}

QByteArray Serialize(const Document &doc)
{
    QByteArray out;
    if (doc.bom)
        out += Bom;
    for (const Line &line : doc.lines) {
        out += line.bytes;
        out += line.end;
    }
    return out;
}

// Replaces the file as a whole: a failure at any point leaves the old file untouched.
bool Save(const QString &path, const Document &doc)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Serialize(doc);
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

} // namespace

QString DecodeText(const QByteArray &bytes)
{
    const QByteArray body = bytes.startsWith(Bom) ? bytes.mid(Bom.size()) : bytes;
    return IsValidUtf8(body) ? QString::fromUtf8(body) : Decode1252(body);
}

TIniFile::TIniFile(const QString &path) : path_(path)
{
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    QString raw;
    if (!FindRawValue(Load(path_), TrimBlanks(section), TrimBlanks(key), raw))
        return def;
    return CookedValue(raw);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    QString raw;
    if (!FindRawValue(Load(path_), TrimBlanks(section), TrimBlanks(key), raw))
        return def;
    int number = def;
    return ParseInteger(CookedValue(raw), number) ? number : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QList<QPair<QString, QString>> TIniFile::ReadSectionLines(const QString &section) const
{
    const Document doc = Load(path_);
    const QString wanted = TrimBlanks(section);
    QList<QPair<QString, QString>> lines;
    bool inSection = false;
    for (const Line &line : doc.lines) {
        if (line.kind == LineKind::Section)
            inSection = SameName(line.name, wanted);
        else if (inSection && line.kind == LineKind::Pair)
            lines.append(qMakePair(Trimmed(line.name, IsBlankOrControl),
                                   Trimmed(CookedValue(line.rawValue), IsBlankOrControl)));
    }
    return lines;
}

bool TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = TrimBlanks(section);
    const QString keyName = TrimBlanks(key);
    if (!Writable(sectionName, keyName, value))
        return false;

    Document doc;
    if (QFileInfo::exists(path_)) {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        doc = Parse(bytes);
    }
    const QByteArray lineEnd = LineEndOf(doc);
    const QString stored = StoredValue(value);

    qsizetype sectionAt = -1;   // header of the first section of that name
    qsizetype lastPairAt = -1;  // last pair of that first section
    bool inSection = false;
    bool inFirst = false;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        Line &line = doc.lines[i];
        if (line.kind == LineKind::Section) {
            inSection = SameName(line.name, sectionName);
            inFirst = inSection && sectionAt < 0;
            if (inFirst)
                sectionAt = i;
            continue;
        }
        if (!inSection || line.kind != LineKind::Pair)
            continue;
        if (SameName(line.name, keyName)) {
            // The key keeps its spelling and blanks; only what follows "=" changes.
            const QByteArray tail = EncodeFor(doc, stored);
            line.bytes = line.bytes.left(line.bytes.indexOf('=') + 1) + tail;
            line.text = line.text.left(line.text.indexOf(QLatin1Char('=')) + 1) + stored;
            return Save(path_, doc);
        }
        if (inFirst)
            lastPairAt = i;
    }

    const QString pairText = keyName + QLatin1Char('=') + stored;
    if (sectionAt >= 0) {
        const qsizetype after = lastPairAt >= 0 ? lastPairAt : sectionAt;
        if (doc.lines[after].end.isEmpty())
            doc.lines[after].end = lineEnd;
        doc.lines.insert(after + 1, NewLine(doc, pairText, lineEnd));
    } else {
        if (!doc.lines.isEmpty()) {
            Line &last = doc.lines.last();
            if (last.end.isEmpty())
                last.end = lineEnd;
            if (!TrimBlanks(last.text).isEmpty())
                doc.lines.append(NewLine(doc, QString(), lineEnd));
        }
        doc.lines.append(NewLine(doc, QLatin1Char('[') + sectionName + QLatin1Char(']'), lineEnd));
        doc.lines.append(NewLine(doc, pairText, lineEnd));
    }

    return Save(path_, doc);
}

bool TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
