// The drawn widgets: the progress fill grows with its value and keeps its caption
// readable; the form fill paints a square gradient behind the window's controls.
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "platform/widgets/formfill.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/progressfill.h"

namespace {

QImage Render(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Columns that hold at least one pixel of the colour, within a small tolerance.
int ColumnsWith(const QImage &image, const QColor &colour, int tolerance = 24)
{
    int columns = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

} // namespace

class TestWidgets : public QObject {
    Q_OBJECT

private slots:
    void progressFillWidth_data();
    void progressFillWidth();
    void captionReadableOnBothParts();
    void formFillFollowsItsParent();
    void formFillSquareGradient();
    void drawnIconPaintsWhenAsked();
};

void TestWidgets::progressFillWidth_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("filledColumns");   // of 200

    QTest::newRow("empty") << 0 << 100 << 0;
    QTest::newRow("quarter") << 25 << 100 << 50;
    QTest::newRow("full") << 100 << 100 << 200;
    QTest::newRow("above the scale") << 150 << 100 << 200;
    QTest::newRow("below zero") << -5 << 100 << 0;
    QTest::newRow("scale of zero") << 5 << 0 << 0;
    QTest::newRow("other scale") << 1 << 4 << 50;
}

void TestWidgets::progressFillWidth()
{
    QFETCH(int, value);
    QFETCH(int, max);
    QFETCH(int, filledColumns);
    TProgressFill fill;
    fill.resize(200, 25);
    const QColor colour(200, 30, 30);
    fill.SetGradient(colour, colour);
    fill.SetMaxValue(max);
    fill.SetValue(value);
    QCOMPARE(fill.Value(), value);
    const QImage image = Render(fill);
    QCOMPARE(ColumnsWith(image, colour, 2), filledColumns);
}

void TestWidgets::captionReadableOnBothParts()
{
    // A dark fill over the left half of a light widget: the caption across the middle must
    // show light pixels on the dark part and dark ones on the light part.
    TProgressFill fill;
    fill.resize(120, 25);
    QPalette palette = fill.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    fill.setPalette(palette);
    fill.SetGradient(QColor(0, 0, 128), QColor(0, 0, 128));
    fill.SetMaxValue(100);
    fill.SetValue(50);
    fill.SetCaption(QStringLiteral("MMMMMMMMMMMMMMMM"));
    QCOMPARE(fill.Caption(), QStringLiteral("MMMMMMMMMMMMMMMM"));
    const QImage image = Render(fill);
    const QImage dark = image.copy(0, 0, 60, 25);
    const QImage light = image.copy(60, 0, 60, 25);
    QVERIFY(ColumnsWith(dark, Qt::white, 60) > 0);
    QVERIFY(ColumnsWith(light, Qt::black, 60) > 0);
    QVERIFY(ColumnsWith(dark, QColor(0, 0, 128), 2) > 0);
}

void TestWidgets::formFillFollowsItsParent()
{
    QWidget window;
    window.resize(316, 146);
    auto *before = new QPushButton(QStringLiteral("Work on PC"), &window);
    auto *fill = new TFormFill(&window);
    auto *after = new QPushButton(QStringLiteral("Close"), &window);
    after->move(150, 0);
    window.show();
    QCOMPARE(fill->geometry(), window.rect());
    window.resize(400, 200);
    QCOMPARE(fill->geometry(), QRect(0, 0, 400, 200));
    // Behind every control, whenever it was made, and never in the way of a click.
    QCOMPARE(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).first(), fill);
    QVERIFY(fill->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(window.childAt(before->geometry().center()), before);
    QCOMPARE(window.childAt(after->geometry().center()), after);
}

void TestWidgets::formFillSquareGradient()
{
    QWidget window;
    window.resize(200, 200);
    auto *fill = new TFormFill(&window);
    const QColor from(78, 134, 212), to(255, 255, 225);
    fill->SetGradient(from, to, 72);
    QCOMPARE(fill->Steps(), 72);
    QCOMPARE(fill->From(), from);
    const QImage image = Render(*fill);
    // The edge carries the first colour, the middle the second, and the colour changes
    // the same way along both axes (square, not linear).
    QCOMPARE(image.pixelColor(0, 0), from);
    QCOMPARE(image.pixelColor(199, 199), from);
    QCOMPARE(image.pixelColor(100, 0), from);
    const QColor middle = image.pixelColor(100, 100);
    QVERIFY(qAbs(middle.red() - to.red()) <= 4 && qAbs(middle.blue() - to.blue()) <= 4);
    QCOMPARE(image.pixelColor(50, 100), image.pixelColor(100, 50));
    QCOMPARE(image.pixelColor(50, 100), image.pixelColor(50, 50));
    QVERIFY(image.pixelColor(50, 100) != from);
    QVERIFY(image.pixelColor(50, 100) != middle);

    fill->SetGradient(from, to, 0);   // at least one step
    QCOMPARE(fill->Steps(), 1);
    QCOMPARE(Render(*fill).pixelColor(100, 100), from);
}

// Nothing is painted until a size is asked for; each size is painted once and comes out
// at exactly that size; the disabled form is the style's, not the normal picture.
void TestWidgets::drawnIconPaintsWhenAsked()
{
    QList<int> painted;
    const QIcon icon = Pictures::DrawnIcon([&painted](int size) {
        painted.append(size);
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::red);
        return pixmap;
    });
    QVERIFY(painted.isEmpty());
    QCOMPARE(icon.pixmap(24).size(), QSize(24, 24));
    QCOMPARE(icon.pixmap(24).size(), QSize(24, 24));
    QCOMPARE(icon.pixmap(QSize(40, 30)).size(), QSize(30, 30));
    QCOMPARE(painted, QList<int>({24, 30}));
    const QImage disabled = icon.pixmap(24, QIcon::Disabled).toImage();
    QVERIFY(disabled.pixelColor(12, 12) != QColor(Qt::red));
    QCOMPARE(painted, QList<int>({24, 30}));
}

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
