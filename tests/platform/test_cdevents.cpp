// Disc events: raised events arrive once with their drive, the tool's names for the
// machine's drives, and the polling watcher's report of real changes only.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/cdevents.h"
#include "platform/cdevents_state.h"

class TestCDEvents : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void raisedEventsArriveOnce_data();
    void raisedEventsArriveOnce();
    void driveNames_data();
    void driveNames();
    void mediaStateChanges();
    void pollingReportsChangesOnly();
    void startsAndStopsWithoutADrive();
    void simulatedDrivesReportDiscs();
    void simulatedDrivesOnlyWithAWorld();
};

namespace {

// drive.conf as the stand-in tool writes it: a new file renamed into place.
void PutDisc(const QDir &world, const QString &drive, const QByteArray &disc)
{
    QVERIFY(world.mkpath(QStringLiteral("drives/") + drive));
    const QString conf = world.filePath(QStringLiteral("drives/%1/drive.conf").arg(drive));
    QFile file(conf + QStringLiteral(".tmp"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("disc=" + disc + "\n");
    file.close();
    QFile::remove(conf);
    QVERIFY(QFile::rename(conf + QStringLiteral(".tmp"), conf));
}

} // namespace

void TestCDEvents::cleanup()
{
    CDPoll::SetProbe({});
}

void TestCDEvents::raisedEventsArriveOnce_data()
{
    QTest::addColumn<bool>("arrival");
    QTest::addColumn<QString>("drive");
    QTest::newRow("arrival") << true << "cd9:";
    QTest::newRow("removal") << false << "cd0:";
    QTest::newRow("windows letter") << true << "E";
}

void TestCDEvents::raisedEventsArriveOnce()
{
    QFETCH(bool, arrival);
    QFETCH(QString, drive);
    CDEvents events;
    QCOMPARE(events.objectName(), QStringLiteral("CDEvents1"));
    QSignalSpy arrived(&events, &CDEvents::AfterArrival);
    QSignalSpy removed(&events, &CDEvents::AfterRemove);

    if (arrival)
        events.RaiseArrival(drive);
    else
        events.RaiseRemove(drive);

    QSignalSpy &told = arrival ? arrived : removed;
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.first().first().toString(), drive);
    QCOMPARE((arrival ? removed : arrived).count(), 0);
}

void TestCDEvents::driveNames_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("name");
    QTest::newRow("first drive") << "/dev/sr0" << "cd9:";
    QTest::newRow("second drive") << "/dev/sr1" << "cd8:";
    QTest::newRow("tenth drive") << "/dev/sr9" << "cd0:";
    QTest::newRow("kernel name") << "sr2" << "cd7:";
    QTest::newRow("past the tool's names") << "/dev/sr10" << "";
    QTest::newRow("a disk") << "/dev/sda" << "";
    QTest::newRow("no number") << "/dev/sr" << "";
    QTest::newRow("elsewhere") << "/tmp/sr0" << "";
    QTest::newRow("empty") << "" << "";
}

void TestCDEvents::driveNames()
{
    QFETCH(QString, device);
    QFETCH(QString, name);
    QCOMPARE(CDEvents::DriveName(device), name);
}

void TestCDEvents::mediaStateChanges()
{
    using Change = CDMediaStates::Change;
    CDMediaStates states;
    // The first reading is where a drive starts, whatever it holds.
    QCOMPARE(states.Update(QStringLiteral("cd9:"), true), Change::None);
    QCOMPARE(states.Update(QStringLiteral("cd8:"), false), Change::None);
    QCOMPARE(states.Update(QStringLiteral("cd9:"), true), Change::None);
    QCOMPARE(states.Update(QStringLiteral("cd9:"), false), Change::Removed);
    QCOMPARE(states.Update(QStringLiteral("cd9:"), false), Change::None);
    QCOMPARE(states.Update(QStringLiteral("cd8:"), true), Change::Arrived);
    states.Forget(QStringLiteral("cd8:"));
    QVERIFY(!states.Knows(QStringLiteral("cd8:")));
    QCOMPARE(states.Update(QStringLiteral("cd8:"), false), Change::None);
}

