// Every window in every shipped language: each label, check box and button shows its whole
// text, no control covers another,
// and a window that grew for one language is back at its size in the other.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>

#include "pcwork/f_PC2PS.h"
#include "ps2work/f_PS2PC.h"
#include "jobs/f_Status.h"
#include "settings/f_config.h"
#include "jobs/f_jobqueue.h"
#include "jobs/f_wait.h"
#include "tests/support/shellkit.h"
#include "tests/support/jobkit.h"
#include "client/u_commands.h"
#include "platform/inifile.h"
#include "platform/widgets/progressfill.h"
#include "settings/u_language.h"
#include "platform/widgets/checkgroup.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"
#include "platform/widgets/radiogroup.h"
#include "tests/support/simworld.h"

using ShellKit::TProgram;

namespace {

// What of a control's text does not fit, or empty when all of it does.
QString CutText(const QWidget *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        const QString text = label->text();
        if (text.isEmpty() || Qt::mightBeRichText(text))
            return QString();
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                          -label->margin(), -label->margin());
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                return text;
            return QString();
        }
        const QSize need = label->fontMetrics().size(0, text);
        return need.width() > room.width() || need.height() > room.height() ? text : QString();
    }
    if (const auto *list = qobject_cast<const QComboBox *>(control)) {
        // The entry chosen, drawn in the list's field beside its arrow.
        const QString text = list->currentText();
        if (text.isEmpty())
            return QString();
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        option.frame = list->hasFrame();
        option.currentText = text;
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, list);
        return list->fontMetrics().horizontalAdvance(text) > field.width() - 2 ? text : QString();
    }
    if (const auto *button = qobject_cast<const QPushButton *>(control)) {
        // The caption within the button's frame, as the style lays out its contents.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents,
                                                           &option, button);
        const QSize need = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        const int iconRoom = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return !button->text().isEmpty() && need.width() + iconRoom > room.width()
            ? QStringLiteral("%1 (%2 in %3)").arg(button->text()).arg(need.width() + iconRoom)
                  .arg(room.width())
            : QString();
    }
    if (const auto *button = qobject_cast<const QToolButton *>(control)) {
        // Flat buttons wrap their captions and are checked by their windows' tests.
        if (button->text().isEmpty() || qobject_cast<const TFlatButton *>(button)
            || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return QString();
        const QSize need = button->sizeHint();
        return need.width() > button->width() || need.height() > button->height()
            ? QStringLiteral("%1 (%2x%3 in %4x%5)")
                  .arg(button->text())
                  .arg(need.width())
                  .arg(need.height())
                  .arg(button->width())
                  .arg(button->height())
            : QString();
    }
    if (const auto *box = qobject_cast<const QCheckBox *>(control)) {
        if (box->text().isEmpty())
            return QString();
        const QSize need = box->sizeHint();
        return need.width() > box->width() || need.height() > box->height()
            ? QStringLiteral("%1 (%2x%3 in %4x%5)")
                  .arg(box->text())
                  .arg(need.width())
                  .arg(need.height())
                  .arg(box->width())
                  .arg(box->height())
            : QString();
    }
    return QString();
}

// Controls side by side that cover each other, each pair as "name/name"; a control
// that fills the window behind the others (the gradient) is no neighbour.
QStringList Overlaps(QWidget *window)
{
    QStringList overlaps;
    QList<QWidget *> parents = window->findChildren<QWidget *>();
    parents << window;
    for (QWidget *parent : parents) {
        QList<QWidget *> controls;
        for (QObject *child : parent->children()) {
            auto *control = qobject_cast<QWidget *>(child);
            if (control && !control->isWindow() && control->isVisibleTo(window)
                && control->geometry() != parent->rect()
                && !control->geometry().contains(parent->rect()))
                controls << control;
        }
        for (int i = 0; i < controls.size(); ++i) {
            for (int j = i + 1; j < controls.size(); ++j) {
                if (controls[i]->geometry().intersects(controls[j]->geometry()))
                    overlaps << controls[i]->objectName() + QLatin1Char('/')
                            + controls[j]->objectName();
            }
        }
    }
    return overlaps;
}

