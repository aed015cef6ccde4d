// The PS2 window's image list: reading it from the stand-in tool with sizes, marks and
// disk totals, the column captions, an empty disk, a failed reading, the choice of the
// console disk over LAN or as a local disk, and a run that lets messages through.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>

#include "tests/support/ps2kit.h"
#include "tests/support/testenv.h"

using Ps2Kit::ConsoleIp;
using Ps2Kit::ErrorHeading;
using Ps2Kit::TWorld;

class TestPs2List : public QObject {
    Q_OBJECT

private slots:
    void listShowsEveryImageSortedByName();
    // Qt Test does not run a slot ending in _data as a test of its own; it calls it to fill the
    // table of rows for the slot of the same name without the ending.
    void columnCaptions_data();
    void columnCaptions();
    void emptyDiskWarnsAndShowsTotals();
    void failedReadingClearsTheList_data();
    void failedReadingClearsTheList();
    void changingTheDiskClearsTheList_data();
    void changingTheDiskClearsTheList();
    void spaceShowsBesideTheListAndInTheInfoBox();
    void localWithoutDisksSwitchesBackToLan();
    void localDisksAreListedAndPickedByKind();
    void localTargetErrors_data();
    void localTargetErrors();
    void moreImagesThanOneTable();
    void lanAddressErrors_data();
    void lanAddressErrors();
    void entryWithoutColonRunsAnEmptyTarget();
    void selectionEnablesTheActions();
    void shippedEnglishSpellsTheDesignRight_data();
    void shippedEnglishSpellsTheDesignRight();
    void runKeepsTheWindowOpenAndRefusesASecondRun();
};

namespace {

// The size column as the list shows it: kilobytes to GB with three decimals.
QString SizeText(const QByteArray &listingLine)
{
    // The size stands in nine characters from offset 4 of the listing line, and its last two
    // characters are the unit. A field of "1048576KB" becomes 1048576, then 1.0 after dividing
    // twice by 1024, and is returned as "   1.000", padded on the left to eight characters.
    const QByteArray kb = listingLine.mid(4, 9).trimmed();
    const double gb = kb.left(kb.size() - 2).toDouble() / 1024 / 1024;
    // The locale is fixed here, so the expected text does not follow the machine's settings;
    // main() brings the window to the same separators.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(gb, 'f', 3)
        .rightJustified(8, QLatin1Char(' '));
}

} // namespace

