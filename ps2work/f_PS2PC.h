#pragma once
// The "Work on PS2" window: the images on the console disk, copies out, delete, format
// and power off, and the printed list.
#include <QDialog>

class QLabel;

class TfPS2PC : public QDialog {
    Q_OBJECT
public:
    explicit TfPS2PC(QWidget *parent = nullptr);

    QLabel *const l_purpose;

    void FormCreate();
    // Applies the current language file's caption sections to this window.
    void ChangeLang();
};
