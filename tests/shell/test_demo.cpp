// The demo world as a user meets it: --demo's file dialogs open in its image folder, and
// a world left behind by a killed program goes at the next --demo, and nothing else does.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "platform/dialogs.h"
#include "pcwork/f_PC2PS.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "tests/support/testenv.h"
#include "shell/u_demo.h"
#include "shell/u_windows.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"

class TestDemo : public QObject {
    Q_OBJECT

private slots:
    void fileDialogsStartInTheImageFolder();
    void killedProgramsWorldGoesAtTheNextStart();
};

namespace {

const char LockName[] = "garvo_gui-demo.lock";

// garvo_gui --demo started as a user starts it, its temporary folder in temp.
class TDemoProgram {
public:
    explicit TDemoProgram(const QString &temp)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("GARVO_REPORT_SHOWN"), QStringLiteral("1"));
        env.insert(QStringLiteral("TMPDIR"), temp);
        env.remove(QStringLiteral("GARVO_SIM"));
        process.setProcessEnvironment(env);
        process.start(TestEnv::BundleDir() + QStringLiteral("/garvo_gui"), {QStringLiteral("--demo")});
    }
    ~TDemoProgram()
    {
        process.kill();
        process.waitForFinished(20000);
    }
    TDemoProgram(const TDemoProgram &) = delete;
    TDemoProgram &operator=(const TDemoProgram &) = delete;

    // Waits for the main window and tells the world's folder.
    void WaitShown(QString *folder)
    {
        QTRY_VERIFY2_WITH_TIMEOUT((out_ += process.readAllStandardOutput(), out_.contains("main window shown")),
                                  out_.constData(), 60000);
        *folder = QRegularExpression(QStringLiteral("images in (\\S+)/sim/demo")).match(QString::fromUtf8(out_)).captured(1);
    }

    QProcess process;

private:
    QByteArray out_;
};

// A folder holding the given files.
bool MakeFolder(const QString &path, const QStringList &files, const QString &lockFrom = {})
{
    if (!QDir().mkpath(path))
        return false;
    for (const QString &file : files)
        if (!TestEnv::WriteAll(path + QLatin1Char('/') + file, "kept\n"))
            return false;
    return lockFrom.isEmpty() || QFile::copy(lockFrom, path + QLatin1Char('/') + QLatin1String(LockName));
}

} // namespace

void TestDemo::fileDialogsStartInTheImageFolder()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    Paths::SetProgramFolderOverride(TestEnv::BundleDir() + QLatin1Char('/'));
    Dialogs::Recorder boxes;
    Shutdown::Recorder shutdown;
    QList<BrowseDialog::Request> asked;
    BrowseDialog::SetHook([&asked](QWidget *, const BrowseDialog::Request &request) {
        asked.append(request);
        return QString();
    });
    {
        TDemoWorld world;
        QString error;
        QVERIFY2(world.Make(&error), qPrintable(error));
        QVERIFY(QFileInfo(world.ImageFolder() + QStringLiteral("/Castle Demo.cue")).isFile());
        CreateWindows();
        fPC2PS->show();
        QVERIFY(QTest::qWaitForWindowExposed(fPC2PS));
        QTest::mouseClick(fPC2PS->pb_iso, Qt::LeftButton);
        QTRY_VERIFY(fPC2PS->df_isofile->isVisible());
        QTest::mouseClick(fPC2PS->df_isofile->BrowseButton(), Qt::LeftButton);
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(QDir(asked[0].startIn), QDir(world.ImageFolder()));
        // A field that names a file of its own keeps its own folder.
        fPC2PS->df_isofile->SetText(temp.path() + QStringLiteral("/elsewhere.iso"));
        QTest::mouseClick(fPC2PS->df_isofile->BrowseButton(), Qt::LeftButton);
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(QDir(asked[1].startIn), QDir(temp.path()));
        DestroyWindows();
    }
    BrowseDialog::SetHook({});
    // Without a demo the dialogs choose for themselves again.
    QCOMPARE(BrowseDialog::DefaultFolder(), QString());
    qunsetenv("TMPDIR");
}

void TestDemo::killedProgramsWorldGoesAtTheNextStart()
{
    QTemporaryDir temp, outside;
    QVERIFY(temp.isValid() && outside.isValid());
    QString killed;
    {
        TDemoProgram first(temp.path());
        first.WaitShown(&killed);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(killed.startsWith(temp.path()), qPrintable(killed));
        first.process.kill(); // no chance to clean up
        QVERIFY(first.process.waitForFinished(20000));
    }
    QVERIFY2(QFileInfo(killed + QStringLiteral("/sim/demo")).isDir(), "the killed program took its world along");
    const QString staleLock = killed + QLatin1Char('/') + QLatin1String(LockName);
    QVERIFY(QFileInfo(staleLock).isFile());

    // Look-alikes that must stay: a folder of that name without our lock, a name of
    // another form with a copy of the stale lock, a link to a folder outside with one,
    // and a plain file of our name.
    const QString noLock = temp.filePath(QStringLiteral("garvo_gui-demo-NoLock"));
    const QString otherName = temp.filePath(QStringLiteral("garvo_gui-demo-ABCDEFG"));
    const QString linked = temp.filePath(QStringLiteral("garvo_gui-demo-Linked"));
    const QString plainFile = temp.filePath(QStringLiteral("garvo_gui-demo-AFile1"));
    QVERIFY(MakeFolder(noLock, {QStringLiteral("data.iso")}));
    QVERIFY(MakeFolder(otherName, {QStringLiteral("data.iso")}, staleLock));
    QVERIFY(MakeFolder(outside.filePath(QStringLiteral("target")), {QStringLiteral("data.iso")}, staleLock));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("target")), linked));
    QVERIFY(TestEnv::WriteAll(plainFile, "kept\n"));

    // A world whose program still runs stays too.
    TDemoProgram running(temp.path());
    QString live;
    running.WaitShown(&live);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!QFileInfo::exists(killed), "the killed program's world is still there");
    TDemoProgram next(temp.path());
    QString third;
    next.WaitShown(&third);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(third != live && QFileInfo(third).isDir());
    QVERIFY2(QFileInfo(live + QStringLiteral("/sim/demo")).isDir(), "a running program's world was removed");
    for (const QString &kept : {noLock + QStringLiteral("/data.iso"), otherName + QStringLiteral("/data.iso"),
                                outside.filePath(QStringLiteral("target/data.iso")), plainFile})
        QVERIFY2(QFileInfo(kept).isFile(), qPrintable(kept));
    QVERIFY(QFileInfo(linked).isSymLink());
}

QTEST_MAIN(TestDemo)
#include "test_demo.moc"
