// The compact table of contents: read while the listing arrives in pieces, it gives what
// the parser of the whole text gives; the image list's model sorts every column by its
// value and filters by name or startup ID, the selection following its images.
#include <QItemSelectionModel>
#include <QTest>

#include "tests/support/listingskit.h"
#include "client/u_tocmodel.h"

namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QByteArray kHeader = QByteArrayLiteral("type     size flags           startup      name");
const QByteArray kTotals =
    QByteArrayLiteral("Total 16000MB, used 13000MB, available 3000MB");

// An image line in the tool's columns.
QByteArray Image(const char *type, qint64 kb, const char *flags, const char *id,
                 const QByteArray &name)
{
    return QByteArray(type).leftJustified(3, ' ') + ' '
        + (QByteArray::number(kb) + "KB").rightJustified(9, ' ') + ' '
        + QByteArray(flags).leftJustified(16, ' ') + QByteArray(id).leftJustified(13, ' ')
        + name;
}

struct TParsed {
    int result = 0;
    int32_t count = 0;
    TDiskTotals totals;
    QStringList records;
};

TParsed Whole(const QByteArray &output)
{
    TParsed parsed;
    QList<TTesk_Toc> table;
    parsed.result = ParseToc(output, table, parsed.count, parsed.totals, kEnglish);
    for (int i = 0; i < parsed.count && i < table.size(); ++i)
        parsed.records << ListingKit::Describe(table[i]);
    return parsed;
}

// The output handed over as a growing text, piece by piece, as the tool's chunks come.
TParsed Streamed(const QByteArray &output, const QList<qsizetype> &cuts, bool take)
{
    TParsed parsed;
    TTocReader reader;
    QByteArray arrived;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        arrived += output.mid(from, cut - from);
        from = cut;
        reader.Feed(arrived, false);
        if (take)
            reader.TakeRead(arrived);
    }
    arrived += output.mid(from);
    parsed.result = reader.Finish(arrived, parsed.count, parsed.totals);
    for (int i = 0; i < reader.List().Count(); ++i) {
        TTesk_Toc record = reader.List().Record(i, kEnglish);
        parsed.records << ListingKit::Describe(record);
    }
    return parsed;
}

TTocList ListOf(const QList<QByteArray> &lines)
{
    TTocList list;
    for (const QByteArray &line : lines)
        list.Append(line);
    return list;
}

QStringList Column(const TTocModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

} // namespace

class TestTocList : public QObject {
    Q_OBJECT

private slots:
    void streamedEqualsWhole_data();
    void streamedEqualsWhole();
    void rawNameKeepsItsBytes();
    void sortsEachColumnByItsValue_data();
    void sortsEachColumnByItsValue();
    void filterNarrowsAndWidens();
    void namesBeyondAsciiOrderAndMatchAsText();
    void selectionFollowsItsImages();
};

void TestTocList::streamedEqualsWhole_data()
{
    QTest::addColumn<QByteArray>("output");
    const QByteArray a = Image("DVD", 4194304, "+1+3", "SLUS_200.62", "Beta Game");
    const QByteArray b = Image("CD", 1024, "", "SLES_123.45", "Alpha  Game ");
    QTest::newRow("LF") << kHeader + '\n' + a + '\n' + b + '\n' + kTotals + '\n';
    QTest::newRow("CR LF") << kHeader + "\r\n" + a + "\r\n" + b + "\r\n" + kTotals + "\r\n";
    QTest::newRow("CR") << kHeader + '\r' + a + '\r' + b + '\r' + kTotals;
    QTest::newRow("mixed, empty line") << kHeader + "\r\n" + a + "\r\r\n" + b + '\n' + kTotals;
    QTest::newRow("totals without line end") << kHeader + '\n' + a + '\n' + kTotals;
    QTest::newRow("header, totals") << kHeader + '\n' + kTotals + '\n';
    QTest::newRow("header only") << kHeader + "\r\n";
    QTest::newRow("header without end") << kHeader;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("zero byte ends the text")
        << kHeader + '\n' + a + '\n' + kTotals + '\n' + QByteArray(1, '\0') + b + '\n';
    QTest::newRow("zero byte inside a line") << kHeader + '\n' + a + '\n' + b.left(20)
            + QByteArray(1, '\0') + b.mid(20) + '\n' + kTotals;
    QTest::newRow("not the header") << "Type" + kHeader.mid(4) + '\n' + a + '\n' + kTotals;
    QTest::newRow("short lines") << kHeader + "\nCD\n\nDVD  12KB 1\n" + kTotals;
}

