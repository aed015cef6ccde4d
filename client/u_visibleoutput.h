#pragma once
// Message texts by number from the language file, and the notices shown in the
// notification area.
#include <QString>
#include <memory>

class TIniFile;
class TNoticeArea;

// A text of section COMMON of the main window's language file, "#LF#" turned into line
// breaks; the fallback when the file lacks it.
QString CommonMessage(const QString &key, const QString &fallback);
// The caption that section of the main window's language file gives the named control,
// or the fallback: a message that names a control calls it as the window does.
QString CaptionText(const QString &section, const QString &name, const QString &fallback);

// The message numbers and their keys in section COMMON of the language file.
enum TMessageNumber {
    ERRORTOC = 0, TOCEMTPY, GARVOACTIV, EXCTRACTPC, READINGTOC, READINGDEVICE, NOLOCALDEVICE,
    SELECTLOCALDEVICE, DELETEIMAGE, ERRORDELETE, SWITCHTOLAN, NOVALIDPS2, READINFO,
    QFORMATDEVICE, FORMATING, SAMEDEVICE, EXTRACTPS2, S_EXCTRACTPC, S_TRANSFERPS2, JOBADDED
};

// Message texts by number from the language file, and tray balloon notices.
class TVisibleOutput {
public:
    static TVisibleOutput *Create(TNoticeArea *trayIcon, const QString &languageFile);
    // Releases the language reader and the object itself.
    void CloseLanguage();

    QString MessageText(int number) const;
    // Any key of section COMMON, read as it stands ("#LF#" not replaced); empty if missing.
    QString CommonText(const QString &key) const;
    // A COMMON text that older language files may lack: the English text then stands
    // in; "#LF#" becomes a carriage return as in MessageText.
    QString TextOr(const char *key, const QString &english) const;
    // kind 1 information, 2 warning, 3 error; any other keeps the previous icon.
    void Notify(int kind, const QString &title, const QString &text, int timeout);
    void RefreshTrayIcon();

    TNoticeArea *TrayIcon = nullptr;
    std::unique_ptr<TIniFile> LanguageIni;
    QString LanguageFile;

private:
    TVisibleOutput() = default;
    ~TVisibleOutput();
};

// The main window's notice object, through which queued jobs are announced; set by
// the main window once it has created it.
extern TVisibleOutput *JobNotices;
