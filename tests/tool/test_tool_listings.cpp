// The listings are read by column and marker: every check here reads the real output the
// way the program does, so a column that shifts by one fails.
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstring>

#include "tests/support/toolkit.h"

using namespace ToolKit;

// Sets up simulated disks, drives and consoles, runs the listing commands and takes their output
// apart by fixed columns, prefixes and quotes. The toc tests read the game table of a console or
// disk through ReadTocLine and ReadTotals; the query test sorts device lines by their prefix; the
// cdvd_info tests expect one line for a readable disc and any other count for a failure. The label
// tests put control characters in a disc title and check both query and cdvd_info with it. Slots
// ending in _data supply rows to the slot named without the ending, which Qt Test runs once per
// row with a new World.
class TestToolListings : public QObject {
    Q_OBJECT

private slots:
    void tocHeaderAndColumns();
    void tocFlagsColumn_data();
    void tocFlagsColumn();
    void tocEmptyDisk();
    void tocLongStartupKeepsNameColumn();
    void queryShapes();
    void cdvdInfoLine_data();
    void cdvdInfoLine();
    void cdvdInfoFailurePrintsNoAnswer_data();
    void cdvdInfoFailurePrintsNoAnswer();
    void labelControlCharactersStayInTheLine_data();
    void labelControlCharactersStayInTheLine();
};

// Compared whole, so a change in any blank fails too; "flags" starts at column 15 and "name" at
// 44, counted from 1.
static const QByteArray kHeader = "type     size flags           startup      name";

void TestToolListings::tocHeaderAndColumns()
{
    World world;
    const QString game = world.MakeImage("game.iso", "SLES_123.45", "Game One");
    const QString big = world.MakeImage("big.iso", "SLUS_200.01", "Second", {"--dvd", "--size-mb", "3"});
    QVERIFY(!game.isEmpty() && !big.isEmpty());
    world.Must({"sim_console", "192.168.0.10", "200"});
    // The media column follows the command and not the image: this image has no DVD mark and is
    // listed as DVD, while the marked one below goes in with inject_cd and is listed as CD.
    world.Must({"inject_dvd", "192.168.0.10", "My Game", game.toLocal8Bit(), "SLES_123.45", "+1+3"});
    world.Must({"inject_cd", "192.168.0.10", "Second", big.toLocal8Bit()});

    const Result toc = world.Run({"tesk_toc", "192.168.0.10"});
    QCOMPARE(toc.status, 0);
    const QList<QByteArray> lines = Lines(toc.output);
    // A failed QCOMPARE leaves the test here, so the indexed reads below stay within the list.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], kHeader);
    // The header's words begin at the columns the image lines use.
    for (auto [column, word] : {std::pair{1, "type"}, {10, "size"}, {15, "flags"}, {31, "startup"}, {44, "name"}})
        QCOMPARE(Columns(lines[0], column, column + int(strlen(word)) - 1), QByteArray(word));

    const TocLine first = ReadTocLine(lines[1]);
    QCOMPARE(first.media, QByteArray("DVD"));
    // Rounded up to whole KB: 2049 bytes would give 3.
    QCOMPARE(first.kilobytes, (QFileInfo(game).size() + 1023) / 1024);
    QCOMPARE(first.startup, QByteArray("SLES_123.45"));
    QCOMPARE(first.name, QByteArray("My Game"));
    // The size is right-aligned in a field that ends before column 14.
    QVERIFY(Columns(lines[1], 12, 13) == "KB");
    QCOMPARE(Columns(lines[1], 14, 14), QByteArray(" "));

    const TocLine second = ReadTocLine(lines[2]);
    QCOMPARE(second.media, QByteArray("CD "));
    QCOMPARE(second.kilobytes, (QFileInfo(big).size() + 1023) / 1024);
    QCOMPARE(second.startup, QByteArray("SLUS_200.01")); // taken from SYSTEM.CNF
    QCOMPARE(second.flags.trimmed(), QByteArray());
    QCOMPARE(second.name, QByteArray("Second"));

    const Totals totals = ReadTotals(lines[3]);
    QCOMPARE(totals.totalMb, 200);
    // Each image is rounded up to whole MB by itself before adding. With one image under 1 MiB and
    // one of exactly 3 MiB, used is 1 + 3 = 4 and free is 196.
    const long long used = (QFileInfo(game).size() + (1 << 20) - 1) / (1 << 20) +
                           (QFileInfo(big).size() + (1 << 20) - 1) / (1 << 20);
    QCOMPARE(totals.freeMb, 200 - used);
    QVERIFY(lines[3].contains(", used " + QByteArray::number(used) + "MB,"));
}

