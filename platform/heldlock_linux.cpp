#include "heldlock.h"

#include <QFile>
#include <QFileDevice>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The lock of an open file without waiting; the file stays open while it is held.
int LockedOpen(const QString &path, int flags)
{
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and with it the
    // lock.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

THeldLock::~THeldLock() { Release(); }

bool THeldLock::Take(const QString &path)
{
    // An older descriptor of the same file would make our own new attempt fail.
    Release();
    handle_ = LockedOpen(path, O_RDWR | O_CREAT);
    return Held();
}

void THeldLock::Release()
{
    if (handle_ != -1)
        ::close(static_cast<int>(handle_));
    handle_ = -1;
}

bool THeldLock::Abandoned(const QString &path)
{
    // Without O_CREAT, so that asking about a missing file does not create it.
    const int fd = LockedOpen(path, O_RDONLY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool THeldLock::HoldOpenFile(QFileDevice &file)
{
    // The lock goes with the file's descriptor, when it is closed or the process ends.
    return file.isOpen() && file.handle() >= 0 && ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}
