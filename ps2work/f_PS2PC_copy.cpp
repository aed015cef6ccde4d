// Copies off the console disk: into an image file on the PC, or onto a second console
// disk, started at once in the status window or added to the pending list.
#include "f_PS2PC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/nativepath.h"
#include "platform/plainfile.h"
#include "client/u_address.h"
#include "client/u_commands.h"
#include "jobs/u_jobs.h"
#include "client/u_tesk.h"
#include "client/u_toolpath.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"

namespace {

// Windows gives these names to devices, also with an extension and in any case.
bool IsDeviceName(QByteArrayView stem)
{
    static const QList<QByteArrayView> devices = {"CON", "PRN", "AUX", "NUL"};
    static const QList<QByteArrayView> numbered = {"COM", "LPT"};
    const QByteArray upper = stem.toByteArray().toUpper();
    if (devices.contains(upper))
        return true;
    return upper.size() == 4 && numbered.contains(QByteArrayView(upper).first(3))
        && upper[3] >= '1' && upper[3] <= '9';
}

// The image's name as a file name, the same one on every system: what Windows forbids in
// a name (a separator would also lead into another folder, a colon to a data stream) and
// control characters become "_", and so does each trailing dot or blank, which Windows
// drops; that also turns "." and ".." into names of their own. A device name before the
// first dot (blanks after it do not count) gets a "_" after it: "CON" is "CON_", "nul.x"
// is "nul_.x".
QByteArray FileName(QByteArray name)
{
    static constexpr QByteArrayView forbidden(":*?\"<>|\\/");
    for (char &c : name) {
        if (uchar(c) < 0x20 || uchar(c) == 0x7f || forbidden.contains(c))
            c = '_';
    }
    for (qsizetype i = name.size() - 1; i >= 0 && (name[i] == '.' || name[i] == ' '); --i)
        name[i] = '_';
    const qsizetype dot = name.indexOf('.');
    qsizetype stem = dot < 0 ? name.size() : dot;
    while (stem > 0 && name[stem - 1] == ' ')
        --stem;
    if (IsDeviceName(QByteArrayView(name).first(stem)))
        name.insert(stem, '_');
    return name;
}

// The tool would only say "Unknown Error" about a folder that takes no file; the user is
// told which folder and why before anything is formed.
bool FolderTakesTheCopy(const QByteArray &file)
{
    const QString folder = QFileInfo(QString::fromLocal8Bit(file)).path();
    QString why;
    if (PlainFile::FolderTakesFiles(folder, &why))
        return true;
    Dialogs::Error(FillPlaceholders(
        CommonMessage(QStringLiteral("COPYFOLDER"),
                      QStringLiteral("The image cannot be copied into this folder:#LF#%s#LF#%s")),
        {QDir::toNativeSeparators(folder), why}));
    return false;
}

// As a file dialog would: an existing file is replaced only when the user says so.
bool MayReplace(const QByteArray &file)
{
    const QFileInfo info(QString::fromLocal8Bit(file));
    if (!info.exists() && !info.isSymLink())
        return true;
    const QString question = FillPlaceholders(
        CommonMessage(QStringLiteral("QREPLACEFILE"),
                      QStringLiteral("%s already exists.\rDo you want to replace it?")),
        {QDir::toNativeSeparators(info.filePath())});
    return Dialogs::Show(Dialogs::Kind::Warning, question, Dialogs::Buttons::YesNo,
                         Dialogs::Answer::No)
        == Dialogs::Answer::Yes;
}

} // namespace

void TfPS2PC::pb_switch_tlanClick()
{
    if (!pb_switch_tlan->isChecked())
        return;
    df_ps2tip->setEnabled(true);
    cmb_ps2target->setEnabled(false);
}

void TfPS2PC::pb_switch_tlocalClick()
{
    if (!pb_switch_tlocal->isChecked())
        return;
    df_ps2tip->setEnabled(false);
    cmb_ps2target->setEnabled(true);
    cmb_ps2target->clear();
    ListLocalDisks(cmb_ps2target, true);
}

