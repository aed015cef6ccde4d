// Every shipped language file has every key the program reads, with matching placeholders,
// and the sections and keys of ENGLISH.TESK, translated, as 8-bit text.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTest>

#include <algorithm>

#include "platform/inicodec.h"
#include "platform/inifile.h"
#include "tests/support/testenv.h"

namespace {

// Placeholder counts of a key: any count for a key that is not a message text, or a
// key that may name its value or not.
constexpr int Any = -1;

struct TKey {
    const char *section;
    const char *key;
    const char *english;  // the built-in text, or nullptr where the text is ours
    int placeholders;     // "%s" in the English text
};

// The keys the program reads: the controls of every window that applies a caption
// section, the fixed keys, and the message texts.
const TKey keys[] = {
    // main window
    // the windows' captions
    {"BUTTONS", "fPC2PS", "Morvane's GUI [PC Mode]", 0},
    {"BUTTONS", "fPS2PC", "Morvane's GUI [PS2 Mode]", 0},
    {"BUTTONS", "fJobQueue", "Morvane's GUI [Job Queue]", 0},
    {"BUTTONS", "fConfig", "Morvane's GUI [Preferences]", 0},
    {"BUTTONS", "pb_pc2ps", "Work on PC", 0},
    {"BUTTONS", "pb_ps2pc", "Work on PS2", 0},
    {"BUTTONS", "pb_job", "Open Job Queue", 0},
    {"BUTTONS", "pb_config", "Preferences", 0},
    {"BUTTONS", "pb_close", "Close", 0},
    // PC window
    {"BUTTONS", "pb_dvd", "CD/DVD to PS2", 0},
    {"BUTTONS", "pb_iso", "ISO to PS2", 0},
    {"BUTTONS", "pb_cdiso", "CD/DVD to ISO", 0},
    {"BUTTONS", "pb_switch_local", "Local", 0},
    {"BUTTONS", "pb_switch_lan", "LAN", 0},
    {"BUTTONS", "pb_cdaddjob", "Add to Job Queue", 0},
    {"BUTTONS", "pb_cdgo", "Start Job", 0},
    {"BUTTONS", "pb_isoaddjob", "Add to Job Queue", 0},
    {"BUTTONS", "pb_isogo", "Start Job", 0},
    {"BUTTONS", "pb_start_cdiso", "Start Job", 0},
    {"LABEL", "l_ps2ip", nullptr, 0},  // ours spelt right; the design keeps "Adrdess"
    {"LABEL", "l_ps2local", "local PS2 Device:", 0},
    {"LABEL", "l_tocfilter", "Filter:", 0},
    {"LABEL", "l_select_local_cd_a", "Select local CD-Device", 0},
    {"LABEL", "l_startup", "Startup:", 0},
    {"LABEL", "l_appname", "Application Name:", 0},
    {"LABEL", "l_sel_local_iso", "Select local Image File:", 0},
    {"LABEL", "l_startup_a", "Startup:", 0},
    {"LABEL", "l_appname_a", "Application Name:", 0},
    {"LABEL", "l_select_local_cd", "Select local CD-Device", 0},
    {"LABEL", "l_set_local_iso", "Set local Image File:", 0},
    {"CHECKBOX", "cb_shutdown_dvd", "Shutdown PS2 on end", 0},
    {"CHECKBOX", "cb_shutdown_iso", "Shutdown PS2 on end", 0},
    {"CHECKBOX", "cb_shutdown_pc_dvd", "Shutdown Computer on end", 0},
    {"CHECKBOX", "cb_shutdown_pc_iso", "Shutdown Computer on end", 0},
    {"CBGROUPS", "cb_modes_cd", "Compatibility flags", 0},
    {"CBGROUPS", "cb_modes_iso", "Compatibility flags", 0},
    {"RBGROUPS", "rb_dvd_transfer", "Transfer Options", 0},
    {"RBGROUPS", "rb_iso_transfer", "Transfer Options", 0},
    // PS2 window (names shared with the PC window are listed there)
    {"BUTTONS", "pb_switch_iso", "PS2 to ISO", 0},
    {"BUTTONS", "pb_switch_delete", "Delete on PS2", 0},
    {"BUTTONS", "pb_switch_ps2", "PS2 to PS2", 0},
    {"BUTTONS", "pb_shutdown", "Shutdown PS2", 0},
    {"BUTTONS", "pb_printlist", "Print Imagelist", 0},
    {"BUTTONS", "pb_switch_tlocal", "Local", 0},
    {"BUTTONS", "pb_switch_tlan", "LAN", 0},
    {"BUTTONS", "pb_readtoc", "&Read TOC", 0},
    {"BUTTONS", "pb_ps2ps2job", "Add to Job Queue", 0},
    {"BUTTONS", "pb_ps2ps2go", "Start Job", 0},
    {"BUTTONS", "pb_delete", "Delete Images", 0},
    {"BUTTONS", "pb_format", "Format", 0},
    {"LABEL", "l_tps2ip", nullptr, 0},  // ours spelt right; the design keeps "Adrdess"
    {"LABEL", "l_tps2local", "local PS2 Device:", 0},
    {"LABEL", "l_sel_folder", "Select target Folder:", 0},
    {"LABEL", "l_del_image", "The following Image will be deleted:", 0},
    {"CHECKBOX", "cb_shutdown_ps2", "Shutdown PS2 on end", 0},
    {"CHECKBOX", "cb_shutdown_pc_ps2", "Shutdown Computer on end", 0},
    // preferences window
    {"BUTTONS", "pb_save", "Save Settings", 0},
    {"LABEL", "l_default_ps2ip", "Default PS2 IP Address:", 0},
    {"LABEL", "l_default_isofolder", "Default Target Folder for ISO's", 0},
    {"LABEL", "l_garvo_config", "Garvo Configuration File", 0},
    {"LABEL", "l_default_lang", "Default Language", 0},
    {"LABEL", "l_garvo_tool", "Garvo Tool", 0},
    {"CHECKBOX", "cb_aspi", "Enable ASPI", 0},
    {"CHECKBOX", "cb_128limit", "Limit to 28 bit ( for HD < 137GB or ToxicOS)", 0},
    {"CHECKBOX", "cb_toxicpartition", "Use ToxicOS Partition Naming", 0},
    {"CHECKBOX", "cb_comress", "Use compression", 0},
    {"RBGROUPS", "rb_tesk_release", "Tesk / HDA Version", 0},
    // job queue window (its check boxes are the PS2 window's names)
    {"BUTTONS", "pb_jobgo", "Start Queue", 0},
    // wait window
    {"BUTTONS", "pb_waitabort", "Click here to abort this Job", 0},
    // the status window's Stop button
    {"BUTTONS", "pb_stop", "Stop", 0},
    // compatibility flags of both releases
    {"MODES", "MODE1A", "Mode 1", 0},
    {"MODES", "MODE2A", "Mode 2", 0},
    {"MODES", "MODE3A", "Mode 3", 0},
    {"MODES", "MODE4A", "Mode 4", 0},
    {"MODES", "MODE5A", "Mode 5", 0},
    {"MODES", "MODE6A", "Mode 6", 0},
    {"MODES", "MODE7A", "Mode 7", 0},
    {"MODES", "MODE8A", "Mode 8", 0},
    {"MODES", "MODE1B", "Mode 1", 0},
    {"MODES", "MODE2B", "Mode 2", 0},
    {"MODES", "MODE3B", "Mode 3", 0},
    {"MODES", "MODE4B", "Mode 4", 0},
    {"MODES", "MODE5B", "Mode 5", 0},
    {"MODES", "MODE6B", "Mode 6", 0},
    {"MODES", "MODE7B", "Mode 7", 0},
    {"MODES", "MODE8B", "Mode 8", 0},
    {"RBOPTIONS", "INJECTDVD", "DVD-ROM", 0},
    {"RBOPTIONS", "INJECTCD", "CD-ROM", 0},
    {"RBOPTIONS", "TESKVA", "Standard", 0},
    {"RBOPTIONS", "TESKVB", "Quillon 0.6d Release", 0},
    {"TOCLIST", "0", "Application", 0},
    {"TOCLIST", "1", "Startup", 0},
    {"TOCLIST", "2", "Type", 0},
    {"TOCLIST", "3", "Size (GB)", 0},
    {"TOCLIST", "4", "M1", 0},
    {"TOCLIST", "5", "M2", 0},
    {"TOCLIST", "6", "M3", 0},
    {"TOCLIST", "7", "M4", 0},
    {"TOCLIST", "8", "M5", 0},
    {"TOCLIST", "9", "M6", 0},
    {"TOCLIST", "10", "M7", 0},
    {"TOCLIST", "11", "M8", 0},
    {"JOBQ", "0", "No.", 0},
    {"JOBQ", "1", "Jobname", 0},
    {"JOBQ", "Delete", "Delete Job", 0},
    {"JOBQ", "ChangeJob", "Change Execute String", 0},
    {"JOBQ", "MoveUp", "Move Up", 0},
    {"JOBQ", "MoveDown", "Move Down", 0},
    // message texts by number, 0 to 19
    {"COMMON", "ERRORTOC", nullptr, 0},
    {"COMMON", "TOCEMTPY", nullptr, 0},
    {"COMMON", "GARVOACTIV", nullptr, 0},
    {"COMMON", "EXCTRACTPC", nullptr, 0},
    {"COMMON", "READINGTOC", nullptr, 0},
    {"COMMON", "READINGDEVICE", nullptr, 0},
    {"COMMON", "NOLOCALDEVICE", nullptr, 0},
    {"COMMON", "SELECTLOCALDEVICE", nullptr, 0},
    {"COMMON", "DELETEIMAGE", nullptr, 0},
    {"COMMON", "ERRORDELETE", nullptr, 0},
    {"COMMON", "SWITCHTOLAN", nullptr, 0},
    {"COMMON", "NOVALIDPS2", nullptr, 0},
    {"COMMON", "READINFO", nullptr, 0},
    {"COMMON", "QFORMATDEVICE", nullptr, 0},
    {"COMMON", "FORMATING", nullptr, 0},
    {"COMMON", "SAMEDEVICE", nullptr, 0},
    {"COMMON", "EXTRACTPS2", nullptr, 0},
    {"COMMON", "S_EXCTRACTPC", nullptr, 1},
    {"COMMON", "S_TRANSFERPS2", nullptr, 1},
    {"COMMON", "JOBADDED", nullptr, 1},
    // refusing a job when the queue is full
    {"COMMON", "QUEUEFULL", nullptr, 0},
    // wait window lines (the first may name the drive) and the compression warning
    {"COMMON", "S_WAITING", nullptr, Any},
    {"COMMON", "S_WAITINGFOR", nullptr, 2},
    {"COMMON", "MSG_COMPRESSWARNING", nullptr, 0},
    // the question before images are deleted: their number, then the number not named
    {"COMMON", "QDELETEIMAGES", nullptr, 1},
    {"COMMON", "DELETEMORE", nullptr, 1},
    // the disk's space beside the image list
    {"COMMON", "S_HDDSPACE", nullptr, 2},
    // the hint in the image list's filter field
    {"COMMON", "TOCFILTERHINT", nullptr, 0},
    // what a screen reader tells of the disk-space button
    {"COMMON", "HDDINFO", nullptr, 0},
    // the PC window names the field a job still needs
    {"COMMON", "MISSINGNAME", nullptr, 0},
    {"COMMON", "NAMECHARACTERS", nullptr, 0},
    {"COMMON", "MISSINGSTARTUP", nullptr, 0},
    {"COMMON", "MISSINGIMAGE", nullptr, 0},
    {"COMMON", "PATHCHARACTERS", nullptr, 0},
    {"COMMON", "NOIMAGEFILE", nullptr, 0},
    {"COMMON", "MISSINGSAVEFILE", nullptr, 0},
    // a console address left empty or not an address
    {"COMMON", "NOADDRESS", nullptr, 1},
    {"COMMON", "BADADDRESS", nullptr, 2},
    // before a copy replaces an existing image file
    {"COMMON", "QREPLACEFILE", nullptr, 1},
    // before a copy to the PC: the folder takes no file
    {"COMMON", "COPYFOLDER", nullptr, 2},
    // the system refused to power the PC off
    {"COMMON", "PCOFFFAILED", nullptr, 0},
    // the saved job queue: the restore question, a damaged or unwritable file
    {"COMMON", "QUEUERESTORE", nullptr, 1},
    {"COMMON", "QUEUERESTOREONE", nullptr, 0},
    {"COMMON", "QUEUEBAD", nullptr, 1},
    {"COMMON", "QUEUENOTSAVED", nullptr, 2},
    // a saved queue of which some jobs could not be read
    {"COMMON", "QUEUEDAMAGED", nullptr, 1},
    {"COMMON", "QUEUELEFTOUT", nullptr, 0},
    {"COMMON", "QUEUEJOB", nullptr, 1},
    // a field whose text holds a line break or another control character
    {"COMMON", "CONTROLCHARS", nullptr, 1},
    // the tool's log: its window and the error box's button
    {"BUTTONS", "pb_logall", "Show All", 0},
    {"BUTTONS", "pb_logsave", "Save...", 0},
    {"BUTTONS", "pb_logcopy", "Copy", 0},
    {"BUTTONS", "pb_logclose", "Close", 0},
    {"BUTTONS", "pb_log", "Log", 0},
    {"LOGLIST", "0", "No.", 0},
    {"LOGLIST", "1", "Started", 0},
    {"LOGLIST", "2", "Duration", 0},
    {"LOGLIST", "3", "Exit status", 0},
    {"LOGLIST", "4", "Command line", 0},
    {"COMMON", "BROWSEFILE", "Browse for a file", 0},
    {"COMMON", "BROWSEFOLDER", "Browse for a folder", 0},
    {"COMMON", "DLGOPEN", "Open", 0},
    {"COMMON", "DLGSAVEAS", "Save As", 0},
    {"COMMON", "DLGFOLDER", "Select Folder", 0},
    {"COMMON", "LOGTITLE", "Garvo Tool Log", 0},
    {"COMMON", "LOGDETAILS", "Details", 0},
    {"COMMON", "LOGSAVETITLE", "Save Log", 0},
    {"COMMON", "LOGSAVEFAILED", "The log could not be saved to:#LF#%s#LF#%s", 2},
    {"COMMON", "LOGSAVEFILTER", "Text file|*.txt", 0},
    {"COMMON", "LOGFILEFAILED", "The log file could not be written:#LF#%s#LF#%s", 2},
    // the preferences: the tool's configuration left old after the settings were saved,
    // a tool path with no tool there
    {"COMMON", "CONFNOTCHANGED", nullptr, 2},
    {"COMMON", "TOOLNOTTHERE", nullptr, 2},
    {"COMMON", "LOGSTOPPED", "stopped by the user", 0},
    {"LOGTEXT", "RUN", "Run %s, started %s", 2},
    {"LOGTEXT", "TOOK", "took %s s", 1},
    {"LOGTEXT", "COMMAND", "Command line", 0},
    {"LOGTEXT", "FOLDER", "Folder", 0},
    {"LOGTEXT", "STATUS", "Exit status", 0},
    {"LOGTEXT", "RUNNING", "still running", 0},
    {"LOGTEXT", "NOTSTARTED", "the tool could not be started", 0},
    {"LOGTEXT", "OUTPUT", "Output", 0},
    {"LOGTEXT", "LEFTOUT", "Output (the first %s bytes left out)", 1},
    {"LOGTEXT", "UNREAD", "(the output could not be read back)", 0},
    // stopping a run: the two questions, the notice, the tray entry
    {"COMMON", "S_QSTOPJOB", nullptr, 0},
    {"COMMON", "S_QSTOPQUEUE", nullptr, 0},
    {"COMMON", "S_JOBSTOPPED", nullptr, 0},
    {"COMMON", "S_STOPJOBITEM", nullptr, 0},
    {"COMMON", "S_JOBDONE", nullptr, 0},
    {"COMMON", "S_JOBFAILED", nullptr, 0},
    {"COMMON", "S_JOBSFAILED", nullptr, 2},
    // a run with jobs skipped by an aborted disc wait
    {"COMMON", "S_JOBSKIPPED", nullptr, 0},
    {"COMMON", "S_JOBSSKIPPED", nullptr, 1},
    {"COMMON", "S_JOBDONESKIPPED", nullptr, 2},
    {"COMMON", "S_JOBSDONESKIPPED", nullptr, 2},
    {"COMMON", "S_JOBSFAILEDSKIPPED", nullptr, 3},
    {"COMMON", "PRINTMISSING", nullptr, 0},
    {"COMMON", "NODISC", nullptr, 1},
    // many images added at once: the summary, the progress, the reasons for a skip
    {"COMMON", "IMAGESADDED", nullptr, 1},
    {"COMMON", "IMAGESSKIPPED", nullptr, 0},
    {"COMMON", "READINGIMAGES", nullptr, 0},
    {"COMMON", "CANCELREADING", nullptr, 0},
    {"COMMON", "SKIPNOPS2", nullptr, 0},
    {"COMMON", "SKIPUNREADABLE", nullptr, 0},
    {"COMMON", "SKIPQUEUEFULL", nullptr, 0},
    {"COMMON", "SKIPNOIMAGES", nullptr, 0},
    {"COMMON", "SKIPCANCELLED", nullptr, 0},
    {"COMMON", "SKIPNOTOOL", nullptr, 0},
    {"COMMON", "SKIPCONTROLCHARS", nullptr, 0},
    // the checks before the queue: room on the disks, the same game twice
    {"COMMON", "S_MB", nullptr, 0},
    {"COMMON", "S_GB", nullptr, 0},
    {"COMMON", "S_TB", nullptr, 0},
    {"COMMON", "QSPACENEED", nullptr, 3},
    {"COMMON", "SPACEUNKNOWNONE", nullptr, 0},
    {"COMMON", "SPACEUNKNOWN", nullptr, 1},
    {"COMMON", "QSTARTANYWAY", nullptr, 0},
    {"COMMON", "QADDANYWAY", nullptr, 0},
    {"COMMON", "QADDTHEM", nullptr, 0},
    {"COMMON", "DUPONDISK", nullptr, 2},
    {"COMMON", "DUPINQUEUE", nullptr, 2},
    {"COMMON", "NAMEONDISK", nullptr, 1},
    {"COMMON", "NAMEINQUEUE", nullptr, 1},
    {"COMMON", "QINSTALLAGAIN", nullptr, 0},
    {"COMMON", "IMAGESTWICE", nullptr, 0},
    // the image count of the PS2 window and the printed list
    {"COMMON", "S_IMAGES", nullptr, 1},
    {"COMMON", "S_ONEIMAGE", nullptr, 0},
    {"COMMON", "S_IMAGESOF", nullptr, 2},
    {"COMMON", "S_USEDFREE", nullptr, 2},
    // the queue's line in the status window and the tray's hint
    {"COMMON", "S_QUEUEJOB", nullptr, 2},
    {"COMMON", "S_QUEUEPART", nullptr, 2},
    {"COMMON", "S_QUEUEMINUTES", nullptr, 1},
    {"COMMON", "S_QUEUEHOURS", nullptr, 2},
    {"COMMON", "S_QUEUEUNDERMINUTE", nullptr, 0},
    // the delete page with no image chosen
    {"COMMON", "NOIMAGESELECTED", nullptr, 0},
    // no tool found: which one, where the program looked, where to set it
    {"COMMON", "TOOLNOTFOUND", nullptr, 1},
    {"COMMON", "TOOLLOOKEDFOR", nullptr, 0},
    {"COMMON", "TOOLONPATH", nullptr, 1},
    {"COMMON", "TOOLSETPATH", nullptr, 2},
    // why Start Job is greyed while jobs wait
    {"COMMON", "JOBSWAITING", nullptr, 0},
    // the status window while nothing runs
    {"COMMON", "S_IDLE", nullptr, 0},
    {"COMMON", "S_IDLEQUEUE", nullptr, 1},
    {"COMMON", "S_IDLEEMPTY", nullptr, 0},
    // the about box
    {"ABOUT", "CAPTION", "Info", 0},
    {"ABOUT", "CREDITS", nullptr, 0},
    {"ABOUT", "FORUM", nullptr, 0},
    {"ABOUT", "OK", "OK", 0},
};

QString Name(const char *text)
{
    return QString::fromLatin1(text);
}

// A section's values by key, compared without regard to case; the first of two equal
// keys counts, as the program reads them.
QHash<QString, QString> SectionValues(const TIniFile &file, const QString &section)
{
    QHash<QString, QString> values;
    for (const auto &[key, value] : file.ReadSectionLines(section)) {
        const QString folded = key.toCaseFolded();
        if (!values.contains(folded))
            values.insert(folded, value);
    }
    return values;
}

QString Value(const TIniFile &file, const TKey &key, bool *present = nullptr)
{
    const auto values = SectionValues(file, Name(key.section));
    const QString folded = Name(key.key).toCaseFolded();
    if (present)
        *present = values.contains(folded);
    return values.value(folded);
}

QString BundleFile(const QString &name)
{
    return QDir(TestEnv::BundleDir()).filePath(name);
}

// The sections and keys of a language file as "SECTION/key", in file order, with what
// the reader would not take as written: a second section or key of the same name.
struct TLayout {
    QStringList sections;
    QStringList keys;
    QStringList faults;
};

TLayout Layout(const QString &path)
{
    TLayout layout;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        layout.faults << QStringLiteral("cannot be read");
        return layout;
    }
    QString section;
    QSet<QString> seen;
    for (const QString &raw : DecodeText(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
            section = line.mid(1, line.lastIndexOf(QLatin1Char(']')) - 1).trimmed().toUpper();
            if (layout.sections.contains(section))
                layout.faults << QStringLiteral("section [%1] twice").arg(section);
            layout.sections << section;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = section + QLatin1Char('/')
            + (equals < 0 ? line : line.left(equals).trimmed());
        if (equals < 0) {
            layout.faults << key + QStringLiteral(" has no \"=\"");
            continue;
        }
        if (seen.contains(key.toCaseFolded()))
            layout.faults << key + QStringLiteral(" twice");
        seen.insert(key.toCaseFolded());
        layout.keys << key;
    }
    return layout;
}

// Every value of the file by "SECTION/key", as the program reads them.
QHash<QString, QString> Values(const QString &path)
{
    const TIniFile file(path);
    QHash<QString, QString> values;
    for (const QString &key : Layout(path).keys) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        values.insert(key, file.ReadString(key.left(slash), key.mid(slash + 1), QString()));
    }
    return values;
}

