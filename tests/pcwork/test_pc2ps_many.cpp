// Many images at once through the PC window: chosen together in the image tab's dialog,
// each becomes one queued install named after its title; what is no image is reported
// in one summary box and adds nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>

#include "tests/support/pckit.h"
#include "client/u_toollog.h"
#include "pcwork/u_imagebatch.h"
#include "platform/widgets/checkgroup.h"
#include "platform/widgets/flatbutton.h"
#include "platform/widgets/radiogroup.h"

using PcKit::TPcProgram;

class TestPc2psMany : public QObject {
    Q_OBJECT

    std::unique_ptr<TPcProgram> p_;

    // Looked up through p_ on each call, since init replaces the program between tests.
    TfStatus &Status() { return p_->Status(); }
    QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

    // Chooses these files together in the image tab's dialog.
    void Choose(const QStringList &paths)
    {
        // The hook keeps its own copy of the list and stays installed until the next Choose or
        // cleanup. A request for a single file gets an empty list, so a dialog opened without many
        // makes the test fail.
        BrowseDialog::SetFilesHook([paths](QWidget *, const BrowseDialog::Request &request) {
            return request.many ? paths : QStringList();
        });
        // A failure here returns from Choose only; the calling test runs on with the failure
        // recorded.
        QVERIFY(p_->pc->df_isofile->Browse());
    }
    QStringList JobNames()
    {
        QStringList names;
        // Jobs are counted from 1 up to and including JobCount, so slot 0 is never read.
        for (int k = 1; k <= Status().JobCount; ++k)
            names << QString::fromLocal8Bit(Status().Jobs[size_t(k)].ImageName);
        return names;
    }

private slots:
    void init()
    {
        p_ = std::make_unique<TPcProgram>();
        p_->MakeWorld();
        p_->Show();
        p_->pc->pb_iso->click();
        // Boxes shown while starting up must not count, as the tests compare exact numbers of
        // records.
        p_->dialogs.Clear();
    }
    void cleanup()
    {
        // The hook is static and would otherwise outlive the program and answer the next test's
        // dialog.
        BrowseDialog::SetFilesHook({});
        p_.reset();
        ToolOutput.clear();
    }

    void twelveChosenAtOnce()
    {
        QStringList chosen;
        for (int i = 1; i <= 10; ++i)
            chosen << p_->Image(QStringLiteral("game%1.iso").arg(i),
                                QStringLiteral("SLES_100.%1").arg(i, 2, 10, QLatin1Char('0')),
                                QStringLiteral("GAME_%1").arg(i));
        chosen << p_->Image("t-one.iso", "SLUS_200.01", "T") << p_->Image("t-two.iso", "SLUS_200.02", "T");
        const QString notes = p_->folder.Path("notes.txt");
        QVERIFY(TestEnv::WriteAll(notes, "not an image\n"));
        chosen.insert(5, notes);
        p_->pc->rb_iso_transfer->SetItemIndex(1);  // CD
        p_->pc->cb_modes_iso->SetChecked(0, true);  // +1
        const QString typed = p_->pc->df_isofile->Text();

        Choose(chosen);

        QStringList expected;
        for (int i = 1; i <= 10; ++i)
            expected << QStringLiteral("GAME_%1").arg(i);
        expected << "T" << "T (2)";
        QCOMPARE(JobNames(), expected);
        QCOMPARE(Status().JobCount, 12);
        const TTesk_Job &second = Status().Jobs[12];
        QCOMPARE(second.ExecuteString, "inject_cd 192.168.0.10 \"T (2)\" \""
                                           + Native(chosen.last()).toLocal8Bit() + "\" SLUS_200.02 +1");
        QCOMPARE(second.JobName, QStringLiteral("Transfer T (2) to PS2"));
        QCOMPARE(second.Target, QByteArray("192.168.0.10"));
        QVERIFY(second.Lan);
        QVERIFY(second.StartupId.isEmpty());
        QCOMPARE(second.Source, "\"" + Native(chosen.last()).toLocal8Bit() + "\"");
        // One box for it all; the file field is left as it was.
        QCOMPARE(p_->dialogs.Records().size(), 1);
        QCOMPARE(p_->dialogs.Records().first().kind, Dialogs::Kind::Warning);
        QCOMPARE(p_->dialogs.Records().first().text,
                 QStringLiteral("Images added to the job queue: 12\r\rSkipped:\r")
                     + Native(notes) + QStringLiteral(": not a PlayStation 2 image"));
        QCOMPARE(p_->pc->df_isofile->Text(), typed);
        // Pending jobs keep the install "Start Job" buttons off, as after one add.
        QVERIFY(!p_->pc->pb_isogo->isEnabled());
        QVERIFY(!p_->pc->pb_cdgo->isEnabled());
        QVERIFY(p_->pc->isVisible());
    }

