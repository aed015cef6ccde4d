// Composing the child's command line and splitting it into the arguments a child
// started by the Microsoft C runtime would see.
#include <QByteArray>
#include <QList>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

#include "bridge/cmdline.h"

using Args = QList<QByteArray>;

// Checks runpipe_split, which cuts a command line into arguments, and runpipe_compose, which
// builds one from a program path and an argument text. Each _data slot fills a table, and Qt Test
// runs the slot of the same name once per row. The split rows pair a raw line with the exact
// argument list expected. The compose rows check both the return value and the text left in the
// buffer, and a separate pair of slots probes the length limit. No state is shared between slots,
// so their order does not matter.
class TestCmdline : public QObject {
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void compose_data();
    void compose();
    void composeRefusesLongLines_data();
    void composeRefusesLongLines();
};

void TestCmdline::split_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Args>("expected");

    QTest::newRow("program only") << QByteArray(R"("C:\Program Files\garvo.exe")")
                                  << Args{R"(C:\Program Files\garvo.exe)"};
    QTest::newRow("program ending in a backslash")
        << QByteArray(R"("C:\tools\" query)") << Args{R"(C:\tools\)", "query"};
    QTest::newRow("unquoted program") << QByteArray("prog a b") << Args{"prog", "a", "b"};
    // The closing quote only ends the quoting; the program name runs on to the next blank, so "p"x
    // gives px.
    QTest::newRow("program glued to text") << QByteArray(R"("p"x y)") << Args{"px", "y"};
    QTest::newRow("quoted piece with spaces")
        << QByteArray(R"("p" delete hdd1: "My Game 2")") << Args{"p", "delete", "hdd1:", "My Game 2"};
    QTest::newRow("quotes inside a word")
        << QByteArray(R"("p" --name="My Game"x)") << Args{"p", "--name=My Gamex"};
    QTest::newRow("two spaces in a row") << QByteArray(R"("p" a  b)") << Args{"p", "a", "b"};
    QTest::newRow("trailing space") << QByteArray(R"("p" a )") << Args{"p", "a"};
    QTest::newRow("space after program only") << QByteArray(R"("p" )") << Args{"p"};
    QTest::newRow("tab separator") << QByteArray("\"p\"\ta\t\tb") << Args{"p", "a", "b"};
    QTest::newRow("backslashes not before a quote")
        << QByteArray(R"("p" C:\dir\file a\\b)") << Args{"p", R"(C:\dir\file)", R"(a\\b)"};
    QTest::newRow("even backslashes before a quote")
        << QByteArray(R"("p" "C:\dir\\" x)") << Args{"p", R"(C:\dir\)", "x"};
    // Backslashes before a quote halve, and after an even number the quote still works as one:
    // four leave two, then quoting opens and keeps the blank in b c.
    QTest::newRow("four backslashes before a quote")
        << QByteArray(R"("p" a\\\\"b c")") << Args{"p", R"(a\\b c)"};
    // With an odd number the last backslash escapes the quote: three give one backslash and a
    // literal quote.
    QTest::newRow("odd backslashes before a quote")
        << QByteArray(R"("p" a\\\"b)") << Args{"p", R"(a\"b)"};
    QTest::newRow("escaped quote") << QByteArray(R"("p" \"x\")") << Args{"p", R"("x")"};
    QTest::newRow("escaped quote inside quotes")
        << QByteArray(R"("p" "say \"hi\" now")") << Args{"p", R"(say "hi" now)"};
    // Two quotes inside quoting give one literal quote and the quoting goes on, otherwise the
    // blank before c would split the argument.
    QTest::newRow("doubled quote inside quotes")
        << QByteArray(R"("p" "a""b c")") << Args{"p", R"(a"b c)"};
    QTest::newRow("doubled quote outside quotes") << QByteArray(R"("p" a""b)") << Args{"p", "ab"};
    QTest::newRow("empty quoted argument")
        << QByteArray(R"("p" "" x)") << Args{"p", "", "x"};
    QTest::newRow("empty quoted argument at the end")
        << QByteArray(R"("p" x "")") << Args{"p", "x", ""};
    QTest::newRow("quote left open") << QByteArray(R"("p" "a  b)") << Args{"p", "a  b"};
    // These bytes are negative where char is signed, so a test such as c <= ' ' would wrongly
    // split at them.
    QTest::newRow("8-bit bytes kept")
        << QByteArray("\"p\" \xe4\xf6 \"\xfc \xdf\"") << Args{"p", "\xe4\xf6", "\xfc \xdf"};
    // The program name is counted even when empty, so the count here is 1, not 0.
    QTest::newRow("empty line") << QByteArray("") << Args{""};
    QTest::newRow("line starting with a blank") << QByteArray(" a") << Args{"", "a"};
}