// The words of at least two letters in a text.
int Words(const QString &text)
{
    int words = 0;
    int letters = 0;
    for (const QChar c : text + QLatin1Char(' ')) {
        if (c.isLetter()) {
            ++letters;
            continue;
        }
        words += letters >= 2 ? 1 : 0;
        letters = 0;
    }
    return words;
}

} // namespace

class TestLanguageFiles : public QObject {
    Q_OBJECT

private:
    void ShippedFiles()
    {
        QTest::addColumn<QString>("path");
        const QDir bundle(TestEnv::BundleDir());
        for (const QString &name : bundle.entryList({QStringLiteral("*.TESK")}, QDir::Files))
            QTest::newRow(qPrintable(name)) << bundle.filePath(name);
    }

private slots:
    void everyLanguageIsShipped()
    {
        QVERIFY2(!TestEnv::BundleDir().isEmpty(), "GARVO_BUNDLE is not set");
        QStringList missing;
        for (const char *name : {"ENGLISH", "DEUTSCH", "FRANCAIS", "ESPANOL", "ITALIANO",
                                 "PORTUGUES_BR", "NEDERLANDS", "SVENSKA"}) {
            const QString file = QLatin1String(name) + QStringLiteral(".TESK");
            if (!QFile::exists(BundleFile(file)))
                missing << file;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    // Each file has ENGLISH's sections and keys, no more and no fewer: a key missing in
    // a translation shows English's built-in text or nothing, an extra one does nothing.
    void matchesEnglish_data() { ShippedFiles(); }
    void matchesEnglish()
    {
        QFETCH(QString, path);
        const TLayout english = Layout(BundleFile(QStringLiteral("ENGLISH.TESK")));
        const TLayout file = Layout(path);
        QStringList wrong = file.faults;
        // Keys as the reader compares them: without regard to case.
        for (const QString &key : english.keys) {
            if (!file.keys.contains(key, Qt::CaseInsensitive))
                wrong << QStringLiteral("missing ") + key;
        }
        for (const QString &key : file.keys) {
            if (!english.keys.contains(key, Qt::CaseInsensitive))
                wrong << QStringLiteral("extra ") + key;
        }
        for (const QString &section : english.sections) {
            if (!file.sections.contains(section))
                wrong << QStringLiteral("missing section [%1]").arg(section);
        }
        for (const QString &section : file.sections) {
            if (!english.sections.contains(section))
                wrong << QStringLiteral("extra section [%1]").arg(section);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QFileInfo(path).fileName() + QStringLiteral(": ")
                                             + wrong.join(QStringLiteral(", "))));
    }

    // A sentence left in English in a translation is a key someone added without
    // translating it.
    void isTranslated_data() { ShippedFiles(); }
    void isTranslated()
    {
        QFETCH(QString, path);
        if (QFileInfo(path).fileName() == QStringLiteral("ENGLISH.TESK"))
            return;
        const QHash<QString, QString> english =
            Values(BundleFile(QStringLiteral("ENGLISH.TESK")));
        const QHash<QString, QString> file = Values(path);
        QStringList same;
        for (auto it = file.cbegin(); it != file.cend(); ++it) {
            if (Words(it.value()) >= 3 && english.value(it.key()) == it.value())
                same << it.key();
        }
        same.sort();
        QVERIFY2(same.isEmpty(), qPrintable(QFileInfo(path).fileName()
                                            + QStringLiteral(": still English: ")
                                            + same.join(QStringLiteral(", "))));
    }

    void englishHasTheBuiltInTexts()
    {
        const TIniFile english(BundleFile(QStringLiteral("ENGLISH.TESK")));
        QStringList wrong;
        for (const TKey &key : keys) {
            const QString value = Value(english, key);
            if (key.english && value != QString::fromUtf8(key.english))
                wrong << QStringLiteral("%1/%2 reads \"%3\"").arg(Name(key.section),
                                                                  Name(key.key), value);
            const int count = int(value.count(QStringLiteral("%s")));
            if (key.placeholders == Any ? count > 1 : count != key.placeholders)
                wrong << QStringLiteral("%1/%2 has %3 placeholders")
                             .arg(Name(key.section), Name(key.key))
                             .arg(count);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    void hasEveryKey_data() { ShippedFiles(); }
    void hasEveryKey()
    {
        QFETCH(QString, path);
        const TIniFile file(path);
        QStringList missing;
        for (const TKey &key : keys) {
            bool present = false;
            const QString value = Value(file, key, &present);
            if (!present || value.isEmpty())
                missing << Name(key.section) + QLatin1Char('/') + Name(key.key);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    void placeholdersMatchEnglish_data() { ShippedFiles(); }
    void placeholdersMatchEnglish()
    {
        QFETCH(QString, path);
        const TIniFile file(path);
        const TIniFile english(BundleFile(QStringLiteral("ENGLISH.TESK")));
        QStringList wrong;
        for (const TKey &key : keys) {
            const qsizetype theirs = Value(file, key).count(QStringLiteral("%s"));
            const qsizetype ours = Value(english, key).count(QStringLiteral("%s"));
            if (theirs != ours)
                wrong << Name(key.section) + QLatin1Char('/') + Name(key.key);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char(' '))));
    }

    // A key the program never reads is a misspelt name that would silently do nothing.
    void hasNoUnknownKeys_data() { ShippedFiles(); }
    void hasNoUnknownKeys()
    {
        QFETCH(QString, path);
        const TIniFile file(path);
        QSet<QString> sections;
        for (const TKey &key : keys)
            sections.insert(Name(key.section));
        QStringList unknown;
        for (const QString &section : sections) {
            for (const auto &[name, value] : file.ReadSectionLines(section)) {
                Q_UNUSED(value);
                bool known = false;
                for (const TKey &key : keys)
                    known = known || (Name(key.section) == section &&
                                      name.compare(Name(key.key), Qt::CaseInsensitive) == 0);
                if (!known)
                    unknown << section + QLatin1Char('/') + name;
            }
        }
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QLatin1Char(' '))));
    }

    // 8-bit text in Windows-1252, as the files are written on Windows: no byte order
    // mark, no byte that code page leaves undefined, and no line in UTF-8, which the
    // reader would show as two letters each in a file that is not UTF-8 as a whole.
    void isWindows1252_data() { ShippedFiles(); }
    void isWindows1252()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.isEmpty());
        QStringList wrong;
        if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE")
            || bytes.startsWith("\xFE\xFF"))
            wrong << QStringLiteral("starts with a byte order mark");
        const QList<QByteArray> lines = bytes.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray &line = lines[i];
            const bool eightBit = std::any_of(line.cbegin(), line.cend(),
                                              [](char c) { return uchar(c) >= 0x80; });
            if (!eightBit)
                continue;
            if (IniCodec::IsValidUtf8(line))
                wrong << QStringLiteral("line %1 is UTF-8").arg(i + 1);
            for (const char c : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
                if (line.contains(c))
                    wrong << QStringLiteral("line %1 holds the undefined byte %2")
                                 .arg(i + 1)
                                 .arg(uchar(c), 2, 16);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QFileInfo(path).fileName() + QStringLiteral(": ")
                                             + wrong.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestLanguageFiles)
#include "test_language_files.moc"
