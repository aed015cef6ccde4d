// The listings as the stand-in tool prints them, read through the real runpipe.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "platform/dialogs.h"
#include "tests/support/listingskit.h"
#include "tests/support/simworld.h"
#include "tests/support/testenv.h"
#include "client/u_disklistings.h"
#include "client/u_listings.h"
#include "client/u_tesk.h"
#include "client/u_toclist.h"

namespace {

// A console "on the network" only selects a simulated one; nothing is ever sent.
const QByteArray kConsole = "127.0.0.1";

using ListingKit::Describe;

} // namespace

// Drives the listing code end to end: a simulated console, disk or drive is set up with the tool's
// own commands, then read back through a TTesk or DiskListings and compared with what was put in.
// Tool() and Tesk() both work from folder_, so what a test sets up is what its session reads. The
// disc images are made once and shared, while the program folder and the box recorder are new for
// each test. Tests therefore begin with their own Tool() calls and may look at boxes_ at the end
// for error boxes.
class TestListingsTool : public QObject {
    Q_OBJECT

private:
    // Filled by initTestCase() and kept until the test object goes, so tests may read these images
    // but should not change them.
    QTemporaryDir images_;
    // Null outside a running test: init() makes it and cleanup() drops it.
    std::unique_ptr<TestEnv::ProgramFolder> folder_;
    std::unique_ptr<Dialogs::Recorder> boxes_;

    QString Image(const QString &name) const { return images_.filePath(name); }

    // Sets up the simulated world with the tool's own commands.
    void Tool(const QStringList &arguments)
    {
        // Arguments go as a list, not as one command line, so blanks and quotes in titles and
        // paths need no quoting here.
        QProcess tool;
        tool.start(folder_->Path(QStringLiteral("garvo")), arguments);
        QVERIFY2(tool.waitForFinished(60000), qPrintable(arguments.join(' ')));
        // The exit code only means something after a normal exit, so both are checked. A check
        // that fails returns from Tool() alone: the test is marked as failed, but its caller runs
        // on.
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
                 qPrintable(arguments.join(' ') + QLatin1String(": ") +
                            QString::fromLocal8Bit(tool.readAllStandardError())));
    }

    // With no window and message 0 the output is only collected. The caller owns the session and
    // often uses it as a temporary for a single call.
    std::unique_ptr<TTesk> Tesk(const QByteArray &target, bool lan)
    {
        return TTesk::Create(target, lan, nullptr, 0, folder_->Folder());
    }

    QStringList BoxTexts() const { return ListingKit::BoxTexts(*boxes_); }

