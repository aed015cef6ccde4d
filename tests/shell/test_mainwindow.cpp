// The main window: start-up with and without settings, the greeting, the buttons and
// their language texts, the tray menu and what its entries and the tray icon do.
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>

#include "pcwork/f_PC2PS.h"
#include "ps2work/f_PS2PC.h"
#include "jobs/f_Status.h"
#include "settings/f_config.h"
#include "jobs/f_jobqueue.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "tests/support/shellkit.h"
#include "platform/trayicon.h"
#include "client/u_tesk.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/formfill.h"
#include "tests/support/boxes.h"
#include "platform/widgets/progressfill.h"

using ShellKit::TProgram;

// Runs the whole program once per test and checks it from outside, through the global forms such
// as fMain and fStatus. A local TProgram supplies the folder, the settings and the recorded
// message boxes; files a test needs at start-up are written before Start, which leaves the
// greeting pending, while StartAndGreet returns with fMain->Notices in place. Opening a modal
// window blocks its caller, so those tests use ShellKit::WhileModal, whose second function looks
// at the window while the first is still held in it. The tray is declared available for the whole
// run, because the minimizing and menu tests depend on it.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // A desktop with a tray: the tray menu and minimizing to the tray are tested here.
    void initTestCase() { TTrayIcon::SetTrayAvailable(true); }
    void cleanupTestCase() { TTrayIcon::SetTrayAvailable(std::nullopt); }
    void startWithoutSettings();
    void startWithSettings_data();
    void startWithSettings();
    void greetingOnlyOnce();
    void unusableLanguageIsToldAtStart();
    void buttons_data();
    void buttons();
    void buttonPicturesDiffer();
    void captionsFitTheirButtons_data();
    void captionsFitTheirButtons();
    void changeLangRelabelsButtons();
    void changeLangKeepsTextsWhenFileIsMissing();
    void trayMenu();
    void restoreWhenIdle_data();
    void restoreWhenIdle();
    void statusItemToggles();
    void idleStatusSaysNothingRuns();
    void minimizeToTrayAndRestore();
    void buttonsOpenTheirWindows_data();
    void buttonsOpenTheirWindows();
    void jobQueueIsBuiltBeforeOpening();
    void secondOpeningOfAnOpenWindowOnlyRaisesIt();
    void closingEndsTheProgram_data();
    void closingEndsTheProgram();
    void closedProgramHoldsNoFileInItsFolder();
    void applicationTitleLeavesCaptionsAlone();
};

void TestMainWindow::startWithoutSettings()
{
    TProgram program;
    // The premise of the test: with a settings file in the folder, the defaults checked below
    // would prove nothing.
    QVERIFY(!QFile::exists(program.folder.Path(QStringLiteral("garvo_gui.ini"))));
    program.Start();
    // Folder() already ends in a separator, so the file name is appended directly.
    QCOMPARE(fMain->LanguageFile, program.folder.Folder() + QStringLiteral("ENGLISH.TESK"));
    QCOMPARE(fMain->Release, 0);

    // The greeting waits for the posted message, which comes after the window is shown.
    QVERIFY(fMain->isVisible());
    // These two checks must come before anything runs the event loop. QTRY_VERIFY below runs it,
    // and with it the posted message that creates Notices and shows the balloon.
    QCOMPARE(fMain->o_TrayIcon->LastBalloon().serial, 0);
    QVERIFY(!fMain->Notices);

    QTRY_VERIFY(fMain->Notices);
    // Both names point to one object, not to two with equal content.
    QCOMPARE(JobNotices, fMain->Notices);
    QCOMPARE(fMain->Notices->LanguageFile, fMain->LanguageFile);
    const TTrayIcon::Balloon &balloon = fMain->o_TrayIcon->LastBalloon();
    QCOMPARE(balloon.serial, 1);
    QCOMPARE(balloon.icon, TTrayIcon::BalloonIcon::Information);
    QCOMPARE(balloon.title, QStringLiteral("Welcome"));
    QCOMPARE(balloon.text, QStringLiteral("Welcome to Morvane's Garvo GUI"));
    QCOMPARE(balloon.timeout, 2);
    QVERIFY(program.dialogs.Records().isEmpty());
}

