// Which tool runs: the TOOL setting, the program's folder, PATH; and a missing tool said
// once, naming where the program looked and how to set it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "dialogs.h"
#include "inifile.h"
#include "test_tesk_support.h"
#include "testenv.h"
#include "u_tesk.h"
#include "u_toolpath.h"

namespace {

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
        qputenv("PATH", QFile::encodeName(Other(QStringLiteral("bin"))));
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

private:
    QString Other(const QString &name) const { return QDir(other_->path()).filePath(name); }
    QString Beside() const { return program_->Path(QStringLiteral("garvo")); }

    std::unique_ptr<TestEnv::ProgramFolder> program_;
    std::unique_ptr<QTemporaryDir> other_;
    QByteArray savedPath_;
};

void TestToolPath::find_data()
{
    // Where tools are put ("beside", "path", "mine" for <other>/tools/my garvo,
    // "beside-noexec"), the setting ("<mine>" for that path), and what must be found.
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("found");  // "beside", "path", "mine", "" for none
    QTest::addColumn<int>("looked");

    QTest::newRow("program folder") << QStringList{"beside", "path"} << "" << "beside" << 1;
    QTest::newRow("PATH when the folder has none") << QStringList{"path"} << "" << "path" << 2;
    QTest::newRow("a file that cannot run is no tool")
        << QStringList{"beside-noexec", "path"} << "" << "path" << 2;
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
    const QString mine = Other(QStringLiteral("tools/my garvo"));
    const QMap<QString, QString> places{{"beside", Beside()},
                                        {"path", Other(QStringLiteral("bin/garvo"))},
                                        {"mine", mine}};
    for (const QString &tool : tools) {
        if (tool == QLatin1String("beside-noexec"))
            QVERIFY(PutTool(Beside(), false));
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
    const QString mine = Other(QStringLiteral("tools/garvo-1.0"));
    QVERIFY(PutTool(mine));
    QVERIFY(PutTool(Beside()));
    QVERIFY(TIniFile(program_->Path(QStringLiteral("garvo_gui.ini")))
                .WriteString(QStringLiteral("COMMON"), QStringLiteral("TOOL"), mine));
    QCOMPARE(ToolPath::Folder(), Other(QStringLiteral("tools/")));
    QCOMPARE(ToolPath::FileName(), QStringLiteral("garvo-1.0"));

    QVERIFY(QFile::remove(Beside()));
    Dialogs::Recorder boxes;
    auto tesk = TTesk::Create("192.168.0.10", true, nullptr, 0, ToolPath::Folder());
    QCOMPARE(tesk->ToolFolder, QFile::encodeName(Other(QStringLiteral("tools/"))));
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
    for (const QString &part : {QStringLiteral("garvo was not found"), Beside(),
                                QStringLiteral("PATH"), QStringLiteral("Preferences"),
                                QStringLiteral("TOOL"), program_->Path(QStringLiteral("garvo_gui.ini"))})
        QVERIFY2(box.text.contains(part), qPrintable(part + QStringLiteral(" missing in ") + box.text));
    QCOMPARE(ToolOutput, QByteArray());

    // Found again, the tool runs; gone once more, it is said again.
    QVERIFY(PutTool(Beside()));
    QVERIFY(tesk->Run("third"));
    QVERIFY(QFile::remove(Beside()));
    QVERIFY(!tesk->Run("fourth"));
    QCOMPARE(boxes.Records().size(), 2);
}

QTEST_GUILESS_MAIN(TestToolPath)
#include "test_toolpath.moc"
