#include "f_config.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

#include "platform/accessnames.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "client/u_address.h"
#include "client/u_commands.h"
#include "u_language.h"
#include "u_settings.h"
#include "client/u_toolpath.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/formfill.h"
#include "platform/widgets/look.h"
#include "platform/widgets/radiogroup.h"

namespace {

constexpr int ClientWidth = 318;
// The tool's field adds a row to the described 335.
constexpr int ToolRow = 44;
constexpr int ClientHeight = 335 + ToolRow;
constexpr int FirstCheckBox = 144 + ToolRow;
constexpr int CheckRow = 20;
constexpr int LanguageWidth = 104;
constexpr int ReleaseLeft = 128;


const QString LanguageSuffix = QStringLiteral(".TESK");

QString DefaultCompressWarning()
{
    return QStringLiteral("Do not use compression Option with Alternative Garvo Server!");
}

template <typename Control>
Control *Named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

QLabel *Label(QWidget *parent, const char *name, const char *text, int x, int y)
{
    auto *label = Named(new QLabel(QString::fromLatin1(text), parent), name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QCheckBox *CheckBox(QWidget *parent, const char *name, const char *text, int y)
{
    auto *box = Named(new QCheckBox(QString::fromLatin1(text), parent), name);
    box->setGeometry(8, y, ClientWidth - 16, CheckRow);
    return box;
}

bool WriteFailed(const QString &path)
{
    Dialogs::Error(QStringLiteral("Can't write file ") + path);
    return false;
}

} // namespace

TfConfig::TfConfig(QWidget *parent)
    // A window of fixed size offers no maximize: there is nothing to grow into.
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      Gradient(Named(new TFormFill(this), "LMDFormFill1")),
      l_default_ps2ip(Label(this, "l_default_ps2ip", "Default PS2 IP Address:", 8, 8)),
      df_ps2ip(Named(new QLineEdit(Settings::DefaultIp(), this), "df_ps2ip")),
      l_default_isofolder(
          Label(this, "l_default_isofolder", "Default Target Folder for ISO's", 8, 52)),
      df_iso(Named(new TFolderEdit(this), "df_iso")),
      l_garvo_config(Label(this, "l_garvo_config", "Garvo Configuration File", 8, 96)),
      df_teskconf(Named(new QLineEdit(this), "df_teskconf")),
      l_garvo_tool(Label(this, "l_garvo_tool", "Garvo Tool", 8, 140)),
      df_tool(Named(new TFileEdit(this), "df_tool")),
      cb_aspi(CheckBox(this, "cb_aspi", "Enable ASPI", FirstCheckBox)),
      cb_128limit(CheckBox(this, "cb_128limit", "Limit to 28 bit ( for HD < 137GB or ToxicOS)",
                           FirstCheckBox + CheckRow)),
      cb_toxicpartition(CheckBox(this, "cb_toxicpartition", "Use ToxicOS Partition Naming",
                                 FirstCheckBox + 2 * CheckRow)),
      cb_comress(CheckBox(this, "cb_comress", "Use compression", FirstCheckBox + 3 * CheckRow)),
      l_default_lang(Label(this, "l_default_lang", "Default Language", 8, 232 + ToolRow)),
      cmb_lang(Named(new QComboBox(this), "cmb_lang")),
      rb_tesk_release(Named(new TRadioGroup(this), "rb_tesk_release")),
      pb_save(Named(new QPushButton(QStringLiteral("Save Settings"), this), "pb_save")),
      CompressWarning(DefaultCompressWarning())
{
    setObjectName(QStringLiteral("fConfig"));
    setWindowTitle(QStringLiteral("Morvane's GUI [Preferences]"));
    setFont(Look::WindowFont());
    setFixedSize(ClientWidth, ClientHeight);
    Look::SetGradient(Gradient);
    BuildControls();
    // Sized for the font and the language names before the first placing, which
    // centres by the size.
    ListLanguages();

    // Centred on the screen, not over the main window.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfConfig::BuildControls()
{
    df_ps2ip->setGeometry(8, 24, 140, 21);
    df_ps2ip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette grey = df_ps2ip->palette();
    grey.setColor(QPalette::Base, QColor(0xD4, 0xD0, 0xC8));
    df_ps2ip->setPalette(grey);

    df_iso->setGeometry(8, 68, ClientWidth - 16, 22);
    df_teskconf->setGeometry(8, 112, ClientWidth - 16, 21);
    df_teskconf->setToolTip(QStringLiteral("Enter Application Name here"));
    df_tool->setGeometry(8, 156, ClientWidth - 16, 22);
    df_tool->SetFilter(QStringLiteral("All Files|*"));

    // Set in code the boxes stay quiet: only a click by the user warns.
    connect(cb_comress, &QCheckBox::clicked, this, &TfConfig::cb_comressClick);

    cmb_lang->setGeometry(8, 248 + ToolRow, LanguageWidth, 22);
    // The list is as wide as its longest name, which the language files give.
    cmb_lang->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(cmb_lang, &QComboBox::activated, this, &TfConfig::cmb_langClick);

    rb_tesk_release->setGeometry(ReleaseLeft, 226 + ToolRow, ClientWidth - ReleaseLeft - 8, 70);
    rb_tesk_release->SetCaption(QStringLiteral("Tesk / HDA Version"));
    rb_tesk_release->SetItems({QStringLiteral("Standard"), QStringLiteral("Quillon 0.6d Release")});
    rb_tesk_release->SetItemIndex(0);

    pb_save->setToolTip(QStringLiteral("Save Settings"));
    // No default button: Enter in a field must not save and close the window.
    pb_save->setAutoDefault(false);
    pb_save->setDefault(false);
    PlaceSaveButton();
    connect(pb_save, &QPushButton::clicked, this, &TfConfig::pb_saveClick);
}

void TfConfig::FormShow()
{
    languageShown_ = LanguageFileOf(language_);
    showing_ = true;
    ChangeLang();
    ListLanguages();
    showing_ = false;
    LoadControls();
    if (!PrepareToolConfig())
        return;
    if (cb_comress->isChecked())
        Dialogs::Warning(CompressWarning);
}

void TfConfig::ListLanguages()
{
    cmb_lang->clear();
    // Each under its own name; the name stored is the file's.
    for (const Settings::TLanguage &language : Settings::Languages())
        cmb_lang->addItem(language.Name, language.Lang);
    PlaceLanguage();
}

QString TfConfig::PickedLanguage() const
{
    return cmb_lang->currentIndex() < 0 ? QString() : cmb_lang->currentData().toString();
}

void TfConfig::LoadControls()
{
    const TIniFile ini = Settings::Open();
    df_ps2ip->setText(Settings::Ip(ini));
    // An installed program's folder is no place for images: the home folder stands in.
    // Shown, and saved, as the system writes paths, like a folder chosen in the dialog.
    const QString isoDefault = Paths::IsInstalled() ? QDir::homePath() + QLatin1Char('/')
                                                    : Paths::ProgramFolder();
    df_iso->SetText(Settings::IsoPathOr(ini, QDir::toNativeSeparators(isoDefault)));
    // Matched as the language list matches names: without regard to case.
    cmb_lang->setCurrentIndex(
        cmb_lang->findData(Settings::Lang(ini), Qt::UserRole, Qt::MatchFixedString));
    // A stored release that names no item shows the default, so Save stores 0, not -1.
    rb_tesk_release->SetItemIndex(Settings::Release(ini));
    if (rb_tesk_release->ItemIndex() < 0)
        rb_tesk_release->SetItemIndex(0);
    df_teskconf->setText(Settings::ToolConfigPath(ini));
    cb_128limit->setChecked(Settings::Limit28Bit(ini));
    cb_aspi->setChecked(Settings::Aspi(ini));
    cb_toxicpartition->setChecked(Settings::Toxic(ini));
    cb_comress->setChecked(Settings::Compress(ini));
    const TToolSearch tool = ToolPath::Find(ToolPath::Setting(ini));
    toolShown_ = tool.Setting.isEmpty() ? tool.Program : tool.Setting;
    df_tool->SetText(toolShown_);
    df_tool->Edit()->setPlaceholderText(
        tool.Program.isEmpty() ? QStringLiteral("not found: enter the tool's full path") : QString());
}

bool TfConfig::PrepareToolConfig()
{
    const QString profile = Settings::ProfileFolder();
    if (!QFileInfo(profile).isDir() && !QDir().mkdir(profile))
        Dialogs::Error(QStringLiteral("Can't create directory ") + profile);
    const QString path = df_teskconf->text();
    if (QFileInfo::exists(path) || !QFileInfo(profile).isDir())
        return true;
    return WriteToolConfig(path);
}

bool TfConfig::WriteToolConfig(const QString &path, const QString &settingsSaved)
{
    Settings::TToolConfig config;
    config.Aspi = cb_aspi->isChecked();
    config.LastIp = df_ps2ip->text();
    config.Limit28Bit = cb_128limit->isChecked();
    config.ToxicNaming = cb_toxicpartition->isChecked();
    config.Compression = cb_comress->isChecked();
    QString why;
    if (Settings::WriteToolConfig(path, config, &why))
        return true;
    QString text = QStringLiteral("Can't write file ") + path;
    if (!why.isEmpty())
        text += QLatin1Char('\r') + why;
    // The two files now disagree: the user is told which one is old.
    if (!settingsSaved.isEmpty()) {
        QString kept = LanguageText(
            LanguageTextOf(language_), QStringLiteral("COMMON"), QStringLiteral("CONFNOTCHANGED"),
            QStringLiteral("The settings were saved to:#LF#%s#LF#but the tool's configuration "
                           "file was left as it was:#LF#%s"));
        kept.replace(QLatin1String("#LF#"), QStringLiteral("\r"));
        text += QStringLiteral("\r\r")
            + FillPlaceholders(kept, {QDir::toNativeSeparators(settingsSaved),
                                      QDir::toNativeSeparators(path)});
    }
    Dialogs::Error(text);
    return false;
}

void TfConfig::WarnOfMissingTool()
{
    // Kept as given: the user may be about to put the tool there.
    const QString setting = df_tool->Text().trimmed();
    if (setting.isEmpty())
        return;
    const TToolSearch search = ToolPath::Find(setting);
    if (!search.Program.isEmpty())
        return;
    QString field = l_garvo_tool->text().trimmed();
    while (field.endsWith(QLatin1Char(':')))
        field.chop(1);
    QString text = LanguageText(
        LanguageTextOf(language_), QStringLiteral("COMMON"), QStringLiteral("TOOLNOTTHERE"),
        QStringLiteral("%s: there is no program at:#LF#%s#LF#The path was saved all the same; "
                       "jobs can run once the tool is there."));
    text.replace(QLatin1String("#LF#"), QStringLiteral("\r"));
    Dialogs::Warning(FillPlaceholders(
        text, {field, QDir::toNativeSeparators(search.Looked.value(0, setting))}));
}

void TfConfig::cmb_langClick()
{
    if (TLanguageHolder *main = language_)
        main->LanguageFile = Settings::LanguagePath(PickedLanguage());
    ChangeLang();
    TellUnusableLanguage(Settings::LanguagePath(PickedLanguage()));
}

void TfConfig::cb_comressClick()
{
    if (cb_comress->isChecked())
        Dialogs::Warning(CompressWarning);
}

void TfConfig::pb_saveClick()
{
    // An address the windows would refuse is not stored either; the dialog stays open.
    QByteArray address;
    if (!ConsoleAddress(df_ps2ip->text(), l_default_ps2ip->text(), address))
        return;
    df_ps2ip->setText(QString::fromLatin1(address));
    // The user's settings folder is made on the first save; when it cannot be, the
    // write below fails and says so.
    Paths::MakeSettingsFolder();
    TIniFile ini = Settings::Open();
    Settings::TStore keys;
    keys.Text(Settings::Key::Ip, df_ps2ip->text());
    keys.Text(Settings::Key::IsoPath, df_iso->Text());
    keys.Text(Settings::Key::Lang, PickedLanguage());
    keys.Integer(Settings::Key::Release, rb_tesk_release->ItemIndex());
    keys.Flag(Settings::Key::Limit28Bit, cb_128limit->isChecked());
    keys.Flag(Settings::Key::Aspi, cb_aspi->isChecked());
    keys.Flag(Settings::Key::Toxic, cb_toxicpartition->isChecked());
    keys.Flag(Settings::Key::Compress, cb_comress->isChecked());
    if (df_tool->Text().trimmed() != toolShown_)
        keys.Text(Settings::Key::Tool, df_tool->Text().trimmed());
    if (!keys.Write(ini)) {
        WriteFailed(ini.FileName());
        return;
    }
    if (!WriteToolConfig(df_teskconf->text(), ini.FileName()))
        return;
    WarnOfMissingTool();

    if (TLanguageHolder *main = language_) {
        main->Release = rb_tesk_release->ItemIndex();
        main->LanguageFile = Settings::LanguagePath(PickedLanguage());
        languageShown_ = main->LanguageFile;  // saved: this is the language in use now
    }
    // The keys are in the file already: nothing is left to flush.
    emit LanguageSaved();
    ChangeLang();
    accept();
}

void TfConfig::ChangeLang()
{
    const TIniText language = LanguageTextOf(language_);
    for (const char *section : {"BUTTONS", "LABEL", "CHECKBOX", "RBGROUPS"})
        ApplySection(this, language, QLatin1String(section));
    ApplyBrowseTexts(this, language);
    const QString options = QStringLiteral("RBOPTIONS");
    rb_tesk_release->SetItem(
        0, LanguageText(language, options, QStringLiteral("TESKVA"), QStringLiteral("Standard")));
    rb_tesk_release->SetItem(1, LanguageText(language, options, QStringLiteral("TESKVB"),
                                             QStringLiteral("Quillon 0.6d Release")));
    CompressWarning = LanguageText(
        language, QStringLiteral("COMMON"), QStringLiteral("MSG_COMPRESSWARNING"),
        DefaultCompressWarning());
    // Captions from the file may be longer than the design ones.
    for (QLabel *label : {l_default_ps2ip, l_default_isofolder, l_garvo_config, l_garvo_tool,
                          l_default_lang})
        label->adjustSize();
    FitWidth();
    // The file fields' names follow their labels into the language just picked.
    AccessNames::NameControls(this);
}

void TfConfig::FitWidth()
{
    // The designed width, or wider where a language's caption needs it; a shorter
    // language brings the window back to its design at the next showing.
    int width = ClientWidth;
    for (QWidget *control : std::initializer_list<QWidget *>{
             l_default_ps2ip, l_default_isofolder, l_garvo_config, l_garvo_tool, cb_aspi,
             cb_128limit, cb_toxicpartition, cb_comress})
        width = std::max(width, control->x() + control->sizeHint().width() + 8);
    width = std::max(width, rb_tesk_release->x() + rb_tesk_release->sizeHint().width() + 8);
    if (isVisible() && !showing_)
        width = std::max(width, this->width());
    const int grown = PlaceCheckBoxes();
    setFixedSize(width, ClientHeight + grown);
    for (QWidget *field : std::initializer_list<QWidget *>{df_iso, df_teskconf, df_tool, cb_aspi,
                                                           cb_128limit, cb_toxicpartition,
                                                           cb_comress})
        field->resize(width - 16, field->height());
    rb_tesk_release->resize(width - rb_tesk_release->x() - 8, rb_tesk_release->height());
    PlaceSaveButton();
}

int TfConfig::PlaceCheckBoxes()
{
    // The designed 20 pixels a row, or as many as the font's check box needs; the
    // language and release below move down by what the rows grew.
    int row = CheckRow;
    for (const QCheckBox *box : {cb_aspi, cb_128limit, cb_toxicpartition, cb_comress})
        row = std::max(row, box->sizeHint().height());
    int y = FirstCheckBox;
    for (QCheckBox *box : {cb_aspi, cb_128limit, cb_toxicpartition, cb_comress}) {
        box->setGeometry(box->x(), y, box->width(), row);
        y += row;
    }
    const int grown = 4 * (row - CheckRow);
    l_default_lang->move(8, 232 + ToolRow + grown);
    cmb_lang->move(8, 248 + ToolRow + grown);
    rb_tesk_release->move(rb_tesk_release->x(), 226 + ToolRow + grown);
    return grown;
}

void TfConfig::PlaceLanguage()
{
    // A name longer than the design's room widens the list and moves the release
    // beside it; the window follows.
    cmb_lang->resize(std::max(LanguageWidth, cmb_lang->sizeHint().width()), cmb_lang->height());
    rb_tesk_release->move(std::max(ReleaseLeft, cmb_lang->geometry().right() + 1 + 16),
                          rb_tesk_release->y());
    FitWidth();
}

void TfConfig::PlaceSaveButton()
{
    // Anchored to the bottom right corner, growing to the left for a longer caption.
    const int buttonWidth = std::max(110, pb_save->sizeHint().width());
    pb_save->setGeometry(width() - 8 - buttonWidth, height() - 8 - 25, buttonWidth, 25);
}

void TfConfig::done(int result)
{
    // Picking a language tries it on this window only; without Save every window, and
    // every notice opened later, keeps the language in use.
    if (result != QDialog::Accepted) {
        TLanguageHolder *main = language_;
        if (main && main->LanguageFile != languageShown_) {
            main->LanguageFile = languageShown_;
            ChangeLang();
        }
    }
    QDialog::done(result);
}

void TfConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfConfig::SetLanguage(TLanguageHolder *language)
{
    language_ = language;
}
