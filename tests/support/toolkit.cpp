/*
 * Runs the command-line tool in a temporary world, takes its fixed-column listings apart, and
 * builds disc images byte by byte for it to read. World passes each command to a Running together
 * with the sim folder, and the text that comes back can go through Lines and then ReadTotals or
 * ReadTocLine, which cut it by column. The image writers start from a finished ISO, wrap its
 * sectors as raw CD sectors where asked, and add a cue sheet or Nero chunks whose offsets must
 * match the bytes written.
 */
#include "tests/support/toolkit.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTest>

namespace ToolKit {

// Searches everything received so far on each pass, so a line that arrived before the call is
// found too. Only text up to the last line feed counts: a marker in a half-received line is not
// reported until that line is complete. The wait ends with false once ReadSome brings nothing
// more.
bool Running::WaitForLine(const QByteArray &marker)
{
    while (true) {
        for (const QByteArray &line : Lines(output_.left(output_.lastIndexOf('\n') + 1)))
            if (line.contains(marker))
                return true;
        if (!ReadSome())
            return false;
    }
}

World::World() { QDir(dir_.path()).mkpath(QStringLiteral("sim")); }

QByteArray World::sim() const { return QFile::encodeName(path(QStringLiteral("sim"))); }
QString World::path(const QString &name) const { return QDir(dir_.path()).filePath(name); }

Result World::Run(const QList<QByteArray> &args) const
{
    Running running(args, sim(), QFile::encodeName(dir_.path()));
    return running.Finish();
}

// Each key becomes a file directly in a staging folder, which is then mapped to the root of the
// ISO. No subfolders are made, so a key must be a plain file name. An empty result means failure.
QString World::MakeIso(const QString &file, const QMap<QString, QByteArray> &files,
                       const QByteArray &volumeId) const
{
    const QString stage = path(file + QStringLiteral(".stage"));
    QDir().mkpath(stage);
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile f(QDir(stage).filePath(it.key()));
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
            return {};
    }
    const QString out = path(file);
    // Needs xorriso at this fixed path. "-no_rc" keeps a user's own xorriso start-up files from
    // changing the image.
    const Result result = RunProgram(QStringLiteral("/usr/bin/xorriso"),
                                     {"-no_rc", "-report_about", "FAILURE", "-outdev", QFile::encodeName(out),
                                      "-rockridge", "off", "-volid", volumeId, "-map",
                                      QFile::encodeName(stage), "/", "-commit"});
    QDir(stage).removeRecursively();
    return result.status == 0 ? out : QString();
}

// QFAIL marks the test as failed but returns only from this method, so the caller's next
// statements still run.
void World::Must(const QList<QByteArray> &args) const
{
    const Result result = Run(args);
    if (result.status != 0)
        QFAIL(qPrintable(QStringLiteral("garvo %1 ended with %2: %3")
                             .arg(QString::fromLocal8Bit(args.join(' ')))
                             .arg(result.status)
                             .arg(QString::fromLocal8Bit(result.output))));
}

QString World::MakeImage(const QString &file, const QString &startup, const QString &title,
                         const QStringList &extra) const
{
    const QString out = path(file);
    QList<QByteArray> args{"sim_image", QFile::encodeName(out), startup.toUtf8(), title.toUtf8()};
    for (const QString &e : extra)
        args << e.toUtf8();
    return Run(args).status == 0 ? out : QString();
}

// Columns count from 1 and both ends are included: from 2 to 3 of "ABCDE" gives last = 3 and
// mid(1, 2), which is "BC". A negative end means the rest of the line, and an end past the line is
// cut to its length.
QByteArray Columns(const QByteArray &line, int from, int to)
{
    if (from > line.size())
        return {};
    const int last = to < 0 ? int(line.size()) : std::min<int>(to, int(line.size()));
    return line.mid(from - 1, last - from + 1);
}

// CR, LF and CR LF each end one line, and a zero byte ends the whole text. "a\r\n\rb" gives "a",
// an empty line and "b". A final line break adds no empty line after it.
QList<QByteArray> Lines(const QByteArray &text)
{
    QList<QByteArray> lines;
    QByteArray current;
    bool pending = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            break;
        if (c == '\r' || c == '\n') {
            lines << current;
            current.clear();
            pending = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending)
        lines << current;
    return lines;
}

