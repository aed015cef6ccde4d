#include "plainfile.h"

namespace PlainFile {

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
    const bool saved = file.Write(bytes) && file.Commit();
    if (why)
        *why = file.Error();
    return saved;
}

} // namespace PlainFile
