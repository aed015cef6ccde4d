// Feeds one file to the INI reader: every read must finish without a fault, and a key
// written into the file must read back as written.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "inifile.h"

namespace {

QString FilePath()
{
    // Each write is flushed to disk before its rename: a memory file system keeps that fast.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz_ini-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_ini-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    static const QString path = QDir(dir.path()).filePath(QStringLiteral("fuzz.ini"));
    return path;
}

void Store(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString path = FilePath();
    Store(path, bytes);

    (void)DecodeText(bytes);
    TIniFile ini(path);
    (void)ini.ReadSectionLines(QStringLiteral("BUTTONS"));
    for (const auto &line : ini.ReadSectionLines(QStringLiteral("COMMON"))) {
        if (line.second.size() > 2047)
            std::abort();
    }
    (void)ini.ReadString(QStringLiteral("COMMON"), QStringLiteral("LANG"), QStringLiteral("ENGLISH"));
    (void)ini.ReadString(QString(), QString(), QString());
    (void)ini.ReadInteger(QStringLiteral("COMMON"), QStringLiteral("RELEASE"), 0);
    (void)ini.ReadBool(QStringLiteral("MODES"), QStringLiteral("ASPI"), true);

    // A value written must come back unchanged, whatever the file held before.
    const QString value = QStringLiteral(" \"F\u00fcnf\" = \u20ac ");
    if (ini.WriteString(QStringLiteral("COMMON"), QStringLiteral("FuzzKey"), value)
        && ini.ReadString(QStringLiteral("common"), QStringLiteral("FUZZKEY"), QString()) != value)
        std::abort();
    return 0;
}