// Leading spaces are skipped, but a space after the digits makes the result 0: "  700" gives 700
// and "700 " gives 0. Callers cannot tell unreadable text from a real zero.
long long Number(const QByteArray &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool ok = false;
    const long long value = text.mid(i).toLongLong(&ok);
    return ok && !text.mid(i).contains(' ') ? value : 0;
}

Totals ReadTotals(const QByteArray &line)
{
    Totals totals;
    const qsizetype mb = line.indexOf("MB");
    // Takes what stands between the first five characters and the first "MB": in "Total 38000MB"
    // that is " 38000", read as 38000.
    if (mb >= 0)
        totals.totalMb = Number(line.mid(5, mb - 5));
    const qsizetype available = line.indexOf("available");
    if (available >= 0) {
        // Skips the nine letters of "available" and one separator, then drops the two-letter unit
        // at the line's end: "available 1200MB" leaves "1200".
        const QByteArray rest = line.mid(available + 10);
        totals.freeMb = Number(rest.left(rest.size() - 2));
    }
    return totals;
}

TocLine ReadTocLine(const QByteArray &line)
{
    TocLine toc;
    toc.media = Columns(line, 1, 3);
    toc.sizeText = Columns(line, 5).trimmed();
    const qsizetype kb = toc.sizeText.indexOf("KB");
    toc.kilobytes = kb < 0 ? 0 : Number(toc.sizeText.left(kb));
    toc.flags = Columns(line, 15, 30);
    toc.startup = Columns(line, 31, 41).trimmed();
    // The name stays untrimmed, unlike the startup text, so spaces that belong to it survive.
    toc.name = Columns(line, 44);
    return toc;
}

// An unreadable file gives the same empty result as an empty one; the image writers below refuse
// both.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

// Fills from the last byte backwards, so 0x0600 in two bytes becomes 06 00. High bytes that do not
// fit the width are dropped silently.
QByteArray BigEndian(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[i] = char(value & 0xff);
    return out;
}

// The stored length covers the data alone, not the eight bytes of id and length: four bytes of
// data make a chunk of twelve. The id must have at least four characters.
QByteArray Chunk(const char *id, const QByteArray &data)
{
    return QByteArray(id, 4) + BigEndian(quint64(data.size()), 4) + data;
}

// Puts one decimal digit in each half of the byte: 59 becomes 0x59. Holds for 0 to 99 only.
char Bcd(int value) { return char((value / 10) * 16 + value % 10); }

} // namespace

namespace {

// The ISO's sectors as raw 2352-byte CD sectors: sync, header with the address and the
// mode, then for mode 2 the form 1 subheader twice (submode "data"), 2048 bytes of data,
// then EDC and ECC, left zero: readers of the user data do not check them.
QByteArray RawSectors(const QByteArray &data, int mode)
{
    const QByteArray sync = QByteArray(1, '\0') + QByteArray(10, char(0xff)) + QByteArray(1, '\0');
    const QByteArray subheader = QByteArray::fromHex("00000800");
    QByteArray raw;
    raw.reserve(data.size() / 2048 * 2352);
    for (qsizetype lsn = 0; lsn * 2048 < data.size(); ++lsn) {
        // Sector addresses on a CD begin two seconds in, at 75 sectors a second, so the first
        // sector is stamped 00:02:00.
        const qsizetype lba = lsn + 150;
        raw += sync;
        raw += Bcd(int(lba / 4500));
        raw += Bcd(int((lba / 75) % 60));
        raw += Bcd(int(lba % 75));
        raw += char(mode);
        if (mode == 2)
            raw += subheader + subheader;
        raw += data.mid(lsn * 2048, 2048);
        // The filler brings both modes to 2352 bytes: 12 + 4 + 8 + 2048 + 280 for mode 2, and 12 +
        // 4 + 2048 + 288 for mode 1.
        raw += QByteArray(mode == 2 ? 4 + 276 : 4 + 8 + 276, '\0');
    }
    return raw;
}

} // namespace

