// A language picked in the preferences reaches what the program says afterwards: the box
// that tells of a missing tool, the about box, and the last run's result kept at the foot
// of the main window, which is said again in the new language.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "client/u_toolpath.h"
#include "jobs/f_Status.h"
#include "platform/messages.h"
#include "platform/notices.h"
#include "platform/trayicon.h"
#include "platform/widgets/progressfill.h"
#include "ps2work/f_PS2PC.h"
#include "settings/f_config.h"
#include "tests/support/shellkit.h"
#include "tests/support/simworld.h"

using ShellKit::TProgram;

namespace {

// As the user does it: the preferences from the main window, the language of that file
// from its list, then Save.
void PickLanguage(const QString &file)
{
    bool saved = false;
    ShellKit::WhileModal([] { fMain->pb_configClick(); },
                         [&](QWidget *modal) {
                             QCOMPARE(modal, static_cast<QWidget *>(fConfig));
                             QComboBox *list = fConfig->cmb_lang;
                             const int index = list->findData(file, Qt::UserRole, Qt::MatchFixedString);
                             QVERIFY2(index >= 0, qPrintable(file));
                             list->setCurrentIndex(index);
                             emit list->activated(index);
                             fConfig->pb_save->click();
                             saved = !fConfig->isVisible();
                         });
    QVERIFY2(saved, "the preferences did not close on Save");
}

// The run of a job started at once, as a window hands it to the status window.
void RunListing()
{
    fStatus->Target = "192.168.0.10";
    fStatus->Lan = true;
    fStatus->StatusText = QStringLiteral("Reading the list");
    fStatus->ImmediateJob = "tesk_toc 192.168.0.10";
    QSignalSpy ended(fStatus, &TfStatus::RunEnded);
    Msg::PostMessage(fStatus, Msg::WM_STARTJOB);
    QTRY_COMPARE(ended.size(), 1);
}

} // namespace

class TestWordsShown : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        TTrayIcon::SetTrayAvailable(std::nullopt);
        DesktopNotices::SetHook({});
    }

    void missingToolIsToldInTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("unsaid");
        const QStringList english = {"was not found", "Looked for:", "in the folders on PATH",
                                     "Install the tool", "\"Garvo Tool\""};
        QTest::newRow("German")
            << QStringLiteral("DEUTSCH")
            << QStringList{"Die Imageliste", "Das Konsolenprogramm", "wurde nicht gefunden",
                           "Gesucht wurde:", "in den Ordnern von PATH", "„Garvo-Programm“",
                           "Einstellungen", "garvo_gui.ini"}
            << english;
        QTest::newRow("English") << QStringLiteral("ENGLISH") << english
                                 << QStringList{"Garvo-Programm", "Gesucht"};
    }

    void missingToolIsToldInTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, said);
        QFETCH(QStringList, unsaid);
        TProgram program(true);
        program.StartAndGreet();
        // German first: the language asked for must replace it.
        PickLanguage(QStringLiteral("DEUTSCH"));
        PickLanguage(language);
        QVERIFY(QFile::remove(program.folder.Path(ToolPath::DefaultName())));

        fPS2PC->show();
        program.dialogs.Clear();
        fPS2PC->pb_readtoc->click();
        QCOMPARE(program.dialogs.Records().size(), 1);
        const QString box = program.dialogs.Records().first().text;
        for (const QString &words : said)
            QVERIFY2(box.contains(words), qPrintable(words + QStringLiteral(" is not in: ") + box));
        for (const QString &words : unsaid)
            QVERIFY2(!box.contains(words), qPrintable(words + QStringLiteral(" is in: ") + box));
        fPS2PC->hide();
    }

    void aboutBoxSpeaksTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("forum");
        QTest::addColumn<QString>("credits");  // one of its lines
        QTest::addColumn<QString>("foreign");  // a line of the other language
        QTest::newRow("German") << QStringLiteral("DEUTSCH") << QStringLiteral("Zum garvo_gui-Forum")
                                << QStringLiteral("Viel Spaß mit Ihren Spielen!")
                                << QStringLiteral("Have fun with your games!");
        QTest::newRow("English") << QStringLiteral("ENGLISH")
                                 << QStringLiteral("Visit the garvo_gui forum")
                                 << QStringLiteral("Have fun with your games!")
                                 << QStringLiteral("Viel Spaß mit Ihren Spielen!");
    }

    void aboutBoxSpeaksTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, forum);
        QFETCH(QString, credits);
        QFETCH(QString, foreign);
        TProgram program;
        program.StartAndGreet();
        PickLanguage(QStringLiteral("DEUTSCH"));
        PickLanguage(language);
        QStringList lines;
        QString shownForum;
        QString caption;
        ShellKit::WhileModal([] { fMain->pb_aboutClick(); }, [&](QWidget *) {
            lines = AboutBox->LMDScrollText1->Lines();
            shownForum = AboutBox->l_forum->text();
            caption = AboutBox->windowTitle();
        });
        QCOMPARE(shownForum, forum);
        QCOMPARE(caption, QStringLiteral("Info"));
        QVERIFY2(lines.contains(credits), qPrintable(lines.join(QLatin1Char('|'))));
        QVERIFY2(!lines.contains(foreign), qPrintable(lines.join(QLatin1Char('|'))));
    }

    // Neither a tray nor the desktop's notices: the result stays at the main window's
    // foot, and a language picked afterwards says it, and the next runs, in its words.
    void resultLineFollowsTheLanguage()
    {
        TTrayIcon::SetTrayAvailable(false);
        DesktopNotices::SetHook({[](DesktopNotices::Icon, const QString &, const QString &,
                                    int) { return false; },
                                 {}});
        TProgram program(true);
        SimWorld::TBuilder world(program.folder);
        world.Console(QStringLiteral("192.168.0.10"));
        QVERIFY2(world.Failure().isEmpty(), qPrintable(world.Failure()));
        program.StartAndGreet();
        fStatus->ToolFolder = QFile::encodeName(program.folder.Folder());

        RunListing();
        QVERIFY(fMain->l_lastresult->isVisible());
        QCOMPARE(fMain->l_lastresult->text(), QStringLiteral("Job done"));
        PickLanguage(QStringLiteral("DEUTSCH"));
        QCOMPARE(fMain->l_lastresult->text(), QStringLiteral("Auftrag erledigt"));
        RunListing();
        QCOMPARE(fMain->l_lastresult->text(), QStringLiteral("Auftrag erledigt"));
        PickLanguage(QStringLiteral("ENGLISH"));
        QCOMPARE(fMain->l_lastresult->text(), QStringLiteral("Job done"));
        QVERIFY(program.dialogs.Records().isEmpty());
    }

    // Shown from the tray with nothing running, the status window says so in the
    // language in use.
    void idleStatusSpeaksTheLanguage()
    {
        TProgram program;
        program.StartAndGreet();
        PickLanguage(QStringLiteral("DEUTSCH"));
        fMain->PO_Status->trigger();
        QVERIFY(fStatus->isVisible());
        QCOMPARE(fStatus->p_statustext->Caption(), QStringLiteral("Kein Auftrag läuft"));
        QCOMPARE(fStatus->p_status->Caption(), QStringLiteral("Die Auftragsliste ist leer"));
        fMain->PO_Status->trigger();
    }
};

QTEST_MAIN(TestWordsShown)
#include "test_wordsshown.moc"