    // Names already on the console disk and in the queue for it are not taken again.
    void namesAreUniqueOnTheConsole()
    {
        const QString first = p_->Image("first.iso", "SLUS_300.01", "SAME");
        QVERIFY(p_->Tool({"inject_cd", "192.168.0.10", "SAME", first}));
        Choose({first});  // one file chosen: the field takes it, as before
        QCOMPARE(p_->pc->df_appname_iso->text(), QStringLiteral("SAME"));
        QCOMPARE(Status().JobCount, 0);
        p_->dialogs.Clear();

        // Other games of the same title (the same game again is asked about).
        Choose({p_->Image("again.iso", "SLUS_300.04", "SAME"),
                p_->Image("second.iso", "SLUS_300.02", "SAME")});
        QCOMPARE(JobNames(), (QStringList{"SAME (2)", "SAME (3)"}));
        Choose({p_->Image("fourth.iso", "SLUS_300.05", "SAME"),
                p_->Image("third.iso", "SLUS_300.03", "OTHER")});
        QCOMPARE(JobNames(), (QStringList{"SAME (2)", "SAME (3)", "SAME (4)", "OTHER"}));
        QCOMPARE(p_->dialogs.Records().size(), 2);
        QCOMPARE(p_->dialogs.Records().last().kind, Dialogs::Kind::Information);
        QCOMPARE(p_->dialogs.Records().last().text,
                 QStringLiteral("Images added to the job queue: 2"));
    }

    // A file whose name holds a line break (Linux allows one) could not be handed to the
    // tool nor kept in the saved queue: it is skipped with its reason, the others queued.
    void controlCharacterInAFileName()
    {
#if defined(_WIN32)
        QSKIP("Windows file names hold no control characters");
#endif
        const QString good = p_->Image("good.iso", "SLUS_300.01", "GOOD");
        const QString bad = p_->Image("bad\nname.iso", "SLUS_300.02", "BAD");
        QVERIFY(QFileInfo(bad).isFile());
        Choose({good, bad});
        QCOMPARE(JobNames(), QStringList{"GOOD"});
        QCOMPARE(p_->dialogs.Records().last().kind, Dialogs::Kind::Warning);
        QCOMPARE(p_->dialogs.Records().last().text,
                 QStringLiteral("Images added to the job queue: 1\r\rSkipped:\r")
                     + Native(bad).replace(QLatin1Char('\n'), QLatin1Char('?'))
                     + QStringLiteral(": its name holds a line break or another control "
                                      "character"));
    }

    // Chosen together: a game the console disk has is left out and asked about once.
    void theSameGameIsLeftOut()
    {
        const QString gt = p_->Image("gt.iso", "SLUS_201.11", "GT3");
        QVERIFY(p_->Tool({"inject_dvd", "192.168.0.10", "Gran Turismo", gt}));
        p_->dialogs.AnswerNext(Dialogs::Answer::No);
        Choose({gt, p_->Image("new.iso", "SLES_300.01", "NEW")});
        QCOMPARE(JobNames(), QStringList{"NEW"});
        QCOMPARE(TestEnv::BoxTexts(p_->dialogs),
                 QStringList{QStringLiteral("Images added to the job queue: 1\r\rLeft out, as the "
                                            "console disk or the job queue has them already:\r")
                             + Native(gt)
                             + QStringLiteral(": SLUS_201.11 is already on the console disk as "
                                              "\"Gran Turismo\".\r\rAdd them anyway?")});
    }

    // Images that do not fit with the queue on the disk: one question for them all; No
    // adds none of them, and the summary says so.
    void noRoomForThemAll()
    {
        QVERIFY(p_->Tool({"sim_console", "192.168.0.10", "50"}));
        p_->dialogs.AnswerNext(Dialogs::Answer::No);
        Choose({JobKit::MakeImage(p_->folder, "a.iso", "SLES_100.01", "A", {"--size-mb", "20"}),
                JobKit::MakeImage(p_->folder, "b.iso", "SLES_100.02", "B", {"--size-mb", "40"})});
        QCOMPARE(Status().JobCount, 0);
        QCOMPARE(TestEnv::BoxTexts(p_->dialogs),
                 (QStringList{QStringLiteral("The queued images need 60 MB on 192.168.0.10, which "
                                             "has 50 MB free. Add them anyway?"),
                              QStringLiteral("Images added to the job queue: 0")}));
    }

