// "Print Imagelist" of the PS2 window: the report takes its rows from the list as it
// stands, reads the disk first only when the list is empty, and is not made for an
// empty disk. The preview is replaced by a hook that reads the report's rows.
#include "tests/support/ps2kit.h"

using Ps2Kit::ConsoleIp;
using Ps2Kit::TWorld;

class TestPs2Print : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { TfReport::SetPreviewHook({}); }
    void printsTheListAsItStands();
    void emptyListIsReadFirst_data();
    void emptyListIsReadFirst();
};

namespace {

// What one report shows: its rows as the detail band gets them, and the disk line.
struct TPrinted {
    int Previews = 0;
    QStringList Rows;
    QString DiskLine;
    int StartIndex = -1;
};

void WatchPreviews(TPrinted &printed)
{
    TfReport::SetPreviewHook([&printed](TfReport &report, QWidget *) {
        ++printed.Previews;
        printed.StartIndex = report.RowIndex;
        printed.Rows.clear();
        bool more = true;
        for (;;) {
            report.QRSubDetail1NeedData(&report, more);
            if (!more)
                break;
            printed.Rows << report.l_app + QLatin1Char('|') + report.l_size + QLatin1Char('|')
                    + report.l_typ + QLatin1Char('|') + report.l_id;
            printed.DiskLine = report.l_hdd;
        }
    });
}

} // namespace

void TestPs2Print::printsTheListAsItStands()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10", "10240"}));
    QVERIFY(world.Inject(ConsoleIp, "Zeta", "SLUS_200.62", "+1+2", true));
    QVERIFY(world.Inject(ConsoleIp, "Alpha", "SLES_123.45"));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    // Added behind the window's back: a list read earlier is printed without reading.
    QVERIFY(world.Inject(ConsoleIp, "Middle", "SLES_999.99"));
    TPrinted printed;
    WatchPreviews(printed);

    window.pb_printlist->click();

    QCOMPARE(printed.Previews, 1);
    QCOMPARE(printed.StartIndex, 0);
    const QString size = world.RowTexts("Alpha").value(3);
    QCOMPARE(printed.Rows, QStringList({"Alpha|" + size + "|CD |SLES_123.45",
                                        "Zeta|" + size + "|DVD|SLUS_200.62"}));
    QCOMPARE(printed.DiskLine, DiskLine(10.0, window.HddFree, QLocale::system()));
    QVERIFY(world.dialogs.Records().isEmpty());
    QCOMPARE(world.Rows(), QStringList({"Alpha", "Zeta"}));
}

void TestPs2Print::emptyListIsReadFirst_data()
{
    QTest::addColumn<bool>("images");
    QTest::newRow("disk with an image") << true;
    QTest::newRow("empty disk") << false;
}

void TestPs2Print::emptyListIsReadFirst()
{
    QFETCH(bool, images);

    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    if (images)
        QVERIFY(world.Inject(ConsoleIp, "Only", "SLES_123.45"));
    TfPS2PC &window = world.Open();
    TPrinted printed;
    WatchPreviews(printed);

    window.pb_printlist->click();

    if (images) {
        QCOMPARE(printed.Previews, 1);
        QCOMPARE(printed.Rows.size(), 1);
        QVERIFY(printed.Rows.first().startsWith(QLatin1String("Only|")));
        QVERIFY(world.dialogs.Records().isEmpty());
    } else {
        // The reading has warned already; no report is made.
        QCOMPARE(printed.Previews, 0);
        QCOMPARE(world.TakeBoxes(), QStringList({world.English("TOCEMTPY")}));
    }
}

QTEST_MAIN(TestPs2Print)
#include "test_ps2print.moc"
