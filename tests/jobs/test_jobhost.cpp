// The pending list and the host that the tool object finds.
#include <QObject>
#include <QTest>

#include "comparejobs.h"
#include "jobs/u_jobs.h"

namespace {

TTesk_Job NumberedJob(int n)
{
    const QByteArray tag = QByteArray::number(n);
    TTesk_Job job;
    job.ExecuteString = "inject_cd 192.168.0.10 \"Game " + tag + "\" cd0: SLUS_" + tag + " ";
    job.Target = "192.168.0." + tag;
    job.Lan = n % 2 == 1;
    job.JobName = QStringLiteral("Job %1").arg(n);
    job.StartupId = "SLUS_" + tag;
    job.ImageName = "Game " + tag;
    job.Source = "cd" + tag + ":";
    return job;
}

// A host holding the numbered jobs 1 to count.
void FillHost(TJobHost &host, int count)
{
    // Jobs are counted from 1; slot 0 is left at its default value and never stands for a job.
    for (int n = 1; n <= count; ++n)
        host.Jobs[n] = NumberedJob(n);
    host.JobCount = count;
}

// The list holds exactly the numbered jobs in this order, every field of each.
void CompareOrder(const TJobHost &host, const QList<int> &order)
{
    // The count is compared first, so a wrong one ends this helper before any slot is looked at. A
    // failed QCOMPARE returns from the helper only; the calling test goes on.
    QCOMPARE(host.JobCount, order.size());
    for (int slot = 1; slot <= order.size(); ++slot)
        CompareJobs(host.Jobs[slot], NumberedJob(order[slot - 1]));
}

} // namespace

class TestJobHost : public QObject {
    Q_OBJECT

private slots:
    void newHostStartsEmpty()
    {
        TJobHost host(nullptr);
        QCOMPARE(host.JobCount, 0);
        QVERIFY(host.CanAddJob());
        // The count is set by hand without filling any slot, as only the limit matters here: at
        // MaxJobs - 1 one more job fits, at MaxJobs none does.
        host.JobCount = MaxJobs - 1;
        QVERIFY(host.CanAddJob());
        host.JobCount = MaxJobs;
        QVERIFY(!host.CanAddJob());
    }

