#pragma once
// The console disk's table of contents as the image list holds it: compact records read
// line by line while the listing arrives, so that a disk of many thousand images costs
// a few numbers per image rather than a dozen texts.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>

#include "u_listings.h"
#include "u_tesk.h"

class QLocale;

// The listing's first line, exactly.
inline constexpr char TocHeader[] = "type     size flags           startup      name";

// The fields of one image line of the listing, by their fixed positions.
struct TTocLine {
    QByteArrayView MediaType; // characters 1 to 3
    qint64 SizeKb = 0;        // the number directly before "KB", from character 5 on
    quint8 Modes = 0;         // bit d-1: digit d stands in characters 15 to 30
    QByteArrayView StartupId; // characters 31 to 41, blanks and control characters trimmed
    QByteArrayView Name;      // character 44 to the end
};
TTocLine ReadTocLine(QByteArrayView line);
// The disk totals from the listing's last line.
TDiskTotals ReadTocTotals(const QByteArray &line);

// One image. Its name lives in the list's pool as the tool sent it, and is decoded when it
// is shown; the short fields are stored in place.
struct TTocEntry {
    quint32 RawAt = 0;       // into the names
    quint32 RawLength = 0;
    qint64 SizeKb = 0;
    char StartupId[11] = {}; // blanks trimmed; unused bytes are zero
    char MediaType[3] = {};  // characters 1 to 3 as printed; unused bytes are zero
    quint8 Modes = 0;        // bit d-1 set for loader mode d
    bool AsciiName = false;  // every byte of the name below 128: it decodes byte for byte
};

// Copies share their records until one of them changes, so that the session's record of
// a listing costs nothing beside the list the window shows.
class TTocList {
public:
    int Count() const { return int(entries_.size()); }
    const TTocEntry &At(int i) const { return entries_[i]; }

    QString Name(int i) const;
    // The names' order, as the decoded texts compare; names of ASCII bytes alone are
    // compared without decoding them.
    bool NameLess(int a, int b) const;
    // The name holds text, in any case.
    bool NameContains(int i, const QString &text) const;
    // The name exactly as the tool sent it: the commands that act on the image take it
    // back, and decoding may have lost bytes the local codec cannot show.
    QByteArray RawName(int i) const;
    QString StartupId(int i) const;
    QString MediaType(int i) const;
    // "%8.3n" of the size in GB, as the described list shows it.
    QString SizeText(int i, const QLocale &locale) const;
    bool HasMode(int i, int mode) const { return At(i).Modes & (1u << (mode - 1)); }

    // Reads one image line of the listing into a new record.
    void Append(QByteArrayView line);
    void RemoveLast();
    void Clear();
    // The records as the described parser's texts.
    TTesk_Toc Record(int i, const QLocale &locale) const;

private:
    QByteArrayView RawView(int i) const;

    QList<TTocEntry> entries_;
    QByteArray raw_;
};

// Reads a listing of "tesk_toc" while it grows in ToolOutput: each complete line is read
// once, the rest once the tool has ended. The result is the one the described parser
// gives for the whole text (ParseToc), only kept compact.
class TTocReader {
public:
    // Takes the complete lines that have arrived in ToolOutput since the last call out of
    // it: a large listing is then held once, as records, not also as its text.
    void ReadArrived()
    {
        Feed(ToolOutput, false);
        TakeRead(ToolOutput);
    }
    // Reads the complete lines of output from where the last call stopped; output keeps
    // what was read unless TakeRead removes it.
    void Feed(const QByteArray &output, bool ended);
    // Removes what has been read from the front of output; what follows is read on.
    void TakeRead(QByteArray &output);
    // The tool has ended and output is all it wrote: the last line gives the totals.
    // 0, or -1 when the header is missing (count 0 then, and the list empty).
    int Finish(const QByteArray &output, int32_t &count, TDiskTotals &totals);

    TTocList &List() { return list_; }

private:
    void Line(const QByteArray &output, qsizetype start, qsizetype end);

    TTocList list_;
    qsizetype lineStart_ = 0; // where the line being read starts
    qsizetype scanned_ = 0;   // the first byte not looked at yet
    bool textEnded_ = false;  // a zero byte ended the text
    int lines_ = 0;
    bool header_ = false;
    // The last line read, which the totals line may turn out to be: where it stands in the
    // output, or its copy once it has been taken out.
    qsizetype lastStart_ = 0;
    qsizetype lastEnd_ = 0;
    QByteArray lastTaken_;
};

// Runs the listing of the tool's target into reader; the caller's window hands each
// output notice of the run to reader.ReadArrived(). Like TTesk::ReadToc: 0, or -1 when
// the tool failed or the header is missing.
int ReadToc(TTesk &tool, TTocReader &reader, int32_t &count, TDiskTotals &totals);
