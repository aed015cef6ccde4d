// The printed image list, rendered to a PDF and read back with pdftotext: the words, the
// page each stands on and where, in millimetres from the page's top left corner.
#include <QImage>
#include <QLocale>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "ps2work/u_report.h"

namespace {

constexpr double PtPerMm = 72.0 / 25.4;
// Glyphs stand a little inside the box a label is anchored to.
constexpr double Tolerance = 1.2;

struct Word {
    QString text;
    int page = 0;
    double left = 0, top = 0, right = 0, bottom = 0; // mm
};

struct Pdf {
    QList<QSizeF> pages; // mm
    QList<Word> words;

    QList<Word> OnPage(int page) const
    {
        QList<Word> found;
        for (const Word &w : words)
            if (w.page == page)
                found.append(w);
        return found;
    }
    // The first word with this text on the page, at least minTop mm from its top; an
    // empty word when there is none.
    Word Find(int page, const QString &text, double minTop = 0) const
    {
        for (const Word &w : words)
            if (w.page == page && w.text == text && w.top >= minTop)
                return w;
        return Word{};
    }
    // The words of one line of text, left to right: words whose tops lie within 1 mm.
    QString LineOf(const Word &anchor) const
    {
        QList<Word> line;
        for (const Word &w : words)
            if (w.page == anchor.page && std::abs(w.top - anchor.top) < 1.0)
                line.append(w);
        std::sort(line.begin(), line.end(),
                  [](const Word &a, const Word &b) { return a.left < b.left; });
        QStringList texts;
        for (const Word &w : line)
            texts.append(w.text);
        return texts.join(QLatin1Char(' '));
    }
};

// pdftotext -bbox writes XHTML: <page width= height=> and <word xMin= yMin= ...>text</word>.
Pdf ReadPdf(const QString &path)
{
    Pdf pdf;
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return pdf;
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|)re"
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            pdf.pages.append(QSizeF(m.captured(1).toDouble() / PtPerMm,
                                    m.captured(2).toDouble() / PtPerMm));
            continue;
        }
        Word w;
        w.page = int(pdf.pages.size()) - 1;
        w.left = m.captured(3).toDouble() / PtPerMm;
        w.top = m.captured(4).toDouble() / PtPerMm;
        w.right = m.captured(5).toDouble() / PtPerMm;
        w.bottom = m.captured(6).toDouble() / PtPerMm;
        w.text = m.captured(7).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        pdf.words.append(w);
    }
    return pdf;
}

TReportRow Row(int i)
{
    return {QStringLiteral("GAME_%1").arg(i, 3, 10, QLatin1Char('0')),
            QStringLiteral("SLUS_%1.%2").arg(200 + i).arg(i % 100, 2, 10, QLatin1Char('0')),
            i % 2 ? QStringLiteral("CD") : QStringLiteral("DVD"),
            QStringLiteral("   %1.250").arg(i % 10)};
}

// The PS2 window's side of the report: a list of rows and the disk totals.
struct Source {
    QList<TReportRow> rows;
    double total = 0;
    double free = 0;
    QString count;
    int highestAsked = -1;

    TReportSource Make()
    {
        return {[this] { return int(rows.size()); },
                [this](int i) {
                    highestAsked = std::max(highestAsked, i);
                    return rows.at(i);
                },
                [this] { return total; }, [this] { return free; },
                [this] { return count; }};
    }
};

} // namespace

