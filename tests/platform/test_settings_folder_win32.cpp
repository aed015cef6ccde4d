// Where the writable files live on Windows: beside garvo_gui.exe when that folder takes
// files, else in %APPDATA%\garvo_gui\. Windows gives its owner no folder that cannot be
// written, so the read-only folders come from outside: wine-readonly-area mounts them
// read-only and names them in GARVO_READONLY_AREA.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/paths.h"
#include "tests/support/testenv.h"

namespace {

// Steers the choice of the settings folder through two inputs, the program folder override and
// APPDATA, and checks both the paths that come back and what appears on disk. initTestCase() needs
// the prepared read-only area and ends the run without it. init() then names a roaming folder that
// does not exist yet, and cleanup() drops the override, so no test sees the folders of the one
// before. Listings made here show whether a decision left a file behind.
QStringList Entries(const QString &folder)
{
    // Hidden and system entries count too, so a leftover with either attribute is not missed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestSettingsFolderWin32 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void besideTheProgram();
    void writableFolderIsPortable();
    void installersMarkUsesAppData();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void userFolderMadeOnFirstSave();
    void userFolderThatCannotBeMade();
    void userFolder_data();
    void userFolder();

private:
    // The closing slash matters: results are compared as plain strings, and Paths ends its folders
    // with one.
    QString Area(const QString &name) const { return area_ + QLatin1Char('/') + name + QLatin1Char('/'); }
    QString UserFolder() const { return appData_ + QStringLiteral("/garvo_gui/"); }

    QTemporaryDir dir_;
    QString area_;
    QString appData_;   // APPDATA during each test, with forward slashes
};

void TestSettingsFolderWin32::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Forward slashes, as in the paths that Paths returns; otherwise equal folders would compare
    // as different.
    area_ = QDir::fromNativeSeparators(qEnvironmentVariable("GARVO_READONLY_AREA"));
    QVERIFY2(!area_.isEmpty() && QFileInfo(area_).isDir(),
             "GARVO_READONLY_AREA names no folder: run this test through wine-readonly-area");
}

void TestSettingsFolderWin32::init()
{
    static int round = 0;
    // Only a name is made, not the folder, so a test can tell who creates it. Qt calls init() for
    // each data row as well, giving Roaming1, Roaming2 and so on.
    appData_ = dir_.filePath(QStringLiteral("Roaming%1").arg(++round));
    qputenv("APPDATA", QDir::toNativeSeparators(appData_).toLocal8Bit());
}

void TestSettingsFolderWin32::cleanup()
{
    Paths::SetProgramFolderOverride(QString());
}

// garvo_gui.exe's own folder, as Qt names it: the folder of this test program, which the
// build may write.
void TestSettingsFolderWin32::besideTheProgram()
{
    const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Listed before the first call into Paths, or a file left by the decision would be in both
    // lists.
    const QStringList before = Entries(program);
    QCOMPARE(Paths::ProgramFolder(), program);
    QCOMPARE(Paths::SettingsFolder(), program);
    QCOMPARE(Paths::SettingsFile(), program + QStringLiteral("garvo_gui.ini"));
    QCOMPARE(Paths::LanguageFolder(), program);
    // Deciding leaves nothing behind.
    QCOMPARE(Entries(program), before);
}

void TestSettingsFolderWin32::writableFolderIsPortable()
{
    const QString program = Area(QStringLiteral("portable"));
    Paths::SetProgramFolderOverride(program);
    QCOMPARE(Paths::SettingsFolder(), program);
    QVERIFY(!Paths::IsInstalled());
    QVERIFY(Paths::MakeSettingsFolder());
    QVERIFY(!QFileInfo::exists(UserFolder()));
    // Holds only if the area hands this folder over empty.
    QCOMPARE(Entries(program), QStringList());
}

// What the installer leaves: a folder that an elevated program (and any under Wine) may
// write, with the mark beside garvo_gui.exe. Its settings are the user's in %APPDATA%,
// even where an older version left a garvo_gui.ini beside the program.
void TestSettingsFolderWin32::installersMarkUsesAppData()
{
    const QString program = dir_.filePath(QStringLiteral("Program Files/garvo_gui/"));
    QVERIFY(QDir().mkpath(program));
    QVERIFY(TestEnv::WriteAll(program + QStringLiteral("garvo_gui.ini"), "[COMMON]\r\n"));
    QVERIFY(TestEnv::WriteAll(program + Paths::InstalledMarkName(), "installed\r\n"));
    Paths::SetProgramFolderOverride(program);
    QVERIFY(Paths::IsInstalled());
    QCOMPARE(Paths::SettingsFolder(), UserFolder());
    QCOMPARE(Paths::SettingsFile(), UserFolder() + QStringLiteral("garvo_gui.ini"));
    QCOMPARE(Paths::LanguageFolder(), program);

    QVERIFY(QFile::remove(program + Paths::InstalledMarkName()));
    Paths::SetProgramFolderOverride(program);
    QVERIFY(!Paths::IsInstalled());
    QCOMPARE(Paths::SettingsFolder(), program);
}

