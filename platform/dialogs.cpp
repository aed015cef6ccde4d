/*
 * Routes each message box or input request to one of three places. An active Recorder comes first:
 * it logs the request and replies from queued answers, so nothing is shown. Otherwise the
 * presenter set through SetPresenter shows it. Without one, boxes go to stderr through ConsoleBox
 * and input requests fail.
 */
#include "dialogs.h"

#include <cstdio>
#include <utility>

namespace Dialogs {

namespace {

Presenter presenter;

} // namespace

QString DisplayText(const QString &text)
{
    QString shown = text;
    // Pairs go first: replacing single CRs first would turn "a\r\nb" into "a\n\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void SetPresenter(const Presenter &shower)
{
    presenter = shower;
}

Answer ConsoleBox(const QString &text, Buttons buttons)
{
    // No window system to ask on: say it on the console and take the safe answer.
    std::fprintf(stderr, "%s\n", qPrintable(DisplayText(text)));
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

void Recorder::AnswerNext(Answer answer)
{
    answers_.append(answer);
}

void Recorder::InputNext(bool ok, const QString &text)
{
    inputs_.append(qMakePair(ok, text));
}

bool Recording()
{
    return Recorder::Active() != nullptr;
}

void Recorder::WhileOpen(std::function<void(const Record &)> action)
{
    whileOpen_ = std::move(action);
}

Answer Recorder::Take(const Record &record)
{
    records_.append(record);
    // The action is cleared before it runs, so it runs once, and a box opened inside it does not
    // start it again. Such a nested box also takes its queued answer before this one does.
    if (const auto action = std::exchange(whileOpen_, nullptr))
        action(record);
    if (!answers_.isEmpty())
        return answers_.takeFirst();
    // With the queue empty a yes/no box gets Yes, whatever its default button, whereas ConsoleBox
    // answers No.
    return record.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

namespace {

Answer ShowBox(Kind kind, const QString &text, Buttons buttons, Answer preferred,
               const QString &details)
{
    if (presenter.box)
        return presenter.box(kind, text, buttons, preferred, details);
    return ConsoleBox(text, buttons);
}

} // namespace

Answer Show(Kind kind, const QString &text, Buttons buttons, Answer defaultAnswer)
{
    const bool yesNo = buttons == Buttons::YesNo;
    // Only a button the box has can be its default.
    const Answer preferred = !yesNo ? Answer::Ok
        : defaultAnswer == Answer::No ? Answer::No
                                      : Answer::Yes;
    if (Recorder *active = Recorder::Active()) {
        Record record;
        record.kind = kind;
        // Recorded as passed in, with line ends not yet normalised by DisplayText.
        record.text = text;
        record.buttons = buttons;
        record.defaultAnswer = preferred;
        return active->Take(record);
    }
    return ShowBox(kind, text, buttons, preferred, QString());
}

Answer ShowDetails(Kind kind, const QString &text, const QString &detailsCaption)
{
    if (Recorder *active = Recorder::Active()) {
        Record record;
        record.kind = kind;
        record.text = text;
        record.details = detailsCaption;
        return active->Take(record);
    }
    return ShowBox(kind, text, Buttons::Ok, Answer::Ok, detailsCaption);
}

bool InputQuery(const QString &title, const QString &prompt, QString &value)
{
    if (Recorder *active = Recorder::Active()) {
        Record record;
        record.kind = Kind::Question;
        record.text = prompt;
        record.title = title;
        record.initial = value;
        record.input = true;
        active->records_.append(record);
        // No queued reply counts as a cancel: the request stays recorded and value is untouched.
        if (active->inputs_.isEmpty())
            return false;
        const QPair<bool, QString> reply = active->inputs_.takeFirst();
        if (reply.first)
            value = reply.second;
        return reply.first;
    }
    // False without an input presenter, so callers see the same result as a cancel.
    return presenter.input && presenter.input(title, prompt, value);
}

} // namespace Dialogs