class TestReport : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    QString Render(TfReport &report, const QString &name, int expectedPages)
    {
        const QString path = dir_.filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        const int pages = report.Print(&printer);
        if (pages != expectedPages)
            qWarning("rendered %d pages, expected %d", pages, expectedPages);
        return pages == expectedPages ? path : QString();
    }
    // Rendered and read back; no pages when it did not render as expected.
    Pdf RenderAndRead(TfReport &report, const QString &name, int expectedPages)
    {
        const QString path = Render(report, name, expectedPages);
        return path.isEmpty() ? Pdf{} : ReadPdf(path);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext is missing: scripts/ensure-packages installs poppler-utils");
    }
    void cleanup() { TfReport::SetPreviewHook({}); }

    // Header, headings, picture-free title and three rows where the bands put them.
    void layoutOfOnePage()
    {
        Source source;
        source.rows = {{QStringLiteral("ALPHA"), QStringLiteral("SLES_501.11"),
                        QStringLiteral("DVD"), QStringLiteral("   4.250")},
                       {QStringLiteral("BRAVO"), QStringLiteral("SLUS_202.22"),
                        QStringLiteral("CD"), QStringLiteral("   0.650")},
                       {QStringLiteral("CHARLIE"), QStringLiteral("SCES_303.33"),
                        QStringLiteral("DVD"), QStringLiteral("   1.000")}};
        source.total = 40;
        source.free = 34.1;
        TfReport report(source.Make(), nullptr);
        report.Locale = QLocale::c();
        const Pdf pdf = RenderAndRead(report, QStringLiteral("one.pdf"), 1);

        QCOMPARE(pdf.pages.size(), 1);
        QVERIFY(std::abs(pdf.pages[0].width() - 210) < 0.5);  // A4 portrait
        QVERIFY(std::abs(pdf.pages[0].height() - 297) < 0.5);

        // Title centred on its box: 25.4 + 23.3 + 117.2 / 2 from the page's left.
        const Word ps2 = pdf.Find(0, QStringLiteral("PS2"));
        const Word list = pdf.Find(0, QStringLiteral("List"));
        QCOMPARE(pdf.LineOf(ps2), QStringLiteral("PS2 HDD Image List"));
        QVERIFY2(std::abs((ps2.left + list.right) / 2 - (25.4 + 23.3 + 58.6)) < Tolerance,
                 qPrintable(QString::number((ps2.left + list.right) / 2)));
        QVERIFY(ps2.top > 12.7 + 5.3 - Tolerance && ps2.top < 12.7 + 5.3 + 3);

        const Word app = pdf.Find(0, QStringLiteral("Application"));
        QCOMPARE(pdf.LineOf(app), QStringLiteral("Application Size Type Image ID"));
        QVERIFY(std::abs(app.left - (25.4 + 3.2)) < Tolerance);
        QVERIFY(app.top > 12.7 + 28.6 - Tolerance && app.top < 12.7 + 36.2);
        const Word size = pdf.Find(0, QStringLiteral("Size"));
        QVERIFY(std::abs((size.left + size.right) / 2 - (25.4 + 83.6 + 8.05)) < Tolerance);
        QVERIFY(std::abs(pdf.Find(0, QStringLiteral("Type")).right - (25.4 + 121.7)) < Tolerance);
        QVERIFY(std::abs(pdf.Find(0, QStringLiteral("Image"), 12.7 + 20).left - (25.4 + 141.8)) < Tolerance);

        // Rows in list order, one detail band apart, below the header band.
        const QStringList expected = {QStringLiteral("ALPHA 4.250 DVD SLES_501.11"),
                                      QStringLiteral("BRAVO 0.650 CD SLUS_202.22"),
                                      QStringLiteral("CHARLIE 1.000 DVD SCES_303.33")};
        const Word first = pdf.Find(0, source.rows[0].Name);
        QVERIFY2(first.top > 12.7 + 36.2 && first.bottom < 12.7 + 36.2 + 6.35,
                 qPrintable(QStringLiteral("first row at %1 mm").arg(first.top)));
        for (int i = 0; i < 3; ++i) {
            const Word name = pdf.Find(0, source.rows[i].Name);
            QCOMPARE(pdf.LineOf(name), expected[i]);
            QVERIFY2(std::abs(name.top - first.top - 6.35 * i) < 0.3,
                     qPrintable(QStringLiteral("row %1 at %2 mm").arg(i).arg(name.top)));
            QVERIFY(std::abs(name.left - (25.4 + 3.2)) < Tolerance);
            QVERIFY(std::abs(pdf.Find(0, source.rows[i].Size.trimmed()).right - (25.4 + 99.7))
                    < Tolerance);
            QVERIFY(std::abs(pdf.Find(0, source.rows[i].Type).left - (25.4 + 114.3))
                    < Tolerance);
            QVERIFY(std::abs(pdf.Find(0, source.rows[i].StartupId).right - (25.4 + 162.5))
                    < Tolerance);
        }

        // The footer band at the foot of the printable area: 297 - 12.7 - 10.6 + 4.2.
        const Word hdd = pdf.Find(0, QStringLiteral("HDD"), 200);
        QCOMPARE(pdf.LineOf(hdd),
                 QStringLiteral("HDD Information: 40.000 GB Total - 34.100 GB Free"));
        QVERIFY(std::abs(hdd.left - (25.4 + 2.1)) < Tolerance);
        QVERIFY2(hdd.top > 297 - 12.7 - 10.6 + 4.2 - Tolerance
                     && hdd.bottom < 297 - 12.7 + Tolerance,
                 qPrintable(QString::number(hdd.top)));
    }

    void unequalResolutions_data()
    {
        QTest::addColumn<int>("dpiX");
        QTest::addColumn<int>("dpiY");
        QTest::newRow("200 x 100") << 200 << 100;
        QTest::newRow("100 x 200") << 100 << 200;
        QTest::newRow("150 x 150") << 150 << 150;
    }

    // Each axis by its own resolution: the header line spans the band and the right-aligned
    // startup ID ends at 162.5 mm, whatever the vertical resolution.
    void unequalResolutions()
    {
        QFETCH(int, dpiX);
        QFETCH(int, dpiY);
        const auto pxX = [&](double mm) { return int(std::lround(mm * dpiX / 25.4)); };
        const auto pxY = [&](double mm) { return int(std::lround(mm * dpiY / 25.4)); };
        QImage page(pxX(171.9), pxY(271.6), QImage::Format_RGB32);
        page.setDotsPerMeterX(int(std::lround(dpiX / 0.0254)));
        page.setDotsPerMeterY(int(std::lround(dpiY / 0.0254)));
        page.fill(Qt::white);
        Source source;
        source.rows = {{QStringLiteral("ALPHA"), QStringLiteral("SLES_501.11"),
                        QStringLiteral("DVD"), QStringLiteral("   4.250")}};
        TfReport report(source.Make(), nullptr);
        QCOMPARE(report.PrintPage(&page), 1);

        const auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
        // The line along the header's bottom, from the band's left to its right edge.
        const int lineY = pxY(36.2);
        int lineRight = -1;
        for (int y = lineY - 2; y <= lineY + 2; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (dark(x, y))
                    lineRight = std::max(lineRight, x);
        QVERIFY2(std::abs(lineRight - pxX(171.9)) <= 3, qPrintable(QString::number(lineRight)));
        // The detail row: leftmost ink at the name, rightmost at the startup ID's end.
        int left = page.width(), right = -1;
        for (int y = pxY(36.2) + 3; y < pxY(36.2 + 6.35); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (dark(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(std::abs(left - pxX(3.2)) <= pxX(0.8), qPrintable(QString::number(left)));
        QVERIFY2(std::abs(right - pxX(162.5)) <= pxX(0.8), qPrintable(QString::number(right)));
    }

    // The disk line follows the locale: its group and decimal separators, 3 decimals.
    void diskLine_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("free");
        QTest::addColumn<QString>("line"); // each number padded in front to 8 wide
        QTest::newRow("english") << QLocale(QLocale::English, QLocale::UnitedStates) << 1234.5
                                 << 12.25
                                 << "HDD Information: 1,234.500 GB Total -   12.250 GB Free";
        QTest::newRow("german") << QLocale(QLocale::German, QLocale::Germany) << 1234567.0
                                << 0.5
                                << "HDD Information: 1.234.567,000 GB Total -    0,500 GB Free";
        QTest::newRow("empty disk") << QLocale::c() << 0.0 << 0.0
                                    << "HDD Information:    0.000 GB Total -    0.000 GB Free";
    }
    void diskLine()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, total);
        QFETCH(double, free);
        QFETCH(QString, line);
        Source source;
        source.rows = {Row(1)};
        source.total = total;
        source.free = free;
        TfReport report(source.Make(), nullptr);
        report.Locale = locale;
        const Pdf pdf = RenderAndRead(report, QStringLiteral("disk.pdf"), 1);
        QCOMPARE(pdf.pages.size(), 1);
        QCOMPARE(report.l_hdd, line);
        // The PDF keeps the words; the padding shows only as room between them.
        QCOMPARE(pdf.LineOf(pdf.Find(0, QStringLiteral("Information:"))), line.simplified());
    }

    // The list ends with the count, below its last row; a page without room for it
    // hands it to a new page, under the header again.
    void theCountEndsTheList_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("three rows") << 3 << 1;
        QTest::newRow("a full page") << 35 << 2;
    }
    void theCountEndsTheList()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        Source source;
        for (int i = 0; i < rows; ++i)
            source.rows.append(Row(i));
        source.count = QStringLiteral("%1 of 40 images").arg(rows);
        TfReport report(source.Make(), nullptr);
        report.Locale = QLocale::c();
        const Pdf pdf = RenderAndRead(report, QStringLiteral("count.pdf"), pages);
        QCOMPARE(pdf.pages.size(), pages);
        const int last = pages - 1;
        const Word count = pdf.Find(last, QStringLiteral("images"));
        QCOMPARE(pdf.LineOf(count), source.count);
        QVERIFY(std::abs(pdf.Find(last, QString::number(rows)).left - (25.4 + 3.2)) < Tolerance);
        const Word lastRow = pdf.Find(0, source.rows.last().Name);
        if (pages == 1)
            QVERIFY2(count.top > lastRow.bottom, qPrintable(QString::number(count.top)));
        else
            QCOMPARE(pdf.LineOf(pdf.Find(last, QStringLiteral("Application"))),
                     QStringLiteral("Application Size Type Image ID"));
        // Nothing below it but the footer.
        for (const Word &w : pdf.OnPage(last))
            QVERIFY2(w.top <= count.top + 0.5 || w.top > 297 - 12.7 - 10.6,
                     qPrintable(w.text));
        QCOMPARE(report.l_count, source.count);
    }

    // A list longer than a page goes on on the next one, under the header again, and
    // every page ends with the footer; no row runs into the footer band.
    void pageBreaks()
    {
        Source source;
        for (int i = 0; i < 80; ++i)
            source.rows.append(Row(i));
        source.total = 500;
        source.free = 20;
        TfReport report(source.Make(), nullptr);
        report.Locale = QLocale::c();
        const Pdf pdf = RenderAndRead(report, QStringLiteral("long.pdf"), 3);
        QCOMPARE(pdf.pages.size(), 3);

        int next = 0;
        for (int page = 0; page < 3; ++page) {
            QCOMPARE(pdf.LineOf(pdf.Find(page, QStringLiteral("PS2"))),
                     QStringLiteral("PS2 HDD Image List"));
            QCOMPARE(pdf.LineOf(pdf.Find(page, QStringLiteral("Application"))),
                     QStringLiteral("Application Size Type Image ID"));
            QCOMPARE(pdf.LineOf(pdf.Find(page, QStringLiteral("Information:"))),
                     QStringLiteral("HDD Information: 500.000 GB Total - 20.000 GB Free"));
            QList<Word> names;
            for (const Word &w : pdf.OnPage(page))
                if (w.text.startsWith(QStringLiteral("GAME_")))
                    names.append(w);
            std::sort(names.begin(), names.end(),
                      [](const Word &a, const Word &b) { return a.top < b.top; });
            QVERIFY(!names.isEmpty());
            QVERIFY(names.first().top > 12.7 + 36.2);
            QVERIFY2(names.last().bottom < 297 - 12.7 - 10.6,
                     qPrintable(QStringLiteral("page %1 last row at %2 mm")
                                    .arg(page).arg(names.last().bottom)));
            if (page < 2) // a full page holds as many rows as fit between the bands
                QCOMPARE(int(names.size()), int((297 - 25.4 - 36.2 - 10.6) / 6.35));
            for (const Word &w : names)
                QCOMPARE(w.text, Row(next++).Name);
        }
        QCOMPARE(next, 80);
    }

    // Every pass ends with RowIndex back at 0, so the preview can produce the report
    // again, and the second pass prints the same lines.
    void secondPassPrintsTheSame()
    {
        Source source;
        source.rows = {Row(1), Row(2), Row(3)};
        TfReport report(source.Make(), nullptr);
        report.Locale = QLocale::c();
        report.RowIndex = 0;
        const QString first = Render(report, QStringLiteral("first.pdf"), 1);
        QCOMPARE(report.RowIndex, 0);
        const QString second = Render(report, QStringLiteral("second.pdf"), 1);
        QCOMPARE(report.RowIndex, 0);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        auto texts = [](const Pdf &pdf) {
            QStringList t;
            for (const Word &w : pdf.words)
                t.append(w.text);
            return t;
        };
        const Pdf one = ReadPdf(first);
        QCOMPARE(texts(ReadPdf(second)), texts(one));
        QCOMPARE(texts(one).filter(QStringLiteral("GAME_")),
                 QStringList({Row(1).Name, Row(2).Name, Row(3).Name}));
    }

    // The report asks for rows one by one and never past the end, also when the list was
    // read again and shortened since the last pass stopped.
    void needData_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("startAt");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("from the start") << 3 << 0
                                        << QStringList{Row(0).Name, Row(1).Name, Row(2).Name};
        QTest::newRow("from the middle") << 3 << 2 << QStringList{Row(2).Name};
        QTest::newRow("at the end") << 3 << 3 << QStringList{};
        QTest::newRow("past a shortened list") << 2 << 5 << QStringList{};
        QTest::newRow("empty list") << 0 << 0 << QStringList{};
    }
    void needData()
    {
        QFETCH(int, rows);
        QFETCH(int, startAt);
        QFETCH(QStringList, printed);
        Source source;
        for (int i = 0; i < rows; ++i)
            source.rows.append(Row(i));
        source.total = 2;
        source.free = 1;
        TfReport report(source.Make(), nullptr);
        report.Locale = QLocale::c();
        report.RowIndex = startAt;
        QStringList got;
        bool more = true;
        for (int guard = 0; guard <= rows + 1; ++guard) {
            report.QRSubDetail1NeedData(&report, more);
            if (!more)
                break;
            got.append(report.l_app);
            const TReportRow row = source.rows.at(report.RowIndex - 1);
            QCOMPARE(report.l_size, row.Size);
            QCOMPARE(report.l_typ, row.Type);
            QCOMPARE(report.l_id, row.StartupId);
            QCOMPARE(report.l_hdd, DiskLine(2, 1, QLocale::c()));
        }
        QVERIFY(!more);
        QCOMPARE(got, printed);
        QCOMPARE(report.RowIndex, 0);
        QVERIFY(source.highestAsked < rows);
    }

    // A device that cannot be painted on gives no pages and leaves the rows alone.
    void unwritableDevice()
    {
        Source source;
        source.rows = {Row(1)};
        TfReport report(source.Make(), nullptr);
        QPdfWriter writer(dir_.filePath(QStringLiteral("no/such/folder/x.pdf")));
        report.RowIndex = 0;
        QCOMPARE(report.Print(&writer), 0);
        QCOMPARE(source.highestAsked, -1);
        QCOMPARE(report.Print(nullptr), 0);
    }

    // Preview goes through the hook: no real dialog, and the hook can render the report.
    void previewHook()
    {
        Source source;
        source.rows = {Row(7)};
        TfReport report(source.Make(), nullptr);
        report.Locale = QLocale::c();
        QWidget parent;
        int calls = 0;
        QString path;
        TfReport::SetPreviewHook([&](TfReport &shown, QWidget *owner) {
            ++calls;
            QCOMPARE(&shown, &report);
            QCOMPARE(owner, &parent);
            path = Render(shown, QStringLiteral("preview.pdf"), 1);
        });
        report.Preview(&parent);
        QCOMPARE(calls, 1);
        QVERIFY(!path.isEmpty());
        QCOMPARE(ReadPdf(path).Find(0, Row(7).Name).text, Row(7).Name);
    }
};

QTEST_MAIN(TestReport)
#include "test_report.moc"
