// Installs from a disc drive and from an image file: what reaches the status window at
// once or in the pending list, and what is refused.
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

#include "tests/support/pckit.h"
#include "platform/trayicon.h"
#include "platform/widgets/checkgroup.h"
#include "platform/widgets/flatbutton.h"
#include "platform/widgets/radiogroup.h"

using JobKit::DeliverPosted;
using PcKit::BoxTexts;
using PcKit::TPcProgram;

namespace {

// Fills one install tab as a user would; the image path is typed into the file field.
struct TTabInput {
    // Chooses the tab: true fills the image tab, false the disc tab, where imagePath is not used.
    bool iso = false;
    // Position in the transfer options: 0 is DVD, 1 is CD, and -1 leaves none chosen.
    int transfer = 0;
    // Positions in the list of mode boxes, not mode numbers. In release 1, position 1 is mode 5.
    QList<int> checked;
    QString name;
    QString startup;
    QString imagePath;
};

// The name and the startup ID are set last, because picking a drive or an image fills those fields
// itself and would overwrite them. The modes are only ever ticked here, never cleared, so a second
// call for the same tab keeps the ticks of the first.
void Fill(TfPC2PS &pc, const TTabInput &in)
{
    if (in.iso) {
        pc.pb_iso->click();
        pc.df_isofile->SetText(in.imagePath);
        pc.rb_iso_transfer->SetItemIndex(in.transfer);
        for (int i : in.checked)
            pc.cb_modes_iso->SetChecked(i, true);
        pc.df_appname_iso->setText(in.name);
        pc.df_startup_iso->setText(in.startup);
    } else {
        TPcProgram::Pick(pc.cmd_opticaldevice, 0);
        pc.rb_dvd_transfer->SetItemIndex(in.transfer);
        for (int i : in.checked)
            pc.cb_modes_cd->SetChecked(i, true);
        pc.df_appname_dvd->setText(in.name);
        pc.df_startup_dvd->setText(in.startup);
    }
}

} // namespace

// Most checks read what the PC window leaves in the status window: ImmediateJob for a job started
// at once, JobCount and Jobs for queued ones. A press only hands the job over; the tool runs when
// DeliverPosted lets the posted start through, so a test can look at the command before anything
// is installed.
class TestPc2psInstall : public QObject {
    Q_OBJECT
private slots:
    void startJob_data();
    void startJob();
    void nothingToInstall_data();
    void nothingToInstall();
    void enterStartsNothing();
    void controlCharactersAreRefused_data();
    void controlCharactersAreRefused();
    void startJobRunsTheInstall();
    void addToJobQueueKeepsTheWindowOpen();
    void addConfirmsInTheWindowWithoutATray_data();
    void addConfirmsInTheWindowWithoutATray();
    void greyedStartSaysWhy();
    void fullQueueRefusesTheJob();
    void startupWithBlanksStaysOneArgument();
    void flagItemsPerRelease_data();
    void flagItemsPerRelease();
    void nameOf32Characters_data();
    void nameOf32Characters();
};

