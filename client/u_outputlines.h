#pragma once
// The lines of the tool's output. Every reader cuts them by the same rules: a line ends at
// a CR, at a LF, or at a CR followed by a LF (one end); a last line without an end counts;
// a final end adds no empty line. A zero byte ends the text: the whole text when it is
// read at once, and the text of its line while ToolOutput is read as it arrives.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>

// Process-wide: what the running tool wrote since it was last cleared.
extern QByteArray ToolOutput;

// Cuts a text into lines one at a time, without copying them.
class TLineCutter {
public:
    explicit TLineCutter(QByteArrayView text) : text_(text) {}
    // The next line, without its end; false once the text is used up.
    bool Next(QByteArrayView &line);
    // The line that Next gave last had an end behind it.
    bool Ended() const { return ended_; }
    // Where the text after that line and its end begins.
    qsizetype Position() const { return position_; }

private:
    // The first c at or after from; the text's size when there is none.
    qsizetype Find(char c, qsizetype from) const;

    QByteArrayView text_;
    qsizetype position_ = 0;
    // The next CR and LF at or after position_, kept so that each byte is looked at once.
    qsizetype cr_ = -1;
    qsizetype lf_ = -1;
    bool ended_ = false;
};

// The lines of a whole output, up to its first zero byte.
QList<QByteArray> OutputLines(const QByteArray &text);

// What windows take from ToolOutput as it arrives, so that none indexes its bytes itself.
namespace ToolOutputText {
// Hands each complete line of ToolOutput to take, in order, cut at a zero byte, and takes
// them out of ToolOutput; the unfinished last line stays, at most keep bytes of it. A line
// is valid only during its call, which must leave ToolOutput alone.
void TakeCompleteLines(qsizetype keep, const std::function<void(QByteArrayView line)> &take);
// The unfinished last line as it stands, cut at a zero byte; valid until ToolOutput changes.
QByteArrayView UnfinishedLine();
void Clear();
} // namespace ToolOutputText
