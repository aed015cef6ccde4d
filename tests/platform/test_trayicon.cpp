// The tray icon: the balloon record with the system's limits, the popup menu, and the
// showing, hiding and minimizing of the main window.
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include "platform/notices.h"
#include "platform/trayicon.h"

using BalloonIcon = TTrayIcon::BalloonIcon;

// Checks the tray icon by driving it through its own methods instead of real mouse clicks, then
// reading back what it recorded: the last balloon, the popup count, the state of the main window.
// The tests build their own icons and windows, so serials and popup counts start afresh. What they
// share is static: the forced answer about a tray and the hook for desktop notices. Both outlive a
// test and must be dropped after it. A slot ending in _data fills the rows for the slot of the
// same name, which then runs once per row.
class TestTrayIcon : public QObject {
    Q_OBJECT

private slots:
    void noSystemTrayOffscreen();
    void balloonCutToTheLimits_data();
    void balloonCutToTheLimits();
    void balloonKindsAndSerials();
    void refreshTakesTheBalloonAway();
    void menuItemsByObjectName();
    void clickOpensThePopupMenu();
    void doubleClickSignals();
    void showAndHideMainWindow();
    void minimizeToTray_data();
    void minimizeToTray();
    void balloonWithoutATray_data();
    void balloonWithoutATray();
    void jobRunningWithAndWithoutATray_data();
    void jobRunningWithAndWithoutATray();
    void cleanup();
};

// Qt Test calls this by name after each test function and each data row, also when a check failed
// and the function returned early.
void TestTrayIcon::cleanup()
{
    // An empty optional withdraws the forced answer. Left in place, it would decide for later
    // tests whether there is a tray, and the comparison with Qt's own answer in
    // noSystemTrayOffscreen could fail.
    TTrayIcon::SetTrayAvailable(std::nullopt);
    // The hook set by balloonWithoutATray captures that function's locals by reference, so it must
    // not be called once the function has returned.
    DesktopNotices::SetHook({});
}

void TestTrayIcon::noSystemTrayOffscreen()
{
    QWidget window;
    TTrayIcon tray(&window);
    // The expected value is asked of Qt and not written as false, so the test also holds on a
    // desktop that has a tray.
    QCOMPARE(tray.HasSystemTray(), QSystemTrayIcon::isSystemTrayAvailable());
    QCOMPARE(tray.LastBalloon().serial, 0);
    QVERIFY(!tray.IsVisible());
    tray.SetIcon(QIcon());
    tray.SetHint(QStringLiteral("Garvo GUI"));
    QCOMPARE(tray.Hint(), QStringLiteral("Garvo GUI"));
    // Visible here means that the icon was asked to show. It turns true with a null icon and
    // whether or not the system has a tray.
    tray.Show();
    QVERIFY(tray.IsVisible());
    tray.Hide();
    QVERIFY(!tray.IsVisible());
}

void TestTrayIcon::balloonCutToTheLimits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("shownTitle");

    // Both are longer than the limits of 255 for the text and 63 for the title, counted in UTF-16
    // units as QString counts them.
    const QString t300(300, QLatin1Char('t')), h70(70, QLatin1Char('h'));
    QTest::newRow("short") << "Job added" << "Job Status" << "Job added" << "Job Status";
    QTest::newRow("at the limits") << QString(255, 'a') << QString(63, 'b') << QString(255, 'a') << QString(63, 'b');
    QTest::newRow("over the limits") << t300 << h70 << t300.left(255) << h70.left(63);
    // A character outside the basic plane is not split in two.
    const QString pair = QString::fromUtf8("🎮");
    // The character takes two units, so the text has 254 + 2 = 256 and the title 62 + 2 = 64, each
    // one over its limit. A plain cut at 255 or 63 would keep half the pair, so the whole
    // character goes and 254 and 62 units remain.
    QTest::newRow("surrogate pair at the cut") << QString(254, 'a') + pair << QString(62, 'b') + pair
                                               << QString(254, 'a') << QString(62, 'b');
    QTest::newRow("empty") << "" << "" << "" << "";
}