// Each row gives the fields of one tab and the exact command line they must produce. The parts
// stand in a fixed order: command, target, quoted name, source, startup ID, one blank, and then
// the flags with no blank between them.
void TestPc2psInstall::startJob_data()
{
    QTest::addColumn<bool>("iso");
    QTest::addColumn<int>("release");
    QTest::addColumn<int>("transfer");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("image");   // file in the program folder, "" for none
    QTest::addColumn<QString>("typed");   // what is typed into the file field; %1 the path
    QTest::addColumn<QByteArray>("expected");  // %1 the image's path
    QTest::addColumn<QString>("statusText");

    const QString game = QStringLiteral("Transfer My Game to PS2");
    // Positions 0 and 2 are modes 1 and 3 in release 0, giving +1+3.
    QTest::newRow("dvd, release 0, modes 1 and 3")
        << false << 0 << 0 << QList<int>{0, 2} << "My Game" << "" << ""
        << QByteArray("inject_dvd 192.168.0.10 \"My Game\" cd0: SLES_123.45 +1+3") << game;
    QTest::newRow("cd, release 0, every mode")
        << false << 0 << 1 << QList<int>{0, 1, 2} << "My Game" << "" << ""
        << QByteArray("inject_cd 192.168.0.10 \"My Game\" cd0: SLES_123.45 +1+2+3") << game;
    // With no option chosen, the command has to be the same inject_cd as for position 1.
    QTest::newRow("no transfer option chosen is a CD")
        << false << 0 << -1 << QList<int>{} << "My Game" << "" << ""
        << QByteArray("inject_cd 192.168.0.10 \"My Game\" cd0: SLES_123.45 ") << game;
    // Release 1 lists its modes as 1, 5, 2, 6, 3, 7, 4, 8, so position 1 must give +5 and not +2.
    QTest::newRow("release 1, second item is mode 5")
        << false << 1 << 0 << QList<int>{1} << "My Game" << "" << ""
        << QByteArray("inject_dvd 192.168.0.10 \"My Game\" cd0: SLES_123.45 +5") << game;
    // The flags are written in the order of their numbers, not in the order of the boxes: ticking
    // all eight gives +1 to +8 although mode 5 stands second in the list.
    QTest::newRow("release 1, every mode")
        << false << 1 << 1 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << "My Game" << "" << ""
        << QByteArray("inject_cd 192.168.0.10 \"My Game\" cd0: SLES_123.45 +1+2+3+4+5+6+7+8")
        << game;
    // Positions 6 and 7 are the last pair in the list, modes 4 and 8.
    QTest::newRow("release 1, modes 4 and 8")
        << false << 1 << 0 << QList<int>{6, 7} << "My Game" << "" << ""
        << QByteArray("inject_dvd 192.168.0.10 \"My Game\" cd0: SLES_123.45 +4+8") << game;
    // The status text keeps the blanks as typed, while the quoted name in the command loses them
    // at both ends.
    QTest::newRow("name trimmed in the command only")
        << false << 0 << 0 << QList<int>{} << "  My Game  " << "" << ""
        << QByteArray("inject_dvd 192.168.0.10 \"My Game\" cd0: SLES_123.45 ")
        << "Transfer   My Game   to PS2";
    // The image itself carries the ID SLES_999.99 and the name ON DISC. The command must hold the
    // typed values, so what the user enters wins over what was read from the file.
    QTest::newRow("image")
        << true << 0 << 1 << QList<int>{1} << "My Game" << "game.iso" << "%1"
        << QByteArray("inject_cd 192.168.0.10 \"My Game\" \"%1\" SLES_123.45 +2") << game;
    QTest::newRow("image path typed with blanks")
        << true << 0 << 0 << QList<int>{} << "My Game" << "game.iso" << "  %1 "
        << QByteArray("inject_dvd 192.168.0.10 \"My Game\" \"%1\" SLES_123.45 ") << game;
    // The blank here lies inside the path, where it must be kept; the quotes hold the path
    // together as one argument.
    QTest::newRow("image path with blanks stays one argument")
        << true << 0 << 0 << QList<int>{} << "My Game" << "my game.iso" << "%1"
        << QByteArray("inject_dvd 192.168.0.10 \"My Game\" \"%1\" SLES_123.45 ") << game;
}

void TestPc2psInstall::startJob()
{
    QFETCH(bool, iso);
    QFETCH(int, release);
    QFETCH(int, transfer);
    QFETCH(QList<int>, checked);
    QFETCH(QString, name);
    QFETCH(QString, image);
    QFETCH(QString, typed);
    QFETCH(QByteArray, expected);
    QFETCH(QString, statusText);

    TPcProgram program;
    program.MakeWorld();
    // The release is set before ChangeLang, which builds the mode lists from it. Both come before
    // Fill, because applying a language also clears the ticks.
    program.windows->language.holder.Release = release;
    program.pc->ChangeLang();
    QString path;
    if (!image.isEmpty()) {
        path = program.Image(image, QStringLiteral("SLES_999.99"), QStringLiteral("ON DISC"));
        QVERIFY(!path.isEmpty());
    }
    program.Show();
    // A disc row ticks only the console's power-off and an image row only the PC's shutdown. If
    // the two choices were mixed up, or read from the wrong tab, the checks of PowerOffConsole and
    // ShutdownPc below would fail.
    program.pc->cb_shutdown_dvd->setChecked(!iso);
    program.pc->cb_shutdown_pc_iso->setChecked(iso);
    Fill(*program.pc, {iso, transfer, checked, name, QStringLiteral("SLES_123.45"),
                       QString(typed).replace(QLatin1String("%1"), path)});

    iso ? program.pc->pb_isogo->click() : program.pc->pb_cdgo->click();
    const TfStatus &status = program.Status();
    // The path is expected with the system's own separators and in the local 8-bit encoding, as
    // the tool receives it. Disc rows hold no %1, so the replacement leaves them unchanged.
    QCOMPARE(status.ImmediateJob, expected.replace("%1", QDir::toNativeSeparators(path).toLocal8Bit()));
    QCOMPARE(status.StatusText, statusText);
    QCOMPARE(status.Target, QByteArray("192.168.0.10"));
    QVERIFY(status.Lan);
    QCOMPARE(status.PowerOffConsole, !iso);
    QCOMPARE(status.ShutdownPc, iso);
    // A job started at once goes around the pending list, so the count stays at 0.
    QCOMPARE(status.JobCount, 0);
    QVERIFY(!program.pc->isVisible());
    QVERIFY(program.dialogs.Records().isEmpty());
    program.DiscardStart();
}