// Compares the finished rows with the tool's own listing, then the disk totals, and last the
// progress recorded while the tool ran.
void TestPs2List::listShowsEveryImageSortedByName()
{
    TWorld world;
    // 2,048,000 MB are 2,000 GB: the totals carry a group separator.
    QVERIFY(world.Tool({"sim_console", "192.168.0.10", "2048000"}));
    // The marks "+1+3" must turn up as an X under M1 and M3, and the last argument makes the image
    // a DVD. Alpha is injected without either, so its row shows the plain case.
    QVERIFY(world.Inject(ConsoleIp, "Beta Game", "SLUS_200.62", "+1+3", true));
    QVERIFY(world.Inject(ConsoleIp, "Alpha Game", "SLES_123.45"));
    TfPS2PC &window = world.Open();
    // The watch must exist before the click: the reading is over when click() returns, and the
    // hourglass and the balloon are gone by then.
    Ps2Kit::TOutputWatch watch(window, *world.windows.main.tray);

    window.pb_readtoc->click();

    QVERIFY(world.TakeBoxes().isEmpty());
    // The tool lists Beta first; the list orders by name.
    QCOMPARE(world.Rows(), QStringList({"Alpha Game", "Beta Game"}));
    // The tool is asked directly, so the expected size is whatever it reports for the image and
    // not a number written down here.
    const QList<QByteArray> listing = OutputLines(
        JobKit::Tool(world.folder, {QStringLiteral("tesk_toc"), QStringLiteral("192.168.0.10")}));
    // A failed QCOMPARE leaves the test, so listing[1], the line for Beta, is read only from a
    // listing of the expected length.
    QCOMPARE(listing.size(), 4);
    QCOMPARE(world.RowTexts("Beta Game"),
             QStringList({"Beta Game", "SLUS_200.62", "DVD", SizeText(listing[1]), "X", "", "X",
                          "", "", "", "", ""}));
    const QStringList alpha = world.RowTexts("Alpha Game");
    // The type is three characters wide: "CD " keeps its trailing blank, and comparing with "CD"
    // would fail.
    QCOMPARE(alpha.mid(1, 2), QStringList({"SLES_123.45", "CD "}));
    // Twelve columns less the first four leave the eight mark columns, all blank for an image
    // without marks.
    QCOMPARE(alpha.mid(4), QStringList(8, QString()));

    // The totals of the disk, and the hint that shows them.
    QCOMPARE(window.HddTotal, 2000.0);
    // The hint rounds the used space away, so this is the check that shows it was counted at all.
    QVERIFY(window.HddUsed > 0);
    // Used and free are floating-point values, so their sum is compared with a relative tolerance
    // and not bit for bit.
    QVERIFY(qFuzzyCompare(window.HddUsed + window.HddFree, 2000.0));
    QVERIFY(window.pb_hdd_info->isEnabled());
    const QStringList hint = window.pb_hdd_info->toolTip().split(QLatin1Char('\n'));
    QCOMPARE(hint.size(), 3);
    // Two small images take one MiB each of the 2,048,000.
    QCOMPARE(hint, QStringList({"Total: 2,000.00 GB", "Used: 0.00 GB", "Free: 2,000.00 GB"}));

    // While the tool ran: the hourglass and the notice; afterwards neither.
    QVERIFY(!watch.Progress.isEmpty());
    QVERIFY(watch.Progress.first().Hourglass);
    QCOMPARE(watch.Progress.first().BalloonTitle, world.English("GARVOACTIV"));
    QCOMPARE(watch.Progress.first().BalloonText, world.English("READINGTOC"));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!world.windows.main.tray->BalloonShowing());
    QVERIFY(window.pb_printlist->isEnabled());
}

// Each row pairs a language text with the twelve captions it must give. The keys of TOCLIST are
// column numbers counted from 0, and a column without a key keeps its built-in caption.
void TestPs2List::columnCaptions_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QStringList>("captions");

    const QStringList builtIn = {"Application", "Startup", "Type", "Size (GB)", "M1", "M2",
                                 "M3", "M4", "M5", "M6", "M7", "M8"};
    QTest::newRow("no TOCLIST section") << QByteArray("[BUTTONS]\npb_readtoc=Lesen\n") << builtIn;
    QStringList last = builtIn;
    // Key 11 is the twelfth and last column, which is M8 by default. The row would catch a loop
    // over the keys that stops one short.
    last[11] = QStringLiteral("Mode eight");
    QTest::newRow("key 11 only") << QByteArray("[TOCLIST]\n11=Mode eight\n") << last;
    QStringList two = builtIn;
    two[0] = QStringLiteral("Spiel");
    // A key that is present but empty gives an empty caption; it does not fall back to "Size (GB)"
    // as a missing key would.
    two[3] = QString();
    QTest::newRow("a caption and an empty one")
        << QByteArray("[TOCLIST]\n0=Spiel\n3=\n") << two;
}

void TestPs2List::columnCaptions()
{
    QFETCH(QByteArray, language);
    QFETCH(QStringList, captions);

    TWorld world(language);
    TfPS2PC &window = world.Open();
    // The count is checked first, because headerData() for a column that does not exist gives an
    // empty value and not an error.
    QCOMPARE(window.lv_toc->model()->columnCount(), 12);
    for (int column = 0; column < 12; ++column)
        QCOMPARE(window.lv_toc->model()->headerData(column, Qt::Horizontal).toString(),
                 captions[column]);
    QCOMPARE(window.lv_toc->header()->sectionSize(0), 200);
    QCOMPARE(window.lv_toc->header()->sectionSize(3), 80);
}

