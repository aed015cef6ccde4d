// exec_cli against a real child (runpipe_child) whose behaviour each test picks.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "runpipe.h"

namespace {

// The callback takes no context argument, so deliveries land in this shared list, one element per
// call. Keeping them apart lets a test check the chunk sizes as well as the joined bytes.
QList<QByteArray> chunks;

int RUNPIPE_CALL Collect(const char *bytes, int32_t length)
{
    // The explicit length copies NUL bytes too, and the copy stays valid whatever happens to the
    // runner's buffer after the callback returns.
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

// The temporary from Child() lives until the end of the full call expression, so its pointer holds
// for the whole run. The result is the status alone; output is left in chunks.
int32_t Run(const QByteArray &arguments, const char *folder = nullptr)
{
    return exec_cli(Child().constData(), arguments.constData(), folder, Collect);
}

// Letters repeat every 26 bytes, so index 26 is 'a' again. 1024 modulo 26 is 10, so a full chunk
// lost in the middle shifts what follows by ten letters and shows in a comparison.
QByteArray Pattern(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += char('a' + i % 26);
    return bytes;
}

// Puts a pipe with unread data, whose write end stays open, in place of this
// process's standard input for as long as it lives.
class StdinWithData {
public:
    StdinWithData()
    {
        // If standard input is already closed, dup gives -1, which later tells the destructor to
        // close descriptor 0 instead of restoring it.
        saved_ = dup(STDIN_FILENO);
        // ok_ turns true only when pipe, write and dup2 all succeed. Four bytes fit in an empty
        // pipe, so the write does not wait for a reader. Because ends_[1] stays open, a reader
        // would get "leak" and then block rather than reach end of file.
        if (pipe(ends_) == 0 && write(ends_[1], "leak", 4) == 4)
            ok_ = dup2(ends_[0], STDIN_FILENO) == STDIN_FILENO;
    }
    ~StdinWithData()
    {
        if (saved_ >= 0) {
            // dup2 drops the pipe's copy at descriptor 0 and puts the original back in one step;
            // saved_ is then a spare and must be closed too.
            dup2(saved_, STDIN_FILENO);
            close(saved_);
        } else {
            close(STDIN_FILENO);
        }
        close(ends_[0]);
        close(ends_[1]);
    }
    // A copy would close the same descriptors a second time, possibly after their numbers had been
    // reused.
    StdinWithData(const StdinWithData &) = delete;
    StdinWithData &operator=(const StdinWithData &) = delete;
    bool ok() const { return ok_; }

private:
    int saved_ = -1;
    int ends_[2] = {-1, -1};
    bool ok_ = false;
};

} // namespace

// Qt Test pairs each slot named X_data with the slot X and runs X once per row. Q_OBJECT in a
// source file is why the generated .moc is included at the end.
class TestExecCli : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so chunks holds only the output of the
    // current row's runs.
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
    void returnsWhenChildEndsThoughPipeStaysOpen();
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
};

void TestExecCli::exitStatusComesBack_data()
{
    QTest::addColumn<int>("status");
    // 126 and 127 are what shells report for a program they cannot run or find; here they must
    // come back as ordinary statuses, distinct from the -1 of a failed start. 255 is the largest
    // exit status that fits in eight bits.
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
    // The shell convention: SIGINT is 2 and gives 130, SIGKILL is 9 and gives 137, SIGTERM is 15
    // and gives 143.
    QCOMPARE(Run("signal " + QByteArray::number(signalNumber)), 128 + signalNumber);
}

void TestExecCli::burstArrivesInChunksOf1024()
{
    QCOMPARE(Run("burst 3000 exit 3"), 3);
    QList<int> sizes;
    for (const QByteArray &chunk : chunks)
        sizes << int(chunk.size());
    // 1024 + 1024 + 952 = 3000, so only the last chunk may be short. The parentheses around the
    // list keep the macro from taking its commas as argument separators.
    QCOMPARE(sizes, (QList<int>{1024, 1024, 952}));
    QCOMPARE(Joined(), Pattern(3000));
}

