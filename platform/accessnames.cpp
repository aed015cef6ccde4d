#include "accessnames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>

#include <algorithm>

namespace AccessNames {

namespace {

// Marks of the names given here, which a later look gives again.
constexpr const char *OurBuddy = "garvoAccessBuddy";   // on a label
constexpr const char *ByLabel = "garvoAccessByLabel";  // on the part of a compound field
constexpr const char *ByTitle = "garvoAccessByTitle";  // on a field without a label
constexpr const char *ByHint = "garvoAccessByHint";    // on a button without a caption

// How far a label may stand from the field it names.
constexpr int LeftReach = 200;
constexpr int AboveReach = 24;

QRect InWindow(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// How far the label stands from the field: left of it on its line, or right above it;
// -1 when it does not name it.
int Gap(const QRect &text, const QRect &at)
{
    int gap = -1;
    const bool sameLine = qAbs(text.center().y() - at.center().y()) <= at.height() / 2 + 2;
    if (sameLine && text.right() < at.left() && at.left() - text.right() <= LeftReach)
        gap = at.left() - text.right();
    const bool overlaps = text.left() < at.right() && text.right() > at.left();
    if (overlaps && text.bottom() <= at.top() + 2 && at.top() - text.bottom() <= AboveReach)
        gap = gap < 0 ? qMax(0, at.top() - text.bottom()) : qMin(gap, qMax(0, at.top() - text.bottom()));
    return gap;
}

// The field a compound control (a file field with its button) stands for.
QWidget *Outermost(QWidget *control, const QWidget *window)
{
    QWidget *outer = control;
    while (outer->parentWidget() && outer->parentWidget() != window
           && outer->parentWidget()->focusProxy() == outer)
        outer = outer->parentWidget();
    return outer;
}

QString FirstLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// Keeps a captionless button's name with its hint, which the language may change.
class THintNames : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTipChange) {
            auto *button = static_cast<QWidget *>(watched);
            button->setAccessibleName(FirstLine(button->toolTip()));
        }
        return false;
    }
};

THintNames *HintNames()
{
    static THintNames *names = new THintNames(QCoreApplication::instance());
    return names;
}

class TShownWindows : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        // A window, a page of it, or a control that comes into view unnamed: the fields
        // and labels now in view stand where they are drawn.
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() || qobject_cast<QStackedWidget *>(widget->parentWidget()))
            NameControls(widget->window());
        return false;
    }
};

} // namespace

namespace {

struct TField {
    QWidget *control;
    QWidget *outer;
    QRect at;
};

// The labels of the window that may name a field: shown, with text, and no buddy of
// their own.
QList<QLabel *> FreeLabels(QWidget *window)
{
    // Labels are matched afresh at every look: the window may have been laid out anew.
    QList<QLabel *> labels;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->window() != window)
            continue;
        // A label out of view keeps its field for when the two come back.
        if (label->property(OurBuddy).toBool() && label->isVisibleTo(window))
            label->setBuddy(nullptr);
        if (!label->buddy() && label->isVisibleTo(window) && !label->text().trimmed().isEmpty()
            && label->textFormat() != Qt::RichText)
            labels << label;
    }
    return labels;
}

// The focusable fields still to be named; a captionless button takes its hint on the way.
QList<TField> FieldsToName(QWidget *window)
{
    QList<TField> fields;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (control->window() != window || !(control->focusPolicy() & Qt::TabFocus)
            || !control->isVisibleTo(window))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            if (button->text().isEmpty() && !button->property(ByHint).toBool()
                && button->accessibleName().isEmpty()) {
                button->installEventFilter(HintNames());
                button->setAccessibleName(FirstLine(button->toolTip()));
                button->setProperty(ByHint, true);
            }
            continue;
        }
        if (control->property(ByLabel).toBool() || control->property(ByTitle).toBool())
            control->setAccessibleName(QString());
        else if (!control->accessibleName().isEmpty())
            continue;  // named by its window
        QWidget *outer = Outermost(control, window);
        fields.append({control, outer, InWindow(outer, window)});
    }
    return fields;
}

// Gives each field the label nearest to it, the closest pairs first, so that a label
// goes to the field it stands at. Which fields got one.
QList<bool> PairLabels(QWidget *window, const QList<QLabel *> &labels, const QList<TField> &fields)
{
    struct TPair {
        int gap;
        qsizetype field;
        qsizetype label;
    };
    QList<TPair> pairs;
    for (qsizetype f = 0; f < fields.size(); ++f) {
        // The page control holds fields; a label above it names the field beside it.
        if (qobject_cast<QTabWidget *>(fields[f].control))
            continue;
        for (qsizetype l = 0; l < labels.size(); ++l)
            if (const int gap = Gap(InWindow(labels[l], window), fields[f].at); gap >= 0)
                pairs.append({gap, f, l});
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const TPair &x, const TPair &y) { return x.gap < y.gap; });
    QList<bool> fieldDone(fields.size(), false);
    QList<bool> labelDone(labels.size(), false);
    for (const TPair &pair : pairs) {
        if (fieldDone[pair.field] || labelDone[pair.label])
            continue;
        fieldDone[pair.field] = labelDone[pair.label] = true;
        QLabel *label = labels[pair.label];
        const TField &field = fields[pair.field];
        // A buddy is looked for among the label's siblings only: the part inside a
        // compound field takes the label's words instead.
        label->setBuddy(field.outer);
        label->setProperty(OurBuddy, true);
        if (field.outer != field.control) {
            field.control->setAccessibleName(label->text().remove(QLatin1Char('&')));
            field.control->setProperty(ByLabel, true);
        }
    }
    return fieldDone;
}

} // namespace

void NameControls(QWidget *window)
{
    if (!window)
        return;
    const QList<TField> fields = FieldsToName(window);
    const QList<bool> labelled = PairLabels(window, FreeLabels(window), fields);
    for (qsizetype f = 0; f < fields.size(); ++f) {
        if (labelled[f])
            continue;
        QWidget *control = fields[f].control;
        // A list or text of its own: its hint, or the window's caption, says what it is.
        control->setAccessibleName(control->toolTip().isEmpty() ? window->windowTitle()
                                                                : FirstLine(control->toolTip()));
        control->setProperty(ByTitle, true);
    }
}

void NameWindowsWhenShown()
{
    static QPointer<TShownWindows> shown;
    QCoreApplication *app = QCoreApplication::instance();
    if (app && !shown) {
        shown = new TShownWindows(app);
        app->installEventFilter(shown);
    }
}

} // namespace AccessNames
