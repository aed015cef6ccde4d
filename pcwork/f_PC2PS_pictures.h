#pragma once
// The pictures of the PC window's mode buttons and switches, drawn in code.
#include <QIcon>
#include <QPixmap>

namespace PcPictures {

enum class Picture {
    DiscToConsole,   // a disc with an arrow towards the console
    ImageToConsole,  // an image file with an arrow towards the console
    DiscToImage,     // a disc with an arrow towards an image file
    LocalDisk,       // a hard disk
    Network,         // three linked stations
    AddToQueue,      // a list with a plus
    StartJob,        // a start triangle
};

QPixmap Draw(Picture picture, int size);
QIcon Icon(Picture picture);

} // namespace PcPictures