void TestMainWindow::startWithSettings_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("languageName");
    QTest::addColumn<int>("release");

    QTest::newRow("German, alternative release")
        << QByteArray("[COMMON]\r\nLANG=DEUTSCH\r\nRELEASE=1\r\n") << "DEUTSCH" << 1;
    QTest::newRow("section and keys in other case")
        << QByteArray("[common]\nlang=DEUTSCH\nrelease=1\n") << "DEUTSCH" << 1;
    // A RELEASE that is no number falls back to 0 and leaves the language beside it in force.
    QTest::newRow("release not a number")
        << QByteArray("[COMMON]\nLANG=ENGLISH\nRELEASE=alt\n") << "ENGLISH" << 0;
    QTest::newRow("other section only") << QByteArray("[OTHER]\nLANG=DEUTSCH\nRELEASE=1\n")
                                        << "ENGLISH" << 0;
    // A key that is present but empty is not a missing one: the default ENGLISH does not step in,
    // and the language file becomes the folder followed by ".TESK" alone.
    QTest::newRow("empty language") << QByteArray("[COMMON]\nLANG=\n") << "" << 0;
}

void TestMainWindow::startWithSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, languageName);
    QFETCH(int, release);

    TProgram program;
    program.WriteSettings(settings);
    program.StartAndGreet();
    // For the first row this gives the folder followed by "DEUTSCH.TESK".
    const QString languageFile = program.folder.Folder() + languageName + QStringLiteral(".TESK");
    QCOMPARE(fMain->LanguageFile, languageFile);
    QCOMPARE(fMain->Release, release);
    // The notices read the file of start-up, and the buttons carry its captions.
    QCOMPARE(fMain->Notices->LanguageFile, languageFile);
    // The expected caption is read from the same file the program uses, so a reworded translation
    // does not break the test. Where the file has no such entry, the default given here applies,
    // which is the button's design caption.
    const QString caption = TIniFile(languageFile).ReadString(
        QStringLiteral("BUTTONS"), QStringLiteral("pb_pc2ps"), QStringLiteral("Work on PC"));
    QCOMPARE(fMain->pb_pc2ps->text(), caption);
}

// A language file too large to be one leaves every window in English: the start says
// which file and why, once, and the program goes on.
void TestMainWindow::unusableLanguageIsToldAtStart()
{
    TProgram program;
    program.WriteSettings("[COMMON]\r\nLANG=HUGE\r\n");
    // The two lines before the filler take 25 bytes, so the file has 1048576 + 25 = 1048601 bytes,
    // just over the limit. The valid caption at its head shows whether the file was used after
    // all: the button would then read "Big".
    program.WriteFile("HUGE.TESK", "[BUTTONS]\r\npb_pc2ps=Big\r\n" + QByteArray(1024 * 1024, ';'));
    program.StartAndGreet();
    const QString file = program.folder.Path(QStringLiteral("HUGE.TESK"));
    // The whole list of boxes is compared, so a second telling would fail here as well as a wrong
    // text.
    QTRY_COMPARE(TestEnv::BoxTexts(program.dialogs),
                 QStringList{QStringLiteral("The language file cannot be used:\r")
                             + QDir::toNativeSeparators(file)
                             + QStringLiteral("\rIt is larger than 1 MiB (%1 bytes), more than "
                                              "any language file holds.\rThe windows keep their "
                                              "English texts.")
                                   .arg(QFileInfo(file).size())});
    QCOMPARE(program.dialogs.Records().first().kind, Dialogs::Kind::Warning);
    QCOMPARE(fMain->pb_pc2ps->text(), QStringLiteral("Work on PC"));
    QVERIFY(fMain->isVisible());
}

void TestMainWindow::greetingOnlyOnce()
{
    TProgram program;
    program.StartAndGreet();
    // Kept to compare the pointer later: a new object with the same content would still be a
    // replacement.
    TVisibleOutput *notices = fMain->Notices;
    // A second message of the same number neither greets again nor replaces Notices.
    Msg::TMessage message(Msg::WM_AFTERCREATE);
    // sendEvent delivers the message before it returns; processEvents then lets through whatever
    // its handling may have posted, so that a late second greeting would be seen.
    QCoreApplication::sendEvent(fMain, &message);
    QCoreApplication::processEvents();
    QCOMPARE(fMain->o_TrayIcon->LastBalloon().serial, 1);
    QCOMPARE(fMain->Notices, notices);
}

