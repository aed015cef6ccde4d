#pragma once
// The main window: six buttons that open the other windows, the tray icon with its
// menu, and the current language file, loader release and notice object that the other
// windows read.
#include <QWidget>

#include "platform/widgets/flatbutton.h"
#include "settings/u_language.h"

class QAction;
class QCloseEvent;
class QEvent;
class QLabel;
class QMenu;
class TFormFill;
class TTrayIcon;
class TVisibleOutput;

// Shown on the task bar; the main window's own caption names the release after it.
inline constexpr const char *ApplicationTitle = "Morvane's Garvo GUI 2.0";

class TfMain : public QWidget, public TLanguageHolder {
    Q_OBJECT
public:
    explicit TfMain(QWidget *parent = nullptr);
    ~TfMain() override;

    TFormFill *const Gradient;
    TFlatButton *const pb_pc2ps;
    TFlatButton *const pb_ps2pc;
    TFlatButton *const pb_job;
    TFlatButton *const pb_config;
    TFlatButton *const pb_about;
    TFlatButton *const pb_close;

    TTrayIcon *const o_TrayIcon;
    QMenu *const TrayPopupMenu;
    QAction *const PO_Restore;
    QAction *const PO_Status;
    // Shown only while a run lasts.
    QAction *const PO_Stop;
    QAction *const PO_Log;
    QAction *const SeparatorBeforeQueue;
    QAction *const PO_JobQueue;
    QAction *const PO_Config;
    QAction *const SeparatorBeforeClose;
    QAction *const PO_Close;
    // The last run's result, at the foot of the window, where neither a tray nor the
    // desktop's notices could show it.
    QLabel *const l_lastresult;

    // Created by AfterCreate, released by FormClose. LanguageFile and Release come
    // with TLanguageHolder.
    TVisibleOutput *Notices = nullptr;

    void FormCreate();
    void AfterCreate();
    void ChangeLang();
    void FormClose();

    void o_TrayIconDblClick();
    void PO_StatusClick();
    void PO_StopClick();
    // A desktop log-out asks first: false when the user wants to stay (the log-out is
    // then cancelled). During a run that the user agrees to stop, the program ends once
    // the run has.
    bool CommitData(bool interactive);
    // "Show Log" in the tray menu and Ctrl+L: the log window at the newest run.
    void PO_LogClick();
    void pb_pc2psClick();
    void pb_ps2pcClick();
    void pb_jobClick();
    void pb_configClick();
    void pb_aboutClick();
    void pb_closeClick();
    // A run has ended: its result stays in the window when no notice could show it.
    void KeepRunResult(const QString &result);

signals:
    // The main window has closed: the program ends. main() quits on it; tests watch it.
    void Closed();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildButtons();
    void BuildTray();
};
