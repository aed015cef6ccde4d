/*
 * Shows the runs held by a TToolLog as a list, newest first, above the text of the chosen run, and
 * lets the user save the session or copy one run. The log's signals only mark the list or the text
 * stale and start a short timer; Refresh then rebuilds what is stale, so a burst of output costs
 * one redraw. While the window is hidden the marks just gather, and ShowRun refreshes before
 * showing it. The member shown_ holds the chosen run's number, 0 for none, and textRun_ the run
 * whose text is in the view; comparing them decides whether the reader's place is kept.
 */
#include "f_Log.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/plainfile.h"
#include "client/u_commands.h"
#include "client/u_visibleoutput.h"
#include "settings/u_language.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/look.h"

namespace {

// Each row carries its run number as data, so finding a run does not depend on the text displayed.
constexpr int NumberRole = Qt::UserRole;
// Output comes in fast; the window catches up a few times a second.
constexpr int RefreshMs = 250;

// The order is also that of the English titles, and the numbers are the language file's keys "0"
// to "4". ColCommand has to stay last: FillList fits the columns before it, and it takes the
// remaining width.
enum Column { ColNumber, ColStarted, ColDuration, ColStatus, ColCommand, ColumnCount };

// The tool's 8-bit text as the window shows it; a zero byte stays visible.
QString Shown(const QByteArray &bytes)
{
    QString text = QString::fromLocal8Bit(bytes);
    text.replace(QChar(0), QChar(0x2400));
    return text;
}

// A null item gives 0, the same value shown_ has for no run, so the first row of an empty list can
// be passed in.
quint64 NumberOf(const QTreeWidgetItem *item)
{
    return item ? item->data(ColNumber, NumberRole).toULongLong() : 0;
}

// The exit status in one line of the list: the parts of a message of several lines
// stay apart.
QString StatusText(const TToolRun &run)
{
    if (!run.Finished)
        return QStringLiteral("...");
    // Status 2 with the message "a\rb" becomes "2: a; b"; without a message it is just "2".
    QString status = QString::number(run.Status);
    if (!run.Message.isEmpty())
        status += QStringLiteral(": ") + QString(run.Message).replace(QLatin1Char('\r'),
                                                                     QStringLiteral("; "));
    return status;
}

} // namespace

// The log is held by reference and must outlive the window.
TfLog::TfLog(TToolLog &log, QWidget *parent)
    : QWidget(parent, Qt::Window),
      lv_runs(new QTreeWidget(this)),
      df_log(new QPlainTextEdit(this)),
      pb_logall(new QPushButton(this)),
      pb_logsave(new QPushButton(this)),
      pb_logcopy(new QPushButton(this)),
      pb_logclose(new QPushButton(this)),
      l_logstatus(new QLabel(this)),
      log_(log)
{
    setObjectName(QStringLiteral("fLog"));
    // Closing only hides this window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(760, 520);

    lv_runs->setObjectName(QStringLiteral("lv_runs"));
    lv_runs->setColumnCount(ColumnCount);
    lv_runs->setRootIsDecorated(false);
    lv_runs->setUniformRowHeights(true);
    lv_runs->setAllColumnsShowFocus(true);
    lv_runs->header()->setStretchLastSection(true);
    df_log->setObjectName(QStringLiteral("df_log"));
    df_log->setReadOnly(true);
    df_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    df_log->setFont(Look::FixedFont());

    const struct {
        QPushButton *button;
        const char *name;
        void (TfLog::*click)();
    } buttons[] = {
        {pb_logall, "pb_logall", &TfLog::pb_logallClick},
        {pb_logsave, "pb_logsave", &TfLog::pb_logsaveClick},
        {pb_logcopy, "pb_logcopy", &TfLog::pb_logcopyClick},
        {pb_logclose, "pb_logclose", &TfLog::pb_logcloseClick},
    };
    auto *row = new QHBoxLayout;
    l_logstatus->setObjectName(QStringLiteral("l_logstatus"));
    l_logstatus->setTextFormat(Qt::PlainText);
    row->addWidget(l_logstatus, 1);
    for (const auto &design : buttons) {
        design.button->setObjectName(QLatin1String(design.name));
        design.button->setAutoDefault(false);
        connect(design.button, &QPushButton::clicked, this, design.click);
        row->addWidget(design.button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lv_runs, 1);
    layout->addWidget(df_log, 3);
    layout->addLayout(row);

    // Changed starts the timer only when it is idle, so steady output cannot keep pushing the
    // refresh off.
    refresh_.setSingleShot(true);
    refresh_.setInterval(RefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &TfLog::Refresh);
    connect(&log_, &TToolLog::RunBegun, this, [this](quint64 n) { Changed(n, true); });
    connect(&log_, &TToolLog::OutputAdded, this, [this](quint64 n) { Changed(n, false); });
    connect(&log_, &TToolLog::RunEnded, this, [this](quint64 n) { Changed(n, true); });
    connect(&log_, &TToolLog::FileFailed, this, &TfLog::FileFailed);
    const QScrollBar *bar = df_log->verticalScrollBar();
    // Only the user's own scrolling decides whether the view follows: the text's layout
    // moves the bar as well, and later than the text is set.
    connect(bar, &QScrollBar::actionTriggered, this, &TfLog::Followed);
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int maximum) { RangeGrew(maximum); });
    // Like the other windows: Escape closes it.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &TfLog::pb_logcloseClick);
    // A choice made by the user shows its text at once, without the timer. No item, or the run
    // already shown, changes nothing, which keeps the reader's place.
    connect(lv_runs, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item || NumberOf(item) == shown_)
            return;
        shown_ = NumberOf(item);
        ShowText();
    });

    ChangeLang();
}

