// The PS2 window inside the program: opened modally from the main window with the
// settings of the program folder, its notices at the main window's tray icon, and a
// copy started there run by the program's own status window.
#include <QFile>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QTreeView>

#include "tests/support/jobkit.h"
#include "ps2work/f_PS2PC.h"
#include "jobs/f_Status.h"
#include "tests/support/shellkit.h"
#include "platform/widgets/fileedit.h"

class TestPs2Program : public QObject {
    Q_OBJECT

private slots:
    void copyStartedFromTheMainWindow();
};

void TestPs2Program::copyStartedFromTheMainWindow()
{
    qputenv("GARVO_REAL_DRIVES", "0");
    ShellKit::TProgram program(true);
    const TestEnv::ProgramFolder &folder = program.folder;
    QVERIFY(JobKit::ToolOk(folder, {"sim_console", "192.168.0.12"}));
    const QString image = JobKit::MakeImage(folder, QStringLiteral("game.iso"),
                                            QStringLiteral("SLES_501.23"), QStringLiteral("GAME"));
    QVERIFY(!image.isEmpty());
    QVERIFY(JobKit::ToolOk(folder, {"inject_cd", "192.168.0.12", "GAME", image}));
    const QString target = folder.Path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(target));
    program.WriteSettings("[COMMON]\nIP=192.168.0.12\nISOPATH=" + target.toLocal8Bit() + "\n");
    program.StartAndGreet();
    QCOMPARE(fPS2PC->df_ps2ip->text(), QStringLiteral("192.168.0.12"));
    QCOMPARE(fPS2PC->df_iso->Text(), target);

    QString readingTitle;
    ShellKit::WhileModal([] { fMain->pb_ps2pc->click(); },
                         [&](QWidget *modal) {
                             QCOMPARE(modal, static_cast<QWidget *>(fPS2PC));
                             fPS2PC->pb_readtoc->click();
                             // Kept at once, since a later notice could replace the last balloon
                             // before the comparison below.
                             readingTitle = fMain->o_TrayIcon->LastBalloon().title;
                             QCOMPARE(fPS2PC->lv_toc->model()->rowCount(), 1);
                             // The copy is started for the selected row, so the selection has to
                             // come before the click.
                             fPS2PC->lv_toc->selectionModel()->select(
                                 fPS2PC->lv_toc->model()->index(0, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
                             fPS2PC->pb_isogo->click();
                         });
    QVERIFY(!fPS2PC->isVisible());
    QCOMPARE(readingTitle, QStringLiteral("Garvo is working"));

    JobKit::DeliverPosted();
    // value(0) gives a default record for an empty list, so building the message never indexes out
    // of range.
    QVERIFY2(program.dialogs.Records().isEmpty(),
             qPrintable(program.dialogs.Records().value(0).text));
    // Named after the image on the console, GAME, not after the source file game.iso.
    QFile copy(target + QStringLiteral("/GAME.iso"));
    QFile original(image);
    // Both must open: two unopened files would each read as empty and compare equal.
    QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), original.readAll());
    QCOMPARE(fStatus->JobCount, 0);
    QVERIFY(fMain->isVisible());
}

QTEST_MAIN(TestPs2Program)
#include "test_ps2program.moc"
