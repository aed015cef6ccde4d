// While the queue runs, the status window shows below the job's own progress where the
// queue stands, and the tray's hint says the same: the job's number of all, the bytes done
// of the jobs of known size, and the time left at the rate measured so far, on a clock
// that the test moves on by a minute after each chunk of the tool's output.
#include <QFile>
#include <QTest>

#include "client/u_toolpath.h"
#include "tests/support/jobkit.h"

namespace {

constexpr qint64 MiB = 1024 * 1024;

} // namespace

class TestStatusQueueLine : public QObject {
    Q_OBJECT

    JobKit::TJobFixture fx_;

    JobKit::TRecordingStatus &Status() { return fx_.windows->status; }

    // An image file of that size; its blocks are never written.
    QString Image(const QString &name, qint64 bytes)
    {
        const QString path = fx_.folder->Path(name);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(bytes) ? path : QString();
    }
    void Queue(const QByteArray &source, const QByteArray &name, const QByteArray &startup)
    {
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true, source, name, startup,
                             QStringLiteral("Transfer ") + QString::fromLatin1(name));
    }
    // What p_queue showed (or the tray's hint said) as each chunk of output found it,
    // repeats folded.
    QStringList Lines(QString JobKit::TTransferSeen::*shown) const
    {
        QStringList lines;
        for (const JobKit::TTransferSeen &seen : fx_.windows->status.Seen) {
            if (lines.isEmpty() || lines.last() != seen.*shown)
                lines << seen.*shown;
        }
        return lines;
    }

private slots:
    void initTestCase() { TTrayIcon::SetTrayAvailable(true); }
    void cleanupTestCase() { TTrayIcon::SetTrayAvailable(std::nullopt); }
    void init()
    {
        fx_.OpenFolder(false);
        // Prints one progress line, "50%", for each job; the disc in the drive is the one
        // the queue wants.
        const QString tool = fx_.folder->Path(ToolPath::FileName());
        QVERIFY(QFile::copy(QStringLiteral(ARGV_TOOL), tool));
        QFile(tool).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("GARVO_FAKE_DISC", "\"SLES_200.02\" \"DISC\"");
        fx_.OpenWindows();
    }
    void cleanup()
    {
        fx_.Close();
        qunsetenv("GARVO_FAKE_DISC");
        ToolOutput.clear();
    }

    // 100 MB, a disc of unknown size, 300 MB. Job 1 at half way: 50 of 400 MB, no rate
    // yet. After job 1 took a minute for 100 MB: 300 MB left take about 3 min; the disc's
    // minute does not count. Job 3 at half way: 150 MB left at 250 MB a minute.
    void theLineFollowsTheQueue()
    {
        Status().OnTransfer = [this] { fx_.clock->Advance(60000); };
        Queue(JobKit::ImageSource(Image(QStringLiteral("a.iso"), 100 * MiB)), "A", "SLES_200.01");
        Queue("cd0:", "Disc", "SLES_200.02");
        Queue(JobKit::ImageSource(Image(QStringLiteral("b.iso"), 300 * MiB)), "B", "SLES_200.03");
        fx_.windows->main.tray->SetHint(QStringLiteral("Garvo GUI"));

        fx_.windows->queue.BuildJobWindow();
        fx_.windows->queue.show();
        QTest::mouseClick(fx_.windows->queue.pb_jobgo, Qt::LeftButton);
        JobKit::DeliverPosted();
        QTRY_VERIFY(!Status().Running());

        const QStringList lines = {
            QStringLiteral("Job 1 of 3 · 50 of 400 MB"),
            QStringLiteral("Job 2 of 3 · 100 of 400 MB · about 3 min left"),
            QStringLiteral("Job 3 of 3 · 250 of 400 MB · less than a minute left")};
        QCOMPARE(Lines(&JobKit::TTransferSeen::TrayHint), lines);
        // The bar below the job's own two gives the time left a line of its own.
        QStringList bar = lines;
        for (QString &line : bar)
            line.replace(QStringLiteral(" · about"), QStringLiteral("\nabout"))
                .replace(QStringLiteral(" · less"), QStringLiteral("\nless"));
        QCOMPARE(Lines(&JobKit::TTransferSeen::Queue), bar);
        const QRect queueBar = Status().p_queue->geometry();
        QVERIFY(queueBar.top() > Status().p_status->geometry().bottom());
        for (const JobKit::TTransferSeen &seen : Status().Seen)
            QCOMPARE(seen.Size, QSize(367, queueBar.bottom() + 1));
        // Gone with the run; the hint is the program's again.
        QVERIFY(!Status().p_queue->isVisible());
        QCOMPARE(Status().size(), QSize(367, 55));
        QCOMPARE(fx_.windows->main.tray->Hint(), QStringLiteral("Garvo GUI"));
    }

    // A job started at once is no queue: its window has no queue line.
    void aJobStartedAtOnceHasNone()
    {
        TTesk::Create(JobKit::ConsoleIp, true, &Status(), Msg::WM_TRANSFER, fx_.folder->Folder(),
                      &Status())
            ->InjectDisc(0, JobKit::ImageSource(Image(QStringLiteral("a.iso"), MiB)), "A",
                         "SLES_200.01", 0, false);
        JobKit::DeliverPosted();
        QTRY_VERIFY(!Status().Running());
        QVERIFY(!Status().Seen.isEmpty());
        for (const JobKit::TTransferSeen &seen : Status().Seen) {
            QCOMPARE(seen.Queue, QString());
            QCOMPARE(seen.Size, QSize(367, 55));
        }
    }
};

QTEST_MAIN(TestStatusQueueLine)
#include "test_status_queueline.moc"
