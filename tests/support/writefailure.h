#pragma once
// Write failures that hold for root as well, who may write anywhere: a disk that is
// full, and a folder mounted read-only.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestEnv {

// The checks below run in a child forked from this process. ThreadSanitizer cannot follow
// a child of a process with threads that starts threads itself (a tool run does): a check
// that runs the tool there is left to the builds without it.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool ForkedChildRunsThreads = false;
#elif defined(__has_feature)
#    if __has_feature(thread_sanitizer)
inline constexpr bool ForkedChildRunsThreads = false;
#    else
inline constexpr bool ForkedChildRunsThreads = true;
#    endif
#else
inline constexpr bool ForkedChildRunsThreads = true;
#endif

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

// Runs prepare() and then check() in a child process that sees folder as a small file
// system of its own (a tmpfs mounted there in a private mount namespace, so no other
// process sees it), filled up between the two so that only about `room` bytes stay free.
// The fill lies in the subfolder ".fill". check() returns what went wrong, empty when
// nothing did. Nothing when no such file system could be had.
inline std::optional<QByteArray> InFullFolder(const QString &folder, qint64 room,
                                              const std::function<bool()> &prepare,
                                              const std::function<QByteArray()> &check)
{
    int report[2];
    if (::pipe(report) != 0)
        return std::nullopt;
    const QByteArray path = QFile::encodeName(folder);
    const uid_t uid = ::geteuid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        // Anyone but root needs a user namespace of his own to mount.
        if (uid != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                ::_exit(3);
            const auto put = [](const char *file, const QByteArray &text) {
                const int fd = ::open(file, O_WRONLY);
                const bool done = fd >= 0 && ::write(fd, text.constData(), size_t(text.size()))
                    == text.size();
                if (fd >= 0)
                    ::close(fd);
                return done;
            };
            put("/proc/self/setgroups", "deny");
            if (!put("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1"))
                ::_exit(3);
        } else if (::unshare(CLONE_NEWNS) != 0) {
            ::_exit(3);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", path.constData(), "tmpfs", 0, "size=512k,mode=0755") != 0)
            ::_exit(3);
        if (!prepare())
            ::_exit(4);
        const QByteArray fill = path + "/.fill";
        ::mkdir(fill.constData(), 0755);
        const QByteArray page(4096, 'f');
        int pages = 0;
        for (;; ++pages) {
            const QByteArray name = fill + '/' + QByteArray::number(pages);
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const bool whole = fd >= 0 && ::write(fd, page.constData(), size_t(page.size()))
                == page.size();
            if (fd >= 0)
                ::close(fd);
            if (!whole) {
                ::unlink(name.constData());
                break;
            }
        }
        for (int freed = 0; freed * page.size() < room && freed < pages; ++freed)
            ::unlink((fill + '/' + QByteArray::number(freed)).constData());
        const QByteArray result = check();
        const bool sent = ::write(report[1], result.constData(), size_t(result.size()))
            == result.size();
        ::_exit(sent ? 0 : 4);
    }
    ::close(report[1]);
    QByteArray result;
    char buffer[512];
    for (ssize_t n; child > 0 && (n = ::read(report[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        result.append(buffer, n);
    }
    ::close(report[0]);
    int status = -1;
    if (child > 0)
        ::waitpid(child, &status, 0);
    if (child < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 3))
        return std::nullopt;
    if (!WIFEXITED(status))
        return QByteArray("the check was ended by a signal");
    if (WEXITSTATUS(status) != 0)
        return QByteArray("the full folder could not be prepared");
    return result;
}

} // namespace TestEnv
