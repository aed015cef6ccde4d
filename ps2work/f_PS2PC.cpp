// The PS2 window's frame: its making, showing and closing, its language, the mode pages,
// and the window's two tool-output messages.
#include "f_PS2PC.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QTimer>
#include <QTreeView>

#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/trayicon.h"
#include "client/u_address.h"
#include "client/u_commands.h"
#include "jobs/u_jobs.h"
#include "settings/u_language.h"
#include "client/u_listings.h"
#include "settings/u_settings.h"
#include "client/u_tesk.h"
#include "client/u_toclist.h"
#include "client/u_tocmodel.h"
#include "client/u_toolpath.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"
#include "platform/widgets/look.h"
#include "platform/windowfit.h"
#include "platform/widgets/statustips.h"

namespace {

template <typename Widget>
Widget *Make(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The designed captions of the twelve list columns, in column order.
const QStringList ColumnCaptions = {
    QStringLiteral("Application"), QStringLiteral("Startup"), QStringLiteral("Type"),
    QStringLiteral("Size (GB)"),   QStringLiteral("M1"),      QStringLiteral("M2"),
    QStringLiteral("M3"),          QStringLiteral("M4"),      QStringLiteral("M5"),
    QStringLiteral("M6"),          QStringLiteral("M7"),      QStringLiteral("M8")};

} // namespace

// C++ initialises members in the order the class declares them, whatever the order written here,
// so a parent such as p_ip or Pages must be declared before the controls made in it. The window
// font is set inside p_ip's initialiser, which therefore has to stay ahead of the other controls.
TfPS2PC::TfPS2PC(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      p_ip(Make<QWidget>(Look::WithWindowFont(this), "p_ip")),
      l_ps2ip(Make<QLabel>(p_ip, "l_ps2ip")),
      df_ps2ip(Make<QLineEdit>(p_ip, "df_ps2ip")),
      l_ps2local(Make<QLabel>(p_ip, "l_ps2local")),
      cmb_ps2device(Make<QComboBox>(p_ip, "cmb_ps2device")),
      pb_hdd_info(Make<QToolButton>(p_ip, "pb_hdd_info")),
      pb_readtoc(Make<QToolButton>(p_ip, "pb_readtoc")),
      p_buttons(Make<QWidget>(this, "p_buttons")),
      pb_switch_iso(Make<TFlatButton>(p_buttons, "pb_switch_iso")),
      pb_switch_delete(Make<TFlatButton>(p_buttons, "pb_switch_delete")),
      pb_switch_ps2(Make<TFlatButton>(p_buttons, "pb_switch_ps2")),
      pb_shutdown(Make<QToolButton>(p_buttons, "pb_shutdown")),
      pb_printlist(Make<QToolButton>(p_buttons, "pb_printlist")),
      pb_switch_local(Make<QToolButton>(p_buttons, "pb_switch_local")),
      pb_switch_lan(Make<QToolButton>(p_buttons, "pb_switch_lan")),
      p_filter(Make<QWidget>(this, "p_filter")),
      l_tocfilter(Make<QLabel>(p_filter, "l_tocfilter")),
      df_tocfilter(Make<QLineEdit>(p_filter, "df_tocfilter")),
      lv_toc(Make<QTreeView>(this, "lv_toc")),
      TocModel(new TTocModel(this)),
      Pages(Make<QStackedWidget>(this, "PageControl1")),
      TAB_ISO(Make<QWidget>(Pages, "TAB_ISO")),
      TAB_DELETE(Make<QWidget>(Pages, "TAB_DELETE")),
      TAB_PS2(Make<QWidget>(Pages, "TAB_PS2")),
      l_sel_folder(Make<QLabel>(TAB_ISO, "l_sel_folder")),
      df_iso(Make<TFolderEdit>(TAB_ISO, "df_iso")),
      cb_shutdown_iso(Make<QCheckBox>(TAB_ISO, "cb_shutdown_iso")),
      cb_shutdown_pc_iso(Make<QCheckBox>(TAB_ISO, "cb_shutdown_pc_iso")),
      pb_isoaddjob(Make<QToolButton>(TAB_ISO, "pb_isoaddjob")),
      pb_isogo(Make<QToolButton>(TAB_ISO, "pb_isogo")),
      l_del_image(Make<QLabel>(TAB_DELETE, "l_del_image")),
      L_DelImage(Make<QLabel>(TAB_DELETE, "L_DelImage")),
      pb_delete(Make<QToolButton>(TAB_DELETE, "pb_delete")),
      pb_format(Make<QToolButton>(TAB_DELETE, "pb_format")),
      l_tps2ip(Make<QLabel>(TAB_PS2, "l_tps2ip")),
      df_ps2tip(Make<QLineEdit>(TAB_PS2, "df_ps2tip")),
      l_tps2local(Make<QLabel>(TAB_PS2, "l_tps2local")),
      cmb_ps2target(Make<QComboBox>(TAB_PS2, "cmb_ps2target")),
      pb_switch_tlocal(Make<QToolButton>(TAB_PS2, "pb_switch_tlocal")),
      pb_switch_tlan(Make<QToolButton>(TAB_PS2, "pb_switch_tlan")),
      cb_shutdown_ps2(Make<QCheckBox>(TAB_PS2, "cb_shutdown_ps2")),
      cb_shutdown_pc_ps2(Make<QCheckBox>(TAB_PS2, "cb_shutdown_pc_ps2")),
      pb_ps2ps2job(Make<QToolButton>(TAB_PS2, "pb_ps2ps2job")),
      pb_ps2ps2go(Make<QToolButton>(TAB_PS2, "pb_ps2ps2go")),
      p_foot(Make<QWidget>(this, "p_foot")),
      l_status(Make<QLabel>(p_foot, "l_status")),
      l_hddspace(Make<QLabel>(p_foot, "l_hddspace")),
      modeGroup_(new QButtonGroup(this)),
      sourceGroup_(new QButtonGroup(this)),
      targetGroup_(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("fPS2PC"));
    BuildFrame();
    BuildIsoPage();
    BuildDeletePage();
    BuildPs2Page();
    // The handlers are connected before FormCreate fills the fields, so the address read from the
    // settings passes through the textChanged handler and shownAddress_ follows it.
    ConnectHandlers();
    FormCreate();
}

TfPS2PC::~TfPS2PC()
{
    if (output)
        output->CloseLanguage();
}

void TfPS2PC::SetStatusWindow(TJobHost *status)
{
    status_ = status;
}

// FormShow passes the tray icon to the notice object it makes, so a change reaches the notices at
// the next showing.
void TfPS2PC::SetTrayIcon(TTrayIcon *tray)
{
    tray_ = tray;
}

// Runs a handler unless another one is still at work. A handler waiting for a tool lets events
// through, so a second click can arrive meanwhile; it is dropped, not queued. The flag is shared
// by the guarded handlers, so one of them must call another directly and not through here.
void TfPS2PC::Guarded(void (TfPS2PC::*handler)())
{
    if (busy_)
        return;
    busy_ = true;
    (this->*handler)();
    busy_ = false;
}

void TfPS2PC::OnClick(QAbstractButton *button, void (TfPS2PC::*handler)())
{
    connect(button, &QAbstractButton::clicked, this, [this, handler] { Guarded(handler); });
}

// Locks the address, button and page areas during a run; the list, the filter and the foot are
// left as they are. Qt remembers controls disabled on their own, so unlocking an area does not
// turn those on. While the flag is set, done refuses to close the window.
void TfPS2PC::SetRunning(bool running)
{
    running_ = running;
    // The cast gives the list one element type; with a QStackedWidget pointer among QWidget
    // pointers it could not be deduced.
    for (QWidget *area : {p_ip, p_buttons, static_cast<QWidget *>(Pages)})
        area->setEnabled(!running);
}

void TfPS2PC::ConnectHandlers()
{
    // Connected without Guarded, since turning a page starts no tool.
    for (QAbstractButton *mode : {pb_switch_iso, pb_switch_delete, pb_switch_ps2})
        connect(mode, &QAbstractButton::clicked, this, &TfPS2PC::Switch_Tab);
    connect(pb_switch_tlan, &QAbstractButton::clicked, this, &TfPS2PC::pb_switch_tlanClick);
    OnClick(pb_switch_lan, &TfPS2PC::pb_switch_lanClick);
    OnClick(pb_switch_local, &TfPS2PC::pb_switch_localClick);
    OnClick(pb_switch_tlocal, &TfPS2PC::pb_switch_tlocalClick);
    // The activated signal comes from the user's choice alone, while currentIndexChanged below
    // also tells of changes made by the program, which clear the list as well.
    connect(cmb_ps2device, &QComboBox::activated, this,
            [this] { Guarded(&TfPS2PC::cmb_ps2deviceClick); });
    OnClick(pb_readtoc, &TfPS2PC::pb_readtocClick);
    // The view has a selection model once a model is set, and setting another model replaces it,
    // so the model must be in place by now.
    connect(lv_toc->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfPS2PC::ListSelectionChanged);
    ConnectFilter();
    OnClick(pb_isogo, &TfPS2PC::pb_isogoClick);
    OnClick(pb_isoaddjob, &TfPS2PC::pb_isoaddjobClick);
    OnClick(pb_ps2ps2go, &TfPS2PC::pb_ps2ps2goClick);
    OnClick(pb_ps2ps2job, &TfPS2PC::pb_ps2ps2jobClick);
    OnClick(pb_delete, &TfPS2PC::pb_deleteClick);
    OnClick(pb_format, &TfPS2PC::pb_formatClick);
    OnClick(pb_shutdown, &TfPS2PC::pb_shutdownClick);
    OnClick(pb_printlist, &TfPS2PC::pb_printlistClick);
    connect(pb_hdd_info, &QAbstractButton::clicked, this, &TfPS2PC::pb_hdd_infoClick);
    // A list read from another console or disk must not stand under this one's name.
    // Blanks are no part of an address, so only another address counts.
    shownAddress_ = df_ps2ip->text().trimmed();
    connect(df_ps2ip, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString address = text.trimmed();
        if (lan_mode && address != shownAddress_)
            ClearImageList();
        // Kept up to date in local mode too, where the list stays, so that the next edit is
        // compared with the address last in the field.
        shownAddress_ = address;
    });
    connect(cmb_ps2device, &QComboBox::currentIndexChanged, this, [this] {
        if (!lan_mode)
            ClearImageList();
    });
}