private slots:
    // Runs once, before the first test and before init(), so it may use images_ but not folder_ or
    // boxes_.
    void initTestCase()
    {
        QVERIFY(images_.isValid());
        // The 5 MB given here come back in other tests: as 0.005 GB in a listing, as 95 MB free on
        // a 100 MB console and as the disc's size in bytes.
        QVERIFY(SimWorld::MakeImageFile(Image(QStringLiteral("first.iso")), QStringLiteral("SLUS_200.62"),
                                        QStringLiteral("FIRST GAME"),
                                        {QStringLiteral("--dvd"), QStringLiteral("--size-mb"), QStringLiteral("5")}));
        // The blank in the file name is wanted: it shows whether a path reaches the tool in one
        // piece.
        QVERIFY(SimWorld::MakeImageFile(Image(QStringLiteral("second game.iso")), QStringLiteral("SLES_123.45"),
                                        QStringLiteral("SECOND")));
#ifndef Q_OS_WIN // Windows file names hold no quotes
        // Same content under another name, so its row in discInfo_data() expects the same startup
        // ID and title.
        QVERIFY(QFile::copy(Image(QStringLiteral("second game.iso")), Image(QStringLiteral("say \"hi\".iso"))));
#endif
    }

    void init()
    {
        folder_ = std::make_unique<TestEnv::ProgramFolder>();
        boxes_ = std::make_unique<Dialogs::Recorder>();
    }

    // Runs after a failed test too, so no box or folder reaches the next one. The two go in the
    // reverse order of init().
    void cleanup()
    {
        boxes_.reset();
        folder_.reset();
    }

    void tocOfAConsole()
    {
        // The size is in MB: 2000 here is the 2000.0 / 1024 GB checked below.
        Tool({QStringLiteral("sim_console"), QString::fromLatin1(kConsole), QStringLiteral("2000")});
        // The flags "+1+3" come back in the listing as the digits 13, and "+2+8" below as 28.
        Tool({QStringLiteral("inject_dvd"), QString::fromLatin1(kConsole), QStringLiteral("Game One"),
              Image(QStringLiteral("first.iso")), QStringLiteral("SLUS_200.62"), QStringLiteral("+1+3")});
        // Quotes and the two blanks at the end of the title must survive both the way to the tool
        // and the reading of its listing.
        Tool({QStringLiteral("inject_cd"), QString::fromLatin1(kConsole), QStringLiteral("Say \"Hi\"  "),
              Image(QStringLiteral("second game.iso")), QStringLiteral("SLES_123.45"),
              QStringLiteral("+2+8")});

        // The table gets its size before the call; ReadToc() fills entries from the front and
        // tells in count how many are valid.
        QList<TTesk_Toc> table(201);
        int32_t count = 0;
        TDiskTotals totals;
        QCOMPARE(Tesk(kConsole, true)->ReadToc(table, count, totals), 0);
        QCOMPARE(count, 2);
        // Sizes in the regional format, which main() sets to English (United States).
        QCOMPARE(Describe(table[0]), QStringLiteral("DVD|   0.005|SLUS_200.62|Game One|13"));
        // An image far below one MB shows as 0.000, where the 5 MB one gives 5 / 1024 = 0.0049,
        // shown as 0.005.
        QCOMPARE(Describe(table[1]), QStringLiteral("CD |   0.000|SLES_123.45|Say \"Hi\"  |28"));
        QCOMPARE(totals.Total, 2000.0 / 1024);
        // A range, because the exact use is not fixed: the two games may take from 1 to 10 of the
        // 2000 MB.
        QVERIFY2(totals.Free * 1024 >= 1990 && totals.Free * 1024 <= 1999, qPrintable(QString::number(totals.Free)));
        QCOMPARE(totals.Used, totals.Total - totals.Free);
        QCOMPARE(BoxTexts(), QStringList());
    }

    // What the session knows of a disk is its latest listing: a listing that succeeds
    // replaces it, one that fails forgets it; no box is shown for a quiet one.
    void theSessionKeepsTheLatestListing()
    {
        Tool({QStringLiteral("sim_console"), QString::fromLatin1(kConsole), QStringLiteral("100")});
        Tool({QStringLiteral("inject_dvd"), QString::fromLatin1(kConsole),
              QStringLiteral("Game One"), Image(QStringLiteral("first.iso")),
              QStringLiteral("SLUS_200.62"), QStringLiteral("+1")});
        // The listings are reached without an object and outlast a test, so one of the same
        // console from an earlier test could still be known.
        DiskListings::ForgetAll();
        QVERIFY(!DiskListings::Find(kConsole));
        // Nothing is known at this point, so Latest() has to run the tool; the second call below
        // must be answered from what this one stored.
        const auto listed = DiskListings::Latest(kConsole, true, nullptr);
        QVERIFY(listed);
        QCOMPARE(listed->Images.Count(), 1);
        QCOMPARE(listed->Images.StartupId(0), QStringLiteral("SLUS_200.62"));
        // 95 MB, that is 99,614,720 bytes: only the 5 MB of the game are gone.
        QCOMPARE(listed->FreeBytes(), qint64(100 - 5) * 1024 * 1024);
        // Asked again, it is not listed again: the console may be off by now.
        Tool({QStringLiteral("poweroff"), QString::fromLatin1(kConsole)});
        QCOMPARE(DiskListings::Latest(kConsole, true, nullptr), listed);

        TTocReader reader;
        int32_t count = 0;
        TDiskTotals totals;
        auto tool = Tesk(kConsole, true);
        // Without this the failing read would put up an error box, and the last check expects
        // none.
        tool->ReportErrors = false;
        // This read goes to the tool even though a listing is stored. The console is off, so it
        // fails, and the failure must also drop the stored listing.
        QCOMPARE(ReadToc(*tool, reader, count, totals), -1);
        QVERIFY(!DiskListings::Find(kConsole));
        // With the old listing gone, Latest() has to ask the console again and comes back with
        // nothing, also without a box.
        QVERIFY(!DiskListings::Latest(kConsole, true, nullptr));
        QCOMPARE(BoxTexts(), QStringList());
    }

    // The size a disc's answer tells is kept by its startup ID; an image file tells none.
    void discSizesAreKept()
    {
        Tool({QStringLiteral("sim_drive"), QStringLiteral("cd0:")});
        Tool({QStringLiteral("sim_insert"), QStringLiteral("cd0:"),
              Image(QStringLiteral("first.iso"))});
        QByteArray startup;
        QByteArray title;
        // The size is not among the results of DiscInfo(); it is stored on the side and then asked
        // for by startup ID.
        QVERIFY(Tesk(QByteArray(), false)->DiscInfo("cd0:", startup, title));
        QCOMPARE(DiskListings::DiscBytes("SLUS_200.62"), qint64(5) * 1024 * 1024);
        const QByteArray file = QFile::encodeName(Image(QStringLiteral("second game.iso")));
        QVERIFY(Tesk(QByteArray(), false)->DiscInfo(file, startup, title));
        QCOMPARE(startup, QByteArray("SLES_123.45"));
        // The reading itself succeeded, as the startup ID shows; -1 says only that no size is
        // known for it.
        QCOMPARE(DiskListings::DiscBytes("SLES_123.45"), qint64(-1));
    }

    void tocOfAnEmptyConsole()
    {
        Tool({QStringLiteral("sim_console"), QString::fromLatin1(kConsole), QStringLiteral("1024")});
        QList<TTesk_Toc> table(201);
        // An odd starting value, so that the 0 below must have been written by ReadToc() and not
        // left from before.
        int32_t count = 12345;
        TDiskTotals totals;
        // A disk without games is a success with count 0, unlike a failed read, which returns -1.
        QCOMPARE(Tesk(kConsole, true)->ReadToc(table, count, totals), 0);
        QCOMPARE(count, 0);
        QCOMPARE(totals.Total, 1.0);
        QCOMPARE(totals.Free, 1.0);
        QCOMPARE(totals.Used, 0.0);
    }

    void tocOfADiskThatIsNoConsoleDisk()
    {
        Tool({QStringLiteral("sim_disk"), QStringLiteral("hdd2:"), QStringLiteral("pc"), QStringLiteral("3000")});
        QList<TTesk_Toc> table(201);
        int32_t count = 12345;
        TDiskTotals totals;
        // The count is set to 0 on failure as well, so a caller that loops over it finds no stale
        // entries.
        QCOMPARE(Tesk("hdd2:", false)->ReadToc(table, count, totals), -1);
        QCOMPARE(count, 0);
        // The colon is doubled because the target "hdd2:" ends in one and the message adds its
        // own.
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral(
                                 "Garvo Client reports an error:\r\rhdd2:: not a PlayStation 2 HDD.")});
    }

    void devices()
    {
        Tool({QStringLiteral("sim_disk"), QStringLiteral("hdd1:"), QStringLiteral("ps2"), QStringLiteral("1000")});
        Tool({QStringLiteral("sim_disk"), QStringLiteral("hdd2:"), QStringLiteral("pc"), QStringLiteral("3000")});
        Tool({QStringLiteral("sim_drive"), QStringLiteral("cd0:")});
        Tool({QStringLiteral("sim_drive"), QStringLiteral("cd1:")});
        Tool({QStringLiteral("sim_insert"), QStringLiteral("cd0:"), Image(QStringLiteral("first.iso"))});

        QStringList disks;
        QStringList drives;
        // The last argument false asks for all disks; true, further down, leaves only those marked
        // [PS2].
        QVERIFY(Tesk("", false)->QueryDevices(&disks, &drives, false));
        QCOMPARE(disks.size(), 2);
        // A [PS2] entry carries no comma, while the [PC] entry below ends with its size in MB
        // before the mark.
        QVERIFY2(disks[0].startsWith(QLatin1String("hdd1:")) && disks[0].endsWith(QLatin1String(" [PS2]"))
                     && !disks[0].contains(QLatin1Char(',')),
                 qPrintable(disks[0]));
        QVERIFY2(disks[1].startsWith(QLatin1String("hdd2:")) && disks[1].endsWith(QLatin1String("MB] [PC]")),
                 qPrintable(disks[1]));
        QCOMPARE(drives.size(), 2);
        QVERIFY2(drives[0].startsWith(QLatin1String("cd0:")) && drives[0].contains(QLatin1String("MB")),
                 qPrintable(drives[0]));
        QCOMPARE(drives[1], QStringLiteral("cd1:  no disc"));

        QStringList consoleDisks;
        // A null list means that the drives are not wanted.
        QVERIFY(Tesk("", false)->QueryDevices(&consoleDisks, nullptr, true));
        QCOMPARE(consoleDisks, disks.mid(0, 1));

        // The console disk's entry names the target up to its colon.
        const QByteArray target = consoleDisks[0].left(consoleDisks[0].indexOf(QLatin1Char(':')) + 1).toLatin1();
        // For an entry that starts with "hdd1:" the colon is at index 4, so left(5) gives "hdd1:".
        // Reading that target proves that the entry leads back to its disk.
        QList<TTesk_Toc> table(201);
        int32_t count = 12345;
        TDiskTotals totals;
        QCOMPARE(Tesk(target, false)->ReadToc(table, count, totals), 0);
        QCOMPARE(count, 0);
        QCOMPARE(totals.Total, 1000.0 / 1024);
        QCOMPARE(BoxTexts(), QStringList());
    }

    // Qt Test calls this before init(), while folder_ is still null, so rows may use Image() but
    // not Tool() or Tesk().
    void discInfo_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<QByteArray>("title");
        QTest::newRow("disc in a drive") << QStringLiteral("cd0:") << QByteArray("SLUS_200.62")
                                         << QByteArray("FIRST GAME");
        QTest::newRow("image with a blank in its path")
            << Image(QStringLiteral("second game.iso")) << QByteArray("SLES_123.45") << QByteArray("SECOND");