void TfLog::ChangeLang()
{
    const TIniText language = LanguageTextOf(language_);
    const QString common = QStringLiteral("COMMON");
    setWindowTitle(LanguageText(language, common, QStringLiteral("LOGTITLE"),
                                QStringLiteral("Garvo Tool Log")));
    // The English captions come before ApplySection; set after it, they would overwrite the
    // captions from the language file.
    pb_logall->setText(QStringLiteral("Show All"));
    pb_logsave->setText(QStringLiteral("Save..."));
    pb_logcopy->setText(QStringLiteral("Copy"));
    pb_logclose->setText(QStringLiteral("Close"));
    ApplySection(this, language, QStringLiteral("BUTTONS"));
    const QString section = QStringLiteral("LOGLIST");
    const char *titles[ColumnCount] = {"No.", "Started", "Duration", "Exit status", "Command line"};
    QTreeWidgetItem *header = lv_runs->headerItem();
    for (int column = 0; column < ColumnCount; ++column)
        header->setText(column, LanguageText(language, section, QString::number(column),
                                             QLatin1String(titles[column])));
    saveTitle_ = LanguageText(language, common, QStringLiteral("LOGSAVETITLE"),
                              QStringLiteral("Save Log"));
    saveFailed_ = LanguageText(language, common, QStringLiteral("LOGSAVEFAILED"),
                               QStringLiteral("The log could not be saved to:#LF#%s#LF#%s"));
    // Done on the template before the path and the reason are filled in, so a path that happens to
    // contain "#LF#" is not altered.
    saveFailed_.replace(QLatin1String("#LF#"), QStringLiteral("\r"));
    saveFilter_ = LanguageText(language, common, QStringLiteral("LOGSAVEFILTER"),
                               QStringLiteral("Text file|*.txt"));
    fileFailed_ = LanguageText(language, common, QStringLiteral("LOGFILEFAILED"),
                               QStringLiteral("The log file could not be written:#LF#%s#LF#%s"));
    fileFailed_.replace(QLatin1String("#LF#"), QStringLiteral("\r"));

    const QString words = QStringLiteral("LOGTEXT");
    // A default-constructed set supplies the English words, each one the fallback for its own key.
    const TToolRunWords english;
    const struct {
        QString TToolRunWords::*word;
        const char *key;
    } keys[] = {
        {&TToolRunWords::Run, "RUN"},         {&TToolRunWords::Took, "TOOK"},
        {&TToolRunWords::Command, "COMMAND"}, {&TToolRunWords::Folder, "FOLDER"},
        {&TToolRunWords::Status, "STATUS"},   {&TToolRunWords::Running, "RUNNING"},
        {&TToolRunWords::NotStarted, "NOTSTARTED"},
        {&TToolRunWords::Output, "OUTPUT"},   {&TToolRunWords::LeftOut, "LEFTOUT"},
        {&TToolRunWords::Unread, "UNREAD"},
    };
    for (const auto &key : keys)
        words_.*key.word = LanguageText(language, words, QLatin1String(key.key), english.*key.word);
    // The words are part of the run's text, so the text in the view no longer counts as current:
    // ShowText treats it as a new one, back to the short form and at its end. A hidden window can
    // wait, as ShowRun marks the text stale.
    textRun_ = 0;
    if (isVisible())
        ShowText();
}

