// The log window with the real stand-in tool: opened from the tray, by Ctrl+L, by the
// status window's button and by an error box's Details, the runs newest first, Save and
// Copy, and the log file beside the settings file.
#include <QApplication>
#include <QLabel>
#include <QClipboard>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeWidget>

#include "jobs/f_Log.h"
#include "jobs/f_Status.h"
#include "platform/paths.h"
#include "platform/plainfile.h"
#include "platform/trayicon.h"
#include "tests/support/shellkit.h"
#include "client/u_tesk.h"
#include "client/u_toollog.h"
#include "platform/widgets/fileedit.h"
#include "tests/support/writefailure.h"

#include <optional>

using ShellKit::TProgram;

namespace {

const QByteArray ConsoleIp = "192.168.0.10";

// A run of the stand-in tool for the network console; there is none, so a listing ends
// with 105 and the tool's own complaint. Logged, as every run of the program, through the
// status window that hosts it.
bool RunTool(const QByteArray &arguments)
{
    auto tesk = TTesk::Create(ConsoleIp, true, nullptr, 0, Paths::ProgramFolder(), fStatus);
    return tesk->Run(arguments);
}

QString Shown() { return fLog->df_log->toPlainText(); }

// Whether the text's last line lies wholly inside the view, as the user sees it.
bool EndInView()
{
    QTextCursor end(fLog->df_log->document());
    end.movePosition(QTextCursor::End);
    end.movePosition(QTextCursor::PreviousBlock);
    return fLog->df_log->viewport()->rect().contains(fLog->df_log->cursorRect(end));
}

QByteArray Lines(int from, int to)
{
    QByteArray lines;
    for (int i = from; i <= to; ++i)
        lines += QByteArray::number(i) + "% copied\n";
    return lines;
}

} // namespace

class TestLogWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { TToolLog::Session().Clear(); }
    void cleanup()
    {
        BrowseDialog::SetHook({});
        ToolOutput.clear();
    }

    void opens_data();
    void opens();
    void detailsShowsTheToolsOwnWords();
    void detailsFromAModalWindow();
    void runsNewestFirst();
    void followsARunWhileItLasts();
    void longRunShowsItsEnd();
    void escapeClosesAndKeysReachIt();
    void saveAndCopy();
    void failedAppendIsToldOnce_data();
    void failedAppendIsToldOnce();
    void saveFailureIsReported_data();
    void saveFailureIsReported();
    void fileBesideTheSettings();
    void germanTexts();
};

void TestLogWindow::opens_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("tray menu") << "tray";
    QTest::newRow("Ctrl+L") << "key";
    QTest::newRow("status window") << "status";
}

void TestLogWindow::opens()
{
    QFETCH(QString, how);
    TProgram program(true);
    program.Start();
    QVERIFY(RunTool("tesk_toc 192.168.0.10"));
    QVERIFY(!fLog->isVisible());

    if (how == QLatin1String("tray")) {
        QCOMPARE(fMain->PO_Log->text(), QStringLiteral("Show Log"));
        fMain->PO_Log->trigger();
    } else if (how == QLatin1String("key")) {
        fMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fMain));
        QTest::keyClick(fMain, Qt::Key_L, Qt::ControlModifier);
    } else {
        QCOMPARE(fStatus->pb_log->text(), QStringLiteral("Log"));
        fStatus->pb_log->click();
    }
    QTRY_VERIFY(fLog->isVisible());
    QCOMPARE(fLog->windowTitle(), QStringLiteral("Garvo Tool Log"));
    QCOMPARE(fLog->ShownRun(), TToolLog::Session().Runs().back().Number);
    QVERIFY(Shown().contains(QStringLiteral("tesk_toc 192.168.0.10")));
    QVERIFY(Shown().contains(QStringLiteral("no such console")));
    // Opening the log changes nothing of the main window's own layout.
    QCOMPARE(fMain->size(), QSize(316, 146));
}

// The user meets the short message; Details shows what the tool itself said.
void TestLogWindow::detailsShowsTheToolsOwnWords()
{
    TProgram program(true);
    program.Start();
    QVERIFY(RunTool("tesk_toc 192.168.0.10"));  // a run before the failing one
    program.dialogs.Clear();
    program.dialogs.AnswerNext(Dialogs::Answer::Details);
    QVERIFY(RunTool("tesk_toc 192.168.0.10"));

    QCOMPARE(program.dialogs.Records().size(), 1);
    const Dialogs::Record &box = program.dialogs.Records().at(0);
    const TToolRun &run = TToolLog::Session().Runs().back();
    QVERIFY(run.Message.endsWith(QStringLiteral(": no such console")));
    QVERIFY(box.text.endsWith(run.Message));
    QCOMPARE(box.details, QStringLiteral("Details"));
    QTRY_VERIFY(fLog->isVisible());
    QCOMPARE(fLog->ShownRun(), run.Number);
    QCOMPARE(fLog->lv_runs->currentItem()->text(0), QString::number(run.Number));
    QVERIFY(Shown().contains(QStringLiteral("Exit status: 105: ") + run.Message + QLatin1Char('\n')));
    QVERIFY(Shown().contains(QStringLiteral("garvo: 192.168.0.10: no such console")));
}

