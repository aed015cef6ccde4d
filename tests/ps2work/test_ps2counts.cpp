// The PS2 window's foot tells how many images the disk holds and the room used and free;
// a filter typed into its field makes it "n of m images"; the printed list ends with the
// same count.
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "tests/support/ps2kit.h"

using Ps2Kit::ConsoleIp;
using Ps2Kit::TWorld;

class TestPs2Counts : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { TfReport::SetPreviewHook({}); }

    void theFootCountsTheImages_data()
    {
        QTest::addColumn<int>("images");
        QTest::addColumn<QString>("line");
        // 1.2 TB of a 1.2 TB disk; each image takes 1 MB of it.
        QTest::newRow("none") << 0 << QStringLiteral("0 images, 0 MB used, 1.2 TB free");
        QTest::newRow("one") << 1 << QStringLiteral("1 image, 1 MB used, 1.2 TB free");
        QTest::newRow("three") << 3 << QStringLiteral("3 images, 3 MB used, 1.2 TB free");
    }
    void theFootCountsTheImages()
    {
        QFETCH(int, images);
        QFETCH(QString, line);
        TWorld world;
        QVERIFY(world.Tool({"sim_console", "192.168.0.10", QString::number(1258291)}));
        for (int i = 0; i < images; ++i)
            QVERIFY(world.Inject(ConsoleIp, "Game " + QByteArray::number(i), "SLES_501.23"));
        TfPS2PC &window = world.Open();
        QCOMPARE(window.l_hddspace->text(), QString());
        window.pb_readtoc->click();
        QCOMPARE(window.l_hddspace->text(), line);
    }

    // Typed into the filter field: the count of those shown of all; Escape shows all
    // again. The printed list, of what is shown, ends with the same count.
    void aFilterCountsWhatItShows()
    {
        TWorld world;
        QVERIFY(world.Tool({"sim_console", "192.168.0.10", "10240"}));
        for (const char *name : {"Gran Turismo", "Grand Prix", "Puzzle"})
            QVERIFY(world.Inject(ConsoleIp, name, "SLES_501.23"));
        TfPS2PC &window = world.Open();
        window.pb_readtoc->click();
        QCOMPARE(window.l_hddspace->text(), QStringLiteral("3 images, 3 MB used, 10.0 GB free"));

        window.df_tocfilter->setFocus();
        QTest::keyClicks(window.df_tocfilter, QStringLiteral("gran"));
        QCOMPARE(world.Rows(), (QStringList{QStringLiteral("Gran Turismo"),
                                            QStringLiteral("Grand Prix")}));
        QCOMPARE(window.l_hddspace->text(),
                 QStringLiteral("2 of 3 images, 3 MB used, 10.0 GB free"));

        QTemporaryDir dir;
        QString printed;
        TfReport::SetPreviewHook([&](TfReport &report, QWidget *) {
            QPdfWriter pdf(dir.filePath(QStringLiteral("list.pdf")));
            report.Print(&pdf);
            printed = report.l_count;
        });
        window.pb_printlist->click();
        QCOMPARE(printed, QStringLiteral("2 of 3 images"));

        QTest::keyClick(window.df_tocfilter, Qt::Key_Escape);
        QCOMPARE(window.l_hddspace->text(), QStringLiteral("3 images, 3 MB used, 10.0 GB free"));
        window.pb_printlist->click();
        QCOMPARE(printed, QStringLiteral("3 images"));
    }
};

QTEST_MAIN(TestPs2Counts)
#include "test_ps2counts.moc"