// Each row leaves one thing wrong, apart from the row with both fields empty, and names the
// message and the field that must get the focus.
void TestPc2psInstall::nothingToInstall_data()
{
    QTest::addColumn<bool>("iso");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("startup");
    QTest::addColumn<QString>("typed");   // %1 an existing image
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");   // the control that gets the focus

    const QString name = QStringLiteral("Please enter the application name.");
    const QString startup = QStringLiteral("Please enter the startup ID (for example SLES_123.45).");
    const QString noFile =
        QStringLiteral("There is no image file of this name. Please choose an image file.");
    // Blanks alone count as an empty field.
    QTest::newRow("disc, name of blanks") << false << "   " << "SLES_1" << "" << name
                                          << "df_appname_dvd";
    QTest::newRow("disc, startup of blanks") << false << "Game" << "  " << "" << startup
                                             << "df_startup_dvd";
    // With both fields empty only the name is reported, which fixes the order of the checks: the
    // name first, then the startup ID.
    QTest::newRow("disc, both empty") << false << "" << "" << "" << name << "df_appname_dvd";
    QTest::newRow("image, name empty") << true << "" << "SLES_1" << "%1" << name
                                       << "df_appname_iso";
    QTest::newRow("image, startup empty") << true << "Game" << "" << "%1" << startup
                                          << "df_startup_iso";
    // A path of blanks counts as no choice at all and gets a shorter message than a path that
    // leads to no file.
    QTest::newRow("no image chosen") << true << "Game" << "SLES_1" << " "
                                     << "Please choose an image file." << "df_isofile";
    // Half a surrogate pair: no 8-bit text holds it, so the check is seen on every system.
    const QString untakable =
        QStringLiteral("The name holds letters that cannot be handed to the console tool on "
                       "this system. Please use other letters.");
    const QString broken = QStringLiteral("Game ") + QChar(0xD83C);
    QTest::newRow("disc, a name the tool cannot be given") << false << broken << "SLES_1" << ""
                                                           << untakable << "df_appname_dvd";
    QTest::newRow("image, a name the tool cannot be given") << true << broken << "SLES_1" << "%1"
                                                            << untakable << "df_appname_iso";
    QTest::newRow("image path the tool cannot be given")
        << true << "Game" << "SLES_1" << QStringLiteral("%1") + QChar(0xD83C)
        << QStringLiteral("The image file's path holds letters that cannot be handed to the "
                          "console tool on this system. Please rename the file or its folder.")
        << "df_isofile";
    // The text becomes the path of the existing image with .missing added, so the folder is there
    // and only the file is not.
    QTest::newRow("image that is not there") << true << "Game" << "SLES_1" << "%1.missing"
                                             << noFile << "df_isofile";
    QTest::newRow("image field names a folder") << true << "Game" << "SLES_1" << "%1/.."
                                                << noFile << "df_isofile";
}

// A press that forms no job says which field is missing and puts the focus there.
void TestPc2psInstall::nothingToInstall()
{
    QFETCH(bool, iso);
    QFETCH(QString, name);
    QFETCH(QString, startup);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, field);

    TPcProgram program;
    program.MakeWorld();
    const QString path =
        program.Image(QStringLiteral("game.iso"), QStringLiteral("SLES_1"), QStringLiteral("G"));
    program.Show();
    Fill(*program.pc, {iso, 0, {}, name, startup, QString(typed).replace(QLatin1String("%1"), path)});
    // Removes boxes that filling the fields may have raised, so the first press is judged by its
    // own box alone.
    program.dialogs.Clear();
    // A marker: if a refused press wrote a status text, this word would be gone at the end.
    program.Status().StatusText = QStringLiteral("before");

    // The start button and the add button of the tab are both pressed, because each must refuse
    // the same input in the same way.
    for (TFlatButton *button : iso ? QList<TFlatButton *>{program.pc->pb_isogo, program.pc->pb_isoaddjob}
                                   : QList<TFlatButton *>{program.pc->pb_cdgo, program.pc->pb_cdaddjob}) {
        // Moves the focus away before each press. Without this the second button would find it
        // already in the right field, left there by the first, and the focus check would prove
        // nothing.
        program.pc->Tabs->setFocus();
        button->click();
        QCOMPARE(BoxTexts(program.dialogs), QStringList({message}));
        QCOMPARE(program.dialogs.Records().first().kind, Dialogs::Kind::Warning);
        QVERIFY(PcKit::FocusOn(*program.pc, field));
        program.dialogs.Clear();
    }
    QVERIFY(program.Status().ImmediateJob.isEmpty());
    QCOMPARE(program.Status().JobCount, 0);
    QCOMPARE(program.Status().StatusText, QStringLiteral("before"));
    QVERIFY(program.pc->isVisible());
    // The add handler still looks at the list again.
    QVERIFY(program.pc->pb_cdgo->isEnabled());
}

