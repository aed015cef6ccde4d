#pragma once
// The small window that names the disc a queued job waits for and lets the user skip
// the job.
#include <QPointer>
#include <QString>
#include <QWidget>

class QCloseEvent;
class QPushButton;
class QShowEvent;
class TProgressFill;
class TfStatus;

class TLanguageHolder;
class TfWait : public QWidget {
    Q_OBJECT
public:
    explicit TfWait(TfStatus *status);

    TProgressFill *const p_status;
    TProgressFill *const p_waitingfor;
    QPushButton *const pb_waitabort;

    // The caption templates of the two lines, as the language file gives them.
    QString WaitingText;
    QString WaitingForText;

    void ChangeLang();
    void FormShow();
    void pb_waitabortClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Skips the job: the wait ends and the runner goes on with the next one.
    void TellAborted();

    QPointer<TfStatus> status_;

public:
    // The language in use: the main window, handed over when the windows are made.
    void SetLanguage(TLanguageHolder *language);

private:
    TLanguageHolder *language_ = nullptr;
};
