#pragma once
// The console address the user types: checked before any command is formed.
#include <QByteArray>
#include <QString>

// Whether a console address, already trimmed, is four decimal numbers from 0 to 255
// joined by dots, or a host name of letters, digits, '-' and '.'.
bool IsConsoleAddress(const QString &address);
// The console address typed into a field, trimmed, when it is one; otherwise one error
// box naming the field (by its label's text) and false. Nothing else happens then.
bool ConsoleAddress(const QString &typed, const QString &fieldLabel, QByteArray &address);