// Covers the text fields of all three tabs with a line feed, a carriage return or a tab. The
// caption column is the label the message must quote, which differs between the two file fields.
void TestPc2psInstall::controlCharactersAreRefused_data()
{
    QTest::addColumn<QString>("page");     // dvd, iso or cdiso
    QTest::addColumn<QString>("field");    // where the text is pasted
    QTest::addColumn<QString>("pasted");   // %1 the program folder
    QTest::addColumn<QString>("caption");  // the field as the box names it

    QTest::newRow("disc, a line break in the name")
        << "dvd" << "df_appname_dvd" << "Gran\nTurismo" << "Application Name";
    QTest::newRow("disc, a tab in the startup ID")
        << "dvd" << "df_startup_dvd" << "SLES_123\t45" << "Startup";
    QTest::newRow("image, a carriage return in the name")
        << "iso" << "df_appname_iso" << "Gran\rTurismo" << "Application Name";
    QTest::newRow("image, a line break in the startup ID")
        << "iso" << "df_startup_iso" << "SLES_1\n" "23" << "Startup";
    // The break lies in the middle of a file name inside the program folder, so trimming the ends
    // of the path could not remove it.
    QTest::newRow("image, a line break in the path")
        << "iso" << "df_isofile" << "%1/ga\nme.iso" << "Select local Image File";
    QTest::newRow("disc to image, a line break in the path")
        << "cdiso" << "df_savetoiso" << "%1/co\npy.iso" << "Set local Image File";
}

// A line break pasted into a field (a paste keeps it) never reaches a job, started at
// once or queued: the box says which field and why, and the focus goes there.
void TestPc2psInstall::controlCharactersAreRefused()
{
    QFETCH(QString, page);
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    QFETCH(QString, caption);

    TPcProgram program;
    program.MakeWorld();
    const QString path =
        program.Image(QStringLiteral("game.iso"), QStringLiteral("SLES_1"), QStringLiteral("G"));
    program.Show();
    TfPC2PS &pc = *program.pc;
    QList<QAbstractButton *> buttons;
    // The disc-to-image tab has one start button and no add button. The other two tabs have both,
    // and each is tried.
    if (page == QLatin1String("cdiso")) {
        pc.pb_cdiso->click();
        // A drive is chosen so that a missing selection cannot be the reason for the refusal.
        pc.cmb_local_device_iso->setCurrentIndex(0);
        buttons = {pc.pb_start_cdiso};
    } else {
        const bool iso = page == QLatin1String("iso");
        // Everything is filled with usable values first, so the pasted text is the only thing left
        // to refuse.
        Fill(pc, {iso, 0, {}, QStringLiteral("Game"), QStringLiteral("SLES_1"), path});
        buttons = iso ? QList<QAbstractButton *>{pc.pb_isogo, pc.pb_isoaddjob}
                      : QList<QAbstractButton *>{pc.pb_cdgo, pc.pb_cdaddjob};
    }
    QWidget *target = pc.findChild<QWidget *>(field);
    QVERIFY(target);
    // The field may be a line edit itself or a file field that holds one as a child. The paste
    // needs the line edit, while the focus check later uses the name of the outer field.
    auto *edit = qobject_cast<QLineEdit *>(target);
    if (!edit)
        edit = target->findChild<QLineEdit *>();
    QVERIFY(edit);
    const QString text = QString(pasted).replace(QLatin1String("%1"), program.folder.Folder());
    // The text goes through the clipboard and Ctrl+V, as a user would bring it in, because setting
    // it directly would skip the way a field treats a paste.
    QGuiApplication::clipboard()->setText(text);
    edit->setFocus();
    // Selecting everything makes the paste replace the value Fill put there instead of being
    // inserted into it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // Proves that the control character is really in the field. If the paste had dropped it, the
    // refusals below would be looked for with harmless text.
    QCOMPARE(edit->text(), text);
    program.dialogs.Clear();

    const QString box = QStringLiteral("The field \"%1\" holds a line break or another control "
                                       "character, which cannot be handed to the console tool. "
                                       "Please remove it (a file or folder whose name holds one "
                                       "must be renamed).").arg(caption);
    for (QAbstractButton *button : buttons) {
        // The focus is taken off the field before each press, so finding it there afterwards is
        // the work of that press.
        pc.Tabs->setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(BoxTexts(program.dialogs), QStringList({box}));
        QCOMPARE(program.dialogs.Records().first().kind, Dialogs::Kind::Warning);
        QVERIFY(PcKit::FocusOn(pc, field));
        program.dialogs.Clear();
    }
    QVERIFY(program.Status().ImmediateJob.isEmpty());
    QCOMPARE(program.Status().JobCount, 0);
    QVERIFY(pc.isVisible());
}

// Enter in a field of the window starts nothing, also with every field filled: a job is
// handed over only by its button.
void TestPc2psInstall::enterStartsNothing()
{
    TPcProgram program;
    program.MakeWorld();
    const QString path =
        program.Image(QStringLiteral("game.iso"), QStringLiteral("SLES_1"), QStringLiteral("G"));
    program.Show();
    Fill(*program.pc, {false, 0, {}, QStringLiteral("Game"), QStringLiteral("SLES_1"), QString()});
    // Return and the Enter of the number pad are separate keys in Qt, so both are sent to the
    // fields of the disc tab and to the address.
    for (QLineEdit *field : {program.pc->df_appname_dvd, program.pc->df_startup_dvd,
                             program.pc->df_ps2ip}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
    }
    // Filling the image tab also brings it to the front, so its fields can take the focus.
    Fill(*program.pc, {true, 0, {}, QStringLiteral("Game"), QStringLiteral("SLES_1"), path});
    for (QLineEdit *field : {program.pc->df_appname_iso, program.pc->df_startup_iso,
                             program.pc->df_isofile->Edit()}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
    }
    // A start is posted and not run at once. Letting the posted events through first makes sure
    // that none was only waiting when the checks below are made.
    DeliverPosted();
    QVERIFY(program.Status().ImmediateJob.isEmpty());
    QCOMPARE(program.Status().JobCount, 0);
    QVERIFY(program.pc->isVisible());
    QVERIFY(program.dialogs.Records().isEmpty());
}

