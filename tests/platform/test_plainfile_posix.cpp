// Replacing a file on a disk that fills up on the way: the old file stays and no
// temporary file is left. The full disk is a small file system of the test's own,
// mounted in a mount namespace, so it holds for root too.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/inifile.h"
#include "platform/plainfile.h"
#include "tests/support/testenv.h"
#include "tests/support/writefailure.h"

namespace {

// Every fsync of this process passes here first: what it was asked of, and what the file
// being saved held at that moment.
struct TSync {
    bool folder = false;
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray saved;   // the content of the watched file then
};
QList<TSync> syncs;
QString watched;

} // namespace

extern "C" int fsync(int fd)
{
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat info;
    if (!watched.isEmpty() && ::fstat(fd, &info) == 0)
        syncs.append({S_ISDIR(info.st_mode), info.st_dev, info.st_ino, TestEnv::ReadAll(watched)});
    return real(fd);
}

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

    // A save is on the disk only once the folder that holds its new name is: after the
    // rename, the folder is synced too, whichever way the file was saved.
    void folderIsSyncedAfterTheRename_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::newRow("a plain replacement") << false;
        QTest::newRow("a settings file's key") << true;
    }
    void folderIsSyncedAfterTheRename()
    {
        QFETCH(bool, settings);
        const QString path = Path(QStringLiteral("garvo_gui.ini"));
        QVERIFY(TestEnv::WriteAll(path, "[COMMON]\nIP=old\n"));
        syncs.clear();
        watched = path;
        const bool saved = settings
            ? TIniFile(path).WriteString(QStringLiteral("COMMON"), QStringLiteral("IP"),
                                         QStringLiteral("new"))
            : PlainFile::Replace(path, "[COMMON]\nIP=new\n");
        watched.clear();
        QVERIFY(saved);
        struct stat folder;
        QCOMPARE(::stat(QFile::encodeName(dir_->path()).constData(), &folder), 0);
        const auto synced = std::find_if(syncs.cbegin(), syncs.cend(), [&](const TSync &sync) {
            return sync.folder && sync.device == folder.st_dev && sync.inode == folder.st_ino;
        });
        QVERIFY2(synced != syncs.cend(), "the folder was not synced");
        // Synced once the new name was in place, not before.
        QVERIFY(synced->saved.contains("IP=new"));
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
