#pragma once
// The preferences window: the default console address and image folder, the language,
// the loader release, and the tool options that go into the tool's configuration file.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class TFileEdit;
class TFolderEdit;
class TFormFill;
class TRadioGroup;

class TLanguageHolder;
class TfConfig : public QDialog {
    Q_OBJECT
public:
    explicit TfConfig(QWidget *parent = nullptr);

    TFormFill *const Gradient;
    QLabel *const l_default_ps2ip;
    QLineEdit *const df_ps2ip;
    QLabel *const l_default_isofolder;
    TFolderEdit *const df_iso;
    QLabel *const l_garvo_config;
    QLineEdit *const df_teskconf;
    QLabel *const l_garvo_tool;
    // The tool's full path ("TOOL"), showing the tool in use when none is set.
    TFileEdit *const df_tool;
    QCheckBox *const cb_aspi;
    QCheckBox *const cb_128limit;
    QCheckBox *const cb_toxicpartition;
    QCheckBox *const cb_comress;
    QLabel *const l_default_lang;
    QComboBox *const cmb_lang;
    TRadioGroup *const rb_tesk_release;
    QPushButton *const pb_save;

    // The warning shown when compression is switched on, as the language file gives it.
    QString CompressWarning;

    // Every showing: the language, the list of languages, the controls from the settings
    // file, the profile folder and a missing tool configuration file, the warning.
    void FormShow();
    // The user picked a language: it becomes the current one, this window follows.
    void cmb_langClick();
    void cb_comressClick();
    // Stores the settings and the tool configuration, applies language and release to
    // every window, closes. A write that fails keeps the window open.
    void pb_saveClick();
    // Applies the current language file to this window.
    void ChangeLang();

    // Writes the tool configuration built from the controls; an error box names the
    // file when it cannot be written, with the system's cause. When the settings were
    // saved just before (to the file settingsSaved), the box says that the one file has
    // the new settings and the other was left as it was.
    bool WriteToolConfig(const QString &path, const QString &settingsSaved = QString());

signals:
    // Save has set the language and release: the main, PS2, PC and job queue windows
    // apply them now, in that order; this window follows when the signal returns.
    void LanguageSaved();

protected:
    void showEvent(QShowEvent *event) override;
    // Closed without Save: a language picked meanwhile gives way to the one in use.
    void done(int result) override;

private:
    void BuildControls();
    void PlaceSaveButton();
    // As wide as the longest caption of the language needs, never narrower than designed;
    // while the window is on screen it only grows, so it never moves from under the mouse.
    void FitWidth();
    // The check boxes' rows and what lies below them; how much taller they became.
    int PlaceCheckBoxes();
    void ListLanguages();
    // The language list as wide as its names, the release group beside it.
    void PlaceLanguage();
    // The language picked, as "LANG" stores it; empty when none is.
    QString PickedLanguage() const;
    void LoadControls();
    // False when a profile folder or a tool configuration file could not be written.
    bool PrepareToolConfig();
    // At Save: a Garvo Tool path where there is no tool is kept, with a warning.
    void WarnOfMissingTool();

    // The tool path as the showing filled it in: Save writes "TOOL" only when the user
    // changed it, so a tool found by itself is not pinned to where it lies today.
    QString toolShown_;
    // The language file in use when the window was shown.
    QString languageShown_;
    // A showing lays the window out anew, from its design.
    bool showing_ = false;

public:
    // The language in use: the main window, handed over when the windows are made.
    void SetLanguage(TLanguageHolder *language);

private:
    TLanguageHolder *language_ = nullptr;
};
