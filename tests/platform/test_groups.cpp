// The check and radio groups: items in columns filled down first, ticks and the choice
// across item changes, and captions and texts set by control name from a language file.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/inifile.h"
#include "settings/u_language.h"
#include "platform/widgets/checkgroup.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/radiogroup.h"

using Cells = QList<QPoint>; // x = column, y = row

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row. The tests build their own groups on the stack,
// so no ticks, choice or signal counts pass from one test to another.
class TestGroups : public QObject {
    Q_OBJECT

private slots:
    void itemsFillColumnsFirst_data();
    void itemsFillColumnsFirst();
    void ticksStayWithTheirItems();
    void settingItemsClearsTicks();
    void clickedBoxReportsItsIndex();
    void radioIndex_data();
    void radioIndex();
    void radioChoiceAcrossItemChanges();
    void radioClickChooses();
    void languageFileReachesGroupsAndFields();
};

namespace {

// The column and row of each widget, read from where it was laid out.
Cells LaidOut(const QList<QWidget *> &widgets)
{
    // Pixel positions are turned into ranks: the distinct x values, once sorted, number the
    // columns, and the y values the rows. Widgets at x 10, 130 and 10 come out in columns 0, 1 and
    // 0, whatever sizes the style picks. The widgets passed in need a common parent, since x() and
    // y() are relative to it.
    QList<int> xs;
    QList<int> ys;
    for (QWidget *w : widgets) {
        if (!xs.contains(w->x()))
            xs.append(w->x());
        if (!ys.contains(w->y()))
            ys.append(w->y());
    }
    // Until here the values stand in the order they were met, so without sorting a group filled
    // from right to left would still seem to start in column 0.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    Cells cells;
    for (QWidget *w : widgets)
        cells.append(QPoint(int(xs.indexOf(w->x())), int(ys.indexOf(w->y()))));
    return cells;
}

QStringList Numbered(int count)
{
    QStringList items;
    // Counting starts at 1, so the item at index 0 is "Mode 1".
    for (int i = 1; i <= count; ++i)
        items.append(QStringLiteral("Mode %1").arg(i));
    return items;
}

} // namespace

void TestGroups::itemsFillColumnsFirst_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<Cells>("cells");

    // Eight compatibility flags in four columns: two rows, 1..4 across the top.
    QTest::newRow("8 in 4") << 8 << 4
                            << Cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};
    // Five items in two columns need three rows, so the first column takes three and the second
    // the remaining two.
    QTest::newRow("5 in 2") << 5 << 2 << Cells{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
    QTest::newRow("3 in 1") << 3 << 1 << Cells{{0, 0}, {0, 1}, {0, 2}};
    // Two items in four columns make one row. The two empty columns leave no trace in the cells,
    // since positions are ranked among existing widgets.
    QTest::newRow("2 in 4") << 2 << 4 << Cells{{0, 0}, {1, 0}};
    QTest::newRow("columns below 1 read as 1") << 2 << 0 << Cells{{0, 0}, {0, 1}};
}

void TestGroups::itemsFillColumnsFirst()
{
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(Cells, cells);

    // Both kinds of group get the same columns and items because one expected table has to hold
    // for both.
    TCheckGroup checks;
    checks.SetColumns(columns);
    checks.SetItems(Numbered(count));
    TRadioGroup radios;
    radios.SetColumns(columns);
    radios.SetItems(Numbered(count));
    // The casts give the braced list a single element type; pointers to two different classes
    // would not let it be deduced.
    for (QWidget *group : {static_cast<QWidget *>(&checks), static_cast<QWidget *>(&radios)}) {
        group->resize(480, 160);
        group->show();
    }
    // Positions are read after the window is exposed, because a layout places its children when
    // shown, not when the items are added.
    QVERIFY(QTest::qWaitForWindowExposed(&radios));

    QList<QWidget *> boxes;
    QList<QWidget *> buttons;
    for (int i = 0; i < count; ++i) {
        boxes.append(checks.Box(i));
        buttons.append(radios.Button(i));
        QCOMPARE(checks.Box(i)->text(), Numbered(count)[i]);
    }
    QCOMPARE(LaidOut(boxes), cells);
    QCOMPARE(LaidOut(buttons), cells);
    // The row with 0 columns expects 1 back; the other rows get their own number.
    QCOMPARE(checks.Columns(), qMax(1, columns));
}

