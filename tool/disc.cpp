/*
 * Presents a file as a run of 2048-byte sectors and reads from them what identifies a PlayStation
 * 2 game. Disc::Read and Disc::ReadSectors map disc positions to file positions through the track
 * layout, and ReadExact does the file access, throwing when bytes are lacking. ReadGameInfo builds
 * on this: it fetches SYSTEM.CNF, lets StartupFromSystemCnf parse it, and adds the volume label
 * and the DVD flag.
 */
#include "disc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "status.h"

namespace garvo {
namespace {

// SYSTEM.CNF is a few lines; anything huge is no such file.
constexpr size_t kLargestSystemCnf = 64 * 1024;

// Loops because one ReadAt may return fewer bytes than asked for. A result of 0 counts as an early
// end, and the preset text is the message unless ReadAt sets another.
void ReadExact(const File &file, uint64_t offset, char *out, size_t len)
{
    while (len > 0) {
        std::string why = "the image ends early";
        const long long n = file.ReadAt(offset, out, len, &why);
        if (n <= 0)
            throw ToolError(kBadIsoFs, "read error: " + why);
        out += n;
        offset += static_cast<uint64_t>(n);
        len -= static_cast<size_t>(n);
    }
}

std::string Trim(const std::string &text)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return text.substr(b, e - b);
}

// Only a is converted to capitals, so b must be passed in capitals already.
bool EqualsNoCase(const std::string &a, const char *b)
{
    if (a.size() != std::strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return true;
}

// Accepts printable ASCII except the space and the double quote.
bool StartupCharOk(unsigned char c) { return c > 0x20 && c < 0x7f && c != '"'; }

} // namespace

FileSource::FileSource(const std::string &path)
{
    std::string why;
    file_ = File::OpenRead(path, nullptr, &why);
    if (!file_.IsOpen())
        throw ToolError(kFileNotFound, path + ": " + why);
}

void FileSource::Read(uint64_t offset, void *buffer, size_t len) const
{
    ReadExact(file_, offset, static_cast<char *>(buffer), len);
}

// ReadVolume reads through this half-built object, so file_, layout_ and bytes_ must stay declared
// ahead of volume_ in the class.
Disc::Disc(File file, TrackLayout layout, uint64_t bytes, const std::string &what)
    : file_(std::move(file)), layout_(layout), bytes_(bytes), volume_(ReadVolume(*this, what))
{
}

bool Disc::IsDvd() const
{
    // A disc of exactly 360000 sectors still counts as a CD. The mark is compared as a prefix, so
    // a longer volume set ID beginning with it matches too.
    return bytes_ / kSector > kLargestCdSectors ||
           volume_.volumeSetId.compare(0, std::strlen(kDvdVolumeSetMark), kDvdVolumeSetMark) == 0;
}

std::optional<std::string> Disc::ReadRootFile(const std::string &name) const
{
    return garvo::ReadRootFile(*this, volume_, name, kLargestSystemCnf);
}

void Disc::Read(uint64_t offset, void *buffer, size_t len) const
{
    if (layout_.Plain()) {
        ReadExact(file_, offset, static_cast<char *>(buffer), len);
        return;
    }
    // In a raw layout the user data is not contiguous, so only whole sectors can be mapped; plain
    // files take any offset.
    if (offset % kSector != 0 || len % kSector != 0)
        throw ToolError(kUnknown, "unaligned read of a disc");
    ReadSectors(offset / kSector, len / kSector, static_cast<char *>(buffer));
}

void Disc::ReadSectors(uint64_t lsn, size_t count, char *out) const
{
    // The test of lsn must come first, since it keeps the subtraction from wrapping around. The
    // size is rounded up there: with 5000 bytes, sector 2 passes although it is only partly
    // filled.
    if (lsn > bytes_ / kSector || count > (bytes_ + kSector - 1) / kSector - lsn)
        throw ToolError(kBadIsoFs, "read past the end of the disc at sector " + std::to_string(lsn));
    if (layout_.Plain()) {
        ReadExact(file_, lsn * kSector, out, count * kSector);
        return;
    }
    // Raw sectors: the user data of each, one after another.
    constexpr size_t kBatch = 64;
    // Reading in batches bounds this buffer: at a stride of 2352 it holds at most 64 * 2352 =
    // 150528 bytes.
    std::vector<char> raw;
    while (count > 0) {
        const size_t n = std::min(count, kBatch);
        raw.resize(n * layout_.stride);
        // With start 0, stride 2352 and data 16, sector 16 begins at byte 37632 and its user data
        // at 37648.
        ReadExact(file_, layout_.start + lsn * layout_.stride, raw.data(), raw.size());
        for (size_t i = 0; i < n; ++i)
            std::memcpy(out + i * kSector, raw.data() + i * layout_.stride + layout_.data, kSector);
        out += n * kSector;
        lsn += n;
        count -= n;
    }
}

std::optional<std::string> StartupFromSystemCnf(const std::string &text)
{
    size_t pos = 0;
    while (pos <= text.size()) {
        // Either character ends a line, so CRLF yields an extra empty line, which is skipped for
        // having no '='.
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || !EqualsNoCase(Trim(line.substr(0, eq)), "BOOT2"))
            continue;
        std::string value = Trim(line.substr(eq + 1));
        // The first BOOT2 line decides: if its value is unusable, the search ends without trying
        // later lines.
        if (value.size() < 7 || !EqualsNoCase(value.substr(0, 7), "CDROM0:"))
            return std::nullopt;
        value = value.substr(7);
        // For "cdrom0:\BIN\GAME.ELF;1" the value is now "\BIN\GAME.ELF;1"; the folder cut leaves
        // "GAME.ELF;1" and the version cut "GAME.ELF".
        const size_t slash = value.find_last_of("\\/");
        if (slash != std::string::npos)
            value = value.substr(slash + 1);
        const size_t semicolon = value.find(';');
        if (semicolon != std::string::npos)
            value.resize(semicolon);
        // std::all_of is true for an empty range, hence the separate test for an empty name.
        if (value.empty() || !std::all_of(value.begin(), value.end(),
                                          [](char c) { return StartupCharOk(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

GameInfo ReadGameInfo(const Disc &disc, bool needStartup)
{
    const std::optional<std::string> cnf = disc.ReadRootFile("SYSTEM.CNF");
    if (!cnf)
        throw ToolError(kNotPs2Disc, "no SYSTEM.CNF: not a PlayStation 2 disc");
    GameInfo info;
    if (std::optional<std::string> startup = StartupFromSystemCnf(*cnf))
        info.startup = *startup;
    else if (needStartup)
        throw ToolError(kBadSystemCnf, "SYSTEM.CNF has no readable BOOT2 line");
    info.title = disc.VolumeId();
    // The title is printed inside one listing line: a line break or other control
    // character from the label would end that line early or start a line of its own.
    for (char &c : info.title)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    info.dvd = disc.IsDvd();
    return info;
}

} // namespace garvo
