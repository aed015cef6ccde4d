/*
 * Builds a fixed-size about box from a timer-driven scrolling text, two labels that act as links,
 * and an OK button. The constructor fills the controls with the built-in texts; each showing the
 * program asks for applies the language texts again, restarts the credits and starts the blinking,
 * and hiding stops both timers. A click or key on a link emits Clicked, which leads through
 * OpenUrl to the opener set for the whole program or, without one, to the desktop's handler.
 */
#include "u_about.h"

#include <QDesktopServices>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QHideEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>

#include "platform/widgets/pictures.h"
#include "platform/initext.h"
#include "settings/u_language.h"
#include "platform/widgets/look.h"

namespace {

constexpr int ClientWidth = 306;
constexpr int ClientHeight = 286;
constexpr int ScrollInterval = 50;  // ms per pixel of credits movement
// Milliseconds between two switches, so lit and dark together take one second.
constexpr int BlinkInterval = 500;

// Delphi's $EEEEEE: the same grey in every byte order.
const QColor Background(0xEE, 0xEE, 0xEE);
const QColor TitleBlue(0x6C, 0xB4, 0xFF);
const QColor MailBlue(0x00, 0x00, 0xFF);
const QColor ForumRed(0xE0, 0x00, 0x00);

// The box's texts without a language file; "#LF#" parts the credits' lines.
const QString Caption = QStringLiteral("Info");
// Two marks in a row leave an empty entry after the split; it still takes a line's height and
// shows as a gap.
const QString Credits = QStringLiteral(
    "garvo_gui#LF#A front end for the garvo console-disk tool#LF##LF#"
    "Written by the garvo_gui authors#LF##LF#Thanks to everyone who#LF#tested the releases,#LF#"
    "translated the language files#LF#and reported what went wrong.#LF##LF#"
    "Made with C++ and Qt.#LF##LF#Have fun with your games!");
const QString ForumCaption = QStringLiteral("Visit the garvo_gui forum");
const QString OkCaption = QStringLiteral("OK");

// Local static, so it exists from the first call on, whatever the order of static initialisation.
// It starts empty.
TAboutBox::UrlOpener &Opener()
{
    static TAboutBox::UrlOpener opener;
    return opener;
}

QFont Underlined(QFont font)
{
    font.setUnderline(true);
    return font;
}

// Changes WindowText for every colour group and leaves the other roles of the widget's palette
// alone.
void SetTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

// --- TScrollText ---

TScrollText::TScrollText(QWidget *parent) : QWidget(parent), timer_(new QTimer(this))
{
    timer_->setInterval(ScrollInterval);
    connect(timer_, &QTimer::timeout, this, &TScrollText::Step);
}

// Keeps the offset, so new lines carry on at the old position until Start. If they are fewer, the
// next Step may wrap at once.
void TScrollText::SetLines(const QStringList &lines)
{
    lines_ = lines;
    update();
}

// Offset 0 puts the first line's top exactly at the lower edge, still out of sight.
void TScrollText::Start()
{
    offset_ = 0;
    timer_->start();
    update();
}

void TScrollText::Stop()
{
    timer_->stop();
}

bool TScrollText::Scrolling() const
{
    return timer_->isActive();
}

// With a height of 96 and 13 lines of 15 pixels the limit is 96 + 195 = 291. There the last line's
// bottom stands at 0, and the next step goes back to 0: a round of 292 steps, about 14.6 seconds.
void TScrollText::Step()
{
    // Once the last line has left at the top, the first enters again from below.
    if (++offset_ > height() + TextHeight())
        offset_ = 0;
    update();
}

// Must use the same line spacing as paintEvent, or the text would wrap too early or leave a pause.
int TScrollText::TextHeight() const
{
    return static_cast<int>(lines_.size()) * fontMetrics().lineSpacing();
}

void TScrollText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int spacing = fontMetrics().lineSpacing();
    // At height 96 and offset 20 the first line begins at 76; a negative top means it is leaving
    // above.
    int top = height() - offset_;
    for (const QString &line : lines_) {
        // A line partly inside is still drawn and the widget clips it, so lines slide in and out
        // instead of popping.
        if (top + spacing > 0 && top < height())
            painter.drawText(QRect(0, top, width(), spacing), Qt::AlignHCenter | Qt::AlignVCenter,
                             line);
        top += spacing;
    }
}

