/*
 * Implements the tool's files, output streams, stop requests and crash handling on POSIX calls.
 * Openers pass their descriptor through Checked, which turns errno into an error kind and a text,
 * and a File holds that descriptor until Release or Close sets it to -1. A stop signal only sets a
 * flag, which callers poll through Interrupted and the file loops consult when a signal breaks off
 * a call. A fatal signal removes the path last given to SetCrashCleanup and ends the process. Both
 * reactions start only once InstallStopHandlers has run.
 */
#include "system.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace garvo {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_quiet = 0;
volatile std::sig_atomic_t g_crashStatus = 1;
char g_cleanup[4096];

void OnStop(int) { g_interrupted = 1; }

// Keeps to unlink, write and _exit, which may be called inside a signal handler; stdio or a heap
// allocation could hang on a lock that the broken-off code still holds. That is also why the path
// waits in a fixed array.
void OnCrash(int)
{
    if (g_cleanup[0])
        ::unlink(g_cleanup);
    static const char message[] = "garvo: reading the image failed fatally; it is probably damaged\n";
    if (!g_quiet) {
        const ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
        (void)ignored;
    }
    ::_exit(g_crashStatus);
}

int Fd(intptr_t handle) { return static_cast<int>(handle); }

// The outcome of an open call, for the caller's error and why.
intptr_t Checked(int fd, File::Error *error, std::string *why)
{
    // Saved before anything else can overwrite it. It only counts when fd is negative, as a
    // successful open leaves an old value behind.
    const int code = errno;
    if (error)
        *error = fd >= 0                              ? File::Error::None
                 : code == ENOENT || code == ENOTDIR ? File::Error::Missing
                 : code == EEXIST                    ? File::Error::Exists
                                                     : File::Error::Other;
    if (fd < 0 && why)
        *why = std::strerror(code);
    return fd;
}

// Best effort: an error other than EINTR drops the rest without a report. Unlike WriteAll it
// retries even after a stop request, so closing messages still get out.
void WriteFd(int fd, const std::string &text)
{
    const char *data = text.data();
    size_t len = text.size();
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        len -= static_cast<size_t>(n);
    }
}

} // namespace

void File::Release()
{
    if (handle_ >= 0)
        ::close(Fd(handle_));
    handle_ = -1;
}

File File::OpenRead(const std::filesystem::path &path, Error *error, std::string *why)
{
    return File(Checked(::open(path.c_str(), O_RDONLY | O_CLOEXEC), error, why));
}

File File::CreateNew(const std::filesystem::path &path, Error *error, std::string *why)
{
    // O_EXCL makes the test and the creation one step, so an existing file is left untouched and
    // reported as Exists.
    return File(Checked(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644), error, why));
}

// POSIX stops the tool by a signal it answers, so its own clean-up suffices.
File File::CreateTemporary(const std::filesystem::path &path, Error *error, std::string *why)
{
    return CreateNew(path, error, why);
}

// Nothing has to be undone, because CreateTemporary makes an ordinary file that outlives its
// descriptor.
bool File::Keep(std::string *) { return true; }

File File::OpenForLock(const std::filesystem::path &path, std::string *why)
{
    return File(Checked(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644), nullptr, why));
}

bool File::IsOpen() const { return handle_ >= 0; }

std::optional<uint64_t> File::Size() const
{
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0)
        return std::nullopt;
    // Block devices report a st_size of 0, so only a regular file is answered from it.
    if (S_ISREG(st.st_mode))
        return static_cast<uint64_t>(st.st_size);
    // A drive's device tells the size of its disc by where its end lies.
    const off_t end = ::lseek(Fd(handle_), 0, SEEK_END);
    // The seek has moved the descriptor's position, which does not disturb ReadAt, since pread
    // brings its own offset.
    if (end < 0)
        return std::nullopt;
    return static_cast<uint64_t>(end);
}

