// On a screen of twice the density (QT_SCALE_FACTOR=2) the program's pictures are drawn
// for the screen's pixels: the PC window's page buttons show their pictures as sharp as
// a drawing of that many pixels, and a message box shows a sign of twice the size.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>

#include "pcwork/f_PC2PS.h"
#include "pcwork/f_PC2PS_pictures.h"
#include "platform/dialogs.h"
#include "platform/widgets/flatbutton.h"
#include "tests/support/shellkit.h"

using ShellKit::TProgram;

namespace {

// The share of the picture's solid pixels that the screen shows in another colour than
// the drawing made for those pixels: a picture scaled up from half the pixels blurs its
// edges and details.
double OffPixels(const QImage &shown, const QImage &drawn)
{
    int solid = 0;
    int off = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor want = drawn.pixelColor(x, y);
            if (want.alpha() < 255)
                continue;
            ++solid;
            const QColor got = shown.pixelColor(x, y);
            if (qAbs(got.red() - want.red()) > 24 || qAbs(got.green() - want.green()) > 24
                || qAbs(got.blue() - want.blue()) > 24)
                ++off;
        }
    }
    return solid > 0 ? double(off) / solid : 1.0;
}

} // namespace

class TestHighDpi : public QObject {
    Q_OBJECT

private slots:
    void pagePicturesAreDrawnForThePixels_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("picture");
        QTest::newRow("CD/DVD to PS2") << "pb_dvd" << int(PcPictures::Picture::DiscToConsole);
        QTest::newRow("ISO to PS2") << "pb_iso" << int(PcPictures::Picture::ImageToConsole);
        QTest::newRow("CD/DVD to ISO") << "pb_cdiso" << int(PcPictures::Picture::DiscToImage);
    }

    void pagePicturesAreDrawnForThePixels()
    {
        QFETCH(QString, button);
        QFETCH(int, picture);
        TProgram program;
        program.Start();
        fPC2PS->show();
        QVERIFY(QTest::qWaitForWindowExposed(fPC2PS));
        auto *page = fPC2PS->findChild<TFlatButton *>(button);
        QVERIFY(page);
        const qreal ratio = page->devicePixelRatio();
        QCOMPARE(ratio, 2.0);

        // Where the button puts its square picture, in the screen's pixels; the page on
        // show is pressed, its picture one point lower and to the right.
        const int shift = page->isChecked() ? 1 : 0;
        const QRect room = page->PictureRect().translated(shift, shift);
        const int side = qMin(room.width(), room.height());
        const QRect square(room.x() + (room.width() - side) / 2,
                           room.y() + (room.height() - side) / 2, side, side);
        const QImage shot = page->grab().toImage();
        const QImage shown = shot.copy(QRect(square.topLeft() * ratio, square.size() * ratio));
        const QImage drawn =
            PcPictures::Draw(PcPictures::Picture(picture), int(side * ratio)).toImage();
        const double off = OffPixels(shown, drawn);
        QVERIFY2(off < 0.02, qPrintable(QStringLiteral("%1% of the picture is off")
                                            .arg(off * 100, 0, 'f', 1)));
        fPC2PS->hide();
    }

    void messageBoxSignIsDrawnForThePixels_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("error") << int(Dialogs::Kind::Error);
        QTest::newRow("warning") << int(Dialogs::Kind::Warning);
        QTest::newRow("information") << int(Dialogs::Kind::Information);
        QTest::newRow("question") << int(Dialogs::Kind::Question);
    }

    void messageBoxSignIsDrawnForThePixels()
    {
        QFETCH(int, kind);
        QPixmap sign;
        int side = 0;
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            side = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
            // The sign as the box shows it, in its picture label.
            for (const QLabel *label : box->findChildren<QLabel *>()) {
                if (!label->pixmap().isNull())
                    sign = label->pixmap();
            }
            box->done(0);
        });
        Dialogs::Show(Dialogs::Kind(kind), QStringLiteral("A box on a dense screen"));
        QVERIFY(seen);
        QCOMPARE(sign.devicePixelRatio(), 2.0);
        QCOMPARE(sign.width(), 2 * side);
    }
};

int main(int argc, char *argv[])
{
    // Before the application exists: the screen it opens has twice the density.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHighDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_highdpi.moc"
