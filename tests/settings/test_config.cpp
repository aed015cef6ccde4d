// The preferences window: showing loads the settings and prepares the tool's
// configuration file, Save stores both and applies language and release.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <memory>

#include "platform/dialogs.h"
#include "settings/f_config.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "tests/support/testenv.h"
#include "settings/u_language.h"
#include "settings/u_settings.h"
#include "client/u_toolpath.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/radiogroup.h"

namespace {

using TestEnv::ReadAll;
using TestEnv::WriteAll;

// The tool configuration for these values, naming the disc database under profile
// (its backslashes doubled, as the tool reads them).
QByteArray ToolConfig(const QString &profile, const char *aspi, const QByteArray &ip,
                      const char *limit, const char *naming, const char *compress)
{
    const QByteArray database = (profile + Paths::Separator() + QStringLiteral("garvo.list"))
                                    .toLocal8Bit()
                                    .replace("\\", "\\\\");
    return "\"disc_database_file\" = \"" + database
           + "\"\r\n\"enable_aspi\" = \"" + aspi + "\"\r\n\"last_ip\" = \"" + ip
           + "\"\r\n\"limit_to_28bit\" = \"" + limit + "\"\r\n\"partition_naming\" = \""
           + naming + "\"\r\n\"use_compression\" = \"" + compress + "\"\r\n";
}

QList<Dialogs::Kind> Kinds(const Dialogs::Recorder &recorder)
{
    QList<Dialogs::Kind> kinds;
    for (const Dialogs::Record &record : recorder.Records())
        kinds.append(record.kind);
    return kinds;
}

} // namespace

class TestConfig : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv::ProgramFolder> program_;
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<Dialogs::Recorder> dialogs_;
    std::unique_ptr<TLanguageHolder> main_;

    // The program folder's own profile folder, not made yet.
    QString Profile() const { return program_->Profile(); }
    QString Conf() const { return program_->ProfileFile(QStringLiteral("garvo.conf")); }
    QString Ini() const { return program_->Path(QStringLiteral("garvo_gui.ini")); }
    void WriteSettings(const QByteArray &common)
    {
        QVERIFY(WriteAll(Ini(), "[COMMON]\r\n" + common + "\r\n"));
    }
    QString Lang(const char *name) const
    {
        return program_->Folder() + QLatin1String(name) + QStringLiteral(".TESK");
    }