void TfPS2PC::FormCreate()
{
    {
        const TIniFile ini = Settings::Open();
        df_ps2ip->setText(Settings::Ip(ini));
        df_iso->SetText(Settings::IsoPathOr(ini, QDir::toNativeSeparators(QDir::currentPath())));
    }
    Pages->setCurrentWidget(TAB_ISO);
    // Of these, pb_isogo and pb_ps2ps2go are set anew by UpdateStartButtons when the window is
    // shown.
    const std::initializer_list<QWidget *> off = {cmb_ps2device, cmb_ps2target, pb_isoaddjob,
                                                   pb_isogo, pb_delete, pb_ps2ps2go,
                                                   pb_ps2ps2job};
    for (QWidget *control : off)
        control->setEnabled(false);
    // In this mode a change of the address field clears the list; in the other a change of the
    // device box does. The device box therefore starts disabled.
    lan_mode = true;
    ChangeLang();
}

void TfPS2PC::showEvent(QShowEvent *event)
{
    // A window restored from the task bar is not shown anew.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfPS2PC::FormShow()
{
    FitToContents(this, DesignSize());
    l_status->clear();  // news of the last showing is old now
    UpdateStartButtons();
    if (PendingJobs() > 0)
        l_status->setText(QueueWaitsText());
    // A window hidden without done still has its old notice object; it is closed before a new one
    // replaces it.
    if (output)
        output->CloseLanguage();
    output = TVisibleOutput::Create(tray_, LanguageFileOf(language_));
    // After the window has come up, so that the reading shows its progress in it.
    QTimer::singleShot(0, this, [this] { Guarded(&TfPS2PC::ReadAgainOnShow); });
}

// QDialog brings the close button, Escape, accept and reject here, so this one check covers them.
void TfPS2PC::done(int result)
{
    // Closing while a tool runs would pull the notice object from under the handler
    // that is still waiting for the tool; the window closes once the run is over.
    if (running_)
        return;
    FormClose();
    QDialog::done(result);
}

// From here until the next FormShow, Text gives an empty string, TextOr the English text, and
// Notice does nothing.
void TfPS2PC::FormClose()
{
    if (output) {
        output->CloseLanguage();
        output = nullptr;
    }
}

// Puts the texts of the current language on the window. FormCreate calls it from the constructor,
// before SetLanguage can have run, and SetLanguage calls it again, so it must work repeatedly and
// without a language set.
void TfPS2PC::ChangeLang()
{
    const TIniText language = LanguageTextOf(language_);
    for (const char *section : {"BUTTONS", "LABEL", "CHECKBOX"})
        ApplySection(this, language, QLatin1String(section));
    ApplyBrowseTexts(this, language);
    QStringList captions;
    // The key is the column's number, so the order of ColumnCaptions has to match the language's
    // texts: key 3 stands for Size (GB).
    for (int column = 0; column < int(ColumnCaptions.size()); ++column) {
        captions << LanguageText(language, QStringLiteral("TOCLIST"), QString::number(column),
                                 ColumnCaptions[column]);
    }
    TocModel->SetCaptions(captions);
    FitColumns();
    df_tocfilter->setPlaceholderText(LanguageText(language, QStringLiteral("COMMON"),
                                                  QStringLiteral("TOCFILTERHINT"),
                                                  QStringLiteral("Name or startup ID")));
    // The button has a picture only; a screen reader tells this.
    pb_hdd_info->setAccessibleName(LanguageText(language, QStringLiteral("COMMON"),
                                                QStringLiteral("HDDINFO"),
                                                QStringLiteral("Disk space")));
    // Last, because the size is measured from the texts just set; a visible window grows but does
    // not shrink.
    GrowToContents(this, DesignSize());
}

bool TfPS2PC::event(QEvent *e)
{
    if (Msg::Is(e, Msg::WM_PROGRESS)) {
        WMProgress();
        return true;
    }
    if (Msg::Is(e, Msg::WM_TRANSFER)) {
        WMTransfer();
        return true;
    }
    return QDialog::event(e);
}

// Neither handler turns the event loop: the run's own loop takes up events between
// batches of output.
void TfPS2PC::WMProgress()
{
    // The listing is read line by line as it arrives; it stays in ToolOutput meanwhile.
    if (reading_)
        reading_->ReadArrived();
}

// Drops the output gathered so far, which WMProgress leaves in place for the reading.
void TfPS2PC::WMTransfer()
{
    ToolOutputText::Clear();
}

QString TfPS2PC::Text(int number) const
{
    return output ? output->MessageText(number) : QString();
}

QString TfPS2PC::TextOr(const char *key, const QString &english) const
{
    return output ? output->TextOr(key, english) : english;
}

void TfPS2PC::Notice(const QString &text)
{
    if (output)
        output->Notify(2, Text(GARVOACTIV), text, 1000);
}

void TfPS2PC::ClearNotice()
{
    if (output)
        output->RefreshTrayIcon();
}

// Without a status window the count is 0, so the start buttons stay enabled.
int TfPS2PC::PendingJobs() const
{
    return status_ ? status_->JobCount : 0;
}

void TfPS2PC::UpdateStartButtons()
{
    // With 2 jobs waiting both buttons go grey and give the reason; at 0 the empty text gives them
    // their own tooltips back.
    const bool none = PendingJobs() == 0;
    pb_ps2ps2go->setEnabled(none);
    pb_isogo->setEnabled(none);
    // A greyed button says why, in its tooltip and, under the mouse, in the status line.
    const QString why = none ? QString() : QueueWaitsText();
    StatusTips::SetReason(pb_ps2ps2go, why);
    StatusTips::SetReason(pb_isogo, why);
}

// The one list serves all three pages, so its selection mode changes with the page: a single row
// for TAB_ISO, several for the other two. With no button checked nothing changes.
void TfPS2PC::Switch_Tab()
{
    if (pb_switch_iso->isChecked()) {
        lv_toc->setSelectionMode(QAbstractItemView::SingleSelection);
        Pages->setCurrentWidget(TAB_ISO);
    } else if (pb_switch_delete->isChecked()) {
        lv_toc->setSelectionMode(QAbstractItemView::ExtendedSelection);
        Pages->setCurrentWidget(TAB_DELETE);
    } else if (pb_switch_ps2->isChecked()) {
        lv_toc->setSelectionMode(QAbstractItemView::ExtendedSelection);
        Pages->setCurrentWidget(TAB_PS2);
    }
}

// Tells in the status line that a job was added. The caller takes the count before adding: 2
// before and 3 now means it went in, an equal count that nothing is reported. With a system tray
// the line is left alone, and without output there are no texts to build the message from.
void TfPS2PC::ConfirmAdd(int pendingBefore)
{
    if (!output || PendingJobs() <= pendingBefore || (tray_ && tray_->HasSystemTray()))
        return;
    l_status->setText(StatusLine(JobAddedText(*output, PendingJobs())));
}

void TfPS2PC::SetLanguage(TLanguageHolder *language)
{
    language_ = language;
    // Made before the language was known, the window shows it now.
    ChangeLang();
}
