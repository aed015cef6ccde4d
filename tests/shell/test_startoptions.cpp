// The program as a user starts it: --help, --version and --paths print and end without a
// display, --demo starts on a demo world of its own that a polite request to end removes
// again, leaving the user's settings alone, and a start sweeps the log's spool files that
// killed programs left.
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "platform/heldlock.h"
#include "tests/support/testenv.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <tlhelp32.h>
#endif

namespace {

#ifdef Q_OS_WIN
QString Program() { return TestEnv::BundleDir() + QStringLiteral("/garvo_gui.exe"); }
const QString ToolName = QStringLiteral("garvo.exe");

// The names of the modules a running process has loaded.
QByteArray LoadedModules(qint64 pid)
{
    QByteArray names;
    const HANDLE snapshot =
        CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, static_cast<DWORD>(pid));
    if (snapshot == INVALID_HANDLE_VALUE)
        return names;
    MODULEENTRY32W module;
    module.dwSize = sizeof module;
    for (bool more = Module32FirstW(snapshot, &module); more;
         more = Module32NextW(snapshot, &module))
        names += QString::fromWCharArray(module.szModule).toUtf8() + '\n';
    CloseHandle(snapshot);
    return names;
}
#else
QString Program() { return TestEnv::BundleDir() + QStringLiteral("/garvo_gui"); }
const QString ToolName = QStringLiteral("garvo");

QByteArray LoadedModules(qint64 pid)
{
    return TestEnv::ReadAll(QStringLiteral("/proc/%1/maps").arg(pid));
}
#endif

// garvo_gui --demo, saying when its windows are up, with a temporary folder and a
// configuration folder of the test's own; out collects what it printed until line.
void StartDemo(QProcess &program, const QTemporaryDir &temp, const QTemporaryDir &config,
               const char *line, QByteArray &out)
{
    QVERIFY(temp.isValid() && config.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#ifdef Q_OS_WIN
    // On its own screen: a polite request to end is the close message that
    // QProcess::terminate sends to the program's windows, and offscreen it has none.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("windows"));
    env.insert(QStringLiteral("TMP"), QDir::toNativeSeparators(temp.path()));
    env.insert(QStringLiteral("TEMP"), QDir::toNativeSeparators(temp.path()));
    env.insert(QStringLiteral("APPDATA"), QDir::toNativeSeparators(config.path()));
#else
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
#endif
    env.insert(QStringLiteral("GARVO_REPORT_SHOWN"), QStringLiteral("1"));
    env.remove(QStringLiteral("GARVO_SIM"));
    program.setProcessEnvironment(env);
    program.start(Program(), {QStringLiteral("--demo")});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT((out += program.readAllStandardOutput(), out.contains(line)),
                              out.constData(), 60000);
}

// A copy of the program in a folder of its own, with what it needs to start that the
// system does not find elsewhere: runpipe (on Windows Wine's PATH holds the bundle).
bool CopyProgram(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QStringList files{QFileInfo(Program()).fileName()};
#ifndef Q_OS_WIN
    files.append(QStringLiteral("librunpipe.so"));
#endif
    for (const QString &file : files) {
        if (!QFile::copy(TestEnv::BundleDir() + QLatin1Char('/') + file, folder + QLatin1Char('/') + file))
            return false;
    }
    return true;
}

// What the program printed for --paths, by name; empty when it did not end well.
QMap<QString, QString> PrintedPaths(const QString &program, const QProcessEnvironment &env)
{
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(program, {QStringLiteral("--paths")});
    if (!run.waitForFinished(20000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return {};
    QMap<QString, QString> paths;
    for (const QString &line : QString::fromLocal8Bit(run.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        const qsizetype colon = trimmed.indexOf(QStringLiteral(": "));
        if (colon > 0)
            paths.insert(trimmed.left(colon), trimmed.mid(colon + 2));
    }
    return paths;
}

QString Native(const QString &path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

} // namespace

class TestStartOptions : public QObject {
    Q_OBJECT

private slots:
    void printsAndEnds_data();
    void printsAndEnds();
    void pathsOfThisCopy_data();
    void pathsOfThisCopy();
    void demoStartsAndEndsOnTerm();
    void startSweepsSpoolsOfKilledPrograms();
    void mainWindowFirstAndNoPrintingAtStart();
};

void TestStartOptions::printsAndEnds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("version") << QStringList{"--version"} << R"(^garvo_gui \d+\.\d+\r?\n$)";  // Windows ends its lines with CR LF
    QTest::newRow("help") << QStringList{"--help"} << R"(^Usage: garvo_gui .*--demo.*--version)";
    QTest::newRow("help wins over demo") << QStringList{"--demo", "-h"} << R"(^Usage: garvo_gui )";
    QTest::newRow("paths") << QStringList{"--paths"}
                           << R"(^garvo_gui.ini: .+\r?\nlog: .+\r?\nqueue: .+\r?\ngarvo.conf: .+\r?\nlanguages: .+\r?\ntool: .+\r?\n$)";
}

void TestStartOptions::printsAndEnds()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, pattern);
    QProcess program;
    // No display of any kind: these must not need one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    program.setProcessEnvironment(env);
    program.start(Program(), arguments);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)
                 .match(out).hasMatch(),
             qPrintable(out));
}

