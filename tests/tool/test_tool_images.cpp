// Images in and out: names of any bytes, every container read like the ISO it was made
// from, copies onto a second console, and sizes that add up.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "tests/support/toolkit.h"

using namespace ToolKit;

// Takes images through the tool in both directions and compares what comes back with the ISO it
// started from. Each test builds its own World, sets up simulated consoles, disks or drives with
// sim_ commands, installs with inject_cd or inject_dvd, and reads the result through tesk_toc,
// extract or dump. Must is used for steps that have to succeed, Run where the output or a certain
// failing status is the thing under test. The _data functions supply rows, and each row runs in a
// world of its own.
class TestToolImages : public QObject {
    Q_OBJECT

private slots:
    void nameRoundTrip_data();
    void nameRoundTrip();
    void containers_data();
    void containers();
    void secondConsole_data();
    void secondConsole();
    void freeSpaceAddsUp();
    void initializeFormats();
    void powerOffUntilSwitchedOn();
};

// The image names of a table of contents, in order.
static QList<QByteArray> TocNames(const World &world, const QByteArray &target)
{
    QList<QByteArray> names;
    const QList<QByteArray> lines = Lines(world.Run({"tesk_toc", target}).output);
    // The first line is the heading and the last holds the totals. Four lines therefore give the
    // names at index 1 and 2, and fewer than three lines give an empty list.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i)
        names << ReadTocLine(lines[i]).name;
    return names;
}

void TestToolImages::nameRoundTrip_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("quotes") << QByteArray("My \"Quoted\" Game");
    QTest::newRow("blanks at both ends") << QByteArray("  spaced  out ");
    QTest::newRow("slashes and dots") << QByteArray("../../etc/passwd");
    QTest::newRow("backslash before quote") << QByteArray("C:\\\"x\\");
    // These bytes are not valid UTF-8, so the name survives only if it is passed on as bytes and
    // not decoded on the way.
    QTest::newRow("latin-1 bytes") << QByteArray("S\xe4ge \xd6l \xdf");
    QTest::newRow("utf-8") << QByteArray("\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0 \xc3\xa9");
    QTest::newRow("tab and percent") << QByteArray("50%\tdone");
    QTest::newRow("32 bytes") << QByteArray("0123456789abcdef0123456789ABCDEF");
    // Thirty-one characters of three bytes each and one exclamation mark make 32 characters in 94
    // bytes, so a limit counted in bytes would cut this name.
    QTest::newRow("32 UTF-8 characters") << QByteArray("\xe3\x82\xb2").repeated(31) + "!";
}

void TestToolImages::nameRoundTrip()
{
    QFETCH(QByteArray, name);
    World world;
    const QString game = world.MakeImage("game.iso", "SLES_123.45", "Game");
    world.Must({"sim_console", "192.168.0.10"});
    world.Must({"sim_disk", "hdd1:", "ps2"});
    world.Must({"inject_cd", "192.168.0.10", name, game.toLocal8Bit(), "SLES_123.45"});
    // Comparing the whole list checks the name byte for byte and also that exactly one image was
    // stored.
    QCOMPARE(TocNames(world, "192.168.0.10"), QList<QByteArray>{name});

    world.Must({"extract", "192.168.0.10", name, world.bytes("out.iso")});
    QCOMPARE(ReadAll(world.path("out.iso")), ReadAll(game));
    // The program forms the second console's destination from the name as it is.
    world.Must({"extract", "192.168.0.10", name, "hdd1::" + name + ".iso"});
    QCOMPARE(TocNames(world, "hdd1:"), QList<QByteArray>{name});

    world.Must({"delete", "192.168.0.10", name});
    QCOMPARE(TocNames(world, "192.168.0.10"), QList<QByteArray>{});
    // Nothing was written under the name itself, anywhere.
    QVERIFY(!QFile::exists(world.path("etc/passwd")));
}