private slots:
    // A program folder with the shipped languages, a profile folder that does not exist
    // yet, and a main window's language state on ENGLISH.
    void init()
    {
        program_ = std::make_unique<TestEnv::ProgramFolder>(false);
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        dialogs_ = std::make_unique<Dialogs::Recorder>();
        main_ = std::make_unique<TLanguageHolder>();
        main_->LanguageFile = Lang("ENGLISH");
    }

    void cleanup()
    {
        main_.reset();
        dialogs_.reset();
        program_.reset();
        home_.reset();
        TFolderEdit::SetLastFolder(QString());
    }

    // No settings file: the defaults fill the window, the profile folder is made, and
    // the tool configuration is written from them. The settings file stays unwritten.
    void firstShowingWritesTheDefaults()
    {
        TfConfig config;
        config.SetLanguage(main_.get());
        config.show();
        QCOMPARE(config.df_ps2ip->text(), QStringLiteral("192.168.0.10"));
        QCOMPARE(config.df_iso->Text(), QDir::toNativeSeparators(program_->Folder()));
        QCOMPARE(config.cmb_lang->currentData().toString(), QStringLiteral("ENGLISH"));
        QCOMPARE(config.rb_tesk_release->ItemIndex(), 0);
        QCOMPARE(config.df_teskconf->text(), Conf());
        QVERIFY(config.cb_aspi->isChecked());
        QVERIFY(config.cb_128limit->isChecked());
        QVERIFY(config.cb_toxicpartition->isChecked());
        QVERIFY(!config.cb_comress->isChecked());

        QCOMPARE(ReadAll(Conf()),
                 ToolConfig(Profile(), "yes", "192.168.0.10", "yes", "toxicos", "no"));
        QVERIFY(!QFile::exists(Ini()));
        QVERIFY(dialogs_->Records().isEmpty());
    }

    // The controls come from the settings file as it stands at each showing; a file that
    // is there already is never rewritten by a showing, whatever the settings say.
    void showingLoadsTheSettings_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("isoPath");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("toolConfig"); // empty: the default in the profile
        QTest::addColumn<QList<bool>>("boxes");   // 28bit, ASPI, TOXIC, COMPRESS

        QTest::newRow("every key") << QByteArray("IP=10.0.0.7\r\nISOPATH=/srv/images\r\n"
                                                 "LANG=DEUTSCH\r\nRELEASE=1\r\n"
                                                 "TESKCONF=%HOME%/elsewhere.conf\r\n28bit=0\r\n"
                                                 "ASPI=0\r\nTOXIC=0\r\nCOMPRESS=1")
                                   << "10.0.0.7" << "/srv/images" << "DEUTSCH" << 1
                                   << "%HOME%/elsewhere.conf"
                                   << QList<bool>{false, false, false, true};
        QTest::newRow("odd values") << QByteArray("LANG=deutsch\r\nRELEASE=abc\r\n"
                                                  "28bit=7\r\nASPI=yes\r\nCOMPRESS=x")
                                    << "192.168.0.10" << "" << "DEUTSCH" << 0 << ""
                                    << QList<bool>{true, true, true, false};
        QTest::newRow("language gone") << QByteArray("LANG=KLINGON\r\nRELEASE=5")
                                       << "192.168.0.10" << "" << "" << 0 << ""
                                       << QList<bool>{true, true, true, false};
    }
    void showingLoadsTheSettings()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, ip);
        QFETCH(QString, isoPath);
        QFETCH(QString, lang);
        QFETCH(int, release);
        QFETCH(QString, toolConfig);
        QFETCH(QList<bool>, boxes);
        settings.replace("%HOME%", home_->path().toLocal8Bit());
        toolConfig.replace(QStringLiteral("%HOME%"), home_->path());
        QVERIFY(QDir().mkpath(Profile()));
        QVERIFY(WriteAll(Conf(), "kept as it is\r\n"));
        WriteSettings(settings);

        TfConfig config;

        config.SetLanguage(main_.get());
        config.show();
        QCOMPARE(config.df_ps2ip->text(), ip);
        QCOMPARE(config.df_iso->Text(),
                 isoPath.isEmpty() ? QDir::toNativeSeparators(program_->Folder()) : isoPath);
        QCOMPARE(config.cmb_lang->currentData().toString(), lang);
        QCOMPARE(config.cmb_lang->currentIndex() >= 0, !lang.isEmpty());
        QCOMPARE(config.rb_tesk_release->ItemIndex(), release);
        QCOMPARE(config.df_teskconf->text(), toolConfig.isEmpty() ? Conf() : toolConfig);
        QCOMPARE(QList<bool>({config.cb_128limit->isChecked(), config.cb_aspi->isChecked(),
                              config.cb_toxicpartition->isChecked(),
                              config.cb_comress->isChecked()}),
                 boxes);
        QCOMPARE(ReadAll(Conf()), QByteArray("kept as it is\r\n"));
        if (toolConfig.isEmpty())
            return;
        // A path of its own that does not exist yet is written at showing.
        QCOMPARE(ReadAll(toolConfig), ToolConfig(Profile(), "no", ip.toLatin1(), "no",
                                                 "standard", "yes"));
    }

    // The names of the language files in the program's folder, less ".TESK", as "LANG"
    // stores them; only what the language path finds again is listed.
    void languageList()
    {
        const QStringList shipped = QDir(program_->Folder())
                                        .entryList({QStringLiteral("*.TESK")}, QDir::Files)
                                        .replaceInStrings(QStringLiteral(".TESK"), QString());
        QVERIFY(WriteAll(program_->Path(QStringLiteral("KLINGON.TESK")), "[BUTTONS]\r\n"));
        QVERIFY(WriteAll(program_->Path(QStringLiteral("lower.tesk")), "[BUTTONS]\r\n"));
        QVERIFY(WriteAll(program_->Path(QStringLiteral("README.txt")), "not a language"));
        QVERIFY(QDir(program_->Folder()).mkdir(QStringLiteral("FOLDER.TESK")));
        TfConfig config;
        config.SetLanguage(main_.get());
        config.show();
        QStringList names;
        for (int i = 0; i < config.cmb_lang->count(); ++i)
            names.append(config.cmb_lang->itemData(i).toString());
        names.sort();
        QStringList expected = shipped + QStringList{QStringLiteral("KLINGON")};
        expected.sort();
        QCOMPARE(names, expected);
        QCOMPARE(config.cmb_lang->currentData().toString(), QStringLiteral("ENGLISH"));

        // Showing again lists them anew, not twice.
        config.hide();
        QFile::remove(program_->Path(QStringLiteral("KLINGON.TESK")));
        config.show();
        QCOMPARE(config.cmb_lang->count(), shipped.size());
    }

    // The list shows each language under its own name, in the order of the files'
    // names: a file without one under its file's name, two of one name with their
    // files' names beside it. The user picks by what is shown; "LANG" stores the file.
    void languagesUnderTheirOwnNames()
    {
        QVERIFY(WriteAll(program_->Path(QStringLiteral("KLINGON.TESK")), "[BUTTONS]\r\n"));
        QVERIFY(QFile::copy(Lang("ENGLISH"), program_->Path(QStringLiteral("MINE.TESK"))));
        WriteSettings("LANG=francais");
        TfConfig config;
        config.SetLanguage(main_.get());
        config.show();
        QStringList shown;
        for (int i = 0; i < config.cmb_lang->count(); ++i)
            shown << config.cmb_lang->itemText(i);
        QCOMPARE(shown, (QStringList{"Deutsch", "English (ENGLISH)", "Español", "Français",
                                     "Italiano", "KLINGON", "English (MINE)", "Nederlands",
                                     "Português (Brasil)", "Svenska"}));
        // The stored name is matched without regard to case, as the file system does.
        QCOMPARE(config.cmb_lang->currentText(), QStringLiteral("Français"));
        QCOMPARE(config.pb_save->text(), QStringLiteral("Save Settings"));

        // Every name whole in the closed list, none cut by its width.
        QStringList cut;
        for (int i = 0; i < config.cmb_lang->count(); ++i) {
            config.cmb_lang->setCurrentIndex(i);
            QStyleOptionComboBox option;
            option.initFrom(config.cmb_lang);
            option.currentText = config.cmb_lang->currentText();
            const QRect field = config.cmb_lang->style()->subControlRect(
                QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, config.cmb_lang);
            if (config.cmb_lang->fontMetrics().horizontalAdvance(option.currentText)
                > field.width())
                cut << option.currentText;
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        QVERIFY(config.cmb_lang->geometry().right() < config.rb_tesk_release->x());
        QVERIFY(config.rect().contains(config.rb_tesk_release->geometry()));

        const int picked = config.cmb_lang->findText(QStringLiteral("Svenska"));
        QVERIFY(picked >= 0);
        config.cmb_lang->setCurrentIndex(picked);
        emit config.cmb_lang->activated(picked);
        QCOMPARE(config.pb_save->text(), QStringLiteral("Spara inställningar"));
        config.pb_save->click();
        QCOMPARE(Settings::Lang(Settings::Open()), QStringLiteral("SVENSKA"));
        QCOMPARE(main_->LanguageFile, Lang("SVENSKA"));
    }

    // No language file at all: nothing to pick, and Save stores an empty language, whose
    // path is the program's folder with ".TESK".
    void noLanguageFiles()
    {
        const QDir folder(program_->Folder());
        for (const QString &name : folder.entryList({QStringLiteral("*.TESK")}, QDir::Files))
            QVERIFY(QFile::remove(folder.filePath(name)));
        TfConfig config;
        config.SetLanguage(main_.get());
        config.show();
        QCOMPARE(config.cmb_lang->count(), 0);
        QCOMPARE(config.cmb_lang->currentIndex(), -1);
        config.pb_save->click();
        QCOMPARE(TIniFile(Ini()).ReadString(QStringLiteral("COMMON"), QStringLiteral("LANG"),
                                            QStringLiteral("<missing>")),
                 QString());
        QCOMPARE(main_->LanguageFile, program_->Folder() + QStringLiteral(".TESK"));
    }

    // The warning comes once after the controls are loaded when compression is on, and
    // again whenever the user ticks the box; unticking and setting in code say nothing.
    void compressionWarning()
    {
        WriteSettings("COMPRESS=1");
        TfConfig config;
        config.SetLanguage(main_.get());
        config.show();
        const QString english = QStringLiteral(
            "Do not use compression Option with Alternative Garvo Server!");
        QCOMPARE(dialogs_->Records().size(), 1);
        QCOMPARE(dialogs_->Records()[0].kind, Dialogs::Kind::Warning);
        QCOMPARE(dialogs_->Records()[0].text, english);
        QCOMPARE(dialogs_->Records()[0].buttons, Dialogs::Buttons::Ok);

        config.cb_comress->click(); // unticked
        QCOMPARE(dialogs_->Records().size(), 1);
        config.cb_comress->setChecked(true);
        QCOMPARE(dialogs_->Records().size(), 1);
        config.cb_comress->setChecked(false);

        // The text follows the language the window applied last; the release plays no part.
        main_->LanguageFile = Lang("DEUTSCH");
        config.ChangeLang();
        config.rb_tesk_release->SetItemIndex(0);
        config.cb_comress->click(); // ticked
        QCOMPARE(dialogs_->Records().size(), 2);
        QCOMPARE(dialogs_->Records()[1].text,
                 QStringLiteral("Die Komprimierung nicht mit dem alternativen Garvo-Server "
                                "verwenden!"));
    }

    // Picking a language makes it the current one and relabels this window at once; the
    // settings file keeps the old language until Save.
    void pickingALanguage()
    {
        WriteSettings("LANG=ENGLISH");
        TfConfig config;
        config.SetLanguage(main_.get());
        QSignalSpy saved(&config, &TfConfig::LanguageSaved);
        config.show();
        QCOMPARE(config.pb_save->text(), QStringLiteral("Save Settings"));
        const int deutsch = config.cmb_lang->findData(QStringLiteral("DEUTSCH"));
        QVERIFY(deutsch >= 0);
        config.cmb_lang->setCurrentIndex(deutsch);
        emit config.cmb_lang->activated(deutsch);
        QCOMPARE(main_->LanguageFile, Lang("DEUTSCH"));
        QCOMPARE(config.pb_save->text(), QStringLiteral("Einstellungen speichern"));
        QCOMPARE(config.l_default_lang->text(), QStringLiteral("Standardsprache"));
        QCOMPARE(Settings::Lang(Settings::Open()), QStringLiteral("ENGLISH"));
        QCOMPARE(saved.count(), 0);
    }

    // Closing without Save, by Escape or by the window's close button, gives every
    // window the language in use back: the holder, this window's captions, and the list.
    void closingWithoutSaveKeepsTheLanguage_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("close button") << false;
    }

    void closingWithoutSaveKeepsTheLanguage()
    {
        QFETCH(bool, escape);
        WriteSettings("LANG=ENGLISH");
        TfConfig config;
        config.SetLanguage(main_.get());
        QSignalSpy saved(&config, &TfConfig::LanguageSaved);
        config.show();
        const int deutsch = config.cmb_lang->findData(QStringLiteral("DEUTSCH"));
        QVERIFY(deutsch >= 0);
        config.cmb_lang->setCurrentIndex(deutsch);
        emit config.cmb_lang->activated(deutsch);
        QCOMPARE(config.pb_save->text(), QStringLiteral("Einstellungen speichern"));

        if (escape)
            QTest::keyClick(&config, Qt::Key_Escape);
        else
            config.close();

        QVERIFY(!config.isVisible());
        QCOMPARE(main_->LanguageFile, Lang("ENGLISH"));
        QCOMPARE(config.pb_save->text(), QStringLiteral("Save Settings"));
        QCOMPARE(saved.count(), 0);
        config.show();
        QCOMPARE(config.cmb_lang->currentData().toString(), QStringLiteral("ENGLISH"));
        QCOMPARE(config.pb_save->text(), QStringLiteral("Save Settings"));
    }

    // Save writes the eight keys in their order and the tool configuration, then hands
    // language and release to the main window, tells the other windows, and closes.
    void saveStoresAndApplies()
    {
        QVERIFY(QDir().mkpath(Profile()));
        QVERIFY(WriteAll(Conf(), "old\r\n"));
        TfConfig config;
        config.SetLanguage(main_.get());
        QSignalSpy saved(&config, &TfConfig::LanguageSaved);
        config.show();
        QVERIFY(config.isVisible());
        config.df_ps2ip->setText(QStringLiteral(" 10.1.2.3 "));
        config.df_iso->SetText(QStringLiteral("/data/iso/"));
        config.cmb_lang->setCurrentIndex(config.cmb_lang->findData(QStringLiteral("DEUTSCH")));
        config.rb_tesk_release->SetItemIndex(1);
        config.cb_128limit->setChecked(false);
        config.cb_toxicpartition->setChecked(false);
        config.cb_comress->setChecked(true);
        // The window's texts when Save tells the others: the language is current by then.
        QString languageWhenTold;
        connect(&config, &TfConfig::LanguageSaved, this,
                [&] { languageWhenTold = main_->LanguageFile; });

        config.pb_save->click();

        const QByteArray ini = ReadAll(Ini());
        QStringList keys;
        for (const QByteArray &line : ini.split('\n'))
            if (line.contains('='))
                keys.append(QString::fromLatin1(line.left(line.indexOf('='))));
        QCOMPARE(keys, QStringList({"IP", "ISOPATH", "LANG", "RELEASE", "28bit", "ASPI",
                                    "TOXIC", "COMPRESS"}));
        const TIniFile settings(Ini());
        QCOMPARE(Settings::Ip(settings), QStringLiteral("10.1.2.3"));
        QCOMPARE(Settings::IsoPathOr(settings, QString()), QStringLiteral("/data/iso/"));
        QCOMPARE(Settings::Lang(settings), QStringLiteral("DEUTSCH"));
        QCOMPARE(Settings::Release(settings), 1);
        QCOMPARE(Settings::Limit28Bit(settings), false);
        QCOMPARE(Settings::Aspi(settings), true);
        QCOMPARE(Settings::Toxic(settings), false);
        QCOMPARE(Settings::Compress(settings), true);
        // The existing file is replaced, with the address as stored.
        QCOMPARE(ReadAll(Conf()),
                 ToolConfig(Profile(), "yes", "10.1.2.3", "no", "standard", "yes"));

        QCOMPARE(main_->Release, 1);
        QCOMPARE(main_->LanguageFile, Lang("DEUTSCH"));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(languageWhenTold, Lang("DEUTSCH"));
        QCOMPARE(config.pb_save->text(), QStringLiteral("Einstellungen speichern"));
        QVERIFY(!config.isVisible());
        QCOMPARE(config.result(), int(QDialog::Accepted));
    }

    // A stored release that names no item shows the default and is saved as 0.
    void releaseOutsideTheItems_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("too large") << QByteArray("5");
        QTest::newRow("negative") << QByteArray("-1");
    }
    void releaseOutsideTheItems()
    {
        QFETCH(QByteArray, stored);
        WriteSettings("RELEASE=" + stored);
        TfConfig config;
        config.SetLanguage(main_.get());
        config.show();
        QCOMPARE(config.rb_tesk_release->ItemIndex(), 0);
        config.pb_save->click();
        QCOMPARE(TIniFile(Ini()).ReadString(QStringLiteral("COMMON"), QStringLiteral("RELEASE"),
                                            QString()),
                 QStringLiteral("0"));
        QCOMPARE(main_->Release, 0);
    }

    // Enter in a field changes nothing beyond the field; Escape closes without saving.
    void keysInTheFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("address") << "df_ps2ip";
        QTest::newRow("image folder") << "df_iso";
        QTest::newRow("tool configuration") << "df_teskconf";
        QTest::newRow("tool") << "df_tool";
        QTest::newRow("language list") << "cmb_lang";
    }
    void keysInTheFields()
    {
        QFETCH(QString, field);
        TfConfig config;
        config.SetLanguage(main_.get());
        QSignalSpy saved(&config, &TfConfig::LanguageSaved);
        config.show();
        QWidget *target = config.findChild<QWidget *>(field);
        QVERIFY(target);
        if (auto *edit = target->findChild<QLineEdit *>())
            target = edit;   // the folder field's own edit line
        target->setFocus();
        const QByteArray conf = ReadAll(Conf());

        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        QVERIFY(config.isVisible());
        QCOMPARE(saved.count(), 0);
        QVERIFY(!QFile::exists(Ini()));

        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!config.isVisible());
        QCOMPARE(config.result(), int(QDialog::Rejected));
        QCOMPARE(saved.count(), 0);
        QVERIFY(!QFile::exists(Ini()));
        QCOMPARE(ReadAll(Conf()), conf);
    }

    void saveRefusesABadAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << QString();
        QTest::newRow("quote adds arguments") << QStringLiteral("10.1.2.3 \"x\" /tmp/y.iso");
        QTest::newRow("number above 255") << QStringLiteral("10.1.2.300");
    }

    // Nothing is written and the dialog stays open, so what the user typed is not lost.
    void saveRefusesABadAddress()
    {
        QFETCH(QString, address);
        QVERIFY(QDir().mkpath(Profile()));
        QVERIFY(WriteAll(Conf(), "old\r\n"));
        QVERIFY(WriteAll(Ini(), "[COMMON]\r\nIP=192.168.0.10\r\nLANG=ENGLISH\r\n"));
        TfConfig config;
        config.SetLanguage(main_.get());
        QSignalSpy saved(&config, &TfConfig::LanguageSaved);
        config.show();
        config.df_ps2ip->setText(address);
        config.cb_comress->setChecked(false);
        Dialogs::Recorder dialogs;
        config.pb_save->click();

        QCOMPARE(dialogs.Records().size(), 1);
        QCOMPARE(dialogs.Records()[0].kind, Dialogs::Kind::Error);
        QVERIFY2(dialogs.Records()[0].text.contains(QLatin1String("PS2 IP Address")),
                 qPrintable(dialogs.Records()[0].text));
        QCOMPARE(ReadAll(Ini()), QByteArray("[COMMON]\r\nIP=192.168.0.10\r\nLANG=ENGLISH\r\n"));
        QCOMPARE(ReadAll(Conf()), QByteArray("old\r\n"));
        QCOMPARE(saved.count(), 0);
        QVERIFY(config.isVisible());
        QCOMPARE(config.df_ps2ip->text(), address);
    }

    // A path typed into the field receives the file on Save; the next showing starts
    // from the key (or its default) again, which Save never writes.
    void typedToolConfigPath()
    {
        const QString typed = home_->filePath(QStringLiteral("typed.conf"));
        TfConfig config;
        config.SetLanguage(main_.get());
        config.show();
        config.df_teskconf->setText(typed);
        config.pb_save->click();
        QCOMPARE(ReadAll(typed),
                 ToolConfig(Profile(), "yes", "192.168.0.10", "yes", "toxicos", "no"));
        QCOMPARE(TIniFile(Ini()).ReadString(QStringLiteral("COMMON"),
                                            QStringLiteral("TESKCONF"), QStringLiteral("-")),
                 QStringLiteral("-"));
        config.show();
        QCOMPARE(config.df_teskconf->text(), Conf());
    }

    // A settings file that takes no key is not reported as saved: the box names it and
    // nothing after it happens.
    void unwritableSettingsFile()
    {
        QVERIFY(QDir(program_->Folder()).mkdir(QStringLiteral("garvo_gui.ini")));
        TfConfig config;
        config.SetLanguage(main_.get());
        QSignalSpy saved(&config, &TfConfig::LanguageSaved);
        config.show();
        QVERIFY(QFile::remove(Conf()));
        dialogs_->Clear();
        config.rb_tesk_release->SetItemIndex(1);

        config.pb_save->click();

        QCOMPARE(Kinds(*dialogs_), QList<Dialogs::Kind>{Dialogs::Kind::Error});
        QCOMPARE(dialogs_->Records()[0].text, QStringLiteral("Can't write file ") + Ini());
        QVERIFY(!QFile::exists(Conf()));
        QCOMPARE(main_->Release, 0);
        QCOMPARE(saved.count(), 0);
        QVERIFY(config.isVisible());
    }

    // The profile folder is made one level deep; when that fails the box says so, the
    // showing goes on, and no configuration file is written.
    void profileFolder_data()
    {
        QTest::addColumn<QString>("parent");   // the folder above the profile folder
        QTest::addColumn<bool>("made");
        QTest::newRow("one level missing") << "" << true;
        QTest::newRow("two levels missing") << "gone" << false;
    }
    void profileFolder()
    {
        QFETCH(QString, parent);
        QFETCH(bool, made);
#ifdef Q_OS_WIN
        // %USERPROFILE%\Application Data, below the user's own folder.
        const QString user = QDir::toNativeSeparators(home_->filePath(parent));
        const QString folder = user + QStringLiteral("\\Application Data");
        qputenv("USERPROFILE", user.toLocal8Bit());
#else
        const QString folder = home_->filePath(parent.isEmpty() ? QStringLiteral("new")
                                                                : parent + QStringLiteral("/new"));
        qputenv("XDG_CONFIG_HOME", folder.toLocal8Bit());
#endif
        QCOMPARE(Settings::ProfileFolder(), folder);
        WriteSettings("COMPRESS=1");
        TfConfig config;
        config.SetLanguage(main_.get());
        config.show();
        QCOMPARE(QFileInfo(folder).isDir(), made);
        QCOMPARE(QFile::exists(folder + Paths::Separator() + QStringLiteral("garvo.conf")), made);
        QList<Dialogs::Kind> expected;
        if (!made)
            expected.append(Dialogs::Kind::Error);
        expected.append(Dialogs::Kind::Warning);
        QCOMPARE(Kinds(*dialogs_), expected);
        if (!made)
            QCOMPARE(dialogs_->Records()[0].text,
                     QStringLiteral("Can't create directory ") + folder);
        QCOMPARE(config.df_ps2ip->text(), QStringLiteral("192.168.0.10"));
    }

    // A missing configuration file that cannot be written at showing: the box names it
    // and the rest of the showing, the compression warning, is skipped.
    void showingWithAnUnwritableToolConfig()
    {
        const QString path = home_->filePath(QStringLiteral("missing/garvo.conf"));
        WriteSettings("COMPRESS=1\r\nTESKCONF=" + path.toLocal8Bit());
        TfConfig config;
        config.SetLanguage(main_.get());
        config.show();
        QCOMPARE(Kinds(*dialogs_), QList<Dialogs::Kind>{Dialogs::Kind::Error});
        // The file and the system's cause; nothing was saved, so nothing else is told.
        const QString said = dialogs_->Records()[0].text;
        const QString head = QStringLiteral("Can't write file ") + path + QLatin1Char('\r');
        QVERIFY2(said.startsWith(head) && said.size() > head.size()
                     && !said.mid(head.size()).contains(QLatin1Char('\r')),
                 qPrintable(said));
        QVERIFY(config.cb_comress->isChecked());
        QVERIFY(QFileInfo(Profile()).isDir());
    }

    // The language file gives the captions and the two release names; a file without
    // them brings the built-in names back, and the choice stays.
    void releaseNames()
    {
        QVERIFY(WriteAll(Lang("TEST"), "[RBOPTIONS]\r\nTESKVA=Erste\r\nTESKVB=Zweite\r\n"
                                       "[RBGROUPS]\r\nrb_tesk_release=Fassung\r\n"));
        main_->LanguageFile = Lang("TEST");
        TfConfig config;
        config.SetLanguage(main_.get());
        config.rb_tesk_release->SetItemIndex(1);
        config.ChangeLang();
        QCOMPARE(config.rb_tesk_release->Items(), QStringList({"Erste", "Zweite"}));
        QCOMPARE(config.rb_tesk_release->Caption(), QStringLiteral("Fassung"));
        QCOMPARE(config.rb_tesk_release->ItemIndex(), 1);
        main_->LanguageFile = Lang("NONE");
        config.ChangeLang();
        QCOMPARE(config.rb_tesk_release->Items(),
                 QStringList({"Standard", "Quillon 0.6d Release"}));
        QCOMPARE(config.rb_tesk_release->Caption(), QStringLiteral("Fassung"));
        QCOMPARE(config.rb_tesk_release->ItemIndex(), 1);
    }

    // The tool field shows the tool in use; Save writes "TOOL" only when the user changed
    // the field, and an emptied field goes back to looking for the tool.
    void toolField()
    {
#ifdef Q_OS_WIN
        const QString beside = program_->Path(QStringLiteral("garvo.exe"));
#else
        const QString beside = program_->Path(QStringLiteral("garvo"));
#endif
        QVERIFY(WriteAll(beside, "#!/bin/sh\n"));
        QVERIFY(QFile(beside).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const auto tool = [&] {
            return TIniFile(Ini()).ReadString(QStringLiteral("COMMON"), QStringLiteral("TOOL"),
                                              QStringLiteral("<missing>"));
        };
        const auto field = [](TfConfig &config) { return config.df_tool; };

        TfConfig config;

        config.SetLanguage(main_.get());
        config.show();
        QCOMPARE(field(config)->Text(), beside);
        config.pb_save->click();
        QCOMPARE(tool(), QStringLiteral("<missing>"));

        config.show();
        field(config)->SetText(QStringLiteral("/opt/garvo/bin/garvo"));
        config.pb_save->click();
        QCOMPARE(tool(), QStringLiteral("/opt/garvo/bin/garvo"));
        QCOMPARE(Kinds(*dialogs_), QList<Dialogs::Kind>{Dialogs::Kind::Warning});
        dialogs_->Clear();
        config.show();
        QCOMPARE(field(config)->Text(), QStringLiteral("/opt/garvo/bin/garvo"));

        field(config)->SetText(QString());
        config.pb_save->click();
        QCOMPARE(tool(), QString());
        config.show();
        QCOMPARE(field(config)->Text(), beside);
        QVERIFY(dialogs_->Records().isEmpty());
    }

    // Installed: the languages come from the shared data folder, and the first Save
    // makes the user's settings folder and writes the settings there, not beside the
    // program.
    void installedProgram()
    {
        const QString prefix = home_->filePath(QStringLiteral("usr"));
        const QString lang = prefix + QStringLiteral("/share/garvo_gui/lang/");
        const QString lib = prefix + QStringLiteral("/lib/garvo_gui/");
        QVERIFY(QDir().mkpath(lang));
        QVERIFY(QDir().mkpath(lib));
        QVERIFY(QFile::copy(Lang("DEUTSCH"), lang + QStringLiteral("DEUTSCH.TESK")));
        Paths::SetProgramFolderOverride(lib);
        // The user's folder: %APPDATA% on Windows (here the profile folder, as on
        // Windows XP), the configuration folder elsewhere; named with forward slashes.
        const QString userIni = QDir::fromNativeSeparators(Profile())
            + QStringLiteral("/garvo_gui/garvo_gui.ini");

        TfConfig config;

        config.SetLanguage(main_.get());
        config.show();
        QCOMPARE(config.cmb_lang->count(), 1);
        QCOMPARE(config.cmb_lang->itemData(0).toString(), QStringLiteral("DEUTSCH"));
        QCOMPARE(config.cmb_lang->itemText(0), QStringLiteral("Deutsch"));
        QCOMPARE(config.df_iso->Text(), QDir::toNativeSeparators(QDir::homePath() + QLatin1Char('/')));
        config.cmb_lang->setCurrentIndex(0);
        config.pb_save->click();

        QVERIFY(dialogs_->Records().isEmpty());
        QCOMPARE(Settings::SettingsFile(), userIni);
        QCOMPARE(Settings::Lang(TIniFile(userIni)), QStringLiteral("DEUTSCH"));
        QVERIFY(!QFile::exists(lib + QStringLiteral("garvo_gui.ini")));
        QCOMPARE(main_->LanguageFile, lang + QStringLiteral("DEUTSCH.TESK"));
        QCOMPARE(config.pb_save->text(), QStringLiteral("Einstellungen speichern"));
    }
};

QTEST_MAIN(TestConfig)
#include "test_config.moc"
