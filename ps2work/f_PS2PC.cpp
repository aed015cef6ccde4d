// The PS2 window's frame: the choice of the console disk, the mode pages, the image
// list read from the tool, and the window's two tool-output messages.
#include "f_PS2PC.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "dialogs.h"
#include "inifile.h"
#include "messages.h"
#include "paths.h"
#include "trayicon.h"
#include "u_address.h"
#include "u_commands.h"
#include "u_jobs.h"
#include "u_language.h"
#include "u_listings.h"
#include "u_settings.h"
#include "u_tesk.h"
#include "u_toolpath.h"
#include "u_visibleoutput.h"
#include "widgets/fileedit.h"
#include "widgets/flatbutton.h"
#include "widgets/windowfont.h"
#include "windowfit.h"

namespace {

template <typename Widget>
Widget *Make(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

const QString NoImageSelected = QStringLiteral("## No Image seleced ##");

// The designed captions of the twelve list columns, in column order.
const QStringList ColumnCaptions = {
    QStringLiteral("Application"), QStringLiteral("Startup"), QStringLiteral("Type"),
    QStringLiteral("Size (GB)"),   QStringLiteral("M1"),      QStringLiteral("M2"),
    QStringLiteral("M3"),          QStringLiteral("M4"),      QStringLiteral("M5"),
    QStringLiteral("M6"),          QStringLiteral("M7"),      QStringLiteral("M8")};

// One row of the image list, read-only. It keeps the parsed record's texts (shared, not
// copied) and answers for its columns itself: a QTreeWidgetItem's own storage per column
// and role costs several times as much, which a list of many thousand rows feels.
class TocItem : public QTreeWidgetItem {
public:
    TocItem(TTesk_Toc &record, QByteArray rawName)
        : texts_{record.ImageName, record.StartupId, record.MediaType, record.SizeGb},
          rawName_(std::move(rawName))
    {
        for (int mode = 1; mode <= 8; ++mode) {
            // The parser marks every mode with the same text.
            if (!record.Mode(mode).isEmpty()) {
                modes_ |= 1u << (mode - 1);
                mark_ = record.Mode(mode);
            }
        }
    }

    QVariant data(int column, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            if (column >= 0 && column < 4)
                return texts_[column];
            if (column >= 4 && column < 12)
                return modes_ & (1u << (column - 4)) ? mark_ : QString();
        } else if (role == Qt::TextAlignmentRole) {
            if (column == 3)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (column >= 4 && column <= 6)
                return int(Qt::AlignCenter);
        } else if (role == TfPS2PC::RawNameRole && column == 0) {
            return rawName_;
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    QString texts_[4]; // name, startup ID, media type, size
    QString mark_;
    QByteArray rawName_;
    unsigned modes_ = 0; // bit d-1 for mode d
};

// "%3.2n": two decimals with group separators, at least three characters wide.
QString Gb(double value)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2).rightJustified(3, QLatin1Char(' '));
}

// The Target of a device entry: its text up to and including its first ":".
QByteArray EntryTarget(const QString &entry)
{
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? QByteArray() : entry.left(colon + 1).toLocal8Bit();
}

// The image names of a table of contents exactly as the tool sent them: the text of
// each image line from character 44 on. The parsed records carry them decoded, which
// loses bytes the local codec cannot represent.
QList<QByteArray> RawImageNames(const QByteArray &output, int count)
{
    const QList<QByteArray> lines = OutputLines(output);
    QList<QByteArray> names;
    for (int i = 0; i < count && i + 1 < lines.size(); ++i)
        names << lines[i + 1].mid(43);
    return names;
}

} // namespace

