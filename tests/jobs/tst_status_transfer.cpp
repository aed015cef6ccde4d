// How the status window shows each chunk of the tool's output.
#include <QTest>
#include <climits>

#include "jobkit.h"

// Feeds text to the status window as tool output and checks its two lines and what stays in
// ToolOutput. A chunk is appended to that shared buffer and announced with WM_TRANSFER; the window
// then copies StatusText to the job line and looks for a percent sign in the buffer's first line.
// If there is one, that line becomes the progress caption, the number before it the fill, and the
// buffer is emptied; otherwise the text stays for the next chunk.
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
        // Chunks are announced to the window given here, so this has to come before the first
        // Deliver.
        auto tool = TTesk::Create("192.168.0.10", true, &windows_->status, Msg::WM_TRANSFER,
                                  folder_->Folder());
        TfStatus &status = windows_->status;
        status.StatusText = QStringLiteral("(1/2) Install My Game");
        // This caption and the 33 below are markers: a test that finds them again knows that the
        // progress line was not touched.
        status.p_status->SetCaption(QStringLiteral("before"));
        status.p_status->SetValue(33);
    }
    void cleanup()
    {
        windows_.reset();
        folder_.reset();
        // The buffer is shared by all tests and outlives the windows; text left in it would become
        // the first line of the next test's output.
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
        // The percent sign alone is enough for the line to be shown, but the digits must touch it
        // to count, so the fill drops from 33 to 0.
        QTest::newRow("blank between number and percent")
            << QByteArray("45 %") << "45 %" << 0 << QByteArray();
        QTest::newRow("no number before the percent")
            << QByteArray("done%") << "done%" << 0 << QByteArray();
        // The caption ends before the CR, and the 38% line is dropped with the rest of the buffer
        // rather than shown next.
        QTest::newRow("progress line of the tool, CR LF, more lines")
            << QByteArray("37%, 21.4 MB/s, 00:12 left\r\n38%, 21.5 MB/s, 00:11 left\r\n")
            << "37%, 21.4 MB/s, 00:12 left" << 37 << QByteArray();
        QTest::newRow("lines ended by CR only")
            << QByteArray("12%\r13%\r") << "12%" << 12 << QByteArray();
        QTest::newRow("only the first percent counts")
            << QByteArray("5%0%") << "5%0%" << 5 << QByteArray();
        // 2^32 + 45 must not wrap round to 45.
        QTest::newRow("a number beyond the fill's range")
            << QByteArray("4294967341%") << "4294967341%" << INT_MAX << QByteArray();
        // The 50% stands in the second line, which is not searched, so the marker values and the
        // whole chunk remain.
        QTest::newRow("first line without percent")
            << QByteArray("Installing My Game\n50%") << "before" << 33
            << QByteArray("Installing My Game\n50%");
        QTest::newRow("empty first line")
            << QByteArray("\n50%") << "before" << 33 << QByteArray("\n50%");
        // The literal is split because "\050" would be read as one octal escape, and the length is
        // given because the array would otherwise end at the zero byte.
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

        // The test sets only StatusText, so this caption shows that the message itself copied it,
        // even for chunks without progress.
        QCOMPARE(status.p_statustext->Caption(), QStringLiteral("(1/2) Install My Game"));
        QCOMPARE(status.p_status->Caption(), caption);
        QCOMPARE(status.p_status->Value(), fill);
        QCOMPARE(ToolOutput, left);
    }

    void emptyOutputChangesOnlyTheJobLine()
    {
        TfStatus &status = windows_->status;
        // Sent directly, since nothing is to be appended: the handler has to cope with an empty
        // buffer.
        Msg::SendMessage(&status, Msg::WM_TRANSFER);
        QCOMPARE(status.p_statustext->Caption(), QStringLiteral("(1/2) Install My Game"));
        QCOMPARE(status.p_status->Caption(), QStringLiteral("before"));
        QCOMPARE(status.p_status->Value(), 33);
        QVERIFY(ToolOutput.isEmpty());
    }

    // Later chunks are appended behind a first line without "%", which stays the first
    // line; a shown progress line starts the collection afresh.
    void chunksBehindALineWithoutPercent()
    {
        TfStatus &status = windows_->status;
        Deliver("Preparing");
        Deliver(" the disc\r");
        // This LF completes the CR LF pair begun by the chunk before; the 20% behind it is in the
        // second line and changes nothing.
        Deliver("\n20%, 1.0 MB/s\n");
        QCOMPARE(status.p_status->Caption(), QStringLiteral("before"));
        QCOMPARE(status.p_status->Value(), 33);
        QCOMPARE(ToolOutput, QByteArray("Preparing the disc\r\n20%, 1.0 MB/s\n"));

        // Without this the old first line would still stand in front and hide the progress that
        // follows.
        ToolOutput.clear();
        Deliver("6");
        // The 6 was kept because it had no percent sign, so the joined line reads 60%; this chunk
        // alone would give 0.
        Deliver("0%, 2.0 MB/s\n");
        QCOMPARE(status.p_status->Caption(), QStringLiteral("60%, 2.0 MB/s"));
        QCOMPARE(status.p_status->Value(), 60);
        QVERIFY(ToolOutput.isEmpty());
        // Shows 61 only because the 60% line has left the buffer; otherwise that would still be
        // the first line.
        Deliver("61%");
        QCOMPARE(status.p_status->Value(), 61);
    }

    // The job line follows StatusText with every chunk, also one that shows no progress.
    void jobLineFollowsStatusText()
    {
        TfStatus &status = windows_->status;
        Deliver("10%");
        status.StatusText = QStringLiteral("(2/2) Install Other Game");
        // The new StatusText is picked up with this message, while the progress line keeps the 10%
        // shown earlier.
        Deliver("no progress here");
        QCOMPARE(status.p_statustext->Caption(), QStringLiteral("(2/2) Install Other Game"));
        QCOMPARE(status.p_status->Caption(), QStringLiteral("10%"));
    }
};

QTEST_MAIN(TestStatusTransfer)
#include "tst_status_transfer.moc"
