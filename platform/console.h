#pragma once
// Standard output for the options that print and end (--help, --version, --paths).
#include <QString>

namespace Console {

// Prints the text on the program's standard output. On Windows the program has no console
// of its own (it is a GUI program): where its standard output leads nowhere, the text goes
// to the console of the program that started it, when that has one (cmd.exe, PowerShell).
// A redirection to a pipe or a file is kept, and gets the text in the local 8-bit code.
void Print(const QString &text);

} // namespace Console
