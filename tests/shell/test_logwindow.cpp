// The log window with the real stand-in tool: opened from the tray, by Ctrl+L, by the
// status window's button and by an error box's Details, the runs newest first, Save and
// Copy, and the log file beside the settings file.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "f_Log.h"
#include "f_Status.h"
#include "paths.h"
#include "shellkit.h"
#include "u_tesk.h"
#include "u_toollog.h"
#include "widgets/fileedit.h"

using ShellKit::TProgram;

namespace {

const QByteArray ConsoleIp = "192.168.0.10";

// A run of the stand-in tool for the network console; there is none, so a listing ends
// with 105 and the tool's own complaint.
bool RunTool(const QByteArray &arguments)
{
    auto tesk = TTesk::Create(ConsoleIp, true, nullptr, 0, Paths::ProgramFolder());
    return tesk->Run(arguments);
}

QString Shown() { return fLog->df_log->toPlainText(); }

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
    void saveAndCopy();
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

// The user meets "Unrecognized device"; Details shows what the tool itself said.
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
    QVERIFY(run.Message.startsWith(QStringLiteral("Unrecognized device")));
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

// The window catches up with a run still going, without waiting for its end.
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
    QByteArray lines;
    for (int i = 30; i <= 400; ++i)
        lines += QByteArray::number(i) + "% copied\n";
    log.Append(lines.constData(), lines.size());
    log.End(run, 109, QStringLiteral("Operation were interrupted"));
    QTRY_VERIFY(Shown().contains(QStringLiteral("Exit status: 109: Operation were interrupted\nOutput:\n30% copied\n31% copied\n")));
    // The newest line stays in view.
    const QScrollBar *bar = fLog->df_log->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(fLog->lv_runs->topLevelItem(0)->text(3), QStringLiteral("109: Operation were interrupted"));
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
             QString::fromLocal8Bit(TToolLog::Session().Runs().back().Text()));

    // Cancelled: nothing is written.
    QFile::remove(target);
    BrowseDialog::SetHook([](QWidget *, const BrowseDialog::Request &) { return QString(); });
    fLog->pb_logsave->click();
    QVERIFY(!QFile::exists(target));
}

// Made with a file where a folder should be, which holds for root as well.
void TestLogWindow::saveFailureIsReported()
{
    TProgram program(true);
    program.Start();
    QVERIFY(RunTool("tesk_toc 192.168.0.10"));
    fMain->PO_Log->trigger();
    QVERIFY(TestEnv::WriteAll(program.folder.Path(QStringLiteral("plain")), "keep"));
    const QString target = program.folder.Path(QStringLiteral("plain/log.txt"));
    BrowseDialog::SetHook([&](QWidget *, const BrowseDialog::Request &) { return target; });
    program.dialogs.Clear();
    fLog->pb_logsave->click();
    QCOMPARE(program.dialogs.Records().size(), 1);
    QCOMPARE(program.dialogs.Records().at(0).kind, Dialogs::Kind::Error);
    QCOMPARE(program.dialogs.Records().at(0).text,
             QStringLiteral("The log could not be saved to:\r") + target);
    QCOMPARE(TestEnv::ReadAll(program.folder.Path(QStringLiteral("plain"))), QByteArray("keep"));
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
    QVERIFY(written.contains("Exit status: 105: Unrecognized device"));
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
}

QTEST_MAIN(TestLogWindow)
#include "test_logwindow.moc"
