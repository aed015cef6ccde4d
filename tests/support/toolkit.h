#pragma once
// What the tool's tests share: a simulated world of their own, the real tool binary run
// with exact argument bytes (standard output and error in one pipe, as the program reads
// them), fixture images made at test time, and reading listings by column.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "tests/support/testenv.h"

namespace ToolKit {

struct Result {
    int status = -1;
    QByteArray output;
};

// A running tool, for tests that act while it copies.
class Running {
public:
    Running(const QList<QByteArray> &args, const QByteArray &sim, const QByteArray &cwd = {});
    ~Running();
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

    // Blocks until the output holds a whole line containing marker, or the tool ended.
    bool WaitForLine(const QByteArray &marker);
    // A POSIX signal; on Windows any signal ends the tool as the program stops it there.
    void Signal(int signal);
    Result Finish();
    const QByteArray &output() const { return output_; }

private:
    bool ReadSome();
    struct Child; // the system's handles of the running tool
    std::unique_ptr<Child> child_;
    QByteArray output_;
};

// One test's world: a temporary folder with the sim in sim/ and fixtures beside it.
class World {
public:
    World();
    bool valid() const { return dir_.isValid(); }
    QByteArray sim() const;
    QString path(const QString &name) const;
    QByteArray bytes(const QString &name) const { return path(name).toLocal8Bit(); }

    Result Run(const QList<QByteArray> &args) const;
    // Runs a set-up or console command and fails the test unless it ends with 0.
    void Must(const QList<QByteArray> &args) const;

    // Any program, in this folder, with the sim set and extra NAME=value variables.
    Result RunProgram(const QString &program, const QList<QByteArray> &args,
                      const QList<QByteArray> &env = {}) const;

    // An ISO 9660 image (no Rock Ridge, like a pressed disc) holding exactly these files.
    QString MakeIso(const QString &file, const QMap<QString, QByteArray> &files,
                    const QByteArray &volumeId) const;

    // The stand-in's sim_image into this folder; returns the image's path.
    QString MakeImage(const QString &file, const QString &startup, const QString &title,
                      const QStringList &extra = {}) const;

private:
    QTemporaryDir dir_;
};

using TestEnv::StandIn;

// Characters from..to (1-based, inclusive) of a line; shorter lines give what there is.
QByteArray Columns(const QByteArray &line, int from, int to = -1);
// Lines cut at CR, LF or CR LF; a final line end adds no empty line.
QList<QByteArray> Lines(const QByteArray &text);
// An optionally signed decimal after optional blanks, nothing after it; else 0.
long long Number(const QByteArray &text);

// The disk totals of a table of contents, read from its last line as the program does.
struct Totals {
    long long totalMb = 0;
    long long freeMb = 0;
};
Totals ReadTotals(const QByteArray &line);

// One image line of a table of contents, read by column.
struct TocLine {
    QByteArray media, sizeText, flags, startup, name;
    long long kilobytes = 0;
};
TocLine ReadTocLine(const QByteArray &line);

// Image containers made from an ISO: BIN/CUE with MODE2/2352 (form 1) sectors, and NRG.
bool WriteMode2BinCue(const QString &iso, const QString &cue);
bool WriteNrg(const QString &iso, const QString &nrg, bool version2);
// BIN/CUE of raw sectors in mode 1 or 2 (form 1), the track after a pregap of zero sectors.
bool WriteRawBinCue(const QString &iso, const QString &cue, int mode, int pregapSectors);
struct NrgLayout {
    bool version2;    // NER5 footer and 64-bit tables
    bool discAtOnce;  // DAOI/DAOX table instead of ETNF/ETN2
    bool raw;         // raw mode 2 sectors instead of 2048-byte ones
    int leadingBytes; // zeros before the track
};
bool WriteNrgImage(const QString &iso, const QString &nrg, const NrgLayout &layout);

QByteArray ReadAll(const QString &path);

} // namespace ToolKit