void TestTrayIcon::balloonCutToTheLimits()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, shownText);
    QFETCH(QString, shownTitle);
    // Balloons need no main window, so a null one will do.
    TTrayIcon tray(nullptr);
    tray.Show();
    tray.SetBalloonText(text);
    tray.SetBalloonTitle(title);
    tray.SetBalloonTimeout(2);
    tray.ShowBalloon();
    QCOMPARE(tray.LastBalloon().text, shownText);
    QCOMPARE(tray.LastBalloon().title, shownTitle);
    QCOMPARE(tray.LastBalloon().timeout, 2);
}

void TestTrayIcon::balloonKindsAndSerials()
{
    TTrayIcon tray(nullptr);
    tray.Show();
    tray.SetBalloonIcon(BalloonIcon::Error);
    tray.SetBalloonText(QStringLiteral("first"));
    tray.SetBalloonTimeout(-1);   // passed on unchanged
    tray.ShowBalloon();
    QCOMPARE(tray.LastBalloon().icon, BalloonIcon::Error);
    // Serials count the balloons of one icon: 0 before the first, then one more with each
    // ShowBalloon, even if the text is the same as before.
    QCOMPARE(tray.LastBalloon().serial, 1);
    QCOMPARE(tray.LastBalloon().timeout, -1);

    // The icon of the next balloon stays until it is set again.
    tray.SetBalloonText(QStringLiteral("second"));
    tray.ShowBalloon();
    QCOMPARE(tray.LastBalloon().icon, BalloonIcon::Error);
    QCOMPARE(tray.LastBalloon().text, QStringLiteral("second"));
    QCOMPARE(tray.LastBalloon().serial, 2);
    QCOMPARE(tray.NextBalloonIcon(), BalloonIcon::Error);

    for (BalloonIcon icon : {BalloonIcon::Information, BalloonIcon::Warning, BalloonIcon::None}) {
        tray.SetBalloonIcon(icon);
        tray.ShowBalloon();
        QCOMPARE(tray.LastBalloon().icon, icon);
    }
    // Two balloons before the loop and three in it make 5.
    QCOMPARE(tray.LastBalloon().serial, 5);
}

void TestTrayIcon::refreshTakesTheBalloonAway()
{
    TTrayIcon tray(nullptr);
    tray.Show();
    QVERIFY(!tray.BalloonShowing());
    tray.SetBalloonText(QStringLiteral("Reading TOC"));
    tray.ShowBalloon();
    QVERIFY(tray.BalloonShowing());
    // Hiding and showing again is the refresh: the balloon goes with the hidden icon and does not
    // return with it.
    tray.Hide();
    tray.Show();
    QVERIFY(!tray.BalloonShowing());
    QVERIFY(tray.IsVisible());
    // The record of what was shown stays.
    QCOMPARE(tray.LastBalloon().text, QStringLiteral("Reading TOC"));
}

void TestTrayIcon::menuItemsByObjectName()
{
    QWidget window;
    TTrayIcon tray(&window);
    QVERIFY(!tray.MenuItem(QStringLiteral("PO_Close")));   // no menu yet

    auto *menu = new QMenu(&window);
    QAction *restore = menu->addAction(QStringLiteral("Restore"));
    restore->setObjectName(QStringLiteral("PO_Restore"));
    menu->addSeparator()->setObjectName(QStringLiteral("N1"));
    QMenu *sub = menu->addMenu(QStringLiteral("More"));
    // This action sits in a submenu, so the lookup has to descend and not stop at the top level.
    QAction *close = sub->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("PO_Close"));
    // QMenu does not take ownership of an action added this way, so it is no child of the menu. A
    // search through the menu's children would miss it; the lookup must go through its list of
    // actions.
    QAction foreign(QStringLiteral("Added, not owned"));
    foreign.setObjectName(QStringLiteral("PO_Status"));
    menu->addAction(&foreign);

    tray.SetPopupMenu(menu);
    QCOMPARE(tray.PopupMenu(), menu);
    QCOMPARE(tray.MenuItem(QStringLiteral("PO_Restore")), restore);
    QCOMPARE(tray.MenuItem(QStringLiteral("PO_Close")), close);
    QCOMPARE(tray.MenuItem(QStringLiteral("PO_Status")), &foreign);
    QVERIFY(tray.MenuItem(QStringLiteral("N1"))->isSeparator());
    QVERIFY(!tray.MenuItem(QStringLiteral("po_restore")));
    // An empty name must find nothing, although the menu holds an action without a name, the one
    // that opens the submenu.
    QVERIFY(!tray.MenuItem(QString()));

    // A menu destroyed before the icon leaves no dangling pointer behind.
    delete menu;
    QVERIFY(!tray.PopupMenu());
    QVERIFY(!tray.MenuItem(QStringLiteral("PO_Restore")));
    // With the menu gone a click has nothing to open; getting past this line without a crash is
    // the check.
    tray.Click();
}

