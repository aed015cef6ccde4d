#pragma once
// The names a screen reader tells for the controls of a window: a field is named by the
// label beside or above it, a button without a caption by its hint.
class QWidget;

namespace AccessNames {

// Names every control of each top-level window as it is shown, from then on.
void NameWindowsWhenShown();
// Names the controls of the window as it stands now.
void NameControls(QWidget *window);

} // namespace AccessNames
