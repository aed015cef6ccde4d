// exec_cli against a real child (runpipe_child) whose behaviour each test picks.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

#include "bridge/runpipe.h"
#include "stream_bytes.h"

namespace {

QList<QByteArray> chunks;

int RUNPIPE_CALL Collect(const char *bytes, int32_t length)
{
    chunks << QByteArray(bytes, length);
    return 0;
}

QByteArray Joined()
{
    QByteArray all;
    for (const QByteArray &chunk : chunks)
        all += chunk;
    return all;
}

QByteArray Child() { return QByteArray(RUNPIPE_CHILD); }

int32_t Run(const QByteArray &arguments, const char *folder = nullptr)
{
    return exec_cli(Child().constData(), arguments.constData(), folder, Collect);
}

QByteArray Pattern(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += char('a' + i % 26);
    return bytes;
}

// Whether the process runs (a zombie has ended); read from /proc, so a pid that is
// gone, or reused by a process of another group, counts as not this one.
QByteArray ProcessStat(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    return stat.readAll();
}

// Fields after the command's closing parenthesis: state, ppid, pgrp, ...
QList<QByteArray> StatFields(const QByteArray &stat)
{
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : stat.mid(close + 2).split(' ');
}

bool Alive(pid_t pid)
{
    const QList<QByteArray> fields = StatFields(ProcessStat(pid));
    return fields.size() > 2 && fields[0] != "Z" && fields[0] != "X";
}

// The processes of the group that have not ended.
QList<pid_t> LivingInGroup(pid_t group)
{
    QList<pid_t> living;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        const QList<QByteArray> fields = StatFields(ProcessStat(pid));
        if (number && fields.size() > 2 && fields[2].toInt() == group && Alive(pid))
            living << pid;
    }
    return living;
}

// Puts a pipe with unread data, whose write end stays open, in place of this
// process's standard input for as long as it lives.
class StdinWithData {
public:
    StdinWithData()
    {
        saved_ = dup(STDIN_FILENO);
        if (pipe(ends_) == 0 && write(ends_[1], "leak", 4) == 4)
            ok_ = dup2(ends_[0], STDIN_FILENO) == STDIN_FILENO;
    }
    ~StdinWithData()
    {
        if (saved_ >= 0) {
            dup2(saved_, STDIN_FILENO);
            close(saved_);
        } else {
            close(STDIN_FILENO);
        }
        close(ends_[0]);
        close(ends_[1]);
    }
    StdinWithData(const StdinWithData &) = delete;
    StdinWithData &operator=(const StdinWithData &) = delete;
    bool ok() const { return ok_; }

private:
    int saved_ = -1;
    int ends_[2] = {-1, -1};
    bool ok_ = false;
};

} // namespace

class TestExecCli : public QObject {
    Q_OBJECT

private slots:
    void init() { chunks.clear(); }

    void exitStatusComesBack_data();
    void exitStatusComesBack();
    void signalGivesStatusAbove128_data();
    void signalGivesStatusAbove128();
    void burstArrivesInChunksOf1024();
    void lastMomentOutputDelivered_data();
    void lastMomentOutputDelivered();
    void bytesPassUnchanged();
    void stdoutAndStderrShareOnePipe();
    void childrenOutputArrivesAfterTheToolEnds();
    void pipeHeldOpenAfterTheToolEnds_data();
    void pipeHeldOpenAfterTheToolEnds();
    void nestedRunFromTheCallback();
    void startFailures_data();
    void startFailures();
    void pathWithSpaces();
    void onlyStandardDescriptorsInherited();
    void stdinIsAtEndOfFile();
    void workingFolder_data();
    void workingFolder();
    void overLongLineStartsNothing_data();
    void overLongLineStartsNothing();
    void hundredMegabytesCompleteAndInOrder();
    void stopWithNoRunAsksNone();
    void stopEndsSilentChild();
    void stopFromSignalHandler();
    void stopReachesEveryRun();
    void childIgnoringTermIsKilled();
    void childHandlingTermGivesItsStatus();
    void stopEndsWhatTheToolStarted_data();
    void stopEndsWhatTheToolStarted();
    void withoutProcessDescriptor_data();
    void withoutProcessDescriptor();
};

