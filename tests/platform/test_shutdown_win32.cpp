// Powering Windows off: the shutdown privilege first, then an ordinary ExitWindowsEx, each
// failure told with its step. The system calls are replaced by recording ones before
// anything runs, so no test here can reach the real ExitWindowsEx, not even when the test
// runner's guard is lifted to follow a request through.
#include <QMutex>
#include <QTest>

#include "platform/shutdown.h"
#include "platform/shutdown_win32.h"

namespace {

// What the replaced calls saw, and how each of them is to answer.
struct Script {
    QMutex lock;
    QStringList calls;
    QString failing;            // the name of the call that fails, empty for none
    DWORD error = ERROR_ACCESS_DENIED;
    bool notAssigned = false;   // AdjustTokenPrivileges succeeds but grants nothing
    DWORD tokenAccess = 0;
    TOKEN_PRIVILEGES asked = {};
    UINT exitFlags = 0;
    DWORD exitReason = 0;
    int exits = 0;
};

Script *script = nullptr;
const HANDLE fakeToken = reinterpret_cast<HANDLE>(0x7ea);
const LUID shutdownLuid{19, 0};

BOOL Answer(const char *name)
{
    QMutexLocker locker(&script->lock);
    script->calls.append(QLatin1String(name));
    if (script->failing == QLatin1String(name)) {
        SetLastError(script->error);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI RecordOpen(HANDLE process, DWORD access, PHANDLE token)
{
    script->tokenAccess = access;
    *token = process == GetCurrentProcess() ? fakeToken : nullptr;
    return Answer("OpenProcessToken");
}

BOOL WINAPI RecordLookup(LPCWSTR system, LPCWSTR name, PLUID luid)
{
    if (system == nullptr && QString::fromWCharArray(name) == QLatin1String("SeShutdownPrivilege"))
        *luid = shutdownLuid;
    return Answer("LookupPrivilegeValue");
}

BOOL WINAPI RecordAdjust(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES state, DWORD, PTOKEN_PRIVILEGES,
                   PDWORD)
{
    if (token == fakeToken && !disableAll)
        script->asked = *state;
    const BOOL result = Answer("AdjustTokenPrivileges");
    if (result && script->notAssigned)
        SetLastError(ERROR_NOT_ALL_ASSIGNED);
    return result;
}

BOOL WINAPI RecordClose(HANDLE handle)
{
    return Answer(handle == fakeToken ? "CloseHandle(token)" : "CloseHandle(other)");
}

BOOL WINAPI RecordExit(UINT flags, DWORD reason)
{
    {
        QMutexLocker locker(&script->lock);
        script->exitFlags = flags;
        script->exitReason = reason;
        ++script->exits;
    }
    return Answer("ExitWindowsEx");
}

const Shutdown::Win32::Calls recording{RecordOpen, RecordLookup, RecordAdjust, RecordClose, RecordExit};

const QStringList allSteps{"OpenProcessToken", "LookupPrivilegeValue", "AdjustTokenPrivileges",
                           "CloseHandle(token)", "ExitWindowsEx"};

} // namespace

class TestShutdownWin32 : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        script_ = std::make_unique<Script>();
        script = script_.get();
        override_ = std::make_unique<Shutdown::Win32::CallsOverride>(recording);
        qputenv("GARVO_NO_POWEROFF", "1");
    }
    void cleanup()
    {
        qputenv("GARVO_NO_POWEROFF", "1");
        override_.reset();
    }

    void stepsInOrder_data();
    void stepsInOrder();
    void guardKeepsEveryCallAway();
    void requestRunsOffTheGuiThread_data();
    void requestRunsOffTheGuiThread();

private:
    std::unique_ptr<Script> script_;
    std::unique_ptr<Shutdown::Win32::CallsOverride> override_;
};

