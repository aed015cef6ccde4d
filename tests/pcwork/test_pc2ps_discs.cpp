// Disc and image information, disc events, and copying a disc into an image file.
#include <QDir>
#include <QFileInfo>
#include <QToolButton>
#include <QSignalSpy>
#include <QTimer>
#include <QLineEdit>

#include "platform/cdevents.h"
#include "tests/support/pckit.h"
#include "platform/widgets/flatbutton.h"

using JobKit::DeliverPosted;
using PcKit::BoxTexts;
using PcKit::Items;
using PcKit::TPcProgram;

// Each test builds its own TPcProgram, so no drive, field or queue state passes from one to the
// next. After MakeWorld the first drive, cd0:, holds the disc made from game.iso (SLES_530.04,
// "DRIVE DEMO") and the second, cd1:, is empty; the expected values below rest on that. Show comes
// after the world is set up. The copy tests press Start Job and then call DeliverPosted when the
// copy itself has to run.
class TestPc2psDiscs : public QObject {
    Q_OBJECT
private slots:
    void pickingADriveReadsTheDisc();
    // Qt Test takes a slot named like a test with _data added as the source of its rows and runs
    // the test once for each row, with init and cleanup, where present, around each run.
    void notAPs2Disc_data();
    void notAPs2Disc();
    void noDriveChosenRunsNothing();
    void typedImagePathIsReadAtEveryChange();
    void discEventsWhileShownRebuildTheDriveLists();
    void discArrivalWhileHidden_data();
    void discArrivalWhileHidden();
    void simulatedDiscEndsTheWait();
    void discToImageThroughTheSaveDialog();
    void dumpArguments_data();
    void dumpArguments();
    void dumpNeedsADrive_data();
    void dumpNeedsADrive();
    void dumpRunsWhileJobsArePending();
};

// Choosing a drive reads the disc at once, and both fields are filled by the time Pick returns, so
// the checks need no waiting.
void TestPc2psDiscs::pickingADriveReadsTheDisc()
{
    TPcProgram program;
    program.MakeWorld();
    program.Show();
    TPcProgram::Pick(program.pc->cmd_opticaldevice, 0);
    QCOMPARE(program.pc->df_startup_dvd->text(), QStringLiteral("SLES_530.04"));
    QCOMPARE(program.pc->df_appname_dvd->text(), QStringLiteral("DRIVE DEMO"));
    // The balloon is up only while the disc is read. LastBalloon still returns it after it has
    // gone, which lets the test check its text and icon and also that it is no longer showing.
    const TTrayIcon::Balloon &balloon = program.windows->main.tray->LastBalloon();
    QCOMPARE(balloon.icon, TTrayIcon::BalloonIcon::Error);
    QCOMPARE(balloon.text, program.Text(READINFO));
    QVERIFY(!program.windows->main.tray->BalloonShowing());
    QVERIFY(program.dialogs.Records().isEmpty());
}

void TestPc2psDiscs::notAPs2Disc_data()
{
    QTest::addColumn<bool>("image");

    QTest::newRow("empty drive") << false;
    QTest::newRow("plain file as image") << true;
}

