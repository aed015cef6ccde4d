#include "look.h"

#include "formfill.h"

#include <QApplication>
#include <QFontDatabase>
#include <QOperatingSystemVersion>
#include <QPalette>
#include <QWidget>

namespace Look {

namespace {

bool OnWindows()
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

// Windows' font database takes its first family, whatever it looks like, when none of a
// font's families is there: a serif under a Wine without Tahoma. So the font names its
// own fallbacks there: Tahoma, the system's dialog fonts, then the sans-serif fonts Wine
// finds on a Linux host. Elsewhere fontconfig finds a sans-serif for any name.
QStringList SansSerifFallbacks()
{
    if (!OnWindows())
        return {};
    return {QStringLiteral("Tahoma"),          QStringLiteral("MS Shell Dlg 2"),
            QStringLiteral("Segoe UI"),        QStringLiteral("Arial"),
            QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
            QStringLiteral("Noto Sans")};
}

QStringList FixedPitchFallbacks()
{
    if (!OnWindows())
        return {};
    return {QStringLiteral("Consolas"), QStringLiteral("Liberation Mono"),
            QStringLiteral("DejaVu Sans Mono")};
}

QString FamilyOf(Face face)
{
    switch (face) {
    case Face::MsSansSerif: return QStringLiteral("MS Sans Serif");
    case Face::Tahoma: break;
    }
    return QStringLiteral("Tahoma");
}

} // namespace

QColor FillFrom()
{
    return QColor(78, 134, 212);
}

void SetGradient(TFormFill *fill)
{
    fill->SetGradient(FillFrom(), QApplication::palette().color(QPalette::ToolTipBase), FillSteps);
}

QColor Navy()
{
    return QColor(0x00, 0x00, 0x80);
}

QColor SkyBlue()
{
    return QColor(0x87, 0xCE, 0xEB);
}

QColor Green()
{
    return QColor(0x00, 0x80, 0x00);
}

QFont Font(Face face, int points, bool bold)
{
    QFont font(FamilyOf(face), points, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    if (QStringList families = SansSerifFallbacks(); !families.isEmpty()) {
        families.removeAll(FamilyOf(face));
        font.setFamilies(QStringList{FamilyOf(face)} + families);
    }
    return font;
}

QFont WindowFont()
{
    return Font(Face::Tahoma, 8, true);
}

QFont PlainWindowFont()
{
    return Font(Face::Tahoma, 8, false);
}

QFont FixedFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (const QStringList fallbacks = FixedPitchFallbacks(); !fallbacks.isEmpty())
        font.setFamilies(QStringList{font.family()} + fallbacks);
    return font;
}

QWidget *WithWindowFont(QWidget *window)
{
    window->setFont(WindowFont());
    return window;
}

} // namespace Look
