#include "f_Log.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs.h"
#include "inifile.h"
#include "u_commands.h"
#include "u_language.h"
#include "u_toollog.h"
#include "widgets/fileedit.h"

namespace {

constexpr int NumberRole = Qt::UserRole;
// Output comes in fast; the window catches up a few times a second.
constexpr int RefreshMs = 250;

enum Column { ColNumber, ColStarted, ColDuration, ColStatus, ColCommand, ColumnCount };

// The tool's 8-bit text as the window shows it; a zero byte stays visible.
QString Shown(const QByteArray &bytes)
{
    QString text = QString::fromLocal8Bit(bytes);
    text.replace(QChar(0), QChar(0x2400));
    return text;
}

quint64 NumberOf(const QTreeWidgetItem *item)
{
    return item ? item->data(ColNumber, NumberRole).toULongLong() : 0;
}

} // namespace

TfLog::TfLog(TToolLog &log, QWidget *parent)
    : QWidget(parent, Qt::Window),
      lv_runs(new QTreeWidget(this)),
      df_log(new QPlainTextEdit(this)),
      pb_logsave(new QPushButton(this)),
      pb_logcopy(new QPushButton(this)),
      pb_logclose(new QPushButton(this)),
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
    df_log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    const struct {
        QPushButton *button;
        const char *name;
        void (TfLog::*click)();
    } buttons[] = {
        {pb_logsave, "pb_logsave", &TfLog::pb_logsaveClick},
        {pb_logcopy, "pb_logcopy", &TfLog::pb_logcopyClick},
        {pb_logclose, "pb_logclose", &TfLog::pb_logcloseClick},
    };
    auto *row = new QHBoxLayout;
    row->addStretch(1);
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

    refresh_.setSingleShot(true);
    refresh_.setInterval(RefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &TfLog::Refresh);
    connect(&log_, &TToolLog::RunBegun, this, [this](quint64 n) { Changed(n, true); });
    connect(&log_, &TToolLog::OutputAdded, this, [this](quint64 n) { Changed(n, false); });
    connect(&log_, &TToolLog::RunEnded, this, [this](quint64 n) { Changed(n, true); });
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
    const TIniText language = CurrentLanguageText();
    const QString common = QStringLiteral("COMMON");
    setWindowTitle(LanguageText(language, common, QStringLiteral("LOGTITLE"),
                                QStringLiteral("Garvo Tool Log")));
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
                               QStringLiteral("The log could not be saved to:#LF#%s"));
    saveFailed_.replace(QLatin1String("#LF#"), QStringLiteral("\r"));
}

void TfLog::ShowRun(quint64 number)
{
    shown_ = log_.Find(number) ? number : (log_.Runs().empty() ? 0 : log_.Runs().back().Number);
    listStale_ = textStale_ = true;
    // Asked for from a modal window's error box: shown above it, or it could not be used.
    const bool modal = QApplication::activeModalWidget() != nullptr;
    if (isVisible() && modal != isModal())
        hide();
    if (!isVisible())
        setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (!placed_) {
        placed_ = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    Refresh();
    show();
    raise();
    activateWindow();
}

void TfLog::Changed(quint64 number, bool listToo)
{
    listStale_ = listStale_ || listToo;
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
    refresh_.stop();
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
    listStale_ = false;
    const std::deque<TToolRun> &runs = log_.Runs();
    // The newest run is followed while the user looks at it.
    const bool followNewest = shown_ == 0 || NumberOf(lv_runs->topLevelItem(0)) == shown_;
    const QSignalBlocker blocker(lv_runs);
    lv_runs->clear();
    QList<QTreeWidgetItem *> items;
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const TToolRun &run = *it;
        QString status = QStringLiteral("...");
        if (run.Finished) {
            status = QString::number(run.Status);
            if (!run.Message.isEmpty())
                status += QStringLiteral(": ") + run.Message;
        }
        auto *item = new QTreeWidgetItem(QStringList{
            QString::number(run.Number),
            run.Started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            run.Finished ? QString::number(double(run.DurationMs) / 1000.0, 'f', 1)
                               + QStringLiteral(" s")
                         : QStringLiteral("..."),
            status, Shown(run.CommandLine)});
        item->setData(ColNumber, NumberRole, run.Number);
        items.append(item);
    }
    lv_runs->addTopLevelItems(items);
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
    QScrollBar *bar = df_log->verticalScrollBar();
    // A reader who scrolled up keeps the place; otherwise the newest line stays in view.
    const bool same = df_log->property("run").toULongLong() == shown_;
    const bool atEnd = !same || bar->value() >= bar->maximum();
    const int value = bar->value();
    df_log->setPlainText(run ? Shown(run->Text()) : QString());
    df_log->setProperty("run", shown_);
    if (atEnd)
        df_log->moveCursor(QTextCursor::End);  // lays the text out as far as its end
    else
        bar->setValue(value);
}

void TfLog::pb_logsaveClick()
{
    BrowseDialog::Request request;
    request.kind = BrowseDialog::Kind::Save;
    request.title = saveTitle_;
    request.filter = BrowseDialog::QtFilter(QStringLiteral("Text file|*.txt"));
    request.defaultSuffix = QStringLiteral("txt");
    request.startIn = QDir::homePath();
    request.current = QStringLiteral("garvo_gui-log.txt");
    const QString path = BrowseDialog::Ask(this, request);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    const QByteArray text = log_.SessionText();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text) != text.size()
        || !file.commit())
        Dialogs::Error(FillPlaceholders(saveFailed_, {path}));
}

void TfLog::pb_logcopyClick()
{
    if (const TToolRun *run = log_.Find(shown_))
        QGuiApplication::clipboard()->setText(Shown(run->Text()));
}

void TfLog::pb_logcloseClick()
{
    close();
}