void TestExecCli::lastMomentOutputDelivered_data()
{
    QTest::addColumn<QByteArray>("arguments");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("status");

    // The pause puts the output just before the exit, when the runner is already waiting. A runner
    // that stopped reading as soon as it saw the child end would lose these bytes.
    QTest::newRow("a word") << QByteArray("sleep 100 text last-words exit 4")
                            << QByteArray("last-words") << 4;
    // 2500 bytes take three chunks, so one final read after the child's end is not enough. Without
    // an exit command the child's status is 0.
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
    // The length is spelled out because the text holds a NUL; without it the expected value would
    // stop after "a". The CR and LF show that line ends are not translated.
    QCOMPARE(Joined(), QByteArray("a\0b\r\n", 5));
}

void TestExecCli::stdoutAndStderrShareOnePipe()
{
    QCOMPARE(Run("text out err ERR text more"), 0);
    // The child alternates between the two streams. Two separate pipes would leave the order of
    // reading open, while a single one keeps the order of writing.
    QCOMPARE(Joined(), QByteArray("outERRmore"));
}

// The runner keeps its own write end open and never waits for end of data, so a
// grandchild that still holds the pipe does not keep it from returning.
void TestExecCli::returnsWhenChildEndsThoughPipeStaysOpen()
{
    // The child's output here is the process number of the grandchild, which the test needs in
    // order to end it afterwards.
    QCOMPARE(Run("linger exit 6"), 6);
    bool ok = false;
    const pid_t grandchild = pid_t(Joined().trimmed().toInt(&ok));
    // kill with 0 would signal this test's own process group, and a negative number another group,
    // so only a positive number may go further.
    QVERIFY2(ok && grandchild > 0, Joined().constData());
    // Success also shows that the grandchild still existed when the run returned, and it leaves no
    // process behind.
    QCOMPARE(kill(grandchild, SIGKILL), 0);
}

namespace {
// Holds the inner status and also acts as the guard: while it is empty, no inner run has finished
// and the callback may start one.
QList<int32_t> nestedStatuses;

int RUNPIPE_CALL CollectAndRunNested(const char *bytes, int32_t length)
{
    // The outer bytes are stored before the inner run starts; otherwise "inner" would come ahead
    // of "outer" in chunks.
    Collect(bytes, length);
    // The inner run reports to Collect, not to this callback, so it cannot nest again, even though
    // the guard is filled only after it returns.
    if (nestedStatuses.isEmpty())
        nestedStatuses << exec_cli(Child().constData(), "text inner exit 5", nullptr, Collect);
    return 0;
}
} // namespace

// The program's handlers process pending messages inside the callback, and those may
// start another tool run: the inner run must leave the outer one intact.
void TestExecCli::nestedRunFromTheCallback()
{
    // init() clears only chunks, so this list has to be emptied here or the callback would skip
    // the inner run.
    nestedStatuses.clear();
    // The pause keeps "outer" and "end" in separate deliveries. The first one triggers the inner
    // run, which adds "inner" and returns 5; then the outer run goes on with "end" and returns its
    // own 7.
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
    // A name in braces is a placeholder that the test replaces with a real path, because the
    // temporary folder does not exist yet when the rows are built.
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
    // The child's own path serves as a file that surely exists but cannot be entered as a folder.
    QTest::newRow("file as working folder") << child << child;
}

