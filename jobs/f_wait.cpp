#include "f_wait.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "f_Status.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "settings/u_language.h"
#include "platform/widgets/look.h"
#include "platform/widgets/progressfill.h"

namespace {

constexpr int ClientWidth = 447;
constexpr int ClientHeight = 69;
constexpr int BarHeight = 25;
constexpr int ButtonHeight = 22;

} // namespace

TfWait::TfWait(TfStatus *status)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      p_status(new TProgressFill(this)),
      p_waitingfor(new TProgressFill(this)),
      pb_waitabort(new QPushButton(this)),
      status_(status)
{
    setObjectName(QStringLiteral("fWait"));
    setWindowTitle(QStringLiteral("Garvo is waiting"));
    setFont(Look::PlainWindowFont());
    // Closing only hides this window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(ClientWidth, ClientHeight);

    p_status->setObjectName(QStringLiteral("p_status"));
    p_status->setGeometry(0, 0, ClientWidth, BarHeight);
    p_status->SetCaption(QStringLiteral("Waiting for CD/DVD"));
    p_status->SetGradient(Look::SkyBlue(), Look::Green());
    p_status->SetValue(100);

    p_waitingfor->setObjectName(QStringLiteral("p_waitingfor"));
    p_waitingfor->setGeometry(0, BarHeight, ClientWidth, BarHeight);
    p_waitingfor->SetCaption(QStringLiteral("Startup: %s  Name: %s"));
    p_waitingfor->SetGradient(Look::Navy(), Look::SkyBlue());
    p_waitingfor->SetValue(100);

    pb_waitabort->setObjectName(QStringLiteral("pb_waitabort"));
    pb_waitabort->setGeometry(0, ClientHeight - ButtonHeight, ClientWidth, ButtonHeight);
    pb_waitabort->setText(QStringLiteral("Click here to abort this Job"));
    pb_waitabort->setFlat(true);
    connect(pb_waitabort, &QPushButton::clicked, this, &TfWait::pb_waitabortClick);
}

void TfWait::showEvent(QShowEvent *event)
{
    // The system's own re-showing (after a minimize) is no new showing of the window.
    if (event->spontaneous()) {
        QWidget::showEvent(event);
        return;
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
    QWidget::showEvent(event);
}

void TfWait::FormShow()
{
    ChangeLang();
    p_waitingfor->SetCaption(WaitingForText);
    p_status->SetCaption(WaitingText);
}

void TfWait::ChangeLang()
{
    const TIniText language = LanguageTextOf(language_);
    ApplySection(this, language, QStringLiteral("BUTTONS"));
    WaitingText = LanguageText(language, QStringLiteral("COMMON"), QStringLiteral("S_WAITING"),
                               QStringLiteral("Waiting for CD-ROM/DVD-ROM"));
    WaitingForText = LanguageText(language, QStringLiteral("COMMON"),
                                  QStringLiteral("S_WAITINGFOR"),
                                  QStringLiteral("Startup: %s  Name: %s"));
}

void TfWait::pb_waitabortClick()
{
    TellAborted();
    close();
}

void TfWait::TellAborted()
{
    if (!status_)
        return;
    status_->WaitingForDisc = false;
    status_->JobAborted = true;
    Msg::PostMessage(status_, Msg::WM_USER);
}

void TfWait::closeEvent(QCloseEvent *event)
{
    // Closed any other way than by its button while the wait lasts (the close box,
    // Alt+F4): the window has no frame, so that happens by accident. It asks as Stop
    // does; Yes stops the queue with this job and those after it kept, No keeps waiting.
    if (status_ && status_->WaitingForDisc && !status_->AskStop()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TfWait::SetLanguage(TLanguageHolder *language)
{
    language_ = language;
}