void TestMainWindow::buttons_data()
{
    // Column and row count from 0 in a grid of three by two cells.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");

    QTest::newRow("pb_pc2ps") << "pb_pc2ps" << 0 << 0 << "Work on PC"
                              << "Copy Images to PS2\nCreate ISO's from CD\nBurn ISO to CD";
    QTest::newRow("pb_ps2pc")
        << "pb_ps2pc" << 1 << 0 << "Work on PS2"
        << "Copy Images to PC\nDelete on PS2\nCopy from PS2 to PS2\nFormat PS2 Device";
    QTest::newRow("pb_job") << "pb_job" << 2 << 0 << "Open Job Queue" << "Open Job Queue";
    QTest::newRow("pb_config") << "pb_config" << 0 << 1 << "Preferences" << "Preferences";
    // This button shows its picture alone, so its caption is empty and only the hint names it.
    QTest::newRow("pb_about") << "pb_about" << 1 << 1 << "" << "About Morvane Garvo GUI";
    QTest::newRow("pb_close") << "pb_close" << 2 << 1 << "Close" << "Exit";
}

void TestMainWindow::buttons()
{
    QFETCH(QString, name);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, caption);
    QFETCH(QString, hint);

    // No language file: the design captions.
    TProgram program;
    // The file must go before Start, which reads the captions. The check on remove also proves
    // that it was there, so that the design captions really come from its absence.
    QVERIFY(QFile::remove(program.folder.Path(QStringLiteral("ENGLISH.TESK"))));
    program.Start();
    auto *button = fMain->findChild<QToolButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->size(), QSize(105, 73));
    // Cells are 105 by 73 pixels without gaps: pb_close in column 2, row 1 lies at (210, 73).
    QCOMPARE(button->pos(), QPoint(column * 105, row * 73));
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), hint);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(button->autoRaise());
    QVERIFY(!button->icon().isNull());
}

void TestMainWindow::buttonPicturesDiffer()
{
    TProgram program;
    program.Start();
    const QList<QToolButton *> buttons = {fMain->pb_pc2ps, fMain->pb_ps2pc, fMain->pb_job,
                                          fMain->pb_config, fMain->pb_about, fMain->pb_close};
    QList<QImage> pictures;
    for (QToolButton *button : buttons) {
        // The limits below use the size the icon really delivers. At 40 by 40 more than 160 and
        // fewer than 1600 pixels must be opaque; an empty picture fails too, as 0 is not greater
        // than 0.
        const QImage picture = button->icon().pixmap(40, 40).toImage();
        int opaque = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                opaque += qAlpha(picture.pixel(x, y)) > 128;
        // Something clearly drawn, and not a filled square.
        QVERIFY2(opaque > picture.width() * picture.height() / 10, qPrintable(button->objectName()));
        QVERIFY2(opaque < picture.width() * picture.height(), qPrintable(button->objectName()));
        // Each picture is compared with all those before it, which covers every pair once.
        QVERIFY2(!pictures.contains(picture), qPrintable(button->objectName()));
        pictures << picture;
    }
    QVERIFY(!fMain->windowIcon().isNull());
}

void TestMainWindow::captionsFitTheirButtons_data()
{
    QTest::addColumn<QString>("language");
    // The empty name stands for no change of language: the captions of the start are measured as
    // they are.
    QTest::newRow("design") << QString();
    const QDir bundle(TestEnv::BundleDir());
    // The rows come from the folder itself, so a language file added to the bundle is measured
    // without a change here.
    for (const QString &name : bundle.entryList({QStringLiteral("*.TESK")}, QDir::Files))
        QTest::newRow(qPrintable(name)) << name;
}