// An empty disk is a successful reading with a warning: there are no rows, but the totals are
// filled in and their button is on. 10240 MB divided by 1024 is exactly 10.0, so plain comparisons
// will do.
void TestPs2List::emptyDiskWarnsAndShowsTotals()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10", "10240"}));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();

    QCOMPARE(world.dialogs.Records().size(), 1);
    QCOMPARE(world.dialogs.Records().first().kind, Dialogs::Kind::Warning);
    QCOMPARE(world.dialogs.Records().first().text, world.English("TOCEMTPY"));
    QCOMPARE(world.RowCount(), 0);
    QCOMPARE(window.HddTotal, 10.0);
    QCOMPARE(window.HddFree, 10.0);
    QVERIFY(window.pb_hdd_info->isEnabled());
}

// The three rows fail in different ways: a known console that is off, a well-formed address where
// no console is, and text that is no address. The tool words each one differently, and that
// wording must reach the user.
void TestPs2List::failedReadingClearsTheList_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("powerOff");
    QTest::addColumn<QString>("toolMessage");

    QTest::newRow("console switched off") << "192.168.0.10" << true << "Server reported error.";
    QTest::newRow("no console there") << "192.168.0.99" << false
                                       << "192.168.0.99: no such console";
    QTest::newRow("not an address") << "console" << false << "Bad device name format.";
}

// One box per failure: the window's sentence, then the tool's message; and the list of
// the disk read before is gone, so it cannot pass for the contents of this one.
void TestPs2List::failedReadingClearsTheList()
{
    QFETCH(QString, address);
    QFETCH(bool, powerOff);
    QFETCH(QString, toolMessage);

    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10", "20480"}));
    QVERIFY(world.Inject(ConsoleIp, "Kept Game", "SLES_111.11"));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    QCOMPARE(world.Rows(), QStringList({"Kept Game"}));
    QVERIFY(!window.l_hddspace->text().isEmpty());

    // The console goes off only after a good reading, so there is a list that can be cleared.
    if (powerOff)
        QVERIFY(world.Tool({"poweroff", "192.168.0.10"}));
    // In the switched-off row the address stays the same, so there the failed reading itself has
    // to clear the list. In the other two rows the changed address already does so.
    window.df_ps2ip->setText(address);
    world.TakeBoxes();
    window.pb_readtoc->click();

    // The two carriage returns separate the window's own sentence from the tool's message; both
    // parts are compared in full.
    QCOMPARE(world.TakeBoxes(),
             QStringList({world.English("ERRORTOC") + QStringLiteral("\r\r") + toolMessage}));
    QCOMPARE(world.dialogs.Records().size(), 0);
    QCOMPARE(world.Rows(), QStringList());
    QVERIFY(!window.pb_hdd_info->isEnabled());
    QCOMPARE(window.pb_hdd_info->toolTip(), QString());
    QCOMPARE(window.l_hddspace->text(), QString());
    QCOMPARE(window.HddTotal, 0.0);
    QCOMPARE(world.windows.status.ImmediateJob, QByteArray());
    QVERIFY(window.isVisible());
}

// The list belongs to the target it was read from, so a change of target clears it. The row with
// the blank is the exception: a trailing blank still names the same console.
void TestPs2List::changingTheDiskClearsTheList_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("address typed") << "address" << true;
    QTest::newRow("blank typed after the address") << "blank" << false;
    QTest::newRow("switched to Local") << "local" << true;
    QTest::newRow("other local disk") << "disk" << true;
    QTest::newRow("back to LAN") << "lan" << true;
}

