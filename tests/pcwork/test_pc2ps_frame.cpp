// The PC window's frame: the device lists read at every show, the network and local
// switches, and the Target an install job gets.
#include <QLineEdit>
#include <QTabWidget>

#include "tests/support/pckit.h"
#include "platform/widgets/flatbutton.h"

using PcKit::BoxTexts;
using PcKit::Items;
using PcKit::TPcProgram;

// Every slot builds its own TPcProgram, so no window, job list or simulated disk is carried from
// one test to the next. Slots whose names end in _data supply the rows that Qt Test runs through
// the slot of the same name, one full run per row.
class TestPc2psFrame : public QObject {
    Q_OBJECT
private slots:
    void showListsEachDeviceOnceWithNoDriveChosen();
    void localWithoutConsoleDiskFallsBackToLan();
    void lanKeepsTheDiskEntriesAndLocalReadsThemAgain();
    void modeButtonsSwitchTheHiddenTabs();
    void target_data();
    void target();
    void badAddressStartsNothing_data();
    void badAddressStartsNothing();
    void startButtonsWaitWhileJobsArePending();
    void ipAddressComesFromTheSettings();
    void captionsFitTheirButtons_data();
    void captionsFitTheirButtons();
};

// Shows and closes the same window three times. A list that was added to at each show, instead of
// being filled afresh, would hold two console disks and four drives on the second pass.
void TestPc2psFrame::showListsEachDeviceOnceWithNoDriveChosen()
{
    TPcProgram program;
    program.MakeWorld();
    // Pressed before the first show, so the local choice also has to outlast each close: the
    // console disk must be listed, selected and enabled on all three passes.
    program.pc->pb_switch_local->click();
    for (int showing = 0; showing < 3; ++showing) {
        program.Show();
        QCOMPARE(Items(program.pc->cmb_ps2device), QStringList{"hdd1:  [8000MB] [PS2]"});
        QCOMPARE(program.pc->cmb_ps2device->currentIndex(), 0);
        QVERIFY(program.pc->cmb_ps2device->isEnabled());
        const QStringList drives = Items(program.pc->cmd_opticaldevice);
        // One drive holds a disc and the other is empty, and both are listed. Index -1 below means
        // that neither is preselected, while the single console disk is selected at index 0.
        QCOMPARE(drives.size(), 2);
        QVERIFY(drives[0].startsWith(QLatin1String("cd0:  [")));
        QCOMPARE(drives[1], QStringLiteral("cd1:  no disc"));
        QCOMPARE(program.pc->cmd_opticaldevice->currentIndex(), -1);
        QCOMPARE(Items(program.pc->cmb_local_device_iso), drives);
        QCOMPARE(program.pc->cmb_local_device_iso->currentIndex(), -1);
        program.pc->close();
    }
    // Reading the devices says nothing but a notice, which is taken away afterwards.
    QVERIFY(program.dialogs.Records().isEmpty());
    // The text of the last balloon can still be read after the balloon is gone, so what it said
    // and whether it still shows are checked separately.
    QCOMPARE(program.windows->main.tray->LastBalloon().text, program.Text(READINGDEVICE));
    QVERIFY(!program.windows->main.tray->BalloonShowing());
    // A null override cursor means that each wait cursor set during the reading was also restored.
    QVERIFY(!QApplication::overrideCursor());
}

// MakeWorld is left out on purpose here: the only disk attached is hdd0:, made as a pc disk, so
// pressing the local switch finds no console disk. The press must end with the network switch
// down, the address field enabled, the disk list empty and greyed, and one warning shown.
void TestPc2psFrame::localWithoutConsoleDiskFallsBackToLan()
{
    TPcProgram program;
    QVERIFY(program.Tool({"sim_disk", "hdd0:", "pc"}));
    program.Show();
    program.pc->pb_switch_local->click();
    QVERIFY(program.pc->pb_switch_lan->isChecked());
    QVERIFY(!program.pc->pb_switch_local->isChecked());
    QVERIFY(program.pc->df_ps2ip->isEnabled());
    QVERIFY(!program.pc->cmb_ps2device->isEnabled());
    QCOMPARE(program.pc->cmb_ps2device->count(), 0);
    QCOMPARE(program.dialogs.Records().size(), 1);
    QCOMPARE(program.dialogs.Records()[0].kind, Dialogs::Kind::Warning);
    QCOMPARE(program.dialogs.Records()[0].text, program.Text(SWITCHTOLAN));
    QVERIFY(!QApplication::overrideCursor());
}

