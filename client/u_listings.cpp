// The tool's listings: the console disk's table of contents, the local devices and a
// disc's startup ID and title. Lines are read by fixed positions counted from 1 and by
// marker words; a position beyond a line's end gives an empty text, never a read past it.
#include "u_listings.h"

#include "u_commands.h"
#include "u_disklistings.h"
#include "u_tesk.h"
#include "u_visibleoutput.h"

#include "platform/paths.h"
#include "u_toclist.h"
#include "u_toolpath.h"

#include <QFileInfo>
#include <QLocale>

namespace {

const QByteArray kConsoleDiskMark = QByteArrayLiteral("formatted Playstation 2 HDD");

// The text in front of the first marker; empty when the marker is missing.
QByteArray Before(const QByteArray &text, const QByteArray &marker)
{
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? QByteArray() : text.left(at);
}

// The text after the first marker; empty when the marker is missing.
QByteArray After(const QByteArray &text, char marker)
{
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? QByteArray() : text.mid(at + 1);
}

QString Text(const QByteArray &bytes)
{
    return QString::fromLocal8Bit(bytes);
}

void ReadImageLine(const QByteArray &line, TTesk_Toc &record, const QLocale &locale)
{
    const TTocLine fields = ReadTocLine(line);
    record.MediaType = Text(fields.MediaType.toByteArray());
    record.SizeGb = FormatSizeGb(double(fields.SizeKb) / 1024 / 1024, locale);
    // A digit missing from the flags leaves its field as the caller's table holds it.
    for (int d = 1; d <= 8; ++d) {
        if (fields.Modes & (1u << (d - 1)))
            record.SetMode(d, QStringLiteral("X"));
    }
    record.StartupId = Text(fields.StartupId.toByteArray());
    record.ImageName = Text(fields.Name.toByteArray());
}

// A path holding a blank, tab or quote would be split by the tool's argument splitting;
// any other path goes to the tool exactly as it is.
QByteArray PathArgument(const QByteArray &path)
{
    for (const char c : path) {
        if (c == ' ' || c == '\t' || c == '"')
            return QuoteArgument(path);
    }
    return path;
}

} // namespace

namespace {

constexpr QString TTesk_Toc::*Modes[] = {&TTesk_Toc::Mode1, &TTesk_Toc::Mode2,
                                         &TTesk_Toc::Mode3, &TTesk_Toc::Mode4,
                                         &TTesk_Toc::Mode5, &TTesk_Toc::Mode6,
                                         &TTesk_Toc::Mode7, &TTesk_Toc::Mode8};

bool IsMode(int d)
{
    return d >= 1 && d <= 8;
}

} // namespace

QString TTesk_Toc::Mode(int d) const
{
    return IsMode(d) ? this->*Modes[d - 1] : QString();
}

void TTesk_Toc::SetMode(int d, const QString &value)
{
    if (IsMode(d))
        this->*Modes[d - 1] = value;
}

QString FormatNumber(double value, int decimals, int width, const QLocale &locale)
{
    QLocale grouped(locale);
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(value, 'f', decimals).rightJustified(width, QLatin1Char(' '));
}

QString FormatSizeGb(double gigabytes, const QLocale &locale)
{
    return FormatNumber(gigabytes, 3, 8, locale);
}

QByteArray EntryTarget(const QString &entry)
{
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? QByteArray() : entry.left(colon + 1).toLocal8Bit();
}

int ChosenDevice(int count, int currentIndex, const QString &currentText, QByteArray &target)
{
    if (count == 0)
        return NOLOCALDEVICE;
    if (currentIndex < 0)
        return SELECTLOCALDEVICE;
    target = EntryTarget(currentText);
    return -1;
}

TDiskTotals ReadTocTotals(const QByteArray &line)
{
    // The total in MB starts at character 6 and is followed directly by "MB".
    const qsizetype mb = line.indexOf("MB");
    const long long totalMb = mb < 5 ? 0 : ReadNumber(line.mid(5, mb - 5));

    // After "available" and one more character comes the free space, then exactly two
    // characters (its "MB").
    long long freeMb = 0;
    const qsizetype available = line.indexOf("available");
    if (available >= 0) {
        const QByteArray tail = line.mid(available + 10);
        freeMb = ReadNumber(tail.left(tail.size() - 2));
    }

    TDiskTotals totals;
    totals.Total = double(totalMb) / 1024;
    totals.Free = double(freeMb) / 1024;
    totals.Used = totals.Total - totals.Free;
    return totals;
}

