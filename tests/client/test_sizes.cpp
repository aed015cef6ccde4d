// Sizes as the windows tell them, and the disc size a "cdvd_info" answer may tell.
#include <QLocale>
#include <QTest>

#include "client/u_listings.h"
#include "client/u_sizes.h"

namespace {

// Checks byte counts turned into text for the user, and the tool's text turned back into a byte
// count. Each _data function fills a table for the test of the same name, which runs once per row
// and compares the whole result. No state is shared between the tests, so rows can be added or
// moved freely.
constexpr qint64 MiB = Sizes::MiB;
constexpr qint64 GiB = Sizes::GiB;

} // namespace

class TestSizes : public QObject {
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << qint64(0) << "C"
                                 << "0 MB";
        // One byte more than half a MB, so the result does not hang on how an exact half is
        // rounded.
        QTest::newRow("a part of a MB rounds") << MiB / 2 + 1 << "C"
                                               << "1 MB";
        QTest::newRow("812 MB") << 812 * MiB << "C"
                                << "812 MB";
        // 972 / 1024 = 0.949 would show as 0.9 GB, so the size stays in MB; 973 / 1024 = 0.950 is
        // the first to reach 1.0.
        QTest::newRow("just below the GB's 1.0") << 972 * MiB << "C"
                                                 << "972 MB";
        QTest::newRow("shows as 1.0 GB") << 973 * MiB << "C"
                                         << "1.0 GB";
        QTest::newRow("23.4 GB") << qint64(23.4 * GiB) << "C"
                                 << "23.4 GB";
        // 1000 GB are 0.98 TB, which would round to 1.0 but still shows in GB: the step to TB
        // comes later than the step to GB.
        QTest::newRow("group separator") << 1000 * GiB << "en_US"
                                         << "1,000.0 GB";
        // 1000 MB are 0.98 GB, so this is 1023.98 GB and would round to 1,024.0; only then does
        // the TB take over.
        QTest::newRow("would show 1,024.0 GB") << 1023 * GiB + 1000 * MiB << "C"
                                               << "1.0 TB";
        // The cast cuts 1228.8 to 1228 GB, and 1228 / 1024 = 1.199 still shows as 1.2.
        QTest::newRow("1.2 TB") << qint64(1.2 * 1024) * GiB << "C"
                                << "1.2 TB";
        QTest::newRow("German decimal comma") << qint64(12.1 * GiB) << "de_DE"
                                              << "12,1 GB";
    }
    void text()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        QCOMPARE(Sizes::Text(bytes, QLocale(locale)), shown);
    }

    // The done part in the unit of the whole, which alone carries the unit's name.
    void part_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("shown");
        QTest::newRow("GB") << qint64(14.2 * GiB) << qint64(31 * GiB) << "14.2 of 31.0 GB";
        // 300 / 1024 = 0.29, shown as 0.3 because the total is in GB; alone it would read 300 MB.
        QTest::newRow("MB of a GB") << 300 * MiB << qint64(2.5 * GiB) << "0.3 of 2.5 GB";
        QTest::newRow("MB") << 12 * MiB << 400 * MiB << "12 of 400 MB";
        QTest::newRow("nothing yet") << qint64(0) << 2 * 1024 * GiB << "0.0 of 2.0 TB";
    }
    void part()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(QString, shown);
        // The first %s takes the done part, the second the total with its unit.
        QCOMPARE(Sizes::Part(done, total, QStringLiteral("%s of %s"), QLocale::c()), shown);
    }

    void wholeMb()
    {
        // WholeMb() rounds up: a single byte already takes a full MB, while 0 and exact multiples
        // stay as they are.
        QCOMPARE(Sizes::WholeMb(0), qint64(0));
        QCOMPARE(Sizes::WholeMb(1), MiB);
        QCOMPARE(Sizes::WholeMb(MiB), MiB);
        QCOMPARE(Sizes::WholeMb(MiB + 1), 2 * MiB);
        // The listing's GB are its MB divided by 1024: back to the same MB.
        QCOMPARE(Sizes::FromGb(12390.0 / 1024), 12390 * MiB);
    }

    void discBytes_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("told") << QByteArray("\"SLES_123.45\" \"GAME\" 6144KB\n")
                              << qint64(6144) * 1024;
        QTest::newRow("blanks around")
            << QByteArray("\"SLES_123.45\" \"GAME\"   12KB  \r\n") << qint64(12) * 1024;
        // -1 stands for a size that was not told, and the rows below must give it for malformed
        // answers too.
        QTest::newRow("not told") << QByteArray("\"SLES_123.45\" \"GAME\"\n") << qint64(-1);
        QTest::newRow("no unit") << QByteArray("\"SLES_123.45\" \"GAME\" 6144\n") << qint64(-1);
        QTest::newRow("not a number")
            << QByteArray("\"SLES_123.45\" \"GAME\" manyKB\n") << qint64(-1);
        // A size of zero counts as not told, so callers never get 0 from such an answer.
        QTest::newRow("zero") << QByteArray("\"SLES_123.45\" \"GAME\" 0KB\n") << qint64(-1);
        // The size is only looked for after the closing quote of the title.
        QTest::newRow("a number in the title only")
            << QByteArray("\"SLES_123.45\" \"GAME 5KB\"\n") << qint64(-1);
        // The answer must be a single line; a good second line does not rescue it.
        QTest::newRow("two lines")
            << QByteArray("warning\n\"SLES_123.45\" \"GAME\" 6KB\n") << qint64(-1);
    }
    void discBytes()
    {
        QFETCH(QByteArray, output);
        QFETCH(qint64, bytes);
        QCOMPARE(ParseDiscBytes(output), bytes);
    }
};

QTEST_GUILESS_MAIN(TestSizes)
#include "test_sizes.moc"