// Follows the number of listed disks through the switches: 1 after local, still 1 back on the
// network, 2 after a disk is attached and local is pressed, and still 2 after a further press.
void TestPc2psFrame::lanKeepsTheDiskEntriesAndLocalReadsThemAgain()
{
    TPcProgram program;
    program.MakeWorld();
    program.Show();
    // No switch has been pressed yet, so this pins the network as the mode a new window starts in.
    QVERIFY(!program.pc->cmb_ps2device->isEnabled());
    program.pc->pb_switch_local->click();
    QCOMPARE(program.pc->cmb_ps2device->count(), 1);
    QVERIFY(!program.pc->df_ps2ip->isEnabled());

    program.pc->pb_switch_lan->click();
    QVERIFY(!program.pc->cmb_ps2device->isEnabled());
    QVERIFY(program.pc->df_ps2ip->isEnabled());
    // Going back to the network only greys the disk list; its entry stays.
    QCOMPARE(program.pc->cmb_ps2device->count(), 1);

    // A second console disk attached meanwhile is found by the next press, even of the
    // button that is down already, and nothing is listed twice.
    QVERIFY(program.Tool({"sim_disk", "hdd2:", "ps2", "4000"}));
    program.pc->pb_switch_local->click();
    QCOMPARE(program.pc->cmb_ps2device->count(), 2);
    // The button is down already, so a handler tied to a change of its checked state would not run
    // here. The reading has to hang on the press itself.
    program.pc->pb_switch_local->click();
    QCOMPARE(Items(program.pc->cmb_ps2device),
             (QStringList{"hdd1:  [8000MB] [PS2]", "hdd2:  [4000MB] [PS2]"}));
    QCOMPARE(program.pc->cmb_ps2device->currentIndex(), 0);
    QVERIFY(program.dialogs.Records().isEmpty());
}

void TestPc2psFrame::modeButtonsSwitchTheHiddenTabs()
{
    TPcProgram program;
    program.Show();
    // The check comes after Show because a child of a hidden window is never visible, and the test
    // would then prove nothing about the tab bar.
    QVERIFY(!program.pc->Tabs->tabBar()->isVisible());
    program.pc->pb_cdiso->click();
    QCOMPARE(program.pc->Tabs->currentWidget(), program.pc->TAB_CDISO);
    program.pc->pb_iso->click();
    QCOMPARE(program.pc->Tabs->currentWidget(), program.pc->TAB_ISO);
    QVERIFY(!program.pc->pb_dvd->isChecked());
    // The work mode returns to the disc install at every show.
    program.pc->close();
    program.Show();
    QCOMPARE(program.pc->Tabs->currentWidget(), program.pc->TAB_DVD);
    QVERIFY(program.pc->pb_dvd->isChecked());
    QVERIFY(!program.pc->pb_iso->isChecked());
}

namespace {
// The address was refused with one error box naming the field.
constexpr int BadAddress = 1000;
} // namespace

// The error column decides which outcome a row expects: -1 is a job with the given target,
// BadAddress is the box about the address, and another number is the message the box must show. A
// row with error -1 and an empty target therefore still expects a job.
void TestPc2psFrame::target_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("clearList");
    QTest::addColumn<QStringList>("entries");  // replaces the disk list when not empty
    QTest::addColumn<int>("selected");
    QTest::addColumn<QByteArray>("target");    // empty: no job
    QTest::addColumn<int>("error");            // message number of the box, -1 none

    QTest::newRow("lan") << false << "192.168.0.10" << false << QStringList() << 0
                         << QByteArray("192.168.0.10") << -1;
    QTest::newRow("lan with blanks, trimmed")
        << false << " 192.168.0.10 " << false << QStringList() << 0 << QByteArray("192.168.0.10")
        << -1;
    QTest::newRow("lan host name") << false << "ps2.lan" << false << QStringList() << 0
                                   << QByteArray("ps2.lan") << -1;
    QTest::newRow("lan, quotes add arguments")
        << false << "192.168.0.10 \"x\" /tmp/y.iso" << false << QStringList() << 0 << QByteArray()
        << BadAddress;
    QTest::newRow("lan, empty") << false << "" << false << QStringList() << 0 << QByteArray()
                                << BadAddress;
    QTest::newRow("local disk") << true << "" << false << QStringList() << 0 << QByteArray("hdd1:")
                                << -1;
    // The disk stays listed and only the selection is removed, which must give a different message
    // from the next row, where the list itself is emptied.
    QTest::newRow("local, nothing selected") << true << "" << false << QStringList() << -1
                                             << QByteArray() << int(SELECTLOCALDEVICE);
    QTest::newRow("local, no disk listed") << true << "" << true << QStringList() << -1
                                           << QByteArray() << int(NOLOCALDEVICE);
    QTest::newRow("local entry without a colon")
        << true << "" << false << QStringList{"hdd1 no colon"} << 0 << QByteArray("") << -1;
}

