/*
 * Copies image data into an output file chunk by chunk and puts that file in place only once it is
 * complete. CopyData() lets the system copy where it can and otherwise goes through a buffer;
 * between chunks it looks for a stop request, waits to keep the rate and reports progress. A
 * caller writes through PendingFile::file() and calls Commit() last. Errors and interruptions are
 * thrown as ToolError, and unwinding past the PendingFile removes the partial file.
 */
#include "copier.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "output.h"
#include "status.h"

namespace garvo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kChunk = 8 * 1024 * 1024;
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

void WriteAll(File &out, const char *data, size_t len)
{
    std::string why;
    if (!out.WriteAll(data, len, &why)) {
        // A signal can be what made the write fail, so a stop request takes precedence over the
        // write error.
        ThrowIfInterrupted();
        throw ToolError(kUnknown, "write error: " + why);
    }
}

// Copies inside the system when both ends allow it; false when they do not.
bool CopyRange(const File &in, File &out, uint64_t offset, uint64_t len)
{
    std::string why;
    switch (in.CopyInSystem(out, offset, len, &why)) {
    case File::CopyResult::Done:
        return true;
    case File::CopyResult::Unsupported:
        return false;
    case File::CopyResult::Failed:
        break;
    }
    ThrowIfInterrupted();
    // The status depends on the exact text that CopyInSystem() reports; rewording it there would
    // silently turn this case into kUnknown.
    throw ToolError(why == "the image ends early" ? kBadIsoFs : kUnknown, "copy error: " + why);
}

// Sleeps until the moment, waking early only to give up on a signal.
void SleepUntil(Clock::time_point moment)
{
    while (Clock::now() < moment) {
        ThrowIfInterrupted();
        // Slices of at most 20 ms keep a long wait, as at a very low rate, responsive to a signal.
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
        PrintProgress(ProgressLine(done, total_, seconds) + "\n");
    }
    uint64_t total_;
    Clock::time_point start_;
    Clock::time_point last_{};
};

} // namespace

void ThrowIfInterrupted()
{
    if (Interrupted())
        throw ToolError(kInterrupted, "interrupted");
}

PendingFile::PendingFile(std::filesystem::path final, std::filesystem::path temp)
    : final_(std::move(final)), temp_(std::move(temp))
{
    File::Error error = File::Error::None;
    std::string why;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (temp_.empty() || attempt > 0) {
            // With process id 42, x.iso becomes .x.iso.garvo42.part, then .x.iso.garvo42-1.part if
            // that exists. Staying in the same folder keeps the final rename within one file
            // system. A name given by the caller is tried first.
            temp_ = final_.parent_path() /
                    ("." + final_.filename().string() + ".garvo" + std::to_string(ProcessId()) +
                     (attempt ? "-" + std::to_string(attempt) : "") + ".part");
        }
        file_ = File::CreateTemporary(temp_, &error, &why);
        if (file_.IsOpen() || error != File::Error::Exists)
            break;
    }
    if (!file_.IsOpen()) {
        if (error == File::Error::Missing)
            throw ToolError(kFileNotFound, final_.parent_path().string() + ": no such folder");
        throw ToolError(kUnknown, final_.string() + ": " + why);
    }
    // Registered only after the file was created here, so a file that already had this name is
    // never marked for removal.
    SetCrashCleanup(temp_.string());
}

PendingFile::~PendingFile()
{
    if (file_.IsOpen())
        file_.Close(nullptr);
    if (!committed_) {
        std::error_code ignored;
        std::filesystem::remove(temp_, ignored);
    }
    SetCrashCleanup({});
}

void PendingFile::Commit()
{
    ThrowIfInterrupted();
    std::string why;
    // The file is closed before the rename. A throw from any step leaves committed_ false, so the
    // destructor deletes the temporary file.
    if (!file_.Keep(&why) || !file_.Close(&why))
        throw ToolError(kUnknown, final_.string() + ": " + why);
    std::error_code error;
    std::filesystem::rename(temp_, final_, error);
    if (error)
        throw ToolError(kUnknown, final_.string() + ": " + error.message());
    committed_ = true;
    SetCrashCleanup({});
}

std::string ProgressLine(uint64_t done, uint64_t total, double seconds)
{
    // Rounds down, so 100% appears only when all is done. 50 of 200 MiB after 2.5 s give 25%, 20.0
    // MB/s and 7.5 s left, shown as 00:08.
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

void CopyData(const ByteSource &source, uint64_t bytes, File &out, uint64_t bytesPerSecond)
{
    ThrowIfInterrupted();
    Progress progress(bytes);
    uint64_t chunk = kChunk;
    // About a tenth of a second's data, in whole sectors: 2097152 bytes/s give 209715, cut to 102
    // sectors or 208896 bytes.
    if (bytesPerSecond > 0)
        chunk = std::clamp<uint64_t>(bytesPerSecond / 10 / 2048 * 2048, 2048, kChunk);
    const File *plain = source.Plain();
    bool kernelCopy = plain != nullptr;
    std::vector<char> buffer;
    const auto start = Clock::now();
    uint64_t done = 0;
    while (done < bytes) {
        const uint64_t n = std::min(chunk, bytes - done);
        if (!kernelCopy || !CopyRange(*plain, out, done, n)) {
            // One refusal switches to the buffer for good; the same chunk is then copied that way,
            // as done has not moved yet.
            kernelCopy = false;
            buffer.resize(chunk);
            // Disc sources read whole sectors; the last one may reach past the end.
            const uint64_t aligned = plain ? n : (n + 2047) / 2048 * 2048;
            buffer.resize(std::max<uint64_t>(chunk, aligned));
            source.Read(done, buffer.data(), aligned);
            WriteAll(out, buffer.data(), n);
        }
        done += n;
        ThrowIfInterrupted();
        // The moment is counted from the start of the copy, so a slow chunk is made up for later
        // instead of lowering the overall rate.
        if (bytesPerSecond > 0)
            SleepUntil(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                   static_cast<double>(done) / static_cast<double>(bytesPerSecond))));
        progress.Update(done);
    }
    progress.Finish();
}

} // namespace garvo
