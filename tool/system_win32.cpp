/*
 * Implements the tool's files, output streams, stop requests and crash handling on the Win32 API.
 * Openers get a handle from Open, which sets the sharing rules, and pass it through Checked, which
 * turns the last error into an error kind and a text. Console events set a flag that callers poll
 * through Interrupted; the file calls here do not consult it. An unhandled exception ends in
 * OnCrash, which deletes the path last given to SetCrashCleanup and exits with the stored status.
 * Both reactions start only once InstallStopHandlers has run.
 */
#include "system.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace garvo {
namespace {

volatile LONG g_interrupted = 0;
volatile LONG g_quiet = 0;
int g_crashStatus = 1;
wchar_t g_cleanup[4096];

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::string SystemMessage(DWORD code)
{
    char text[512];
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   code, 0, text, sizeof text, nullptr);
    // The system ends its texts with a full stop and a line break, which would break up the tool's
    // own messages: "Access is denied.\r\n" becomes "Access is denied". With no text found, n is 0
    // and the number is shown instead.
    std::string message(text, n);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "system error " + std::to_string(code) : message;
}

intptr_t Checked(HANDLE handle, File::Error *error, std::string *why)
{
    // Fetched before another call can replace it. Success is judged by the handle alone, because
    // OPEN_ALWAYS sets ERROR_ALREADY_EXISTS even when it opens an existing file.
    const DWORD code = GetLastError();
    const bool ok = handle != INVALID_HANDLE_VALUE;
    if (error)
        *error = ok                                                             ? File::Error::None
                 : code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? File::Error::Missing
                 : code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS     ? File::Error::Exists
                                                                                 : File::Error::Other;
    if (!ok && why)
        *why = SystemMessage(code);
    return ok ? reinterpret_cast<intptr_t>(handle) : -1;
}

HANDLE Open(const std::filesystem::path &path, DWORD access, DWORD creation)
{
    // Readers and writers of the sim share its files as POSIX processes do.
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void WriteHandle(DWORD which, const std::string &text)
{
    const HANDLE out = GetStdHandle(which);
    const char *data = text.data();
    size_t len = text.size();
    while (len > 0) {
        DWORD n = 0;
        // WriteFile takes a 32-bit count, so long text goes out in pieces of at most 1 GiB; 2.5
        // GiB needs three calls or more.
        const DWORD chunk = len > (1u << 30) ? (1u << 30) : static_cast<DWORD>(len);
        if (!WriteFile(out, data, chunk, &n, nullptr) || n == 0)
            return;
        data += n;
        len -= n;
    }
}

// Windows calls this on a separate thread, hence the interlocked write. Returning TRUE keeps the
// default handler from ending the process on Ctrl+C, which leaves the main code time to notice the
// flag.
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        InterlockedExchange(&g_interrupted, 1);
        return TRUE;
    }
    return FALSE;
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS *)
{
    if (g_cleanup[0])
        DeleteFileW(g_cleanup);
    if (!g_quiet)
        WriteHandle(STD_ERROR_HANDLE, "garvo: reading the image failed fatally; it is probably damaged\n");
    ExitProcess(static_cast<UINT>(g_crashStatus));
}

} // namespace

void File::Release()
{
    // INVALID_HANDLE_VALUE is -1 as an integer. The test is for that one value and not for the
    // sign, as handles are opaque.
    if (handle_ != -1)
        CloseHandle(Handle(handle_));
    handle_ = -1;
}

File File::OpenRead(const std::filesystem::path &path, Error *error, std::string *why)
{
    return File(Checked(Open(path, GENERIC_READ, OPEN_EXISTING), error, why));
}

File File::CreateNew(const std::filesystem::path &path, Error *error, std::string *why)
{
    return File(Checked(Open(path, GENERIC_WRITE, CREATE_NEW), error, why));
}

File File::CreateTemporary(const std::filesystem::path &path, Error *error, std::string *why)
{
    // DELETE access is needed besides writing, since both the marking below and its reversal in
    // Keep change the file's disposition.
    File file(Checked(Open(path, GENERIC_WRITE | DELETE, CREATE_NEW), error, why));
    // Removed when its last handle closes, which a killed process closes too.
    FILE_DISPOSITION_INFO dispose{TRUE};
    if (file.IsOpen())
        SetFileInformationByHandle(Handle(file.handle_), FileDispositionInfo, &dispose, sizeof dispose);
    return file;
}

