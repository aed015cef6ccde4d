// "Add to Job Queue" checks the install against the console disk, listed once if this
// session has not, and against the queue: the same game (by its startup ID) or the same
// name there asks first, and so does a queue that would no longer fit on the disk.
#include <QLineEdit>

#include "client/u_toollog.h"
#include "tests/support/pckit.h"
#include "platform/widgets/flatbutton.h"

using PcKit::BoxTexts;
using PcKit::TPcProgram;

class TestPc2psChecks : public QObject {
    Q_OBJECT

    std::unique_ptr<TPcProgram> p_;

    TfPC2PS &Pc() { return *p_->pc; }
    int Jobs() { return p_->Status().JobCount; }

    QString Image(const QString &file, const QString &startup, const QString &title, int mb = 0)
    {
        return JobKit::MakeImage(p_->folder, file, startup, title,
                                 mb ? QStringList{QStringLiteral("--size-mb"), QString::number(mb)}
                                    : QStringList());
    }
    // Names the image in the file field, which reads its startup ID and title into the
    // fields, then presses "Add to Job Queue".
    void AddImage(const QString &path, const QString &name = QString())
    {
        Pc().pb_iso->click();
        Pc().df_isofile->SetText(path);
        if (!name.isEmpty())
            Pc().df_appname_iso->setText(name);
        Pc().pb_isoaddjob->click();
    }
    int Listings(size_t since) const
    {
        const auto &runs = TToolLog::Session().Runs();
        int listings = 0;
        for (size_t i = since; i < runs.size(); ++i)
            listings += runs[i].CommandLine.contains(" tesk_toc ") ? 1 : 0;
        return listings;
    }

private slots:
    void init()
    {
        p_ = std::make_unique<TPcProgram>();
        p_->MakeWorld();
        const QString gt =
            Image(QStringLiteral("gt.iso"), QStringLiteral("SLUS_201.11"), QStringLiteral("GT"));
        QVERIFY(p_->Tool({QStringLiteral("inject_dvd"), QStringLiteral("192.168.0.10"),
                          QStringLiteral("Gran Turismo"), gt}));
        p_->Show();
        p_->dialogs.Clear();
    }
    void cleanup() { p_.reset(); }

    // The game is on the disk under another name: the question names both; No adds
    // nothing, Yes adds the job. The disk is listed once for every add that follows.
    void theSameGameOnTheDisk_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void theSameGameOnTheDisk()
    {
        QFETCH(bool, yes);
        const QString again =
            Image(QStringLiteral("gt3.iso"), QStringLiteral("SLUS_201.11"), QStringLiteral("GT3"));
        p_->dialogs.AnswerNext(yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        const size_t before = TToolLog::Session().Runs().size();
        AddImage(again);
        const QList<Dialogs::Record> &asked = p_->dialogs.Records();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text,
                 QStringLiteral("SLUS_201.11 is already on the console disk as "
                                "\"Gran Turismo\". Install it again?"));
        QCOMPARE(asked[0].buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(asked[0].defaultAnswer, Dialogs::Answer::No);
        QCOMPARE(Jobs(), yes ? 1 : 0);
        QCOMPARE(Listings(before), 1);

        AddImage(
            Image(QStringLiteral("new.iso"), QStringLiteral("SLES_100.01"), QStringLiteral("NEW")));
        QCOMPARE(Jobs(), yes ? 2 : 1);
        QCOMPARE(Listings(before), 1);
        QCOMPARE(p_->dialogs.Records().size(), 1);
    }

    // A game that a job in the queue installs on the same disk already; on another disk
    // it is no question.
    void theSameGameInTheQueue()
    {
        const QString first = Image(QStringLiteral("karts.iso"), QStringLiteral("SCUS_970.03"),
                                    QStringLiteral("KARTS"));
        const QString second = Image(QStringLiteral("karts2.iso"), QStringLiteral("SCUS_970.03"),
                                     QStringLiteral("KARTS TWO"));
        AddImage(first);
        QCOMPARE(Jobs(), 1);
        p_->dialogs.AnswerNext(Dialogs::Answer::No);
        AddImage(second);
        QCOMPARE(BoxTexts(p_->dialogs),
                 QStringList{QStringLiteral("SCUS_970.03 is already in the job queue as "
                                            "\"KARTS\". Install it again?")});
        QCOMPARE(Jobs(), 1);

        // The console disk attached to the PC is another disk.
        p_->dialogs.Clear();
        Pc().pb_switch_local->click();
        AddImage(second);
        QCOMPARE(BoxTexts(p_->dialogs), QStringList());
        QCOMPARE(Jobs(), 2);
        QCOMPARE(p_->Status().Jobs[2].Target, QByteArray("hdd1:"));
    }

    // Another game under a name the disk has: the tool would refuse it.
    void aNameTheDiskHas()
    {
        p_->dialogs.AnswerNext(Dialogs::Answer::No);
        AddImage(Image(QStringLiteral("other.iso"), QStringLiteral("SLES_999.01"),
                       QStringLiteral("OTHER")),
                 QStringLiteral("Gran Turismo"));
        QCOMPARE(BoxTexts(p_->dialogs),
                 QStringList{QStringLiteral("An image named \"Gran Turismo\" is already on the "
                                            "console disk; the tool refuses a second one. Add the "
                                            "job anyway?")});
        QCOMPARE(Jobs(), 0);
    }

    // The queued images with the new one against the disk's free space: 20 MB fit on
    // 50 MB, 20 and 40 do not; a disc counts by the size its drive told.
    void roomOnTheDisk()
    {
        QVERIFY(p_->Tool(
            {QStringLiteral("sim_console"), QStringLiteral("192.168.0.10"), QStringLiteral("51")}));
        AddImage(
            Image(QStringLiteral("a.iso"), QStringLiteral("SLES_100.01"), QStringLiteral("A"), 20));
        QCOMPARE(BoxTexts(p_->dialogs), QStringList());
        QCOMPARE(Jobs(), 1);
        p_->dialogs.AnswerNext(Dialogs::Answer::No);
        AddImage(
            Image(QStringLiteral("b.iso"), QStringLiteral("SLES_100.02"), QStringLiteral("B"), 40));
        // 51 MB, of which the game installed first takes 1.
        QCOMPARE(BoxTexts(p_->dialogs),
                 QStringList{QStringLiteral("The queued images need 60 MB on 192.168.0.10, which "
                                            "has 50 MB free. Add the job anyway?")});
        QCOMPARE(Jobs(), 1);

        p_->dialogs.Clear();
        QVERIFY(p_->Tool({QStringLiteral("sim_insert"), QStringLiteral("cd0:"),
                          Image(QStringLiteral("disc.iso"), QStringLiteral("SLES_200.01"),
                                QStringLiteral("DISC"), 31)}));
        Pc().pb_dvd->click();
        TPcProgram::Pick(Pc().cmd_opticaldevice, 0);
        QCOMPARE(Pc().df_startup_dvd->text(), QStringLiteral("SLES_200.01"));
        p_->dialogs.AnswerNext(Dialogs::Answer::Yes);
        Pc().pb_cdaddjob->click();
        QCOMPARE(BoxTexts(p_->dialogs),
                 QStringList{QStringLiteral("The queued images need 51 MB on 192.168.0.10, which "
                                            "has 50 MB free. Add the job anyway?")});
        QCOMPARE(Jobs(), 2);
    }
};

QTEST_MAIN(TestPc2psChecks)
#include "test_pc2ps_checks.moc"
