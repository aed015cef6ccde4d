/*
 * Shows the pending jobs held by the status window as rows of a list, and turns the user's clicks,
 * keys and drops into changes of that queue. The window keeps no copy of the jobs: each row
 * carries only a job number, the selection is read back as numbers, and the status window's own
 * list is edited through them. Deleting and moving renumber jobs, so the rows are rebuilt
 * afterwards, before a number is read from them again. Starting hands over the two power-off
 * choices, sends the start message and closes the window.
 */
#include "f_jobqueue.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "client/u_commands.h"
#include "platform/dialogs.h"
#include "platform/dropfiles.h"
#include "f_Status.h"
#include "u_queueguard.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "settings/u_language.h"
#include "platform/widgets/look.h"

namespace {

// The job's number is stored with its row because the row index can't stand for it: unnamed jobs
// get no row. With jobs 1 to 3 and job 2 unnamed, the second row holds job 3.
constexpr int JobNumberRole = Qt::UserRole;

// Delphi's $FFD5AA is blue FF, green D5, red AA.
const QColor ListBackground(0xAA, 0xD5, 0xFF);

} // namespace

// Members are initialised in the order the class declares them, so StartPanel and JobMenu must
// stay declared before the button, boxes and actions that take them as parents.
TfJobQueue::TfJobQueue(TfStatus *status, QWidget *parent)
    : QDialog(parent),
      lv_job(new QTreeWidget(this)),
      StartPanel(new QWidget(this)),
      pb_jobgo(new QToolButton(StartPanel)),
      cb_shutdown_ps2(new QCheckBox(StartPanel)),
      cb_shutdown_pc_ps2(new QCheckBox(StartPanel)),
      JobMenu(new QMenu(this)),
      PO_Delete(new QAction(JobMenu)),
      PO_ChangeJob(new QAction(JobMenu)),
      PO_MoveUp(new QAction(JobMenu)),
      PO_MoveDown(new QAction(JobMenu)),
      status_(status)
{
    setObjectName(QStringLiteral("fJobQueue"));
    setWindowTitle(QStringLiteral("Morvane's GUI [Job Queue]"));
    setFont(Look::WindowFont());
    resize(475, 373);

    BuildList();
    BuildMenu();
    BuildStartPanel();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(lv_job);
    layout->addWidget(StartPanel);

    // The rebuild shows newly queued files only if the receivers of FilesDropped have finished by
    // then, which holds for directly connected slots. A queued connection would add the jobs after
    // the list was drawn.
    DropFiles::Route(this, [this](const QStringList &paths) {
        emit FilesDropped(paths);
        BuildJobWindow();
    });
    // No language holder is set yet at this point, so SetLanguage later runs the captions through
    // again.
    FormCreate();
    BuildJobWindow();
}

void TfJobQueue::BuildList()
{
    lv_job->setObjectName(QStringLiteral("lv_job"));
    lv_job->setFont(Look::Font(Look::Face::MsSansSerif, 8, true));
    lv_job->setColumnCount(2);
    lv_job->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Jobname")});
    // Without this the last column would be stretched to the window's edge and the 400 pixels set
    // for it below would not hold.
    lv_job->header()->setStretchLastSection(false);
    lv_job->header()->resizeSection(0, 40);
    lv_job->header()->resizeSection(1, 400);
    lv_job->setRootIsDecorated(false);
    lv_job->setItemsExpandable(false);
    lv_job->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv_job->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows at once, so that many jobs can be deleted or moved in one go.
    lv_job->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lv_job->setFrameShape(QFrame::StyledPanel);
    QPalette palette = lv_job->palette();
    palette.setColor(QPalette::Base, ListBackground);
    // The selection stays visible when the list has no focus.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    lv_job->setPalette(palette);
    lv_job->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lv_job, &QWidget::customContextMenuRequested, this,
            &TfJobQueue::lv_jobContextMenu);
}

