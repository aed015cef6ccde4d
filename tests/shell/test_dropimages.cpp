// Image files and folders dropped onto the PC window, the main window or the job queue
// window of the program: one queued install per image, up to the queue's 99, and one
// summary box with what was skipped and why.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

#include "../jobs/jobkit.h"
#include "f_PC2PS.h"
#include "f_jobqueue.h"
#include "shellkit.h"
#include "u_queuefile.h"

using ShellKit::TProgram;

namespace {

QWidget *Window(const QString &name)
{
    if (name == QLatin1String("PC window"))
        return fPC2PS;
    if (name == QLatin1String("main window"))
        return fMain;
    return fJobQueue;
}

// Drags the paths onto the window and drops them there, as a file manager does.
bool Drop(QWidget *window, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

class TestDropImages : public QObject {
    Q_OBJECT

    std::unique_ptr<TProgram> p_;

    QString Image(const QString &file, const QString &startup, const QString &title)
    {
        return JobKit::MakeImage(p_->folder, file, startup, title);
    }
    QStringList Names()
    {
        QStringList names;
        for (int k = 1; k <= fStatus->JobCount; ++k)
            names << QString::fromLocal8Bit(fStatus->Jobs[size_t(k)].ImageName);
        return names;
    }
    // A folder "drop" of three images, a text file and a subfolder with one more image.
    QString MakeFolder()
    {
        QDir(p_->folder.Folder()).mkpath("drop/sub");
        Image("drop/Game 10.iso", "SLES_500.10", "GAME_TEN");
        Image("drop/Game 2.ISO", "SLES_500.02", "GAME_TWO");
        Image("drop/a.cue", "SLES_500.01", "CUE_NAME");  // a .cue the tool cannot read
        Image("drop/sub/deeper.iso", "SLES_500.99", "DEEPER");
        TestEnv::WriteAll(p_->folder.Path("drop/readme.txt"), "read me\n");
        return p_->folder.Path("drop");
    }

private slots:
    void init()
    {
        qputenv("GARVO_REAL_DRIVES", "0");
        p_ = std::make_unique<TProgram>(true);
        QVERIFY(JobKit::ToolOk(p_->folder, {"sim_console", "192.168.0.10"}));
        p_->StartAndGreet();
        p_->dialogs.Clear();
    }
    void cleanup()
    {
        p_.reset();
        ToolOutput.clear();
    }

    void windows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("PC window") << "PC window";
        QTest::newRow("main window") << "main window";
        QTest::newRow("job queue window") << "job queue window";
    }

    void folderDropAddsItsImages_data() { windows_data(); }
    void folderDropAddsItsImages()
    {
        QFETCH(QString, window);
        const QString folder = MakeFolder();
        if (window == QLatin1String("job queue window")) {
            fJobQueue->BuildJobWindow();
            fJobQueue->show();
        }

        QVERIFY(Drop(Window(window), {folder}));

        // The image types of the open dialog, in any case, in the order of their names;
        // not the text file, not the subfolder.
        const QString cue = QDir(folder).filePath("a.cue");
        QCOMPARE(Names(), (QStringList{"GAME_TWO", "GAME_TEN"}));
        QCOMPARE(p_->dialogs.Records().size(), 1);
        QCOMPARE(p_->dialogs.Records().first().text,
                 QStringLiteral("Images added to the job queue: 2\r\rSkipped:\r") + Native(cue)
                     + QStringLiteral(": not a PlayStation 2 image"));
        // The queue is saved, and the queue window shows the new jobs.
        QList<TTesk_Job> saved;
        QVERIFY(QueueFile::Decode(TestEnv::ReadAll(QueueFile::Path()), saved));
        QCOMPARE(saved.size(), 2);
        if (window == QLatin1String("job queue window"))
            QCOMPARE(fJobQueue->lv_job->topLevelItemCount(), 2);
    }

    void fullQueueTakesUpTo99_data() { windows_data(); }
    void fullQueueTakesUpTo99()
    {
        QFETCH(QString, window);
        for (int k = 1; k <= MaxJobs - 2; ++k) {
            fStatus->Jobs[size_t(k)].JobName = QStringLiteral("Job %1").arg(k);
            fStatus->Jobs[size_t(k)].ImageName = "Waiting " + QByteArray::number(k);
        }
        fStatus->JobCount = MaxJobs - 2;
        QStringList images;
        QVERIFY(QDir(p_->folder.Folder()).mkpath("full"));
        for (int i = 1; i <= 4; ++i)
            images << Image(QStringLiteral("full/%1.iso").arg(i), "SLUS_600.01",
                            QStringLiteral("FULL_%1").arg(i));

        QVERIFY(Drop(Window(window), {p_->folder.Path("full")}));

        QCOMPARE(fStatus->JobCount, MaxJobs);
        QCOMPARE(Names().mid(MaxJobs - 2), (QStringList{"FULL_1", "FULL_2"}));
        QCOMPARE(p_->dialogs.Records().size(), 1);
        QCOMPARE(p_->dialogs.Records().first().kind, Dialogs::Kind::Warning);
        QCOMPARE(p_->dialogs.Records().first().text,
                 QStringLiteral("Images added to the job queue: 2\r\rSkipped:\r")
                     + Native(images[2]) + QStringLiteral(": the job queue is full (99 jobs)\r")
                     + Native(images[3]) + QStringLiteral(": the job queue is full (99 jobs)"));
    }

    void noImageAddsNothing_data() { windows_data(); }
    void noImageAddsNothing()
    {
        QFETCH(QString, window);
        const QString text = p_->folder.Path("letter.txt");
        QVERIFY(TestEnv::WriteAll(text, "Dear console,\n"));
        const QString gone = p_->folder.Path("gone.iso");
        QVERIFY(QFile::link(p_->folder.Path("nowhere.iso"), gone));  // unreadable, even as root
        const QString empty = p_->folder.Path("empty");
        QVERIFY(QDir().mkpath(empty));

        QVERIFY(Drop(Window(window), {text, gone, empty}));

        QCOMPARE(fStatus->JobCount, 0);
        QVERIFY(!QFile::exists(QueueFile::Path()));
        QCOMPARE(p_->dialogs.Records().size(), 1);
        QCOMPARE(p_->dialogs.Records().first().kind, Dialogs::Kind::Warning);
        QCOMPARE(p_->dialogs.Records().first().text,
                 QStringLiteral("Images added to the job queue: 0\r\rSkipped:\r") + Native(empty)
                     + QStringLiteral(": holds no image file\r") + Native(text)
                     + QStringLiteral(": not a PlayStation 2 image\r") + Native(gone)
                     + QStringLiteral(": cannot be read"));
    }

    // A drag of no local file (a web address, plain text) is not taken.
    void otherDragsAreRefused()
    {
        QMimeData data;
        data.setUrls({QUrl(QStringLiteral("https://example.invalid/game.iso"))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(fMain, &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(fStatus->JobCount, 0);
        QVERIFY(p_->dialogs.Records().isEmpty());
    }
};

QTEST_MAIN(TestDropImages)
#include "test_dropimages.moc"