bool TfPS2PC::SecondTarget(QByteArray &target)
{
    // Checked and trimmed like the first address, so the same-device check compares the
    // addresses the tool would get, and the destination never starts with a blank.
    if (pb_switch_tlan->isChecked())
        return ConsoleAddress(df_ps2tip->text(),
                              pb_switch_ps2->text() + QStringLiteral(", ") + l_tps2ip->text(),
                              target);
    return LocalTarget(cmb_ps2target, target);
}

bool TfPS2PC::RefuseFullQueue()
{
    // Slot JobCount + 1 is written before the job is formed, so a full list must stop
    // the add here; the user is told why.
    return job_mode == 99 && status_ && !CheckJobRoom(status_);
}

void TfPS2PC::pb_isogoClick()
{
    if (RefuseFullQueue())
        return;
    QByteArray target;
    if (!SourceTarget(target))
        return;
    // The Start button may be enabled while nothing is selected (after the list was read
    // again); there is no image to copy then.
    const int image = FirstSelected();
    if (image < 0 || !status_)
        return;
    // A line break in the folder would end the command line there, and the saved queue.
    if (HoldsControlCharacter(df_iso->Text())) {
        Dialogs::Warning(ControlCharacterText(l_sel_folder->text()));
        df_iso->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QByteArray file = NativePath::FolderPrefix(df_iso->Text()).toLocal8Bit()
        + FileName(RawImageName(image)) + ".iso";
    if (!FolderTakesTheCopy(file) || !MayReplace(file))
        return;
    HandCopy(target, image, S_EXCTRACTPC, cb_shutdown_iso->isChecked(),
             cb_shutdown_pc_iso->isChecked(), file);
}

void TfPS2PC::pb_ps2ps2goClick()
{
    if (RefuseFullQueue())
        return;
    QByteArray target;
    if (!SourceTarget(target))
        return;
    QByteArray second;
    if (!SecondTarget(second))
        return;
    if (second == target) {
        Dialogs::Error(Text(SAMEDEVICE));
        return;
    }
    const int image = FirstSelected();
    if (image < 0 || !status_)
        return;
    HandCopy(target, image, S_TRANSFERPS2, cb_shutdown_ps2->isChecked(),
             cb_shutdown_pc_ps2->isChecked(), second + ':' + RawImageName(image) + ".iso");
}

// Hands the copy of one image to the status window, to run at once or to queue.
void TfPS2PC::HandCopy(const QByteArray &target, int image, int textNumber,
                       bool powerOffConsole, bool shutdownPc, const QByteArray &destination)
{
    auto tool = TTesk::Create(target, lan_mode, status_->HostWindow(), Msg::WM_TRANSFER,
                              ToolPath::Folder(), status_);
    const QString statusText = FillPlaceholders(Text(textNumber), {ImageName(image)});
    status_->StatusText = statusText;
    if (job_mode == 99)
        status_->Jobs[size_t(status_->JobCount + 1)].JobName = statusText;
    // A queued copy leaves the end-of-run choices to the job queue window.
    if (job_mode != 99) {
        status_->PowerOffConsole = powerOffConsole;
        status_->ShutdownPc = shutdownPc;
    }
    status_->Lan = lan_mode;
    status_->Target = target;

    tool->Extract(RawImageName(image), destination, job_mode == 99);
    tool.reset();
    if (job_mode != 99)
        close();
}

void TfPS2PC::pb_isoaddjobClick()
{
    AddThrough(&TfPS2PC::pb_isogoClick);
}

void TfPS2PC::pb_ps2ps2jobClick()
{
    AddThrough(&TfPS2PC::pb_ps2ps2goClick);
}

// "Add to Job Queue" runs the page's "Start Job" with job_mode 99.
void TfPS2PC::AddThrough(void (TfPS2PC::*start)())
{
    const int before = PendingJobs();
    job_mode = 99;
    (this->*start)();
    UpdateStartButtons();
    job_mode = 0;
    ConfirmAdd(before);
}
