// The window system's message boxes, input dialog and beep. Linked whole into every
// program with windows, so they are in place before the first box is asked for.
#include "dialogs.h"
#include "messages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

using namespace Dialogs;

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

// The real box; a Details button is added when a caption is given.
Answer ShowBox(Kind kind, const QString &text, Buttons buttons, Answer preferred,
               const QString &details)
{
    const bool yesNo = buttons == Buttons::YesNo;
    if (!HaveWidgets())
        return ConsoleBox(text, buttons);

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

bool InputBox(const QString &title, const QString &prompt, QString &value)
{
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

void Beep()
{
    if (HaveWidgets())
        QApplication::beep();
}

const bool installed = [] {
    Presenter boxes;
    boxes.box = ShowBox;
    boxes.input = InputBox;
    SetPresenter(boxes);
    Msg::SetBeeper(Beep);
    return true;
}();

} // namespace