void TestShutdownWin32::stepsInOrder_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("notAssigned");
    QTest::addColumn<DWORD>("error");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("step");   // in the reason; empty when taken

    QTest::newRow("taken") << "" << false << DWORD(0) << allSteps << "";
    QTest::newRow("token refused") << "OpenProcessToken" << false << DWORD(ERROR_ACCESS_DENIED)
                                   << allSteps.mid(0, 1) << "process token";
    QTest::newRow("privilege unknown") << "LookupPrivilegeValue" << false
                                       << DWORD(ERROR_NO_SUCH_PRIVILEGE)
                                       << QStringList{allSteps[0], allSteps[1], allSteps[3]}
                                       << "unknown";
    QTest::newRow("privilege not enabled") << "AdjustTokenPrivileges" << false
                                           << DWORD(ERROR_INVALID_PARAMETER)
                                           << allSteps.mid(0, 4) << "could not be enabled";
    // The call succeeds and sets ERROR_NOT_ALL_ASSIGNED: a user without the right.
    QTest::newRow("privilege not granted") << "" << true << DWORD(ERROR_NOT_ALL_ASSIGNED)
                                           << allSteps.mid(0, 4) << "not granted";
    QTest::newRow("Windows refuses") << "ExitWindowsEx" << false
                                     << DWORD(ERROR_SHUTDOWN_IN_PROGRESS) << allSteps
                                     << "refused to power off";
}

void TestShutdownWin32::stepsInOrder()
{
    QFETCH(QString, failing);
    QFETCH(bool, notAssigned);
    QFETCH(DWORD, error);
    QFETCH(QStringList, calls);
    QFETCH(QString, step);
    script->failing = failing;
    script->notAssigned = notAssigned;
    script->error = error;

    QString reason;
    const bool taken = Shutdown::Win32::PowerOff(recording, reason);

    QCOMPARE(script->calls, calls);
    QCOMPARE(taken, step.isEmpty());
    if (taken) {
        QCOMPARE(reason, QString());
    } else {
        QVERIFY2(reason.contains(step), qPrintable(reason));
        QVERIFY2(reason.contains(qt_error_string(int(error))), qPrintable(reason));
    }
    // The privilege asked for: shutdown, enabled, in the token opened for adjusting.
    QCOMPARE(script->tokenAccess, DWORD(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY));
    if (calls.contains(QStringLiteral("AdjustTokenPrivileges"))) {
        QCOMPARE(script->asked.PrivilegeCount, DWORD(1));
        QCOMPARE(script->asked.Privileges[0].Luid.LowPart, shutdownLuid.LowPart);
        QCOMPARE(script->asked.Privileges[0].Attributes, DWORD(SE_PRIVILEGE_ENABLED));
    }
    // A power-off that asks, never one that forces programs to close.
    if (script->exits) {
        QCOMPARE(script->exitFlags, UINT(EWX_POWEROFF));
        QVERIFY(script->exitReason & SHTDN_REASON_FLAG_PLANNED);
    }
}

// With the runner's guard set, not one system call is made, and the refusal says why.
void TestShutdownWin32::guardKeepsEveryCallAway()
{
    QObject context;
    QStringList reasons;
    Shutdown::PowerOffPc(&context, [&](const QString &reason) { reasons << reason; });
    QTRY_COMPARE(reasons.size(), 1);
    QVERIFY2(reasons[0].contains(QLatin1String("GARVO_NO_POWEROFF")), qPrintable(reasons[0]));
    QCOMPARE(script->calls, QStringList());
}

void TestShutdownWin32::requestRunsOffTheGuiThread_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("taken") << "";
    QTest::newRow("refused") << "ExitWindowsEx";
}

// The guard lifted, the request goes its whole way, into the recording calls alone; a
// refusal reaches the caller through its event loop.
void TestShutdownWin32::requestRunsOffTheGuiThread()
{
    QFETCH(QString, failing);
    // Only with the recording calls in place may the guard go.
    QVERIFY(&Shutdown::Win32::ActiveCalls() == &recording);
    script->failing = failing;
    script->error = ERROR_SHUTDOWN_IN_PROGRESS;
    QObject context;
    QStringList reasons;
    qunsetenv("GARVO_NO_POWEROFF");
    Shutdown::PowerOffPc(&context, [&](const QString &reason) { reasons << reason; });
    qputenv("GARVO_NO_POWEROFF", "1");
    const auto calls = [] {
        QMutexLocker locker(&script->lock);
        return script->calls;
    };
    QTRY_COMPARE(calls(), allSteps);
    QCOMPARE(script->exits, 1);
    if (failing.isEmpty()) {
        QCoreApplication::processEvents();
        QCOMPARE(reasons, QStringList());
        return;
    }
    QTRY_COMPARE(reasons.size(), 1);
    QVERIFY2(reasons[0].contains(QLatin1String("refused to power off")), qPrintable(reasons[0]));
}

QTEST_GUILESS_MAIN(TestShutdownWin32)
#include "test_shutdown_win32.moc"