void TestMainWindow::captionsFitTheirButtons()
{
    QFETCH(QString, language);
    TProgram program;
    program.Start();
    if (!language.isEmpty()) {
        // ChangeLang takes its file from LanguageFile, so the name has to be set first.
        fMain->LanguageFile = program.folder.Path(language);
        fMain->ChangeLang();
    }
    for (TFlatButton *button : fMain->findChildren<TFlatButton *>()) {
        QVERIFY2(button->rect().contains(button->PictureRect()), qPrintable(button->objectName()));
        // The picture is checked before this point, so a button without a caption still has to
        // keep it inside its borders.
        if (button->text().isEmpty())
            continue;  // the picture alone
        const QRect caption = button->CaptionRect();
        const QString name = button->objectName() + QStringLiteral(": ") + button->text();
        // Wrapped if need be, but whole, clear of the picture and of the frame the
        // button draws when it has the focus (two pixels wide, inside the button).
        QVERIFY2(button->rect().contains(caption), qPrintable(name));
        // The outline of FocusRect is itself part of the frame, so one pixel is taken off each
        // side: a frame from x = 1 to 103 leaves 2 to 102 for the caption. Only left and right are
        // held to this; above and below, the caption need only stay within the button.
        const QRect inside = button->FocusRect().adjusted(1, 1, -1, -1);
        QVERIFY2(caption.left() >= inside.left() && caption.right() <= inside.right(),
                 qPrintable(name + QStringLiteral(" (under the focus frame)")));
        QVERIFY2(!caption.intersects(button->PictureRect()), qPrintable(name));
    }
}

void TestMainWindow::changeLangRelabelsButtons()
{
    TProgram program;
    program.Start();
    program.WriteFile("TEST.TESK",
                      "[BUTTONS]\n"
                      "PB_PC2PS = Arbeit am PC\n"      // names compared without case
                      "pb_about=Info=Box\n"            // only the first \"=\" separates
                      "pb_close=\n"                    // an empty value empties
                      "pb_unknown=ignored\n"
                      "PO_Close=not a control\n"
                      "[LABEL]\n"
                      "pb_job=from another section\n");
    // The new file is read while the program runs, over the captions it loaded at the start. What
    // the file leaves out therefore shows which texts survive a change of language.
    fMain->LanguageFile = program.folder.Path(QStringLiteral("TEST.TESK"));
    fMain->ChangeLang();
    QCOMPARE(fMain->pb_pc2ps->text(), QStringLiteral("Arbeit am PC"));
    QCOMPARE(fMain->pb_about->text(), QStringLiteral("Info=Box"));
    QCOMPARE(fMain->pb_close->text(), QString());
    // Both keep the caption they had: the entry for pb_job stands under [LABEL], where buttons are
    // not looked up, and pb_ps2pc has no entry at all.
    QCOMPARE(fMain->pb_job->text(), QStringLiteral("Open Job Queue"));
    QCOMPARE(fMain->pb_ps2pc->text(), QStringLiteral("Work on PS2"));
    // The tray menu keeps its built-in texts.
    QCOMPARE(fMain->PO_Close->text(), QStringLiteral("Close"));
}

void TestMainWindow::changeLangKeepsTextsWhenFileIsMissing()
{
    TProgram program;
    program.Start();
    program.WriteFile("TEST.TESK", "[BUTTONS]\npb_config=Einstellungen\n");
    // The first change gives the button a text that differs from both the start and the design.
    // Only so can the check tell a kept text from a return to "Preferences" when the second file
    // is missing.
    fMain->LanguageFile = program.folder.Path(QStringLiteral("TEST.TESK"));
    fMain->ChangeLang();
    fMain->LanguageFile = program.folder.Path(QStringLiteral("GONE.TESK"));
    fMain->ChangeLang();
    QCOMPARE(fMain->pb_config->text(), QStringLiteral("Einstellungen"));
}

