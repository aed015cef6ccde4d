#pragma once
// The about box: the program's picture and title, the scrolling credits, and the two
// links to the makers' mail address and forum page.
#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <QUrl>
#include <functional>

class QFrame;
class QPushButton;
class QTimer;
class TLanguageHolder;

// Lines of text that move upwards through the widget's area and start again from
// below once the last one has left it.
class TScrollText : public QWidget {
    Q_OBJECT
public:
    explicit TScrollText(QWidget *parent = nullptr);

    void SetLines(const QStringList &lines);
    const QStringList &Lines() const { return lines_; }

    // Start begins again with the first line entering from below.
    void Start();
    void Stop();
    bool Scrolling() const;
    // How far the text has moved up, in pixels, since Start.
    int Offset() const { return offset_; }
    // One step of the movement; the timer calls it.
    void Step();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int TextHeight() const;

    QStringList lines_;
    QTimer *const timer_;
    int offset_ = 0;
};

// A label that reacts to a click (or Space or Enter when it has the focus) like a link.
// With the focus it shows the platform's focus mark around its text, so that the key
// that opens it is not pressed blind.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(QWidget *parent = nullptr);

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    static const QString MailAddress;
    static const QUrl MailUrl;
    static const QUrl ForumUrl;

    // How a link is opened; the system's handler unless a test has put its own in
    // place. An empty function puts the system's handler back.
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void SetUrlOpener(UrlOpener opener);
    static bool OpenUrl(const QUrl &url);

    QFrame *const RaisedPanel;
    QLabel *const i_picture;
    QLabel *const l_title;
    TScrollText *const LMDScrollText1;
    TLinkLabel *const l_mail;
    TLinkLabel *const l_forum;
    QPushButton *const pb_ok;

    // The language in use: the main window, handed over when the windows are made.
    void SetLanguage(TLanguageHolder *language);
    // The box's caption, credits, forum link and button from section ABOUT of the
    // language file; every showing applies it, so the box follows a switch.
    void ChangeLang();

    void FormShow();
    void FormHide();
    void l_mailClick();
    void l_forumClick();
    // The forum link is lit or dark; the blink timer switches it.
    bool ForumLinkLit() const { return forumLit_; }
    bool Blinking() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void SetForumLit(bool lit);

    QTimer *const blink_;
    bool forumLit_ = true;
    TLanguageHolder *language_ = nullptr;
};
