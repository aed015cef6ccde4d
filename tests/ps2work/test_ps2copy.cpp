// Copies off the console disk from the PS2 window: the exact destinations, started at
// once and run by the status window, or added to the pending list; the same disk on
// both sides; names the local codec cannot carry.
#include <QComboBox>
#include <QFile>
#include <QSet>
#include <cstdio>

#include <QLabel>

#include "tests/support/ps2kit.h"
#include "platform/trayicon.h"
#include "tests/support/writefailure.h"

using Ps2Kit::ConsoleIp;
using Ps2Kit::TWorld;

// Presses the PS2 window's own buttons over simulated console disks and checks the command line
// that each copy forms. The tests build a TWorld, make disks with Tool, put images on them with
// Inject, open the window, and read the list before rows can be chosen. A start leaves its command
// in the status window's ImmediateJob and hides the PS2 window; an add puts it in Jobs, counted
// from 1, and leaves the window open. JobKit::DeliverPosted then lets the status window do the
// posted work, so a command can be checked before it runs and the copied bytes after.
class TestPs2Copy : public QObject {
    Q_OBJECT

private slots:
    void imageFileAtOnce();
    // Qt Test calls a slot ending in _data before the test of the same name and runs that test
    // once for each row it added, so the two names must stay in step.
    void folderTypedWithSeparatorsAtItsEnd_data();
    void folderTypedWithSeparatorsAtItsEnd();
    void betweenDisks_data();
    void betweenDisks();
    void sameDiskIsRefused_data();
    void sameDiskIsRefused();
    void addsQueueAndDisableTheStartButtons();
    void addConfirmsInTheWindowWithoutATray_data();
    void addConfirmsInTheWindowWithoutATray();
    void greyedStartSaysWhy();
    void fullQueueRefusesTheAdd();
    void startWithoutSelectionFormsNothing();
    void namesKeepTheirBytes();
    void fileNamesAreTheSameOnEveryPlatform();
    void existingFileIsReplacedOnlyWhenAsked_data();
    void existingFileIsReplacedOnlyWhenAsked();
    void folderThatTakesNoFileIsNamed_data();
    void folderThatTakesNoFileIsNamed();
};

namespace {

// The folder the image files go to, in the program folder.
QString TargetFolder(const TWorld &world)
{
    const QString folder = world.folder.Path(QStringLiteral("images"));
    // The folder must exist before a copy is asked for, because the window refuses a missing one
    // with a box. mkpath also succeeds when the folder is already there.
    QDir().mkpath(folder);
    return folder;
}

// A file that cannot be opened gives the same empty array as an empty file, so a copy that was
// never made shows up as a mismatch with the image's bytes.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file named by bytes that need not be valid in the local codec.
QByteArray RawFileBytes(const QByteArray &path)
{
    QByteArray bytes;
    // fopen takes the path's bytes as they are, while a QString path would first have to be
    // decoded and could lose a byte such as 0xff.
    if (FILE *file = std::fopen(path.constData(), "rb")) {
        char chunk[65536];
        size_t got = 0;
        // Only the bytes really read are appended. A file of 70000 bytes comes as 65536, then
        // 4464, and the next read of 0 ends the loop.
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.append(chunk, qsizetype(got));
        std::fclose(file);
    }
    return bytes;
}

} // namespace

void TestPs2Copy::imageFileAtOnce()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "GAME", "SLES_501.23"));
    TfPS2PC &window = world.Open();
    const QString folder = TargetFolder(world);
    window.df_iso->SetText(folder);
    // Both end-of-run choices are off, so the run must end without a shutdown call, which the last
    // check counts.
    window.cb_shutdown_pc_iso->setChecked(false);
    window.cb_shutdown_iso->setChecked(false);
    window.pb_readtoc->click();
    world.Select({"GAME"});
    window.pb_isogo->click();

    TfStatus &status = world.windows.status;
    const QByteArray file = (folder + QStringLiteral("/GAME.iso")).toLocal8Bit();
    // The address stands bare, while the image name and the path are each in quotes, so that
    // blanks inside them do not split the argument.
    QCOMPARE(status.ImmediateJob, "extract 192.168.0.10 \"GAME\" \"" + file + '"');
    QCOMPARE(status.StatusText, QStringLiteral("Copy GAME to PC"));
    QCOMPARE(status.Target, ConsoleIp);
    QVERIFY(status.Lan);
    // A job started at once does not go through the pending list, so the count stays at 0.
    QCOMPARE(status.JobCount, 0);
    QVERIFY(!window.isVisible());

    // The status window runs it: the file is the image as it went onto the console.
    JobKit::DeliverPosted();
    QVERIFY(world.dialogs.Records().isEmpty());
    QCOMPARE(FileBytes(QString::fromLocal8Bit(file)), FileBytes(world.Image()));
    QCOMPARE(world.shutdown.Calls(), 0);
}

