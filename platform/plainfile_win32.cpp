/*
 * Reads, replaces and probes plain files through Win32 calls, keeping the system's own error text
 * when a save or probe fails. A save runs from Open, which checks the target and creates the
 * temporary file, through WriteOs to CommitOs, which flushes, closes and renames it. handle_ is -1
 * whenever Abandon has nothing to clean up. FolderTakesFiles stands apart from this and keeps no
 * state.
 */
#include "plainfile.h"

#include <QDir>

#include <algorithm>

#include <windows.h>

namespace PlainFile {

namespace {

std::wstring Native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

bool Missing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Returns false so that a caller can record the reason and fail in one expression, as in "call ||
// Fail(...)".
bool Fail(QString &error, DWORD code)
{
    error = qt_error_string(int(code));
    return false;
}

// Owns one Win32 handle and closes it on every way out; copying is barred because two owners would
// close it twice.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE get() const { return handle_; }
    bool Close()
    {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

} // namespace

ReadResult Read(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    if (path.isEmpty() || path.contains(QChar(0)))
        return ReadResult::Missing;
    const std::wstring name = Native(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Missing(GetLastError()) ? ReadResult::Missing : ReadResult::Refused;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return ReadResult::Refused;
    Handle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        return Missing(GetLastError()) ? ReadResult::Missing : ReadResult::Refused;
    // Pipes and devices answer to another type than a disk file.
    LARGE_INTEGER size;
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size)
        || size.QuadPart > MaxSize)
        return ReadResult::Refused;
    return ReadUpToMax(size.QuadPart, bytes, [&file](char *into, qint64 room) -> qint64 {
        // room is at most MaxSize + 1, so it fits a DWORD. At the end of the file ReadFile
        // succeeds with n at 0, which ReadUpToMax takes as the end.
        DWORD n = 0;
        return ReadFile(file.get(), into, DWORD(room), &n, nullptr) ? qint64(n) : -1;
    });
}

bool Replacement::Open()
{
    if (path_.isEmpty() || path_.contains(QChar(0)))
        return Fail(error_, ERROR_INVALID_NAME);
    const std::wstring finalName = Native(path_);
    // The target is judged before the temporary file is made: a missing one is accepted, as the
    // save then creates it, while a folder or a read-only file is refused.
    const DWORD attributes = GetFileAttributesW(finalName.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (!Missing(error))
            return Fail(error_, error);
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return Fail(error_, ERROR_DIRECTORY);
    } else if (attributes & FILE_ATTRIBUTE_READONLY) {
        return Fail(error_, ERROR_ACCESS_DENIED);
    }
    // No sharing: a second save at the same moment fails instead of mixing its bytes in.
    // CREATE_ALWAYS takes over a file left by a killed save.
    const HANDLE temp = CreateFileW(Native(TemporaryName(path_)).c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (temp == INVALID_HANDLE_VALUE)
        return Fail(error_, GetLastError());
    handle_ = reinterpret_cast<qintptr>(temp);
    if (GetFileType(temp) != FILE_TYPE_DISK) {
        Abandon();
        return Fail(error_, ERROR_INVALID_FUNCTION);
    }
    return true;
}

bool Replacement::WriteOs(QByteArrayView piece)
{
    const HANDLE temp = reinterpret_cast<HANDLE>(handle_);
    qsizetype done = 0;
    // A piece of 2.5 GiB would go in three writes of 1, 1 and 0.5 GiB; a shorter write just moves
    // done on by what was taken.
    while (done < piece.size()) {
        // WriteFile takes at most 4 GiB at once.
        const DWORD want = DWORD(std::min<qsizetype>(piece.size() - done, 1 << 30));
        DWORD n = 0;
        if (!WriteFile(temp, piece.data() + done, want, &n, nullptr))
            return Fail(error_, GetLastError());
        // Success with nothing written could repeat this loop without end, so it counts as a full
        // disk.
        if (n == 0)
            return Fail(error_, ERROR_DISK_FULL);
        done += n;
    }
    return true;
}

bool Replacement::CommitOs()
{
    Handle temp(reinterpret_cast<HANDLE>(handle_));
    // temp owns the handle from here. The Abandon that Commit calls after a failure then does
    // nothing, so this function removes the temporary file itself.
    handle_ = -1;
    const std::wstring tempName = Native(TemporaryName(path_));
    bool done = FlushFileBuffers(temp.get()) || Fail(error_, GetLastError());
    // Close stands first so that it runs even after a failed flush. The file must be closed before
    // the rename, because it was opened without sharing.
    done = (temp.Close() || Fail(error_, GetLastError())) && done;
    done = done
        && (MoveFileExW(tempName.c_str(), Native(path_).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
            || Fail(error_, GetLastError()));
    if (!done)
        DeleteFileW(tempName.c_str());
    return done;
}

void Replacement::Abandon()
{
    // When Open could not get the temporary file, it may belong to another running save, so it is
    // left alone.
    if (handle_ == -1)
        return;
    // Closed before the delete, which the unshared handle would otherwise block.
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
    DeleteFileW(Native(TemporaryName(path_)).c_str());
}

bool FolderTakesFiles(const QString &folder, QString *why)
{
    QString error;
    const DWORD attributes = folder.isEmpty() || folder.contains(QChar(0))
        ? INVALID_FILE_ATTRIBUTES
        : GetFileAttributesW(Native(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        Fail(error, folder.isEmpty() ? DWORD(ERROR_PATH_NOT_FOUND) : GetLastError());
    else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        Fail(error, ERROR_DIRECTORY);
    // The process id and attempt make the name, as in .garvo_gui-4120-0.probe. A name already
    // taken moves on to the next number; another error fills error and so ends the loop.
    for (int attempt = 0; error.isEmpty() && attempt < 100; ++attempt) {
        const QString probe = folder + QStringLiteral("/.garvo_gui-%1-%2.probe")
                                           .arg(GetCurrentProcessId())
                                           .arg(attempt);
        // Removed by the system when closed, also when the program dies first.
        Handle file(CreateFileW(Native(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_FILE_EXISTS)
                Fail(error, GetLastError());
            continue;
        }
        DWORD written = 0;
        if (!WriteFile(file.get(), "x", 1, &written, nullptr) || !FlushFileBuffers(file.get()))
            Fail(error, GetLastError());
        else if (written != 1)
            Fail(error, ERROR_DISK_FULL);
        break;
    }
    if (why)
        *why = error;
    return error.isEmpty();
}

} // namespace PlainFile
