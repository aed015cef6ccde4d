// The log file's records: framed so that a torn tail is found and cut off before the
// next run is appended, after a kill or on a full disk; and the spool that keeps the
// finished runs' output out of memory.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/heldlock.h"
#include "tests/support/testenv.h"
#include "client/u_toollog.h"
#include "client/u_toollogfile.h"
#ifdef Q_OS_UNIX
#include "tests/support/writefailure.h"
#endif

namespace {

QByteArray RunText(quint64 number, const QByteArray &output)
{
    return "Run " + QByteArray::number(number) + ", started 2026-12-26 05:00:00, took 0.100 s\n"
        + "Command line: \"garvo\" x\nFolder: /\nExit status: 0\nOutput:\n" + output;
}

// Splits a log file into its records; false when any part of it is no whole record.
bool WholeRecords(const QByteArray &file, int *count = nullptr)
{
    int records = 0;
    qsizetype at = 0;
    while (at < file.size()) {
        if (!file.sliced(at).startsWith("Run "))
            return false;
        const qsizetype comma = file.indexOf(',', at);
        const QByteArray number = file.mid(at + 4, comma - at - 4);
        const QByteArray end = "\nEnd of run " + number + ", ";
        const qsizetype mark = file.indexOf(end, at);
        const qsizetype lineEnd = mark < 0 ? -1 : file.indexOf('\n', mark + 1);
        if (lineEnd < 0 || file.mid(lineEnd, 2) != "\n\n")
            return false;
        const QByteArray length = file.mid(mark + end.size(), lineEnd - mark - end.size());
        if (length != QByteArray::number(mark + 1 - at) + " bytes")
            return false;
        at = lineEnd + 2;
        ++records;
    }
    if (count)
        *count = records;
    return true;
}

QByteArray Lines(int count, const QByteArray &word)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += word + ' ' + QByteArray::number(i) + '\n';
    return lines;
}

// One finished run through the log, as a tool run makes it.
quint64 RunThrough(TToolLog &log, const QByteArray &output)
{
    const quint64 run = log.Begin("garvo", "x", "/");
    log.Append(output.constData(), output.size());
    log.End(run, 0, QString());
    return run;
}

// The child of the kill test: appends runs to the file until it is killed, saying "r"
// after each.
int AppendRunsUntilKilled(const QString &file)
{
    TToolLog log;
    log.SetFile(file);
    const QByteArray output = Lines(20000, "a line of the run's output");
    for (;;) {
        RunThrough(log, output);
        std::fputs("r\n", stdout);
        std::fflush(stdout);
    }
}

} // namespace

class TestToolLogFile : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir_.isValid()); }

    void tornTailIsCut_data();
    void tornTailIsCut();
    void nextRunFollowsAWholeRecord();
    void fullDiskLeavesNoHalfRecord();
    void killsLeaveWholeRecords();
    void finishedOutputIsReadBackFromTheSpool();
    void overlappingRunsKeepTheirOutput();
    void spoolOfAKilledProgramIsRemoved();

private:
    QTemporaryDir dir_;
};

void TestToolLogFile::tornTailIsCut_data()
{
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QByteArray>("kept");

    const QByteArray one = ToolLogFile::Record(1, RunText(1, "first\n"));
    const QByteArray two = ToolLogFile::Record(2, RunText(2, Lines(50, "second")));
    const QByteArray three = ToolLogFile::Record(3, RunText(3, "third\n"));
    const QByteArray both = one + two;
    QTest::newRow("whole") << both << QByteArray() << both;
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("cut in the first line") << both << three.left(7) << both;
    QTest::newRow("cut in the output") << both << three.left(three.indexOf("third") + 2) << both;
    QTest::newRow("cut in the end line") << both << three.left(three.size() - 6) << both;
    QTest::newRow("only the empty line missing") << both << three.chopped(1) << both;
    QTest::newRow("the only record torn") << QByteArray() << two.left(two.size() / 2) << QByteArray();
    // The output of the torn run holds what looks like an end line, but not of it.
    const QByteArray fake = RunText(3, "x\nEnd of run 3, 5 bytes\n\nRun 3, started y\n");
    QTest::newRow("an end line in the output") << both << fake << both;
    QTest::newRow("older records, whole") << QByteArray() << QByteArray(RunText(1, "a\n") + '\n')
                                          << RunText(1, "a\n") + '\n';
    const QByteArray older = RunText(1, "a\n") + '\n';
    QTest::newRow("older records, torn") << QByteArray() << older + RunText(2, "half") << older;
}

