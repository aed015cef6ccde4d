// The tool's output log: what a run keeps of the tool's words, its bounds, the error
// box's Details button, and the log file with its rotation.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "tests/support/teskkit.h"
#include "tests/support/testenv.h"
#include "client/u_tesk.h"
#include "client/u_toollog.h"
#include "client/u_toollogfile.h"
#include "client/u_toolrun.h"
#include "jobs/u_jobs.h"

namespace {

const QByteArray ConsoleIp = "192.168.0.10";

// Runs the fake tool once with these arguments through the tool object, whose host hands
// it the log as the status window hands the program's.
bool RunFake(TJobHost &host, const QString &folder, const QByteArray &arguments)
{
    auto tesk = TTesk::Create(ConsoleIp, true, nullptr, 0, folder, &host);
    return tesk->Run(arguments);
}

const TToolRun &Newest()
{
    return TToolLog::Session().Runs().back();
}

QByteArray OutputOf(const TToolRun &run)
{
    return TToolLog::Session().Output(run);
}

QByteArray TextOf(const TToolRun &run)
{
    return TToolLog::Session().Text(run);
}

} // namespace

class TestToolLog : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TToolLog::Session().Clear();
        TToolLog::Session().SetFile(QString());
        host_.Log = &TToolLog::Session();
        QVERIFY(dir_.isValid());
        QVERIFY(FakeTool::InstallInto(dir_.path()));
        folder_ = dir_.path() + QLatin1Char('/');
    }
    void cleanup()
    {
        ForgetLastRun();
        TToolLog::Session().SetFile(QString());
    }

    void keepsLastStateOfEachLine_data();
    void keepsLastStateOfEachLine();
    void runKeepsCommandStatusAndOutput_data();
    void runKeepsCommandStatusAndOutput();
    void detailsOpensTheLogAtTheRun();
    void laterBoxAboutTheRunOffersDetails();
    void stoppedRunSaysSo();
    void runGoesToTheLogItsHostHands();
    void bigRunStaysWithinTheBound();
    void tailOfTheText_data();
    void tailOfTheText();
    void keepsTheLastHundredRuns();
    void fileIsAppendedAndRotated();
    void missingFolderIsMade();
    void unwritableFileNeverStopsARun_data();
    void unwritableFileNeverStopsARun();

private:
    QTemporaryDir dir_;
    QString folder_;
    TJobHost host_{nullptr};
};

void TestToolLog::keepsLastStateOfEachLine_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("kept");

    using L = QList<QByteArray>;
    QTest::newRow("plain lines") << L{"a\nb\n", "c"} << QByteArray("a\nb\nc");
    QTest::newRow("progress overwritten") << L{"copy\n  1%\r 50%\r100%\n", "done\n"}
                                          << QByteArray("copy\n100%\ndone\n");
    QTest::newRow("CR LF is one line end") << L{"a\r\nb\r\n"} << QByteArray("a\nb\n");
    QTest::newRow("CR LF across chunks") << L{"a\r", "\nb\n"} << QByteArray("a\nb\n");
    QTest::newRow("overwrite across chunks") << L{" 10%\r", " 20%\r", " 30%"} << QByteArray(" 30%");
    QTest::newRow("last state stays") << L{"10%\r20%\r"} << QByteArray("20%");
    QTest::newRow("CR CR LF") << L{"50%\r\r\n"} << QByteArray("50%\n");
    QTest::newRow("zero byte kept") << L{QByteArray("x\0y\n", 4)} << QByteArray("x\0y\n", 4);
}

// Chunks cut where the tool's pipe happens to cut them.
void TestToolLog::keepsLastStateOfEachLine()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QByteArray, kept);
    TToolLog log;
    const quint64 run = log.Begin("garvo", "x", "/");
    for (const QByteArray &chunk : chunks)
        log.Append(chunk.constData(), chunk.size());
    log.End(run, 0, QString());
    QCOMPARE(log.Output(*log.Find(run)), kept);
}

