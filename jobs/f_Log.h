#pragma once
// The log window: the tool's runs of this session, the newest first, and the chosen
// run's command line, start, duration, exit status and output, with Save and Copy. Of a
// long output it shows the end, and all of it when asked; while the user is at the end of
// a run still going, the view follows it.
#include <QTimer>
#include <QWidget>

#include "client/u_toollog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TLanguageHolder;
class TfLog : public QWidget {
    Q_OBJECT
public:
    explicit TfLog(TToolLog &log, QWidget *parent = nullptr);

    QTreeWidget *const lv_runs;
    QPlainTextEdit *const df_log;
    QPushButton *const pb_logall;
    QPushButton *const pb_logsave;
    QPushButton *const pb_logcopy;
    QPushButton *const pb_logclose;
    // The window's status line: says that the log file could not be written.
    QLabel *const l_logstatus;

    // Shows the window with that run chosen; 0 (or a run no longer kept) the newest.
    void ShowRun(quint64 number);
    // The run whose text the window shows; 0 for none.
    quint64 ShownRun() const { return shown_; }
    // The most of a run's output shown before Show All is pressed.
    static constexpr qint64 ShownTail = 64 * 1024;

    void ChangeLang();
    // Shows the whole of the shown run's output, not only its end.
    void pb_logallClick();
    // Saves every run of the session, the newest first, into a text file the user picks.
    void pb_logsaveClick();
    // Puts the shown run's text on the clipboard.
    void pb_logcopyClick();
    void pb_logcloseClick();

private:
    void Changed(quint64 number, bool listToo);
    // The log file refused a run: told here and by a notice, once for the file.
    void FileFailed(const QString &path, const QString &why);
    void Refresh();
    void FillList();
    void ShowText();
    void Followed();
    void RangeGrew(int maximum);
    QTreeWidgetItem *ItemOf(quint64 number) const;

    TToolLog &log_;
    QTimer refresh_;
    quint64 shown_ = 0;
    quint64 textRun_ = 0;   // the run whose text df_log holds
    bool showAll_ = false;  // Show All was pressed for that run
    bool follow_ = true;    // the user is at the end of the text
    bool listStale_ = true;
    bool textStale_ = true;
    bool placed_ = false;   // centred on the screen when first shown
    QString saveTitle_;
    QString saveFailed_;
    QString saveFilter_;
    QString fileFailed_;
    TToolRunWords words_;

public:
    // The language in use: the main window, handed over when the windows are made.
    void SetLanguage(TLanguageHolder *language);

private:
    TLanguageHolder *language_ = nullptr;
};
