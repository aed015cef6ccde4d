// The PS2 window's controls as designed: captions, hints, kinds and their places.
#include "f_PS2PC.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"
#include "platform/widgets/look.h"
#include "platform/widgets/pictures.h"
#include "client/u_tocmodel.h"
#include "settings/u_settings.h"
#include "platform/widgets/statustips.h"

namespace {

// The designed outer size is 668 by 430; less a standard single frame, that leaves
// this client area.
constexpr int ClientWidth = 660;
// The designed size less the frame and title bar: 668 - 8 = 660 wide and 430 - 27 = 403 high.
constexpr int ClientHeight = 403;
// Shared by the mode buttons and the strip that holds them; the strip's layout has no margin above
// or below, so the two heights must stay equal.
constexpr int StripHeight = 46;
constexpr int ModeWidth = 100;
// Pages is fixed at this height. With margins of 6 above and below on each page, the grid rows
// share 90 - 12 = 78 pixels, spacing included.
constexpr int PageHeight = 90;

// RGB(170, 213, 255), the list's light blue.
const QColor ListBackground(170, 213, 255);
const QColor FormatRed(217, 0, 0);

// Reads both texts as Latin-1, so literals passed here must keep to that set. Without a hint the
// tooltip is left as it was.
void Caption(QAbstractButton *button, const char *caption, const char *hint = nullptr)
{
    button->setText(QLatin1String(caption));
    if (hint)
        button->setToolTip(QLatin1String(hint));
}

// A list of the attached disks shows the whole entry chosen, whatever the disk's size and
// however long the label beside it is in the language in use; empty, it keeps some room.
void WideAsItsEntries(QComboBox *disks, int letters)
{
    disks->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    disks->setMinimumContentsLength(letters);
    // Its size for the entries is the least it gets: a list's own minimum counts only
    // the letters above.
    disks->setSizePolicy(QSizePolicy::Minimum, disks->sizePolicy().verticalPolicy());
}

// Makes the button one choice of its group. It must be checkable first, since setChecked() does
// nothing on a button that is not. setChecked() emits no clicked(), so a starting state set here
// does not count as a click.
void Toggle(QToolButton *button, QButtonGroup *group, bool down)
{
    button->setCheckable(true);
    button->setChecked(down);
    group->addButton(button);
}

// As wide as its caption needs, in any language.
void Action(QToolButton *button)
{
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumHeight(25);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

} // namespace

// The size without the window frame, which is what resize() expects.
QSize TfPS2PC::DesignSize()
{
    return {ClientWidth, ClientHeight};
}

// Fills the panels, then stacks them from top to bottom. The three pages are only put in place
// here; their contents come from BuildIsoPage, BuildDeletePage and BuildPs2Page. Each builder
// installs a layout on its widget, and a widget takes only one, so none may run twice for a
// window.
void TfPS2PC::BuildFrame()
{
    setWindowTitle(QStringLiteral("Morvane's GUI [PS2 Mode]"));
    resize(DesignSize());
    BuildSourcePanel();
    BuildModeStrip();
    BuildList();

    // The pages change with the mode buttons; they have no tabs of their own.
    Pages->addWidget(TAB_ISO);
    // The first page added to an empty stack becomes the current one, so TAB_ISO has to stay first
    // to match pb_switch_iso, the mode button that starts pressed.
    Pages->addWidget(TAB_DELETE);
    Pages->addWidget(TAB_PS2);
    Pages->setFixedHeight(PageHeight);

    auto *window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 2);
    window->setSpacing(2);
    window->addWidget(p_ip);
    window->addWidget(p_buttons);
    window->addWidget(p_filter);
    // The list alone has a stretch factor, so it takes the height gained when the window grows.
    window->addWidget(lv_toc, 1);
    window->addWidget(Pages);
    BuildFoot();
    window->addWidget(p_foot);
}

// The panel at the top: the console disk over LAN or as a local disk.
void TfPS2PC::BuildSourcePanel()
{
    p_ip->setFixedHeight(25);
    l_ps2ip->setText(QStringLiteral("PS2 IP Adrdess:"));
    df_ps2ip->setText(Settings::DefaultIp());
    df_ps2ip->setAlignment(Qt::AlignRight);
    df_ps2ip->setFixedWidth(100);
    l_ps2local->setText(QStringLiteral("local PS2 Device:"));
    WideAsItsEntries(cmb_ps2device, 10);
    pb_hdd_info->setIcon(Pictures::Icon(Pictures::Glyph::About));
    pb_hdd_info->setAutoRaise(true);
    pb_hdd_info->setFixedSize(23, 23);
    pb_hdd_info->setEnabled(false);
    pb_readtoc->setText(QStringLiteral("&Read TOC"));
    pb_readtoc->setIcon(Pictures::Icon(Pictures::Glyph::JobQueue));
    pb_readtoc->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pb_readtoc->setFixedHeight(23);
    auto *top = new QHBoxLayout(p_ip);
    top->setContentsMargins(4, 1, 4, 1);
    top->addWidget(l_ps2ip);
    top->addWidget(df_ps2ip);
    top->addSpacing(8);
    top->addWidget(l_ps2local);
    top->addWidget(cmb_ps2device, 1);
    top->addWidget(pb_hdd_info);
    top->addWidget(pb_readtoc);
}

