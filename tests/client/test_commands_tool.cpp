// The command strings against the real tool through the real runpipe: names that need
// escaping are stored and deleted under exactly the text given.
#include <QObject>
#include <QProcess>
#include <QTest>

#include "platform/dialogs.h"
#include "tests/support/simworld.h"
#include "tests/support/teskkit.h"
#include "tests/support/testenv.h"
#include "client/u_commands.h"
#include "jobs/u_jobs.h"
#include "client/u_tesk.h"

namespace {

const QByteArray kIp = "192.168.0.10";

// The name column of the first image line of a table of contents.
QByteArray FirstImageName(const QByteArray &output)
{
    const QList<QByteArray> lines = OutputLines(output);
    return lines.size() < 3 ? QByteArray("<no image line>") : lines[1].mid(43);
}

} // namespace

class TestCommandsTool : public QObject {
    Q_OBJECT

private slots:
    void namesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("name");

        QTest::newRow("plain") << QByteArray("My Game");
        QTest::newRow("quotes") << QByteArray("Say \"Hi\"");
        QTest::newRow("trailing backslash") << QByteArray("Game\\");
        QTest::newRow("backslash before quote") << QByteArray("a\\\"b");
    }

    void namesRoundTrip()
    {
        QFETCH(QByteArray, name);

        TestEnv::ProgramFolder program;
        const QString image =
            SimWorld::MakeImage(program, QStringLiteral("game one.iso"), QStringLiteral("SLES_123.45"), QStringLiteral("GAME"));
        QVERIFY(!image.isEmpty());
        MessageCounter window;
        TJobHost host(&window);
        Dialogs::Recorder recorder;
        auto tesk = TTesk::Create(kIp, true, nullptr, 0, program.Folder(), &host);
        QVERIFY(tesk->Run("sim_console " + kIp + " 64"));

        tesk->InjectDisc(0, QuoteArgument(image.toLocal8Bit()), name, "SLES_123.45", 0x1, false);
        QVERIFY(tesk->Run(host.ImmediateJob));
        ToolOutput.clear();
        QVERIFY(tesk->Run("tesk_toc " + kIp));
        QCOMPARE(FirstImageName(ToolOutput), name);
        QCOMPARE(recorder.Records().size(), 0);

        QVERIFY(tesk->DeleteImage(name));
        QCOMPARE(recorder.Records().size(), 0);
        // Gone: a second delete is the tool's "no such partition".
        QVERIFY(tesk->DeleteImage(name));
        QCOMPARE(recorder.Records().size(), 1);
        QCOMPARE(recorder.Records().first().text,
                 QStringLiteral("Garvo Client reports an error:\r\rpartition not found"));
    }
};

QTEST_MAIN(TestCommandsTool)
#include "test_commands_tool.moc"
