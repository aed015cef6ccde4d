#pragma once
// The preferences window: the default console address and image folder, the language,
// the loader release, and the tool options that go into the tool's configuration file.
#include <QDialog>
#include <QString>

class QLabel;
class QShowEvent;
class TFormFill;

class TfConfig : public QDialog {
    Q_OBJECT
public:
    explicit TfConfig(QWidget *parent = nullptr);

    TFormFill *const LMDFormFill1;
    QLabel *const l_purpose;

    // The warning shown when compression is switched on, as the language file gives it.
    QString CompressWarning;

    void FormShow();
    // Applies the current language file to this window.
    void ChangeLang();

protected:
    void showEvent(QShowEvent *event) override;
};
