// garvo_gui.exe as Windows sees the file: a GUI program (no console window opens beside
// it), with its version and icon among its resources; and, started from a console, its
// --version still printed there.
#include <QDir>
#include <QFile>
#include <QTest>

#include <windows.h>

#include "tests/support/testenv.h"

namespace {

QString Program() { return TestEnv::BundleDir() + QStringLiteral("/garvo_gui.exe"); }

std::wstring Native(const QString &path) { return QDir::toNativeSeparators(path).toStdWString(); }

// The Subsystem field of a PE file's optional header; -1 when the file is no PE file.
int Subsystem(const QByteArray &image)
{
    const auto u16 = [&](qsizetype at) {
        return at + 2 <= image.size() ? int(quint8(image[at])) | int(quint8(image[at + 1])) << 8 : -1;
    };
    const auto u32 = [&](qsizetype at) {
        return at + 4 <= image.size() ? qint64(quint32(u16(at)) | quint32(u16(at + 2)) << 16) : -1;
    };
    if (!image.startsWith("MZ"))
        return -1;
    const qint64 pe = u32(0x3C);
    if (pe < 0 || image.mid(pe, 4) != QByteArray("PE\0\0", 4))
        return -1;
    // The 4-byte signature, the 20-byte file header, then the optional header, whose
    // Subsystem lies at 68 in both its 32- and 64-bit forms.
    return u16(pe + 4 + 20 + 68);
}

QString VersionValue(const QByteArray &info, const wchar_t *name)
{
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    wchar_t *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.constData(), key.c_str(), reinterpret_cast<void **>(&value), &length) || !value)
        return QString();
    return QString::fromWCharArray(value, int(length)).remove(QChar(0));
}

// What a console shows from its first line through its cursor's line.
QString ConsoleText(HANDLE console)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info))
        return QStringLiteral("<no console buffer>");
    QString text;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring line(size_t(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, line.data(), DWORD(line.size()), COORD{0, y}, &read);
        text += QString::fromWCharArray(line.data(), int(read)).trimmed() + QLatin1Char('\n');
    }
    return text;
}

} // namespace

class TestProgramWin32 : public QObject {
    Q_OBJECT

private slots:
    void guiSubsystem();
    void versionAndIconResources();
    void versionPrintedInTheStartersConsole();
};

void TestProgramWin32::guiSubsystem()
{
    QFile file(Program());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(Program()));
    QCOMPARE(Subsystem(file.read(4096)), IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

void TestProgramWin32::versionAndIconResources()
{
    const std::wstring path = Native(Program());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    QVERIFY2(size > 0, "no version resource");
    QByteArray info(qsizetype(size), '\0');
    QVERIFY(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    QCOMPARE(VersionValue(info, L"ProductName"), QStringLiteral("garvo_gui"));
    QCOMPARE(VersionValue(info, L"FileVersion"), QStringLiteral(GARVO_VERSION));
    QVERIFY(!VersionValue(info, L"CompanyName").isEmpty());
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    QVERIFY(VerQueryValueW(info.constData(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed);
    const QStringList parts = QStringLiteral(GARVO_VERSION).split(QLatin1Char('.'));
    QCOMPARE(int(HIWORD(fixed->dwFileVersionMS)), parts.value(0).toInt());
    QCOMPARE(int(LOWORD(fixed->dwFileVersionMS)), parts.value(1).toInt());

    // The icon Explorer shows, at a small and a large size.
    HICON large = nullptr;
    HICON small = nullptr;
    QVERIFY2(ExtractIconExW(path.c_str(), 0, &large, &small, 1) >= 1, "no icon resource");
    QVERIFY(large && small);
    ICONINFO icon;
    QVERIFY(GetIconInfo(large, &icon));
    BITMAP bitmap;
    QVERIFY(GetObjectW(icon.hbmColor, sizeof bitmap, &bitmap));
    QCOMPARE(bitmap.bmWidth, GetSystemMetrics(SM_CXICON));
    DeleteObject(icon.hbmColor);
    DeleteObject(icon.hbmMask);
    DestroyIcon(large);
    DestroyIcon(small);
}

// Started from cmd.exe, the program finds no standard output of its own: Windows gives a
// GUI program none. It joins the console of its starter to print there. This test is that
// starter, with a console of its own, handing on no standard handle (Wine would otherwise
// pass its own on, where Windows does not).
void TestProgramWin32::versionPrintedInTheStartersConsole()
{
    FreeConsole();
    QVERIFY2(AllocConsole(), "no console for the test");
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(console != INVALID_HANDLE_VALUE);
    std::wstring command = L"\"" + Native(Program()) + L"\" --version";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = start.hStdOutput = start.hStdError = nullptr;
    PROCESS_INFORMATION process{};
    QVERIFY(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &start, &process));
    QCOMPARE(WaitForSingleObject(process.hProcess, 60000), DWORD(WAIT_OBJECT_0));
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    QCOMPARE(status, DWORD(0));
    const QString text = ConsoleText(console);
    CloseHandle(console);
    FreeConsole();
    QVERIFY2(text.contains(QStringLiteral("garvo_gui " GARVO_VERSION)), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestProgramWin32)
#include "test_program_win32.moc"