void TestExecCli::exitStatusComesBack_data()
{
    QTest::addColumn<int>("status");
    for (int status : {0, 1, 2, 101, 126, 127, 255})
        QTest::addRow("exit %d", status) << status;
}

void TestExecCli::exitStatusComesBack()
{
    QFETCH(int, status);
    QCOMPARE(Run("exit " + QByteArray::number(status)), status);
    // A silent child never reaches the callback.
    QCOMPARE(chunks.size(), 0);
}

void TestExecCli::signalGivesStatusAbove128_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestExecCli::signalGivesStatusAbove128()
{
    QFETCH(int, signalNumber);
    QCOMPARE(Run("signal " + QByteArray::number(signalNumber)), 128 + signalNumber);
}

void TestExecCli::burstArrivesInChunksOf1024()
{
    QCOMPARE(Run("burst 3000 exit 3"), 3);
    QList<int> sizes;
    for (const QByteArray &chunk : chunks)
        sizes << int(chunk.size());
    QCOMPARE(sizes, (QList<int>{1024, 1024, 952}));
    QCOMPARE(Joined(), Pattern(3000));
}

void TestExecCli::lastMomentOutputDelivered_data()
{
    QTest::addColumn<QByteArray>("arguments");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("status");

    QTest::newRow("a word") << QByteArray("sleep 100 text last-words exit 4")
                            << QByteArray("last-words") << 4;
    QTest::newRow("more than one chunk")
        << QByteArray("sleep 100 burst 2500") << Pattern(2500) << 0;
    QTest::newRow("output, pause, output")
        << QByteArray("text first sleep 100 text second") << QByteArray("firstsecond") << 0;
}

void TestExecCli::lastMomentOutputDelivered()
{
    QFETCH(QByteArray, arguments);
    QFETCH(QByteArray, output);
    QFETCH(int, status);
    QCOMPARE(Run(arguments), status);
    QCOMPARE(Joined(), output);
}

void TestExecCli::bytesPassUnchanged()
{
    QCOMPARE(Run("nul"), 0);
    QCOMPARE(Joined(), QByteArray("a\0b\r\n", 5));
}

void TestExecCli::stdoutAndStderrShareOnePipe()
{
    QCOMPARE(Run("text out err ERR text more"), 0);
    QCOMPARE(Joined(), QByteArray("outERRmore"));
}

// What a program the tool started writes after the tool has ended still arrives.
void TestExecCli::childrenOutputArrivesAfterTheToolEnds()
{
    QCOMPARE(Run("text first later after-the-end exit 3"), 3);
    QCOMPARE(Joined(), QByteArray("firstafter-the-end"));
}

// A program the tool left holding the pipe (a daemon) does not keep the run going: some
// seconds after the tool's end the rest of its group is ended and the run returns. One
// that left the group is out of reach, but the run returns all the same.
void TestExecCli::pipeHeldOpenAfterTheToolEnds_data()
{
    QTest::addColumn<QByteArray>("arguments");
    QTest::newRow("in the group") << QByteArray("linger exit 6");
    QTest::newRow("in the group, deaf to SIGTERM") << QByteArray("deaf linger exit 6");
    QTest::newRow("in a session of its own") << QByteArray("detach exit 6");
    QTest::newRow("let go of the pipe") << QByteArray("loose exit 6");
    QTest::newRow("let go of the pipe, in a session of its own")
        << QByteArray("loosedetach exit 6");
    QTest::newRow("let go of the pipe, deaf to SIGTERM") << QByteArray("deaf loose exit 6");
}

// Whatever the tool left running ends with the run, as the job object sees to on
// Windows: also what let go of the pipe or left the process group.
void TestExecCli::pipeHeldOpenAfterTheToolEnds()
{
    QFETCH(QByteArray, arguments);
    QCOMPARE(Run(arguments), 6);
    bool ok = false;
    const pid_t grandchild = pid_t(Joined().trimmed().toInt(&ok));
    QVERIFY2(ok && grandchild > 0, Joined().constData());
    const auto cleanup = qScopeGuard([&] {
        if (Alive(grandchild))
            kill(grandchild, SIGKILL);
    });
    QTRY_VERIFY(!Alive(grandchild));
}

