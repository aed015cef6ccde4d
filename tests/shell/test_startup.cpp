// The start as main() makes it: the main window is on screen before the other windows
// are made, and every window exists before the first thing the user does is taken and
// before the greeting and the saved queue's question.
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include "shell/f_Main.h"
#include "jobs/f_Status.h"
#include "tests/support/shellkit.h"
#include "shell/u_startup.h"

namespace {

// What stood at the main window's first expose.
class TExposeWatch : public QObject {
public:
    bool Exposed = false;
    bool OthersExisted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!Exposed && event->type() == QEvent::Expose && fMain
            && watched == fMain->windowHandle()) {
            Exposed = true;
            OthersExisted = fPC2PS || fPS2PC || fStatus || fWait;
        }
        return false;
    }
};

const QByteArray SavedQueue = "GARVO_GUI_QUEUE 1\nJOBS 1\nJOB 1\n"
                              "ExecuteString extract 192.168.0.10 \"A\" \"/tmp/a.iso\"\n"
                              "Target 192.168.0.10\nLan 1\nJobName Copy A\nStartupId\n"
                              "ImageName A\nSource\nEND\n";

} // namespace

class TestStartUp : public QObject {
    Q_OBJECT

private slots:
    void mainWindowFirstThenTheRest()
    {
        ShellKit::TProgram program;
        program.WriteFile("garvo_gui.queue", SavedQueue);
        program.dialogs.AnswerNext(Dialogs::Answer::Yes);
        TStartUp start(false);
        start.Start();
        // Filters run newest first: this one sees the expose before the start takes it.
        TExposeWatch watch;
        QCoreApplication::instance()->installEventFilter(&watch);
        QVERIFY(fMain);
        QTRY_VERIFY(start.Complete());
        QCoreApplication::instance()->removeEventFilter(&watch);

        QVERIFY(watch.Exposed);
        QVERIFY(!watch.OthersExisted);
        for (const bool made : {fPC2PS != nullptr, fPS2PC != nullptr, AboutBox != nullptr,
                                fStatus != nullptr, fConfig != nullptr, fJobQueue != nullptr,
                                fWait != nullptr})
            QVERIFY(made);
        // The greeting waited for the windows: the saved queue was offered and restored.
        QTRY_VERIFY(fMain->Notices != nullptr);
        QTRY_COMPARE(program.dialogs.Records().size(), 1);
        QVERIFY(program.dialogs.Records().first().text.startsWith(QStringLiteral("Restore")));
        QCOMPARE(fStatus->JobCount, 1);
    }

    // A key that comes before the first expose finds every window made.
    void inputBeforeTheExposeMakesTheRestFirst()
    {
        ShellKit::TProgram program;
        TStartUp start(false);
        start.Start();
        QVERIFY(!start.Complete());
        QTest::keyClick(fMain, Qt::Key_A);
        QVERIFY(start.Complete());
        QVERIFY(fStatus && fWait && AboutBox);
    }
};

QTEST_MAIN(TestStartUp)
#include "test_startup.moc"