// The one test here that installs from the drive at once and to the end: the window hides on the
// press, the tool runs on the posted start, and the result is read back from the simulated console
// disk.
void TestPc2psInstall::startJobRunsTheInstall()
{
    TPcProgram program;
    program.MakeWorld();
    program.Show();
    // Local mode makes the target the console disk hdd1: instead of the network address.
    program.pc->pb_switch_local->click();
    TPcProgram::Pick(program.pc->cmd_opticaldevice, 0);
    QCOMPARE(program.pc->df_appname_dvd->text(), QStringLiteral("DRIVE DEMO"));
    // Option 1 is CD and position 1 is mode 2, which is why the table of contents must show CD and
    // +2 below.
    program.pc->rb_dvd_transfer->SetItemIndex(1);
    program.pc->cb_modes_cd->SetChecked(1, true);
    program.pc->pb_cdgo->click();
    QVERIFY(!program.pc->isVisible());

    // The window is already hidden at this point, but the tool has not run yet; this starts it.
    DeliverPosted();
    QCOMPARE(JobKit::ConsoleImages(program.folder, "hdd1:"), QStringList{"DRIVE DEMO"});
    QVERIFY(program.windows->status.SawProgress());
    QCOMPARE(program.windows->status.StatusLines().first(),
             QStringLiteral("Transfer DRIVE DEMO to PS2"));
    QVERIFY(program.dialogs.Records().isEmpty());
    // The disk is read with the console tool itself, so the proof does not rest on what the
    // windows report.
    const QByteArray toc = JobKit::Tool(program.folder, {"tesk_toc", "hdd1:"});
    QVERIFY2(toc.contains("CD ") && toc.contains("+2") && toc.contains("SLES_530.04"),
             toc.constData());
}

// Queues one job from the drive and one from an image, then runs the queue. The image is made
// before the window is shown, and the two add buttons are used in turn without closing it.
void TestPc2psInstall::addToJobQueueKeepsTheWindowOpen()
{
    TPcProgram program;
    program.MakeWorld();
    const QString path = program.Image(QStringLiteral("queued.iso"), QStringLiteral("SLUS_200.01"),
                                       QStringLiteral("QUEUED"));
    program.Show();
    TfPC2PS &pc = *program.pc;
    TfStatus &status = program.Status();

    Fill(pc, {false, 0, {0}, QStringLiteral(" From Disc "), QStringLiteral("SLES_530.04"), {}});
    pc.cb_shutdown_dvd->setChecked(true);
    pc.pb_cdaddjob->click();
    QVERIFY(pc.isVisible());
    QCOMPARE(status.JobCount, 1);
    // The blanks around the name stay in the job's title, so two stand on each side: one typed and
    // one from the sentence around the name.
    QCOMPARE(status.Jobs[1].JobName, QStringLiteral("Transfer  From Disc  to PS2"));
    QCOMPARE(status.Jobs[1].ExecuteString,
             QByteArray("inject_dvd 192.168.0.10 \"From Disc\" cd0: SLES_530.04 +1"));
    // The startup ID and the source are stored beside the command, so the disc check can compare
    // them without taking the command line apart.
    QCOMPARE(status.Jobs[1].StartupId, QByteArray("SLES_530.04"));
    QCOMPARE(status.Jobs[1].Source, QByteArray("cd0:"));
    // Only the run that starts now owns the end-of-run choices; the queue window sets them.
    QVERIFY(!status.PowerOffConsole);
    QVERIFY(status.ImmediateJob.isEmpty());
    const TTrayIcon::Balloon &balloon = program.windows->main.tray->LastBalloon();
    QCOMPARE(balloon.title, QStringLiteral("Job Status"));
    QCOMPARE(balloon.text, FillPlaceholders(program.Text(JOBADDED), {QStringLiteral("1")}));
    // The start buttons turn grey as soon as the job is added, not only at the next show.
    QVERIFY(!pc.pb_cdgo->isEnabled());
    QVERIFY(!pc.pb_isogo->isEnabled());

    // The other add button still works; an image job waits for no disc.
    pc.pb_iso->click();
    pc.df_isofile->SetText(path);
    // Naming the image filled in this field from the file's own title, so the second job needs no
    // typing.
    QCOMPARE(pc.df_appname_iso->text(), QStringLiteral("QUEUED"));
    pc.cb_shutdown_iso->setChecked(false);
    pc.pb_isoaddjob->click();
    QCOMPARE(status.JobCount, 2);
    // An empty ID marks a job that has no disc to wait for.
    QCOMPARE(status.Jobs[2].StartupId, QByteArray());
    // The source of an image job is kept in its quoted form, just as it stands in the command.
    QCOMPARE(status.Jobs[2].Source, QuoteArgument(QDir::toNativeSeparators(path).toLocal8Bit()));
    QCOMPARE(status.Jobs[2].JobName, QStringLiteral("Transfer QUEUED to PS2"));
    QVERIFY(!status.PowerOffConsole);
    QCOMPARE(program.windows->main.tray->LastBalloon().text,
             FillPlaceholders(program.Text(JOBADDED), {QStringLiteral("2")}));
    QVERIFY(pc.isVisible());
    QVERIFY(program.dialogs.Records().isEmpty());

    // The queue runs both: the disc is in the drive already.
    status.StartQueue();
    // Both jobs run within this call, so the console must hold both titles straight afterwards.
    DeliverPosted();
    QCOMPARE(JobKit::ConsoleImages(program.folder, "192.168.0.10"),
             (QStringList{"From Disc", "QUEUED"}));
}

