/*
 * Converts the bytes of INI and language files between their encodings, holding no state but
 * constant tables. A reader calls Detect, skips as many bytes as Mark gives for the answer, and
 * decodes the rest. UTF-16 bodies are turned into UTF-8 so that lines can be split and compared as
 * bytes, and Utf8ToUtf16 takes them back for writing. For 8-bit bodies IsValidUtf8 decides between
 * UTF-8 and Windows-1252.
 */
#include "inicodec.h"

#include <QStringDecoder>

namespace IniCodec {

namespace {

const QByteArray Utf8Mark("\xEF\xBB\xBF", 3);
const QByteArray Utf16LeMark("\xFF\xFE", 2);
const QByteArray Utf16BeMark("\xFE\xFF", 2);

// Indexed by byte minus 0x80, so the order and the 32 entries must stay: byte 0x80 gives U+20AC.
// Encode1252 searches the same table backwards, which keeps both directions in step.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Surrogate values are not turned away: they take the three-byte branch, which is how a lone one
// survives the way to UTF-8 and back.
void AppendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

void AppendUnit(QByteArray &out, char16_t unit, bool bigEndian)
{
    const char high = char(unit >> 8);
    const char low = char(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

bool IsHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

} // namespace

Encoding Detect(QByteArrayView bytes)
{
    if (bytes.startsWith(Utf8Mark))
        return Encoding::Utf8Bom;
    if (bytes.startsWith(Utf16LeMark))
        return Encoding::Utf16Le;
    if (bytes.startsWith(Utf16BeMark))
        return Encoding::Utf16Be;
    return Encoding::Bytes;
}

// Empty for Bytes, so callers can slice off or prepend the mark without a special case.
QByteArray Mark(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8Bom:
        return Utf8Mark;
    case Encoding::Utf16Le:
        return Utf16LeMark;
    case Encoding::Utf16Be:
        return Utf16BeMark;
    case Encoding::Bytes:
        break;
    }
    return QByteArray();
}

QByteArray Utf16ToUtf8(QByteArrayView body, bool bigEndian, QByteArray *odd)
{
    const auto unitAt = [&](qsizetype i) {
        // Through uchar first: where char is signed, a byte such as 0xE9 would otherwise widen to
        // 0xFFE9 and spoil the other half of the unit.
        const auto first = char16_t(uchar(body[i]));
        const auto second = char16_t(uchar(body[i + 1]));
        return bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    };
    const qsizetype units = body.size() / 2;
    QByteArray out;
    out.reserve(units * 3 / 2 + 1);
    for (qsizetype i = 0; i < units; ++i) {
        char32_t code = unitAt(2 * i);
        // Only a high unit directly followed by a low one is joined: D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = U+1F600. Any other surrogate goes through alone.
        if (IsHighSurrogate(code) && i + 1 < units && IsLowSurrogate(unitAt(2 * i + 2))) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(2 * i + 2) - 0xDC00);
            ++i;
        }
        AppendUtf8(out, code);
    }
    // TIniText keeps this byte and appends it again in Bytes(), so a file of odd length does not
    // lose its end.
    if (odd)
        *odd = body.size() % 2 ? body.last(1).toByteArray() : QByteArray();
    return out;
}

QByteArray Utf8ToUtf16(QByteArrayView text, bool bigEndian)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const auto lead = uchar(text[i]);
        const qsizetype size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        char32_t code = size == 1 ? lead : size == 2 ? lead & 0x1F : size == 3 ? lead & 0x0F : lead & 0x07;
        qsizetype got = 1;
        // Stops at the first byte that is no continuation, so a broken sequence never swallows the
        // character after it.
        while (got < size && i + got < text.size() && (uchar(text[i + got]) & 0xC0) == 0x80)
            code = code << 6 | (uchar(text[i + got++]) & 0x3F);
        // Only one byte is consumed here, and the next is looked at afresh: E9 41 gives U+00E9,
        // then "A". Surrogates in three-byte form are not caught, since Utf16ToUtf8 writes them:
        // ED A0 80 goes back to the unit D800.
        if (got < size || lead >= 0xF8 || (lead >= 0x80 && lead < 0xC0) || code > 0x10FFFF) {
            // Not a sequence of ours: the byte stands for the character of its value.
            code = lead;
            got = 1;
        }
        // The reverse of the joining in Utf16ToUtf8: U+1F600 less 0x10000 is 0xF600, whose upper
        // bits give D83D and whose lower ten give DE00.
        if (code >= 0x10000) {
            AppendUnit(out, char16_t(0xD800 + ((code - 0x10000) >> 10)), bigEndian);
            AppendUnit(out, char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)), bigEndian);
        } else {
            AppendUnit(out, char16_t(code), bigEndian);
        }
        i += got;
    }
    return out;
}

QString Decode1252(QByteArrayView bytes)
{
    // Each byte gives exactly one UTF-16 unit, so the loop fills the whole uninitialized string.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(Cp1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

bool Encode1252(QStringView text, QByteArray &bytes)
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
        // U+0080 ends here, for example, as byte 0x80 belongs to U+20AC. On false, bytes holds
        // only the part converted so far.
        if (found < 0)
            return false;
        bytes.append(static_cast<char>(0x80 + found));
    }
    return true;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    // Qt's check holds to the strict rules and runs uninstrumented under the fuzzer.
    return bytes.isValidUtf8();
}

QString DecodeUtf8Cut(QByteArrayView bytes)
{
    qsizetype stop = bytes.size();
    // Three bytes back are enough, as a cut four-byte sequence has at most three left. For a text
    // ending in E2 82, the lead is found at back 2 but needs 3 bytes, so both go.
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
    return DecodeUtf8(bytes.first(stop));
}

QString DecodeUtf8(QByteArrayView bytes)
{
    // QString::fromUtf8 drops a U+FEFF at the start as a byte order mark; inside a file
    // it is a character of the text, which Windows keeps.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace IniCodec
