#include "u_toclist.h"

#include "u_disklistings.h"

#include <QLatin1StringView>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Characters first to last of a line, counted from 1; what lies beyond the line is empty.
QByteArrayView Columns(QByteArrayView line, qsizetype first, qsizetype last)
{
    if (first - 1 >= line.size())
        return {};
    return line.sliced(first - 1, qMin(last - first + 1, line.size() - first + 1));
}

QByteArrayView From(QByteArrayView line, qsizetype first)
{
    return first - 1 >= line.size() ? QByteArrayView() : line.sliced(first - 1);
}

// Leading and trailing blanks and control characters removed.
QByteArrayView TrimControls(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && uchar(text[begin]) <= ' ')
        ++begin;
    while (end > begin && uchar(text[end - 1]) <= ' ')
        --end;
    return text.sliced(begin, end - begin);
}

// A pool offset or length; a listing never comes near the limit, but a record must not
// point somewhere else if one did.
quint32 Offset(qsizetype value)
{
    return quint32(qMin<qsizetype>(value, std::numeric_limits<quint32>::max()));
}

} // namespace

TTocLine ReadTocLine(QByteArrayView line)
{
    TTocLine fields;
    fields.MediaType = Columns(line, 1, 3);
    // The size must be followed directly by "KB"; anything else reads as 0.
    const QByteArrayView sized = TrimControls(From(line, 5));
    const qsizetype kb = sized.indexOf(QByteArrayView("KB"));
    if (kb >= 0)
        fields.SizeKb = ReadNumber(sized.first(kb).toByteArray());
    const QByteArrayView flags = Columns(line, 15, 30);
    for (int d = 1; d <= 8; ++d) {
        if (flags.contains(char('0' + d)))
            fields.Modes |= quint8(1u << (d - 1));
    }
    fields.StartupId = TrimControls(Columns(line, 31, 41));
    fields.Name = From(line, 44);
    return fields;
}

QByteArrayView TTocList::RawView(int i) const
{
    const TTocEntry &entry = At(i);
    return QByteArrayView(raw_).sliced(entry.RawAt, entry.RawLength);
}

QString TTocList::Name(int i) const
{
    return QString::fromLocal8Bit(RawView(i));
}

QByteArray TTocList::RawName(int i) const
{
    return RawView(i).toByteArray();
}

bool TTocList::NameLess(int a, int b) const
{
    // ASCII decodes to the same units in the same order.
    if (At(a).AsciiName && At(b).AsciiName)
        return RawView(a) < RawView(b);
    return Name(a) < Name(b);
}

bool TTocList::NameContains(int i, const QString &text) const
{
    if (At(i).AsciiName)
        return QLatin1StringView(RawView(i)).contains(text, Qt::CaseInsensitive);
    return Name(i).contains(text, Qt::CaseInsensitive);
}

QString TTocList::StartupId(int i) const
{
    const char *id = At(i).StartupId;
    return QString::fromLocal8Bit(id, qsizetype(strnlen(id, sizeof At(i).StartupId)));
}

QString TTocList::MediaType(int i) const
{
    const char *type = At(i).MediaType;
    return QString::fromLocal8Bit(type, qsizetype(strnlen(type, sizeof At(i).MediaType)));
}

QString TTocList::SizeText(int i, const QLocale &locale) const
{
    return FormatSizeGb(double(At(i).SizeKb) / 1024 / 1024, locale);
}

void TTocList::Append(QByteArrayView line)
{
    const TTocLine fields = ReadTocLine(line);
    TTocEntry entry;
    entry.SizeKb = fields.SizeKb;
    entry.Modes = fields.Modes;
    // The fixed fields hold no zero byte (one ends the text), so zero marks their end.
    std::copy_n(fields.StartupId.begin(),
                qMin<qsizetype>(fields.StartupId.size(), sizeof entry.StartupId), entry.StartupId);
    std::copy_n(fields.MediaType.begin(),
                qMin<qsizetype>(fields.MediaType.size(), sizeof entry.MediaType), entry.MediaType);
    entry.RawAt = Offset(raw_.size());
    entry.RawLength = Offset(fields.Name.size());
    entry.AsciiName = std::all_of(fields.Name.begin(), fields.Name.end(),
                                  [](char c) { return uchar(c) < 0x80; });
    raw_.append(fields.Name);
    entries_.push_back(entry);
}