#ifndef Q_OS_WIN
        QTest::newRow("image with quotes in its path")
            << Image(QStringLiteral("say \"hi\".iso")) << QByteArray("SLES_123.45") << QByteArray("SECOND");
#endif
    }

    void discInfo()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, startupId);
        QFETCH(QByteArray, title);
        Tool({QStringLiteral("sim_drive"), QStringLiteral("cd0:")});
        Tool({QStringLiteral("sim_insert"), QStringLiteral("cd0:"), Image(QStringLiteral("first.iso"))});

        QByteArray id;
        QByteArray name;
        // The session's target is a console, yet the source named in the call decides what is
        // read: a local drive or an image file.
        QVERIFY(Tesk(kConsole, true)->DiscInfo(source.toLocal8Bit(), id, name));
        QCOMPARE(id, startupId);
        QCOMPARE(name, title);
        QCOMPARE(BoxTexts(), QStringList());
    }

    void discInfoOfAnEmptyDrive()
    {
        Tool({QStringLiteral("sim_drive"), QStringLiteral("cd1:")});
        // Filled beforehand so that outs left alone can be told from outs that were emptied.
        QByteArray id = "old id";
        QByteArray name = "old title";
        // Whatever the tool prints about it, an empty drive never yields a startup ID;
        // a failed reading leaves the outs alone.
        const bool ok = Tesk(kConsole, true)->DiscInfo("cd1:", id, name);
        // Both outcomes are accepted: success must give an empty ID, failure must keep "old id".
        // Either way exactly one error box is expected.
        QCOMPARE(id, ok ? QByteArray() : QByteArray("old id"));
        QCOMPARE(boxes_->Records().size(), 1);
        QCOMPARE(boxes_->Records().first().kind, Dialogs::Kind::Error);
    }
};

// Written out in place of QTEST_MAIN because the variable must be set before QApplication is made:
// on Unix, Qt takes over the environment's locale at that moment.
int main(int argc, char **argv)
{
    // Sizes are formatted with the user's regional settings; fix them for the test.
    qputenv("LC_ALL", "en_US.UTF-8");
    QApplication app(argc, argv);
    TestListingsTool test;
    // qExec() returns the number of failed tests, so the exit status is 0 only when all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_listings_tool.moc"
