// Writes the program's picture, the same drawing the tray and the about box show: as a PNG
// of the size asked for, for the desktop's icon theme, or as a Windows icon file holding
// the sizes Windows asks for, for the program's resources and its installer.
//   make_icon SIZE OUT.png
//   make_icon --ico OUT.ico
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/widgets/pictures.h"

namespace {

void PutU16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void PutU32(QByteArray &out, qint64 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

// One icon image as Windows keeps it: a 32-bit bitmap, bottom row first, then the mask
// that older code draws with (a set bit where the picture is transparent).
QByteArray IconImage(int size)
{
    const QImage image = Pictures::ProgramPicture(size).toImage().convertToFormat(QImage::Format_ARGB32);
    const int maskRow = ((size + 31) / 32) * 4;
    QByteArray out;
    PutU32(out, 40);
    PutU32(out, size);
    PutU32(out, 2 * size);  // the colour bitmap and the mask, one above the other
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, 0);
    PutU32(out, qint64(size) * size * 4 + qint64(maskRow) * size);
    for (int i = 0; i < 4; ++i)
        PutU32(out, 0);
    QByteArray mask;
    for (int y = size - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray bits(maskRow, '\0');
        for (int x = 0; x < size; ++x) {
            out.append(char(qBlue(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qRed(row[x])));
            out.append(char(qAlpha(row[x])));
            if (qAlpha(row[x]) == 0)
                bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
        }
        mask += bits;
    }
    return out + mask;
}

bool WriteIcon(const QString &path)
{
    static const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
    const int count = int(std::size(sizes));
    QByteArray head;
    PutU16(head, 0);
    PutU16(head, 1);  // an icon, not a cursor
    PutU16(head, count);
    QByteArray images;
    qint64 offset = 6 + 16 * count;
    for (int size : sizes) {
        const QByteArray image = IconImage(size);
        head.append(char(size >= 256 ? 0 : size));  // 0 stands for 256
        head.append(char(size >= 256 ? 0 : size));
        head.append('\0');  // no palette
        head.append('\0');
        PutU16(head, 1);
        PutU16(head, 32);
        PutU32(head, image.size());
        PutU32(head, offset);
        offset += image.size();
        images += image;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(head + images) == offset
        && file.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: make_icon SIZE OUT.png | make_icon --ico OUT.ico\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    bool written = false;
    if (std::strcmp(argv[1], "--ico") == 0) {
        written = WriteIcon(out);
    } else {
        const int size = std::atoi(argv[1]);
        written = size > 0 && Pictures::ProgramPicture(size).save(out, "PNG");
    }
    if (!written) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
