// A tool run keeps the program alive: timers tick and windows repaint while the tool is
// silent, and no second run can start inside it.
#include <QApplication>
#include <QFile>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/dialogs.h"
#include "tests/support/teskkit.h"
#include "tests/support/testenv.h"
#include "client/u_tesk.h"
#include "client/u_toolrun.h"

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

    // The tool stays silent until the test lets it end (it gives up after a minute): a
    // timer ticks and a window repaints while it runs, with and without a window that
    // hears of its output. Only then does the test let it go, so a run that took up no
    // events would end by the tool's own limit and fail.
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
        const QString release = folder_->Path(QStringLiteral("release"));
        constexpr int TicksWanted = 20;
        constexpr int PaintsWanted = 5;
        int ticksInRun = 0;
        const int paintsBefore = window.Paints;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (!ToolRun::InProgress())
                return;
            ++ticksInRun;
            window.update();
            if (ticksInRun >= TicksWanted && window.Paints >= paintsBefore + PaintsWanted) {
                QFile mark(release);
                QVERIFY(mark.open(QIODevice::WriteOnly));
            }
        });
        ticker.start();
        QVERIFY(tool->Run("waitfor " + QFile::encodeName(release)));
        ticker.stop();

        QVERIFY2(ticksInRun >= TicksWanted, qPrintable(QString::number(ticksInRun)));
        QVERIFY2(window.Paints >= paintsBefore + PaintsWanted,
                 qPrintable(QString::number(window.Paints)));
        QVERIFY(dialogs_->Records().isEmpty());
    }

    // Whatever runs inside a run (a timer, a posted message, a click) cannot start a second
    // tool: it is refused like a tool that did not start, and the first run's output and
    // window stay its own. The first tool waits until the attempt has been made.
    void noRunStartsInsideARun()
    {
        MessageCounter counter;
        auto first = Tool(&counter, Msg::WM_TRANSFER);
        const QString release = folder_->Path(QStringLiteral("release"));
        bool nested = true;
        bool nestedTried = false;
        bool wasInProgress = false;
        QTimer::singleShot(0, this, [&] {
            wasInProgress = ToolRun::InProgress();
            nested = first->Run("bytes 10");
            nestedTried = true;
            QFile mark(release);
            QVERIFY(mark.open(QIODevice::WriteOnly));
        });
        QVERIFY(first->Run("waitfor " + QFile::encodeName(release)));
        QVERIFY(nestedTried);
        QVERIFY(wasInProgress);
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
        // Each notice follows one chunk as runpipe delivered it: 1 to 1024 bytes.
        qsizetype before = 0;
        for (const qsizetype size : counter.outputSizes) {
            QVERIFY2(size - before >= 1 && size - before <= 1024, qPrintable(QString::number(size - before)));
            before = size;
        }
    }
};

QTEST_MAIN(TestTeskEvents)
#include "test_tesk_events.moc"
