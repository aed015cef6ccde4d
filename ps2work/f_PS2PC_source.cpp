// Where the PS2 window finds the console disk: over the LAN at an address, or as a local
// disk the tool lists.
#include "f_PS2PC.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "platform/dialogs.h"
#include "client/u_address.h"
#include "client/u_listings.h"
#include "client/u_visibleoutput.h"

void TfPS2PC::pb_switch_lanClick()
{
    if (!pb_switch_lan->isChecked())
        return;
    if (!lan_mode)
        ClearImageList();
    pb_shutdown->setEnabled(true);
    df_ps2ip->setEnabled(true);
    cmb_ps2device->setEnabled(false);
    lan_mode = true;
}

void TfPS2PC::ListLocalDisks(QComboBox *devices, bool consoleDisksOnly)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Notice(Text(READINGDEVICE));
    QStringList disks;
    ListDevices(&disks, nullptr, consoleDisksOnly, status_);
    devices->addItems(disks);
    // The source list starts on its first disk; the second disk is left for the user.
    devices->setCurrentIndex(devices == cmb_ps2device && devices->count() > 0 ? 0 : -1);
    ClearNotice();
    QApplication::restoreOverrideCursor();
}

void TfPS2PC::pb_switch_localClick()
{
    if (!pb_switch_local->isChecked())
        return;
    df_ps2ip->setEnabled(false);
    pb_shutdown->setEnabled(false);
    cmb_ps2device->setEnabled(true);
    lan_mode = false;
    ClearImageList();
    cmb_ps2device->clear();
    ListLocalDisks(cmb_ps2device, false);
    if (cmb_ps2device->count() == 0) {
        pb_switch_lan->setChecked(true);
        pb_switch_lanClick();
        Dialogs::Warning(Text(SWITCHTOLAN));
    }
}

void TfPS2PC::cmb_ps2deviceClick()
{
    if (cmb_ps2device->currentText().contains(QLatin1String("PS")))
        pb_readtocClick();
}

bool TfPS2PC::LocalTarget(const QComboBox *devices, QByteArray &target)
{
    const int missing =
        ChosenDevice(devices->count(), devices->currentIndex(), devices->currentText(), target);
    if (missing >= 0)
        Dialogs::Error(Text(missing));
    return missing < 0;
}

bool TfPS2PC::SourceTarget(QByteArray &target)
{
    // Blanks or quotes in the address would reach the tool as arguments of their own.
    if (lan_mode)
        return ConsoleAddress(df_ps2ip->text(), l_ps2ip->text(), target);
    return LocalTarget(cmb_ps2device, target);
}

