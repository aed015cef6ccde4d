// The settings file with its defaults, and the tool's configuration file. Write
// failures that need mounts or limits of a process's own are in test_settings_posix.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/inifile.h"
#include "platform/paths.h"
#include "tests/support/testenv.h"
#include "settings/u_settings.h"
#ifdef Q_OS_WIN
#include "tests/support/writefailure_win32.h"
#endif

namespace {

using TestEnv::ReadAll;
using TestEnv::WriteAll;

// The bytes are compared as read, line ends included. toolConfigText first checks that they end in
// CRLF, so an empty result fails there with the file's name.
QByteArray Golden(const QString &name)
{
    return ReadAll(QDir(TestEnv::DataDir()).filePath(QStringLiteral("settings/") + name));
}

} // namespace

// Qt Test calls initTestCase once, then init, the test and cleanup for each test function, or for
// each data row where a _data function supplies rows. Every row therefore starts with a new
// program folder and the profile variable set afresh, while profile_ is one folder for the whole
// run. A test that leaves a file in profile_ would pass it on to the tests after it.
class TestSettings : public QObject {
    Q_OBJECT

private:
    // Made in init and released in cleanup, so a settings file written by one row is not there for
    // the next. defaultsWithoutAFile depends on this.
    std::unique_ptr<TestEnv::ProgramFolder> program_;
    QTemporaryDir profile_;
    // The variable that names the profile: XDG_CONFIG_HOME, on Windows USERPROFILE.
#ifdef Q_OS_WIN
    static constexpr const char *ProfileVariable = "USERPROFILE";
#else
    static constexpr const char *ProfileVariable = "XDG_CONFIG_HOME";
#endif
    // The value from before the run, which cleanup puts back.
    QByteArray savedProfile_;
    // qgetenv gives an empty array both for an unset variable and for one set to nothing, so this
    // flag tells cleanup which of the two to restore.
    bool hadProfile_ = false;

    // The profile folder as the program names it: %USERPROFILE%\Application Data on
    // Windows, with backslashes.
    QString Profile() const
    {
#ifdef Q_OS_WIN
        return QDir::toNativeSeparators(profile_.path()) + QStringLiteral("\\Application Data");
#else
        return profile_.path();
#endif
    }
    // Joined with the program's own separator, because the tests compare paths as plain strings
    // and a "/" would not match a "\\".
    QString InProfile(const QString &name) const { return Profile() + Paths::Separator() + name; }

