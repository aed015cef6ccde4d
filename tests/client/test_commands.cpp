// Forming the tool's command lines: the argument strings, the quoting of names and paths,
// jobs started at once, and the commands that run the tool straight away.
#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include "platform/dialogs.h"
#include "platform/messages.h"
#include "tests/support/teskkit.h"
#include "tests/support/testenv.h"
#include "client/u_address.h"
#include "client/u_commands.h"
#include "jobs/u_jobs.h"
#include "client/u_tesk.h"

using Arguments = QList<QByteArray>;

namespace {

// The expected strings below spell this address out in full, so changing it here alone makes those
// rows fail.
const QByteArray kIp = "192.168.0.10";

} // namespace

// Command text is checked at three points: as the string left in the host's ImmediateJob, as the
// text returned by the helpers for quoting and placeholders, and as the arguments a fake tool
// reports through ToolOutput after a real run. Qt Test pairs each slot with the one of the same
// name ending in _data and calls it once per row, so every row builds its own window, host and
// tool.
class TestCommands : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row as well as after each plain test, so a row cannot
    // lean on what the one before it ran.
    void cleanup() { ForgetLastRun(); }

    // The rows fix the quoting rule: the text is always wrapped in quotes, a quote inside gets a
    // backslash, and backslashes are doubled only where they stand directly before a quote, the
    // closing one included.
    void quoteArgument_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("quoted");

        QTest::newRow("plain") << QByteArray("My Game") << QByteArray("\"My Game\"");
        // An empty text must still give a pair of quotes, or the argument would vanish from the
        // command line and the later ones would move up a place.
        QTest::newRow("empty") << QByteArray() << QByteArray("\"\"");
        QTest::newRow("inner backslashes stay")
            << QByteArray("C:\\Games\\My Game.iso") << QByteArray("\"C:\\Games\\My Game.iso\"");
        QTest::newRow("quote") << QByteArray("Say \"Hi\"") << QByteArray("\"Say \\\"Hi\\\"\"");
        // The text a\"b holds one backslash before its quote. That backslash is doubled and the
        // quote gets one of its own, so three backslashes stand before the quote in the result.
        QTest::newRow("backslash before quote")
            << QByteArray("a\\\"b") << QByteArray("\"a\\\\\\\"b\"");
        // Left single, the last backslash would escape the closing quote and the argument would
        // run on into whatever follows it. The backslash after C: stays single because no quote
        // follows it.
        QTest::newRow("trailing backslash") << QByteArray("C:\\Games\\")
                                            << QByteArray("\"C:\\Games\\\\\"");
        // Every backslash of the run before the closing quote is doubled, so two become four.
        QTest::newRow("two trailing backslashes") << QByteArray("x\\\\")
                                                  << QByteArray("\"x\\\\\\\\\"");
    }

    void quoteArgument()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, quoted);
        QCOMPARE(QuoteArgument(text), quoted);
    }

    // Values are used up from left to right, one for each %s. Too few or too many values is no
    // error, as the rows for a missing and an extra value show.
    void fillPlaceholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("filled");

        QTest::newRow("one") << QStringLiteral("Jobs waiting: %s") << QStringList{"3"}
                             << QStringLiteral("Jobs waiting: 3");
        QTest::newRow("two in order") << QStringLiteral("%s to %s") << QStringList{"a", "b"}
                                      << QStringLiteral("a to b");
        QTest::newRow("missing value left out") << QStringLiteral("a %s b %s") << QStringList{"1"}
                                                << QStringLiteral("a 1 b ");
        QTest::newRow("extra value ignored") << QStringLiteral("none") << QStringList{"1"}
                                             << QStringLiteral("none");
        // Only %s is a placeholder. Unlike printf, even %% stays as two characters, so a
        // translated text may hold any other percent sign unescaped.
        QTest::newRow("other percents mean nothing")
            << QStringLiteral("100% %d %n %% %x %s") << QStringList{"v"}
            << QStringLiteral("100% %d %n %% %x v");
        // Replacing the first %s again and again would put "z" into the value just inserted and
        // give "z %s". The text has to be read once, with inserted values skipped.
        QTest::newRow("value not expanded again") << QStringLiteral("%s %s")
                                                  << QStringList{"%s", "z"}
                                                  << QStringLiteral("%s z");
        QTest::newRow("percent at the end") << QStringLiteral("50%") << QStringList{"x"}
                                            << QStringLiteral("50%");
        QTest::newRow("upper case is text") << QStringLiteral("%S") << QStringList{"x"}
                                            << QStringLiteral("%S");
        QTest::newRow("line break kept") << QStringLiteral("Added.\rWaiting: %s")
                                         << QStringList{"12"} << QStringLiteral("Added.\rWaiting: 12");
    }

    void fillPlaceholders()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QString, filled);
        QCOMPARE(FillPlaceholders(text, values), filled);
    }

    // The image name comes in plain and is quoted while the command is formed, whereas target,
    // source and startup ID go in exactly as given. Each set bit n of the flags, from 0 to 7, adds
    // "+" and n + 1 at the end.
    void injectDiscString_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<QByteArray>("expected");

        // 0x5 is binary 101: bit 0 gives +1 and bit 2 gives +3, joined without blanks so that they
        // form one argument.
        QTest::newRow("dvd, bits 0 and 2")
            << 1 << kIp << QByteArray("My Game") << QByteArray("cd0:") << QByteArray("SLES_123.45")
            << 0x5u << QByteArray("inject_dvd 192.168.0.10 \"My Game\" cd0: SLES_123.45 +1+3");
        // The blank before the flags is written even when none is set. The expected strings here
        // and in the queue tests count on it, so trimming it would break them all.
        QTest::newRow("cd, no flags: trailing space")
            << 0 << kIp << QByteArray("My Game") << QByteArray("cd0:") << QByteArray("SLES_123.45")
            << 0u << QByteArray("inject_cd 192.168.0.10 \"My Game\" cd0: SLES_123.45 ");
        // Kind 2 falls back to inject_cd, as 0 does, while the rows with kind 1 expect inject_dvd.
        // Flag value 0x2 has only bit 1 set, hence +2.
        QTest::newRow("other kinds are cd")
            << 2 << kIp << QByteArray("G") << QByteArray("cd1:") << QByteArray("S") << 0x2u
            << QByteArray("inject_cd 192.168.0.10 \"G\" cd1: S +2");
        // The startup ID is not quoted, so an empty one leaves nothing but the blanks on either
        // side of it.
        QTest::newRow("empty startup id: two spaces")
            << 1 << kIp << QByteArray("G") << QByteArray("cd0:") << QByteArray() << 0x1u
            << QByteArray("inject_dvd 192.168.0.10 \"G\" cd0:  +1");
        // 0xFFFFFF80 has bits 7 to 31 set. Only bit 7 is within range and gives +8; the 24 bits
        // above it must add nothing.
        QTest::newRow("bits above 7 ignored")
            << 0 << kIp << QByteArray("G") << QByteArray("cd0:") << QByteArray("S") << 0xFFFFFF80u
            << QByteArray("inject_cd 192.168.0.10 \"G\" cd0: S +8");
        QTest::newRow("all eight")
            << 0 << kIp << QByteArray("G") << QByteArray("cd0:") << QByteArray("S") << 0xFFu
            << QByteArray("inject_cd 192.168.0.10 \"G\" cd0: S +1+2+3+4+5+6+7+8");
        // The source already carries its quotes here. Quoting it a second time would escape them
        // and make them part of the path.
        QTest::newRow("local target, quoted image source")
            << 1 << QByteArray("hdd1:") << QByteArray("G") << QByteArray("\"/games/a b.iso\"")
            << QByteArray("SLUS_200.01") << 0u
            << QByteArray("inject_dvd hdd1: \"G\" \"/games/a b.iso\" SLUS_200.01 ");
        QTest::newRow("quote in the name escaped")
            << 1 << kIp << QByteArray("Say \"Hi\"") << QByteArray("cd0:") << QByteArray("S") << 0u
            << QByteArray("inject_dvd 192.168.0.10 \"Say \\\"Hi\\\"\" cd0: S ");
    }

    void injectDiscString()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, image);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, startupId);
        QFETCH(uint, flags);
        QFETCH(QByteArray, expected);

        // The host posts to this window, so the window is declared first and, as locals are
        // destroyed in reverse order, outlives the host.
        MessageCounter window;
        TJobHost host(&window);
        auto tesk = TTesk::Create(target, true, nullptr, 0, QString(), &host);
        // With false as the last argument the command is meant to start at once: its string lands
        // in ImmediateJob and the list of waiting jobs stays empty.
        tesk->InjectDisc(uint8_t(kind), source, image, startupId, flags, false);
        QCOMPARE(host.ImmediateJob, expected);
        QCOMPARE(host.JobCount, 0);
    }

    // The meaning of the two middle columns depends on the operation: image name and output file
    // for extract, drive and output file for dump.
    void immediateStrings_data()
    {
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("extract") << QByteArray("extract") << QByteArray("My Game")
                                 << QByteArray("/home/u/My Game.iso")
                                 << QByteArray("extract 192.168.0.10 \"My Game\" \"/home/u/My Game.iso\"");
        QTest::newRow("extract, empty name") << QByteArray("extract") << QByteArray()
                                             << QByteArray("f")
                                             << QByteArray("extract 192.168.0.10 \"\" \"f\"");
        // A dump reads a local drive, so its string carries no console address although the tool
        // object was created with one.
        QTest::newRow("dump") << QByteArray("dump") << QByteArray("cd0:")
                              << QByteArray("C:\\Images\\disc.iso")
                              << QByteArray("dump cd0: \"C:\\Images\\disc.iso\"");
        QTest::newRow("dump into a folder path") << QByteArray("dump") << QByteArray("cd1:")
                                                 << QByteArray("C:\\Images\\")
                                                 << QByteArray("dump cd1: \"C:\\Images\\\\\"");
    }

    // Started at once: the string replaces ImmediateJob and WM_STARTJOB is posted once.
    void immediateStrings()
    {
        QFETCH(QByteArray, operation);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QByteArray, expected);

        MessageCounter window;
        TJobHost host(&window);
        auto tesk = TTesk::Create(kIp, true, nullptr, 0, QString(), &host);
        // An older command is put in first, so the comparison fails if the new string is appended
        // to it or never written.
        host.ImmediateJob = "inject_cd 192.168.0.10 \"Old\" cd0: S ";
        if (operation == "extract")
            tesk->Extract(first, second, false);
        else
            tesk->DumpDisc(first, second);

        QCOMPARE(host.ImmediateJob, expected);
        QCOMPARE(host.JobCount, 0);
        // Posted, not sent: nothing has arrived before the loop takes it up.
        QCOMPARE(window.counts.value(Msg::WM_STARTJOB), 0);
        // Delivers what is waiting for this window without running a whole event loop, so the
        // count can be checked right after it.
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.counts.value(Msg::WM_STARTJOB), 1);
        // The map holds one entry for each kind of message received, so a size of 1 rules out any
        // other kind. The earlier lookups with value() do not add entries.
        QCOMPARE(window.counts.size(), 1);
    }

    // The last column is the argument list as the tool itself saw it, after the command line was
    // formed and split again. An empty list stands for a tool that was not run.
    void runningCommands_data()
    {
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("lan");
        QTest::addColumn<Arguments>("received");

        QTest::newRow("delete") << QByteArray("delete") << kIp << true
                                << Arguments{"delete", kIp, "My Game"};
        QTest::newRow("delete local") << QByteArray("delete") << QByteArray("hdd0:") << false
                                      << Arguments{"delete", "hdd0:", "My Game"};
        QTest::newRow("initialize") << QByteArray("initialize") << QByteArray("hdd1:") << false
                                    << Arguments{"initialize", "hdd1:"};
        QTest::newRow("poweroff network") << QByteArray("poweroff") << kIp << true
                                          << Arguments{"poweroff", kIp};
        // A local disk has no console to switch off, so with lan false the call must end without
        // starting the tool.
        QTest::newRow("poweroff local runs nothing") << QByteArray("poweroff")
                                                     << QByteArray("hdd0:") << false << Arguments{};
    }

    void runningCommands()
    {
        QFETCH(QByteArray, operation);
        QFETCH(QByteArray, target);
        QFETCH(bool, lan);
        QFETCH(Arguments, received);

        TestEnv::ProgramFolder program(false);
        // The fake tool has to be in the folder before the first command runs, since this folder
        // is the one handed to Create as the place of the tool.
        QVERIFY(FakeTool::InstallInto(program.Folder()));
        Dialogs::Recorder recorder;
        auto tesk = TTesk::Create(target, lan, nullptr, 0, program.Folder());
        if (operation == "delete")
            QVERIFY(tesk->DeleteImage("My Game"));
        else if (operation == "initialize")
            QVERIFY(tesk->InitializeDisk(tesk->Target));
        else
            tesk->PowerOff();
        QCOMPARE(FakeTool::Arguments(ToolOutput), received);
        // The recorder takes down the message boxes a command would show, so zero records means
        // the run raised no complaint.
        QCOMPARE(recorder.Records().size(), 0);
    }

    // With an empty program folder the run itself fails, and both commands have to hand that
    // failure back as false instead of reporting success.
    void runningCommandsPassOnRunsResult()
    {
        TestEnv::ProgramFolder program(false);  // no tool in it
        Dialogs::Recorder recorder;
        auto tesk = TTesk::Create(kIp, true, nullptr, 0, program.Folder());
        QCOMPARE(tesk->DeleteImage("My Game"), false);
        QCOMPARE(tesk->InitializeDisk("hdd0:"), false);
        // The missing tool is said once for both.
        QCOMPARE(recorder.Records().size(), 1);
    }

    // These names go through a real command line and back, so they test the quoting against the
    // way arguments are actually split, not against an expected string.
    void namesReachTheToolUnchanged_data()
    {
        QTest::addColumn<QByteArray>("name");

        QTest::newRow("plain") << QByteArray("My Game");
        QTest::newRow("quotes") << QByteArray("Say \"Hi\" now");
        // Quoted, this is four characters: the opening quote, a backslash, the quote itself and
        // the closing quote.
        QTest::newRow("only a quote") << QByteArray("\"");
        QTest::newRow("trailing backslash") << QByteArray("Game\\");
        QTest::newRow("trailing backslashes") << QByteArray("Game\\\\\\");
        QTest::newRow("backslash before quote") << QByteArray("a\\\"b");
        // Unescaped, the first inner quote would end the argument and --all would reach the tool
        // as an argument of its own.
        QTest::newRow("quote as separator trick") << QByteArray("x\" \"--all");
        QTest::newRow("inner backslashes") << QByteArray("C:\\Games\\a b.iso");
        QTest::newRow("empty") << QByteArray();
        // As the program forms them: in its 8-bit text, which the tool prints back.
        QTest::newRow("letters beyond ASCII") << u"Caf\u00e9 \u00c9t\u00e9"_qs.toLocal8Bit();
    }

    // Each quoted piece arrives as exactly one argument with exactly the text given.
    void namesReachTheToolUnchanged()
    {
        QFETCH(QByteArray, name);
        const QByteArray file = "out\\" + name + "\\";

        TestEnv::ProgramFolder program(false);
        QVERIFY(FakeTool::InstallInto(program.Folder()));
        MessageCounter window;
        TJobHost host(&window);
        Dialogs::Recorder recorder;
        auto tesk = TTesk::Create(kIp, true, nullptr, 0, program.Folder(), &host);

        // DeleteImage runs the tool itself, so its arguments can be read straight away. The
        // commands after it only leave a string in ImmediateJob, which the test then passes to
        // Run.
        QVERIFY(tesk->DeleteImage(name));
        QCOMPARE(FakeTool::Arguments(ToolOutput), (Arguments{"delete", kIp, name}));

        tesk->Extract(name, file, false);
        // Emptied before each run, so the comparison below can see only the arguments of this run
        // and not those of the command before.
        ToolOutput.clear();
        QVERIFY(tesk->Run(host.ImmediateJob));
        QCOMPARE(FakeTool::Arguments(ToolOutput), (Arguments{"extract", kIp, name, file}));

        tesk->DumpDisc("cd0:", file);
        ToolOutput.clear();
        QVERIFY(tesk->Run(host.ImmediateJob));
        QCOMPARE(FakeTool::Arguments(ToolOutput), (Arguments{"dump", "cd0:", file}));

        // An image source arrives quoted by its caller.
        tesk->InjectDisc(1, QuoteArgument(file), name, "SLES_123.45", 0x1, false);
        ToolOutput.clear();
        QVERIFY(tesk->Run(host.ImmediateJob));
        // The name and the file arrive without their quotes, and the flags as one last argument.
        QCOMPARE(FakeTool::Arguments(ToolOutput),
                 (Arguments{"inject_dvd", kIp, name, file, "SLES_123.45", "+1"}));
        QCOMPARE(recorder.Records().size(), 0);
    }

    // A text the 8-bit text cannot hold would reach the tool as other characters.
    void toolTakesText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("takes");
        QTest::newRow("ASCII") << QStringLiteral("My Game \"2\"") << true;
        QTest::newRow("empty") << QString() << true;
        // A high surrogate followed by an ordinary letter is not a valid character in any
        // encoding, so the answer is false on every system.
        QTest::newRow("half a surrogate pair") << QString(QChar(0xD83C)) + u"Game"_qs << false;
        // No ANSI code page holds it; UTF-8 does.