void TestTocList::streamedEqualsWhole()
{
    QFETCH(QByteArray, output);
    const TParsed whole = Whole(output);
    QList<QList<qsizetype>> cuttings = {{}};
    // Every cut: a CR LF torn apart included.
    for (qsizetype at = 1; at < output.size(); ++at)
        cuttings << QList<qsizetype>{at};
    QList<qsizetype> bytes;
    for (qsizetype at = 1; at < output.size(); ++at)
        bytes << at;
    cuttings << bytes;
    // Read lines taken out of the text as they are read, or left in it.
    for (const bool take : {false, true}) {
        for (const QList<qsizetype> &cuts : cuttings) {
            const TParsed streamed = Streamed(output, cuts, take);
            const QByteArray where = "cuts " + QByteArray::number(cuts.value(0)) + " ("
                + QByteArray::number(cuts.size()) + (take ? "), taken" : ")");
            QVERIFY2(streamed.result == whole.result, where);
            QVERIFY2(streamed.count == whole.count, where);
            QVERIFY2(streamed.records == whole.records, where);
            QVERIFY2(streamed.totals.Total == whole.totals.Total, where);
            QVERIFY2(streamed.totals.Free == whole.totals.Free, where);
            QVERIFY2(streamed.totals.Used == whole.totals.Used, where);
        }
    }
}

void TestTocList::rawNameKeepsItsBytes()
{
    // Not valid UTF-8: the shown name replaces the byte, the name for the tool keeps it.
    const QByteArray name = QByteArrayLiteral("Caf\xe9 \"Game\"");
    const TTocList list = ListOf({Image("CD", 10, "", "SLES_1", name)});
    QCOMPARE(list.RawName(0), name);
    QVERIFY(list.Name(0).startsWith(u"Caf"));
}

void TestTocList::sortsEachColumnByItsValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    // Names in the order that ties keep in both directions.
    QTest::newRow("name") << int(TTocModel::NameColumn) << QStringList{"a", "b", "c", "d"};
    QTest::newRow("startup") << int(TTocModel::StartupColumn) << QStringList{"a", "d", "c", "b"};
    QTest::newRow("type") << int(TTocModel::TypeColumn) << QStringList{"b", "d", "a", "c"};
    // 9 KB, 10 KB, 1000000 KB, 1000000 KB: by number, not by text.
    QTest::newRow("size") << int(TTocModel::SizeColumn) << QStringList{"d", "a", "b", "c"};
    QTest::newRow("M3") << int(TTocModel::FirstModeColumn + 2) << QStringList{"b", "d", "a", "c"};
}

void TestTocList::sortsEachColumnByItsValue()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    TTocModel model;
    // Listed out of order; the list starts in the order of the names.
    model.SetList(ListOf({Image("DVD", 1000000, "3", "SLUS_2", "c"),
                          Image("DVD", 10, "13", "SLES_2", "a"),
                          Image("CD", 1000000, "", "SLUS_3", "b"),
                          Image("CD", 9, "1", "SLES_3", "d")}));
    QCOMPARE(Column(model, 0), (QStringList{"a", "b", "c", "d"}));
    model.sort(column, Qt::AscendingOrder);
    QCOMPARE(Column(model, 0), ascending);
    model.sort(column, Qt::DescendingOrder);
    // Reversed, except that equal values stay in their names' order.
    QStringList descending = Column(model, 0);
    if (column == TTocModel::SizeColumn)
        QCOMPARE(descending, (QStringList{"b", "c", "a", "d"}));
    else if (column == TTocModel::NameColumn || column == TTocModel::StartupColumn) {
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(descending, ascending);
    } else
        QCOMPARE(descending, (QStringList{"a", "c", "b", "d"}));
}

