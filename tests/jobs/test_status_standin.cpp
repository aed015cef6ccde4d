// Jobs of the status window run through the stand-in tool itself, on the world it makes
// on its own (no shell or image maker, so on Windows as well): copies out of a console,
// installs from an image file and from a drive, a name beyond ASCII on its way there and
// back, and a failing job amid the others.
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "tests/support/jobkit.h"

namespace {

// A startup ID and title as the tool reads them from a disc or an image file.
QByteArray StartupOf(const TestEnv::ProgramFolder &folder, const QString &source)
{
    QByteArray startup;
    QByteArray title;
    if (!ParseDiscInfo(JobKit::Tool(folder, {QStringLiteral("cdvd_info"), source}), startup, title))
        return QByteArray();
    return startup;
}

} // namespace

class TestStatusStandIn : public QObject {
    Q_OBJECT

    JobKit::TJobFixture fx_;
    QStringList ended_;

    JobKit::TRecordingStatus &Status() { return fx_.windows->status; }

    // An ISO image of the world's demo folder.
    QString DemoImage() const
    {
        const QDir demo(QDir(fx_.folder->Sim()).filePath(QStringLiteral("demo")));
        const QStringList isos = demo.entryList({QStringLiteral("*.iso")}, QDir::Files, QDir::Name);
        return isos.isEmpty() ? QString() : demo.filePath(isos.first());
    }

    void QueueExtract(const QByteArray &image, const QString &file, const QString &jobName)
    {
        Status().Jobs[Status().JobCount + 1].JobName = jobName;
        auto tool = TTesk::Create(JobKit::ConsoleIp, true, &Status(), Msg::WM_TRANSFER,
                                  fx_.folder->Folder(), &Status());
        tool->Extract(image, file.toLocal8Bit(), true);
    }

    void RunQueue()
    {
        Msg::SendMessage(&Status(), Msg::WM_STARTQUEUE);
        JobKit::DeliverPosted();
    }

private slots:
    void init()
    {
        fx_.OpenFolder();
        QVERIFY(JobKit::ToolOk(*fx_.folder, {QStringLiteral("sim_demo")}));
        // The demo's rate is for watching; a test need not wait for it.
        QVERIFY(JobKit::ToolOk(*fx_.folder, {QStringLiteral("sim_rate"), QStringLiteral("0")}));
        fx_.OpenWindows();
        ended_.clear();
        connect(&Status(), &TfStatus::RunEnded, this, [this](const QString &text) { ended_ << text; });
    }
    void cleanup()
    {
        fx_.Close();
        ToolOutput.clear();
    }

    void queueCopiesOutAndInstalls()
    {
        const QStringList console = JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp);
        QVERIFY(!console.isEmpty());
        const QStringList disk = JobKit::ConsoleImages(*fx_.folder, "hdd1:");
        const QString image = DemoImage();
        QVERIFY(!image.isEmpty());
        const QByteArray imageStartup = StartupOf(*fx_.folder, image);
        const QByteArray discStartup = StartupOf(*fx_.folder, QStringLiteral("cd0:"));
        QVERIFY(!imageStartup.isEmpty());
        QVERIFY(!discStartup.isEmpty());
        // As the PC window forms a name: in the program's 8-bit text.
        const QString name = u"Caf\u00e9 \u00c9t\u00e9"_qs;
        const QString copy = fx_.folder->Path(QStringLiteral("copy.iso"));

        QueueExtract(console.first().toLocal8Bit(), copy, QStringLiteral("Copy"));
        JobKit::QueueInstall(Status(), *fx_.folder, "hdd1:", false, JobKit::ImageSource(image),
                             name.toLocal8Bit(), imageStartup, QStringLiteral("From file"));
        // A drive's job first checks the disc in it, through the tool as well.
        JobKit::QueueInstall(Status(), *fx_.folder, "hdd1:", false, "cd0:", "From disc",
                             discStartup, QStringLiteral("From drive"));
        RunQueue();

        QCOMPARE(TestEnv::BoxTexts(*fx_.dialogs), QStringList());
        QCOMPARE(ended_, QStringList{QStringLiteral("Job done")});
        QCOMPARE(Status().JobLines(),
                 (QStringList{"(1/3) Copy", "(2/3) From file", "(3/3) From drive"}));
        QVERIFY(Status().SawProgress());
        QCOMPARE(Status().JobCount, 0);
        QVERIFY(QFileInfo(copy).size() > 0);
        // The name comes back from the tool's listing with the letters it was given.
        QStringList installed = JobKit::ConsoleImages(*fx_.folder, "hdd1:");
        QStringList expected = disk + QStringList{name, QStringLiteral("From disc")};
        installed.sort();
        expected.sort();
        QCOMPARE(installed, expected);
    }

    void failingJobIsToldAndTheQueueGoesOn()
    {
        const QStringList console = JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp);
        QVERIFY(!console.isEmpty());
        const QString image = DemoImage();
        const QByteArray startup = StartupOf(*fx_.folder, image);
        QVERIFY(!startup.isEmpty());
        const QString copy = fx_.folder->Path(QStringLiteral("copy.iso"));

        // A name the console disk holds already.
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true,
                             JobKit::ImageSource(image), console.first().toLocal8Bit(), startup,
                             QStringLiteral("Again"));
        QueueExtract(console.last().toLocal8Bit(), copy, QStringLiteral("Copy"));
        RunQueue();

        QCOMPARE(TestEnv::BoxTexts(*fx_.dialogs),
                 QStringList{QStringLiteral("Garvo Client reports an error:\r\r192.168.0.10: "
                                            "partition with such name already exists.")});
        QCOMPARE(ended_, QStringList{QStringLiteral("1 of 2 jobs failed")});
        QCOMPARE(Status().JobLines(), (QStringList{"(1/2) Again", "(2/2) Copy"}));
        QVERIFY(QFileInfo(copy).size() > 0);
        QCOMPARE(JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp), console);
    }
};

QTEST_MAIN(TestStatusStandIn)
#include "test_status_standin.moc"