// However the folder was typed, one separator parts it from the file's name.
void TestPs2Copy::folderTypedWithSeparatorsAtItsEnd_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("none") << QString();
    QTest::newRow("one") << QStringLiteral("/");
    QTest::newRow("two") << QStringLiteral("//");
}

void TestPs2Copy::folderTypedWithSeparatorsAtItsEnd()
{
    QFETCH(QString, end);
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "Space Demo", "SLES_501.23"));
    TfPS2PC &window = world.Open();
    const QString folder = TargetFolder(world);
    // With "//" typed after a folder /t/images, the command must still hold /t/images/Space
    // Demo.iso, the same as with nothing typed after it.
    window.df_iso->SetText(folder + end);
    window.pb_readtoc->click();
    world.Select({"Space Demo"});
    // Adding is enough here: the command can be read from the pending list and no copy has to run.
    window.pb_isoaddjob->click();

    QCOMPARE(world.windows.status.JobCount, 1);
    QCOMPARE(world.windows.status.Jobs[1].ExecuteString,
             "extract 192.168.0.10 \"Space Demo\" \"" + folder.toLocal8Bit() + "/Space Demo.iso\"");
}

void TestPs2Copy::betweenDisks_data()
{
    // The two flags choose the pages' local or network side; source and destination are the texts
    // expected in the command. The source also serves as the disk the images are injected into.
    QTest::addColumn<bool>("sourceLocal");
    QTest::addColumn<bool>("targetLocal");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("destination");

    QTest::newRow("LAN to LAN") << false << false << ConsoleIp
                                << QByteArray("192.168.0.11:NAME.iso");
    // The device name already ends in a colon and one more parts it from the file, hence hdd1: and
    // :NAME.iso give two colons in a row. An address has no colon of its own and gets just the
    // one.
    QTest::newRow("LAN to local") << false << true << ConsoleIp << QByteArray("hdd1::NAME.iso");
    QTest::newRow("local to LAN") << true << false << QByteArray("hdd1:")
                                  << QByteArray("192.168.0.11:NAME.iso");
}

void TestPs2Copy::betweenDisks()
{
    QFETCH(bool, sourceLocal);
    QFETCH(bool, targetLocal);
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, destination);

    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Tool({"sim_console", "192.168.0.11"}));
    // One PC disk and one console disk: the source box lists both, so hdd1: is at index 1, while
    // the target box offers the console disk alone, at index 0.
    QVERIFY(world.Tool({"sim_disk", "hdd0:", "pc", "9000"}));
    QVERIFY(world.Tool({"sim_disk", "hdd1:", "ps2", "8000"}));
    QVERIFY(world.Inject(source, "NAME", "SLES_501.23"));
    QVERIFY(world.Inject(source, "OTHER", "SLES_501.24"));
    TfPS2PC &window = world.Open();
    if (sourceLocal) {
        window.pb_switch_local->click();
        window.cmb_ps2device->setCurrentIndex(1);  // hdd1:, after the PC disk hdd0:
    }
    // The list is read from the source chosen above, so this has to come after the switch to the
    // local disk.
    window.pb_readtoc->click();
    window.pb_switch_ps2->click();
    window.df_ps2tip->setText(QStringLiteral("192.168.0.11"));
    if (targetLocal) {
        window.pb_switch_tlocal->click();
        // Console disks only, and none chosen by itself.
        QCOMPARE(window.cmb_ps2target->count(), 1);
        QCOMPARE(window.cmb_ps2target->currentIndex(), -1);
        window.cmb_ps2target->setCurrentIndex(0);
    }
    window.cb_shutdown_ps2->setChecked(true);
    // Several rows: only the first in the list's order is copied.
    world.Select({"OTHER", "NAME"});
    window.pb_ps2ps2go->click();

    TfStatus &status = world.windows.status;
    QCOMPARE(status.ImmediateJob, "extract " + source + " \"NAME\" \"" + destination + '"');
    QCOMPARE(status.StatusText, QStringLiteral("Transfer NAME to PS2"));
    // Target and Lan describe the disk that is read, not the one written. In the row from LAN to
    // local, Target is the console's address and Lan is true although the copy ends on hdd1:.
    QCOMPARE(status.Target, source);
    QCOMPARE(status.Lan, !sourceLocal);
    QVERIFY(status.PowerOffConsole);
    QVERIFY(!window.isVisible());

    // The run leaves the console on: only the windows' program would have closed.
    status.PowerOffConsole = false;
    JobKit::DeliverPosted();
    QVERIFY(world.dialogs.Records().isEmpty());
    // The images were injected into the source only, so what is on the second disk can only have
    // come from the copy. Finding NAME alone there also proves that the other selected row was
    // left out.
    const QByteArray second = targetLocal ? QByteArray("hdd1:") : QByteArray("192.168.0.11");
    QCOMPARE(world.RawNames(second), QList<QByteArray>({"NAME"}));
}

