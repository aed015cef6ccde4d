#include "u_windows.h"

#include "platform/taborder.h"

#include <QApplication>

#include "platform/accessnames.h"
#include "jobs/f_Log.h"
#include "f_Main.h"
#include "pcwork/f_PC2PS.h"
#include "ps2work/f_PS2PC.h"
#include "jobs/f_Status.h"
#include "settings/f_config.h"
#include "jobs/f_jobqueue.h"
#include "jobs/f_wait.h"
#include "u_about.h"
#include "jobs/u_queuefile.h"
#include "settings/u_settings.h"
#include "client/u_toollog.h"

TfMain *fMain = nullptr;
TfPC2PS *fPC2PS = nullptr;
TfPS2PC *fPS2PC = nullptr;
TAboutBox *AboutBox = nullptr;
TfStatus *fStatus = nullptr;
TfConfig *fConfig = nullptr;
TfJobQueue *fJobQueue = nullptr;
TfWait *fWait = nullptr;
TQueueKeeper *QueueKeeper = nullptr;
TfLog *fLog = nullptr;

namespace {

template <typename Window>
void Destroy(Window *&window)
{
    delete window;
    window = nullptr;
}

} // namespace

void SetUpApplication()
{
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    // What the desktop matches the program by stays a plain file name.
    QGuiApplication::setDesktopFileName(QStringLiteral("garvo_gui"));
    // Only closing the main window ends the program; the other windows merely hide,
    // and while a run lasts the main window is hidden with them.
    QApplication::setQuitOnLastWindowClosed(false);
}

void CreateMainWindow()
{
    if (!fMain)
        fMain = new TfMain;
}

void CreateWindows()
{
    // The dialogs belong to the main window, so they open centred over it and stay
    // above it; the status and wait windows are windows of their own.
    CreateMainWindow();
    if (!fPC2PS)
        fPC2PS = new TfPC2PS(fMain);
    if (!fPS2PC)
        fPS2PC = new TfPS2PC(fMain);
    if (!AboutBox)
        AboutBox = new TAboutBox(fMain);
    if (!fStatus)
        fStatus = new TfStatus;
    // The program's one log: every run goes through the status window's tool objects.
    fStatus->Log = &TToolLog::Session();
    if (!fConfig)
        fConfig = new TfConfig(fMain);
    if (!fJobQueue) {
        fJobQueue = new TfJobQueue(fStatus, fMain);
        // Images dropped onto the job queue window are queued as the PC window would.
        QObject::connect(fJobQueue, &TfJobQueue::FilesDropped, fPC2PS,
                         [](const QStringList &paths) { fPC2PS->AddImages(paths, fJobQueue); });
    }
    if (!fWait)
        fWait = new TfWait(fStatus);
    if (!QueueKeeper)
        QueueKeeper = new TQueueKeeper(*fStatus);
    if (!fLog)
        fLog = new TfLog(TToolLog::Session());

    // The main window holds the language every window reads.
    fPC2PS->SetLanguage(fMain);
    fPS2PC->SetLanguage(fMain);
    fStatus->SetLanguage(fMain);
    fConfig->SetLanguage(fMain);
    fJobQueue->SetLanguage(fMain);
    fWait->SetLanguage(fMain);
    fLog->SetLanguage(fMain);
    AboutBox->SetLanguage(fMain);

    // Tab walks every window as it reads, whatever the language makes of its lines.
    for (QWidget *window : std::initializer_list<QWidget *>{
             fMain, fPC2PS, fPS2PC, AboutBox, fConfig, fJobQueue, fWait})
        KeepReadingOrder(window);
    // What a screen reader tells of each control, found as each window is shown.
    AccessNames::NameWindowsWhenShown();

    fStatus->SetMainWindow(fMain, fMain->o_TrayIcon);
    fStatus->SetWaitWindow(fWait);
    QObject::connect(fStatus, &TfStatus::RunEnded, fMain, &TfMain::KeepRunResult,
                     Qt::UniqueConnection);
    fPC2PS->SetJobHost(fStatus);
    QObject::connect(fPC2PS, &TfPC2PS::DiscArrivedWhileHidden, fStatus, &TfStatus::DiscArrived,
                     Qt::UniqueConnection);
    fPC2PS->SetTrayIcon(fMain->o_TrayIcon);
    fPS2PC->SetStatusWindow(fStatus);
    fPS2PC->SetTrayIcon(fMain->o_TrayIcon);
    // After Save in the preferences the windows apply the language in this order; the
    // preferences window itself comes last.
    QObject::connect(fConfig, &TfConfig::LanguageSaved, fMain, &TfMain::ChangeLang,
                     Qt::UniqueConnection);
    QObject::connect(fConfig, &TfConfig::LanguageSaved, fPS2PC, &TfPS2PC::ChangeLang,
                     Qt::UniqueConnection);
    QObject::connect(fConfig, &TfConfig::LanguageSaved, fPC2PS, &TfPC2PS::ChangeLang,
                     Qt::UniqueConnection);
    QObject::connect(fConfig, &TfConfig::LanguageSaved, fJobQueue, &TfJobQueue::ChangeLang,
                     Qt::UniqueConnection);
    QObject::connect(fConfig, &TfConfig::LanguageSaved, fLog, &TfLog::ChangeLang,
                     Qt::UniqueConnection);
    QObject::connect(&TToolLog::Session(), &TToolLog::ShowRequested, fLog, &TfLog::ShowRun,
                     Qt::UniqueConnection);
    TToolLog::Session().SetFile(Settings::LogFile());
}

void DestroyWindows()
{
    Destroy(QueueKeeper);
    // The log's runs go with its window, and with them the spool file beside the
    // settings: Windows removes no folder that holds an open file, the demo's world
    // among them.
    TToolLog::Session().SetFile(QString());
    TToolLog::Session().Clear();
    Destroy(fLog);
    Destroy(fWait);
    Destroy(fJobQueue);
    Destroy(fConfig);
    Destroy(fStatus);
    Destroy(AboutBox);
    Destroy(fPS2PC);
    Destroy(fPC2PS);
    Destroy(fMain);
}