void TfJobQueue::BuildMenu()
{
    JobMenu->setObjectName(QStringLiteral("PopupMenu1"));
    PO_Delete->setObjectName(QStringLiteral("PO_Delete"));
    PO_Delete->setText(QStringLiteral("Delete Job"));
    PO_ChangeJob->setObjectName(QStringLiteral("PO_ChangeJob"));
    PO_ChangeJob->setText(QStringLiteral("Change Execute String"));
    PO_MoveUp->setObjectName(QStringLiteral("PO_MoveUp"));
    PO_MoveUp->setText(QStringLiteral("Move Up"));
    PO_MoveDown->setObjectName(QStringLiteral("PO_MoveDown"));
    PO_MoveDown->setText(QStringLiteral("Move Down"));
    JobMenu->addAction(PO_Delete);
    JobMenu->addAction(PO_ChangeJob);
    JobMenu->addAction(PO_MoveUp);
    JobMenu->addAction(PO_MoveDown);
    connect(PO_Delete, &QAction::triggered, this, &TfJobQueue::PO_DeleteClick);
    connect(PO_ChangeJob, &QAction::triggered, this, &TfJobQueue::PO_ChangeJobClick);
    connect(PO_MoveUp, &QAction::triggered, this, &TfJobQueue::PO_MoveUpClick);
    connect(PO_MoveDown, &QAction::triggered, this, &TfJobQueue::PO_MoveDownClick);
    // The keys work on the list without opening the menu.
    const QList<QPair<QAction *, QKeySequence>> keys = {
        {PO_Delete, QKeySequence(Qt::Key_Delete)},
        {PO_MoveUp, QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {PO_MoveDown, QKeySequence(Qt::CTRL | Qt::Key_Down)}};
    for (const auto &[action, key] : keys) {
        action->setShortcut(key);
        // The keys act only while the list or a child of it has the focus. This needs the action
        // to be added to the list itself; being in the popup menu is not enough.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        lv_job->addAction(action);
    }
}

void TfJobQueue::BuildStartPanel()
{
    StartPanel->setObjectName(QStringLiteral("Panel1"));
    StartPanel->setFixedHeight(56);
    cb_shutdown_ps2->setObjectName(QStringLiteral("cb_shutdown_ps2"));
    cb_shutdown_ps2->setText(QStringLiteral("Shutdown PS2 on end"));
    cb_shutdown_pc_ps2->setObjectName(QStringLiteral("cb_shutdown_pc_ps2"));
    cb_shutdown_pc_ps2->setText(QStringLiteral("Shutdown Computer on end"));
    pb_jobgo->setObjectName(QStringLiteral("pb_jobgo"));
    pb_jobgo->setText(QStringLiteral("Start Queue"));
    pb_jobgo->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    pb_jobgo->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    pb_jobgo->setAutoRaise(true);
    // The designed 100 pixels, or as wide as the language's caption needs.
    pb_jobgo->setFixedHeight(49);
    pb_jobgo->setMinimumWidth(100);
    pb_jobgo->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(pb_jobgo, &QToolButton::clicked, this, &TfJobQueue::pb_jobgoClick);

    auto *boxes = new QVBoxLayout;
    boxes->addWidget(cb_shutdown_ps2);
    boxes->addWidget(cb_shutdown_pc_ps2);
    auto *panelLayout = new QHBoxLayout(StartPanel);
    // Upper and lower margin plus the button make 3 + 49 + 3 = 55 pixels, which fits the panel's
    // fixed height of 56.
    panelLayout->setContentsMargins(8, 3, 3, 3);
    panelLayout->addLayout(boxes);
    panelLayout->addStretch();
    panelLayout->addWidget(pb_jobgo);
}

void TfJobQueue::FormCreate()
{
    ChangeLang();
}

// Can be run again at each language change: it sets captions only and touches no rows, so the list
// and its selection stay as they are. The header's keys "0" and "1" are the column numbers.
void TfJobQueue::ChangeLang()
{
    const TIniText language = LanguageTextOf(language_);
    ApplySection(this, language, QStringLiteral("BUTTONS"));
    ApplySection(this, language, QStringLiteral("CHECKBOX"));
    const QString section = QStringLiteral("JOBQ");
    QTreeWidgetItem *header = lv_job->headerItem();
    header->setText(0, LanguageText(language, section, QStringLiteral("0"),
                                    QStringLiteral("No.")));
    header->setText(1, LanguageText(language, section, QStringLiteral("1"),
                                    QStringLiteral("Jobname")));
    PO_Delete->setText(LanguageText(language, section, QStringLiteral("Delete"),
                                    QStringLiteral("Delete Job")));
    PO_ChangeJob->setText(LanguageText(language, section, QStringLiteral("ChangeJob"),
                                       QStringLiteral("Change Execute String")));
    PO_MoveUp->setText(LanguageText(language, section, QStringLiteral("MoveUp"),
                                    QStringLiteral("Move Up")));
    PO_MoveDown->setText(LanguageText(language, section, QStringLiteral("MoveDown"),
                                      QStringLiteral("Move Down")));
}

void TfJobQueue::BuildJobWindow()
{
    // Clearing deletes the row items, and the selection and current row go with them; a caller
    // that wants them back goes through Reselect.
    lv_job->clear();
    if (status_) {
        // The count is held within 0 to MaxJobs, so that k stays inside the array, whose slots run
        // from 0 to MaxJobs with slot 0 unused.
        const int count = std::clamp(status_->JobCount, 0, MaxJobs);
        for (int k = 1; k <= count; ++k) {
            const QString &name = status_->Jobs[k].JobName;
            if (name.isEmpty())
                continue;
            auto *row = new QTreeWidgetItem(lv_job, {QString::number(k), name});
            row->setData(0, JobNumberRole, k);
        }
    }
    pb_jobgo->setEnabled(lv_job->topLevelItemCount() > 0);
}

// Checks each number against the present JobCount, since the rows may be older than the queue: if
// five rows are shown and three jobs remain, rows 4 and 5 are left out. The result is empty when
// the status window is gone, so a caller that gets a number may use status_ without testing it.
QList<int> TfJobQueue::SelectedJobs() const
{
    QList<int> jobs;
    if (!status_)
        return jobs;
    for (int row = 0; row < lv_job->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = lv_job->topLevelItem(row);
        const int k = item->data(0, JobNumberRole).toInt();
        if (item->isSelected() && k >= 1 && k <= status_->JobCount)
            jobs.append(k);
    }
    return jobs;
}

int TfJobQueue::SelectedJob() const
{
    const QList<int> jobs = SelectedJobs();
    if (jobs.isEmpty())
        return 0;
    // With extended selection the current row need not be selected, for instance after a
    // Ctrl+click that took it out of the selection.
    const QTreeWidgetItem *current = lv_job->currentItem();
    if (current && current->isSelected()) {
        const int k = current->data(0, JobNumberRole).toInt();
        if (jobs.contains(k))
            return k;
    }
    return jobs.first();
}

void TfJobQueue::lv_jobContextMenu(const QPoint &position)
{
    // A right-click on a row of the selection keeps the selection for the menu.
    if (QTreeWidgetItem *row = lv_job->itemAt(position); row && !row->isSelected())
        lv_job->setCurrentItem(row);
    // The position arrives in the coordinates of the list's viewport, not of the list with its
    // header, so it is mapped from there.
    JobMenu->popup(lv_job->viewport()->mapToGlobal(position));
}

void TfJobQueue::Reselect(const QList<int> &jobs)
{
    BuildJobWindow();
    for (int row = 0; row < lv_job->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = lv_job->topLevelItem(row);
        if (!jobs.contains(item->data(0, JobNumberRole).toInt()))
            continue;
        // The Select flag adds the row to those already selected; the plain call would leave just
        // the last one. The current row ends on the last job of the block.
        if (!item->isSelected())
            lv_job->setCurrentItem(item, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TfJobQueue::PO_DeleteClick()
{
    const QList<int> jobs = SelectedJobs();
    if (jobs.isEmpty())
        return;
    // RemoveJobs reports the change itself, so JobsChanged is not called here.
    status_->RemoveJobs(jobs);
    BuildJobWindow();
}

// Moving jobs 2 and 3 up returns 1 and 2, and those rows are selected, so pressing the key again
// moves the same jobs on. With job 1 in the selection nothing moves up, and the old numbers come
// back and are selected again.
void TfJobQueue::MoveSelected(int step)
{
    const QList<int> jobs = SelectedJobs();
    if (jobs.isEmpty())
        return;
    Reselect(status_->MoveJobs(jobs, step));
}

void TfJobQueue::PO_MoveUpClick()
{
    MoveSelected(-1);
}

void TfJobQueue::PO_MoveDownClick()
{
    MoveSelected(1);
}

void TfJobQueue::PO_ChangeJobClick()
{
    const int k = SelectedJob();
    if (k == 0)
        return;
    TTesk_Job &job = status_->Jobs[k];
    const QString initial = QString::fromLocal8Bit(job.ExecuteString);
    QString value = initial;
    if (!Dialogs::InputQuery(QStringLiteral("Execute String:"),
                             QStringLiteral("Change Execute String"), value))
        return;
    // A line break would cut the command line there, and cost the job at the next start
    // when the saved queue is read: the job stays as it was.
    if (value != initial && HoldsControlCharacter(value)) {
        Dialogs::Warning(ControlCharacterText(QStringLiteral("Execute String")));
        return;
    }
    // Bytes the local codec cannot show must survive an OK that changed nothing.
    if (value != initial) {
        job.ExecuteString = value.toLocal8Bit();
        // The field was written directly, so the change has to be reported here. The rows show
        // only number and name, neither of which changed, so the list is not rebuilt.
        status_->JobsChanged();
    }
}

void TfJobQueue::pb_jobgoClick()
{
    // A queue that stops at its first "not enough free space" may do so hours in.
    if (status_ && !QueueGuard::MayStart(*status_))
        return;
    if (status_) {
        // Both choices are stored before the message goes out, so that the start finds them set.
        // When the check above refuses, neither is written and the window stays open.
        status_->PowerOffConsole = cb_shutdown_ps2->isChecked();
        status_->ShutdownPc = cb_shutdown_pc_ps2->isChecked();
        Msg::SendMessage(status_, Msg::WM_STARTQUEUE);
    }
    close();
}

void TfJobQueue::SetLanguage(TLanguageHolder *language)
{
    // Only the pointer is kept, and each ChangeLang reads through it, so the holder must outlive
    // those calls.
    language_ = language;
    // Made before the language was known, the window shows it now.
    ChangeLang();
}
