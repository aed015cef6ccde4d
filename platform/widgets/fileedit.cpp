/*
 * Text fields with a browse button, and the dialog calls behind them. A click builds a request
 * from the field's current text, passes it to Ask or AskFiles, and hands the answer to Chosen or,
 * for several files, to a signal; an empty answer means cancelled and leaves the field alone.
 * Installed hooks answer in place of the real dialog. The hooks, the default folder and the last
 * chosen folder are process-wide, not kept per field.
 */
#include "fileedit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

namespace BrowseDialog {

namespace {

// A function-local static is built on first use, so setting the hook does not depend on the order
// in which files initialise their statics.
Hook &CurrentHook()
{
    static Hook hook;
    return hook;
}

FilesHook &CurrentFilesHook()
{
    static FilesHook hook;
    return hook;
}

QString &CurrentDefaultFolder()
{
    static QString folder;
    return folder;
}

// File systems here tell case apart, where the dialogs the filters were written for did
// not: "*.ISO" must also find "game.iso".
QStringList Patterns(const QString &list)
{
    QStringList patterns;
    for (QString pattern : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        pattern = pattern.trimmed();
        if (pattern.isEmpty())
            continue;
        // As a wildcard "*.*" needs a dot in the name; "*" also lists files without an extension.
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        // "*.Iso" yields "*.Iso", "*.ISO" and "*.iso"; "*" is the same in all three forms and is
        // added once.
        for (const QString &form : {pattern, pattern.toUpper(), pattern.toLower()})
            if (!patterns.contains(form))
                patterns.append(form);
    }
    return patterns;
}

QStringList OpenDialog(QWidget *parent, const Request &request, bool many)
{
    QFileDialog dialog(parent, request.title, request.startIn);
    switch (request.kind) {
    case Kind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        break;
    case Kind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(request.defaultSuffix);
        break;
    case Kind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!request.filter.isEmpty())
        dialog.setNameFilter(request.filter);
    if (request.kind != Kind::Folder && !request.current.isEmpty())
        dialog.selectFile(request.current);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    return dialog.selectedFiles();
}

QString Open(QWidget *parent, const Request &request)
{
    // A cancelled dialog returns an empty list, and value(0) turns that into an empty string.
    return OpenDialog(parent, request, false).value(0);
}

} // namespace

void SetDefaultFolder(const QString &folder)
{
    CurrentDefaultFolder() = folder;
}

QString DefaultFolder()
{
    return CurrentDefaultFolder();
}

void SetHook(Hook hook)
{
    CurrentHook() = std::move(hook);
}

bool HookSet()
{
    return bool(CurrentHook());
}

QString QtFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts come in pairs, description then patterns; a last part without a partner is dropped.
    // "Images|*.iso|All|*.*" becomes "Images (*.iso *.ISO);;All (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = Patterns(parts[i + 1]);
        if (patterns.isEmpty())
            continue;
        QString description = parts[i].trimmed();
        // A bracket in the description would be taken for the pattern list.
        description.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        filters.append(QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' '))));
    }
    return filters.join(QStringLiteral(";;"));
}

QString Ask(QWidget *parent, const Request &request)
{
    if (CurrentHook())
        return CurrentHook()(parent, request);
    return Open(parent, request);
}

void SetFilesHook(FilesHook hook)
{
    CurrentFilesHook() = std::move(hook);
}

QStringList AskFiles(QWidget *parent, const Request &request)
{
    if (CurrentFilesHook())
        return CurrentFilesHook()(parent, request);
    // A single-path hook also serves requests for several files: its path becomes a list of one,
    // and an empty path becomes an empty list, which Browse reads as cancelled.
    if (CurrentHook()) {
        const QString path = CurrentHook()(parent, request);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    return OpenDialog(parent, request, true);
}

} // namespace BrowseDialog

namespace {

// Every field shows the same picture; loading it once per style saves a theme lookup
// for each of the many fields made at start-up.
QIcon FolderIcon(QStyle *style)
{
    static QPointer<QStyle> made;
    static QIcon icon;
    // The QPointer turns null when the style is destroyed, so a new style at the same address
    // cannot be given the old icon.
    if (made != style || icon.isNull()) {
        icon = style->standardIcon(QStyle::SP_DirOpenIcon);
        made = style;
    }
    return icon;
}

} // namespace

TBrowseEdit::TBrowseEdit(QWidget *parent, const Texts &english)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)),
      texts_(english)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(edit_, 1);
    row->addWidget(button_);
    button_->setIcon(FolderIcon(style()));
    button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button_->setFocusPolicy(Qt::TabFocus);
    button_->setAutoRaise(false);
    // Focus given to the whole field lands in the line edit. SortTabOrder skips widgets with a
    // proxy, so the edit and the button are the Tab stops, not the field around them.
    setFocusProxy(edit_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(edit_, &QLineEdit::textChanged, this, &TBrowseEdit::Change);
    connect(button_, &QToolButton::clicked, this, [this] { Browse(); });
    button_->setToolTip(texts_.tip);
}

