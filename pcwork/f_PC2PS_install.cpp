// The two install tabs: from a disc drive (TAB_DVD) and from an image file (TAB_ISO).
#include "f_PC2PS.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "f_PC2PS_pictures.h"
#include "jobs/u_jobs.h"
#include "platform/messages.h"
#include "platform/nativepath.h"
#include "platform/paths.h"
#include "platform/trayicon.h"
#include "client/u_commands.h"
#include "u_imagebatch.h"
#include "client/u_tesk.h"
#include "client/u_toolpath.h"
#include "client/u_visibleoutput.h"
#include "jobs/u_queueguard.h"
#include "platform/widgets/checkgroup.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"
#include "platform/widgets/radiogroup.h"
#include "platform/widgets/statustips.h"

namespace {

// The longest name the console disk keeps for an image.
constexpr int NameLength = ImageBatch::NameLength;

const QString ImageFilter = QStringLiteral(
    "All Formats|*.ISO;*.CUE;*.NRG;*.GI|ISO Image|*.ISO|BIN/CUE Image|*.CUE|"
    "Nero Image|*.NRG|RecordNow! Global Image|*.GI");

// An ELF path typed as the startup may hold blanks; quoted, it stays one argument of
// the tool instead of becoming two (or a flag text). A plain startup ID goes as it is.
QByteArray StartupArgument(const QByteArray &startup)
{
    for (const char c : startup) {
        if (c == ' ' || c == '\t' || c == '"')
            return QuoteArgument(startup);
    }
    return startup;
}

void Name(QWidget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
}

} // namespace

// A job button: a small picture above its caption, like every flat button.
void TfPC2PS::JobButton(TFlatButton *button, const QString &caption,
                        PcPictures::Picture picture)
{
    button->setText(caption);
    button->setIcon(PcPictures::Icon(picture));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(false);
    button->setFixedSize(124, 40);
}

