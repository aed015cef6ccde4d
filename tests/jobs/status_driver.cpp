// Not a test: runs a real queue under a display so that the status window and the wait
// window can be looked at. Queues a throttled install from an image file and an install
// from a drive that holds no disc; the disc wait is aborted after a while so the program
// ends by itself.
//   Xvfb :98 -screen 0 1280x800x24 &
//   DISPLAY=:98 build-<name>/tests/jobs/status_driver &
//   import -window root /tmp/status.png
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <optional>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "tests/support/boxes.h"
#include "platform/dialogs.h"
#include "jobs/f_Status.h"
#include "jobs/f_jobqueue.h"
#include "jobs/f_wait.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "platform/trayicon.h"
#include "client/u_commands.h"
#include "settings/u_language.h"
#include "client/u_tesk.h"
#include "client/u_visibleoutput.h"

namespace {

bool Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(120000) && process.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAll().constData());
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Shutdown::Recorder shutdown;   // nothing here may power the machine off
    // Boxes are printed, not waited for; with --real-boxes they open as the user sees them.
    const bool realBoxes = argc > 1 && QByteArray(argv[1]) == "--real-boxes";
    std::optional<Dialogs::Recorder> dialogs;
    if (!realBoxes)
        dialogs.emplace();

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString bundle = QStringLiteral(GARVO_BUNDLE);
    QFile::copy(bundle + "/garvo-standin", folder + "garvo");
    QFile(folder + "garvo").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::copy(bundle + "/ENGLISH.TESK", folder + "ENGLISH.TESK");
    QDir(folder).mkpath("sim");
    qputenv("GARVO_SIM", (folder + "sim").toLocal8Bit());
    Paths::SetProgramFolderOverride(folder);

    const QString tool = folder + "garvo";
    const QString image = folder + "game.iso";
    if (!Run(tool, {"sim_console", "192.168.0.10"}) || !Run(tool, {"sim_drive", "cd0:"})
        || !Run(tool, {"sim_image", image, "SLUS_201.99", "RACING_DEMO", "--size-mb", "24"})
        || !Run(tool, {"sim_rate", "2500000"}))
        return 1;

    TLanguageHolder language;
    language.LanguageFile = folder + "ENGLISH.TESK";
    QWidget main;
    main.setWindowTitle("Morvane's Garvo GUI 2.1");
    main.resize(316, 146);
    TTrayIcon tray(&main);
    QMenu menu;
    for (const char *name :
         {"PO_Restore", "PO_Status", "PO_Stop", "PO_JobQueue", "PO_Config", "PO_Close"})
        menu.addAction(QLatin1String(name))->setObjectName(QLatin1String(name));
    tray.SetPopupMenu(&menu);
    TfStatus status;
    status.SetMainWindow(&main, &tray);
    TfWait wait(&status);
    status.SetWaitWindow(&wait);
    TfJobQueue queue(&status, &main);
    status.SetLanguage(&language);
    wait.SetLanguage(&language);
    queue.SetLanguage(&language);
    JobNotices = TVisibleOutput::Create(&tray, language.LanguageFile);
    main.show();

    auto queueInstall = [&](const QByteArray &source, const QByteArray &name,
                            const QByteArray &startup, const QString &jobName) {
        status.Jobs[status.JobCount + 1].JobName = jobName;
        auto tesk = TTesk::Create("192.168.0.10", true, &status, Msg::WM_TRANSFER, folder, &status);
        tesk->InjectDisc(0, source, name, startup, 0, true);
    };
    queueInstall(QuoteArgument(image.toLocal8Bit()), "Racing Demo", QByteArray(),
                 QStringLiteral("Transfer Racing Demo to PS2"));
    queueInstall("cd0:", "Puzzle Demo", "SLES_512.34",
                 QStringLiteral("Transfer Puzzle Demo to PS2"));

    // Leave the wait window up long enough to be looked at, then skip the job.
    QTimer abortLater;
    abortLater.setInterval(1000);
    int waitedSeconds = 0;
    QObject::connect(&abortLater, &QTimer::timeout, [&] {
        if (!wait.isVisible())
            return;
        if (++waitedSeconds == 1)
            std::printf("waiting for the disc\n");
        if (waitedSeconds >= 15)
            wait.pb_waitabort->click();
        std::fflush(stdout);
    });
    abortLater.start();

    // The job queue window first, as the user sees it before pressing "Start Queue".
    QTimer::singleShot(200, [&] {
        queue.BuildJobWindow();
        queue.show();
        std::printf("job queue shown\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(4000, [&] {
        std::printf("starting the queue\n");
        std::fflush(stdout);
        queue.pb_jobgoClick();
    });
    // The run ends inside the posted start; quit once the status window is idle again.
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        // A stopped queue keeps its jobs: the end is the idle window, not an empty list.
        if (!status.Running() && !status.isVisible() && !wait.isVisible()) {
            for (QString text : dialogs ? TestEnv::BoxTexts(*dialogs) : QStringList())
                std::printf("box: %s\n", qPrintable(text.replace(QLatin1Char('\r'), QLatin1Char(' '))));
            std::printf("run ended\n");
            app.quit();
        }
    });
    QTimer::singleShot(5000, [&] { done.start(200); });

    const int result = app.exec();
    JobNotices->CloseLanguage();
    JobNotices = nullptr;
    return result;
}
