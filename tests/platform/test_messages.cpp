// Window messages: send delivers at once, post when the loop takes it up, and the wait
// for messages wakes on one posted from elsewhere.
#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QWidget>

#include "platform/messages.h"

namespace {

class Receiver : public QObject {
public:
    QList<int> numbers;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() > QEvent::User && event->type() < QEvent::MaxUser) {
            numbers.append(static_cast<Msg::TMessage *>(event)->Number());
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

class TestMessages : public QObject {
    Q_OBJECT

private slots:
    void sendDeliversAtOnce();
    void postWaitsForTheLoop();
    void nullWindowAndZeroAreIgnored();
    void waitWakesOnPostedMessage();
    void postCloseClosesLater();
    void sleepHandlesNoMessages();
    void beepsAreCounted();
};

void TestMessages::sendDeliversAtOnce()
{
    Receiver receiver;
    Msg::SendMessage(&receiver, Msg::WM_TRANSFER);
    QCOMPARE(receiver.numbers, QList<int>{Msg::WM_TRANSFER});
    const Msg::TMessage progress(Msg::WM_PROGRESS);
    QVERIFY(Msg::Is(&progress, Msg::WM_PROGRESS));
    QCOMPARE(progress.Number(), Msg::WM_PROGRESS);
}

void TestMessages::postWaitsForTheLoop()
{
    Receiver receiver;
    Msg::PostMessage(&receiver, Msg::WM_STARTJOB);
    Msg::PostMessage(&receiver, Msg::WM_STARTQUEUE);
    QVERIFY(receiver.numbers.isEmpty());
    Msg::SendMessage(&receiver, Msg::WM_AFTERCREATE);   // a send overtakes what is queued
    Msg::ProcessMessages();
    QCOMPARE(receiver.numbers, (QList<int>{Msg::WM_AFTERCREATE, Msg::WM_STARTJOB, Msg::WM_STARTQUEUE}));
}

void TestMessages::nullWindowAndZeroAreIgnored()
{
    Receiver receiver;
    Msg::SendMessage(nullptr, Msg::WM_TRANSFER);
    Msg::PostMessage(nullptr, Msg::WM_TRANSFER);
    Msg::SendMessage(&receiver, 0);
    Msg::PostMessage(&receiver, 0);
    Msg::PostClose(nullptr);
    Msg::PostClose(&receiver);   // not a window: nothing to close
    Msg::ProcessMessages();
    QVERIFY(receiver.numbers.isEmpty());
}

void TestMessages::waitWakesOnPostedMessage()
{
    // The abort button of the disc wait posts $0400 while the runner waits: here a second
    // thread posts it once the GUI thread is about to block, so the wait must be woken.
    Receiver receiver;
    QSemaphore blocking;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QVERIFY(dispatcher);
    const auto connection = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                    [&blocking] { blocking.release(); });
    QThread *poster = QThread::create([&] {
        blocking.acquire();
        Msg::PostMessage(&receiver, Msg::WM_USER);
    });
    poster->start();
    Msg::ProcessMessages();   // nothing of ours pending yet
    Msg::WaitForMessages();
    disconnect(connection);
    QVERIFY(poster->wait(10000));
    delete poster;
    QCOMPARE(receiver.numbers, QList<int>{Msg::WM_USER});
}

void TestMessages::postCloseClosesLater()
{
    QWidget window;
    window.show();
    Msg::PostClose(&window);
    QVERIFY(window.isVisible());
    Msg::ProcessMessages();
    QVERIFY(!window.isVisible());

    // A window destroyed before the loop comes round is simply skipped.
    auto *gone = new QWidget;
    gone->show();
    Msg::PostClose(gone);
    delete gone;
    Msg::ProcessMessages();
}

void TestMessages::sleepHandlesNoMessages()
{
    Receiver receiver;
    Msg::PostMessage(&receiver, Msg::WM_PROGRESS);
    Msg::Sleep(1);
    Msg::Sleep(0);
    Msg::Sleep(-5);
    QVERIFY(receiver.numbers.isEmpty());
    Msg::ProcessMessages();
    QCOMPARE(receiver.numbers, QList<int>{Msg::WM_PROGRESS});
}

void TestMessages::beepsAreCounted()
{
    const int before = Msg::BeepCount();
    Msg::MessageBeep();
    Msg::MessageBeep();
    QCOMPARE(Msg::BeepCount(), before + 2);
}

QTEST_MAIN(TestMessages)
#include "test_messages.moc"