    void cancelStopsReading()
    {
        QStringList chosen;
        for (int i = 1; i <= 4; ++i)
            chosen << p_->Image(QStringLiteral("c%1.iso").arg(i),
                                QStringLiteral("SLES_400.0%1").arg(i), QStringLiteral("C%1").arg(i));
        // The user cancels once the first image has been read.
        bool cancelled = false;
        const QMetaObject::Connection reading = connect(
            &TToolLog::Session(), &TToolLog::RunEnded, this, [this, &cancelled](quint64 number) {
                const TToolRun *run = TToolLog::Session().Find(number);
                auto *progress = p_->pc->findChild<QProgressDialog *>("ProbeProgress");
                if (!run || !run->CommandLine.contains(" cdvd_info ") || !progress || cancelled)
                    return;
                progress->cancel();
                cancelled = true;
            });
        Choose(chosen);
        disconnect(reading);
        QCOMPARE(JobNames(), QStringList{"C1"});
        QString expected = QStringLiteral("Images added to the job queue: 1\r\rSkipped:");
        for (int i = 1; i < 4; ++i)
            expected += QLatin1Char('\r') + Native(chosen[i]) + QStringLiteral(": not read, cancelled");
        QCOMPARE(p_->dialogs.Records().last().text, expected);
        QVERIFY(!p_->pc->findChild<QProgressDialog *>("ProbeProgress"));
    }

    // Each image is installed as the disc its size says, whatever the page is set to.
    void eachImageTakesItsOwnMedia()
    {
        const QString small = p_->Image("small.iso", "SLUS_500.01", "SMALL");
        const QString large = p_->Image("large.iso", "SLUS_500.02", "LARGE");
        // Past a CD by one sector; the padding takes no room on the disk.
        QVERIFY(QFile::resize(large, ImageBatch::LargestCd + 2048));
        // Two images under each of two page settings give four jobs, and the commands must repeat
        // in the same order.
        for (int page : {0, 1}) {
            p_->pc->rb_iso_transfer->SetItemIndex(page);
            Choose({small, large});
        }
        QStringList commands;
        for (int k = 1; k <= Status().JobCount; ++k)
            commands << QString::fromLatin1(Status().Jobs[size_t(k)].ExecuteString.split(' ').first());
        QCOMPARE(commands, (QStringList{"inject_cd", "inject_dvd", "inject_cd", "inject_dvd"}));
    }

    // What an image holds, counted in 2048-byte sectors: a cue sheet by its track files,
    // raw sectors of 2352 bytes counting 2048 each.
    void mediaBySize_data()
    {
        QTest::addColumn<QString>("sheet");           // empty: the image itself
        QTest::addColumn<QList<qint64>>("files");     // sizes of track1.bin, track2.bin
        QTest::addColumn<qint64>("data");
        QTest::addColumn<bool>("cd");
        const qint64 cd = ImageBatch::LargestCd;
        const qint64 mib = 1024 * 1024;
        // The limit itself still counts as a CD; the next row shows that one sector more does not.
        QTest::newRow("image of 700 MiB") << QString() << QList<qint64>{cd} << cd << true;
        QTest::newRow("one sector more")
            << QString() << QList<qint64>{cd + 2048} << cd + 2048 << false;
        QTest::newRow("cooked sheet past a CD")
            << "FILE \"track1.bin\" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n"
            << QList<qint64>{cd + 2048} << cd + 2048 << false;
        // 80 minutes of raw sectors: larger than 700 MiB on the disk, a CD all the same.
        QTest::newRow("raw sheet of a full CD")
            << "FILE \"track1.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
            << QList<qint64>{358400LL * 2352} << 358400LL * 2048 << true;
        // Both files count, audio included: 10 + 5 sectors make 15 * 2048 = 30720 bytes.
        QTest::newRow("data and audio files, unquoted")
            << "FILE track1.bin BINARY\n TRACK 01 MODE1/2352\nFILE track2.bin BINARY\n"
               " TRACK 02 AUDIO\n"
            << QList<qint64>{2352 * 10, 2352 * 5} << 2048LL * 15 << true;
        QTest::newRow("lower-case words")
            << "file \"track1.bin\" binary\n  track 01 mode1/2048\n"
            << QList<qint64>{800 * mib} << 800 * mib << false;
        // A missing track adds nothing, and a total of 0 bytes falls on the CD side of the limit.
        QTest::newRow("its track file is missing")
            << "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE1/2048\n" << QList<qint64>{} << qint64(0)
            << true;
    }
    void mediaBySize()
    {
        QFETCH(QString, sheet);
        QFETCH(QList<qint64>, files);
        QFETCH(qint64, data);
        QFETCH(bool, cd);
        for (int i = 0; i < files.size(); ++i) {
            QFile track(p_->folder.Path(QStringLiteral("track%1.bin").arg(i + 1)));
            QVERIFY(track.open(QIODevice::WriteOnly));
            // Sets the length without writing any data, which keeps the rows of several hundred
            // MiB quick.
            QVERIFY(track.resize(files[i]));
        }
        QString image = p_->folder.Path("track1.bin");
        if (!sheet.isEmpty()) {
            // The sheet lies beside its tracks, as it names them without a folder.
            image = p_->folder.Path("game.cue");
            QVERIFY(TestEnv::WriteAll(image, sheet.toUtf8()));
        }
        QCOMPARE(ImageBatch::DataBytes(image), data);
        QCOMPARE(ImageBatch::IsCdImage(image), cd);
    }

