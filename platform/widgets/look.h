#pragma once
// The designed look of the program's windows, in one place: the gradient behind the
// main, PC and preferences windows, the colours of the progress bars, and the fonts.
#include <QColor>
#include <QFont>

class QWidget;
class TFormFill;

namespace Look {

// The gradient runs from this blue to the tooltip colour, in this many steps.
QColor FillFrom();
constexpr int FillSteps = 72;
// Gives the fill the designed gradient.
void SetGradient(TFormFill *fill);

// The progress bars: the job's line from navy to sky blue, its progress from sky blue to
// green.
QColor Navy();
QColor SkyBlue();
QColor Green();

// The faces the windows are designed in.
enum class Face {
    Tahoma,      // the windows and their controls
    MsSansSerif, // the lists of images and jobs
};

// The face at that size where the system has it, else a sans-serif font of the system's.
QFont Font(Face face, int points, bool bold);
// Tahoma 8 bold, the font of the main, PC, PS2, preferences and job queue windows.
QFont WindowFont();
// Tahoma 8, the font of the status and wait windows.
QFont PlainWindowFont();
// The system's fixed-pitch font, for the tool's own words in the log.
QFont FixedFont();

// Sets the window font on a window before its controls are made, so that each control
// lays out its text once in that font instead of once in the default font and again when
// the window's font reaches it. Returns the window, to be used in a member initialiser.
QWidget *WithWindowFont(QWidget *window);

} // namespace Look
