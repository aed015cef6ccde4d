// Every exit status the program maps to a message, each from a real cause, and a failing
// command leaves the simulated disks exactly as they were.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "tests/support/toolkit.h"

using namespace ToolKit;

using Command = QList<QByteArray>;

// Each table row names a command line and the exit status it must end with. initTestCase() builds
// the image files once, and the tests only read them. Each row then sets up a World of its own,
// turns the short file names of its command into real paths with Resolve(), and runs the tool.
// Since no two rows share a world, rows can be added or reordered freely, but a fixture that
// changes affects each row naming it.
class TestToolStatus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void status_data();
    void status();
    void outputThatIsNoPlainFile_data();
    void outputThatIsNoPlainFile();
    void unknownTargetSaysSo_data();
    void unknownTargetSaysSo();
    void hugeDriveConfIsReadToItsCap();

private:
    // Turns a leading @ into a path among the shared fixtures and a leading % into one inside the
    // row's own world; other arguments pass unchanged. The tables need such marks because they are
    // filled before the world of a row exists.
    QByteArray Resolve(const QByteArray &arg, const World &world) const;
    QTemporaryDir fixtures_;
};

// Every file of the sim with a digest of its content; lock files come and go.
static QMap<QString, QByteArray> Snapshot(const QString &sim)
{
    QMap<QString, QByteArray> files;
    // QDir::Hidden matters: a temporary file left behind under a dot name would otherwise go
    // unnoticed. Only files are listed, so an empty folder that appears or vanishes does not show
    // up in a comparison.
    QDirIterator it(sim, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName() == QLatin1String("lock"))
            continue;
        // Keys are relative paths and values depend on content alone, so a file rewritten with the
        // same bytes counts as unchanged, while an added, removed or renamed one makes two
        // snapshots differ.
        files.insert(QDir(sim).relativeFilePath(path),
                     QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha1));
    }
    return files;
}

