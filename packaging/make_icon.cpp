// Writes the program's picture as a PNG of the size asked for, for the desktop's icon
// theme: the same drawing the tray and the about box show.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#include "platform/widgets/pictures.h"

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: make_icon SIZE OUT.png\n", stderr);
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size <= 0 || !Pictures::ProgramPicture(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
