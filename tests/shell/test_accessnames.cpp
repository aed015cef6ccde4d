// A screen reader's view of every window: each control the keyboard reaches tells its
// name (its caption or the label beside it), on every page and in every shipped
// language; the drawn buttons and the lists are among them.
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include "jobs/f_Log.h"
#include "pcwork/f_PC2PS.h"
#include "ps2work/f_PS2PC.h"
#include "jobs/f_Status.h"
#include "settings/f_config.h"
#include "jobs/f_jobqueue.h"
#include "jobs/f_wait.h"
#include "tests/support/shellkit.h"
#include "settings/u_language.h"
#include "platform/widgets/fileedit.h"

using ShellKit::TProgram;

namespace {

QList<QWidget *> Windows()
{
    return {fMain, fPC2PS, fPS2PC, fConfig, fJobQueue, AboutBox, fStatus, fWait, fLog};
}

// A part of a compound control (the list of a drop-down, the field of a spin box) is
// named by the control itself.
bool PartOfAnother(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox *>(up) || qobject_cast<const QAbstractSpinBox *>(up))
            return true;
    }
    return false;
}

// The controls Tab reaches on the window's shown page that have no name to tell.
QStringList Unnamed(QWidget *window)
{
    QStringList unnamed;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (control->window() != window || !control->isVisibleTo(window)
            || !(control->focusPolicy() & Qt::TabFocus) || control->focusProxy()
            || PartOfAnother(control, window))
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
        const QString name = face ? face->text(QAccessible::Name).trimmed() : QString();
        if (name.isEmpty())
            unnamed << control->objectName() + QLatin1Char('(')
                           + QLatin1String(control->metaObject()->className()) + QLatin1Char(')');
    }
    return unnamed;
}

// Every page of every page control, in turn.
QStringList UnnamedOnEveryPage(QWidget *window)
{
    QStringList unnamed = Unnamed(window);
    for (QStackedWidget *pages : window->findChildren<QStackedWidget *>()) {
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            for (const QString &name : Unnamed(window)) {
                if (!unnamed.contains(name))
                    unnamed << name;
            }
        }
        pages->setCurrentIndex(shown);
    }
    return unnamed;
}

} // namespace

class TestAccessNames : public QObject {
    Q_OBJECT

private slots:
    void everyControlIsNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("ENGLISH");
        QTest::newRow("German") << QStringLiteral("DEUTSCH");
    }
    void everyControlIsNamed()
    {
        QFETCH(QString, language);
        TProgram program(true);
        program.StartAndGreet();
        fMain->LanguageFile =
            program.folder.Path(language + QStringLiteral(".TESK"));
        emit fConfig->LanguageSaved();
        QStringList unnamed;
        for (QWidget *window : Windows()) {
            window->show();
            QCoreApplication::processEvents();
            for (const QString &name : UnnamedOnEveryPage(window))
                unnamed << window->objectName() + QStringLiteral(": ") + name;
            if (window != fMain)
                window->hide();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("\n"))));
    }

    // A field is named by its own label, not by the next one, nor by a label above the
    // page control that holds it; a file field's part inside takes the label too.
    void fieldsTakeTheirLabels()
    {
        TProgram program(true);
        program.StartAndGreet();
        const struct {
            QWidget *window;
            QWidget *field;
            QLabel *label;
        } pairs[] = {
            {fPC2PS, fPC2PS->df_ps2ip, fPC2PS->l_ps2ip},
            {fPC2PS, fPC2PS->df_startup_dvd, fPC2PS->l_startup},
            {fPS2PC, fPS2PC->df_ps2ip, fPS2PC->l_ps2ip},
            {fConfig, fConfig->df_teskconf, fConfig->l_garvo_config},
            {fConfig, fConfig->df_iso->Edit(), fConfig->l_default_isofolder},
        };
        for (const auto &pair : pairs) {
            pair.window->show();
            QCoreApplication::processEvents();
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(pair.field);
            QVERIFY(face);
            QCOMPARE(face->text(QAccessible::Name), pair.label->text());
            pair.window->hide();
        }
    }
};

QTEST_MAIN(TestAccessNames)
#include "test_accessnames.moc"
