#pragma once
// Standard output for the options that print and end (--help, --version, --paths).
namespace Console {

// On Windows the program has no console of its own (it is a GUI program): where its
// standard output or error leads nowhere, they are joined to the console of the program
// that started it, when that has one (cmd.exe, PowerShell). A redirection to a pipe or a
// file is kept as it is. Elsewhere nothing needs doing.
void UseParentConsole();

} // namespace Console
