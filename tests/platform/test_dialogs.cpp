// Message boxes and the input dialog: what the recorder captures and answers, and what
// a real box shows when no recorder exists.
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/dialogs.h"

using Dialogs::Answer;
using Dialogs::Buttons;
using Dialogs::Kind;

namespace {

// Runs the check on the modal dialog once it is up, then lets it close.
void OnModal(std::function<void(QWidget *)> check)
{
    // Call this before the dialog is opened, because the Dialogs call blocks in its own event loop
    // and that loop is what fires the timer. The check is captured by copy, since this function
    // has returned long before it runs.
    auto *timer = new QTimer;
    // With interval 0 the timer fires on each pass of the event loop, so passes before the dialog
    // is up find no modal widget and simply try again.
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped before the check runs, so that events handled inside the check cannot start
            // it a second time. deleteLater rather than delete, because the running lambda belongs
            // to the timer's connection and would be destroyed under itself.
            timer->stop();
            timer->deleteLater();
            check(modal);
        }
    });
    timer->start();
}

} // namespace

// Two kinds of test share the class. Those with a Recorder get their answers without a box; those
// that call OnModal need a real box and so need no recorder alive, which is why each recorder is a
// local that ends with its test or block.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void recordsKindTextAndButtons();
    void scriptedAnswersInOrder();
    void inputQueryRecordsAndAnswers();
    void newestRecorderIsTheActiveOne();
    void realBoxShowsLineBreaksAndPlainText();
    void realBoxAnswersOk();
    void detailsButton_data();
    void detailsButton();
    void realInputDialog();
    void enterTakesTheDefault_data();
    void enterTakesTheDefault();
    void enterAcceptsTheInputDialog();
};

void TestDialogs::recordsKindTextAndButtons()
{
    // Recording starts with construction, so the calls below return at once instead of waiting for
    // a user.
    Dialogs::Recorder recorder;
    QVERIFY(Dialogs::Recording());
    Dialogs::Error(QStringLiteral("Garvo Client reports an error:\r\rNo such partition"));
    Dialogs::Warning(QStringLiteral("<b>not markup</b>"));
    Dialogs::Information(QString());
    // Nothing is scripted, so the question gets the recorder's fallback answer, Yes.
    QVERIFY(Dialogs::AskYesNo(QStringLiteral("Format hdd1: ?")));

    const QList<Dialogs::Record> &records = recorder.Records();
    QCOMPARE(records.size(), 4);
    QCOMPARE(records[0].kind, Kind::Error);
    // The recorder keeps the text as passed, with both \r in place. Line breaks are converted for
    // the real box, which realBoxShowsLineBreaksAndPlainText checks.
    QCOMPARE(records[0].text, QStringLiteral("Garvo Client reports an error:\r\rNo such partition"));
    QCOMPARE(records[0].buttons, Buttons::Ok);
    QCOMPARE(records[1].kind, Kind::Warning);
    QCOMPARE(records[1].text, QStringLiteral("<b>not markup</b>"));
    QCOMPARE(records[2].kind, Kind::Information);
    QCOMPARE(records[3].kind, Kind::Question);
    QCOMPARE(records[3].buttons, Buttons::YesNo);
    // The input flag tells message boxes from InputQuery calls, which land in the same list.
    for (const Dialogs::Record &record : records)
        QVERIFY(!record.input);
    recorder.Clear();
    QVERIFY(recorder.Records().isEmpty());
}