    // Takes the lines of the one section, joined by CRLF but without a last line end:
    // "LANG=\r\nIP=" becomes a file of three lines. QVERIFY returns only from this helper, so if
    // the write fails the failure is recorded but the calling test still runs on.
    void WriteSettings(const QByteArray &common)
    {
        QVERIFY(WriteAll(Settings::SettingsFile(), "[COMMON]\r\n" + common + "\r\n"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(profile_.isValid());
        hadProfile_ = qEnvironmentVariableIsSet(ProfileVariable);
        savedProfile_ = qgetenv(ProfileVariable);
    }

    void init()
    {
        program_ = std::make_unique<TestEnv::ProgramFolder>(false);
        // Set again for each row, since toolConfigNamesTheProfileDatabase changes or unsets the
        // variable and cleanup puts back the value from outside the run.
        qputenv(ProfileVariable, QDir::toNativeSeparators(profile_.path()).toLocal8Bit());
    }

    // Runs after a failed test as well, so an early return from QVERIFY or QCOMPARE cannot leave
    // the variable changed for the next row.
    void cleanup()
    {
        program_.reset();
        if (hadProfile_)
            qputenv(ProfileVariable, savedProfile_);
        else
            qunsetenv(ProfileVariable);
    }

    void pathsFollowTheProgramFolder()
    {
        // The name is added with no separator between, so Folder() has to end in one.
        QCOMPARE(Settings::SettingsFile(), program_->Folder() + QStringLiteral("garvo_gui.ini"));
        QCOMPARE(Settings::LanguagePath(QStringLiteral("DEUTSCH")),
                 program_->Folder() + QStringLiteral("DEUTSCH.TESK"));
        // An empty language name still names a file in the program's folder.
        QCOMPARE(Settings::LanguagePath(QString()), program_->Folder() + QStringLiteral(".TESK"));
        QCOMPARE(Settings::ProfileFolder(), Profile());
        QCOMPARE(Settings::DiscDatabasePath(), InProfile(QStringLiteral("garvo.list")));
    }

    void defaultsWithoutAFile()
    {
        // Checks the precondition first: with a file present, the values below could come from it
        // and not from the defaults.
        QVERIFY(!QFile::exists(Settings::SettingsFile()));
        const TIniFile ini = Settings::Open();
        QCOMPARE(Settings::Ip(ini), QStringLiteral("192.168.0.10"));
        // This default is the caller's: the function returns the path passed in when the file has
        // no entry.
        QCOMPARE(Settings::IsoPathOr(ini, QStringLiteral("/cwd/")), QStringLiteral("/cwd/"));
        QCOMPARE(Settings::Lang(ini), QStringLiteral("ENGLISH"));
        QCOMPARE(Settings::Release(ini), 0);
        QCOMPARE(Settings::ToolConfigPath(ini), InProfile(QStringLiteral("garvo.conf")));
        QCOMPARE(Settings::Limit28Bit(ini), true);
        QCOMPARE(Settings::Aspi(ini), true);
        QCOMPARE(Settings::Toxic(ini), true);
        QCOMPARE(Settings::Compress(ini), false);
    }

    void textsFromTheFile()
    {
        // The key is in small letters here and in capitals in presentButEmptyTextsStayEmpty. Both
        // have to be found, so the case of a key must not matter.
        WriteSettings("IP=10.1.2.3\r\nISOPATH=/data/iso/\r\nlang=DEUTSCH\r\n"
                      "TESKCONF=/etc/elsewhere/garvo.conf");
        const TIniFile ini = Settings::Open();
        QCOMPARE(Settings::Ip(ini), QStringLiteral("10.1.2.3"));
        QCOMPARE(Settings::IsoPathOr(ini, QStringLiteral("/cwd/")), QStringLiteral("/data/iso/"));
        QCOMPARE(Settings::Lang(ini), QStringLiteral("DEUTSCH"));
        QCOMPARE(Settings::ToolConfigPath(ini), QStringLiteral("/etc/elsewhere/garvo.conf"));
    }

    void presentButEmptyTextsStayEmpty()
    {
        // Saved with no language file to pick: the next start names ".TESK".
        WriteSettings("LANG=\r\nIP=");
        const TIniFile ini = Settings::Open();
        QCOMPARE(Settings::Lang(ini), QString());
        QCOMPARE(Settings::LanguagePath(Settings::Lang(ini)),
                 program_->Folder() + QStringLiteral(".TESK"));
        QCOMPARE(Settings::Ip(ini), QString());
    }

    void release_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("standard") << QByteArray("0") << 0;
        QTest::newRow("alternative") << QByteArray("1") << 1;
        // The number is not limited to 0 and 1, so code that uses the release must expect other
        // values.
        QTest::newRow("other number kept") << QByteArray("2") << 2;
        QTest::newRow("not a number") << QByteArray("Quillon") << 0;
        QTest::newRow("empty") << QByteArray("") << 0;
    }

    void release()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        WriteSettings("RELEASE=" + value);
        QCOMPARE(Settings::Release(Settings::Open()), expected);
    }

