#pragma once
// The job queue window: lists the pending jobs, deletes one or changes the argument
// string it hands to the tool, and starts the run of them all.
#include <QDialog>
#include <QPointer>

class QAction;
class QCheckBox;
class QMenu;
class QPoint;
class QToolButton;
class QTreeWidget;
class QWidget;
class TfStatus;

class TLanguageHolder;
class TfJobQueue : public QDialog {
    Q_OBJECT
public:
    TfJobQueue(TfStatus *status, QWidget *parent);

    QTreeWidget *const lv_job;
    QWidget *const StartPanel;
    QToolButton *const pb_jobgo;
    QCheckBox *const cb_shutdown_ps2;
    QCheckBox *const cb_shutdown_pc_ps2;
    QMenu *const JobMenu;
    QAction *const PO_Delete;
    QAction *const PO_ChangeJob;
    QAction *const PO_MoveUp;
    QAction *const PO_MoveDown;

    void BuildJobWindow();
    void ChangeLang();

    void FormCreate();
    void PO_DeleteClick();
    void PO_ChangeJobClick();
    void PO_MoveUpClick();
    void PO_MoveDownClick();
    void pb_jobgoClick();

signals:
    // Files or folders were dropped onto the window; whoever queues images takes them
    // up before the list is built again.
    void FilesDropped(const QStringList &paths);

private:
    // The window's parts: the job list, its popup menu and keys, the panel with the
    // power-off boxes and Start Queue.
    void BuildList();
    void BuildMenu();
    void BuildStartPanel();
    // The job number of the row the user works on: the current row when it is selected,
    // else the first selected one; 0 when no row is selected.
    int SelectedJob() const;
    // The job numbers of every selected row, in list order.
    QList<int> SelectedJobs() const;
    void MoveSelected(int step);
    // Rebuilds the list and selects the rows of these jobs.
    void Reselect(const QList<int> &jobs);
    void lv_jobContextMenu(const QPoint &position);

    QPointer<TfStatus> status_;

public:
    // The language in use: the main window, handed over when the windows are made.
    void SetLanguage(TLanguageHolder *language);

private:
    TLanguageHolder *language_ = nullptr;
};
