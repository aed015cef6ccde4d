// The checks before the queue: what a job's argument string writes where, the room the
// jobs need per console disk, the question when they do not fit, and duplicates.
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include "client/u_commands.h"
#include "client/u_disklistings.h"
#include "client/u_sizes.h"
#include "jobs/u_queuecheck.h"

namespace {

// Feeds handwritten argument strings through ReadJob() and compares the outcome with exact values.
// Job() wraps a string in a TTesk_Job, ReadJob() turns that into a TJobEffect, and lists of
// effects go on to DiskNeeds() and FindDuplicate(). SpaceQuestion() gets handmade shortfalls
// instead, so its wording is checked apart from the counting. DiskListings is the state shared
// between tests: diskNeeds() records into it before it counts, and cleanup() empties it again.
constexpr qint64 MiB = Sizes::MiB;

// Fills just the string and the LAN flag. The other fields keep their defaults, so what ReadJob()
// reports has to come from these two.
TTesk_Job Job(const QByteArray &executeString, bool lan = true)
{
    TTesk_Job job;
    job.ExecuteString = executeString;
    job.Lan = lan;
    return job;
}

// A listing as the tool prints it: one line per image, "type size flags startup name".
TTocList Listing(const QList<QByteArray> &lines)
{
    TTocList list;
    for (const QByteArray &line : lines)
        list.Append(line);
    return list;
}

// The columns have fixed widths: the startup ID begins at offset 30 and the name at 43. With kb =
// 5120 the size field is "   5120KB", nine characters. An ID is padded and cut to exactly 11, so
// an empty one leaves blanks and the name stays in its column.
QByteArray ImageLine(const QByteArray &startup, const QByteArray &name, qint64 kb)
{
    QByteArray line = "CD  " + QByteArray::number(kb).append("KB").rightJustified(9) + ' ';
    line += QByteArray("+1").leftJustified(16);
    line += startup.leftJustified(11).left(11) + "  " + name;
    return line;
}

// TDiskTotals counts in units of 1024 MB, so Free(100, 200) gives a Total of about 0.195 and a
// Free of about 0.098.
TDiskTotals Free(qint64 freeMb, qint64 totalMb)
{
    TDiskTotals totals;
    totals.Total = double(totalMb) / 1024;
    totals.Free = double(freeMb) / 1024;
    totals.Used = totals.Total - totals.Free;
    return totals;
}

} // namespace

class TestQueueCheck : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // resize() sets the length without writing any content, so sizes of many MB cost little time.
    // The result is empty when the file cannot be made; the caller has to check that before using
    // the path.
    QString SparseFile(const QString &name, qint64 bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
            return QString();
        return path;
    }