// Order matters in the setup. The local switch reads the disks again, so it is pressed before the
// row's own entries replace the list.
void TestPc2psFrame::target()
{
    QFETCH(bool, local);
    QFETCH(QString, ip);
    QFETCH(bool, clearList);
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(QByteArray, target);
    QFETCH(int, error);

    TPcProgram program;
    program.MakeWorld();
    program.Show();
    if (local)
        program.pc->pb_switch_local->click();
    program.pc->df_ps2ip->setText(ip);
    if (clearList || !entries.isEmpty()) {
        program.pc->cmb_ps2device->clear();
        program.pc->cmb_ps2device->addItems(entries);
    }
    // Set after the entries are added, because a combo box that was empty selects its first item
    // by itself when items arrive; a selection of -1 made earlier would be lost.
    program.pc->cmb_ps2device->setCurrentIndex(selected);
    TfPC2PS &pc = *program.pc;
    // Picking the drive also fills in the name and the startup ID. Neither is typed in this test,
    // yet DRIVE DEMO and SLES_530.04 appear in the command checked at the end.
    TPcProgram::Pick(pc.cmd_opticaldevice, 0);
    pc.pb_cdaddjob->click();

    if (error == BadAddress) {
        QCOMPARE(program.Status().JobCount, 0);
        QCOMPARE(program.dialogs.Records().size(), 1);
        QCOMPARE(program.dialogs.Records()[0].kind, Dialogs::Kind::Error);
        // The box names the field by its label.
        QVERIFY(program.dialogs.Records()[0].text.contains(QLatin1String("PS2 IP Address")));
        return;
    }
    if (error >= 0) {
        QCOMPARE(program.Status().JobCount, 0);
        QCOMPARE(BoxTexts(program.dialogs), QStringList{program.Text(error)});
        QCOMPARE(program.dialogs.Records()[0].kind, Dialogs::Kind::Error);
        return;
    }
    QVERIFY(program.dialogs.Records().isEmpty());
    QCOMPARE(program.Status().JobCount, 1);
    // Queued jobs are counted from 1, so the first one is Jobs[1].
    QCOMPARE(program.Status().Jobs[1].Target, target);
    QCOMPARE(program.Status().Jobs[1].Lan, !local);
    QCOMPARE(program.Status().Target, target);
    QCOMPARE(program.Status().Jobs[1].ExecuteString,
             "inject_dvd " + target + " \"DRIVE DEMO\" cd0: SLES_530.04 ");
}

void TestPc2psFrame::badAddressStartsNothing_data()
{
    QTest::addColumn<bool>("iso");
    QTest::newRow("disc") << false;
    QTest::newRow("image") << true;
}

// The same bad address is tried with the immediate start button of each tab, while target() tries
// it with the add button.
void TestPc2psFrame::badAddressStartsNothing()
{
    QFETCH(bool, iso);
    TPcProgram program;
    program.MakeWorld();
    const QString image = program.Image(QStringLiteral("a.iso"), QStringLiteral("SLES_1"),
                                        QStringLiteral("A"));
    program.Show();
    TfPC2PS &pc = *program.pc;
    pc.df_ps2ip->setText(QStringLiteral("192.168.0.10 \"x\" /tmp/y.iso"));
    if (iso) {
        pc.pb_iso->click();
        pc.df_isofile->SetText(image);
        // Cleared just before the press, so the single box counted below can only come from the
        // press.
        program.dialogs.Clear();
        pc.pb_isogo->click();
    } else {
        TPcProgram::Pick(pc.cmd_opticaldevice, 0);
        program.dialogs.Clear();
        pc.pb_cdgo->click();
    }
    QCOMPARE(program.dialogs.Records().size(), 1);
    QVERIFY(program.Status().ImmediateJob.isEmpty());
    // A start that is accepted hides the window; after a refusal it has to stay open so that the
    // address can be corrected.
    QVERIFY(pc.isVisible());
    QCOMPARE(program.Status().JobCount, 0);
}