void TestPs2List::changingTheDiskClearsTheList()
{
    QFETCH(QString, change);
    QFETCH(bool, cleared);

    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10", "20480"}));
    // Two local disks are needed so that the choice can move from one to the other. hdd1: comes
    // first and holds the image, so index 0 gives one row to start with.
    QVERIFY(world.Tool({"sim_disk", "hdd1:", "ps2", "8000"}));
    QVERIFY(world.Tool({"sim_disk", "hdd2:", "ps2", "8000"}));
    QVERIFY(world.Inject(ConsoleIp, "Lan Game", "SLES_111.11"));
    QVERIFY(world.Inject("hdd1:", "Disk Game", "SLES_111.12"));
    TfPS2PC &window = world.Open();
    // These two rows start from a local disk; the others start from the console over LAN.
    if (change == QLatin1String("disk") || change == QLatin1String("lan")) {
        window.pb_switch_local->click();
        window.cmb_ps2device->setCurrentIndex(0);
    }
    window.pb_readtoc->click();
    // Without a row and an enabled button at this point, the checks for a cleared list below would
    // pass without proving anything.
    QCOMPARE(world.Rows().size(), 1);
    QVERIFY(window.pb_hdd_info->isEnabled());

    if (change == QLatin1String("address") || change == QLatin1String("blank")) {
        QTest::keyClick(window.df_ps2ip, Qt::Key_End);
        QTest::keyClicks(window.df_ps2ip, change == QLatin1String("blank") ? QStringLiteral(" ")
                                                                           : QStringLiteral("1"));
    } else if (change == QLatin1String("local")) {
        window.pb_switch_local->click();
    } else if (change == QLatin1String("disk")) {
        // setCurrentIndex() called from code does not emit activated(), so the clearing has to
        // follow the change of the index itself.
        window.cmb_ps2device->setCurrentIndex(1);
    } else {
        window.pb_switch_lan->click();
    }

    if (!cleared) {
        QCOMPARE(world.Rows().size(), 1);
        QVERIFY(window.pb_hdd_info->isEnabled());
        return;
    }
    QCOMPARE(world.Rows(), QStringList());
    QVERIFY(!window.pb_hdd_info->isEnabled());
    QCOMPARE(window.l_hddspace->text(), QString());
}

// The same totals are shown in two forms: the line beside the list counts images and gives the
// free space with one decimal, while the box gives total and free with two.
void TestPs2List::spaceShowsBesideTheListAndInTheInfoBox()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10", "10240"}));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    world.TakeBoxes();  // the empty disk's warning
    const QString space = QStringLiteral("10.00 GB total, 10.00 GB free");
    QCOMPARE(window.l_hddspace->text(), QStringLiteral("0 images, 0 MB used, 10.0 GB free"));
    QVERIFY(window.l_hddspace->isVisible());

    window.pb_hdd_info->click();
    QCOMPARE(world.dialogs.Records().size(), 1);
    QCOMPARE(world.dialogs.Records().first().kind, Dialogs::Kind::Information);
    QCOMPARE(world.dialogs.Records().first().text, space);
}