void TestMainWindow::trayMenu()
{
    TProgram program;
    program.Start();
    TTrayIcon *tray = fMain->o_TrayIcon;
    QVERIFY(tray->IsVisible());
    QCOMPARE(tray->PopupMenu(), fMain->TrayPopupMenu);

    const QList<QAction *> actions = fMain->TrayPopupMenu->actions();
    // Compares names and order together. It also fixes the number of entries at nine, on which the
    // loop below relies when it indexes the captions by the same position.
    QCOMPARE(ShellKit::ActionNames(actions),
             QStringList({"PO_Restore", "PO_Status", "PO_Stop", "PO_Log", "N1", "PO_JobQueue",
                          "PO_Config", "N2", "PO_Close"}));
    // In step with the names above; an empty caption stands for a separator.
    const QStringList captions = {"Restore", "Show Status", "Stop Job", "Show Log", "",
                                  "Open Job Queue",
                                  "Preferences", "", "Close"};
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->isSeparator(), captions[i].isEmpty());
        if (!captions[i].isEmpty())
            QCOMPARE(actions[i]->text(), captions[i]);
        // A hidden item counts as disabled.
        QCOMPARE(actions[i]->isEnabled(), actions[i] != fMain->PO_Stop);
        // The runner finds every item through the tray icon.
        QCOMPARE(tray->MenuItem(actions[i]->objectName()), actions[i]);
    }
    // The default entry is the one the menu sets apart as its main action.
    QCOMPARE(fMain->TrayPopupMenu->defaultAction(), fMain->PO_Restore);
    QCOMPARE(fMain->PO_Restore, actions[0]);
    QCOMPARE(fMain->PO_Close, actions.last());
    // "Stop Job" is there only while a run lasts.
    QVERIFY(!fMain->PO_Stop->isVisible());
    for (QAction *action : actions)
        QCOMPARE(action->isVisible(), action != fMain->PO_Stop);
}

void TestMainWindow::restoreWhenIdle_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("double-click") << false;
    QTest::newRow("Restore") << true;
}

void TestMainWindow::restoreWhenIdle()
{
    QFETCH(bool, fromMenu);
    TProgram program;
    program.Start();
    // Hidden through the tray icon, as the program does it, so that the icon's own way back is
    // what gets tested.
    fMain->o_TrayIcon->HideMainWindow();
    QVERIFY(!fMain->isVisible());
    if (fromMenu)
        fMain->PO_Restore->trigger();
    else
        fMain->o_TrayIcon->DoubleClick();
    QVERIFY(fMain->isVisible());
    // With nothing running, restoring brings back the main window alone, and the caption of the
    // status entry stays in step with the hidden status window.
    QVERIFY(!fStatus->isVisible());
    QCOMPARE(fMain->PO_Status->text(), QStringLiteral("Show Status"));
}

void TestMainWindow::statusItemToggles()
{
    TProgram program;
    program.Start();
    QVERIFY(!fStatus->isVisible());
    fMain->PO_Status->trigger();
    QVERIFY(fStatus->isVisible());
    QCOMPARE(fMain->PO_Status->text(), QStringLiteral("Hide Status"));
    fMain->PO_Status->trigger();
    QVERIFY(!fStatus->isVisible());
    QCOMPARE(fMain->PO_Status->text(), QStringLiteral("Show Status"));
    // Hidden some other way: the item shows it again, whatever its caption said.
    fMain->PO_Status->trigger();
    // Hiding the window directly leaves the caption at "Hide Status". The click that follows must
    // therefore go by whether the window is visible: going by the caption, it would hide a hidden
    // window and nothing would appear.
    fStatus->hide();
    fMain->PO_StatusClick();
    QVERIFY(fStatus->isVisible());
    QCOMPARE(fMain->PO_Status->text(), QStringLiteral("Hide Status"));
}

// "Show Status" while nothing runs: the window says so and what waits in the queue, and
// Escape puts it away again.
void TestMainWindow::idleStatusSaysNothingRuns()
{
    TProgram program;
    program.StartAndGreet();
    fMain->PO_Status->trigger();
    // Escape only reaches a window that is active, so the test waits for that before it sends the
    // key.
    QVERIFY(QTest::qWaitForWindowActive(fStatus));
    QCOMPARE(fStatus->p_statustext->Caption(), QStringLiteral("No job is running"));
    QCOMPARE(fStatus->p_status->Caption(), QStringLiteral("The job queue is empty"));
    QTest::keyClick(fStatus->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!fStatus->isVisible());
    QCOMPARE(fMain->PO_Status->text(), QStringLiteral("Show Status"));

    // Only the count is set, with no jobs behind it. The window has to be opened again to show it,
    // since the text of the first opening said the queue was empty.
    fStatus->JobCount = 2;
    fMain->PO_Status->trigger();
    QVERIFY(QTest::qWaitForWindowActive(fStatus));
    QCOMPARE(fStatus->p_statustext->Caption(), QStringLiteral("No job is running"));
    QCOMPARE(fStatus->p_status->Caption(), QStringLiteral("Jobs waiting in the queue: 2"));
    QTest::keyClick(fStatus->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!fStatus->isVisible());
    // The invented count is taken back so that no waiting jobs are claimed when the program is
    // taken down.
    fStatus->JobCount = 0;
}

