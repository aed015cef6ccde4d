// Feeds one input to the INI parser from memory, through the same text object the file
// reader uses: every read must finish without a fault, the platform's limits must hold,
// and a key written into the text must read back as written.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/inifile.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)DecodeText(bytes);

    TIniText text(bytes);
    (void)text.ReadSectionLines(QStringLiteral("BUTTONS"));
    for (const auto &line : text.ReadSectionLines(QStringLiteral("COMMON")))
        Check(line.second.size() <= 2047);
    for (const QByteArray &section : {QByteArray("COMMON"), QByteArray(), QByteArray("S")}) {
        for (const QByteArray &key : {QByteArray("IP"), QByteArray("LANG"), QByteArray()}) {
            if (const std::optional<QByteArray> value = text.Value(section, key))
                Check(value->size() <= 2047 * 3 && !value->contains('\0'));
        }
    }
    (void)text.ReadString(QStringLiteral("COMMON"), QStringLiteral("LANG"), QStringLiteral("ENGLISH"));
    (void)text.ReadString(QString(), QString(), QString());
    (void)text.ReadInteger(QStringLiteral("COMMON"), QStringLiteral("RELEASE"), 0);
    (void)text.ReadBool(QStringLiteral("MODES"), QStringLiteral("ASPI"), true);

    // A value written must come back unchanged, whatever the text held before, also
    // after the written bytes are parsed anew as the next reader would.
    const QString value = QStringLiteral(" \"F\u00fcnf\" = \u20ac ");
    Check(text.WriteString(QStringLiteral("COMMON"), QStringLiteral("FuzzKey"), value));
    Check(text.ReadString(QStringLiteral("common"), QStringLiteral("FUZZKEY"), QString()) == value);
    Check(TIniText(text.Bytes()).ReadString(QStringLiteral("COMMON"), QStringLiteral("FuzzKey"),
                                            QString())
          == value);
    return 0;
}
