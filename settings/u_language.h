#pragma once
// Language files: captions by control name, fixed keys with built-in English defaults.
#include <QString>

class QWidget;
class TIniFile;

// Where every window's ChangeLang finds the current language file and the loader
// release; the main window derives from it and registers itself when created.
class TLanguageHolder {
public:
    TLanguageHolder();
    virtual ~TLanguageHolder();
    TLanguageHolder(const TLanguageHolder &) = delete;
    TLanguageHolder &operator=(const TLanguageHolder &) = delete;

    static TLanguageHolder *Current();

    QString LanguageFile;
    int Release = 0;

private:
    TLanguageHolder *previous_;
};

// The current language file's path, empty when no holder exists.
QString CurrentLanguageFile();
int CurrentRelease();

// Sets the caption (an edit field: its text) of every control of the window that a
// key of the section names, compared without regard to case.
void ApplySection(QWidget *window, const TIniFile &language, const QString &section);

// A fixed key's value, or the built-in default when the key is missing.
QString LanguageText(const TIniFile &language, const QString &section, const QString &key,
                     const QString &def);
