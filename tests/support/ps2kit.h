#pragma once
// What the PS2 window tests share: a program folder with the real stand-in tool, the
// job windows wired as the program wires them, the PS2 window over them, and helpers
// that put games onto simulated console disks.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QTreeView>
#include <functional>
#include <memory>

#include "tests/support/jobkit.h"
#include "tests/support/boxes.h"
#include "platform/dialogs.h"
#include "ps2work/f_PS2PC.h"
#include "platform/shutdown.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"

namespace Ps2Kit {

using JobKit::ConsoleIp;

// What the program showed while one output notice of a listing was handled.
struct TProgressSeen {
    bool Hourglass = false;
    QString BalloonTitle;
    QString BalloonText;
};

// Watches the PS2 window's tool-output messages, and lets a test act inside a run.
class TOutputWatch : public QObject {
public:
    TOutputWatch(QWidget &window, TTrayIcon &tray) : window_(window), tray_(tray)
    {
        window.installEventFilter(this);
    }
    ~TOutputWatch() override { window_.removeEventFilter(this); }

    QList<TProgressSeen> Progress;  // one per WM_PROGRESS
    int Transfers = 0;              // WM_TRANSFER notices
    std::function<void()> DuringRun;  // once, at the first notice of a run

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &window_)
            return false;
        const bool progress = Msg::Is(event, Msg::WM_PROGRESS);
        if (!progress && !Msg::Is(event, Msg::WM_TRANSFER))
            return false;
        if (progress) {
            TProgressSeen seen;
            const QCursor *cursor = QApplication::overrideCursor();
            seen.Hourglass = cursor && cursor->shape() == Qt::WaitCursor;
            seen.BalloonTitle = tray_.LastBalloon().title;
            seen.BalloonText = tray_.LastBalloon().text;
            Progress << seen;
        } else {
            ++Transfers;
        }
        if (DuringRun) {
            const std::function<void()> action = std::move(DuringRun);
            DuringRun = nullptr;
            action();
        }
        return false;
    }

private:
    QWidget &window_;
    TTrayIcon &tray_;
};

// One test's world: folder, recorders, job windows and, once Open has run, the window.
class TWorld {
public:
    explicit TWorld(const QByteArray &language = QByteArray())
        : windows(LanguagePath(language))
    {
        qputenv("GARVO_REAL_DRIVES", "0");
    }
    ~TWorld()
    {
        window.reset();
        BrowseDialog::SetHook({});
    }
    TWorld(const TWorld &) = delete;
    TWorld &operator=(const TWorld &) = delete;

    // The window as the program creates and wires it, then shown as the main window
    // shows it (without its modal loop).
    TfPS2PC &Open()
    {
        window = std::make_unique<TfPS2PC>(&windows.main);
        window->SetLanguage(&windows.language.holder);
        window->SetStatusWindow(&windows.status);
        window->SetTrayIcon(windows.main.tray);
        window->show();
        return *window;
    }

    bool Tool(const QStringList &arguments) const { return JobKit::ToolOk(folder, arguments); }
    int ToolStatus(const QStringList &arguments) const
    {
        return JobKit::ToolStatus(folder, arguments);
    }

    // One small game image, made once per world.
    QString Image()
    {
        if (image_.isEmpty())
            image_ = JobKit::MakeImage(folder, QStringLiteral("game.iso"),
                                       QStringLiteral("SLES_501.23"), QStringLiteral("GAME"));
        return image_;
    }

    // Stores a game under a name of any bytes; the command goes through the tool object
    // as the program's commands do, so no byte is converted on the way.
    bool Inject(const QByteArray &target, const QByteArray &name, const QByteArray &startupId,
                const QByteArray &flags = QByteArray(), bool dvd = false)
    {
        const QString iso = Image();
        if (iso.isEmpty())
            return false;
        auto tool = TTesk::Create(target, true, nullptr, 0, folder.Folder());
        const int before = dialogs.Records().size();
        tool->Run(QByteArray(dvd ? "inject_dvd " : "inject_cd ") + target + ' '
                  + QuoteArgument(name) + ' ' + QuoteArgument(iso.toLocal8Bit()) + ' '
                  + startupId + ' ' + flags);
        return dialogs.Records().size() == before;
    }

    // The names on a console disk as the tool lists them, bytes as stored.
    QList<QByteArray> RawNames(const QByteArray &target) const
    {
        const QByteArray output =
            JobKit::Tool(folder, {QStringLiteral("tesk_toc"), QString::fromLocal8Bit(target)});
        QList<QByteArray> lines = OutputLines(output);
        QList<QByteArray> names;
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            names << lines[i].mid(43);
        return names;
    }

    // The list as the user sees it: row count, a cell's text, the names top to bottom.
    int RowCount() const { return window->lv_toc->model()->rowCount(); }
    QString Cell(int row, int column) const
    {
        return window->lv_toc->model()->index(row, column).data().toString();
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < RowCount(); ++i)
            rows << Cell(i, 0);
        return rows;
    }
    // The row that shows the image name; -1 when none does.
    int Row(const QString &name) const { return int(Rows().indexOf(name)); }
    // The twelve texts of the image's row.
    QStringList RowTexts(const QString &name) const
    {
        QStringList texts;
        const int row = Row(name);
        for (int column = 0; row >= 0 && column < 12; ++column)
            texts << Cell(row, column);
        return texts;
    }
    // Adds the row to the selection or takes it out, as a Ctrl+click does.
    void SetSelected(int row, bool selected) const
    {
        const auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
            | QItemSelectionModel::Rows;
        window->lv_toc->selectionModel()->select(window->lv_toc->model()->index(row, 0), flags);
    }
    void Select(const QStringList &names) const
    {
        window->lv_toc->clearSelection();
        for (const QString &name : names) {
            if (const int row = Row(name); row >= 0)
                SetSelected(row, true);
        }
    }

    // The texts of the boxes shown since the last call.
    QStringList TakeBoxes() { return TestEnv::TakeBoxTexts(dialogs); }

    // Presses the window's button of that name even where its state would refuse the press,
    // so that the action's own checks are what stops it; the boxes it raised.
    QStringList PressAnyway(const QString &action)
    {
        TakeBoxes();
        auto *button = window->findChild<QAbstractButton *>(action);
        if (!button)
            return {QStringLiteral("no button ") + action};
        button->setEnabled(true);
        button->click();
        return TakeBoxes();
    }

    // A COMMON text of the shipped English file, as the window looks it up.
    QString English(const char *key) const
    {
        const TIniFile ini(folder.Path(QStringLiteral("ENGLISH.TESK")));
        return ini.ReadString(QStringLiteral("COMMON"), QLatin1String(key), QString())
            .replace(QLatin1String("#LF#"), QStringLiteral("\r"));
    }

    TestEnv::ProgramFolder folder;
    Dialogs::Recorder dialogs;
    Shutdown::Recorder shutdown;
    JobKit::TJobWindows windows;
    std::unique_ptr<TfPS2PC> window;

private:
    // The shipped English file unless the test brings a language of its own.
    QString LanguagePath(const QByteArray &language) const
    {
        if (language.isEmpty())
            return folder.Path(QStringLiteral("ENGLISH.TESK"));
        return JobKit::WriteLanguage(folder, QStringLiteral("OWN.TESK"), language);
    }

    QString image_;
};

inline const QString ErrorHeading = QStringLiteral("Garvo Client reports an error:\r\r");

} // namespace Ps2Kit
