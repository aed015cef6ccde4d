#pragma once
// The Windows power-off in its steps: the shutdown privilege enabled in the process's own
// token, then an ordinary, not forced, ExitWindowsEx. Every system call goes through a
// table, which tests replace so that none of them can ever reach the real ExitWindowsEx.
#include <QString>

#include <windows.h>

namespace Shutdown::Win32 {

struct Calls {
    BOOL(WINAPI *openProcessToken)(HANDLE process, DWORD access, PHANDLE token);
    BOOL(WINAPI *lookupPrivilegeValue)(LPCWSTR system, LPCWSTR name, PLUID luid);
    BOOL(WINAPI *adjustTokenPrivileges)(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES state,
                                        DWORD length, PTOKEN_PRIVILEGES previous,
                                        PDWORD returned);
    BOOL(WINAPI *closeHandle)(HANDLE handle);
    BOOL(WINAPI *exitWindowsEx)(UINT flags, DWORD reason);
};

// The calls a power-off request makes now: the system's own unless an override lives.
const Calls &ActiveCalls();

// Puts other calls in place of the system's for as long as it lives.
class CallsOverride {
public:
    explicit CallsOverride(const Calls &calls);
    ~CallsOverride();
    CallsOverride(const CallsOverride &) = delete;
    CallsOverride &operator=(const CallsOverride &) = delete;

private:
    const Calls *previous_;
};

// The steps through the calls given. False when one of them failed, with the step and the
// system's words in reason; nothing after a failed step is tried.
bool PowerOff(const Calls &calls, QString &reason);

} // namespace Shutdown::Win32