void TestGroups::ticksStayWithTheirItems()
{
    TCheckGroup group;
    group.SetItems(Numbered(4));
    group.SetChecked(1, true);
    group.SetChecked(3, true);
    group.SetChecked(9, true);  // out of range: ignored
    group.SetChecked(-1, true);
    QCOMPARE(group.ItemCount(), 4);
    // Asking about an index without an item answers "not ticked" and does not fail.
    QCOMPARE(group.Checked(9), false);
    QCOMPARE(group.Checked(-1), false);

    // New columns and an added item keep the ticks already made.
    group.SetColumns(2);
    group.AddItem(QStringLiteral("Mode 5"));
    // Ticks belong to items, not to cells: with two columns, index 3 sits in the second row while
    // there are four items and in the first row once a fifth makes three rows, yet it stays
    // ticked. The added item starts unticked.
    const QList<bool> expected{false, true, false, true, false};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(group.Checked(i), expected[i]);
    QCOMPARE(group.Items().last(), QStringLiteral("Mode 5"));
}

void TestGroups::settingItemsClearsTicks()
{
    TCheckGroup group;
    group.SetItems(Numbered(8));
    for (int i = 0; i < 8; ++i)
        group.SetChecked(i, true);

    group.SetItems({});
    QCOMPARE(group.ItemCount(), 0);
    // An index without an item gives a null box, so callers have to check before using it.
    QCOMPARE(group.Box(0), nullptr);

    // The same items again start unticked: nothing carries over by position.
    group.SetItems(Numbered(8));
    for (int i = 0; i < 8; ++i)
        QVERIFY2(!group.Checked(i), qPrintable(QString::number(i)));
}

void TestGroups::clickedBoxReportsItsIndex()
{
    TCheckGroup group;
    group.SetItems(Numbered(3));
    group.resize(300, 120);
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    QSignalSpy spy(&group, &TCheckGroup::ItemChecked);

    QCheckBox *box = group.Box(2);
    // The click lands 8 pixels from the left edge at half height, on the tick mark. A check box
    // reacts to its mark and text only, so the middle of a wide box could miss both.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    // One click sends one signal, carrying the index and then the new state.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QVERIFY(group.Checked(2));
}

void TestGroups::radioIndex_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("index");
    // How many signals the second SetItemIndex sends: one if the resulting choice differs from the
    // earlier one, otherwise none.
    QTest::addColumn<int>("emitted");

    QTest::newRow("choose one") << -1 << 1 << 1 << 1;
    QTest::newRow("the same again") << 1 << 1 << 1 << 0;
    QTest::newRow("another") << 0 << 2 << 2 << 1;
    QTest::newRow("none") << 2 << -1 << -1 << 1;
    // Three items have the indexes 0 to 2, so 3 turns into -1, and going from 0 to -1 is a change.
    QTest::newRow("past the end chooses none") << 0 << 3 << -1 << 1;
    // 7 also turns into -1, which is already the choice. The comparison therefore has to use the
    // index after the range check, not the one passed in.
    QTest::newRow("past the end while none") << -1 << 7 << -1 << 0;
}

void TestGroups::radioIndex()
{
    QFETCH(int, start);
    QFETCH(int, set);
    QFETCH(int, index);
    QFETCH(int, emitted);

    TRadioGroup group;
    group.SetItems(Numbered(3));
    group.SetItemIndex(start);
    QCOMPARE(group.ItemIndex(), start);
    // The spy starts after the first choice is set, so that signal is not counted.
    QSignalSpy spy(&group, &TRadioGroup::ItemIndexChanged);

    group.SetItemIndex(set);
    QCOMPARE(group.ItemIndex(), index);
    QCOMPARE(spy.count(), emitted);
    // last() must not be called on an empty list, so the argument is looked at only where a signal
    // is expected.
    if (emitted)
        QCOMPARE(spy.last().at(0).toInt(), index);
    // The buttons show the same choice.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(group.Button(i)->isChecked(), i == index);
    // The value read by property name has to agree with the getter.
    QCOMPARE(group.property("itemIndex").toInt(), index);
}

