// What acts on the console disk at once: deleting images, formatting the disk, and
// powering the console off.
#include "f_PS2PC.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "client/u_address.h"
#include "client/u_commands.h"
#include "client/u_tesk.h"
#include "client/u_toolpath.h"
#include "client/u_visibleoutput.h"

namespace {

// The question names this many images; the rest are counted.
constexpr int NamesAsked = 10;

} // namespace

bool TfPS2PC::ConfirmDelete(const QStringList &names)
{
    if (names.isEmpty())
        return true;  // nothing goes; the list is only read again
    QString question = FillPlaceholders(
        TextOr("QDELETEIMAGES",
               QStringLiteral("Delete %s image(s) from the PS2 hard disk? This cannot be undone.")),
        {QString::number(names.size())});
    for (int i = 0; i < names.size() && i < NamesAsked; ++i)
        question += QLatin1Char('\r') + names[i];
    if (names.size() > NamesAsked) {
        question += QLatin1Char('\r')
            + FillPlaceholders(TextOr("DELETEMORE", QStringLiteral("and %s more")),
                               {QString::number(names.size() - NamesAsked)});
    }
    return Dialogs::Show(Dialogs::Kind::Question, question, Dialogs::Buttons::YesNo,
                         Dialogs::Answer::No)
        == Dialogs::Answer::Yes;
}

void TfPS2PC::pb_deleteClick()
{
    QByteArray target;
    if (!SourceTarget(target))
        return;

    // Shown names for the notices, the names as the tool sent them for the commands.
    QList<QPair<QString, QByteArray>> images;
    QStringList names;
    for (const int image : SelectedImages()) {
        images.append({ImageName(image), RawImageName(image)});
        names << ImageName(image);
    }
    // Deleting cannot be undone: one click must not cost the user a game.
    if (!ConfirmDelete(names))
        return;
    auto tool = TTesk::Create(target, lan_mode, this, Msg::WM_TRANSFER, ToolPath::Folder(),
                              status_);
    for (const auto &[name, raw] : images) {
        Notice(Text(DELETEIMAGE) + QLatin1Char('\r') + name);
        const QString failed = Text(ERRORDELETE) + QLatin1Char('\r') + name;
        tool->Sentence = failed;
        bool deleted = false;
        {
            const RunningTool running(*this);
            deleted = tool->DeleteImage(raw);
        }
        if (!deleted) {
            ClearNotice();
            if (!tool->Reported())
                tool->ReportError(failed);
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
    // No is the default: Enter alone must not erase the disk.
    if (Dialogs::Show(Dialogs::Kind::Warning, question, Dialogs::Buttons::YesNo,
                      Dialogs::Answer::No)
        == Dialogs::Answer::No)
        return;
    auto tool = TTesk::Create(target, lan_mode, this, Msg::WM_TRANSFER, ToolPath::Folder(),
                              status_);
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
    auto tool = TTesk::Create(address, lan_mode, nullptr, 0, ToolPath::Folder(), status_);
    tool->PowerOff();
    tool.reset();
    close();
}
