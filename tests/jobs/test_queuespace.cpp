// "Start Queue" first sums what the queued installs and copies put on each console disk and
// compares it with the disk's free space, listing a disk once if this session has not:
// a queue that does not fit asks before it starts, through the stand-in's capacities.
#include <QTest>

#include "client/u_disklistings.h"
#include "client/u_toollog.h"
#include "tests/support/jobkit.h"

namespace {

const QString Console = QString::fromLatin1(JobKit::ConsoleIp);
const QString Second = QStringLiteral("192.168.0.11");

} // namespace

class TestQueueSpace : public QObject {
    Q_OBJECT

    JobKit::TJobFixture fx_;

    TfStatus &Status() { return fx_.windows->status; }
    TfJobQueue &Queue() { return fx_.windows->queue; }

    QString Image(const QString &file, const QString &startup, int megabytes)
    {
        return JobKit::MakeImage(*fx_.folder, file, startup, file.toUpper().chopped(4),
                                 {QStringLiteral("--size-mb"), QString::number(megabytes)});
    }
    void QueueImage(const QString &target, const QString &path, const QByteArray &name)
    {
        JobKit::QueueInstall(Status(), *fx_.folder, target.toLocal8Bit(), !target.endsWith(':'),
                             JobKit::ImageSource(path), name, "SLES_000.01",
                             QStringLiteral("Transfer ") + QString::fromLocal8Bit(name));
    }
    // The tool's listings of the console disk since the log held count runs.
    int ListingsSince(size_t count) const
    {
        const auto &runs = TToolLog::Session().Runs();
        int listings = 0;
        for (size_t i = count; i < runs.size(); ++i)
            listings += runs[i].CommandLine.contains(" tesk_toc ") ? 1 : 0;
        return listings;
    }
    // Presses "Start Queue" in the open window, as the user does.
    void PressStart()
    {
        Queue().BuildJobWindow();
        Queue().show();
        QTest::mouseClick(Queue().pb_jobgo, Qt::LeftButton);
    }
    QStringList Installed(const QString &target)
    {
        return JobKit::ConsoleImages(*fx_.folder, target.toLocal8Bit());
    }

private slots:
    void init()
    {
        fx_.OpenFolder();
        QVERIFY(JobKit::ToolOk(*fx_.folder,
                               {QStringLiteral("sim_console"), Console, QStringLiteral("50")}));
        fx_.OpenWindows();
    }
    void cleanup() { fx_.Close(); }

    // 20 MB and 40 MB for a disk with 50 MB free: the question names the disk and both
    // figures; No leaves the queue as it was, unstarted, with its window open.
    void aQueueThatDoesNotFitAsks()
    {
        QueueImage(Console, Image(QStringLiteral("a.iso"), QStringLiteral("SLES_100.01"), 20), "A");
        QueueImage(Console, Image(QStringLiteral("b.iso"), QStringLiteral("SLES_100.02"), 40), "B");
        fx_.dialogs->AnswerNext(Dialogs::Answer::No);
        const size_t before = TToolLog::Session().Runs().size();
        PressStart();
        const QList<Dialogs::Record> &asked = fx_.dialogs->Records();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text,
                 QStringLiteral("The queued images need 60 MB on 192.168.0.10, which has 50 MB "
                                "free. Start the queue anyway?"));
        QCOMPARE(asked[0].buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(asked[0].defaultAnswer, Dialogs::Answer::No);
        // Listed once, as nothing was known of the disk.
        QCOMPARE(ListingsSince(before), 1);
        JobKit::DeliverPosted();
        QVERIFY(Queue().isVisible());
        QVERIFY(!Status().Running());
        QCOMPARE(Status().JobCount, 2);
        QCOMPARE(Installed(Console), QStringList());
    }

    // Yes starts the queue all the same: what fits is installed, the tool refuses the rest.
    void yesStartsItAnyway()
    {
        QueueImage(Console, Image(QStringLiteral("a.iso"), QStringLiteral("SLES_100.01"), 20), "A");
        QueueImage(Console, Image(QStringLiteral("b.iso"), QStringLiteral("SLES_100.02"), 40), "B");
        fx_.dialogs->AnswerNext(Dialogs::Answer::Yes);
        PressStart();
        JobKit::DeliverPosted();
        QVERIFY(!Queue().isVisible());
        QTRY_VERIFY(!Status().Running());
        QCOMPARE(Installed(Console), QStringList{QStringLiteral("A")});
        QCOMPARE(Status().JobCount, 0);
    }

