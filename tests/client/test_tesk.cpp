// The tool object: creating it, running the tool, collecting its output and reporting
// its exit status.
#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "tests/support/teskkit.h"
#include "tests/support/testenv.h"
#include "jobs/u_jobs.h"
#include "client/u_tesk.h"

namespace {

// Checks how a TTesk runs its tool: Create() settles the folder, target and output window, Run()
// starts the tool, its output piles up in ToolOutput, and a bad exit status becomes one error box.
// A fake tool obeys argument strings such as "exit 3", "say 1 ..." or "bytes 10", so each test
// chooses the output and the ending. ToolOutput, OutputWindow and OutputMessage are globals that
// all sessions share, and the newest Create() sets them. A Recorder must exist before the run
// whose boxes a test counts.
const QString kHeading = QStringLiteral("Garvo Client reports an error:\r\r");

} // namespace

class TestTesk : public QObject {
    Q_OBJECT

private slots:
    // The windows in these tests are local objects, so OutputWindow may point to one that is gone
    // once its test has returned.
    void cleanup() { ForgetLastRun(); }

    void runReportsExitStatus_data()
    {
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<QByteArray>("target");
        // The text expected after kHeading; an empty one means that no box may appear. Each \r in
        // it starts a new line of the box.
        QTest::addColumn<QString>("message");

        const QByteArray ip = "192.168.0.10";
        const QString unknown = QStringLiteral("Unknown Error");
        QTest::newRow("0") << QByteArray("exit 0") << ip << QString();
        QTest::newRow("1") << QByteArray("exit 1") << ip << unknown;
        QTest::newRow("2") << QByteArray("exit 2") << ip
                           << QStringLiteral("Out of Memory");
        // A status the table does not list keeps its text and shows its number.
        QTest::newRow("3") << QByteArray("exit 3") << ip
                           << unknown + QStringLiteral("\r(exit status 3)");
        QTest::newRow("100") << QByteArray("exit 100") << ip
                             << unknown + QStringLiteral("\r(exit status 100)");
        QTest::newRow("101") << QByteArray("exit 101") << ip
                             << QStringLiteral("192.168.0.10: not a PlayStation 2 HDD.");
        // The target is put in front as it stands, so a local one shows its own colon and then the
        // message's.
        QTest::newRow("101 local") << QByteArray("exit 101") << QByteArray("hdd1:")
                                   << QStringLiteral("hdd1:: not a PlayStation 2 HDD.");
        QTest::newRow("106") << QByteArray("exit 106") << ip
                             << QStringLiteral("192.168.0.10: not enough free space.");
        QTest::newRow("127") << QByteArray("exit 127") << ip
                             << unknown + QStringLiteral("\r(exit status 127)");
        // Where the message is only "Unknown Error", the tool's last words follow it.
        const QString disk = QStringLiteral("garvo: write error: No space left on device");
        // The doubled backslashes leave \n and \r for the fake tool to print. A \r ends a piece of
        // progress just as \n ends a line, so the last words are the write error.
        QTest::newRow("1, the tool's last line")
            << QByteArray("say 1 \"copying\\n45% done\\r60% done\\n") + disk.toLatin1()
                   + "\\n\""
            << ip << unknown + QLatin1Char('\r') + disk;
        // "10%" and "20%, 1 MB/s" are skipped as progress, and the search goes back to the line
        // before them.
        QTest::newRow("1, progress after the last words")
            << QByteArray("say 1 \"garvo: cannot read the image\\n10%\\r20%, 1 MB/s\\n\"")
            << ip << unknown + QStringLiteral("\rgarvo: cannot read the image");
        // When only progress is left, the message stays bare, without an empty line after it.
        QTest::newRow("1, nothing but progress") << QByteArray("say 1 \"10%\\n 20%\\n\"") << ip
                                                 << unknown;
        // The tab between the words becomes a blank, the ends are trimmed, and lines that are
        // empty or blank are passed over.
        QTest::newRow("1, blanks, tabs and empty lines")
            << QByteArray("say 1 \"first\\n\tlast\twords \\n\\n   \\n\"") << ip
            << unknown + QStringLiteral("\rlast words");
        // A percentage inside a sentence does not make it progress; the skipped lines above begin
        // with theirs.
        QTest::newRow("1, a percent that is no progress")
            << QByteArray("say 1 \"garvo: the disk is 80% full\\n\"") << ip
            << unknown + QStringLiteral("\rgarvo: the disk is 80% full");
        // 250 characters are cut to 199 and an ellipsis, 200 in all. The line has no newline at
        // its end and still counts.
        QTest::newRow("1, a line too long")
            << QByteArray("say 1 ") + QByteArray(250, 'x') << ip
            << unknown + QLatin1Char('\r') + QString(199, QLatin1Char('x')) + QChar(0x2026);
        // Order of the parts: message, exit status, then the tool's last words.
        QTest::newRow("3, the tool's last line after the status")
            << QByteArray("say 3 \"garvo: oops\\n\"") << ip
            << unknown + QStringLiteral("\r(exit status 3)\rgarvo: oops");
        // A status with a message of its own leaves out the tool's words.
        QTest::newRow("106 tells it all")
            << QByteArray("say 106 \"garvo: no room\\n\"") << ip
            << QStringLiteral("192.168.0.10: not enough free space.");
#if !defined(_WIN32)
        // Unix only: a process killed by a signal has no exit status, so the box names the signal
        // in its place.
        QTest::newRow("ended by signal") << QByteArray("signal 9") << ip
                                         << unknown + QStringLiteral("\rThe tool was ended by signal 9");
        // Shells report signals as statuses above 128; a tool that itself exits with 200 must
        // still be shown as an exit status.
        QTest::newRow("own status 200") << QByteArray("exit 200") << ip
                                        << unknown + QStringLiteral("\r(exit status 200)");
#endif
    }

