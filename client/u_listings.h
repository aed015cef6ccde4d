#pragma once
// The listings the tool prints, parsed: the console disk's table of contents with its
// totals, the devices, a disc's startup ID and title.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class QLocale;
class TJobHost;

// One image of the console disk's table of contents.
struct TTesk_Toc {
    QString ImageName;
    QString StartupId;
    QString MediaType;
    QString SizeGb;
    QString Mode1, Mode2, Mode3, Mode4, Mode5, Mode6, Mode7, Mode8;
    // Mode d, from 1 to 8; another number reads as empty and takes nothing.
    QString Mode(int d) const;
    void SetMode(int d, const QString &value);
};

struct TDiskTotals {
    double Total = 0;
    double Used = 0;
    double Free = 0;
};

// The parsers behind the listing operations, on a tool output as it stands.
// "%8.3n": three decimals, group separators, right-aligned in at least 8 characters.
QString FormatSizeGb(double gigabytes, const QLocale &locale);
// Fills table from its first record, appending records so that no image is dropped.
// Returns 0, or -1 when the header is missing (count 0).
int ParseToc(const QByteArray &output, QList<TTesk_Toc> &table, int32_t &count,
             TDiskTotals &totals, const QLocale &locale);
void ParseDevices(const QByteArray &output, QStringList *disks, QStringList *opticals,
                  bool consoleDisksOnly);
bool ParseDiscInfo(const QByteArray &output, QByteArray &startupId, QByteArray &title);
// The disc's size that a "cdvd_info" answer tells after its title, "<kilobytes>KB", in
// bytes; -1 when it tells none.
qint64 ParseDiscBytes(const QByteArray &output);
// "%<width>.<decimals>n": decimals places, group separators, right-aligned in at least
// width characters.
QString FormatNumber(double value, int decimals, int width, const QLocale &locale);
// The Target of a device-list entry: its text up to and including its first ":"; empty
// when it has none.
QByteArray EntryTarget(const QString &entry);
// The Target of the entry chosen in a list of local devices: -1 with target set, or the
// message that says why there is none (NOLOCALDEVICE, SELECTLOCALDEVICE).
int ChosenDevice(int count, int currentIndex, const QString &currentText, QByteArray &target);
// The local devices as the tool lists them, through a tool object of its own that
// announces its output to nobody.
bool ListDevices(QStringList *disks, QStringList *opticals, bool consoleDisksOnly,
                 TJobHost *host);