void TestToolImages::containers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("iso") << "iso";
    QTest::newRow("bin/cue MODE2/2352") << "mode2";
    QTest::newRow("bin/cue MODE1/2048") << "mode1";
    QTest::newRow("bin named directly") << "bin";
    QTest::newRow("nrg version 1") << "nrg1";
    QTest::newRow("nrg version 2") << "nrg2";
    QTest::newRow("bin/cue MODE1/2352") << "mode1raw";
    QTest::newRow("bin/cue after a pregap") << "pregap";
    QTest::newRow("nrg track far into the file") << "nrglate";
    QTest::newRow("nrg raw mode 2 track") << "nrgraw";
    QTest::newRow("nrg disc-at-once version 1") << "dao1";
    QTest::newRow("nrg disc-at-once version 2, raw") << "dao2";
}

void TestToolImages::containers()
{
    QFETCH(QString, kind);
    World world;
    const QString iso = world.MakeImage("game.iso", "SLES_123.45", "Container Test", {"--size-mb", "2"});
    QVERIFY(!iso.isEmpty());
    QString source = iso;
    // Both rows use the same pair of files. The "bin" row then passes game2.bin, which lies beside
    // the sheet, so the tool is not told about the sheet.
    if (kind == "mode2" || kind == "bin") {
        source = world.path("game2.cue");
        QVERIFY(WriteMode2BinCue(iso, source));
        if (kind == "bin")
            source = world.path("game2.bin");
    } else if (kind == "mode1") {
        // An ISO already consists of 2048-byte sectors, so an unchanged copy serves as the track
        // and only the sheet has to be written.
        QVERIFY(QFile::copy(iso, world.path("game1.bin")));
        // The file object is closed at the end of this branch, which writes out its buffer before
        // the tool reads the sheet.
        QFile cue(world.path("game1.cue"));
        QVERIFY(cue.open(QIODevice::WriteOnly));
        cue.write("FILE \"game1.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
        source = cue.fileName();
    } else if (kind == "mode1raw" || kind == "pregap") {
        source = world.path("raw.cue");
        // The pregap row uses mode 2 and 150 sectors, two seconds at 75 sectors a second, or
        // 352800 bytes of 2352-byte sectors before the data. The other row uses mode 1 and no
        // pregap.
        QVERIFY(WriteRawBinCue(iso, source, kind == "pregap" ? 2 : 1, kind == "pregap" ? 150 : 0));
    } else if (kind == "nrg1" || kind == "nrg2") {
        // This branch must come before the next one, whose prefix test would also match nrg1 and
        // nrg2.
        source = world.path("game.nrg");
        QVERIFY(WriteNrg(iso, source, kind == "nrg2"));
    } else if (kind.startsWith("nrg") || kind.startsWith("dao")) {
        source = world.path("game.nrg");
        // The values follow the order of NrgLayout's fields. For dao2 they are true, true, true
        // and 307200; for nrglate only the leading bytes are set; for nrgraw only the raw flag is.
        const NrgLayout layout{kind == "dao2", kind.startsWith("dao"), kind == "nrgraw" || kind == "dao2",
                               kind == "nrglate" || kind.startsWith("dao") ? 300 * 1024 : 0};
        QVERIFY(WriteNrgImage(iso, source, layout));
    }
    const QByteArray src = QFile::encodeName(source);

    const Result info = world.Run({"cdvd_info", src});
    QCOMPARE(info.status, 0);
    QCOMPARE(info.output, QByteArray("\"SLES_123.45\" \"Container Test\"\n"));

    world.Must({"sim_console", "192.168.0.10"});
    world.Must({"inject_dvd", "192.168.0.10", "From file", src});
    world.Must({"extract", "192.168.0.10", "From file", world.bytes("back.iso")});
    // The comparison is with the plain ISO and not with the container, so sector headers, pregap
    // and tables must be gone.
    QCOMPARE(ReadAll(world.path("back.iso")), ReadAll(iso));

    // The same container as the disc in a drive.
    world.Must({"sim_drive", "cd0:"});
    world.Must({"sim_insert", "cd0:", src});
    // The disc tells its size beside the image's answer: the data track, in KB.
    const QByteArray kilobytes = QByteArray::number((QFileInfo(iso).size() + 1023) / 1024);
    // The size is rounded up to whole kilobytes: 2097152 bytes give 2048 and one byte more gives
    // 2049. The line end is cut off the earlier answer so that the size lands on the same line.
    QCOMPARE(world.Run({"cdvd_info", "cd0:"}).output,
             info.output.chopped(1) + ' ' + kilobytes + "KB\n");
    world.Must({"inject_cd", "192.168.0.10", "From drive", "cd0:", "SLES_123.45", "+2"});
    world.Must({"extract", "192.168.0.10", "From drive", world.bytes("drive.iso")});
    QCOMPARE(ReadAll(world.path("drive.iso")), ReadAll(iso));
    world.Must({"dump", "cd0:", world.bytes("dumped.iso")});
    QCOMPARE(ReadAll(world.path("dumped.iso")), ReadAll(iso));
}

// A row with a target expects an image on that console, and a row without one expects a plain
// file. In hdd1:::a:b.iso.iso the target is hdd1:, the next colon separates, and the name is the
// rest less one .iso, which leaves :a:b.iso.
void TestToolImages::secondConsole_data()
{
    QTest::addColumn<QByteArray>("destination");
    QTest::addColumn<QByteArray>("target"); // empty: a file in the world's folder
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("console on the network") << QByteArray("192.168.0.11:Copy.iso") << QByteArray("192.168.0.11") << QByteArray("Copy");
    QTest::newRow("attached disk, two colons") << QByteArray("hdd1::Copy.iso") << QByteArray("hdd1:") << QByteArray("Copy");
    QTest::newRow("name holding colons") << QByteArray("hdd1:::a:b.iso.iso") << QByteArray("hdd1:") << QByteArray(":a:b.iso");
    QTest::newRow("windows path is a file") << QByteArray("C:\\Images\\Copy.iso") << QByteArray() << QByteArray("C:\\Images\\Copy.iso");
    QTest::newRow("host name is a file") << QByteArray("hddx:Copy.iso") << QByteArray() << QByteArray("hddx:Copy.iso");
}

void TestToolImages::secondConsole()
{
    QFETCH(QByteArray, destination);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, stored);
    World world;
    const QString game = world.MakeImage("game.iso", "SLES_123.45", "Game");
    world.Must({"sim_console", "192.168.0.10"});
    world.Must({"sim_console", "192.168.0.11"});
    world.Must({"sim_disk", "hdd1:", "ps2"});
    world.Must({"inject_dvd", "192.168.0.10", "Original", game.toLocal8Bit(), "SLES_123.45", "+1+3"});
    world.Must({"extract", "192.168.0.10", "Original", destination});
    // A destination that names no console is an ordinary file name, colons and backslashes
    // included, so the file's bytes are compared and there is no listing to read.
    if (target.isEmpty()) {
        QCOMPARE(ReadAll(world.path(QString::fromLocal8Bit(stored))), ReadAll(game));
        return;
    }
    const QList<QByteArray> lines = Lines(world.Run({"tesk_toc", target}).output);
    QCOMPARE(lines.size(), 3);
    const TocLine copy = ReadTocLine(lines[1]);
    QCOMPARE(copy.name, stored);
    // The extract command gave neither media, startup ID nor flags, so the copy must have taken
    // these from the original image.
    QCOMPARE(copy.media, QByteArray("DVD"));
    QCOMPARE(copy.startup, QByteArray("SLES_123.45"));
    QVERIFY(copy.flags.contains('1') && copy.flags.contains('3'));
    world.Must({"extract", target, stored, world.bytes("again.iso")});
    QCOMPARE(ReadAll(world.path("again.iso")), ReadAll(game));
    QCOMPARE(TocNames(world, "192.168.0.10"), QList<QByteArray>{"Original"});
}

