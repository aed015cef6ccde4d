#pragma once
// What the shell tests share: a program started the way main() starts it, in a program
// folder of its own, with the message boxes, the PC power-off and the link opener
// replaced by recorders.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QList>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "jobs/f_Status.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "shell/f_Main.h"
#include "platform/shutdown.h"
#include "tests/support/testenv.h"
#include "platform/trayicon.h"
#include "shell/u_about.h"
#include "client/u_toolrun.h"
#include "shell/u_windows.h"

namespace ShellKit {

// One test's program: its folder, its recorders and, once Start has run, its windows.
class TProgram {
public:
    explicit TProgram(bool withTool = false) : folder(withTool)
    {
        TAboutBox::SetUrlOpener([this](const QUrl &url) {
            OpenedUrls.append(url);
            return true;
        });
    }
    ~TProgram()
    {
        DestroyWindows();
        TAboutBox::SetUrlOpener({});
    }
    TProgram(const TProgram &) = delete;
    TProgram &operator=(const TProgram &) = delete;

    // The settings file of the program's folder, written before the start.
    void WriteSettings(const QByteArray &text) const { WriteFile("garvo_gui.ini", text); }
    void WriteFile(const char *name, const QByteArray &text) const
    {
        QFile file(folder.Path(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // As main() does: every window, then the main window shown. The posted
    // WM_AFTERCREATE is handled by the caller's next turn of the message loop.
    void Start()
    {
        CreateWindows();
        // The result hides as a run ends, as the user's click would take it away.
        fStatus->ResultHoldMs = 0;
        QVERIFY(fMain);
        fMain->show();
    }
    // Start, and let the posted greeting be handled.
    void StartAndGreet()
    {
        Start();
        QTRY_VERIFY(fMain->Notices != nullptr);
    }

    // Time the windows wait for passes when the test moves it on; it outlives them.
    TTestClock clock;
    TestEnv::ProgramFolder folder;
    Dialogs::Recorder dialogs;
    Shutdown::Recorder shutdown;
    QList<QUrl> OpenedUrls;
};

// Runs check on the modal window that action opens, then closes that window. The
// check runs inside the window's own message loop, as the user would meet it.
inline void WhileModal(const std::function<void()> &action,
                       const std::function<void(QWidget *modal)> &check)
{
    bool checked = false;
    QObject guard;  // takes the timer away if the action opens nothing
    // A window that reads the tool while it opens lets timers through meanwhile; its
    // own loop starts only once that run has ended.
    std::function<void()> inModal = [&] {
        if (ToolRun::InProgress()) {
            QTimer::singleShot(1, &guard, inModal);
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        check(modal);
        checked = true;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    };
    QTimer::singleShot(0, &guard, inModal);
    action();
    QVERIFY2(checked, "the action returned before its window was checked");
}

inline QStringList ActionNames(const QList<QAction *> &actions)
{
    QStringList names;
    for (const QAction *action : actions)
        names << action->objectName();
    return names;
}

} // namespace ShellKit
