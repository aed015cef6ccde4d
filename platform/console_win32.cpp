#include "console.h"

#include <cstdio>

#include <windows.h>

namespace Console {

namespace {

// A GUI program has a standard handle only where its starter gave one (a pipe, a file).
bool Leads(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// A console takes the text as it is, whatever its code page.
bool WriteToConsole(HANDLE console, const QString &text)
{
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode))
        return false;
    const std::wstring wide = text.toStdWString();
    DWORD written = 0;
    return WriteConsoleW(console, wide.c_str(), DWORD(wide.size()), &written, nullptr) != 0;
}

} // namespace

void Print(const QString &text)
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (Leads(out)) {
        if (WriteToConsole(out, text))
            return;
        // The C runtime writes a pipe or a file with CR LF line ends, as Windows programs do.
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        return;
    }
    // Access denied: the process has a console already (Wine gives a GUI program its
    // starter's), which is as good.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
        return;
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return;
    WriteToConsole(console, text);
    CloseHandle(console);
}

} // namespace Console
