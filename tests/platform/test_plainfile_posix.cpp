// Replacing a file on a disk that fills up on the way: the old file stays and no
// temporary file is left. The full disk is a small file system of the test's own,
// mounted in a mount namespace, so it holds for root too.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "platform/plainfile.h"
#include "tests/support/testenv.h"
#include "tests/support/writefailure.h"

class TestPlainFilePosix : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString Path(const QString &name) const { return QDir(dir_->path()).filePath(name); }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::newRow("no room") << qint64(0);
        QTest::newRow("room for some pieces") << qint64(3 * 4096);
    }

    // Pieces that no longer fit fail where they fail; the old file stays, and no
    // temporary file is left.
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(qint64, room);
        const QString path = Path(QStringLiteral("log.txt"));
        const auto problem = TestEnv::InFullFolder(
            dir_->path(), room, [&] { return TestEnv::WriteAll(path, "old"); },
            [&]() -> QByteArray {
                PlainFile::Replacement file(path);
                int written = 0;
                while (written < 40 && file.Write(QByteArray(4096, 'p')))
                    ++written;
                if (written == 40)
                    return "every piece fitted";
                if (file.Error() != QStringLiteral("No space left on device"))
                    return "told: " + file.Error().toUtf8();
                if (file.Commit())
                    return "the commit worked";
                if (TestEnv::ReadAll(path) != "old")
                    return "the old file changed";
                if (QFile::exists(PlainFile::TemporaryName(path)))
                    return "the temporary file was left";
                return {};
            });
        if (!problem && ::geteuid() != 0)
            QSKIP("no file system of its own can be mounted here");
        QVERIFY2(problem, "no full file system could be made");
        QVERIFY2(problem->isEmpty(), problem->constData());
    }
};

QTEST_GUILESS_MAIN(TestPlainFilePosix)
#include "test_plainfile_posix.moc"