void TestCDEvents::pollingReportsChangesOnly()
{
    QHash<QString, bool> drives{{QStringLiteral("cd9:"), false}, {QStringLiteral("cd8:"), true}};
    CDPoll::SetProbe([&drives] { return drives; });
    CDEvents events;
    events.SetPreferPolling(true);
    QSignalSpy arrived(&events, &CDEvents::AfterArrival);
    QSignalSpy removed(&events, &CDEvents::AfterRemove);

    QVERIFY(events.Start());
    QCOMPARE(events.How(), CDEvents::Watching::Polling);
    events.PollNow();
    QCOMPARE(arrived.count() + removed.count(), 0); // discs already in at start are no news

    drives[QStringLiteral("cd9:")] = true;
    drives[QStringLiteral("cd8:")] = false;
    events.PollNow();
    events.PollNow();
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(arrived.first().first().toString(), QStringLiteral("cd9:"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toString(), QStringLiteral("cd8:"));

    // A drive unplugged and plugged back with a disc is a drive coming, not a disc.
    drives.remove(QStringLiteral("cd8:"));
    events.PollNow();
    drives.insert(QStringLiteral("cd8:"), true);
    events.PollNow();
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(removed.count(), 1);

    // The timer polls too, not only PollNow.
    events.SetPollInterval(100);
    drives[QStringLiteral("cd9:")] = false;
    QTRY_COMPARE(removed.count(), 2);

    // Stopped, nothing is read or told.
    events.Stop();
    QVERIFY(!events.Running());
    drives[QStringLiteral("cd9:")] = true;
    events.PollNow();
    QCOMPARE(arrived.count(), 1);
}

void TestCDEvents::startsAndStopsWithoutADrive()
{
    // The machine's own drives (none here) through whatever watcher this machine offers.
    auto events = std::make_unique<CDEvents>();
    QSignalSpy arrived(events.get(), &CDEvents::AfterArrival);
    QVERIFY(events->Start());
    QVERIFY(events->Running());
    QVERIFY(events->How() == CDEvents::Watching::Udev || events->How() == CDEvents::Watching::Polling);
    QVERIFY(events->Start()); // a second start keeps the first watcher
    events->PollNow();
    QCoreApplication::processEvents();
    events->Stop();
    QVERIFY(!events->Running());
    QCOMPARE(events->How(), CDEvents::Watching::Nothing);
    QVERIFY(events->Start()); // and starts again after a stop
    events->SetPollInterval(5); // raised to the lowest interval
    QCOMPARE(events->PollInterval(), 100);
    events.reset(); // destroyed while running
    QCOMPARE(arrived.count(), 0);
}

// The stand-in tool's drives tell discs put in and taken out through the same events, as
// soon as the files change: the poll is set far beyond the test's patience.
void TestCDEvents::simulatedDrivesReportDiscs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir world(dir.path());
    PutDisc(world, QStringLiteral("cd0"), "");
    PutDisc(world, QStringLiteral("cd1"), "/images/in.iso");
    // Not drives the tool has: ignored.
    QVERIFY(world.mkpath(QStringLiteral("drives/hdd1")));
    QVERIFY(world.mkpath(QStringLiteral("drives/cd2/drive.conf")));
    qputenv("GARVO_SIM", QFile::encodeName(dir.path()));
    CDPoll::SetProbe([] { return QHash<QString, bool>(); });
    CDEvents events;
    events.SetPreferPolling(true);
    events.SetPollInterval(10 * 60 * 1000);
    QSignalSpy arrived(&events, &CDEvents::AfterArrival);
    QSignalSpy removed(&events, &CDEvents::AfterRemove);
    QVERIFY(events.Start());
    qunsetenv("GARVO_SIM");
    QVERIFY(events.WatchesSimulatedDrives());
    QCoreApplication::processEvents();
    QCOMPARE(arrived.count() + removed.count(), 0);  // discs in at start are no news

    PutDisc(world, QStringLiteral("cd0"), "/images/game.iso");
    QTRY_COMPARE(arrived.count(), 1);
    QCOMPARE(arrived.first().first().toString(), QStringLiteral("cd0:"));
    PutDisc(world, QStringLiteral("cd1"), "");
    QTRY_COMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toString(), QStringLiteral("cd1:"));
    // A drive made after the start is watched as well.
    PutDisc(world, QStringLiteral("cd3"), "");
    events.PollNow();
    PutDisc(world, QStringLiteral("cd3"), "/images/late.iso");
    QTRY_COMPARE(arrived.count(), 2);
    QCOMPARE(arrived.last().first().toString(), QStringLiteral("cd3:"));
    QCOMPARE(removed.count(), 1);

    events.Stop();
    QVERIFY(!events.WatchesSimulatedDrives());
    PutDisc(world, QStringLiteral("cd1"), "/images/again.iso");
    // A look at the drives asked for now finds no watcher left to report it.
    events.PollNow();
    QCoreApplication::processEvents();
    QCOMPARE(arrived.count(), 2);
}

void TestCDEvents::simulatedDrivesOnlyWithAWorld()
{
    qunsetenv("GARVO_SIM");
    CDPoll::SetProbe([] { return QHash<QString, bool>(); });
    CDEvents events;
    events.SetPreferPolling(true);
    QVERIFY(events.Start());
    QVERIFY(!events.WatchesSimulatedDrives());
}

QTEST_MAIN(TestCDEvents)
#include "test_cdevents.moc"