void TestToolLog::runKeepsCommandStatusAndOutput_data()
{
    QTest::addColumn<QByteArray>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("success") << QByteArray(R"(say 0 "Reading\r\n  5%\r100%\nok\n")") << 0 << QString()
                             << QByteArray("Reading\n100%\nok\n");
    QTest::newRow("failure") << QByteArray(R"(say 106 "50%\rno room on hdd\n")") << 106
                             << QStringLiteral("192.168.0.10: not enough free space.")
                             << QByteArray("no room on hdd\n");
}

// A real run of the fake tool: command line, start, duration, output and status.
void TestToolLog::runKeepsCommandStatusAndOutput()
{
    QFETCH(QByteArray, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QByteArray, output);

    Dialogs::Recorder recorder;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(RunFake(host_, folder_, arguments));

    QCOMPARE(TToolLog::Session().Runs().size(), size_t(1));
    const TToolRun &run = Newest();
    // Windows starts the tool by the short (8.3) form of its folder, in backslashes;
    // elsewhere the folder is the one given.
#if defined(_WIN32)
    const QByteArray folder =
        Paths::ShortPathName(QDir::toNativeSeparators(folder_).toLocal8Bit());
    QVERIFY(!folder.isEmpty());
    QVERIFY(folder.endsWith('\\'));
#else
    const QByteArray folder = folder_.toLocal8Bit();
#endif
    const QByteArray program = folder + FakeTool::FileName().toLocal8Bit();
    QCOMPARE(run.CommandLine, '"' + program + "\" " + arguments);
    QCOMPARE(run.Folder, folder);
    QVERIFY(run.Finished);
    QCOMPARE(run.Status, status);
    QCOMPARE(run.Message, message);
    QCOMPARE(OutputOf(run), output);
    QCOMPARE(run.Dropped, 0);
    QVERIFY(run.Started >= before && run.Started <= QDateTime::currentDateTime());
    QVERIFY(run.DurationMs >= 0 && run.DurationMs < 60000);

    const QByteArray text = TextOf(run);
    QVERIFY(text.startsWith("Run " + QByteArray::number(run.Number) + ", started "));
    QVERIFY(text.contains("Command line: " + run.CommandLine + '\n'));
    QVERIFY(text.contains("Exit status: " + QByteArray::number(status)
                          + (message.isEmpty() ? QByteArray() : ": " + message.toLatin1()) + '\n'));
    QVERIFY(text.endsWith("Output:\n" + output));

    // Only a failure raises a box, and that box offers the log.
    QCOMPARE(recorder.Records().size(), status ? 1 : 0);
    if (status)
        QCOMPARE(recorder.Records().at(0).details, QStringLiteral("Details"));
}

void TestToolLog::detailsOpensTheLogAtTheRun()
{
    QSignalSpy shown(&TToolLog::Session(), &TToolLog::ShowRequested);
    Dialogs::Recorder recorder;
    recorder.AnswerNext(Dialogs::Answer::Ok);
    QVERIFY(RunFake(host_, folder_, "exit 101"));
    QCOMPARE(shown.count(), 0);

    recorder.AnswerNext(Dialogs::Answer::Details);
    QVERIFY(RunFake(host_, folder_, "exit 103"));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toULongLong(), Newest().Number);
    QCOMPARE(Newest().Message, QStringLiteral("partition not found"));

    // A tool that cannot be started is a run of the log too, with its box.
    recorder.AnswerNext(Dialogs::Answer::Details);
    QVERIFY(!RunFake(host_, QString(), "exit 0"));
    QCOMPARE(shown.count(), 2);
    QCOMPARE(Newest().Status, -1);
    QVERIFY(TextOf(Newest()).contains("Exit status: -1 (the tool could not be started): Unknown Error\n"));
    QCOMPARE(recorder.Records().size(), 3);
    for (const Dialogs::Record &record : recorder.Records())
        QVERIFY(!record.details.isEmpty());
}

