#include "heldlock.h"

#include <QDir>
#include <QFileDevice>

#include <windows.h>

namespace {

// Opened without sharing: no other process can open the file while this handle lives.
HANDLE ExclusiveOpen(const QString &path, DWORD creation)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, creation,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

} // namespace

THeldLock::~THeldLock() { Release(); }

bool THeldLock::Take(const QString &path)
{
    Release();
    const HANDLE handle = ExclusiveOpen(path, OPEN_ALWAYS);
    // On failure handle_ keeps the -1 that Release has just set, which is what Held tests.
    if (handle != INVALID_HANDLE_VALUE)
        handle_ = reinterpret_cast<qintptr>(handle);
    return Held();
}

void THeldLock::Release()
{
    if (handle_ != -1)
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

bool THeldLock::Abandoned(const QString &path)
{
    // Links are ruled out here because ExclusiveOpen would open the link itself and succeed.
    const DWORD attributes = GetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES
        || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return false;
    // OPEN_EXISTING, unlike the OPEN_ALWAYS of Take, fails if the file has vanished since the
    // attributes were read.
    const HANDLE handle = ExclusiveOpen(path, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

bool THeldLock::HoldOpenFile(QFileDevice &file)
{
    // Qt opens files without the sharing that Abandoned asks for: an open one is in use.
    return file.isOpen();
}