void TestCmdline::split()
{
    QFETCH(QByteArray, line);
    QFETCH(Args, expected);

    // Exactly the room the header promises is enough, so a sanitizer build sees overruns.
    const size_t length = std::strlen(line.constData());
    std::unique_ptr<char[]> storage(new char[length + 1]);
    // An argument after the program needs at least a blank and one character, hence length / 2,
    // plus one slot for the program and one for the closing null. For " a" that is 2 / 2 + 2 = 3:
    // "", "a", null.
    std::unique_ptr<char *[]> argv(new char *[length / 2 + 2]);

    const int count = runpipe_split(line.constData(), storage.get(), argv.get());

    Args got;
    for (int i = 0; i < count; ++i)
        got << QByteArray(argv[i]);
    QCOMPARE(got, expected);
    QVERIFY(argv[count] == nullptr);
}

void TestCmdline::compose_data()
{
    QTest::addColumn<QByteArray>("application");
    QTest::addColumn<QByteArray>("arguments");
    // A flag is needed because constData() of an empty QByteArray points to an empty string, not
    // to null.
    QTest::addColumn<bool>("nullArguments");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("path with spaces quoted, arguments untouched")
        << QByteArray(R"(C:\PROGRA~1\garvo.exe)") << QByteArray(R"(delete 192.168.0.10 "A  \"B")")
        << false << 0 << QByteArray(R"("C:\PROGRA~1\garvo.exe" delete 192.168.0.10 "A  \"B")");
    // The blank after the quoted program is written even when nothing follows it.
    QTest::newRow("no arguments") << QByteArray("/opt/my tools/garvo") << QByteArray() << false
                                  << 0 << QByteArray("\"/opt/my tools/garvo\" ");
    QTest::newRow("null arguments") << QByteArray("/bin/garvo") << QByteArray() << true << 0
                                    << QByteArray("\"/bin/garvo\" ");
    QTest::newRow("empty application refused")
        << QByteArray() << QByteArray("query") << false << -1 << QByteArray();
    // A quote in the program would end its quoting early and turn the rest of the
    // path into arguments.
    QTest::newRow("quote in application refused")
        << QByteArray(R"(/tmp/a" query "b)") << QByteArray("x") << false << -1 << QByteArray();
}

void TestCmdline::compose()
{
    QFETCH(QByteArray, application);
    QFETCH(QByteArray, arguments);
    QFETCH(bool, nullArguments);
    QFETCH(int, result);
    QFETCH(QByteArray, line);

    char buffer[RUNPIPE_CMDLINE_SIZE];
    // Filled with non-zero bytes so that the empty text expected after a refusal must come from a
    // terminator runpipe_compose wrote itself.
    std::memset(buffer, 'x', sizeof buffer);
    QCOMPARE(runpipe_compose(buffer, application.constData(),
                             nullArguments ? nullptr : arguments.constData()),
             result);
    QCOMPARE(QByteArray(buffer), line);
}

void TestCmdline::composeRefusesLongLines_data()
{
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<int>("result");

    // 511 characters and the terminating zero take 512 bytes.
    QTest::newRow("511 characters fit") << 511 << 0;
    QTest::newRow("512 characters refused") << 512 << -1;
    QTest::newRow("far too long refused") << 5000 << -1;
}

void TestCmdline::composeRefusesLongLines()
{
    QFETCH(int, lineLength);
    QFETCH(int, result);

    const QByteArray application("/p");
    // The 3 stands for the two quotes and the blank that compose adds: for 511, 2 + 3 + 506
    // letters.
    const QByteArray arguments(lineLength - application.size() - 3, 'a');
    // Guard bytes after the buffer catch a write past its end.
    std::vector<char> buffer(RUNPIPE_CMDLINE_SIZE + 64, 'g');
    QCOMPARE(runpipe_compose(buffer.data(), application.constData(), arguments.constData()),
             result);
    // A refusal must leave an empty string, not a cut-off line that could still be run.
    if (result == 0)
        QCOMPARE(std::strlen(buffer.data()), size_t(lineLength));
    else
        QCOMPARE(buffer[0], '\0');
    for (size_t i = RUNPIPE_CMDLINE_SIZE; i < buffer.size(); ++i)
        QCOMPARE(buffer[i], 'g');
}

QTEST_APPLESS_MAIN(TestCmdline)
#include "test_cmdline.moc"
