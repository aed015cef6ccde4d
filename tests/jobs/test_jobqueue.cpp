// The job queue window: the list of pending jobs, deleting and changing one, starting.
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

#include "comparejobs.h"
#include "tests/support/jobkit.h"

namespace {

// The name is given apart from the number, so a job without a name can still be told by its other
// fields: Job("B", 2) has source "cd2:" and startup id "SLUS_2". Target and Lan are the same in
// every job.
TTesk_Job Job(const QString &name, int n)
{
    const QByteArray tag = QByteArray::number(n);
    TTesk_Job job;
    job.JobName = name;
    job.ExecuteString = "inject_cd 192.168.0.10 \"Game " + tag + "\" cd" + tag + ": SLUS_" + tag + " ";
    job.Target = "192.168.0.10";
    job.Lan = true;
    job.StartupId = "SLUS_" + tag;
    job.ImageName = "Game " + tag;
    job.Source = "cd" + tag + ":";
    return job;
}

} // namespace

// Status() owns the pending jobs and Queue() shows them as rows. The tests fill the first, act on
// the second as a user would, and then compare both, since a list that looks right may still hide
// a job with mixed-up fields.
class TestJobQueue : public QObject {
    Q_OBJECT

    JobKit::TJobFixture fx_;

    // Valid only once init has opened the windows; the fixture owns them.
    TfStatus &Status() { return fx_.windows->status; }
    TfJobQueue &Queue() { return fx_.windows->queue; }

    // Writes the jobs into slots 1 and up, then the count, and builds the window last, so that the
    // rows come from a complete list. Slots behind a shorter list are not cleared, so it is meant
    // for one call per fresh window.
    void Fill(const QStringList &names)
    {
        for (int k = 1; k <= names.size(); ++k)
            Status().Jobs[k] = Job(names[k - 1], k);
        Status().JobCount = static_cast<int>(names.size());
        Queue().BuildJobWindow();
    }
    // Texts of one column from top to bottom: column 0 holds the job numbers, column 1 the names.
    QStringList Column(int column)
    {
        QStringList texts;
        for (int row = 0; row < Queue().lv_job->topLevelItemCount(); ++row)
            texts << Queue().lv_job->topLevelItem(row)->text(column);
        return texts;
    }
    // Rows count from 0 and jobs from 1, so row 1 is job 2 as long as every job before it has a
    // name. Making an item current also selects it and drops the earlier selection.
    void SelectRow(int row)
    {
        Queue().lv_job->setCurrentItem(Queue().lv_job->topLevelItem(row));
    }

private slots:
    // Runs before every test and every data row, so each starts with no jobs and unchecked boxes.
    void init()
    {
        fx_.OpenFolder(false);
        fx_.OpenWindows();
    }
    // Runs after a failed comparison too, so one failing case does not leave its windows to the
    // next.
    void cleanup()
    {
        fx_.Close();
    }

