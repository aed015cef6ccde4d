// Powering the PC off: the recorder takes every call, and without one the request is
// refused while the test runner's guard variable is set.
#include <QTest>

#include "shutdown.h"

class TestShutdown : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void recorderCountsCalls();
    void refusedUnderTheGuard();
};

void TestShutdown::initTestCase()
{
    // Even if the guard failed, no bus means no request could leave this process.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/garvo-test-no-bus");
}

void TestShutdown::recorderCountsCalls()
{
    Shutdown::Recorder outer;
    QVERIFY(Shutdown::PowerOffPc());
    {
        Shutdown::Recorder inner;
        QVERIFY(Shutdown::PowerOffPc());
        QVERIFY(Shutdown::PowerOffPc());
        QCOMPARE(inner.Calls(), 2);
    }
    QVERIFY(Shutdown::PowerOffPc());
    QCOMPARE(outer.Calls(), 2);
}

void TestShutdown::refusedUnderTheGuard()
{
    if (!qEnvironmentVariableIsSet("GARVO_NO_POWEROFF"))
        QSKIP("GARVO_NO_POWEROFF is not set: the real request is never made from a test");
    QVERIFY(qEnvironmentVariableIsSet("GARVO_NO_POWEROFF"));
    QVERIFY(!Shutdown::PowerOffPc());
}

QTEST_GUILESS_MAIN(TestShutdown)
#include "test_shutdown.moc"