namespace {

// The fields and boxes both install tabs share, laid out the same way.
struct TInstallTab {
    QWidget *source;   // the drive list or the image field, with its label above
    QLabel *sourceLabel;
    TRadioGroup *transfer;
    QLabel *startupLabel;
    QLineEdit *startup;
    QLabel *nameLabel;
    QLineEdit *name;
    TCheckGroup *modes;
    QCheckBox *shutdown;
    QCheckBox *shutdownPc;
    TFlatButton *add;
    TFlatButton *go;
};

void LayOut(QWidget *tab, const TInstallTab &c)
{
    c.transfer->SetCaption(QStringLiteral("Transfer Options"));
    c.transfer->SetColumns(2);
    c.startupLabel->setText(QStringLiteral("Startup:"));
    c.startup->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.startup->setToolTip(QStringLiteral("Enter SLES_ID or ELF File here"));
    c.nameLabel->setText(QStringLiteral("Application Name:"));
    c.name->setMaxLength(NameLength);
    c.name->setToolTip(QStringLiteral("Enter Application Name here"));
    c.modes->SetCaption(QStringLiteral("Compatibility flags"));
    c.modes->SetColumns(4);
    c.shutdown->setText(QStringLiteral("Shutdown PS2 on end"));
    c.shutdownPc->setText(QStringLiteral("Shutdown Computer on end"));

    auto *grid = new QGridLayout(tab);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->addWidget(c.sourceLabel, 0, 0, 1, 2);
    grid->addWidget(c.source, 1, 0, 1, 2);
    grid->addWidget(c.transfer, 0, 2, 2, 2);
    grid->addWidget(c.startupLabel, 2, 0);
    grid->addWidget(c.startup, 2, 1);
    grid->addWidget(c.nameLabel, 2, 2);
    grid->addWidget(c.name, 2, 3);
    grid->addWidget(c.modes, 3, 0, 1, 4);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(c.shutdown);
    boxes->addWidget(c.shutdownPc);
    boxes->addStretch();
    grid->addLayout(boxes, 4, 0, 1, 4);
    grid->setRowStretch(5, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(c.add);
    buttons->addWidget(c.go);
    grid->addLayout(buttons, 6, 0, 1, 4);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    // A drive entry names the disc too: the open list shows it whole.
    if (auto *list = qobject_cast<QComboBox *>(c.source))
        list->view()->setMinimumWidth(320);
}

} // namespace

void TfPC2PS::BuildDvdTab()
{
    Name(l_select_local_cd_a, "l_select_local_cd_a");
    l_select_local_cd_a->setText(QStringLiteral("Select local CD-Device"));
    Name(cmd_opticaldevice, "cmd_opticaldevice");
    Name(rb_dvd_transfer, "rb_dvd_transfer");
    Name(l_startup, "l_startup");
    Name(df_startup_dvd, "df_startup_dvd");
    Name(l_appname, "l_appname");
    Name(df_appname_dvd, "df_appname_dvd");
    Name(cb_modes_cd, "cb_modes_cd");
    Name(cb_shutdown_dvd, "cb_shutdown_dvd");
    Name(cb_shutdown_pc_dvd, "cb_shutdown_pc_dvd");
    Name(pb_cdaddjob, "pb_cdaddjob");
    Name(pb_cdgo, "pb_cdgo");
    JobButton(pb_cdaddjob, QStringLiteral("Add to Job Queue"), PcPictures::Picture::AddToQueue);
    JobButton(pb_cdgo, QStringLiteral("Start Job"), PcPictures::Picture::StartJob);
    LayOut(TAB_DVD, {cmd_opticaldevice, l_select_local_cd_a, rb_dvd_transfer, l_startup,
                     df_startup_dvd, l_appname, df_appname_dvd, cb_modes_cd, cb_shutdown_dvd,
                     cb_shutdown_pc_dvd, pb_cdaddjob, pb_cdgo});

    // The user's pick, not a list rebuilt by the window, reads the disc.
    connect(cmd_opticaldevice, &QComboBox::activated, this, &TfPC2PS::cmd_opticaldeviceClick);
    connect(pb_cdgo, &QAbstractButton::clicked, this, &TfPC2PS::pb_cdgoClick);
    connect(pb_cdaddjob, &QAbstractButton::clicked, this, &TfPC2PS::pb_cdaddjobClick);
}

void TfPC2PS::BuildIsoTab()
{
    Name(l_sel_local_iso, "l_sel_local_iso");
    l_sel_local_iso->setText(QStringLiteral("Select local Image File:"));
    Name(df_isofile, "df_isofile");
    df_isofile->SetFilter(ImageFilter);
    Name(rb_iso_transfer, "rb_iso_transfer");
    Name(l_startup_a, "l_startup_a");
    Name(df_startup_iso, "df_startup_iso");
    Name(l_appname_a, "l_appname_a");
    Name(df_appname_iso, "df_appname_iso");
    Name(cb_modes_iso, "cb_modes_iso");
    Name(cb_shutdown_iso, "cb_shutdown_iso");
    Name(cb_shutdown_pc_iso, "cb_shutdown_pc_iso");
    Name(pb_isoaddjob, "pb_isoaddjob");
    Name(pb_isogo, "pb_isogo");
    JobButton(pb_isoaddjob, QStringLiteral("Add to Job Queue"), PcPictures::Picture::AddToQueue);
    JobButton(pb_isogo, QStringLiteral("Start Job"), PcPictures::Picture::StartJob);
    LayOut(TAB_ISO, {df_isofile, l_sel_local_iso, rb_iso_transfer, l_startup_a, df_startup_iso,
                     l_appname_a, df_appname_iso, cb_modes_iso, cb_shutdown_iso,
                     cb_shutdown_pc_iso, pb_isoaddjob, pb_isogo});

    connect(df_isofile, &TBrowseEdit::Change, this, &TfPC2PS::df_isofileChange);
    // Several images chosen at once each become a queued install.
    df_isofile->SetMultiSelect(true);
    connect(df_isofile, &TFileEdit::FilesChosen, this,
            [this](const QStringList &paths) { AddImages(paths); });
    connect(pb_isogo, &QAbstractButton::clicked, this, &TfPC2PS::pb_isogoClick);
    connect(pb_isoaddjob, &QAbstractButton::clicked, this, &TfPC2PS::pb_isoaddjobClick);
}

uint8_t TfPC2PS::FlagByte(const TCheckGroup &modes)
{
    // Item i of each release's order; the alternative release lists its flags as
    // 1, 5, 2, 6, 3, 7, 4, 8, so its bits interleave.
    static const QList<uint8_t> standard = {1, 2, 4};
    static const QList<uint8_t> alternative = {1, 16, 2, 32, 4, 64, 8, 128};
    const QList<uint8_t> *bits = modes.ItemCount() == 3 ? &standard
        : modes.ItemCount() == 8                         ? &alternative
                                                         : nullptr;
    uint8_t flags = 0;
    if (!bits)
        return flags;
    for (int i = 0; i < modes.ItemCount(); ++i) {
        if (modes.Checked(i))
            flags |= bits->at(i);
    }
    return flags;
}

void TfPC2PS::EnableStartButtons()
{
    const bool none = !Jobs() || Jobs()->JobCount == 0;
    // A greyed button says why, in its tooltip and, under the mouse, in the status line.
    const QString why = none ? QString() : QueueWaitsText();
    for (TFlatButton *go : {pb_cdgo, pb_isogo}) {
        go->setEnabled(none);
        StatusTips::SetReason(go, why);
    }
}

bool TfPC2PS::ReadChoices(const TChoices &tab, TInstall &install)
{
    install.Name = tab.Name->text();
    install.Startup = tab.Startup->text().trimmed().toLocal8Bit();
    // A press that forms no job says why, or the user waits for a job that never comes.
    if (install.Name.trimmed().isEmpty()) {
        AskFor(tab.Name, "MISSINGNAME", QStringLiteral("Please enter the application name."));
        return false;
    }
    // Windows hands the tool 8-bit text: a letter its code page lacks would install the
    // image under another name.
    if (!ToolTakesText(install.Name.trimmed())) {
        AskFor(tab.Name, "NAMECHARACTERS",
               QStringLiteral("The name holds letters that cannot be handed to the console "
                              "tool on this system. Please use other letters."));
        return false;
    }
    if (install.Startup.isEmpty()) {
        AskFor(tab.Startup, "MISSINGSTARTUP",
               QStringLiteral("Please enter the startup ID (for example SLES_123.45)."));
        return false;
    }
    // A line break would end the command line there, and the saved queue with it.
    if (RefuseControlCharacters(tab.Name, tab.NameLabel, install.Name.trimmed())
        || RefuseControlCharacters(tab.Startup, tab.StartupLabel, tab.Startup->text().trimmed()))
        return false;
    install.Dvd = tab.Transfer->ItemIndex() == 0;
    install.Flags = FlagByte(*tab.Modes);
    install.PowerOffConsole = tab.Shutdown->isChecked();
    install.ShutdownPc = tab.ShutdownPc->isChecked();
    return true;
}

void TfPC2PS::pb_cdgoClick()
{
    TInstall install;
    if (!GetTarget(install.Target))
        return;
    if (!GetDrive(*cmd_opticaldevice, install.Source))
        return;
    if (!ReadChoices({df_appname_dvd, df_startup_dvd, rb_dvd_transfer, cb_modes_cd,
                      cb_shutdown_dvd, cb_shutdown_pc_dvd, l_appname, l_startup},
                     install))
        return;
    HandOver(install);
}

void TfPC2PS::pb_isogoClick()
{
    TInstall install;
    if (!GetTarget(install.Target))
        return;
    const QString path = df_isofile->Text().trimmed();
    if (path.isEmpty()) {
        AskFor(df_isofile, "MISSINGIMAGE", QStringLiteral("Please choose an image file."));
        return;
    }
    if (RefuseControlCharacters(df_isofile, l_sel_local_iso, path))
        return;
    // The tool would look for a file of other letters and not find it.
    if (!ToolTakesText(path)) {
        AskFor(df_isofile, "PATHCHARACTERS",
               QStringLiteral("The image file's path holds letters that cannot be handed to "
                              "the console tool on this system. Please rename the file or "
                              "its folder."));
        return;
    }
    if (!QFileInfo(path).isFile()) {
        AskFor(df_isofile, "NOIMAGEFILE",
               QStringLiteral("There is no image file of this name. Please choose an image file."));
        return;
    }
    if (!ReadChoices({df_appname_iso, df_startup_iso, rb_iso_transfer, cb_modes_iso,
                      cb_shutdown_iso, cb_shutdown_pc_iso, l_appname_a, l_startup_a},
                     install))
        return;
    // One argument for the tool whatever the path holds; a plain path is just "path".
    install.File = NativePath::Of(path).toLocal8Bit();
    install.Source = QuoteArgument(install.File);
    HandOver(install);
}

TJobEffect TfPC2PS::Effect(const TInstall &install) const
{
    TJobEffect effect;
    effect.kind = TJobEffect::Kind::Install;
    effect.Disk = install.Target;
    effect.Lan = lan_mode;
    effect.Name = install.Name.trimmed().toLocal8Bit();
    effect.Startup = install.Startup;
    effect.FromDrive = install.File.isEmpty();
    effect.Source = effect.FromDrive ? install.Source : install.File;
    return effect;
}

bool TfPC2PS::MayQueue(const TInstall &install)
{
    const TJobEffect effect = Effect(install);
    return QueueGuard::MayAddInstall(*Jobs(), effect)
        && QueueGuard::MayAdd(*Jobs(), {effect},
                              Text("QADDANYWAY", QStringLiteral("Add the job anyway?")));
}

void TfPC2PS::HandOver(const TInstall &install, bool ask)
{
    if (!Jobs())
        return;
    const bool queue = job_mode == AddingToQueue;
    // A full list refuses the job before anything is written (the user is told).
    if (queue && !CheckJobRoom(Jobs()))
        return;
    // The same game twice, or a queue that would stop at "not enough free space" hours in.
    if (queue && ask && !MayQueue(install))
        return;
    auto tool = TTesk::Create(install.Target, lan_mode, JobsWindow(), Msg::WM_TRANSFER,
                              ToolPath::Folder(), Jobs());
    const QString title = FillPlaceholders(Message(S_TRANSFERPS2), {install.Name});
    Jobs()->StatusText = title;
    if (queue)
        Jobs()->Jobs[size_t(Jobs()->JobCount + 1)].JobName = title;
    Jobs()->Lan = lan_mode;
    Jobs()->Target = install.Target;
    // The end-of-run choices belong to the run that starts now; a queued job leaves them
    // to the job queue window, which sets them when the queue starts.
    if (!queue) {
        Jobs()->PowerOffConsole = install.PowerOffConsole;
        Jobs()->ShutdownPc = install.ShutdownPc;
    }
    tool->InjectDisc(install.Dvd ? 1 : 0, install.Source,
                     install.Name.trimmed().toLocal8Bit(), StartupArgument(install.Startup),
                     install.Flags, queue);
    // The disc check compares the startup ID itself, not its quoted form.
    if (queue && Jobs()->Jobs[size_t(Jobs()->JobCount)].StartupId.size()) {
        Jobs()->Jobs[size_t(Jobs()->JobCount)].StartupId = install.Startup;
        Jobs()->JobsChanged();
    }
    tool.reset();
    if (!queue)
        close();
}

void TfPC2PS::AddToQueue(void (TfPC2PS::*startJob)())
{
    const int before = Jobs() ? Jobs()->JobCount : 0;
    job_mode = AddingToQueue;
    (this->*startJob)();
    EnableStartButtons();
    job_mode = 0;
    // Without a tray the "Job Status" notice may be seen nowhere: say it here.
    if (output && Jobs() && Jobs()->JobCount > before && !(tray_ && tray_->HasSystemTray()))
        l_status->setText(StatusLine(JobAddedText(*output, Jobs()->JobCount)));
}

void TfPC2PS::pb_cdaddjobClick()
{
    AddToQueue(&TfPC2PS::pb_cdgoClick);
}

void TfPC2PS::pb_isoaddjobClick()
{
    AddToQueue(&TfPC2PS::pb_isogoClick);
}