void TestToolImages::freeSpaceAddsUp()
{
    World world;
    const QString three = world.MakeImage("three.iso", "SLES_000.03", "Three", {"--size-mb", "3"});
    const QString four = world.MakeImage("four.iso", "SLES_000.04", "Four", {"--size-mb", "4"});
    // The console holds 10 MB. Images of 3 and 4 MB leave 3, so another 4 MB is refused with 106
    // while 3 MB fits exactly and leaves 0. Deleting B frees 4, which D then fills.
    world.Must({"sim_console", "192.168.0.10", "10"});
    // Each call runs the listing again, so the totals are those after the latest command.
    auto totals = [&] { return ReadTotals(Lines(world.Run({"tesk_toc", "192.168.0.10"}).output).last()); };
    world.Must({"inject_cd", "192.168.0.10", "A", three.toLocal8Bit()});
    world.Must({"inject_cd", "192.168.0.10", "B", four.toLocal8Bit()});
    QCOMPARE(totals().totalMb, 10);
    QCOMPARE(totals().freeMb, 3);
    QCOMPARE(world.Run({"inject_cd", "192.168.0.10", "C", four.toLocal8Bit()}).status, 106);
    world.Must({"inject_cd", "192.168.0.10", "C", three.toLocal8Bit()});
    QCOMPARE(totals().freeMb, 0);
    world.Must({"delete", "192.168.0.10", "B"});
    QCOMPARE(totals().freeMb, 4);
    world.Must({"inject_cd", "192.168.0.10", "D", four.toLocal8Bit()});
    // D takes the room B left but is listed after C, so the order is that of installing.
    QCOMPARE(TocNames(world, "192.168.0.10"), (QList<QByteArray>{"A", "C", "D"}));
    // A console cannot be shrunk below what its images take.
    QCOMPARE(world.Run({"sim_console", "192.168.0.10", "9"}).status, 106);
}