// --paths of a portable copy (its settings beside it, naming the tool and garvo.conf) and
// of an installed one (everything the user keeps in the user's folder, the language
// files where the install put them, and where it looked for a tool it did not find).
void TestStartOptions::pathsOfThisCopy_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("portable") << false;
    QTest::newRow("installed") << true;
}

void TestStartOptions::pathsOfThisCopy()
{
    QFETCH(bool, installed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString user = dir.filePath(QStringLiteral("user"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#ifdef Q_OS_WIN
    const QString program = dir.filePath(installed ? QStringLiteral("Program Files/garvo_gui")
                                                   : QStringLiteral("portable"));
    const QString languages = program;
    env.insert(QStringLiteral("APPDATA"), QDir::toNativeSeparators(user));
    const QString userFolder = user + QStringLiteral("/garvo_gui");
#else
    const QString program = dir.filePath(installed ? QStringLiteral("usr/lib/garvo_gui")
                                                   : QStringLiteral("portable"));
    const QString languages = installed ? dir.filePath(QStringLiteral("usr/share/garvo_gui/lang")) : program;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), user);
    const QString userFolder = user + QStringLiteral("/garvo_gui");
#endif
    env.remove(QStringLiteral("PATH"));
    QVERIFY(CopyProgram(program));
    QVERIFY(QDir().mkpath(languages));
    const QString conf = dir.filePath(QStringLiteral("tool/garvo.conf"));
    if (installed) {
#ifdef Q_OS_WIN
        QVERIFY(TestEnv::WriteAll(program + QStringLiteral("/garvo_gui.installed"), "installed\r\n"));
#endif
    } else {
        QVERIFY(TestEnv::WriteAll(program + QStringLiteral("/garvo_gui.ini"),
                                  "[COMMON]\r\nTOOL=" + QDir::toNativeSeparators(TestEnv::StandIn()).toLocal8Bit()
                                      + "\r\nTESKCONF=" + QDir::toNativeSeparators(conf).toLocal8Bit() + "\r\n"));
    }
#ifdef Q_OS_WIN
    // Wine finds the bundle's libraries on PATH.
    env.insert(QStringLiteral("PATH"), QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")));
#endif

    const QStringList before = QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QMap<QString, QString> paths =
        PrintedPaths(program + QLatin1Char('/') + QFileInfo(Program()).fileName(), env);
    QVERIFY2(!paths.isEmpty(), "--paths printed nothing or failed");
    const QString settings = installed ? userFolder : program;
    QCOMPARE(paths.value(QStringLiteral("garvo_gui.ini")), Native(settings + QStringLiteral("/garvo_gui.ini")));
    QCOMPARE(paths.value(QStringLiteral("log")), Native(settings + QStringLiteral("/garvo_gui.log")));
    QCOMPARE(paths.value(QStringLiteral("queue")), Native(settings + QStringLiteral("/garvo_gui.queue")));
    QCOMPARE(paths.value(QStringLiteral("languages")), Native(languages));
    if (installed) {
        QVERIFY2(paths.value(QStringLiteral("garvo.conf")).endsWith(QStringLiteral("garvo.conf")),
                 qPrintable(paths.value(QStringLiteral("garvo.conf"))));
        const QString tool = paths.value(QStringLiteral("tool"));
        QVERIFY2(tool.startsWith(QStringLiteral("not found; looked for ") + Native(program + QLatin1Char('/') + ToolName)),
                 qPrintable(tool));
    } else {
        QCOMPARE(paths.value(QStringLiteral("garvo.conf")), Native(conf));
        QCOMPARE(paths.value(QStringLiteral("tool")), Native(TestEnv::StandIn()));
    }
    // Telling changes nothing: no settings folder is made, nothing is written beside.
    QVERIFY(!QFileInfo::exists(userFolder));
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestStartOptions::demoStartsAndEndsOnTerm()
{
    QTemporaryDir temp;
    QTemporaryDir config;
    QProcess program;
    QByteArray out;
    StartDemo(program, temp, config, "main window shown", out);
    if (QTest::currentTestFailed())
        return;
    const QRegularExpressionMatch world =
        QRegularExpression(QStringLiteral("images in (\\S+)/sim/demo")).match(QString::fromUtf8(out));
    QVERIFY2(world.hasMatch(), out.constData());
    const QString folder = world.captured(1);
    QVERIFY2(folder.startsWith(temp.path()), qPrintable(folder));
    // The world as scripts/demo made it: its demo images, and settings naming the stand-in.
    for (const char *image : {"Island Demo.iso", "Castle Demo.cue", "Karts Demo.nrg", "Drive Demo.iso"})
        QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/sim/demo/") + QLatin1String(image)), image);
    const QByteArray ini = TestEnv::ReadAll(folder + QStringLiteral("/settings/garvo_gui.ini"));
    QVERIFY(ini.contains("garvo-standin"));
    // Copies to the PC go to a folder the stand-in may write: not inside its world.
    const QString copies =
        QRegularExpression(QStringLiteral("ISOPATH=(\\S+)")).match(QString::fromUtf8(ini)).captured(1);
    QVERIFY2(QFileInfo(copies).isDir(), ini.constData());
    QVERIFY2(!QDir::cleanPath(copies).startsWith(folder + QStringLiteral("/sim")), qPrintable(copies));
    // The windows show these paths as the user would write them.
    for (const char *key : {"TOOL", "ISOPATH", "TESKCONF"}) {
        const QString path = QRegularExpression(QLatin1String(key) + QStringLiteral("=(\\S+)"))
                                 .match(QString::fromUtf8(ini)).captured(1);
        QVERIFY2(!path.isEmpty(), key);
        QCOMPARE(path, QDir::toNativeSeparators(path));
    }

    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(!QFileInfo::exists(folder), "the demo world outlived the program");
    QCOMPARE(QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// The log's spool files in the temporary folder: one that a killed program left goes when
// the program starts, one that a running program holds stays.
void TestStartOptions::startSweepsSpoolsOfKilledPrograms()
{
    QTemporaryDir temp;
    QTemporaryDir config;
    QVERIFY(temp.isValid());
    const QString left = temp.filePath(QStringLiteral("garvo_gui.log.spool.Kd4xQ2"));
    QVERIFY(TestEnv::WriteAll(left, QByteArray(4096, 's')));
    QFile live(temp.filePath(QStringLiteral("garvo_gui.log.spool.Lv8mZ0")));
    QVERIFY(live.open(QIODevice::ReadWrite));
    QVERIFY(THeldLock::HoldOpenFile(live));
    QVERIFY(live.write("a running program's output\n") > 0 && live.flush());
    const QString other = temp.filePath(QStringLiteral("garvo_gui.log.1"));
    QVERIFY(TestEnv::WriteAll(other, "not a spool\n"));

    QProcess program;
    QByteArray out;
    StartDemo(program, temp, config, "every window made", out);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!QFileInfo::exists(left), "a killed program's spool outlived the start");
    QVERIFY(QFileInfo::exists(live.fileName()));
    QVERIFY(QFileInfo::exists(other));
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    QVERIFY(live.seek(0));
    QCOMPARE(live.readAll(), QByteArray("a running program's output\n"));
}

// The main window is on screen before the other windows are made, and the printing
// libraries are not loaded until a preview is asked for.
void TestStartOptions::mainWindowFirstAndNoPrintingAtStart()
{
    QTemporaryDir temp;
    QTemporaryDir config;
    QProcess program;
    QByteArray out;
    StartDemo(program, temp, config, "every window made", out);
    if (QTest::currentTestFailed())
        return;
    const qsizetype shown = out.indexOf("main window shown");
    QVERIFY2(shown >= 0 && shown < out.indexOf("every window made"), out.constData());
    const QByteArray modules = LoadedModules(program.processId());
    QVERIFY2(modules.contains("Qt6Widgets"), modules.constData());
    QVERIFY2(!modules.contains("PrintSupport"), "the printing libraries were loaded at start");
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
}

QTEST_GUILESS_MAIN(TestStartOptions)
#include "test_startoptions.moc"
