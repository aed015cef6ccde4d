#include "plainfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlainFile {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool Missing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

bool Fail(QString &error, int code)
{
    error = qt_error_string(code);
    return false;
}

// As QSaveFile does: a link is replaced by way of the file it points to.
QString FinalName(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

bool WriteAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = ENOSPC;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Opens the temporary file for this save alone. A file left by a killed save is taken
// over; one that another save is still writing is not (EBUSY). -1 with errno set when
// it cannot be had.
int OpenTemporary(const QByteArray &name, mode_t mode)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        Descriptor temp(::open(name.constData(),
                               O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
        if (temp.get() < 0)
            return -1;
        struct stat opened;
        int error = 0;
        if (::fstat(temp.get(), &opened) != 0)
            error = errno;
        else if (!S_ISREG(opened.st_mode))
            error = EINVAL;
        else if (::flock(temp.get(), LOCK_EX | LOCK_NB) != 0)
            error = errno == EWOULDBLOCK ? EBUSY : errno;
        if (error != 0) {
            temp.Close();
            errno = error;
            return -1;
        }
        // The name may have been renamed into place by another save meanwhile: then
        // this is no longer the temporary file, and truncating it would lose that save.
        struct stat named;
        if (::lstat(name.constData(), &named) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino) {
            if (::ftruncate(temp.get(), 0) != 0) {
                error = errno;
                temp.Close();
                errno = error;
                return -1;
            }
            return temp.Release();
        }
    }
    errno = EBUSY;
    return -1;
}

// The rename is an entry of the folder: until the folder is on the disk as well, a
// power cut may bring the old file back. The new file is in place whatever this answers,
// so a folder that cannot be synced (some file systems refuse) changes nothing of what
// the save reports.
void SyncFolder(const QString &file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    const Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

} // namespace

ReadResult Read(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.contains('\0'))
        return ReadResult::Missing;
    // The kind is checked before the open too: opening some devices already acts.
    struct stat info;
    if (::stat(name.constData(), &info) != 0)
        return Missing(errno) ? ReadResult::Missing : ReadResult::Refused;
    if (!S_ISREG(info.st_mode) || info.st_size > MaxSize)
        return ReadResult::Refused;
    Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return Missing(errno) ? ReadResult::Missing : ReadResult::Refused;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxSize)
        return ReadResult::Refused;
    return ReadUpToMax(qint64(info.st_size), bytes, [&file](char *into, qint64 room) -> qint64 {
        for (;;) {
            const ssize_t n = ::read(file.get(), into, size_t(room));
            if (n >= 0 || errno != EINTR)
                return n;
        }
    });
}

bool Replacement::Open()
{
    path_ = FinalName(path_);
    const QByteArray finalName = QFile::encodeName(path_);
    if (finalName.isEmpty() || finalName.contains('\0'))
        return Fail(error_, ENOENT);

    // A new file gets the usual rights (less the umask); a replaced one keeps its own.
    struct stat old;
    if (::lstat(finalName.constData(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            return Fail(error_, EISDIR);
        if (!S_ISREG(old.st_mode))
            return Fail(error_, EINVAL);
        // A file the user may not write stays as it is, though its folder would allow
        // replacing it.
        if (::access(finalName.constData(), W_OK) != 0)
            return Fail(error_, errno);
        replacing_ = true;
        mode_ = old.st_mode & 07777;
    } else if (!Missing(errno)) {
        return Fail(error_, errno);
    }
    const int fd = OpenTemporary(QFile::encodeName(TemporaryName(path_)), 0666);
    if (fd < 0)
        return Fail(error_, errno);
    handle_ = fd;
    return true;
}

bool Replacement::WriteOs(QByteArrayView piece)
{
    return WriteAll(int(handle_), piece) || Fail(error_, errno);
}

bool Replacement::CommitOs()
{
    const int fd = int(handle_);
    if ((replacing_ && ::fchmod(fd, mode_) != 0) || ::fsync(fd) != 0)
        return Fail(error_, errno);
    if (::rename(QFile::encodeName(TemporaryName(path_)).constData(),
                 QFile::encodeName(path_).constData())
        != 0)
        return Fail(error_, errno);
    handle_ = -1;
    // The rename is done and the bytes are on the disk; a close that fails now loses
    // nothing.
    ::close(fd);
    SyncFolder(path_);
    return true;
}

void Replacement::Abandon()
{
    if (handle_ < 0)
        return;
    // Removed while the lock is held, so no other save's file of that name goes.
    ::unlink(QFile::encodeName(TemporaryName(path_)).constData());
    ::close(int(handle_));
    handle_ = -1;
}

bool FolderTakesFiles(const QString &folder, QString *why)
{
    QString error;
    const QByteArray name = QFile::encodeName(folder);
    struct stat info;
    if (name.isEmpty() || name.contains('\0') || ::stat(name.constData(), &info) != 0)
        Fail(error, name.isEmpty() || name.contains('\0') ? ENOENT : errno);
    else if (!S_ISDIR(info.st_mode))
        Fail(error, ENOTDIR);
    for (int attempt = 0; error.isEmpty() && attempt < 100; ++attempt) {
        const QByteArray probe = name + "/.garvo_gui-" + QByteArray::number(::getpid()) + '-'
            + QByteArray::number(attempt) + ".probe";
        Descriptor file(::open(probe.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.get() < 0) {
            // A folder that is there but makes no files (as in /proc) says ENOENT.
            if (errno != EEXIST)
                Fail(error, errno == ENOENT ? EACCES : errno);
            continue;
        }
        if (!WriteAll(file.get(), "x") || ::fsync(file.get()) != 0)
            Fail(error, errno);
        ::unlink(probe.constData());
        break;
    }
    if (why)
        *why = error;
    return error.isEmpty();
}

} // namespace PlainFile
