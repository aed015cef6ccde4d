// The table of windows: every window once, the main window first so that the others
// find its language file, the status window wired to the main window and the wait
// window; what the user sees of each window as it opens; and the language sections the
// PC, PS2 and preferences windows apply.
#include <QCheckBox>
#include <QLabel>
#include <QMap>
#include <QToolButton>
#include <functional>

#include "pcwork/f_PC2PS.h"
#include "ps2work/f_PS2PC.h"
#include "jobs/f_Status.h"
#include "settings/f_config.h"
#include "jobs/f_jobqueue.h"
#include "jobs/f_wait.h"
#include "tests/support/shellkit.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/formfill.h"

using ShellKit::TProgram;

class TestWindowTable : public QObject {
    Q_OBJECT

private slots:
    void everyWindowOnce();
    void laterWindowsReadTheMainWindowsLanguage();
    void destroyEmptiesTheTable();
    void windowsAsDescribed_data();
    void windowsAsDescribed();
    void labelsSayNothingUnfinished_data();
    void labelsSayNothingUnfinished();
    void frameSections_data();
    void frameSections();
    void pcWindowKeepsTheLaterOfTwoSections();
    void preferencesApplyTheLanguageAtEveryShowing();
    void preferencesCompressWarning_data();
    void preferencesCompressWarning();
};

void TestWindowTable::everyWindowOnce()
{
    TProgram program;
    program.Start();
    const QList<QWidget *> windows = {fMain, fPC2PS, fPS2PC, AboutBox, fStatus, fConfig,
                                      fJobQueue, fWait};
    for (QWidget *window : windows)
        QVERIFY(window);
    // The modal windows open over the main window; status and wait stand on their own.
    for (QWidget *window : QList<QWidget *>{fPC2PS, fPS2PC, AboutBox, fConfig, fJobQueue})
        QCOMPARE(window->parentWidget(), fMain);
    QCOMPARE(fStatus->WaitWindow(), fWait);
    // Only the main window is visible at start.
    for (QWidget *window : windows)
        QCOMPARE(window->isVisible(), window == fMain);

    CreateWindows();
    const QList<QWidget *> again = {fMain, fPC2PS, fPS2PC, AboutBox, fStatus, fConfig,
                                    fJobQueue, fWait};
    QCOMPARE(again, windows);
}

void TestWindowTable::laterWindowsReadTheMainWindowsLanguage()
{
    TProgram program;
    program.WriteSettings("[COMMON]\nLANG=OWN\n");
    program.WriteFile("OWN.TESK",
                      "[LABEL]\nl_purpose=From the main window's language\n"
                      "l_default_lang=From the main window's language\n"
                      "l_ps2local=From the main window's language\n"
                      "[CHECKBOX]\ncb_shutdown_ps2=Box from the main window's language\n");
    program.Start();
    QCOMPARE(fPC2PS->l_purpose->text(), QStringLiteral("From the main window's language"));
    QCOMPARE(fPS2PC->l_ps2local->text(), QStringLiteral("From the main window's language"));
    QCOMPARE(fJobQueue->cb_shutdown_ps2->text(),
             QStringLiteral("Box from the main window's language"));
    // The preferences apply the language when they are shown, not before.
    QVERIFY(fConfig->l_default_lang->text() != QStringLiteral("From the main window's language"));
}

void TestWindowTable::destroyEmptiesTheTable()
{
    TProgram program;
    program.StartAndGreet();
    QVERIFY(JobNotices);
    DestroyWindows();
    QVERIFY(!fMain);
    QVERIFY(!fPC2PS);
    QVERIFY(!fPS2PC);
    QVERIFY(!AboutBox);
    QVERIFY(!fStatus);
    QVERIFY(!fConfig);
    QVERIFY(!fJobQueue);
    QVERIFY(!fWait);
    // The notice object went with the main window; nobody may announce jobs through it.
    QVERIFY(!JobNotices);
    DestroyWindows();  // twice is harmless
}

namespace {

// The window of that name in the program's table.
QWidget *TableWindow(const QString &name)
{
    const QMap<QString, QWidget *> table = {
        {"fMain", fMain},     {"AboutBox", AboutBox}, {"fStatus", fStatus}, {"fWait", fWait},
        {"fConfig", fConfig}, {"fPC2PS", fPC2PS},     {"fPS2PC", fPS2PC}};
    return table.value(name);
}

} // namespace

