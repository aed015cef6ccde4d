#include "u_outputlines.h"

#include "platform/inicodec.h"

#include <cstring>

namespace {

// What Clear keeps of ToolOutput's room: the few lines a window holds at a time, so that
// the next chunk needs no new allocation; a big output nobody read gives its memory back.
constexpr qsizetype KeptCapacity = qsizetype{64} * 1024;

} // namespace

qsizetype TLineCutter::Find(char c, qsizetype from) const
{
    const void *at = std::memchr(text_.data() + from, c, size_t(text_.size() - from));
    return at ? static_cast<const char *>(at) - text_.data() : text_.size();
}

bool TLineCutter::Next(QByteArrayView &line)
{
    const qsizetype size = text_.size();
    if (position_ >= size)
        return false;
    if (cr_ < position_)
        cr_ = Find('\r', position_);
    if (lf_ < position_)
        lf_ = Find('\n', position_);
    const qsizetype end = qMin(cr_, lf_);
    line = text_.sliced(position_, end - position_);
    ended_ = end < size;
    position_ = ended_ ? end + 1 : size;
    // CR LF is one line end.
    if (end == cr_ && position_ < size && text_[position_] == '\n')
        ++position_;
    return true;
}

QList<QByteArray> OutputLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    TLineCutter cutter(IniCodec::UpToZero(QByteArrayView(text)));
    QByteArrayView line;
    while (cutter.Next(line))
        lines.append(line.toByteArray());
    return lines;
}

namespace ToolOutputText {

void TakeCompleteLines(qsizetype keep, const std::function<void(QByteArrayView line)> &take)
{
    TLineCutter cutter{QByteArrayView(ToolOutput)};
    qsizetype taken = 0;
    QByteArrayView line;
    while (cutter.Next(line) && cutter.Ended()) {
        take(IniCodec::UpToZero(line));
        taken = cutter.Position();
    }
    // In place: the unfinished line moves to the front, and the room stays for what follows.
    const qsizetype rest = qMin(ToolOutput.size() - taken, qMax<qsizetype>(keep, 0));
    if (taken > 0 && rest > 0)
        std::memmove(ToolOutput.data(), ToolOutput.constData() + taken, size_t(rest));
    ToolOutput.resize(rest);
}

QByteArrayView UnfinishedLine()
{
    return IniCodec::UpToZero(QByteArrayView(ToolOutput));
}

void Clear()
{
    if (ToolOutput.capacity() <= KeptCapacity)
        ToolOutput.resize(0);
    else
        ToolOutput.clear();
}

} // namespace ToolOutputText