void TestExecCli::startFailures()
{
    QFETCH(QByteArray, application);
    QFETCH(QByteArray, folder);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The child's "mark" command would create this file. Its absence afterwards proves that
    // nothing ran, which the status alone could not show.
    const QByteArray mark = QFile::encodeName(dir.filePath(QStringLiteral("started")));
    const QString made = dir.filePath(application == "{quote}" ? QStringLiteral("run\"prog")
                                                                : QStringLiteral("prog"));
    if (application == "{noexec}" || application == "{quote}") {
        QVERIFY(QFile::copy(QString::fromLocal8Bit(Child()), made));
        // The call replaces the whole permission set. The copy with the quote keeps its execute
        // right, so the name is the only thing left to refuse; the other copy loses that right.
        QVERIFY(QFile::setPermissions(made, application == "{quote}"
                                                ? QFile::ReadOwner | QFile::ExeOwner
                                                : QFile::ReadOwner | QFile::WriteOwner));
        application = QFile::encodeName(made);
    } else if (application == "{script}") {
        QFile script(made);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The arguments are "mark" and the file path, so a shell running this script would see the
        // path as $2 and create the mark.
        script.write("touch \"$2\"\n");
        // Closing writes the text out and also matters for the start: Linux refuses to execute a
        // file that is open for writing, which would hide the failure this row is about.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        application = QFile::encodeName(made);
    }

    // An empty folder column becomes a null pointer, so the rows without a folder fail because of
    // the program and not because of the folder.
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
    // Covers two blanks kept inside quotes, an empty quoted argument, and a final backslash that
    // stays as it is because no quote follows it.
    const QByteArray arguments(R"(args inject_dvd hdd1: "Game  Name" cd0: SLES_123.45 *u4 "" C:\x\)");
    QCOMPARE(exec_cli(program.constData(), arguments.constData(), nullptr, Collect), 0);
    // The child ends each argument with a line end, so splitting at '\n' leaves one more empty
    // element after the last argument.
    const QList<QByteArray> expected{program, "args", "inject_dvd", "hdd1:", "Game  Name", "cd0:",
                                     "SLES_123.45", "*u4", "", R"(C:\x\)", ""};
    QCOMPARE(Joined().split('\n'), expected);
}

void TestExecCli::onlyStandardDescriptorsInherited()
{
    // Descriptors without close-on-exec, as a caller or a library might leave them.
    const int plain = open("/dev/null", O_RDONLY);
    QVERIFY(plain >= 0);
    // dup2 does not pass on close-on-exec, so both descriptors would survive into a child. The
    // high number catches a runner that closes only the first few.
    const int high = dup2(plain, 200);
    QCOMPARE(high, 200);

    const int32_t status = Run("fds");
    // Closed before the comparisons, since a failing QCOMPARE returns from the function and would
    // leave both descriptors open for later tests.
    close(plain);
    close(high);
    QCOMPARE(status, 0);
    QCOMPARE(Joined(), QByteArray("0 1 2\n"));
}

void TestExecCli::stdinIsAtEndOfFile()
{
    // If the child inherited this process's standard input it would read "leak".
    StdinWithData input;
    // Without this check a failed setup could pass unnoticed, because the original standard input
    // may itself be at end of file.
    QVERIFY(input.ok());
    QCOMPARE(Run("stdin"), 0);
    QCOMPARE(Joined(), QByteArray("eof\n"));
}

void TestExecCli::workingFolder_data()
{
    // A number instead of the folder text keeps the empty string and the null pointer apart as two
    // cases.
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
    // The child reports its folder with symbolic links resolved, while the temporary path may
    // contain one, so both sides are compared in canonical form.
    const QString expected = kind == 0 ? QFileInfo(dir.path()).canonicalFilePath()
                                       : QFileInfo(QDir::currentPath()).canonicalFilePath();
    // chopped(1) removes the line end; with it the path would name nothing and the canonical form
    // would be empty.
    QCOMPARE(QFileInfo(QString::fromLocal8Bit(Joined().chopped(1))).canonicalFilePath(),
             expected);
}

void TestExecCli::overLongLineStartsNothing_data()
{
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<int>("status");
    // 511 and 512 pin the limit from both sides: 511 characters and a terminating zero fill
    // exactly 512 bytes.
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
    // The 3 stands for the two quotes around the program and the blank after it. With a
    // 40-character path and 60 characters of arguments, used is 103, and 408 letters of padding
    // give 511.
    const int used = int(Child().size()) + 3 + int(arguments.size());
    // A long temporary or build path could use up the line by itself; then no padding could bring
    // it to the wanted length.
    QVERIFY(lineLength > used);
    arguments += QByteArray(lineLength - used, 'a');

    QCOMPARE(Run(arguments), status);
    // A refused line must leave neither mark nor output. The accepted one leaves both, which shows
    // that the mark works as evidence.
    QCOMPARE(QFile::exists(QString::fromLocal8Bit(mark)), status == 0);
    QCOMPARE(Joined(), status == 0 ? QByteArray("done") : QByteArray());
}

QTEST_APPLESS_MAIN(TestExecCli)
#include "tst_exec_cli.moc"