// A run that ended well but said nothing usable gets its box from the caller; that box
// leads to the run as well.
void TestToolLog::laterBoxAboutTheRunOffersDetails()
{
    QSignalSpy shown(&TToolLog::Session(), &TToolLog::ShowRequested);
    Dialogs::Recorder recorder;
    auto tesk = TTesk::Create(ConsoleIp, true, nullptr, 0, folder_, &host_);
    tesk->ReportError(QStringLiteral("before any run"));
    QVERIFY(tesk->Run("say 0 nothing-to-parse"));
    recorder.AnswerNext(Dialogs::Answer::Details);
    tesk->ReportError(QStringLiteral("The image list could not be read."));

    QCOMPARE(recorder.Records().size(), 2);
    QVERIFY(recorder.Records().at(0).details.isEmpty());
    QCOMPARE(recorder.Records().at(1).text, QStringLiteral("The image list could not be read."));
    QCOMPARE(recorder.Records().at(1).details, QStringLiteral("Details"));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toULongLong(), Newest().Number);
    QCOMPARE(tesk->LastRun, Newest().Number);
}

void TestToolLog::runGoesToTheLogItsHostHands()
{
    Dialogs::Recorder recorder;
    TToolLog own;
    TJobHost host(nullptr);
    host.Log = &own;
    QVERIFY(RunFake(host, folder_, "say 0 mine"));
    QCOMPARE(own.Runs().size(), size_t(1));
    QCOMPARE(own.Output(own.Runs().back()), QByteArray("mine"));
    QVERIFY(TToolLog::Session().Runs().empty());

    // Without a log nothing is kept, and the box has no run to lead to.
    host.Log = nullptr;
    QVERIFY(RunFake(host, folder_, "say 106 nowhere"));
    QCOMPARE(own.Runs().size(), size_t(1));
    QVERIFY(TToolLog::Session().Runs().empty());
    QCOMPARE(recorder.Records().size(), 1);
    QVERIFY(recorder.Records().at(0).details.isEmpty());
}

void TestToolLog::stoppedRunSaysSo()
{
    Dialogs::Recorder recorder;
    // Stopped once the tool has said it started, however slowly it comes to that.
    const QMetaObject::Connection stop = connect(&TToolLog::Session(), &TToolLog::OutputAdded,
                                                 this, [] { ToolRun::Stop(); });
    auto tesk = TTesk::Create(ConsoleIp, true, nullptr, 0, folder_, &host_);
    tesk->Run("started 60000");
    disconnect(stop);
    QVERIFY(tesk->Stopped);
    QVERIFY(recorder.Records().isEmpty());
    QVERIFY(Newest().Finished);
    // The same words on every system, whatever status the stop left: the fake tool
    // catches no signal, and on Windows none reaches it.
    QCOMPARE(Newest().Message, QStringLiteral("stopped by the user\rOperation were interrupted"));
    QVERIFY(Newest().DurationMs < 60000);
    QCOMPARE(OutputOf(Newest()), QByteArray("started\n"));
}

// A real run with 10 MB of output: the run keeps only its newest part, whole lines from
// the end, and never holds much more than that on the way.
void TestToolLog::bigRunStaysWithinTheBound()
{
    const long lines = 900000;  // "line 1" ... "line 900000": 10,688,895 bytes
    QByteArray all;
    for (long i = 1; i <= lines; ++i)
        all += "line " + QByteArray::number(qlonglong(i)) + '\n';
    QVERIFY(all.size() > 10 * 1000 * 1000);

    TToolLog &log = TToolLog::Session();
    qsizetype peak = 0;
    QMetaObject::Connection watch = connect(&log, &TToolLog::OutputAdded, this, [&](quint64 n) {
        peak = std::max(peak, log.Find(n)->Output.capacity());
    });
    QVERIFY(RunFake(host_, folder_, "lines " + QByteArray::number(qlonglong(lines))));
    disconnect(watch);
    QCOMPARE(ToolOutput.size(), all.size());

    const TToolRun &run = Newest();
    const QByteArray kept = OutputOf(run);
    QCOMPARE(run.Status, 0);
    QVERIFY(kept.size() <= TToolLog::MaxOutput);
    QVERIFY(kept.size() > TToolLog::MaxOutput - 64 * 1024);
    // A finished run's output is no longer held in memory.
    QCOMPARE(run.Output.capacity(), 0);
    QVERIFY2(peak <= 2 * TToolLog::MaxOutput + 64 * 1024, qPrintable(QString::number(peak)));
    QVERIFY(kept.startsWith("line "));
    QVERIFY(kept.endsWith("\nline 900000\n"));
    QVERIFY(all.endsWith(kept));
    QCOMPARE(run.Dropped + kept.size(), all.size());
    QVERIFY(TextOf(run).contains("Output (the first " + QByteArray::number(run.Dropped)
                                + " bytes left out):\n"));
}