// From inside a modal window the log comes above it, where it can be used.
void TestLogWindow::detailsFromAModalWindow()
{
    TProgram program(true);
    program.Start();
    QDialog modal(fMain);
    bool logModal = false;
    bool logShown = false;
    ShellKit::WhileModal([&] { modal.exec(); }, [&](QWidget *) {
        program.dialogs.AnswerNext(Dialogs::Answer::Details);
        RunTool("tesk_toc 192.168.0.10");
        logShown = fLog->isVisible();
        logModal = fLog->isModal();
        fLog->close();
    });
    QVERIFY(logShown);
    QVERIFY(logModal);
    // Afterwards it opens as a window of its own again.
    fMain->PO_Log->trigger();
    QVERIFY(fLog->isVisible());
    QVERIFY(!fLog->isModal());
}

void TestLogWindow::runsNewestFirst()
{
    TProgram program(true);
    program.Start();
    QVERIFY(RunTool("tesk_toc 192.168.0.10"));
    fMain->PO_Log->trigger();
    const quint64 first = fLog->ShownRun();
    QVERIFY(RunTool("no_such_command"));
    // The window follows the newest run while the user looks at the newest.
    QTRY_COMPARE(fLog->ShownRun(), first + 1);
    QCOMPARE(fLog->lv_runs->topLevelItemCount(), 2);
    QCOMPARE(fLog->lv_runs->topLevelItem(0)->text(0), QString::number(first + 1));
    QCOMPARE(fLog->lv_runs->topLevelItem(1)->text(0), QString::number(first));
    QVERIFY(fLog->lv_runs->topLevelItem(0)->text(3).startsWith(QStringLiteral("1: Unknown Error")));
    QVERIFY(Shown().contains(QStringLiteral("unknown command")));

    // A run the user picked stays shown when another one comes in.
    fLog->lv_runs->setCurrentItem(fLog->lv_runs->topLevelItem(1));
    QCOMPARE(fLog->ShownRun(), first);
    QVERIFY(RunTool("tesk_toc 192.168.0.10"));
    QTRY_COMPARE(fLog->lv_runs->topLevelItemCount(), 3);
    QCOMPARE(fLog->ShownRun(), first);
    QVERIFY(Shown().startsWith(QStringLiteral("Run %1,").arg(first)));
}

// The window catches up with a run still going, without waiting for its end, and keeps
// its end in view while the user is there; a user who scrolled up keeps the place.
void TestLogWindow::followsARunWhileItLasts()
{
    TProgram program(true);
    program.Start();
    fMain->PO_Log->trigger();
    TToolLog &log = TToolLog::Session();
    const quint64 run = log.Begin("garvo", "extract 192.168.0.10 \"Game\" \"/tmp/game.iso\"", "/");
    log.Append(" 10%\r 20%\r", 10);
    QTRY_COMPARE(fLog->ShownRun(), run);
    QTRY_VERIFY(Shown().contains(QStringLiteral("Exit status: still running\nOutput:\n 20%")));
    QCOMPARE(fLog->lv_runs->topLevelItem(0)->text(3), QStringLiteral("..."));

    // A line wider than the view brings a horizontal scroll bar, which takes a line's
    // room once the text is laid out.
    const QByteArray wide = QByteArray(400, '=') + '\n';
    log.Append(wide.constData(), wide.size());
    QByteArray lines = Lines(30, 200);
    log.Append(lines.constData(), lines.size());
    QTRY_VERIFY(Shown().endsWith(QStringLiteral("200% copied\n")));
    QTRY_VERIFY(EndInView());

    lines = Lines(201, 400);
    log.Append(lines.constData(), lines.size());
    QTRY_VERIFY(Shown().endsWith(QStringLiteral("400% copied\n")));
    QTRY_VERIFY(EndInView());

    // Scrolled up by the user: new output leaves the view where it is.
    QScrollBar *bar = fLog->df_log->verticalScrollBar();
    QTest::keyClick(fLog->df_log, Qt::Key_PageUp);
    const int place = bar->value();
    QVERIFY(place < bar->maximum());
    lines = Lines(401, 450);
    log.Append(lines.constData(), lines.size());
    QTRY_VERIFY(Shown().endsWith(QStringLiteral("450% copied\n")));
    QCOMPARE(bar->value(), place);
    QVERIFY(!EndInView());

    // Back at the end, it follows again, to the run's end.
    for (int page = 0; page < 10 && bar->value() < bar->maximum(); ++page)
        QTest::keyClick(fLog->df_log, Qt::Key_PageDown);
    QCOMPARE(bar->value(), bar->maximum());
    log.End(run, 109, QStringLiteral("stopped by the user\rOperation were interrupted"));
    QTRY_VERIFY(Shown().contains(QStringLiteral(
        "Exit status: 109: stopped by the user\n  Operation were interrupted\nOutput:\n===")));
    QTRY_VERIFY(EndInView());
    // A smaller window shows fewer lines: still the last ones.
    fLog->resize(fLog->width(), fLog->height() - 120);
    QTRY_VERIFY(EndInView());
    // One line in the list, its two parts apart.
    QTRY_COMPARE(fLog->lv_runs->topLevelItem(0)->text(3),
                 QStringLiteral("109: stopped by the user; Operation were interrupted"));
}