void TestToolLogFile::tornTailIsCut()
{
    QFETCH(QByteArray, whole);
    QFETCH(QByteArray, tail);
    QFETCH(QByteArray, kept);
    const QString file = dir_.filePath(QStringLiteral("torn.log"));
    QVERIFY(TestEnv::WriteAll(file, whole + tail));
    QVERIFY(ToolLogFile::Repair(file));
    QCOMPARE(TestEnv::ReadAll(file), kept);
}

// Through the log itself: the session's first record comes after the last whole one.
void TestToolLogFile::nextRunFollowsAWholeRecord()
{
    const QString file = dir_.filePath(QStringLiteral("session.log"));
    const QByteArray one = ToolLogFile::Record(7, RunText(7, "earlier\n"));
    QVERIFY(TestEnv::WriteAll(file, one + RunText(8, "killed whi")));
    TToolLog log;
    log.SetFile(file);
    const quint64 run = RunThrough(log, "now\n");
    const QByteArray written = TestEnv::ReadAll(file);
    QCOMPARE(written, one + ToolLogFile::Record(run, log.Text(*log.Find(run))));
    QVERIFY(WholeRecords(written));
}

void TestToolLogFile::fullDiskLeavesNoHalfRecord()
{
#ifndef Q_OS_UNIX
    QSKIP("a full disk is made with a file size limit");
#else
    const QString file = dir_.filePath(QStringLiteral("full.log"));
    QFile::remove(file);
    TToolLog log;
    log.SetFile(file);
    RunThrough(log, "fits\n");
    const QByteArray before = TestEnv::ReadAll(file);
    QVERIFY(WholeRecords(before));
    {
        const TestEnv::FullDisk full(rlim_t(before.size() + 4096));
        const quint64 run = RunThrough(log, Lines(2000, "does not fit"));
        // The run itself keeps all it said, though neither file could take it.
        QCOMPARE(log.Output(*log.Find(run)), Lines(2000, "does not fit"));
    }
    QCOMPARE(TestEnv::ReadAll(file), before);
    RunThrough(log, "after\n");
    int records = 0;
    QVERIFY(WholeRecords(TestEnv::ReadAll(file), &records));
    QCOMPARE(records, 2);
#endif
}

// Killed at random points while it appends; each time the next session starts on a
// whole record, and the files hold nothing but whole records.
void TestToolLogFile::killsLeaveWholeRecords()
{
#ifndef Q_OS_UNIX
    QSKIP("killed with SIGKILL");
#else
    QTemporaryDir place;
    const QString file = place.filePath(QStringLiteral("garvo_gui.log"));
    QRandomGenerator random(17);
    for (int round = 0; round < 40; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--append-runs"), file});
        QVERIFY(child.waitForStarted());
        // After a random count of whole runs, in the middle of the next one or so.
        const int runs = int(random.bounded(3));
        for (int seen = 0; seen < runs;) {
            QVERIFY2(child.waitForReadyRead(30000), "the child appends no runs");
            seen += int(child.readAll().count('\n'));
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());

        TToolLog log;
        log.SetFile(file);
        RunThrough(log, "after a kill\n");
        QVERIFY2(WholeRecords(TestEnv::ReadAll(file)), qPrintable(QString::number(round)));
        if (QFile::exists(file + QStringLiteral(".1")))
            QVERIFY(WholeRecords(TestEnv::ReadAll(file + QStringLiteral(".1"))));
    }
    // The spools of the killed programs left nothing behind.
    const QStringList left = QDir(place.path()).entryList(QDir::Files);
    QCOMPARE(left, (QStringList{QStringLiteral("garvo_gui.log"), QStringLiteral("garvo_gui.log.1")}));
#endif
}

