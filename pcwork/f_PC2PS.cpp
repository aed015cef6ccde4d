/*
 * Builds and runs a dialog with three pages, disc to console, image to console and disc to image,
 * above which the user picks the target: a network address or a local disk. The constructor lays
 * everything out in code, starts the disc events and loads the texts. Each showing then goes back
 * to the first page, opens the message texts in output and lists the devices anew; hiding closes
 * output again. lan_mode follows the LAN and Local buttons and decides where GetTarget reads the
 * target from. Code that needs a text goes through Lookup, which also works while the window is
 * hidden.
 */
#include "f_PC2PS.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/cdevents.h"
#include "platform/dialogs.h"
#include "platform/dropfiles.h"
#include "f_PC2PS_pictures.h"
#include "jobs/u_jobs.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/trayicon.h"
#include "client/u_address.h"
#include "client/u_commands.h"
#include "settings/u_language.h"
#include "client/u_listings.h"
#include "settings/u_settings.h"
#include "client/u_tesk.h"
#include "client/u_toolpath.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/checkgroup.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"
#include "platform/widgets/formfill.h"
#include "platform/widgets/radiogroup.h"
#include "platform/widgets/look.h"
#include "platform/windowfit.h"
#include "client/u_commands.h"
#include "platform/widgets/statustips.h"