// A failed read must not leave the previous game's ID and name in the fields, or a job could be
// added under the wrong title. Both fields are therefore filled with old values first and have to
// be empty afterwards.
void TestPc2psDiscs::notAPs2Disc()
{
    QFETCH(bool, image);

    TPcProgram program;
    program.MakeWorld();
    program.Show();
    QLineEdit *startup = image ? program.pc->df_startup_iso : program.pc->df_startup_dvd;
    QLineEdit *name = image ? program.pc->df_appname_iso : program.pc->df_appname_dvd;
    startup->setText(QStringLiteral("OLD_ID"));
    name->setText(QStringLiteral("Old name"));
    // The two rows take different roads to the same result: naming a file in the image field reads
    // it at once, while the empty drive has to be picked from the list.
    if (image) {
        const QString path = program.folder.Path(QStringLiteral("notes.iso"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a disc image\n");
        file.close();
        program.pc->df_isofile->SetText(path);
    } else {
        TPcProgram::Pick(program.pc->cmd_opticaldevice, 1);
    }
    QVERIFY(startup->text().isEmpty());
    QVERIFY(name->text().isEmpty());
    // Exactly one box is allowed, so the window and the tool cannot each report the same failure.
    QCOMPARE(program.dialogs.Records().size(), 1);
    if (!image) {
        // The list shows the drive as empty, and picking it says so, not "wrong disc".
        QCOMPARE(Items(program.pc->cmd_opticaldevice)[1], QStringLiteral("cd1:  no disc"));
        QCOMPARE(program.dialogs.Records().last().kind, Dialogs::Kind::Warning);
        QCOMPARE(program.dialogs.Records().last().text, QStringLiteral("There is no disc in cd1:"));
        return;
    }
    // One box: the window's sentence, then the tool's word on what it read.
    QCOMPARE(program.dialogs.Records().last().kind, Dialogs::Kind::Error);
    QCOMPARE(program.dialogs.Records().last().text,
             program.Text(NOVALIDPS2) + QStringLiteral("\r\r")
                 + program.folder.Path(QStringLiteral("notes.iso")) + QStringLiteral(": bad ISOFS."));
}

// Calls the handler directly with no drive picked beforehand. It has to return before doing
// anything: no balloon, no box, and the typed name stays.
void TestPc2psDiscs::noDriveChosenRunsNothing()
{
    TPcProgram program;
    program.MakeWorld();
    program.Show();
    program.pc->df_appname_dvd->setText(QStringLiteral("Kept"));
    // The serial tells a new balloon from an old one even when the text is the same, so an equal
    // number before and after means that none was raised.
    const int balloons = program.windows->main.tray->LastBalloon().serial;
    program.pc->cmd_opticaldeviceClick();
    QCOMPARE(program.windows->main.tray->LastBalloon().serial, balloons);
    QCOMPARE(program.pc->df_appname_dvd->text(), QStringLiteral("Kept"));
    QVERIFY(program.dialogs.Records().isEmpty());
}

// The image field acts on each change of its text, not on leaving the field. A text that names no
// image has to pass silently, otherwise typing a path would bring up a box at every key.
void TestPc2psDiscs::typedImagePathIsReadAtEveryChange()
{
    TPcProgram program;
    // The second name is the first with one more character, so a complete path turns into another
    // complete path with a single keystroke. No MakeWorld is needed, since image files are read
    // without a drive.
    const QString first = program.Image(QStringLiteral("a.iso"), QStringLiteral("SLES_111.11"),
                                        QStringLiteral("FIRST"));
    const QString second = program.Image(QStringLiteral("a.iso2"),
                                         QStringLiteral("SLUS_222.22"), QStringLiteral("SECOND"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    program.Show();
    // Typed one character at a time: the text names an image first at "a.iso", again
    // at "a.iso2"; in between nothing is read.
    for (const QChar c : first.left(first.size() - 1))
        program.pc->df_isofile->SetText(program.pc->df_isofile->Text() + c);
    QVERIFY(program.pc->df_appname_iso->text().isEmpty());
    program.pc->df_isofile->SetText(first);
    QCOMPARE(program.pc->df_startup_iso->text(), QStringLiteral("SLES_111.11"));
    QCOMPARE(program.pc->df_appname_iso->text(), QStringLiteral("FIRST"));
    program.pc->df_isofile->SetText(second);
    QCOMPARE(program.pc->df_startup_iso->text(), QStringLiteral("SLUS_222.22"));
    QCOMPARE(program.pc->df_appname_iso->text(), QStringLiteral("SECOND"));
    QVERIFY(program.dialogs.Records().isEmpty());
}

// While the window is shown, an arrival or a removal reads the drives again for both lists. The
// choice is dropped along with the disc's ID and name, because they may describe a disc that has
// since been changed.
void TestPc2psDiscs::discEventsWhileShownRebuildTheDriveLists()
{
    TPcProgram program;
    program.MakeWorld();
    program.Show();
    // A drive is chosen in both lists first, so that the later index of -1 and the empty fields
    // show a real reset and not the starting state.
    TPcProgram::Pick(program.pc->cmd_opticaldevice, 0);
    program.pc->cmb_local_device_iso->setCurrentIndex(0);
    QCOMPARE(Items(program.pc->cmd_opticaldevice)[1], QStringLiteral("cd1:  no disc"));

    const QString other = program.Image(QStringLiteral("other.iso"), QStringLiteral("SCES_500.00"),
                                        QStringLiteral("OTHER"));
    // The disc is changed before the event is raised, because the handler reads the drives as they
    // are at that moment.
    QVERIFY(program.Tool({"sim_insert", "cd1:", other}));
    program.pc->CDEvents1->RaiseArrival(QStringLiteral("cd1:"));
    QStringList drives = Items(program.pc->cmd_opticaldevice);
    QCOMPARE(drives.size(), 2);
    QVERIFY2(drives[1].startsWith(QLatin1String("cd1:  [")) && drives[1].contains("SCES_500.00"),
             qPrintable(drives[1]));
    QCOMPARE(program.pc->cmd_opticaldevice->currentIndex(), -1);
    QCOMPARE(Items(program.pc->cmb_local_device_iso), drives);
    QCOMPARE(program.pc->cmb_local_device_iso->currentIndex(), -1);
    QVERIFY(program.pc->df_startup_dvd->text().isEmpty());
    QVERIFY(program.pc->df_appname_dvd->text().isEmpty());

    QVERIFY(program.Tool({"sim_eject", "cd0:"}));
    program.pc->CDEvents1->RaiseRemove(QStringLiteral("cd0:"));
    drives = Items(program.pc->cmd_opticaldevice);
    QCOMPARE(drives[0], QStringLiteral("cd0:  no disc"));
    QCOMPARE(Items(program.pc->cmb_local_device_iso), drives);
    QVERIFY(program.dialogs.Records().isEmpty());
    // No override cursor may be left on the application's stack after the lists are rebuilt, or
    // the whole program would keep showing it.
    QVERIFY(!QApplication::overrideCursor());
}

void TestPc2psDiscs::discArrivalWhileHidden_data()
{
    QTest::addColumn<bool>("pcShown");
    QTest::addColumn<bool>("statusShown");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("waitEnds");

    QTest::newRow("hidden, status waiting and shown") << false << true << true << true;
    QTest::newRow("hidden, status not waiting") << false << true << false << false;
    QTest::newRow("hidden, status waiting but hidden") << false << false << true << false;
    QTest::newRow("shown, status waiting: this window only") << true << true << true << false;
}

// An arrival goes either to this window or to the waiting status window. The wait can end only
// when this window is hidden and the status window is both shown and waiting; if one of these does
// not hold, the flag stays as it was.
void TestPc2psDiscs::discArrivalWhileHidden()
{
    QFETCH(bool, pcShown);
    QFETCH(bool, statusShown);
    QFETCH(bool, waiting);
    QFETCH(bool, waitEnds);

    TPcProgram program;
    program.MakeWorld();
    program.Show();
    program.pc->close();
    if (pcShown)
        program.Show();
    // Puts the status window by hand into the state of an install that waits for its disc: the
    // startup ID it expects, the drive it reads and the tool it runs. No queue is started for
    // this.
    TfStatus &status = program.Status();
    status.setVisible(statusShown);
    status.WaitingForDisc = waiting;
    status.ExpectedStartup = "SLES_530.04";
    status.CurrentSource = "cd0:";
    status.CurrentTool = TTesk::Create("192.168.0.10", true, &status, Msg::WM_TRANSFER,
                                       program.folder.Folder(), &status);
    const QStringList before = Items(program.pc->cmd_opticaldevice);
    QVERIFY(program.Tool({"sim_eject", "cd0:"}));

    program.pc->CDEvents1->RaiseArrival(QStringLiteral("cd0:"));
    // The disc in cd0: is gone now, but the wait only ends when the right one is found:
    // put it back and tell the window again.
    const QString game = program.folder.Path(QStringLiteral("game.iso"));
    QVERIFY(program.Tool({"sim_insert", "cd0:", game}));
    program.pc->CDEvents1->RaiseArrival(QStringLiteral("cd0:"));
    // In the first row waiting and waitEnds are both true, so the flag must be false. In the third
    // and fourth rows waitEnds is false and the flag must still be true. In the second it was
    // false from the start.
    QCOMPARE(status.WaitingForDisc, waiting && !waitEnds);
    if (pcShown) {
        QVERIFY(!Items(program.pc->cmd_opticaldevice).isEmpty());
        QCOMPARE(program.pc->cmd_opticaldevice->currentIndex(), -1);
    } else {
        // A hidden window keeps its lists; the next show reads them again.
        QCOMPARE(Items(program.pc->cmd_opticaldevice), before);
        program.pc->CDEvents1->RaiseRemove(QStringLiteral("cd0:"));
        QCOMPARE(Items(program.pc->cmd_opticaldevice), before);
    }
    status.WaitingForDisc = false;
    status.hide();
}

// In the demo's world a disc put in with the stand-in tool is a disc arriving: the queued
// install waiting for it runs, with nobody raising the event by hand.
void TestPc2psDiscs::simulatedDiscEndsTheWait()
{
    TPcProgram program;
    program.MakeWorld();
    QVERIFY(program.pc->CDEvents1->WatchesSimulatedDrives());
    program.Show();
    TPcProgram::Pick(program.pc->cmd_opticaldevice, 0);
    QCOMPARE(program.pc->df_startup_dvd->text(), QStringLiteral("SLES_530.04"));
    // The job is added while the disc is in the drive, since its startup ID is read from there.
    // The window is then closed, because an arrival while it is shown would not reach the status
    // window.
    program.pc->pb_cdaddjob->click();
    QCOMPARE(program.Status().JobCount, 1);
    program.pc->close();
    QSignalSpy removed(program.pc->CDEvents1, &CDEvents::AfterRemove);
    QVERIFY(program.Tool({"sim_eject", "cd0:"}));
    // Nothing raises the removal here, so the test lets the event loop run until the watcher
    // reports it. Only then is the disc put back, so that the insertion counts as a new arrival.
    QTRY_COMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toString(), QStringLiteral("cd0:"));

    bool aborted = false;
    JobKit::TWaitScript &script = program.windows->waits;
    // This action has to be in place before StartQueue, as it is run from within the queue's wait
    // for the disc, at a point where the test function itself is held up.
    script.Actions << [&] {
        QVERIFY(program.Tool({"sim_insert", "cd0:", program.folder.Path(QStringLiteral("game.iso"))}));
        // Should the disc go unnoticed, the wait must not hold the test for ever.
        QTimer::singleShot(20000, &program.windows->wait, [&] {
            if (program.windows->wait.isVisible()) {
                aborted = true;
                program.windows->wait.pb_waitabort->click();
            }
        });
    };
    program.Status().StartQueue();
    DeliverPosted();

    // One wait, not aborted, an image on the console and an empty queue together show that the
    // arrival let the install finish, and not that the job was dropped.
    QCOMPARE(script.Shown, 1);
    QVERIFY(!aborted);
    QCOMPARE(JobKit::ConsoleImages(program.folder, "192.168.0.10"), QStringList{"DRIVE DEMO"});
    QCOMPARE(program.Status().JobCount, 0);
}

// The user's road: the drive, the save dialog for the file, Start Job; the file is the disc.
void TestPc2psDiscs::discToImageThroughTheSaveDialog()
{
    TPcProgram program;
    program.MakeWorld();
    QVERIFY(QDir().mkpath(program.folder.Path(QStringLiteral("copies"))));
    const QString chosen = program.folder.Path(QStringLiteral("copies/disc copy.iso"));
    BrowseDialog::Request asked;
    // The hook answers in place of the file dialog, which would otherwise block the test. It also
    // keeps the request, so the kind, filter and suffix can be checked afterwards.
    BrowseDialog::SetHook([&](QWidget *, const BrowseDialog::Request &request) {
        asked = request;
        return chosen;
    });
    program.Show();
    program.pc->pb_cdiso->click();
    program.pc->cmb_local_device_iso->setCurrentIndex(0);
    program.pc->df_savetoiso->BrowseButton()->click();

    QCOMPARE(asked.kind, BrowseDialog::Kind::Save);
    QCOMPARE(asked.filter, BrowseDialog::QtFilter(QStringLiteral("ISO Image|*.ISO")));
    // Takes the suffix with or without its dot: ".iso" is cut from position 1 and "iso" from
    // position 0, and both give "iso".
    QCOMPARE(asked.defaultSuffix.mid(asked.defaultSuffix.startsWith(QLatin1Char('.')) ? 1 : 0),
             QStringLiteral("iso"));
    // The field shows the path in the system's own separators.
    QCOMPARE(program.pc->df_savetoiso->Text(), QDir::toNativeSeparators(chosen));
    program.pc->pb_start_cdiso->click();
    QVERIFY(!program.pc->isVisible());
    // The status text uses the file name without its folder, and it is already set before the
    // posted start is delivered.
    QCOMPARE(program.Status().StatusText, QStringLiteral("Copy disc copy.iso to PC"));

    DeliverPosted();
    QVERIFY2(program.dialogs.Records().isEmpty(), qPrintable(BoxTexts(program.dialogs).join('|')));
    QCOMPARE(TestEnv::ReadAll(chosen), TestEnv::ReadAll(program.folder.Path(QStringLiteral("game.iso"))));
}

void TestPc2psDiscs::dumpArguments_data()
{
    QTest::addColumn<QString>("typed");       // %1 the program folder
    QTest::addColumn<QByteArray>("expected"); // %1 the program folder
    QTest::addColumn<QString>("statusText");

    // The expected command needs an explicit QByteArray, because Qt Test turns a plain string
    // literal into a QString, which would not match the column's type. The folder has to end in a
    // separator for "%1out.iso" to name a file inside it.
    QTest::newRow("plain") << "%1out.iso" << QByteArray("dump cd0: \"%1out.iso\"")
                           << "Copy out.iso to PC";
    // The blanks belong to the file name and stay inside the quotes. In the status text the
    // trailing one is followed by the sentence's own, which gives two blanks before "to PC".
    QTest::newRow("blanks around are kept")
        << " %1my copy.iso " << QByteArray("dump cd0: \" %1my copy.iso \"")
        << "Copy my copy.iso  to PC";
    QTest::newRow("no folder") << "bare.iso" << QByteArray("dump cd0: \"bare.iso\"")
                               << "Copy bare.iso to PC";
}

void TestPc2psDiscs::dumpArguments()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, expected);
    QFETCH(QString, statusText);

    TPcProgram program;
    program.MakeWorld();
    program.Show();
    program.pc->pb_cdiso->click();
    program.pc->cmb_local_device_iso->setCurrentIndex(0);
    // The "bare.iso" row has no %1, so arg() returns the text unchanged and Qt only prints a
    // warning about the missing place marker.
    program.pc->df_savetoiso->SetText(typed.arg(program.folder.Folder()));
    // As a queued job's window could have left them before.
    program.Status().PowerOffConsole = true;
    program.Status().ShutdownPc = true;
    program.pc->pb_start_cdiso->click();

    QCOMPARE(program.Status().ImmediateJob,
             expected.replace("%1", QDir::toNativeSeparators(program.folder.Folder()).toLocal8Bit()));
    QCOMPARE(program.Status().StatusText, statusText);
    // A dump writes to the PC and names no console disk, so the target stays empty.
    QCOMPARE(program.Status().Target, QByteArray());
    QVERIFY(program.Status().Lan);
    // The copy has no end-of-run choices of its own: it runs with both off.
    QVERIFY(!program.Status().PowerOffConsole);
    QVERIFY(!program.Status().ShutdownPc);
    QVERIFY(!program.pc->isVisible());
    QVERIFY(program.dialogs.Records().isEmpty());
    // This test checks only the command and the flags that the click leaves behind; it ends with
    // DiscardStart where the tests that copy call DeliverPosted.
    program.DiscardStart();
}

void TestPc2psDiscs::dumpNeedsADrive_data()
{
    QTest::addColumn<bool>("drives");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("error");   // -1: asks for the image file
    QTest::addColumn<QString>("field");   // the control that gets the focus

    // The message numbers are cast to int because a row's value must have exactly the type of its
    // column. With no world made there are no drives to list, which has its own message, apart
    // from drives that are listed but not chosen.
    QTest::newRow("no drive listed") << false << -1 << "x.iso" << int(NOLOCALDEVICE)
                                     << "cmb_local_device_iso";
    QTest::newRow("no drive chosen") << true << -1 << "x.iso" << int(SELECTLOCALDEVICE)
                                     << "cmb_local_device_iso";
    // A path of blanks counts as no path, although blanks around a real name are kept as typed.
    QTest::newRow("path of blanks") << true << 0 << "   " << -1 << "df_savetoiso";
    QTest::newRow("no path") << true << 0 << "" << -1 << "df_savetoiso";
}

void TestPc2psDiscs::dumpNeedsADrive()
{
    QFETCH(bool, drives);
    QFETCH(int, selected);
    QFETCH(QString, typed);
    QFETCH(int, error);
    QFETCH(QString, field);

    TPcProgram program;
    if (drives)
        program.MakeWorld();
    program.Show();
    program.pc->pb_cdiso->click();
    // An index of -1 clears the choice in a combo box, whatever showing the window may have
    // selected.
    program.pc->cmb_local_device_iso->setCurrentIndex(selected);
    program.pc->df_savetoiso->SetText(typed);
    program.pc->pb_start_cdiso->click();

    // A refused start leaves no command behind and keeps the window open, with the focus on the
    // control that has to be filled in.
    QVERIFY(program.Status().ImmediateJob.isEmpty());
    QVERIFY(program.pc->isVisible());
    if (error < 0) {
        QCOMPARE(BoxTexts(program.dialogs),
                 QStringList{QStringLiteral("Please choose the image file to write the disc into.")});
        QCOMPARE(program.dialogs.Records()[0].kind, Dialogs::Kind::Warning);
    } else {
        QCOMPARE(BoxTexts(program.dialogs), QStringList{program.Text(error)});
        QCOMPARE(program.dialogs.Records()[0].kind, Dialogs::Kind::Error);
    }
    QVERIFY(PcKit::FocusOn(*program.pc, field));
}

// A copy does not go through the job queue, so pending jobs must not disable its button or hold it
// back.
void TestPc2psDiscs::dumpRunsWhileJobsArePending()
{
    TPcProgram program;
    program.MakeWorld();
    // Only the count is raised, before the window is shown, so the window opens as if a job were
    // pending although none was added.
    program.Status().JobCount = 1;
    program.Show();
    QVERIFY(program.pc->pb_start_cdiso->isEnabled());
    program.pc->pb_cdiso->click();
    program.pc->cmb_local_device_iso->setCurrentIndex(0);
    const QString out = program.folder.Path(QStringLiteral("copy of disc.iso"));
    program.pc->df_savetoiso->SetText(out);
    program.pc->pb_start_cdiso->click();
    QVERIFY(!program.pc->isVisible());

    DeliverPosted();
    QVERIFY(QFileInfo(out).isFile());
    QCOMPARE(QFileInfo(out).size(),
             QFileInfo(program.folder.Path(QStringLiteral("game.iso"))).size());
    QCOMPARE(program.windows->status.StatusLines().first(),
             QStringLiteral("Copy copy of disc.iso to PC"));
    QVERIFY(program.dialogs.Records().isEmpty());
}

// QTEST_MAIN creates the QApplication that the widgets need before the tests run. The .moc file
// has to be included below because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestPc2psDiscs)
#include "test_pc2ps_discs.moc"
