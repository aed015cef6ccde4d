#pragma once
// What the PC window tests share: the job windows wired as the program wires them, the
// PC window over them, a simulated world for the stand-in tool, and recorders for the
// message boxes and the PC power-off.
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <memory>

#include "tests/support/jobkit.h"
#include "tests/support/boxes.h"
#include "platform/dialogs.h"
#include "pcwork/f_PC2PS.h"
#include "platform/shutdown.h"
#include "platform/widgets/fileedit.h"

namespace PcKit {

using JobKit::ToolOk;

// One test's program: folder, recorders, job windows and the PC window, created in the
// program's order (the language holder first).
class TPcProgram {
public:
    TPcProgram()
    {
        qputenv("GARVO_REAL_DRIVES", "0");
        BrowseDialog::SetHook([](QWidget *, const BrowseDialog::Request &) { return QString(); });
        windows = std::make_unique<JobKit::TJobWindows>(English());
        pc = std::make_unique<TfPC2PS>(&windows->main);
        pc->SetLanguage(&windows->language.holder);
        pc->SetJobHost(&windows->status);
        QObject::connect(pc.get(), &TfPC2PS::DiscArrivedWhileHidden, &windows->status,
                         &TfStatus::DiscArrived);
        pc->SetTrayIcon(windows->main.tray);
    }
    ~TPcProgram()
    {
        pc.reset();
        windows.reset();
        BrowseDialog::SetHook({});
    }
    TPcProgram(const TPcProgram &) = delete;
    TPcProgram &operator=(const TPcProgram &) = delete;

    QString English() const { return folder.Path(QStringLiteral("ENGLISH.TESK")); }
    TfStatus &Status() { return windows->status; }

    // The message text of that number, as the shipped English file gives it.
    QString Text(int number) const
    {
        TVisibleOutput *texts = TVisibleOutput::Create(nullptr, English());
        const QString text = texts->MessageText(number);
        texts->CloseLanguage();
        return text;
    }

    bool Tool(const QStringList &arguments) const { return ToolOk(folder, arguments); }
    QString Image(const QString &file, const QString &startup, const QString &title) const
    {
        return JobKit::MakeImage(folder, file, startup, title);
    }

    // A console on the network, a console disk and a PC disk attached, drive cd0: with
    // a game disc and an empty cd1:.
    void MakeWorld()
    {
        const QString failure = SimWorld::TBuilder(folder)
                                    .Console(QStringLiteral("192.168.0.10"))
                                    .Disk(QStringLiteral("hdd1:"), QStringLiteral("ps2"), 8000)
                                    .Disk(QStringLiteral("hdd0:"), QStringLiteral("pc"), 250000)
                                    .Drive(QStringLiteral("cd0:"))
                                    .Drive(QStringLiteral("cd1:"))
                                    .Disc(QStringLiteral("cd0:"), QStringLiteral("game.iso"),
                                          QStringLiteral("SLES_530.04"),
                                          QStringLiteral("DRIVE DEMO"))
                                    .Failure();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Shows the window as the main window does (without its own message loop).
    void Show()
    {
        pc->show();
        QVERIFY(pc->isVisible());
    }

    // Picks an entry of a drop-down list as the user does.
    static void Pick(QComboBox *list, int index)
    {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // A job handed over at once is posted; the tests that only look at its argument
    // string take it back so that nothing runs later.
    void DiscardStart()
    {
        QCoreApplication::removePostedEvents(&windows->status, Msg::WM_STARTJOB);
    }

    TestEnv::ProgramFolder folder;
    Dialogs::Recorder dialogs;
    Shutdown::Recorder shutdown;
    std::unique_ptr<JobKit::TJobWindows> windows;
    std::unique_ptr<TfPC2PS> pc;
};

using TestEnv::BoxTexts;

// Whether the window's focus is on the control of that name; a file field hands its
// focus to its text line.
inline bool FocusOn(const QWidget &window, const QString &field)
{
    const QWidget *focused = window.focusWidget();
    return focused
        && (focused->objectName() == field
            || (focused->parentWidget() && focused->parentWidget()->objectName() == field));
}

inline QStringList Items(const QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

} // namespace PcKit
