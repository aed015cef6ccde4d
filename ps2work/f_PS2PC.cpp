#include "f_PS2PC.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include "inifile.h"
#include "u_language.h"

namespace {

// The designed outer size is 668 by 430; less a standard single frame, that leaves
// this client area.
constexpr int ClientWidth = 660;
constexpr int ClientHeight = 403;

} // namespace

TfPS2PC::TfPS2PC(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      l_purpose(new QLabel(this))
{
    setObjectName(QStringLiteral("fPS2PC"));
    setWindowTitle(QStringLiteral("Morvane's GUI [PS2 Mode]"));
    QFont font(QStringLiteral("Tahoma"), 8, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    resize(ClientWidth, ClientHeight);

    l_purpose->setObjectName(QStringLiteral("l_purpose"));
    l_purpose->setText(QStringLiteral(
        "List, copy and delete the images on the PS2 disk, format it, and print the list."));
    l_purpose->setWordWrap(true);
    l_purpose->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(l_purpose);

    FormCreate();
}

void TfPS2PC::FormCreate()
{
    ChangeLang();
}

void TfPS2PC::ChangeLang()
{
    const TIniFile language(CurrentLanguageFile());
    for (const char *section : {"BUTTONS", "LABEL", "CHECKBOX"})
        ApplySection(this, language, QLatin1String(section));
}
