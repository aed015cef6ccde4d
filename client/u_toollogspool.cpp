// TToolLogSpool: finished runs' output on disk, read back on demand.
#include "u_toollogspool.h"

#include <QDir>
#include <QTemporaryFile>

#include "platform/heldlock.h"

namespace {

const QString SpoolPattern = QStringLiteral("garvo_gui.log.spool.");

// Released bytes are copied away only past this much, and only once they outweigh the
// kept ones, so each kept byte is copied a bounded number of times.
constexpr qint64 CompactFrom = qint64(8) * 1024 * 1024;
constexpr qint64 CopyPiece = qint64(256) * 1024;

} // namespace

TToolLogSpool::TToolLogSpool() = default;
TToolLogSpool::~TToolLogSpool() = default;

// Unnamed where the system allows it, so a killed program leaves nothing behind. Where
// it has a name, it is held as in use while it is open, so that the sweep of another
// program's start tells it from one that a killed program left.
std::unique_ptr<QTemporaryFile> TToolLogSpool::NewFile(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return nullptr;
    auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(SpoolPattern + QStringLiteral("XXXXXX")));
    if (!file->open())
        return nullptr;
    THeldLock::HoldOpenFile(*file);
    return file;
}

void TToolLogSpool::Sweep()
{
    QStringList folders{QDir::tempPath()};
    if (!folder_.isEmpty())
        folders.prepend(folder_);
    for (const QString &folder : folders) {
        const QString key = QDir::cleanPath(QDir(folder).absolutePath());
        if (swept_.contains(key))
            continue;
        swept_.append(key);
        const QDir place(folder);
        for (const QString &name : place.entryList({SpoolPattern + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
            const QString path = place.filePath(name);
            if (THeldLock::Abandoned(path))
                QFile::remove(path);
        }
    }
}

bool TToolLogSpool::Open()
{
    if (file_)
        return true;
    // Beside the log where that folder takes a file, else in the temporary folder.
    QStringList folders{QDir::tempPath()};
    if (!folder_.isEmpty())
        folders.prepend(folder_);
    for (const QString &folder : folders) {
        if (auto file = NewFile(folder)) {
            file_ = std::move(file);
            where_ = folder;
            base_ = released_;
            return true;
        }
    }
    return false;
}

qint64 TToolLogSpool::Put(const QByteArray &bytes)
{
    if (!Open())
        return -1;
    const qint64 end = file_->size();
    if (!file_->seek(end))
        return -1;
    if (file_->write(bytes) != bytes.size() || !file_->flush()) {
        // Half a piece is no use to anyone; the spool goes on from where it was.
        file_->resize(end);
        return -1;
    }
    return base_ + end;
}

bool TToolLogSpool::Read(qint64 at, qint64 length, QByteArray &bytes)
{
    bytes.clear();
    if (length <= 0)
        return true;
    if (!file_ || at < base_ || !file_->seek(at - base_))
        return false;
    bytes = file_->read(length);
    return bytes.size() == length;
}

void TToolLogSpool::Release(qint64 before)
{
    released_ = std::max(released_, before);
    if (file_ && released_ - base_ > CompactFrom && released_ - base_ > file_->size() / 2)
        Compact();
}

void TToolLogSpool::Compact()
{
    auto fresh = NewFile(where_);
    if (!fresh || !file_->seek(released_ - base_))
        return;
    // Piece by piece: the copy never holds much in memory. Where it fails the old file
    // simply stays in use.
    while (!file_->atEnd()) {
        const QByteArray piece = file_->read(CopyPiece);
        if (piece.isEmpty() || fresh->write(piece) != piece.size())
            return;
    }
    if (!fresh->flush())
        return;
    file_ = std::move(fresh);
    base_ = released_;
}

void TToolLogSpool::Clear()
{
    if (file_) {
        released_ = base_ + file_->size();
        file_.reset();
    }
    base_ = released_;
}

qint64 TToolLogSpool::FileSize() const
{
    return file_ ? file_->size() : 0;
}
