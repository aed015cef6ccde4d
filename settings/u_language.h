#pragma once
// Language files: captions by control name, fixed keys with built-in English defaults.
#include <QString>

class QWidget;
class TIniFile;
class TIniText;

// Where every window's ChangeLang finds the language file and the loader release in
// use; the main window derives from it and is handed to the windows that read them.
class TLanguageHolder {
public:
    TLanguageHolder() = default;
    virtual ~TLanguageHolder() = default;
    TLanguageHolder(const TLanguageHolder &) = delete;
    TLanguageHolder &operator=(const TLanguageHolder &) = delete;

    QString LanguageFile;
    int Release = 0;
};

// The holder's language file's path, empty without a holder.
QString LanguageFileOf(const TLanguageHolder *holder);
// The holder's loader release, 0 without a holder.
int ReleaseOf(const TLanguageHolder *holder);

// Sets the caption (an edit field: its text) of every control of the window that a
// key of the section names, compared without regard to case. Lines are taken in file
// order; the key is what stands before the first "=", the value all after it, both
// without surrounding blanks and control characters. An empty value sets an empty
// caption; a key naming nothing, or naming something that is not a QWidget, is ignored.
//
// The control is the window itself or a widget below it that belongs to the same window
// (widgets of another top-level window parented to this one are that window's). How its
// caption is set, first rule that fits:
//   1. a property "editField" (static or dynamic) that is true: the property "text"
//      (the file and folder edit fields);
//   2. a Q_PROPERTY "caption": that property (our drawn widgets: progress fill, check
//      and radio groups);
//   3. QLineEdit: setText; QAbstractButton and QLabel: setText; QGroupBox: setTitle;
//   4. any other widget that is a window: its window title; otherwise nothing.
// New control kinds follow rule 1 or 2 rather than adding a case here.
void ApplySection(QWidget *window, const TIniText &language, const QString &section);
void ApplySection(QWidget *window, const TIniFile &language, const QString &section);

// The browse buttons' tooltips and the file dialogs' titles of every file and folder
// field of the window, from the COMMON section.
void ApplyBrowseTexts(QWidget *window, const TIniText &language);

// A fixed key's value, or the built-in default when the key is missing; a key that is
// present with an empty value gives the empty text.
QString LanguageText(const TIniText &language, const QString &section, const QString &key,
                     const QString &def);
QString LanguageText(const TIniFile &language, const QString &section, const QString &key,
                     const QString &def);

// Tells the user when the language file is there but cannot be used (larger than a
// language file may be, no plain file, unreadable), once a session for each file: the
// windows then keep their English texts. A file that is not there says nothing.
void TellUnusableLanguage(const QString &path);

// The holder's language file, read and parsed once: a window's language update reads
// dozens of keys and would otherwise read the file for each of them.
TIniText LanguageTextOf(const TLanguageHolder *holder);
