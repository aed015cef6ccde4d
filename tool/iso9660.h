// The few ISO 9660 structures the tool reads: the primary volume descriptor (labels and
// the root folder) and the root folder's files. Only 2048-byte user data is seen here;
// where it lies in an image file is the business of the reader handed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace garvo {

constexpr size_t kSector = 2048;

class SectorReader {
public:
    virtual ~SectorReader() = default;
    // Reads count whole 2048-byte sectors from lsn on; throws 111 when it cannot.
    virtual void ReadSectors(uint64_t lsn, size_t count, char *out) const = 0;
};

struct Volume {
    std::string volumeId;    // the label, trailing blanks removed, bytes as stored
    std::string volumeSetId; // trailing blanks removed
    uint32_t rootLsn = 0;
    uint32_t rootBytes = 0;
};

// The primary volume descriptor; throws 111 when there is none.
Volume ReadVolume(const SectorReader &reader, const std::string &what);

// A file of the root folder found by its ISO 9660 name (without version, any case) or
// its Rock Ridge name; nothing when there is none or it is larger than limit.
std::optional<std::string> ReadRootFile(const SectorReader &reader, const Volume &volume,
                                        const std::string &name, size_t limit);

// True when the 2048 bytes at sector hold a volume descriptor ("CD001").
bool IsVolumeDescriptor(const char *sector);

} // namespace garvo
