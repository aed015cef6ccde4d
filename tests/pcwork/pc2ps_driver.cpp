// Not a test: shows the PC window of the real program on a demo world so that it can be
// looked at. The program folder is the build's bundle; GARVO_SIM names a world made by
// the stand-in's sim_demo. The argument picks the page and what is filled in:
//   dvd | iso | cdiso | local
//   GARVO_SIM=/tmp/demo build-<name>/bundle/garvo-standin sim_demo
//   Xvfb :96 -screen 0 1024x768x24 &
//   DISPLAY=:96 GARVO_SIM=/tmp/demo build-<name>/tests/pcwork/pc2ps_driver dvd &
//   import -window root /tmp/pc.png
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "shell/f_Main.h"
#include "pcwork/f_PC2PS.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "shell/u_windows.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Shutdown::Recorder shutdown;  // nothing here may power the machine off
    Paths::SetProgramFolderOverride(QStringLiteral(GARVO_BUNDLE "/"));
    const QString page = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("dvd");
    CreateWindows();
    fMain->show();
    fPC2PS->show();
    if (page == QLatin1String("local")) {
        fPC2PS->pb_switch_local->click();
    } else if (page == QLatin1String("iso")) {
        fPC2PS->pb_iso->click();
        const QString demo = qEnvironmentVariable("GARVO_SIM") + QStringLiteral("/demo/");
        fPC2PS->df_isofile->SetText(demo + QStringLiteral("Island Demo.iso"));
    } else if (page == QLatin1String("cdiso")) {
        fPC2PS->pb_cdiso->click();
        fPC2PS->cmb_local_device_iso->setCurrentIndex(0);
        fPC2PS->df_savetoiso->SetText(QStringLiteral("/tmp/copy of disc.iso"));
    } else {
        fPC2PS->cmd_opticaldevice->setCurrentIndex(0);
        emit fPC2PS->cmd_opticaldevice->activated(0);
    }
    QTimer::singleShot(20000, &app, &QApplication::quit);
    const int result = app.exec();
    DestroyWindows();
    return result;
}
