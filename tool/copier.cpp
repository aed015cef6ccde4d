#include "copier.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "output.h"
#include "status.h"

namespace garvo {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_quiet = 0;
// The temporary file being written, for the crash handler; empty when there is none.
char g_pending[4096];

void OnSignal(int) { g_interrupted = 1; }

void OnCrash(int)
{
    if (g_pending[0])
        ::unlink(g_pending);
    static const char message[] = "garvo: reading the image failed fatally; it is probably damaged\n";
    if (!g_quiet) {
        const ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
        (void)ignored;
    }
    ::_exit(kBadIsoFs);
}

void SetPending(const std::string &path)
{
    if (path.size() >= sizeof g_pending) {
        g_pending[0] = '\0';
        return;
    }
    std::memcpy(g_pending, path.c_str(), path.size() + 1);
}

using Clock = std::chrono::steady_clock;

constexpr uint64_t kChunk = 8 * 1024 * 1024;
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

void WriteAll(int fd, const char *data, size_t len)
{
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n < 0 && errno == EINTR) {
            ThrowIfInterrupted();
            continue;
        }
        if (n <= 0)
            throw ToolError(kUnknown, std::string("write error: ") + std::strerror(errno));
        data += n;
        len -= static_cast<size_t>(n);
    }
}

// Copies inside the kernel when both ends allow it; false when they do not.
bool CopyRange(int in, int out, uint64_t offset, uint64_t len)
{
    loff_t inOffset = static_cast<loff_t>(offset);
    while (len > 0) {
        const ssize_t n = ::copy_file_range(in, &inOffset, out, nullptr, len, 0);
        if (n < 0 && errno == EINTR) {
            ThrowIfInterrupted();
            continue;
        }
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                      errno == EBADF) && static_cast<uint64_t>(inOffset) == offset)
            return false;
        if (n < 0)
            throw ToolError(kUnknown, std::string("copy error: ") + std::strerror(errno));
        if (n == 0)
            throw ToolError(kBadIsoFs, "the image ends early");
        len -= static_cast<uint64_t>(n);
    }
    return true;
}

// Sleeps until the moment, waking early only to give up on a signal.
void SleepUntil(Clock::time_point moment)
{
    while (Clock::now() < moment) {
        ThrowIfInterrupted();
        std::this_thread::sleep_until(std::min(moment, Clock::now() + std::chrono::milliseconds(20)));
    }
    ThrowIfInterrupted();
}

class Progress {
public:
    explicit Progress(uint64_t total) : total_(total), start_(Clock::now()) { Print(0); }
    void Update(uint64_t done)
    {
        const auto now = Clock::now();
        if (now - last_ >= kProgressEvery)
            Print(done);
    }
    void Finish() { Print(total_); }

private:
    void Print(uint64_t done)
    {
        last_ = Clock::now();
        const double seconds = std::chrono::duration<double>(last_ - start_).count();
        PrintOut(ProgressLine(done, total_, seconds) + "\n");
    }
    uint64_t total_;
    Clock::time_point start_;
    Clock::time_point last_{};
};

} // namespace

void InstallSignalHandlers(bool quiet)
{
    g_quiet = quiet ? 1 : 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: blocking calls return so the loop sees the flag
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction crash {};
    crash.sa_handler = OnCrash;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_RESETHAND;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal, &crash, nullptr);
}

void ThrowIfInterrupted()
{
    if (g_interrupted)
        throw ToolError(kInterrupted, "interrupted");
}

PendingFile::PendingFile(std::filesystem::path final, std::filesystem::path temp)
    : final_(std::move(final)), temp_(std::move(temp))
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (temp_.empty() || attempt > 0) {
            temp_ = final_.parent_path() /
                    ("." + final_.filename().string() + ".garvo" + std::to_string(::getpid()) +
                     (attempt ? "-" + std::to_string(attempt) : "") + ".part");
        }
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ >= 0 || errno != EEXIST)
            break;
    }
    if (fd_ >= 0)
        SetPending(temp_.string());
    if (fd_ < 0) {
        const int error = errno;
        if (error == ENOENT)
            throw ToolError(kFileNotFound, final_.parent_path().string() + ": no such folder");
        throw ToolError(kUnknown, final_.string() + ": " + std::strerror(error));
    }
}

PendingFile::~PendingFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(temp_.c_str());
    SetPending({});
}

void PendingFile::Commit()
{
    ThrowIfInterrupted();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        throw ToolError(kUnknown, final_.string() + ": " + std::strerror(errno));
    if (::rename(temp_.c_str(), final_.c_str()) != 0)
        throw ToolError(kUnknown, final_.string() + ": " + std::strerror(errno));
    committed_ = true;
    SetPending({});
}

std::string ProgressLine(uint64_t done, uint64_t total, double seconds)
{
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    char left[32];
    if (done >= total) {
        std::snprintf(left, sizeof left, "00:00");
    } else if (rate <= 0) {
        std::snprintf(left, sizeof left, "--:--");
    } else {
        const auto secs = static_cast<unsigned long long>(static_cast<double>(total - done) / rate + 0.5);
        std::snprintf(left, sizeof left, "%02llu:%02llu", secs / 60, secs % 60);
    }
    char line[96];
    std::snprintf(line, sizeof line, "%d%%, %.1f MB/s, %s left", percent, rate / (1024.0 * 1024.0), left);
    return line;
}

void CopyData(const ByteSource &source, uint64_t bytes, int out, uint64_t bytesPerSecond)
{
    ThrowIfInterrupted();
    Progress progress(bytes);
    uint64_t chunk = kChunk;
    if (bytesPerSecond > 0)
        chunk = std::clamp<uint64_t>(bytesPerSecond / 10 / 2048 * 2048, 2048, kChunk);
    bool kernelCopy = source.Fd() >= 0;
    std::vector<char> buffer;
    const auto start = Clock::now();
    uint64_t done = 0;
    while (done < bytes) {
        const uint64_t n = std::min(chunk, bytes - done);
        if (!kernelCopy || !CopyRange(source.Fd(), out, done, n)) {
            kernelCopy = false;
            buffer.resize(chunk);
            // Disc sources read whole sectors; the last one may reach past the end.
            const uint64_t aligned = source.Fd() >= 0 ? n : (n + 2047) / 2048 * 2048;
            buffer.resize(std::max<uint64_t>(chunk, aligned));
            source.Read(done, buffer.data(), aligned);
            WriteAll(out, buffer.data(), n);
        }
        done += n;
        ThrowIfInterrupted();
        if (bytesPerSecond > 0)
            SleepUntil(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                   static_cast<double>(done) / static_cast<double>(bytesPerSecond))));
        progress.Update(done);
    }
    progress.Finish();
}

} // namespace garvo