void TBrowseEdit::SetTexts(const Texts &texts)
{
    if (!texts.tip.isEmpty())
        texts_.tip = texts.tip;
    if (!texts.title.isEmpty())
        texts_.title = texts.title;
    if (!texts.saveTitle.isEmpty())
        texts_.saveTitle = texts.saveTitle;
    button_->setToolTip(texts_.tip);
}

QString TBrowseEdit::Text() const
{
    return edit_->text();
}

void TBrowseEdit::SetText(const QString &text)
{
    edit_->setText(text);
}

void TBrowseEdit::SetMaxLength(int length)
{
    edit_->setMaxLength(length);
}

bool TBrowseEdit::Browse()
{
    const QString path = BrowseDialog::Ask(this, MakeRequest());
    if (path.isEmpty())
        return false;
    Chosen(path);
    return true;
}

TFileEdit::TFileEdit(QWidget *parent) : TBrowseEdit(parent, English())
{
}

TBrowseEdit::Texts TFileEdit::English()
{
    return {QStringLiteral("Browse for a file"), QStringLiteral("Open"), QStringLiteral("Save As")};
}

bool TFileEdit::Browse()
{
    // Several files are asked for only when opening; a save request takes the single-path way even
    // with multi_ set.
    if (!multi_ || save_)
        return TBrowseEdit::Browse();
    BrowseDialog::Request request = MakeRequest();
    request.many = true;
    QStringList paths = BrowseDialog::AskFiles(this, request);
    paths.removeAll(QString());
    if (paths.isEmpty())
        return false;
    // One path fills the field as in single mode; several go out by signal only and leave the
    // field's text unchanged.
    if (paths.size() == 1)
        Chosen(paths.first());
    else
        emit FilesChosen(paths);
    return true;
}

void TFileEdit::SetDefaultExt(const QString &ext)
{
    // Kept without its dot, ".iso" as "iso", because Chosen puts the dot in itself.
    defaultExt_ = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
}

BrowseDialog::Request TFileEdit::MakeRequest() const
{
    BrowseDialog::Request request;
    request.kind = save_ ? BrowseDialog::Kind::Save : BrowseDialog::Kind::Open;
    request.title = save_ ? CurrentTexts().saveTitle : CurrentTexts().title;
    request.filter = BrowseDialog::QtFilter(filter_);
    request.defaultSuffix = save_ ? defaultExt_ : QString();
    request.current = Text();
    const QFileInfo info(Text());
    // The file need not exist, only its folder: "/data/new.iso" starts in /data when that is
    // there.
    if (!Text().isEmpty() && info.absoluteDir().exists())
        request.startIn = info.absolutePath();
    else
        request.startIn = BrowseDialog::DefaultFolder();
    return request;
}

void TFileEdit::Chosen(const QString &path)
{
    QString chosen = path;
    // A hook's path has not been through the dialog's default suffix, so it is added here:
    // "/tmp/backup" with "iso" becomes "/tmp/backup.iso", while "/tmp/backup.img" is kept.
    if (save_ && !defaultExt_.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + defaultExt_;
    SetText(QDir::toNativeSeparators(chosen));
}

namespace {

QString &LastFolderUsed()
{
    static QString folder;
    return folder;
}

} // namespace

TFolderEdit::TFolderEdit(QWidget *parent) : TBrowseEdit(parent, English())
{
}

TBrowseEdit::Texts TFolderEdit::English()
{
    return {QStringLiteral("Browse for a folder"), QStringLiteral("Select Folder"), QString()};
}

QString TFolderEdit::LastFolder()
{
    return LastFolderUsed();
}

void TFolderEdit::SetLastFolder(const QString &folder)
{
    LastFolderUsed() = folder;
}

BrowseDialog::Request TFolderEdit::MakeRequest() const
{
    BrowseDialog::Request request;
    request.kind = BrowseDialog::Kind::Folder;
    request.title = CurrentTexts().title;
    request.current = Text();
    // First match wins: the field's own folder, the last one remembered, the default folder, then
    // home. The first two are checked on disk because they may be gone by now; the default is
    // taken as set.
    if (!Text().isEmpty() && QFileInfo(Text()).isDir())
        request.startIn = Text();
    else if (!LastFolderUsed().isEmpty() && QFileInfo(LastFolderUsed()).isDir())
        request.startIn = LastFolderUsed();
    else if (!BrowseDialog::DefaultFolder().isEmpty())
        request.startIn = BrowseDialog::DefaultFolder();
    else
        request.startIn = QDir::homePath();
    return request;
}

void TFolderEdit::Chosen(const QString &path)
{
    // Stored before the text changes, so whatever reacts to the change already sees the new
    // folder.
    SetLastFolder(path);
    SetText(QDir::toNativeSeparators(path));
}
