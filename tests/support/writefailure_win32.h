#pragma once
// Write failures on Windows that hold for any user, the owner of the files included: a
// file with the read-only attribute, and a file another program holds open without
// sharing it.
#include <QDir>
#include <QString>

#include <windows.h>

namespace TestEnv {

inline std::wstring NativeName(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Sets the read-only attribute; false when it could not be set.
inline bool SetReadOnly(const QString &path, bool readOnly = true)
{
    return SetFileAttributesW(NativeName(path).c_str(),
                              readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != 0;
}

inline bool IsReadOnly(const QString &path)
{
    const DWORD attributes = GetFileAttributesW(NativeName(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Holds the file open, as another program would, sharing nothing (or only reading).
class HeldOpen {
public:
    explicit HeldOpen(const QString &path, DWORD share = 0)
        : handle_(CreateFileW(NativeName(path).c_str(), GENERIC_READ, share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldOpen() { Release(); }
    HeldOpen(const HeldOpen &) = delete;
    HeldOpen &operator=(const HeldOpen &) = delete;
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release()
    {
        if (Held())
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

} // namespace TestEnv