void TfLog::FileFailed(const QString &path, const QString &why)
{
    const QString text = FillPlaceholders(fileFailed_, {QDir::toNativeSeparators(path), why});
    // The label gets the StatusLine form, while the tool tip keeps the whole message with its line
    // breaks.
    l_logstatus->setText(StatusLine(text));
    l_logstatus->setToolTip(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    if (JobNotices)
        JobNotices->Notify(2, windowTitle(), text, 5000);
}

void TfLog::ShowRun(quint64 number)
{
    // A number the log does not hold falls back to the newest run: with runs 4 to 9 kept, asking
    // for 2 shows 9. An empty log gives 0.
    shown_ = log_.Find(number) ? number : (log_.Runs().empty() ? 0 : log_.Runs().back().Number);
    listStale_ = textStale_ = true;
    // Asked for from a modal window's error box: shown above it, or it could not be used.
    const bool modal = QApplication::activeModalWidget() != nullptr;
    // Qt applies a changed modality only when a window is shown anew, so a visible one is hidden
    // first.
    if (isVisible() && modal != isModal())
        hide();
    if (!isVisible())
        setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    // Centred only the first time; later the window stays where the user left it. At 760 by 520 on
    // a free area of 1920 by 1040 starting at 0,0, it moves to 580,260.
    if (!placed_) {
        placed_ = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // Called directly because Changed starts no timer while the window is hidden; the window thus
    // appears with current contents.
    Refresh();
    show();
    raise();
    activateWindow();
    // The keys reach the window at once: Escape closes it, the arrows choose a run.
    lv_runs->setFocus(Qt::ActiveWindowFocusReason);
}

void TfLog::Changed(quint64 number, bool listToo)
{
    // Output alone changes nothing in the list, so listToo is false for it. The marks are only
    // ever added to here; FillList and ShowText clear them.
    listStale_ = listStale_ || listToo;
    // Output of a run that is not shown leaves the text alone. With shown_ at 0 any run counts, so
    // the first one to arrive gets displayed.
    textStale_ = textStale_ || number == shown_ || shown_ == 0;
    if (isVisible() && !refresh_.isActive())
        refresh_.start();
}

QTreeWidgetItem *TfLog::ItemOf(quint64 number) const
{
    for (int i = 0; i < lv_runs->topLevelItemCount(); ++i) {
        if (NumberOf(lv_runs->topLevelItem(i)) == number)
            return lv_runs->topLevelItem(i);
    }
    return nullptr;
}

void TfLog::Refresh()
{
    // ShowRun also calls this directly, and a timeout still pending would only repeat the work.
    refresh_.stop();
    // The list goes first: FillList may move shown_ to another run and mark the text stale, which
    // the next test then picks up.
    if (listStale_)
        FillList();
    if (textStale_)
        ShowText();
    const bool any = !log_.Runs().empty();
    pb_logsave->setEnabled(any);
    pb_logcopy->setEnabled(any);
}

void TfLog::FillList()
{
    // Whether to follow the newest run is decided from the old rows, before they are cleared. With
    // 7 on top and shown, a new run 8 becomes the shown one; a reader who had chosen 5 stays on 5.
    listStale_ = false;
    const std::deque<TToolRun> &runs = log_.Runs();
    // The newest run is followed while the user looks at it.
    const bool followNewest = shown_ == 0 || NumberOf(lv_runs->topLevelItem(0)) == shown_;
    // Clearing the rows and selecting one again would otherwise run the currentItemChanged handler
    // in the middle of the rebuild.
    const QSignalBlocker blocker(lv_runs);
    lv_runs->clear();
    QList<QTreeWidgetItem *> items;
    // Walked backwards to put the newest run in row 0, where the test above looks for it at the
    // next rebuild. A duration of 1234 ms reads "1.2 s".
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const TToolRun &run = *it;
        auto *item = new QTreeWidgetItem(QStringList{
            QString::number(run.Number),
            run.Started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            run.Finished ? QString::number(double(run.DurationMs) / 1000.0, 'f', 1)
                               + QStringLiteral(" s")
                         : QStringLiteral("..."),
            StatusText(run), Shown(run.CommandLine)});
        item->setData(ColNumber, NumberRole, run.Number);
        item->setToolTip(ColStatus, QString(run.Message).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        items.append(item);
    }
    lv_runs->addTopLevelItems(items);
    // A shown run that the log has dropped also gives way to the newest. The text is marked stale
    // only if the number really changes.
    if (followNewest || !log_.Find(shown_)) {
        const quint64 newest = runs.empty() ? 0 : runs.back().Number;
        textStale_ = textStale_ || newest != shown_;
        shown_ = newest;
    }
    if (QTreeWidgetItem *item = ItemOf(shown_))
        lv_runs->setCurrentItem(item);
    for (int column = 0; column < ColCommand; ++column)
        lv_runs->resizeColumnToContents(column);
}

void TfLog::ShowText()
{
    textStale_ = false;
    const TToolRun *run = log_.Find(shown_);
    // Showing everything holds for one run only: moving to another goes back to the tail.
    const bool same = textRun_ == shown_;
    if (!same)
        showAll_ = false;
    // Starts false so that the button for the whole text is off when there is no run.
    bool cut = false;
    const QString text =
        run ? Shown(log_.Text(*run, words_, showAll_ ? TToolLog::MaxOutput : ShownTail, &cut))
            : QString();
    pb_logall->setEnabled(cut);

    // A reader who scrolled up keeps the place; otherwise the newest line stays in view.
    QScrollBar *bar = df_log->verticalScrollBar();
    const bool follow = !same || follow_;
    // Read before setPlainText, which replaces the document and moves the bar.
    const int value = bar->value();
    df_log->setPlainText(text);
    // Stored for RangeGrew: a newly chosen run keeps its end in view while its layout grows, even
    // if the reader had scrolled up in the previous one.
    follow_ = follow;
    if (follow)
        df_log->moveCursor(QTextCursor::End);
    else
        bar->setValue(value);
    textRun_ = shown_;
}

void TfLog::Followed()
{
    const QScrollBar *bar = df_log->verticalScrollBar();
    // The slider position is compared, not the value: when actionTriggered is emitted, the value
    // has not caught up yet. With a maximum of 200, position 200 follows and 199 does not.
    follow_ = bar->sliderPosition() >= bar->maximum();
}

// The text's layout grows after it is set (a horizontal scroll bar that appears takes a
// line's room): the end stays in view for a reader who was there.
void TfLog::RangeGrew(int maximum)
{
    // Moving the bar from code emits no actionTriggered, so this does not go through Followed.
    if (follow_)
        df_log->verticalScrollBar()->setValue(maximum);
}

void TfLog::pb_logallClick()
{
    // Lasts until another run is shown or the language changes, so later refreshes of this run
    // keep the long form, up to MaxOutput.
    showAll_ = true;
    ShowText();
}

void TfLog::pb_logsaveClick()
{
    BrowseDialog::Request request;
    request.kind = BrowseDialog::Kind::Save;
    request.title = saveTitle_;
    request.filter = BrowseDialog::QtFilter(saveFilter_);
    request.defaultSuffix = QStringLiteral("txt");
    request.startIn = QDir::homePath();
    request.current = QStringLiteral("garvo_gui-log.txt");
    const QString path = BrowseDialog::Ask(this, request);
    // An empty path means no file was chosen, and nothing is written.
    if (path.isEmpty())
        return;
    // Run by run: the session's whole text is never held at once.
    PlainFile::Replacement file(path);
    // Commit is reached only when WriteSession returned true; if either fails, the message takes
    // its reason from the file object, which is still alive here.
    const bool saved = log_.WriteSession([&file](const QByteArray &piece) {
        return file.Write(piece);
    }, words_) && file.Commit();
    if (!saved)
        Dialogs::Error(FillPlaceholders(saveFailed_, {QDir::toNativeSeparators(path), file.Error()}));
}

void TfLog::pb_logcopyClick()
{
    // The text comes from the log and not from the view, so it does not depend on showAll_. A run
    // no longer held leaves the clipboard as it was.
    if (const TToolRun *run = log_.Find(shown_))
        QGuiApplication::clipboard()->setText(Shown(log_.Text(*run, words_)));
}

void TfLog::pb_logcloseClick()
{
    close();
}

void TfLog::SetLanguage(TLanguageHolder *language)
{
    // Stored first, because ChangeLang reads its texts through this member.
    language_ = language;
    // Made before the language was known, the window shows it now.
    ChangeLang();
}
