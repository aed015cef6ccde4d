// The listing parsers: table of contents, local devices and disc information, each read
// straight from an output text and through a tool run that prints that text.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/dialogs.h"
#include "tests/support/listingskit.h"
#include "platform/paths.h"
#include "tests/support/testenv.h"
#include "client/u_listings.h"
#include "client/u_tesk.h"
#include "jobs/u_jobs.h"
#include "client/u_toolpath.h"

namespace {

// The first output line has to equal this text exactly. The rows below that put it in capitals,
// add a trailing blank or print a message before it all expect -1.
const QByteArray kHeader = "type     size flags           startup      name";
// MB become GB by dividing by 1024, so this line gives 40000 / 1024 = 39.0625 total and 30000 /
// 1024 = 29.296875 free. Used is the difference, 9.765625: a row further down leaves out the
// "used" part and still expects that value.
const QByteArray kTotals = "total 40000MB, used 10000MB, available 30000MB";
// No listing here produces this value, so totals that still hold it after a call were not written
// by that call.
constexpr double kSentinel = -7;

// A line with each text placed at its character position (counted from 1).
QByteArray Line(std::initializer_list<std::pair<int, const char *>> fields)
{
    QByteArray line;
    for (const auto &[position, text] : fields) {
        const QByteArray field(text);
        // The line is padded only as far as the field reaches, so it ends with its furthest field.
        // {1, "DVD"} gives 3 characters; {5, "4194304KB"} then needs 4 + 9 = 13, and blanks fill
        // the gap before the text goes in. Leaving out a field at the end therefore produces a
        // truly short line.
        if (line.size() < position - 1 + field.size())
            line = line.leftJustified(position - 1 + field.size(), ' ');
        // As many bytes are replaced as are put in, so text already placed to the right keeps its
        // position. A field that overlaps an earlier one overwrites it.
        line.replace(position - 1, field.size(), field);
    }
    return line;
}

// The last line gets its ending too. Output without a final line end has to be put together by
// hand, as some rows do.
QByteArray Lines(const QList<QByteArray> &lines, const QByteArray &end = "\n")
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + end;
    return text;
}

using ListingKit::Describe;

// This overload sits beside the one for a single record, which the using-declaration brings in. It
// stops at the smaller of count and table size, so the count of -1 that a header without totals
// yields gives an empty list instead of reading out of range.
QStringList Describe(QList<TTesk_Toc> &table, int count)
{
    QStringList records;
    for (int i = 0; i < count && i < table.size(); ++i)
        records << Describe(table[i]);
    return records;
}

// A stand-in for the tool in a temporary program folder: it notes its arguments, one
// per line, prints a given output and ends with a given status.
class FakeTool {
public:
    FakeTool() : folder_(false) {}

    // Until the first answer there is no program to start.
    void Answer(const QByteArray &output, int status = 0)
    {
        // The answer travels through two files in the program folder, so a later call changes what
        // the tool prints without touching the program. The early return below is needed because
        // QFile::copy does not overwrite an existing file and would report failure.
        Write(QStringLiteral("output"), output);
        Write(QStringLiteral("status"), QByteArray::number(status));
        const QString tool = folder_.Path(ToolPath::FileName());
        if (QFile::exists(tool))
            return;
        // QVERIFY leaves the function with a plain return when it fails, so the helpers that use
        // it have to return void.
        QVERIFY(QFile::copy(QStringLiteral(ANSWER_TOOL), tool));
        // The copy needs the owner's execute permission, or the system would refuse to start it on
        // platforms that check for it.
        QVERIFY(QFile(tool).setPermissions(QFile::ReadOwner | QFile::WriteOwner
                                           | QFile::ExeOwner));
    }

