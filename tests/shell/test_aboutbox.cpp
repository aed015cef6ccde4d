// The about box: its design, the links that open only on the user's click and only
// through the replaceable opener, the credits that scroll while it is shown, the
// blinking forum link and the OK button.
#include <QFrame>
#include <QPushButton>
#include <QSignalSpy>

#include "tests/support/shellkit.h"

using ShellKit::TProgram;

// Drives the program's about box through its public widgets and state queries. A test that uses
// the global AboutBox first makes its own TProgram and calls Start(); opened links are then read
// back from that program's OpenedUrls. The slots ending in _data supply the rows for the slot of
// the same name. Changes that take time are awaited with QTRY_VERIFY, while what show() and hide()
// must do at once is checked directly after the call.
class TestAboutBox : public QObject {
    Q_OBJECT

private slots:
    void design();
    void linksOpenOnClick_data();
    void linksOpenOnClick();
    void nothingOpensUnasked();
    void linksShowTheFocus_data();
    void linksShowTheFocus();
    void creditsScrollWhileShown();
    void creditsStartAgainFromBelow();
    void forumLinkBlinksWhileShown();
    void okCloses();
    void openedFromTheMainWindow();
};

void TestAboutBox::design()
{
    TProgram program;
    program.Start();
    QCOMPARE(AboutBox->windowTitle(), QStringLiteral("Info"));
    // Equal minimum and maximum sizes leave the user nothing to resize, so a layout that fits here
    // keeps fitting.
    QCOMPARE(AboutBox->minimumSize(), QSize(306, 286));
    QCOMPARE(AboutBox->maximumSize(), QSize(306, 286));
    QCOMPARE(AboutBox->palette().color(QPalette::Window), QColor(0xEE, 0xEE, 0xEE));
    QCOMPARE(AboutBox->RaisedPanel->frameShadow(), QFrame::Raised);
    QCOMPARE(AboutBox->i_picture->pixmap().size(), QSize(65, 65));
    QCOMPARE(AboutBox->l_title->text(), QStringLiteral("Garvo GUI 2.1"));
    QVERIFY(AboutBox->l_title->graphicsEffect());
    QVERIFY(AboutBox->l_mail->font().underline());
    QVERIFY(AboutBox->l_forum->font().underline());
    // Compared with the class's own constant, whereas the rows of linksOpenOnClick spell out the
    // mailto URL: a new address has to be changed there too.
    QCOMPARE(AboutBox->l_mail->text(), TAboutBox::MailAddress);
    // The lines are joined so that the match does not depend on which credit line holds the word.
    QVERIFY(AboutBox->LMDScrollText1->Lines().join(QLatin1Char(' ')).contains(
        QStringLiteral("garvo_gui")));
    QCOMPARE(AboutBox->pb_ok->text(), QStringLiteral("OK"));
    QVERIFY(AboutBox->pb_ok->isDefault());
    // Every part lies inside the panel, the panel and OK inside the box.
    for (QWidget *part : QList<QWidget *>{AboutBox->i_picture, AboutBox->l_title,
                                          AboutBox->LMDScrollText1, AboutBox->l_mail,
                                          AboutBox->l_forum})
        QVERIFY2(AboutBox->RaisedPanel->rect().contains(part->geometry()),
                 qPrintable(part->objectName()));
    // geometry() is in the parent's coordinates: the parts above are held against the panel's
    // rect(), the panel and OK against the box's. Giving a widget another parent would make its
    // check meaningless.
    QVERIFY(AboutBox->rect().contains(AboutBox->RaisedPanel->geometry()));
    QVERIFY(AboutBox->rect().contains(AboutBox->pb_ok->geometry()));
    QVERIFY(!AboutBox->RaisedPanel->geometry().intersects(AboutBox->pb_ok->geometry()));
}

