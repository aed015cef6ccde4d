// Powering the PC off: the recorder takes every call, and without one the request is
// refused while the test runner's guard is set: on Linux without a word to the system
// bus (on Windows test_shutdown_win32 follows the system calls).
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "platform/shutdown.h"

class TestShutdown : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recorderCountsCalls();
    void recorderRefusalArrivesLater();
    void refusedUnderTheGuard();
    void goneContextHearsNothing();

private:
    QTemporaryDir dir_;
    int bus_ = -1;  // a listening socket standing where the system bus would be
};

void TestShutdown::initTestCase()
{
    // The guard is what keeps a test from switching the machine off; it is set here too,
    // so the check below runs whoever starts the test.
    qputenv("GARVO_NO_POWEROFF", "1");
#ifndef Q_OS_WIN
    QVERIFY(dir_.isValid());
    const QByteArray path = QFile::encodeName(dir_.filePath(QStringLiteral("bus")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    bus_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    QVERIFY(bus_ >= 0);
    QCOMPARE(bind(bus_, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(listen(bus_, 4), 0);
    // Any request that slipped past the guard would knock here, never at a real bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + path);
#endif
}

void TestShutdown::cleanupTestCase()
{
#ifndef Q_OS_WIN
    if (bus_ >= 0)
        close(bus_);
#endif
}

void TestShutdown::recorderCountsCalls()
{
    Shutdown::Recorder outer;
    QObject context;
    int refusals = 0;
    const auto refused = [&](const QString &) { ++refusals; };
    Shutdown::PowerOffPc(&context, refused);
    {
        Shutdown::Recorder inner;
        Shutdown::PowerOffPc(&context, refused);
        Shutdown::PowerOffPc(&context, refused);
        QCOMPARE(inner.Calls(), 2);
    }
    Shutdown::PowerOffPc(&context, refused);
    QCOMPARE(outer.Calls(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(refusals, 0);
}

void TestShutdown::recorderRefusalArrivesLater()
{
    Shutdown::Recorder recorder;
    recorder.RefuseWith(QStringLiteral("not allowed"));
    QObject context;
    QStringList reasons;
    Shutdown::PowerOffPc(&context, [&](const QString &reason) { reasons << reason; });
    // As from the system: through the event loop, not inside the call.
    QVERIFY(reasons.isEmpty());
    QTRY_COMPARE(reasons, QStringList{QStringLiteral("not allowed")});
    QCOMPARE(recorder.Calls(), 1);
}

void TestShutdown::refusedUnderTheGuard()
{
    QObject context;
    QStringList reasons;
    Shutdown::PowerOffPc(&context, [&](const QString &reason) { reasons << reason; });
    QTRY_COMPARE(reasons.size(), 1);
    QVERIFY2(reasons[0].contains(QLatin1String("GARVO_NO_POWEROFF")), qPrintable(reasons[0]));
#ifndef Q_OS_WIN
    // Nothing tried to reach the bus.
    pollfd knock{bus_, POLLIN, 0};
    QCOMPARE(poll(&knock, 1, 100), 0);
#endif
}

void TestShutdown::goneContextHearsNothing()
{
    bool heard = false;
    {
        QObject context;
        Shutdown::PowerOffPc(&context, [&](const QString &) { heard = true; });
    }
    QCoreApplication::processEvents();
    QVERIFY(!heard);
}

QTEST_GUILESS_MAIN(TestShutdown)
#include "test_shutdown.moc"