// With no disk simulated the switch to Local cannot hold. The warning alone is not enough: mode,
// both switch buttons and the fields that depend on the mode must all be back in their LAN state.
void TestPs2List::localWithoutDisksSwitchesBackToLan()
{
    TWorld world;
    TfPS2PC &window = world.Open();
    window.pb_switch_local->click();

    QCOMPARE(world.dialogs.Records().size(), 1);
    QCOMPARE(world.dialogs.Records().first().kind, Dialogs::Kind::Warning);
    QCOMPARE(world.dialogs.Records().first().text, world.English("SWITCHTOLAN"));
    QVERIFY(window.LanMode());
    QVERIFY(window.pb_switch_lan->isChecked());
    QVERIFY(!window.pb_switch_local->isChecked());
    QVERIFY(window.df_ps2ip->isEnabled());
    QVERIFY(window.pb_shutdown->isEnabled());
    QVERIFY(!window.cmb_ps2device->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

// Checks which controls belong to which mode: the address field and the shutdown button work over
// LAN, the device box works in Local.
void TestPs2List::localDisksAreListedAndPickedByKind()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_disk", "hdd0:", "pc", "250000"}));
    QVERIFY(world.Tool({"sim_disk", "hdd1:", "ps2", "8000"}));
    QVERIFY(world.Inject("hdd1:", "Local Game", "SLPM_650.01"));
    TfPS2PC &window = world.Open();
    window.pb_switch_local->click();

    QVERIFY(world.dialogs.Records().isEmpty());
    QVERIFY(!window.LanMode());
    QVERIFY(!window.df_ps2ip->isEnabled());
    QVERIFY(!window.pb_shutdown->isEnabled());
    QVERIFY(window.cmb_ps2device->isEnabled());
    QCOMPARE(window.cmb_ps2device->count(), 2);
    // For the PC disk only the start and the end of the entry are pinned down; the console disk's
    // entry below is compared whole, including its two blanks after the colon.
    QVERIFY(window.cmb_ps2device->itemText(0).startsWith(QLatin1String("hdd0:")));
    QVERIFY(window.cmb_ps2device->itemText(0).endsWith(QLatin1String(" [PC]")));
    QCOMPARE(window.cmb_ps2device->itemText(1), QStringLiteral("hdd1:  [8000MB] [PS2]"));
    // The first entry is chosen, which reads nothing by itself.
    QCOMPARE(window.cmb_ps2device->currentIndex(), 0);
    QCOMPARE(world.RowCount(), 0);

    // Picking the PC disk reads nothing; picking the console disk reads its list.
    window.cmb_ps2device->setCurrentIndex(0);
    // activated() is the signal Qt sends for a choice made by the user and not for
    // setCurrentIndex(), so the test emits it itself.
    emit window.cmb_ps2device->activated(0);
    QCOMPARE(world.RowCount(), 0);
    QVERIFY(world.dialogs.Records().isEmpty());
    window.cmb_ps2device->setCurrentIndex(1);
    emit window.cmb_ps2device->activated(1);
    QCOMPARE(world.Rows(), QStringList({"Local Game"}));

    // Back to LAN: the device list keeps its entries.
    window.pb_switch_lan->click();
    QVERIFY(window.LanMode());
    QVERIFY(window.pb_shutdown->isEnabled());
    QCOMPARE(window.cmb_ps2device->count(), 2);
}

// Four actions, each with an emptied device box and with one that has an entry but no choice, make
// eight rows. The two states have different messages.
void TestPs2List::localTargetErrors_data()
{
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("message");

    for (const char *action : {"pb_readtoc", "pb_delete", "pb_format", "pb_isogo"}) {
        QTest::addRow("%s, no device", action) << true << action << QByteArray("NOLOCALDEVICE");
        QTest::addRow("%s, none selected", action)
            << false << action << QByteArray("SELECTLOCALDEVICE");
    }
}

void TestPs2List::localTargetErrors()
{
    QFETCH(bool, emptyList);
    QFETCH(QString, action);
    QFETCH(QByteArray, message);

    TWorld world;
    QVERIFY(world.Tool({"sim_disk", "hdd1:", "ps2", "8000"}));
    QVERIFY(world.Inject("hdd1:", "Local Game", "SLPM_650.01"));
    TfPS2PC &window = world.Open();
    window.pb_switch_local->click();
    QCOMPARE(window.cmb_ps2device->count(), 1);
    // The list the user reads first, so that the copy and delete buttons have a row.
    window.pb_readtoc->click();
    // The row is selected while the device is still chosen; after the step below there is no
    // target to read from.
    world.Select({"Local Game"});
    // clear() removes the entry, whereas index -1 leaves it in the box with nothing chosen. That
    // difference decides between NOLOCALDEVICE and SELECTLOCALDEVICE.
    if (emptyList)
        window.cmb_ps2device->clear();
    else
        window.cmb_ps2device->setCurrentIndex(-1);

    const QStringList boxes = world.PressAnyway(action);
    QCOMPARE(boxes, QStringList({world.English(message.constData())}));
    // Nothing ran: the image is still there, no job was formed, the window is open.
    QCOMPARE(world.RawNames("hdd1:"), QList<QByteArray>({"Local Game"}));
    QCOMPARE(world.windows.status.ImmediateJob, QByteArray());
    QVERIFY(window.isVisible());
}

// A reading uses a table of 201 records; a disk with more images shows every one of them.
void TestPs2List::moreImagesThanOneTable()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    // Four more than the 201 records of one table, so a second portion is needed to get them all.
    const int images = 205;
    // Injected from 204 down to 000, so the ascending list must come from sorting. The padding to
    // three digits makes the order of the names equal to that of the numbers: "GAME 009" stands
    // before "GAME 010".
    for (int i = images - 1; i >= 0; --i)
        QVERIFY(world.Inject(ConsoleIp, "GAME " + QByteArray::number(i).rightJustified(3, '0'),
                             "SLES_501.23"));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();

    QVERIFY(world.TakeBoxes().isEmpty());
    QCOMPARE(world.RowCount(), images);
    // Each row is compared, not just the count, so an image lost or doubled where one table ends
    // and the next begins would show.
    for (int i = 0; i < images; ++i)
        QCOMPARE(world.Cell(i, 0),
                 QStringLiteral("GAME %1").arg(i, 3, 10, QLatin1Char('0')));
    QVERIFY(window.pb_hdd_info->isEnabled());
    QVERIFY(window.pb_printlist->isEnabled());
}

