#pragma once
// The "Work on PC" window: installing games onto the console disk from a disc drive or
// an image file, and copying a disc into an image file.
#include <QDialog>

class QLabel;
class TFormFill;

class TfPC2PS : public QDialog {
    Q_OBJECT
public:
    explicit TfPC2PS(QWidget *parent = nullptr);

    TFormFill *const LMDFormFill1;
    QLabel *const l_purpose;

    void FormCreate();
    // Applies the current language file's caption sections to this window.
    void ChangeLang();
};
