// The demo world is made by the tool's own sim_demo command (what --demo runs); this
// makes it and reads it back the way the program will see it.
#include <QDir>
#include <QFile>
#include <QTest>

#include "tests/support/toolkit.h"

using namespace ToolKit;

class TestToolDemo : public QObject {
    Q_OBJECT

private slots:
    void demoWorld();
};

void TestToolDemo::demoWorld()
{
    World world;
    const QString folder = world.path("demo-sim");
    const QByteArray sim = QFile::encodeName(folder);
    auto run = [&](const QList<QByteArray> &args) {
        Running tool(args, sim);
        return tool.Finish();
    };
    const Result made = run({"sim_demo"});
    QVERIFY2(made.status == 0, made.output.constData());
    QCOMPARE(made.output, QByteArray());

    const QList<QByteArray> console = Lines(run({"tesk_toc", "192.168.0.10"}).output);
    QCOMPARE(console.size(), 5);
    QCOMPARE(ReadTocLine(console[2]).media, QByteArray("DVD"));
    QCOMPARE(Lines(run({"tesk_toc", "hdd1:"}).output).size(), 3);
    QCOMPARE(run({"tesk_toc", "hdd0:"}).status, 101);

    const QByteArray query = run({"query"}).output;
    QVERIFY(query.contains("\thdd0:  [250000MB] "));
    QVERIFY(query.contains("\thdd1:  [8000MB], formatted Playstation 2 HDD,"));
    QVERIFY(query.contains("\tcd0:  [DVD "));
    QVERIFY(query.contains("\tcd1:  no disc\n"));

    // One image of each kind, each a readable PS2 disc.
    QStringList kinds;
    for (const QFileInfo &file : QDir(folder + "/demo").entryInfoList(QDir::Files)) {
        const Result info = run({"cdvd_info", QFile::encodeName(file.filePath())});
        QVERIFY2(info.status == 0 && Lines(info.output).size() == 1, qPrintable(file.fileName()));
        kinds << file.suffix();
    }
    for (const char *kind : {"iso", "cue", "bin", "nrg"})
        QVERIFY2(kinds.contains(kind), kind);

    // The images are ISO 9660 as another reader sees it, not only as the tool reads it.
    const Result listed = world.RunProgram(QStringLiteral("/usr/bin/xorriso"),
                                           {"-no_rc", "-indev", sim + "/demo/Island Demo.iso", "-pvd_info", "-ls", "/"});
    QVERIFY2(listed.status == 0, listed.output.constData());
    for (const char *expected : {"Volume Id    : ISLAND DEMO", "Volume Set Id: PS2DVD", "'SYSTEM.CNF'", "'SLES_520.01'"})
        QVERIFY2(listed.output.contains(expected), listed.output.constData());

    // The demo copies slowly enough to be watched.
    const QByteArray rate = ReadAll(folder + "/settings.conf");
    QVERIFY(rate.contains("rate=") && !rate.contains("rate=0\n"));

    // A second run refuses to touch the world it made.
    QCOMPARE(run({"sim_demo"}).status, 1);
    QCOMPARE(Lines(run({"tesk_toc", "192.168.0.10"}).output).size(), 5);
}

QTEST_GUILESS_MAIN(TestToolDemo)
#include "test_tool_demo.moc"