void TestPc2psInstall::addConfirmsInTheWindowWithoutATray_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("with a tray: the balloon only") << true;
    QTest::newRow("without a tray: the status line too") << false;
}

// The same add is done with and without a system tray. Where no balloon can appear, the status
// line of the window has to carry the news, with the number of waiting jobs.
void TestPc2psInstall::addConfirmsInTheWindowWithoutATray()
{
    QFETCH(bool, tray);
    // Has to be set before the program is built, since the tray icon looks for a tray at that
    // time.
    TTrayIcon::SetTrayAvailable(tray);
    TPcProgram program;
    // Takes the override back at once, so that it cannot reach the tests that follow.
    TTrayIcon::SetTrayAvailable(std::nullopt);
    // Still gives the overridden answer although the override is gone: the icon keeps what it
    // found when it was built.
    QCOMPARE(program.windows->main.tray->HasSystemTray(), tray);
    program.MakeWorld();
    program.Show();
    Fill(*program.pc, {false, 0, {}, QStringLiteral("Game"), QStringLiteral("SLES_1"), QString()});
    program.pc->pb_cdaddjob->click();

    QCOMPARE(program.Status().JobCount, 1);
    // With a tray the line stays empty, so the news is not given twice.
    QCOMPARE(program.pc->l_status->text(),
             tray ? QString() : QStringLiteral("Job added to the queue. Jobs waiting: 1"));
    QVERIFY(program.pc->isVisible());
    program.Status().JobCount = 0;
}

// While a job waits, Start Job is greyed and says why: in its tooltip and, under the
// mouse, in the window's status line, which says its own news again when the mouse leaves.
void TestPc2psInstall::greyedStartSaysWhy()
{
    // Without a tray the added message lands in the status line. The test needs it there, to see
    // it replaced under the mouse and put back afterwards.
    TTrayIcon::SetTrayAvailable(false);
    TPcProgram program;
    TTrayIcon::SetTrayAvailable(std::nullopt);
    program.MakeWorld();
    program.Show();
    // Mouse moves only reach the controls once the window is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(program.pc.get()));
    TfPC2PS &pc = *program.pc;
    // Kept to prove later that the button gets its own hint back and not just an empty one.
    const QString hint = pc.pb_cdgo->toolTip();
    Fill(pc, {false, 0, {}, QStringLiteral("Game"), QStringLiteral("SLES_1"), QString()});
    pc.pb_cdaddjob->click();
    const QString added = QStringLiteral("Job added to the queue. Jobs waiting: 1");
    QCOMPARE(pc.l_status->text(), added);
    QVERIFY(!pc.pb_cdgo->isEnabled());

    const QString why =
        QStringLiteral("Jobs are waiting in the queue: add this one to the queue, or start the queue");
    // The mouse as the window system moves it over the window.
    const auto hover = [&pc](QWidget *control) {
        // The move is sent to the window with the position converted to its coordinates, not to
        // the control itself. Qt then finds the control under the point as it does for a real
        // mouse, which matters because the button to be reached is disabled.
        QTest::mouseMove(pc.windowHandle(), control->mapTo(&pc, control->rect().center()));
    };
    hover(pc.pb_cdgo);
    // Waits with a time limit, because the tooltip checked next appears only after the mouse has
    // rested for a moment.
    QTRY_COMPARE(pc.l_status->text(), why);
    QTRY_COMPARE(QToolTip::text(), why);
    // Moving on to a button that is enabled counts as leaving the grey one, so the earlier news
    // must return.
    hover(pc.pb_cdaddjob);
    QTRY_COMPARE(pc.l_status->text(), added);

    // Nothing waiting: the button is itself again, with its own hint.
    program.Status().JobCount = 0;
    // Setting the count to 0 does not wake the buttons by itself; the window reads it again when
    // it is shown.
    pc.close();
    program.Show();
    QVERIFY(pc.pb_cdgo->isEnabled());
    QCOMPARE(pc.pb_cdgo->toolTip(), hint);
    QCOMPARE(pc.l_status->text(), QString());
}

