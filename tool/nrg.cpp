/*
 * Decides whether a file is a sound Nero image and finds its first track. CheckNrg reads the
 * footer at the end of the file, follows its offset to the chunks, loads them and walks them up to
 * "END!". ChunkSound tests each chunk before that and passes track tables to the two table
 * readers. first and found travel through these calls, so the first track met in the walk is the
 * one kept. The offset where the chunks start is also the limit that track data may not cross.
 */
#include "nrg.h"

#include <cstring>
#include <vector>

namespace garvo {
namespace {

// The chunks sit between the track data and the footer and take a few KiB.
constexpr uint64_t kLargestChunkArea = 16 * 1024 * 1024;
// Empty chunks take only 8 bytes, so a full area could hold about two million of them; this bounds
// the walk.
constexpr int kMostChunks = 4096;
constexpr uint64_t kMostTracks = 99;
// Track modes of the track-at-once tables; 7 is audio.
constexpr uint64_t kAudioMode = 7;

// Takes up to 8 bytes; the caller makes sure that they are there.
uint64_t BigEndian(const unsigned char *p, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

bool ReadAt(const File &file, uint64_t offset, void *buffer, size_t len)
{
    char *out = static_cast<char *>(buffer);
    // A read may return fewer bytes than asked, so it is repeated from where it stopped. An error
    // or the end of the file gives false, perhaps with part of the buffer filled.
    while (len > 0) {
        const long long n = file.ReadAt(offset, out, len, nullptr);
        if (n <= 0)
            return false;
        out += n;
        offset += static_cast<uint64_t>(n);
        len -= static_cast<size_t>(n);
    }
    return true;
}

// Guards the framing: after a wrong length the next ID is likely to land on bytes that fail this
// test.
bool IdLooksRight(const unsigned char *id)
{
    for (int i = 0; i < 4; ++i)
        if (!((id[i] >= 'A' && id[i] <= 'Z') || (id[i] >= '0' && id[i] <= '9') || id[i] == '!'))
            return false;
    return true;
}

bool Within(uint64_t offset, uint64_t length, uint64_t dataEnd)
{
    // Written without offset + length, which could wrap around with 64-bit values from the file:
    // 100 plus 2^64 - 50 would come out as 50. The first test keeps the subtraction from going
    // below zero.
    return offset <= dataEnd && length <= dataEnd - offset;
}

// Track-at-once tables (ETNF, ETN2): offset, length, mode, start, one more field each.
bool ReadTaoTracks(const unsigned char *data, uint64_t len, bool wide, uint64_t dataEnd, NrgTrack *first,
                   bool *found)
{
    const uint64_t entry = wide ? 32 : 20;
    if (len == 0 || len % entry != 0 || len / entry > kMostTracks)
        return false;
    for (uint64_t at = 0; at < len; at += entry) {
        const unsigned char *e = data + at;
        const int width = wide ? 8 : 4;
        const uint64_t offset = BigEndian(e, width);
        const uint64_t length = BigEndian(e + width, width);
        // Offset and length grow with the table's width, the mode stays at four bytes: it begins
        // at byte 8 or at byte 16.
        const uint64_t mode = BigEndian(e + 2 * width, 4);
        if (!Within(offset, length, dataEnd))
            return false;
        if (mode != 0 && mode != 2 && mode != 3 && mode != 6 && mode != kAudioMode)
            return false;
        // Later entries are still checked but no longer stored, and neither are those of a later
        // table.
        if (!*found) {
            *first = NrgTrack{offset, length, mode == kAudioMode};
            *found = true;
        }
    }
    return true;
}

// Disc-at-once tables (DAOI, DAOX): a 22-byte head, then per track its ISRC, sector
// size, mode, and the offsets of index 0, index 1 and the track's end.
bool ReadDaoTracks(const unsigned char *data, uint64_t len, bool wide, uint64_t dataEnd, NrgTrack *first,
                   bool *found)
{
    constexpr uint64_t kHead = 22;
    const uint64_t entry = wide ? 42 : 30;
    // Needs the head and at least one whole entry. Two tracks in the wide form make 22 + 84 = 106
    // bytes.
    if (len < kHead + entry || (len - kHead) % entry != 0 || (len - kHead) / entry > kMostTracks)
        return false;
    for (uint64_t at = kHead; at < len; at += entry) {
        const unsigned char *e = data + at;
        const int width = wide ? 8 : 4;
        // The ISRC takes 12 bytes and the sector size 2, which puts the mode at 14. The three
        // offsets start at 18, so index 1 is at 22 or 26 and the end at 26 or 34.
        const uint64_t mode = BigEndian(e + 14, 2);
        const uint64_t index1 = BigEndian(e + 18 + width, width);
        const uint64_t end = BigEndian(e + 18 + 2 * width, width);
        // The order matters: end - index1 is a valid length only once end is known not to lie
        // before index1.
        if (end < index1 || !Within(index1, end - index1, dataEnd))
            return false;
        // The mode may sit in either byte of the field, so both 0x0700 and 0x0007 count as audio.
        if (!*found) {
            *first = NrgTrack{index1, end - index1, (mode >> 8) == kAudioMode || mode == kAudioMode};
            *found = true;
        }
    }
    return true;
}

bool ChunkSound(const unsigned char *id, const unsigned char *data, uint64_t len, uint64_t dataEnd,
                NrgTrack *first, bool *found)
{
    auto is = [id](const char *name) { return std::memcmp(id, name, 4) == 0; };
    if (is("ETNF") || is("ETN2"))
        return ReadTaoTracks(data, len, is("ETN2"), dataEnd, first, found);
    if (is("DAOI") || is("DAOX"))
        return ReadDaoTracks(data, len, is("DAOX"), dataEnd, first, found);
    // The length is tested first, so BigEndian reads four bytes only when the chunk has them.
    if (is("SINF") || is("MTYP"))
        return len == 4 && BigEndian(data, 4) <= kMostTracks;
    if (is("CUEX") || is("CUES"))
        return len % 8 == 0 && len / 8 <= 2 * kMostTracks + 2;
    // Other chunks pass; CheckNrg has already checked that their length fits.
    return true;
}

} // namespace

NrgCheck CheckNrg(const File &file, NrgTrack *first)
{
    const std::optional<uint64_t> fileSize = file.Size();
    // 12 bytes is the longer footer, so size - 12 below can't wrap.
    if (!fileSize || *fileSize < 12)
        return NrgCheck::NotNrg;
    const uint64_t size = *fileSize;
    unsigned char tail[12];
    if (!ReadAt(file, size - 12, tail, sizeof tail))
        return NrgCheck::NotNrg;
    uint64_t chunks, footer;
    // "NER5" and an 8-byte offset take the last 12 bytes. "NERO" and a 4-byte offset take only the
    // last 8, so that mark is looked for 4 bytes into tail.
    if (std::memcmp(tail, "NER5", 4) == 0) {
        chunks = BigEndian(tail + 4, 8);
        footer = size - 12;
    } else if (std::memcmp(tail + 4, "NERO", 4) == 0) {
        chunks = BigEndian(tail + 8, 4);
        footer = size - 8;
    } else {
        return NrgCheck::NotNrg;
    }
    // The first test keeps the subtraction from wrapping, and the limit holds before the memory is
    // taken.
    if (chunks >= footer || footer - chunks > kLargestChunkArea)
        return NrgCheck::Damaged;
    std::vector<unsigned char> area(footer - chunks);
    if (!ReadAt(file, chunks, area.data(), area.size()))
        return NrgCheck::Damaged;

    bool found = false;
    uint64_t at = 0;
    for (int count = 0; count < kMostChunks && at + 8 <= area.size(); ++count) {
        const unsigned char *id = area.data() + at;
        const uint64_t len = BigEndian(id + 4, 4);
        // The loop condition guarantees 8 bytes at at, so the subtraction is valid. Past this test
        // the chunk's data lies wholly inside area, which the table readers rely on.
        if (!IdLooksRight(id) || len > area.size() - at - 8)
            return NrgCheck::Damaged;
        // "END!" counts only when empty and after a track was found; bytes behind it are not
        // looked at.
        if (std::memcmp(id, "END!", 4) == 0)
            return len == 0 && found ? NrgCheck::Sound : NrgCheck::Damaged;
        if (!ChunkSound(id, id + 8, len, chunks, first, &found))
            return NrgCheck::Damaged;
        at += 8 + len;
    }
    return NrgCheck::Damaged; // no END!
}

} // namespace garvo