    // What the tool received; empty when it did not run.
    QStringList Arguments() const
    {
        QFile file(folder_.Path(QStringLiteral("arguments")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Splitting at line feeds keeps blanks, tabs and quotes inside an argument visible to the
        // tests. Skipping empty parts drops the piece after a final line feed, but an empty
        // argument would disappear as well.
        return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Its tool objects share a host, as the program's share the status window.
    std::unique_ptr<TTesk> Tesk(const QByteArray &target = "192.168.0.10")
    {
        // Each call makes a new object that is handed the address of host_, so the FakeTool has to
        // outlive what it returns. The tests mostly use the result within one expression, where
        // the temporary is destroyed at the end of the statement.
        return TTesk::Create(target, true, nullptr, 0, folder_.Folder(), &host_);
    }

    QString Path(const QString &name) const { return folder_.Path(name); }

private:
    void Write(const QString &name, const QByteArray &content)
    {
        QFile file(folder_.Path(name));
        // Truncating keeps the tail of a longer earlier answer from surviving. Without the Text
        // flag no line ends are translated, so rows with "\r\n", a lone "\r" or a zero byte are
        // stored byte for byte. The file is closed on return, before a test starts the tool.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    TestEnv::ProgramFolder folder_;
    TJobHost host_{nullptr};
};

// The parser tests pass a locale explicitly, which makes their separators independent of the
// machine and of the setting made in main().
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

} // namespace

// Qt Test runs the private slots and feeds a test from the slot of the same name with "_data"
// added. The tool-run tests borrow the rows of the parser tests, so a new row in parseToc_data,
// parseDevices_data or parseDiscInfo_data has to hold both for the direct call and for a run that
// prints the same text.
class TestListings : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Dialogs::Recorder> boxes_;

    QStringList BoxTexts() const { return ListingKit::BoxTexts(*boxes_); }

private slots:
    // Qt Test calls init() and cleanup() around each data row, so boxes from one row are not
    // counted in the next. Resetting in cleanup() also ends the old recorder first; assigning over
    // it here would build the new one while the old one still existed.
    void init() { boxes_ = std::make_unique<Dialogs::Recorder>(); }
    void cleanup() { boxes_.reset(); }

    void formatSizeGb_data()
    {
        QTest::addColumn<double>("gigabytes");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        // The text is right-aligned in eight characters with three decimals: "4.000" has five, so
        // three blanks go in front. Longer texts are not cut, as "1,000.000" with nine characters
        // shows.
        QTest::newRow("4 GB behind three blanks") << 4.0 << kEnglish << QStringLiteral("   4.000");
        QTest::newRow("4 GB with a decimal comma") << 4.0 << kGerman << QStringLiteral("   4,000");
        QTest::newRow("nothing") << 0.0 << kEnglish << QStringLiteral("   0.000");
        // 0.68359375 is 716800 KB divided by 1048576, the size of the second image in the listing
        // rows.
        QTest::newRow("rounded to three decimals") << 0.68359375 << kEnglish << QStringLiteral("   0.684");
        QTest::newRow("999 GB fills the width") << 999.5 << kEnglish << QStringLiteral(" 999.500");
        QTest::newRow("1000 GB has a separator") << 1000.0 << kEnglish << QStringLiteral("1,000.000");
        QTest::newRow("1000 GB, German separators") << 1000.0 << kGerman << QStringLiteral("1.000,000");
        // QLocale::c() leaves out group separators by default, so the expected comma shows that
        // grouping is switched on whatever the locale's own options say.
        QTest::newRow("C locale groups too") << 12345.5 << QLocale::c() << QStringLiteral("12,345.500");
        QTest::newRow("millions") << 2048000.0 << kEnglish << QStringLiteral("2,048,000.000");
    }

    void formatSizeGb()
    {
        QFETCH(double, gigabytes);
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QCOMPARE(FormatSizeGb(gigabytes, locale), expected);
    }

    void parseToc_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<double>>("totals");  // total, used, free
        QTest::addColumn<QStringList>("records");

        // Columns count from 1: type at 1 to 3, size from 5, mode digits at 15 to 30, startup ID
        // from 31 and name from 44 to the end. Here 4194304 KB / 1048576 gives 4.000, and "+1+3"
        // sets modes 1 and 3, which the expected record shows as "13".
        const QByteArray game1 = Line({{1, "DVD"}, {5, "4194304KB"}, {15, "+1+3"},
                                       {31, "SLUS_200.62"}, {44, "Game One"}});
        const QByteArray game2 = Line({{1, "CD"}, {5, " 716800KB"}, {31, "SLES_123.45"},
                                       {44, "Second Game"}});
        // The two blanks after "Third" are part of the name and have to survive into the record.
        const QByteArray game3 = Line({{1, "DVD"}, {5, "8388608KB"}, {15, "+2+5+8"},
                                       {31, "SCUS_971.13"}, {44, "Third  "}});
        // A record reads type, size, startup ID, name and set modes, divided by bars. The type is
        // three characters wide, which is why "CD " keeps a blank when the line goes on after it.
        const QStringList three = {
            QStringLiteral("DVD|   4.000|SLUS_200.62|Game One|13"),
            QStringLiteral("CD |   0.684|SLES_123.45|Second Game|"),
            QStringLiteral("DVD|   8.000|SCUS_971.13|Third  |258")};
        const QList<double> standard = {39.0625, 9.765625, 29.296875};
        const QList<double> none = {0, 0, 0};
        const QList<double> untouched = {kSentinel, kSentinel, kSentinel};
        // Puts one image line between a valid header and valid totals, so that a row built with it
        // varies nothing but that line.
        auto image = [](std::initializer_list<std::pair<int, const char *>> fields) {
            return Lines({kHeader, Line(fields), kTotals});
        };

        // The count is the number of lines less two, for header and totals: five lines give 3.
        QTest::newRow("three images") << Lines({kHeader, game1, game2, game3, kTotals}) << 0 << 3
                                      << standard << three;
        // "\r\n" has to count as one line end and a lone "\r" as another. Were the pair taken as
        // two, empty lines would appear and be counted as images.
        QTest::newRow("carriage returns end lines too")
            << QByteArray(kHeader + "\r\n" + game1 + "\r" + game2 + "\n" + game3 + "\r\n" + kTotals)
            << 0 << 3 << standard << three;
        QTest::newRow("header then totals") << Lines({kHeader, kTotals}) << 0 << 0 << standard
                                            << QStringList();
        // One line less two gives -1. The result is still 0 because the header matched, and the
        // totals are set to zero, so a caller can meet a negative count together with success.
        QTest::newRow("header as the only line") << kHeader << 0 << -1 << none << QStringList();
        QTest::newRow("header as the only line, ended") << Lines({kHeader}) << 0 << -1 << none
                                                        << QStringList();
        // Without a matching header the result is -1 and the count is set to 0, but the totals
        // keep what they held.
        QTest::newRow("empty output") << QByteArray() << -1 << 0 << untouched << QStringList();
        QTest::newRow("a message before the header")
            << Lines({"Warning: disk is slow", kHeader, game1, kTotals}) << -1 << 0 << untouched
            << QStringList();
        QTest::newRow("header in capitals") << Lines({kHeader.toUpper(), game1, kTotals}) << -1 << 0
                                            << untouched << QStringList();
        QTest::newRow("header with a trailing blank") << Lines({kHeader + ' ', game1, kTotals}) << -1
                                                      << 0 << untouched << QStringList();
        // Everything from the zero byte on is dropped before lines are counted. Otherwise the
        // second image and "total 1MB" would raise the count and replace the totals.
        QTest::newRow("a zero byte ends the listing")
            << QByteArray(Lines({kHeader, game1, kTotals}) + '\0' + Lines({game2, "total 1MB"})) << 0
            << 1 << standard << three.mid(0, 1);
        // The last line is taken as totals whatever it holds. Three lines give a count of 1, the
        // second game is lost as an image, and no total or free size can be read from it, so all
        // three values are 0.
        QTest::newRow("no totals line: the last line counts as one")
            << Lines({kHeader, game1, game2}) << 0 << 1 << none << three.mid(0, 1);

        // Sizes.
        QTest::newRow("1000 GB and more")
            << image({{1, "DVD"}, {5, "1048576000KB"}, {31, "SLUS_200.62"}, {44, "Big"}}) << 0 << 1
            << standard << QStringList{QStringLiteral("DVD|1,000.000|SLUS_200.62|Big|")};
        // 640 / 1048576 is about 0.0006, which rounds up to 0.001.
        QTest::newRow("a few kilobytes")
            << image({{1, "CD"}, {5, "640KB"}, {31, "SLUS_000.01"}, {44, "Tiny"}}) << 0 << 1
            << standard << QStringList{QStringLiteral("CD |   0.001|SLUS_000.01|Tiny|")};
        QTest::newRow("a tab before the size")
            << image({{1, "DVD"}, {5, "\t4194304KB"}, {31, "SLUS_200.62"}, {44, "Tab"}}) << 0 << 1
            << standard << QStringList{QStringLiteral("DVD|   4.000|SLUS_200.62|Tab|")};
        // The number has to touch "KB". A size that cannot be read becomes 0.000 and the image
        // stays in the table; the next two rows expect the same for a missing "KB" and for a stray
        // letter among the digits.
        QTest::newRow("a blank between size and KB")
            << image({{1, "DVD"}, {5, "4194304 KB"}, {31, "SLUS_200.62"}, {44, "Gap"}}) << 0 << 1
            << standard << QStringList{QStringLiteral("DVD|   0.000|SLUS_200.62|Gap|")};
        QTest::newRow("a size without KB")
            << image({{1, "DVD"}, {5, "4194304"}, {31, "SLUS_200.62"}, {44, "Bare"}}) << 0 << 1
            << standard << QStringList{QStringLiteral("DVD|   0.000|SLUS_200.62|Bare|")};
        QTest::newRow("a size that is no number")
            << image({{1, "DVD"}, {5, "4x94304KB"}, {31, "SLUS_200.62"}, {44, "Bad"}}) << 0 << 1
            << standard << QStringList{QStringLiteral("DVD|   0.000|SLUS_200.62|Bad|")};

        // Modes.
        QTest::newRow("digits 9 and 0 set nothing")
            << image({{1, "DVD"}, {5, "4194304KB"}, {15, "+9+0"}, {31, "SLUS_200.62"}, {44, "A"}})
            << 0 << 1 << standard << QStringList{QStringLiteral("DVD|   4.000|SLUS_200.62|A|")};
        // The sixteen characters fill columns 15 to 30 exactly. Each digit sets its own field, so
        // the record lists 1 to 8 in ascending order although the line has them descending.
        QTest::newRow("every digit from 1 to 8")
            << image({{1, "DVD"}, {5, "4194304KB"}, {15, "+8+7+6+5+4+3+2+1"}, {31, "SLUS_200.62"},
                      {44, "All"}})
            << 0 << 1 << standard
            << QStringList{QStringLiteral("DVD|   4.000|SLUS_200.62|All|12345678")};
        // Both ends of the mode columns are included. The next row places digits just outside
        // them, at 14 and 31, and expects no mode from these.
        QTest::newRow("digits at characters 15 and 30")
            << image({{1, "DVD"}, {5, "4194304KB"}, {15, "1"}, {30, "8"}, {31, "SLUS_200.62"},
                      {44, "Edges"}})
            << 0 << 1 << standard << QStringList{QStringLiteral("DVD|   4.000|SLUS_200.62|Edges|18")};
        QTest::newRow("digits at characters 14 and 31 and in the name")
            << image({{1, "DVD"}, {5, "4194304KB"}, {14, "2"}, {31, "4LUS_200.62"},
                      {44, "Game 1 5 6"}})
            << 0 << 1 << standard
            << QStringList{QStringLiteral("DVD|   4.000|4LUS_200.62|Game 1 5 6|")};

        // Startup ID and name.
        QTest::newRow("startup ID trimmed, name kept as it is")
            << image({{1, "DVD"}, {5, "4194304KB"}, {31, " SLUS_1\t"}, {44, "  Lead and trail  "}})
            << 0 << 1 << standard
            << QStringList{QStringLiteral("DVD|   4.000|SLUS_1|  Lead and trail  |")};
        // The startup ID ends at character 41, before the name column begins, so the name is empty
        // and no error results.
        QTest::newRow("a line that ends before the name")
            << image({{1, "DVD"}, {5, "4194304KB"}, {31, "SLUS_200.62"}}) << 0 << 1 << standard
            << QStringList{QStringLiteral("DVD|   4.000|SLUS_200.62||")};
        // An empty line between header and totals is still an image: four lines less two give 2.
        // "CD" alone has no third character, so the type is not padded here.
        QTest::newRow("short and empty image lines")
            << Lines({kHeader, "CD", "", kTotals}) << 0 << 2 << standard
            << QStringList{QStringLiteral("CD|   0.000|||"), QStringLiteral("|   0.000|||")};

        // Totals.
        QTest::newRow("a character after the free MB")
            << Lines({kHeader, kTotals + '.'}) << 0 << 0 << QList<double>{39.0625, 39.0625, 0}
            << QStringList();
        // Missing free space counts as 0, and used = total - free then equals the whole 39.0625.
        QTest::newRow("no free space given") << Lines({kHeader, "total 40000MB"}) << 0 << 0
                                             << QList<double>{39.0625, 39.0625, 0} << QStringList();
        // "40000" is not followed directly by "MB", so the total is 0. Used is not held at zero: 0
        // - 29.296875 stays negative.
        QTest::newRow("a total without MB")
            << Lines({kHeader, "total 40000, available 30000MB"}) << 0 << 0
            << QList<double>{0, -29.296875, 29.296875} << QStringList();
        QTest::newRow("blanks before the total")
            << Lines({kHeader, "total      40000MB, available 30000MB"}) << 0 << 0 << standard
            << QStringList();
        // The colon stands at character 6, where a blank usually is, and is taken as part of the
        // number, which then reads as 0. After "available" it is different: the next row has a
        // colon there and expects the number to be read.
        QTest::newRow("a total that starts before character 6")
            << Lines({kHeader, "total:40000MB, available 30000MB"}) << 0 << 0
            << QList<double>{0, -29.296875, 29.296875} << QStringList();
        QTest::newRow("any one character after available")
            << Lines({kHeader, "total 40000MB, used 10000MB, available:30000MB"}) << 0 << 0
            << standard << QStringList();
        QTest::newRow("two terabytes") << Lines({kHeader, "total 2097152MB, used 0MB, available 2097152MB"})
                                       << 0 << 0 << QList<double>{2048, 0, 2048} << QStringList();
    }

    void parseToc()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, result);
        QFETCH(int, count);
        QFETCH(QList<double>, totals);
        QFETCH(QStringList, records);