// May return fewer bytes than asked, and 0 at the end of the file, so a caller that needs the full
// length has to loop.
long long File::ReadAt(uint64_t offset, void *buffer, size_t len, std::string *why) const
{
    while (true) {
        const ssize_t n = ::pread(Fd(handle_), buffer, len, static_cast<off_t>(offset));
        if (n >= 0)
            return n;
        if (errno == EINTR && !g_interrupted)
            continue;
        if (why)
            *why = std::strerror(errno);
        return -1;
    }
}

bool File::WriteAll(const void *data, size_t len, std::string *why)
{
    const char *from = static_cast<const char *>(data);
    while (len > 0) {
        const ssize_t n = ::write(Fd(handle_), from, len);
        if (n < 0 && errno == EINTR && !g_interrupted)
            continue;
        // Zero counts as a failure too, since len would not shrink and the loop might never end.
        if (n <= 0) {
            if (why)
                *why = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        from += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

bool File::Close(std::string *why)
{
    const int fd = Fd(handle_);
    // Forgotten before the call, so that Release cannot close the number again. Linux frees it
    // even when close reports an error, and it may soon belong to another file.
    handle_ = -1;
    if (::close(fd) == 0)
        return true;
    if (why)
        *why = std::strerror(errno);
    return false;
}

bool File::LockExclusive()
{
    while (::flock(Fd(handle_), LOCK_EX) != 0) {
        if (errno != EINTR || g_interrupted)
            return false;
    }
    return true;
}

File::CopyResult File::CopyInSystem(File &out, uint64_t offset, uint64_t len, std::string *why) const
{
    loff_t from = static_cast<loff_t>(offset);
    while (len > 0) {
        // The call advances from by itself. The null output offset means that data lands at out's
        // current position, which moves along.
        const ssize_t n = ::copy_file_range(Fd(handle_), &from, Fd(out.handle_), nullptr, len, 0);
        if (n < 0 && errno == EINTR && !g_interrupted)
            continue;
        // Unsupported promises that nothing was copied, so the caller can start over in another
        // way. With offset 0 and 4096 bytes already copied, from is 4096 and the same errno gives
        // Failed.
        if (n < 0 && static_cast<uint64_t>(from) == offset &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF))
            return CopyResult::Unsupported;
        if (n <= 0) {
            if (why)
                *why = n < 0 ? std::strerror(errno) : "the image ends early";
            return CopyResult::Failed;
        }
        len -= static_cast<uint64_t>(n);
    }
    return CopyResult::Done;
}

void WriteStdout(const std::string &text) { WriteFd(STDOUT_FILENO, text); }
void WriteStderr(const std::string &text) { WriteFd(STDERR_FILENO, text); }

bool StderrJoinsStdout()
{
    if (::isatty(STDERR_FILENO))
        return false;
    struct stat out {}, err {};
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0)
        return false;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

std::filesystem::path ExecutablePath()
{
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe;
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

void InstallStopHandlers(int crashStatus, bool quiet)
{
    g_quiet = quiet ? 1 : 0;
    g_crashStatus = crashStatus;
    struct sigaction stop {};
    stop.sa_handler = OnStop;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = 0; // no SA_RESTART: blocking calls return so the loop sees the flag
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &stop, nullptr);
    // A write to a closed pipe then fails with EPIPE instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction crash {};
    crash.sa_handler = OnCrash;
    sigemptyset(&crash.sa_mask);
    // Restores the default action as OnCrash starts, so a second fault of the same kind ends the
    // process.
    crash.sa_flags = SA_RESETHAND;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal, &crash, nullptr);
}

bool Interrupted() { return g_interrupted != 0; }

void SetCrashCleanup(const std::string &path)
{
    // The longest path kept is 4095 bytes plus its NUL. A longer one clears the entry, so a crash
    // deletes nothing instead of a cut-off or outdated path.
    if (path.size() >= sizeof g_cleanup) {
        g_cleanup[0] = '\0';
        return;
    }
    std::memcpy(g_cleanup, path.c_str(), path.size() + 1);
}

} // namespace garvo