// The column captions of a list that its columns cut, as the style lays out a section:
// the caption between two margins, and the sort mark beside it on the sorted column.
QStringList CutColumns(const QHeaderView *header)
{
    QStringList cut;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const QString text =
            header->model()->headerData(i, header->orientation()).toString();
        int need = header->fontMetrics().horizontalAdvance(text) + 2 * margin;
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == i)
            need += mark + margin;
        if (!text.isEmpty() && need > header->sectionSize(i))
            cut << QStringLiteral("%1 (%2 in %3)").arg(text).arg(need).arg(header->sectionSize(i));
    }
    return cut;
}

// The texts cut in window as it stands, each as "name: text".
QStringList CutTexts(QWidget *window)
{
    QStringList cut = Overlaps(window);
    for (const QHeaderView *header : window->findChildren<QHeaderView *>()) {
        if (header->isVisibleTo(window)) {
            for (const QString &text : CutColumns(header))
                cut << header->parentWidget()->objectName() + QStringLiteral(": ") + text;
        }
    }
    for (const QWidget *control : window->findChildren<QWidget *>()) {
        if (!control->isVisibleTo(window))
            continue;
        const QString text = CutText(control);
        if (!text.isEmpty())
            cut << control->objectName() + QStringLiteral(": ") + text;
    }
    return cut;
}

void Settle(QWidget *window)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        if (QLayout *layout = window->layout())
            layout->activate();
    }
}

// Every page of every page control of the window, in turn, as the mode buttons show them.
QStringList CutOnEveryPage(QWidget *window)
{
    QStringList cut = CutTexts(window);
    for (QStackedWidget *pages : window->findChildren<QStackedWidget *>()) {
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            Settle(window);
            for (const QString &text : CutTexts(window)) {
                if (!cut.contains(text))
                    cut << text;
            }
        }
        pages->setCurrentIndex(shown);
    }
    return cut;
}

} // namespace

class TestWindowTexts : public QObject {
    Q_OBJECT

    // The windows as the user opens them; the status and wait windows show their texts
    // in their bars, which draw them in whatever room there is.
    static QList<QWidget *> Windows()
    {
        return {fMain, fPC2PS, fPS2PC, fConfig, fJobQueue, AboutBox};
    }

    static void UseLanguage(const TProgram &program, const QString &name)
    {
        fMain->LanguageFile =
            program.folder.Path(name + QStringLiteral(".TESK"));
        emit fConfig->LanguageSaved();
        fConfig->ChangeLang();
    }

private slots:
    // Saving release 1 in the preferences gives both install tabs that release's eight
    // flag names in their order at once, and saving release 0 the three again.
    void releaseFlagNamesAfterSave()
    {
        TProgram program(true);
        program.StartAndGreet();
        QCOMPARE(fPC2PS->cb_modes_cd->Items(),
                 (QStringList{"Mode 1", "Mode 2", "Mode 3"}));
        fConfig->show();
        fConfig->rb_tesk_release->SetItemIndex(1);
        fConfig->pb_save->click();
        const QStringList eight = {"Mode 1", "Mode 5", "Mode 2", "Mode 6",
                                   "Mode 3", "Mode 7", "Mode 4", "Mode 8"};
        QCOMPARE(fPC2PS->cb_modes_cd->Items(), eight);
        QCOMPARE(fPC2PS->cb_modes_iso->Items(), eight);

        fConfig->show();
        QCOMPARE(fConfig->rb_tesk_release->ItemIndex(), 1);
        fConfig->rb_tesk_release->SetItemIndex(0);
        fConfig->pb_save->click();
        QCOMPARE(fPC2PS->cb_modes_iso->Items(), (QStringList{"Mode 1", "Mode 2", "Mode 3"}));
    }