namespace {

// The designed outer size is 540 by 370; less a standard single frame, that leaves
// this client area.
constexpr int ClientWidth = 532;
constexpr int ClientHeight = 343;

// A tray notice shown while the tool answers a query.
constexpr int NoticeTimeout = 1000;

// Sets up one button of a row. The group is exclusive, as QButtonGroup is by default, so checking
// one button releases the others in the same group.
TFlatButton *ModeButton(TFlatButton *button, const char *name, const QString &caption,
                        const QIcon &picture, QButtonGroup *group)
{
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setIcon(picture);
    button->setIconSize(QSize(24, 24));
    button->setCheckable(true);
    group->addButton(button);
    return button;
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here. Many
// take an earlier one as parent, such as pb_dvd in ModeButtons or df_ps2ip in p_ip, so a container
// must be declared before what it holds. The three pages start without a parent and get one when
// BuildPages adds them to Tabs.
TfPC2PS::TfPC2PS(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      Gradient(new TFormFill(Look::WithWindowFont(this))),
      ModeButtons(new QWidget(this)),
      pb_dvd(new TFlatButton(ModeButtons)),
      pb_iso(new TFlatButton(ModeButtons)),
      pb_cdiso(new TFlatButton(ModeButtons)),
      pb_switch_local(new TFlatButton(ModeButtons)),
      pb_switch_lan(new TFlatButton(ModeButtons)),
      p_ip(new QWidget(this)),
      l_ps2ip(new QLabel(p_ip)),
      df_ps2ip(new QLineEdit(p_ip)),
      l_ps2local(new QLabel(p_ip)),
      cmb_ps2device(new QComboBox(p_ip)),
      Tabs(new QTabWidget(this)),
      TAB_DVD(new QWidget),
      TAB_ISO(new QWidget),
      TAB_CDISO(new QWidget),
      CDEvents1(new CDEvents(this)),
      l_select_local_cd_a(new QLabel(TAB_DVD)),
      cmd_opticaldevice(new QComboBox(TAB_DVD)),
      rb_dvd_transfer(new TRadioGroup(TAB_DVD)),
      l_startup(new QLabel(TAB_DVD)),
      df_startup_dvd(new QLineEdit(TAB_DVD)),
      l_appname(new QLabel(TAB_DVD)),
      df_appname_dvd(new QLineEdit(TAB_DVD)),
      cb_modes_cd(new TCheckGroup(TAB_DVD)),
      cb_shutdown_dvd(new QCheckBox(TAB_DVD)),
      cb_shutdown_pc_dvd(new QCheckBox(TAB_DVD)),
      pb_cdaddjob(new TFlatButton(TAB_DVD)),
      pb_cdgo(new TFlatButton(TAB_DVD)),
      l_sel_local_iso(new QLabel(TAB_ISO)),
      df_isofile(new TFileEdit(TAB_ISO)),
      rb_iso_transfer(new TRadioGroup(TAB_ISO)),
      l_startup_a(new QLabel(TAB_ISO)),
      df_startup_iso(new QLineEdit(TAB_ISO)),
      l_appname_a(new QLabel(TAB_ISO)),
      df_appname_iso(new QLineEdit(TAB_ISO)),
      cb_modes_iso(new TCheckGroup(TAB_ISO)),
      cb_shutdown_iso(new QCheckBox(TAB_ISO)),
      cb_shutdown_pc_iso(new QCheckBox(TAB_ISO)),
      pb_isoaddjob(new TFlatButton(TAB_ISO)),
      pb_isogo(new TFlatButton(TAB_ISO)),
      l_select_local_cd(new QLabel(TAB_CDISO)),
      cmb_local_device_iso(new QComboBox(TAB_CDISO)),
      l_set_local_iso(new QLabel(TAB_CDISO)),
      df_savetoiso(new TFileEdit(TAB_CDISO)),
      pb_start_cdiso(new TFlatButton(TAB_CDISO)),
      l_purpose(new QLabel(this)),
      l_status(new QLabel(this))
{
    setObjectName(QStringLiteral("fPC2PS"));
    setWindowTitle(QStringLiteral("Morvane's GUI [PC Mode]"));
    resize(ClientWidth, ClientHeight);

    Gradient->setObjectName(QStringLiteral("LMDFormFill1"));
    Look::SetGradient(Gradient);

    BuildFrame();
    BuildDvdTab();
    BuildIsoTab();
    BuildCdIsoTab();

    CDEvents1->setObjectName(QStringLiteral("CDEvents1"));
    connect(CDEvents1, &CDEvents::AfterArrival, this, &TfPC2PS::CDEvents1AfterArrival);
    connect(CDEvents1, &CDEvents::AfterRemove, this, &TfPC2PS::CDEvents1AfterRemove);
    // The events serve the status window's disc wait too, so they are watched for the
    // whole run, shown or hidden.
    CDEvents1->Start();

    // Image files and folders dropped onto the window are queued.
    DropFiles::Route(this, [this](const QStringList &paths) { AddImages(paths); });
    // Last, because it fills in texts and lists and then measures the window against them, which
    // needs the finished layouts.
    FormCreate();
}

// Closes the texts if the window is destroyed while shown. When the QDialog base hides the window
// during destruction, the hideEvent of this class is no longer reached, so FormClose would not
// run.
TfPC2PS::~TfPC2PS()
{
    if (output)
        output->CloseLanguage();
}

// Null is allowed and leaves the window without a queue; FormShow checks for that before it reads
// the job count.
void TfPC2PS::SetJobHost(TJobHost *jobs)
{
    jobs_ = jobs;
    jobsWindow_ = jobs ? jobs->HostWindow() : nullptr;
}

// The tray icon is handed on when an output is created, so one that is already open does not learn
// of a change until the next showing.
void TfPC2PS::SetTrayIcon(TTrayIcon *tray)
{
    tray_ = tray;
}

void TfPC2PS::BuildFrame()
{
    BuildModeButtons();
    BuildTarget();
    BuildPages();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ModeButtons);
    layout->addWidget(p_ip);
    // The stretch of 1 gives the pages all extra height; the rows above and the status line keep
    // theirs.
    layout->addWidget(Tabs, 1);
    l_status->setObjectName(QStringLiteral("l_status"));
    // Plain text, so that angle brackets or ampersands in a message show as they are and are not
    // read as markup.
    l_status->setTextFormat(Qt::PlainText);
    l_status->setContentsMargins(6, 1, 6, 2);
    // The line keeps its room while it is empty.
    l_status->setFixedHeight(l_status->fontMetrics().height() + 6);
    layout->addWidget(l_status);
    StatusTips::ShowIn(this, l_status);
}

void TfPC2PS::BuildModeButtons()
{
    ModeButtons->setObjectName(QStringLiteral("Panel1"));
    auto *modes = new QButtonGroup(this);
    ModeButton(pb_dvd, "pb_dvd", QStringLiteral("CD/DVD to PS2"),
               PcPictures::Icon(PcPictures::Picture::DiscToConsole), modes);
    ModeButton(pb_iso, "pb_iso", QStringLiteral("ISO to PS2"),
               PcPictures::Icon(PcPictures::Picture::ImageToConsole), modes);
    ModeButton(pb_cdiso, "pb_cdiso", QStringLiteral("CD/DVD to ISO"),
               PcPictures::Icon(PcPictures::Picture::DiscToImage), modes);
    pb_dvd->setChecked(true);
    // A second group, so that choosing the target does not release the mode button.
    auto *switches = new QButtonGroup(this);
    ModeButton(pb_switch_local, "pb_switch_local", QStringLiteral("Local"),
               PcPictures::Icon(PcPictures::Picture::LocalDisk), switches);
    pb_switch_local->setToolTip(QStringLiteral("PS2HDD is Local"));
    ModeButton(pb_switch_lan, "pb_switch_lan", QStringLiteral("LAN"),
               PcPictures::Icon(PcPictures::Picture::Network), switches);
    pb_switch_lan->setToolTip(QStringLiteral("PS2HDD over LAN"));
    pb_switch_lan->setChecked(true);
    for (TFlatButton *button : {pb_dvd, pb_iso, pb_cdiso})
        button->setFixedSize(112, 52);
    for (TFlatButton *button : {pb_switch_local, pb_switch_lan})
        button->setFixedSize(56, 52);
    auto *panel = new QHBoxLayout(ModeButtons);
    panel->setContentsMargins(4, 2, 4, 2);
    panel->setSpacing(2);
    panel->addWidget(pb_dvd);
    panel->addWidget(pb_iso);
    panel->addWidget(pb_cdiso);
    panel->addStretch();
    panel->addWidget(pb_switch_local);
    panel->addWidget(pb_switch_lan);
    // clicked comes from the user's click and not from setChecked. Code that checks a button
    // itself must therefore also set the page or call the handler, as FormShow and
    // pb_switch_localClick do.
    connect(pb_dvd, &QAbstractButton::clicked, this, &TfPC2PS::pb_dvdClick);
    connect(pb_iso, &QAbstractButton::clicked, this, &TfPC2PS::pb_isoClick);
    connect(pb_cdiso, &QAbstractButton::clicked, this, &TfPC2PS::pb_cdisoClick);
    connect(pb_switch_lan, &QAbstractButton::clicked, this, &TfPC2PS::pb_switch_lanClick);
    connect(pb_switch_local, &QAbstractButton::clicked, this, &TfPC2PS::pb_switch_localClick);
}

void TfPC2PS::BuildTarget()
{
    p_ip->setObjectName(QStringLiteral("p_ip"));
    l_ps2ip->setObjectName(QStringLiteral("l_ps2ip"));
    l_ps2ip->setText(QStringLiteral("PS2 IP Adrdess:"));
    df_ps2ip->setObjectName(QStringLiteral("df_ps2ip"));
    df_ps2ip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Stands in until FormCreate puts the address from the settings here.
    df_ps2ip->setText(Settings::DefaultIp());
    df_ps2ip->setFixedWidth(110);
    l_ps2local->setObjectName(QStringLiteral("l_ps2local"));
    l_ps2local->setText(QStringLiteral("local PS2 Device:"));
    l_ps2local->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmb_ps2device->setObjectName(QStringLiteral("cmb_ps2device"));
    // The whole entry chosen shows, whatever the disk's size: its size for the entries is
    // the least it gets.
    cmb_ps2device->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Keeps a usable width while the list is empty, as it is until the disks have been read.
    cmb_ps2device->setMinimumContentsLength(18);
    cmb_ps2device->setSizePolicy(QSizePolicy::Minimum, cmb_ps2device->sizePolicy().verticalPolicy());
    auto *ip = new QHBoxLayout(p_ip);
    ip->setContentsMargins(6, 2, 6, 2);
    ip->addWidget(l_ps2ip);
    ip->addWidget(df_ps2ip);
    ip->addStretch();
    ip->addWidget(l_ps2local);
    ip->addWidget(cmb_ps2device);
}

void TfPC2PS::BuildPages()
{
    Tabs->setObjectName(QStringLiteral("PageControl1"));
    TAB_DVD->setObjectName(QStringLiteral("TAB_DVD"));
    TAB_ISO->setObjectName(QStringLiteral("TAB_ISO"));
    TAB_CDISO->setObjectName(QStringLiteral("TAB_CDISO"));
    // These titles stay unseen, because the tab bar is hidden below.
    Tabs->addTab(TAB_DVD, QStringLiteral("TAB_DVD"));
    Tabs->addTab(TAB_ISO, QStringLiteral("TAB_ISO"));
    Tabs->addTab(TAB_CDISO, QStringLiteral("TAB_CDISO"));
    // Every tab is hidden: the mode buttons are the only way between the pages.
    Tabs->tabBar()->hide();
    Tabs->setDocumentMode(true);

    l_purpose->setObjectName(QStringLiteral("l_purpose"));
    l_purpose->setText(QStringLiteral(
        "Install games onto the PS2 disk from a disc or an image file, "
        "and copy discs into image files."));
    l_purpose->setAlignment(Qt::AlignCenter);
    // Hidden and put into no layout here, so it takes no room in the window.
    l_purpose->hide();
}

// Runs inside the constructor, before SetLanguage can have handed over a language; SetLanguage
// calls ChangeLang again for that reason.
void TfPC2PS::FormCreate()
{
    df_ps2ip->setText(Settings::Ip(Settings::Open()));
    ChangeLang();
}

// Puts the texts of the language in use on every page and may be run again at any time. It refills
// the mode and transfer lists and sets the transfer choice back to its first entry, so a choice
// the user made there is lost.
void TfPC2PS::ChangeLang()
{
    const TIniText language = LanguageTextOf(language_);
    // In this order: a control named in two sections keeps the later value.
    for (const char *section : {"BUTTONS", "LABEL", "CHECKBOX", "CBGROUPS", "RBGROUPS"})
        ApplySection(this, language, QLatin1String(section));
    ApplyBrowseTexts(this, language);

    // The release decides both the keys and their order. Release 0 reads MODE1A, MODE2A and
    // MODE3A; release 1 reads MODE1B, MODE5B, MODE2B and so on through eight; other releases read
    // MODE1 to MODE3 without a suffix.
    const int release = ReleaseOf(language_);
    const QString suffix = release == 0 ? QStringLiteral("A")
        : release == 1                  ? QStringLiteral("B")
                                        : QString();
    // With release 1 the place in the list is not the mode's number: the second item is mode 5,
    // the third mode 2. Whatever turns ticks into modes has to follow the same order.
    const QList<int> digits = release == 1 ? QList<int>{1, 5, 2, 6, 3, 7, 4, 8}
                                           : QList<int>{1, 2, 3};
    QStringList modes;
    for (int digit : digits)
        modes << LanguageText(language, QStringLiteral("MODES"),
                              QStringLiteral("MODE%1").arg(digit) + suffix,
                              QStringLiteral("Mode %1").arg(digit));
    cb_modes_cd->SetItems(modes);
    cb_modes_iso->SetItems(modes);

    // The order matters to code that reads the choice by index: 0 is DVD, 1 is CD.
    const QStringList transfer = {
        LanguageText(language, QStringLiteral("RBOPTIONS"), QStringLiteral("INJECTDVD"),
                     QStringLiteral("DVD-ROM")),
        LanguageText(language, QStringLiteral("RBOPTIONS"), QStringLiteral("INJECTCD"),
                     QStringLiteral("CD-ROM"))};
    for (TRadioGroup *group : {rb_dvd_transfer, rb_iso_transfer}) {
        group->SetItems(transfer);
        group->SetItemIndex(0);
    }
    // After all texts are in, since a longer language can need more room than the designed size.
    GrowToContents(this, QSize(ClientWidth, ClientHeight));
}

void TfPC2PS::FitToTexts()
{
    FitToContents(this, QSize(ClientWidth, ClientHeight));
}

void TfPC2PS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored.
    // Without this check each restore would list the devices again and throw the user back to the
    // first page.
    if (!event->spontaneous())
        FormShow();
}

void TfPC2PS::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Minimising must not close the texts, because the matching restore does not run FormShow to
    // open them again.
    if (!event->spontaneous())
        FormClose();
}

