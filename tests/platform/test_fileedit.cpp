// File and folder fields: the browse button asks through the hook (never a real dialog),
// what it asks for, and what the field takes from the answer.
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "platform/widgets/fileedit.h"

namespace {

// Records every request and answers with the scripted path.
struct ScriptedDialog {
    // Requests in the order they were made; last() is the most recent Browse.
    QList<BrowseDialog::Request> asked;
    // An empty answer stands for a cancelled dialog.
    QString answer;
    void Install()
    {
        // The hook is global and keeps a pointer to this object, so the object must stay where it
        // is until the hook is replaced or cleared.
        BrowseDialog::SetHook([this](QWidget *, const BrowseDialog::Request &request) {
            asked.append(request);
            return answer;
        });
    }
};

} // namespace

// init and cleanup run around each test and each data row, so the global hook and the shared last
// folder do not carry over from one to the next.
class TestFileEdit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void filterConversion_data();
    void filterConversion();
    void openDialogChoice();
    void cancelLeavesTheField();
    void saveDialogAddsTheDefaultSuffix_data();
    void saveDialogAddsTheDefaultSuffix();
    void folderStartsInTheLastFolderUsed();
    void typedTextIsAChange();

private:
    ScriptedDialog dialog_;
};

void TestFileEdit::init()
{
    // Assigning clears the requests and the answer of the same object, so its address stays good
    // for the hook.
    dialog_ = ScriptedDialog();
    dialog_.Install();
    // The last folder is static, shared by the folder fields, and would otherwise still hold
    // another test's choice.
    TFolderEdit::SetLastFolder(QString());
}

void TestFileEdit::cleanup()
{
    // An empty function removes the hook, as the check below confirms.
    BrowseDialog::SetHook({});
    TFolderEdit::SetLastFolder(QString());
    QVERIFY(!BrowseDialog::HookSet());
}

void TestFileEdit::filterConversion_data()
{
    // The input alternates description and pattern, split by "|". The output uses Qt's form, with
    // the patterns in brackets and ";;" between the entries.
    QTest::addColumn<QString>("pipe");
    QTest::addColumn<QString>("qt");

    QTest::newRow("image files")
        << "All Formats|*.ISO;*.CUE;*.NRG;*.GI|ISO Image|*.ISO|BIN/CUE Image|*.CUE|Nero Image|*.NRG"
           "|RecordNow! Global Image|*.GI"
        << "All Formats (*.ISO *.iso *.CUE *.cue *.NRG *.nrg *.GI *.gi);;ISO Image (*.ISO *.iso)"
           ";;BIN/CUE Image (*.CUE *.cue);;Nero Image (*.NRG *.nrg);;RecordNow! Global Image (*.GI *.gi)";
    // "*.*" becomes "*", since under Qt the former would leave out names without a dot.
    QTest::newRow("every file") << "All files|*.*" << "All files (*)";
    // Each pattern is given as written, then in upper case, then in lower case, with repeats
    // dropped. So "*.Iso" yields three forms and "*.ISO" two, for file systems that tell case
    // apart.
    QTest::newRow("mixed case pattern") << "Images|*.Iso" << "Images (*.Iso *.ISO *.iso)";
    QTest::newRow("description without pattern dropped") << "ISO Image|*.ISO|Other" << "ISO Image (*.ISO *.iso)";
    QTest::newRow("empty pattern dropped") << "Nothing||ISO|*.iso" << "ISO (*.iso *.ISO)";
    // Qt reads the bracketed part of an entry as its patterns, so brackets in the description are
    // taken out.
    QTest::newRow("brackets in a description") << "Image (ISO)|*.ISO" << "Image ISO (*.ISO *.iso)";
    QTest::newRow("empty") << "" << "";
}

void TestFileEdit::filterConversion()
{
    QFETCH(QString, pipe);
    QFETCH(QString, qt);
    QCOMPARE(BrowseDialog::QtFilter(pipe), qt);
}

void TestFileEdit::openDialogChoice()
{
    QTemporaryDir dir;
    TFileEdit edit;
    edit.SetFilter(QStringLiteral("ISO Image|*.ISO"));
    edit.SetText(dir.filePath(QStringLiteral("old.iso")));
    edit.show();
    // The click below is a real mouse event, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // The spy is made after SetText, so the count covers the browsing alone.
    QSignalSpy changed(&edit, &TFileEdit::Change);
    dialog_.answer = dir.filePath(QStringLiteral("game.iso"));

    QTest::mouseClick(edit.BrowseButton(), Qt::LeftButton);

    QCOMPARE(dialog_.asked.size(), 1);
    const BrowseDialog::Request &request = dialog_.asked.first();
    QCOMPARE(request.kind, BrowseDialog::Kind::Open);
    QCOMPARE(request.filter, QStringLiteral("ISO Image (*.ISO *.iso)"));
    QCOMPARE(request.current, dir.filePath(QStringLiteral("old.iso")));
    // The start folder is the folder part of the current path. old.iso is not created here; its
    // folder exists. Comparing as QDir ignores differences in how the path is written.
    QCOMPARE(QDir(request.startIn), QDir(dir.path()));
    // The full path is kept, and the choice is one change.
    QCOMPARE(edit.Text(), QDir::toNativeSeparators(dialog_.answer));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), edit.Text());
}