    // Every language file the program ships, whatever its name.
    void textsFit_data()
    {
        QTest::addColumn<QString>("language");
        const QDir bundle(TestEnv::BundleDir());
        const QStringList files = bundle.entryList({QStringLiteral("*.TESK")}, QDir::Files);
        QVERIFY2(files.size() >= 8, qPrintable(files.join(QLatin1Char(' '))));
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << QFileInfo(file).completeBaseName();
    }

    void textsFit()
    {
        QFETCH(QString, language);
        TProgram program(true);
        // A large disk whose list the PS2 window has read, narrowed by a filter: its foot
        // then holds its longest line.
        QVERIFY(JobKit::ToolOk(program.folder, {"sim_console", "192.168.0.10", "1258291"}));
        const QString image = JobKit::MakeImage(program.folder, "game.iso", "SLES_501.23", "G");
        for (const char *name : {"Game One", "Game Two"})
            QVERIFY(JobKit::ToolOk(program.folder, {"inject_cd", "192.168.0.10", name, image}));
        program.StartAndGreet();
        UseLanguage(program, language);
        for (QWidget *window : Windows()) {
            window->show();
            Settle(window);
            if (window == fPS2PC) {
                fPS2PC->pb_readtoc->click();
                fPS2PC->df_tocfilter->setText(QStringLiteral("One"));
                QVERIFY(!fPS2PC->l_hddspace->text().isEmpty());
                Settle(window);
            }
            const QStringList cut = CutOnEveryPage(window);
            QVERIFY2(cut.isEmpty(),
                     qPrintable(window->objectName() + QStringLiteral(": ") + cut.join(" | ")));
            if (window != fMain)
                window->hide();
        }
        // The status window's queue bar draws its two lines in the room it has: those of a
        // long queue fit it whole.
        const TIniFile file(fMain->LanguageFile);
        const auto text = [&](const char *key) {
            return file.ReadString(QStringLiteral("COMMON"), QLatin1String(key), QString());
        };
        const QString caption = FillPlaceholders(text("S_QUEUEJOB"), {"12", "99"})
            + QStringLiteral(" · ")
            + FillPlaceholders(text("S_QUEUEPART"), {"123.4", "999.9 " + text("S_GB")})
            + QLatin1Char('\n') + FillPlaceholders(text("S_QUEUEHOURS"), {"23", "59"});
        const TProgressFill *bar = fStatus->p_queue;
        const QSize need = bar->fontMetrics().size(0, caption);
        QVERIFY2(need.width() <= bar->width() && need.height() <= bar->height(),
                 qPrintable(QStringLiteral("p_queue: %1 (%2x%3 in %4x%5)")
                                .arg(caption)
                                .arg(need.width())
                                .arg(need.height())
                                .arg(bar->width())
                                .arg(bar->height())));
    }

    // The device lists show the whole entry chosen, in every language: a longer label
    // beside a list must not squeeze it.
    void deviceListsShowTheWholeEntry_data() { textsFit_data(); }
    void deviceListsShowTheWholeEntry()
    {
        QFETCH(QString, language);
        TProgram program(true);
        SimWorld::TBuilder world(program.folder);
        world.Disk(QStringLiteral("hdd0:"), QStringLiteral("pc"), 953869)
            .Disk(QStringLiteral("hdd1:"), QStringLiteral("ps2"), 476940)
            .Drive(QStringLiteral("cd0:"));
        QVERIFY2(world.Failure().isEmpty(), qPrintable(world.Failure()));
        program.StartAndGreet();
        UseLanguage(program, language);
        const auto choose = [](QComboBox *list, const QString &start) {
            for (int i = 0; i < list->count(); ++i) {
                if (list->itemText(i).startsWith(start))
                    list->setCurrentIndex(i);
            }
            QVERIFY2(list->currentText().startsWith(start), qPrintable(list->objectName()));
        };

        fPS2PC->show();
        Settle(fPS2PC);
        fPS2PC->pb_switch_local->click();
        choose(fPS2PC->cmb_ps2device, QStringLiteral("hdd1:"));
        fPS2PC->pb_switch_ps2->click();
        fPS2PC->pb_switch_tlocal->click();
        choose(fPS2PC->cmb_ps2target, QStringLiteral("hdd1:"));
        Settle(fPS2PC);
        QStringList cut = CutOnEveryPage(fPS2PC);
        fPS2PC->hide();

        fPC2PS->show();
        Settle(fPC2PS);
        fPC2PS->pb_switch_local->click();
        choose(fPC2PS->cmb_ps2device, QStringLiteral("hdd1:"));
        choose(fPC2PS->cmd_opticaldevice, QStringLiteral("cd0:"));
        choose(fPC2PS->cmb_local_device_iso, QStringLiteral("cd0:"));
        Settle(fPC2PS);
        cut += CutOnEveryPage(fPC2PS);
        fPC2PS->hide();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    }