void TestTrayIcon::clickOpensThePopupMenu()
{
    QWidget window;
    TTrayIcon tray(&window);
    // Declared after the icon and so destroyed before it, which the icon must bear.
    QMenu menu;
    menu.addAction(QStringLiteral("Restore"));
    tray.SetPopupMenu(&menu);
    tray.Click();   // returns at once: the menu opens without a loop of its own
    QCOMPARE(tray.PopupRequests(), 1);
    QVERIFY(menu.isVisible());
    // Hidden first, so that the next visibility check proves a second opening and not a menu left
    // over from the first.
    menu.hide();
    tray.Click();
    QCOMPARE(tray.PopupRequests(), 2);
    QVERIFY(menu.isVisible());
    menu.hide();
}

void TestTrayIcon::doubleClickSignals()
{
    TTrayIcon tray(nullptr);
    QSignalSpy spy(&tray, &TTrayIcon::DblClick);
    tray.DoubleClick();
    QCOMPARE(spy.count(), 1);
    // A double click only signals; it does not count as a request for the menu.
    QCOMPARE(tray.PopupRequests(), 0);
}

void TestTrayIcon::showAndHideMainWindow()
{
    QWidget window;
    TTrayIcon tray(&window);
    tray.ShowMainWindow();
    QVERIFY(window.isVisible());
    tray.HideMainWindow();
    QVERIFY(!window.isVisible());
    // The window is hidden and minimized at once. Making it visible is not enough here, since the
    // minimized state has to be cleared as well.
    window.setWindowState(Qt::WindowMinimized);
    tray.ShowMainWindow();
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());

    // A main window that is gone is not touched.
    auto *gone = new QWidget;
    TTrayIcon orphan(gone);
    delete gone;
    orphan.ShowMainWindow();
    orphan.HideMainWindow();
}

void TestTrayIcon::minimizeToTray_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("with a tray") << true;
    QTest::newRow("without a tray") << false;
}

void TestTrayIcon::minimizeToTray()
{
    QFETCH(bool, tray);
    // Forced before the icon is made, so the answer holds from its constructor on.
    TTrayIcon::SetTrayAvailable(tray);
    QWidget window;
    TTrayIcon icon(&window);
    icon.Show();

    if (!tray) {
        // Nothing to come back from: minimizing leaves the window on the task bar.
        icon.SetMinimizeToTray(true);
        window.show();
        window.setWindowState(Qt::WindowMinimized);
        // Nothing is expected to happen, so there is no condition to wait for. Two rounds give a
        // hide that the first one merely queues the chance to run before the check.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(window.isVisible());
        return;
    }
    // The name tray is taken by the fetched flag.
    TTrayIcon &tray_ = icon;

    // Off: a minimized window stays where it is.
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    QVERIFY(window.isVisible());
    window.showNormal();

    // On: minimizing hides the window and leaves the icon; showing it brings it back.
    tray_.SetMinimizeToTray(true);
    window.setWindowState(Qt::WindowMinimized);
    // Waits with the event loop running, since the window may be hidden only after the state
    // change has been delivered.
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(tray_.IsVisible());
    tray_.ShowMainWindow();
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    // Lets events left from the minimizing arrive: a late one must not hide the window that was
    // just brought back.
    QCoreApplication::processEvents();
    QVERIFY(window.isVisible());
}