void TestToolLog::tailOfTheText_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<qint64>("tail");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<qint64>("left");        // the bytes the header says are left out
    QTest::addColumn<QByteArray>("shown");   // what follows the header

    const QByteArray lines = "one\ntwo\nthree\n";
    QTest::newRow("all of it fits") << lines << qint64(lines.size()) << false << qint64(0)
                                    << lines;
    QTest::newRow("from the next line start") << lines << qint64(8) << true << qint64(8)
                                              << QByteArray("three\n");
    // No line start near: the tail as it was cut, and a line end added.
    QTest::newRow("no line start near") << QByteArray(5000, 'x') << qint64(4500) << true
                                        << qint64(500) << QByteArray(4500, 'x') + '\n';
}

void TestToolLog::tailOfTheText()
{
    QFETCH(QByteArray, output);
    QFETCH(qint64, tail);
    QFETCH(bool, cut);
    QFETCH(qint64, left);
    QFETCH(QByteArray, shown);
    TToolLog log;
    const quint64 number = log.Begin("garvo", "list", "/tools");
    log.Append(output.constData(), output.size());
    log.End(number, 0, QString());

    bool wasCut = !cut;
    const QByteArray text = log.Text(*log.Find(number), {}, tail, &wasCut);
    QCOMPARE(wasCut, cut);
    const QByteArray lead = left > 0
        ? "Output (the first " + QByteArray::number(left) + " bytes left out):\n"
        : QByteArray("Output:\n");
    QVERIFY2(text.endsWith("\n" + lead + shown), text.constData());
}

void TestToolLog::keepsTheLastHundredRuns()
{
    Dialogs::Recorder recorder;
    for (int i = 1; i <= TToolLog::MaxRuns + 5; ++i)
        QVERIFY(RunFake(host_, folder_, "say 0 run" + QByteArray::number(i)));
    const std::deque<TToolRun> &runs = TToolLog::Session().Runs();
    QCOMPARE(runs.size(), size_t(TToolLog::MaxRuns));
    QCOMPARE(OutputOf(runs.front()), QByteArray("run6"));
    QCOMPARE(OutputOf(runs.back()), QByteArray("run105"));
    // Newest first in the text of the session.
    const QByteArray text = TToolLog::Session().SessionText();
    QVERIFY(text.indexOf("Output:\nrun105\n") < text.indexOf("Output:\nrun104\n"));
    QVERIFY(!text.contains("Output:\nrun5\n"));
}