namespace {
QList<int32_t> nestedStatuses;

int RUNPIPE_CALL CollectAndRunNested(const char *bytes, int32_t length)
{
    Collect(bytes, length);
    if (nestedStatuses.isEmpty())
        nestedStatuses << exec_cli(Child().constData(), "text inner exit 5", nullptr, Collect);
    return 0;
}
} // namespace

// The program's handlers process pending messages inside the callback, and those may
// start another tool run: the inner run must leave the outer one intact.
void TestExecCli::nestedRunFromTheCallback()
{
    nestedStatuses.clear();
    QCOMPARE(exec_cli(Child().constData(), "text outer sleep 100 text end exit 7", nullptr,
                      CollectAndRunNested),
             7);
    QCOMPARE(nestedStatuses, QList<int32_t>{5});
    QCOMPARE(Joined(), QByteArray("outerinnerend"));
}

// A program named "{...}" is made in the test's folder first: a copy of the child
// that may not be run, a text file without "#!" that a shell would run as a script
// (and so make the mark), a copy of the child with a quote in its name.
void TestExecCli::startFailures_data()
{
    QTest::addColumn<QByteArray>("application");
    QTest::addColumn<QByteArray>("folder");

    const QByteArray child = Child();
    QTest::newRow("missing program") << QByteArray("/nonexistent/garvo") << QByteArray();
    QTest::newRow("empty program path") << QByteArray() << QByteArray();
    QTest::newRow("folder as program") << QByteArray("/") << QByteArray();
    QTest::newRow("program not executable") << QByteArray("{noexec}") << QByteArray();
    QTest::newRow("text file, no shell fallback") << QByteArray("{script}") << QByteArray();
    QTest::newRow("quote in program path") << QByteArray("{quote}") << QByteArray();
    QTest::newRow("missing working folder") << child << QByteArray("/nonexistent/folder");
    QTest::newRow("file as working folder") << child << child;
}

void TestExecCli::startFailures()
{
    QFETCH(QByteArray, application);
    QFETCH(QByteArray, folder);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray mark = QFile::encodeName(dir.filePath(QStringLiteral("started")));
    const QString made = dir.filePath(application == "{quote}" ? QStringLiteral("run\"prog")
                                                                : QStringLiteral("prog"));
    if (application == "{noexec}" || application == "{quote}") {
        QVERIFY(QFile::copy(QString::fromLocal8Bit(Child()), made));
        QVERIFY(QFile::setPermissions(made, application == "{quote}"
                                                ? QFile::ReadOwner | QFile::ExeOwner
                                                : QFile::ReadOwner | QFile::WriteOwner));
        application = QFile::encodeName(made);
    } else if (application == "{script}") {
        QFile script(made);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("touch \"$2\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        application = QFile::encodeName(made);
    }

    QCOMPARE(exec_cli(application.constData(), ("mark " + mark).constData(),
                      folder.isEmpty() ? nullptr : folder.constData(), Collect),
             -1);
    QCOMPARE(chunks.size(), 0);
    QVERIFY(!QFile::exists(QString::fromLocal8Bit(mark)));
}

// The child's arguments arrive as the command line states them, and argv[0] is the
// program path with its spaces.
void TestExecCli::pathWithSpaces()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder with spaces")));
    const QString copy = dir.filePath(QStringLiteral("folder with spaces/runpipe child"));
    QVERIFY(QFile::copy(QString::fromLocal8Bit(Child()), copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));

    const QByteArray program = QFile::encodeName(copy);
    const QByteArray arguments(R"(args inject_dvd hdd1: "Game  Name" cd0: SLES_123.45 *u4 "" C:\x\)");
    QCOMPARE(exec_cli(program.constData(), arguments.constData(), nullptr, Collect), 0);
    const QList<QByteArray> expected{program, "args", "inject_dvd", "hdd1:", "Game  Name", "cd0:",
                                     "SLES_123.45", "*u4", "", R"(C:\x\)", ""};
    QCOMPARE(Joined().split('\n'), expected);
}

void TestExecCli::onlyStandardDescriptorsInherited()
{
    // Descriptors without close-on-exec, as a caller or a library might leave them.
    const int plain = open("/dev/null", O_RDONLY);
    QVERIFY(plain >= 0);
    const int high = dup2(plain, 200);
    QCOMPARE(high, 200);

    const int32_t status = Run("fds");
    close(plain);
    close(high);
    QCOMPARE(status, 0);
    QCOMPARE(Joined(), QByteArray("0 1 2\n"));
}