    // The captions of the windows are the language's, as their controls' are.
    void captionsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("captions");  // PC, PS2, job queue, preferences
        QTest::newRow("English") << QStringLiteral("ENGLISH")
                                 << QStringList{"Morvane's GUI [PC Mode]", "Morvane's GUI [PS2 Mode]",
                                                "Morvane's GUI [Job Queue]",
                                                "Morvane's GUI [Preferences]"};
        QTest::newRow("German") << QStringLiteral("DEUTSCH")
                                << QStringList{"Morvane's GUI [PC-Modus]", "Morvane's GUI [PS2-Modus]",
                                               "Morvane's GUI [Auftragsliste]",
                                               "Morvane's GUI [Einstellungen]"};
    }
    void captionsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, captions);
        TProgram program(true);
        program.StartAndGreet();
        UseLanguage(program, language);
        QStringList shown;
        for (QWidget *window : std::initializer_list<QWidget *>{fPC2PS, fPS2PC, fJobQueue, fConfig}) {
            window->show();
            Settle(window);
            shown << window->windowTitle();
            window->hide();
        }
        QCOMPARE(shown, captions);
    }

    // A language saved in the preferences is the language of the program's questions
    // too, not only of its windows: the queue's question after German was saved.
    void questionsFollowASavedLanguage()
    {
        TProgram program(true);
        QVERIFY(JobKit::ToolOk(program.folder, {"sim_console", "192.168.0.10", "50"}));
        program.StartAndGreet();
        fConfig->show();
        fConfig->cmb_lang->setCurrentIndex(fConfig->cmb_lang->findData(QStringLiteral("DEUTSCH")));
        fConfig->pb_save->click();
        QVERIFY(!fConfig->isVisible());
        program.dialogs.Clear();

        for (const auto &[file, mb] : {std::pair{"a.iso", "20"}, std::pair{"b.iso", "40"}}) {
            const QString image = JobKit::MakeImage(program.folder, QLatin1String(file),
                                                    "SLES_100.0" + QString::number(mb[0] - '0'),
                                                    "X", {"--size-mb", QLatin1String(mb)});
            JobKit::QueueInstall(*fStatus, program.folder, "192.168.0.10", true,
                                 JobKit::ImageSource(image), file, "SLES_100.01",
                                 QStringLiteral("Transfer"));
        }
        program.dialogs.AnswerNext(Dialogs::Answer::No);
        fJobQueue->BuildJobWindow();
        fJobQueue->show();
        fJobQueue->pb_jobgo->click();
        QCOMPARE(TestEnv::BoxTexts(program.dialogs),
                 QStringList{QStringLiteral("Die Images der Auftragsliste brauchen 60 MB auf "
                                            "192.168.0.10, dort sind 50 MB frei. Die "
                                            "Auftragsliste trotzdem starten?")});
    }

    // The browse buttons beside the file and folder fields say what they do in the
    // language in use, and the dialogs they open have its titles; back again in English.
    void browseTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("tips");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("German") << QStringLiteral("DEUTSCH")
                                << QStringList{"Datei suchen", "Ordner suchen"}
                                << QStringList{"Ordner auswählen", "Speichern unter", "Öffnen"};
        QTest::newRow("English") << QStringLiteral("ENGLISH")
                                 << QStringList{"Browse for a file", "Browse for a folder"}
                                 << QStringList{"Open", "Save As", "Select Folder"};
    }
    void browseTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, tips);
        QFETCH(QStringList, titles);
        TProgram program(true);
        program.StartAndGreet();
        // German first, then the language asked for: a change must replace the texts.
        UseLanguage(program, QStringLiteral("DEUTSCH"));
        UseLanguage(program, language);
        QSet<QString> tipsSeen;
        QSet<QString> titlesSeen;
        BrowseDialog::SetHook([&](QWidget *, const BrowseDialog::Request &request) {
            titlesSeen << request.title;
            return QString();
        });
        for (QWidget *window : std::initializer_list<QWidget *>{fPC2PS, fPS2PC, fConfig}) {
            for (TBrowseEdit *edit : window->findChildren<TBrowseEdit *>()) {
                tipsSeen << edit->BrowseButton()->toolTip();
                edit->BrowseButton()->click();
            }
        }
        BrowseDialog::SetHook({});
        QStringList shownTips(tipsSeen.begin(), tipsSeen.end());
        QStringList shownTitles(titlesSeen.begin(), titlesSeen.end());
        shownTips.sort();
        shownTitles.sort();
        QCOMPARE(shownTips, tips);
        QCOMPARE(shownTitles, titles);
    }

    // What a window manager reads of a window of fixed size: no room to resize, no
    // maximize button.
    void fixedWindowsSaySo()
    {
        TProgram program(true);
        program.StartAndGreet();
        QStringList wrong;
        for (QWidget *window : std::initializer_list<QWidget *>{fMain, fConfig, AboutBox, fStatus,
                                                                 fWait}) {
            window->show();
            Settle(window);
            if (window->minimumSize() != window->maximumSize())
                wrong << window->objectName() + QStringLiteral(" can be resized");
            if (window->windowFlags() & Qt::WindowMaximizeButtonHint)
                wrong << window->objectName() + QStringLiteral(" offers maximize");
            if (window != fMain)
                window->hide();
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    }

    void sizeComesBackWithTheLanguage_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("changed while the windows are open") << true;
        QTest::newRow("changed while they are closed") << false;
    }

    void sizeComesBackWithTheLanguage()
    {
        QFETCH(bool, open);
        TProgram program(true);
        program.StartAndGreet();
        QList<QSize> english;
        UseLanguage(program, QStringLiteral("ENGLISH"));
        for (QWidget *window : Windows()) {
            window->show();
            Settle(window);
            english << window->size();
        }
        const auto showAll = [&](bool shown) {
            for (QWidget *window : Windows()) {
                if (window == fMain)
                    continue;
                window->setVisible(shown);
                Settle(window);
            }
        };
        if (!open)
            showAll(false);
        UseLanguage(program, QStringLiteral("DEUTSCH"));
        showAll(true);
        QList<QSize> german;
        for (QWidget *window : Windows())
            german << window->size();
        if (!open)
            showAll(false);
        UseLanguage(program, QStringLiteral("ENGLISH"));
        showAll(true);
        if (open) {
            // On screen a window never shrinks under the mouse; its next showing brings
            // back the size the language needs.
            for (int i = 0; i < Windows().size(); ++i) {
                QWidget *window = Windows()[i];
                QVERIFY2(window->width() >= german[i].width()
                             && window->height() >= german[i].height(),
                         qPrintable(window->objectName()));
            }
            showAll(false);
            showAll(true);
        }
        for (int i = 0; i < Windows().size(); ++i) {
            QWidget *window = Windows()[i];
            Settle(window);
            QVERIFY2(window->size() == english[i],
                     qPrintable(QStringLiteral("%1: %2x%3, was %4x%5")
                                    .arg(window->objectName())
                                    .arg(window->width())
                                    .arg(window->height())
                                    .arg(english[i].width())
                                    .arg(english[i].height())));
        }
    }
};

QTEST_MAIN(TestWindowTexts)
#include "test_windowtexts.moc"