// An add to a full list must change nothing. The count, status text, target and power-off choice
// are each given a known value first and compared after the press.
void TestPc2psInstall::fullQueueRefusesTheJob()
{
    TPcProgram program;
    program.MakeWorld();
    program.Show();
    Fill(*program.pc, {false, 0, {}, QStringLiteral("One Too Many"), QStringLiteral("SLES_1"), {}});
    TfStatus &status = program.Status();
    // Only the count is raised; no real jobs are put into the list.
    status.JobCount = MaxJobs;
    status.StatusText = QStringLiteral("before");
    status.Target = "earlier";
    status.PowerOffConsole = false;
    // Ticked against the stored false, so a refused add that still copied the choice would be
    // noticed.
    program.pc->cb_shutdown_dvd->setChecked(true);
    program.dialogs.Clear();
    program.pc->pb_cdaddjob->click();

    QCOMPARE(status.JobCount, MaxJobs);
    QCOMPARE(status.StatusText, QStringLiteral("before"));
    QCOMPARE(status.Target, QByteArray("earlier"));
    QVERIFY(!status.PowerOffConsole);
    QCOMPARE(program.dialogs.Records().size(), 1);
    QCOMPARE(program.dialogs.Records()[0].kind, Dialogs::Kind::Warning);
    // The warning has to tell the user the limit as a number.
    QVERIFY(program.dialogs.Records()[0].text.contains(QLatin1String("99")));
    QVERIFY(program.pc->isVisible());
    // The start buttons were enabled when the window was shown with no jobs, so the refused add
    // must have looked at the count again.
    QVERIFY(!program.pc->pb_cdgo->isEnabled());
}

// A startup ID with a blank in it must travel as one quoted argument, both in a queued job and in
// one started at once.
void TestPc2psInstall::startupWithBlanksStaysOneArgument()
{
    TPcProgram program;
    program.MakeWorld();
    const QString path = program.Image(QStringLiteral("elf.iso"), QStringLiteral("SLES_1"),
                                       QStringLiteral("ELF"));
    // Split at the blank, this would be the startup SLES_1 and the flag text +8.
    const QString startup = QStringLiteral("SLES_1 +8");
    program.Show();

    // Queued from the drive: quoted in the command, the disc check keeps the ID itself.
    Fill(*program.pc, {false, 1, {}, QStringLiteral("Elf Game"), startup, {}});
    program.pc->pb_cdaddjob->click();
    // The ID is quoted because of its blank; an ID such as SLES_530.04 stands without quotes. The
    // blank after the closing quote is the one that comes before the flags, of which there are
    // none.
    QCOMPARE(program.Status().Jobs[1].ExecuteString,
             QByteArray("inject_cd 192.168.0.10 \"Elf Game\" cd0: \"SLES_1 +8\" "));
    // Stored without the quotes, since this value is compared with the ID on the disc and is not
    // part of a command line.
    QCOMPARE(program.Status().Jobs[1].StartupId, startup.toLocal8Bit());
    // Emptying the list by hand leaves the start buttons grey until the next show, which is why
    // the image button is enabled directly below.
    program.Status().JobCount = 0;

    // Run from an image: the tool gets one startup argument, which it refuses, instead
    // of installing with a flag nobody ticked.
    program.pc->pb_isogo->setEnabled(true);
    Fill(*program.pc, {true, 1, {}, QStringLiteral("Elf Game"), startup, path});
    program.pc->pb_isogo->click();
    QCOMPARE(program.Status().ImmediateJob,
             "inject_cd 192.168.0.10 \"Elf Game\" " + QuoteArgument(QDir::toNativeSeparators(path).toLocal8Bit())
                 + " \"SLES_1 +8\" ");
    DeliverPosted();
    // Nothing may have been installed: the tool refused the odd ID as a whole, and the single
    // error box tells of it.
    QCOMPARE(JobKit::ConsoleImages(program.folder, "192.168.0.10"), QStringList());
    QCOMPARE(program.dialogs.Records().size(), 1);
    QCOMPARE(program.dialogs.Records()[0].kind, Dialogs::Kind::Error);
}

// Each row names the release, the text of a language file, and the mode items that must come out,
// in the order of the boxes.
void TestPc2psInstall::flagItemsPerRelease_data()
{
    QTest::addColumn<int>("release");
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QStringList>("items");

    const QStringList three = {"Mode 1", "Mode 2", "Mode 3"};
    QTest::newRow("release 0, no MODES") << 0 << QByteArray() << three;
    // Each mode from 1 to 4 is followed by the one four higher: 1 and 5, 2 and 6, 3 and 7, 4 and
    // 8. The flag positions in startJob_data rely on this order.
    QTest::newRow("release 1, no MODES")
        << 1 << QByteArray()
        << QStringList{"Mode 1", "Mode 5", "Mode 2", "Mode 6", "Mode 3", "Mode 7", "Mode 4",
                       "Mode 8"};
    // MODE1 is taken and MODE1A is passed over. Modes 2 and 3 have no key, so they fall back to
    // their built-in texts.
    QTest::newRow("release 2 reads keys without a suffix")
        << 2 << QByteArray("[MODES]\nMODE1=Plain one\nMODE1A=A one\n")
        << QStringList{"Plain one", "Mode 2", "Mode 3"};
    // Only MODE2A counts in this release. MODE2B is ignored, and modes 1 and 3 keep their built-in
    // texts.
    QTest::newRow("release 0 reads the A keys")
        << 0 << QByteArray("[MODES]\nMODE2A=Fast\nMODE2B=Other\n")
        << QStringList{"Mode 1", "Fast", "Mode 3"};
}