void TestDialogs::scriptedAnswersInOrder()
{
    Dialogs::Recorder recorder;
    // Answers are handed out first in, first out, one for each box: No to "first", Yes to
    // "second", Cancel to "third".
    recorder.AnswerNext(Answer::No);
    recorder.AnswerNext(Answer::Yes);
    recorder.AnswerNext(Answer::Cancel);
    QCOMPARE(Dialogs::AskYesNo(QStringLiteral("first")), false);
    QCOMPARE(Dialogs::AskYesNo(QStringLiteral("second")), true);
    // The box has no Cancel button, yet the scripted Cancel comes back: the recorder does not
    // match an answer against the buttons shown.
    QCOMPARE(Dialogs::Show(Kind::Error, QStringLiteral("third")), Answer::Cancel);
    // None left: a box answers Ok, a question Yes.
    QCOMPARE(Dialogs::Show(Kind::Error, QStringLiteral("fourth")), Answer::Ok);
    QCOMPARE(Dialogs::Show(Kind::Question, QStringLiteral("fifth"), Buttons::YesNo), Answer::Yes);
    // Scripted input replies are a queue of their own.
    QString value = QStringLiteral("x");
    // No input reply was queued, and the box answers do not stand in for one, so the query counts
    // as cancelled. It is still recorded, which makes the total 3 scripted + 2 fallback + 1 input
    // = 6.
    QVERIFY(!Dialogs::InputQuery(QStringLiteral("t"), QStringLiteral("p"), value));
    QCOMPARE(recorder.Records().size(), 6);
    QCOMPARE(recorder.Records()[1].text, QStringLiteral("second"));
}

void TestDialogs::inputQueryRecordsAndAnswers()
{
    Dialogs::Recorder recorder;
    recorder.InputNext(true, QStringLiteral("inject_dvd 192.168.0.10 \"NEW\" cd0: SLES_123.45"));
    // A refused reply carries a text as well, to show that it does not reach the caller's value.
    recorder.InputNext(false, QStringLiteral("ignored"));

    QString value = QStringLiteral("inject_dvd 192.168.0.10 \"OLD\"");
    QVERIFY(Dialogs::InputQuery(QStringLiteral("Execute String:"), QStringLiteral("Change Execute String"), value));
    QCOMPARE(value, QStringLiteral("inject_dvd 192.168.0.10 \"NEW\" cd0: SLES_123.45"));
    // The value still holds the text accepted in the first query, since a cancelled one leaves it
    // alone.
    QVERIFY(!Dialogs::InputQuery(QStringLiteral("Execute String:"), QStringLiteral("again"), value));
    QCOMPARE(value, QStringLiteral("inject_dvd 192.168.0.10 \"NEW\" cd0: SLES_123.45"));
    // An empty queue of replies means cancel, unlike a question, which falls back to Yes.
    QVERIFY(!Dialogs::InputQuery(QStringLiteral("none left"), QString(), value));

    // The reference is taken after the last query, because a list that grows may move its records.
    const Dialogs::Record &first = recorder.Records().at(0);
    QVERIFY(first.input);
    QCOMPARE(first.title, QStringLiteral("Execute String:"));
    QCOMPARE(first.text, QStringLiteral("Change Execute String"));
    // The starting text is kept as it was before the call, although the same variable has been
    // overwritten since. The second record therefore starts with the "NEW" text.
    QCOMPARE(first.initial, QStringLiteral("inject_dvd 192.168.0.10 \"OLD\""));
    QCOMPARE(recorder.Records().at(1).initial, value);
    QCOMPARE(recorder.Records().size(), 3);
}

void TestDialogs::newestRecorderIsTheActiveOne()
{
    Dialogs::Recorder outer;
    {
        Dialogs::Recorder inner;
        // Each recorder has its own queue and its own records. The No given here answers the
        // question below, while the Yes waiting in the outer one is left untouched.
        inner.AnswerNext(Answer::No);
        outer.AnswerNext(Answer::Yes);
        QVERIFY(!Dialogs::AskYesNo(QStringLiteral("inner")));
        QCOMPARE(inner.Records().size(), 1);
        QVERIFY(outer.Records().isEmpty());
    }
    // With the inner recorder gone the outer one takes over again, rather than recording being
    // switched off.
    QVERIFY(Dialogs::Recording());
    QVERIFY(Dialogs::AskYesNo(QStringLiteral("outer")));
    // An empty queue would have answered Yes too, so it is the record that proves the outer
    // recorder took the question.
    QCOMPARE(outer.Records().size(), 1);
    QCOMPARE(outer.Records().at(0).text, QStringLiteral("outer"));
}

