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

// As QSaveFile does: a link is replaced by way of the file it points to.
QString FinalName(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Opens the temporary file for this save alone. A file left by a killed save is taken
// over; one that another save is still writing is not.
int OpenTemporary(const QByteArray &name, mode_t mode)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                                mode);
        if (fd < 0)
            return -1;
        Descriptor temp(fd);
        struct stat opened;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0
            || !S_ISREG(opened.st_mode))
            return -1;
        // The name may have been renamed into place by another save meanwhile: then
        // this is no longer the temporary file, and truncating it would lose that save.
        struct stat named;
        if (::lstat(name.constData(), &named) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino) {
            if (::ftruncate(fd, 0) != 0)
                return -1;
            return temp.Release();
        }
    }
    return -1;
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
    // Room for one byte more than the file had: a file that grew since gets more room,
    // up to one byte past the bound, which tells a file too large.
    QByteArray buffer(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == buffer.size()) {
            if (buffer.size() > MaxSize)
                break;
            buffer.resize(MaxSize + 1);
        }
        const ssize_t n = ::read(file.get(), buffer.data() + got, size_t(buffer.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReadResult::Refused;
        if (n == 0)
            break;
        got += n;
    }
    if (got > MaxSize)
        return ReadResult::Refused;
    buffer.truncate(got);
    bytes = std::move(buffer);
    return ReadResult::Read;
}

bool Replace(const QString &path, const QByteArray &bytes)
{
    const QString finalPath = FinalName(path);
    const QByteArray finalName = QFile::encodeName(finalPath);
    const QByteArray tempName = QFile::encodeName(TemporaryName(finalPath));
    if (finalName.isEmpty() || finalName.contains('\0'))
        return false;

    // A new file gets the usual rights (less the umask); a replaced one keeps its own.
    bool replacing = false;
    struct stat old;
    if (::lstat(finalName.constData(), &old) == 0) {
        // A file the user may not write stays as it is, though its folder would allow
        // replacing it.
        if (!S_ISREG(old.st_mode) || ::access(finalName.constData(), W_OK) != 0)
            return false;
        replacing = true;
    } else if (!Missing(errno)) {
        return false;
    }

    Descriptor temp(OpenTemporary(tempName, 0666));
    if (temp.get() < 0)
        return false;
    const bool written = WriteAll(temp.get(), bytes)
        && (!replacing || ::fchmod(temp.get(), old.st_mode & 07777) == 0)
        && ::fsync(temp.get()) == 0;
    if (!written || ::rename(tempName.constData(), finalName.constData()) != 0) {
        ::unlink(tempName.constData());
        return false;
    }
    return true;
}

} // namespace PlainFile
