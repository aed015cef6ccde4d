// The program's folder with its override, short path names and the profile folder, each
// by the rules of the platform the test runs on.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/paths.h"
#include "tests/support/testenv.h"

namespace {

#ifdef Q_OS_WIN
// Every part of a Windows short path after the drive: at most eight characters, a dot
// and at most three more, no blank.
bool IsShortForm(const QByteArray &path)
{
    static const QRegularExpression part(QStringLiteral("^[^ .]{1,8}(\\.[^ .]{1,3})?$"));
    const QList<QByteArray> parts = path.split('/');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (!parts[i].isEmpty() && !part.match(QString::fromLocal8Bit(parts[i])).hasMatch())
            return false;
    }
    return true;
}
#endif

// Sets or (for "-") unsets an environment variable while it lives.
class EnvironmentValue {
public:
    EnvironmentValue(const char *name, const QByteArray &value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value == "-")
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvironmentValue(const EnvironmentValue &) = delete;
    EnvironmentValue &operator=(const EnvironmentValue &) = delete;

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

} // namespace

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void programFolderAndOverride_data();
    void programFolderAndOverride();
    void shortPathName_data();
    void shortPathName();
    void profileFolder_data();
    void profileFolder();

private:
    QTemporaryDir dir_;
};

void TestPaths::cleanup()
{
    Paths::SetProgramFolderOverride(QString());
}

void TestPaths::programFolderAndOverride_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
#ifdef Q_OS_WIN
    QTest::newRow("with its separator") << "C:/Games/garvo/" << "C:/Games/garvo/";
    QTest::newRow("with a backslash") << "C:\\Games\\garvo\\" << "C:\\Games\\garvo\\";
    QTest::newRow("without a separator") << "C:/Games/garvo" << "C:/Games/garvo/";
#else
    QTest::newRow("with its separator") << "/opt/garvo/" << "/opt/garvo/";
    QTest::newRow("without a separator") << "/opt/garvo" << "/opt/garvo/";
#endif
}

void TestPaths::programFolderAndOverride()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    // Qt names the program's folder with forward slashes on every platform.
    const QString own = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    QCOMPARE(Paths::ProgramFolder(), own);
    Paths::SetProgramFolderOverride(folder);
    QCOMPARE(Paths::ProgramFolder(), expected);
    Paths::SetProgramFolderOverride(QString());
    QCOMPARE(Paths::ProgramFolder(), own);
#ifdef Q_OS_WIN
    QCOMPARE(Paths::Separator(), QStringLiteral("\\"));
#else
    QCOMPARE(Paths::Separator(), QStringLiteral("/"));
#endif
}

// The expected column holds what the path itself gives on Linux; on Windows a path that
// exists gives its 8.3 form, which names the same file and holds no blank.
void TestPaths::shortPathName_data()
{
    QVERIFY(dir_.isValid());
    const QByteArray root = QFile::encodeName(dir_.path());
    QVERIFY(TestEnv::WriteAll(dir_.filePath(QStringLiteral("game image.iso")), "image"));
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("long folder name")));
    QVERIFY(TestEnv::WriteAll(dir_.filePath(QStringLiteral("long folder name/SHORT.ISO")), "short"));
    // A name that is not valid UTF-8 (on Windows: one in the 8-bit code page) must
    // still be found byte for byte.
    const QByteArray odd = root + "/gr\xF6\xDF" "e.iso";
    const int fd = ::open(odd.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);

    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("expected");   // "" when nothing is there
    QTest::newRow("existing file") << root + "/game image.iso" << root + "/game image.iso";
    QTest::newRow("existing folder keeps its separator") << root + "/" << root + "/";
    QTest::newRow("file in a long folder")
        << root + "/long folder name/SHORT.ISO" << root + "/long folder name/SHORT.ISO";
    QTest::newRow("name in 8-bit") << odd << odd;
    QTest::newRow("missing") << root + "/missing.iso" << QByteArray();
    QTest::newRow("missing folder") << root + "/none/" << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("zero byte inside") << root + "/game image.iso" + QByteArray("\0.x", 3) << QByteArray();
#ifdef Q_OS_WIN
    // The short form must fit the 260 bytes the system's buffer has.
    QTest::newRow("longer than a Windows path") << "C:/" + QByteArray(300, 'x') << QByteArray();
#endif
}

void TestPaths::shortPathName()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, expected);
    const QByteArray got = Paths::ShortPathName(path);
#ifdef Q_OS_WIN
    if (expected.isEmpty()) {
        QCOMPARE(got, QByteArray());
        return;
    }
    QVERIFY2(IsShortForm(got), got.constData());
    QVERIFY2(!got.contains(' '), got.constData());
    QCOMPARE(got.endsWith('/'), path.endsWith('/'));
    QCOMPARE(TestEnv::ReadAll(QString::fromLocal8Bit(got)),
             TestEnv::ReadAll(QString::fromLocal8Bit(path)));
    // The short form of a short form is itself.
    QCOMPARE(Paths::ShortPathName(got), got);
    if (path.endsWith('/'))
        QVERIFY(QFile::exists(QString::fromLocal8Bit(got) + QStringLiteral("game image.iso")));
#else
    QCOMPARE(got, expected);
#endif
}

void TestPaths::profileFolder_data()
{
    QTest::addColumn<QByteArray>("variable");   // "-" for unset
    QTest::addColumn<QString>("expected");
#ifdef Q_OS_WIN
    // %USERPROFILE% followed by "\Application Data", whatever it holds.
    QTest::newRow("set") << QByteArray("C:\\Users\\Ann") << "C:\\Users\\Ann\\Application Data";
    QTest::newRow("unset: from the root") << QByteArray("-") << "\\Application Data";
    QTest::newRow("empty: from the root") << QByteArray("") << "\\Application Data";
#else
    QTest::newRow("unset") << QByteArray("-") << "/home/tester/.config";
    QTest::newRow("empty") << QByteArray("") << "/home/tester/.config";
    QTest::newRow("absolute") << QByteArray("/srv/conf") << "/srv/conf";
    QTest::newRow("trailing separator dropped") << QByteArray("/srv/conf//") << "/srv/conf";
    QTest::newRow("relative is ignored") << QByteArray("conf") << "/home/tester/.config";
#endif
}

void TestPaths::profileFolder()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, expected);
#ifdef Q_OS_WIN
    const EnvironmentValue profile("USERPROFILE", variable);
    // The Linux variable means nothing here.
    const EnvironmentValue xdg("XDG_CONFIG_HOME", "C:\\elsewhere");
#else
    const EnvironmentValue home("HOME", "/home/tester");
    const EnvironmentValue xdg("XDG_CONFIG_HOME", variable);
#endif
    QCOMPARE(Paths::ProfileFolder(), expected);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "test_paths.moc"