void TTocList::RemoveLast()
{
    if (entries_.isEmpty())
        return;
    raw_.truncate(entries_.constLast().RawAt);
    entries_.pop_back();
}

void TTocList::Clear()
{
    entries_ = {};
    raw_ = QByteArray();
}

TTesk_Toc TTocList::Record(int i, const QLocale &locale) const
{
    TTesk_Toc record;
    record.ImageName = Name(i);
    record.StartupId = StartupId(i);
    record.MediaType = MediaType(i);
    record.SizeGb = SizeText(i, locale);
    for (int d = 1; d <= 8; ++d) {
        if (HasMode(i, d))
            record.SetMode(d, QStringLiteral("X"));
    }
    return record;
}

void TTocReader::Feed(const QByteArray &output, bool ended)
{
    // A CR that ends what has arrived may be the first half of a CR LF: it waits for the
    // next byte unless the output is complete.
    qsizetype i = scanned_;
    const qsizetype size = output.size();
    while (!textEnded_ && i < size) {
        const char c = output[i];
        if (c == '\0') {
            textEnded_ = true;
            break;
        }
        if (c == '\n') {
            Line(output, lineStart_, i);
            lineStart_ = ++i;
        } else if (c == '\r') {
            if (i + 1 == size && !ended)
                break;
            Line(output, lineStart_, i);
            i += i + 1 < size && output[i + 1] == '\n' ? 2 : 1;
            lineStart_ = i;
        } else {
            ++i;
        }
    }
    scanned_ = i;
}

void TTocReader::TakeRead(QByteArray &output)
{
    if (lineStart_ == 0)
        return;
    if (lines_ > 0 && lastStart_ >= 0)
        lastTaken_ = output.mid(lastStart_, lastEnd_ - lastStart_);
    output.remove(0, lineStart_);
    scanned_ -= lineStart_;
    lastStart_ = lastEnd_ = -1;
    lineStart_ = 0;
}

void TTocReader::Line(const QByteArray &output, qsizetype start, qsizetype end)
{
    const QByteArrayView line(output.constData() + start, end - start);
    if (lines_ == 0)
        header_ = line == QByteArrayView(TocHeader);
    else if (header_)
        list_.Append(line);
    ++lines_;
    lastStart_ = start;
    lastEnd_ = end;
    lastTaken_.clear();
}

int TTocReader::Finish(const QByteArray &output, int32_t &count, TDiskTotals &totals)
{
    Feed(output, true);
    // A last line without a line end counts.
    if (scanned_ > lineStart_)
        Line(output, lineStart_, scanned_);
    if (lines_ == 0 || !header_) {
        list_.Clear();
        count = 0;
        return -1;
    }
    // Every line between the header and the last one describes an image; the last line
    // was read as one too until now.
    if (lines_ > 1)
        list_.RemoveLast();
    totals = ReadTocTotals(lastStart_ < 0 ? lastTaken_
                                          : output.mid(lastStart_, lastEnd_ - lastStart_));
    count = lines_ - 2;
    return 0;
}

int ReadToc(TTesk &tool, TTocReader &reader, int32_t &count, TDiskTotals &totals)
{
    const bool ran = tool.Run(QByteArrayLiteral("tesk_toc ") + tool.Target);
    const int result = ran ? reader.Finish(ToolOutput, count, totals) : -1;
    // The session's checks take the disk as this listing found it, or not at all.
    if (result == 0 && tool.LastStatus == 0)
        DiskListings::Record(tool.Target, reader.List(), totals);
    else
        DiskListings::Forget(tool.Target);
    return result;
}
