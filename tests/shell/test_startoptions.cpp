// The program as a user starts it: --help and --version print and end without a display,
// --demo starts on a demo world of its own that a polite request to end removes again,
// leaving the user's settings alone.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/testenv.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <tlhelp32.h>
#endif

namespace {

#ifdef Q_OS_WIN
QString Program() { return TestEnv::BundleDir() + QStringLiteral("/garvo_gui.exe"); }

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

} // namespace

class TestStartOptions : public QObject {
    Q_OBJECT

private slots:
    void printsAndEnds_data();
    void printsAndEnds();
    void demoStartsAndEndsOnTerm();
    void mainWindowFirstAndNoPrintingAtStart();
};

void TestStartOptions::printsAndEnds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("version") << QStringList{"--version"} << R"(^garvo_gui \d+\.\d+\r?\n$)";  // Windows ends its lines with CR LF
    QTest::newRow("help") << QStringList{"--help"} << R"(^Usage: garvo_gui .*--demo.*--version)";
    QTest::newRow("help wins over demo") << QStringList{"--demo", "-h"} << R"(^Usage: garvo_gui )";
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
