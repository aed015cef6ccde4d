// The window system's message boxes, input dialog and beep. Linked whole into every
// program with windows, so they are in place before the first box is asked for.
#include "dialogs.h"
#include "messages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include "platform/widgets/pictures.h"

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

// The box's sign drawn for the screen's pixels. A style whose own picture is smaller than
// that (Fusion has one of 32 pixels) would show it scaled up and pixelated; the drawn
// sign takes its place there.
void GiveSign(QMessageBox &box, Kind kind)
{
    QStyle *style = box.style();
    const int side = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    const qreal ratio = box.devicePixelRatio();
    const int pixels = qRound(side * ratio);
    const QStyle::StandardPixmap standard = kind == Kind::Error ? QStyle::SP_MessageBoxCritical
        : kind == Kind::Warning                                  ? QStyle::SP_MessageBoxWarning
        : kind == Kind::Question                                 ? QStyle::SP_MessageBoxQuestion
                                                                 : QStyle::SP_MessageBoxInformation;
    QPixmap sign = style->standardIcon(standard, nullptr, &box).pixmap(QSize(side, side), ratio);
    if (sign.width() < pixels) {
        const Pictures::Sign drawn = kind == Kind::Error ? Pictures::Sign::Error
            : kind == Kind::Warning                      ? Pictures::Sign::Warning
            : kind == Kind::Question                     ? Pictures::Sign::Question
                                                         : Pictures::Sign::Information;
        sign = Pictures::DrawSign(drawn, pixels);
        sign.setDevicePixelRatio(ratio);
    }
    // Into the box's own picture label, so that the box keeps its kind (which screen
    // readers announce); setIconPixmap would make it a box without one.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")))
        label->setPixmap(sign);
    else
        box.setIconPixmap(sign);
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
    GiveSign(box, kind);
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