TfPS2PC::TfPS2PC(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      p_ip(Make<QWidget>(WithWindowFont(this), "p_ip")),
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
      lv_toc(Make<QTreeWidget>(this, "lv_toc")),
      PageControl1(Make<QStackedWidget>(this, "PageControl1")),
      TAB_ISO(Make<QWidget>(PageControl1, "TAB_ISO")),
      TAB_DELETE(Make<QWidget>(PageControl1, "TAB_DELETE")),
      TAB_PS2(Make<QWidget>(PageControl1, "TAB_PS2")),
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

void TfPS2PC::SetTrayIcon(TTrayIcon *tray)
{
    tray_ = tray;
}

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

void TfPS2PC::SetRunning(bool running)
{
    running_ = running;
    for (QWidget *area : {p_ip, p_buttons, static_cast<QWidget *>(PageControl1)})
        area->setEnabled(!running);
}

void TfPS2PC::ConnectHandlers()
{
    for (QAbstractButton *mode : {pb_switch_iso, pb_switch_delete, pb_switch_ps2})
        connect(mode, &QAbstractButton::clicked, this, &TfPS2PC::Switch_Tab);
    connect(pb_switch_tlan, &QAbstractButton::clicked, this, &TfPS2PC::pb_switch_tlanClick);
    OnClick(pb_switch_lan, &TfPS2PC::pb_switch_lanClick);
    OnClick(pb_switch_local, &TfPS2PC::pb_switch_localClick);
    OnClick(pb_switch_tlocal, &TfPS2PC::pb_switch_tlocalClick);
    connect(cmb_ps2device, &QComboBox::activated, this,
            [this] { Guarded(&TfPS2PC::cmb_ps2deviceClick); });
    OnClick(pb_readtoc, &TfPS2PC::pb_readtocClick);
    connect(lv_toc->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfPS2PC::ListSelectionChanged);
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
    PageControl1->setCurrentWidget(TAB_ISO);
    const std::initializer_list<QWidget *> off = {cmb_ps2device, cmb_ps2target, pb_isoaddjob,
                                                   pb_isogo, pb_delete, pb_ps2ps2go,
                                                   pb_ps2ps2job};
    for (QWidget *control : off)
        control->setEnabled(false);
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
    if (output)
        output->CloseLanguage();
    output = TVisibleOutput::Create(tray_, CurrentLanguageFile());
}

void TfPS2PC::done(int result)
{
    // Closing while a tool runs would pull the notice object from under the handler
    // that is still waiting for the tool; the window closes once the run is over.
    if (running_)
        return;
    FormClose();
    QDialog::done(result);
}

void TfPS2PC::FormClose()
{
    if (output) {
        output->CloseLanguage();
        output = nullptr;
    }
}

void TfPS2PC::ChangeLang()
{
    const TIniText language = CurrentLanguageText();
    for (const char *section : {"BUTTONS", "LABEL", "CHECKBOX"})
        ApplySection(this, language, QLatin1String(section));
    for (int column = 0; column < int(ColumnCaptions.size()); ++column) {
        lv_toc->headerItem()->setText(
            column, LanguageText(language, QStringLiteral("TOCLIST"), QString::number(column),
                                 ColumnCaptions[column]));
    }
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

void TfPS2PC::WMProgress()
{
    // The listing stays in ToolOutput: ReadToc parses it once the tool has ended.
    Msg::ProcessMessages();
}

void TfPS2PC::WMTransfer()
{
    ToolOutput.clear();
    Msg::ProcessMessages();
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

int TfPS2PC::PendingJobs() const
{
    return status_ ? status_->JobCount : 0;
}

void TfPS2PC::UpdateStartButtons()
{
    const bool none = PendingJobs() == 0;
    pb_ps2ps2go->setEnabled(none);
    pb_isogo->setEnabled(none);
}

void TfPS2PC::Switch_Tab()
{
    if (pb_switch_iso->isChecked()) {
        lv_toc->setSelectionMode(QAbstractItemView::SingleSelection);
        PageControl1->setCurrentWidget(TAB_ISO);
    } else if (pb_switch_delete->isChecked()) {
        lv_toc->setSelectionMode(QAbstractItemView::ExtendedSelection);
        PageControl1->setCurrentWidget(TAB_DELETE);
    } else if (pb_switch_ps2->isChecked()) {
        lv_toc->setSelectionMode(QAbstractItemView::ExtendedSelection);
        PageControl1->setCurrentWidget(TAB_PS2);
    }
}

void TfPS2PC::ClearImageList()
{
    lv_toc->clear();
    HddTotal = HddUsed = HddFree = 0;
    pb_hdd_info->setEnabled(false);
    pb_hdd_info->setToolTip(QString());
    l_hddspace->clear();
    // The actions that want a selected image follow the now empty list.
    lv_tocSelectItem(nullptr, false);
}

QString TfPS2PC::SpaceText() const
{
    return FillPlaceholders(TextOr("S_HDDSPACE", QStringLiteral("%s GB total, %s GB free")),
                            {Gb(HddTotal).trimmed(), Gb(HddFree).trimmed()});
}

void TfPS2PC::ConfirmAdd(int pendingBefore)
{
    if (!output || PendingJobs() <= pendingBefore || (tray_ && tray_->HasSystemTray()))
        return;
    l_status->setText(StatusLine(JobAddedText(*output, PendingJobs())));
}

void TfPS2PC::pb_hdd_infoClick()
{
    Dialogs::Information(SpaceText());
}

void TfPS2PC::pb_switch_lanClick()
{
    if (!pb_switch_lan->isChecked())
        return;
    if (!lan_mode)
        ClearImageList();
    pb_shutdown->setEnabled(true);
    df_ps2ip->setEnabled(true);
    cmb_ps2device->setEnabled(false);
    lan_mode = true;
}

void TfPS2PC::ListLocalDisks(QComboBox *devices, bool consoleDisksOnly)
{
    auto tool = TTesk::Create(QByteArray(), false, nullptr, 0, ToolPath::Folder());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Notice(Text(READINGDEVICE));
    QStringList disks;
    tool->QueryDevices(&disks, nullptr, consoleDisksOnly);
    devices->addItems(disks);
    // The source list starts on its first disk; the second disk is left for the user.
    devices->setCurrentIndex(devices == cmb_ps2device && devices->count() > 0 ? 0 : -1);
    ClearNotice();
    QApplication::restoreOverrideCursor();
}

void TfPS2PC::pb_switch_localClick()
{
    if (!pb_switch_local->isChecked())
        return;
    df_ps2ip->setEnabled(false);
    pb_shutdown->setEnabled(false);
    cmb_ps2device->setEnabled(true);
    lan_mode = false;
    ClearImageList();
    cmb_ps2device->clear();
    ListLocalDisks(cmb_ps2device, false);
    if (cmb_ps2device->count() == 0) {
        pb_switch_lan->setChecked(true);
        pb_switch_lanClick();
        Dialogs::Warning(Text(SWITCHTOLAN));
    }
}

void TfPS2PC::cmb_ps2deviceClick()
{
    if (cmb_ps2device->currentText().contains(QLatin1String("PS")))
        pb_readtocClick();
}

bool TfPS2PC::LocalTarget(const QComboBox *devices, QByteArray &target)
{
    if (devices->count() == 0) {
        Dialogs::Error(Text(NOLOCALDEVICE));
        return false;
    }
    if (devices->currentIndex() < 0) {
        Dialogs::Error(Text(SELECTLOCALDEVICE));
        return false;
    }
    target = EntryTarget(devices->currentText());
    return true;
}

bool TfPS2PC::SourceTarget(QByteArray &target)
{
    // Blanks or quotes in the address would reach the tool as arguments of their own.
    if (lan_mode)
        return ConsoleAddress(df_ps2ip->text(), l_ps2ip->text(), target);
    return LocalTarget(cmb_ps2device, target);
}

void TfPS2PC::pb_readtocClick()
{
    pb_hdd_info->setEnabled(false);
    QByteArray target;
    if (!SourceTarget(target))
        return;
    auto tool = TTesk::Create(target, lan_mode, this, Msg::WM_PROGRESS, ToolPath::Folder());
    tool->Sentence = Text(ERRORTOC);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Notice(Text(READINGTOC));

    QList<TTesk_Toc> table(201);
    int32_t count = 0;
    TDiskTotals totals;
    int read = 0;
    {
        const RunningTool running(*this);
        read = tool->ReadToc(table, count, totals);
    }
    if (read < 0) {
        QApplication::restoreOverrideCursor();
        // A tool that failed has said so in its own box, under the same sentence.
        if (!tool->Reported())
            tool->ReportError(Text(ERRORTOC));
        ClearNotice();
        // What is listed would pass for the contents of the disk that failed.
        ClearImageList();
        return;
    }
    HddTotal = totals.Total;
    HddUsed = totals.Used;
    HddFree = totals.Free;
    const QList<QByteArray> rawNames = RawImageNames(ToolOutput, count);

    QApplication::restoreOverrideCursor();
    ClearNotice();
    pb_hdd_info->setEnabled(true);
    // The hint's lines end in CR, which a tooltip shows only as a line feed.
    pb_hdd_info->setToolTip(QStringLiteral("Total: %1 GB\nUsed: %2 GB\nFree: %3 GB")
                                .arg(Gb(HddTotal), Gb(HddUsed), Gb(HddFree)));
    l_hddspace->setText(SpaceText());

    lv_toc->clear();
    // The rows are made apart from the list and handed over in one go: the list then
    // lays itself out once, not once per row.
    QList<QTreeWidgetItem *> rows;
    rows.reserve(qMin(int(count), int(table.size())));
    for (int i = 0; i < count && i < int(table.size()); ++i) {
        TTesk_Toc &record = table[i];
        rows << new TocItem(record,
                            i < rawNames.size() ? rawNames[i] : record.ImageName.toLocal8Bit());
    }
    lv_toc->addTopLevelItems(rows);
    lv_toc->sortItems(0, Qt::AscendingOrder);

    if (count <= 0)
        Dialogs::Warning(Text(TOCEMTPY));
    else
        pb_printlist->setEnabled(true);
}

QTreeWidgetItem *TfPS2PC::FirstSelected() const
{
    for (int i = 0; i < lv_toc->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lv_toc->topLevelItem(i);
        if (item->isSelected())
            return item;
    }
    return nullptr;
}

void TfPS2PC::ListSelectionChanged(const QItemSelection &selected,
                                   const QItemSelection &deselected)
{
    // One call per row that changed, as the platform's list view reports them: the rows
    // left first, so that the row picked last is the one the label names.
    for (const QModelIndex &index : deselected.indexes()) {
        if (index.column() == 0)
            lv_tocSelectItem(lv_toc->itemFromIndex(index), false);
    }
    for (const QModelIndex &index : selected.indexes()) {
        if (index.column() == 0)
            lv_tocSelectItem(lv_toc->itemFromIndex(index), true);
    }
}

void TfPS2PC::lv_tocSelectItem(QTreeWidgetItem *item, bool selected)
{
    const bool any = !lv_toc->selectedItems().isEmpty();
    const bool none = PendingJobs() == 0;
    if (PageControl1->currentWidget() == TAB_ISO) {
        pb_isoaddjob->setEnabled(any);
        pb_isogo->setEnabled(any && none);
    } else if (PageControl1->currentWidget() == TAB_PS2) {
        pb_ps2ps2job->setEnabled(any);
        pb_ps2ps2go->setEnabled(any && none);
    } else if (PageControl1->currentWidget() == TAB_DELETE) {
        L_DelImage->setText(selected && item ? item->text(0) : NoImageSelected);
        pb_delete->setEnabled(any);
    }
}

TReportRow TfPS2PC::GetTocRow(int index) const
{
    TReportRow row;
    if (const QTreeWidgetItem *item = lv_toc->topLevelItem(index)) {
        row.Name = item->text(0);
        row.StartupId = item->text(1);
        row.Type = item->text(2);
        row.Size = item->text(3);
    }
    return row;
}

void TfPS2PC::pb_printlistClick()
{
    if (lv_toc->topLevelItemCount() == 0)
        pb_readtocClick();
    if (lv_toc->topLevelItemCount() == 0)
        return;
    TReportSource source;
    source.RowCount = [this] { return lv_toc->topLevelItemCount(); };
    source.GetTocRow = [this](int index) { return GetTocRow(index); };
    source.HddTotal = [this] { return HddTotal; };
    source.HddFree = [this] { return HddFree; };
    // The preview returns once it is closed; the report has nothing left to do then, so
    // it goes instead of piling up with the window.
    TfReport report(source, this);
    report.RowIndex = 0;
    report.Preview(this);
}