    void runReportsExitStatus()
    {
        QFETCH(QByteArray, arguments);
        QFETCH(QByteArray, target);
        QFETCH(QString, message);

        TestEnv::ProgramFolder program(false);
        QVERIFY(FakeTool::InstallInto(program.Folder()));
        // Made before the session, so it is in place for any box that Create() or Run() may show.
        Dialogs::Recorder recorder;
        auto tesk = TTesk::Create(target, true, nullptr, 0, program.Folder());
        // With an empty folder the tool would not be started at all, and the rows would fail for
        // the wrong reason.
        QVERIFY(!tesk->ToolFolder.isEmpty());

        // Run answers whether the tool could be run, not how it ended.
        QVERIFY(tesk->Run(arguments));
        // Only status 0 takes this way: success shows nothing.
        if (message.isEmpty()) {
            QCOMPARE(recorder.Records().size(), 0);
            return;
        }
        QCOMPARE(recorder.Records().size(), 1);
        const Dialogs::Record &box = recorder.Records().first();
        QCOMPARE(box.kind, Dialogs::Kind::Error);
        QCOMPARE(box.buttons, Dialogs::Buttons::Ok);
        QCOMPARE(box.text, kHeading + message);
    }

    // A tool file that is there but cannot be started: the box says which file.
    void toolThatCannotStartIsNamed()
    {
        TestEnv::ProgramFolder program(false);
        QVERIFY(FakeTool::InstallInto(program.Folder()));
        const QString path = QDir(program.Folder()).filePath(FakeTool::FileName());
        // Overwrites the installed tool with plain text, so the file is found but the system
        // cannot run it.
        QVERIFY(TestEnv::WriteAll(path, "no program at all\n"));
        Dialogs::Recorder recorder;
        auto tesk = TTesk::Create("192.168.0.10", true, nullptr, 0, program.Folder());

        // False here, unlike a tool that runs and ends badly, for which Run() returns true.
        QVERIFY(!tesk->Run("exit 0"));
        QCOMPARE(recorder.Records().size(), 1);
        // The path is built from ToolFolder, which may be a short form of program.Folder(). It
        // ends in a separator, so the file name is simply added.
        QCOMPARE(recorder.Records().first().text,
                 kHeading + QStringLiteral("Unknown Error\rThe tool could not be started: ")
                     + QDir::toNativeSeparators(QString::fromLocal8Bit(tesk->ToolFolder)
                                                + FakeTool::FileName()));
    }

    void createRecordsItselfInTheHost()
    {
        TestEnv::ProgramFolder program(false);
        QObject hostWindow;
        TJobHost host(&hostWindow);
        // Host and ToolOutput start with values that differ from what Create() is given, so the
        // checks below cannot pass on leftovers.
        host.Target = "192.168.0.10";
        host.Lan = true;
        ToolOutput = "left over";
        MessageCounter window;

        auto tesk = TTesk::Create("hdd0:", false, &window, Msg::WM_TRANSFER, program.Folder(),
                                  &host);
        // The short form of the folder in the system's own spelling, as the tool takes it.
        const QByteArray folder =
            Paths::ShortPathName(QDir::toNativeSeparators(program.Folder()).toLocal8Bit());
        QVERIFY(!folder.isEmpty());
        QCOMPARE(tesk->ToolFolder, folder);
        QVERIFY(tesk->ToolFolder.endsWith(Paths::Separator().toLocal8Bit()));
        QCOMPARE(tesk->Target, QByteArray("hdd0:"));
        QCOMPARE(tesk->Lan, false);
        QCOMPARE(host.Target, QByteArray("hdd0:"));
        QCOMPARE(host.Lan, false);
        QCOMPARE(host.ToolFolder, folder);
        // Create() itself empties the output; no run has taken place yet.
        QCOMPARE(ToolOutput, QByteArray());
        QCOMPARE(OutputWindow, &window);
        QCOMPARE(OutputMessage, Msg::WM_TRANSFER);
    }

