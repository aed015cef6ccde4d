// Image files and folders dropped onto the PC window, the main window or the job queue
// window of the program: one queued install per image, up to the queue's 99, and one
// summary box with what was skipped and why.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>

#include "tests/support/jobkit.h"
#include "pcwork/f_PC2PS.h"
#include "jobs/f_jobqueue.h"
#include "tests/support/shellkit.h"
#include "jobs/u_queuefile.h"
#ifdef Q_OS_WIN
#include "tests/support/writefailure_win32.h"
#endif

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

// Where a user lets go over each window: on a control, not on the bare window, and on
// the PC window over an edit field, which would take the file names as its text.
QWidget *Spot(QWidget *window)
{
    if (window == fPC2PS)
        return fPC2PS->df_ps2ip;
    if (window == fMain)
        return fMain->pb_pc2ps;
    return fJobQueue->lv_job->viewport();
}

struct TDrag {
    Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // What the source proposes: a file manager moves within one disk unless told not to.
    Qt::DropAction proposed = Qt::MoveAction;
};

// A file that is there but cannot be read, whoever runs the test: on Windows one that
// another program holds open sharing nothing, elsewhere a link to nothing.
class TUnreadable {
public:
    explicit TUnreadable(const QString &path)
    {
#ifdef Q_OS_WIN
        if (TestEnv::WriteAll(path, "held"))
            held_ = std::make_unique<TestEnv::HeldOpen>(path);
        made_ = held_ && held_->Held();
#else
        made_ = QFile::link(path + QStringLiteral(".nowhere"), path);
#endif
    }
    bool Made() const { return made_; }

private:
    bool made_ = false;
#ifdef Q_OS_WIN
    std::unique_ptr<TestEnv::HeldOpen> held_;
#endif
};

