#pragma once
// Write failures that hold for root as well, who may write anywhere: a disk that is
// full, and a folder mounted read-only.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestEnv {

// While it lives, no file of this process can grow past the given size: the write that
// would goes wrong as on a full disk.
class FullDisk {
public:
    explicit FullDisk(rlim_t room)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = room;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

enum class ReadOnlyRun { WriteRefused, WriteDone, NoReadOnlyFolder };

// Runs write() in a child process that sees folder read-only: for root through a
// read-only bind mount of its own (no other process sees it), for anyone else through
// the folder's rights. write() reports whether it claimed success.
inline ReadOnlyRun InReadOnlyFolder(const QString &folder, const std::function<bool()> &write)
{
    const QByteArray path = QFile::encodeName(folder);
    const bool root = ::geteuid() == 0;
    if (!root && ::chmod(path.constData(), 0555) != 0)
        return ReadOnlyRun::NoReadOnlyFolder;
    const pid_t child = ::fork();
    if (child == 0) {
        if (root
            && (::unshare(CLONE_NEWNS) != 0
                || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0
                || ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                           nullptr) != 0))
            ::_exit(3);
        ::_exit(write() ? 1 : 0);
    }
    int status = -1;
    if (child > 0)
        ::waitpid(child, &status, 0);
    if (!root)
        ::chmod(path.constData(), 0755);
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 3)
        return ReadOnlyRun::NoReadOnlyFolder;
    return WEXITSTATUS(status) == 0 ? ReadOnlyRun::WriteRefused : ReadOnlyRun::WriteDone;
}

} // namespace TestEnv