void TestToolListings::tocFlagsColumn_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QByteArray>("digits");
    QTest::newRow("one and three") << QByteArray("+1+3") << QByteArray("13");
    QTest::newRow("all eight") << QByteArray("+1+2+3+4+5+6+7+8") << QByteArray("12345678");
    QTest::newRow("out of order, twice") << QByteArray("+8+2+8") << QByteArray("28");
    QTest::newRow("none") << QByteArray() << QByteArray();
}

void TestToolListings::tocFlagsColumn()
{
    QFETCH(QByteArray, flags);
    QFETCH(QByteArray, digits);
    World world;
    const QString game = world.MakeImage("game.iso", "SLES_123.45", "Game");
    world.Must({"sim_console", "192.168.0.10"});
    QList<QByteArray> inject{"inject_cd", "192.168.0.10", "Flagged", game.toLocal8Bit(), "SLES_123.45"};
    if (!flags.isEmpty())
        inject << flags;
    world.Must(inject);
    const QList<QByteArray> lines = Lines(world.Run({"tesk_toc", "192.168.0.10"}).output);
    QCOMPARE(lines.size(), 3);
    const TocLine line = ReadTocLine(lines[1]);
    // Going through all ten digits catches a flag too many as well as one missing: for "28", the
    // digits 2 and 8 must be there and the other eight must not. Order and repeats are not
    // compared.
    for (char d = '0'; d <= '9'; ++d)
        QCOMPARE(line.flags.contains(d), digits.contains(d));
    QCOMPARE(line.startup, QByteArray("SLES_123.45"));
    QCOMPARE(line.name, QByteArray("Flagged"));
}

void TestToolListings::tocEmptyDisk()
{
    World world;
    world.Must({"sim_disk", "hdd1:", "ps2", "8000"});
    const Result toc = world.Run({"tesk_toc", "hdd1:"});
    QCOMPARE(toc.status, 0);
    const QList<QByteArray> lines = Lines(toc.output);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], kHeader);
    const Totals totals = ReadTotals(lines[1]);
    QCOMPARE(totals.totalMb, 8000);
    QCOMPARE(totals.freeMb, 8000);
    QVERIFY(lines[1].endsWith("MB"));
}

void TestToolListings::tocLongStartupKeepsNameColumn()
{
    World world;
    const QString game = world.MakeImage("game.iso", "SLES_123.45", "Game");
    world.Must({"sim_console", "192.168.0.10"});
    // The given startup file takes the place of the image's own ID. Its 17 characters are cut to
    // 11, which fill columns 31 to 41 and leave two blanks before the name at 44.
    world.Must({"inject_cd", "192.168.0.10", "Homebrew", game.toLocal8Bit(), "LAUNCHER_MAIN.ELF"});
    const QList<QByteArray> lines = Lines(world.Run({"tesk_toc", "192.168.0.10"}).output);
    QCOMPARE(lines.size(), 3);
    const TocLine line = ReadTocLine(lines[1]);
    QCOMPARE(line.startup, QByteArray("LAUNCHER_MA"));
    QCOMPARE(line.name, QByteArray("Homebrew"));
}

