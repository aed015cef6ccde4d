// sim_image makes the game images the tests put in drives and install: read back by the
// tool itself and by another ISO 9660 reader, and refused with a clear word when asked
// for something it cannot make, leaving any file there as it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

#include "tests/support/toolkit.h"

using namespace ToolKit;

// Makes images with sim_image and checks them from two sides: the tool's own commands and xorriso,
// a separate ISO 9660 reader. readBack follows each image the way a test would use it, as a file,
// then in a drive, then copied from that drive to a console, so a fault in an early step shows
// before the later ones depend on it. The refusal tests give bad arguments or places and compare
// status and message, and for a file already there its content. Each test works in a new World.
class TestToolSimImage : public QObject {
    Q_OBJECT

private slots:
    void readBack_data();
    void readBack();
    void anotherReaderSeesTheSameDisc();
    void paddingIsAHole();
    void refused_data();
    void refused();
    void refusedPlaces();
};

void TestToolSimImage::readBack_data()
{
    QTest::addColumn<QList<QByteArray>>("options");
    QTest::addColumn<QByteArray>("startup");
    QTest::addColumn<QByteArray>("media");
    QTest::addColumn<long long>("kilobytes"); // 0: any, a small image
    QTest::newRow("CD, no padding") << QList<QByteArray>{} << QByteArray("SLES_123.45") << QByteArray("CD ") << 0ll;
    QTest::newRow("DVD mark") << QList<QByteArray>{"--dvd"} << QByteArray("SLUS_200.62") << QByteArray("DVD") << 0ll;
    QTest::newRow("padded to 3 MiB") << QList<QByteArray>{"--size-mb", "3"} << QByteArray("SCES_500.01")
                                      << QByteArray("CD ") << 3072ll;
    // Here --dvd comes last, while anotherReaderSeesTheSameDisc puts it first, so both orders are
    // covered. 5 MiB is 5 * 1024 = 5120 KB.
    QTest::newRow("DVD of 5 MiB, options swapped") << QList<QByteArray>{"--size-mb", "5", "--dvd"}
                                                    << QByteArray("SLPM_650.01") << QByteArray("DVD") << 5120ll;
    // The startup ID stays as given in SYSTEM.CNF, as a disc with a lower-case one has it.
    QTest::newRow("lower-case startup ID") << QList<QByteArray>{} << QByteArray("slus_200.01") << QByteArray("CD ")
                                           << 0ll;
}

// What the tool reads of the image, as a file, in a drive and installed on a console.
void TestToolSimImage::readBack()
{
    QFETCH(QList<QByteArray>, options);
    QFETCH(QByteArray, startup);
    QFETCH(QByteArray, media);
    QFETCH(long long, kilobytes);
    World world;
    const QByteArray image = QFile::encodeName(world.path("my game.iso"));
    QFile old(world.path("my game.iso")); // an older file of that name is replaced
    // At 5 MiB the old file is no smaller than the image of any row, so if its tail were kept, the
    // size check at the end would fail for the smaller ones.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(QByteArray(5 * 1024 * 1024, 'x')) > 0);
    // Closing writes out what QFile still buffers before the tool, another process, opens the
    // path.
    old.close();
    const Result made = world.Run(QList<QByteArray>{"sim_image", image, startup, "MY GAME"} + options);
    QVERIFY2(made.status == 0, made.output.constData());
    QCOMPARE(made.output, QByteArray());

    const QByteArray answer = "\"" + startup + "\" \"MY GAME\"";
    QCOMPARE(Lines(world.Run({"cdvd_info", image}).output), QList<QByteArray>{answer});
    world.Must({"sim_drive", "cd0:"});
    world.Must({"sim_insert", "cd0:", image});
    QList<QByteArray> drive;
    for (const QByteArray &line : Lines(world.Run({"query"}).output))
        if (line.startsWith("\tcd0:"))
            drive << line;
    QCOMPARE(drive.size(), 1);
    QVERIFY2(drive[0].startsWith("\tcd0:  [" + media.trimmed() + " ") &&
                 drive[0].endsWith("] " + startup + " \"MY GAME\""),
             drive[0].constData());

    world.Must({"sim_console", "192.168.0.10"});
    // inject_cd is used for DVD rows too, so the media column of the listing says nothing about
    // the mark; that is checked in the drive line above.
    world.Must({"inject_cd", "192.168.0.10", "Game", "cd0:"}); // startup ID from SYSTEM.CNF
    const QList<QByteArray> toc = Lines(world.Run({"tesk_toc", "192.168.0.10"}).output);
    QCOMPARE(toc.size(), 3);
    const TocLine line = ReadTocLine(toc[1]);
    QCOMPARE(line.startup, startup);
    if (kilobytes > 0)
        QCOMPARE(line.kilobytes, kilobytes);
    else
        QVERIFY2(line.kilobytes > 0 && line.kilobytes < 1024, line.sizeText.constData());
    // The listing gives whole KB; demanding an exact match shows that the image has no odd bytes
    // that rounding would hide.
    QCOMPARE(QFileInfo(QString::fromLocal8Bit(image)).size(), line.kilobytes * 1024);
}

