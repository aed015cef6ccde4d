#pragma once
// The "Work on PC" window: installing games onto the console disk from a disc drive or
// an image file, and copying a disc into an image file.
#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>

#include "f_PC2PS_pictures.h"
#include "jobs/u_queuecheck.h"

class CDEvents;
class QComboBox;
class QHideEvent;
class QLabel;
class QLineEdit;
class QCheckBox;
class QProgressDialog;
class QShowEvent;
class QTabWidget;
class QWidget;
class TCheckGroup;
class TFileEdit;
class TFlatButton;
class TFormFill;
class TRadioGroup;
class TTrayIcon;
class TVisibleOutput;
class TJobHost;
struct TDiskListing;

class TLanguageHolder;
class TfPC2PS : public QDialog {
    Q_OBJECT
public:
    explicit TfPC2PS(QWidget *parent = nullptr);
    ~TfPC2PS() override;

    // The status window that runs and queues the jobs, and the main window's tray icon
    // that the window's notices appear at; set by the window table.
    // The pending-job list and run settings the window's jobs go to (the status window).
    void SetJobHost(TJobHost *jobs);
    void SetTrayIcon(TTrayIcon *tray);

    TFormFill *const Gradient;
    QWidget *const ModeButtons;
    TFlatButton *const pb_dvd;
    TFlatButton *const pb_iso;
    TFlatButton *const pb_cdiso;
    TFlatButton *const pb_switch_local;
    TFlatButton *const pb_switch_lan;
    QWidget *const p_ip;
    QLabel *const l_ps2ip;
    QLineEdit *const df_ps2ip;
    QLabel *const l_ps2local;
    QComboBox *const cmb_ps2device;
    QTabWidget *const Tabs;
    QWidget *const TAB_DVD;
    QWidget *const TAB_ISO;
    QWidget *const TAB_CDISO;
    CDEvents *const CDEvents1;

    // TAB_DVD
    QLabel *const l_select_local_cd_a;
    QComboBox *const cmd_opticaldevice;
    TRadioGroup *const rb_dvd_transfer;
    QLabel *const l_startup;
    QLineEdit *const df_startup_dvd;
    QLabel *const l_appname;
    QLineEdit *const df_appname_dvd;
    TCheckGroup *const cb_modes_cd;
    QCheckBox *const cb_shutdown_dvd;
    QCheckBox *const cb_shutdown_pc_dvd;
    TFlatButton *const pb_cdaddjob;
    TFlatButton *const pb_cdgo;

    // TAB_ISO
    QLabel *const l_sel_local_iso;
    TFileEdit *const df_isofile;
    TRadioGroup *const rb_iso_transfer;
    QLabel *const l_startup_a;
    QLineEdit *const df_startup_iso;
    QLabel *const l_appname_a;
    QLineEdit *const df_appname_iso;
    TCheckGroup *const cb_modes_iso;
    QCheckBox *const cb_shutdown_iso;
    QCheckBox *const cb_shutdown_pc_iso;
    TFlatButton *const pb_isoaddjob;
    TFlatButton *const pb_isogo;

    // TAB_CDISO
    QLabel *const l_select_local_cd;
    QComboBox *const cmb_local_device_iso;
    QLabel *const l_set_local_iso;
    TFileEdit *const df_savetoiso;
    TFlatButton *const pb_start_cdiso;

    // Kept for the language files that name it: one line on what the window is for.
    QLabel *const l_purpose;
    // The status line at the window's foot: what the window has to say.
    QLabel *const l_status;

    void FormCreate();
    void FormShow();
    void FormClose();
    // Applies the current language file's caption sections to this window, and
    // rebuilds the flag and transfer items.
    void ChangeLang();

    void pb_dvdClick();
    void pb_isoClick();
    void pb_cdisoClick();
    void pb_switch_lanClick();
    void pb_switch_localClick();

    void pb_cdgoClick();
    void pb_cdaddjobClick();
    void pb_isogoClick();
    void pb_isoaddjobClick();

    void cmd_opticaldeviceClick();
    void df_isofileChange();
    void CDEvents1AfterArrival(const QString &FirstDriveLetter);
    void CDEvents1AfterRemove(const QString &FirstDriveLetter);

    void pb_start_cdisoClick();

    // One queued install per image file, and per image file directly inside a folder,
    // with the image tab's flags, the window's target and the media type of its own size;
    // each named after its title, unique on the console disk and among the jobs. One box tells what was
    // added and what was skipped, and why. over: the window the progress shows over.
    void AddImages(const QStringList &paths, QWidget *over = nullptr);