// The links travel as object names because the rows are built before the test has made its
// program, and with it the box.
void TestAboutBox::linksOpenOnClick_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QUrl>("url");

    const QUrl mail(QStringLiteral("mailto:garvo-gui@example.org"));
    const QUrl forum(QStringLiteral("https://forum.example.org/garvo-gui"));
    QTest::newRow("mail, click") << "l_mail" << false << mail;
    QTest::newRow("mail, space") << "l_mail" << true << mail;
    QTest::newRow("forum, click") << "l_forum" << false << forum;
    QTest::newRow("forum, space") << "l_forum" << true << forum;
}

void TestAboutBox::linksOpenOnClick()
{
    QFETCH(QString, label);
    QFETCH(bool, byKey);
    QFETCH(QUrl, url);

    TProgram program;
    program.Start();
    AboutBox->show();
    // Found by object name and type together; a renamed label gives null and stops the test before
    // the click.
    auto *link = AboutBox->findChild<TLinkLabel *>(label);
    QVERIFY(link);
    if (byKey)
        QTest::keyClick(link, Qt::Key_Space);
    else
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    // The whole list is compared, so a link that opens twice on one click fails as well.
    QCOMPARE(program.OpenedUrls, QList<QUrl>{url});
}

void TestAboutBox::nothingOpensUnasked()
{
    TProgram program;
    program.Start();
    AboutBox->show();
    // A right click, a release outside the label and the box's own life open nothing.
    QTest::mouseClick(AboutBox->l_mail, Qt::RightButton, {}, AboutBox->l_mail->rect().center());
    // Pressed inside, released outside on both axes: for a label 20 pixels high the release lands
    // at (-5, 25).
    QTest::mousePress(AboutBox->l_forum, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(AboutBox->l_forum, Qt::LeftButton, {},
                        QPoint(-5, AboutBox->l_forum->height() + 5));
    AboutBox->hide();
    QVERIFY(program.OpenedUrls.isEmpty());
}

void TestAboutBox::linksShowTheFocus_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("mail") << "l_mail";
    QTest::newRow("forum") << "l_forum";
}

// Tab brings a link the focus, and the link shows it: Enter there opens it, not OK.
void TestAboutBox::linksShowTheFocus()
{
    QFETCH(QString, label);
    TProgram program;
    program.Start();
    AboutBox->show();
    // hasFocus() is true only in the active window, so being merely visible would not do.
    QVERIFY(QTest::qWaitForWindowActive(AboutBox));
    auto *link = AboutBox->findChild<TLinkLabel *>(label);
    QVERIFY(link);
    // The forum link blinks: both of its pictures are taken while it is lit.
    QTRY_VERIFY(AboutBox->ForumLinkLit());
    const QImage unfocused = link->grab().toImage();
    // The keys go to the window, which moves the focus as for a real user. Four presses are the
    // limit, so a link that Tab cannot reach fails below instead of looping forever.
    for (int i = 0; i < 4 && !link->hasFocus(); ++i)
        QTest::keyClick(AboutBox->windowHandle(), Qt::Key_Tab);
    QVERIFY(link->hasFocus());
    // The link may have gone dark during the Tabs, and that change of colour alone would make the
    // pictures differ and hide a missing focus mark.
    QTRY_VERIFY(AboutBox->ForumLinkLit());
    const QImage focused = link->grab().toImage();
    QVERIFY2(focused != unfocused, "the link looks the same with the focus as without");
    AboutBox->hide();
}

void TestAboutBox::creditsScrollWhileShown()
{
    TProgram program;
    program.Start();
    TScrollText *credits = AboutBox->LMDScrollText1;
    QVERIFY(!credits->Scrolling());

    AboutBox->show();
    QVERIFY(credits->Scrolling());
    QTRY_VERIFY(credits->Offset() > 2);

    AboutBox->hide();
    QVERIFY(!credits->Scrolling());
    const int stopped = credits->Offset();
    // A scroll tick already due would be delivered here and would move the offset.
    QCoreApplication::processEvents();
    QCOMPARE(credits->Offset(), stopped);

    // Every showing starts the credits again.
    AboutBox->show();
    QVERIFY(credits->Scrolling());
    QCOMPARE(credits->Offset(), 0);
}

