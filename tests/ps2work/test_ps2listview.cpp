// The PS2 window's image list as the user works it: a click on a column's header sorts
// by it, typing in the filter field narrows the list and Escape clears it; and the list
// of the disk that answered before is read again when the window opens.
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/ps2kit.h"

using Ps2Kit::ConsoleIp;
using Ps2Kit::TWorld;

namespace {

// Three images whose startup IDs, types and marks each order them differently.
void ThreeGames(TWorld &world)
{
    QVERIFY(world.Tool({"sim_console", "192.168.0.10", "20480"}));
    QVERIFY(world.Inject(ConsoleIp, "Tekken", "SCES_100.01", "+3", true));
    QVERIFY(world.Inject(ConsoleIp, "Gran Turismo", "SLUS_200.62"));
    QVERIFY(world.Inject(ConsoleIp, "Grand Theft", "SLES_501.23", "+1+3"));
}

void ClickHeader(TfPS2PC &window, int column)
{
    QHeaderView *header = window.lv_toc->header();
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
}

} // namespace

class TestPs2ListView : public QObject {
    Q_OBJECT

private slots:
    void headerClickSortsByTheColumn_data();
    void headerClickSortsByTheColumn();
    void typingFiltersAndEscapeClears();
    void filterDropsHiddenImagesFromTheSelection();
    void opensWithTheListOfTheDiskThatAnswered();
    void readOnOpeningReportsLikeTheButton();
};

void TestPs2ListView::headerClickSortsByTheColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::newRow("name") << 0 << QStringList{"Tekken", "Grand Theft", "Gran Turismo"}
                          << QStringList{"Gran Turismo", "Grand Theft", "Tekken"};
    QTest::newRow("startup")
        << 1 << QStringList{"Tekken", "Grand Theft", "Gran Turismo"}
        << QStringList{"Gran Turismo", "Grand Theft", "Tekken"};
    // CD before DVD; the two CDs keep the order of their names.
    QTest::newRow("type") << 2 << QStringList{"Gran Turismo", "Grand Theft", "Tekken"}
                          << QStringList{"Tekken", "Gran Turismo", "Grand Theft"};
    QTest::newRow("M1") << 4 << QStringList{"Gran Turismo", "Tekken", "Grand Theft"}
                        << QStringList{"Grand Theft", "Gran Turismo", "Tekken"};
}

void TestPs2ListView::headerClickSortsByTheColumn()
{
    QFETCH(int, column);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    TWorld world;
    ThreeGames(world);
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    QCOMPARE(world.Rows(), (QStringList{"Gran Turismo", "Grand Theft", "Tekken"}));

    // The name column is sorted already: its first click turns the order round.
    ClickHeader(window, column);
    QCOMPARE(world.Rows(), first);
    QCOMPARE(window.lv_toc->header()->sortIndicatorSection(), column);
    ClickHeader(window, column);
    QCOMPARE(world.Rows(), second);
    // Every cell moves with its image.
    QCOMPARE(world.RowTexts("Grand Theft").value(1), QStringLiteral("SLES_501.23"));
}

