// Deleting, formatting and powering off from the PS2 window, against the stand-in
// tool's simulated consoles: names with quotes really go, a tool that cannot start
// ends the loop, the format question decides, and power off is for the LAN only.
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QFile>

#include "tests/support/ps2kit.h"

using Ps2Kit::ConsoleIp;
using Ps2Kit::ErrorHeading;
using Ps2Kit::TWorld;

class TestPs2Delete : public QObject {
    Q_OBJECT

private slots:
    void deletesSelectedImagesAndReadsTheListAgain();
    void emptySelectionDeletesNothingButReadsAgain();
    void deletePageFollowsEveryReading();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void toolThatCannotStartEndsTheLoop();
    void formatAsksFirst_data();
    void formatAsksFirst();
    void powerOffOnlyOverLan();
};

void TestPs2Delete::deletesSelectedImagesAndReadsTheListAgain()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    // Quotes, backslashes before a quote and at the end, and a byte that is not UTF-8.
    const QList<QByteArray> names = {"Say \"Hi\"", "Back\\slash\\", "Kept", "Plain",
                                     "Bad\xff"};
    for (const QByteArray &name : names)
        QVERIFY(world.Inject(ConsoleIp, name, "SLES_100.01"));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    window.pb_switch_delete->click();
    world.Select({"Say \"Hi\"", "Back\\slash\\", "Plain", QString::fromLocal8Bit("Bad\xff")});
    const int balloons = world.windows.main.tray->LastBalloon().serial;

    world.dialogs.AnswerNext(Dialogs::Answer::Yes);
    window.pb_delete->click();

    // The question, and nothing after it.
    QCOMPARE(world.dialogs.Records().size(), 1);
    QCOMPARE(world.dialogs.Records().first().buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(world.RawNames(ConsoleIp), QList<QByteArray>({"Kept"}));
    QCOMPARE(world.Rows(), QStringList({"Kept"}));
    // Four delete notices and the one of the reading that follows.
    QCOMPARE(world.windows.main.tray->LastBalloon().serial, balloons + 5);
    QVERIFY(!world.windows.main.tray->BalloonShowing());
}

void TestPs2Delete::emptySelectionDeletesNothingButReadsAgain()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "One", "SLES_100.01"));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    window.pb_switch_delete->click();
    world.Select({"One"});
    world.Select({});
    // An image added behind the window's back shows after the press.
    QVERIFY(world.Inject(ConsoleIp, "Two", "SLES_100.02"));
    window.pb_delete->setEnabled(true);
    window.pb_delete->click();

    QCOMPARE(world.RawNames(ConsoleIp), QList<QByteArray>({"One", "Two"}));
    QCOMPARE(world.Rows(), QStringList({"One", "Two"}));
}

namespace {

const QString NoImage = QStringLiteral("## No Image seleced ##");

void ClickRow(TfPS2PC &window, const TWorld &world, const QString &name)
{
    const QModelIndex index = window.lv_toc->model()->index(world.Row(name), 0);
    QTest::mouseClick(window.lv_toc->viewport(), Qt::LeftButton, {},
                      window.lv_toc->visualRect(index).center());
}

} // namespace

