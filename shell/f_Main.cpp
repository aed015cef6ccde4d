#include "f_Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include "platform/dropfiles.h"
#include "jobs/f_Log.h"
#include "pcwork/f_PC2PS.h"
#include "ps2work/f_PS2PC.h"
#include "jobs/f_Status.h"
#include "settings/f_config.h"
#include "jobs/f_jobqueue.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "platform/trayicon.h"
#include "u_about.h"
#include "jobs/u_queuefile.h"
#include "settings/u_settings.h"
#include "client/u_visibleoutput.h"
#include "u_windows.h"
#include "platform/widgets/flatbutton.h"
#include "platform/widgets/formfill.h"
#include "platform/widgets/look.h"
#include "platform/widgets/pictures.h"

namespace {

constexpr int ClientWidth = 316;
constexpr int ClientHeight = 146;
constexpr int ButtonWidth = 105;
constexpr int ButtonHeight = 73;
constexpr int GlyphSize = 36;  // leaves room for a caption of two lines

// Delphi's $FFDFDD is blue FF, green DF, red DD.
const QColor Background(0xDD, 0xDF, 0xFF);

// Every modal window opens through here. The tray menu stays usable while a modal
// window runs, so a second request for the same window only brings it to the front:
// running its message loop twice would leave the first caller waiting on a dead loop.
enum class Place { OverMain, OnScreen };

// The same place at every opening, wherever the window was dragged to last time: its
// middle over the main window's, or over the screen's work area.
void PlaceWindow(QWidget *window, Place place, const QWidget *main)
{
    QRect area;
    if (place == Place::OverMain && main)
        area = main->geometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - window->rect().center());
}

void ShowModal(QDialog *window, Place place, const QWidget *main)
{
    if (!window)
        return;
    if (window->isVisible()) {
        window->raise();
        window->activateWindow();
        return;
    }
    PlaceWindow(window, place, main);
    // The window that opens takes the keyboard, so the user's first key (Escape, Tab)
    // reaches it and not the window underneath.
    QTimer::singleShot(0, window, [window] {
        window->raise();
        window->activateWindow();
    });
    window->exec();
}

} // namespace