    // The window as the program creates it: its list with two columns on light blue,
    // one whole row at a time, and the panel with the start button and two clear boxes.
    void design()
    {
        TfJobQueue &queue = Queue();
        QCOMPARE(queue.windowTitle(), QStringLiteral("Morvane's GUI [Job Queue]"));
        QCOMPARE(queue.size(), QSize(475, 373));
        QTreeWidget *list = queue.lv_job;
        QCOMPARE(list->objectName(), QStringLiteral("lv_job"));
        QCOMPARE(list->columnCount(), 2);
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("No."));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("Jobname"));
        QCOMPARE(list->header()->sectionSize(0), 40);
        QCOMPARE(list->header()->sectionSize(1), 400);
        // The design's colour value $FFD5AA holds blue, green, red from the high byte down.
        QCOMPARE(list->palette().color(QPalette::Base), QColor(0xAA, 0xD5, 0xFF));
        // Moving or deleting several rows at once depends on this mode; with single selection,
        // selecting a second row would drop the first.
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The selection keeps its colour when the window loses the focus, so the chosen rows stay
        // as easy to see.
        QCOMPARE(list->palette().color(QPalette::Inactive, QPalette::Highlight),
                 list->palette().color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(queue.StartPanel->objectName(), QStringLiteral("Panel1"));
        QCOMPARE(queue.StartPanel->height(), 56);
        QCOMPARE(queue.pb_jobgo->objectName(), QStringLiteral("pb_jobgo"));
        QCOMPARE(queue.pb_jobgo->text(), QStringLiteral("Start Queue"));
        QCOMPARE(queue.pb_jobgo->size(), QSize(100, 49));
        // Nothing is pending in a fresh window, so there is nothing to start.
        QVERIFY(!queue.pb_jobgo->isEnabled());
        QCOMPARE(queue.cb_shutdown_ps2->objectName(), QStringLiteral("cb_shutdown_ps2"));
        QCOMPARE(queue.cb_shutdown_ps2->text(), QStringLiteral("Shutdown PS2 on end"));
        QVERIFY(!queue.cb_shutdown_ps2->isChecked());
        QCOMPARE(queue.cb_shutdown_pc_ps2->objectName(), QStringLiteral("cb_shutdown_pc_ps2"));
        QCOMPARE(queue.cb_shutdown_pc_ps2->text(), QStringLiteral("Shutdown Computer on end"));
        QVERIFY(!queue.cb_shutdown_pc_ps2->isChecked());
        // The actions are compared as pointers, so their order in the menu counts too.
        QCOMPARE(queue.JobMenu->actions(), (QList<QAction *>{queue.PO_Delete, queue.PO_ChangeJob,
                                                                queue.PO_MoveUp, queue.PO_MoveDown}));
        // The object names are more than labels: orderAndDelete finds its menu items by them, and
        // a renamed action would give it a null pointer.
        QCOMPARE(queue.PO_MoveUp->objectName(), QStringLiteral("PO_MoveUp"));
        QCOMPARE(queue.PO_MoveUp->text(), QStringLiteral("Move Up"));
        QCOMPARE(queue.PO_MoveDown->objectName(), QStringLiteral("PO_MoveDown"));
        QCOMPARE(queue.PO_MoveDown->text(), QStringLiteral("Move Down"));
        QCOMPARE(queue.PO_Delete->objectName(), QStringLiteral("PO_Delete"));
        QCOMPARE(queue.PO_Delete->text(), QStringLiteral("Delete Job"));
        QCOMPARE(queue.PO_ChangeJob->objectName(), QStringLiteral("PO_ChangeJob"));
        QCOMPARE(queue.PO_ChangeJob->text(), QStringLiteral("Change Execute String"));
    }

    void listsPendingJobs_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<bool>("canStart");
        // Twelve jobs reach two digits, where rows sorted as text would put 10 right behind 1.
        QStringList twelve, twelveNumbers;
        for (int k = 1; k <= 12; ++k) {
            twelve << QStringLiteral("Install Game %1").arg(k);
            twelveNumbers << QString::number(k);
        }
        QTest::newRow("none") << QStringList() << QStringList() << false;
        QTest::newRow("twelve") << twelve << twelveNumbers << true;
        // A job without a name gets no row, and the start button follows the rows: it stays
        // disabled although JobCount is 1.
        QTest::newRow("only one, without name") << QStringList{QString()} << QStringList()
                                                << false;
        // The second row shows 3, the slot of job C, and not 2, its place among the rows.
        QTest::newRow("one without name between")
            << QStringList{"A", QString(), "C"} << QStringList{"1", "3"} << true;
    }

    void listsPendingJobs()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, numbers);
        QFETCH(bool, canStart);
        Fill(names);
        QCOMPARE(Column(0), numbers);
        // The expected names are the given ones without the empty ones, in the same order.
        QStringList listed;
        for (const QString &name : names) {
            if (!name.isEmpty())
                listed << name;
        }
        QCOMPARE(Column(1), listed);
        QCOMPARE(Queue().pb_jobgo->isEnabled(), canStart);
        // Building again shows the same, not twice as much.
        Queue().BuildJobWindow();
        QCOMPARE(Column(0), numbers);
    }

    void deleteMovesTheJobsBehind()
    {
        Fill({"A", "B", "C"});
        // A copy, because the deletion moves job C to slot 2 and slot 3 no longer holds it
        // afterwards.
        const TTesk_Job third = Status().Jobs[3];
        SelectRow(1);
        // Triggering the action also covers its connection to the handler, which a direct call of
        // PO_DeleteClick would pass by.
        Queue().PO_Delete->trigger();

        QCOMPARE(Status().JobCount, 2);
        QCOMPARE(Column(0), (QStringList{"1", "2"}));
        QCOMPARE(Column(1), (QStringList{"A", "C"}));
        // The names alone could be right while other fields still belong to job B: the source in
        // slot 2 has to change from "cd2:" to "cd3:".
        QCOMPARE(Status().Jobs[2].Source, third.Source);
        QCOMPARE(Status().Jobs[2].StartupId, third.StartupId);
        QCOMPARE(Status().Jobs[2].ExecuteString, third.ExecuteString);
        QCOMPARE(Status().Jobs[2].ImageName, third.ImageName);
        QVERIFY(Queue().pb_jobgo->isEnabled());
    }

    // A row stands for its job number, not for its place in the list.
    void deleteBehindAnUnlistedJob()
    {
        Fill({"A", QString(), "C", "D"});
        // The rows are A, C and D with the numbers 1, 3 and 4. Counting row 1 as job 2 would
        // delete the job without a name instead of C.
        SelectRow(1);  // job 3
        Queue().PO_DeleteClick();
        // The count is 3 whichever job went, so the names below decide whether it was the right
        // one.
        QCOMPARE(Status().JobCount, 3);
        QCOMPARE(Status().Jobs[1].JobName, QStringLiteral("A"));
        QCOMPARE(Status().Jobs[2].JobName, QString());
        QCOMPARE(Status().Jobs[3].JobName, QStringLiteral("D"));
        // D has moved from 4 to 3, and the gap at 2 remains because the job there is still
        // unlisted.
        QCOMPARE(Column(0), (QStringList{"1", "3"}));
    }

    void deletingTheOnlyJobDisablesStart()
    {
        Fill({"A"});
        SelectRow(0);
        Queue().PO_DeleteClick();
        QCOMPARE(Status().JobCount, 0);
        QCOMPARE(Queue().lv_job->topLevelItemCount(), 0);
        // The button has to be updated by a deletion too, not only when the window is first
        // filled.
        QVERIFY(!Queue().pb_jobgo->isEnabled());
    }

    void nothingSelectedDoesNothing()
    {
        Fill({"A", "B"});
        // Drops whatever row may be selected after building, so that both handlers run with no job
        // chosen.
        Queue().lv_job->clearSelection();
        Queue().PO_DeleteClick();
        Queue().PO_ChangeJobClick();
        QCOMPARE(Status().JobCount, 2);
        QCOMPARE(Column(1), (QStringList{"A", "B"}));
        // Changing must give up before it asks: an input box opened for no job would have left a
        // record.
        QVERIFY(fx_.dialogs->Records().isEmpty());
    }

    // Each case selects rows, then presses a key or chooses a menu item; the list then
    // holds the same jobs, every field whole, in the new order, with the moved rows still
    // selected so that the next press moves them on.
    void orderAndDelete_data()
    {
        // Three ways of counting meet in these columns: rows start at 0, the order lists job tags
        // from 1, and the selected numbers are texts as the first column shows them.
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("order");     // the jobs Fill made, by their tag
        QTest::addColumn<QStringList>("selected"); // numbers of the selected rows after
        QTest::newRow("menu: second up") << QList<int>{1} << "PO_MoveUp"
                                         << QList<int>{2, 1, 3, 4} << QStringList{"1"};
        QTest::newRow("menu: second down") << QList<int>{1} << "PO_MoveDown"
                                           << QList<int>{1, 3, 2, 4} << QStringList{"3"};
        QTest::newRow("Ctrl+Up: last") << QList<int>{3} << "Ctrl+Up"
                                       << QList<int>{1, 2, 4, 3} << QStringList{"3"};
        QTest::newRow("Ctrl+Down: first") << QList<int>{0} << "Ctrl+Down"
                                          << QList<int>{2, 1, 3, 4} << QStringList{"2"};
        QTest::newRow("Ctrl+Up: first stays") << QList<int>{0} << "Ctrl+Up"
                                              << QList<int>{1, 2, 3, 4} << QStringList{"1"};
        QTest::newRow("Ctrl+Down: last stays") << QList<int>{3} << "Ctrl+Down"
                                               << QList<int>{1, 2, 3, 4} << QStringList{"4"};
        // C and D move up as a block and B drops behind them, giving 1, 3, 4, 2; both rows stay
        // selected at their new numbers 2 and 3.
        QTest::newRow("two rows up together") << QList<int>{2, 3} << "PO_MoveUp"
                                              << QList<int>{1, 3, 4, 2} << QStringList{"2", "3"};
        // Each selected row swaps with the one below it: A with B and C with D.
        QTest::newRow("two rows apart down") << QList<int>{0, 2} << "Ctrl+Down"
                                             << QList<int>{2, 1, 4, 3} << QStringList{"2", "4"};
        QTest::newRow("Delete key: two rows") << QList<int>{0, 2} << "Delete"
                                              << QList<int>{2, 4} << QStringList{};
        // The rows are selected from the bottom up and not side by side; only C, tag 3, may
        // remain.
        QTest::newRow("menu: delete three") << QList<int>{3, 1, 0} << "PO_Delete"
                                            << QList<int>{3} << QStringList{};
        QTest::newRow("Delete key: all") << QList<int>{0, 1, 2, 3} << "Delete"
                                         << QList<int>{} << QStringList{};
    }

    void orderAndDelete()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, action);
        QFETCH(QList<int>, order);
        QFETCH(QStringList, selected);
        Fill({"A", "B", "C", "D"});
        const QStringList names = {"A", "B", "C", "D"};
        int saves = 0;
        // Set after Fill, so that the counter sees only the changes made by the tested action.
        Status().OnJobsChanged = [&saves] { ++saves; };
        Queue().show();
        // Key presses need a window on the screen and the focus in the list, so both are arranged
        // before any key is sent.
        QVERIFY(QTest::qWaitForWindowExposed(&Queue()));
        Queue().lv_job->setFocus();
        // setSelected adds a row to the selection instead of replacing it, so the list must start
        // with none selected.
        Queue().lv_job->clearSelection();
        for (int row : rows)
            Queue().lv_job->topLevelItem(row)->setSelected(true);

        // The three key names are matched whole. Other values are object names of actions, so
        // "PO_Delete" goes to the last branch and not to the Delete key.
        if (action == QLatin1String("Ctrl+Up"))
            QTest::keyClick(Queue().lv_job, Qt::Key_Up, Qt::ControlModifier);
        else if (action == QLatin1String("Ctrl+Down"))
            QTest::keyClick(Queue().lv_job, Qt::Key_Down, Qt::ControlModifier);
        else if (action == QLatin1String("Delete"))
            QTest::keyClick(Queue().lv_job, Qt::Key_Delete);
        else
            Queue().findChild<QAction *>(action)->trigger();

        QCOMPARE(Status().JobCount, order.size());
        QStringList numbers, listed;
        for (int k = 1; k <= order.size(); ++k) {
            // Rebuilds the job from its tag: for the order 2, 1, 3, 4 the first slot must equal
            // Job("B", 2). Comparing whole jobs shows that all fields moved together.
            TTesk_Job expected = Job(names[order[k - 1] - 1], order[k - 1]);
            CompareJobs(Status().Jobs[k], expected);
            numbers << QString::number(k);
            listed << expected.JobName;
        }
        QCOMPARE(Column(0), numbers);
        QCOMPARE(Column(1), listed);
        QStringList nowSelected;
        for (QTreeWidgetItem *item : Queue().lv_job->selectedItems())
            nowSelected << item->text(0);
        // The order of selectedItems is not the order of the rows, so the numbers are sorted.
        // Sorting them as text is enough with four jobs, all of one digit.
        nowSelected.sort();
        // Covers the key and the menu item alike. After a deletion no row may be selected, or a
        // second press would delete a job that the user never chose.
        if (action.contains(QLatin1String("Delete")))
            QVERIFY(nowSelected.isEmpty());
        else
            QCOMPARE(nowSelected, selected);
        // Every change of the list is reported once, even for several rows, while a move stopped
        // at either end reports nothing.
        const bool changed = order != QList<int>{1, 2, 3, 4};
        QCOMPARE(saves, changed ? 1 : 0);
        QCOMPARE(Queue().pb_jobgo->isEnabled(), !order.isEmpty());
    }

    // A right-click on a row of a selection keeps the selection; on another row it
    // selects only that row.
    void rightClickKeepsASelection()
    {
        Fill({"A", "B", "C"});
        // The rows need a laid-out, visible list before visualItemRect can tell where they are.
        Queue().show();
        Queue().lv_job->topLevelItem(0)->setSelected(true);
        Queue().lv_job->topLevelItem(2)->setSelected(true);
        QWidget *viewport = Queue().lv_job->viewport();
        const auto rightClick = [&](int row) {
            const QPoint at =
                Queue().lv_job->visualItemRect(Queue().lv_job->topLevelItem(row)).center();
            // The event carries the same point twice, in viewport and in screen coordinates. It
            // goes to the viewport because the item rectangles are measured there.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QCoreApplication::sendEvent(viewport, &event);
            // Closes the menu again, so that the next right-click does not meet one still open.
            Queue().JobMenu->hide();
        };
        // Row 2 belongs to the selection of rows 0 and 2, so both stay selected and a menu item
        // would act on both.
        rightClick(2);
        QCOMPARE(Queue().lv_job->selectedItems().size(), 2);
        // Row 1 lies between the selected rows but is not one of them, so it replaces both; its
        // job number is 2.
        rightClick(1);
        QCOMPARE(Queue().lv_job->selectedItems().size(), 1);
        QCOMPARE(Queue().lv_job->selectedItems().first()->text(0), QStringLiteral("2"));
    }

    void rightClickSelectsTheRow()
    {
        Fill({"A", "B", "C"});
        // Another row is selected first, so the right-click has to move the selection and not
        // merely create one.
        SelectRow(0);
        Queue().show();
        QWidget *viewport = Queue().lv_job->viewport();
        const QPoint at = Queue().lv_job->visualItemRect(Queue().lv_job->topLevelItem(2)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &event);
        // sendEvent returns only when the event has been handled, so this also shows that the menu
        // opens without waiting for a choice; a blocking menu would hold the test up.
        QVERIFY(Queue().JobMenu->isVisible());
        Queue().JobMenu->hide();

        QCOMPARE(Queue().lv_job->selectedItems().size(), 1);
        QCOMPARE(Queue().lv_job->selectedItems().first()->text(0), QStringLiteral("3"));
        // The deletion goes to the row that was clicked: C is gone, and A, selected before, is
        // still there.
        Queue().PO_DeleteClick();
        QCOMPARE(Column(1), (QStringList{"A", "B"}));
    }

    void changeExecuteString_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QByteArray>("expected");
        // The name is not part of the execute string, so an empty one gives the same bytes as job
        // B.
        const QByteArray before = Job(QString(), 2).ExecuteString;
        QTest::newRow("OK") << true << "inject_cd 192.168.0.10 \"Renamed\" cd2: SLUS_2 +1"
                            << QByteArray("inject_cd 192.168.0.10 \"Renamed\" cd2: SLUS_2 +1");
        // Confirming an empty text is a valid change and clears the command; only Cancel keeps the
        // old one.
        QTest::newRow("OK with nothing") << true << QString() << QByteArray();
        QTest::newRow("Cancel") << false << "ignored" << before;
        // A line break pasted in would cut the command line and cost the job when the
        // saved queue is read: the job stays as it was, and a box says why.
        QTest::newRow("OK with a line break") << true << "inject_cd 192.168.0.10 \"Re\nnamed\""
                                              << before;
    }

    void changeExecuteString()
    {
        QFETCH(bool, ok);
        QFETCH(QString, entered);
        QFETCH(QByteArray, expected);
        Fill({"A", "B", "C"});
        const QByteArray before = Status().Jobs[2].ExecuteString;
        SelectRow(1);
        // The answer has to be waiting before the action runs, because the recorder gives it in
        // place of the user as soon as the input box is asked for.
        fx_.dialogs->InputNext(ok, entered);
        Queue().PO_ChangeJob->trigger();

        const bool refused = ok && entered.contains(QLatin1Char('\n'));
        // A refused text leaves two records, the input box and then the warning; otherwise there
        // is only the input box.
        QCOMPARE(fx_.dialogs->Records().size(), refused ? 2 : 1);
        if (refused) {
            QCOMPARE(fx_.dialogs->Records().last().kind, Dialogs::Kind::Warning);
            QCOMPARE(fx_.dialogs->Records().last().text,
                     QStringLiteral("The field \"Execute String\" holds a line break or another "
                                    "control character, which cannot be handed to the console "
                                    "tool. Please remove it (a file or folder whose name holds "
                                    "one must be renamed)."));
        }
        const Dialogs::Record &asked = fx_.dialogs->Records().first();
        QCOMPARE(asked.title, QStringLiteral("Execute String:"));
        QCOMPARE(asked.text, QStringLiteral("Change Execute String"));
        // The box opens with the current command, turned from bytes into text by the local codec.
        QCOMPARE(asked.initial, QString::fromLocal8Bit(before));
        QCOMPARE(Status().Jobs[2].ExecuteString, expected);
        // Nothing else of the job or of the list changes.
        QCOMPARE(Status().Jobs[1].ExecuteString, Job(QString(), 1).ExecuteString);
        // The jobs on both sides of the changed one are checked, so a write into a wrong slot is
        // noticed.
        QCOMPARE(Status().Jobs[3].ExecuteString, Job(QString(), 3).ExecuteString);
        QCOMPARE(Column(1), (QStringList{"A", "B", "C"}));
    }

    // A path in bytes that the local codec cannot show (here not UTF-8) reaches the tool
    // unchanged when the user presses OK without editing; an edit takes the text as shown.
    void changeKeepsBytesThatCannotBeShown()
    {
        Fill({"A"});
        // The byte E9 followed by a full stop is not valid UTF-8. In a UTF-8 locale it is shown as
        // a replacement character, and turning that text back into bytes would give a different
        // path.
        const QByteArray raw = "inject_cd 192.168.0.10 \"Game\" \"/isos/caf\xE9.iso\" SLUS_1 ";
        Status().Jobs[1].ExecuteString = raw;
        SelectRow(0);
        // Exactly the text that the box shows, which is what pressing OK without editing returns.
        // The handler has to see that nothing was edited and keep the old bytes.
        fx_.dialogs->InputNext(true, QString::fromLocal8Bit(raw));
        Queue().PO_ChangeJobClick();
        QCOMPARE(Status().Jobs[1].ExecuteString, raw);

        // This text differs from the one shown, so it replaces the command and is stored in the
        // local encoding.
        fx_.dialogs->InputNext(true, QStringLiteral("extract 192.168.0.10 \"Game\" \"caf\u00E9.iso\""));
        Queue().PO_ChangeJobClick();
        QCOMPARE(Status().Jobs[1].ExecuteString,
                 QStringLiteral("extract 192.168.0.10 \"Game\" \"caf\u00E9.iso\"").toLocal8Bit());
    }

    void startQueueHandsTheChoicesOver_data()
    {
        QTest::addColumn<bool>("ps2");
        QTest::addColumn<bool>("pc");
        QTest::newRow("neither") << false << false;
        QTest::newRow("console") << true << false;
        QTest::newRow("PC") << false << true;
        QTest::newRow("both") << true << true;
    }

    void startQueueHandsTheChoicesOver()
    {
        QFETCH(bool, ps2);
        QFETCH(bool, pc);
        Fill({"A"});
        Status().Jobs[1].Lan = false;        // nothing to power off over the network
        Status().Jobs[1].StartupId.clear();  // and no disc to wait for
        // Both settings start as the opposite of the choice, so the click has to write each of
        // them, also when a box is unchecked.
        Status().PowerOffConsole = !ps2;
        Status().ShutdownPc = !pc;
        Queue().cb_shutdown_ps2->setChecked(ps2);
        Queue().cb_shutdown_pc_ps2->setChecked(pc);
        Queue().show();

        QTest::mouseClick(Queue().pb_jobgo, Qt::LeftButton);

        // The message is handled before the window closes; the run itself waits.
        QVERIFY(Status().QueueMode);
        QCOMPARE(Status().PowerOffConsole, ps2);
        QCOMPARE(Status().ShutdownPc, pc);
        QVERIFY(!Queue().isVisible());
        // The job is still pending after the click, which shows that the run has not begun while
        // the window closes.
        QCOMPARE(Status().JobCount, 1);

        // The posted start runs the list: the tool is missing here, so the job fails.
        JobKit::DeliverPosted();
        // The run is over when DeliverPosted returns, so queue mode is off again and the results
        // can be compared at once.
        QVERIFY(!Status().QueueMode);
        // A job that failed leaves the list like a finished one.
        QCOMPARE(Status().JobCount, 0);
        QCOMPARE(fx_.dialogs->Records().size(), 1);
        QVERIFY(fx_.dialogs->Records().first().text.startsWith(
            QStringLiteral("Garvo Client reports an error:\r\rUnknown Error\r"
                           "The tool could not be started: ")));
        // The recorder counts the request instead of powering the machine off. A failed job does
        // not cancel it: the choice of the PC box alone decides.
        QCOMPARE(fx_.shutdown->Calls(), pc ? 1 : 0);
        // The boxes keep their state for the next opening.
        QCOMPARE(Queue().cb_shutdown_ps2->isChecked(), ps2);
        QCOMPARE(Queue().cb_shutdown_pc_ps2->isChecked(), pc);
    }

    void languageFileSetsTheTexts()
    {
        // The file leaves texts out on purpose: it has no entry for the second box, which must
        // then keep its caption. In [JOBQ] the keys 0 and 1 are the column captions, and the
        // upper-case key still reaches cb_shutdown_ps2.
        const QString file = JobKit::WriteLanguage(*fx_.folder, QStringLiteral("TEST.TESK"),
            "[BUTTONS]\npb_jobgo=Los\n[CHECKBOX]\nCB_SHUTDOWN_PS2=PS2 aus\n"
            "[JOBQ]\n0=Nr.\n1=Auftrag\nDelete=Entfernen\nChangeJob=Befehl\n");
        fx_.windows->language.holder.LanguageFile = file;
        Queue().ChangeLang();
        QCOMPARE(Queue().pb_jobgo->text(), QStringLiteral("Los"));
        QCOMPARE(Queue().cb_shutdown_ps2->text(), QStringLiteral("PS2 aus"));
        QCOMPARE(Queue().cb_shutdown_pc_ps2->text(), QStringLiteral("Shutdown Computer on end"));
        QCOMPARE(Queue().lv_job->headerItem()->text(0), QStringLiteral("Nr."));
        QCOMPARE(Queue().lv_job->headerItem()->text(1), QStringLiteral("Auftrag"));
        QCOMPARE(Queue().PO_Delete->text(), QStringLiteral("Entfernen"));
        QCOMPARE(Queue().PO_ChangeJob->text(), QStringLiteral("Befehl"));

        // Column captions and menu items come back to their defaults; captions stay.
        fx_.windows->language.holder.LanguageFile = fx_.folder->Path("MISSING.TESK");
        Queue().ChangeLang();
        QCOMPARE(Queue().pb_jobgo->text(), QStringLiteral("Los"));
        QCOMPARE(Queue().lv_job->headerItem()->text(0), QStringLiteral("No."));
        QCOMPARE(Queue().lv_job->headerItem()->text(1), QStringLiteral("Jobname"));
        QCOMPARE(Queue().PO_Delete->text(), QStringLiteral("Delete Job"));
        QCOMPARE(Queue().PO_ChangeJob->text(), QStringLiteral("Change Execute String"));
    }
};

// These tests create real widgets, so they need a full QApplication, unlike the tests of the host
// alone.
QTEST_MAIN(TestJobQueue)
#include "test_jobqueue.moc"