void TestToolLog::fileIsAppendedAndRotated()
{
    Dialogs::Recorder recorder;
    const QString file = dir_.filePath(QStringLiteral("garvo_gui.log"));
    const QString older = file + QStringLiteral(".1");
    QFile::remove(file);
    QVERIFY(TestEnv::WriteAll(older, "the oldest\n"));
    TToolLog::Session().SetFile(file);

    QVERIFY(RunFake(host_, folder_, "say 0 first"));
    QVERIFY(RunFake(host_, folder_, "say 110 second"));
    QByteArray written = TestEnv::ReadAll(file);
    const std::deque<TToolRun> &runs = TToolLog::Session().Runs();
    QCOMPARE(written, ToolLogFile::Record(runs.at(0).Number, TextOf(runs.at(0)))
                          + ToolLogFile::Record(runs.at(1).Number, TextOf(runs.at(1))));
    QVERIFY(written.indexOf("Output:\nfirst\n") < written.indexOf("Output:\nsecond\n"));
    QVERIFY(written.contains("Exit status: 110: 192.168.0.10: partition with such name already exists.\n"));
    QCOMPARE(TestEnv::ReadAll(older), QByteArray("the oldest\n"));

    // A run that would take the file past its limit moves it aside first.
    const QByteArray filler(TToolLog::MaxFile - 100, 'f');
    QVERIFY(TestEnv::WriteAll(file, filler));
    QVERIFY(RunFake(host_, folder_, "say 0 third"));
    QCOMPARE(TestEnv::ReadAll(older), filler);
    written = TestEnv::ReadAll(file);
    QVERIFY(written.startsWith("Run "));
    QVERIFY(written.contains("Output:\nthird\n"));
    QVERIFY(!written.contains("first"));
}

// An installed program's settings folder may not exist before its first run.
void TestToolLog::missingFolderIsMade()
{
    Dialogs::Recorder recorder;
    const QString file = dir_.filePath(QStringLiteral("config/garvo_gui/garvo_gui.log"));
    TToolLog::Session().SetFile(file);
    QVERIFY(RunFake(host_, folder_, "say 0 made"));
    QVERIFY(TestEnv::ReadAll(file).contains("Output:\nmade\n"));
}

void TestToolLog::unwritableFileNeverStopsARun_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a folder in the file's place") << "folder";
    QTest::newRow("a file in the folder's place") << "parent";
    QTest::newRow("the older file cannot be replaced") << "older";
}

// Made without permissions, which do not hold for root.
void TestToolLog::unwritableFileNeverStopsARun()
{
    QFETCH(QString, how);
    QTemporaryDir place;
    // The spool beside the log is held open; Windows removes no folder that holds it.
    const auto closeSpool = qScopeGuard([] {
        TToolLog::Session().SetFile(QString());
        TToolLog::Session().Clear();
    });
    QString file = place.filePath(QStringLiteral("garvo_gui.log"));
    if (how == QLatin1String("folder")) {
        QVERIFY(QDir(place.path()).mkdir(QStringLiteral("garvo_gui.log")));
    } else if (how == QLatin1String("parent")) {
        QVERIFY(TestEnv::WriteAll(place.filePath(QStringLiteral("plain")), "x"));
        file = place.filePath(QStringLiteral("plain/garvo_gui.log"));
    } else {
        QVERIFY(TestEnv::WriteAll(file, QByteArray(TToolLog::MaxFile, 'f')));
        QVERIFY(QDir(place.path()).mkdir(QStringLiteral("garvo_gui.log.1")));
    }
    TToolLog::Session().SetFile(file);

    Dialogs::Recorder recorder;
    MessageCounter window;
    auto tesk = TTesk::Create(ConsoleIp, true, &window, Msg::WM_TRANSFER, folder_, &host_);
    QVERIFY(tesk->Run(R"(say 0 "still\nruns\n")"));
    QCOMPARE(ToolOutput, QByteArray("still\nruns\n"));
    QVERIFY(window.counts.value(Msg::WM_TRANSFER) > 0);
    QVERIFY(recorder.Records().isEmpty());
    QCOMPARE(OutputOf(Newest()), QByteArray("still\nruns\n"));
    // Kept out of memory all the same: where no spool can be made beside the log file,
    // in the temporary folder.
    QVERIFY(Newest().SpoolAt >= 0);

    if (how == QLatin1String("older")) {
        // The file cannot be moved aside: it starts over rather than grow without end.
        const QByteArray written = TestEnv::ReadAll(file);
        QVERIFY(written.startsWith("Run "));
        QVERIFY(written.size() < 4096);
    }
}

QTEST_MAIN(TestToolLog)
#include "test_toollog.moc"