void TestPs2Copy::sameDiskIsRefused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("refused");  // 0 copies, 1 the same disk, 2 no address

    QTest::newRow("same address") << "192.168.0.10" << "192.168.0.10" << 1;
    // Blanks are no part of an address: the copy must not land in a PC file named after it.
    QTest::newRow("trailing blank is the same") << "192.168.0.10" << "192.168.0.10 " << 1;
    // Blanks and tabs round the first address are dropped as well, both for the comparison with
    // the second and for the command.
    QTest::newRow("blanks on the first") << " 192.168.0.10\t" << "192.168.0.10" << 1;
    QTest::newRow("other address") << "192.168.0.10" << "192.168.0.11" << 0;
    QTest::newRow("other address, blanks") << "192.168.0.10" << " 192.168.0.11 " << 0;
    QTest::newRow("second empty") << "192.168.0.10" << "" << 2;
    QTest::newRow("second of blanks") << "192.168.0.10" << "   " << 2;
    // Trimming does not help with a blank inside the text: it would split the address into two
    // arguments, so it counts as no address at all.
    QTest::newRow("second adds an argument") << "192.168.0.10" << "192.168.0.11 x" << 2;
}

void TestPs2Copy::sameDiskIsRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, refused);

    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "NAME", "SLES_501.23"));
    TfPS2PC &window = world.Open();
    // The first address must be in its field before the list is read, since the list comes from
    // that console.
    window.df_ps2ip->setText(first);
    window.pb_readtoc->click();
    window.pb_switch_ps2->click();
    window.df_ps2tip->setText(second);
    world.Select({"NAME"});
    window.pb_ps2ps2go->click();

    TfStatus &status = world.windows.status;
    // The three outcomes differ in what the user is told and in whether the window goes away. Both
    // refusals leave ImmediateJob empty and the window open, so the address can be put right.
    if (refused == 2) {
        const QStringList boxes = world.TakeBoxes();
        QCOMPARE(boxes.size(), 1);
        // Named as the page and its label show it, so it is not taken for the first field.
        QVERIFY2(boxes[0].contains(QLatin1String("PS2 to PS2, PS2 IP Address")),
                 qPrintable(boxes[0]));
        QCOMPARE(status.ImmediateJob, QByteArray());
        QVERIFY(window.isVisible());
    } else if (refused == 1) {
        QCOMPARE(world.TakeBoxes(), QStringList({world.English("SAMEDEVICE")}));
        QCOMPARE(status.ImmediateJob, QByteArray());
        // The refusal comes before the status window is given anything, so even its text is
        // untouched.
        QCOMPARE(status.StatusText, QString());
        QVERIFY(window.isVisible());
    } else {
        QVERIFY(world.dialogs.Records().isEmpty());
        QCOMPARE(status.ImmediateJob, "extract " + first.trimmed().toLocal8Bit() + " \"NAME\" \""
                                          + second.trimmed().toLocal8Bit() + ":NAME.iso\"");
        QVERIFY(!window.isVisible());
    }
    // This holds for all three outcomes: a start never falls back to the pending list.
    QCOMPARE(status.JobCount, 0);
}

