#include "dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <cstdio>

namespace Dialogs {

namespace {

Recorder *active = nullptr;

// A carriage return stands for a line break; CR LF is one break, as on the system.
QString DisplayText(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QMessageBox::Icon IconOf(Kind kind)
{
    switch (kind) {
    case Kind::Error:
        return QMessageBox::Critical;
    case Kind::Warning:
        return QMessageBox::Warning;
    case Kind::Information:
        return QMessageBox::Information;
    case Kind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

bool HaveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

Recorder::Recorder() : previous_(active)
{
    active = this;
}

Recorder::~Recorder()
{
    if (active == this)
        active = previous_;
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
    return active != nullptr;
}

Answer Recorder::Take(const Record &record)
{
    records_.append(record);
    if (!answers_.isEmpty())
        return answers_.takeFirst();
    return record.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

namespace {

// The real box; a Details button is added when a caption is given.
Answer ShowBox(Kind kind, const QString &text, Buttons buttons, Answer preferred,
               const QString &details)
{
    const bool yesNo = buttons == Buttons::YesNo;
    if (!HaveWidgets()) {
        // No window system to ask on: say it on the console and take the safe answer.
        std::fprintf(stderr, "%s\n", qPrintable(DisplayText(text)));
        return yesNo ? Answer::No : Answer::Ok;
    }

    const QMessageBox::StandardButtons standard = yesNo
        ? QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No)
        : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(IconOf(kind), QGuiApplication::applicationDisplayName(), DisplayText(text),
                    standard, QApplication::activeWindow());
    // Texts carry names of images and files: never let them be taken for markup.
    box.setTextFormat(Qt::PlainText);
    if (yesNo) {
        box.setDefaultButton(preferred == Answer::No ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setDefaultButton(QMessageBox::Ok);
    }
    QPushButton *detailsButton = nullptr;
    if (!details.isEmpty()) {
        detailsButton = box.addButton(details, QMessageBox::ActionRole);
        detailsButton->setObjectName(QStringLiteral("pb_details"));
        box.setEscapeButton(QMessageBox::Ok);
    }
    const int result = box.exec();
    if (detailsButton && box.clickedButton() == detailsButton)
        return Answer::Details;
    switch (result) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return yesNo ? Answer::No : Answer::Cancel;
    }
}

} // namespace

Answer Show(Kind kind, const QString &text, Buttons buttons, Answer defaultAnswer)
{
    const bool yesNo = buttons == Buttons::YesNo;
    // Only a button the box has can be its default.
    const Answer preferred = !yesNo ? Answer::Ok
        : defaultAnswer == Answer::No ? Answer::No
                                      : Answer::Yes;
    if (active) {
        Record record;
        record.kind = kind;
        record.text = text;
        record.buttons = buttons;
        record.defaultAnswer = preferred;
        return active->Take(record);
    }
    return ShowBox(kind, text, buttons, preferred, QString());
}

Answer ShowDetails(Kind kind, const QString &text, const QString &detailsCaption)
{
    if (active) {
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
    if (active) {
        Record record;
        record.kind = Kind::Question;
        record.text = prompt;
        record.title = title;
        record.initial = value;
        record.input = true;
        active->records_.append(record);
        if (active->inputs_.isEmpty())
            return false;
        const QPair<bool, QString> reply = active->inputs_.takeFirst();
        if (reply.first)
            value = reply.second;
        return reply.first;
    }

    if (!HaveWidgets())
        return false;

    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(value);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

} // namespace Dialogs