// A run of 1 MiB shows its end at once; Show All shows the rest, until another run is
// chosen.
void TestLogWindow::longRunShowsItsEnd()
{
    TProgram program(true);
    program.Start();
    TToolLog &log = TToolLog::Session();
    const quint64 small = log.Begin("garvo", "small", "/");
    log.Append("little\n", 7);
    log.End(small, 0, QString());
    const quint64 big = log.Begin("garvo", "big", "/");
    QByteArray output;
    for (int i = 0; output.size() < TToolLog::MaxOutput - 100; ++i)
        output += "line " + QByteArray::number(i) + " of the copy\n";
    log.Append(output.constData(), output.size());
    log.End(big, 0, QString());
    fMain->PO_Log->trigger();
    QTRY_COMPARE(fLog->ShownRun(), big);

    const QString shown = Shown();
    const QString end = QString::fromLatin1(output.right(TfLog::ShownTail));
    const QString from = end.mid(end.indexOf(QLatin1Char('\n')) + 1);
    const qsizetype left = output.size() - from.size();
    QVERIFY(shown.endsWith(QStringLiteral("Output (the first %1 bytes left out):\n").arg(left) + from));
    QVERIFY(from.startsWith(QStringLiteral("line ")));
    QVERIFY(fLog->pb_logall->isEnabled());

    fLog->pb_logall->click();
    QCOMPARE(Shown(), QString::fromLatin1(log.Text(*log.Find(big))));
    QVERIFY(Shown().endsWith(QStringLiteral("Output:\n") + QString::fromLatin1(output)));
    QVERIFY(!fLog->pb_logall->isEnabled());

    // Another run and back: its end again.
    fLog->lv_runs->setCurrentItem(fLog->lv_runs->topLevelItem(1));
    QCOMPARE(Shown(), QString::fromLatin1(log.Text(*log.Find(small))));
    QVERIFY(!fLog->pb_logall->isEnabled());
    fLog->lv_runs->setCurrentItem(fLog->lv_runs->topLevelItem(0));
    QCOMPARE(Shown(), shown);
}

// Opened by its key, the window takes the keys: the arrows choose a run, Escape closes it.
void TestLogWindow::escapeClosesAndKeysReachIt()
{
    TProgram program(true);
    program.Start();
    QVERIFY(RunTool("tesk_toc 192.168.0.10"));
    QVERIFY(RunTool("no_such_command"));
    fMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fMain));
    QTest::keyClick(fMain, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(fLog));
    QTRY_COMPARE(QApplication::focusWidget(), fLog->lv_runs);
    const quint64 newest = fLog->ShownRun();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(fLog->ShownRun(), newest - 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!fLog->isVisible());
    QVERIFY(fMain->isVisible());
}