void TestPs2Copy::addsQueueAndDisableTheStartButtons()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "First", "SLES_100.01"));
    QVERIFY(world.Inject(ConsoleIp, "Second", "SLES_100.02"));
    TfPS2PC &window = world.Open();
    const QString folder = TargetFolder(world);
    window.df_iso->SetText(folder);
    window.pb_readtoc->click();

    world.Select({"First"});
    // Ticked on purpose, so that the check after the add can tell a choice that was ignored from
    // one that was never made.
    window.cb_shutdown_pc_iso->setChecked(true);
    window.pb_isoaddjob->click();
    // A queued copy leaves the end-of-run choices to the job queue window.
    QVERIFY(!world.windows.status.ShutdownPc);
    window.pb_switch_ps2->click();
    // No console is simulated at this address. That is enough, because the job is only queued here
    // and never run.
    window.df_ps2tip->setText(QStringLiteral("192.168.0.11"));
    world.Select({"Second"});
    window.cb_shutdown_pc_ps2->setChecked(false);
    window.pb_ps2ps2job->click();

    TfStatus &status = world.windows.status;
    // Jobs from both pages go into one list in the order they were added, the first at index 1 and
    // the second at index 2.
    QCOMPARE(status.JobCount, 2);
    QCOMPARE(status.Jobs[1].JobName, QStringLiteral("Copy First to PC"));
    QCOMPARE(status.Jobs[1].ExecuteString, "extract 192.168.0.10 \"First\" \""
                                               + (folder + "/First.iso").toLocal8Bit() + '"');
    QCOMPARE(status.Jobs[2].JobName, QStringLiteral("Transfer Second to PS2"));
    QCOMPARE(status.Jobs[2].ExecuteString,
             QByteArray("extract 192.168.0.10 \"Second\" \"192.168.0.11:Second.iso\""));
    // The job keeps the image name and the console it is read from as fields of their own, beside
    // the finished command line.
    QCOMPARE(status.Jobs[2].ImageName, QByteArray("Second"));
    QCOMPARE(status.Jobs[2].Target, ConsoleIp);
    QVERIFY(status.Jobs[2].Lan);
    QVERIFY(!status.ShutdownPc);
    QCOMPARE(status.ImmediateJob, QByteArray());
    // Nothing was posted to run, the window stays open, and starting now is off.
    QVERIFY(window.isVisible());
    // One waiting job greys the start button on both pages, whichever page it was added from.
    // Adding stays possible.
    QVERIFY(!window.pb_isogo->isEnabled());
    QVERIFY(!window.pb_ps2ps2go->isEnabled());
    QVERIFY(window.pb_ps2ps2job->isEnabled());
    QCOMPARE(world.windows.main.tray->LastBalloon().title, QStringLiteral("Job Status"));
    // Delivering whatever is posted and finding both jobs still there proves that an add does not
    // start the queue.
    JobKit::DeliverPosted();
    QCOMPARE(status.JobCount, 2);
    status.JobCount = 0;
}

void TestPs2Copy::addConfirmsInTheWindowWithoutATray_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("with a tray: the balloon only") << true;
    QTest::newRow("without a tray: the status line too") << false;
}

void TestPs2Copy::addConfirmsInTheWindowWithoutATray()
{
    QFETCH(bool, tray);
    // The override has to be set before the world is built, because the main window's tray icon is
    // made with it. It is lifted right after, so that a check failing further down cannot carry it
    // into later tests; HasSystemTray must still give the chosen answer then.
    TTrayIcon::SetTrayAvailable(tray);
    TWorld world;
    TTrayIcon::SetTrayAvailable(std::nullopt);
    QCOMPARE(world.windows.main.tray->HasSystemTray(), tray);
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "First", "SLES_100.01"));
    TfPS2PC &window = world.Open();
    window.df_iso->SetText(TargetFolder(world));
    window.pb_readtoc->click();
    world.Select({"First"});
    window.pb_isoaddjob->click();
    window.pb_switch_ps2->click();
    window.df_ps2tip->setText(QStringLiteral("192.168.0.11"));
    world.Select({"First"});
    window.pb_ps2ps2job->click();

    // The same image is added once from each page, so the status line must count 2 after the
    // second add.
    QCOMPARE(world.windows.status.JobCount, 2);
    QCOMPARE(window.l_status->text(),
             tray ? QString() : QStringLiteral("Job added to the queue. Jobs waiting: 2"));
    // The next showing starts without old news: what it says is why Start Job is greyed.
    window.hide();
    window.show();
    QCOMPARE(window.l_status->text(),
             QStringLiteral("Jobs are waiting in the queue: add this one to the queue, or start the queue"));
    world.windows.status.JobCount = 0;
}

