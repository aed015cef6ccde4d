// TToolLog: what each run of the tool said, within bounds, and the log file.
#include "u_toollog.h"

#include "u_commands.h"
#include "u_toollogfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// A cut of old output moves on to the next line start when one is this close, so that
// the kept text does not begin in the middle of a line.
constexpr qsizetype LineSearch = qsizetype(64) * 1024;
// A tail of the output begins at a line start when one is this close.
constexpr qsizetype TailLineSearch = 4096;
// The most that is appended before the bound is looked at again.
constexpr qsizetype Piece = qsizetype(64) * 1024;

QByteArray Seconds(qint64 milliseconds)
{
    return QByteArray::number(double(milliseconds) / 1000.0, 'f', 3);
}

} // namespace

QByteArray TToolLog::Header(const TToolRun &run, const TToolRunWords &words, qint64 from)
{
    const QString started = run.Started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString text = FillPlaceholders(words.Run, {QString::number(run.Number), started});
    if (run.Finished)
        text += QStringLiteral(", ")
            + FillPlaceholders(words.Took, {QString::fromLatin1(Seconds(run.DurationMs))});
    QByteArray bytes = text.toLocal8Bit() + '\n' + words.Command.toLocal8Bit() + ": "
        + run.CommandLine + '\n' + words.Folder.toLocal8Bit() + ": " + run.Folder + '\n';
    text = words.Status + QStringLiteral(": ");
    if (!run.Finished) {
        text += words.Running;
    } else {
        text += QString::number(run.Status);
        if (run.Status < 0)
            text += QStringLiteral(" (") + words.NotStarted + QLatin1Char(')');
        // A message of several lines keeps them, indented under the status.
        if (!run.Message.isEmpty())
            text += QStringLiteral(": ") + QString(run.Message).replace(QLatin1Char('\r'),
                                                                       QStringLiteral("\n  "));
    }
    const qint64 left = run.Dropped + from;
    text += QLatin1Char('\n')
        + (left > 0 ? FillPlaceholders(words.LeftOut, {QString::number(left)}) : words.Output);
    return bytes + text.toLocal8Bit() + ":\n";
}

bool TToolLog::ReadOutput(const TToolRun &run, qint64 from, qint64 length, QByteArray &bytes)
{
    from = std::clamp<qint64>(from, 0, run.Kept);
    length = std::clamp<qint64>(length, 0, run.Kept - from);
    if (run.SpoolAt < 0) {
        bytes = run.Output.mid(from, length);
        return true;
    }
    return spool_.Read(run.SpoolAt + from, length, bytes);
}

QByteArray TToolLog::Output(const TToolRun &run)
{
    QByteArray bytes;
    ReadOutput(run, 0, run.Kept, bytes);
    return bytes;
}

QByteArray TToolLog::Text(const TToolRun &run, const TToolRunWords &words, qint64 tail,
                          bool *cut)
{
    // What a run still going holds past the bound is left out, as its next trim will.
    qint64 from = std::max<qint64>(0, run.Kept - MaxOutput);
    const bool tailCut = run.Kept - from > tail;
    if (cut)
        *cut = tailCut;
    if (tailCut)
        from = run.Kept - tail;
    QByteArray output;
    if (!ReadOutput(run, from, run.Kept - from, output)) {
        output = words.Unread.toLocal8Bit();
    } else if (tailCut) {
        const qsizetype lf = output.left(TailLineSearch).indexOf('\n');
        if (lf >= 0) {
            output.remove(0, lf + 1);
            from += lf + 1;
        }
    }
    QByteArray text = Header(run, words, from) + output;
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
        Drop();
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
                run->Kept = out.size();
                live.LineStart = out.size();
                ++p;
                continue;
            }
            // A carriage return without a line feed: the tool writes the line anew.
            out.truncate(live.LineStart);
            run->Kept = out.size();
        }
        // Everything up to the next CR goes in one piece; its line feeds only move where
        // the unfinished line begins.
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
        const QByteArrayView piece(p, (cr ? cr : end) - p);
        Put(*run, live, piece.data(), piece.size());
        if (const qsizetype lf = piece.lastIndexOf('\n'); lf >= 0)
            live.LineStart = std::max<qsizetype>(0, out.size() - (piece.size() - lf - 1));
        if (!cr)
            break;
        live.PendingCr = true;
        p = cr + 1;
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
        run.Kept = out.size();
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
    run.Kept = rest;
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
    WriteToFile(*run);
    SpoolOutput(*run);
    emit RunEnded(number);
}

void TToolLog::SpoolOutput(TToolRun &run)
{
    if (run.Output.isEmpty())
        return;
    const qint64 at = spool_.Put(run.Output);
    if (at < 0) {
        // Without a spool the output stays here, as small as it can be.
        run.Output.squeeze();
        return;
    }
    run.SpoolAt = at;
    run.Output = QByteArray();
}

void TToolLog::Drop()
{
    runs_.pop_front();
    // Runs that overlap end, and are spooled, in another order than they began.
    qint64 keptFrom = -1;
    for (const TToolRun &run : runs_) {
        if (run.SpoolAt >= 0 && (keptFrom < 0 || run.SpoolAt < keptFrom))
            keptFrom = run.SpoolAt;
    }
    if (keptFrom >= 0)
        spool_.Release(keptFrom);
}

bool TToolLog::WriteSession(const std::function<bool(const QByteArray &)> &write,
                            const TToolRunWords &words)
{
    for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
        if (it != runs_.rbegin() && !write(QByteArray("\n")))
            return false;
        const TToolRun &run = *it;
        const qint64 from = std::max<qint64>(0, run.Kept - MaxOutput);
        QByteArray piece = Header(run, words, from);
        QByteArray output;
        for (qint64 at = from; at < run.Kept; at += Piece) {
            if (!ReadOutput(run, at, Piece, output)) {
                piece += words.Unread.toLocal8Bit();
                break;
            }
            piece += output;
            if (!write(piece))
                return false;
            piece.clear();
        }
        if (!piece.isEmpty() && !write(piece))
            return false;
        if (!output.endsWith('\n') && !write(QByteArray("\n")))
            return false;
    }
    return true;
}

QByteArray TToolLog::SessionText(const TToolRunWords &words)
{
    QByteArray text;
    WriteSession([&text](const QByteArray &piece) {
        text += piece;
        return true;
    }, words);
    return text;
}

void TToolLog::SetFile(const QString &path)
{
    file_ = path;
    fileChecked_ = false;
    fileFailureTold_ = false;
    // The spool lives beside the log file; without one in the temporary folder. The
    // program's start sets the file: what killed programs left there goes then.
    spool_.SetFolder(path.isEmpty() ? QString() : QFileInfo(path).absolutePath());
    if (!path.isEmpty())
        spool_.Sweep();
}

void TToolLog::WriteToFile(const TToolRun &run)
{
    if (file_.isEmpty())
        return;
    // The session's first record must not follow half a record of a program killed
    // while it wrote.
    if (!fileChecked_)
        fileChecked_ = ToolLogFile::Repair(file_);
    const QByteArray text = ToolLogFile::Record(run.Number, Text(run));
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
    QString why;
    if (!ToolLogFile::Append(file_, text, &why) && !fileFailureTold_) {
        fileFailureTold_ = true;
        emit FileFailed(file_, why);
    }
}

void TToolLog::Clear()
{
    runs_.clear();
    live_.clear();
    spool_.Clear();
}