// Drags the data over the spot and lets go there, as the window system delivers it: to
// the window, which hands it to the control under the pointer. The action the drop was
// taken with; IgnoreAction when it was refused.
Qt::DropAction Drop(QWidget *window, const QMimeData &data, TDrag drag = {})
{
    window->show();
    window->raise();
    QWindow *handle = window->windowHandle();
    if (!handle || !QTest::qWaitForWindowExposed(handle))
        return Qt::IgnoreAction;
    QWidget *spot = Spot(window);
    const QPointF at = spot->mapTo(window, spot->rect().center());
    // The modifier that makes a move the proposal even where a drag would copy.
    const Qt::KeyboardModifiers keys =
        drag.proposed == Qt::MoveAction ? Qt::ShiftModifier : Qt::NoModifier;
    QDragEnterEvent enter(at.toPoint(), drag.offered, &data, Qt::LeftButton, keys);
    enter.setDropAction(drag.proposed);
    QCoreApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(at.toPoint(), drag.offered, &data, Qt::LeftButton, keys);
    move.setDropAction(drag.proposed);
    QCoreApplication::sendEvent(handle, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(handle, &leave);
        return Qt::IgnoreAction;
    }
    QDropEvent drop(at, drag.offered, &data, Qt::LeftButton, keys);
    drop.setDropAction(drag.proposed);
    QCoreApplication::sendEvent(handle, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

Qt::DropAction Drop(QWidget *window, const QStringList &paths, TDrag drag = {})
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    return Drop(window, data, drag);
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

        const QString address = fPC2PS->df_ps2ip->text();

        // Copied, never moved: after a move the file manager would delete the images.
        QCOMPARE(Drop(Window(window), QStringList{folder}), Qt::CopyAction);
        QTRY_COMPARE(p_->dialogs.Records().size(), 1);
        QCOMPARE(fPC2PS->df_ps2ip->text(), address);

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
        // The images as the system writes their paths, in the queue and for the tool.
        const QByteArray second = Native(QDir(folder).filePath("Game 2.ISO")).toLocal8Bit();
        QCOMPARE(saved.first().Source, '"' + second + '"');
        QVERIFY2(saved.first().ExecuteString.contains(' ' + saved.first().Source + ' '),
                 saved.first().ExecuteString.constData());
        if (window == QLatin1String("job queue window"))
            QCOMPARE(fJobQueue->lv_job->topLevelItemCount(), 2);
    }

    // Games that the console disk or the queue has already, among those dropped, are
    // left out and named in the summary, which asks once for them all.
    void theSameGamesAskOnce_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("yes");
        for (const char *window : {"PC window", "main window", "job queue window"}) {
            QTest::addRow("%s, No", window) << QString::fromLatin1(window) << false;
            QTest::addRow("%s, Yes", window) << QString::fromLatin1(window) << true;
        }
    }
    void theSameGamesAskOnce()
    {
        QFETCH(QString, window);
        QFETCH(bool, yes);
        QVERIFY(QDir(p_->folder.Folder()).mkpath("twice"));
        const QString gt = Image("twice/a gt.iso", "SLUS_201.11", "GT3");
        QVERIFY(JobKit::ToolOk(p_->folder, {"inject_dvd", "192.168.0.10", "Gran Turismo", gt}));
        Image("twice/b new.iso", "SLES_300.01", "NEW");
        const QString again = Image("twice/c new again.iso", "SLES_300.01", "NEW AGAIN");
        p_->dialogs.AnswerNext(yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);

        QCOMPARE(Drop(Window(window), QStringList{p_->folder.Path("twice")}), Qt::CopyAction);
        QTRY_COMPARE(p_->dialogs.Records().size(), 1);
        const Dialogs::Record &asked = p_->dialogs.Records().first();
        QCOMPARE(asked.kind, Dialogs::Kind::Question);
        QCOMPARE(asked.buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(asked.text,
                 QStringLiteral("Images added to the job queue: 1\r\rLeft out, as the console disk "
                                "or the job queue has them already:\r")
                     + Native(gt)
                     + QStringLiteral(": SLUS_201.11 is already on the console disk as \"Gran "
                                      "Turismo\".\r")
                     + Native(again)
                     + QStringLiteral(": SLES_300.01 is already in the job queue as \"NEW\".\r\r"
                                      "Add them anyway?"));
        // In the order dropped.
        QCOMPARE(Names(), yes ? (QStringList{"GT3", "NEW", "NEW AGAIN"}) : QStringList{"NEW"});
        QCOMPARE(p_->dialogs.Records().size(), 1);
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
            images << Image(QStringLiteral("full/%1.iso").arg(i),
                            QStringLiteral("SLUS_600.0%1").arg(i), QStringLiteral("FULL_%1").arg(i));

        QCOMPARE(Drop(Window(window), QStringList{p_->folder.Path("full")}), Qt::CopyAction);
        QTRY_COMPARE(p_->dialogs.Records().size(), 1);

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
        const TUnreadable unreadable(gone);
        QVERIFY(unreadable.Made());
        const QString empty = p_->folder.Path("empty");
        QVERIFY(QDir().mkpath(empty));

        QCOMPARE(Drop(Window(window), QStringList{text, gone, empty}), Qt::CopyAction);
        QTRY_COMPARE(p_->dialogs.Records().size(), 1);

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

    // What file managers and desktops put into a drag of files: Qt's own list, and the
    // raw list with its line ends, comments, escapes and host name.
    void desktopDataIsRead_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("list");  // %1: the folder, as a URL path
        const struct {
            const char *name;
            const char *format;
            const char *list;
        } kinds[] = {
            {"uri list with CRLF", "text/uri-list",
             "file://%1/Game%202.iso\r\nfile://%1/G%C3%A4me%2010.iso\r\n"},
            {"comment and LF only", "text/uri-list",
             "# dragged from a file manager\nfile://%1/Game%202.iso\nfile://%1/G%C3%A4me%2010.iso"},
            {"localhost as host", "text/uri-list",
             "file://localhost%1/Game%202.iso\r\nfile://LOCALHOST%1/G%C3%A4me%2010.iso\r\n"},
            {"KDE list", "application/x-kde4-urilist",
             "file://%1/Game%202.iso\r\nfile://%1/G%C3%A4me%2010.iso\r\n"},
        };
        for (const char *window : {"PC window", "main window", "job queue window"})
            for (const auto &kind : kinds)
                QTest::addRow("%s, %s", window, kind.name)
                    << window << QByteArray(kind.format) << QByteArray(kind.list);
    }
    void desktopDataIsRead()
    {
        QFETCH(QString, window);
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, list);
        QVERIFY(QDir(p_->folder.Folder()).mkpath("mixed"));
        Image("mixed/Game 2.iso", "SLES_500.02", "GAME_TWO");
        Image(QStringLiteral("mixed/G\u00e4me 10.iso"), "SLES_500.10", "GAME_TEN");
        // The folder as a URL's path: "/C:/Users/..." on Windows, where the desktop sends
        // "file:///C:/Users/...".
        const QByteArray folder =
            QUrl::fromLocalFile(p_->folder.Path("mixed")).path(QUrl::FullyEncoded).toLatin1();
        QMimeData data;
        data.setData(QString::fromLatin1(format), list.replace("%1", folder));
        if (format != "text/uri-list")
            data.setData(QStringLiteral("text/uri-list"), list);

        QCOMPARE(Drop(Window(window), data), Qt::CopyAction);

        QTRY_COMPARE(p_->dialogs.Records().size(), 1);
        QCOMPARE(p_->dialogs.Records().first().text,
                 QStringLiteral("Images added to the job queue: 2"));
        QCOMPARE(Names(), (QStringList{"GAME_TWO", "GAME_TEN"}));
    }

    // The drop is taken as a copy, else as a link; a source that offers only a move is
    // refused, whatever it proposes, and nothing is queued.
    void neverTakenAsAMove_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("proposed");
        QTest::addColumn<int>("taken");
        const int copy = Qt::CopyAction;
        const int move = Qt::MoveAction;
        const int link = Qt::LinkAction;
        for (const char *window : {"PC window", "main window", "job queue window"}) {
            QTest::addRow("%s: move proposed, copy offered", window)
                << window << (copy | move | link) << move << copy;
            QTest::addRow("%s: move or link", window) << window << (move | link) << move << link;
            QTest::addRow("%s: link only", window) << window << link << link << link;
            QTest::addRow("%s: move only", window) << window << move << move
                                                   << int(Qt::IgnoreAction);
        }
    }
    void neverTakenAsAMove()
    {
        QFETCH(QString, window);
        QFETCH(int, offered);
        QFETCH(int, proposed);
        QFETCH(int, taken);
        const QString image = Image("one.iso", "SLUS_600.01", "ONE");

        const Qt::DropAction action = Drop(Window(window), QStringList{image},
                                           {Qt::DropActions(offered), Qt::DropAction(proposed)});

        QCOMPARE(int(action), taken);
        if (taken == Qt::IgnoreAction) {
            // Whatever was posted has had its turn.
            QCoreApplication::processEvents();
            QVERIFY(p_->dialogs.Records().isEmpty());
            QCOMPARE(fStatus->JobCount, 0);
        } else {
            QTRY_COMPARE(p_->dialogs.Records().size(), 1);
            QCOMPARE(Names(), QStringList{"ONE"});
        }
        QVERIFY(QFile::exists(image));
    }

    // A drag of no local file (a web address) is not taken; text dragged onto an edit
    // field still lands there.
    void otherDragsAreRefused()
    {
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.invalid/game.iso"))});
        QCOMPARE(Drop(fMain, web), Qt::IgnoreAction);

        QMimeData text;
        text.setText(QStringLiteral("10.0.0.7"));
        fPC2PS->df_ps2ip->clear();
        QVERIFY(Drop(fPC2PS, text, {Qt::CopyAction, Qt::CopyAction}) != Qt::IgnoreAction);
        QCOMPARE(fPC2PS->df_ps2ip->text(), QStringLiteral("10.0.0.7"));

        QCoreApplication::processEvents();
        QCOMPARE(fStatus->JobCount, 0);
        QVERIFY(p_->dialogs.Records().isEmpty());
    }
};

QTEST_MAIN(TestDropImages)
#include "test_dropimages.moc"
