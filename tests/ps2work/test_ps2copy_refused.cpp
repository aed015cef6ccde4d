// What a copy off the console disk says when its destination refuses it: a folder whose
// name holds a line break, a disk that fills while the image is written.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>

#include "tests/support/ps2kit.h"
#include "tests/support/writefailure.h"

using Ps2Kit::ConsoleIp;
using Ps2Kit::TWorld;

class TestPs2CopyRefused : public QObject {
    Q_OBJECT

private slots:
    void controlCharacterInTheFolderIsRefused();
    void diskFillingDuringTheCopyIsNamed();
};

namespace {

// The folder the image files go to, in the program folder.
QString TargetFolder(const TWorld &world)
{
    const QString folder = world.folder.Path(QStringLiteral("images"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace

// A line break pasted into the folder never reaches a copy, at once or queued: the box
// names the field and why.
void TestPs2CopyRefused::controlCharacterInTheFolderIsRefused()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    QVERIFY(world.Inject(ConsoleIp, "GAME", "SLES_501.23"));
    TfPS2PC &window = world.Open();
    window.pb_readtoc->click();
    world.Select({"GAME"});
    const QString pasted = TargetFolder(world) + QStringLiteral("\nmore");
    QGuiApplication::clipboard()->setText(pasted);
    QLineEdit *edit = window.df_iso->Edit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.df_iso->Text(), pasted);
    const QString told = QStringLiteral(
        "The field \"Select target Folder\" holds a line break or another control character, "
        "which cannot be handed to the console tool. Please remove it (a file or folder whose "
        "name holds one must be renamed).");
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(window.pb_isogo),
                                    static_cast<QAbstractButton *>(window.pb_isoaddjob)}) {
        world.dialogs.Clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(world.TakeBoxes(), QStringList{told});
        QCOMPARE(window.focusWidget(), edit);
    }
    QCOMPARE(world.windows.status.JobCount, 0);
    QVERIFY(world.windows.status.ImmediateJob.isEmpty());
    QVERIFY(window.isVisible());
}

// The disk fills while the copy writes the image: the tool ends with a status that has no
// meaning of its own, and the box adds what the tool said, not only "Unknown Error".
void TestPs2CopyRefused::diskFillingDuringTheCopyIsNamed()
{
    TWorld world;
    QVERIFY(world.Tool({"sim_console", "192.168.0.10"}));
    const QString image = JobKit::MakeImage(world.folder, QStringLiteral("big.iso"),
                                            QStringLiteral("SLES_501.24"), QStringLiteral("BIG"),
                                            {QStringLiteral("--size-mb"), QStringLiteral("2")});
    QVERIFY(!image.isEmpty());
    QVERIFY(world.Tool({"inject_cd", "192.168.0.10", "GAME", image}));
    TfPS2PC &window = world.Open();
    const QString folder = TargetFolder(world);
    window.df_iso->SetText(folder);
    window.pb_readtoc->click();
    world.Select({"GAME"});
    const QString told = QStringLiteral("Garvo Client reports an error:\r\rUnknown Error\r"
                                        "garvo: write error: No space left on device");
    if (!TestEnv::ForkedChildRunsThreads)
        QSKIP("the copy runs the tool on a thread in a forked child, which ThreadSanitizer cannot follow");
    const auto problem = TestEnv::InFullFolder(folder, 64 * 1024, [] { return true; }, [&] {
        world.dialogs.Clear();
        QTest::mouseClick(window.pb_isogo, Qt::LeftButton);
        JobKit::DeliverPosted();
        const QStringList boxes = world.TakeBoxes();
        if (boxes != QStringList{told})
            return "told: " + boxes.join(QLatin1String(" | ")).toUtf8();
        if (QFile::exists(folder + QStringLiteral("/GAME.iso")))
            return QByteArray("a part of the image was left");
        return QByteArray();
    });
    if (!problem && ::geteuid() != 0)
        QSKIP("no file system of its own can be mounted here");
    QVERIFY2(problem, "no full file system could be made");
    QVERIFY2(problem->isEmpty(), problem->constData());
}

QTEST_MAIN(TestPs2CopyRefused)
#include "test_ps2copy_refused.moc"
