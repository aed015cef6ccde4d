// What acts on the console disk at once: deleting images, formatting the disk, and
// powering the console off.
#include "f_PS2PC.h"

#include <QLineEdit>
#include <QTreeWidget>

#include "dialogs.h"
#include "messages.h"
#include "paths.h"
#include "u_functions.h"
#include "u_toolpath.h"

void TfPS2PC::pb_deleteClick()
{
    QByteArray target;
    if (!SourceTarget(target))
        return;
    auto tool = TTesk::Create(target, lan_mode, this, Msg::WM_TRANSFER, ToolPath::Folder());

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
    auto tool = TTesk::Create(target, lan_mode, this, Msg::WM_TRANSFER, ToolPath::Folder());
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
    auto tool = TTesk::Create(df_ps2ip->text().toLocal8Bit(), lan_mode, nullptr, 0,
                              ToolPath::Folder());
    tool->PowerOff();
    tool.reset();
    close();
}