void TestLogWindow::saveAndCopy()
{
    TProgram program(true);
    program.Start();
    QVERIFY(RunTool("tesk_toc 192.168.0.10"));
    QVERIFY(RunTool("no_such_command"));
    fMain->PO_Log->trigger();

    const QString target = program.folder.Path(QStringLiteral("saved.txt"));
    BrowseDialog::Request asked;
    BrowseDialog::SetHook([&](QWidget *, const BrowseDialog::Request &request) {
        asked = request;
        return target;
    });
    fLog->pb_logsave->click();
    QCOMPARE(asked.kind, BrowseDialog::Kind::Save);
    QCOMPARE(asked.defaultSuffix, QStringLiteral("txt"));
    const QByteArray saved = TestEnv::ReadAll(target);
    QCOMPARE(saved, TToolLog::Session().SessionText());
    QVERIFY(saved.indexOf("no_such_command") < saved.indexOf("tesk_toc"));
    QVERIFY(program.dialogs.Records().size() == 2);  // the two runs' own boxes only

    fLog->pb_logcopy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromLocal8Bit(TToolLog::Session().Text(TToolLog::Session().Runs().back())));

    // Cancelled: nothing is written.
    QFile::remove(target);
    BrowseDialog::SetHook([](QWidget *, const BrowseDialog::Request &) { return QString(); });
    fLog->pb_logsave->click();
    QVERIFY(!QFile::exists(target));
}

void TestLogWindow::saveFailureIsReported_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a file where the folder should be") << "parent";
    QTest::newRow("a full disk") << "full";
}

// Made in ways that hold for root as well; the file that was there stays as it was.
void TestLogWindow::saveFailureIsReported()
{
    QFETCH(QString, how);
    TProgram program(true);
    program.Start();
    QVERIFY(RunTool("tesk_toc 192.168.0.10"));
    fMain->PO_Log->trigger();
    QString target = program.folder.Path(QStringLiteral("saved.txt"));
    if (how == QLatin1String("parent")) {
        QVERIFY(TestEnv::WriteAll(program.folder.Path(QStringLiteral("plain")), "keep"));
        target = program.folder.Path(QStringLiteral("plain/log.txt"));
    } else {
        QVERIFY(TestEnv::WriteAll(target, "the older save"));
    }
    BrowseDialog::SetHook([&](QWidget *, const BrowseDialog::Request &) { return target; });
    program.dialogs.Clear();
    {
        std::optional<TestEnv::FullDisk> full;
        if (how == QLatin1String("full"))
            full.emplace(rlim_t(100));
        fLog->pb_logsave->click();
    }
    QCOMPARE(program.dialogs.Records().size(), 1);
    QCOMPARE(program.dialogs.Records().at(0).kind, Dialogs::Kind::Error);
    const QString said = program.dialogs.Records().at(0).text;
    const QString named = QStringLiteral("The log could not be saved to:\r") + target + QLatin1Char('\r');
    QVERIFY2(said.startsWith(named) && said.size() > named.size(), qPrintable(said));
    if (how == QLatin1String("parent")) {
        QCOMPARE(TestEnv::ReadAll(program.folder.Path(QStringLiteral("plain"))), QByteArray("keep"));
    } else {
        QCOMPARE(TestEnv::ReadAll(target), QByteArray("the older save"));
        QVERIFY(!QFile::exists(PlainFile::TemporaryName(target)));
    }
}

void TestLogWindow::failedAppendIsToldOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a file where the folder should be") << "parent";
#if !defined(_WIN32)
    QTest::newRow("a full disk") << "full";
#endif
}

// A run the log file cannot take is still kept in the session; the first such failure is
// told in the log window's status line and by a notice, with the system's cause, and the
// runs after it say nothing more.
void TestLogWindow::failedAppendIsToldOnce()
{
    QFETCH(QString, how);
    TProgram program(true);
    program.StartAndGreet();
    const QString folder = program.folder.Path(QStringLiteral("logs"));
    QString file = folder + QStringLiteral("/garvo_gui.log");
    if (how == QLatin1String("parent")) {
        QVERIFY(TestEnv::WriteAll(folder, "a file"));
    } else {
        QVERIFY(QDir().mkpath(folder));
    }
    TToolLog::Session().SetFile(file);
    const auto check = [&]() -> QByteArray {
        const int balloons = fMain->o_TrayIcon->LastBalloon().serial;
        RunTool("tesk_toc 192.168.0.10");
        if (TToolLog::Session().Runs().empty())
            return "the run was not kept";
        const QString status = fLog->l_logstatus->text();
        const QString told = QStringLiteral("The log file could not be written: ")
            + QDir::toNativeSeparators(file) + QLatin1Char(' ');
        if (!status.startsWith(told) || status.size() <= told.size())
            return "the status line read: " + status.toUtf8();
        const QString cause = status.mid(told.size());
        if (how == QLatin1String("full") && cause != QStringLiteral("No space left on device"))
            return "the cause read: " + cause.toUtf8();
        const TTrayIcon::Balloon &balloon = fMain->o_TrayIcon->LastBalloon();
        if (balloon.serial != balloons + 1 || balloon.icon != TTrayIcon::BalloonIcon::Warning
            || balloon.title != QStringLiteral("Garvo Tool Log")
            || balloon.text != QStringLiteral("The log file could not be written:\r")
                    + QDir::toNativeSeparators(file) + QLatin1Char('\r') + cause)
            return "the notice read: " + balloon.title.toUtf8() + " | " + balloon.text.toUtf8();
        // Once for the session: the next run that fails there is not told again.
        RunTool("tesk_toc 192.168.0.10");
        if (fMain->o_TrayIcon->LastBalloon().serial != balloons + 1)
            return "a second notice was shown";
        // Only the tool's own failure has a box (there is no such console); the log's is
        // told without stopping anyone.
        for (const Dialogs::Record &box : program.dialogs.Records()) {
            if (box.text.contains(QStringLiteral("log")))
                return "a box was shown: " + box.text.toUtf8();
        }
        return {};
    };
    if (how == QLatin1String("parent")) {
        const QByteArray problem = check();
        QVERIFY2(problem.isEmpty(), problem.constData());
        return;
    }
    if (!TestEnv::ForkedChildRunsThreads)
        QSKIP("the check runs the tool on a thread in a forked child, which ThreadSanitizer cannot follow");
    const auto problem = TestEnv::InFullFolder(folder, 0, [] { return true; }, check);
    if (!problem && ::geteuid() != 0)
        QSKIP("no file system of its own can be mounted here");
    QVERIFY2(problem, "no full file system could be made");
    QVERIFY2(problem->isEmpty(), problem->constData());
}

