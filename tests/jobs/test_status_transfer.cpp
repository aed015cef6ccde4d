// How the status window shows each chunk of the tool's output.
#include <QTest>
#include <climits>

#include "tests/support/jobkit.h"

class TestStatusTransfer : public QObject {
    Q_OBJECT

    // Nothing here runs a job, but no test may be able to reach the PC's power-off.
    Shutdown::Recorder shutdown_;
    std::unique_ptr<TestEnv::ProgramFolder> folder_;
    std::unique_ptr<JobKit::TJobWindows> windows_;

    // Chunks reach the window the way a running tool's output does: appended to
    // ToolOutput, then announced to the window of the tool object created last.
    void Deliver(const QByteArray &chunk)
    {
        CollectOutput(chunk.constData(), static_cast<int32_t>(chunk.size()));
    }

private slots:
    void init()
    {
        folder_ = std::make_unique<TestEnv::ProgramFolder>(false);
        windows_ = std::make_unique<JobKit::TJobWindows>(folder_->Path("ENGLISH.TESK"));
        auto tool = TTesk::Create("192.168.0.10", true, &windows_->status, Msg::WM_TRANSFER,
                                  folder_->Folder(), &windows_->status);
        TfStatus &status = windows_->status;
        status.StatusText = QStringLiteral("(1/2) Install My Game");
        status.p_status->SetCaption(QStringLiteral("before"));
        status.p_status->SetValue(33);
    }
    void cleanup()
    {
        windows_.reset();
        folder_.reset();
        ToolOutput.clear();
    }

    void oneChunk_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("fill");
        QTest::addColumn<QByteArray>("left");

        QTest::newRow("number and percent") << QByteArray("45%") << "45%" << 45 << QByteArray();
        QTest::newRow("blank before, words after")
            << QByteArray(" 7% and more words") << " 7% and more words" << 7 << QByteArray();
        QTest::newRow("blank between number and percent")
            << QByteArray("45 %") << "45 %" << 0 << QByteArray();
        QTest::newRow("no number before the percent")
            << QByteArray("done%") << "done%" << 0 << QByteArray();
        QTest::newRow("progress lines of the tool, CR LF: the last counts")
            << QByteArray("37%, 21.4 MB/s, 00:12 left\r\n38%, 21.5 MB/s, 00:11 left\r\n")
            << "38%, 21.5 MB/s, 00:11 left" << 38 << QByteArray();
        QTest::newRow("lines ended by CR only")
            << QByteArray("12%\r13%\r") << "13%" << 13 << QByteArray();
        QTest::newRow("only the first percent counts")
            << QByteArray("5%0%") << "5%0%" << 5 << QByteArray();
        // 2^32 + 45 must not wrap round to 45.
        QTest::newRow("a number beyond the fill's range")
            << QByteArray("4294967341%") << "4294967341%" << INT_MAX << QByteArray();
        // A line without "%" before the progress no longer hides it.
        QTest::newRow("first line without percent")
            << QByteArray("Installing My Game\n50%") << "50%" << 50 << QByteArray();
        QTest::newRow("empty first line") << QByteArray("\n50%") << "50%" << 50 << QByteArray();
        QTest::newRow("only lines without percent")
            << QByteArray("Installing\nMy Game\nnearly") << "before" << 33 << QByteArray("nearly");
        QTest::newRow("progress, then a line without percent")
            << QByteArray("20%\nChecking\n") << "20%" << 20 << QByteArray();
        QTest::newRow("zero byte ends a line's text")
            << QByteArray("9%\0" "99%\n", 6) << "9%" << 9 << QByteArray();
        QTest::newRow("zero byte first")
            << QByteArray("\0" "50%", 4) << "before" << 33 << QByteArray("\0" "50%", 4);
    }

    void oneChunk()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(QString, caption);
        QFETCH(int, fill);
        QFETCH(QByteArray, left);
        TfStatus &status = windows_->status;

        Deliver(chunk);

        QCOMPARE(status.p_statustext->Caption(), QStringLiteral("(1/2) Install My Game"));
        QCOMPARE(status.p_status->Caption(), caption);
        QCOMPARE(status.p_status->Value(), fill);
        QCOMPARE(ToolOutput, left);
    }

    void emptyOutputChangesOnlyTheJobLine()
    {
        TfStatus &status = windows_->status;
        Msg::SendMessage(&status, Msg::WM_TRANSFER);
        QCOMPARE(status.p_statustext->Caption(), QStringLiteral("(1/2) Install My Game"));
        QCOMPARE(status.p_status->Caption(), QStringLiteral("before"));
        QCOMPARE(status.p_status->Value(), 33);
        QVERIFY(ToolOutput.isEmpty());
    }

    // Each chunk is looked at once: complete lines are dropped after they have been seen,
    // and only an unfinished line waits in ToolOutput for the chunks that complete it.
    void chunksCompleteTheUnfinishedLine()
    {
        TfStatus &status = windows_->status;
        Deliver("Preparing");
        Deliver(" the disc\r");
        QCOMPARE(ToolOutput, QByteArray());
        Deliver("\n20%, 1.0 MB/s\n");
        QCOMPARE(status.p_status->Caption(), QStringLiteral("20%, 1.0 MB/s"));
        QCOMPARE(status.p_status->Value(), 20);
        QVERIFY(ToolOutput.isEmpty());

        Deliver("6");
        QCOMPARE(ToolOutput, QByteArray("6"));
        QCOMPARE(status.p_status->Value(), 20);
        Deliver("0%, 2.0 MB/s\n");
        QCOMPARE(status.p_status->Caption(), QStringLiteral("60%, 2.0 MB/s"));
        QCOMPARE(status.p_status->Value(), 60);
        QVERIFY(ToolOutput.isEmpty());
        Deliver("61%");
        QCOMPARE(status.p_status->Value(), 61);
    }

    // Megabytes of lines without "%" keep nothing but the unfinished line, so each chunk
    // costs the same however much came before; the progress behind them still shows.
    void manyLinesWithoutPercent()
    {
        TfStatus &status = windows_->status;
        QByteArray text;
        while (text.size() < 5 * 1024 * 1024)
            text += "copying sector map entry " + QByteArray::number(text.size()) + '\n';
        text += "77%, 3.0 MB/s\n";
        qsizetype longest = 0;
        for (qsizetype at = 0; at < text.size(); at += 1024) {
            Deliver(text.mid(at, 1024));
            longest = qMax(longest, ToolOutput.size());
        }
        QVERIFY2(longest < 1024 + 64, qPrintable(QString::number(longest)));
        QCOMPARE(status.p_status->Caption(), QStringLiteral("77%, 3.0 MB/s"));
        QCOMPARE(status.p_status->Value(), 77);
        QVERIFY(ToolOutput.isEmpty());

        // One endless line is kept only as far as a progress line could reach.
        Deliver(QByteArray(3000, 'x'));
        Deliver(QByteArray(3000, 'y'));
        QVERIFY(ToolOutput.size() <= 4096);
        QVERIFY(ToolOutput.startsWith(QByteArray(3000, 'x')));
    }

    // The job line follows StatusText with every chunk, also one that shows no progress.
    void jobLineFollowsStatusText()
    {
        TfStatus &status = windows_->status;
        Deliver("10%");
        status.StatusText = QStringLiteral("(2/2) Install Other Game");
        Deliver("no progress here");
        QCOMPARE(status.p_statustext->Caption(), QStringLiteral("(2/2) Install Other Game"));
        QCOMPARE(status.p_status->Caption(), QStringLiteral("10%"));
    }
};

QTEST_MAIN(TestStatusTransfer)
#include "test_status_transfer.moc"