void TestPc2psFrame::startButtonsWaitWhileJobsArePending()
{
    TPcProgram program;
    program.Show();
    QVERIFY(program.pc->pb_cdgo->isEnabled());
    QVERIFY(program.pc->pb_isogo->isEnabled());
    program.pc->close();

    // The count is written directly, without adding a job. The window looks at it when it is
    // shown, which is why each change of the count lies between a close and a Show.
    program.Status().JobCount = 1;
    program.Show();
    QVERIFY(!program.pc->pb_cdgo->isEnabled());
    QVERIFY(!program.pc->pb_isogo->isEnabled());
    // Only the two immediate install buttons wait. Adding to the queue and starting a
    // disc-to-image copy stay possible while a job is pending.
    QVERIFY(program.pc->pb_cdaddjob->isEnabled());
    QVERIFY(program.pc->pb_isoaddjob->isEnabled());
    QVERIFY(program.pc->pb_start_cdiso->isEnabled());
    program.pc->close();

    program.Status().JobCount = 0;
    program.Show();
    QVERIFY(program.pc->pb_cdgo->isEnabled());
    QVERIFY(program.pc->pb_isogo->isEnabled());
}

void TestPc2psFrame::ipAddressComesFromTheSettings()
{
    TPcProgram program;
    QCOMPARE(program.pc->df_ps2ip->text(), QStringLiteral("192.168.0.10"));
    QFile settings(program.folder.Path(QStringLiteral("garvo_gui.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[COMMON]\nIP=10.0.0.7\n");
    // Closing writes out what QFile still holds in its buffer, so the second window reads the
    // complete settings.
    settings.close();
    // The address is taken from the settings when a window is built, so a second window is
    // constructed on the same main window instead of showing the first one again.
    TfPC2PS second(&program.windows->main);
    QCOMPARE(second.df_ps2ip->text(), QStringLiteral("10.0.0.7"));
}

// The design row keeps the captions the window was built with. The other rows come from the bundle
// folder, one for each TESK file, so a language added there is tested without a change here.
void TestPc2psFrame::captionsFitTheirButtons_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("design") << QString();
    const QDir bundle(TestEnv::BundleDir());
    for (const QString &name : bundle.entryList({QStringLiteral("*.TESK")}, QDir::Files))
        QTest::newRow(qPrintable(name)) << name;
}

void TestPc2psFrame::captionsFitTheirButtons()
{
    QFETCH(QString, language);
    TPcProgram program;
    if (!language.isEmpty()) {
        program.windows->language.holder.LanguageFile = program.folder.Path(language);
        program.pc->ChangeLang();
    }
    // The search goes down through all child widgets, so buttons on tabs that are not in front are
    // measured too.
    const QList<TFlatButton *> buttons = program.pc->findChildren<TFlatButton *>();
    // Guards the loop: with an empty list it would pass without checking a single button. The
    // number has to change whenever a flat button is added to the window or removed.
    QCOMPARE(buttons.size(), 10);
    for (TFlatButton *button : buttons) {
        // Names the button and its caption in a failure, as the loop alone would not tell which
        // one did not fit.
        const QString name = button->objectName() + QStringLiteral(": ") + button->text();
        QVERIFY2(!button->text().isEmpty(), qPrintable(name));
        QVERIFY2(button->rect().contains(button->PictureRect()), qPrintable(name));
        QVERIFY2(button->rect().contains(button->CaptionRect()), qPrintable(name));
        // The picture and the caption may touch but not share a pixel. Together with the two
        // checks above, this catches a translation that is too long for its button.
        QVERIFY2(!button->CaptionRect().intersects(button->PictureRect()), qPrintable(name));
    }
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestPc2psFrame)
#include "test_pc2ps_frame.moc"