// --- TLinkLabel ---

TLinkLabel::TLinkLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The release counts, not the press: dragging off the label before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::keyPressEvent(QKeyEvent *event)
{
    // Returning without the base call keeps the key accepted here. Passed on, Enter would reach
    // the dialog and press its default button; other keys, such as Escape, do go on.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter) {
        emit Clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TLinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The link takes the focus only from the keyboard, so its mark is always due.
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    option.backgroundColor = palette().color(backgroundRole());
    // The rectangle of the aligned text itself, so the mark hugs the words and not the whole width
    // of the label.
    const QRect text = style()->itemTextRect(fontMetrics(), contentsRect(), int(alignment()),
                                             true, this->text());
    option.rect = text.adjusted(-3, -1, 3, 1).intersected(rect());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

// --- TAboutBox ---

const QString TAboutBox::MailAddress = QStringLiteral("garvo-gui@example.org");
// The address is written out again here: the label shows MailAddress, the click opens this, so
// both must change together.
const QUrl TAboutBox::MailUrl = QUrl(QStringLiteral("mailto:garvo-gui@example.org"));
const QUrl TAboutBox::ForumUrl = QUrl(QStringLiteral("https://forum.example.org/garvo-gui"));

void TAboutBox::SetUrlOpener(UrlOpener opener)
{
    Opener() = std::move(opener);
}

bool TAboutBox::OpenUrl(const QUrl &url)
{
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

// RaisedPanel is declared first and therefore created first, since the picture, the texts and the
// links take it as their parent. Parents delete their children, so the box needs no destructor.
TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      RaisedPanel(new QFrame(this)),
      i_picture(new QLabel(RaisedPanel)),
      l_title(new QLabel(RaisedPanel)),
      LMDScrollText1(new TScrollText(RaisedPanel)),
      l_mail(new TLinkLabel(RaisedPanel)),
      l_forum(new TLinkLabel(RaisedPanel)),
      pb_ok(new QPushButton(this)),
      blink_(new QTimer(this))
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(Caption);
    setFixedSize(ClientWidth, ClientHeight);
    QPalette palette = this->palette();
    // The panel inherits this colour, and SetForumLit reads it back from there to hide the link.
    palette.setColor(QPalette::Window, Background);
    setPalette(palette);
    setAutoFillBackground(true);

    RaisedPanel->setObjectName(QStringLiteral("Panel1"));
    RaisedPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    RaisedPanel->setLineWidth(2);
    // 8 + 290 + 8 fills the client width of 306; the panel ends at 242, which leaves 44 pixels for
    // the button.
    RaisedPanel->setGeometry(8, 8, 290, 234);

    i_picture->setObjectName(QStringLiteral("i_picture"));
    i_picture->setGeometry(10, 10, 65, 65);
    i_picture->setPixmap(Pictures::ProgramPicture(65));

    l_title->setObjectName(QStringLiteral("l_title"));
    l_title->setText(QStringLiteral("Garvo GUI 2.1"));
    l_title->setFont(Look::Font(Look::Face::Tahoma, 18, true));
    SetTextColour(l_title, TitleBlue);
    l_title->setAlignment(Qt::AlignCenter);
    l_title->setGeometry(80, 10, 200, 65);
    // The label takes ownership of the effect.
    auto *shadow = new QGraphicsDropShadowEffect(l_title);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(4);
    shadow->setColor(QColor(0x30, 0x30, 0x50, 0xC0));
    l_title->setGraphicsEffect(shadow);

    LMDScrollText1->setObjectName(QStringLiteral("LMDScrollText1"));
    LMDScrollText1->setGeometry(10, 82, 270, 96);
    LMDScrollText1->SetLines(Credits.split(QStringLiteral("#LF#")));

    l_mail->setObjectName(QStringLiteral("l_mail"));
    l_mail->setText(MailAddress);
    l_mail->setFont(Underlined(l_mail->font()));
    SetTextColour(l_mail, MailBlue);
    l_mail->setAlignment(Qt::AlignCenter);
    l_mail->setGeometry(10, 184, 270, 18);
    l_mail->setToolTip(MailUrl.toString());
    connect(l_mail, &TLinkLabel::Clicked, this, &TAboutBox::l_mailClick);

    l_forum->setObjectName(QStringLiteral("l_forum"));
    l_forum->setText(ForumCaption);
    QFont forumFont = Underlined(l_forum->font());
    forumFont.setBold(true);
    l_forum->setFont(forumFont);
    l_forum->setAlignment(Qt::AlignCenter);
    l_forum->setGeometry(10, 206, 270, 18);
    l_forum->setToolTip(ForumUrl.toString());
    connect(l_forum, &TLinkLabel::Clicked, this, &TAboutBox::l_forumClick);
    SetForumLit(true);

    blink_->setInterval(BlinkInterval);
    connect(blink_, &QTimer::timeout, this, [this] { SetForumLit(!forumLit_); });

    pb_ok->setObjectName(QStringLiteral("pb_ok"));
    pb_ok->setText(OkCaption);
    pb_ok->setDefault(true);
    // Gives x = (306 - 75) / 2 = 115 and y = 286 - 35 = 251.
    pb_ok->setGeometry((ClientWidth - 75) / 2, ClientHeight - 35, 75, 25);
    connect(pb_ok, &QPushButton::clicked, this, &QDialog::accept);

    // An explicit move also stops QDialog from centring the box over its parent. On an available
    // area of 1920 by 1040 from the origin the corner is (959 - 152, 519 - 142) = (807, 377).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TAboutBox::Blinking() const
{
    return blink_->isActive();
}

void TAboutBox::SetForumLit(bool lit)
{
    forumLit_ = lit;
    // Dark, the link takes the panel's colour: it blinks without moving anything.
    SetTextColour(l_forum, lit ? ForumRed : RaisedPanel->palette().color(QPalette::Window));
}

// Only stores the pointer, which the box does not own; the texts follow at the next ChangeLang.
void TAboutBox::SetLanguage(TLanguageHolder *language)
{
    language_ = language;
}

// The built-in texts are handed in as defaults, not the present ones, so a text from an earlier
// language is not used as the fallback.
void TAboutBox::ChangeLang()
{
    const TIniText language = LanguageTextOf(language_);
    const QString section = QStringLiteral("ABOUT");
    setWindowTitle(LanguageText(language, section, QStringLiteral("CAPTION"), Caption));
    LMDScrollText1->SetLines(LanguageText(language, section, QStringLiteral("CREDITS"), Credits)
                                 .split(QStringLiteral("#LF#")));
    l_forum->setText(LanguageText(language, section, QStringLiteral("FORUM"), ForumCaption));
    pb_ok->setText(LanguageText(language, section, QStringLiteral("OK"), OkCaption));
}

// The lines are set before the scrolling starts, and the link is lit before its timer, so the
// first dark phase comes a full interval after showing.
void TAboutBox::FormShow()
{
    ChangeLang();
    LMDScrollText1->Start();
    SetForumLit(true);
    blink_->start();
}

// Leaves the link lit, whichever phase the timer was stopped in.
void TAboutBox::FormHide()
{
    LMDScrollText1->Stop();
    blink_->stop();
    SetForumLit(true);
}

void TAboutBox::l_mailClick()
{
    OpenUrl(MailUrl);
}

void TAboutBox::l_forumClick()
{
    OpenUrl(ForumUrl);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window; they must not restart the credits or move the focus.
    if (!event->spontaneous()) {
        // Enter closes the box, as its default button promises: the mail link, first in
        // the tab order, would otherwise take the key.
        pb_ok->setFocus(Qt::OtherFocusReason);
        FormShow();
    }
}

void TAboutBox::hideEvent(QHideEvent *event)
{
    // The same test as in showEvent, so that starts and stops stay paired.
    if (!event->spontaneous())
        FormHide();
    QDialog::hideEvent(event);
}
