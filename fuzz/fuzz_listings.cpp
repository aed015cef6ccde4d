// Feeds one input to each listing parser as a tool output and checks what the parsers
// promise whatever the tool printed.
#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include "client/u_listings.h"
#include "client/u_tesk.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void FuzzToc(const QByteArray &output, qsizetype lineCount)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    QList<TTesk_Toc> table(3);
    int32_t count = 12345;
    TDiskTotals totals;
    const int result = ParseToc(output, table, count, totals, german);
    if (result != 0) {
        Check(result == -1 && count == 0);
        return;
    }
    // Images between the header and the last line, as the line rule counts them.
    Check(count == int(lineCount) - 2);
    Check(table.size() >= qMax(3, int(count)));
    for (int i = 0; i < count; ++i) {
        TTesk_Toc &record = table[i];
        Check(record.MediaType.size() <= 3);
        Check(record.SizeGb.size() >= 8);
        for (int d = 1; d <= 8; ++d)
            Check(record.Mode(d).isEmpty() || record.Mode(d) == QLatin1String("X"));
    }
}

void FuzzDevices(const QByteArray &output)
{
    QStringList disks;
    QStringList drives;
    ParseDevices(output, &disks, &drives, false);
    for (const QString &disk : disks)
        Check(disk.endsWith(QLatin1String(" [PS2]")) || disk.endsWith(QLatin1String(" [PC]")));

    QStringList consoleDisks;
    ParseDevices(output, &consoleDisks, nullptr, true);
    Check(consoleDisks.size() <= disks.size());
    for (const QString &disk : consoleDisks)
        Check(disk.endsWith(QLatin1String(" [PS2]")));
}

void FuzzDiscInfo(const QByteArray &output, qsizetype lineCount)
{
    QByteArray id;
    QByteArray title;
    if (ParseDiscInfo(output, id, title)) {
        Check(lineCount == 1);
        Check(!id.contains('"') && !title.contains('"'));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray output(reinterpret_cast<const char *>(data), qsizetype(size));
    // The lines are cut once and shared by the checks.
    const qsizetype lineCount = OutputLines(output).size();
    FuzzToc(output, lineCount);
    FuzzDevices(output);
    FuzzDiscInfo(output, lineCount);
    return 0;
}
