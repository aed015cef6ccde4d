// The disc-to-image tab (TAB_CDISO): a disc in a drive copied into an image file.
#include "f_PC2PS.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "f_PC2PS_pictures.h"
#include "jobs/u_jobs.h"
#include "platform/messages.h"
#include "platform/nativepath.h"
#include "platform/paths.h"
#include "client/u_commands.h"
#include "client/u_tesk.h"
#include "client/u_toolpath.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"

namespace {

// What follows the last separator of a path (on Windows also "/" and a drive's colon).
QString FileNamePart(const QString &path)
{
    const QString separator = Paths::Separator();
    // lastIndexOf gives -1 when the path holds no separator, so cut + 1 becomes 0 and the whole
    // text is returned as the name.
    qsizetype cut = path.lastIndexOf(separator);
    // The rightmost of the three marks wins: "C:\iso/game.iso" is cut at the slash, and
    // "D:game.iso" at the colon, index 1, which leaves "game.iso".
    if (separator == QLatin1String("\\"))
        cut = std::max({cut, path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char(':'))});
    return path.mid(cut + 1);
}

} // namespace

void TfPC2PS::BuildCdIsoTab()
{
    l_select_local_cd->setObjectName(QStringLiteral("l_select_local_cd"));
    l_select_local_cd->setText(QStringLiteral("Select local CD-Device"));
    cmb_local_device_iso->setObjectName(QStringLiteral("cmb_local_device_iso"));
    l_set_local_iso->setObjectName(QStringLiteral("l_set_local_iso"));
    l_set_local_iso->setText(QStringLiteral("Set local Image File:"));
    df_savetoiso->setObjectName(QStringLiteral("df_savetoiso"));
    df_savetoiso->SetSaveDialog(true);
    df_savetoiso->SetFilter(QStringLiteral("ISO Image|*.ISO"));
    df_savetoiso->SetDefaultExt(QStringLiteral(".iso"));
    pb_start_cdiso->setObjectName(QStringLiteral("pb_start_cdiso"));
    pb_start_cdiso->setToolTip(QStringLiteral("Start Job"));
    JobButton(pb_start_cdiso, QStringLiteral("Start Job"), PcPictures::Picture::StartJob);

    auto *grid = new QGridLayout(TAB_CDISO);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setVerticalSpacing(4);
    grid->addWidget(l_select_local_cd, 0, 0);
    grid->addWidget(cmb_local_device_iso, 1, 0);
    grid->addWidget(l_set_local_iso, 2, 0);
    grid->addWidget(df_savetoiso, 3, 0);
    // Row 4 stays empty and takes all spare height, which keeps the fields at the top and the
    // button row at the bottom.
    grid->setRowStretch(4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pb_start_cdiso);
    grid->addLayout(buttons, 5, 0);

    connect(pb_start_cdiso, &QAbstractButton::clicked, this, &TfPC2PS::pb_start_cdisoClick);
}

// Checks drive, file and job host in that order; the first one that fails ends the press with the
// window still open and the job host unchanged.
void TfPC2PS::pb_start_cdisoClick()
{
    QByteArray source;
    if (!GetDrive(*cmb_local_device_iso, source))
        return;
    const QString path = df_savetoiso->Text();
    // Only this test trims: a path of blanks counts as empty, but any other path goes on exactly
    // as typed.
    if (path.trimmed().isEmpty()) {
        AskFor(df_savetoiso, "MISSINGSAVEFILE",
               QStringLiteral("Please choose the image file to write the disc into."));
        return;
    }
    if (RefuseControlCharacters(df_savetoiso, l_set_local_iso, path))
        return;
    // Jobs() turns null once the window it belongs to is destroyed, and everything below
    // dereferences it.
    if (!Jobs())
        return;
    // The target is empty because the copy runs from a local drive to a local file and names no
    // console disk.
    auto tool = TTesk::Create(QByteArray(), lan_mode, JobsWindow(), Msg::WM_TRANSFER,
                              ToolPath::Folder(), Jobs());
    Jobs()->StatusText = FillPlaceholders(Message(S_EXCTRACTPC), {FileNamePart(path)});
    // This tab has no end-of-run choices: whatever an earlier window left must not power
    // anything off after the copy.
    Jobs()->PowerOffConsole = false;
    Jobs()->ShutdownPc = false;
    tool->DumpDisc(source, NativePath::Of(path).toLocal8Bit());
    tool.reset();
    // There is no queued variant here, so the window closes after every start, whereas HandOver
    // keeps it open when it queues.
    close();
}
