// Copies report progress in the shape the status window reads, and a copy stopped by a
// signal ends with 109 and leaves nothing behind.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

#include "tests/support/toolkit.h"

using namespace ToolKit;

// Runs the tool's copy commands on simulated devices, one to its end and the others cut short by a
// signal, and judges them by output, exit status and the files left. Each test starts from its own
// World, sets up devices with Must, then does the watched copy with Run, or with Running where it
// has to act while the copy goes on. The lowest rate goes in after the set-up copy, so that only
// the watched one is slow enough to catch. FilesUnder lists files before and after, so a leftover
// shows as a difference.
class TestToolInterrupt : public QObject {
    Q_OBJECT

private slots:
    void progressLines();
    void interrupted_data();
    void interrupted();
};

static QStringList FilesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The lock file is no leftover, so its presence in one list and not the other must not
        // count.
        if (QFileInfo(path).fileName() != QLatin1String("lock"))
            files << QDir(folder).relativeFilePath(path);
    }
    // The iterator promises no order, and the lists are compared item by item.
    files.sort();
    return files;
}

void TestToolInterrupt::progressLines()
{
    World world;
    const QString game = world.MakeImage("game.iso", "SLES_123.45", "Game", {"--size-mb", "2"});
    world.Must({"sim_console", "192.168.0.10"});
    world.Must({"sim_rate", QByteArray::number(4 * 1024 * 1024)}); // half a second
    const Result inject = world.Run({"inject_cd", "192.168.0.10", "Watched", game.toLocal8Bit()});
    QCOMPARE(inject.status, 0);
    const QRegularExpression shape(QStringLiteral("^(\\d+)%, \\d+\\.\\d MB/s, (\\d\\d:\\d\\d|--:--) left$"));
    const QList<QByteArray> lines = Lines(inject.output);
    QVERIFY2(lines.size() >= 3, inject.output.constData());
    int last = -1;
    for (const QByteArray &line : lines) {
        const QRegularExpressionMatch match = shape.match(QString::fromLatin1(line));
        QVERIFY2(match.hasMatch(), line.constData());
        // What the status window reads: the text before the first "%" as a whole number.
        const int percent = line.left(line.indexOf('%')).toInt();
        // A percentage may repeat but not fall; last starts at -1 so that a first line of 0%
        // passes.
        QVERIFY(percent >= last && percent <= 100);
        last = percent;
    }
    QCOMPARE(last, 100);
}

void TestToolInterrupt::interrupted_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("signal");
    QTest::newRow("inject, SIGTERM") << QByteArray("inject") << int(SIGTERM);
    QTest::newRow("inject, SIGINT") << QByteArray("inject") << int(SIGINT);
    QTest::newRow("extract to a file, SIGTERM") << QByteArray("extract") << int(SIGTERM);
    QTest::newRow("extract to a console, SIGTERM") << QByteArray("copy") << int(SIGTERM);
    QTest::newRow("dump, SIGINT") << QByteArray("dump") << int(SIGINT);
}

void TestToolInterrupt::interrupted()
{
    QFETCH(QByteArray, command);
    QFETCH(int, signal);
    World world;
    const QString game = world.MakeImage("game.iso", "SLES_123.45", "Game", {"--size-mb", "4"});
    world.Must({"sim_console", "192.168.0.10"});
    world.Must({"sim_disk", "hdd1:", "ps2"});
    world.Must({"sim_drive", "cd0:"});
    world.Must({"sim_insert", "cd0:", game.toLocal8Bit()});
    world.Must({"inject_cd", "192.168.0.10", "Stored", game.toLocal8Bit()});
    QDir(world.path(QString())).mkpath("out");
    world.Must({"sim_rate", QByteArray::number(512 * 1024)}); // eight seconds for the whole copy
    // Taken after the last set-up step, so that what those steps wrote is in both lists.
    const QStringList simBefore = FilesUnder(QFile::decodeName(world.sim()));
    QList<QByteArray> args;
    if (command == "inject")
        args = {"inject_cd", "192.168.0.10", "Halfway", "cd0:"};
    else if (command == "extract")
        args = {"extract", "192.168.0.10", "Stored", world.bytes("out/Stored.iso")};
    else if (command == "copy")
        args = {"extract", "192.168.0.10", "Stored", "hdd1::Stored.iso"};
    else
        args = {"dump", "cd0:", world.bytes("out/dump.iso")};
    Running tool(args, world.sim());
    // Once a later progress line is out, the copy is under way and its file exists.
    QVERIFY2(tool.WaitForLine("MB/s, 0"), tool.output().constData());
    tool.Signal(signal);
    const Result result = tool.Finish();
    QCOMPARE(result.status, 109);

    QCOMPARE(FilesUnder(world.path("out")), QStringList());
    // inject and copy write among the simulated devices, extract and dump into out, so both places
    // are checked for each row.
    QCOMPARE(FilesUnder(QFile::decodeName(world.sim())), simBefore);
    world.Must({"sim_rate", "0"});
    // Header, Stored and totals make three; hdd1: has only header and totals.
    QCOMPARE(Lines(world.Run({"tesk_toc", "192.168.0.10"}).output).size(), 3);
    QCOMPARE(Lines(world.Run({"tesk_toc", "hdd1:"}).output).size(), 2);
    // The name is free: nothing half-made holds it.
    world.Must({"inject_cd", "192.168.0.10", "Halfway", "cd0:"});
}

QTEST_GUILESS_MAIN(TestToolInterrupt)
#include "test_tool_interrupt.moc"