// Brings the window to its starting state. The order counts: output is created before Notify,
// which does nothing without it, and the lists are emptied before the devices are read, so that
// entries do not pile up from one showing to the next.
void TfPC2PS::FormShow()
{
    FitToTexts();
    l_status->clear();  // news of the last showing is old now
    EnableStartButtons();
    if (Jobs() && Jobs()->JobCount > 0)
        l_status->setText(QueueWaitsText());
    // Taken from the button, which keeps its state while the window is hidden, so the last target
    // chosen still holds.
    lan_mode = pb_switch_lan->isChecked();
    Tabs->setCurrentWidget(TAB_DVD);
    pb_dvd->setChecked(true);
    // An output left open is closed before the pointer to it is overwritten.
    if (output)
        output->CloseLanguage();
    output = TVisibleOutput::Create(tray_, LanguageFileOf(language_));

    cmd_opticaldevice->clear();
    cmb_ps2device->clear();
    cmb_ps2device->setEnabled(!pb_switch_lan->isChecked());

    // Qt keeps override cursors on a stack, so this needs exactly one restore, which follows once
    // the lists are filled.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Notify(2, READINGDEVICE);
    QStringList disks;
    QStringList opticals;
    ListDevices(&disks, &opticals, true, Jobs());
    cmb_ps2device->addItems(disks);
    cmb_ps2device->setCurrentIndex(disks.isEmpty() ? -1 : 0);
    cmd_opticaldevice->addItems(opticals);
    // No drive is chosen in advance, unlike the disk above, where the first entry is taken.
    cmd_opticaldevice->setCurrentIndex(-1);
    ReplaceDriveCopies(opticals);

    RemoveNotice();
    QApplication::restoreOverrideCursor();
}

