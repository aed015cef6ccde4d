#pragma once
// The program's start: the main window is made and shown first, the other windows right
// after its first picture is on screen, before anything the user does is taken.
#include <QObject>

class QTimer;

class TStartUp : public QObject {
    Q_OBJECT
public:
    // reportShown: print a line when the main window is first on screen and another when
    // every window exists, for scripts and the start-up benchmark.
    explicit TStartUp(bool reportShown);
    ~TStartUp() override;

    // Makes the main window and shows it; the rest follows its first expose.
    void Start();
    // Every window exists.
    bool Complete() const { return complete_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateTheRest();

    const bool report_;
    bool complete_ = false;
    // The main window's greeting came before the other windows: it waits for them.
    bool greetingHeld_ = false;
    QTimer *const fallback_;
};
