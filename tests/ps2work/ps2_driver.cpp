// Not a test: opens the PS2 window of the real program over a demo world under a
// display, so that it can be looked at. It reads the list, then shows the page named
// on the command line with a row chosen, and ends by itself after a while.
//   GARVO_SIM=/tmp/demo-sim build-<name>/bundle/garvo-standin sim_demo
//   Xvfb :95 -screen 0 1024x768x24 &
//   DISPLAY=:95 GARVO_SIM=/tmp/demo-sim build-<name>/tests/ps2work/ps2_driver iso|delete|ps2|local &
//   import -window root /tmp/ps2.png
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QItemSelectionModel>
#include <QTreeView>
#include <cstdio>

#include "tests/support/boxes.h"
#include "platform/dialogs.h"
#include "shell/f_Main.h"
#include "ps2work/f_PS2PC.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "shell/u_windows.h"
#include "platform/widgets/flatbutton.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString page = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("iso");
    Paths::SetProgramFolderOverride(QStringLiteral(GARVO_BUNDLE "/"));
    // Boxes are printed instead of shown; the PC is never powered off.
    Dialogs::Recorder dialogs;
    Shutdown::Recorder shutdown;

    CreateWindows();
    fMain->show();
    fPS2PC->show();
    QTimer::singleShot(500, fPS2PC, [&] {
        if (page == QLatin1String("local"))
            fPS2PC->pb_switch_local->click();
        fPS2PC->pb_readtoc->click();
        if (page == QLatin1String("delete"))
            fPS2PC->pb_switch_delete->click();
        if (page == QLatin1String("ps2"))
            fPS2PC->pb_switch_ps2->click();
        const auto select = [](int row) {
            QAbstractItemModel *list = fPS2PC->lv_toc->model();
            if (row < list->rowCount())
                fPS2PC->lv_toc->selectionModel()->select(
                    list->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        select(0);
        if (page == QLatin1String("delete"))
            select(2);
        for (const QString &text : TestEnv::BoxTexts(dialogs))
            std::printf("box: %s\n", qPrintable(text));
        std::fflush(stdout);
    });
    QTimer::singleShot(15000, &app, &QApplication::quit);
    const int status = app.exec();
    DestroyWindows();
    return status;
}