// Clears the pointer as well as closing, since Lookup, Notify and the destructor take a pointer
// that is not null for an open output. Does nothing if it is already closed.
void TfPC2PS::FormClose()
{
    if (!output)
        return;
    output->CloseLanguage();
    output = nullptr;
}

void TfPC2PS::pb_dvdClick()
{
    if (pb_dvd->isChecked())
        Tabs->setCurrentWidget(TAB_DVD);
}

void TfPC2PS::pb_isoClick()
{
    if (pb_iso->isChecked())
        Tabs->setCurrentWidget(TAB_ISO);
}

void TfPC2PS::pb_cdisoClick()
{
    if (pb_cdiso->isChecked())
        Tabs->setCurrentWidget(TAB_CDISO);
}

// Also called directly by pb_switch_localClick when no local disk is found. The list of disks
// keeps its entries and is only disabled.
void TfPC2PS::pb_switch_lanClick()
{
    if (!pb_switch_lan->isChecked())
        return;
    df_ps2ip->setEnabled(true);
    cmb_ps2device->setEnabled(false);
    lan_mode = true;
}

// Switches to a local disk and reads the disks afresh at each click, even when Local was chosen
// already. With no disk found it goes back to LAN, so Local does not stay chosen with an empty
// list.
void TfPC2PS::pb_switch_localClick()
{
    if (!pb_switch_local->isChecked())
        return;
    df_ps2ip->setEnabled(false);
    cmb_ps2device->setEnabled(true);
    lan_mode = false;
    cmb_ps2device->clear();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    Notify(2, READINGDEVICE);
    QStringList disks;
    ListDevices(&disks, nullptr, true, Jobs());
    cmb_ps2device->addItems(disks);
    cmb_ps2device->setCurrentIndex(disks.isEmpty() ? -1 : 0);
    RemoveNotice();
    QApplication::restoreOverrideCursor();

    if (cmb_ps2device->count() == 0) {
        // setChecked sends no clicked signal, so the handler is called by hand to turn the address
        // field, the list and lan_mode back. The warning comes last, when the wait cursor is gone
        // and the window already shows LAN.
        pb_switch_lan->setChecked(true);
        pb_switch_lanClick();
        Dialogs::Warning(Message(SWITCHTOLAN));
    }
}

