// Which tool runs: the TOOL setting, the program's folder, PATH; and a missing tool said
// once, naming where the program looked and how to set it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "tests/support/teskkit.h"
#include "tests/support/testenv.h"
#include "client/u_tesk.h"
#include "jobs/u_jobs.h"
#include "client/u_toolpath.h"

namespace {

// Windows runs a program by its extension, so every tool there is named *.exe.
#ifdef Q_OS_WIN
const QString Exe = QStringLiteral(".exe");
#else
const QString Exe;
#endif

bool PutTool(const QString &path, bool executable = true)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    const QFile::Permissions exec = executable ? QFile::ExeOwner : QFile::Permissions();
    return QFile::copy(QStringLiteral(FAKE_TOOL), path)
        && QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | exec);
}

} // namespace

class TestToolPath : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        program_ = std::make_unique<TestEnv::ProgramFolder>(false);
        other_ = std::make_unique<QTemporaryDir>();
        QVERIFY(other_->isValid());
        savedPath_ = qgetenv("PATH");
#ifdef Q_OS_WIN
        // The system's own folders stay on PATH: the tool started needs its DLLs.
        qputenv("PATH", QDir::toNativeSeparators(Other(QStringLiteral("bin"))).toLocal8Bit()
                            + ';' + savedPath_);
#else
        qputenv("PATH", QFile::encodeName(Other(QStringLiteral("bin"))));
#endif
    }
    void cleanup()
    {
        qputenv("PATH", savedPath_);
        program_.reset();
        other_.reset();
        ForgetLastRun();
    }

    void find_data();
    void find();
    void settingFromTheSettingsFile();
    void missingToolIsSaidOnce();
    void missingToolIsSaidOncePerHost();

private:
    QString Other(const QString &name) const { return QDir(other_->path()).filePath(name); }
    QString Beside() const { return program_->Path(QStringLiteral("garvo") + Exe); }

    std::unique_ptr<TestEnv::ProgramFolder> program_;
    std::unique_ptr<QTemporaryDir> other_;
    QByteArray savedPath_;
};

void TestToolPath::find_data()
{
    // Where tools are put ("beside", "path", "mine" for <other>/tools/my garvo,
    // "beside-noexec", "beside-folder"), the setting ("<mine>" for that path), and what
    // must be found.
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("found");  // "beside", "path", "mine", "" for none
    QTest::addColumn<int>("looked");

    QTest::newRow("program folder") << QStringList{"beside", "path"} << "" << "beside" << 1;
    QTest::newRow("PATH when the folder has none") << QStringList{"path"} << "" << "path" << 2;
#ifndef Q_OS_WIN
    // Windows has no right to run a file: its extension decides.
    QTest::newRow("a file that cannot run is no tool")
        << QStringList{"beside-noexec", "path"} << "" << "path" << 2;
#endif
    QTest::newRow("a folder named like the tool is no tool")
        << QStringList{"beside-folder", "path"} << "" << "path" << 2;
    QTest::newRow("setting wins") << QStringList{"beside", "path", "mine"} << "<mine>" << "mine" << 1;
    QTest::newRow("blanks around the setting") << QStringList{"mine"} << " <mine> " << "mine" << 1;
    QTest::newRow("a set tool that is gone is not replaced")
        << QStringList{"beside", "path"} << "<mine>" << "" << 1;
    QTest::newRow("nothing anywhere") << QStringList{} << "" << "" << 2;
}

void TestToolPath::find()
{
    QFETCH(QStringList, tools);
    QFETCH(QString, setting);
    QFETCH(QString, found);
    QFETCH(int, looked);
    const QString mine = Other(QStringLiteral("tools/my garvo") + Exe);
    const QMap<QString, QString> places{{"beside", Beside()},
                                        {"path", Other(QStringLiteral("bin/garvo") + Exe)},
                                        {"mine", mine}};
    for (const QString &tool : tools) {
        if (tool == QLatin1String("beside-noexec"))
            QVERIFY(PutTool(Beside(), false));
        else if (tool == QLatin1String("beside-folder"))
            QVERIFY(QDir().mkpath(Beside()));
        else
            QVERIFY(PutTool(places.value(tool)));
    }
    setting.replace(QStringLiteral("<mine>"), mine);

    const TToolSearch search = ToolPath::Find(setting);
    QCOMPARE(search.Program, places.value(found));
    QCOMPARE(search.Setting, setting.trimmed());
    QCOMPARE(search.Looked.size(), looked);
    QCOMPARE(search.Looked.first(), setting.trimmed().isEmpty() ? Beside() : mine);
}