void TestMainWindow::minimizeToTrayAndRestore()
{
    TProgram program;
    program.Start();
    // The window must really be on the screen before it is minimized, or there would be no change
    // of state to react to.
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
    fMain->showMinimized();
    // Minimizing ends in hiding the window, which may happen only once the event loop has run;
    // hence the repeated check. The tray icon must remain, as it is then the way back.
    QTRY_VERIFY(!fMain->isVisible());
    QVERIFY(fMain->o_TrayIcon->IsVisible());

    fMain->PO_Restore->trigger();
    QVERIFY(fMain->isVisible());
    // Being visible is not enough: a window shown again in its minimized state would pass the
    // check above.
    QVERIFY(!fMain->isMinimized());
}

void TestMainWindow::buttonsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("window");

    QTest::newRow("pb_pc2ps") << "pb_pc2ps" << "fPC2PS";
    QTest::newRow("pb_ps2pc") << "pb_ps2pc" << "fPS2PC";
    QTest::newRow("pb_job") << "pb_job" << "fJobQueue";
    QTest::newRow("pb_config") << "pb_config" << "fConfig";
    QTest::newRow("pb_about") << "pb_about" << "AboutBox";
    // The PO_ rows take the way through the tray menu to windows that also have a button.
    QTest::newRow("PO_JobQueue") << "PO_JobQueue" << "fJobQueue";
    QTest::newRow("PO_Config") << "PO_Config" << "fConfig";
}

void TestMainWindow::buttonsOpenTheirWindows()
{
    QFETCH(QString, control);
    QFETCH(QString, window);

    TProgram program;
    program.StartAndGreet();
    // Filled only after the start, so that the pointers are those of this program's windows.
    const QList<QWidget *> table = {fPC2PS, fPS2PC, fJobQueue, fConfig, AboutBox};
    QWidget *expected = nullptr;
    for (QWidget *candidate : table)
        if (candidate->objectName() == window)
            expected = candidate;
    QVERIFY(expected);

    // The name may belong to a button or to a tray entry, so both are looked up and one has to be
    // found; the button is used if there is one.
    auto *button = fMain->findChild<QToolButton *>(control);
    QAction *item = fMain->o_TrayIcon->MenuItem(control);
    QVERIFY(button || item);
    QWidget *seen = nullptr;
    // The click does not return while the window is open, so the window is noted from within.
    // WhileModal also closes it, which is why the check below can expect it to be gone.
    ShellKit::WhileModal([&] { button ? button->click() : item->trigger(); },
                         [&](QWidget *modal) { seen = modal; });
    QCOMPARE(seen, expected);
    QVERIFY(!expected->isVisible());
    QVERIFY(fMain->isVisible());
}

void TestMainWindow::jobQueueIsBuiltBeforeOpening()
{
    TProgram program;
    program.Start();
    // Jobs are counted from 1: with JobCount 2 the entries 1 and 2 are in use, and entry 0 is left
    // alone.
    fStatus->Jobs[1].JobName = QStringLiteral("Transfer one");
    fStatus->Jobs[2].JobName = QStringLiteral("Transfer two");
    fStatus->JobCount = 2;
    // Starts at -1, so that a window that never opened is told from one that opened with an empty
    // list.
    int rows = -1;
    // The rows are counted while the window is open, for the list has to be filled by then and not
    // at some later moment.
    ShellKit::WhileModal([] { fMain->pb_jobClick(); },
                         [&](QWidget *) { rows = fJobQueue->lv_job->topLevelItemCount(); });
    QCOMPARE(rows, 2);
}