    // A queue that fits starts without a word; a disk listed in this session is not
    // listed again, and the run's end forgets it, as the jobs changed it.
    void aQueueThatFitsStarts()
    {
        QueueImage(Console, Image(QStringLiteral("a.iso"), QStringLiteral("SLES_100.01"), 20), "A");
        QueueImage(Console, Image(QStringLiteral("b.iso"), QStringLiteral("SLES_100.02"), 29), "B");
        QVERIFY(DiskListings::Latest(JobKit::ConsoleIp, true, &Status()));
        const size_t before = TToolLog::Session().Runs().size();
        PressStart();
        QCOMPARE(ListingsSince(before), 0);
        JobKit::DeliverPosted();
        QTRY_VERIFY(!Status().Running());
        QCOMPARE(fx_.dialogs->Records().size(), 0);
        QCOMPARE(Installed(Console), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QVERIFY(!DiskListings::Find(JobKit::ConsoleIp));
    }

    // Per disk: two disks, one of which the queue does not fit; a copy between consoles
    // counts on its second disk by the image's size on the first.
    void eachDiskByItself()
    {
        QVERIFY(JobKit::ToolOk(*fx_.folder,
                               {QStringLiteral("sim_console"), Second, QStringLiteral("30")}));
        const QString big = Image(QStringLiteral("big.iso"), QStringLiteral("SLES_100.03"), 25);
        QVERIFY(JobKit::ToolOk(
            *fx_.folder, {QStringLiteral("inject_dvd"), Console, QStringLiteral("Big"), big}));
        QueueImage(Second, Image(QStringLiteral("a.iso"), QStringLiteral("SLES_100.01"), 10), "A");
        QueueImage(Console, Image(QStringLiteral("c.iso"), QStringLiteral("SLES_100.04"), 20), "C");
        Status().Jobs[Status().JobCount + 1].JobName = QStringLiteral("Copy Big");
        auto tool = TTesk::Create(JobKit::ConsoleIp, true, &Status(), Msg::WM_TRANSFER,
                                  fx_.folder->Folder(), &Status());
        tool->Extract("Big", (Second + QStringLiteral(":Big.iso")).toLocal8Bit(), true);
        tool.reset();
        fx_.dialogs->AnswerNext(Dialogs::Answer::No);
        PressStart();
        QCOMPARE(TestEnv::BoxTexts(*fx_.dialogs),
                 QStringList{QStringLiteral("The queued images need 35 MB on 192.168.0.11, which "
                                            "has 30 MB free. Start the queue anyway?")});
    }

    // A disc in a drive counts by the size the tool told when its disc was read; one read
    // in no earlier session (a queue restored from the last one) is left out, and the
    // question says so.
    void discsBySizeWhenTold()
    {
        const QString disc = Image(QStringLiteral("disc.iso"), QStringLiteral("SLES_200.01"), 30);
        QVERIFY(JobKit::ToolOk(*fx_.folder, {QStringLiteral("sim_drive"), QStringLiteral("cd0:")}));
        QVERIFY(JobKit::ToolOk(*fx_.folder,
                               {QStringLiteral("sim_insert"), QStringLiteral("cd0:"), disc}));
        QueueImage(Console, Image(QStringLiteral("a.iso"), QStringLiteral("SLES_100.01"), 25), "A");
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true, "cd0:", "Disc",
                             "SLES_200.01", QStringLiteral("Transfer Disc"));
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true, "cd0:", "Other",
                             "SLES_200.02", QStringLiteral("Transfer Other"));
        // As picking the drive in the PC window reads it.
        QByteArray startup;
        QByteArray title;
        QVERIFY(TTesk::Create(QByteArray(), false, nullptr, 0, fx_.folder->Folder())
                    ->DiscInfo("cd0:", startup, title));
        fx_.dialogs->AnswerNext(Dialogs::Answer::No);
        PressStart();
        QCOMPARE(TestEnv::BoxTexts(*fx_.dialogs),
                 QStringList{QStringLiteral("The queued images need 55 MB on 192.168.0.10, which "
                                            "has 50 MB free. The size of one disc is not known; "
                                            "it is not counted. Start the queue anyway?")});
    }
};

QTEST_MAIN(TestQueueSpace)
#include "test_queuespace.moc"
