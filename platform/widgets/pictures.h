#pragma once
// The program's pictures, drawn in code: the six main-window buttons, the tray icon, the
// about box's picture and the message boxes' signs.
#include <QIcon>
#include <QPixmap>

#include <functional>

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

// An icon drawn at the size it is asked for, when it is first asked for: start-up does not
// paint every size of every button's picture in advance.
QIcon DrawnIcon(std::function<QPixmap(int size)> draw);

// The program's own picture: a disc over a console, used by the tray and the about box.
QPixmap ProgramPicture(int size);
QIcon TrayIcon();

// The signs of the message boxes, for styles that have no picture of the size a screen
// of high density needs.
enum class Sign { Error, Warning, Information, Question };
QPixmap DrawSign(Sign sign, int size);
QIcon SignIcon(Sign sign);

} // namespace Pictures
