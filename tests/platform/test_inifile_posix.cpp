// The INI writer against faults only POSIX can make: a pipe or an endless device in
// the file's place, a linked file, a writer killed mid-save, a read-only folder and a
// full disk (a mount namespace and a file-size limit, so they hold for root too).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/inifile.h"
#include "platform/plainfile.h"
#include "tests/support/testenv.h"
#include "tests/support/writefailure.h"

namespace {

using TestEnv::ReadAll;
using TestEnv::WriteAll;

// Runs work on a thread of its own and tells whether it ended in time; a read that
// blocks fails the test instead of hanging it. unblock() is called on a late one.
template <typename Work>
bool EndsInTime(Work work, const std::function<void()> &unblock)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([work, done] {
        work();
        done->set_value();
    }).detach();
    if (ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    unblock();
    ended.wait_for(std::chrono::seconds(10));
    return false;
}

// The eight settings as a save stores them, in its order.
QList<QPair<QString, QString>> EightKeys(const QString &tag)
{
    return {{"IP", "10.0.0." + tag},      {"ISOPATH", "/iso/" + tag}, {"LANG", "LANG" + tag},
            {"RELEASE", tag.right(1)},    {"28bit", tag.right(1)},    {"ASPI", tag.right(1)},
            {"TOXIC", tag.right(1)},      {"COMPRESS", tag.right(1)}};
}

} // namespace

class TestIniFilePosix : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readOnlyFolderLeavesOldFile();
    void fullDiskLeavesOldFile();
    void hostileFiles_data();
    void hostileFiles();
    void linkedFileIsReplacedThroughTheLink();
    void killedSaveLeavesOldOrNewFile();

private:
    QString Path(const QString &name) const { return QDir(dir_->path()).filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestIniFilePosix::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestIniFilePosix::readOnlyFolderLeavesOldFile()
{
    QVERIFY(QDir(dir_->path()).mkdir("ro"));
    const QByteArray before("[COMMON]\nIP=192.168.0.10\n");
    QVERIFY(WriteAll(Path("ro/t.ini"), before));
    const TestEnv::ReadOnlyRun run = TestEnv::InReadOnlyFolder(Path("ro"), [&] {
        return TIniFile(Path("ro/t.ini")).WriteString("COMMON", "IP", "10.0.0.1");
    });
    if (run == TestEnv::ReadOnlyRun::NoReadOnlyFolder)
        QSKIP("no read-only folder can be made here (the full-disk case still runs)");
    QCOMPARE(run, TestEnv::ReadOnlyRun::WriteRefused);
    QCOMPARE(ReadAll(Path("ro/t.ini")), before);
    QCOMPARE(QDir(Path("ro")).entryList(QDir::Files | QDir::Hidden), QStringList{"t.ini"});
}

void TestIniFilePosix::fullDiskLeavesOldFile()
{
    const QByteArray before("[COMMON]\nIP=192.168.0.10\n");
    QVERIFY(WriteAll(Path("t.ini"), before));
    bool written = true;
    {
        const TestEnv::FullDisk full(before.size());
        written = TIniFile(Path("t.ini")).WriteString("COMMON", "ISOPATH", QString(200, 'p'));
    }
    QVERIFY(!written);
    QCOMPARE(ReadAll(Path("t.ini")), before);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"t.ini"});
}

void TestIniFilePosix::hostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe") << "fifo";
    QTest::newRow("a link to an endless device") << "zero";
}

// A folder and a file too large are in test_inifile, on every platform.
void TestIniFilePosix::hostileFiles()
{
    QFETCH(QString, kind);
    const QString path = Path("garvo_gui.ini");
    const QByteArray name = QFile::encodeName(path);
    if (kind == "fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else
        QVERIFY(QFile::link("/dev/zero", path));

    // Reading gives the defaults, at once.
    QString lang;
    int release = -1;
    qsizetype lines = -1;
    const auto unblock = [&] {
        // Lets a reader stuck in opening the pipe go on.
        const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    };
    QVERIFY2(EndsInTime([&] {
                 const TIniFile ini(path);
                 lang = ini.ReadString("COMMON", "LANG", "ENGLISH");
                 release = ini.ReadInteger("COMMON", "RELEASE", 0);
                 lines = ini.ReadSectionLines("COMMON").size();
             }, unblock),
             "reading the settings file did not end");
    QCOMPARE(lang, QStringLiteral("ENGLISH"));
    QCOMPARE(release, 0);
    QCOMPARE(lines, 0);

    // A save reports the failure and leaves the thing in place.
    bool saved = true;
    QVERIFY2(EndsInTime([&] { saved = TIniFile(path).WriteString("COMMON", "LANG", "X"); }, unblock),
             "saving the settings file did not end");
    QVERIFY(!saved);
    struct stat info;
    QCOMPARE(::lstat(name.constData(), &info), 0);
    if (kind == "fifo")
        QVERIFY(S_ISFIFO(info.st_mode));
    else
        QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/zero"));
    QVERIFY(!QFileInfo::exists(PlainFile::TemporaryName(path)));
}

void TestIniFilePosix::linkedFileIsReplacedThroughTheLink()
{
    QVERIFY(QDir(dir_->path()).mkdir("real"));
    QVERIFY(WriteAll(Path("real/settings.ini"), "[COMMON]\nIP=1\n"));
    QVERIFY(QFile::link(Path("real/settings.ini"), Path("garvo_gui.ini")));
    TIniFile ini(Path("garvo_gui.ini"));
    QCOMPARE(ini.ReadString("COMMON", "IP", ""), QStringLiteral("1"));
    QVERIFY(ini.WriteString("COMMON", "IP", "2"));
    QVERIFY(QFileInfo(Path("garvo_gui.ini")).isSymLink());
    QCOMPARE(ReadAll(Path("real/settings.ini")), QByteArray("[COMMON]\nIP=2\n"));
}

void TestIniFilePosix::killedSaveLeavesOldOrNewFile()
{
    const QString path = Path("garvo_gui.ini");
    // The whole file as one save of each set gives it.
    QVERIFY(TIniFile(Path("a.ini")).WriteStrings("COMMON", EightKeys("0")));
    QVERIFY(TIniFile(Path("b.ini")).WriteStrings("COMMON", EightKeys("1")));
    const QByteArray a = ReadAll(Path("a.ini"));
    const QByteArray b = ReadAll(Path("b.ini"));
    QVERIFY(a != b);

    for (int round = 0; round < 40; ++round) {
        QVERIFY(WriteAll(path, a));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Saves the two sets in turn until it is killed.
            for (int i = 0;; ++i)
                TIniFile(path).WriteStrings("COMMON", EightKeys(i % 2 ? "0" : "1"));
        }
        ::usleep(500 + (round * 397) % 3000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const QByteArray left = ReadAll(path);
        QVERIFY2(left == a || left == b, qPrintable("round " + QString::number(round)
                                                    + " left: " + QString::fromUtf8(left)));
    }
    // The next save takes over whatever the killed one left.
    QVERIFY(TIniFile(path).WriteStrings("COMMON", EightKeys("0")));
    QCOMPARE(ReadAll(path), a);
    QVERIFY(!QFileInfo::exists(PlainFile::TemporaryName(path)));
}

QTEST_GUILESS_MAIN(TestIniFilePosix)
#include "test_inifile_posix.moc"
