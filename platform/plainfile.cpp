/*
 * Holds the steps of reading and replacing that need no system call of their own. ReadUpToMax
 * fills a buffer through a callback, and Replacement orders the platform's Open, WriteOs, CommitOs
 * and Abandon so that the first failure ends the save and later calls return false.
 */
#include "plainfile.h"

#include <algorithm>

namespace PlainFile {

ReadResult ReadUpToMax(qint64 size, QByteArray &bytes,
                       const std::function<qint64(char *into, qint64 room)> &read)
{
    // Room for one byte more than the file had: a file that grew since gets more room,
    // up to one byte past the bound, which tells a file too large.
    QByteArray buffer(qsizetype(std::clamp<qint64>(size, 0, MaxSize)) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        // A file seen with 10 bytes gets room for 11: if unchanged, it ends on a read of 0 with a
        // byte to spare; if grown, it fills all 11 and the buffer jumps to 1048577.
        if (got == buffer.size()) {
            if (buffer.size() > MaxSize)
                break;
            buffer.resize(MaxSize + 1);
        }
        const qint64 n = read(buffer.data() + got, buffer.size() - got);
        if (n < 0)
            return ReadResult::Refused;
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    if (got > MaxSize)
        return ReadResult::Refused;
    buffer.truncate(got);
    bytes = std::move(buffer);
    return ReadResult::Read;
}

QString TemporaryName(const QString &path)
{
    return path + QStringLiteral(".saving");
}

Replacement::Replacement(const QString &path) : path_(path)
{
    Open();
}

Replacement::~Replacement()
{
    if (!done_)
        Abandon();
}

bool Replacement::Write(QByteArrayView piece)
{
    if (Failed() || done_)
        return false;
    if (piece.isEmpty() || WriteOs(piece))
        return true;
    Abandon();
    return false;
}

bool Replacement::Commit()
{
    if (Failed() || done_)
        return false;
    if (!CommitOs()) {
        Abandon();
        return false;
    }
    done_ = true;
    return true;
}

bool Replace(const QString &path, QByteArrayView bytes, QString *why)
{
    Replacement file(path);
    // A failed open needs no test of its own: Write then returns false and Error() holds the
    // reason.
    const bool saved = file.Write(bytes) && file.Commit();
    if (why)
        *why = file.Error();
    return saved;
}

} // namespace PlainFile