// While a job waits, both Start Job buttons are greyed and say why: in their tooltips
// and, under the mouse, in the status line, which gives back its own news after.
void TestPs2Copy::greyedStartSaysWhy()
{
    // Without a tray the add confirms in the status line, which gives this test a text that must
    // come back after hovering.
    TTrayIcon::SetTrayAvailable(false);
    TWorld world;
    TTrayIcon::SetTrayAvailable(std::nullopt);
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "First", "SLES_100.01"));
    TfPS2PC &window = world.Open();
    // The mouse moves below go through the window's native handle, so the window must really be on
    // the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The ordinary tooltip is kept to check at the end that it returns once the button is usable
    // again.
    const QString hint = window.pb_isogo->toolTip();
    window.df_iso->SetText(TargetFolder(world));
    window.pb_readtoc->click();
    world.Select({"First"});
    window.pb_isoaddjob->click();
    const QString added = QStringLiteral("Job added to the queue. Jobs waiting: 1");
    QCOMPARE(window.l_status->text(), added);

    const QString why =
        QStringLiteral("Jobs are waiting in the queue: add this one to the queue, or start the queue");
    // The move is sent to the window, with the control's centre mapped into window coordinates,
    // and Qt finds the widget under the pointer. It is not sent to the control itself, because the
    // start buttons are greyed and Qt gives a disabled widget no mouse events.
    const auto hover = [&window](QWidget *control) {
        QTest::mouseMove(window.windowHandle(), control->mapTo(&window, control->rect().center()));
    };
    for (QToolButton *go : {window.pb_isogo, window.pb_ps2ps2go}) {
        // The second start button is on another page, which must be in front before the pointer
        // can rest on it.
        if (go == window.pb_ps2ps2go) {
            window.pb_switch_ps2->click();
            world.Select({"First"});
        }
        QVERIFY(!go->isEnabled());
        QCOMPARE(go->toolTip(), why);
        hover(go);
        // The text changes only when the mouse event has been handled, so the check is repeated
        // until it holds or times out.
        QTRY_COMPARE(window.l_status->text(), why);
        // Leaving the button for the list must bring back the earlier news, not an empty line.
        hover(window.lv_toc);
        QTRY_COMPARE(window.l_status->text(), added);
    }
    // The queue is emptied behind the window's back; hiding and showing it makes it look at the
    // count again, which enables the start button and restores its tooltip.
    world.windows.status.JobCount = 0;
    window.hide();
    window.show();
    window.pb_switch_iso->click();
    world.Select({"First"});
    QVERIFY(window.pb_isogo->isEnabled());
    QCOMPARE(window.pb_isogo->toolTip(), hint);
}

void TestPs2Copy::fullQueueRefusesTheAdd()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "NAME", "SLES_501.23"));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    world.Select({"NAME"});
    TfStatus &status = world.windows.status;
    // The count is set directly instead of adding MaxJobs jobs. As slots are counted from 1,
    // Jobs[MaxJobs] is the last one in use.
    status.JobCount = MaxJobs;
    status.StatusText = QStringLiteral("before");
    // A copy of the last slot and the marker text show whether the refused add wrote over a
    // waiting job or touched the status before it gave up.
    const TTesk_Job last = status.Jobs[MaxJobs];

    window.pb_isoaddjob->click();

    QCOMPARE(status.JobCount, MaxJobs);
    QCOMPARE(status.StatusText, QStringLiteral("before"));
    QCOMPARE(status.Jobs[MaxJobs].ExecuteString, last.ExecuteString);
    QCOMPARE(world.dialogs.Records().size(), 1);
    QCOMPARE(world.dialogs.Records().first().kind, Dialogs::Kind::Warning);
    status.JobCount = 0;
}

void TestPs2Copy::startWithoutSelectionFormsNothing()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "NAME", "SLES_501.23"));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    // Start is on from the showing, though no row is chosen.
    QVERIFY(window.pb_isogo->isEnabled());
    window.pb_isogo->click();
    window.pb_ps2ps2go->click();
    // With no row chosen, neither start button may form a command, queue a job or hide the window.
    QCOMPARE(world.windows.status.ImmediateJob, QByteArray());
    QCOMPARE(world.windows.status.JobCount, 0);
    QVERIFY(window.isVisible());
}