        // The table starts larger than these listings need and has to keep its 201 entries, so a
        // short listing does not shrink it. The odd start value of n proves that the count is
        // written even when the header does not match.
        QList<TTesk_Toc> table(201);
        int32_t n = 12345;
        TDiskTotals t{kSentinel, kSentinel, kSentinel};
        QCOMPARE(ParseToc(output, table, n, t, kEnglish), result);
        QCOMPARE(n, count);
        QCOMPARE(QList<double>({t.Total, t.Used, t.Free}), totals);
        QCOMPARE(Describe(table, n), records);
        QCOMPARE(table.size(), 201);
    }

    void parseTocWithGermanSeparators()
    {
        const QByteArray output = Lines(
            {kHeader, Line({{1, "DVD"}, {5, "4194304KB"}, {31, "SLUS_200.62"}, {44, "Eins"}}),
             Line({{1, "DVD"}, {5, "1048576000KB"}, {31, "SLUS_200.63"}, {44, "Zwei"}}), kTotals});
        // SizeGb holds finished text, so the separators are fixed while parsing and cannot follow
        // a later change of locale.
        QList<TTesk_Toc> table(201);
        int32_t count = 0;
        TDiskTotals totals;
        QCOMPARE(ParseToc(output, table, count, totals, kGerman), 0);
        QCOMPARE(table[0].SizeGb, QStringLiteral("   4,000"));
        QCOMPARE(table[1].SizeGb, QStringLiteral("1.000,000"));
    }

    void moreImagesThanTheTableHolds()
    {
        QList<QByteArray> lines = {kHeader};
        for (int i = 0; i < 250; ++i) {
            const QByteArray id = "SLUS_" + QByteArray::number(i).rightJustified(3, '0') + ".00";
            const QByteArray name = "Image " + QByteArray::number(i);
            // Line() copies the texts before it returns, so the pointers into id and name need to
            // stay valid just for this call.
            lines << Line({{1, "DVD"}, {5, "4194304KB"}, {31, id.constData()}, {44, name.constData()}});
        }
        lines << kTotals;

        QList<TTesk_Toc> table(201);
        int32_t count = 0;
        TDiskTotals totals;
        QCOMPARE(ParseToc(Lines(lines), table, count, totals, kEnglish), 0);
        QCOMPARE(count, 250);
        // 250 images exceed the 201 entries, so the table grows to the count. Index 200 is the
        // last entry that existed before and 249 the last one added; both are checked to catch
        // records lost or shifted at the seam.
        QCOMPARE(table.size(), 250);
        QCOMPARE(Describe(table[0]), QStringLiteral("DVD|   4.000|SLUS_000.00|Image 0|"));
        QCOMPARE(Describe(table[200]), QStringLiteral("DVD|   4.000|SLUS_200.00|Image 200|"));
        QCOMPARE(Describe(table[249]), QStringLiteral("DVD|   4.000|SLUS_249.00|Image 249|"));
        QCOMPARE(totals.Free, 29.296875);

        // A larger table keeps its size; an empty one grows from nothing.
        QList<TTesk_Toc> large(300);
        QCOMPARE(ParseToc(Lines(lines), large, count, totals, kEnglish), 0);
        QCOMPARE(large.size(), 300);
        QCOMPARE(large[249].ImageName, QStringLiteral("Image 249"));
        QList<TTesk_Toc> empty;
        QCOMPARE(ParseToc(Lines(lines), empty, count, totals, kEnglish), 0);
        QCOMPARE(empty.size(), 250);
        QCOMPARE(count, 250);
    }

    void modeOutsideOneToEight()
    {
        TTesk_Toc record;
        // Numbers outside 1 to 8 are ignored when setting and give an empty text when reading. The
        // four bare bars below show that no other field was hit, and that a new record has an
        // empty size, not "   0.000".
        record.SetMode(0, QStringLiteral("X"));
        record.SetMode(9, QStringLiteral("X"));
        QCOMPARE(record.Mode(0), QString());
        QCOMPARE(record.Mode(9), QString());
        QCOMPARE(record.Mode(-1), QString());
        QCOMPARE(Describe(record), QStringLiteral("||||"));
        record.SetMode(8, QStringLiteral("X"));
        QCOMPARE(record.Mode8, QStringLiteral("X"));
        QCOMPARE(record.Mode(8), QStringLiteral("X"));
    }

    void parseDevices_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("consoleOnly");
        QTest::addColumn<bool>("withDisks");
        QTest::addColumn<bool>("withDrives");
        QTest::addColumn<QStringList>("disks");
        QTest::addColumn<QStringList>("drives");

        // A device line starts with exactly one tab followed by "hdd" or "cd" in small letters.
        // The last five lines, except none of the "cd9" kind, break this with a blank, no tab,
        // capitals or two tabs. The headings play no part in sorting devices into lists.
        const QList<QByteArray> listing = {
            "Hard disks:",
            "\thdd1:  40000MB, formatted Playstation 2 HDD",
            "\thdd2:  80000MB, not a Playstation 2 HDD",
            "\thdd3:  120000MB",
            "Optical drives:",
            "\tcd0:  4480MB, DVD-ROM, SLUS_200.62",
            "\tcd1: no disc",
            "\tcd9",
            " hdd5:  1MB, formatted Playstation 2 HDD",
            "hdd6:  1MB",
            "\tHDD7:  1MB",
            "\t\tcd2:  5MB",
        };
        // Both lists start with this entry, and its presence in the results shows that the parser
        // appends and does not clear.
        const QString kept = QStringLiteral("entry from before");
        // Disk entries are compared to the character: "hdd2" keeps the comma after its size, while
        // "hdd1" and "hdd3" have none. A drive entry is the whole line without its tab.
        const QStringList allDisks = {kept, QStringLiteral("hdd1:  40000MB [PS2]"),
                                      QStringLiteral("hdd2:  80000MB, [PC]"),
                                      QStringLiteral("hdd3:  120000MB [PC]")};
        const QStringList allDrives = {kept, QStringLiteral("cd0:  4480MB, DVD-ROM, SLUS_200.62"),
                                       QStringLiteral("cd1: no disc"), QStringLiteral("cd9")};

        QTest::newRow("every device") << Lines(listing) << false << true << true << allDisks
                                      << allDrives;
        QTest::newRow("carriage returns") << Lines(listing, "\r\n") << false << true << true
                                          << allDisks << allDrives;
        // The console filter drops the two [PC] disks and leaves the optical drives alone.
        QTest::newRow("console disks only")
            << Lines(listing) << true << true << true
            << QStringList{kept, QStringLiteral("hdd1:  40000MB [PS2]")} << allDrives;
        QTest::newRow("disks only") << Lines(listing) << false << true << false << allDisks
                                    << QStringList{kept};
        QTest::newRow("drives only") << Lines(listing) << false << false << true << QStringList{kept}
                                     << allDrives;
        QTest::newRow("nothing recognised") << QByteArray("no devices\n\n") << false << true << true
                                            << QStringList{kept} << QStringList{kept};
        QTest::newRow("empty output") << QByteArray() << false << true << true << QStringList{kept}
                                      << QStringList{kept};
        // Without "MB" there is no size to cut at and the text before the tag is empty. The tag is
        // still chosen by looking for the formatted phrase, so "hdd8" becomes " [PS2]" and the
        // others " [PC]".
        QTest::newRow("markers missing")
            << Lines({"\thdd4: unreadable", "\thdd8: formatted Playstation 2 HDD", "\thdd"}) << false
            << true << true
            << QStringList{kept, QStringLiteral(" [PC]"), QStringLiteral(" [PS2]"),
                           QStringLiteral(" [PC]")}
            << QStringList{kept};
    }

    void parseDevices()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, consoleOnly);
        QFETCH(bool, withDisks);
        QFETCH(bool, withDrives);
        QFETCH(QStringList, disks);
        QFETCH(QStringList, drives);

        QStringList diskList{QStringLiteral("entry from before")};
        QStringList driveList{QStringLiteral("entry from before")};
        // A null pointer means that this kind of device is not wanted; the matching local list
        // then has to keep its single old entry.
        ParseDevices(output, withDisks ? &diskList : nullptr, withDrives ? &driveList : nullptr,
                     consoleOnly);
        QCOMPARE(diskList, disks);
        QCOMPARE(driveList, drives);
    }

    void parseDiscInfo_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<QByteArray>("title");

        QTest::newRow("one line") << QByteArray("\"SLUS_200.62\" \"Game One\"\n") << true
                                  << QByteArray("SLUS_200.62") << QByteArray("Game One");
        QTest::newRow("without a line end") << QByteArray("\"SLUS_200.62\" \"Game One\"") << true
                                            << QByteArray("SLUS_200.62") << QByteArray("Game One");
        QTest::newRow("carriage return and line feed")
            << QByteArray("\"SLES_123.45\"\t\"Two\"\r\n") << true << QByteArray("SLES_123.45")
            << QByteArray("Two");
        // The answer has to be the sole line, since it is not searched for among others. One line
        // end after it is accepted, but in the next row a second one makes an extra empty line and
        // the call fails.
        QTest::newRow("a warning before the answer")
            << QByteArray("warning: slow drive\n\"SLUS_200.62\" \"Game One\"\n") << false
            << QByteArray() << QByteArray();
        QTest::newRow("the answer and a second line")
            << QByteArray("\"SLUS_200.62\" \"Game One\"\r\n\r\n") << false << QByteArray()
            << QByteArray();
        QTest::newRow("empty output") << QByteArray() << false << QByteArray() << QByteArray();
        // The title runs from the third quote to the fourth, so an inner quote ends it after "Say
        // ".
        QTest::newRow("a title cut at a quote")
            << QByteArray("\"SLUS_200.62\" \"Say \"Hi\" now\"\n") << true << QByteArray("SLUS_200.62")
            << QByteArray("Say ");
        QTest::newRow("what follows the title is ignored")
            << QByteArray("\"SCUS_971.13\" \"Title\" 4.3 GB\n") << true << QByteArray("SCUS_971.13")
            << QByteArray("Title");
        QTest::newRow("empty startup ID") << QByteArray("\"\" \"Only Title\"\n") << true << QByteArray()
                                          << QByteArray("Only Title");
        QTest::newRow("no title") << QByteArray("\"SLUS_200.62\"\n") << true
                                  << QByteArray("SLUS_200.62") << QByteArray();
        // A title without its closing quote comes out empty and the call still succeeds. Even a
        // line without quotes gives true with both texts empty, so true says that one line was
        // read, not that a disc was recognised.
        QTest::newRow("an unclosed title") << QByteArray("\"SLUS_200.62\" \"Open\n") << true
                                           << QByteArray("SLUS_200.62") << QByteArray();
        QTest::newRow("no quotes at all") << QByteArray("not a disc\n") << true << QByteArray()
                                          << QByteArray();
        // The length of 26 is given because the constructor would otherwise stop at the zero byte,
        // and the row would test nothing. If the parser read past that byte, "second" would be
        // another line and the result false.
        QTest::newRow("a zero byte ends the answer")
            << QByteArray("\"SLUS_200.62\" \"A\"\n\0second\n", 26) << true << QByteArray("SLUS_200.62")
            << QByteArray("A");
    }

    void parseDiscInfo()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, ok);
        QFETCH(QByteArray, startupId);
        QFETCH(QByteArray, title);
        QByteArray id = "old id";
        QByteArray name = "old title";
        QCOMPARE(ParseDiscInfo(output, id, name), ok);
        // On failure both outputs keep their old values; on success they are overwritten, if need
        // be with empty texts.
        QCOMPARE(id, ok ? startupId : QByteArray("old id"));
        QCOMPARE(name, ok ? title : QByteArray("old title"));
    }

    // The same cases, printed by a tool run; sizes follow the regional settings, which
    // main() sets to English (United States).
    void readToc_data() { parseToc_data(); }
    // ReadToc takes no locale, unlike ParseToc. Command and target have to arrive as two separate
    // arguments, and a listing that cannot be parsed gives -1 without a message box.
    void readToc()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, result);
        QFETCH(int, count);
        QFETCH(QList<double>, totals);
        QFETCH(QStringList, records);

        FakeTool tool;
        tool.Answer(output);
        QList<TTesk_Toc> table(201);
        int32_t n = 12345;
        TDiskTotals t{kSentinel, kSentinel, kSentinel};
        QCOMPARE(tool.Tesk()->ReadToc(table, n, t), result);
        QCOMPARE(tool.Arguments(), QStringList({QStringLiteral("tesk_toc"), QStringLiteral("192.168.0.10")}));
        QCOMPARE(n, count);
        QCOMPARE(QList<double>({t.Total, t.Used, t.Free}), totals);
        QCOMPARE(Describe(table, n), records);
        QCOMPARE(BoxTexts(), QStringList());
    }

    void readTocAfterTheToolFailed()
    {
        FakeTool tool;
        // The listing is complete although the tool ends with status 106. ReadToc still parses it
        // and returns 0; the failure shows up solely as a message box that begins with the target,
        // so the result alone does not reveal it.
        tool.Answer(Lines({kHeader, Line({{1, "DVD"}, {5, "4194304KB"}, {31, "SLUS_200.62"}, {44, "G"}}),
                           kTotals}),
                    106);
        QList<TTesk_Toc> table(201);
        int32_t count = 0;
        TDiskTotals totals;
        QCOMPARE(tool.Tesk()->ReadToc(table, count, totals), 0);
        QCOMPARE(count, 1);
        QCOMPARE(table[0].ImageName, QStringLiteral("G"));
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral(
                                 "Garvo Client reports an error:\r\r192.168.0.10: not enough free space.")});
    }

    void listingsWithoutTheTool()
    {
        FakeTool tool;  // never answers: there is no program to start
        QList<TTesk_Toc> table(201);
        int32_t count = 12345;
        TDiskTotals totals{kSentinel, kSentinel, kSentinel};
        QCOMPARE(tool.Tesk()->ReadToc(table, count, totals), -1);
        // Here the count is left alone, whereas a run whose output lacks the header sets it to 0.
        // Both return -1.
        QCOMPARE(count, 12345);
        QCOMPARE(totals.Total, kSentinel);

        QStringList disks;
        QStringList drives;
        QVERIFY(!tool.Tesk()->QueryDevices(&disks, &drives, false));
        QByteArray id = "old id";
        QByteArray title = "old title";
        QVERIFY(!tool.Tesk()->DiscInfo("cd0:", id, title));
        QCOMPARE(id, QByteArray("old id"));
        QCOMPARE(title, QByteArray("old title"));
        // The missing tool is said once, not at every listing.
        const QStringList boxes = BoxTexts();
        // Three calls on three separate objects leave one box. Checking the size first also keeps
        // first() below from being called on an empty list.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("The console tool %1 was not found.")
                                              .arg(ToolPath::DefaultName())),
                 qPrintable(boxes.first()));
        // Where it was looked for, written as the system writes paths.
        const QString beside = QDir::toNativeSeparators(tool.Path(ToolPath::DefaultName()));
        QVERIFY2(boxes.first().contains(QStringLiteral("\r  ") + beside + QLatin1Char('\r')),
                 qPrintable(boxes.first()));
    }

    void queryDevices_data() { parseDevices_data(); }
    void queryDevices()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, consoleOnly);
        QFETCH(bool, withDisks);
        QFETCH(bool, withDrives);
        QFETCH(QStringList, disks);
        QFETCH(QStringList, drives);

        FakeTool tool;
        tool.Answer(output);
        QStringList diskList{QStringLiteral("entry from before")};
        QStringList driveList{QStringLiteral("entry from before")};
        // Success means that the tool ran: rows with empty or unknown output expect true as well,
        // with nothing added to the lists.
        QVERIFY(tool.Tesk()->QueryDevices(withDisks ? &diskList : nullptr,
                                          withDrives ? &driveList : nullptr, consoleOnly));
        QCOMPARE(tool.Arguments(), QStringList{QStringLiteral("query")});
        QCOMPARE(diskList, disks);
        QCOMPARE(driveList, drives);
    }

    void queryDevicesWithoutAList()
    {
        FakeTool tool;
        tool.Answer("\thdd1:  40000MB, formatted Playstation 2 HDD\n");
        // With both lists null there is nothing to fill, so the call returns false before starting
        // the tool.
        QVERIFY(!tool.Tesk()->QueryDevices(nullptr, nullptr, false));
        QCOMPARE(tool.Arguments(), QStringList());  // the tool was not run
    }

    void discInfo_data() { parseDiscInfo_data(); }
    void discInfo()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, ok);
        QFETCH(QByteArray, startupId);
        QFETCH(QByteArray, title);

        FakeTool tool;
        tool.Answer(output);
        QByteArray id = "old id";
        QByteArray name = "old title";
        // The target "hdd1:" does not appear among the arguments, because the query concerns the
        // source alone.
        QCOMPARE(tool.Tesk("hdd1:")->DiscInfo("cd0:", id, name), ok);
        QCOMPARE(tool.Arguments(), QStringList({QStringLiteral("cdvd_info"), QStringLiteral("cd0:")}));
        QCOMPARE(id, ok ? startupId : QByteArray("old id"));
        QCOMPARE(name, ok ? title : QByteArray("old title"));
    }

    // The source reaches the tool as one argument, whatever characters its path holds.
    void discInfoSource_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("create");
        QTest::newRow("plain image file") << QStringLiteral("game.iso") << true;
        QTest::newRow("blanks in the name") << QStringLiteral("my  game.iso") << true;
        // Windows' file names hold no tabs, quotes or backslashes.
