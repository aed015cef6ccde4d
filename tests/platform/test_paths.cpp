// The program's folder with its override, short path names and the profile folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include "paths.h"

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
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

void TestPaths::programFolderAndOverride()
{
    QCOMPARE(Paths::ProgramFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    Paths::SetProgramFolderOverride(QStringLiteral("/opt/garvo/"));
    QCOMPARE(Paths::ProgramFolder(), QStringLiteral("/opt/garvo/"));
    Paths::SetProgramFolderOverride(QStringLiteral("/opt/garvo"));
    QCOMPARE(Paths::ProgramFolder(), QStringLiteral("/opt/garvo/"));
    Paths::SetProgramFolderOverride(QString());
    QCOMPARE(Paths::ProgramFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    QCOMPARE(Paths::Separator(), QStringLiteral("/"));
}

void TestPaths::shortPathName_data()
{
    QVERIFY(dir_.isValid());
    const QByteArray root = QFile::encodeName(dir_.path());
    QFile image(dir_.filePath(QStringLiteral("game image.iso")));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.close();
    // A name that is not valid UTF-8 must come back byte for byte.
    const QByteArray odd = root + "/gr\xF6\xDF" "e.iso";
    const int fd = ::open(odd.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);

    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("existing file") << root + "/game image.iso" << root + "/game image.iso";
    QTest::newRow("existing folder keeps its separator") << root + "/" << root + "/";
    QTest::newRow("name in 8-bit") << odd << odd;
    QTest::newRow("missing") << root + "/missing.iso" << QByteArray();
    QTest::newRow("missing folder") << root + "/none/" << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("zero byte inside") << root + "/game image.iso" + QByteArray("\0.x", 3) << QByteArray();
}

void TestPaths::shortPathName()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, expected);
    QCOMPARE(Paths::ShortPathName(path), expected);
}

void TestPaths::profileFolder_data()
{
    QTest::addColumn<QByteArray>("xdg");   // "-" for unset
    QTest::addColumn<QString>("expected");
    QTest::newRow("unset") << QByteArray("-") << "/home/tester/.config";
    QTest::newRow("empty") << QByteArray("") << "/home/tester/.config";
    QTest::newRow("absolute") << QByteArray("/srv/conf") << "/srv/conf";
    QTest::newRow("trailing separator dropped") << QByteArray("/srv/conf//") << "/srv/conf";
    QTest::newRow("relative is ignored") << QByteArray("conf") << "/home/tester/.config";
}

void TestPaths::profileFolder()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QString, expected);
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("HOME", "/home/tester");
    if (xdg == "-")
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdg);
    const QString folder = Paths::ProfileFolder();
    qputenv("HOME", oldHome);
    if (hadXdg)
        qputenv("XDG_CONFIG_HOME", oldXdg);
    else
        qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(folder, expected);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "test_paths.moc"
