#pragma once
// The character rules of INI and language files: the encodings they come in (8-bit as
// UTF-8 or Windows-1252, UTF-8 with a byte order mark, UTF-16 with one) and the blanks
// that Windows' profile calls drop around names and values.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace IniCodec {

// How a file's bytes are to be read, told by its first bytes as Windows tells it.
enum class Encoding {
    Bytes,     // no byte order mark: 8-bit text
    Utf8Bom,   // EF BB BF
    Utf16Le,   // FF FE
    Utf16Be,   // FE FF
};
Encoding Detect(QByteArrayView bytes);
QByteArray Mark(Encoding encoding);

// UTF-16 and UTF-8 both ways, every unit kept: a lone surrogate becomes its own
// three-byte form (as it would be if it were a character), so that a file written back
// holds the units it had. With `odd` the unit that a last, single byte began is given
// back apart.
QByteArray Utf16ToUtf8(QByteArrayView body, bool bigEndian, QByteArray *odd = nullptr);
QByteArray Utf8ToUtf16(QByteArrayView text, bool bigEndian);

// Windows-1252; the five bytes it leaves undefined map to the control characters of the
// same value, as the system's own conversion does. Encode1252 is false when a character
// has no place in it.
QString Decode1252(QByteArrayView bytes);
bool Encode1252(QStringView text, QByteArray &bytes);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(QByteArrayView bytes);
// Strict UTF-8, with an incomplete sequence at the end (left by a cut) dropped.
QString DecodeUtf8Cut(QByteArrayView bytes);
// UTF-8 with every character kept, a U+FEFF at the start too.
QString DecodeUtf8(QByteArrayView bytes);

// The blanks of the platform's profile calls: what isspace() knows, and ^Z (a DOS end of
// file, found in files from old media).
inline bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A';
}
inline bool IsBlank(QChar c)
{
    return c.unicode() < 0x80 && IsBlank(char(c.unicode()));
}

// The text without what `drop` says at either end.
template <typename View, typename Drop>
View TrimmedBy(View text, Drop drop)
{
    qsizetype start = 0;
    qsizetype stop = text.size();
    while (start < stop && drop(text[start]))
        ++start;
    while (stop > start && drop(text[stop - 1]))
        --stop;
    return text.sliced(start, stop - start);
}

template <typename View>
View TrimmedBlanks(View text)
{
    return TrimmedBy(text, [](auto c) { return IsBlank(c); });
}

// Names and values are zero-terminated texts to the platform: a zero ends them.
template <typename View>
View UpToZero(View text)
{
    const qsizetype zero = text.indexOf(typename View::value_type(0));
    return zero < 0 ? text : text.first(zero);
}

} // namespace IniCodec
