#pragma once
// The "Work on PS2" window: the images on the console disk, copies out, delete, format
// and power off, and the printed list.
#include <QByteArray>
#include <QDialog>
#include <QString>

#include "u_report.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QEvent;
class QItemSelection;
class QLabel;
class QLineEdit;
class QShowEvent;
class QStackedWidget;
class QToolButton;
class QTreeView;
class TFlatButton;
class TFolderEdit;
class TJobHost;
class TTocModel;
class TTocReader;
class TTrayIcon;
class TVisibleOutput;

class TLanguageHolder;
class TfPS2PC : public QDialog {
    Q_OBJECT
public:
    explicit TfPS2PC(QWidget *parent = nullptr);
    ~TfPS2PC() override;

    // Wired by the table of windows: the status window that runs and queues the copies,
    // and the main window's tray icon that the window's notices go through.
    void SetStatusWindow(TJobHost *status);
    void SetTrayIcon(TTrayIcon *tray);

    // Declared parents first: each control is created inside the one above it.
    QWidget *const p_ip;
    QLabel *const l_ps2ip;
    QLineEdit *const df_ps2ip;
    QLabel *const l_ps2local;
    QComboBox *const cmb_ps2device;
    QToolButton *const pb_hdd_info;
    QToolButton *const pb_readtoc;

    QWidget *const p_buttons;
    TFlatButton *const pb_switch_iso;
    TFlatButton *const pb_switch_delete;
    TFlatButton *const pb_switch_ps2;
    QToolButton *const pb_shutdown;
    QToolButton *const pb_printlist;
    QToolButton *const pb_switch_local;
    QToolButton *const pb_switch_lan;

    // Above the list: narrows it to the images whose name or startup ID holds the text.
    QWidget *const p_filter;
    QLabel *const l_tocfilter;
    QLineEdit *const df_tocfilter;

    QTreeView *const lv_toc;
    // The images lv_toc shows.
    TTocModel *const TocModel;

    QStackedWidget *const Pages;
    QWidget *const TAB_ISO;
    QWidget *const TAB_DELETE;
    QWidget *const TAB_PS2;

    QLabel *const l_sel_folder;
    TFolderEdit *const df_iso;
    QCheckBox *const cb_shutdown_iso;
    QCheckBox *const cb_shutdown_pc_iso;
    QToolButton *const pb_isoaddjob;
    QToolButton *const pb_isogo;

    QLabel *const l_del_image;
    QLabel *const L_DelImage;
    QToolButton *const pb_delete;
    QToolButton *const pb_format;

    QLabel *const l_tps2ip;
    QLineEdit *const df_ps2tip;
    QLabel *const l_tps2local;
    QComboBox *const cmb_ps2target;
    QToolButton *const pb_switch_tlocal;
    QToolButton *const pb_switch_tlan;
    QCheckBox *const cb_shutdown_ps2;
    QCheckBox *const cb_shutdown_pc_ps2;
    QToolButton *const pb_ps2ps2job;
    QToolButton *const pb_ps2ps2go;

    // The status line at the window's foot: what the window has to say on the left, the
    // disk's space as the last reading found it on the right.
    QWidget *const p_foot;
    QLabel *const l_status;
    QLabel *const l_hddspace;

    // The console disk as the last successful reading found it, in GB.
    double HddTotal = 0;
    double HddUsed = 0;
    double HddFree = 0;

    void FormCreate();
    void FormShow();
    void FormClose();
    void ChangeLang();

    void Switch_Tab();
    void pb_switch_lanClick();
    void pb_switch_localClick();
    void pb_switch_tlanClick();
    void pb_switch_tlocalClick();
    void cmb_ps2deviceClick();
    void pb_readtocClick();
    // image: the image whose row was selected or left; -1 for none.
    void lv_tocSelectItem(int image, bool selected);

    void pb_isogoClick();
    void pb_isoaddjobClick();
    void pb_ps2ps2goClick();
    void pb_ps2ps2jobClick();

    void pb_deleteClick();
    void pb_formatClick();
    void pb_shutdownClick();

    void pb_printlistClick();
    void pb_hdd_infoClick();

    void WMProgress();
    void WMTransfer();

    // Name, startup ID, type and size of row index of lv_toc, as it is shown.
    TReportRow GetTocRow(int index) const;