    void namesCutAndMadeUnique_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("name");
        const QString a32 = QString(32, QLatin1Char('A'));
        QTest::newRow("short") << "Game" << QStringList{} << "Game";
        QTest::newRow("taken") << "Game" << QStringList{"Game"} << "Game (2)";
        QTest::newRow("taken twice") << "Game" << QStringList{"Game", "Game (2)"} << "Game (3)";
        QTest::newRow("other case is another name") << "game" << QStringList{"Game"} << "game";
        QTest::newRow("cut to 32") << a32 + "BCD" << QStringList{} << a32;
        // The cut leaves 30 letters and 2 blanks; dropping the blanks gives a name of 30.
        QTest::newRow("cut, then blanks at its end go")
            << QString(30, QLatin1Char('A')) + "  B" << QStringList{} << QString(30, QLatin1Char('A'));
        // " (2)" takes 4 characters, so the title gives way to 28: 28 + 4 = 32.
        QTest::newRow("the number stays within 32") << a32 << QStringList{a32}
                                                    << QString(28, QLatin1Char('A')) + " (2)";
        // With 2 to 9 taken, " (10)" needs 5 characters and leaves 27 for the title.
        QTest::newRow("ten needs one more") << a32
            << QStringList{a32, QString(28, 'A') + " (2)", QString(28, 'A') + " (3)",
                           QString(28, 'A') + " (4)", QString(28, 'A') + " (5)",
                           QString(28, 'A') + " (6)", QString(28, 'A') + " (7)",
                           QString(28, 'A') + " (8)", QString(28, 'A') + " (9)"}
            << QString(27, QLatin1Char('A')) + " (10)";
        // Characters, not bytes or UTF-16 units: é is two bytes, 🎮 two units.
        const QString e32 = QString(32, QChar(0xE9));
        QTest::newRow("accented letters count once") << e32 + "x" << QStringList{} << e32;
        QString pads;
        for (int i = 0; i < 33; ++i)
            pads += QString::fromUcs4(U"\U0001F3AE", 1);
        // 33 characters are 66 UTF-16 units; the first 64 units are the 32 characters allowed.
        QTest::newRow("characters above 16 bits count once")
            << pads << QStringList{} << pads.left(64);
        // 28 characters, or 56 units, remain beside the 4 of " (2)".
        QTest::newRow("a cut never splits a character")
            << pads << QStringList{pads.left(64)} << pads.left(56) + " (2)";
    }

    void namesCutAndMadeUnique()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, taken);
        QFETCH(QString, name);
        const QSet<QString> names(taken.cbegin(), taken.cend());
        // The title is cut first and made unique second, so UniqueName has to shorten it again
        // whenever a number would pass the limit.
        QCOMPARE(ImageBatch::UniqueName(ImageBatch::CutName(title), names), name);
        // Counted in whole code points; size() of the QString would give 60 for the last row.
        QVERIFY(name.toUcs4().size() <= ImageBatch::NameLength);
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in this source and not
// in a header.
QTEST_MAIN(TestPc2psMany)
#include "test_pc2ps_many.moc"
