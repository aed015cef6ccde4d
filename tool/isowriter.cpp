/*
 * Builds an ISO 9660 image with a single root folder: every file's sectors are settled first, then
 * the structures and data are written from the front. The helpers patch numbers and text into
 * strings of fixed size, and the descriptor, path tables and root folder made with them refer to
 * each other by the same constant sector numbers. IsoBytes and WriteIso round files up to whole
 * sectors alike, so a caller can work out padding before anything is written.
 */
#include "isowriter.h"

#include <algorithm>
#include <fstream>

#include "iso9660.h"
#include "status.h"

namespace garvo {
namespace {

// Sectors 0-15 are the system area; then the primary descriptor, the terminator, the two
// path tables and the root folder, one sector each; file data follows.
constexpr uint32_t kPvd = 16, kTerminator = 17, kPathL = 18, kPathM = 19, kRoot = 20, kFirstData = 21;
// The root's entry alone: 8 fixed bytes, a name of one byte and one byte of padding to an even
// length.
constexpr uint32_t kPathTableBytes = 10;

// Stores the number twice, low byte first and then high byte first, as ISO 9660 wants: 2048
// becomes 00 08 08 00. The string must already reach that far.
void Put16Both(std::string &s, size_t at, uint32_t v)
{
    s[at] = char(v & 0xff);
    s[at + 1] = char(v >> 8 & 0xff);
    s[at + 2] = char(v >> 8 & 0xff);
    s[at + 3] = char(v & 0xff);
}

void Put32Le(std::string &s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = char(v >> (8 * i) & 0xff);
}

void Put32Be(std::string &s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = char(v >> (8 * (3 - i)) & 0xff);
}

void Put32Both(std::string &s, size_t at, uint32_t v)
{
    Put32Le(s, at, v);
    Put32Be(s, at + 4, v);
}

// Cuts or pads the text to exactly width bytes, so the string keeps its length and later offsets
// stay valid.
void PutText(std::string &s, size_t at, size_t width, const std::string &text)
{
    s.replace(at, width, text.substr(0, width) + std::string(width - std::min(width, text.size()), ' '));
}

// Rounds up: 2049 bytes take 2 sectors, 0 bytes take none.
uint32_t SectorsOf(uint64_t bytes) { return static_cast<uint32_t>((bytes + kSector - 1) / kSector); }

// A folder entry; id is "\0" for the folder itself, "\1" for its parent.
std::string Record(const std::string &id, uint32_t lsn, uint32_t bytes, bool folder)
{
    // A record's length must be even, so a name of even length gets a pad byte: "SYSTEM.CNF;1" has
    // 12 bytes and gives 33 + 12 + 1 = 46.
    const size_t len = 33 + id.size() + (id.size() % 2 == 0 ? 1 : 0);
    std::string r(len, '\0');
    r[0] = char(len);
    Put32Both(r, 2, lsn);
    Put32Both(r, 10, bytes);
    const char date[7] = {126, 1, 1, 0, 0, 0, 0}; // 2026-01-01 00:00 UTC
    r.replace(18, 7, date, 7);
    r[25] = folder ? 2 : 0;
    Put16Both(r, 28, 1);
    r[32] = char(id.size());
    r.replace(33, id.size(), id);
    return r;
}

std::string Descriptor(const IsoLayout &layout, uint32_t totalSectors)
{
    std::string d(kSector, '\0');
    d[0] = 1;
    d.replace(1, 5, "CD001");
    d[6] = 1;
    PutText(d, 8, 32, "PLAYSTATION");
    PutText(d, 40, 32, layout.volumeId);
    Put32Both(d, 80, totalSectors);
    Put16Both(d, 120, 1);
    Put16Both(d, 124, 1);
    Put16Both(d, 128, kSector);
    Put32Both(d, 132, kPathTableBytes);
    Put32Le(d, 140, kPathL);
    Put32Be(d, 148, kPathM);
    // With its name of one byte the root's record is 33 + 1 = 34 bytes, which fills this field
    // exactly.
    d.replace(156, 34, Record(std::string(1, '\0'), kRoot, kSector, true));
    PutText(d, 190, 128, layout.volumeSetId);
    for (size_t at : {318u, 446u, 574u})
        PutText(d, at, 128, "");
    for (size_t at : {702u, 739u, 776u})
        PutText(d, at, 37, "");
    // Each date is 16 digits and a zone byte that stays zero; the last two, expiration and
    // effective date, are all "0" digits, meaning not specified.
    for (size_t at : {813u, 830u, 847u, 864u})
        d.replace(at, 16, at == 847 || at == 864 ? "0000000000000000" : "2026010100000000");
    d[881] = 1;
    return d;
}

std::string PathTable(bool bigEndian)
{
    std::string t(kSector, '\0');
    t[0] = 1; // the root's name: one byte, zero
    if (bigEndian)
        Put32Be(t, 2, kRoot);
    else
        Put32Le(t, 2, kRoot);
    // The parent is a 16-bit number at offsets 6 and 7, so its low byte comes last in the
    // big-endian table.
    t[bigEndian ? 7 : 6] = 1; // parent: the root itself
    return t;
}

} // namespace

uint64_t IsoBytes(const IsoLayout &layout)
{
    uint64_t sectors = kFirstData;
    for (const IsoFile &file : layout.files)
        sectors += SectorsOf(file.data.size() + file.zeros);
    return sectors * kSector;
}

void WriteIso(const IsoLayout &layout, const std::filesystem::path &path)
{
    std::vector<IsoFile> files = layout.files;
    // ISO 9660 wants a folder's records sorted by name; the order of the data is chosen separately
    // below.
    std::sort(files.begin(), files.end(), [](const IsoFile &a, const IsoFile &b) { return a.name < b.name; });
    // Files that hold bytes get the first sectors, so that everything written is one
    // stretch and the zeros after it can all be a hole, on any system.
    std::vector<size_t> order(files.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_partition(order.begin(), order.end(), [&](size_t i) { return !files[i].data.empty(); });
    std::vector<uint32_t> starts(files.size());
    // After the loop this is the image's total sector count, which the descriptor states and the
    // final resize makes true.
    uint32_t next = kFirstData;
    for (size_t i : order) {
        starts[i] = next;
        next += SectorsOf(files[i].data.size() + files[i].zeros);
    }
    std::string root = Record(std::string(1, '\0'), kRoot, kSector, true) +
                       Record(std::string(1, '\1'), kRoot, kSector, true);
    for (size_t i = 0; i < files.size(); ++i) {
        const uint64_t bytes = files[i].data.size() + files[i].zeros;
        root += Record(files[i].name + ";1", starts[i], static_cast<uint32_t>(bytes), false);
    }
    // The root folder's own records claim one sector, and the resize below would cut off records
    // beyond it. Checking before the file is opened leaves an existing file untouched.
    if (root.size() > kSector)
        throw ToolError(kUnknown, "too many files for one image folder");
    root.resize(kSector, '\0');
    std::string terminator(kSector, '\0');
    terminator[0] = char(255);
    terminator.replace(1, 5, "CD001");
    terminator[6] = 1;

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << std::string(kPvd * kSector, '\0') << Descriptor(layout, next) << terminator << PathTable(false)
        << PathTable(true) << root;
    for (size_t i : order) {
        if (files[i].data.empty())
            break;
        out.seekp(static_cast<std::streamoff>(uint64_t(starts[i]) * kSector));
        out << files[i].data;
    }
    // Closing writes out what the stream still buffers, so the check below also sees an error that
    // only shows then, and the resize works on a complete file.
    out.close();
    std::error_code error;
    if (out.fail())
        throw ToolError(kUnknown, "cannot write " + path.string());
    // The zeros up to the last sector come from growing the file, not from writing them.
    std::filesystem::resize_file(path, uint64_t(next) * kSector, error);
    if (error)
        throw ToolError(kUnknown, "cannot write " + path.string() + ": " + error.message());
}

} // namespace garvo