void TestAboutBox::creditsStartAgainFromBelow()
{
    TScrollText credits;
    credits.resize(200, 40);
    credits.SetLines({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    // The full way is the view's height plus that of the three lines: with a line spacing of 15 it
    // is 40 + 45 = 85. Step() moves by one, so 85 steps end at offset 85 and the next one wraps to
    // 0.
    const int travel = credits.height() + 3 * credits.fontMetrics().lineSpacing();
    for (int step = 0; step < travel; ++step)
        credits.Step();
    QCOMPARE(credits.Offset(), travel);
    credits.Step();
    QCOMPARE(credits.Offset(), 0);
}

void TestAboutBox::forumLinkBlinksWhileShown()
{
    TProgram program;
    program.Start();
    QVERIFY(!AboutBox->Blinking());
    AboutBox->show();
    QVERIFY(AboutBox->Blinking());
    QVERIFY(AboutBox->ForumLinkLit());
    QTRY_VERIFY(!AboutBox->ForumLinkLit());
    QTRY_VERIFY(AboutBox->ForumLinkLit());
    // Waits for dark a second time, so that hide() is called on an unlit link and has to light it
    // itself.
    QTRY_VERIFY(!AboutBox->ForumLinkLit());
    // Hidden, it stops, lit, so that the next showing begins readable.
    AboutBox->hide();
    QVERIFY(!AboutBox->Blinking());
    QVERIFY(AboutBox->ForumLinkLit());
    QCOMPARE(AboutBox->l_forum->palette().color(QPalette::WindowText), QColor(0xE0, 0x00, 0x00));
}

void TestAboutBox::okCloses()
{
    TProgram program;
    program.Start();
    // Twice: the key goes where the focus is, on the first showing and after Tab moved it.
    AboutBox->show();
    QVERIFY(QTest::qWaitForWindowExposed(AboutBox));
    QTest::keyClick(AboutBox->windowHandle(), Qt::Key_Return);  // OK is the default button
    // Waited for, since a key sent to the window need not be handled by the time keyClick returns.
    QTRY_VERIFY(!AboutBox->isVisible());
    AboutBox->show();
    QVERIFY(QTest::qWaitForWindowExposed(AboutBox));
    QTest::keyClick(AboutBox->windowHandle(), Qt::Key_Tab);
    AboutBox->hide();
    AboutBox->show();
    QVERIFY(QTest::qWaitForWindowExposed(AboutBox));
    // A link that kept the focus from the Tab would take this key for itself and leave the box
    // open.
    QTest::keyClick(AboutBox->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY(!AboutBox->isVisible());
    // Accepted tells closing by OK from a dismissal such as Escape.
    QCOMPARE(AboutBox->result(), int(QDialog::Accepted));
    AboutBox->show();
    // click() runs its handlers before it returns, so no wait is needed here.
    AboutBox->pb_ok->click();
    QVERIFY(!AboutBox->isVisible());
}

void TestAboutBox::openedFromTheMainWindow()
{
    TProgram program;
    program.Start();
    bool modal = false;
    bool scrolling = false;
    // The click handler is run with a callback that looks at the box while it is open. The
    // findings are carried out in flags because a failing QVERIFY inside the lambda would return
    // from the lambda only, not from the test.
    ShellKit::WhileModal([] { fMain->pb_aboutClick(); },
                         [&](QWidget *window) {
                             modal = window == AboutBox;
                             scrolling = AboutBox->LMDScrollText1->Scrolling();
                         });
    QVERIFY(modal);
    QVERIFY(scrolling);
    // By now the box has closed again, and closing must have stopped the credits just as hide()
    // does.
    QVERIFY(!AboutBox->LMDScrollText1->Scrolling());
}

QTEST_MAIN(TestAboutBox)
#include "test_aboutbox.moc"
