// The program as main() starts it, in the program folder named first, with the message
// boxes answered from the command line, so that a test can end it with SIGKILL and start
// it again. What it saw goes to standard output, one line each.
//   queue_program FOLDER add IMAGE...   queues one install per image through the PC
//                                       window's image tab, prints "QUEUED n", then waits
//                                       to be killed
//   queue_program FOLDER start yes|no   answers the restore question, prints the pending
//                                       jobs ("PENDING name"), runs them from the job queue
//                                       window ("RUN status line"), prints "BOX text" for
//                                       each message box and "DONE"
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <cstdio>

#include "tests/support/boxes.h"
#include "platform/dialogs.h"
#include "shell/f_Main.h"
#include "pcwork/f_PC2PS.h"
#include "jobs/f_Status.h"
#include "jobs/f_jobqueue.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "shell/u_windows.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"

namespace {

void Say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Records the caption line of each job while its tool output arrives.
class TRunWatcher : public QObject {
public:
    QStringList Lines;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == fStatus && Msg::Is(event, Msg::WM_TRANSFER)
            && (Lines.isEmpty() || Lines.last() != fStatus->StatusText))
            Lines << fStatus->StatusText;
        return false;
    }
};

void QueueImages(const QStringList &images)
{
    fPC2PS->show();
    fPC2PS->pb_iso->click();
    for (const QString &image : images) {
        fPC2PS->df_isofile->SetText(image);  // reads startup ID and title
        fPC2PS->pb_isoaddjob->click();
    }
    fPC2PS->close();
    Say(QStringLiteral("QUEUED %1").arg(fStatus->JobCount));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    Shutdown::Recorder shutdown;
    Dialogs::Recorder dialogs;
    Paths::SetProgramFolderOverride(QString::fromLocal8Bit(argv[1]));
    const QString mode = QString::fromLocal8Bit(argv[2]);
    QStringList rest;
    for (int i = 3; i < argc; ++i)
        rest << QString::fromLocal8Bit(argv[i]);
    if (mode == QLatin1String("start"))
        dialogs.AnswerNext(rest.value(0) == QLatin1String("yes") ? Dialogs::Answer::Yes
                                                                : Dialogs::Answer::No);

    SetUpApplication();
    CreateWindows();
    // The result hides as the run ends: the test watches for the program's end, not the
    // result's.
    fStatus->ResultHoldMs = 0;
    QObject::connect(fMain, &TfMain::Closed, &app, [] { QCoreApplication::exit(0); });
    fMain->show();

    TRunWatcher watcher;
    bool started = false;
    bool running = false;
    QTimer tick;
    // Polled, because the run turns the message loop itself while the tool works.
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        if (!started) {
            // The start-up message has been handled: the greeting and the question.
            if (!fMain->Notices)
                return;
            started = true;
            if (mode == QLatin1String("add")) {
                QueueImages(rest);
                tick.stop();
                return;  // waits for SIGKILL
            }
            for (int k = 1; k <= fStatus->JobCount; ++k)
                Say(QStringLiteral("PENDING ") + fStatus->Jobs[size_t(k)].JobName);
            fStatus->installEventFilter(&watcher);
            fJobQueue->BuildJobWindow();
            fJobQueue->show();
            running = fJobQueue->pb_jobgo->isEnabled();
            if (running)
                fJobQueue->pb_jobgo->click();
            return;
        }
        if (running && (fStatus->JobCount > 0 || fStatus->isVisible()))
            return;
        tick.stop();
        for (const QString &line : watcher.Lines)
            Say(QStringLiteral("RUN ") + line);
        for (const QString &text : TestEnv::BoxTexts(dialogs))
            Say(QStringLiteral("BOX ") + text);
        Say(QStringLiteral("DONE"));
        QCoreApplication::exit(0);
    });
    tick.start(20);
    const int result = QApplication::exec();
    DestroyWindows();
    return result;
}