private slots:
    // Qt Test runs this after each test function and each data row. The records live outside this
    // object, so sizes told in diskNeeds() would otherwise still be known to whatever runs next.
    void cleanup() { DiskListings::ForgetAll(); }

    void readJob_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("disk");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("startup");
        QTest::addColumn<QByteArray>("source");
        using K = TJobEffect::Kind;
        // The quotes belong to the argument string and not to the name. The flags at the end turn
        // up in none of the compared fields.
        QTest::newRow("install from a drive")
            << QByteArray("inject_dvd 192.168.0.10 \"My Game\" cd0: SLES_123.45 +1+3")
            << int(K::Install) << QByteArray("192.168.0.10") << QByteArray("My Game")
            << QByteArray("SLES_123.45") << QByteArray("cd0:");
        QTest::newRow("install from a file, no flags")
            << QByteArray("inject_cd hdd1: \"A\" \"/isos/a b.iso\" SLUS_200.01 ") << int(K::Install)
            << QByteArray("hdd1:") << QByteArray("A") << QByteArray("SLUS_200.01")
            << QByteArray("/isos/a b.iso");
        // The two blanks after cd0: enclose the empty ID. Reading that treats a run of blanks as
        // one separator would take "+2" for the startup ID.
        QTest::newRow("empty startup ID, flags")
            << QByteArray("inject_cd 192.168.0.10 \"A\" cd0:  +2") << int(K::Install)
            << QByteArray("192.168.0.10") << QByteArray("A") << QByteArray() << QByteArray("cd0:");
        // Without the C++ escapes the argument reads "say \"hi\"": a backslash before a quote
        // keeps the quote in the name instead of ending it.
        QTest::newRow("a quote inside the name")
            << QByteArray("inject_cd 192.168.0.10 \"say \\\"hi\\\"\" cd0: X ") << int(K::Install)
            << QByteArray("192.168.0.10") << QByteArray("say \"hi\"") << QByteArray("X")
            << QByteArray("cd0:");
        QTest::newRow("copy between consoles")
            << QByteArray("extract 192.168.0.10 \"GAME\" \"192.168.0.11:GAME.iso\"")
            << int(K::CopyToDisk) << QByteArray("192.168.0.11") << QByteArray("GAME")
            << QByteArray() << QByteArray("192.168.0.10");
        // The first colon is part of the disk name hdd1: and the second one separates. A split at
        // the first would give the disk "hdd1" and the name ":GAME".
        QTest::newRow("copy onto a local disk")
            << QByteArray("extract 192.168.0.10 \"GAME\" \"hdd1::GAME.iso\"") << int(K::CopyToDisk)
            << QByteArray("hdd1:") << QByteArray("GAME") << QByteArray()
            << QByteArray("192.168.0.10");
        // The colon after a drive letter must not make C a console disk. Disk and Name stay empty
        // because nothing is written to one; Source is still reported.
        QTest::newRow("copy into a Windows file")
            << QByteArray("extract 192.168.0.10 \"GAME\" \"C:\\Images\\GAME.iso\"")
            << int(K::CopyToFile) << QByteArray() << QByteArray() << QByteArray()
            << QByteArray("192.168.0.10");
        QTest::newRow("copy into a file")
            << QByteArray("extract hdd1: \"GAME\" \"/images/GAME.iso\"") << int(K::CopyToFile)
            << QByteArray() << QByteArray() << QByteArray() << QByteArray("hdd1:");
        // The address and the name are there to be read, yet no field is filled for a command that
        // is neither an install nor a copy.
        QTest::newRow("an edited string that is none of these")
            << QByteArray("delete 192.168.0.10 \"GAME\"") << int(K::Other) << QByteArray()
            << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("empty") << QByteArray() << int(K::Other) << QByteArray() << QByteArray()
                               << QByteArray() << QByteArray();
    }
    void readJob()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, kind);
        QFETCH(QByteArray, disk);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, startup);
        QFETCH(QByteArray, source);
        const TJobEffect effect = ReadJob(Job(line));
        QCOMPARE(int(effect.kind), kind);
        QCOMPARE(effect.Disk, disk);
        QCOMPARE(effect.Name, name);
        QCOMPARE(effect.Startup, startup);
        QCOMPARE(effect.Source, source);
    }

    // Per disk: image files by their size, each rounded up to whole MB; a copy by the
    // image's size in its disk's listing; a disc as the tool told it, or counted as
    // unknown; copies into files take no room on a console disk.
    void diskNeeds()
    {
        // One byte over 20 MiB has to count as 21 MB, while the exact 40 MiB of the next file must
        // stay 40.
        const QString a = SparseFile(QStringLiteral("a.iso"), 20 * MiB + 1);
        const QString b = SparseFile(QStringLiteral("b.iso"), 40 * MiB);
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        // The 5 * 1024 KB of GAME are the 5 MiB that its copy to hdd1: is counted with.
        DiskListings::Record("192.168.0.10", Listing({ImageLine("SLES_1", "GAME", 5 * 1024)}),
                             Free(100, 200));
        // Disc sizes are found by startup ID: "C" below is counted with 7 MiB, while "D" has an ID
        // nobody recorded.
        DiskListings::RecordDisc("SLES_777.77", 7 * MiB);
        const QList<TJobEffect> jobs = {
            ReadJob(Job("inject_cd 192.168.0.10 \"A\" " + QuoteArgument(a.toLocal8Bit()) + " X ")),
            ReadJob(Job("inject_cd hdd1: \"B\" " + QuoteArgument(b.toLocal8Bit()) + " Y ", false)),
            ReadJob(Job("inject_dvd 192.168.0.10 \"C\" cd0: SLES_777.77 ")),
            ReadJob(Job("inject_dvd 192.168.0.10 \"D\" cd0: SLES_888.88 ")),
            ReadJob(Job("extract 192.168.0.10 \"GAME\" \"hdd1::GAME.iso\"")),
            ReadJob(Job("extract 192.168.0.10 \"GAME\" \"/x/GAME.iso\"")),
            ReadJob(Job("inject_cd 192.168.0.10 \"E\" \"/no/such/file.iso\" Z ")),
        };
        const QList<TDiskNeed> needs = DiskNeeds(jobs);
        QCOMPARE(needs.size(), 2);
        QCOMPARE(needs[0].Disk, QByteArray("192.168.0.10"));
        QVERIFY(needs[0].Lan);
        // 21 MB come from the file of "A" and 7 from the disc of "C". The two unknown ones are
        // "D", and "E", whose file does not exist.
        QCOMPARE(needs[0].Bytes, (21 + 7) * MiB);
        QCOMPARE(needs[0].Unknown, 2);
        QCOMPARE(needs[1].Disk, QByteArray("hdd1:"));
        // The copy to hdd1: was built with Lan true, as its source is a console on the network.
        // The need of hdd1: must still come out as not LAN.
        QVERIFY(!needs[1].Lan);
        // 40 MB for "B" and 5 for the copied GAME; the copy to /x/GAME.iso adds nothing.
        QCOMPARE(needs[1].Bytes, (40 + 5) * MiB);
        QCOMPARE(needs[1].Unknown, 0);
    }

    // A shortfall lists the disk, the bytes needed, the bytes free and the number of discs of
    // unknown size.
    void spaceQuestion_data()
    {
        QTest::addColumn<QList<TShortfall>>("shortfalls");
        QTest::addColumn<QString>("text");
        QTest::newRow("the issue's example")
            << QList<TShortfall>{{"192.168.0.10", qint64(23.4 * Sizes::GiB),
                                  qint64(12.1 * Sizes::GiB), 0}}
            << QStringLiteral("The queued images need 23.4 GB on 192.168.0.10, which has 12.1 GB "
                              "free. Start the queue anyway?");
        QTest::newRow("a disc of unknown size")
            << QList<TShortfall>{{"hdd1:", 60 * MiB, 50 * MiB, 1}}
            << QStringLiteral("The queued images need 60 MB on hdd1:, which has 50 MB free. The "
                              "size of one disc is not known; it is not counted. Start the "
                              "queue anyway?");
        // The unknown discs are added up over the disks, 1 + 2 = 3, and told once at the end. 2
        // GiB reads "2.0 GB", while sizes below one GB are given in whole MB.
        QTest::newRow("two disks, three unknown")
            << QList<TShortfall>{{"hdd1:", 60 * MiB, 50 * MiB, 1},
                                 {"192.168.0.11", 2 * Sizes::GiB, 0, 2}}
            << QStringLiteral("The queued images need 60 MB on hdd1:, which has 50 MB free.\r"
                              "The queued images need 2.0 GB on 192.168.0.11, which has 0 MB "
                              "free. The sizes of 3 discs are not known; they are not counted. "
                              "Start the queue anyway?");
    }
    void spaceQuestion()
    {
        QFETCH(QList<TShortfall>, shortfalls);
        QFETCH(QString, text);
        // The C locale fixes the decimal point, so "23.4" does not depend on the machine's
        // settings.
        QCOMPARE(SpaceQuestion(shortfalls, QStringLiteral("Start the queue anyway?"), QLocale::c()),
                 text);
    }

    void duplicate_data()
    {
        QTest::addColumn<QByteArray>("install");
        QTest::addColumn<QList<QByteArray>>("queued");
        QTest::addColumn<QString>("question");
        // The name differs from the listed "Gran Turismo", so just the startup ID can give the
        // match.
        const QByteArray gt =
            "inject_dvd 192.168.0.10 \"Gran Turismo 3\" \"/i/gt.iso\" SLUS_201.11 ";
        QTest::newRow("startup ID on the disk")
            << gt << QList<QByteArray>{}
            << QStringLiteral("SLUS_201.11 is already on the console disk as \"Gran Turismo\". "
                              "Install it again?");
        QTest::newRow("in another letter case")
            << QByteArray("inject_dvd 192.168.0.10 \"X\" \"/i/gt.iso\" slus_201.11 ")
            << QList<QByteArray>{}
            << QStringLiteral("slus_201.11 is already on the console disk as \"Gran Turismo\". "
                              "Install it again?");
        // The ID has 13 characters and the listing holds the first 11, SLUS_201.11. A comparison
        // of the full text would miss the image; the question still shows the ID as the job has
        // it.
        QTest::newRow("a longer ID, the listing keeps 11 characters")
            << QByteArray("inject_dvd 192.168.0.10 \"X\" \"/i/gt.iso\" SLUS_201.11;1 ")
            << QList<QByteArray>{}
            << QStringLiteral("SLUS_201.11;1 is already on the console disk as \"Gran Turismo\". "
                              "Install it again?");
        QTest::newRow("startup ID in a queued job for the disk")
            << QByteArray("inject_cd 192.168.0.10 \"Karts\" cd0: SCUS_970.03 ")
            << QList<QByteArray>{"inject_cd 192.168.0.10 \"Karts Demo\" \"/k.nrg\" SCUS_970.03 "}
            << QStringLiteral("SCUS_970.03 is already in the job queue as \"Karts Demo\". "
                              "Install it again?");
        QTest::newRow("queued for another disk: no duplicate")
            << QByteArray("inject_cd 192.168.0.10 \"Karts\" cd0: SCUS_970.03 ")
            << QList<QByteArray>{"inject_cd hdd1: \"Karts Demo\" \"/k.nrg\" SCUS_970.03 "}
            << QString();
        // The listed "Puzzle" has another startup ID, so the name alone matches.
        QTest::newRow("a name the disk has")
            << QByteArray("inject_cd 192.168.0.10 \"Puzzle\" cd0: SCES_999.99 ")
            << QList<QByteArray>{}
            << QStringLiteral("An image named \"Puzzle\" is already on the console disk; the tool "
                              "refuses a second one. Add the job anyway?");
        // A copy brings no startup ID. Its target "New.iso" gives the name that collides.
        QTest::newRow("a name a copy puts there")
            << QByteArray("inject_cd 192.168.0.10 \"New\" cd0: SCES_999.99 ")
            << QList<QByteArray>{"extract hdd1: \"New\" \"192.168.0.10:New.iso\""}
            << QStringLiteral("A job in the queue already puts an image named \"New\" on this "
                              "disk; the tool refuses a second one. Add the job anyway?");
        // Names are compared with their letter case, unlike startup IDs.
        QTest::newRow("the name in another case is another name")
            << QByteArray("inject_cd 192.168.0.10 \"puzzle\" cd0: SCES_999.99 ")
            << QList<QByteArray>{} << QString();
        // The listing in duplicate() has an image with a blank ID. Two missing IDs must not count
        // as the same one.
        QTest::newRow("no startup ID: by name only")
            << QByteArray("inject_cd 192.168.0.10 \"Fresh\" cd0:  +1") << QList<QByteArray>{}
            << QString();
    }
    void duplicate()
    {
        QFETCH(QByteArray, install);
        QFETCH(QList<QByteArray>, queued);
        QFETCH(QString, question);
        TDiskListing disk;
        disk.Images =
            Listing({ImageLine("SLUS_201.11", "Gran Turismo", 1024),
                     ImageLine("SCES_512.34", "Puzzle", 1024), ImageLine("", "No ID", 1024)});
        QList<TJobEffect> jobs;
        for (const QByteArray &line : queued)
            jobs << ReadJob(Job(line));
        const TDuplicate found = FindDuplicate(ReadJob(Job(install)), &disk, jobs);
        // An empty question stands for "no duplicate" in the data rows.
        QCOMPARE(found ? DuplicateQuestion(found) : QString(), question);
    }
};

QTEST_GUILESS_MAIN(TestQueueCheck)
#include "test_queuecheck.moc"
