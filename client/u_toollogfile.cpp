// ToolLogFile: records of finished runs that a kill or a full disk cannot leave torn.
#include "u_toollogfile.h"

#include <QByteArrayView>
#include <QFile>

namespace {

// The start of a record's end line; the newline is the last byte of the record's text.
constexpr QByteArrayView EndMark = "\nEnd of run ";
// More than the largest record (its output is bounded to 1 MiB): the last whole record
// always begins inside the tail that is read.
constexpr qint64 TailWindow = qint64(4) * 1024 * 1024;

// Where the record whose end line begins at mark ends (just past its empty line), or -1
// when that is no true end line of a whole record.
qsizetype RecordEnd(QByteArrayView tail, qsizetype mark)
{
    const qsizetype numberAt = mark + EndMark.size();
    const qsizetype lineEnd = tail.indexOf('\n', numberAt);
    if (lineEnd < 0 || lineEnd + 1 >= tail.size() || tail.at(lineEnd + 1) != '\n')
        return -1;
    const QByteArrayView line = tail.sliced(numberAt, lineEnd - numberAt);
    const qsizetype comma = line.indexOf(", ");
    if (comma <= 0 || !line.endsWith(" bytes"))
        return -1;
    const QByteArrayView number = line.first(comma);
    bool numberOk = false;
    bool lengthOk = false;
    const qulonglong run = number.toULongLong(&numberOk);
    const qint64 length = line.sliced(comma + 2).chopped(6).toLongLong(&lengthOk);
    const qint64 textStart = mark + 1 - length;
    if (!numberOk || !lengthOk || length <= 0 || textStart < 0)
        return -1;
    // The record the length points back to must begin with the same run's first line.
    const QByteArray head = "Run " + QByteArray::number(run) + ", started ";
    if (!tail.sliced(textStart).startsWith(head))
        return -1;
    return lineEnd + 2;
}

// How much of the file stays: up to the end of its last whole record.
qint64 WholePart(QByteArrayView tail, qint64 tailAt)
{
    for (qsizetype from = tail.size() - 1; from >= 0;) {
        const qsizetype mark = tail.lastIndexOf(EndMark, from);
        if (mark < 0)
            break;
        if (const qsizetype end = RecordEnd(tail, mark); end > 0)
            return tailAt + end;
        from = mark - 1;
    }
    // No end line at all: records of an older version end with an empty line, and a
    // record torn there at least leaves the next one its own line.
    if (tail.endsWith("\n\n"))
        return tailAt + tail.size();
    if (const qsizetype start = tail.lastIndexOf("\n\nRun "); start >= 0)
        return tailAt + start + 2;
    if (tailAt == 0 && tail.startsWith("Run "))
        return 0;
    return tailAt + tail.size();
}

} // namespace

namespace ToolLogFile {

QByteArray Record(quint64 number, const QByteArray &text)
{
    QByteArray record = text;
    if (!record.endsWith('\n'))
        record += '\n';
    const qsizetype length = record.size();
    record += EndMark.sliced(1).toByteArray() + QByteArray::number(number) + ", "
        + QByteArray::number(length) + " bytes\n\n";
    return record;
}

bool Repair(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 size = file.size();
    const qint64 tailAt = std::max<qint64>(0, size - TailWindow);
    if (!file.seek(tailAt))
        return false;
    const QByteArray tail = file.read(size - tailAt);
    if (tail.size() != size - tailAt)
        return false;
    const qint64 keep = WholePart(tail, tailAt);
    return keep == size || file.resize(keep);
}

bool Append(const QString &path, const QByteArray &record, QString *why)
{
    QFile file(path);
    const auto fail = [&] {
        if (why)
            *why = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail();
    const qint64 before = file.size();
    if (file.write(record) == record.size())
        return true;
    const bool failed = fail();
    // Only what this write added is taken back; another program's record stays.
    const qint64 after = file.size();
    if (after > before && after - before < record.size())
        file.resize(before);
    return failed;
}

} // namespace ToolLogFile
