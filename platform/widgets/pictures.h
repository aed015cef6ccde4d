#pragma once
// The program's pictures, drawn in code: the six main-window buttons, the tray icon and
// the about box's picture.
#include <QIcon>
#include <QPixmap>

namespace Pictures {

enum class Glyph {
    PcToPs2,    // a disc with an arrow towards the console
    Ps2ToPc,    // the console with an arrow towards the PC
    JobQueue,   // a numbered list
    Config,     // a gear wheel
    About,      // an "i" in a circle
    Close,      // an open door
};

// One glyph drawn into a square of that many pixels, on a transparent ground.
QPixmap Draw(Glyph glyph, int size);
// The glyph as an icon, drawn at the sizes a button or menu asks for.
QIcon Icon(Glyph glyph);

// The program's own picture: a disc over a console, used by the tray and the about box.
QPixmap ProgramPicture(int size);
QIcon TrayIcon();

} // namespace Pictures
