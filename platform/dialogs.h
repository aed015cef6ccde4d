#pragma once
// Message boxes and the one-line input dialog. Every window asks through here so that a
// test can install a recorder that captures what was asked and answers scripted replies.
// Texts are the system's own: a carriage return becomes a line break only on display.
#include <QList>
#include <QString>

#include <functional>

#include "scopedoverride.h"

namespace Dialogs {

enum class Kind { Error, Warning, Information, Question };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No, Cancel, Details };

// defaultAnswer names the button that Enter takes; Ok stands for the first button (Ok,
// or Yes of a question). A question whose default is No also answers No to Escape.
Answer Show(Kind kind, const QString &text, Buttons buttons = Buttons::Ok,
            Answer defaultAnswer = Answer::Ok);
// A box with OK (the default) and a second button of that caption, which answers Details.
Answer ShowDetails(Kind kind, const QString &text, const QString &detailsCaption);
inline void Error(const QString &text) { Show(Kind::Error, text); }
inline void Warning(const QString &text) { Show(Kind::Warning, text); }
inline void Information(const QString &text) { Show(Kind::Information, text); }
inline bool AskYesNo(const QString &text)
{
    return Show(Kind::Question, text, Buttons::YesNo) == Answer::Yes;
}

// The one-line input dialog. True on OK, with value replaced by the text entered.
bool InputQuery(const QString &title, const QString &prompt, QString &value);

// What a recorder saw of one box or input dialog.
struct Record {
    Kind kind = Kind::Information;
    QString text;       // box text, or the input dialog's prompt
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;  // the button Enter takes: Ok, Yes or No
    QString details;    // the caption of a Details button; empty when the box has none
    QString title;      // input dialog only
    QString initial;    // input dialog only: the initial text
    bool input = false; // true for the input dialog (recorded with kind Question)
};

// While one exists, no real dialog opens: everything asked is recorded and answered
// from the scripted replies (first in, first out); with none left, a box answers Ok or
// Yes, and an input dialog Cancel. Only the newest recorder is active; an older one
// takes over again when the newer one is destroyed.
class Recorder : public TScopedOverride<Recorder> {
public:
    void AnswerNext(Answer answer);
    void InputNext(bool ok, const QString &text = QString());
    // Runs once, for the next box, while it stands open: before its answer is given, in
    // the time a user takes over it.
    void WhileOpen(std::function<void(const Record &)> action);

    const QList<Record> &Records() const { return records_; }
    void Clear() { records_.clear(); }

private:
    friend Answer Show(Kind, const QString &, Buttons, Answer);
    friend Answer ShowDetails(Kind, const QString &, const QString &);
    friend bool InputQuery(const QString &, const QString &, QString &);
    QList<Record> records_;
    QList<Answer> answers_;
    QList<QPair<bool, QString>> inputs_;
    std::function<void(const Record &)> whileOpen_;

    // Records a box and gives its scripted answer.
    Answer Take(const Record &record);
};

// True while a recorder exists.
bool Recording();

// The text as a box shows it: a carriage return stands for a line break, CR LF for one.
QString DisplayText(const QString &text);

// Who shows a box when no recorder answers. The window system's boxes install themselves
// when the program links them; without them a box is said on the console and takes the
// safe answer (Ok, or No to a question), and an input dialog is cancelled.
struct Presenter {
    Answer (*box)(Kind kind, const QString &text, Buttons buttons, Answer preferred,
                  const QString &detailsCaption) = nullptr;
    bool (*input)(const QString &title, const QString &prompt, QString &value) = nullptr;
};
void SetPresenter(const Presenter &presenter);
// The console's answer, also the real boxes' fallback where no window system runs.
Answer ConsoleBox(const QString &text, Buttons buttons);

} // namespace Dialogs
