// What acts on the console disk at once: deleting images, formatting the disk, and
// powering the console off.
#include "f_PS2PC.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "dialogs.h"
#include "messages.h"
#include "paths.h"
#include "u_functions.h"

void TfPS2PC::pb_deleteClick()
{
    QByteArray target;
    if (!SourceTarget(target))
        return;
    auto tool = TTesk::Create(target, lan_mode, this, Msg::WM_TRANSFER, Paths::ProgramFolder());

    // Shown names for the notices, the names as the tool sent them for the commands.
    QList<QPair<QString, QByteArray>> images;
    for (int i = 0; i < lv_toc->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lv_toc->topLevelItem(i);
        if (item->isSelected())
            images.append({item->text(0), item->data(0, RawNameRole).toByteArray()});
    }
    for (const auto &[name, raw] : images) {
        Notice(Text(DELETEIMAGE) + QLatin1Char('\r') + name);
        bool deleted = false;
        {
            const RunningTool running(*this);
            deleted = tool->DeleteImage(raw);
        }
        if (!deleted) {
            ClearNotice();
            Dialogs::Error(Text(ERRORDELETE) + QLatin1Char('\r') + name);
            break;
        }
    }
    ClearNotice();
    pb_readtocClick();
}

void TfPS2PC::pb_formatClick()
{
    QByteArray target;
    if (!SourceTarget(target))
        return;
    const QString question =
        Text(QFORMATDEVICE) + QLatin1Char(' ') + QString::fromLocal8Bit(target);
    if (Dialogs::Show(Dialogs::Kind::Warning, question, Dialogs::Buttons::YesNo)
        == Dialogs::Answer::No)
        return;
    auto tool = TTesk::Create(target, lan_mode, this, Msg::WM_TRANSFER, Paths::ProgramFolder());
    Notice(Text(FORMATING));
    {
        const RunningTool running(*this);
        tool->InitializeDisk(target);
    }
    ClearNotice();
    pb_readtocClick();
}

void TfPS2PC::pb_shutdownClick()
{
    QByteArray address;
    // A local disk has no console to switch off, so only a LAN address is checked.
    if (lan_mode && !ConsoleAddress(df_ps2ip->text(), l_ps2ip->text(), address))
        return;
    auto tool = TTesk::Create(address, lan_mode, nullptr, 0, Paths::ProgramFolder());
    tool->PowerOff();
    tool.reset();
    close();
}