int ParseToc(const QByteArray &output, QList<TTesk_Toc> &table, int32_t &count,
             TDiskTotals &totals, const QLocale &locale)
{
    const QList<QByteArray> lines = OutputLines(output);
    if (lines.isEmpty() || lines.first() != QByteArrayView(TocHeader)) {
        count = 0;
        return -1;
    }

    // Every line between the header and the last one describes an image.
    const qsizetype images = lines.size() - 2;
    for (qsizetype i = 0; i < images; ++i) {
        if (i >= table.size())
            table.append(TTesk_Toc());
        ReadImageLine(lines[i + 1], table[i], locale);
    }
    count = int32_t(images);

    totals = ReadTocTotals(lines.last());
    return 0;
}

void ParseDevices(const QByteArray &output, QStringList *disks, QStringList *opticals,
                  bool consoleDisksOnly)
{
    for (const QByteArray &line : OutputLines(output)) {
        if (disks && line.startsWith("\thdd")) {
            const QByteArray entry = line.mid(1);
            if (entry.contains(kConsoleDiskMark)) {
                disks->append(Text(Before(entry, ",")) + QStringLiteral(" [PS2]"));
            } else if (!consoleDisksOnly) {
                // Up to and including the character after "MB", as far as the line reaches.
                const qsizetype mb = entry.indexOf("MB");
                const QByteArray name = mb < 0 ? QByteArray() : entry.left(mb + 3);
                disks->append(Text(name) + QStringLiteral(" [PC]"));
            }
        } else if (opticals && line.startsWith("\tcd")) {
            const QByteArray entry = line.mid(1);
            // An empty drive stays listed as the tool says it, so the user sees why.
            const bool told = entry.contains("MB") || entry.mid(4).trimmed() == "no disc";
            opticals->append(Text(told ? entry : entry.left(4)));
        }
    }
}

bool ParseDiscInfo(const QByteArray &output, QByteArray &startupId, QByteArray &title)
{
    const QList<QByteArray> lines = OutputLines(output);
    if (lines.size() != 1)
        return false;

    // "ID" ... "TITLE": the opening quote first, then the ID up to its closing quote,
    // then past the title's opening quote to its closing one.
    const QByteArray afterOpening = lines.first().mid(1);
    const QByteArray afterId = After(afterOpening, '"');
    const QByteArray afterTitleQuote = After(afterId, '"');

    startupId = Before(afterOpening, "\"");
    title = Before(afterTitleQuote, "\"");
    return true;
}

qint64 ParseDiscBytes(const QByteArray &output)
{
    const QList<QByteArray> lines = OutputLines(output);
    if (lines.size() != 1)
        return -1;
    // Past the four quotes of the startup ID and the title: "<kilobytes>KB", if anything.
    QByteArray rest = lines.first();
    for (int quote = 0; quote < 4; ++quote) {
        const qsizetype at = rest.indexOf('"');
        if (at < 0)
            return -1;
        rest = rest.mid(at + 1);
    }
    rest = rest.trimmed();
    if (!rest.endsWith("KB"))
        return -1;
    bool ok = false;
    const qint64 kilobytes = rest.chopped(2).toLongLong(&ok);
    return ok && kilobytes > 0 ? kilobytes * 1024 : -1;
}

int TTesk::ReadToc(QList<TTesk_Toc> &table, int32_t &count, TDiskTotals &totals)
{
    if (!Run(QByteArrayLiteral("tesk_toc ") + Target))
        return -1;
    return ParseToc(ToolOutput, table, count, totals, QLocale::system());
}

bool TTesk::QueryDevices(QStringList *disks, QStringList *opticals, bool consoleDisksOnly)
{
    if (!disks && !opticals)
        return false;
    if (!Run(QByteArrayLiteral("query")))
        return false;
    ParseDevices(ToolOutput, disks, opticals, consoleDisksOnly);
    return true;
}

bool ListDevices(QStringList *disks, QStringList *opticals, bool consoleDisksOnly,
                 TJobHost *host)
{
    auto tool = TTesk::Create(QByteArray(), false, nullptr, 0, ToolPath::Folder(), host);
    return tool->QueryDevices(disks, opticals, consoleDisksOnly);
}

bool TTesk::DiscInfo(const QByteArray &source, QByteArray &startupId, QByteArray &title)
{
    QByteArray path = source;
    if (QFileInfo(QString::fromLocal8Bit(source)).isFile()) {
        const QByteArray shortPath = Paths::ShortPathName(source);
        if (!shortPath.isEmpty())
            path = shortPath;
    }
    if (!Run(QByteArrayLiteral("cdvd_info ") + PathArgument(path)))
        return false;

    QByteArray id;
    QByteArray name;
    if (!ParseDiscInfo(ToolOutput, id, name))
        return false;
    // The checks before the queue runs take the disc's size from here: by then another
    // disc may be in the drive.
    if (LastStatus == 0)
        DiskListings::RecordDisc(id, ParseDiscBytes(ToolOutput));
    startupId = id;
    title = name;
    return true;
}