void TestPs2Copy::namesKeepTheirBytes()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    // Not valid UTF-8, and a separator that would lead into another folder.
    const QByteArray raw = "Bad\xff Name";
    const QByteArray slashed = "Up/../Away";
    QVERIFY(world.Inject(ConsoleIp, raw, "SLES_501.23"));
    QVERIFY(world.Inject(ConsoleIp, slashed, "SLES_501.24"));
    TfPS2PC &window = world.Open();
    const QString folder = TargetFolder(world);
    window.df_iso->SetText(folder);
    window.pb_readtoc->click();
    QCOMPARE(world.RowCount(), 2);

    for (int i = 0; i < 2; ++i) {
        // Only the first selected row in the list's order is copied, so a selection left on row 0
        // would make the second add copy row 0 again.
        window.lv_toc->clearSelection();
        world.SetSelected(i, true);
        window.pb_isoaddjob->click();
    }
    TfStatus &status = world.windows.status;
    QCOMPARE(status.JobCount, 2);
    const QByteArray folder8 = folder.toLocal8Bit();
    // The commands are compared as a set, so it does not matter in which order the list shows the
    // two names.
    QSet<QByteArray> jobs = {status.Jobs[1].ExecuteString, status.Jobs[2].ExecuteString};
    // The first argument must name the image exactly as the console has it, slashes included. Only
    // the file name is changed: Up/../Away becomes Up_.._Away and so stays in the chosen folder,
    // while the byte 0xff is kept in both.
    QCOMPARE(jobs, QSet<QByteArray>({"extract 192.168.0.10 \"" + raw + "\" \"" + folder8 + '/'
                                         + raw + ".iso\"",
                                     "extract 192.168.0.10 \"" + slashed + "\" \"" + folder8
                                         + "/Up_.._Away.iso\""}));

    // Both run from the queue and land in the chosen folder.
    status.PowerOffConsole = false;
    // The end-of-run choices are cleared before the queue starts, so that the run ends with the
    // copies and nothing is switched off.
    status.ShutdownPc = false;
    Msg::SendMessage(&status, Msg::WM_STARTQUEUE);
    JobKit::DeliverPosted();
    QVERIFY2(world.dialogs.Records().isEmpty(),
             qPrintable(world.dialogs.Records().value(0).text));
    // The file is looked up by its raw bytes; a decoded path might not lead to it.
    QCOMPARE(RawFileBytes(folder8 + '/' + raw + ".iso"), FileBytes(world.Image()));
    // The temporary folder's clean-up goes by decoded names and would miss this one.
    QCOMPARE(std::remove((folder8 + '/' + raw + ".iso").constData()), 0);
    QVERIFY(QFile::exists(folder + QStringLiteral("/Up_.._Away.iso")));
    QCOMPARE(status.JobCount, 0);
}

// Names that Windows cannot keep as files, or keeps as another file, get one file name
// that is the same on every system.
void TestPs2Copy::fileNamesAreTheSameOnEveryPlatform()
{
    // Left is the name on the console, right the file name before .iso. A forbidden character
    // becomes one underscore, and so does each dot or blank in the run at the end: "Game. ." has
    // three and gives "Game___". Leading blanks and inner dots stay. A device name gets its
    // underscore right after it, so "LPT9 .x" gives "LPT9_ .x". "AUX." gets only one, for its dot,
    // since "AUX_" is no device name any more. COM0, CONSOLE and x.CON show what must be left
    // alone.
    const QList<QPair<QByteArray, QByteArray>> cases = {
        {"a:b*c?d\"e<f>g|h\\i/j", "a_b_c_d_e_f_g_h_i_j"},
        {"tab\there\x7f", "tab_here_"},
        {".", "_"},
        {"..", "__"},
        {"Game.", "Game_"},
        {"Game. .", "Game___"},
        {"Trailing  ", "Trailing__"},
        {" Mid.dle Name", " Mid.dle Name"},
        // Names Windows gives to devices, before the first dot and in any case.
        {"CON", "CON_"},
        {"nul.backup", "nul_.backup"},
        {"Com1", "Com1_"},
        {"LPT9 .x", "LPT9_ .x"},
        {"prn.a.b", "prn_.a.b"},
        {"AUX.", "AUX_"},
        {"COM0", "COM0"},
        {"CONSOLE", "CONSOLE"},
        {"x.CON", "x.CON"},
    };
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    for (const auto &[name, file] : cases)
        QVERIFY2(world.Inject(ConsoleIp, name, "SLES_501.23"), name.constData());
    TfPS2PC &window = world.Open();
    const QString folder = TargetFolder(world);
    window.df_iso->SetText(folder);
    window.pb_readtoc->click();
    // Each name must show up as its own row, or the loop below would miss a case.
    QCOMPARE(world.RowCount(), cases.size());

    QSet<QByteArray> formed;
    for (int i = 0; i < cases.size(); ++i) {
        window.lv_toc->clearSelection();
        world.SetSelected(i, true);
        window.pb_isoaddjob->click();
        // Row i goes into slot i + 1, because the slots are counted from 1. Nothing is run in
        // between, so there can be no more cases than MaxJobs.
        formed.insert(world.windows.status.Jobs[size_t(i + 1)].ExecuteString);
    }
    QSet<QByteArray> expected;
    // QuoteArgument is needed here because some names hold a quote or a backslash themselves;
    // plain quotes round them would not give the right argument.
    for (const auto &[name, file] : cases)
        expected.insert("extract 192.168.0.10 " + QuoteArgument(name) + ' '
                        + QuoteArgument(folder.toLocal8Bit() + '/' + file + ".iso"));
    QCOMPARE(formed, expected);
    QVERIFY(world.dialogs.Records().isEmpty());
}