// Read by xorriso: the volume label and DVD mark, and the files a PS2 disc boots from.
void TestToolSimImage::anotherReaderSeesTheSameDisc()
{
    World world;
    const QString image = world.path("game.iso");
    world.Must({"sim_image", QFile::encodeName(image), "SLES_520.01", "ISLAND GAME", "--dvd", "--size-mb", "2"});
    // -no_rc keeps xorriso from reading start-up files, so a user's settings cannot change the
    // output; -indev opens the image as input only.
    const Result listed = world.RunProgram(
        QStringLiteral("/usr/bin/xorriso"), {"-no_rc", "-indev", QFile::encodeName(image), "-pvd_info", "-ls", "/"});
    QVERIFY2(listed.status == 0, listed.output.constData());
    for (const char *expected :
         {"Volume Id    : ISLAND GAME", "Volume Set Id: PS2DVD", "'SYSTEM.CNF'", "'SLES_520.01'", "'DATA.BIN'"})
        QVERIFY2(listed.output.contains(expected), listed.output.constData());

    const QString extracted = world.path("SYSTEM.CNF");
    // xorriso copies files out to disk only when that is allowed, which starting it under the name
    // osirrox does.
    const Result copied = world.RunProgram(QStringLiteral("/usr/bin/osirrox"),
                                           {"-no_rc", "-indev", QFile::encodeName(image), "-extract", "/SYSTEM.CNF",
                                            QFile::encodeName(extracted)});
    QVERIFY2(copied.status == 0, copied.output.constData());
    // The bytes are compared exactly: one backslash on the disc, ;1 as the ISO 9660 version
    // number, and CR LF at the end of each line, the last included.
    QCOMPARE(ReadAll(extracted), QByteArray("BOOT2 = cdrom0:\\SLES_520.01;1\r\nVER = 1.00\r\nVMODE = PAL\r\n"));
}

// A large image costs no disk space beyond its few written sectors.
void TestToolSimImage::paddingIsAHole()
{
    World world;
    const QByteArray image = QFile::encodeName(world.path("big.iso"));
    world.Must({"sim_image", image, "SLES_123.45", "BIG", "--size-mb", "2048"});
    struct stat info {};
    // QFileInfo tells only the length; the space really used needs stat.
    QCOMPARE(::stat(image.constData(), &info), 0);
    // 2048 * 1024 * 1024 is 2^31, one more than a 32-bit int holds, so the first factor is widened
    // before multiplying.
    QCOMPARE(qint64(info.st_size), qint64(2048) * 1024 * 1024);
    // st_blocks counts units of 512 bytes, so 1 MiB is 2048 of them and the image must use fewer.
    // This needs a file system that supports holes.
    QVERIFY2(qint64(info.st_blocks) * 512 < 1024 * 1024, qPrintable(QString::number(info.st_blocks)));
    const Result info2 = world.Run({"cdvd_info", image});
    QCOMPARE(Lines(info2.output), QList<QByteArray>{"\"SLES_123.45\" \"BIG\""});
}

