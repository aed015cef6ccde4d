// TToolLog: what each run of the tool said, within bounds, and the log file.
#include "u_toollog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// A cut of old output moves on to the next line start when one is this close, so that
// the kept text does not begin in the middle of a line.
constexpr qsizetype LineSearch = 64 * 1024;
// The most that is appended before the bound is looked at again.
constexpr qsizetype Piece = 64 * 1024;

QByteArray Seconds(qint64 milliseconds)
{
    return QByteArray::number(double(milliseconds) / 1000.0, 'f', 3);
}

} // namespace

QByteArray TToolRun::Text() const
{
    QByteArray text = "Run " + QByteArray::number(Number) + ", started "
        + Started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    if (Finished)
        text += ", took " + Seconds(DurationMs) + " s";
    text += "\nCommand line: " + CommandLine + "\nFolder: " + Folder + '\n';
    if (!Finished) {
        text += "Exit status: still running\n";
    } else {
        text += "Exit status: " + QByteArray::number(Status);
        if (Status < 0)
            text += " (the tool could not be started)";
        // A message of several lines keeps them, indented under the status.
        if (!Message.isEmpty())
            text += ": " + Message.toLocal8Bit().replace('\r', "\n  ");
        text += '\n';
    }
    // A run still going may hold a little more than the bound until its next trim.
    const qsizetype skip = std::max<qsizetype>(0, Output.size() - TToolLog::MaxOutput);
    const qint64 dropped = Dropped + skip;
    if (dropped > 0)
        text += "Output (the first " + QByteArray::number(dropped) + " bytes left out):\n";
    else
        text += "Output:\n";
    text += QByteArrayView(Output).sliced(skip);
    if (!text.endsWith('\n'))
        text += '\n';
    return text;
}

TToolLog &TToolLog::Session()
{
    static TToolLog log;
    return log;
}

quint64 TToolLog::Begin(const QByteArray &program, const QByteArray &arguments,
                        const QByteArray &folder)
{
    while (runs_.size() >= size_t(MaxRuns))
        runs_.pop_front();
    TToolRun run;
    run.Number = next_++;
    run.CommandLine = '"' + program + "\" " + arguments;
    run.Folder = folder;
    run.Started = QDateTime::currentDateTime();
    runs_.push_back(run);

    TLive live;
    live.Number = run.Number;
    live.Clock.start();
    live_.append(live);
    emit RunBegun(run.Number);
    return run.Number;
}

TToolRun *TToolLog::Run(quint64 number)
{
    for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
        if (it->Number == number)
            return &*it;
        if (it->Number < number)
            break;
    }
    return nullptr;
}

const TToolRun *TToolLog::Find(quint64 number) const
{
    return const_cast<TToolLog *>(this)->Run(number);
}

void TToolLog::Append(const char *bytes, qsizetype length)
{
    if (live_.isEmpty() || !bytes || length <= 0)
        return;
    TLive &live = live_.last();
    TToolRun *run = Run(live.Number);
    if (!run)
        return;

    QByteArray &out = run->Output;
    const char *p = bytes;
    const char *const end = bytes + length;
    while (p < end) {
        if (live.PendingCr) {
            if (*p == '\r') {
                ++p;
                continue;
            }
            live.PendingCr = false;
            if (*p == '\n') {
                out.append('\n');
                live.LineStart = out.size();
                ++p;
                continue;
            }
            // A carriage return without a line feed: the tool writes the line anew.
            out.truncate(live.LineStart);
        }
        const char *stop = p;
        while (stop < end && *stop != '\r' && *stop != '\n')
            ++stop;
        Put(*run, live, p, stop - p);
        if (stop == end)
            break;
        if (*stop == '\n') {
            Put(*run, live, stop, 1);
            live.LineStart = out.size();
        } else {
            live.PendingCr = true;
        }
        p = stop + 1;
    }
    emit OutputAdded(live.Number);
}

void TToolLog::Put(TToolRun &run, TLive &live, const char *bytes, qsizetype length)
{
    QByteArray &out = run.Output;
    // In pieces, trimmed once twice the bound has piled up: the buffer never grows past
    // its reserve, and each byte is moved at most a few times.
    while (length > 0) {
        const qsizetype piece = std::min(length, Piece);
        if (out.size() + piece > 2 * MaxOutput)
            Trim(run, live, MaxOutput);
        if (out.size() + piece > MaxOutput && out.capacity() < 2 * MaxOutput + Piece)
            out.reserve(2 * MaxOutput + Piece);
        out.append(bytes, piece);
        bytes += piece;
        length -= piece;
    }
}

void TToolLog::Trim(TToolRun &run, TLive &live, qsizetype keep)
{
    QByteArray &out = run.Output;
    qsizetype cut = out.size() - keep;
    if (cut <= 0)
        return;
    const qsizetype search = std::min(LineSearch, out.size() - cut);
    if (const void *lf = std::memchr(out.constData() + cut, '\n', size_t(search)))
        cut = static_cast<const char *>(lf) - out.constData() + 1;
    // Moved in place, so the buffer keeps its one allocation.
    const qsizetype rest = out.size() - cut;
    std::memmove(out.data(), out.constData() + cut, size_t(rest));
    out.truncate(rest);
    live.LineStart = std::max<qsizetype>(0, live.LineStart - cut);
    run.Dropped += cut;
}

void TToolLog::End(quint64 number, int status, const QString &message)
{
    const auto it = std::find_if(live_.begin(), live_.end(),
                                 [number](const TLive &live) { return live.Number == number; });
    if (it == live_.end())
        return;
    TLive live = *it;
    live_.erase(it);
    TToolRun *run = Run(number);
    if (!run)
        return;
    run->DurationMs = live.Clock.elapsed();
    run->Finished = true;
    run->Status = status;
    run->Message = message;
    Trim(*run, live, MaxOutput);
    run->Output.squeeze();
    WriteToFile(*run);
    emit RunEnded(number);
}

QByteArray TToolLog::SessionText() const
{
    QByteArray text;
    for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
        if (!text.isEmpty())
            text += '\n';
        text += it->Text();
    }
    return text;
}

void TToolLog::SetFile(const QString &path)
{
    file_ = path;
}

void TToolLog::WriteToFile(const TToolRun &run)
{
    if (file_.isEmpty())
        return;
    const QByteArray text = run.Text() + '\n';
    const QFileInfo info(file_);
    if (info.isFile() && info.size() > 0 && info.size() + text.size() > MaxFile) {
        const QString older = file_ + QStringLiteral(".1");
        QFile::remove(older);
        // Where the older file cannot be replaced, starting over still keeps the size.
        if (!QFile::rename(file_, older))
            QFile(file_).resize(0);
    }
    // The settings folder of an installed program is made by the first file written there.
    QDir().mkpath(info.absolutePath());
    QFile file(file_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        file.write(text);
}

void TToolLog::Clear()
{
    runs_.clear();
    live_.clear();
}
