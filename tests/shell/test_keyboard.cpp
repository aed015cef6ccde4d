// The keyboard in the windows the main window opens: each takes the focus as it opens,
// so the user's first key reaches it, and Escape closes it.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>

#include "tests/support/shellkit.h"

class TestKeyboard : public QObject {
    Q_OBJECT

private slots:
    void escapeClosesWhatOpens_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("preferences") << "pb_config" << "fConfig";
        QTest::newRow("work on PC") << "pb_pc2ps" << "fPC2PS";
        QTest::newRow("work on PS2") << "pb_ps2pc" << "fPS2PC";
        QTest::newRow("job queue") << "pb_job" << "fJobQueue";
    }
    void escapeClosesWhatOpens()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        ShellKit::TProgram program(true);
        program.StartAndGreet();
        auto *opener = fMain->findChild<QAbstractButton *>(button);
        QVERIFY(opener);
        QString opened;
        bool tookFocus = false;
        bool closedByEscape = false;
        ShellKit::WhileModal([&] { QTest::mouseClick(opener, Qt::LeftButton); },
                             [&](QWidget *modal) {
                                 QVERIFY(modal);
                                 opened = modal->objectName();
                                 QTRY_VERIFY(QApplication::activeWindow() == modal);
                                 QWidget *focus = QApplication::focusWidget();
                                 tookFocus = focus && modal->isAncestorOf(focus);
                                 // As the window system hands a key to the active window.
                                 QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
                                 closedByEscape = !modal->isVisible();
                             });
        QCOMPARE(opened, window);
        QVERIFY(tookFocus);
        QVERIFY(closedByEscape);
        QVERIFY(program.dialogs.Records().isEmpty() || window == QLatin1String("fConfig"));
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
