// The optical drives: reading a disc's or an image's startup ID and title, and keeping the
// drive lists current when a disc arrives or leaves.
#include "f_PC2PS.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

#include "platform/dialogs.h"
#include "jobs/u_jobs.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "client/u_commands.h"
#include "client/u_listings.h"
#include "client/u_tesk.h"
#include "client/u_toolpath.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/fileedit.h"

namespace {

// The tool names a drive in four characters: "cd0:".
constexpr int DriveNameLength = 4;
// Time for a drive to settle after a disc event before the tool asks it.
constexpr int SettleMilliseconds = 1000;

} // namespace

void TfPC2PS::ReadDiscInfo(const QByteArray &source, QLineEdit &startup, QLineEdit &name)
{
    auto tool = TTesk::Create(QByteArray(), false, nullptr, 0, ToolPath::Folder(), Jobs());
    // One box says it all: this window's sentence, then the tool's word on the image.
    tool->Sentence = Message(NOVALIDPS2);
    tool->Subject = source;
    Notify(3, READINFO);
    QByteArray startupId;
    QByteArray title;
    if (tool->DiscInfo(source, startupId, title)) {
        startup.setText(QString::fromLocal8Bit(startupId));
        // The name field keeps its 32 characters; a longer title is cut.
        name.setText(QString::fromLocal8Bit(title));
        RemoveNotice();
    } else {
        RemoveNotice();
        startup.clear();
        name.clear();
        if (!tool->Reported())
            tool->ReportError(Message(NOVALIDPS2));
    }
}

void TfPC2PS::cmd_opticaldeviceClick()
{
    if (cmd_opticaldevice->currentIndex() < 0)
        return;
    const QString entry = cmd_opticaldevice->currentText();
    const QByteArray drive = entry.left(DriveNameLength).toLocal8Bit();
    // The list already knows the drive is empty: no reading that would call it a wrong disc.
    if (entry.mid(DriveNameLength).trimmed() == QLatin1String("no disc")) {
        df_startup_dvd->clear();
        df_appname_dvd->clear();
        Dialogs::Warning(FillPlaceholders(CommonMessage(QStringLiteral("NODISC"),
                                                        QStringLiteral("There is no disc in %s")),
                                          {QString::fromLocal8Bit(drive)}));
        return;
    }
    ReadDiscInfo(drive, *df_startup_dvd, *df_appname_dvd);
}

void TfPC2PS::df_isofileChange()
{
    const QString path = df_isofile->Text();
    if (!QFileInfo(path).isFile())
        return;
    ReadDiscInfo(path.toLocal8Bit(), *df_startup_iso, *df_appname_iso);
}

void TfPC2PS::CDEvents1AfterArrival(const QString &FirstDriveLetter)
{
    (void)FirstDriveLetter;
    if (!isVisible()) {
        // Hidden, the window only passes the arrival on to a waiting status window.
        emit DiscArrivedWhileHidden();
        return;
    }
    RefreshDrives();
}

void TfPC2PS::CDEvents1AfterRemove(const QString &FirstDriveLetter)
{
    (void)FirstDriveLetter;
    if (isVisible())
        RefreshDrives();
}

void TfPC2PS::RefreshDrives()
{
    df_startup_dvd->clear();
    df_appname_dvd->clear();
    cmd_opticaldevice->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Notify(2, READINGDEVICE);
    Msg::Sleep(SettleMilliseconds);
    QStringList opticals;
    ListDevices(nullptr, &opticals, true, Jobs());
    cmd_opticaldevice->addItems(opticals);
    cmd_opticaldevice->setCurrentIndex(-1);
    ReplaceDriveCopies(opticals);
    RemoveNotice();
    QApplication::restoreOverrideCursor();
}

void TfPC2PS::ReplaceDriveCopies(const QStringList &opticals)
{
    cmb_local_device_iso->clear();
    cmb_local_device_iso->addItems(opticals);
    // The user picks the drive again after every rebuild.
    cmb_local_device_iso->setCurrentIndex(-1);
}
