/*
 * Finds the labels and the root folder of an ISO 9660 disc and pulls small files out of that
 * folder. ReadVolume walks the volume descriptors and fills a Volume; ReadRootFile needs that
 * Volume, because FindInRoot takes the folder's place and size from it. FindInRoot loads the
 * folder into memory, matches the name and hands back where the file lies. ReadRootFile then reads
 * whole sectors and cuts them to the file's length. Nothing is kept between calls.
 */
#include "iso9660.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "status.h"

namespace garvo {
namespace {

constexpr uint64_t kFirstDescriptor = 16;
// Discs carry a handful of descriptors before the terminator.
constexpr uint64_t kMostDescriptors = 32;
// A root folder of more sectors than this is no PS2 disc's.
constexpr uint32_t kLargestRootBytes = 4 * 1024 * 1024;

// The format stores its 32-bit numbers twice, little-endian first, so callers pass the start of
// such a field and read only its first half.
uint32_t LittleEndian32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A fixed-width text field: up to a NUL, trailing blanks removed.
std::string Field(const unsigned char *p, size_t width)
{
    const auto *text = reinterpret_cast<const char *>(p);
    // strnlen stops at width, because a field filled to its last byte has no NUL.
    std::string value(text, strnlen(text, width));
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return value;
}

bool SameNoCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // The unsigned char parameters matter: toupper is undefined for the negative values
               // a plain char can give.
               return std::toupper(x) == std::toupper(y);
           });
}

// "SYSTEM.CNF;1" as "SYSTEM.CNF"; a name without extension is stored with a final dot.
std::string IsoName(const unsigned char *id, size_t len)
{
    std::string name(reinterpret_cast<const char *>(id), len);
    // Without a version find gives npos, and substr then keeps the whole name.
    name = name.substr(0, name.find(';'));
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

// The Rock Ridge name (NM entries) of a folder entry's system use area, if any.
std::string RockRidgeName(const unsigned char *record, size_t len)
{
    // The system use area starts at an even offset after the name: an 8-byte name ends at 41, so
    // it starts at 42.
    size_t at = 33 + record[32];
    if (at % 2 != 0)
        ++at;
    std::string name;
    while (at + 4 <= len) {
        const unsigned char *entry = record + at;
        const size_t entryLen = entry[2];
        // An entry shorter than its own 4-byte head would stall the loop at length zero, and one
        // longer than the record would be read past its end.
        if (entryLen < 4 || at + entryLen > len)
            break;
        // A long name may be split over several NM entries, so the parts are joined. Byte 4 holds
        // flags; the text starts at byte 5.
        if (entry[0] == 'N' && entry[1] == 'M' && entryLen >= 5)
            name.append(reinterpret_cast<const char *>(entry + 5), entryLen - 5);
        at += entryLen;
    }
    return name;
}

struct Entry {
    uint32_t lsn;
    uint32_t bytes;
};

std::optional<Entry> FindInRoot(const SectorReader &reader, const Volume &volume, const std::string &name)
{
    const uint32_t bytes = std::min(volume.rootBytes, kLargestRootBytes);
    // ReadSectors fills whole sectors, so the buffer is rounded up: a folder of 3000 bytes needs
    // 4096. The walk below still stops at bytes.
    std::vector<char> folder((bytes + kSector - 1) / kSector * kSector);
    if (folder.empty())
        return std::nullopt;
    reader.ReadSectors(volume.rootLsn, folder.size() / kSector, folder.data());
    const auto *data = reinterpret_cast<const unsigned char *>(folder.data());
    size_t at = 0;
    while (at < bytes) {
        const size_t len = data[at];
        // Records never cross a sector; a zero length pads to the next one.
        if (len == 0) {
            at = (at / kSector + 1) * kSector;
            continue;
        }
        const size_t sectorEnd = (at / kSector + 1) * kSector;
        // 34 is the 33 fixed bytes plus a name of one byte. The first two tests must come first:
        // they put byte 32, the name's length, inside the buffer. A malformed record ends the
        // search, since the place of the next one can't be known.
        if (len < 34 || at + len > sectorEnd || 33u + data[at + 32] > len)
            break;
        const unsigned char *record = data + at;
        const bool isFolder = (record[25] & 2) != 0;
        if (!isFolder && (SameNoCase(IsoName(record + 33, record[32]), name) ||
                          SameNoCase(RockRidgeName(record, len), name)))
            return Entry{LittleEndian32(record + 2), LittleEndian32(record + 10)};
        at += len;
    }
    return std::nullopt;
}

} // namespace

// Byte 0 is the descriptor's type, so the mark is compared from byte 1.
bool IsVolumeDescriptor(const char *sector) { return std::memcmp(sector + 1, "CD001", 5) == 0; }

Volume ReadVolume(const SectorReader &reader, const std::string &what)
{
    std::vector<char> sector(kSector);
    for (uint64_t lsn = kFirstDescriptor; lsn < kFirstDescriptor + kMostDescriptors; ++lsn) {
        try {
            reader.ReadSectors(lsn, 1, sector.data());
        } catch (const ToolError &) {
            // A failed read ends the search like a missing descriptor does, so the caller gets
            // kBadIsoFs with the name in what.
            break;
        }
        const auto *d = reinterpret_cast<const unsigned char *>(sector.data());
        // Type 255 is the terminator; no descriptor follows it.
        if (!IsVolumeDescriptor(sector.data()) || d[0] == 255)
            break;
        if (d[0] != 1)
            continue;
        Volume volume;
        volume.volumeId = Field(d + 40, 32);
        volume.volumeSetId = Field(d + 190, 128);
        // The descriptor embeds the root folder's own record, laid out like the records in
        // FindInRoot, hence the same offsets 2 and 10.
        const unsigned char *root = d + 156;
        volume.rootLsn = LittleEndian32(root + 2);
        volume.rootBytes = LittleEndian32(root + 10);
        return volume;
    }
    throw ToolError(kBadIsoFs, what + ": no readable ISO 9660 file system");
}

std::optional<std::string> ReadRootFile(const SectorReader &reader, const Volume &volume,
                                        const std::string &name, size_t limit)
{
    const std::optional<Entry> entry = FindInRoot(reader, volume, name);
    // The limit is tested before the buffer is made, so a huge length in a damaged record costs no
    // memory.
    if (!entry || entry->bytes > limit)
        return std::nullopt;
    // A file of 3000 bytes is read as two sectors, 4096 bytes, and cut back to 3000 below. An
    // empty file reads nothing.
    std::string data((entry->bytes + kSector - 1) / kSector * kSector, '\0');
    if (!data.empty())
        reader.ReadSectors(entry->lsn, data.size() / kSector, data.data());
    data.resize(entry->bytes);
    return data;
}

} // namespace garvo