// Splits the device listing into console disks, PC disks and drives, with two disks and three
// drives set up so that each kind of line occurs; lines with other prefixes are passed over.
void TestToolListings::queryShapes()
{
    World world;
    const QString game = world.MakeImage("game.iso", "SLES_123.45", "Game One");
    const QString dvd = world.MakeImage("dvd.iso", "SLUS_200.01", "Second", {"--dvd"});
    world.Must({"sim_disk", "hdd0:", "pc", "1000"});
    world.Must({"sim_disk", "hdd1:", "ps2", "8000"});
    world.Must({"sim_drive", "cd0:"});
    world.Must({"sim_drive", "cd1:"});
    world.Must({"sim_drive", "cd2:"});
    world.Must({"sim_insert", "cd0:", game.toLocal8Bit()});
    world.Must({"sim_insert", "cd2:", dvd.toLocal8Bit()});
    world.Must({"sim_console", "192.168.0.10"}); // consoles on the network are not listed

    const Result query = world.Run({"query"});
    QCOMPARE(query.status, 0);
    QList<QByteArray> disks, consoleDisks, drives;
    for (const QByteArray &line : Lines(query.output)) {
        if (line.startsWith("\thdd")) {
            const QByteArray text = line.mid(1);
            if (line.contains("formatted Playstation 2 HDD")) {
                QVERIFY(text.contains(','));
                // The size has to stand before the first comma to survive this cut; the 8000MB
                // check below depends on it.
                consoleDisks << text.left(text.indexOf(',')) + " [PS2]";
            } else {
                const qsizetype mb = text.indexOf("MB");
                // One character must follow "MB", since the cut below keeps three from its start:
                // the two letters and that one.
                QVERIFY2(mb >= 0 && mb + 2 < text.size(), line.constData());
                disks << text.left(mb + 3) + " [PC]";
            }
        } else if (line.startsWith("\tcd")) {
            // With a disc the line is kept whole but for the tab. Without one, four characters are
            // kept: "\tcd1:  no disc" becomes "cd1:", which holds for one-digit drive numbers.
            drives << (line.contains("MB") ? line.mid(1) : line.mid(1, 4));
        }
    }
    QCOMPARE(consoleDisks.size(), 1);
    QVERIFY(consoleDisks[0].startsWith("hdd1:"));
    QVERIFY(consoleDisks[0].contains("8000MB"));
    QCOMPARE(disks.size(), 1);
    QVERIFY(disks[0].startsWith("hdd0:"));
    QVERIFY(disks[0].contains("1000MB"));
    QCOMPARE(drives.size(), 3);
    QVERIFY(drives[0].startsWith("cd0:"));
    QVERIFY(drives[0].contains("SLES_123.45"));
    QVERIFY(drives[0].contains("[CD "));
    QCOMPARE(drives[1], QByteArray("cd1:")); // no disc: no "MB", just the name
    QVERIFY(drives[2].startsWith("cd2:"));
    QVERIFY(drives[2].contains("[DVD ")); // the volume set mark of --dvd

    // Setting a drive up again gives an empty drive; ejecting empties one too.
    world.Must({"sim_drive", "cd0:"});
    world.Must({"sim_eject", "cd2:"});
    const QByteArray after = world.Run({"query"}).output;
    QVERIFY(after.contains("\tcd0:  no disc\n") && after.contains("\tcd2:  no disc\n"));
}

void TestToolListings::cdvdInfoLine_data()
{
    // A leading @ marks a name to be turned into a path in the World; other parts go to the tool
    // as they stand.
    QTest::addColumn<QList<QByteArray>>("source");
    // Text after the quoted title, where @ is replaced by the image size in KB.
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("image file") << QList<QByteArray>{"@game.iso"} << QByteArray();
    // A disc tells its size, which the program cannot find out otherwise.
    QTest::newRow("drive") << QList<QByteArray>{"cd0:"} << QByteArray(" @KB");
    // The program passes a path unquoted, so one with blanks arrives in pieces.
    QTest::newRow("path with a blank, split") << QList<QByteArray>{"@my", "game.iso"}
                                              << QByteArray();
}

void TestToolListings::cdvdInfoLine()
{
    QFETCH(QList<QByteArray>, source);
    QFETCH(QByteArray, after);
    World world;
    const QString game = world.MakeImage("game.iso", "SLES_123.45", "Game One");
    after.replace('@', QByteArray::number((QFileInfo(game).size() + 1023) / 1024));
    QVERIFY(QFile::copy(game, world.path("my game.iso")));
    world.Must({"sim_drive", "cd0:"});
    world.Must({"sim_insert", "cd0:", game.toLocal8Bit()});
    QList<QByteArray> args{"cdvd_info"};
    // For the split row this gives a path ending in "my" and then "game.iso" as arguments of their
    // own; the tool has to join them with a blank to find the copy made above.
    for (QByteArray part : source)
        args << (part.startsWith('@') ? world.bytes(QString::fromUtf8(part.mid(1))) : part);
    const Result info = world.Run(args);
    QCOMPARE(info.status, 0);
    const QList<QByteArray> lines = Lines(info.output);
    QCOMPARE(lines.size(), 1);
    // Read as the program does: a quoted startup ID, then a quoted title.
    QByteArray rest = lines[0].mid(1);
    const QByteArray startup = rest.left(rest.indexOf('"'));
    // The first cut drops the startup ID with its closing quote and leaves ' "Game One"'; the
    // second drops the title's opening quote and leaves 'Game One"', which ends at the next quote.
    rest = rest.mid(rest.indexOf('"') + 1);
    rest = rest.mid(rest.indexOf('"') + 1);
    const QByteArray title = rest.left(rest.indexOf('"'));
    QCOMPARE(startup, QByteArray("SLES_123.45"));
    QCOMPARE(title, QByteArray("Game One"));
    // The whole line is compared as well, since the reading above would overlook text after the
    // title.
    QCOMPARE(lines[0], QByteArray("\"SLES_123.45\" \"Game One\"") + after);
}

