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

class TfJobQueue : public QDialog {
    Q_OBJECT
public:
    TfJobQueue(TfStatus *status, QWidget *parent);

    QTreeWidget *const lv_job;
    QWidget *const Panel1;
    QToolButton *const pb_jobgo;
    QCheckBox *const cb_shutdown_ps2;
    QCheckBox *const cb_shutdown_pc_ps2;
    QMenu *const PopupMenu1;
    QAction *const PO_Delete;
    QAction *const PO_ChangeJob;

    void BuildJobWindow();
    void ChangeLang();

    void FormCreate();
    void PO_DeleteClick();
    void PO_ChangeJobClick();
    void pb_jobgoClick();

private:
    // The job number of the selected row, 0 when no row is selected.
    int SelectedJob() const;
    void lv_jobContextMenu(const QPoint &position);

    QPointer<TfStatus> status_;
};