// Gives the tool's target for the mode in use. On false there is no target to use, and the caller
// has to stop.
bool TfPC2PS::GetTarget(QByteArray &target)
{
    // Blanks or quotes in the address would reach the tool as arguments of their own.
    if (lan_mode)
        return ConsoleAddress(df_ps2ip->text(), l_ps2ip->text(), target);
    return GetDrive(*cmb_ps2device, target);
}

// ChosenDevice answers with the number of the message to show, or a negative value when a device
// is chosen. Zero therefore counts as a message, and the test has to be for less than zero.
bool TfPC2PS::GetDrive(QComboBox &list, QByteArray &drive)
{
    const int missing = ChosenDevice(list.count(), list.currentIndex(), list.currentText(), drive);
    if (missing < 0)
        return true;
    Dialogs::Error(Message(missing));
    list.setFocus(Qt::OtherFocusReason);
    return false;
}

// Reads through the open output, or through one made for this single call while the window is
// hidden. That one is not kept in output, so the window still counts as closed afterwards.
QString TfPC2PS::Lookup(const std::function<QString(const TVisibleOutput &)> &read) const
{
    if (output)
        return read(*output);
    // A handler run while the window is hidden still names its texts.
    TVisibleOutput *texts = TVisibleOutput::Create(tray_, LanguageFileOf(language_));
    // Read into a string of its own before the texts are closed on the next line.
    const QString text = read(*texts);
    texts->CloseLanguage();
    return text;
}

