// Replacing a file piece by piece: the old file stays whole until the commit, whatever
// fails on the way, and the reason comes back in the system's words.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "plainfile.h"
#include "testenv.h"
#include "writefailure.h"

class TestPlainFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString Path(const QString &name) const { return QDir(dir_->path()).filePath(name); }
    QStringList Files() const
    {
        return QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // The pieces land together at the commit, and not one moment before.
    void piecesLandAtTheCommit()
    {
        const QString path = Path(QStringLiteral("log.txt"));
        QVERIFY(TestEnv::WriteAll(path, "old"));
        PlainFile::Replacement file(path);
        QVERIFY(file.Write("first "));
        QVERIFY(file.Write(QByteArray(100000, 'x')));
        QVERIFY(file.Write(""));
        QCOMPARE(TestEnv::ReadAll(path), QByteArray("old"));
        QVERIFY(file.Commit());
        QVERIFY(!file.Failed());
        QCOMPARE(TestEnv::ReadAll(path), "first " + QByteArray(100000, 'x'));
        QCOMPARE(Files(), QStringList{QStringLiteral("log.txt")});
        // Once committed, nothing more goes in.
        QVERIFY(!file.Write("late"));
        QVERIFY(!file.Commit());
    }

    void abandonedReplacementKeepsTheOldFile()
    {
        const QString path = Path(QStringLiteral("log.txt"));
        QVERIFY(TestEnv::WriteAll(path, "old"));
        {
            PlainFile::Replacement file(path);
            QVERIFY(file.Write("never committed"));
        }
        QCOMPARE(TestEnv::ReadAll(path), QByteArray("old"));
        QCOMPARE(Files(), QStringList{QStringLiteral("log.txt")});
    }

    // A second save of the same file while the first writes is refused, and the first
    // one still lands whole.
    void secondSaveAtTheSameTimeIsRefused()
    {
        const QString path = Path(QStringLiteral("log.txt"));
        PlainFile::Replacement first(path);
        QVERIFY(first.Write("first"));
        QString why;
        QVERIFY(!PlainFile::Replace(path, "second", &why));
        QCOMPARE(why, QStringLiteral("Device or resource busy"));
        QVERIFY(first.Commit());
        QCOMPARE(TestEnv::ReadAll(path), QByteArray("first"));
    }

    void causesAreTold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("a folder in the file's place") << "folder" << "Is a directory";
        QTest::newRow("a parent that is a file") << "parent" << "Not a directory";
        QTest::newRow("no such folder") << "missing" << "No such file or directory";
    }

    void causesAreTold()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        QString path = Path(QStringLiteral("log.txt"));
        if (kind == "folder")
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("log.txt")));
        if (kind == "parent") {
            QVERIFY(TestEnv::WriteAll(Path(QStringLiteral("file")), "x"));
            path = Path(QStringLiteral("file/log.txt"));
        }
        if (kind == "missing")
            path = Path(QStringLiteral("gone/log.txt"));
        PlainFile::Replacement file(path);
        QVERIFY(!file.Write("text"));
        QVERIFY(!file.Commit());
        QCOMPARE(file.Error(), cause);
        QString why;
        QVERIFY(!PlainFile::Replace(path, "text", &why));
        QCOMPARE(why, cause);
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

QTEST_GUILESS_MAIN(TestPlainFile)
#include "test_plainfile.moc"