// The page names no image and offers no delete once a reading has replaced the list,
// whether the reading followed a delete, the opening of the window or a press of Read
// TOC on another page.
void TestPs2Delete::deletePageFollowsEveryReading()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "Puzzle Demo", "SLES_100.01"));
    QVERIFY(world.Inject(ConsoleIp, "Stays", "SLES_100.02"));
    TfPS2PC &window = world.Open();
    QTest::mouseClick(window.pb_readtoc, Qt::LeftButton);
    QTest::mouseClick(window.pb_switch_delete, Qt::LeftButton);
    ClickRow(window, world, QStringLiteral("Puzzle Demo"));
    QCOMPARE(window.L_DelImage->text(), QStringLiteral("Puzzle Demo"));
    QVERIFY(window.pb_delete->isEnabled());

    world.dialogs.AnswerNext(Dialogs::Answer::Yes);
    QTest::mouseClick(window.pb_delete, Qt::LeftButton);
    QCOMPARE(world.Rows(), QStringList({"Stays"}));
    QCOMPARE(window.L_DelImage->text(), NoImage);
    QVERIFY(!window.pb_delete->isEnabled());

    // Opened again on the same console, the window reads the list again by itself.
    ClickRow(window, world, QStringLiteral("Stays"));
    QCOMPARE(window.L_DelImage->text(), QStringLiteral("Stays"));
    window.close();
    QVERIFY(world.Inject(ConsoleIp, "Added Since", "SLES_100.03"));
    window.show();
    QTRY_COMPARE(world.Rows(), QStringList({"Added Since", "Stays"}));
    QCOMPARE(window.L_DelImage->text(), NoImage);
    QVERIFY(!window.pb_delete->isEnabled());

    // Read on the copy page, the list is new on the Delete page too.
    ClickRow(window, world, QStringLiteral("Stays"));
    QCOMPARE(window.L_DelImage->text(), QStringLiteral("Stays"));
    QTest::mouseClick(window.pb_switch_iso, Qt::LeftButton);
    QTest::mouseClick(window.pb_readtoc, Qt::LeftButton);
    QTest::mouseClick(window.pb_switch_delete, Qt::LeftButton);
    QVERIFY(!window.lv_toc->selectionModel()->hasSelection());
    QCOMPARE(window.L_DelImage->text(), NoImage);
    QVERIFY(!window.pb_delete->isEnabled());
}

void TestPs2Delete::toolThatCannotStartEndsTheLoop()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "A", "SLES_100.01"));
    QVERIFY(world.Inject(ConsoleIp, "B", "SLES_100.02"));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    window.pb_switch_delete->click();
    world.Select({"A", "B"});
    const QString tool = world.folder.Path(TestEnv::ToolFileName());
    QVERIFY(QFile::rename(tool, tool + QStringLiteral(".away")));

    window.pb_delete->click();

    // A fails to start and ends the loop; the reading after it fails the same way. The
    // first failure's box has the window's sentence above the missing tool's message;
    // that message is said once, so the failed reading adds no box of its own.
    const QStringList boxes = world.TakeBoxes();
    QCOMPARE(boxes.size(), 2);
    const QString deleting = world.English("ERRORDELETE") + QStringLiteral("\rA\r\r");
    QVERIFY2(boxes[1].startsWith(deleting + QStringLiteral("The console tool ") + TestEnv::ToolFileName() +
                                 QStringLiteral(" was not found.")),
             qPrintable(boxes[1]));
    QVERIFY(QFile::rename(tool + QStringLiteral(".away"), tool));
    QCOMPARE(world.RawNames(ConsoleIp), QList<QByteArray>({"A", "B"}));
    // The reading failed too, so the list no longer claims to show the disk.
    QCOMPARE(world.Rows(), QStringList());
}

void TestPs2Delete::deleteAsksFirst_data()
{
    QTest::addColumn<int>("images");
    QTest::addColumn<bool>("yes");

    QTest::newRow("one, No") << 1 << false;
    QTest::newRow("three, Yes") << 3 << true;
    QTest::newRow("ten, No") << 10 << false;
    QTest::newRow("twelve, Yes") << 12 << true;
}