void TestToolSimImage::refused_data()
{
    QTest::addColumn<QList<QByteArray>>("args"); // after "sim_image OUT"
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("said");
    // Status 1 with the usage text stands for a command line of the wrong form; 116 stands for one
    // of the right form with a value that cannot be used.
    QTest::newRow("no title") << QList<QByteArray>{"SLES_123.45"} << 1 << QByteArray("usage: garvo sim_image");
    QTest::newRow("unknown option") << QList<QByteArray>{"SLES_123.45", "T", "--cd"} << 1
                                    << QByteArray("usage: garvo sim_image");
    QTest::newRow("size without number") << QList<QByteArray>{"SLES_123.45", "T", "--size-mb"} << 1
                                         << QByteArray("usage: garvo sim_image");
    QTest::newRow("size not a number") << QList<QByteArray>{"SLES_123.45", "T", "--size-mb", "6MB"} << 116
                                       << QByteArray("\"6MB\" is not a size in MB");
    // 4097 MiB is above 2^32 bytes, which are 4096 MiB.
    QTest::newRow("size past 32-bit file sizes") << QList<QByteArray>{"SLES_123.45", "T", "--size-mb", "4097"} << 116
                                                 << QByteArray("\"4097\" is not a size in MB");
    QTest::newRow("startup ID with a path") << QList<QByteArray>{"../SLES_123.45", "T"} << 116
                                            << QByteArray("is not a startup ID");
    QTest::newRow("startup ID with a blank") << QList<QByteArray>{"SLES 123.45", "T"} << 116
                                             << QByteArray("is not a startup ID");
    QTest::newRow("startup ID with two dots") << QList<QByteArray>{"SLES.123.45", "T"} << 116
                                              << QByteArray("is not a startup ID");
    QTest::newRow("startup ID empty") << QList<QByteArray>{"", "T"} << 116 << QByteArray("is not a startup ID");
    // The image holds its own SYSTEM.CNF; the clash is found although the case differs.
    QTest::newRow("startup ID naming SYSTEM.CNF") << QList<QByteArray>{"system.cnf", "T"} << 116
                                                  << QByteArray("a file the image holds already");
    QTest::newRow("title past 32 bytes") << QList<QByteArray>{"SLES_123.45", QByteArray(33, 'T')} << 116
                                         << QByteArray("longer than a volume label's 32 bytes");
}

// Each refusal names what is wrong and leaves the file that was there untouched.
void TestToolSimImage::refused()
{
    QFETCH(QList<QByteArray>, args);
    QFETCH(int, status);
    QFETCH(QByteArray, said);
    World world;
    const QString image = world.path("game.iso");
    QFile kept(image);
    // The text is 15 bytes; a short write would make the last comparison fail for the wrong
    // reason.
    QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("the user's file") == 15);
    kept.close();
    const Result result = world.Run(QList<QByteArray>{"sim_image", QFile::encodeName(image)} + args);
    QCOMPARE(result.status, status);
    QVERIFY2(result.output.startsWith("garvo: ") && result.output.contains(said), result.output.constData());
    QCOMPARE(ReadAll(image), QByteArray("the user's file"));
}

// Never into the simulated devices, never over a folder.
void TestToolSimImage::refusedPlaces()
{
    World world;
    const Result inside = world.Run({"sim_image", world.sim() + "/game.iso", "SLES_123.45", "T"});
    QCOMPARE(inside.status, 115);
    QVERIFY2(inside.output.contains("inside the simulated devices' folder"), inside.output.constData());
    // The folder is spelled out as "sim" here, so this line has to follow if world.sim() ever
    // names another place; otherwise it would pass without checking anything.
    QVERIFY(!QFile::exists(world.path("sim/game.iso")));
    QVERIFY(QDir().mkpath(world.path("games")));
    const Result folder = world.Run({"sim_image", QFile::encodeName(world.path("games")), "SLES_123.45", "T"});
    QCOMPARE(folder.status, 114);
    QVERIFY2(folder.output.contains("is a folder"), folder.output.constData());
}

QTEST_GUILESS_MAIN(TestToolSimImage)
#include "test_tool_simimage.moc"
