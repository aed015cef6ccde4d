// A tool run keeps the program alive: timers tick and windows repaint while the tool is
// silent, and no second run can start inside it.
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "dialogs.h"
#include "test_tesk_support.h"
#include "testenv.h"
#include "u_tesk.h"
#include "u_toolrun.h"

namespace {

class TPaintCounter : public QWidget {
public:
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++Paints; }
};

} // namespace

class TestTeskEvents : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv::ProgramFolder> folder_;
    std::unique_ptr<Dialogs::Recorder> dialogs_;

    std::unique_ptr<TTesk> Tool(QObject *window, int message)
    {
        return TTesk::Create("192.168.0.10", true, window, message, folder_->Folder());
    }

private slots:
    void init()
    {
        folder_ = std::make_unique<TestEnv::ProgramFolder>(false);
        QVERIFY(FakeTool::InstallInto(folder_->Folder()));
        dialogs_ = std::make_unique<Dialogs::Recorder>();
    }
    void cleanup()
    {
        dialogs_.reset();
        folder_.reset();
        ForgetLastRun();
    }

    // A tool silent for 3 s, with and without a window that hears of its output: a 10 ms
    // timer ticks in every half second of the run, and a window repaints meanwhile.
    void silentToolKeepsEventsFlowing_data()
    {
        QTest::addColumn<bool>("withWindow");
        QTest::newRow("output to a window") << true;
        QTest::newRow("output to nobody") << false;
    }
    void silentToolKeepsEventsFlowing()
    {
        QFETCH(bool, withWindow);
        MessageCounter counter;
        TPaintCounter window;
        window.resize(120, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto tool = withWindow ? Tool(&counter, Msg::WM_TRANSFER) : Tool(nullptr, 0);
        constexpr int RunMs = 3000;
        constexpr int BucketMs = 500;
        QList<int> ticksPerBucket(RunMs / BucketMs + 1, 0);
        QElapsedTimer clock;
        QTimer ticker;
        ticker.setInterval(10);
        int paintsBefore = 0;
        connect(&ticker, &QTimer::timeout, this, [&] {
            const qsizetype bucket = qMin<qsizetype>(clock.elapsed() / BucketMs,
                                                     ticksPerBucket.size() - 1);
            ++ticksPerBucket[bucket];
            window.update();
        });
        paintsBefore = window.Paints;
        clock.start();
        ticker.start();
        QVERIFY(tool->Run("sleep " + QByteArray::number(RunMs)));
        const qint64 took = clock.elapsed();
        ticker.stop();

        QVERIFY2(took >= RunMs, qPrintable(QString::number(took)));
        for (int bucket = 0; bucket < RunMs / BucketMs; ++bucket)
            QVERIFY2(ticksPerBucket[bucket] > 0,
                     qPrintable(QStringLiteral("no tick in half second %1").arg(bucket)));
        QVERIFY2(window.Paints > paintsBefore + 5, qPrintable(QString::number(window.Paints)));
        QVERIFY(dialogs_->Records().isEmpty());
    }

    // Whatever runs inside a run (a timer, a posted message, a click) cannot start a second
    // tool: it is refused like a tool that did not start, and the first run's output and
    // window stay its own.
    void noRunStartsInsideARun()
    {
        MessageCounter counter;
        auto first = Tool(&counter, Msg::WM_TRANSFER);
        bool nested = true;
        bool nestedTried = false;
        QTimer::singleShot(200, this, [&] {
            QVERIFY(ToolRun::InProgress());
            nested = first->Run("bytes 10");
            nestedTried = true;
        });
        QVERIFY(first->Run("sleep 600"));
        QVERIFY(nestedTried);
        QVERIFY(!nested);
        QVERIFY(!ToolRun::InProgress());
        QVERIFY(ToolOutput.isEmpty());  // the refused run printed nothing into it
        QVERIFY(dialogs_->Records().isEmpty());

        // The next run starts as usual.
        QVERIFY(first->Run("bytes 10"));
        QCOMPARE(ToolOutput, QByteArray("0123456789"));
    }

    // A lot of output, in order and complete, while a run to a window takes up events.
    void outputArrivesWholeAndInOrder()
    {
        MessageCounter counter;
        auto tool = Tool(&counter, Msg::WM_TRANSFER);
        QVERIFY(tool->Run("bytes 200000"));
        QCOMPARE(ToolOutput.size(), 200000);
        for (qsizetype i = 0; i < ToolOutput.size(); i += 4999)
            QCOMPARE(ToolOutput[i], char('0' + i % 10));
        QCOMPARE(counter.outputSizes.last(), 200000);
        QVERIFY(counter.counts[Msg::WM_TRANSFER] >= 200000 / 1024);
    }
};

QTEST_MAIN(TestTeskEvents)
#include "test_tesk_events.moc"
