// The tool's configuration file in a folder that takes no files and on a full disk:
// the old file stays. A read-only mount and a file-size limit of the test's own, so that
// this holds for root too.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/testenv.h"
#include "settings/u_settings.h"
#include "tests/support/writefailure.h"

using TestEnv::ReadAll;
using TestEnv::WriteAll;

class TestSettingsPosix : public QObject {
    Q_OBJECT

private slots:
    void writeFailsInAReadOnlyFolder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("garvo.conf"));
        QVERIFY(WriteAll(path, "old"));
        const TestEnv::ReadOnlyRun run = TestEnv::InReadOnlyFolder(dir.path(), [&] {
            return Settings::WriteToolConfig(path, Settings::TToolConfig());
        });
        if (run == TestEnv::ReadOnlyRun::NoReadOnlyFolder)
            QSKIP("no read-only folder can be made here (the full-disk case still runs)");
        QCOMPARE(run, TestEnv::ReadOnlyRun::WriteRefused);
        QCOMPARE(ReadAll(path), QByteArray("old"));
    }

    void writeFailsOnAFullDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("garvo.conf"));
        QVERIFY(WriteAll(path, "old"));
        bool written = true;
        {
            const TestEnv::FullDisk full(16);
            written = Settings::WriteToolConfig(path, Settings::TToolConfig());
        }
        QVERIFY(!written);
        QCOMPARE(ReadAll(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("garvo.conf")});
    }
};

QTEST_MAIN(TestSettingsPosix)
#include "test_settings_posix.moc"