// The setting is read from the settings file; the tool's folder and name follow it, so a
// run starts that program in its own folder.
void TestToolPath::settingFromTheSettingsFile()
{
    const QString mine = Other(QStringLiteral("my tools/garvo-1.0") + Exe);
    QVERIFY(PutTool(mine));
    QVERIFY(PutTool(Beside()));
    QVERIFY(TIniFile(program_->Path(QStringLiteral("garvo_gui.ini")))
                .WriteString(QStringLiteral("COMMON"), QStringLiteral("TOOL"), mine));
    QCOMPARE(ToolPath::Folder(), Other(QStringLiteral("my tools/")));
    QCOMPARE(ToolPath::FileName(), QStringLiteral("garvo-1.0") + Exe);

    QVERIFY(QFile::remove(Beside()));
    Dialogs::Recorder boxes;
    auto tesk = TTesk::Create("192.168.0.10", true, nullptr, 0, ToolPath::Folder());
    // The tool's folder in its short form, which on Windows holds no blank.
    QCOMPARE(tesk->ToolFolder,
             Paths::ShortPathName(QFile::encodeName(
                 QDir::toNativeSeparators(Other(QStringLiteral("my tools/"))))));
#ifdef Q_OS_WIN
    QVERIFY(!tesk->ToolFolder.contains(' '));
#endif
    QVERIFY(tesk->Run("hello"));
    QCOMPARE(FakeTool::Arguments(ToolOutput), QList<QByteArray>({"hello"}));
    QVERIFY(boxes.Records().isEmpty());
}

void TestToolPath::missingToolIsSaidOnce()
{
    Dialogs::Recorder boxes;
    auto tesk = TTesk::Create("192.168.0.10", true, nullptr, 0, ToolPath::Folder());
    QVERIFY(!tesk->Run("first"));
    QVERIFY(!tesk->Run("second"));
    QCOMPARE(boxes.Records().size(), 1);
    const Dialogs::Record box = boxes.Records().first();
    QCOMPARE(box.kind, Dialogs::Kind::Error);
    // Paths as the system writes them.
    for (const QString &part : {QStringLiteral("garvo") + Exe + QStringLiteral(" was not found"),
                                QDir::toNativeSeparators(Beside()), QStringLiteral("PATH"),
                                QStringLiteral("Preferences"), QStringLiteral("TOOL"),
                                QDir::toNativeSeparators(program_->Path(QStringLiteral("garvo_gui.ini")))})
        QVERIFY2(box.text.contains(part), qPrintable(part + QStringLiteral(" missing in ") + box.text));
    QCOMPARE(ToolOutput, QByteArray());

    // Found again, the tool runs; gone once more, it is said again.
    QVERIFY(PutTool(Beside()));
    QVERIFY(tesk->Run("third"));
    QVERIFY(QFile::remove(Beside()));
    QVERIFY(!tesk->Run("fourth"));
    QCOMPARE(boxes.Records().size(), 2);
}

void TestToolPath::missingToolIsSaidOncePerHost()
{
    // The tool objects of one host (the status window, in the program) share what was
    // said; another host has said nothing yet.
    Dialogs::Recorder boxes;
    TJobHost first(nullptr);
    TJobHost second(nullptr);
    QVERIFY(!TTesk::Create("192.168.0.10", true, nullptr, 0, ToolPath::Folder(), &first)->Run("a"));
    QVERIFY(!TTesk::Create("192.168.0.10", true, nullptr, 0, ToolPath::Folder(), &first)->Run("b"));
    QCOMPARE(boxes.Records().size(), 1);
    QVERIFY(!TTesk::Create("192.168.0.10", true, nullptr, 0, ToolPath::Folder(), &second)->Run("c"));
    QCOMPARE(boxes.Records().size(), 2);
}

QTEST_GUILESS_MAIN(TestToolPath)
#include "test_toolpath.moc"