QString TfPC2PS::Message(int number) const
{
    return Lookup([number](const TVisibleOutput &texts) { return texts.MessageText(number); });
}

// Warns that something is needed and then puts the focus on the field. The English text is used
// when the language has none for the key. Capturing by reference is fine here, as Lookup calls the
// function before it returns.
void TfPC2PS::AskFor(QWidget *field, const char *key, const QString &english)
{
    Dialogs::Warning(
        Lookup([&](const TVisibleOutput &texts) { return texts.TextOr(key, english); }));
    field->setFocus(Qt::OtherFocusReason);
}

// True means refused: the user has been told and the caller must not go on with the text. The
// label names the field in the warning; without one the name is empty.
bool TfPC2PS::RefuseControlCharacters(QWidget *field, const QLabel *label, const QString &text)
{
    if (!HoldsControlCharacter(text))
        return false;
    Dialogs::Warning(ControlCharacterText(label ? label->text() : QString()));
    field->setFocus(Qt::OtherFocusReason);
    return true;
}

// Without an open output there is no notice at all; unlike Lookup, this makes none for the
// occasion.
void TfPC2PS::Notify(int kind, int text)
{
    if (output)
        output->Notify(kind, output->MessageText(GARVOACTIV), output->MessageText(text),
                       NoticeTimeout);
}

void TfPC2PS::RemoveNotice()
{
    if (output)
        output->RefreshTrayIcon();
}

// The holder is stored first because ChangeLang reads it. An output that is open keeps the
// language file it was created with until the next showing; only the controls change at once.
void TfPC2PS::SetLanguage(TLanguageHolder *language)
{
    language_ = language;
    // Made before the language was known, the window shows it now.
    ChangeLang();
}