void TestExecCli::stdinIsAtEndOfFile()
{
    // If the child inherited this process's standard input it would read "leak".
    StdinWithData input;
    QVERIFY(input.ok());
    QCOMPARE(Run("stdin"), 0);
    QCOMPARE(Joined(), QByteArray("eof\n"));
}

void TestExecCli::workingFolder_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("given folder") << 0;
    QTest::newRow("empty text: caller's folder") << 1;
    QTest::newRow("null: caller's folder") << 2;
}

void TestExecCli::workingFolder()
{
    QFETCH(int, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    const char *given = kind == 0 ? folder.constData() : kind == 1 ? "" : nullptr;

    QCOMPARE(Run("cwd", given), 0);
    const QString expected = kind == 0 ? QFileInfo(dir.path()).canonicalFilePath()
                                       : QFileInfo(QDir::currentPath()).canonicalFilePath();
    QCOMPARE(QFileInfo(QString::fromLocal8Bit(Joined().chopped(1))).canonicalFilePath(),
             expected);
}

void TestExecCli::overLongLineStartsNothing_data()
{
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<int>("status");
    QTest::newRow("511 characters run") << 511 << 0;
    QTest::newRow("512 characters refused") << 512 << -1;
    QTest::newRow("4000 characters refused") << 4000 << -1;
}

void TestExecCli::overLongLineStartsNothing()
{
    QFETCH(int, lineLength);
    QFETCH(int, status);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray mark = QFile::encodeName(dir.filePath(QStringLiteral("started")));

    // "child" mark FILE ignore aaaa...: the padding brings the line to lineLength.
    QByteArray arguments = "mark " + mark + " text done ignore ";
    const int used = int(Child().size()) + 3 + int(arguments.size());
    QVERIFY(lineLength > used);
    arguments += QByteArray(lineLength - used, 'a');

    QCOMPARE(Run(arguments), status);
    QCOMPARE(QFile::exists(QString::fromLocal8Bit(mark)), status == 0);
    QCOMPARE(Joined(), status == 0 ? QByteArray("done") : QByteArray());
}

namespace {
// Checks every chunk against the sequence the child streams, without keeping it.
struct StreamCheck {
    uint32_t state = RUNPIPE_STREAM_SEED;
    qint64 received = 0;
    qint64 firstWrong = -1;
    int largestChunk = 0;
    int smallestChunk = 1024;
} streamCheck;

int RUNPIPE_CALL CheckStream(const char *bytes, int32_t length)
{
    streamCheck.largestChunk = qMax(streamCheck.largestChunk, int(length));
    streamCheck.smallestChunk = qMin(streamCheck.smallestChunk, int(length));
    for (int32_t i = 0; i < length; ++i) {
        if (bytes[i] != runpipe_stream_byte(&streamCheck.state) && streamCheck.firstWrong < 0)
            streamCheck.firstWrong = streamCheck.received + i;
    }
    streamCheck.received += length;
    return 0;
}

// Calls exec_cli_stop until it reaches `runs` children, as a user's Stop that may come
// just before the child is running.
std::thread StopWhenRunning(int runs, std::atomic<int32_t> *asked)
{
    return std::thread([runs, asked] {
        for (int tries = 0; tries < 10000; ++tries) {
            const int32_t now = exec_cli_stop();
            if (now >= runs) {
                *asked = now;
                return;
            }
            usleep(1000);
        }
    });
}

void StopOnSignal(int) { exec_cli_stop(); }

int RUNPIPE_CALL StopWhenReady(const char *bytes, int32_t length)
{
    Collect(bytes, length);
    if (Joined() == "ready")
        exec_cli_stop();
    return 0;
}
} // namespace

void TestExecCli::hundredMegabytesCompleteAndInOrder()
{
    streamCheck = StreamCheck();
    const qint64 size = 100LL * 1024 * 1024;
    QCOMPARE(exec_cli(Child().constData(), ("stream " + QByteArray::number(size)).constData(),
                      nullptr, CheckStream),
             0);
    QCOMPARE(streamCheck.received, size);
    QCOMPARE(streamCheck.firstWrong, qint64(-1));
    QVERIFY(streamCheck.smallestChunk >= 1);
    QCOMPARE(streamCheck.largestChunk, 1024);
}

void TestExecCli::stopWithNoRunAsksNone()
{
    QCOMPARE(exec_cli_stop(), 0);
    // A finished run leaves nothing behind to ask.
    QCOMPARE(Run("text x exit 2"), 2);
    QCOMPARE(exec_cli_stop(), 0);
}

// A child that prints nothing: the stop alone ends the run, with SIGTERM's status.
void TestExecCli::stopEndsSilentChild()
{
    std::atomic<int32_t> asked{0};
    std::thread stopper = StopWhenRunning(1, &asked);
    const int32_t status = Run("sleep 60000 exit 0");
    stopper.join();
    QCOMPARE(asked.load(), 1);
    QCOMPARE(status, 128 + SIGTERM);
    QCOMPARE(chunks.size(), 0);
}

void TestExecCli::stopFromSignalHandler()
{
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = StopOnSignal;
    sigemptyset(&action.sa_mask);
    QCOMPARE(sigaction(SIGALRM, &action, &previous), 0);
    // Fires every 50 ms, so the run is reached even if the first comes before it starts.
    itimerval every50ms = {{0, 50000}, {0, 50000}};
    itimerval off = {};
    QCOMPARE(setitimer(ITIMER_REAL, &every50ms, nullptr), 0);
    const int32_t status = Run("sleep 60000 exit 0");
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    QCOMPARE(status, 128 + SIGTERM);
}

namespace {
std::atomic<int> readyRuns{0};

// Thread-safe: only counts the "ready" each child writes in one write.
int RUNPIPE_CALL CountReady(const char *bytes, int32_t length)
{
    if (QByteArray(bytes, length).startsWith("ready"))
        ++readyRuns;
    return 0;
}
} // namespace

// Two runs on two threads: one stop asks both, and each returns its own child's status.
void TestExecCli::stopReachesEveryRun()
{
    readyRuns = 0;
    std::atomic<int32_t> second{-2};
    std::thread other([&second] {
        second = exec_cli(Child().constData(), "onterm 109 text ready sleep 60000", nullptr,
                          CountReady);
    });
    std::atomic<int32_t> asked{-2};
    std::thread stopper([&asked] {
        for (int tries = 0; tries < 20000 && readyRuns < 2; ++tries)
            usleep(1000);
        asked = exec_cli_stop();
    });
    const int32_t first = exec_cli(Child().constData(), "text ready sleep 60000 exit 0",
                                   nullptr, CountReady);
    stopper.join();
    other.join();
    QCOMPARE(asked.load(), 2);
    QCOMPARE(first, 128 + SIGTERM);
    QCOMPARE(second.load(), 109);
}

// SIGKILL follows after the grace period when SIGTERM changes nothing.
void TestExecCli::childIgnoringTermIsKilled()
{
    QCOMPARE(exec_cli(Child().constData(), "deaf text ready sleep 60000 exit 0", nullptr,
                      StopWhenReady),
             128 + SIGKILL);
    QCOMPARE(Joined(), QByteArray("ready"));
}

// A child that tidies up on SIGTERM ends with its own status, and what it writes while
// doing so still arrives.
void TestExecCli::childHandlingTermGivesItsStatus()
{
    QCOMPARE(exec_cli(Child().constData(), "onterm 109 text ready sleep 60000 exit 0", nullptr,
                      StopWhenReady),
             109);
    QCOMPARE(Joined(), QByteArray("readybye"));
}

namespace {
int RUNPIPE_CALL StopWhenScriptReady(const char *bytes, int32_t length)
{
    Collect(bytes, length);
    if (Joined().endsWith("ready\n"))
        exec_cli_stop();
    return 0;
}
} // namespace

// The tool as a shell script that leaves a sleep in the background and a child holding
// the pipe, then waits in another sleep: after a stop none of them is left, the one
// deaf to SIGTERM included, and the run returns with the script's SIGTERM status.
void TestExecCli::stopEndsWhatTheToolStarted_data()
{
    QTest::addColumn<QByteArray>("holder");
    QTest::newRow("holder ends on SIGTERM") << QByteArray("linger");
    QTest::newRow("holder deaf to SIGTERM") << QByteArray("deaf linger");
    QTest::newRow("holder in a session of its own") << QByteArray("detach");
    QTest::newRow("holder in a session of its own, deaf to SIGTERM")
        << QByteArray("deaf detach");
    QTest::newRow("let go of the pipe, in a session of its own") << QByteArray("loosedetach");
}

void TestExecCli::stopEndsWhatTheToolStarted()
{
    QFETCH(QByteArray, holder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tool"));
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "/bin/sleep 60000 &\n"
                 "echo \"$$ $!\"\n"
                 "\"$1\" " + holder + "\n"
                 "echo ready\n"
                 "exec /bin/sleep 60000\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));

    const int32_t status = exec_cli(QFile::encodeName(path).constData(),
                                    ("\"" + Child() + "\"").constData(), nullptr,
                                    StopWhenScriptReady);
    const QList<QByteArray> words = Joined().simplified().split(' ');
    QCOMPARE(words.size(), 4);
    const QList<pid_t> started{pid_t(words[0].toInt()), pid_t(words[1].toInt()),
                               pid_t(words[2].toInt())};
    const auto cleanup = qScopeGuard([&] {
        for (pid_t pid : started)
            if (Alive(pid))
                kill(pid, SIGKILL);
    });
    QCOMPARE(status, 128 + SIGTERM);
    for (pid_t pid : started)
        QTRY_VERIFY2(!Alive(pid), qPrintable(QString::number(pid)));
    QTRY_COMPARE(LivingInGroup(started[0]), QList<pid_t>());
}

namespace {
// From here on pidfd_open fails with ENOSYS in this process and its children, as on a
// system too old to have it.
bool DenyProcessDescriptors()
{
    struct sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {sizeof rules / sizeof rules[0], rules};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0
           && syscall(SYS_pidfd_open, getpid(), 0) == -1 && errno == ENOSYS;
}

// Runs one case of withoutProcessDescriptor in this process, started afresh for it:
// pidfd_open is denied first, then the child runs, stopped from a thread when asked.
// Writes what the run delivered; the exit status is exec_cli's, or 201 when the
// filter could not be set.
int RunWithoutProcessDescriptor(const char *arguments, bool stop)
{
    if (!DenyProcessDescriptors())
        return 201;
    std::atomic<int32_t> asked{0};
    std::thread stopper;
    if (stop)
        stopper = StopWhenRunning(1, &asked);
    const int32_t status = Run(arguments);
    if (stopper.joinable())
        stopper.join();
    const QByteArray output = Joined();
    if (write(STDOUT_FILENO, output.constData(), size_t(output.size())) != output.size())
        return 202;
    return status & 0xff;
}
} // namespace

// Where the system has no pidfd_open, the runner looks every 20 ms instead: output,
// the child's end, its children's output and a stop still come through. Each case runs
// in a new process of this test (a fork would carry the threads of earlier tests
// along) that has lost the call, run through exec_cli itself.
void TestExecCli::withoutProcessDescriptor_data()
{
    QTest::addColumn<QByteArray>("arguments");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("status");

    QTest::newRow("output and status") << QByteArray("text first sleep 50 burst 3000 sleep 50 exit 3")
                                       << "first" + Pattern(3000) << false << 3;
    QTest::newRow("output after the child's end")
        << QByteArray("text first later after-the-end exit 4") << QByteArray("firstafter-the-end")
        << false << 4;
    QTest::newRow("stop a silent child") << QByteArray("sleep 60000 exit 0") << QByteArray()
                                         << true << 128 + SIGTERM;
}

void TestExecCli::withoutProcessDescriptor()
{
    QFETCH(QByteArray, arguments);
    QFETCH(QByteArray, output);
    QFETCH(bool, stop);
    QFETCH(int, status);

    const QByteArray self = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    const QByteArray line = QByteArray(stop ? "--without-pidfd-stop " : "--without-pidfd ")
                            + "\"" + arguments + "\"";
    QCOMPARE(exec_cli(self.constData(), line.constData(), nullptr, Collect), status);
    QCOMPARE(Joined(), output);
}

int main(int argc, char **argv)
{
    if (argc == 3 && (std::strcmp(argv[1], "--without-pidfd") == 0
                      || std::strcmp(argv[1], "--without-pidfd-stop") == 0))
        return RunWithoutProcessDescriptor(argv[2], argv[1][15] == '-');
    TestExecCli test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_exec_cli.moc"