#if defined(_WIN32)
        QTest::newRow("an emoji") << u"Game \U0001F3AE"_qs << false;
#else
        QTest::newRow("an emoji") << u"Game \U0001F3AE"_qs << true;
#endif
    }
    void toolTakesText()
    {
        QFETCH(QString, text);
        QFETCH(bool, takes);
        QCOMPARE(ToolTakesText(text), takes);
    }

    // The expected address doubles as the verdict, with empty meaning refused. Four numbers from 0
    // to 255 with at most three digits each pass, and so do host names whose labels are not empty
    // and hold ASCII letters, digits or hyphens.
    void consoleAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("address");  // empty: refused

        QTest::newRow("dotted") << "192.168.0.10" << QByteArray("192.168.0.10");
        QTest::newRow("blanks around are trimmed") << " \t192.168.0.10  " << QByteArray("192.168.0.10");
        QTest::newRow("lowest and highest") << "0.0.0.0" << QByteArray("0.0.0.0");
        QTest::newRow("255 each") << "255.255.255.255" << QByteArray("255.255.255.255");
        QTest::newRow("host name") << "ps2-console.lan" << QByteArray("ps2-console.lan");
        QTest::newRow("single label") << "PS2" << QByteArray("PS2");
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("blanks only") << "   " << QByteArray();
        // The address goes into the command without quotes, so a blank inside it would turn one
        // argument into two.
        QTest::newRow("inner blank splits the argument") << "192.168.0.10 x" << QByteArray();
        QTest::newRow("quote") << "192.168.0.10 \"x\" /tmp/y.iso" << QByteArray();
        QTest::newRow("number above 255") << "192.168.0.256" << QByteArray();
        QTest::newRow("three numbers") << "192.168.0" << QByteArray();
        QTest::newRow("five numbers") << "1.2.3.4.5" << QByteArray();
        QTest::newRow("empty number") << "192..0.10" << QByteArray();
        // The value 10 would be in range, but the length counts as well: more than three digits
        // are refused even when the extra ones are zeros.
        QTest::newRow("four digits") << "192.168.0.0010" << QByteArray();
        // A leading hyphen could be read by the tool as an option, so it is refused although
        // hyphens inside a name are fine, as in ps2-console.lan.
        QTest::newRow("option-like") << "-rf" << QByteArray();
        QTest::newRow("empty label") << "ps2..lan" << QByteArray();
        QTest::newRow("underscore") << "ps2_box" << QByteArray();
        // Local disk names are valid targets elsewhere in these tests, but they are not accepted
        // where a console address is typed.
        QTest::newRow("colon") << "hdd1:" << QByteArray();
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("konsole-\xc3\xa4") << QByteArray();
        QTest::newRow("line break") << "192.168.0.10\n-x" << QByteArray();
    }

    // One argument or one refusal naming the field; nothing in between.
    void consoleAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, address);

        Dialogs::Recorder recorder;
        // A marker that no row expects, so the refusal branch can tell whether the output was
        // written to.
        QByteArray got = "untouched";
        // The field name is passed as a dialog label, with its & for the shortcut key and its
        // closing colon. The message must show it without either.
        const bool ok = ConsoleAddress(typed, QStringLiteral("PS2 IP &Address:"), got);
        QCOMPARE(ok, !address.isEmpty());
        if (ok) {
            QCOMPARE(got, address);
            QVERIFY(recorder.Records().isEmpty());
            return;
        }
        QCOMPARE(got, QByteArray("untouched"));
        QCOMPARE(recorder.Records().size(), 1);
        QCOMPARE(recorder.Records()[0].kind, Dialogs::Kind::Error);
        const QString &text = recorder.Records()[0].text;
        QVERIFY2(text.contains(QLatin1String("PS2 IP Address")), qPrintable(text));
        // Looks for remains of the label: "&A" if the shortcut mark was kept, "::" if the label's
        // colon was followed by another.
        QVERIFY2(!text.contains(QLatin1String("&A")) && !text.contains(QLatin1String("::")),
                 qPrintable(text));
        // The message must repeat what was typed, without the blanks around it. For empty or blank
        // input there is nothing to repeat, so the check is left out.
        if (!typed.trimmed().isEmpty())
            QVERIFY2(text.contains(typed.trimmed()), qPrintable(text));
    }
};

// The class is declared in a .cpp file, so the generated moc code has to be included after it;
// without that the Q_OBJECT members would be undefined when linking.
QTEST_MAIN(TestCommands)
#include "test_commands.moc"
