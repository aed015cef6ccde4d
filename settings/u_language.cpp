/*
 * Puts the texts of a language file onto a window's controls. The holder's file name is turned
 * into a TIniText, each key of a section is looked up as an object name in the window's widget
 * tree, and the control found gets the value as its caption. Single texts and the browse fields'
 * texts are read by key with an English default instead. Both depend only on the text passed in,
 * so a caller changes the holder's LanguageFile first and then applies the sections again.
 */
#include "u_language.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QSet>
#include <QVariant>
#include <QWidget>

#include "platform/widgets/fileedit.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/plainfile.h"

namespace {

// Category Other_Control adds U+007F to U+009F to the range up to the space; a no-break space is
// neither and stays.
bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

QString TrimBlanksAndControls(const QString &text)
{
    // A space, a tab, "Save" and a space give begin 2 and end 6, so mid(2, 4) returns "Save". For
    // blank text begin reaches end and the result is empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && IsBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Depth first, in the order the children were made; a child that is a window of its
// own (a dialog or menu parented here) is not part of this window.
QWidget *FindControl(QWidget *widget, const QString &name)
{
    for (QObject *child : widget->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control->isWindow())
            continue;
        // A control is compared before its own children, so of two equal names the outer one wins.
        if (control->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return control;
        if (QWidget *found = FindControl(control, name))
            return found;
    }
    return nullptr;
}

// False when the name was there already, compared without regard to case.
bool AddName(QSet<QString> &names, const QString &name)
{
    const QString folded = name.toCaseFolded();
    if (names.contains(folded))
        return false;
    names.insert(folded);
    return true;
}

bool HasStaticProperty(const QWidget *control, const char *name)
{
    // The meta-object knows declared properties, inherited ones included, but not those added at
    // run time with setProperty.
    return control->metaObject()->indexOfProperty(name) >= 0;
}

void SetCaption(QWidget *control, const QString &value)
{
    // The order decides: the two property tests come before the class tests, and the window title
    // is the last resort. A control without editField yields an invalid variant, which reads as
    // false.
    if (control->property("editField").toBool()) {
        control->setProperty("text", value);
    } else if (HasStaticProperty(control, "caption")) {
        control->setProperty("caption", value);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(value);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setText(value);
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setText(value);
    } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
        group->setTitle(value);
    } else if (control->isWindow()) {
        control->setWindowTitle(value);
    }
}

} // namespace

QString LanguageFileOf(const TLanguageHolder *holder)
{
    return holder ? holder->LanguageFile : QString();
}

int ReleaseOf(const TLanguageHolder *holder)
{
    return holder ? holder->Release : 0;
}

void ApplySection(QWidget *window, const TIniFile &language, const QString &section)
{
    ApplySection(window, language.Text(), section);
}

void ApplySection(QWidget *window, const TIniText &language, const QString &section)
{
    if (!window)
        return;
    const auto lines = language.ReadSectionLines(section);
    QSet<QString> seen;
    for (const auto &[rawKey, rawValue] : lines) {
        const QString key = TrimBlanksAndControls(rawKey);
        // Of two equal keys in one section the first counts, as for every other read.
        if (key.isEmpty() || !AddName(seen, key))
            continue;
        // FindControl looks at children only, so the window's own name is tried here; the key
        // "fConfig" thus sets the preferences window's title.
        QWidget *control = window->objectName().compare(key, Qt::CaseInsensitive) == 0
                               ? window
                               : FindControl(window, key);
        if (control)
            SetCaption(control, TrimBlanksAndControls(rawValue));
    }
}

void ApplyBrowseTexts(QWidget *window, const TIniText &language)
{
    if (!window)
        return;
    const QString common = QStringLiteral("COMMON");
    const auto text = [&](const char *key, const QString &english) {
        return LanguageText(language, common, QLatin1String(key), english);
    };
    const TBrowseEdit::Texts fileEnglish = TFileEdit::English();
    const TBrowseEdit::Texts folderEnglish = TFolderEdit::English();
    const TBrowseEdit::Texts file{text("BROWSEFILE", fileEnglish.tip),
                                  text("DLGOPEN", fileEnglish.title),
                                  text("DLGSAVEAS", fileEnglish.saveTitle)};
    const TBrowseEdit::Texts folder{text("BROWSEFOLDER", folderEnglish.tip),
                                    text("DLGFOLDER", folderEnglish.title), QString()};
    // Unlike FindControl, findChildren also goes into child windows, so fields in dialogs parented
    // here get the texts too.
    for (TFileEdit *edit : window->findChildren<TFileEdit *>())
        edit->SetTexts(file);
    for (TFolderEdit *edit : window->findChildren<TFolderEdit *>())
        edit->SetTexts(folder);
}

QString LanguageText(const TIniText &language, const QString &section, const QString &key,
                     const QString &def)
{
    return language.ReadString(section, key, def);
}

QString LanguageText(const TIniFile &language, const QString &section, const QString &key,
                     const QString &def)
{
    return language.ReadString(section, key, def);
}

void TellUnusableLanguage(const QString &path)
{
    // Lives as long as the program, so a refused file is reported once however often it is picked.
    static QSet<QString> told;
    const QFileInfo info(path);
    // A link whose target is gone does not exist for QFileInfo, yet it goes on to the read; a path
    // with nothing there returns silently.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return;
    QByteArray bytes;
    if (PlainFile::Read(path, bytes) != PlainFile::ReadResult::Refused)
        return;
    if (told.contains(info.absoluteFilePath()))
        return;
    told.insert(info.absoluteFilePath());
    // Not from a language file: the one chosen is what cannot be read.
    QString why;
    // A folder or a dangling link ends here, before its size could be taken for the reason.
    if (!info.isFile())
        why = QStringLiteral("It is no plain file.");
    else if (info.size() > PlainFile::MaxSize)
        why = QStringLiteral("It is larger than 1 MiB (%1 bytes), more than any language file "
                             "holds.").arg(info.size());
    else
        why = QStringLiteral("It cannot be read.");
    Dialogs::Warning(QStringLiteral("The language file cannot be used:\r%1\r%2\rThe windows "
                                    "keep their English texts.")
                         .arg(QDir::toNativeSeparators(info.absoluteFilePath()), why));
}

TIniText LanguageTextOf(const TLanguageHolder *holder)
{
    return TIniFile(LanguageFileOf(holder)).Text();
}