void TestToolStatus::initTestCase()
{
    QVERIFY(fixtures_.isValid());
    World maker;
    // Moves a made image out of the maker's folder into the shared one. QVERIFY inside a lambda
    // returns from the lambda only, so later lines still run after a failure; the failure is
    // recorded all the same, and QtTest then skips the test functions.
    auto keep = [&](const QString &made, const QString &name) {
        QVERIFY2(!made.isEmpty(), qPrintable(name));
        QVERIFY(QFile::rename(made, QDir(fixtures_.path()).filePath(name)));
    };
    keep(maker.MakeImage("game.iso", "SLES_123.45", "Game"), "game.iso");
    keep(maker.MakeImage("big.iso", "SLES_555.55", "Big", {"--size-mb", "3"}), "big.iso");
    keep(maker.MakeIso("plain.iso", {{"README.TXT", "data only\n"}}, "PLAIN"), "plain.iso");
    // A first PlayStation's SYSTEM.CNF: BOOT, no BOOT2.
    keep(maker.MakeIso("psone.iso", {{"SYSTEM.CNF", "BOOT = cdrom:\\SLUS_000.01;1\r\n"}}, "PSONE"),
         "psone.iso");
    keep(maker.MakeIso("badboot.iso", {{"SYSTEM.CNF", "BOOT2 = host0:SLES_1;1\r\n"}}, "BAD"), "badboot.iso");
    QFile damaged(QDir(fixtures_.path()).filePath("damaged.iso"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // 64 KiB are 32 sectors of 2048 bytes, so sector 16, where ISO 9660 puts its first volume
    // descriptor, exists but holds only x. The image is thus rejected for its content and not for
    // being too short.
    damaged.write(QByteArray(64 * 1024, 'x'));
    damaged.close();
    // The bytes are those of the good game.iso, so the 114 of the GI row can only come from the
    // file's name.
    QVERIFY(QFile::copy(QDir(fixtures_.path()).filePath("game.iso"), QDir(fixtures_.path()).filePath("game.gi")));
    QVERIFY(QDir(fixtures_.path()).mkpath("folder.iso"));
    // Cue sheets whose data file is a pipe that nobody writes to, and a folder.
#ifdef Q_OS_UNIX
    QVERIFY(::mkfifo(QFile::encodeName(QDir(fixtures_.path()).filePath("pipe.bin")).constData(), 0600) == 0);
#endif
    for (const char *name : {"pipe", "folder"}) {
        QFile cue(QDir(fixtures_.path()).filePath(QStringLiteral("%1.cue").arg(QLatin1String(name))));
        QVERIFY(cue.open(QIODevice::WriteOnly));
        // pipe.cue names pipe.bin and folder.cue names folder.iso, the folder made above. Wrapping
        // the literal in QByteArray makes the comparison look at the text; two plain char pointers
        // would be compared by address.
        cue.write("FILE \"" + QByteArray(name) + (name == QByteArray("pipe") ? ".bin" : ".iso") +
                  "\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
    }
    QVERIFY(QFile::copy(QDir(fixtures_.path()).filePath("game.iso"),
                        QDir(fixtures_.path()).filePath("line\nbreak.iso")));

    // NRG files whose chunk framing is broken: libcdio would trust what it reads there.
    const QString game = QDir(fixtures_.path()).filePath("game.iso");
    // The chunks start right behind the ISO's bytes, so isoSize + n is byte n of the chunk area.
    // The first chunk has its id at 0, its length at 4 and the track's size at 12; it takes 8 + 20
    // = 28 bytes, which puts the length of the next chunk at 28 + 4 = 32. Numbers are big-endian.
    const qsizetype isoSize = QFileInfo(game).size();
    // Starts from a well-formed NRG and breaks one field. The patches overwrite bytes without
    // changing the file's length; otherwise the footer would no longer be where it belongs and
    // each file would fail for that reason too.
    auto nrg = [&](const QString &name, auto patch) {
        const QString path = QDir(fixtures_.path()).filePath(name);
        QVERIFY(WriteNrg(game, path, false));
        QByteArray data = ReadAll(path);
        patch(data);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    };
    // The footer points into the track data instead of at the chunks.
    nrg("pointer.nrg", [](QByteArray &d) { d.replace(d.size() - 4, 4, QByteArray::fromHex("00000800")); });
    // The track table claims more data than lies before the chunks.
    nrg("track.nrg", [&](QByteArray &d) { d.replace(isoSize + 12, 4, QByteArray::fromHex("7fffffff")); });
    // A chunk length that runs past the footer.
    nrg("length.nrg", [&](QByteArray &d) { d.replace(isoSize + 4, 4, QByteArray::fromHex("00ffffff")); });
    // A session chunk whose length runs far past the end.
    nrg("session.nrg", [&](QByteArray &d) { d[isoSize + 32] = char(0xff); });
    // No END! chunk.
    nrg("noend.nrg", [](QByteArray &d) { d.replace(d.indexOf("END!"), 4, "DONE"); });
    // An NRG by name without any footer.
    QVERIFY(QFile::copy(game, QDir(fixtures_.path()).filePath("nofooter.nrg")));
}

void TestToolStatus::status_data()
{
    QTest::addColumn<QList<Command>>("setup");
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("status");

    const QByteArray ip = "192.168.0.10";
    const QList<Command> none;
    // A braced list cannot stand to the right of <<, so this function's parameter types turn the
    // lists into a setup and a command.
    auto row = [](const char *name, const QList<Command> &setup, const Command &command, int status) {
        QTest::newRow(name) << setup << command << status;
    };

    row("inject works", none, {"inject_cd", ip, "New", "@game.iso", "SLES_123.45"}, 0);
    // The longest name that is allowed; the rows with 33 further down are its counterpart just
    // over the limit.
    row("name of 32 bytes", none, {"inject_cd", ip, QByteArray(32, 'n'), "@game.iso"}, 0);
    // The program limits a name to 32 characters and hands it on as UTF-8 on Linux.
    row("name of 32 UTF-8 characters", none, {"inject_cd", ip, QByteArray("\xc3\xa4").repeated(32), "@game.iso"}, 0);
    // The same psone.iso without a startup argument ends with 113 below: a given startup makes the
    // missing BOOT2 line irrelevant.
    row("startup given, SYSTEM.CNF without BOOT2", none, {"inject_cd", ip, "One", "@psone.iso", "SLUS_000.01"}, 0);

    row("101 toc of a PC disk", none, {"tesk_toc", "hdd0:"}, 101);
    row("101 inject onto a PC disk", none, {"inject_cd", "hdd0:", "New", "@game.iso"}, 101);
    row("101 extract onto a PC disk", none, {"extract", ip, "Present", "hdd0::Present.iso"}, 101);
    row("103 delete a missing name", none, {"delete", ip, "Absent"}, 103);
    row("103 extract a missing name", none, {"extract", ip, "Absent", "%out.iso"}, 103);
    row("103 names compare exactly", none, {"delete", ip, "present"}, 103);
    // The 104 rows are targets whose form is wrong; the 105 rows below are well formed but name
    // something this world does not have.
    row("104 three octets", none, {"tesk_toc", "192.168.0"}, 104);
    row("104 octet above 255", none, {"tesk_toc", "192.168.0.256"}, 104);
    row("104 leading zero", none, {"tesk_toc", "192.168.0.010"}, 104);
    row("104 disk without colon", none, {"tesk_toc", "hdd1"}, 104);
    row("104 disk number with a leading zero", none, {"tesk_toc", "hdd01:"}, 104);
    row("104 drive as a disk", none, {"tesk_toc", "cd0:"}, 104);
    // The sim keeps a console's files in a folder named after its address, so a target that is a
    // path has to be refused by its form before it can lead to another folder.
    row("104 path as a target", none, {"delete", "../consoles", "Present"}, 104);
    row("105 no console there", none, {"tesk_toc", "10.0.0.99"}, 105);
    row("105 no such disk", none, {"inject_cd", "hdd5:", "New", "@game.iso"}, 105);
    row("105 no such drive", none, {"inject_cd", ip, "New", "cd4:"}, 105);
    row("105 second console absent", none, {"extract", ip, "Present", "10.0.0.98:Present.iso"}, 105);
    row("106 image larger than free space", none, {"inject_cd", "192.168.0.11", "Big", "@big.iso"}, 106);
    row("106 copy onto a full console", none, {"extract", ip, "Big one", "192.168.0.11:Big one.iso"}, 106);
    row("110 name exists", none, {"inject_dvd", ip, "Present", "@game.iso"}, 110);
    // The image stored on hdd1: is called "On hdd1", so the clash is only found when the .iso of
    // the destination is left out of the name.
    row("110 name exists on the second disk", none, {"extract", ip, "Present", "hdd1::On hdd1.iso"}, 110);
    row("111 damaged image", none, {"inject_cd", ip, "New", "@damaged.iso"}, 111);
    // nofooter.nrg is a byte copy of the good game.iso, so its 111 shows that the .nrg ending
    // decides how the file is read.
    for (const char *name : {"pointer.nrg", "track.nrg", "length.nrg", "session.nrg", "noend.nrg",
                             "nofooter.nrg"})
        QTest::newRow(qPrintable(QStringLiteral("111 damaged NRG: %1").arg(QLatin1String(name))))
            << none << Command{"inject_cd", ip, "New", "@" + QByteArray(name)} << 111;
    row("112 no SYSTEM.CNF", none, {"inject_cd", ip, "New", "@plain.iso"}, 112);
    // cd1: exists but holds no disc, unlike cd4: above, which does not exist and gives 105.
    row("112 empty drive", none, {"inject_cd", ip, "New", "cd1:"}, 112);
    row("113 no BOOT2 line", none, {"inject_cd", ip, "New", "@psone.iso"}, 113);
    row("113 BOOT2 not on the disc", none, {"cdvd_info", "@badboot.iso"}, 113);
    row("114 GI image", none, {"inject_cd", ip, "New", "@game.gi"}, 114);
    row("114 a folder as image", none, {"cdvd_info", "@folder.iso"}, 114);
#ifdef Q_OS_UNIX
    // A plain open of a pipe for reading waits until somebody writes, so a command that opened it
    // before looking at its type would hang here instead of ending.
    row("114 cue sheet whose data file is a pipe", none, {"inject_cd", ip, "New", "@pipe.cue"}, 114);
#endif
    row("114 cue sheet whose data file is a folder", none, {"cdvd_info", "@folder.cue"}, 114);
    row("115 power off an attached disk", none, {"poweroff", "hdd1:"}, 115);
    row("115 extract into the sim folder", none, {"extract", ip, "Present", "%sim/consoles/x.iso"}, 115);
    row("115 dump over a stored image", none, {"dump", "cd0:", "%sim/consoles/192.168.0.10/images/000001.iso"}, 115);
    row("116 name of 33 bytes", none, {"inject_cd", ip, QByteArray(33, 'n'), "@game.iso"}, 116);
    // Each character is two bytes in UTF-8. The 32 accepted above are already 64 bytes long, so it
    // is characters that count, not bytes.
    row("116 name of 33 UTF-8 characters", none, {"inject_cd", ip, QByteArray("\xc3\xa4").repeated(33), "@game.iso"}, 116);
    row("116 name of 33 bytes, not UTF-8", none, {"inject_cd", ip, QByteArray(33, '\xe4'), "@game.iso"}, 116);
    // 32 whole characters plus the first byte of a two-byte one: the incomplete rest must still
    // count towards the length, or the name would pass as 32.
    row("116 name cut inside a UTF-8 character", none, {"inject_cd", ip, QByteArray(32, 'n') + "\xc3", "@game.iso"}, 116);
    row("116 name with a line break", none, {"inject_cd", ip, "Two\nLines", "@game.iso"}, 116);
    row("116 flag digit 9", none, {"inject_cd", ip, "New", "@game.iso", "SLES_123.45", "+1+9"}, 116);
    row("116 startup with a quote", none, {"inject_cd", ip, "New", "@game.iso", "SLES\"1"}, 116);
    // The fixture really exists, so the refusal is due to the line break and not to a missing
    // file. drive.conf keeps the disc's path on a line of its own, which a break would split.
    row("116 disc path with a line break", none, {"sim_insert", "cd1:", "@line\nbreak.iso"}, 116);
    // The setup step runs before the snapshot, so what the power-off itself changes is not held
    // against the failing command.
    row("117 console powered off", {{"poweroff", ip}}, {"tesk_toc", ip}, 117);
    row("117 inject onto a powered-off console", {{"poweroff", ip}}, {"inject_cd", ip, "New", "@game.iso"}, 117);
    row("120 missing image", none, {"inject_cd", ip, "New", "@missing.iso"}, 120);
    row("120 missing image for disc info", none, {"cdvd_info", "@missing.iso"}, 120);
    row("120 destination folder missing", none, {"extract", ip, "Present", "%nowhere/x.iso"}, 120);
    row("1 unknown command", none, {"format_everything", ip}, 1);
    row("1 missing arguments", none, {"extract", ip, "Present"}, 1);
}

QByteArray TestToolStatus::Resolve(const QByteArray &arg, const World &world) const
{
    if (arg.startsWith('@'))
        return QFile::encodeName(QDir(fixtures_.path()).filePath(QString::fromUtf8(arg.mid(1))));
    if (arg.startsWith('%'))
        return world.bytes(QString::fromUtf8(arg.mid(1)));
    return arg;
}

void TestToolStatus::status()
{
    QFETCH(QList<Command>, setup);
    QFETCH(Command, command);
    QFETCH(int, status);

    World world;
    const QByteArray game = Resolve("@game.iso", world);
    world.Must({"sim_console", "192.168.0.10"});
    // The small size leaves too little room for big.iso, as the 106 rows require.
    world.Must({"sim_console", "192.168.0.11", "2"});
    world.Must({"sim_disk", "hdd0:", "pc", "1000"});
    world.Must({"sim_disk", "hdd1:", "ps2", "8000"});
    world.Must({"sim_drive", "cd0:"});
    world.Must({"sim_drive", "cd1:"});
    world.Must({"sim_insert", "cd0:", game});
    // This has to stay the first install on the console: the row that dumps over a stored image
    // names images/000001.iso.
    world.Must({"inject_cd", "192.168.0.10", "Present", game});
    world.Must({"inject_cd", "192.168.0.10", "Big one", Resolve("@big.iso", world)});
    world.Must({"inject_cd", "hdd1:", "On hdd1", game});
    for (const Command &step : setup)
        world.Must(step);

    Command resolved;
    for (const QByteArray &arg : command)
        resolved << Resolve(arg, world);
    const QMap<QString, QByteArray> before = Snapshot(QFile::decodeName(world.sim()));
    const Result result = world.Run(resolved);
    // QVERIFY2 instead of QCOMPARE, so that a wrong status is reported together with what the tool
    // printed.
    QVERIFY2(result.status == status,
             qPrintable(QStringLiteral("status %1, output: %2").arg(result.status).arg(QString::fromLocal8Bit(result.output))));
    if (status != 0) {
        QCOMPARE(Snapshot(QFile::decodeName(world.sim())), before);
        // out.iso lies beside the sim folder, where the snapshot does not look, so a file left by
        // a failed extract needs a check of its own.
        QVERIFY(!QFile::exists(world.path("out.iso")));
    }
}

// A copy into a file ends by putting the finished file in place of the one named: a pipe,
// or a link to one, must stay what it is.
void TestToolStatus::outputThatIsNoPlainFile_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("extract into a pipe") << QByteArray("extract") << false;
    QTest::newRow("dump into a pipe") << QByteArray("dump") << false;
    QTest::newRow("extract into a link to a pipe") << QByteArray("extract") << true;
}

void TestToolStatus::outputThatIsNoPlainFile()
{
#ifndef Q_OS_UNIX
    QSKIP("named pipes in the file system are POSIX");
#else
    QFETCH(QByteArray, command);
    QFETCH(bool, throughLink);
    World world;
    const QByteArray game = Resolve("@game.iso", world);
    world.Must({"sim_console", "192.168.0.10"});
    world.Must({"inject_cd", "192.168.0.10", "Present", game});
    world.Must({"sim_drive", "cd0:"});
    world.Must({"sim_insert", "cd0:", game});
    const QByteArray pipe = world.bytes("pipe");
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    QByteArray named = pipe;
    if (throughLink) {
        named = world.bytes("link.iso");
        QVERIFY(QFile::link(QString::fromLocal8Bit(pipe), QString::fromLocal8Bit(named)));
    }
    const Result result = command == "dump" ? world.Run({"dump", "cd0:", named})
                                            : world.Run({"extract", "192.168.0.10", "Present", named});
    QCOMPARE(result.status, 114);
    struct stat info {};
    QCOMPARE(::lstat(pipe.constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    // lstat looks at the link itself. A rename onto the link would replace the link and leave the
    // pipe untouched, so checking the pipe alone would miss it.
    QCOMPARE(::lstat(named.constData(), &info), 0);
    QVERIFY(throughLink ? S_ISLNK(info.st_mode) : S_ISFIFO(info.st_mode));
#endif
}

// What the program shows for a device that is not there is the tool's own line.
void TestToolStatus::unknownTargetSaysSo_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QByteArray>("output");
    const QByteArray console = "garvo: 192.168.0.99: no such console\n";
    const QByteArray ip = "192.168.0.99";
    QTest::newRow("table of contents") << Command{"tesk_toc", ip} << console;
    QTest::newRow("install") << Command{"inject_cd", ip, "New", "@game.iso"} << console;
    QTest::newRow("copy back") << Command{"extract", ip, "Present", "%out.iso"} << console;
    QTest::newRow("delete") << Command{"delete", ip, "Present"} << console;
    QTest::newRow("format") << Command{"initialize", ip} << console;
    QTest::newRow("power off") << Command{"poweroff", ip} << console;
    QTest::newRow("attached disk") << Command{"tesk_toc", "hdd7:"} << QByteArray("garvo: hdd7: no such disk\n");
    // The console in this row is the one the test creates, so the drive is the only thing missing.
    QTest::newRow("drive") << Command{"inject_cd", "192.168.0.10", "New", "cd5:"}
                           << QByteArray("garvo: cd5: no such drive\n");
}

void TestToolStatus::unknownTargetSaysSo()
{
    QFETCH(Command, command);
    QFETCH(QByteArray, output);
    World world;
    world.Must({"sim_console", "192.168.0.10"});
    Command resolved;
    for (const QByteArray &arg : command)
        resolved << Resolve(arg, world);
    const Result result = world.Run(resolved);
    QCOMPARE(result.status, 105);
    // The whole output is compared, so a progress line or a second message would fail the row as
    // well.
    QCOMPARE(result.output, output);
}

// A drive.conf grown huge (here a sparse file of more than a GiB) is read only as far as
// any of the sim's files can be long: the line far behind does not count.
void TestToolStatus::hugeDriveConfIsReadToItsCap()
{
    World world;
    world.Must({"sim_drive", "cd0:"});
    world.Must({"sim_insert", "cd0:", Resolve("@game.iso", world)});
    QFile conf(QFile::decodeName(world.sim()) + "/drives/cd0/drive.conf");
    QVERIFY(conf.open(QIODevice::ReadWrite));
    // Seeking past the end and writing leaves a hole that reads as zeros. The file becomes 2^30 +
    // 7 bytes long, while the tool's own lines at its start stay, as ReadWrite does not truncate.
    QVERIFY(conf.seek(qint64(1) << 30));
    QVERIFY(conf.write("\ndisc=\n") > 0);
    // QFile buffers writes, so the file must be closed before the tool runs, or the tool might not
    // see the far line.
    conf.close();
    const Result query = world.Run({"query"});
    QCOMPARE(query.status, 0);
    // An empty disc= line, had it been read, would stand for a drive without a disc; the game
    // still being listed shows it was not.
    QVERIFY2(query.output.contains("\tcd0:  [CD 1MB] SLES_123.45 \"Game\"\n"), query.output.constData());
}

// The class is defined in this .cpp file, so moc's output has to be included here for the slots to
// be found.
QTEST_GUILESS_MAIN(TestToolStatus)
#include "test_tool_status.moc"
