// Where the writable files and the language files live: a portable folder, an installed
// layout, and a program folder the program may not write. The read-only cases use a
// read-only mount in a mount namespace of this process, so they hold for root too.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

#include "platform/paths.h"
#include "tests/support/testenv.h"

namespace {

QString namespaceError;

// Before Qt starts any thread: a mount namespace of our own, so nothing mounted here is
// seen outside. Root may make one directly; anyone else through a user namespace.
void EnterMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        namespaceError = QStringLiteral("no mount namespace: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        namespaceError = QStringLiteral("mounts not private: ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool Mount(const QString &what, const QString &where, const char *type, unsigned long flags)
{
    return ::mount(what.isEmpty() ? nullptr : QFile::encodeName(what).constData(),
                   QFile::encodeName(where).constData(), type, flags, nullptr) == 0;
}

// Makes an existing folder read-only in place.
bool MakeReadOnly(const QString &folder)
{
    return Mount(folder, folder, nullptr, MS_BIND)
        && Mount(QString(), folder, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY);
}

bool Touch(const QString &path)
{
    return TestEnv::WriteAll(path, "[COMMON]\r\nLANG=ENGLISH\r\n");
}

} // namespace

class TestSettingsFolder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void writableFolderIsPortable();
    void installedLayoutUsesUserFolders();
    void installersMarkUsesUserFolders();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void userFolderMadeOnFirstSave();
    void userFolderThatCannotBeMade();

private:
    QString UserFolder() const { return config_ + QStringLiteral("/garvo_gui/"); }

    QTemporaryDir dir_;
    QString root_;    // a tmpfs of this test, mounted over a folder of dir_
    QString config_;  // XDG_CONFIG_HOME during each test
};

void TestSettingsFolder::initTestCase()
{
    QVERIFY2(namespaceError.isEmpty(), qPrintable(namespaceError));
    QVERIFY(dir_.isValid());
    root_ = dir_.filePath(QStringLiteral("mnt"));
    QVERIFY(QDir().mkpath(root_));
    QVERIFY2(Mount(QStringLiteral("garvo-test"), root_, "tmpfs", 0), std::strerror(errno));
}

void TestSettingsFolder::cleanupTestCase()
{
    ::umount2(QFile::encodeName(root_).constData(), MNT_DETACH);
}

void TestSettingsFolder::init()
{
    static int round = 0;
    config_ = dir_.filePath(QStringLiteral("config%1").arg(++round));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_));
}

void TestSettingsFolder::cleanup()
{
    Paths::SetProgramFolderOverride(QString());
}

void TestSettingsFolder::writableFolderIsPortable()
{
    const QString program = root_ + QStringLiteral("/portable/");
    QVERIFY(QDir().mkpath(program));
    Paths::SetProgramFolderOverride(program);
    QCOMPARE(Paths::SettingsFolder(), program);
    QCOMPARE(Paths::LanguageFolder(), program);
    QVERIFY(!Paths::IsInstalled());
    // Deciding leaves nothing behind in the user's folder.
    QVERIFY(Paths::MakeSettingsFolder());
    QVERIFY(!QFileInfo::exists(UserFolder()));
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestSettingsFolder::installedLayoutUsesUserFolders()
{
    // <prefix>/lib/garvo_gui holding the program, <prefix>/share/garvo_gui/lang the texts;
    // the program folder is writable here, as it is for root on a real system.
    const QString prefix = root_ + QStringLiteral("/usr");
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/lib/garvo_gui")));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/share/garvo_gui/lang")));
    Paths::SetProgramFolderOverride(prefix + QStringLiteral("/lib/garvo_gui/"));
    QVERIFY(Paths::IsInstalled());
    QCOMPARE(Paths::SettingsFolder(), UserFolder());
    QCOMPARE(Paths::LanguageFolder(), prefix + QStringLiteral("/share/garvo_gui/lang/"));

    // The same folders without the shared texts are a portable bundle named garvo_gui.
    QVERIFY(QDir(prefix + QStringLiteral("/share/garvo_gui/lang")).removeRecursively());
    Paths::SetProgramFolderOverride(prefix + QStringLiteral("/lib/garvo_gui/"));
    QVERIFY(!Paths::IsInstalled());
    QCOMPARE(Paths::SettingsFolder(), prefix + QStringLiteral("/lib/garvo_gui/"));
}

