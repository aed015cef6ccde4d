#pragma once
// The tool object and everything that speaks to the console tool: running it, the output
// it sends back, the command lines, the listings, the message texts and tray notices.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QObject;
class TIniFile;
class TNoticeArea;

// Process-wide: what the running tool wrote, and who hears of each chunk.
extern QByteArray ToolOutput;
extern QObject *OutputWindow;
extern int OutputMessage;

// The output callback handed to exec_cli: appends the chunk to ToolOutput and sends
// OutputMessage to OutputWindow.
extern "C" int CollectOutput(const char *bytes, int32_t length);

// The message under the heading "Garvo Client reports an error:" for an exit status;
// empty for 0. A message about the console names the target ("<target>: ...", nothing
// before it when the target is empty); one about the image read names subject instead,
// when one is given.
QString ExitStatusMessage(int status, const QByteArray &target,
                          const QByteArray &subject = QByteArray());
// The line after the message that tells why it failed when the message cannot: the tool
// that could not be started (-1), the signal that ended it (128 + n on POSIX), or the
// number of a status the table does not list. Empty when the message says it all.
QString ExitStatusCause(int status, const QString &program);
// The text of the one error box of a failed run: the caller's sentence first when it
// gave one, else the heading, then the tool's message.
QString RunErrorText(const QString &sentence, const QString &message);
// The file or drive an install reads, from its source argument (a quoted image path or
// a drive name), as a run's error box names it.
QByteArray SourceSubject(const QByteArray &source);

// Lines of a tool output: CR, LF or CR LF end a line; a zero byte ends the text; a last
// line without an end counts; a final line end adds no empty line.
QList<QByteArray> OutputLines(const QByteArray &text);
// An optionally signed decimal whole number, blanks allowed before it; anything else 0.
long long ReadNumber(const QByteArray &text);

// Puts a piece of an argument string between double quotes so that the tool receives
// exactly that text as one argument: a quote and the backslashes before it, and trailing
// backslashes, are escaped by the rules the argument splitting undoes. Text without such
// characters comes out as "text".
QByteArray QuoteArgument(const QByteArray &text);

// Whether one more job fits in the pending list; when it does not, the user is told so
// (language key QUEUEFULL). A window that queues a job asks this before it writes the
// job's name into the next slot.
bool CheckJobRoom();

// A text of section COMMON of the main window's language file, "#LF#" turned into line
// breaks; the fallback when the file lacks it.
QString CommonMessage(const QString &key, const QString &fallback);

// Whether a console address, already trimmed, is four decimal numbers from 0 to 255
// joined by dots, or a host name of letters, digits, '-' and '.'.
bool IsConsoleAddress(const QString &address);
// The console address typed into a field, trimmed, when it is one; otherwise one error
// box naming the field (by its label's text) and false. Nothing else happens then.
bool ConsoleAddress(const QString &typed, const QString &fieldLabel, QByteArray &address);

class TVisibleOutput;
// The "Job Status" notice's text for count pending jobs.
QString JobAddedText(const TVisibleOutput &texts, int count);
// A message text on one line, for a window's status line: line breaks become blanks.
QString StatusLine(QString text);

// The message numbers and their keys in section COMMON of the language file.
enum TMessageNumber {
    ERRORTOC = 0, TOCEMTPY, GARVOACTIV, EXCTRACTPC, READINGTOC, READINGDEVICE, NOLOCALDEVICE,
    SELECTLOCALDEVICE, DELETEIMAGE, ERRORDELETE, SWITCHTOLAN, NOVALIDPS2, READINFO,
    QFORMATDEVICE, FORMATING, SAMEDEVICE, EXTRACTPS2, S_EXCTRACTPC, S_TRANSFERPS2, JOBADDED
};

// Fills the "%s" placeholders of a language text with the values in order, safely: a
// placeholder without a value is left out, a value without a placeholder is ignored, and
// no other character of the text has a meaning.
QString FillPlaceholders(const QString &text, const QStringList &values);