void TestTocList::filterNarrowsAndWidens()
{
    TTocModel model;
    model.SetList(ListOf({Image("DVD", 1, "", "SLUS_200.62", "Gran Turismo"),
                          Image("DVD", 2, "", "SLES_501.23", "Grand Theft"),
                          Image("CD", 3, "", "SCES_100.01", "Tekken")}));
    model.sort(TTocModel::SizeColumn, Qt::DescendingOrder);
    QCOMPARE(Column(model, 0), (QStringList{"Tekken", "Grand Theft", "Gran Turismo"}));
    // Typed letter by letter, any case; a startup ID matches too.
    const QList<QPair<QString, QStringList>> steps = {
        {"g", {"Grand Theft", "Gran Turismo"}},
        {"gran", {"Grand Theft", "Gran Turismo"}},
        {"grand", {"Grand Theft"}},
        {"gran", {"Grand Theft", "Gran Turismo"}},
        {"", {"Tekken", "Grand Theft", "Gran Turismo"}},
        {"sces", {"Tekken"}},
        {"501.2", {"Grand Theft"}},
        {"nothing", {}},
    };
    for (const auto &[text, rows] : steps) {
        model.SetFilter(text);
        QVERIFY2(Column(model, 0) == rows, qPrintable(text));
    }
    QCOMPARE(model.ImageCount(), 3);
}

void TestTocList::namesBeyondAsciiOrderAndMatchAsText()
{
    // The tool prints the names as the program gave them to it: in the program's 8-bit
    // text, UTF-8 on Linux, the ANSI code page on Windows.
    const QByteArray emile = u"\u00c9mile"_qs.toLocal8Bit();
    const QByteArray ete = u"\u00e9t\u00e9"_qs.toLocal8Bit();
    QVERIFY2(QString::fromLocal8Bit(emile + ete) == u"\u00c9mile\u00e9t\u00e9"_qs,
             "this system's 8-bit text has no E with an acute accent");
    TTocModel model;
    model.SetList(ListOf({Image("CD", 1, "", "SLES_1", emile),
                          Image("CD", 2, "", "SLES_2", "apple"), Image("CD", 3, "", "SLES_3", "Zed"),
                          Image("CD", 4, "", "SLES_4", ete)}));
    QCOMPARE(Column(model, 0), (QStringList{u"Zed"_qs, u"apple"_qs, u"\u00c9mile"_qs,
                                            u"\u00e9t\u00e9"_qs}));
    model.SetFilter(QStringLiteral("\u00c9"));
    QCOMPARE(Column(model, 0), (QStringList{u"\u00c9mile"_qs, u"\u00e9t\u00e9"_qs}));
}

void TestTocList::selectionFollowsItsImages()
{
    TTocModel model;
    QItemSelectionModel selection(&model);
    model.SetList(ListOf({Image("CD", 3, "", "SLES_1", "a"), Image("CD", 2, "", "SLES_2", "b"),
                          Image("CD", 1, "", "SLES_3", "c")}));
    const auto select = [&](int row) {
        selection.select(model.index(row, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    const auto selected = [&] {
        QStringList names;
        for (const QModelIndex &row : selection.selectedRows())
            names << row.data().toString();
        names.sort();
        return names;
    };
    select(0);
    select(2);
    model.sort(TTocModel::SizeColumn, Qt::AscendingOrder);
    QCOMPARE(Column(model, 0), (QStringList{"c", "b", "a"}));
    QCOMPARE(selected(), (QStringList{"a", "c"}));
    // A hidden image leaves the selection and does not come back with the filter's end.
    model.SetFilter(QStringLiteral("SLES_3"));
    QCOMPARE(selected(), QStringList{"c"});
    model.SetFilter(QString());
    QCOMPARE(selected(), QStringList{"c"});
}

QTEST_GUILESS_MAIN(TestTocList)
#include "test_toclist.moc"