// Runs dropped from the log free their room in the spool; the kept ones read back whole.
void TestToolLogFile::finishedOutputIsReadBackFromTheSpool()
{
    TToolLog log;
    const int total = TToolLog::MaxRuns * 2;
    for (int i = 1; i <= total; ++i) {
        const quint64 run = RunThrough(log, Lines(4000, "run " + QByteArray::number(i)));
        QVERIFY(log.Find(run)->Output.isEmpty());
        QVERIFY(log.Find(run)->SpoolAt >= 0);
    }
    qint64 kept = 0;
    for (const TToolRun &run : log.Runs()) {
        QCOMPARE(log.Output(run), Lines(4000, "run " + QByteArray::number(run.Number)));
        kept += run.Kept;
    }
    QVERIFY2(log.Spool().FileSize() <= 2 * kept + 8 * 1024 * 1024,
             qPrintable(QString::number(log.Spool().FileSize())));

    // A part from inside, as the window reads the end of a run.
    const TToolRun &newest = log.Runs().back();
    QByteArray part;
    QVERIFY(log.ReadOutput(newest, newest.Kept - 10, 100, part));
    QCOMPARE(part, Lines(4000, "run " + QByteArray::number(total)).right(10));

    log.Clear();
    const quint64 again = RunThrough(log, "after clearing\n");
    QCOMPARE(log.Output(*log.Find(again)), QByteArray("after clearing\n"));
}

// A run that began first but ended last is spooled after the one it overlapped; when the
// runs before them are dropped and their room is taken back, both stay readable.
void TestToolLogFile::overlappingRunsKeepTheirOutput()
{
    TToolLog log;
    // Just enough for the room to be taken back when the last of them is dropped.
    const QByteArray big(1024 * 1024, 'x');
    for (int i = 0; i < 9; ++i)
        RunThrough(log, big);
    const quint64 outer = log.Begin("garvo", "outer", "/");
    log.Append("outer\n", 6);
    const quint64 inner = log.Begin("garvo", "inner", "/");
    log.Append("inner\n", 6);
    log.End(inner, 0, QString());
    log.End(outer, 0, QString());
    while (log.Runs().front().Number < outer)
        RunThrough(log, "small\n");
    QVERIFY(log.Spool().FileSize() < 2 * 1024 * 1024);
    QCOMPARE(log.Output(*log.Find(outer)), QByteArray("outer\n"));
    QCOMPARE(log.Output(*log.Find(inner)), QByteArray("inner\n"));
}

// Where the spool has a name (Windows), a killed program leaves it; the next one removes it
// as it learns of the log file, before any run. The spool of a program still running (held
// open here) stays, and stays its own.
void TestToolLogFile::spoolOfAKilledProgramIsRemoved()
{
    QTemporaryDir place;
    const QString left = place.filePath(QStringLiteral("garvo_gui.log.spool.AbC123"));
    const QString other = place.filePath(QStringLiteral("garvo_gui.log.1"));
    QVERIFY(TestEnv::WriteAll(left, QByteArray(4096, 's')));
    QVERIFY(TestEnv::WriteAll(other, "the older log\n"));
    QFile live(place.filePath(QStringLiteral("garvo_gui.log.spool.Run987")));
    QVERIFY(live.open(QIODevice::ReadWrite) && THeldLock::HoldOpenFile(live));
    QVERIFY(live.write("running\n") == 8 && live.flush());
    TToolLog log;
    log.SetFile(place.filePath(QStringLiteral("garvo_gui.log")));
    QVERIFY(!QFile::exists(left));
    QVERIFY(QFile::exists(live.fileName()));
    const quint64 run = RunThrough(log, "spooled\n");
    QVERIFY(QFile::exists(live.fileName()));
    QVERIFY(live.seek(0));
    QCOMPARE(live.readAll(), QByteArray("running\n"));
    QCOMPARE(TestEnv::ReadAll(other), QByteArray("the older log\n"));
    QCOMPARE(log.Output(*log.Find(run)), QByteArray("spooled\n"));
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--append-runs") == 0)
        return AppendRunsUntilKilled(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestToolLogFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_toollogfile.moc"
