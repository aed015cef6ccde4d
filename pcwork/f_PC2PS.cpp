#include "f_PC2PS.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "inifile.h"
#include "u_language.h"
#include "widgets/formfill.h"

namespace {

// The designed outer size is 540 by 370; less a standard single frame, that leaves
// this client area.
constexpr int ClientWidth = 532;
constexpr int ClientHeight = 343;

const QColor FillFrom(78, 134, 212);
constexpr int FillSteps = 72;

} // namespace

TfPC2PS::TfPC2PS(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      LMDFormFill1(new TFormFill(this)),
      l_purpose(new QLabel(this))
{
    setObjectName(QStringLiteral("fPC2PS"));
    setWindowTitle(QStringLiteral("Morvane's GUI [PC Mode]"));
    QFont font(QStringLiteral("Tahoma"), 8, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    resize(ClientWidth, ClientHeight);

    LMDFormFill1->setObjectName(QStringLiteral("LMDFormFill1"));
    LMDFormFill1->SetGradient(FillFrom, QApplication::palette().color(QPalette::ToolTipBase),
                              FillSteps);

    l_purpose->setObjectName(QStringLiteral("l_purpose"));
    l_purpose->setText(QStringLiteral(
        "Install games onto the PS2 disk from a disc or an image file, "
        "and copy discs into image files."));
    l_purpose->setWordWrap(true);
    l_purpose->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(l_purpose);

    FormCreate();
}

void TfPC2PS::FormCreate()
{
    ChangeLang();
}

void TfPC2PS::ChangeLang()
{
    const TIniFile language(CurrentLanguageFile());
    // In this order: a control named in two sections keeps the later value.
    for (const char *section : {"BUTTONS", "LABEL", "CHECKBOX", "CBGROUPS", "RBGROUPS"})
        ApplySection(this, language, QLatin1String(section));
}