TfMain::TfMain(QWidget *parent)
    : QWidget(parent),
      Gradient(new TFormFill(this)),
      pb_pc2ps(new TFlatButton(this)),
      pb_ps2pc(new TFlatButton(this)),
      pb_job(new TFlatButton(this)),
      pb_config(new TFlatButton(this)),
      pb_about(new TFlatButton(this)),
      pb_close(new TFlatButton(this)),
      o_TrayIcon(new TTrayIcon(this, this)),
      TrayPopupMenu(new QMenu(this)),
      PO_Restore(new QAction(TrayPopupMenu)),
      PO_Status(new QAction(TrayPopupMenu)),
      PO_Stop(new QAction(TrayPopupMenu)),
      PO_Log(new QAction(TrayPopupMenu)),
      SeparatorBeforeQueue(new QAction(TrayPopupMenu)),
      PO_JobQueue(new QAction(TrayPopupMenu)),
      PO_Config(new QAction(TrayPopupMenu)),
      SeparatorBeforeClose(new QAction(TrayPopupMenu)),
      PO_Close(new QAction(TrayPopupMenu)),
      l_lastresult(new QLabel(this))
{
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Morvane's Garvo GUI 2.1"));
    setWindowIcon(Pictures::TrayIcon());
    // Fixed single border: system menu and minimize, no maximize, no resizing.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                   | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    setFont(Look::WindowFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Background);
    setPalette(palette);
    setAutoFillBackground(true);
    // The hints show also while another window has the focus, as the tray leaves it.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Image files and folders dropped here are queued through the PC window.
    DropFiles::Route(this, [this](const QStringList &paths) {
        if (fPC2PS)
            fPC2PS->AddImages(paths, this);
    });

    Gradient->setObjectName(QStringLiteral("LMDFormFill1"));
    Look::SetGradient(Gradient);

    BuildButtons();
    BuildTray();
    l_lastresult->setObjectName(QStringLiteral("l_lastresult"));
    l_lastresult->setAlignment(Qt::AlignCenter);
    l_lastresult->hide();
    // A key, not a control: the window's described layout stays as it is.
    auto *showLog = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    showLog->setObjectName(QStringLiteral("sc_log"));
    connect(showLog, &QShortcut::activated, this, &TfMain::PO_LogClick);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

TfMain::~TfMain()
{
    // A window destroyed without being closed still lets go of its notice object.
    if (Notices) {
        if (JobNotices == Notices)
            JobNotices = nullptr;
        Notices->CloseLanguage();
        Notices = nullptr;
    }
}

void TfMain::KeepRunResult(const QString &result)
{
    const bool unseen = o_TrayIcon->LastBalloon().shown == TTrayIcon::Shown::Window;
    if (!unseen || result.isEmpty()) {
        l_lastresult->hide();
        setFixedSize(ClientWidth, ClientHeight);
        return;
    }
    l_lastresult->setText(result);
    const int line = l_lastresult->sizeHint().height() + 4;
    l_lastresult->setGeometry(0, ClientHeight, ClientWidth, line);
    l_lastresult->show();
    setFixedSize(ClientWidth, ClientHeight + line);
}

void TfMain::BuildButtons()
{
    struct Design {
        TFlatButton *button;
        const char *name;
        const char *caption;
        const char *hint;
        Pictures::Glyph glyph;
        void (TfMain::*click)();
    };
    const Design designs[] = {
        {pb_pc2ps, "pb_pc2ps", "Work on PC",
         "Copy Images to PS2\nCreate ISO's from CD\nBurn ISO to CD", Pictures::Glyph::PcToPs2,
         &TfMain::pb_pc2psClick},
        {pb_ps2pc, "pb_ps2pc", "Work on PS2",
         "Copy Images to PC\nDelete on PS2\nCopy from PS2 to PS2\nFormat PS2 Device",
         Pictures::Glyph::Ps2ToPc, &TfMain::pb_ps2pcClick},
        {pb_job, "pb_job", "Open Job Queue", "Open Job Queue", Pictures::Glyph::JobQueue,
         &TfMain::pb_jobClick},
        {pb_config, "pb_config", "Preferences", "Preferences", Pictures::Glyph::Config,
         &TfMain::pb_configClick},
        {pb_about, "pb_about", "", "About Morvane Garvo GUI", Pictures::Glyph::About,
         &TfMain::pb_aboutClick},
        {pb_close, "pb_close", "Close", "Exit", Pictures::Glyph::Close,
         &TfMain::pb_closeClick},
    };
    int index = 0;
    for (const Design &design : designs) {
        TFlatButton *button = design.button;
        button->setObjectName(QLatin1String(design.name));
        button->setText(QString::fromUtf8(design.caption));
        button->setToolTip(QString::fromUtf8(design.hint));
        button->setIcon(Pictures::Icon(design.glyph));
        button->setIconSize(QSize(GlyphSize, GlyphSize));
        button->setGeometry((index % 3) * ButtonWidth, (index / 3) * ButtonHeight, ButtonWidth,
                            ButtonHeight);
        connect(button, &QToolButton::clicked, this, design.click);
        ++index;
    }
}

void TfMain::BuildTray()
{
    TrayPopupMenu->setObjectName(QStringLiteral("TrayPopupMenu"));
    struct Item {
        QAction *action;
        const char *name;
        const char *caption;  // null: a separator
        void (TfMain::*click)();
    };
    const Item items[] = {
        {PO_Restore, "PO_Restore", "Restore", &TfMain::o_TrayIconDblClick},
        {PO_Status, "PO_Status", "Show Status", &TfMain::PO_StatusClick},
        {PO_Stop, "PO_Stop", "Stop Job", &TfMain::PO_StopClick},
        {PO_Log, "PO_Log", "Show Log", &TfMain::PO_LogClick},
        {SeparatorBeforeQueue, "N1", nullptr, nullptr},
        {PO_JobQueue, "PO_JobQueue", "Open Job Queue", &TfMain::pb_jobClick},
        {PO_Config, "PO_Config", "Preferences", &TfMain::pb_configClick},
        {SeparatorBeforeClose, "N2", nullptr, nullptr},
        {PO_Close, "PO_Close", "Close", &TfMain::pb_closeClick},
    };
    for (const Item &item : items) {
        item.action->setObjectName(QLatin1String(item.name));
        if (item.caption) {
            item.action->setText(QString::fromUtf8(item.caption));
            connect(item.action, &QAction::triggered, this, item.click);
        } else {
            item.action->setSeparator(true);
        }
        TrayPopupMenu->addAction(item.action);
    }
    TrayPopupMenu->setDefaultAction(PO_Restore);
    PO_Stop->setVisible(false);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
            if (!CommitData(manager.allowsInteraction()))
                manager.cancel();
        });
    }

    o_TrayIcon->setObjectName(QStringLiteral("o_TrayIcon"));
    o_TrayIcon->SetIcon(Pictures::TrayIcon());
    o_TrayIcon->SetHint(QString::fromUtf8(ApplicationTitle));
    o_TrayIcon->SetPopupMenu(TrayPopupMenu);
    o_TrayIcon->SetMinimizeToTray(true);
    connect(o_TrayIcon, &TTrayIcon::DblClick, this, &TfMain::o_TrayIconDblClick);
    o_TrayIcon->Show();
}