void TestToolImages::initializeFormats()
{
    World world;
    const QString game = world.MakeImage("game.iso", "SLES_123.45", "Game");
    world.Must({"sim_disk", "hdd0:", "pc", "500"});
    world.Must({"sim_console", "192.168.0.10"});
    // A disk set up as "pc" has no table of contents to show and gives 101 until initialize has
    // formatted it.
    QCOMPARE(world.Run({"tesk_toc", "hdd0:"}).status, 101);
    world.Must({"initialize", "hdd0:"});
    const QList<QByteArray> lines = Lines(world.Run({"tesk_toc", "hdd0:"}).output);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(ReadTotals(lines[1]).freeMb, 500);
    QVERIFY(world.Run({"query"}).output.contains("\thdd0:  [500MB], formatted Playstation 2 HDD"));

    world.Must({"inject_cd", "192.168.0.10", "Gone soon", game.toLocal8Bit()});
    world.Must({"initialize", "192.168.0.10"});
    QCOMPARE(TocNames(world, "192.168.0.10"), QList<QByteArray>{});
    // An empty listing alone could hide leftovers, so the folder where the simulation keeps this
    // console's images is checked as well.
    QVERIFY(QDir(world.path("sim/consoles/192.168.0.10/images")).isEmpty());
}

void TestToolImages::powerOffUntilSwitchedOn()
{
    World world;
    const QString game = world.MakeImage("game.iso", "SLES_123.45", "Game");
    world.Must({"sim_console", "192.168.0.10"});
    world.Must({"inject_cd", "192.168.0.10", "Kept", game.toLocal8Bit()});
    world.Must({"poweroff", "192.168.0.10"});
    QCOMPARE(world.Run({"tesk_toc", "192.168.0.10"}).status, 117);
    // Switching off a console that is already off fails with the same status as listing it.
    QCOMPARE(world.Run({"poweroff", "192.168.0.10"}).status, 117);
    // Repeating sim_console for a known address switches it on again. It must not start afresh,
    // which the image installed earlier proves.
    world.Must({"sim_console", "192.168.0.10"});
    QCOMPARE(TocNames(world, "192.168.0.10"), QList<QByteArray>{"Kept"});
}

QTEST_GUILESS_MAIN(TestToolImages)
#include "test_tool_images.moc"