    // The flag byte of a check group: three items set bits 1, 2, 4; eight items the
    // bits of the alternative release's order; any other number of items none.
    static uint8_t FlagByte(const TCheckGroup &modes);

signals:
    // A disc arrived while this window was hidden: a disc wait may be over.
    void DiscArrivedWhileHidden();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The look of the buttons that hand a job over.
    static void JobButton(TFlatButton *button, const QString &caption,
                          PcPictures::Picture picture);
    void BuildFrame();
    // The frame's parts: the mode and LAN/local buttons, the console's address or disk,
    // the pages behind the mode buttons.
    void BuildModeButtons();
    void BuildTarget();
    void BuildPages();
    void BuildDvdTab();
    void BuildIsoTab();
    void BuildCdIsoTab();
    void FitToTexts();

    // The Target of an install; false when an error box was shown instead.
    bool GetTarget(QByteArray &target);
    // The drive of a job from a drive list; false when an error box was shown instead,
    // and the list has the focus.
    bool GetDrive(QComboBox &list, QByteArray &drive);
    // What an install tab hands to the status window.
    struct TInstall {
        QByteArray Target;
        QByteArray Source;
        QByteArray File;     // the image file as the tool reads it; empty for a drive
        QString Name;        // as typed: the status line shows it untrimmed
        QByteArray Startup;
        bool Dvd = false;
        uint8_t Flags = 0;
        bool PowerOffConsole = false;
        bool ShutdownPc = false;
    };
    // The controls of one install tab that every install reads.
    struct TChoices {
        QLineEdit *Name;
        QLineEdit *Startup;
        const TRadioGroup *Transfer;
        const TCheckGroup *Modes;
        const QCheckBox *Shutdown;
        const QCheckBox *ShutdownPc;
        const QLabel *NameLabel;
        const QLabel *StartupLabel;
    };
    // Name, startup, transfer, flags and end-of-run choices; false when the name or the
    // startup is empty after trimming, which the user is told, the field given the focus.
    bool ReadChoices(const TChoices &tab, TInstall &install);
    // Tells the user which field a job still needs and puts the focus there.
    void AskFor(QWidget *field, const char *key, const QString &english);
    // False, with a box that names the field by its label and the focus on it, when the
    // text holds a control character, which no job may hand to the tool.
    bool RefuseControlCharacters(QWidget *field, const QLabel *label, const QString &text);
    // ask: a job for the queue is first checked against the console disk and the queue
    // (the same game twice, room for it), which the user may overrule.
    void HandOver(const TInstall &install, bool ask = true);
    // What the install will do to the console disk, for the checks before it is queued.
    TJobEffect Effect(const TInstall &install) const;
    bool MayQueue(const TInstall &install);
    // Many images at once: read each in turn, queue what is a game, tell the user.
    // Many images at once: read each in turn, keep what is a game, ask about what the
    // disk or the queue has already and about room for it all, queue, tell the user.
    struct TBatch;
    void ReadImages(const QStringList &files, TBatch &batch, QProgressDialog &progress);
    void ReadImage(const QString &path, TBatch &batch);
    // The summary; with images the disk or the queue has, a question whether to add
    // them too. False when it asked and the user said No.
    bool ShowBatchSummary(const TBatch &batch, int added);
    void AddToQueue(void (TfPC2PS::*startJob)());
    void EnableStartButtons();
    // Reads startup ID and title of a drive's disc or an image into the two fields.
    void ReadDiscInfo(const QByteArray &source, QLineEdit &startup, QLineEdit &name);
    void RefreshDrives();
    void ReplaceDriveCopies(const QStringList &opticals);

    QString Message(int number) const;
    // A text of section COMMON by key, the English one when the file lacks it.
    QString Text(const char *key, const QString &english) const;
    // The names an added image must not take: the console disk's images when its list
    // can be read, and the images of the jobs pending for the same target.
    QSet<QString> TakenNames(const QByteArray &target, const TDiskListing *disk);
    // Reads a text through the window's notice object, or a passing one while hidden.
    QString Lookup(const std::function<QString(const TVisibleOutput &)> &read) const;
    void Notify(int kind, int text);
    void RemoveNotice();

    // job_mode while an "Add to Job Queue" press runs the matching "Start Job" handler,
    // and while many images are added.
    static constexpr int AddingToQueue = 99;
    bool lan_mode = true;
    int job_mode = 0;
    TVisibleOutput *output = nullptr;

    // The job host, while the window it belongs to lives.
    TJobHost *Jobs() const { return jobsWindow_ ? jobs_ : nullptr; }
    QObject *JobsWindow() const { return jobsWindow_; }
    TJobHost *jobs_ = nullptr;
    QPointer<QObject> jobsWindow_;
    QPointer<TTrayIcon> tray_;

public:
    // The language in use: the main window, handed over when the windows are made.
    void SetLanguage(TLanguageHolder *language);

private:
    TLanguageHolder *language_ = nullptr;
};