void TfMain::FormCreate()
{
    {
        const TIniFile settings = Settings::Open();
        LanguageFile = Settings::LanguagePath(Settings::Lang(settings));
        Release = Settings::Release(settings);
    }
    ChangeLang();
    Msg::PostMessage(this, Msg::WM_AFTERCREATE);
}

void TfMain::AfterCreate()
{
    if (Notices) {
        // Only one greeting per start; a stray second message changes nothing.
        return;
    }
    Notices = TVisibleOutput::Create(o_TrayIcon, LanguageFile);
    JobNotices = Notices;
    Notices->Notify(1, QStringLiteral("Welcome"), QStringLiteral("Welcome to Morvane's Garvo GUI"),
                    2);
    // A language file that cannot be read would leave every window in English unexplained.
    TellUnusableLanguage(LanguageFile);
    // The question needs the language file, which the notice object has opened.
    if (QueueKeeper)
        QueueKeeper->Restore();
}

void TfMain::ChangeLang()
{
    const TIniText language = TIniFile(LanguageFile).Text();
    ApplySection(this, language, QStringLiteral("BUTTONS"));
    // The program's messages outside the windows (a run's result, its questions, the
    // queue's notices) are read through Notices: they follow a language saved meanwhile.
    if (Notices && Notices->LanguageFile != LanguageFile) {
        Notices->LanguageFile = LanguageFile;
        Notices->LanguageIni = std::make_unique<TIniFile>(LanguageFile);
    }
    // The result kept at the window's foot is said again in the language chosen now.
    if (!l_lastresult->isHidden() && fStatus)
        l_lastresult->setText(fStatus->LastResultText());
}

void TfMain::FormClose()
{
    if (Notices) {
        Notices->CloseLanguage();
        Notices = nullptr;
    }
    JobNotices = nullptr;
    emit Closed();
}

bool TfMain::event(QEvent *e)
{
    if (Msg::Is(e, Msg::WM_AFTERCREATE)) {
        AfterCreate();
        return true;
    }
    return QWidget::event(e);
}

void TfMain::closeEvent(QCloseEvent *e)
{
    // The program never ends while its tool runs: the user is asked first, and on Yes the
    // run is stopped and this window closed again once it has ended.
    if (fStatus && !fStatus->MayQuit()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

bool TfMain::CommitData(bool interactive)
{
    if (!fStatus || !fStatus->Running())
        return true;
    if (!interactive) {
        fStatus->StopRun();
        return true;
    }
    fStatus->MayQuit();
    return !fStatus->Running() || fStatus->QuitsAfterRun();
}

void TfMain::PO_StopClick()
{
    if (fStatus)
        fStatus->pb_stopClick();
}

void TfMain::o_TrayIconDblClick()
{
    if (!fStatus || !fStatus->Running()) {
        o_TrayIcon->ShowMainWindow();
        return;
    }
    // A run is in progress: the main window stays hidden until it has ended.
    if (fStatus)
        fStatus->show();
    PO_Status->setText(QStringLiteral("Hide Status"));
}

void TfMain::PO_StatusClick()
{
    if (!fStatus)
        return;
    if (fStatus->isVisible()) {
        fStatus->hide();
        PO_Status->setText(QStringLiteral("Show Status"));
    } else {
        fStatus->show();
        PO_Status->setText(QStringLiteral("Hide Status"));
    }
}

void TfMain::PO_LogClick()
{
    if (fLog)
        fLog->ShowRun(0);
}

void TfMain::pb_pc2psClick()
{
    ShowModal(fPC2PS, Place::OverMain, this);
}

void TfMain::pb_ps2pcClick()
{
    ShowModal(fPS2PC, Place::OverMain, this);
}

void TfMain::pb_jobClick()
{
    if (!fJobQueue)
        return;
    // Not while it is open: the list the user is working on stays as it is.
    if (!fJobQueue->isVisible())
        fJobQueue->BuildJobWindow();
    ShowModal(fJobQueue, Place::OverMain, this);
}

void TfMain::pb_configClick()
{
    ShowModal(fConfig, Place::OnScreen, this);
}

void TfMain::pb_aboutClick()
{
    ShowModal(AboutBox, Place::OnScreen, this);
}

void TfMain::pb_closeClick()
{
    close();
}
