// Not a test: the pictures of the README. Starts the program's windows on a fresh demo
// world (as --demo does), drives them as a user would, and saves each window with its
// frame as the window manager draws it. Run by scripts/screenshots under Xvfb and openbox:
//   [GARVO_SCREENS_LANG=FRANCAIS] screens_driver OUTDIR
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QItemSelectionModel>
#include <QTreeView>

#include <cstdio>
#include <functional>

#include "tests/support/boxes.h"
#include "platform/dialogs.h"
#include "shell/f_Main.h"
#include "pcwork/f_PC2PS.h"
#include "ps2work/f_PS2PC.h"
#include "jobs/f_Status.h"
#include "settings/f_config.h"
#include "jobs/f_Log.h"
#include "jobs/f_jobqueue.h"
#include "client/u_toollog.h"
#include "client/u_toolrun.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "settings/u_settings.h"
#include "shell/u_demo.h"
#include "shell/u_windows.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"

namespace {

QString outDir;

// The window's frame as it stands on the screen.
void Shoot(QWidget *window, const char *name)
{
    QApplication::processEvents();
    const QRect frame = window->frameGeometry();
    const QPixmap shot = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                      frame.height());
    const QString path = outDir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!shot.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
}

// Steps one after another, each given time for the windows to settle.
void Then(int ms, std::function<void()> step)
{
    QTimer::singleShot(ms, qApp, std::move(step));
}

void FillIso(const QString &image)
{
    fPC2PS->pb_iso->click();
    fPC2PS->df_isofile->SetText(qEnvironmentVariable("GARVO_SIM") + QStringLiteral("/demo/") + image);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: screens_driver OUTDIR\n", stderr);
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    Paths::SetProgramFolderOverride(QStringLiteral(GARVO_BUNDLE "/"));
    SetUpApplication();
    Shutdown::Recorder shutdown;  // nothing here may power the machine off
    Dialogs::Recorder dialogs;    // a box would wait for a click that never comes
    TDemoWorld world;
    QString error;
    if (!world.Make(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // GARVO_SCREENS_LANG=FRANCAIS: the pictures in that language, as if it were saved.
    const QString language = qEnvironmentVariable("GARVO_SCREENS_LANG");
    if (!language.isEmpty())
        Settings::Open().WriteString(QString::fromLatin1(Settings::Section),
                                     QStringLiteral("LANG"), language);
    CreateWindows();
    fMain->show();

    Then(1500, [] { Shoot(fMain, "main-window"); });
    Then(2000, [] {
        fPC2PS->show();
        fPC2PS->cmd_opticaldevice->setCurrentIndex(0);
        emit fPC2PS->cmd_opticaldevice->activated(0);
    });
    Then(4000, [] { Shoot(fPC2PS, "pc-window"); });
    Then(4500, [] {
        // Two installs for the queue, which later runs for the status window.
        FillIso(QStringLiteral("Castle Demo.cue"));
        fPC2PS->pb_isoaddjob->click();
        FillIso(QStringLiteral("Karts Demo.nrg"));
        fPC2PS->pb_isoaddjob->click();
        fPC2PS->close();
        fJobQueue->BuildJobWindow();
        fJobQueue->show();
    });
    Then(6000, [] {
        Shoot(fJobQueue, "job-queue");
        fJobQueue->close();
        fPS2PC->show();
        fPS2PC->pb_readtoc->click();
        if (fPS2PC->lv_toc->model()->rowCount() > 0)
            fPS2PC->lv_toc->selectionModel()->select(
                fPS2PC->lv_toc->model()->index(0, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    });
    Then(8000, [] {
        Shoot(fPS2PC, "ps2-window");
        fPS2PC->close();
        fConfig->show();
    });
    Then(9500, [] {
        Shoot(fConfig, "preferences");
        fConfig->close();
        // The queue runs inside this click; the status window is shot once it shows, a
        // moment into the first install.
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [poll] {
            if (!fStatus->isVisible())
                return;
            poll->stop();
            QTimer::singleShot(1200, qApp, [] { Shoot(fStatus, "status-window"); });
        });
        poll->start(100);
        fJobQueue->BuildJobWindow();
        fJobQueue->show();
        fJobQueue->pb_jobgo->click();
    });
    // Once the queue has run: its log, then the main window in German, whose captions
    // are the longest.
    auto *ended = new QTimer(qApp);
    QObject::connect(ended, &QTimer::timeout, [ended] {
        if (ToolRun::InProgress() || !fStatus->isHidden())
            return;
        ended->stop();
        TToolLog::Session().RequestShow(0);
        QTimer::singleShot(800, qApp, [] {
            Shoot(fLog, "log-window");
            fLog->close();
            fMain->LanguageFile = Paths::LanguageFolder() + QStringLiteral("DEUTSCH.TESK");
            emit fConfig->LanguageSaved();
            QTimer::singleShot(800, qApp, [] { Shoot(fMain, "main-window-de"); });
        });
    });
    Then(11000, [ended] { ended->start(100); });
    Then(30000, [&dialogs] {
        for (const QString &text : TestEnv::BoxTexts(dialogs))
            std::fprintf(stderr, "box: %s\n", qPrintable(text));
        QCoreApplication::exit(0);
    });
    const int result = QApplication::exec();
    DestroyWindows();
    return result;
}
