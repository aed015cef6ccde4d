// What the tool needs from the operating system, one implementation per system
// (system_linux.cpp, system_win32.cpp): files read and written at offsets, the disk lock,
// the standard streams, the process and its interruption.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace garvo {

// An open file; closed when the object goes.
class File {
public:
    File() = default;
    ~File() { Release(); }
    File(File &&other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
    File &operator=(File &&other) noexcept
    {
        if (this != &other) {
            Release();
            handle_ = other.handle_;
            other.handle_ = -1;
        }
        return *this;
    }
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    enum class Error { None, Missing, Exists, Other };

    // For reading only; Missing when the file (or a folder on its way) is not there.
    static File OpenRead(const std::filesystem::path &path, Error *error, std::string *why);
    // A new file for writing that must not exist yet.
    static File CreateNew(const std::filesystem::path &path, Error *error, std::string *why);
    // Like CreateNew, for a file that lasts only once Keep has run: on Windows, where a
    // stopped tool is ended from outside, the system removes it however the process ends.
    static File CreateTemporary(const std::filesystem::path &path, Error *error, std::string *why);
    // For holding a lock: created when missing, never truncated.
    static File OpenForLock(const std::filesystem::path &path, std::string *why);

    bool IsOpen() const;
    // The size of a file, or of the disc in a drive's device; empty when unknown.
    std::optional<uint64_t> Size() const;
    // Up to len bytes at offset: the count read (0 at the end), -1 on an error (why).
    long long ReadAt(uint64_t offset, void *buffer, size_t len, std::string *why) const;
    // Appends all of data; false on an error (why).
    bool WriteAll(const void *data, size_t len, std::string *why);
    // Lets a file made by CreateTemporary outlast the process; false on an error (why).
    bool Keep(std::string *why);
    // Closes, reporting what the system says about data not yet written.
    bool Close(std::string *why);
    // Waits for the exclusive lock of this file; false when interrupted or refused.
    bool LockExclusive();

    // Copies len bytes at offset of this file onto the end of out inside the system, where
    // it can; Unsupported leaves both files as they were.
    enum class CopyResult { Done, Unsupported, Failed };
    CopyResult CopyInSystem(File &out, uint64_t offset, uint64_t len, std::string *why) const;

private:
    explicit File(intptr_t handle) : handle_(handle) {}
    void Release();  // one per system
    intptr_t handle_ = -1;
};

// Writes to standard output or standard error at once, in binary; a reader that went
// away loses the text, nothing more.
void WriteStdout(const std::string &text);
void WriteStderr(const std::string &text);
// True when standard error is not a terminal and goes where standard output goes.
bool StderrJoinsStdout();

// The running program's own file; empty when it cannot be told.
std::filesystem::path ExecutablePath();
unsigned long ProcessId();

// From now on the requests to stop (signals, console events) only set the flag that
// Interrupted() reads, and a fatal fault removes the file named by SetCrashCleanup and
// ends with crashStatus, saying so unless quiet.
void InstallStopHandlers(int crashStatus, bool quiet);
bool Interrupted();
// The file to remove on a fatal fault; empty for none. Kept in a fixed buffer, so a
// longer path is not removed then.
void SetCrashCleanup(const std::string &path);

} // namespace garvo
