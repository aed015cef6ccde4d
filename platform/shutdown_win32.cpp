#include "shutdown_win32.h"

#include <atomic>

#include "shutdown.h"

namespace Shutdown::Win32 {

namespace {

const Calls systemCalls{::OpenProcessToken, ::LookupPrivilegeValueW, ::AdjustTokenPrivileges,
                        ::CloseHandle, ::ExitWindowsEx};

// Read by the request's own thread.
std::atomic<const Calls *> active{&systemCalls};

// The code is taken by the caller at once: a later call may change the thread's last error.
QString Failed(const char *step, DWORD code)
{
    return QStringLiteral("%1 (%2): %3")
        .arg(QLatin1String(step))
        .arg(code)
        .arg(qt_error_string(int(code)));
}

// The NT family lets a process power off only with its shutdown privilege enabled.
bool EnableShutdownPrivilege(const Calls &calls, QString &reason)
{
    HANDLE token = nullptr;
    if (!calls.openProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        reason = Failed("The process token could not be opened", GetLastError());
        return false;
    }
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool enabled = false;
    if (!calls.lookupPrivilegeValue(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        reason = Failed("The shutdown privilege is unknown", GetLastError());
    } else if (!calls.adjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr)) {
        reason = Failed("The shutdown privilege could not be enabled", GetLastError());
    } else if (const DWORD code = GetLastError(); code != ERROR_SUCCESS) {
        // Taken without error, yet not granted: ERROR_NOT_ALL_ASSIGNED.
        reason = Failed("The shutdown privilege is not granted to this user", code);
    } else {
        enabled = true;
    }
    calls.closeHandle(token);
    return enabled;
}

} // namespace

const Calls &ActiveCalls()
{
    return *active.load();
}

CallsOverride::CallsOverride(const Calls &calls) : previous_(active.exchange(&calls))
{
}

CallsOverride::~CallsOverride()
{
    active.store(previous_);
}

bool PowerOff(const Calls &calls, QString &reason)
{
    if (!EnableShutdownPrivilege(calls, reason))
        return false;
    if (!calls.exitWindowsEx(EWX_POWEROFF, SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_FLAG_PLANNED)) {
        reason = Failed("Windows refused to power off", GetLastError());
        return false;
    }
    return true;
}

} // namespace Shutdown::Win32

namespace Shutdown::Os {

bool RequestPowerOff(QString &reason)
{
    return Win32::PowerOff(Win32::ActiveCalls(), reason);
}

} // namespace Shutdown::Os
