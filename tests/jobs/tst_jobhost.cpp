// The pending list and the host that the tool object finds.
#include <QObject>
#include <QTest>
#include <memory>

#include "comparejobs.h"
#include "u_jobs.h"

namespace {

// Checks a host's one-based job list and the lookup of the newest living host. Numbered sample
// jobs fill slots 1 to count, a removal closes the gap, and each remaining slot is compared with a
// freshly built job of the expected number. The lookup test destroys hosts out of order and needs
// no other host alive when it starts.
TTesk_Job NumberedJob(int n)
{
    const QByteArray tag = QByteArray::number(n);
    TTesk_Job job;
    job.ExecuteString = "inject_cd 192.168.0.10 \"Game " + tag + "\" cd0: SLUS_" + tag + " ";
    job.Target = "192.168.0." + tag;
    // Odd and even numbers get different values, so neighbouring jobs also differ in this flag and
    // a shift that forgot it would show.
    job.Lan = n % 2 == 1;
    job.JobName = QStringLiteral("Job %1").arg(n);
    job.StartupId = "SLUS_" + tag;
    job.ImageName = "Game " + tag;
    job.Source = "cd" + tag + ":";
    return job;
}

} // namespace

class TestJobHost : public QObject {
    Q_OBJECT

private slots:
    void currentIsTheNewestLivingHost()
    {
        QCOMPARE(TJobHost::Current(), nullptr);
        // Declared before the hosts, so the windows outlive them even when a failed check leaves
        // the method early.
        QObject windowA, windowB, windowC;
        auto a = std::make_unique<TJobHost>(&windowA);
        auto b = std::make_unique<TJobHost>(&windowB);
        auto c = std::make_unique<TJobHost>(&windowC);
        QCOMPARE(TJobHost::Current(), c.get());
        QCOMPARE(TJobHost::Current()->HostWindow(), &windowC);

        // One from the middle goes first: the newest stays, and the chain still holds.
        b.reset();
        QCOMPARE(TJobHost::Current(), c.get());
        c.reset();
        // With b already destroyed, the lookup has to pass over its place and land on a.
        QCOMPARE(TJobHost::Current(), a.get());
        a.reset();
        QCOMPARE(TJobHost::Current(), nullptr);
    }

    void newHostStartsEmpty()
    {
        TJobHost host(nullptr);
        QCOMPARE(host.JobCount, 0);
        QVERIFY(host.CanAddJob());
        host.JobCount = MaxJobs - 1;
        QVERIFY(host.CanAddJob());
        host.JobCount = MaxJobs;
        QVERIFY(!host.CanAddJob());
    }

    void removeJob_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("remove");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("second of four") << 4 << 2 << QList<int>{1, 3, 4};
        QTest::newRow("first of three") << 3 << 1 << QList<int>{2, 3};
        QTest::newRow("last of three") << 3 << 3 << QList<int>{1, 2};
        QTest::newRow("the only one") << 1 << 1 << QList<int>{};
        QTest::newRow("first of a full list") << MaxJobs << 1 << [] {
            QList<int> left;
            for (int n = 2; n <= MaxJobs; ++n)
                left << n;
            return left;
        }();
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

        host.RemoveJob(remove);

        QCOMPARE(host.JobCount, left.size());
        // The slot counts from one and the list from zero: with {1, 3, 4} left, slot 2 is compared
        // with job 3.
        for (int slot = 1; slot <= left.size(); ++slot)
            CompareJobs(host.Jobs[slot], NumberedJob(left[slot - 1]));
        // The removed job is gone from every slot, also from the one left behind.
        if (remove >= 1 && remove <= count) {
            // The loop goes past the new count: removing 3 of 3 leaves a count of 2, and job 3
            // could then only linger in slot 3.
            for (int slot = 1; slot <= MaxJobs; ++slot)
                QVERIFY(host.Jobs[slot].JobName != NumberedJob(remove).JobName);
        }
        // Slot 0 is not filled above, so neither the shift nor a request to remove job 0 may put
        // anything there.
        QVERIFY(host.Jobs[0].ExecuteString.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestJobHost)
#include "tst_jobhost.moc"