    void booleans_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("limit28");
        QTest::addColumn<bool>("aspi");
        QTest::addColumn<bool>("toxic");
        QTest::addColumn<bool>("compress");
        // Defaults: true, true, true, false.
        QTest::newRow("0") << QByteArray("0") << false << false << false << false;
        QTest::newRow("1") << QByteArray("1") << true << true << true << true;
        QTest::newRow("7 counts as true") << QByteArray("7") << true << true << true << true;
        // Text that is no number falls back to each key's own default. COMPRESS is the column that
        // shows this: its default is false, so "x" gives false there and true in the other three.
        QTest::newRow("x gives the default") << QByteArray("x") << true << true << true << false;
        QTest::newRow("empty gives the default") << QByteArray("") << true << true << true
                                                 << false;
    }

    void booleans()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, limit28);
        QFETCH(bool, aspi);
        QFETCH(bool, toxic);
        QFETCH(bool, compress);
        // One value goes to all four keys, so a row shows both how the text is read and where the
        // defaults differ.
        WriteSettings("28bit=" + value + "\r\nASPI=" + value + "\r\nTOXIC=" + value +
                      "\r\nCOMPRESS=" + value);
        const TIniFile ini = Settings::Open();
        QCOMPARE(Settings::Limit28Bit(ini), limit28);
        QCOMPARE(Settings::Aspi(ini), aspi);
        QCOMPARE(Settings::Toxic(ini), toxic);
        QCOMPARE(Settings::Compress(ini), compress);
    }

    void storedKeysReadBack()
    {
        // In the order they were set, flags as 1 and 0, and every one read back as stored.
        Settings::TStore store;
        store.Flag(Settings::Key::Compress, true);
        store.Integer(Settings::Key::Release, 1);
        store.Text(Settings::Key::Ip, QStringLiteral("10.0.0.7"));
        store.Flag(Settings::Key::Aspi, false);
        TIniFile ini = Settings::Open();
        // The getters below use this same ini object, so they show that Write updates it as well.
        // The bytes on disk are checked separately.
        QVERIFY(store.Write(ini));
        // A new file has the system's line ends.
        QCOMPARE(ReadAll(Settings::SettingsFile()).replace("\r\n", "\n"),
                 QByteArray("[COMMON]\nCOMPRESS=1\nRELEASE=1\nIP=10.0.0.7\nASPI=0\n"));
        QCOMPARE(Settings::Compress(ini), true);
        QCOMPARE(Settings::Release(ini), 1);
        QCOMPARE(Settings::Ip(ini), QStringLiteral("10.0.0.7"));
        QCOMPARE(Settings::Aspi(ini), false);
        // Keys the store did not name keep their defaults.
        QCOMPARE(Settings::Toxic(ini), true);
        // ReadText has no default of its own: a key that is not in the file gives an empty string.
        QCOMPARE(Settings::ReadText(ini, Settings::Key::Tool), QString());
    }

    void toolConfigText_data()
    {
        QTest::addColumn<bool>("aspi");
        QTest::addColumn<QString>("lastIp");
        QTest::addColumn<bool>("limit28");
        QTest::addColumn<bool>("toxic");
        QTest::addColumn<bool>("compress");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("golden");

        QTest::newRow("defaults, profile path with backslashes")
            << true << "192.168.0.10" << true << true << false
            << "C:\\Documents and Settings\\Ann\\Application Data\\garvo.list"
            << "defaults.conf";
        QTest::newRow("every option off, quote in the address kept")
            << false << "10.0.0.1\" x" << false << false << true << "/home/ann/.config/garvo.list"
            << "options.conf";
        QTest::newRow("no profile variable: path from the root")
            << true << "" << true << true << false << "\\Application Data\\garvo.list"
            << "rootpath.conf";
    }

    void toolConfigText()
    {
        QFETCH(bool, aspi);
        QFETCH(QString, lastIp);
        QFETCH(bool, limit28);
        QFETCH(bool, toxic);
        QFETCH(bool, compress);
        QFETCH(QString, database);
        QFETCH(QString, golden);
        Settings::TToolConfig config;
        config.Aspi = aspi;
        config.LastIp = lastIp;
        config.Limit28Bit = limit28;
        config.ToxicNaming = toxic;
        config.Compression = compress;
        const QByteArray expected = Golden(golden);
        // Catches an expected file that is missing or had its line ends changed to LF, and names
        // it, before the longer comparison fails less clearly.
        QVERIFY2(expected.endsWith("\r\n"), qPrintable(golden));
        QCOMPARE(Settings::ToolConfigText(config, database), expected);
    }

    void toolConfigNamesTheProfileDatabase_data()
    {
        QTest::addColumn<QByteArray>("variable");   // "-" for unset
        QTest::addColumn<QByteArray>("line1");
        const QByteArray key = "\"disc_database_file\" = \"";
#ifdef Q_OS_WIN
        // Each single backslash of C:\Users\Ann\Application Data\garvo.list is written as two,
        // including those the program adds itself.
        QTest::newRow("the user's profile") << QByteArray("C:\\Users\\Ann")
            << key + "C:\\\\Users\\\\Ann\\\\Application Data\\\\garvo.list\"\r\n";
        // From the root of the current drive; the value begins with two backslashes.
        QTest::newRow("no profile variable") << QByteArray("-")
            << key + "\\\\Application Data\\\\garvo.list\"\r\n";
#else
        // Backslashes are legal in names here; the real path has them doubled as well.
        const QByteArray profile = QFile::encodeName(profile_.path());
        // The folder a\b is never created, as the test only builds the text and opens nothing.
        QTest::newRow("a backslash in the folder") << profile + "/a\\b"
            << key + profile + "/a\\\\b/garvo.list\"\r\n";
#endif
    }

    void toolConfigNamesTheProfileDatabase()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, line1);
        if (variable == "-")
            qunsetenv(ProfileVariable);
        else
            qputenv(ProfileVariable, variable);
        // Without a database argument the path comes from the environment, so the variable has to
        // be set or unset before this call.
        const QByteArray text = Settings::ToolConfigText(Settings::TToolConfig());
        // Keeps the first line with its CRLF. Without a line end indexOf gives -1, one byte is
        // left, and the comparison fails.
        QCOMPARE(text.left(text.indexOf("\r\n") + 2), line1);
    }

    void lineBreaksInTheAddressAreDropped()
    {
        Settings::TToolConfig config;
        // Holds two CR and two LF, as a pair in the middle and reversed at the end. If they were
        // kept, the split below would give 9 parts instead of 7 and the count of CR would be 8
        // instead of 6.
        config.LastIp = QStringLiteral("10.0.0.1\r\n\"enable_aspi\" = \"no\"\n\r");
        const QByteArray text = Settings::ToolConfigText(config, QStringLiteral("/db"));
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.size(), 7); // six lines and what follows the last line end
        QCOMPARE(lines.last(), QByteArray());
        QCOMPARE(text.count('\r'), 6);
        // The address closes up into one line with its quotes unchanged. The CR at the end belongs
        // to the line itself, as the split removes only the LF.
        QCOMPARE(lines.at(2), QByteArray("\"last_ip\" = \"10.0.0.1\"enable_aspi\" = \"no\"\"\r"));
        // The real setting keeps its default of yes, on its own line before the address.
        QCOMPARE(lines.at(1), QByteArray("\"enable_aspi\" = \"yes\"\r"));
    }

    void writeReplacesTheWholeFile()
    {
        const QString path = profile_.filePath(QStringLiteral("garvo.conf"));
        // Longer than the new text, so bytes of the old file would remain at the end if it were
        // overwritten without being cut.
        QVERIFY(WriteAll(path, QByteArray(4096, 'x')));
        Settings::TToolConfig config;
        config.LastIp = QStringLiteral("192.168.0.10");
        QVERIFY(Settings::WriteToolConfig(path, config));
        QCOMPARE(ReadAll(path), Settings::ToolConfigText(config));
        // profile_ outlives this test, so the file is removed here.
        QVERIFY(QFile::remove(path));
    }

    void writeFails_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("no such folder") << "missing/garvo.conf";
        QTest::newRow("a folder in its place") << "folder";
        QTest::newRow("a file in place of the folder") << "plain/garvo.conf";
