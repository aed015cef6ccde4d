// Disc events on Windows: the system broadcasts WM_DEVICECHANGE to every top-level window
// when a volume's medium arrives or leaves. A hidden top-level window of our own takes
// them, so that each broadcast is one event however many windows the program shows, and
// so that it works whatever Qt platform draws the windows.
#include "cdevents.h"

#include <windows.h>
#include <dbt.h>

namespace {

const wchar_t ClassName[] = L"garvo_gui.CDEvents";

// The letter of the lowest drive in the mask, "E" for bit 4.
QString FirstDriveLetter(DWORD unitmask)
{
    for (int bit = 0; bit < 26; ++bit)
        if (unitmask & (DWORD(1) << bit))
            return QString(QChar(u'A' + bit));
    return QString();
}

class WindowsSource : public CDEventsSource {
public:
    explicit WindowsSource(CDEvents *owner) : owner_(owner) {}
    ~WindowsSource() override
    {
        if (window_)
            DestroyWindow(window_);
    }

    CDEvents::Watching Begin(int, bool) override
    {
        if (!window_ && !MakeWindow())
            return CDEvents::Watching::Nothing;
        return CDEvents::Watching::Windows;
    }

private:
    bool MakeWindow()
    {
        const HINSTANCE module = GetModuleHandleW(nullptr);
        WNDCLASSEXW kind = {};
        kind.cbSize = sizeof kind;
        kind.lpfnWndProc = &WindowsSource::Procedure;
        kind.hInstance = module;
        kind.lpszClassName = ClassName;
        // A second source in the same process finds the class there already.
        if (!RegisterClassExW(&kind) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
        // Top-level (not a message-only window): only those receive the broadcast.
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, ClassName, L"", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, module, nullptr);
        if (!window_)
            return false;
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return true;
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_DEVICECHANGE) {
            auto *source = reinterpret_cast<WindowsSource *>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (source)
                source->DeviceChange(wParam, lParam);
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void DeviceChange(WPARAM kind, LPARAM data)
    {
        if (kind != DBT_DEVICEARRIVAL && kind != DBT_DEVICEREMOVECOMPLETE)
            return;
        const auto *header = reinterpret_cast<const DEV_BROADCAST_HDR *>(data);
        if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME)
            return;
        const auto *volume = reinterpret_cast<const DEV_BROADCAST_VOLUME *>(header);
        // Only media in a drive, not drives plugged in or out.
        if (!(volume->dbcv_flags & DBTF_MEDIA))
            return;
        const QString letter = FirstDriveLetter(volume->dbcv_unitmask);
        if (letter.isEmpty())
            return;
        if (kind == DBT_DEVICEARRIVAL)
            owner_->RaiseArrival(letter);
        else
            owner_->RaiseRemove(letter);
    }

    CDEvents *const owner_;
    HWND window_ = nullptr;
};

} // namespace

std::unique_ptr<CDEventsSource> CDEventsSource::Create(CDEvents *owner)
{
    return std::make_unique<WindowsSource>(owner);
}