// Six actions with three addresses each make eighteen rows. The longer texts begin with the right
// console's address, so checking only the start of the field would let them through.
void TestPs2List::lanAddressErrors_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("address");

    for (const char *action :
         {"pb_readtoc", "pb_delete", "pb_format", "pb_isogo", "pb_isoaddjob", "pb_shutdown"}) {
        QTest::addRow("%s, empty", action) << action << QString();
        QTest::addRow("%s, extra argument", action) << action << QStringLiteral("192.168.0.10 x");
        QTest::addRow("%s, quoted", action)
            << action << QStringLiteral("192.168.0.10 \"x\" /tmp/y.iso");
    }
}

// An address that is none stops every action before the tool is asked anything.
void TestPs2List::lanAddressErrors()
{
    QFETCH(QString, action);
    QFETCH(QString, address);

    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "Lan Game", "SLES_100.01"));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    world.Select({"Lan Game"});
    // The delete button works on its own page. Changing the page also changes how rows are
    // selected, so the selection is made again afterwards.
    if (action == QLatin1String("pb_delete"))
        window.pb_switch_delete->click();
    world.Select({"Lan Game"});
    window.df_ps2ip->setText(address);

    const QStringList boxes = world.PressAnyway(action);
    QCOMPARE(boxes.size(), 1);
    // Only the name of the field is looked for, since the rest of the sentence is not the point
    // here.
    QVERIFY2(boxes[0].contains(QLatin1String("PS2 IP Address")), qPrintable(boxes[0]));
    QCOMPARE(world.RawNames(ConsoleIp), QList<QByteArray>({"Lan Game"}));
    QCOMPARE(world.windows.status.ImmediateJob, QByteArray());
    // ImmediateJob covers the actions that start at once, JobCount the one that adds to the job
    // list; neither may have been touched.
    QCOMPARE(world.windows.status.JobCount, 0);
    QVERIFY(window.isVisible());
    // The other address emptied the list; nothing read it since.
    QCOMPARE(world.RowCount(), 0);
    QVERIFY(!window.pb_hdd_info->isEnabled());
}

void TestPs2List::entryWithoutColonRunsAnEmptyTarget()
{
    TWorld world;
    // Without a simulated disk the switch to Local would fall back to LAN, and the entry made by
    // hand would never be used.
    QVERIFY(world.Tool({"sim_disk", "hdd1:", "ps2", "8000"}));
    TfPS2PC &window = world.Open();
    window.pb_switch_local->click();
    window.cmb_ps2device->clear();
    window.cmb_ps2device->addItem(QStringLiteral("a disk without colon"));
    window.cmb_ps2device->setCurrentIndex(0);
    window.pb_readtoc->click();
    // "tesk_toc" with nothing after it: the tool refuses, the reading fails.
    const QStringList boxes = world.TakeBoxes();
    QCOMPARE(boxes.size(), 1);
    // The tool's own message follows the separator and is left open; what counts is that the
    // failure is reported as a failed reading.
    QVERIFY(boxes[0].startsWith(world.English("ERRORTOC") + QStringLiteral("\r\r")));
}