// Deleting cannot be undone: the question names what goes, No is its default, and No
// leaves the disk and the list as they were.
void TestPs2Delete::deleteAsksFirst()
{
    QFETCH(int, images);
    QFETCH(bool, yes);

    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10", "20480"}));
    QStringList names;
    for (int i = 1; i <= images; ++i) {
        names << QStringLiteral("Game %1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(world.Inject(ConsoleIp, names.last().toUtf8(), "SLES_100.01"));
    }
    QVERIFY(world.Inject(ConsoleIp, "Stays", "SLES_100.02"));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    window.pb_switch_delete->click();
    world.Select(names);
    world.dialogs.AnswerNext(yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);

    window.pb_delete->click();

    QVERIFY(!world.dialogs.Records().isEmpty());
    const Dialogs::Record question = world.dialogs.Records().first();
    QCOMPARE(question.buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(question.defaultAnswer, Dialogs::Answer::No);
    QStringList lines = {QStringLiteral("Delete %1 image(s) from the PS2 hard disk? This cannot "
                                        "be undone.").arg(images)};
    lines += names.mid(0, 10);
    if (images > 10)
        lines << QStringLiteral("and %1 more").arg(images - 10);
    QCOMPARE(question.text, lines.join(QLatin1Char('\r')));

    const QStringList left = yes ? QStringList({"Stays"}) : names + QStringList({"Stays"});
    QCOMPARE(world.Rows(), left);
    QList<QByteArray> raw;
    for (const QString &name : left)
        raw << name.toUtf8();
    QCOMPARE(world.RawNames(ConsoleIp), raw);
}

void TestPs2Delete::formatAsksFirst_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("yes");

    QTest::newRow("LAN, Yes") << false << true;
    QTest::newRow("LAN, No") << false << false;
    QTest::newRow("local, Yes") << true << true;
    QTest::newRow("local, No") << true << false;
}

void TestPs2Delete::formatAsksFirst()
{
    QFETCH(bool, local);
    QFETCH(bool, yes);

    TWorld world;
    const QByteArray target = local ? QByteArray("hdd1:") : ConsoleIp;
    QVERIFY(local ? world.Tool({"sim_disk", "hdd1:", "ps2", "8000"})
                  : world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(target, "Game", "SLES_100.01"));
    TfPS2PC &window = world.Open();
    if (local)
        window.pb_switch_local->click();
    window.pb_readtoc->click();
    window.pb_switch_delete->click();
    world.dialogs.AnswerNext(yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);

    window.pb_format->click();

    QVERIFY(!world.dialogs.Records().isEmpty());
    const Dialogs::Record question = world.dialogs.Records().first();
    QCOMPARE(question.kind, Dialogs::Kind::Warning);
    QCOMPARE(question.buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(question.defaultAnswer, Dialogs::Answer::No);
    QCOMPARE(question.text,
             world.English("QFORMATDEVICE") + QLatin1Char(' ') + QString::fromLatin1(target));
    if (yes) {
        QCOMPARE(world.RawNames(target), QList<QByteArray>());
        QCOMPARE(world.Rows(), QStringList());
        // The reading after the format finds the disk empty.
        QCOMPARE(world.dialogs.Records().size(), 2);
        QCOMPARE(world.dialogs.Records()[1].text, world.English("TOCEMTPY"));
    } else {
        QCOMPARE(world.dialogs.Records().size(), 1);
        QCOMPARE(world.RawNames(target), QList<QByteArray>({"Game"}));
        QCOMPARE(world.Rows(), QStringList({"Game"}));
    }
}

void TestPs2Delete::powerOffOnlyOverLan()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Tool({"sim_disk", "hdd1:", "ps2", "8000"}));
    TfPS2PC &window = world.Open();

    // Local: the button is off, and the handler itself sends nothing.
    window.pb_switch_local->click();
    QVERIFY(!window.pb_shutdown->isEnabled());
    window.pb_shutdownClick();
    QVERIFY(!window.isVisible());
    QCOMPARE(world.ToolStatus({"tesk_toc", "192.168.0.10"}), 0);

    // Over LAN it addresses the IP field, whatever the device list holds.
    window.show();
    window.pb_switch_lan->click();
    QVERIFY(window.pb_shutdown->isEnabled());
    window.pb_shutdown->click();
    QVERIFY(!window.isVisible());
    QVERIFY(world.dialogs.Records().isEmpty());
    QCOMPARE(world.ToolStatus({"tesk_toc", "192.168.0.10"}), 117);
    QCOMPARE(world.ToolStatus({"tesk_toc", "hdd1:"}), 0);
    // Only the console: the PC is never asked to power off.
    QCOMPARE(world.shutdown.Calls(), 0);
}

QTEST_MAIN(TestPs2Delete)
#include "test_ps2delete.moc"