void TestSettingsFolderWin32::readOnlyFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("portable");
    QTest::newRow("no settings file") << "ro-none" << false;
    QTest::newRow("read-only settings file") << "ro-file" << false;
    // The folder is as read-only as in the other rows; the writable settings file alone makes it
    // portable.
    QTest::newRow("writable settings file") << "ro-writable" << true;
}

void TestSettingsFolderWin32::readOnlyFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, portable);
    const QString program = Area(folder);
    // Proves the precondition: on a writable mount the rows below would test the wrong case.
    QVERIFY2(!QFile(program + QStringLiteral("probe")).open(QIODevice::WriteOnly),
             "the folder is not read-only");
    Paths::SetProgramFolderOverride(program);
    QCOMPARE(Paths::SettingsFolder(), portable ? program : UserFolder());
    QCOMPARE(Paths::SettingsFile(), Paths::SettingsFolder() + QStringLiteral("garvo_gui.ini"));
    // Only the settings move to the user's folder; the language files stay beside the program.
    QCOMPARE(Paths::LanguageFolder(), program);
}

void TestSettingsFolderWin32::userFolderMadeOnFirstSave()
{
    Paths::SetProgramFolderOverride(Area(QStringLiteral("ro-made")));
    QCOMPARE(Paths::SettingsFolder(), UserFolder());
    // Asking for the folder must not create it; only MakeSettingsFolder() does.
    QVERIFY(!QFileInfo::exists(UserFolder()));
    QVERIFY(Paths::MakeSettingsFolder());
    QVERIFY(QFileInfo(UserFolder()).isDir());
    // A second call finds the folder in place and must still succeed.
    QVERIFY(Paths::MakeSettingsFolder());
    QVERIFY(TestEnv::WriteAll(Paths::SettingsFile(), "[COMMON]\r\n"));
    QVERIFY(QFile::exists(appData_ + QStringLiteral("/garvo_gui/garvo_gui.ini")));
}

void TestSettingsFolderWin32::userFolderThatCannotBeMade()
{
    // A file where %APPDATA% should be: no folder can be made in it.
    QVERIFY(TestEnv::WriteAll(appData_, "not a folder"));
    Paths::SetProgramFolderOverride(Area(QStringLiteral("ro-made")));
    // The choice stays the same although the folder cannot exist; the failure shows only when it
    // is to be made.
    QCOMPARE(Paths::SettingsFolder(), UserFolder());
    QVERIFY(!Paths::MakeSettingsFolder());
}

void TestSettingsFolderWin32::userFolder_data()
{
    QTest::addColumn<QByteArray>("appData");   // "-" for unset
    QTest::addColumn<QString>("expected");     // "" for the known folder
    QTest::newRow("backslashes") << QByteArray("C:\\Users\\Ann\\AppData\\Roaming")
                                 << "C:/Users/Ann/AppData/Roaming/garvo_gui/";
    // The backslash at the end must not become a double slash before garvo_gui.
    QTest::newRow("trailing backslash") << QByteArray("D:\\Profiles\\") << "D:/Profiles/garvo_gui/";
    QTest::newRow("unset: the known folder") << QByteArray("-") << "";
}

void TestSettingsFolderWin32::userFolder()
{
    QFETCH(QByteArray, appData);
    QFETCH(QString, expected);
    // The changed variable does not reach the next row, as init() sets it again.
    if (appData == "-")
        qunsetenv("APPDATA");
    else
        qputenv("APPDATA", appData);
    const QString folder = Paths::UserSettingsFolder();
    // The known folder differs between machines, so only its form is checked; the length test
    // rules out a folder directly under a drive root.
    if (!expected.isEmpty()) {
        QCOMPARE(folder, expected);
        return;
    }
    // The roaming folder of the user Wine runs for, wherever the prefix has it.
    QVERIFY2(QDir::isAbsolutePath(folder) && folder.endsWith(QLatin1String("/garvo_gui/"))
                 && folder.size() > QStringLiteral("C:/garvo_gui/").size(),
             qPrintable(folder));
    // Cutting off "garvo_gui/" leaves the roaming folder itself, which must exist; the program's
    // own folder in it need not.
    QVERIFY2(QFileInfo(folder.chopped(QStringLiteral("garvo_gui/").size())).isDir(), qPrintable(folder));
}

QTEST_GUILESS_MAIN(TestSettingsFolderWin32)
#include "test_settings_folder_win32.moc"