void TestToolListings::cdvdInfoFailurePrintsNoAnswer_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("status");
    QTest::newRow("empty drive") << QByteArray("cd1:") << 112;
    // Only cd1: is set up, so cd7: names no drive at all, which has a status apart from that of an
    // empty one.
    QTest::newRow("unknown drive") << QByteArray("cd7:") << 105;
    QTest::newRow("no SYSTEM.CNF") << QByteArray("@plain.iso") << 112;
    QTest::newRow("missing file") << QByteArray("@missing.iso") << 120;
}

void TestToolListings::cdvdInfoFailurePrintsNoAnswer()
{
    QFETCH(QByteArray, source);
    QFETCH(int, status);
    World world;
    // A readable disc without SYSTEM.CNF, so the failure comes from what it lacks and not from a
    // broken image.
    QVERIFY(!world.MakeIso("plain.iso", {{"README.TXT", "not a game\n"}}, "PLAIN").isEmpty());
    world.Must({"sim_drive", "cd1:"});
    if (source.startsWith('@'))
        source = world.bytes(QString::fromUtf8(source.mid(1)));
    const Result info = world.Run({"cdvd_info", source});
    QCOMPARE(info.status, status);
    // One line of any text would be taken for an answer.
    QVERIFY2(Lines(info.output).size() != 1, info.output.constData());
}

// A disc label is the disc's own text: whatever it holds, the answer stays one line and
// the device listing gains no line of its own.
void TestToolListings::labelControlCharactersStayInTheLine_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("line feed") << QStringLiteral("TWO\nLINES") << QByteArray("TWO LINES");
    QTest::newRow("carriage return") << QStringLiteral("TWO\rLINES") << QByteArray("TWO LINES");
    // Printed as it is, this label would start a line that queryShapes would sort as a disk. Each
    // control character becomes one blank, so the line feed and tab leave two.
    QTest::newRow("a disk line of its own") << QStringLiteral("X\n\thdd9:  [9MB] PC")
                                            << QByteArray("X  hdd9:  [9MB] PC");
}

void TestToolListings::labelControlCharactersStayInTheLine()
{
    QFETCH(QString, label);
    QFETCH(QByteArray, shown);
    World world;
    const QString game = world.MakeImage("game.iso", "SLES_123.45", label);
    QVERIFY(!game.isEmpty());
    world.Must({"sim_drive", "cd0:"});
    world.Must({"sim_insert", "cd0:", game.toLocal8Bit()});
    const QByteArray answer = "\"SLES_123.45\" \"" + shown + "\"";
    for (const QByteArray &source : {QFile::encodeName(game), QByteArray("cd0:")}) {
        const Result info = world.Run({"cdvd_info", source});
        QCOMPARE(info.status, 0);
        const QList<QByteArray> lines = Lines(info.output);
        QCOMPARE(lines.size(), 1);
        // A drive's disc tells its size after the title.
        QVERIFY2(source == "cd0:" ? lines[0].startsWith(answer + ' ') && lines[0].endsWith("KB")
                                  : lines[0] == answer,
                 lines[0].constData());
    }
    QList<QByteArray> drive;
    for (const QByteArray &line : Lines(world.Run({"query"}).output)) {
        // No disk is set up, so a line with another start could only come from the label breaking
        // out.
        QVERIFY2(line.startsWith("\tcd"), line.constData());
        if (line.startsWith("\tcd0:"))
            drive << line;
    }
    QCOMPARE(drive.size(), 1);
    QVERIFY2(drive[0].startsWith("\tcd0:  [CD ") && drive[0].endsWith(" SLES_123.45 \"" + shown + "\""),
             drive[0].constData());
}

QTEST_GUILESS_MAIN(TestToolListings)
#include "test_tool_listings.moc"