void TestMainWindow::secondOpeningOfAnOpenWindowOnlyRaisesIt()
{
    // The tray menu works while a modal window is open; asking for the same window again
    // must neither run its loop a second time nor wait for it.
    TProgram program;
    program.Start();
    // Qt only prints a warning when exec() is called on a dialog that already runs; this turns the
    // warning into a failure. It must be set before the window is opened.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Recursive call")));
    bool secondReturned = false;
    bool stillOpen = false;
    ShellKit::WhileModal([] { fMain->pb_configClick(); },
                         [&](QWidget *) {
                             // This runs inside the window's own loop. The two flags belong
                             // together: the call has to come back, and it must not have come back
                             // by closing the window.
                             fMain->PO_Config->trigger();
                             secondReturned = true;
                             stillOpen = fConfig->isVisible();
                         });
    QVERIFY(secondReturned);
    QVERIFY(stillOpen);
    QVERIFY(!fConfig->isVisible());
}

void TestMainWindow::closingEndsTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("pb_close") << "pb_close";
    QTest::newRow("PO_Close") << "PO_Close";
    QTest::newRow("posted close") << "posted";
}

void TestMainWindow::closingEndsTheProgram()
{
    QFETCH(QString, how);
    TProgram program;
    program.StartAndGreet();
    // The spy has to exist before the close, since it records only signals sent after it was made.
    QSignalSpy closed(fMain, &TfMain::Closed);
    if (how == QLatin1String("pb_close"))
        fMain->pb_close->click();
    else if (how == QLatin1String("PO_Close"))
        fMain->PO_Close->trigger();
    else
        Msg::PostClose(fMain);
    // A posted close is handled only when the event loop runs, so all three ways wait here. The
    // count has to be 1, so a close that signals twice at once fails.
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!fMain->isVisible());
    // Both pointers are cleared on closing, so code that may run after the close has to test them
    // before use.
    QVERIFY(!fMain->Notices);
    QVERIFY(!JobNotices);
}

// After a tool run the program keeps files of its own open; once it has closed, its
// folder can go whole, as the demo's world goes (Windows removes no folder that holds an
// open file).
void TestMainWindow::closedProgramHoldsNoFileInItsFolder()
{
    TProgram program(true);
    program.StartAndGreet();
    // There is no console: the run fails, and the log keeps it all the same.
    TTesk::Create("192.168.0.10", true, nullptr, 0, Paths::ProgramFolder())
        ->Run("tesk_toc 192.168.0.10");
    fMain->pb_close->click();
    QVERIFY(!fMain->isVisible());
    // The windows have to go before the folder does, while the TProgram that owns the folder is
    // still alive.
    DestroyWindows();  // as main() does once the message loop has ended
    // removeRecursively returns false if even one file could not be deleted, so a file still held
    // open where the system forbids its removal shows up here.
    QVERIFY(QDir(program.folder.Folder()).removeRecursively());
    QVERIFY(!QFileInfo::exists(program.folder.Folder()));
}

void TestMainWindow::applicationTitleLeavesCaptionsAlone()
{
    SetUpApplication();
    const QString title = QString::fromUtf8(ApplicationTitle);
    QCOMPARE(title, QStringLiteral("Morvane's Garvo GUI 2.0"));
    // The message boxes take their caption from here.
    QCOMPARE(QGuiApplication::applicationDisplayName(), title);
    // With the main window hidden in the tray no window may be visible, and the program still has
    // to go on; Qt's default would let the closing of the last window end it.
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());

    // A display name fixed beside the name would be appended by the desktop to every
    // window's caption ("... 2.1 - ... 2.0"); with none fixed it follows the name.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    const QString followed = QGuiApplication::applicationDisplayName();
    // The real name is put back before the comparison, because a failed QCOMPARE leaves the
    // function at once and would otherwise leave "probe" behind for the rest of the run.
    QCoreApplication::setApplicationName(title);
    QCOMPARE(followed, QStringLiteral("probe"));

    TProgram program;
    program.Start();
    QCOMPARE(fMain->windowTitle(), QStringLiteral("Morvane's Garvo GUI 2.1"));
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
