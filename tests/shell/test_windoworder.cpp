// Keyboard order and placement: in every window and on every page, Tab visits the
// controls as they read, top to bottom and left to right; the windows centred over the
// main window or the screen open at the same place each time.
#include <QLayout>
#include <QStackedWidget>

#include "pcwork/f_PC2PS.h"
#include "ps2work/f_PS2PC.h"
#include "settings/f_config.h"
#include "jobs/f_jobqueue.h"
#include "tests/support/shellkit.h"

using ShellKit::TProgram;

namespace {

// Maps the widget's own origin into the window's coordinates, so controls nested in different
// parents can be compared. The widget must be the window or lie inside it, as mapTo() requires.
QRect Place(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint()), widget->size());
}

// The controls Tab stops at, in the order Tab takes them, from the first one.
QList<QWidget *> FocusChain(QWidget *window)
{
    // A control counts when Tab may land on it and it would show if the window did. One with a
    // focus proxy is left out because it hands its focus on to another widget.
    const auto stops = [window](const QWidget *w) {
        return w != window && w->window() == window && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy() && w->isVisibleTo(window);
    };
    QList<QWidget *> chain;
    QWidget *w = window->nextInFocusChain();
    // The focus chain is a ring through the window itself, so coming back to the window here means
    // nothing in it takes Tab.
    while (w != window && !stops(w))
        w = w->nextInFocusChain();
    if (w == window)
        return chain;
    QWidget *first = w;
    // The test comes last because w starts equal to first. Ending at the window loses nothing:
    // whatever lies between it and first was already passed over as no stop.
    do {
        if (stops(w))
            chain << w;
        w = w->nextInFocusChain();
    } while (w != first && w != window);
    return chain;
}

// "a then b" where b does not follow a in reading order; empty when every step does.
QString OutOfOrder(QWidget *window)
{
    const QList<QWidget *> chain = FocusChain(window);
    QStringList names;
    for (const QWidget *w : chain)
        names << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                            : w->objectName());
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const QRect a = Place(chain[i - 1], window);
        const QRect b = Place(chain[i], window);
        // Two controls share a line when the centre of either lies within the other's height. Both
        // ways are needed: a list spanning y 0 to 199 beside a button at 20 to 39 has its centre
        // at 99, outside the button, but the button's centre at 29 is inside the list.
        const bool sameLine = (b.center().y() >= a.top() && b.center().y() <= a.bottom())
            || (a.center().y() >= b.top() && a.center().y() <= b.bottom());
        // The comparison is strict, so two controls on one line with the same left edge count as
        // out of order.
        const bool follows = sameLine ? b.x() > a.x() : b.center().y() > a.center().y();
        if (!follows)
            return names[i - 1] + QStringLiteral(" then ") + names[i]
                + QStringLiteral(" (%1,%2 %3x%4 then %5,%6 %7x%8)")
                      .arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height())
                      .arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())
                + QStringLiteral(" in ")
                + names.join(QStringLiteral(", "));
    }
    return QString();
}

void Settle()
{
    // Handling one round of events can post more, such as layout requests, so a single pass may
    // leave geometry unfinished.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestWindowOrder : public QObject {
    Q_OBJECT

private slots:
    void tabFollowsReadingOrder_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("language");
        for (const char *language : {"ENGLISH", "DEUTSCH"}) {
            for (const char *window : {"fMain", "fPC2PS", "fPS2PC", "fConfig", "fJobQueue",
                                       "AboutBox"})
                QTest::addRow("%s, %s", window, language) << window << language;
        }
    }

    void tabFollowsReadingOrder()
    {
        QFETCH(QString, window);
        QFETCH(QString, language);
        TProgram program(true);
        // Written before the start, so the windows come up in the row's language; caption lengths
        // can change the layout.
        program.WriteSettings("[COMMON]\nLANG=" + language.toLatin1() + "\n");
        program.StartAndGreet();
        QWidget *shown = nullptr;
        for (QWidget *w : QList<QWidget *>{fMain, fPC2PS, fPS2PC, fConfig, fJobQueue, AboutBox}) {
            if (w->objectName() == window || (window == QLatin1String("AboutBox") && w == AboutBox))
                shown = w;
        }
        QVERIFY(shown);
        shown->show();
        Settle();
        // With fewer than two stops OutOfOrder() has no pair to compare and would pass without
        // checking anything.
        QVERIFY(FocusChain(shown).size() > 1);
        QString wrong = OutOfOrder(shown);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // Every page as its mode button shows it.
        for (QStackedWidget *pages : shown->findChildren<QStackedWidget *>()) {
            for (int i = 0; i < pages->count(); ++i) {
                // Controls on a page that is not current fail isVisibleTo(), so each page has to
                // be turned up before its order can be checked.
                pages->setCurrentIndex(i);
                Settle();
                wrong = OutOfOrder(shown);
                QVERIFY2(wrong.isEmpty(), qPrintable(pages->widget(i)->objectName() + ": " + wrong));
            }
        }
    }

    void centredWindowsOpenAtTheSamePlace_data()
    {
        QTest::addColumn<QString>("button");
        // True expects the centre of the main window, false that of the primary screen's available
        // area.
        QTest::addColumn<bool>("overMain");
        QTest::newRow("Work on PC") << "pb_pc2ps" << true;
        QTest::newRow("Work on PS2") << "pb_ps2pc" << true;
        QTest::newRow("Open Job Queue") << "pb_job" << true;
        QTest::newRow("Preferences") << "pb_config" << false;
        QTest::newRow("About") << "pb_about" << false;
    }

    void centredWindowsOpenAtTheSamePlace()
    {
        QFETCH(QString, button);
        QFETCH(bool, overMain);
        TProgram program(true);
        program.StartAndGreet();
        fMain->move(40, 30);
        Settle();
        auto *press = fMain->findChild<QAbstractButton *>(button);
        QVERIFY(press);

        QList<QPoint> places;
        QPoint centre;
        for (int opening = 0; opening < 2; ++opening) {
            ShellKit::WhileModal([press] { press->click(); }, [&](QWidget *modal) {
                // A failure here leaves only this lambda, not the test; the count of places below
                // then comes up short.
                QVERIFY(modal);
                places << modal->pos();
                centre = modal->geometry().center();
                // The user drags it away; the next opening does not follow.
                modal->move(modal->pos() + QPoint(57, 33));
            });
        }
        QCOMPARE(places.size(), 2);
        QCOMPARE(places[1], places[0]);
        const QPoint expected = overMain
            ? fMain->geometry().center()
            : QGuiApplication::primaryScreen()->availableGeometry().center();
        // Within what a window frame may add around the client area.
        QVERIFY2((centre - expected).manhattanLength() <= 12,
                 qPrintable(QStringLiteral("%1,%2 for %3,%4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }
};

QTEST_MAIN(TestWindowOrder)
#include "test_windoworder.moc"