void TestPs2Copy::existingFileIsReplacedOnlyWhenAsked_data()
{
    // queue chooses the add button instead of the start button; replace is the answer given to the
    // question.
    QTest::addColumn<bool>("queue");
    QTest::addColumn<bool>("replace");

    QTest::newRow("start, no") << false << false;
    QTest::newRow("start, yes") << false << true;
    QTest::newRow("add, no") << true << false;
    QTest::newRow("add, yes") << true << true;
}

// Two images whose names differ only in characters a file name cannot hold meet in one
// file; the second copy asks before it replaces the first one's file.
void TestPs2Copy::existingFileIsReplacedOnlyWhenAsked()
{
    QFETCH(bool, queue);
    QFETCH(bool, replace);

    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "A*B", "SLES_501.23"));
    TfPS2PC &window = world.Open();
    const QString folder = TargetFolder(world);
    const QString path = folder + QStringLiteral("/A_B.iso");
    // This plays the file of an earlier copy: both A:B and A*B turn into A_B.iso. Its content
    // differs from the image, so a replaced file can be told from one left alone.
    QVERIFY(TestEnv::WriteAll(path, "copy of A:B"));
    window.df_iso->SetText(folder);
    window.pb_readtoc->click();
    world.Select({"A*B"});
    world.dialogs.Clear();
    // The answer must be laid ready before the click, because the question is asked and answered
    // while the click is being handled.
    world.dialogs.AnswerNext(replace ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    (queue ? window.pb_isoaddjob : window.pb_isogo)->click();

    QCOMPARE(world.dialogs.Records().size(), 1);
    const Dialogs::Record &asked = world.dialogs.Records()[0];
    QCOMPARE(asked.buttons, Dialogs::Buttons::YesNo);
    // The question must show the full path in the system's own form, so the user knows which file
    // is at stake.
    QVERIFY2(asked.text.contains(QDir::toNativeSeparators(path)), qPrintable(asked.text));
    TfStatus &status = world.windows.status;
    // After No, everything is as before the click: no job, no status text, the window still open
    // and the old file's bytes intact.
    if (!replace) {
        QCOMPARE(status.JobCount, 0);
        QCOMPARE(status.ImmediateJob, QByteArray());
        QCOMPARE(status.StatusText, QString());
        QVERIFY(window.isVisible());
        QCOMPARE(FileBytes(path), QByteArray("copy of A:B"));
        return;
    }
    const QByteArray job = "extract 192.168.0.10 \"A*B\" \"" + path.toLocal8Bit() + '"';
    QCOMPARE(queue ? status.Jobs[1].ExecuteString : status.ImmediateJob, job);
    // A start hides the window and an add leaves it open, so visibility equals queue.
    QCOMPARE(window.isVisible(), queue);
    // The queued job is not run here: the question belongs to the add, and the command formed
    // after Yes is all there is to check.
    if (queue)
        return;
    JobKit::DeliverPosted();
    QCOMPARE(FileBytes(path), FileBytes(world.Image()));
}