void TestFileEdit::cancelLeavesTheField()
{
    TFileEdit file;
    TFolderEdit folder;
    // Browse and Change come from the common base, so both kinds of field go through the same
    // steps.
    for (TBrowseEdit *edit : {static_cast<TBrowseEdit *>(&file), static_cast<TBrowseEdit *>(&folder)}) {
        edit->SetText(QStringLiteral("/kept"));
        QSignalSpy changed(edit, &TBrowseEdit::Change);
        dialog_.answer.clear();
        QVERIFY(!edit->Browse());
        QCOMPARE(edit->Text(), QStringLiteral("/kept"));
        QCOMPARE(changed.count(), 0);
    }
    // Both fields did ask, so the unchanged text comes from the empty answer and not from a dialog
    // that was skipped.
    QCOMPARE(dialog_.asked.size(), 2);
    QCOMPARE(TFolderEdit::LastFolder(), QString());
}

void TestFileEdit::saveDialogAddsTheDefaultSuffix_data()
{
    QTest::addColumn<QString>("defaultExt");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");

    QTest::newRow("no suffix typed") << ".iso" << "/out/game" << "/out/game.iso";
    // A suffix already typed is kept in its own case, with no second ".iso" added; the next row
    // shows the same for a different suffix.
    QTest::newRow("suffix typed") << ".iso" << "/out/game.ISO" << "/out/game.ISO";
    QTest::newRow("other suffix kept") << "iso" << "/out/game.bin" << "/out/game.bin";
    QTest::newRow("no default") << "" << "/out/game" << "/out/game";
}

void TestFileEdit::saveDialogAddsTheDefaultSuffix()
{
    QFETCH(QString, defaultExt);
    QFETCH(QString, answer);
    QFETCH(QString, text);

    TFileEdit edit;
    edit.SetSaveDialog(true);
    edit.SetDefaultExt(defaultExt);
    dialog_.answer = answer;
    QVERIFY(edit.Browse());
    QCOMPARE(dialog_.asked.first().kind, BrowseDialog::Kind::Save);
    // The request carries the suffix without its dot: ".iso" and "iso" both arrive as "iso".
    QCOMPARE(dialog_.asked.first().defaultSuffix, defaultExt.mid(defaultExt.startsWith('.') ? 1 : 0));
    QCOMPARE(edit.Text(), QDir::toNativeSeparators(text));
}

void TestFileEdit::folderStartsInTheLastFolderUsed()
{
    QTemporaryDir first;
    QTemporaryDir second;
    TFolderEdit one;
    TFolderEdit other;

    // Nothing used yet: the home folder.
    dialog_.answer = first.path();
    QVERIFY(one.Browse());
    QCOMPARE(dialog_.asked.last().kind, BrowseDialog::Kind::Folder);
    QCOMPARE(dialog_.asked.last().startIn, QDir::homePath());
    QCOMPARE(one.Text(), QDir::toNativeSeparators(first.path()));
    // A choice that was accepted sets the shared folder, which the second field then relies on.
    QCOMPARE(TFolderEdit::LastFolder(), first.path());

    // Another field with no folder of its own starts where the last choice was.
    other.SetText(QStringLiteral("/no/such/folder"));
    dialog_.answer.clear();
    // The field's own folder does not exist, so the shared one is used. The empty answer cancels,
    // which leaves the shared folder as it was for the steps below.
    QVERIFY(!other.Browse());
    QCOMPARE(dialog_.asked.last().startIn, first.path());

    // A field naming an existing folder starts there.
    other.SetText(second.path());
    QVERIFY(!other.Browse());
    QCOMPARE(dialog_.asked.last().startIn, second.path());

    // A last folder that has since gone is not offered.
    const QString gone = first.path();
    // Deletes the folder from disk while its path is still remembered.
    first.remove();
    other.SetText(QString());
    QVERIFY(!other.Browse());
    // The remembered path is not cleared. That the folder exists is checked when browsing starts,
    // and the home folder takes its place.
    QCOMPARE(TFolderEdit::LastFolder(), gone);
    QCOMPARE(dialog_.asked.last().startIn, QDir::homePath());
}

void TestFileEdit::typedTextIsAChange()
{
    TFileEdit edit;
    // The typed "/a.iso" has 6 characters, within the limit of 8, so each key changes the text and
    // gives one signal.
    edit.SetMaxLength(8);
    QSignalSpy changed(&edit, &TFileEdit::Change);
    QTest::keyClicks(edit.Edit(), QStringLiteral("/a.iso"));
    QCOMPARE(changed.count(), 6);
    QCOMPARE(edit.Text(), QStringLiteral("/a.iso"));
    // Both are read by name through Qt's property system, so renaming either property breaks this
    // without a compile error.
    QCOMPARE(edit.property("editField").toBool(), true);
    QCOMPARE(edit.property("text").toString(), QStringLiteral("/a.iso"));
    QVERIFY(dialog_.asked.isEmpty());
}

QTEST_MAIN(TestFileEdit)
#include "test_fileedit.moc"