// What the user sees of each window as it first opens: its caption, its size against the
// described one, whether it can be resized, the buttons of its frame and its gradient.
void TestWindowTable::windowsAsDescribed_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("exact");  // false: texts of the language may widen it
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<bool>("minimize");
    QTest::addColumn<bool>("maximize");
    QTest::addColumn<bool>("gradient");

    QTest::newRow("main") << "fMain" << "Morvane's Garvo GUI 2.1" << QSize(316, 146) << true
                          << false << true << false << true;
    QTest::newRow("about") << "AboutBox" << "Info" << QSize(306, 286) << true << false << false
                           << false << false;
    QTest::newRow("status") << "fStatus" << "Garvo Status" << QSize(367, 55) << true << false
                            << false << false << false;
    QTest::newRow("wait") << "fWait" << "Garvo is waiting" << QSize(447, 69) << true << false
                          << false << false << false;
    // Of fixed size: no maximize, though the design had the button.
    QTest::newRow("preferences") << "fConfig" << "Morvane's GUI [Preferences]" << QSize(318, 335)
                                 << false << false << false << false << true;
    // PC and PS2: the described outer 540 by 370 and 668 by 430, less a single frame and
    // its caption.
    QTest::newRow("PC") << "fPC2PS" << "Morvane's GUI [PC Mode]" << QSize(532, 343) << false
                        << true << false << true << true;
    QTest::newRow("PS2") << "fPS2PC" << "Morvane's GUI [PS2 Mode]" << QSize(660, 403) << false
                         << true << false << true << false;
}

void TestWindowTable::windowsAsDescribed()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(bool, exact);
    QFETCH(bool, resizable);
    QFETCH(bool, minimize);
    QFETCH(bool, maximize);
    QFETCH(bool, gradient);

    TProgram program;
    program.Start();
    QWidget *shown = TableWindow(window);
    QVERIFY(shown);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QCOMPARE(shown->windowTitle(), caption);
    if (exact) {
        QCOMPARE(shown->size(), size);
    } else {
        // Never smaller than described, or controls would be cut off.
        QVERIFY2(shown->width() >= size.width() && shown->height() >= size.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(shown->width()).arg(shown->height())));
    }
    QCOMPARE(shown->minimumSize() != shown->maximumSize(), resizable);
    const Qt::WindowFlags flags = shown->windowFlags();
    QCOMPARE(flags.testFlag(Qt::WindowMinimizeButtonHint), minimize);
    QCOMPARE(flags.testFlag(Qt::WindowMaximizeButtonHint), maximize);
    QCOMPARE(shown->findChild<TFormFill *>(QStringLiteral("LMDFormFill1")) != nullptr, gradient);
    shown->hide();
}

// A label of each window is readable and says nothing unfinished.
void TestWindowTable::labelsSayNothingUnfinished_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");
    QTest::newRow("PC") << "fPC2PS" << "l_purpose";
    QTest::newRow("PS2") << "fPS2PC" << "l_ps2ip";
    QTest::newRow("preferences") << "fConfig" << "l_default_lang";
}

void TestWindowTable::labelsSayNothingUnfinished()
{
    QFETCH(QString, window);
    QFETCH(QString, label);

    TProgram program;
    program.Start();
    QWidget *dialog = TableWindow(window);
    QVERIFY(dialog);
    auto *purpose = dialog->findChild<QLabel *>(label);
    QVERIFY(purpose);
    QVERIFY(!purpose->text().isEmpty());
    QVERIFY(!purpose->text().contains(QLatin1String("TODO"), Qt::CaseInsensitive));
    QVERIFY(!purpose->text().contains(QLatin1String("not yet"), Qt::CaseInsensitive));
}