    void removeJob_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("remove");
        // The jobs that remain, named by the number they had before: removing 2 of four leaves 1,
        // 3, 4, now in slots 1 to 3.
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("second of four") << 4 << 2 << QList<int>{1, 3, 4};
        QTest::newRow("first of three") << 3 << 1 << QList<int>{2, 3};
        QTest::newRow("last of three") << 3 << 3 << QList<int>{1, 2};
        QTest::newRow("the only one") << 1 << 1 << QList<int>{};
        // Jobs 2 to MaxJobs each move one slot forward, which empties the last slot of the array,
        // the one with no slot behind it to copy from.
        QTest::newRow("first of a full list") << MaxJobs << 1 << [] {
            QList<int> left;
            for (int n = 2; n <= MaxJobs; ++n)
                left << n;
            return left;
        }();
        // Numbers outside 1 to the job count leave the list as it is. Zero would otherwise hit the
        // unused slot 0, and 4 the slot just behind three jobs.
        QTest::newRow("zero") << 3 << 0 << QList<int>{1, 2, 3};
        QTest::newRow("negative") << 3 << -1 << QList<int>{1, 2, 3};
        QTest::newRow("behind the list") << 3 << 4 << QList<int>{1, 2, 3};
        QTest::newRow("from an empty list") << 0 << 1 << QList<int>{};
    }

    void removeJob()
    {
        QFETCH(int, count);
        QFETCH(int, remove);
        QFETCH(QList<int>, left);
        TJobHost host(nullptr);
        for (int n = 1; n <= count; ++n)
            host.Jobs[n] = NumberedJob(n);
        host.JobCount = count;

        host.RemoveJobs({remove});

        QCOMPARE(host.JobCount, left.size());
        for (int slot = 1; slot <= left.size(); ++slot)
            CompareJobs(host.Jobs[slot], NumberedJob(left[slot - 1]));
        // The removed job is gone from every slot, also from the one left behind.
        if (remove >= 1 && remove <= count) {
            // The whole array is searched, past JobCount too. Lowering the count alone would leave
            // "Job 3" in slot 3 after removing the last of three, and fail here.
            for (int slot = 1; slot <= MaxJobs; ++slot)
                QVERIFY(host.Jobs[slot].JobName != NumberedJob(remove).JobName);
        }
        // Slot 0 stays empty even for the numbers 0 and -1; a shift that began too early would
        // copy job 1 into it.
        QVERIFY(host.Jobs[0].ExecuteString.isEmpty());
    }

    void moveJobs_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("selected");
        // A step of -1 moves towards the front of the list, 1 towards its end.
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QList<int>>("numbers");  // where the selected jobs stand after
        QTest::addColumn<bool>("changed");
        QTest::newRow("second up") << 4 << QList<int>{2} << -1 << QList<int>{2, 1, 3, 4}
                                   << QList<int>{1} << true;
        QTest::newRow("second down") << 4 << QList<int>{2} << 1 << QList<int>{1, 3, 2, 4}
                                     << QList<int>{3} << true;
        QTest::newRow("last up") << 3 << QList<int>{3} << -1 << QList<int>{1, 3, 2}
                                 << QList<int>{2} << true;
        QTest::newRow("first up stays") << 3 << QList<int>{1} << -1 << QList<int>{1, 2, 3}
                                        << QList<int>{1} << false;
        QTest::newRow("last down stays") << 3 << QList<int>{3} << 1 << QList<int>{1, 2, 3}
                                         << QList<int>{3} << false;
        // Jobs 3 and 4 keep their order and job 2 ends up behind both, so the selected jobs then
        // stand at 2 and 3.
        QTest::newRow("block up") << 5 << QList<int>{3, 4} << -1 << QList<int>{1, 3, 4, 2, 5}
                                  << QList<int>{2, 3} << true;
        QTest::newRow("block down") << 5 << QList<int>{2, 3} << 1 << QList<int>{1, 4, 2, 3, 5}
                                    << QList<int>{3, 4} << true;
        // The selection is given as 4, 2, but the new numbers come back in rising order.
        QTest::newRow("apart, up") << 5 << QList<int>{4, 2} << -1 << QList<int>{2, 1, 4, 3, 5}
                                   << QList<int>{1, 3} << true;
        QTest::newRow("apart, down") << 5 << QList<int>{2, 4} << 1 << QList<int>{1, 3, 2, 5, 4}
                                     << QList<int>{3, 5} << true;
        // Job 1 cannot go up, so job 3 stays as well, although the unselected job 2 above it would
        // make room. A selection moves as a whole or not at all.
        QTest::newRow("one at the top holds the rest") << 4 << QList<int>{1, 3} << -1
                                                       << QList<int>{1, 2, 3, 4}
                                                       << QList<int>{1, 3} << false;
        // The invalid 0 and 7 neither block the move nor appear in the result: job 2 swaps with
        // job 3 and only its new number 3 is returned.
        QTest::newRow("out of range ignored") << 3 << QList<int>{0, 2, 7} << 1
                                              << QList<int>{1, 3, 2} << QList<int>{3} << true;
        QTest::newRow("nothing selected") << 3 << QList<int>{} << 1 << QList<int>{1, 2, 3}
                                          << QList<int>{} << false;
        QTest::newRow("last of a full list up") << MaxJobs << QList<int>{MaxJobs} << -1 << [] {
            QList<int> order;
            for (int n = 1; n <= MaxJobs; ++n)
                order << n;
            // The list counts from 0 and the slots from 1, so these two entries stand for slots
            // MaxJobs - 1 and MaxJobs.
            std::swap(order[MaxJobs - 2], order[MaxJobs - 1]);
            return order;
        }() << QList<int>{MaxJobs - 1} << true;
    }

    void moveJobs()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, selected);
        QFETCH(int, step);
        QFETCH(QList<int>, order);
        QFETCH(QList<int>, numbers);
        QFETCH(bool, changed);
        TJobHost host(nullptr);
        FillHost(host, count);
        int changes = 0;
        // Set after FillHost, so that only what MoveJobs reports is counted.
        host.OnJobsChanged = [&changes] { ++changes; };

        QCOMPARE(host.MoveJobs(selected, step), numbers);

        CompareOrder(host, order);
        // A move of several jobs reports one change, not one per job; a move that leaves the order
        // alone reports none.
        QCOMPARE(changes, changed ? 1 : 0);
    }

    void removeJobs_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("remove");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("two apart") << 5 << QList<int>{2, 4} << QList<int>{1, 3, 5};
        // The order of the numbers must not matter. Taking job 1 out first would shift job 4 to
        // slot 3, so a plain loop would then miss it.
        QTest::newRow("given backwards") << 5 << QList<int>{4, 1} << QList<int>{2, 3, 5};
        QTest::newRow("a block at the end") << 4 << QList<int>{3, 4} << QList<int>{1, 2};
        QTest::newRow("all") << 3 << QList<int>{1, 2, 3} << QList<int>{};
        // A repeated number counts once; removing slot 2 twice in a row would take job 3 along
        // with job 2.
        QTest::newRow("twice the same") << 3 << QList<int>{2, 2} << QList<int>{1, 3};
        QTest::newRow("out of range ignored") << 3 << QList<int>{0, 3, 9} << QList<int>{1, 2};
    }

    void removeJobs()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, remove);
        QFETCH(QList<int>, left);
        TJobHost host(nullptr);
        FillHost(host, count);
        int changes = 0;
        host.OnJobsChanged = [&changes] { ++changes; };

        host.RemoveJobs(remove);

        CompareOrder(host, left);
        // The rows above each hold at least one valid number, so one change is due every time,
        // however many jobs go.
        QCOMPARE(changes, 1);
        // Slots given up at the end are cleared: with two of five jobs removed, 4 and 5 must be
        // empty. A numbered job always has an execute string, so an empty one shows that the slot
        // was reset.
        for (int slot = left.size() + 1; slot <= count; ++slot)
            QVERIFY(host.Jobs[slot].ExecuteString.isEmpty());
    }
};

// No widget is created here, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestJobHost)
#include "test_jobhost.moc"