// The strip under it: the three modes, the console's own buttons, LAN or local.
void TfPS2PC::BuildModeStrip()
{
    Caption(pb_switch_iso, "PS2 to ISO");
    pb_switch_iso->setIcon(Pictures::Icon(Pictures::Glyph::Ps2ToPc));
    Caption(pb_switch_delete, "Delete on PS2");
    pb_switch_delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    Caption(pb_switch_ps2, "PS2 to PS2");
    pb_switch_ps2->setIcon(Pictures::Icon(Pictures::Glyph::PcToPs2));
    for (TFlatButton *mode : {pb_switch_iso, pb_switch_delete, pb_switch_ps2}) {
        Toggle(mode, modeGroup_, mode == pb_switch_iso);
        mode->setIconSize(QSize(20, 20));
        // As wide as a longer translation needs, so that it stays on one line.
        mode->setFixedHeight(StripHeight);
        mode->setMinimumWidth(ModeWidth);
        mode->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    Caption(pb_shutdown, "Shutdown PS2");
    Caption(pb_printlist, "Print Imagelist");
    Caption(pb_switch_local, "Local", "PS2HDD is Local");
    Caption(pb_switch_lan, "LAN", "PS2HDD over LAN");
    // Only the look of the two buttons is set here. lan_mode and the enabled state of the address
    // field and device list change in pb_switch_lanClick and pb_switch_localClick.
    Toggle(pb_switch_local, sourceGroup_, false);
    Toggle(pb_switch_lan, sourceGroup_, true);
    for (QToolButton *button : {pb_shutdown, pb_printlist})
        Action(button);
    for (QToolButton *button : {pb_switch_local, pb_switch_lan})
        button->setFixedSize(46, 25);
    auto *strip = new QHBoxLayout(p_buttons);
    strip->setContentsMargins(4, 0, 4, 0);
    strip->setSpacing(2);
    strip->addWidget(pb_switch_iso);
    strip->addWidget(pb_switch_delete);
    strip->addWidget(pb_switch_ps2);
    // Pushes the console's buttons and the source choice to the right edge.
    strip->addStretch(1);
    strip->addWidget(pb_shutdown);
    strip->addWidget(pb_printlist);
    strip->addSpacing(12);
    strip->addWidget(pb_switch_local);
    strip->addWidget(pb_switch_lan);
    p_buttons->setFixedHeight(StripHeight);
}

// The image list: read-only, whole rows, in the order of the names until the user sorts
// it by a column; the filter field above it.
void TfPS2PC::BuildList()
{
    l_tocfilter->setText(QStringLiteral("Filter:"));
    l_tocfilter->setBuddy(df_tocfilter);
    df_tocfilter->setClearButtonEnabled(true);
    auto *filter = new QHBoxLayout(p_filter);
    filter->setContentsMargins(4, 0, 4, 0);
    filter->addWidget(l_tocfilter);
    filter->addWidget(df_tocfilter, 1);

    lv_toc->setFont(Look::Font(Look::Face::MsSansSerif, 8, false));  // not the window's bold
    lv_toc->setModel(TocModel);
    lv_toc->setRootIsDecorated(false);
    lv_toc->setItemsExpandable(false);
    lv_toc->setUniformRowHeights(true);
    lv_toc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv_toc->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv_toc->setSelectionMode(QAbstractItemView::SingleSelection);
    lv_toc->header()->setStretchLastSection(false);
    lv_toc->header()->setSectionsMovable(false);
    lv_toc->header()->setSortIndicator(TTocModel::NameColumn, Qt::AscendingOrder);
    lv_toc->setSortingEnabled(true);
    FitColumns();
    QPalette palette = lv_toc->palette();
    palette.setColor(QPalette::Base, ListBackground);
    // The selection stays visible when the list has no focus.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    lv_toc->setPalette(palette);
}

void TfPS2PC::FitColumns()
{
    // The designed widths, or as wide as a language's caption needs.
    const int widths[12] = {200, 85, 50, 80, 28, 28, 28, 28, 28, 28, 28, 28};
    QHeaderView *header = lv_toc->header();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    for (int column = 0; column < 12; ++column) {
        const QString caption = TocModel->headerData(column, Qt::Horizontal).toString();
        int need = header->fontMetrics().horizontalAdvance(caption) + 2 * margin;
        if (column == header->sortIndicatorSection())
            need += mark + margin;
        header->resizeSection(column, std::max(widths[column], need));
    }
}

void TfPS2PC::BuildFoot()
{
    l_status->setTextFormat(Qt::PlainText);
    l_hddspace->setTextFormat(Qt::PlainText);
    l_hddspace->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The line keeps its room while it is empty, so the list does not jump.
    p_foot->setFixedHeight(p_foot->fontMetrics().height() + 6);
    auto *foot = new QHBoxLayout(p_foot);
    foot->setContentsMargins(6, 0, 6, 0);
    foot->addWidget(l_status, 1);
    foot->addWidget(l_hddspace);
    StatusTips::ShowIn(this, l_status);
}

// Both buttons lead to pb_isogoClick; pb_isoaddjob gets there with job_mode 99, and then the two
// check boxes are not used. lv_tocSelectItem enables them with the selection, pb_isogo only while
// no jobs are pending.
void TfPS2PC::BuildIsoPage()
{
    l_sel_folder->setText(QStringLiteral("Select target Folder:"));
    cb_shutdown_iso->setText(QStringLiteral("Shutdown PS2 on end"));
    cb_shutdown_pc_iso->setText(QStringLiteral("Shutdown Computer on end"));
    Caption(pb_isoaddjob, "Add to Job Queue", "Add to Job Queue");
    Caption(pb_isogo, "Start Job", "Start Job");
    Action(pb_isoaddjob);
    Action(pb_isogo);

    auto *grid = new QGridLayout(TAB_ISO);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->addWidget(l_sel_folder, 0, 0);
    grid->addWidget(df_iso, 0, 1, 1, 2);
    grid->addWidget(cb_shutdown_iso, 1, 1);
    grid->addWidget(pb_isoaddjob, 1, 2);
    grid->addWidget(cb_shutdown_pc_iso, 2, 1);
    grid->addWidget(pb_isogo, 2, 2);
    // The middle column takes the spare width, so the folder field grows and the buttons stay at
    // the right.
    grid->setColumnStretch(1, 1);
}

void TfPS2PC::BuildDeletePage()
{
    l_del_image->setText(QStringLiteral("The following Image will be deleted:"));
    L_DelImage->setTextInteractionFlags(Qt::NoTextInteraction);
    // The label shows an image name read from the disk, which may contain characters that look
    // like markup.
    L_DelImage->setTextFormat(Qt::PlainText);
    Caption(pb_delete, "Delete Images");
    Caption(pb_format, "Format");
    Action(pb_delete);
    Action(pb_format);
    QPalette red = pb_format->palette();
    // Without a colour group this sets the active, inactive and disabled colours alike, so the
    // caption is red in each state.
    red.setColor(QPalette::ButtonText, FormatRed);
    pb_format->setPalette(red);

    auto *grid = new QGridLayout(TAB_DELETE);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->addWidget(l_del_image, 0, 0);
    grid->addWidget(L_DelImage, 1, 0);
    grid->addWidget(pb_delete, 0, 1);
    grid->addWidget(pb_format, 2, 1);
    grid->setColumnStretch(0, 1);
}

void TfPS2PC::BuildPs2Page()
{
    l_tps2ip->setText(QStringLiteral("PS2 IP Adrdess:"));
    df_ps2tip->setText(Settings::DefaultIp());
    df_ps2tip->setAlignment(Qt::AlignRight);
    df_ps2tip->setFixedWidth(100);
    l_tps2local->setText(QStringLiteral("local PS2 Device:"));
    cmb_ps2target->setEnabled(false);
    WideAsItsEntries(cmb_ps2target, 10);
    Caption(pb_switch_tlocal, "Local", "PS2HDD is Local");
    Caption(pb_switch_tlan, "LAN", "PS2HDD over LAN");
    Toggle(pb_switch_tlocal, targetGroup_, false);
    Toggle(pb_switch_tlan, targetGroup_, true);
    for (QToolButton *button : {pb_switch_tlocal, pb_switch_tlan})
        button->setFixedSize(46, 25);
    cb_shutdown_ps2->setText(QStringLiteral("Shutdown PS2 on end"));
    cb_shutdown_pc_ps2->setText(QStringLiteral("Shutdown Computer on end"));
    Caption(pb_ps2ps2job, "Add to Job Queue", "Add to Job Queue");
    Caption(pb_ps2ps2go, "Start Job", "Start Job");
    Action(pb_ps2ps2job);
    Action(pb_ps2ps2go);

    auto *grid = new QGridLayout(TAB_PS2);
    grid->setContentsMargins(4, 6, 8, 6);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(2);
    pair->addWidget(pb_switch_tlocal);
    pair->addWidget(pb_switch_tlan);
    grid->addLayout(pair, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(l_tps2ip, 0, 1);
    grid->addWidget(df_ps2tip, 0, 2);
    grid->addWidget(l_tps2local, 1, 1);
    grid->addWidget(cmb_ps2target, 1, 2, 1, 2);
    grid->addWidget(cb_shutdown_ps2, 0, 4);
    grid->addWidget(cb_shutdown_pc_ps2, 1, 4);
    grid->addWidget(pb_ps2ps2job, 0, 5);
    grid->addWidget(pb_ps2ps2go, 1, 5);
    grid->setColumnStretch(3, 1);
}
