// Replacing a file piece by piece: the old file stays whole until the commit, whatever
// fails on the way, and the reason comes back in the system's words. The faults that
// need mounts of a process's own are in test_plainfile_posix.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/plainfile.h"
#include "tests/support/testenv.h"
#ifdef Q_OS_WIN
#include "tests/support/writefailure_win32.h"
#endif

namespace {

// The system's words for a cause, as the platform gives them.
#ifdef Q_OS_WIN
const QString Busy = qt_error_string(ERROR_SHARING_VIOLATION);
const QString FolderInPlace = qt_error_string(ERROR_DIRECTORY);
const QString ParentIsFile = qt_error_string(ERROR_PATH_NOT_FOUND);
const QString NoSuchFolder = qt_error_string(ERROR_PATH_NOT_FOUND);
#else
const QString Busy = QStringLiteral("Device or resource busy");
const QString FolderInPlace = QStringLiteral("Is a directory");
const QString ParentIsFile = QStringLiteral("Not a directory");
const QString NoSuchFolder = QStringLiteral("No such file or directory");
#endif

} // namespace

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
        QCOMPARE(why, Busy);
        QVERIFY(first.Commit());
        QCOMPARE(TestEnv::ReadAll(path), QByteArray("first"));
    }

    void causesAreTold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("a folder in the file's place") << "folder" << FolderInPlace;
        QTest::newRow("a parent that is a file") << "parent" << ParentIsFile;
        QTest::newRow("no such folder") << "missing" << NoSuchFolder;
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

#ifdef Q_OS_WIN
    void windowsRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("the read-only attribute") << "read-only";
        QTest::newRow("held open by another program") << "held";
        QTest::newRow("held open for reading only") << "held-read";
    }

    // What Windows refuses fails where it fails: the old file stays with its attribute,
    // the temporary file goes, and the reason is told.
    void windowsRefusals()
    {
        QFETCH(QString, kind);
        const QString path = Path(QStringLiteral("log.txt"));
        QVERIFY(TestEnv::WriteAll(path, "old"));
        if (kind == "read-only")
            QVERIFY(TestEnv::SetReadOnly(path));
        TestEnv::HeldOpen held(kind == "read-only" ? QString() : path,
                               kind == "held-read" ? FILE_SHARE_READ : 0);
        QCOMPARE(held.Held(), kind != "read-only");
        {
            PlainFile::Replacement file(path);
            file.Write(QByteArray(5000, 'n'));
            QVERIFY(!file.Commit());
            QVERIFY(file.Failed());
            QVERIFY(!file.Error().isEmpty());
        }
        QString why;
        QVERIFY(!PlainFile::Replace(path, "new", &why));
        QVERIFY(!why.isEmpty());
        held.Release();
        QCOMPARE(TestEnv::ReadAll(path), QByteArray("old"));
        QCOMPARE(Files(), QStringList{QStringLiteral("log.txt")});
        QCOMPARE(TestEnv::IsReadOnly(path), kind == "read-only");
        // Once the other program lets go, the save works.
        if (kind != "read-only") {
            QVERIFY(PlainFile::Replace(path, "new"));
            QCOMPARE(TestEnv::ReadAll(path), QByteArray("new"));
        }
    }

    // Windows finds its devices in every folder: a save there must not pass for done,
    // and a read must not take the device's endless or blocking bytes for a file.
    void deviceNamesAreNoFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the null device") << "NUL";
        QTest::newRow("the console, with an extension") << "CON.ini";
        QTest::newRow("a serial port") << "COM1";
    }

    void deviceNamesAreNoFiles()
    {
        QFETCH(QString, name);
        const QString path = Path(name);
        QByteArray bytes("unread");
        QVERIFY(PlainFile::Read(path, bytes) != PlainFile::ReadResult::Read);
        QString why;
        QVERIFY(!PlainFile::Replace(path, "text", &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(Files(), QStringList());
    }
#endif

    void folderTakesFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("takes");
        QTest::newRow("a folder") << "folder" << true;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("nothing") << "missing" << false;
        QTest::newRow("no name") << "empty" << false;
    }

    // The probe says whether a save could land, and leaves nothing behind.
    void folderTakesFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, takes);
        QString folder = kind == "empty" ? QString() : Path(QStringLiteral("target"));
        if (kind == "folder")
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("target")));
        if (kind == "file")
            QVERIFY(TestEnv::WriteAll(folder, "x"));
        QString why;
        QCOMPARE(PlainFile::FolderTakesFiles(folder, &why), takes);
        QCOMPARE(why.isEmpty(), takes);
        if (kind == "folder")
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                            | QDir::NoDotAndDotDot),
                     QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPlainFile)
#include "test_plainfile.moc"
