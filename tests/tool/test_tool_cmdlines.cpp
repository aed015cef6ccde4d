// The tool run through exec_cli with the very argument strings the program forms: empty
// startup IDs and flag texts vanish in the split, paths arrive quoted or in pieces.
#include <QDir>
#include <QFile>
#include <QTest>

#include "bridge/runpipe.h"
#include "tests/support/toolkit.h"

using namespace ToolKit;

namespace {

// Passes whole command lines to exec_cli and checks the exit status, the printed text and the
// images that result. QTest calls init and cleanup around each test function and each data row, so
// every row starts with a new world of one console, one PS2 disk and a drive with a disc in it.
// Exec empties this buffer, the Collect callback fills it while exec_cli runs, and Exec copies it
// into the result.
QByteArray g_output;

int RUNPIPE_CALL Collect(const char *bytes, int32_t length)
{
    g_output.append(bytes, length);
    return 0;
}

} // namespace

class TestToolCmdlines : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void installForms_data();
    void installForms();
    void copiesAndListings();

private:
    Result Exec(const QByteArray &arguments);
    World *world_ = nullptr;
    QString game_;
};

void TestToolCmdlines::init()
{
    world_ = new World;
    // exec_cli is given no environment, so the simulated world is named in this process's own, and
    // cleanup has to take it out again.
    qputenv("GARVO_SIM", world_->sim());
    qputenv("GARVO_REAL_DRIVES", "0");
    // The blank in the file name is deliberate: it makes the quoted and the unquoted form of the
    // path split differently.
    game_ = world_->MakeImage("my game.iso", "SLES_123.45", "Game One");
    QVERIFY(!game_.isEmpty());
    world_->Must({"sim_console", "192.168.0.10"});
    world_->Must({"sim_disk", "hdd1:", "ps2"});
    world_->Must({"sim_drive", "cd0:"});
    world_->Must({"sim_insert", "cd0:", QFile::encodeName(game_)});
}

void TestToolCmdlines::cleanup()
{
    qunsetenv("GARVO_SIM");
    qunsetenv("GARVO_REAL_DRIVES");
    delete world_;
    world_ = nullptr;
}

Result TestToolCmdlines::Exec(const QByteArray &arguments)
{
    g_output.clear();
    Result result;
    result.status = exec_cli(QFile::encodeName(StandIn()).constData(), arguments.constData(),
                             QFile::encodeName(world_->path(QString())).constData(), Collect);
    result.output = g_output;
    return result;
}

void TestToolCmdlines::installForms_data()
{
    QTest::addColumn<QByteArray>("arguments"); // @ stands for the quoted image path
    QTest::addColumn<QByteArray>("startup");
    QTest::addColumn<QByteArray>("digits");
    QTest::newRow("drive, DVD, flags") << QByteArray("inject_dvd 192.168.0.10 \"My Game\" cd0: SLES_123.45 +1+3")
                                       << QByteArray("SLES_123.45") << QByteArray("13");
    QTest::newRow("no flags: trailing blank") << QByteArray("inject_cd 192.168.0.10 \"My Game\" @ SLES_999.99 ")
                                              << QByteArray("SLES_999.99") << QByteArray();
    QTest::newRow("no startup: two blanks") << QByteArray("inject_cd 192.168.0.10 \"My Game\" @  +2")
                                            << QByteArray("SLES_123.45") << QByteArray("2");
    QTest::newRow("neither") << QByteArray("inject_cd 192.168.0.10 \"My Game\" cd0:  ")
                             << QByteArray("SLES_123.45") << QByteArray();
}

void TestToolCmdlines::installForms()
{
    QFETCH(QByteArray, arguments);
    QFETCH(QByteArray, startup);
    QFETCH(QByteArray, digits);
    arguments.replace("@", "\"" + QFile::encodeName(game_) + "\"");
    const Result inject = Exec(arguments);
    QVERIFY2(inject.status == 0, inject.output.constData());
    const QList<QByteArray> lines = Lines(Exec("tesk_toc 192.168.0.10").output);
    // A heading, the one installed image and the totals make three lines, so the image is at index
    // 1.
    QCOMPARE(lines.size(), 3);
    const TocLine line = ReadTocLine(lines[1]);
    QCOMPARE(line.name, QByteArray("My Game"));
    QCOMPARE(line.startup, startup);
    // Digits are compared both ways, so a flag nobody asked for fails too: with "13", the digits 2
    // and 4 to 8 must be absent.
    for (char d = '1'; d <= '8'; ++d)
        QCOMPARE(line.flags.contains(d), digits.contains(d));
    // The media column is three characters wide, so CD is compared with its trailing blank.
    QCOMPARE(line.media, QByteArray(arguments.startsWith("inject_dvd") ? "DVD" : "CD "));
}

void TestToolCmdlines::copiesAndListings()
{
    QVERIFY(Exec("inject_cd 192.168.0.10 \"My Game\" cd0: SLES_123.45 ").status == 0);
    const QByteArray folder = QFile::encodeName(world_->path("out"));
    QVERIFY(QDir().mkpath(world_->path("out")));

    QCOMPARE(Exec("extract 192.168.0.10 \"My Game\" \"" + folder + "/My Game.iso\"").status, 0);
    QCOMPARE(ReadAll(world_->path("out/My Game.iso")), ReadAll(game_));
    // The same command writes to another console when the destination names one: hdd1: is the
    // target, and the part after the next colon, less .iso, becomes the image's name.
    QCOMPARE(Exec("extract 192.168.0.10 \"My Game\" \"hdd1::My Game.iso\"").status, 0);
    QCOMPARE(ReadTocLine(Lines(Exec("tesk_toc hdd1:").output).value(1)).name, QByteArray("My Game"));
    QCOMPARE(Exec("dump cd0: \"" + folder + "/dump.iso\"").status, 0);
    QCOMPARE(ReadAll(world_->path("out/dump.iso")), ReadAll(game_));

    // The disc query names a file unquoted; its blank splits the path.
    const Result info = Exec("cdvd_info " + QFile::encodeName(game_));
    QCOMPARE(info.status, 0);
    QCOMPARE(info.output, QByteArray("\"SLES_123.45\" \"Game One\"\n"));
    QVERIFY(Exec("query").output.contains("\tcd0:  [CD "));

    QCOMPARE(Exec("delete 192.168.0.10 \"My Game\"").status, 0);
    // Two lines are the heading and the totals, so no image is left.
    QCOMPARE(Lines(Exec("tesk_toc 192.168.0.10").output).size(), 2);
    QCOMPARE(Exec("initialize hdd1:").status, 0);
    QCOMPARE(Lines(Exec("tesk_toc hdd1:").output).size(), 2);
    QCOMPARE(Exec("poweroff 192.168.0.10").status, 0);
    // A console that has been switched off answers a listing with status 117.
    QCOMPARE(Exec("tesk_toc 192.168.0.10").status, 117);
}

QTEST_GUILESS_MAIN(TestToolCmdlines)
#include "test_tool_cmdlines.moc"
