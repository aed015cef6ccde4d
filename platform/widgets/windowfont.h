#pragma once
// The font the PC and PS2 windows are laid out in.
#include <QFont>
#include <QWidget>

// Sets the font on a window before its controls are made, so that each control lays out
// its text once in that font instead of once in the default font and again when the
// window's font reaches it. Returns the window, to be used in a member initialiser.
inline QWidget *WithWindowFont(QWidget *window)
{
    QFont font(QStringLiteral("Tahoma"), 8, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);  // where Tahoma is missing
    window->setFont(font);
    return window;
}
