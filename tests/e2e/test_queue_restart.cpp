// A queue that survives the end of the program: the program queues installs, is killed
// with SIGKILL, is started again and asked to restore the queue, and runs the jobs as
// they were, on the stand-in tool's simulated console.
#include <QProcess>
#include <QTest>

#include "tests/support/jobkit.h"
#include "jobs/u_queuefile.h"

class TestQueueRestart : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv::ProgramFolder> folder_;
    QStringList images_;

    QString Saved() const { return folder_->Path(QStringLiteral("garvo_gui.queue")); }

    // Starts the program, lets it queue the images, then kills it.
    void QueueAndKill()
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(QUEUE_PROGRAM), QStringList{folder_->Folder(), "add"} + images_);
        QVERIFY(program.waitForStarted());
        QByteArray said;
        while (!said.contains("QUEUED") && program.waitForReadyRead(60000))
            said += program.readAllStandardOutput();
        QCOMPARE(said.trimmed(), QByteArray("QUEUED 3"));
        program.kill();  // SIGKILL: nothing of the program's own ending runs
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    }
    // Starts the program again with that answer to the restore question; its lines.
    QStringList Restart(const char *answer)
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(QUEUE_PROGRAM), {folder_->Folder(), "start", answer});
        if (!program.waitForFinished(120000)) {
            program.kill();
            program.waitForFinished();
            return {QStringLiteral("did not end")};
        }
        // Windows ends the lines it prints with CR LF.
        QStringList lines = QString::fromUtf8(program.readAllStandardOutput().replace("\r\n", "\n"))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
            lines << QStringLiteral("exit %1").arg(program.exitCode());
        return lines;
    }
    QStringList Console() { return JobKit::ConsoleImages(*folder_, JobKit::ConsoleIp); }

private slots:
    void init()
    {
        folder_ = std::make_unique<TestEnv::ProgramFolder>();
        const QString world = JobKit::MakeConsoleWithDrive(*folder_);
        QVERIFY2(world.isEmpty(), qPrintable(world));
        images_.clear();
        const QStringList ids = {"SLUS_200.01", "SLES_300.02", "SCES_400.03"};
        for (int i = 0; i < 3; ++i) {
            images_ << JobKit::MakeImage(*folder_, QStringLiteral("%1.iso").arg(QChar('a' + i)),
                                         ids[i], QStringLiteral("GAME_%1").arg(QChar('A' + i)));
            QVERIFY(!images_.last().isEmpty());
        }
    }
    void cleanup() { folder_.reset(); }

    void restoredWithYesRunsAsBefore()
    {
        QueueAndKill();
        QList<TTesk_Job> saved;
        QVERIFY(QueueFile::Decode(TestEnv::ReadAll(Saved()), saved));
        QCOMPARE(saved.size(), 3);
        QVERIFY(Console().isEmpty());

        const QStringList lines = Restart("yes");

        QCOMPARE(lines, (QStringList{
                            "PENDING Transfer GAME_A to PS2",
                            "PENDING Transfer GAME_B to PS2",
                            "PENDING Transfer GAME_C to PS2",
                            "RUN (1/3) Transfer GAME_A to PS2",
                            "RUN (2/3) Transfer GAME_B to PS2",
                            "RUN (3/3) Transfer GAME_C to PS2",
                            "BOX Restore the 3 jobs of the last queue?",
                            "DONE",
                        }));
        QCOMPARE(Console(), (QStringList{"GAME_A", "GAME_B", "GAME_C"}));
        // The run emptied the list, and with it the saved queue.
        QVERIFY(!QFile::exists(Saved()));
    }

    void answeredNoDiscardsTheQueue()
    {
        QueueAndKill();
        QCOMPARE(Restart("no"),
                 (QStringList{"BOX Restore the 3 jobs of the last queue?", "DONE"}));
        QVERIFY(!QFile::exists(Saved()));
        QVERIFY(Console().isEmpty());
        // Nothing is asked at the next start.
        QCOMPARE(Restart("yes"), QStringList{"DONE"});
    }

    // A file cut in the middle of job 2 (a full disk, a copy cut short) still gives job 1
    // back; the box names the jobs left out, and the file is kept as it was found.
    void fileCutInTheMiddleGivesBackTheWholeJobs()
    {
        QueueAndKill();
        const QByteArray whole = TestEnv::ReadAll(Saved());
        const qsizetype second = whole.indexOf("JOB 2\n");
        const qsizetype image = whole.indexOf("\nImageName ", second);
        QVERIFY(second > 0 && image > second);
        const QByteArray cut = whole.left(image + 14);
        QVERIFY(TestEnv::WriteAll(Saved(), cut));

        const QStringList lines = Restart("yes");

        const QString bad = folder_->Path(QStringLiteral("garvo_gui.queue.bad"));
        // The box names the file as the system writes paths.
        QCOMPARE(lines, (QStringList{"PENDING Transfer GAME_A to PS2",
                                     "RUN (1/1) Transfer GAME_A to PS2",
                                     "BOX The saved job queue was damaged. It was kept as:\r"
                                         + QDir::toNativeSeparators(bad)
                                         + "\r\rThese jobs could not be read and were left out:"
                                           "\rJob 2: Transfer GAME_B to PS2\rJob 3",
                                     "BOX Restore the job of the last queue?", "DONE"}));
        QCOMPARE(TestEnv::ReadAll(bad), cut);
        QCOMPARE(Console(), QStringList{"GAME_A"});
        // The run emptied the list, and with it the saved queue.
        QVERIFY(!QFile::exists(Saved()));
    }

    // What is no queue at all is set aside with nothing offered.
    void foreignFileIsSetAside()
    {
        const QByteArray foreign = "[COMMON]\nIP=192.168.0.10\n";
        QVERIFY(TestEnv::WriteAll(Saved(), foreign));

        const QStringList lines = Restart("yes");

        const QString bad = folder_->Path(QStringLiteral("garvo_gui.queue.bad"));
        QCOMPARE(lines, (QStringList{"BOX The saved job queue could not be read. It was set "
                                     "aside as:\r" + QDir::toNativeSeparators(bad),
                                     "DONE"}));
        QCOMPARE(TestEnv::ReadAll(bad), foreign);
        QVERIFY(!QFile::exists(Saved()));
        QVERIFY(Console().isEmpty());
    }
};

QTEST_MAIN(TestQueueRestart)
#include "test_queue_restart.moc"