    // The console disk is reached over the LAN.
    bool LanMode() const { return lan_mode; }
    // A handler of this window is at work; a click does not start a second one inside it.
    bool Busy() const { return busy_; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void BuildFrame();
    void BuildSourcePanel();
    void BuildModeStrip();
    void BuildList();
    // Each column of the image list at its designed width or its caption's.
    void FitColumns();
    void BuildFoot();
    // The client size the window is designed for.
    static QSize DesignSize();
    void BuildIsoPage();
    void BuildDeletePage();
    void BuildPs2Page();
    void ConnectHandlers();
    void ConnectFilter();
    // Connects a click of the user to a handler that runs unless one of this window's
    // handlers is at work already (the click would start a second run inside the first).
    void OnClick(QAbstractButton *button, void (TfPS2PC::*handler)());
    void Guarded(void (TfPS2PC::*handler)());

    // Fails with an error box, leaving target as it was.
    bool SourceTarget(QByteArray &target);
    bool SecondTarget(QByteArray &target);
    bool LocalTarget(const QComboBox *devices, QByteArray &target);
    // Lists the local disks into devices (console disks only, if asked) under a notice.
    void ListLocalDisks(QComboBox *devices, bool consoleDisksOnly);
    // The image of the first selected row in the list's order, or -1.
    int FirstSelected() const;
    // The selected images in the list's order.
    QList<int> SelectedImages() const;
    QString ImageName(int image) const;
    QByteArray RawImageName(int image) const;
    // Reads the list at once when the window opens on the disk that answered last.
    void ReadAgainOnShow();
    // Remembers the disk whose list was read, so that it is read again on opening.
    void RememberListed(const QByteArray &target) const;
    // The filter has hidden rows that may have been selected.
    void SelectionFiltered();
    void ListSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    // JobCount of the status window.
    int PendingJobs() const;
    // An add while the pending list is full: the user is told, nothing is formed.
    bool RefuseFullQueue();
    void HandCopy(const QByteArray &target, int image, int textNumber,
                  bool powerOffConsole, bool shutdownPc, const QByteArray &destination);
    void AddThrough(void (TfPS2PC::*start)());
    // Forgets the image list and the disk's totals: they belong to a disk that is no
    // longer the one chosen, or that could not be read.
    void ClearImageList();
    // A list put in anew has no selection, which the view does not report: the Delete
    // page's label and button say so, whichever page is on show.
    void DeletePageUnselected();
    // "N GB total, N GB free" of the last reading.
    QString SpaceText() const;
    // The foot's line: how many images (of how many, while filtered), used and free.
    QString CountsText() const;
    // Without a tray the "Job Status" notice may be seen nowhere: the window's own
    // status line says that the job was added.
    void ConfirmAdd(int pendingBefore);
    // The two Start buttons are on exactly while no job is pending.
    void UpdateStartButtons();

    // Message texts and notices through output; empty and none while it does not exist.

    QString Text(int number) const;
    QString TextOr(const char *key, const QString &english) const;
    // Asks before the named images are deleted; true to go on.
    bool ConfirmDelete(const QStringList &names);
    void Notice(const QString &text);
    void ClearNotice();

    bool lan_mode = true;
    int job_mode = 0;
    TVisibleOutput *output = nullptr;

    TJobHost *status_ = nullptr;
    TTrayIcon *tray_ = nullptr;
    QButtonGroup *const modeGroup_;
    QButtonGroup *const sourceGroup_;
    QButtonGroup *const targetGroup_;
    bool busy_ = false;
    // The read started by the window itself says nothing of an empty disk in a box.
    bool quietRead_ = false;
    // The listing being read while its output arrives; null between readings.
    TTocReader *reading_ = nullptr;
    // The address field's text without blanks, as it stood at its last change.
    QString shownAddress_;
    // A tool run that lets messages through is under way: the window does not close.
    bool running_ = false;

    void SetRunning(bool running);

    // Marks such a run from construction to destruction. The window's controls take no
    // input meanwhile: a toggle pressed during the run would show a state its handler
    // never set.
    class RunningTool {
    public:
        explicit RunningTool(TfPS2PC &window) : window_(window) { window_.SetRunning(true); }
        ~RunningTool() { window_.SetRunning(false); }
        RunningTool(const RunningTool &) = delete;
        RunningTool &operator=(const RunningTool &) = delete;

    private:
        TfPS2PC &window_;
    };

public:
    // The language in use: the main window, handed over when the windows are made.
    void SetLanguage(TLanguageHolder *language);

private:
    TLanguageHolder *language_ = nullptr;
};
