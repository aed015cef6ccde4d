#pragma once
// Edit fields with a browse button: a file name (open or save dialog) or a folder.
// The language reader sets their text, not a caption (property editField).
// The browse dialog goes through BrowseDialog::Hook so that tests never open a real one.
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace BrowseDialog {

enum class Kind { Open, Save, Folder };

// What a browse button asks for.
struct Request {
    Kind kind = Kind::Open;
    QString title;        // the dialog's title
    QString filter;       // Qt form, e.g. "ISO Image (*.ISO *.iso)"; empty for a folder
    QString defaultSuffix;// save dialog: added to a name without one ("iso")
    QString startIn;      // the folder the dialog opens in
    QString current;      // the field's text when the button was pressed
    bool many = false;    // open dialog: several files may be chosen
};

// Returns the chosen path, or an empty text when the user cancelled.
using Hook = std::function<QString(QWidget *parent, const Request &request)>;

// While a hook is set every browse button calls it instead of opening a dialog.
// An empty hook restores the real dialogs. Tests set one in init and clear it in cleanup.
void SetHook(Hook hook);
bool HookSet();

// The folder a file dialog starts in when its field names none (the demo's image folder);
// empty: the dialog's own choice.
void SetDefaultFolder(const QString &folder);
QString DefaultFolder();

// Asks through the hook when one is set, else with the real dialog.
QString Ask(QWidget *parent, const Request &request);

// An open dialog that lets the user choose several files; an empty list when cancelled.
// It asks through its own hook when one is set, else through the one-file hook (the
// one path it returns), else with the real dialog.
using FilesHook = std::function<QStringList(QWidget *parent, const Request &request)>;
void SetFilesHook(FilesHook hook);
QStringList AskFiles(QWidget *parent, const Request &request);

// Converts a filter written as "Description|*.A;*.B|Description|*.C" into Qt's form,
// one "Description (*.A *.a *.B *.b)" per pair, separated by ";;". A trailing
// description without a pattern is dropped.
QString QtFilter(const QString &pipeFilter);

} // namespace BrowseDialog

// The common half: a line edit and a browse button, text and change signal.
class TBrowseEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool editField READ EditField CONSTANT)
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY Change)
public:
    bool EditField() const { return true; }

    QString Text() const;
    void SetText(const QString &text);
    void SetMaxLength(int length);

    QLineEdit *Edit() const { return edit_; }
    QToolButton *BrowseButton() const { return button_; }

    // What the field says in the user's language: the browse button's tooltip and the
    // dialog's title (saveTitle: a file field's save dialog). Built-in English until set;
    // an empty text keeps the one before.
    struct Texts {
        QString tip;
        QString title;
        QString saveTitle;
    };
    void SetTexts(const Texts &texts);

    // Opens the dialog as the button does; true when a path was chosen.
    virtual bool Browse();

signals:
    // Every change of the text, typed, set or chosen in the dialog.
    void Change(const QString &text);

protected:
    TBrowseEdit(QWidget *parent, const Texts &english);
    virtual BrowseDialog::Request MakeRequest() const = 0;
    virtual void Chosen(const QString &path) { (void)path; }
    const Texts &CurrentTexts() const { return texts_; }

private:
    QLineEdit *const edit_;
    QToolButton *const button_;
    Texts texts_;
};

class TFileEdit : public TBrowseEdit {
    Q_OBJECT
public:
    explicit TFileEdit(QWidget *parent = nullptr);
    static Texts English();

    // Written as "Description|*.A;*.B|..." (converted for the dialog).
    QString Filter() const { return filter_; }
    void SetFilter(const QString &filter) { filter_ = filter; }
    // A save dialog instead of an open dialog.
    void SetSaveDialog(bool save) { save_ = save; }
    // Save dialog: the suffix given to a name without one, with or without its dot.
    void SetDefaultExt(const QString &ext);
    // The open dialog lets the user choose several files. One chosen file becomes the
    // text as before; several are handed on by FilesChosen and leave the text alone.
    void SetMultiSelect(bool multi) { multi_ = multi; }

    bool Browse() override;

signals:
    void FilesChosen(const QStringList &paths);

protected:
    BrowseDialog::Request MakeRequest() const override;
    void Chosen(const QString &path) override;

private:
    QString filter_;
    QString defaultExt_;
    bool save_ = false;
    bool multi_ = false;
};

class TFolderEdit : public TBrowseEdit {
    Q_OBJECT
public:
    explicit TFolderEdit(QWidget *parent = nullptr);
    static Texts English();

    // The dialog starts in the field's folder when it names an existing one, otherwise in
    // the last folder chosen through any folder field, otherwise in the home folder.
    static QString LastFolder();
    static void SetLastFolder(const QString &folder);

protected:
    BrowseDialog::Request MakeRequest() const override;
    void Chosen(const QString &path) override;
};
