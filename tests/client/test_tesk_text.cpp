// Reading the tool's output: lines, numbers, and the messages of its exit statuses.
#include <QObject>
#include <QSet>
#include <QTest>

#include "client/u_commands.h"
#include "client/u_tesk.h"

using Lines = QList<QByteArray>;

// Checks the functions that turn the tool's raw output and exit status into lines, numbers and
// sentences; the tests hand them bytes and statuses directly and start no tool. Most tests come in
// pairs: Qt Test runs the slot once for each row its _data slot adds, and QFETCH reads that row's
// columns by name. The line tests also share the global ToolOutput, which they fill in the tool's
// place and empty again at their end, as no init or cleanup slot does it for them.
class TestTeskText : public QObject {
    Q_OBJECT

private slots:
    // The line rules, read both ways: a whole output at once (the listings) and as it
    // arrives (the windows that take the complete lines and keep the unfinished one).
    void outputLines_data()
    {
        // One input and three expectations: "lines" is what OutputLines gives for the whole text,
        // "complete" what TakeCompleteLines hands over, and "unfinished" what is left waiting
        // after that.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<Lines>("complete");
        QTest::addColumn<QByteArray>("unfinished");

        const QByteArray none;
        QTest::newRow("empty") << none << Lines{} << Lines{} << none;
        // The two readings part here: a whole text counts its last piece as a line even without a
        // line end, while the arriving text holds it back, since more of it may come.
        QTest::newRow("no line end") << QByteArray("abc") << Lines{"abc"} << Lines{}
                                     << QByteArray("abc");
        QTest::newRow("final LF adds nothing")
            << QByteArray("abc\n") << Lines{"abc"} << Lines{"abc"} << none;
        QTest::newRow("final CR LF adds nothing")
            << QByteArray("abc\r\n") << Lines{"abc"} << Lines{"abc"} << none;
        // A CR completes its line at once, so nothing is left waiting to see whether an LF
        // follows.
        QTest::newRow("final CR adds nothing")
            << QByteArray("abc\r") << Lines{"abc"} << Lines{"abc"} << none;
        QTest::newRow("CR, LF, CR LF") << QByteArray("a\rb\nc\r\nd") << Lines{"a", "b", "c", "d"}
                                       << Lines{"a", "b", "c"} << QByteArray("d");
        QTest::newRow("CR LF twice") << QByteArray("a\r\n\r\nb") << Lines{"a", "", "b"}
                                     << Lines{"a", ""} << QByteArray("b");
        // Only CR followed by LF is a single end. Here the LF ends "a", the CR ends an empty line,
        // and "b" stays unfinished.
        QTest::newRow("LF CR is two ends")
            << QByteArray("a\n\rb") << Lines{"a", "", "b"} << Lines{"a", ""} << QByteArray("b");
        // The first CR ends "a"; the second pairs with the LF and ends one empty line, not two.
        QTest::newRow("CR CR LF")
            << QByteArray("a\r\r\nb") << Lines{"a", "", "b"} << Lines{"a", ""} << QByteArray("b");
        QTest::newRow("only a line end") << QByteArray("\n") << Lines{""} << Lines{""} << none;
        QTest::newRow("empty lines kept")
            << QByteArray("\n\nx\n") << Lines{"", "", "x"} << Lines{"", "", "x"} << none;
        // As it arrives, a zero ends only the text of its line.
        QTest::newRow("zero ends the text")
            << QByteArray("ab\0cd\nef", 8) << Lines{"ab"} << Lines{"ab"} << QByteArray("ef");
        // The whole reading stops for good at the zero and gives just "ab". The arriving one goes
        // on: the CR ends "ab", the zero leaves the next line without text up to its LF, and "cd"
        // waits. The length 7 is passed because QByteArray would otherwise stop at the zero.
        QTest::newRow("zero after CR")
            << QByteArray("ab\r\0\ncd", 7) << Lines{"ab"} << Lines{"ab", ""} << QByteArray("cd");
        // No line end arrives, so nothing is complete, and the zero leaves the unfinished line
        // with no text although bytes follow it.
        QTest::newRow("zero first") << QByteArray("\0ab", 3) << Lines{} << Lines{} << none;
        QTest::newRow("blanks kept") << QByteArray(" a \t\n b") << Lines{" a \t", " b"}
                                     << Lines{" a \t"} << QByteArray(" b");
    }