    // A folder that does not exist has no short form; the tool must then not be looked
    // for in whatever folder happens to be current.
    void missingFolderStartsNothing()
    {
        // The bait: a working tool in the current folder. If an empty ToolFolder led to a bare
        // file name, this one could be started and "zero" would leave output behind.
        QTemporaryDir current;
        QVERIFY(FakeTool::InstallInto(current.path()));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(current.path()));
        Dialogs::Recorder recorder;

        auto tesk = TTesk::Create("192.168.0.10", true, nullptr, 0,
                                  current.path() + QStringLiteral("/no such folder/"));
        QCOMPARE(tesk->ToolFolder, QByteArray());
        // Kept in a variable and checked later: a failing check returns at once, and the old
        // current folder must be restored first, as this one is deleted when the test ends.
        const bool ran = tesk->Run("zero");
        QDir::setCurrent(previous);

        QCOMPARE(ran, false);
        QCOMPARE(ToolOutput, QByteArray());
        QCOMPARE(recorder.Records().size(), 1);
        // The box says where the tool was looked for: the folder asked for is unusable.
        QCOMPARE(recorder.Records().first().text,
                 kHeading + QStringLiteral("Unknown Error\rThe tool could not be started: ")
                     + QDir::toNativeSeparators(Paths::ProgramFolder() + FakeTool::FileName()));
    }

    void outputGoesToTheNewestWindow()
    {
        TestEnv::ProgramFolder program(false);
        QVERIFY(FakeTool::InstallInto(program.Folder()));
        MessageCounter first, second;
        // Both sessions stay alive. Creating b replaces the global window and message, so the
        // output of a goes to the second window, with b's message.
        auto a = TTesk::Create("192.168.0.10", true, &first, Msg::WM_PROGRESS, program.Folder());
        auto b = TTesk::Create("192.168.0.10", true, &second, Msg::WM_TRANSFER, program.Folder());

        QVERIFY(a->Run("bytes 10"));
        QCOMPARE(first.counts.value(Msg::WM_PROGRESS) + first.counts.value(Msg::WM_TRANSFER), 0);
        QCOMPARE(second.counts.value(Msg::WM_TRANSFER), 1);
        // One kind of message in all: nothing arrived under WM_PROGRESS, the message that a was
        // created with.
        QCOMPARE(second.counts.size(), 1);
        QCOMPARE(ToolOutput, QByteArray("0123456789"));
    }

    // Each chunk is appended before its window hears of it, in order, none lost.
    void chunksPileUpInOrder()
    {
        TestEnv::ProgramFolder program(false);
        QVERIFY(FakeTool::InstallInto(program.Folder()));
        MessageCounter window;
        auto tesk = TTesk::Create("192.168.0.10", true, &window, Msg::WM_TRANSFER,
                                  program.Folder());

        QVERIFY(tesk->Run("bytes 3000"));
        QCOMPARE(ToolOutput.size(), 3000);
        // The output repeats the digits 0 to 9, so the byte at index 1234 must be '4'; a lost or
        // swapped piece would shift the digits.
        for (qsizetype i = 0; i < ToolOutput.size(); ++i)
            QCOMPARE(ToolOutput[i], char('0' + i % 10));
        // Only a lower bound, since how the output splits into chunks depends on how it arrives.
        QVERIFY(window.counts.value(Msg::WM_TRANSFER) >= 3);
        QCOMPARE(window.outputSizes.size(), window.counts.value(Msg::WM_TRANSFER));
        // The last message comes after the last append, so a window that reads ToolOutput then
        // sees all 3000 bytes.
        QCOMPARE(window.outputSizes.last(), 3000);
        // Strictly growing sizes: no message is sent without new bytes having been added.
        for (qsizetype i = 1; i < window.outputSizes.size(); ++i)
            QVERIFY(window.outputSizes[i] > window.outputSizes[i - 1]);
    }

    void zeroByteIsKept()
    {
        MessageCounter window;
        // Sets the globals by hand to test CollectOutput() alone, before the same is checked with
        // a real run.
        OutputWindow = &window;
        OutputMessage = Msg::WM_TRANSFER;
        ToolOutput = "a";
        // No terminator at the end; the length passed along is the only thing that says where the
        // chunk stops.
        const char chunk[] = {'b', '\0', 'c'};
        QCOMPARE(CollectOutput(chunk, 3), 0);
        // The length 4 is needed: built from the literal alone, the expected value would stop at
        // the zero byte and be just "ab".
        QCOMPARE(ToolOutput, QByteArray("ab\0c", 4));
        QCOMPARE(window.counts.value(Msg::WM_TRANSFER), 1);

        TestEnv::ProgramFolder program(false);
        QVERIFY(FakeTool::InstallInto(program.Folder()));
        auto tesk = TTesk::Create("192.168.0.10", true, &window, Msg::WM_TRANSFER,
                                  program.Folder());
        QVERIFY(tesk->Run("zero"));
        // Only the new run's four bytes: Create() has cleared what the direct call left in
        // ToolOutput.
        QCOMPARE(ToolOutput, QByteArray("x\0y\n", 4));
    }
};

QTEST_MAIN(TestTesk)
#include "test_tesk.moc"