// Takes back the deletion mark, so it has to run while the handle is still open. It needs the
// DELETE access that only CreateTemporary asks for.
bool File::Keep(std::string *why)
{
    FILE_DISPOSITION_INFO keep{FALSE};
    if (SetFileInformationByHandle(Handle(handle_), FileDispositionInfo, &keep, sizeof keep))
        return true;
    if (why)
        *why = SystemMessage(GetLastError());
    return false;
}

File File::OpenForLock(const std::filesystem::path &path, std::string *why)
{
    return File(Checked(Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS), nullptr, why));
}

bool File::IsOpen() const { return handle_ != -1; }

std::optional<uint64_t> File::Size() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(Handle(handle_), &size))
        return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
}

long long File::ReadAt(uint64_t offset, void *buffer, size_t len, std::string *why) const
{
    // The offset travels in two halves: 0x100000002 gives Offset 2 and OffsetHigh 1. The read thus
    // does not depend on the current file position.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = len > (1u << 30) ? (1u << 30) : static_cast<DWORD>(len);
    DWORD n = 0;
    if (ReadFile(Handle(handle_), buffer, chunk, &n, &at))
        return n;
    const DWORD code = GetLastError();
    // A positioned read at or past the end fails with this code; it is turned into 0 so that
    // callers see a plain end of file.
    if (code == ERROR_HANDLE_EOF)
        return 0;
    if (why)
        *why = SystemMessage(code);
    return -1;
}

bool File::WriteAll(const void *data, size_t len, std::string *why)
{
    const char *from = static_cast<const char *>(data);
    while (len > 0) {
        const DWORD chunk = len > (1u << 30) ? (1u << 30) : static_cast<DWORD>(len);
        DWORD n = 0;
        if (!WriteFile(Handle(handle_), from, chunk, &n, nullptr) || n == 0) {
            if (why)
                *why = SystemMessage(GetLastError());
            return false;
        }
        from += n;
        len -= n;
    }
    return true;
}

bool File::Close(std::string *why)
{
    const HANDLE handle = Handle(handle_);
    // Forgotten before closing, so that Release cannot close the same handle again, whatever the
    // result.
    handle_ = -1;
    if (CloseHandle(handle))
        return true;
    if (why)
        *why = SystemMessage(GetLastError());
    return false;
}

bool File::LockExclusive()
{
    // Zeroed, it starts the lock at byte 0, and the two MAXDWORD values give a length that covers
    // practically any file. Bytes past the end can be locked, so an empty file works. Without
    // LOCKFILE_FAIL_IMMEDIATELY the call waits for the present holder.
    OVERLAPPED whole{};
    return LockFileEx(Handle(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != 0;
}

// Answers before touching the output file, so the caller can copy by reading and writing.
File::CopyResult File::CopyInSystem(File &, uint64_t, uint64_t, std::string *) const
{
    return CopyResult::Unsupported;
}

void WriteStdout(const std::string &text) { WriteHandle(STD_OUTPUT_HANDLE, text); }
void WriteStderr(const std::string &text) { WriteHandle(STD_ERROR_HANDLE, text); }

bool StderrJoinsStdout()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // Succeeds only on a console, so a console never counts as joined.
    if (GetConsoleMode(err, &mode))
        return false;
    // The program hands the child one pipe for both streams.
    return out != nullptr && out != INVALID_HANDLE_VALUE && out == err;
}

std::filesystem::path ExecutablePath()
{
    wchar_t path[32768];
    const DWORD n = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    // A path that does not fit is cut off and n equals the buffer size; that is refused rather
    // than returned in part.
    if (n == 0 || n >= sizeof path / sizeof path[0])
        return {};
    return std::filesystem::path(std::wstring(path, n));
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

void InstallStopHandlers(int crashStatus, bool quiet)
{
    // Stored before the handlers are registered, as they may run at once.
    g_quiet = quiet ? 1 : 0;
    g_crashStatus = crashStatus;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    SetUnhandledExceptionFilter(OnCrash);
}

// Exchanging 0 for 0 changes nothing and returns the current value, which makes it an atomic read.
bool Interrupted() { return InterlockedCompareExchange(&g_interrupted, 0, 0) != 0; }

void SetCrashCleanup(const std::string &path)
{
    const std::wstring wide = std::filesystem::path(path).wstring();
    // The limit counts characters, 4095 and a NUL, while memcpy below counts bytes. A longer path
    // clears the entry, so a crash deletes nothing.
    if (wide.size() >= sizeof g_cleanup / sizeof g_cleanup[0]) {
        g_cleanup[0] = L'\0';
        return;
    }
    std::memcpy(g_cleanup, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

} // namespace garvo