    void outputLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(Lines, lines);
        QFETCH(Lines, complete);
        QFETCH(QByteArray, unfinished);
        QCOMPARE(OutputLines(text), lines);

        // The bound of 4096 is far above the length of these rows, so it never shortens the
        // unfinished line here. Each line is copied because a view owns no bytes and ToolOutput
        // changes between the calls.
        const auto take = [](Lines &taken) {
            ToolOutputText::TakeCompleteLines(4096, [&taken](QByteArrayView line) {
                taken.append(line.toByteArray());
            });
        };
        ToolOutput = text;
        Lines taken;
        take(taken);
        QCOMPARE(taken, complete);
        QCOMPARE(ToolOutputText::UnfinishedLine().toByteArray(), unfinished);

        // Arriving in two pieces changes nothing, wherever the text is cut. Only a CR LF cut
        // in two is not: the CR ends its line at once, so that the line shows without
        // waiting for the next piece, and the LF then ends an empty line.
        for (qsizetype cut = 1; cut < text.size(); ++cut) {
            // For "abc\r\n" the cut at 4 is left out: the first piece would give "abc" and the
            // lone LF then an empty line, one more than "complete" lists.
            if (text[cut - 1] == '\r' && text[cut] == '\n')
                continue;
            // Assigning, not appending, drops what the previous cut left behind.
            ToolOutput = text.left(cut);
            taken.clear();
            // This first call must remove the lines it hands over and leave the rest. With
            // "a\rb\nc\r\nd" cut at 3 it takes "a" and leaves "b"; the second piece then completes
            // "b" and "c" and leaves "d". A zero has to survive in the rest too: "ab\0" followed
            // by "cd\nef" must still give "ab", not "abcd".
            take(taken);
            ToolOutput += text.mid(cut);
            take(taken);
            QCOMPARE(taken, complete);
            QCOMPARE(ToolOutputText::UnfinishedLine().toByteArray(), unfinished);
        }
        ToolOutput.clear();
    }

    // The unfinished line is kept only as far as a reader asks.
    void unfinishedLineIsKeptUpToItsBound()
    {
        ToolOutput = "done\n" + QByteArray(100, 'x');
        // The callback ignores "done", yet the line is still consumed; of the 100 bytes after it,
        // 10 stay.
        ToolOutputText::TakeCompleteLines(10, [](QByteArrayView) {});
        QCOMPARE(ToolOutput, QByteArray(10, 'x'));
        ToolOutput.clear();
    }

    void readNumber_data()
    {
        // Zero is also the answer for text that is not a number, so the result alone cannot tell
        // "0" from a failure. Accepted are leading spaces, at most one sign, then decimal digits
        // up to the very end.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<long long>("number");

        QTest::newRow("plain") << QByteArray("4194304") << 4194304LL;
        QTest::newRow("spaces before") << QByteArray("   42") << 42LL;
        QTest::newRow("minus") << QByteArray("-17") << -17LL;
        QTest::newRow("plus") << QByteArray("+17") << 17LL;
        QTest::newRow("spaces then sign") << QByteArray("  -3") << -3LL;
        QTest::newRow("leading zeros") << QByteArray("007") << 7LL;
        QTest::newRow("empty") << QByteArray() << 0LL;
        QTest::newRow("only spaces") << QByteArray("   ") << 0LL;
        QTest::newRow("only a sign") << QByteArray("-") << 0LL;
        QTest::newRow("space after sign") << QByteArray("- 3") << 0LL;
        // Spaces are allowed in front only; anything after the digits voids the whole number, and
        // the digits already read are not returned.
        QTest::newRow("space after") << QByteArray("12 ") << 0LL;
        QTest::newRow("unit after") << QByteArray("12MB") << 0LL;
        QTest::newRow("decimal point") << QByteArray("1.5") << 0LL;
        QTest::newRow("hex") << QByteArray("0x10") << 0LL;
        QTest::newRow("two signs") << QByteArray("--1") << 0LL;
        QTest::newRow("largest") << QByteArray("9223372036854775807") << 9223372036854775807LL;
        // Written as a subtraction because C++ applies the minus after reading the literal, and
        // 9223372036854775808 does not fit a long long.
        QTest::newRow("smallest") << QByteArray("-9223372036854775808")
                                  << (-9223372036854775807LL - 1);
        // One past the largest value gives 0; it neither wraps round to a negative number nor
        // stops at the limit.
        QTest::newRow("too large") << QByteArray("9223372036854775808") << 0LL;
        QTest::newRow("far too large") << QByteArray("123456789012345678901234567890") << 0LL;
    }

    void readNumber()
    {
        QFETCH(QByteArray, text);
        QFETCH(long long, number);
        QCOMPARE(ReadNumber(text), number);
    }

    void exitStatusMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("message");

        const QByteArray ip = "192.168.0.10";
        const QByteArray local = "hdd0:";
        QTest::newRow("0") << 0 << ip << QString();
        QTest::newRow("1") << 1 << ip << QStringLiteral("Unknown Error");
        QTest::newRow("2") << 2 << ip << QStringLiteral("Out of Memory");
        // The double colon is expected: the first belongs to the name "hdd0:", the second to the
        // separator ": ".
        QTest::newRow("102 local") << 102 << local << QStringLiteral("hdd0:: not a Tesk partition.");
        // Some messages leave the target out even when one is given, as here and for 109, 112, 122
        // and 126.
        QTest::newRow("103 no target") << 103 << ip << QStringLiteral("partition not found");
        QTest::newRow("107") << 107 << ip
                             << QStringLiteral("192.168.0.10: APA partition is broken; aborting.");
        QTest::newRow("109") << 109 << ip << QStringLiteral("Operation were interrupted");
        QTest::newRow("110 local") << 110 << local
                                   << QStringLiteral("hdd0:: partition with such name already exists.");
        QTest::newRow("111") << 111 << ip << QStringLiteral("192.168.0.10: bad ISOFS.");
        QTest::newRow("112") << 112 << ip
                             << QStringLiteral("ISO or CD/DVD is not a Playstation 2 CD-ROM/DVD-ROM.");
        QTest::newRow("122") << 122 << ip
                             << QStringLiteral("Unable to limit HDD size to 128GB - data behind 128GB mark.");
        QTest::newRow("126") << 126 << ip
                             << QStringLiteral("Game is incompatible, according to disc database.");
        // 127 and 100 lie just outside the listed range 101 to 126, so these two rows pin down
        // both of its ends.
        QTest::newRow("127") << 127 << ip << QStringLiteral("Unknown Error");
        QTest::newRow("100") << 100 << ip << QStringLiteral("Unknown Error");
        QTest::newRow("-1") << -1 << ip << QStringLiteral("Unknown Error");
        // The sign counts: read without it, this would be 106, "not enough free space."
        QTest::newRow("-106") << -106 << ip << QStringLiteral("Unknown Error");
        QTest::newRow("259") << 259 << ip << QStringLiteral("Unknown Error");
        // A tool ended by a signal reports 128 plus the signal's number.
        QTest::newRow("ended by SIGTERM") << 128 + 15 << ip << QStringLiteral("Unknown Error");
        // No name, no stray ": " in front of the message.
        QTest::newRow("empty target") << 106 << QByteArray() << QStringLiteral("not enough free space.");
        QTest::newRow("111 empty target") << 111 << QByteArray() << QStringLiteral("bad ISOFS.");
        // Unlike the other messages with a target, 105 puts it after the text; without a target
        // the ": " goes as well.
        QTest::newRow("105 names the address") << 105 << QByteArray("192.168.0.99")
                                               << QStringLiteral("Unrecognized device: 192.168.0.99");
        QTest::newRow("105 no target") << 105 << QByteArray() << QStringLiteral("Unrecognized device");
    }

    void exitStatusMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, target);
        QFETCH(QString, message);
        QCOMPARE(ExitStatusMessage(status, target), message);
    }

    // Over the network 105 means no console answers at that address, as the tool says;
    // a local disk the tool does not know stays an unrecognized device.
    void unknownConsoleOverTheNetwork()
    {
        // The last argument tells whether the target is reached over the network. It changes the
        // wording of 105, while 106 below reads the same as without it.
        QCOMPARE(ExitStatusMessage(105, "192.168.0.99", QByteArray(), true),
                 QStringLiteral("192.168.0.99: no such console"));
        QCOMPARE(ExitStatusMessage(105, "hdd7:", QByteArray(), false),
                 QStringLiteral("Unrecognized device: hdd7:"));
        QCOMPARE(ExitStatusMessage(106, "192.168.0.99", QByteArray(), true),
                 QStringLiteral("192.168.0.99: not enough free space."));
    }

    // A message about the image read names the image file (or drive), not the console;
    // one about the console keeps the console's name.
    void messageAboutTheImageNamesIt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("subject");
        QTest::addColumn<QString>("message");

        const QByteArray file = "/home/me/bad game.iso";
        QTest::newRow("111 file") << 111 << file << QStringLiteral("/home/me/bad game.iso: bad ISOFS.");
        // The drive's own colon serves as the separator, so none is added, unlike "hdd0::" for a
        // target. Without a subject, 112 names nothing at all.
        QTest::newRow("112 drive")
            << 112 << QByteArray("cd0:")
            << QStringLiteral("cd0: ISO or CD/DVD is not a Playstation 2 CD-ROM/DVD-ROM.");
        QTest::newRow("113 file") << 113 << file
                                  << QStringLiteral("/home/me/bad game.iso: SYSTEM.CNF is not in the expected format.");
        QTest::newRow("120 file") << 120 << file << QStringLiteral("/home/me/bad game.iso: File not found.");
        QTest::newRow("106 stays the console's") << 106 << file
                                                 << QStringLiteral("192.168.0.10: not enough free space.");
        // An empty subject falls back to the target, so the message still says where the error
        // arose.
        QTest::newRow("111 without subject") << 111 << QByteArray()
                                             << QStringLiteral("192.168.0.10: bad ISOFS.");
    }

    void messageAboutTheImageNamesIt()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, subject);
        QFETCH(QString, message);
        QCOMPARE(ExitStatusMessage(status, "192.168.0.10", subject), message);
    }

    void runErrorTextPutsTheSentenceFirst()
    {
        // An empty sentence is replaced by a general heading; a given one takes its place. Either
        // way two CRs set it apart from the message.
        QCOMPARE(RunErrorText(QString(), QStringLiteral("partition not found")),
                 QStringLiteral("Garvo Client reports an error:\r\rpartition not found"));
        QCOMPARE(RunErrorText(QStringLiteral("The list could not be read."),
                              QStringLiteral("partition not found")),
                 QStringLiteral("The list could not be read.\r\rpartition not found"));
    }

    // The subject of an install is the path the user chose, whatever quoting carried it.
    void sourceSubjectUndoesTheQuoting_data()
    {
        // One column is enough: the path is both the input and the expected result of the round
        // trip.
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("plain") << QByteArray("/tmp/game.iso");
        QTest::newRow("blank") << QByteArray("/tmp/my game.iso");
        QTest::newRow("quote") << QByteArray("/tmp/say \"hi\".iso");
        QTest::newRow("backslashes") << QByteArray("C:\\Images\\\\x\\\"q\\");
    }

    void sourceSubjectUndoesTheQuoting()
    {
        QFETCH(QByteArray, path);
        QCOMPARE(SourceSubject(QuoteArgument(path)), path);
        // A drive is its own name.
        QCOMPARE(SourceSubject("cd0:"), QByteArray("cd0:"));
    }

    // Every listed status has a message of its own; none falls through to the default.
    void everyListedStatusHasItsOwnMessage()
    {
        // The braces make a list holding the single value 2, not a list of two entries; the loop
        // adds 26 more.
        QList<int> listed{2};
        for (int status = 101; status <= 126; ++status)
            listed.append(status);
        // Status 1 has no message of its own, so it supplies the default text to compare with.
        const QString unknown = ExitStatusMessage(1, "t");
        QSet<QString> seen;
        for (int status : listed) {
            const QString message = ExitStatusMessage(status, "t");
            // Every call gets the same target "t", so two messages can differ only by their
            // wording. A status fails if it gives the default text or repeats an earlier message,
            // and its number is then printed.
            QVERIFY2(message != unknown && !seen.contains(message),
                     qPrintable(QString::number(status)));
            seen.insert(message);
        }
    }
};

// Supplies main(), which runs the private slots. The .moc file is included after it because a
// class with Q_OBJECT defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestTeskText)
#include "test_tesk_text.moc"