// One image of the console disk's table of contents.
struct TTesk_Toc {
    QString ImageName;
    QString StartupId;
    QString MediaType;
    QString SizeGb;
    QString Mode1, Mode2, Mode3, Mode4, Mode5, Mode6, Mode7, Mode8;
    QString &Mode(int d);  // d from 1 to 8
};

struct TDiskTotals {
    double Total = 0;
    double Used = 0;
    double Free = 0;
};

class QLocale;

// The parsers behind the listing operations, on a tool output as it stands.
// "%8.3n": three decimals, group separators, right-aligned in at least 8 characters.
QString FormatSizeGb(double gigabytes, const QLocale &locale);
// Fills table from its first record, appending records so that no image is dropped.
// Returns 0, or -1 when the header is missing (count 0).
int ParseToc(const QByteArray &output, QList<TTesk_Toc> &table, int32_t &count,
             TDiskTotals &totals, const QLocale &locale);
void ParseDevices(const QByteArray &output, QStringList *disks, QStringList *opticals,
                  bool consoleDisksOnly);
bool ParseDiscInfo(const QByteArray &output, QByteArray &startupId, QByteArray &title);
// "%<width>.<decimals>n": decimals places, group separators, right-aligned in at least
// width characters.
QString FormatNumber(double value, int decimals, int width, const QLocale &locale);
// The Target of a device-list entry: its text up to and including its first ":"; empty
// when it has none.
QByteArray EntryTarget(const QString &entry);
// The Target of the entry chosen in a list of local devices: -1 with target set, or the
// message that says why there is none (NOLOCALDEVICE, SELECTLOCALDEVICE).
int ChosenDevice(int count, int currentIndex, const QString &currentText, QByteArray &target);
// The local devices as the tool lists them, through a tool object of its own that
// announces its output to nobody.
bool ListDevices(QStringList *disks, QStringList *opticals, bool consoleDisksOnly);

class TTesk {
public:
    // window 0 and message 0 announce output to nobody.
    static std::unique_ptr<TTesk> Create(const QByteArray &target, bool lan, QObject *window,
                                         int message, const QString &toolFolder);

    bool Lan = false;
    QByteArray ToolFolder;
    QByteArray Target;

    // What a failed run's one error box says besides the tool's message: the caller's
    // own sentence first (none: the usual heading), and the image file or drive that a
    // message about the image names in place of the console.
    QString Sentence;
    QByteArray Subject;
    // The exit status of the last run; -1 when the tool could not be started. Non-zero
    // means the run's error box has been shown, so the caller shows no second one.
    int LastStatus = 0;
    bool Reported() const { return LastStatus != 0; }
    // The last run was ended by a stop (ToolRun::Stop, or the program quitting): it shows
    // no error box, and its job did not finish.
    bool Stopped = false;
    // False for a run whose failure is expected and told otherwise (the disc probe before
    // a disc wait): it shows no error box.
    bool ReportErrors = true;
    // The last run's number in the tool's log; 0 before the first run.
    quint64 LastRun = 0;
    // An error box about the last run, with a Details button that opens the log at it.
    void ReportError(const QString &text) const;

    bool Run(const QByteArray &arguments);

    // Command operations.
    void InjectDisc(uint8_t discKind, const QByteArray &source, const QByteArray &imageName,
                    const QByteArray &startupId, uint32_t flags, bool queue);
    void Extract(const QByteArray &imageName, const QByteArray &file, bool queue);
    void DumpDisc(const QByteArray &source, const QByteArray &file);
    bool DeleteImage(const QByteArray &imageName);
    bool InitializeDisk(const QByteArray &device);
    void PowerOff();

    // Listings. ReadToc fills the table from its start, growing it to hold every image.
    int ReadToc(QList<TTesk_Toc> &table, int32_t &count, TDiskTotals &totals);
    bool QueryDevices(QStringList *disks, QStringList *opticals, bool consoleDisksOnly);
    bool DiscInfo(const QByteArray &source, QByteArray &startupId, QByteArray &title);

private:
    TTesk() = default;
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