// Walks through the pages and checks two things together: what a selection turns on, and how many
// rows may be selected. The copy page takes one image; the delete and PS2 pages take several.
void TestPs2List::selectionEnablesTheActions()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "One", "SLES_100.01"));
    QVERIFY(world.Inject(ConsoleIp, "Two", "SLES_100.02"));
    TfPS2PC &window = world.Open();
    // At first only the pages' Start buttons are on, as no job is pending.
    QVERIFY(window.pb_isogo->isEnabled());
    QVERIFY(!window.pb_isoaddjob->isEnabled());
    QVERIFY(!window.pb_delete->isEnabled());
    QCOMPARE(window.Pages->currentWidget(), window.TAB_ISO);
    window.pb_readtoc->click();

    world.Select({"One"});
    QVERIFY(window.pb_isoaddjob->isEnabled());
    QVERIFY(window.pb_isogo->isEnabled());
    QCOMPARE(window.lv_toc->selectionMode(), QAbstractItemView::SingleSelection);

    window.pb_switch_delete->click();
    QCOMPARE(window.Pages->currentWidget(), window.TAB_DELETE);
    QCOMPARE(window.lv_toc->selectionMode(), QAbstractItemView::ExtendedSelection);
    world.Select({"Two"});
    QCOMPARE(window.L_DelImage->text(), QStringLiteral("Two"));
    QVERIFY(window.pb_delete->isEnabled());
    world.SetSelected(world.Row("One"), true);
    // The label has room for one name, and here it shows One after Two was selected before it.
    QCOMPARE(window.L_DelImage->text(), QStringLiteral("One"));
    // The rows are released one after the other; the placeholder text and the disabled button
    // belong to the state with nothing selected.
    world.SetSelected(world.Row("One"), false);
    world.SetSelected(world.Row("Two"), false);
    QCOMPARE(window.L_DelImage->text(), QStringLiteral("## No Image selected ##"));
    QVERIFY(!window.pb_delete->isEnabled());

    window.pb_switch_ps2->click();
    QCOMPARE(window.Pages->currentWidget(), window.TAB_PS2);
    QCOMPARE(window.lv_toc->selectionMode(), QAbstractItemView::ExtendedSelection);
    world.Select({"One", "Two"});
    QVERIFY(window.pb_ps2ps2job->isEnabled());
    QVERIFY(window.pb_ps2ps2go->isEnabled());

    // A pending job keeps both Start buttons off, whatever is selected.
    world.windows.status.JobCount = 1;
    // The counter was written directly, which tells the window nothing. Hiding and showing makes
    // it look at the pending jobs again.
    window.hide();
    window.show();
    QVERIFY(!window.pb_isogo->isEnabled());
    QVERIFY(!window.pb_ps2ps2go->isEnabled());
    // A selection may turn on the button that adds a job, but it must not bring Start back while a
    // job is pending.
    world.Select({"One"});
    QVERIFY(window.pb_ps2ps2job->isEnabled());
    QVERIFY(!window.pb_ps2ps2go->isEnabled());
    window.pb_switch_iso->click();
    world.Select({"Two"});
    QVERIFY(window.pb_isoaddjob->isEnabled());
    QVERIFY(!window.pb_isogo->isEnabled());
    world.windows.status.JobCount = 0;
}