void TestPs2ListView::typingFiltersAndEscapeClears()
{
    TWorld world;
    ThreeGames(world);
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();

    window.df_tocfilter->setFocus();
    QTest::keyClicks(window.df_tocfilter, QStringLiteral("gRAN"));
    QCOMPARE(world.Rows(), (QStringList{"Gran Turismo", "Grand Theft"}));
    // Nothing was selected: Start stays as the showing left it.
    QVERIFY(window.pb_isogo->isEnabled());
    QTest::keyClicks(window.df_tocfilter, QStringLiteral("d"));
    QCOMPARE(world.Rows(), QStringList{"Grand Theft"});
    QTest::keyClick(window.df_tocfilter, Qt::Key_Backspace);
    QCOMPARE(world.Rows(), (QStringList{"Gran Turismo", "Grand Theft"}));
    // The startup ID counts as well.
    window.df_tocfilter->clear();
    QTest::keyClicks(window.df_tocfilter, QStringLiteral("sces"));
    QCOMPARE(world.Rows(), QStringList{"Tekken"});

    // Escape empties the field and shows every image; the window stays.
    QTest::keyClick(window.df_tocfilter, Qt::Key_Escape);
    QCOMPARE(window.df_tocfilter->text(), QString());
    QCOMPARE(world.Rows(), (QStringList{"Gran Turismo", "Grand Theft", "Tekken"}));
    QVERIFY(window.isVisible());
    // In the empty field Escape closes the window, as it does elsewhere in it.
    QTest::keyClick(window.df_tocfilter, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestPs2ListView::filterDropsHiddenImagesFromTheSelection()
{
    TWorld world;
    ThreeGames(world);
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    window.pb_switch_delete->click();
    world.Select({"Tekken", "Grand Theft"});
    QVERIFY(window.pb_delete->isEnabled());

    // Only what is shown is deleted: a hidden image is no longer selected.
    QTest::keyClicks(window.df_tocfilter, QStringLiteral("tekk"));
    QCOMPARE(world.Rows(), QStringList{"Tekken"});
    QCOMPARE(window.L_DelImage->text(), QStringLiteral("Tekken"));
    world.TakeBoxes();
    world.dialogs.AnswerNext(Dialogs::Answer::No);
    window.pb_delete->click();
    QCOMPARE(world.dialogs.Records().size(), 1);
    QVERIFY(world.dialogs.Records().first().text.contains(QStringLiteral("Tekken")));
    QVERIFY(!world.dialogs.Records().first().text.contains(QStringLiteral("Grand")));

    QTest::keyClicks(window.df_tocfilter, QStringLiteral("x"));
    QCOMPARE(world.Rows(), QStringList());
    QVERIFY(!window.pb_delete->isEnabled());
    QCOMPARE(window.L_DelImage->text(), QStringLiteral("## No Image selected ##"));
}

void TestPs2ListView::opensWithTheListOfTheDiskThatAnswered()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10", "20480"}));
    QVERIFY(world.Tool({"sim_console", "192.168.0.11", "20480"}));
    QVERIFY(world.Inject(ConsoleIp, "First", "SLES_111.11"));
    TfPS2PC &window = world.Open();
    Ps2Kit::TOutputWatch watch(window, *world.windows.main.tray);
    // Nothing has answered yet: the window opens empty.
    QCoreApplication::processEvents();
    QVERIFY(watch.Progress.isEmpty());
    QCOMPARE(world.RowCount(), 0);

    window.pb_readtoc->click();
    window.close();
    QVERIFY(world.Inject(ConsoleIp, "Second", "SLES_222.22"));
    watch.Progress.clear();
    window.show();
    QTRY_COMPARE(world.Rows(), (QStringList{"First", "Second"}));
    // With the same progress as the button.
    QVERIFY(!watch.Progress.isEmpty());
    QVERIFY(watch.Progress.first().Hourglass);
    QCOMPARE(watch.Progress.first().BalloonText, world.English("READINGTOC"));
    QVERIFY(world.TakeBoxes().isEmpty());

    // Another console has not answered: nothing is read for it.
    window.close();
    window.df_ps2ip->setText(QStringLiteral("192.168.0.11"));
    watch.Progress.clear();
    window.show();
    QCoreApplication::processEvents();
    QVERIFY(watch.Progress.isEmpty());
}

void TestPs2ListView::readOnOpeningReportsLikeTheButton()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10", "20480"}));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    // An empty disk is a warning box for the button; on opening the status line says it.
    QCOMPARE(world.TakeBoxes(), QStringList{world.English("TOCEMTPY")});
    window.close();
    window.show();
    QTRY_COMPARE(window.l_status->text(), StatusLine(world.English("TOCEMTPY")));
    QVERIFY(world.TakeBoxes().isEmpty());

    // A console that no longer answers: the same box as the button's.
    window.close();
    QVERIFY(world.Tool({"poweroff", "192.168.0.10"}));
    window.show();
    QTRY_VERIFY(!world.dialogs.Records().isEmpty());
    QCOMPARE(world.TakeBoxes(),
             QStringList({world.English("ERRORTOC") + QStringLiteral("\r\rServer reported error.")}));
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestPs2ListView)
#include "test_ps2listview.moc"
