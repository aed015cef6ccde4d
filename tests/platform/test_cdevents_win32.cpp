// Disc events on Windows: WM_DEVICECHANGE with a volume's header, sent as the system
// broadcasts it, to every top-level window of the program. Runs on the windows platform,
// so that Qt's own windows are among those that receive it.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <windows.h>
#include <dbt.h>

#include "platform/cdevents.h"

namespace {

DEV_BROADCAST_VOLUME Volume(DWORD unitmask, WORD flags)
{
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = unitmask;
    volume.dbcv_flags = flags;
    return volume;
}

struct Broadcast {
    WPARAM kind;
    DEV_BROADCAST_VOLUME volume;
    int windows = 0;
};

BOOL CALLBACK SendTo(HWND window, LPARAM data)
{
    auto *broadcast = reinterpret_cast<Broadcast *>(data);
    SendMessageW(window, WM_DEVICECHANGE, broadcast->kind, reinterpret_cast<LPARAM>(&broadcast->volume));
    ++broadcast->windows;
    return TRUE;
}

// What the system does: the message goes to each top-level window in turn. Returns how
// many windows received it.
int Send(WPARAM kind, DEV_BROADCAST_VOLUME volume)
{
    Broadcast broadcast{kind, volume};
    EnumThreadWindows(GetCurrentThreadId(), &SendTo, reinterpret_cast<LPARAM>(&broadcast));
    return broadcast.windows;
}

} // namespace

class TestCDEventsWin32 : public QObject {
    Q_OBJECT

private slots:
    void mediaEvents_data();
    void mediaEvents();
    void oneBroadcastToManyWindowsIsOneEvent();
};

void TestCDEventsWin32::mediaEvents_data()
{
    QTest::addColumn<quint32>("kind");
    QTest::addColumn<quint32>("unitmask");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QString>("arrival");
    QTest::addColumn<QString>("removal");
    QTest::newRow("disc in E:") << quint32(DBT_DEVICEARRIVAL) << quint32(1u << 4)
                                << quint32(DBTF_MEDIA) << "E" << "";
    QTest::newRow("disc out of E:") << quint32(DBT_DEVICEREMOVECOMPLETE) << quint32(1u << 4)
                                    << quint32(DBTF_MEDIA) << "" << "E";
    QTest::newRow("lowest of two drives") << quint32(DBT_DEVICEARRIVAL)
                                          << quint32((1u << 6) | (1u << 3)) << quint32(DBTF_MEDIA)
                                          << "D" << "";
    QTest::newRow("Z:") << quint32(DBT_DEVICEARRIVAL) << quint32(1u << 25) << quint32(DBTF_MEDIA)
                        << "Z" << "";
    // A drive plugged in is no disc; a removal still pending is not yet a removal.
    QTest::newRow("drive, not medium") << quint32(DBT_DEVICEARRIVAL) << quint32(1u << 4)
                                       << quint32(0) << "" << "";
    QTest::newRow("removal pending") << quint32(DBT_DEVICEREMOVEPENDING) << quint32(1u << 4)
                                     << quint32(DBTF_MEDIA) << "" << "";
    QTest::newRow("no drive in the mask") << quint32(DBT_DEVICEARRIVAL) << quint32(0)
                                          << quint32(DBTF_MEDIA) << "" << "";
}

void TestCDEventsWin32::mediaEvents()
{
    QFETCH(quint32, kind);
    QFETCH(quint32, unitmask);
    QFETCH(quint32, flags);
    QFETCH(QString, arrival);
    QFETCH(QString, removal);

    QWidget window;
    window.show();
    CDEvents events;
    QVERIFY(events.Start());
    QCOMPARE(events.How(), CDEvents::Watching::Windows);
    QSignalSpy arrivals(&events, &CDEvents::AfterArrival);
    QSignalSpy removals(&events, &CDEvents::AfterRemove);

    QVERIFY(Send(kind, Volume(unitmask, WORD(flags))) >= 2);
    QCOMPARE(arrivals.size(), arrival.isEmpty() ? 0 : 1);
    QCOMPARE(removals.size(), removal.isEmpty() ? 0 : 1);
    if (!arrival.isEmpty())
        QCOMPARE(arrivals.at(0).at(0).toString(), arrival);
    if (!removal.isEmpty())
        QCOMPARE(removals.at(0).at(0).toString(), removal);
}

void TestCDEventsWin32::oneBroadcastToManyWindowsIsOneEvent()
{
    QWidget first;
    QWidget second;
    QWidget hidden;   // hidden windows are top-level windows too
    first.show();
    second.show();
    hidden.winId();
    CDEvents events;
    QVERIFY(events.Start());
    QSignalSpy arrivals(&events, &CDEvents::AfterArrival);
    QSignalSpy removals(&events, &CDEvents::AfterRemove);
    const DEV_BROADCAST_VOLUME volume = Volume(1u << 4, DBTF_MEDIA);
    QVERIFY(Send(DBT_DEVICEARRIVAL, volume) >= 4);
    QCOMPARE(arrivals.size(), 1);
    // The disc leaves and comes back: one event each.
    Send(DBT_DEVICEREMOVECOMPLETE, volume);
    Send(DBT_DEVICEARRIVAL, volume);
    QCOMPARE(removals.size(), 1);
    QCOMPARE(arrivals.size(), 2);
    // Once stopped, nothing more.
    events.Stop();
    Send(DBT_DEVICEARRIVAL, volume);
    QCOMPARE(arrivals.size(), 2);
}

int main(int argc, char *argv[])
{
    // WM_DEVICECHANGE reaches real windows only.
    qputenv("QT_QPA_PLATFORM", "windows");
    QApplication app(argc, argv);
    TestCDEventsWin32 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_cdevents_win32.moc"