// The language files say the design's words their own way; without a language file the
// window keeps the design's spelling.
void TestPs2List::shippedEnglishSpellsTheDesignRight_data()
{
    QTest::addColumn<QString>("file");  // a shipped language file; empty for one of no keys
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("noImage");
    QTest::newRow("English") << "ENGLISH.TESK" << "PS2 IP Address:" << "## No Image selected ##";
    QTest::newRow("German") << "DEUTSCH.TESK" << "IP-Adresse der PS2:"
                            << "## Kein Image ausgewählt ##";
    // These texts are compared letter for letter with what the window shows when no language key
    // replaces them, so their spelling here has to stay as it is in the window.
    QTest::newRow("no language texts") << "" << "PS2 IP Adrdess:" << "## No Image seleced ##";
}

void TestPs2List::shippedEnglishSpellsTheDesignRight()
{
    QFETCH(QString, file);
    QFETCH(QString, address);
    QFETCH(QString, noImage);
    // A section without keys: each lookup fails, and the window is left with its own texts.
    QByteArray language("[COMMON]\n");
    if (!file.isEmpty()) {
        QFile shipped(QDir(TestEnv::BundleDir()).filePath(file));
        // If the file could not be opened, readAll() would give nothing and the test would fail
        // later with a misleading difference in the texts.
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        language = shipped.readAll();
    }
    TWorld world(language);
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "One", "SLES_100.01"));
    TfPS2PC &window = world.Open();
    QCOMPARE(window.l_ps2ip->text(), address);
    QCOMPARE(window.l_tps2ip->text(), address);
    window.pb_readtoc->click();
    window.pb_switch_delete->click();
    world.Select({"One"});
    // The image is selected and released again, so the label has changed to a name and back before
    // its text is checked.
    world.SetSelected(world.Row("One"), false);
    QCOMPARE(window.L_DelImage->text(), noImage);
}

// The tool's run lets window messages through, so the user can press buttons in the middle of it.
// The test does this from inside the run and then checks that nothing took effect.
void TestPs2List::runKeepsTheWindowOpenAndRefusesASecondRun()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "Stays", "SLES_100.01"));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    world.Select({"Stays"});
    window.pb_switch_delete->click();
    world.Select({"Stays"});

    Ps2Kit::TOutputWatch watch(window, *world.windows.main.tray);
    // Both flags start with the value that fails below, so the test cannot pass if the callback is
    // never called.
    bool busyInside = false;
    bool readTocInside = true;
    watch.DuringRun = [&] {
        busyInside = window.Busy();
        readTocInside = window.pb_readtoc->isEnabled();
        // The user closes the window, presses Delete and Local while the list is read.
        window.close();
        // An image is selected on the delete page, so this click would have something to delete if
        // the window obeyed it.
        window.pb_delete->click();
        window.pb_switch_local->click();
    };
    window.pb_readtoc->click();

    QVERIFY(busyInside);
    QVERIFY(!readTocInside);
    QVERIFY(window.pb_readtoc->isEnabled());
    QVERIFY(window.isVisible());
    // Still in LAN mode, with its button down: the click on Local was dropped, not put off until
    // the run was over.
    QVERIFY(window.LanMode());
    QVERIFY(window.pb_switch_lan->isChecked());
    QCOMPARE(world.Rows(), QStringList({"Stays"}));
    QCOMPARE(world.RawNames(ConsoleIp), QList<QByteArray>({"Stays"}));
    QVERIFY(world.dialogs.Records().isEmpty());
    // Once the run is over the window closes as usual.
    window.close();
    QVERIFY(!window.isVisible());
}

// Written out in place of QTEST_MAIN because the environment has to be set before the application
// object exists.
int main(int argc, char **argv)
{
    // The totals and sizes are written with the user's separators; these tests read
    // them in United States English.
    qputenv("LC_ALL", "en_US.UTF-8");
    // LC_ALL outranks LANG and the other LC_ variables. It is set first because Qt takes the
    // system locale from the environment, so a later change could go unnoticed.
    QApplication app(argc, argv);
    TestPs2List test;
    // qExec() returns a value other than zero when a test failed, and that becomes the exit code
    // of the program.
    return QTest::qExec(&test, argc, argv);
}

#include "test_ps2list.moc"