void TestWindowTable::frameSections_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("applied");

    const QStringList all = {"BUTTONS", "LABEL", "CHECKBOX", "CBGROUPS", "RBGROUPS", "COMMON"};
    const QMap<QString, QStringList> applied = {
        {"fPC2PS", {"BUTTONS", "LABEL", "CHECKBOX", "CBGROUPS", "RBGROUPS"}},
        {"fPS2PC", {"BUTTONS", "LABEL", "CHECKBOX"}},
        {"fConfig", {"BUTTONS", "LABEL", "CHECKBOX", "RBGROUPS"}},
    };
    for (auto it = applied.begin(); it != applied.end(); ++it)
        for (const QString &section : all)
            QTest::addRow("%s %s", qPrintable(it.key()), qPrintable(section))
                << it.key() << section << it.value().contains(section);
}

void TestWindowTable::frameSections()
{
    QFETCH(QString, window);
    QFETCH(QString, section);
    QFETCH(bool, applied);

    TProgram program;
    program.Start();
    QDialog *dialog = fMain->findChild<QDialog *>(window, Qt::FindDirectChildrenOnly);
    QVERIFY(dialog);
    // A control of the kind the later windows will have, under a name of our own.
    auto *probe = new QCheckBox(QStringLiteral("design"), dialog);
    probe->setObjectName(QStringLiteral("cb_probe"));
    program.WriteFile("PROBE.TESK", "[" + section.toLatin1() + "]\nCB_PROBE=from the file\n");
    fMain->LanguageFile = program.folder.Path(QStringLiteral("PROBE.TESK"));

    const std::function<void()> changeLang = window == QLatin1String("fPC2PS")
        ? std::function<void()>([] { fPC2PS->ChangeLang(); })
        : window == QLatin1String("fPS2PC") ? std::function<void()>([] { fPS2PC->ChangeLang(); })
                                            : std::function<void()>([] { fConfig->ChangeLang(); });
    changeLang();
    QCOMPARE(probe->text(), applied ? QStringLiteral("from the file") : QStringLiteral("design"));
    // Applying the language touches nothing of the main window.
    QCOMPARE(fMain->pb_pc2ps->text(), QStringLiteral("Work on PC"));
}

void TestWindowTable::pcWindowKeepsTheLaterOfTwoSections()
{
    TProgram program;
    program.Start();
    program.WriteFile("TWO.TESK",
                      "[RBGROUPS]\nl_purpose=radio group section\n"
                      "[LABEL]\nl_purpose=label section\n");
    fMain->LanguageFile = program.folder.Path(QStringLiteral("TWO.TESK"));
    fPC2PS->ChangeLang();
    QCOMPARE(fPC2PS->l_purpose->text(), QStringLiteral("radio group section"));
}

void TestWindowTable::preferencesApplyTheLanguageAtEveryShowing()
{
    TProgram program;
    program.Start();
    program.WriteFile("SHOW.TESK", "[LABEL]\nl_default_lang=first\n");
    fMain->LanguageFile = program.folder.Path(QStringLiteral("SHOW.TESK"));
    fConfig->show();
    QCOMPARE(fConfig->l_default_lang->text(), QStringLiteral("first"));
    fConfig->hide();
    program.WriteFile("SHOW.TESK", "[LABEL]\nl_default_lang=second\n");
    fConfig->show();
    QCOMPARE(fConfig->l_default_lang->text(), QStringLiteral("second"));
}

void TestWindowTable::preferencesCompressWarning_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QString>("warning");

    const QString builtIn =
        QStringLiteral("Do not use compression Option with Alternative Garvo Server!");
    QTest::newRow("no file") << QByteArray() << builtIn;
    QTest::newRow("no key") << QByteArray("[COMMON]\nOTHER=x\n") << builtIn;
    QTest::newRow("own text, marker kept")
        << QByteArray("[COMMON]\nMSG_COMPRESSWARNING=Careful#LF#now\n") << "Careful#LF#now";
    QTest::newRow("empty") << QByteArray("[COMMON]\nMSG_COMPRESSWARNING=\n") << "";
}

void TestWindowTable::preferencesCompressWarning()
{
    QFETCH(QByteArray, language);
    QFETCH(QString, warning);

    TProgram program;
    program.Start();
    if (!language.isNull())
        program.WriteFile("WARN.TESK", language);
    fMain->LanguageFile = program.folder.Path(QStringLiteral("WARN.TESK"));
    fConfig->ChangeLang();
    QCOMPARE(fConfig->CompressWarning, warning);
}

QTEST_MAIN(TestWindowTable)
#include "test_windowtable.moc"
