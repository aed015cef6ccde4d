/*
 * Checks the structure of a Nero image given by its path, using POSIX calls. CheckNrg opens the
 * file, reads the footer for the place of the chunks, loads them in one piece and walks them until
 * "END!" or the first fault. TracksSound tests the track-at-once tables against the start of the
 * chunks, where track data must end. The result is a verdict only; the file is opened for reading
 * and closed again before the return.
 */
#include "nrgcheck.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace garvo {
namespace {

// The chunks sit between the track data and the footer and take a few KiB.
constexpr uint64_t kLargestChunkArea = 16 * 1024 * 1024;
// Bounds the walk over chunks that are tiny or empty.
constexpr int kMostChunks = 4096;
constexpr uint64_t kMostTracks = 99;

uint64_t BigEndian(const unsigned char *p, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// pread takes its own offset, so the descriptor's position plays no part. Short reads are
// continued; an error or an early end of the file gives false.
bool ReadAt(int fd, uint64_t offset, void *buffer, size_t len)
{
    char *out = static_cast<char *>(buffer);
    while (len > 0) {
        const ssize_t n = ::pread(fd, out, len, static_cast<off_t>(offset));
        if (n <= 0)
            return false;
        out += n;
        offset += static_cast<uint64_t>(n);
        len -= static_cast<size_t>(n);
    }
    return true;
}

// A chunk ID is four capitals, digits or "!". Anything else means that the walk has lost the chunk
// borders.
bool IdLooksRight(const unsigned char *id)
{
    for (int i = 0; i < 4; ++i)
        if (!((id[i] >= 'A' && id[i] <= 'Z') || (id[i] >= '0' && id[i] <= '9') || id[i] == '!'))
            return false;
    return true;
}

// Track tables: each entry's data must lie before the chunks, in a mode libcdio knows.
bool TracksSound(const unsigned char *data, uint64_t len, bool wide, uint64_t dataEnd)
{
    const uint64_t entry = wide ? 32 : 20;
    // An empty table, a broken last entry or more than 99 tracks fails before any entry is read.
    if (len == 0 || len % entry != 0 || len / entry > kMostTracks)
        return false;
    for (uint64_t at = 0; at < len; at += entry) {
        const unsigned char *e = data + at;
        const int width = wide ? 8 : 4;
        const uint64_t offset = BigEndian(e, width);
        const uint64_t length = BigEndian(e + width, width);
        const uint64_t mode = BigEndian(e + 2 * width, 4);
        // Comparing with the space left after offset avoids a sum that could wrap around. With
        // dataEnd 1000 and offset 900, a length of 100 passes and 101 fails.
        if (offset > dataEnd || length > dataEnd - offset)
            return false;
        if (mode != 0 && mode != 2 && mode != 3 && mode != 6 && mode != 7)
            return false;
    }
    return true;
}

} // namespace

NrgCheck CheckNrg(const std::string &path)
{
    // A path that can't be opened gives the same answer as a file of another kind; no error is
    // thrown.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return NrgCheck::NotNrg;
    // Closes the descriptor on each of the returns below, so none of them has to.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // st_size is signed, so it is compared before the cast. The 12 bytes are the longer footer,
    // which keeps size - 12 valid.
    if (::fstat(fd, &st) != 0 || st.st_size < 12)
        return NrgCheck::NotNrg;
    const auto size = static_cast<uint64_t>(st.st_size);
    unsigned char tail[12];
    if (!ReadAt(fd, size - 12, tail, sizeof tail))
        return NrgCheck::NotNrg;
    uint64_t chunks, footer;
    // The longer footer has its mark at the start of tail; the shorter one fills only the last 8
    // bytes, so its mark is at tail + 4.
    if (std::memcmp(tail, "NER5", 4) == 0) {
        chunks = BigEndian(tail + 4, 8);
        footer = size - 12;
    } else if (std::memcmp(tail + 4, "NERO", 4) == 0) {
        chunks = BigEndian(tail + 8, 4);
        footer = size - 8;
    } else {
        return NrgCheck::NotNrg;
    }
    // Both tests come before the allocation: the first makes footer - chunks valid, the second
    // caps what a damaged offset can ask for.
    if (chunks >= footer || footer - chunks > kLargestChunkArea)
        return NrgCheck::Damaged;
    std::vector<unsigned char> area(footer - chunks);
    if (!ReadAt(fd, chunks, area.data(), area.size()))
        return NrgCheck::Damaged;

    uint64_t at = 0;
    for (int count = 0; count < kMostChunks && at + 8 <= area.size(); ++count) {
        const unsigned char *id = area.data() + at;
        const uint64_t len = BigEndian(id + 4, 4);
        // The 8 bytes of head are known to be present, so the subtraction can't wrap. Afterwards
        // id + 8 has len readable bytes.
        if (!IdLooksRight(id) || len > area.size() - at - 8)
            return NrgCheck::Damaged;
        const unsigned char *data = id + 8;
        if (std::memcmp(id, "END!", 4) == 0)
            return len == 0 ? NrgCheck::Sound : NrgCheck::Damaged;
        // Only the branch for the matching ID is evaluated, and len == 4 is tested before the
        // count is read. IDs not named here pass with their framing checked.
        const bool ok = std::memcmp(id, "ETNF", 4) == 0   ? TracksSound(data, len, false, chunks)
                        : std::memcmp(id, "ETN2", 4) == 0 ? TracksSound(data, len, true, chunks)
                        : std::memcmp(id, "SINF", 4) == 0 || std::memcmp(id, "MTYP", 4) == 0
                            ? len == 4 && BigEndian(data, 4) <= kMostTracks
                        : std::memcmp(id, "CUEX", 4) == 0 || std::memcmp(id, "CUES", 4) == 0
                            ? len % 8 == 0 && len / 8 <= 2 * kMostTracks + 2
                            : true;
        if (!ok)
            return NrgCheck::Damaged;
        // Moves past the 8-byte head and the data, so even an empty chunk advances the walk. Fewer
        // than 8 bytes left over end the loop without "END!".
        at += 8 + len;
    }
    return NrgCheck::Damaged; // no END!
}

} // namespace garvo
