// Save in the preferences, opened from the main window as the user opens it: the
// language and release reach the main window and the windows relabel themselves.
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

#include "settings/f_config.h"
#include "jobs/f_jobqueue.h"
#include "platform/inifile.h"
#include "tests/support/shellkit.h"
#include "settings/u_settings.h"
#include "platform/widgets/radiogroup.h"

using ShellKit::TProgram;

class TestConfigWindows : public QObject {
    Q_OBJECT

private slots:
    void saveRelabelsTheOtherWindows()
    {
        TProgram program;
        program.WriteSettings("[COMMON]\nLANG=ENGLISH\n");
        program.Start();
        QCOMPARE(fMain->pb_config->text(), QStringLiteral("Preferences"));

        bool saved = false;
        ShellKit::WhileModal([] { fMain->pb_configClick(); }, [&](QWidget *modal) {
            QCOMPARE(modal, fConfig);
            const int deutsch = fConfig->cmb_lang->findData(QStringLiteral("DEUTSCH"));
            QVERIFY(deutsch >= 0);
            fConfig->cmb_lang->setCurrentIndex(deutsch);
            emit fConfig->cmb_lang->activated(deutsch);
            // Picking relabels the preferences only; the others wait for Save.
            QCOMPARE(fConfig->pb_save->text(), QStringLiteral("Einstellungen speichern"));
            QCOMPARE(fMain->pb_config->text(), QStringLiteral("Preferences"));
            QCOMPARE(fJobQueue->pb_jobgo->text(), QStringLiteral("Start Queue"));
            fConfig->rb_tesk_release->SetItemIndex(1);
            fConfig->pb_save->click();
            saved = !fConfig->isVisible();
        });
        QVERIFY(saved);
        QCOMPARE(fMain->Release, 1);
        QCOMPARE(fMain->LanguageFile, program.folder.Path(QStringLiteral("DEUTSCH.TESK")));
        QCOMPARE(fMain->pb_config->text(), QStringLiteral("Einstellungen"));
        QCOMPARE(fJobQueue->pb_jobgo->text(), QStringLiteral("Liste starten"));
        QCOMPARE(Settings::Lang(Settings::Open()), QStringLiteral("DEUTSCH"));
        // The tool configuration went to the test's own profile folder.
        QVERIFY(QFile::exists(program.folder.ProfileFile(QStringLiteral("garvo.conf"))));
    }

    // Closing the preferences any other way stores and applies nothing.
    void closingWithoutSaving()
    {
        TProgram program;
        program.Start();
        ShellKit::WhileModal([] { fMain->pb_configClick(); }, [](QWidget *) {
            fConfig->cmb_lang->setCurrentIndex(
                fConfig->cmb_lang->findData(QStringLiteral("DEUTSCH")));
            fConfig->rb_tesk_release->SetItemIndex(1);
        });
        QCOMPARE(fMain->Release, 0);
        QCOMPARE(fMain->pb_config->text(), QStringLiteral("Preferences"));
        QVERIFY(!QFile::exists(program.folder.Path(QStringLiteral("garvo_gui.ini"))));
    }
};

QTEST_MAIN(TestConfigWindows)
#include "test_config_windows.moc"