void TestGroups::radioChoiceAcrossItemChanges()
{
    TRadioGroup group;
    group.SetItems({QStringLiteral("Standard"), QStringLiteral("Other")});
    group.SetItemIndex(1);
    QSignalSpy spy(&group, &TRadioGroup::ItemIndexChanged);

    // Replacing the texts keeps the choice, quietly.
    group.SetItem(0, QStringLiteral("Normal"));
    group.SetItem(1, QStringLiteral("Quillon 0.6d Release"));
    // Index 5 does not exist in a group of two; the call must leave the choice alone and send
    // nothing.
    group.SetItem(5, QStringLiteral("nothing"));
    group.SetItems({QStringLiteral("Normal"), QStringLiteral("Quillon 0.6d Release")});
    QCOMPARE(group.ItemIndex(), 1);
    QVERIFY(group.Button(1)->isChecked());
    QCOMPARE(group.Button(1)->text(), QStringLiteral("Quillon 0.6d Release"));
    QCOMPARE(spy.count(), 0);

    // Fewer items than the choice: none is chosen, and that is told.
    group.SetItems({QStringLiteral("Only")});
    QCOMPARE(group.ItemIndex(), -1);
    QVERIFY(!group.Button(0)->isChecked());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toInt(), -1);
}

void TestGroups::radioClickChooses()
{
    TRadioGroup group;
    group.SetItems({QStringLiteral("DVD-ROM"), QStringLiteral("CD-ROM")});
    group.SetItemIndex(0);
    group.resize(300, 100);
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    QSignalSpy spy(&group, &TRadioGroup::ItemIndexChanged);

    QRadioButton *cd = group.Button(1);
    QTest::mouseClick(cd, Qt::LeftButton, {}, QPoint(8, cd->height() / 2));
    QCOMPARE(group.ItemIndex(), 1);
    // One button goes off and another comes on, but this counts as one change of choice.
    QCOMPARE(spy.count(), 1);
    QVERIFY(!group.Button(0)->isChecked());
}

void TestGroups::languageFileReachesGroupsAndFields()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TEST.TESK"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The second key is in capitals while the control's name below is in small letters: names are
    // matched without regard to case.
    file.write("[CBGROUPS]\ncb_modes_cd=Kompatibilitaet\n"
               "[RBGROUPS]\nRB_DVD_TRANSFER=Uebertragung\n"
               "[LABELS]\ndf_isofile=/images/game.iso\ndf_iso=/images\n");
    // Closing flushes the text to disk before the reader opens the same path.
    file.close();
    const TIniFile language(path);

    QWidget window;
    auto *checks = new TCheckGroup(&window);
    checks->setObjectName(QStringLiteral("cb_modes_cd"));
    checks->SetItems(Numbered(2));
    auto *radios = new TRadioGroup(&window);
    radios->setObjectName(QStringLiteral("rb_dvd_transfer"));
    auto *fileEdit = new TFileEdit(&window);
    fileEdit->setObjectName(QStringLiteral("df_isofile"));
    auto *folderEdit = new TFolderEdit(&window);
    folderEdit->setObjectName(QStringLiteral("df_iso"));
    window.setWindowTitle(QStringLiteral("untouched"));
    QSignalSpy changed(fileEdit, &TFileEdit::Change);

    for (const char *section : {"CBGROUPS", "RBGROUPS", "LABELS"})
        ApplySection(&window, language, QString::fromLatin1(section));

    QCOMPARE(checks->Caption(), QStringLiteral("Kompatibilitaet"));
    QCOMPARE(checks->Items(), Numbered(2)); // the items are not the caption
    QCOMPARE(radios->Caption(), QStringLiteral("Uebertragung"));
    QCOMPARE(fileEdit->Text(), QStringLiteral("/images/game.iso"));
    QCOMPARE(fileEdit->Edit()->text(), QStringLiteral("/images/game.iso"));
    // Three sections are applied, but only LABELS names this field, so its text changes once.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(folderEdit->Text(), QStringLiteral("/images"));
    // Neither field is a window of its own that would have taken a title instead.
    QVERIFY(fileEdit->windowTitle().isEmpty());
    QCOMPARE(window.windowTitle(), QStringLiteral("untouched"));
}

// This main creates a QApplication, which widgets need. The moc file is included below because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestGroups)
#include "test_groups.moc"