// A folder the program may write, with the mark an installer leaves: installed all the
// same, even where an older version left a settings file beside the program.
void TestSettingsFolder::installersMarkUsesUserFolders()
{
    const QString program = root_ + QStringLiteral("/marked/");
    QVERIFY(QDir().mkpath(program));
    QVERIFY(Touch(program + QStringLiteral("garvo_gui.ini")));
    QVERIFY(TestEnv::WriteAll(program + Paths::InstalledMarkName(), "installed\r\n"));
    Paths::SetProgramFolderOverride(program);
    QVERIFY(Paths::IsInstalled());
    QCOMPARE(Paths::SettingsFolder(), UserFolder());
    QCOMPARE(Paths::LanguageFolder(), program);

    QVERIFY(QFile::remove(program + Paths::InstalledMarkName()));
    Paths::SetProgramFolderOverride(program);
    QVERIFY(!Paths::IsInstalled());
    QCOMPARE(Paths::SettingsFolder(), program);
}

void TestSettingsFolder::readOnlyFolder_data()
{
    QTest::addColumn<QString>("ini");  // "none", "read-only" or "writable"
    QTest::addColumn<bool>("portable");
    QTest::newRow("no settings file") << "none" << false;
    QTest::newRow("read-only settings file") << "read-only" << false;
    QTest::newRow("writable settings file") << "writable" << true;
}

void TestSettingsFolder::readOnlyFolder()
{
    QFETCH(QString, ini);
    QFETCH(bool, portable);
    const QString program = root_ + QStringLiteral("/ro-") + QTest::currentDataTag() + QLatin1Char('/');
    const QString file = program + QStringLiteral("garvo_gui.ini");
    QVERIFY(QDir().mkpath(program));
    if (ini != QLatin1String("none"))
        QVERIFY(Touch(file));
    QVERIFY2(MakeReadOnly(program), std::strerror(errno));
    if (ini == QLatin1String("writable")) {
        // A file of a writable mount laid over the one in the read-only folder.
        const QString outside = root_ + QStringLiteral("/outside.ini");
        QVERIFY(Touch(outside));
        QVERIFY2(Mount(outside, file, nullptr, MS_BIND), std::strerror(errno));
    }
    QVERIFY2(!QFile(program + QStringLiteral("probe")).open(QIODevice::WriteOnly),
             "the folder is not read-only");

    Paths::SetProgramFolderOverride(program);
    QCOMPARE(Paths::SettingsFolder(), portable ? program : UserFolder());
    QCOMPARE(Paths::LanguageFolder(), program);
}

void TestSettingsFolder::userFolderMadeOnFirstSave()
{
    const QString program = root_ + QStringLiteral("/ro-made/");
    QVERIFY(QDir().mkpath(program));
    QVERIFY(MakeReadOnly(program));
    Paths::SetProgramFolderOverride(program);
    QCOMPARE(Paths::SettingsFolder(), UserFolder());
    QVERIFY(!QFileInfo::exists(UserFolder()));
    QVERIFY(Paths::MakeSettingsFolder());
    QVERIFY(QFileInfo(UserFolder()).isDir());
    QVERIFY(Paths::MakeSettingsFolder());
}

void TestSettingsFolder::userFolderThatCannotBeMade()
{
    const QString program = root_ + QStringLiteral("/ro-blocked/");
    QVERIFY(QDir().mkpath(program));
    QVERIFY(MakeReadOnly(program));
    // A file where the configuration folder would be: no one can make a folder in it.
    QVERIFY(TestEnv::WriteAll(config_, "not a folder"));
    Paths::SetProgramFolderOverride(program);
    QCOMPARE(Paths::SettingsFolder(), UserFolder());
    QVERIFY(!Paths::MakeSettingsFolder());
}

int main(int argc, char *argv[])
{
    EnterMountNamespace();
    QCoreApplication app(argc, argv);
    TestSettingsFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings_folder.moc"