#if !defined(_WIN32)
        QTest::newRow("a tab in the name") << QStringLiteral("tab\tgame.iso") << true;
        QTest::newRow("a quote in the name") << QStringLiteral("say \"hi\".iso") << true;
        // A backslash at the end is the hard case for quoting: left as it is, it would stand right
        // before the closing quote and could escape it.
        QTest::newRow("quote and trailing backslash") << QStringLiteral("odd\"name\\") << true;
#endif
        QTest::newRow("missing file with a blank") << QStringLiteral("gone game.iso") << false;
    }

    void discInfoSource()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, create);

        FakeTool tool;
        tool.Answer("\"SLUS_200.62\" \"Game One\"\n");
        const QString path = tool.Path(fileName);
        if (create) {
            // An empty file is enough, since the tool prints a fixed answer and the test is about
            // the path. The block closes the file before the tool runs.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QByteArray id;
        QByteArray title;
        QVERIFY(tool.Tesk("192.168.0.10")->DiscInfo(path.toLocal8Bit(), id, title));
        // An image file goes by its short (8.3) path, which elsewhere is the path itself.
        const QString given = create ? QString::fromLocal8Bit(Paths::ShortPathName(path.toLocal8Bit()))
                                     : path;
        // An empty path would mean that the lookup of the short form failed, which is better
        // reported here than as a puzzling difference in arguments.
        QVERIFY(!given.isEmpty());
        QCOMPARE(tool.Arguments(), QStringList({QStringLiteral("cdvd_info"), given}));
        QCOMPARE(id, QByteArray("SLUS_200.62"));
        QCOMPARE(title, QByteArray("Game One"));
    }
};

int main(int argc, char **argv)
{
    // Sizes are formatted with the user's regional settings; fix them for the tool runs.
    qputenv("LC_ALL", "en_US.UTF-8");
    // The application object takes up the locale from the environment when it is built on Unix, so
    // the variable has to be set before this line. That order is why main() is written out here
    // instead of using QTEST_MAIN.
    QApplication app(argc, argv);
    TestListings test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_listings.moc"
