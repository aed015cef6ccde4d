#include "f_config.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "inifile.h"
#include "u_language.h"
#include "widgets/formfill.h"

namespace {

constexpr int ClientWidth = 318;
constexpr int ClientHeight = 335;

const QColor FillFrom(78, 134, 212);
constexpr int FillSteps = 72;

QString DefaultCompressWarning()
{
    return QStringLiteral("Do not use compression Option with Alternative Garvo Server!");
}

} // namespace

TfConfig::TfConfig(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      LMDFormFill1(new TFormFill(this)),
      l_purpose(new QLabel(this)),
      CompressWarning(DefaultCompressWarning())
{
    setObjectName(QStringLiteral("fConfig"));
    setWindowTitle(QStringLiteral("Morvane's GUI [Preferences]"));
    QFont font(QStringLiteral("Tahoma"), 8, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setFixedSize(ClientWidth, ClientHeight);

    LMDFormFill1->setObjectName(QStringLiteral("LMDFormFill1"));
    LMDFormFill1->SetGradient(FillFrom, QApplication::palette().color(QPalette::ToolTipBase),
                              FillSteps);

    l_purpose->setObjectName(QStringLiteral("l_purpose"));
    l_purpose->setText(QStringLiteral(
        "The PS2 address, the image folder, the language and the options of the garvo tool."));
    l_purpose->setWordWrap(true);
    l_purpose->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(l_purpose);

    // Centred on the screen, not over the main window.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfConfig::FormShow()
{
    ChangeLang();
}

void TfConfig::ChangeLang()
{
    const TIniFile language(CurrentLanguageFile());
    for (const char *section : {"BUTTONS", "LABEL", "CHECKBOX", "RBGROUPS"})
        ApplySection(this, language, QLatin1String(section));
    CompressWarning = LanguageText(
        language, QStringLiteral("COMMON"), QStringLiteral("MSG_COMPRESSWARNING"),
        DefaultCompressWarning());
}

void TfConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}