void TestDialogs::realBoxShowsLineBreaksAndPlainText()
{
    // A recorder left alive would answer in place of the box, and the check given to OnModal would
    // find no modal dialog.
    QVERIFY(!Dialogs::Recording());
    // Show takes no title, so the box is expected to carry the application's display name.
    QApplication::setApplicationDisplayName(QStringLiteral("Morvane's Garvo GUI 2.0"));
    QString shownText, title;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool yesAndNo = false;
    // What is seen is copied into locals, because the box may be gone once Show returns. The
    // button is clicked last, as that ends the box.
    OnModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        shownText = box->text();
        title = box->windowTitle();
        format = box->textFormat();
        icon = box->icon();
        // button() returns null for a standard button the box does not have, so this is true for a
        // box with Yes and No but no OK.
        yesAndNo = box->button(QMessageBox::Yes) && box->button(QMessageBox::No)
            && !box->button(QMessageBox::Ok);
        box->button(QMessageBox::No)->click();
    });
    const Answer answer = Dialogs::Show(Kind::Question, QStringLiteral("Format\r<i>hdd1:</i>\r\nnow?"),
                                        Buttons::YesNo);
    QCOMPARE(answer, Answer::No);
    // Both the lone \r and the pair \r\n turn into a single \n. The tags stay visible as typed
    // because the format is plain text.
    QCOMPARE(shownText, QStringLiteral("Format\n<i>hdd1:</i>\nnow?"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(title, QStringLiteral("Morvane's Garvo GUI 2.0"));
    QCOMPARE(icon, QMessageBox::Question);
    QVERIFY(yesAndNo);
}

void TestDialogs::realBoxAnswersOk()
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    OnModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    // An error is shown with Qt's Critical icon; the kinds and the icons do not share names.
    QCOMPARE(Dialogs::Show(Kind::Error, QStringLiteral("failed")), Answer::Ok);
    QCOMPARE(icon, QMessageBox::Critical);
}

void TestDialogs::detailsButton_data()
{
    QTest::addColumn<bool>("pressDetails");
    QTest::newRow("OK") << false;
    QTest::newRow("Details") << true;
}

// The box with a Details button, as a recorder sees it and as the user meets it.
void TestDialogs::detailsButton()
{
    QFETCH(bool, pressDetails);
    // Each row runs the same press twice, first scripted through a recorder and then on the real
    // box, and both must give this answer.
    const Answer expected = pressDetails ? Answer::Details : Answer::Ok;
    {
        // The block ends the recorder's life before the real box below is opened.
        Dialogs::Recorder recorder;
        recorder.AnswerNext(expected);
        QCOMPARE(Dialogs::ShowDetails(Kind::Error, QStringLiteral("failed"), QStringLiteral("Details")),
                 expected);
        Dialogs::Show(Kind::Error, QStringLiteral("plain"));
        QCOMPARE(recorder.Records().size(), 2);
        // The record holds the button's caption, and an empty caption marks a box without the
        // button. The extra button does not alter the recorded button set, which stays Ok.
        QCOMPARE(recorder.Records().at(0).details, QStringLiteral("Details"));
        QCOMPARE(recorder.Records().at(0).buttons, Buttons::Ok);
        QCOMPARE(recorder.Records().at(0).kind, Kind::Error);
        QVERIFY(recorder.Records().at(1).details.isEmpty());
    }

    QString caption;
    bool hasOk = false;
    OnModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        // Details is not one of QMessageBox's standard buttons, so it is looked up by its object
        // name. Renaming the button breaks this lookup.
        auto *details = box->findChild<QPushButton *>(QStringLiteral("pb_details"));
        QVERIFY(details);
        caption = details->text();
        hasOk = box->button(QMessageBox::Ok) != nullptr;
        if (pressDetails)
            details->click();
        else
            box->button(QMessageBox::Ok)->click();
    });
    // A caption other than the one used above shows that the text comes from the caller.
    QCOMPARE(Dialogs::ShowDetails(Kind::Error, QStringLiteral("failed"), QStringLiteral("Einzelheiten")),
             expected);
    QCOMPARE(caption, QStringLiteral("Einzelheiten"));
    QVERIFY(hasOk);
}