bool WriteRawBinCue(const QString &iso, const QString &cue, int mode, int pregapSectors)
{
    const QByteArray data = ReadAll(iso);
    if (data.isEmpty() || data.size() % 2048 != 0)
        return false;
    // The sheet names the .bin without a folder, so the two files must stay side by side.
    const QString binName = QFileInfo(cue).completeBaseName() + QStringLiteral(".bin");
    QFile bin(QFileInfo(cue).dir().filePath(binName));
    const QByteArray raw = QByteArray(pregapSectors * 2352, '\0') + RawSectors(data, mode);
    if (!bin.open(QIODevice::WriteOnly) || bin.write(raw) != raw.size())
        return false;
    QFile sheet(cue);
    if (!sheet.open(QIODevice::WriteOnly))
        return false;
    // The pregap's length as minutes, seconds and sectors: 150 sectors give 00:02:00. With no
    // pregap this is 00:00:00 and the INDEX 00 line is left out.
    const QByteArray index1 = QString::asprintf("%02d:%02d:%02d", pregapSectors / 4500, pregapSectors / 75 % 60,
                                                pregapSectors % 75).toLatin1();
    sheet.write("FILE \"" + binName.toUtf8() + "\" BINARY\r\n  TRACK 01 MODE" + QByteArray::number(mode) +
                "/2352\r\n" + (pregapSectors ? "    INDEX 00 00:00:00\r\n" : "") + "    INDEX 01 " + index1 +
                "\r\n");
    return true;
}

bool WriteMode2BinCue(const QString &iso, const QString &cue) { return WriteRawBinCue(iso, cue, 2, 0); }

bool WriteNrg(const QString &iso, const QString &nrg, bool version2)
{
    return WriteNrgImage(iso, nrg, NrgLayout{version2, false, false, 0});
}

// Writes leading filler, the track, the chunks and a footer, in that order. The offsets in the
// chunks count from the start of the file, so they include the filler: 100 leading bytes and ten
// plain sectors give start 100 and end 20580.
bool WriteNrgImage(const QString &iso, const QString &nrg, const NrgLayout &layout)
{
    const QByteArray iso2048 = ReadAll(iso);
    if (iso2048.isEmpty() || iso2048.size() % 2048 != 0)
        return false;
    const QByteArray track = layout.raw ? RawSectors(iso2048, 2) : iso2048;
    const quint64 start = quint64(layout.leadingBytes);
    const quint64 end = start + quint64(track.size());
    // Version 2 stores offsets in eight bytes and version 1 in four, so a version 1 image cannot
    // describe positions from 4 GiB on.
    const int w = layout.version2 ? 8 : 4;
    QByteArray chunks;
    if (layout.discAtOnce) {
        // Head: its own size, UPC, TOC type, first and last track; then the one track:
        // ISRC, sector size, mode, 2 unknown bytes, index 0, index 1, end.
        QByteArray daoChunk = BigEndian(0, 4) + QByteArray(14, '\0') + BigEndian(0, 2) + char(1) + char(1);
        // Index 0 and index 1 share the same offset, so the track has no pregap.
        daoChunk += QByteArray(12, '\0') + BigEndian(layout.raw ? 2352 : 2048, 2) +
                    BigEndian(layout.raw ? 0x0600 : 0x0000, 2) + BigEndian(0, 2) + BigEndian(start, w) +
                    BigEndian(start, w) + BigEndian(end, w);
        chunks += Chunk(layout.version2 ? "DAOX" : "DAOI", daoChunk);
        chunks += Chunk(layout.version2 ? "CUEX" : "CUES", QByteArray(16, '\0'));
    } else {
        // One track-at-once track: offset, length, mode (0: 2048-byte data, 6: raw mode 2).
        chunks += Chunk(layout.version2 ? "ETN2" : "ETNF", BigEndian(start, w) + BigEndian(quint64(track.size()), w) +
                                                              BigEndian(layout.raw ? 6 : 0, 4) + BigEndian(0, 4) +
                                                              BigEndian(0, w));
    }
    chunks += Chunk("SINF", BigEndian(1, 4));
    chunks += Chunk("END!", {});
    // The footer gives the offset of the first chunk. That equals the track's end only because the
    // chunks follow the track directly; anything put between them would have to be added here.
    const QByteArray footer = layout.version2 ? QByteArray("NER5") + BigEndian(end, 8)
                                              : QByteArray("NERO") + BigEndian(end, 4);
    const QByteArray all = QByteArray(layout.leadingBytes, '\0') + track + chunks + footer;
    QFile file(nrg);
    return file.open(QIODevice::WriteOnly) && file.write(all) == all.size();
}

} // namespace ToolKit