void TestPs2Copy::folderThatTakesNoFileIsNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("no such folder") << "missing" << "No such file or directory";
    QTest::newRow("a file in the folder's place") << "file" << "Not a directory";
    // Permission bits do not hold root back, so for root the refusal has to come from a read-only
    // file system, which reports another cause.
    QTest::newRow("a read-only folder")
        << "read-only" << (::geteuid() == 0 ? "Read-only file system" : "Permission denied");
    QTest::newRow("a full disk") << "full" << "No space left on device";
}

// A copy into a folder that cannot take the file is refused before anything is formed,
// at once or for the queue, and the box names the folder and the cause; the tool would
// only have said "Unknown Error" when the job ran.
void TestPs2Copy::folderThatTakesNoFileIsNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "GAME", "SLES_501.23"));
    TfPS2PC &window = world.Open();
    QString folder = TargetFolder(world);
    // This subfolder is never created, so the window gets a path whose parent exists but which
    // does not exist itself.
    if (kind == "missing")
        folder += QStringLiteral("/gone");
    if (kind == "file") {
        QVERIFY(TestEnv::WriteAll(folder + QStringLiteral("/file"), "a file"));
        folder += QStringLiteral("/file");
    }
    window.df_iso->SetText(folder);
    window.pb_readtoc->click();
    world.Select({"GAME"});
    // The whole text is compared, with the folder in the system's own form and the cause on a line
    // of its own, parted by \r.
    const QString told = QStringLiteral("The image cannot be copied into this folder:\r")
        + QDir::toNativeSeparators(folder) + QLatin1Char('\r') + cause;

    // What went wrong, empty when all is as it should be.
    const auto tryBoth = [&]() -> QByteArray {
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(window.pb_isogo),
                                        static_cast<QAbstractButton *>(window.pb_isoaddjob)}) {
            // Boxes from the button before are dropped, so each press is judged by its own single
            // box.
            world.dialogs.Clear();
            button->click();
            const QList<Dialogs::Record> boxes = world.dialogs.Records();
            if (boxes.size() != 1 || boxes[0].kind != Dialogs::Kind::Error || boxes[0].text != told)
                return button->objectName().toUtf8() + " told: "
                    + (boxes.isEmpty() ? QByteArray("nothing") : boxes[0].text.toUtf8());
            const TfStatus &status = world.windows.status;
            // A refusal must leave no trace: no queued job, no command to run at once, and the
            // window still open for another folder.
            if (status.JobCount != 0 || !status.ImmediateJob.isEmpty() || !window.isVisible())
                return button->objectName().toUtf8() + " formed a job";
        }
        // Hidden entries are listed too, because a trial file could be hidden. For a folder that
        // does not exist the list is empty and the check passes.
        if (QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .filter(QStringLiteral("probe")).size())
            return "the check left a file behind";
        return {};
    };
    if (kind == "read-only") {
        QByteArray problem;
        // The lambda returns true when something went wrong, and the run then does not count as
        // WriteRefused. The outcome carries no text, so the problem itself goes out as a warning.
        const TestEnv::ReadOnlyRun run = TestEnv::InReadOnlyFolder(folder, [&] {
            problem = tryBoth();
            if (!problem.isEmpty())
                qWarning("%s", problem.constData());
            return !problem.isEmpty();
        });
        // Failing to make the folder is told apart from a wrong reaction of the window; either one
        // fails the test.
        QVERIFY2(run != TestEnv::ReadOnlyRun::NoReadOnlyFolder, "no read-only folder could be made");
        QVERIFY2(run == TestEnv::ReadOnlyRun::WriteRefused, "see the warning above");
    } else if (kind == "full") {
        const auto problem = TestEnv::InFullFolder(folder, 0, [] { return true; }, tryBoth);
        // An empty result means that the full file system could not be made. That is excused for
        // an ordinary user, who may not be allowed to mount one, but for root it is a failure.
        if (!problem && ::geteuid() != 0)
            QSKIP("no file system of its own can be mounted here");
        QVERIFY2(problem, "no full file system could be made");
        QVERIFY2(problem->isEmpty(), problem->constData());
    } else {
        // The missing folder and the file in its place need no special file system, so both
        // buttons are tried directly.
        const QByteArray problem = tryBoth();
        QVERIFY2(problem.isEmpty(), problem.constData());
    }
}

QTEST_MAIN(TestPs2Copy)
#include "test_ps2copy.moc"