void TestDialogs::realInputDialog()
{
    QString title, label, initial;
    OnModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        label = dialog->labelText();
        initial = dialog->textValue();
        // The new text is set after the initial one has been read, and accept() then closes the
        // dialog as its OK button would.
        dialog->setTextValue(QStringLiteral("changed"));
        dialog->accept();
    });
    QString value = QStringLiteral("before");
    QVERIFY(Dialogs::InputQuery(QStringLiteral("Execute String:"), QStringLiteral("Change it"), value));
    QCOMPARE(value, QStringLiteral("changed"));
    QCOMPARE(title, QStringLiteral("Execute String:"));
    QCOMPARE(label, QStringLiteral("Change it"));
    QCOMPARE(initial, QStringLiteral("before"));

    OnModal([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    QVERIFY(!Dialogs::InputQuery(QStringLiteral("t"), QStringLiteral("p"), value));
    // The rejected dialog leaves the value from the first query in place.
    QCOMPARE(value, QStringLiteral("changed"));
}

void TestDialogs::enterTakesTheDefault_data()
{
    // The enums travel through the table as ints and are cast back in the test.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("preferred");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("recorded");

    QTest::newRow("OK box") << int(Buttons::Ok) << int(Answer::Ok) << int(Answer::Ok)
                            << int(Answer::Ok);
    // A question has no OK button, so a preferred Ok falls back to Yes as the default.
    QTest::newRow("question, Yes") << int(Buttons::YesNo) << int(Answer::Ok) << int(Answer::Yes)
                                   << int(Answer::Yes);
    QTest::newRow("question, No") << int(Buttons::YesNo) << int(Answer::No) << int(Answer::No)
                                  << int(Answer::No);
    // The reverse case: an OK box has no No button, so the preference gives way to Ok.
    QTest::newRow("OK box asked for No") << int(Buttons::Ok) << int(Answer::No)
                                         << int(Answer::Ok) << int(Answer::Ok);
}

void TestDialogs::enterTakesTheDefault()
{
    QFETCH(int, buttons);
    QFETCH(int, preferred);
    QFETCH(int, expected);
    QFETCH(int, recorded);

    {
        Dialogs::Recorder recorder;
        Dialogs::Show(Kind::Warning, QStringLiteral("asked"), Buttons(buttons), Answer(preferred));
        // value(0) yields a default record if nothing was recorded, so the comparison fails
        // instead of reading past the list.
        QCOMPARE(int(recorder.Records().value(0).defaultAnswer), recorded);
    }
    // Return goes to the dialog itself and not to a chosen button, so the answer shows which
    // button is the default.
    OnModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Return); });
    QCOMPARE(int(Dialogs::Show(Kind::Warning, QStringLiteral("asked"), Buttons(buttons),
                               Answer(preferred))),
             expected);
    // Escape never says Yes.
    OnModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    const Answer escaped =
        Dialogs::Show(Kind::Warning, QStringLiteral("asked"), Buttons(buttons), Answer(preferred));
    // This holds even where Yes is the default button. Which other answer Escape gives is left
    // open.
    QVERIFY(escaped != Answer::Yes);
}

void TestDialogs::enterAcceptsTheInputDialog()
{
    OnModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        QVERIFY(dialog);
        QLineEdit *field = dialog->findChild<QLineEdit *>();
        QVERIFY(field);
        // The field starts with "before"; selecting it all makes the typed text replace it instead
        // of being added to it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("typed"));
        // Return is sent to the line edit, where a user's focus would be, and must still accept
        // the dialog.
        QTest::keyClick(field, Qt::Key_Return);
    });
    QString value = QStringLiteral("before");
    QVERIFY(Dialogs::InputQuery(QStringLiteral("Execute String:"),
                                QStringLiteral("Change Execute String"), value));
    QCOMPARE(value, QStringLiteral("typed"));
}

// Real boxes need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