void TestPc2psInstall::flagItemsPerRelease()
{
    QFETCH(int, release);
    QFETCH(QByteArray, language);
    QFETCH(QStringList, items);

    TPcProgram program;
    program.Show();
    // A tick and a second transfer option are set beforehand, so the checks at the end can tell
    // that ChangeLang reset them.
    program.pc->cb_modes_cd->SetChecked(0, true);
    program.pc->rb_iso_transfer->SetItemIndex(1);
    program.windows->language.holder.LanguageFile =
        JobKit::WriteLanguage(program.folder, QStringLiteral("OWN.TESK"), language);
    program.windows->language.holder.Release = release;
    // Takes up the language file and the release together, so both must be in place before this
    // call.
    program.pc->ChangeLang();
    QCOMPARE(program.pc->cb_modes_cd->Items(), items);
    // The disc tab and the image tab show the same modes.
    QCOMPARE(program.pc->cb_modes_iso->Items(), items);
    // Applying the language again clears the ticks and chooses the first transfer option.
    QVERIFY(!program.pc->cb_modes_cd->Checked(0));
    QCOMPARE(program.pc->rb_iso_transfer->ItemIndex(), 0);
    QCOMPARE(program.pc->rb_dvd_transfer->Items(), (QStringList{"DVD-ROM", "CD-ROM"}));
}

// Tries exactly 32 characters and one more, each with plain letters and with letters of several
// bytes. The extra character must be dropped and the first 32 kept.
void TestPc2psInstall::nameOf32Characters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    const QString ascii = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    // Two and three bytes each: 32 characters, 76 bytes.
    const QString utf8 = QString::fromUtf8("\xc3\x84\xc3\x96\xc3\x9c\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xe2\x82\xac").repeated(4);
    QTest::newRow("32 characters") << ascii << ascii;
    QTest::newRow("33 characters") << ascii + QLatin1Char('6') << ascii;
    // The eight letters are seven of two bytes and one of three, 17 bytes, and four repeats make
    // 68 bytes. A limit counted in bytes would cut this name well before its end.
    QTest::newRow("32 UTF-8 characters") << utf8 << utf8;
    QTest::newRow("33 UTF-8 characters") << utf8 + QString::fromUtf8("\xc3\x9f") << utf8;
}

// The name field takes 32 characters, however many bytes they are, and the console gets
// exactly the name the field shows.
void TestPc2psInstall::nameOf32Characters()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // Checks the test's own data. QString counts UTF-16 units, and each letter used here takes
    // just one, so the size is the number of characters.
    QCOMPARE(stored.size(), 32);

    TPcProgram program;
    program.MakeWorld();
    const QString path = program.Image(QStringLiteral("long.iso"), QStringLiteral("SLES_320.32"),
                                       QStringLiteral("LONG"));
    program.Show();
    TfPC2PS &pc = *program.pc;
    pc.pb_iso->click();
    pc.df_isofile->SetText(path);
    // Naming the image has filled in LONG, which would otherwise use up four of the 32 places.
    pc.df_appname_iso->clear();
    // Typed one character at a time, as a keyboard with these letters sends them.
    for (const QChar c : typed) {
        // The event carries the letter as its text and no known key code, so letters without a key
        // of their own can be typed as well.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(pc.df_appname_iso, &press);
    }
    // The length limit works on typing, so the field already shows the shortened name before any
    // button is pressed.
    QCOMPARE(pc.df_appname_iso->text(), stored);
    pc.pb_isogo->click();
    // The command holds the name in the local 8-bit encoding, so the longer names take more than
    // 32 bytes here.
    QVERIFY(program.Status().ImmediateJob.contains(QuoteArgument(stored.toLocal8Bit())));

    DeliverPosted();
    // Puts the text of any box into the failure message, so a refusal by the tool can be read
    // directly in the test output.
    QVERIFY2(program.dialogs.Records().isEmpty(), qPrintable(BoxTexts(program.dialogs).join('|')));
    // The name read back from the console must equal the field's text, which shows that no step on
    // the way shortened it or changed a letter.
    QCOMPARE(JobKit::ConsoleImages(program.folder, "192.168.0.10"), QStringList{stored});
}

QTEST_MAIN(TestPc2psInstall)
#include "test_pc2ps_install.moc"
