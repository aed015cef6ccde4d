#include "plainfile.h"

#include <QDir>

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
    QByteArray buffer(qsizetype(MaxSize) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < buffer.size()) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer.data() + got, DWORD(buffer.size() - got), &n, nullptr))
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
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    const std::wstring finalName = Native(path);
    const std::wstring tempName = Native(TemporaryName(path));
    const DWORD attributes = GetFileAttributesW(finalName.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!Missing(GetLastError()))
            return false;
    } else if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
        return false;
    }
    // No sharing: a second save at the same moment fails instead of mixing its bytes in.
    // CREATE_ALWAYS takes over a file left by a killed save.
    Handle temp(CreateFileW(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (temp.get() == INVALID_HANDLE_VALUE)
        return false;
    bool written = GetFileType(temp.get()) == FILE_TYPE_DISK;
    qsizetype done = 0;
    while (written && done < bytes.size()) {
        DWORD n = 0;
        written = WriteFile(temp.get(), bytes.constData() + done, DWORD(bytes.size() - done), &n,
                            nullptr)
            && n > 0;
        done += n;
    }
    written = written && FlushFileBuffers(temp.get());
    if (!temp.Close() || !written
        || !MoveFileExW(tempName.c_str(), finalName.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(tempName.c_str());
        return false;
    }
    return true;
}

} // namespace PlainFile