void TestTrayIcon::balloonWithoutATray_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<int>("shown");

    QTest::newRow("tray") << true << true << int(TTrayIcon::Shown::Tray);
    QTest::newRow("desktop notices") << false << true << int(TTrayIcon::Shown::Desktop);
    QTest::newRow("neither") << false << false << int(TTrayIcon::Shown::Window);
}

// Without a tray a balloon goes to the desktop's notices, and with none of those to the
// program's own windows; hiding the icon takes a desktop notice away like a balloon.
void TestTrayIcon::balloonWithoutATray()
{
    QFETCH(bool, tray);
    QFETCH(bool, desktop);
    QFETCH(int, shown);

    QStringList notices;
    int closes = 0;
    // The first function notes what it is given and answers whether the desktop took the notice;
    // the second counts requests to take one away.
    DesktopNotices::SetHook({[&](DesktopNotices::Icon icon, const QString &title,
                                 const QString &text, int timeout) {
                                 notices << QStringLiteral("%1|%2|%3|%4")
                                                .arg(int(icon))
                                                .arg(title, text)
                                                .arg(timeout);
                                 return desktop;
                             },
                             [&] { ++closes; }});
    TTrayIcon::SetTrayAvailable(tray);
    QWidget window;
    TTrayIcon icon(&window);
    QCOMPARE(icon.HasSystemTray(), tray);
    icon.SetIcon(QIcon(QStringLiteral(":/nothing")));
    icon.Show();
    QSignalSpy unshown(&icon, &TTrayIcon::BalloonUnshown);

    icon.SetBalloonIcon(TTrayIcon::BalloonIcon::Warning);
    icon.SetBalloonText(QStringLiteral("Reading the list"));
    icon.SetBalloonTitle(QStringLiteral("Garvo is working"));
    icon.SetBalloonTimeout(1000);
    icon.ShowBalloon();
    // Hiding takes the notice away, and the Show after it must neither repeat the notice nor close
    // it again, as the counts below prove.
    icon.Hide();
    icon.Show();

    QCOMPARE(int(icon.LastBalloon().shown), shown);
    if (tray) {
        // A tray comes first: the desktop is not even asked, though in this row it would accept.
        QVERIFY(notices.isEmpty());
        QCOMPARE(unshown.count(), 0);
        return;
    }
    // The desktop is offered the notice once in both remaining rows. Only its refusal leads to
    // BalloonUnshown, and a refused notice is not closed later because none was shown.
    QCOMPARE(notices, QStringList({QStringLiteral("%1|Garvo is working|Reading the list|1000")
                                       .arg(int(DesktopNotices::Icon::Warning))}));
    QCOMPARE(closes, desktop ? 1 : 0);
    QCOMPARE(unshown.count(), desktop ? 0 : 1);
    if (!desktop) {
        QCOMPARE(unshown.first().at(0).toString(), QStringLiteral("Garvo is working"));
        QCOMPARE(unshown.first().at(1).toString(), QStringLiteral("Reading the list"));
    }
}

void TestTrayIcon::jobRunningWithAndWithoutATray_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("with a tray: hidden") << true;
    QTest::newRow("without a tray: disabled") << false;
}

void TestTrayIcon::jobRunningWithAndWithoutATray()
{
    QFETCH(bool, tray);
    TTrayIcon::SetTrayAvailable(tray);
    QWidget window;
    TTrayIcon icon(&window);
    window.show();

    icon.SetJobRunning(true);
    // With a tray the window is hidden but stays enabled. Without one it stays in sight, as no
    // icon could bring it back, and is disabled instead. Ending the job must undo either.
    QCOMPARE(window.isVisible(), !tray);
    QCOMPARE(window.isEnabled(), tray);
    icon.SetJobRunning(false);
    QVERIFY(window.isVisible());
    QVERIFY(window.isEnabled());
}

// Windows and menus need a QApplication, which this macro creates; the guiless one would not do.
QTEST_MAIN(TestTrayIcon)
#include "test_trayicon.moc"
