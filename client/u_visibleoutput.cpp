// TVisibleOutput: message texts by number from the language file, and tray balloons.
#include "u_visibleoutput.h"

#include "platform/inifile.h"
#include "platform/noticearea.h"

#include <array>

// Null until it is assigned, so CommonMessage and CaptionText test it before use and can be called
// earlier than that.
TVisibleOutput *JobNotices = nullptr;

namespace {

const QString kCommon = QStringLiteral("COMMON");

// The keys of the message numbers, in number order; the spellings are those the
// language files use.
const std::array<const char *, 20> kMessageKeys = {
    "ERRORTOC",      "TOCEMTPY",     "GARVOACTIV",   "EXCTRACTPC",   "READINGTOC",
    "READINGDEVICE", "NOLOCALDEVICE", "SELECTLOCALDEVICE", "DELETEIMAGE", "ERRORDELETE",
    "SWITCHTOLAN",   "NOVALIDPS2",   "READINFO",     "QFORMATDEVICE", "FORMATING",
    "SAMEDEVICE",    "EXTRACTPS2",   "S_EXCTRACTPC", "S_TRANSFERPS2", "JOBADDED"};

// Only the count is checked: JOBADDED is 19 and there are 20 keys. Two keys in the wrong order
// would still compile, so a new number needs its key at the same position.
static_assert(JOBADDED + 1 == kMessageKeys.size(), "one key per message number");

} // namespace

// The tray icon may be null; Notify and RefreshTrayIcon then do nothing. The private destructor
// means the object can only live on the heap and ends through CloseLanguage.
TVisibleOutput *TVisibleOutput::Create(TNoticeArea *trayIcon, const QString &languageFile)
{
    auto *output = new TVisibleOutput;
    output->TrayIcon = trayIcon;
    output->LanguageFile = languageFile;
    output->LanguageIni = std::make_unique<TIniFile>(languageFile);
    return output;
}

// Defaulted here and not in the header, where TIniFile is only declared: the unique_ptr needs the
// full type to delete it.
TVisibleOutput::~TVisibleOutput() = default;

void TVisibleOutput::CloseLanguage()
{
    LanguageIni.reset();
    // The object is gone after this, so no pointer to it, JobNotices included, may be used again.
    delete this;
}

QString TVisibleOutput::CommonText(const QString &key) const
{
    if (!LanguageIni)
        return QString();
    return LanguageIni->ReadString(kCommon, key, QString());
}

// An empty entry counts as missing. The replacement runs after the fallback is chosen, so the
// English text may contain "#LF#" too.
QString TVisibleOutput::TextOr(const char *key, const QString &english) const
{
    QString text = CommonText(QLatin1String(key));
    if (text.isEmpty())
        text = english;
    text.replace(QLatin1String("#LF#"), QStringLiteral("\r"));
    return text;
}

QString TVisibleOutput::MessageText(int number) const
{
    // Numbers 0 to 19 have a key; -1 or 20 gives an empty text instead of a read outside the
    // array.
    if (number < 0 || number >= int(kMessageKeys.size()))
        return QString();
    QString text = CommonText(QLatin1String(kMessageKeys[size_t(number)]));
    text.replace(QLatin1String("#LF#"), QStringLiteral("\r"));
    return text;
}

void TVisibleOutput::Notify(int kind, const QString &title, const QString &text, int timeout)
{
    if (!TrayIcon)
        return;
    switch (kind) {
    case 1: TrayIcon->SetBalloonIcon(TNoticeArea::BalloonIcon::Information); break;
    case 2: TrayIcon->SetBalloonIcon(TNoticeArea::BalloonIcon::Warning); break;
    case 3: TrayIcon->SetBalloonIcon(TNoticeArea::BalloonIcon::Error); break;
    default: break;  // the previous notice's icon stays
    }
    // Text, title and timeout are set before ShowBalloon, so that the balloon comes up with this
    // notice's values and not the previous ones.
    TrayIcon->SetBalloonText(text);
    TrayIcon->SetBalloonTitle(title);
    TrayIcon->SetBalloonTimeout(timeout);
    TrayIcon->ShowBalloon();
}

void TVisibleOutput::RefreshTrayIcon()
{
    if (!TrayIcon)
        return;
    TrayIcon->Hide();
    TrayIcon->Show();
}

QString CommonMessage(const QString &key, const QString &fallback)
{
    QString text;
    if (JobNotices)
        text = JobNotices->CommonText(key);
    // A language file without the key must not leave the user with an empty box.
    if (text.isEmpty())
        text = fallback;
    text.replace(QLatin1String("#LF#"), QStringLiteral("\r"));
    return text;
}

QString CaptionText(const QString &section, const QString &name, const QString &fallback)
{
    // The reader is tested as well as the object, since it is used directly here. Unlike in
    // CommonMessage, "#LF#" is left as it stands.
    QString text;
    if (JobNotices && JobNotices->LanguageIni)
        text = JobNotices->LanguageIni->ReadString(section, name, QString());
    return text.isEmpty() ? fallback : text;
}
