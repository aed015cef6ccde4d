// The main window by keyboard: the first button has the focus and shows it as the window
// opens, Tab walks the buttons, and Enter, Return and Space press the focused one.
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "settings/f_config.h"
#include "jobs/f_jobqueue.h"
#include "tests/support/shellkit.h"
#include "shell/u_about.h"

using ShellKit::TProgram;

namespace {

// Whether the whole outline of the frame is drawn in the colour.
bool FramedIn(TFlatButton *button, const QColor &colour)
{
    // RGB32 has no transparency, so every pixel reads as opaque and can equal a plain palette
    // colour exactly.
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect frame = button->FocusRect();
    const auto same = [&](int x, int y) { return image.pixelColor(x, y) == colour; };
    // QRect's right() and bottom() are the last coordinates inside, hence the <=: a frame with
    // left 2 and width 10 ends at 11. A single pixel of another colour fails the whole outline.
    for (int x = frame.left(); x <= frame.right(); ++x) {
        if (!same(x, frame.top()) || !same(x, frame.bottom()))
            return false;
    }
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
        if (!same(frame.left(), y) || !same(frame.right(), y))
            return false;
    }
    return true;
}

} // namespace

// Holds one running program per test: init builds it anew and cleanup drops it, also after a
// failed check, so focus and open windows never carry over. Keys go to the window handle of fMain,
// not to a button, so that the focus alone decides which button gets them.
class TestMainKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<TProgram> p_;

    // The name of the modal window the key opens; the window is closed again at once.
    QString Opened(Qt::Key key)
    {
        QString opened;
        // The timer has to run before the key is sent: a modal window may keep its own event loop
        // going inside keyClick, and then only a timer can name and reject it so that keyClick
        // returns.
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = modal->objectName();
                modal->reject();
            }
        });
        watch.start();
        // Qt::Key_Enter is the key of the number pad, so it carries the keypad modifier as a real
        // press would.
        QTest::keyClick(fMain->windowHandle(), key,
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // QTRY_VERIFY leaves its function with a plain return, which a function returning QString
        // cannot have; the lambda takes that return. After a timeout the test counts as failed and
        // the empty name is handed back.
        [&] { QTRY_VERIFY(!opened.isEmpty()); }();
        return opened;
    }

private slots:
    void init()
    {
        p_ = std::make_unique<TProgram>(true);
        p_->StartAndGreet();
        fMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fMain));
    }
    void cleanup() { p_.reset(); }

    void firstButtonShowsTheFocus()
    {
        QTRY_COMPARE(QApplication::focusWidget(), fMain->pb_pc2ps);
        const QColor highlight = fMain->palette().color(QPalette::Highlight);
        QVERIFY(FramedIn(fMain->pb_pc2ps, highlight));
        QVERIFY(!FramedIn(fMain->pb_ps2pc, highlight));

        QTest::keyClick(fMain->windowHandle(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), fMain->pb_ps2pc);
        QVERIFY(FramedIn(fMain->pb_ps2pc, highlight));
        QVERIFY(!FramedIn(fMain->pb_pc2ps, highlight));
    }

    void keysPressTheFocusedButton_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("window");
        const struct {
            const char *name;
            int key;
        } keys[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
        const struct {
            int tabs;
            const char *window;
        } buttons[] = {{0, "fPC2PS"}, {1, "fPS2PC"}, {2, "fJobQueue"}, {3, "fConfig"},
                       {4, "AboutBox"}};
        // Five buttons by three keys make 15 rows, such as "Space after 2 tabs", which must open
        // fJobQueue.
        for (const auto &button : buttons)
            for (const auto &key : keys)
                QTest::addRow("%s after %d tabs", key.name, button.tabs)
                    << button.tabs << key.key << button.window;
    }
    void keysPressTheFocusedButton()
    {
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(QString, window);
        // Tabs are counted from the first button, so it must have the focus before the first one
        // is sent.
        QTRY_COMPARE(QApplication::focusWidget(), fMain->pb_pc2ps);
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(fMain->windowHandle(), Qt::Key_Tab);

        QCOMPARE(Opened(Qt::Key(key)), window);
    }

    // The last button closes the program, by keyboard as by mouse.
    void returnOnCloseEndsTheProgram()
    {
        QSignalSpy closed(fMain, &TfMain::Closed);
        QTRY_COMPARE(QApplication::focusWidget(), fMain->pb_pc2ps);
        // Tabs 0 to 4 reach the buttons that open windows; the fifth lands on pb_close.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(fMain->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), fMain->pb_close);
        QTest::keyClick(fMain->windowHandle(), Qt::Key_Return);
        QTRY_COMPARE(closed.size(), 1);
    }
};

QTEST_MAIN(TestMainKeys)
#include "test_mainkeys.moc"