void TestLogWindow::fileBesideTheSettings()
{
    TProgram program(true);
    program.Start();
    QCOMPARE(TToolLog::Session().File(), program.folder.Path(QStringLiteral("garvo_gui.log")));
    QVERIFY(RunTool("tesk_toc 192.168.0.10"));
    const QByteArray written = TestEnv::ReadAll(program.folder.Path(QStringLiteral("garvo_gui.log")));
    QVERIFY(written.contains("tesk_toc 192.168.0.10\n"));
    QVERIFY(written.contains("garvo: 192.168.0.10: no such console\n"));
    QVERIFY(written.contains("Exit status: 105: " + ConsoleIp + ": no such console"));
}

void TestLogWindow::germanTexts()
{
    TProgram program(true);
    program.WriteSettings("[COMMON]\r\nLANG=DEUTSCH\r\n");
    program.Start();
    QCOMPARE(fLog->windowTitle(), QStringLiteral("Garvo-Protokoll"));
    QCOMPARE(fLog->pb_logsave->text(), QStringLiteral("Speichern..."));
    QCOMPARE(fLog->pb_logclose->text(), QString::fromUtf8("Schließen"));
    QCOMPARE(fLog->lv_runs->headerItem()->text(4), QStringLiteral("Befehlszeile"));
    QCOMPARE(fLog->pb_logall->text(), QStringLiteral("Alles zeigen"));

    // The run's text in the window, Copy and Save speak German; the log file does not.
    QVERIFY(RunTool("tesk_toc 192.168.0.10"));
    fMain->PO_Log->trigger();
    const TToolRun &run = TToolLog::Session().Runs().back();
    QVERIFY(Shown().startsWith(QStringLiteral("Lauf %1, begonnen ").arg(run.Number)));
    QVERIFY(Shown().contains(QStringLiteral(", Dauer ")));
    QVERIFY(Shown().contains(QStringLiteral("\nBefehlszeile: \"")));
    QVERIFY(Shown().contains(QStringLiteral("\nOrdner: ")));
    QVERIFY(Shown().contains(QStringLiteral("\nExit-Status: 105: ")));
    QVERIFY(Shown().contains(QStringLiteral("\nAusgabe:\ngarvo: ")));
    fLog->pb_logcopy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), Shown());
    BrowseDialog::Request asked;
    const QString target = program.folder.Path(QStringLiteral("gespeichert.txt"));
    BrowseDialog::SetHook([&](QWidget *, const BrowseDialog::Request &request) {
        asked = request;
        return target;
    });
    fLog->pb_logsave->click();
    QVERIFY(asked.filter.startsWith(QStringLiteral("Textdatei")));
    QVERIFY(TestEnv::ReadAll(target).startsWith(QStringLiteral("Lauf %1, begonnen ").arg(run.Number).toUtf8()));
    const QByteArray file = TestEnv::ReadAll(program.folder.Path(QStringLiteral("garvo_gui.log")));
    QVERIFY(file.contains("Run " + QByteArray::number(run.Number) + ", started "));
}

QTEST_MAIN(TestLogWindow)
#include "test_logwindow.moc"
