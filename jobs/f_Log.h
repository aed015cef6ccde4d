#pragma once
// The log window: the tool's runs of this session, the newest first, and the chosen
// run's command line, start, duration, exit status and output, with Save and Copy.
#include <QTimer>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TToolLog;

class TfLog : public QWidget {
    Q_OBJECT
public:
    explicit TfLog(TToolLog &log, QWidget *parent = nullptr);

    QTreeWidget *const lv_runs;
    QPlainTextEdit *const df_log;
    QPushButton *const pb_logsave;
    QPushButton *const pb_logcopy;
    QPushButton *const pb_logclose;

    // Shows the window with that run chosen; 0 (or a run no longer kept) the newest.
    void ShowRun(quint64 number);
    // The run whose text the window shows; 0 for none.
    quint64 ShownRun() const { return shown_; }

    void ChangeLang();
    // Saves every run of the session, the newest first, into a text file the user picks.
    void pb_logsaveClick();
    // Puts the shown run's text on the clipboard.
    void pb_logcopyClick();
    void pb_logcloseClick();

private:
    void Changed(quint64 number, bool listToo);
    void Refresh();
    void FillList();
    void ShowText();
    QTreeWidgetItem *ItemOf(quint64 number) const;

    TToolLog &log_;
    QTimer refresh_;
    quint64 shown_ = 0;
    bool listStale_ = true;
    bool textStale_ = true;
    bool placed_ = false;   // centred on the screen when first shown
    QString saveTitle_;
    QString saveFailed_;
};