#ifdef Q_OS_WIN
        QTest::newRow("the read-only attribute") << "read-only";
        QTest::newRow("held open by another program") << "held";
#endif
    }

    void writeFails()
    {
        QFETCH(QString, where);
        // A folder of its own, not profile_, so that the entry counts below cover only "folder"
        // and "plain".
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(WriteAll(dir.filePath(QStringLiteral("plain")), "old"));
#ifdef Q_OS_WIN
        if (where == QLatin1String("read-only") || where == QLatin1String("held")) {
            const QString path = dir.filePath(QStringLiteral("plain"));
            if (where == QLatin1String("read-only"))
                QVERIFY(TestEnv::SetReadOnly(path));
            // For the read-only row the path is empty, so that the attribute alone has to make the
            // write fail.
            TestEnv::HeldOpen held(where == QLatin1String("held") ? path : QString());
            QVERIFY(!Settings::WriteToolConfig(path, Settings::TToolConfig()));
            // Let go before reading back, so that the hold cannot get in the way of ReadAll.
            held.Release();
            QCOMPARE(ReadAll(path), QByteArray("old"));
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
            return;
        }
#endif
        const QString path = dir.filePath(where);
        QVERIFY(!Settings::WriteToolConfig(path, Settings::TToolConfig()));
        // Asks for a file and not for existence, because in the "folder" row the path does exist,
        // as a folder.
        QVERIFY(!QFileInfo(path).isFile());
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("plain"))), QByteArray("old"));
        // Still two entries: a failed write leaves no partial or temporary file behind and does
        // not create the folder "missing".
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
