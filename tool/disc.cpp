#include "disc.h"

#include <algorithm>
#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "nrgcheck.h"
#include "status.h"

namespace garvo {
namespace {

constexpr size_t kSector = ISO_BLOCKSIZE;
// SYSTEM.CNF is a few lines; anything huge is no such file.
constexpr uint32_t kLargestSystemCnf = 64 * 1024;

std::string Trim(const std::string &text)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return text.substr(b, e - b);
}

std::string LowerExtension(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::string TakeCString(char *text)
{
    std::string result = text ? text : "";
    std::free(text);
    while (!result.empty() && result.back() == ' ')
        result.pop_back();
    return result;
}

bool StartsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// An image tells a DVD by more sectors than a CD holds, or by its volume set name.
bool LooksLikeDvd(uint64_t sectors, const iso9660_pvd_t &pvd)
{
    return sectors > kLargestCdSectors ||
           StartsWith(TakeCString(iso9660_get_volumeset_id(&pvd)), kDvdVolumeSetMark);
}

// Ways to look a root file up: as ISO 9660 stores it ("NAME;1"), by its Rock Ridge name,
// and through the translating lookup, which drops the version and folds case.
struct Lookup {
    std::string path;
    bool translate;
};
std::vector<Lookup> RootLookups(const std::string &name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return {{"/" + name + ";1", false}, {"/" + name, false}, {"/" + lower, true}};
}

// A root file by the first lookup that finds it; stat and read are the disc's own ways
// to find an entry and to read whole sectors.
std::optional<std::string>
ReadRootFileWith(const std::string &name,
                 const std::function<iso9660_stat_t *(const Lookup &)> &stat,
                 const std::function<void(lsn_t, size_t, char *)> &read)
{
    for (const Lookup &lookup : RootLookups(name)) {
        iso9660_stat_t *found = stat(lookup);
        if (!found)
            continue;
        const lsn_t lsn = found->lsn;
        const uint32_t size = found->size;
        iso9660_stat_free(found);
        if (size > kLargestSystemCnf)
            return std::nullopt;
        std::string data(((size + kSector - 1) / kSector) * kSector, '\0');
        if (size > 0)
            read(lsn, data.size() / kSector, data.data());
        data.resize(size);
        return data;
    }
    return std::nullopt;
}

void PReadAll(int fd, uint64_t offset, void *buffer, size_t len)
{
    char *out = static_cast<char *>(buffer);
    while (len > 0) {
        const ssize_t n = ::pread(fd, out, len, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw ToolError(kBadIsoFs, std::string("read error: ") +
                                           (n < 0 ? std::strerror(errno) : "the image ends early"));
        out += n;
        offset += static_cast<uint64_t>(n);
        len -= static_cast<size_t>(n);
    }
}

// An ISO 9660 file system read through libiso9660: a plain image file (read directly,
// and copied inside the kernel), or an image in another container whose 2048-byte
// sectors libiso9660 locates itself (fuzzy open).
class IsoImageDisc final : public Disc {
public:
    // fd >= 0: a plain file of 2048-byte sectors, read with pread.
    IsoImageDisc(iso9660_t *iso, const std::string &what, int fd, uint64_t bytes)
        : fd_(fd), bytes_(bytes), iso_(iso)
    {
        if (!iso_ || !iso9660_ifs_read_pvd(iso_, &pvd_)) {
            if (iso_)
                iso9660_close(iso_);
            if (fd_ >= 0)
                ::close(fd_);
            throw ToolError(kBadIsoFs, what + ": no readable ISO 9660 file system");
        }
    }
    ~IsoImageDisc() override
    {
        iso9660_close(iso_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    IsoImageDisc(const IsoImageDisc &) = delete;
    IsoImageDisc &operator=(const IsoImageDisc &) = delete;

    uint64_t Bytes() const override { return bytes_; }
    bool IsDvd() const override
    {
        return LooksLikeDvd(bytes_ / kSector, pvd_);
    }
    std::string VolumeId() const override { return TakeCString(iso9660_get_volume_id(&pvd_)); }

    std::optional<std::string> ReadRootFile(const std::string &name) const override
    {
        return ReadRootFileWith(
            name,
            [this](const Lookup &lookup) {
                return lookup.translate ? iso9660_ifs_stat_translate(iso_, lookup.path.c_str())
                                        : iso9660_ifs_stat(iso_, lookup.path.c_str());
            },
            [this](lsn_t lsn, size_t count, char *out) { ReadSectors(lsn, count, out); });
    }

    void Read(uint64_t offset, void *buffer, size_t len) const override
    {
        if (fd_ >= 0) {
            PReadAll(fd_, offset, buffer, len);
            return;
        }
        if (offset % kSector != 0 || len % kSector != 0)
            throw ToolError(kUnknown, "unaligned read of a disc");
        ReadSectors(static_cast<lsn_t>(offset / kSector), len / kSector, static_cast<char *>(buffer));
    }

    int Fd() const override { return fd_; }

private:
    void ReadSectors(lsn_t lsn, size_t count, char *out) const
    {
        if (fd_ >= 0) {
            PReadAll(fd_, static_cast<uint64_t>(lsn) * kSector, out, count * kSector);
            return;
        }
        if (iso9660_iso_seek_read(iso_, out, lsn, static_cast<long>(count)) !=
            static_cast<long>(count * kSector))
            throw ToolError(kBadIsoFs, "read error at sector " + std::to_string(lsn));
    }

    int fd_;
    uint64_t bytes_;
    iso9660_t *iso_;
    iso9660_pvd_t pvd_{};
};

// A disc read through libcdio: a real drive, or a CD image in a cue sheet or NRG file.
class CdioDisc final : public Disc {
public:
    // Takes ownership of cdio. noDiscStatus is what a missing data track means here.
    CdioDisc(CdIo_t *cdio, const std::string &what, int noDiscStatus, bool device)
        : cdio_(cdio), device_(device)
    {
        if (!cdio_)
            throw ToolError(noDiscStatus, what + ": cannot be read");
        try {
            Probe(what, noDiscStatus);
        } catch (...) {
            cdio_destroy(cdio_);
            throw;
        }
    }
    ~CdioDisc() override { cdio_destroy(cdio_); }
    CdioDisc(const CdioDisc &) = delete;
    CdioDisc &operator=(const CdioDisc &) = delete;

    uint64_t Bytes() const override { return static_cast<uint64_t>(sectors_) * kSector; }
    bool IsDvd() const override
    {
        if (device_)
            return cdio_is_discmode_dvd(cdio_get_discmode(cdio_));
        return LooksLikeDvd(sectors_, pvd_);
    }
    std::string VolumeId() const override { return TakeCString(iso9660_get_volume_id(&pvd_)); }

    std::optional<std::string> ReadRootFile(const std::string &name) const override
    {
        return ReadRootFileWith(
            name,
            [this](const Lookup &lookup) {
                return lookup.translate ? iso9660_fs_stat_translate(cdio_, lookup.path.c_str())
                                        : iso9660_fs_stat(cdio_, lookup.path.c_str());
            },
            [this](lsn_t lsn, size_t count, char *out) {
                ReadSectors(lsn, static_cast<uint32_t>(count), out);
            });
    }

    void Read(uint64_t offset, void *buffer, size_t len) const override
    {
        if (offset % kSector != 0 || len % kSector != 0)
            throw ToolError(kUnknown, "unaligned read of a disc");
        ReadSectors(static_cast<lsn_t>(start_ + static_cast<lsn_t>(offset / kSector)),
                    static_cast<uint32_t>(len / kSector), static_cast<char *>(buffer));
    }

private:
    void Probe(const std::string &what, int noDiscStatus)
    {
        const track_t first = cdio_get_first_track_num(cdio_);
        if (first == CDIO_INVALID_TRACK)
            throw ToolError(noDiscStatus, what + (device_ ? " no disc in the drive" : ": no tracks"));
        if (cdio_get_track_format(cdio_, first) == TRACK_FORMAT_AUDIO)
            throw ToolError(kNotPs2Disc, what + ": an audio disc");
        start_ = cdio_get_track_lsn(cdio_, first);
        sectors_ = cdio_get_track_sec_count(cdio_, first);
        if (start_ == CDIO_INVALID_LSN || sectors_ == 0 || !iso9660_fs_read_pvd(cdio_, &pvd_))
            throw ToolError(kBadIsoFs, what + ": no readable ISO 9660 file system");
    }

    void ReadSectors(lsn_t lsn, uint32_t count, char *out) const
    {
        // Drives refuse very long transfers; images do not mind short ones.
        constexpr uint32_t kBatch = 32;
        while (count > 0) {
            const uint32_t n = std::min(count, kBatch);
            if (cdio_read_data_sectors(cdio_, out, lsn, kSector, n) != DRIVER_OP_SUCCESS)
                throw ToolError(kBadIsoFs, "read error at sector " + std::to_string(lsn));
            out += n * kSector;
            lsn += static_cast<lsn_t>(n);
            count -= n;
        }
    }

    CdIo_t *cdio_;
    bool device_;
    lsn_t start_ = 0;
    unsigned int sectors_ = 0;
    iso9660_pvd_t pvd_{};
};

// The track that a cue sheet's image starts with.
struct CueTrack {
    std::string bin;  // path of its data file
    std::string mode; // "MODE1/2048", "MODE2/2352", ...
};

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::optional<CueTrack> ReadCueSheet(const std::string &cuePath)
{
    std::ifstream in(cuePath);
    std::string line, file;
    for (int count = 0; std::getline(in, line) && count < 10000; ++count) {
        line = Trim(line);
        if (!line.empty() && line.back() == '\r')
            line = Trim(line.substr(0, line.size() - 1));
        const std::string word = Upper(line.substr(0, line.find(' ')));
        if (word == "FILE") {
            std::string rest = Trim(line.substr(4));
            if (!rest.empty() && rest[0] == '"') {
                const size_t close = rest.find('"', 1);
                file = close == std::string::npos ? std::string() : rest.substr(1, close - 1);
            } else {
                file = rest.substr(0, rest.rfind(' ')); // the file type follows the name
            }
        } else if (word == "TRACK") {
            if (file.empty())
                return std::nullopt;
            std::istringstream fields(line);
            std::string keyword, number, mode;
            fields >> keyword >> number >> mode;
            std::filesystem::path bin(file);
            if (bin.is_relative())
                bin = std::filesystem::path(cuePath).parent_path() / bin;
            return CueTrack{bin.string(), Upper(mode)};
        }
    }
    return std::nullopt;
}

bool StartupCharOk(unsigned char c) { return c > 0x20 && c < 0x7f && c != '"'; }


bool EqualsNoCase(const std::string &a, const char *b)
{
    if (a.size() != std::strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return true;
}

} // namespace

FileSource::FileSource(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    if (fd_ < 0)
        throw ToolError(kFileNotFound, path + ": " + std::strerror(errno));
}

FileSource::~FileSource() { ::close(fd_); }

void FileSource::Read(uint64_t offset, void *buffer, size_t len) const
{
    PReadAll(fd_, offset, buffer, len);
}

namespace {

// A plain file of 2048-byte sectors: an ISO image, or the BIN of a MODE1/2048 cue sheet.
std::unique_ptr<Disc> OpenPlainImage(const std::string &path, const std::string &what)
{
    struct stat st {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw ToolError(kFileNotFound, path + ": " + std::strerror(errno));
    }
    return std::make_unique<IsoImageDisc>(iso9660_open(path.c_str()), what, fd,
                                          static_cast<uint64_t>(st.st_size));
}

std::unique_ptr<Disc> OpenCue(const std::string &cuePath, const std::string &what)
{
    const std::optional<CueTrack> track = ReadCueSheet(cuePath);
    if (!track)
        throw ToolError(kBadIsoFs, what + ": not a cue sheet with a data track");
    struct stat st {};
    if (::stat(track->bin.c_str(), &st) != 0)
        throw ToolError(kFileNotFound, what + ": its data file " + track->bin + " is missing");
    // A pipe or a device would be read without end, or wait for a writer for ever.
    if (!S_ISREG(st.st_mode))
        throw ToolError(kUnsupported, what + ": its data file " + track->bin + " is not a plain file");
    // libcdio sizes every BIN by 2352-byte frames; a 2048-byte track is a plain ISO.
    if (track->mode == "MODE1/2048")
        return OpenPlainImage(track->bin, what);
    return std::make_unique<CdioDisc>(cdio_open_cue(cuePath.c_str()), what, kBadIsoFs, false);
}

std::unique_ptr<Disc> OpenNrg(const std::string &path)
{
    // libcdio reads the track layout of every NRG, but shifts the data of 2048-byte
    // tracks; libiso9660's fuzzy open finds those sectors itself.
    unsigned int sectors = 0;
    try {
        return std::make_unique<CdioDisc>(cdio_open_nrg(path.c_str()), path, kBadIsoFs, false);
    } catch (const ToolError &error) {
        if (error.status() != kBadIsoFs)
            throw;
        CdIo_t *cdio = cdio_open_nrg(path.c_str());
        if (!cdio)
            throw;
        const track_t first = cdio_get_first_track_num(cdio);
        if (first != CDIO_INVALID_TRACK)
            sectors = cdio_get_track_sec_count(cdio, first);
        cdio_destroy(cdio);
        if (sectors == 0)
            throw;
    }
    constexpr uint16_t kFuzz = 0xffff;
    return std::make_unique<IsoImageDisc>(iso9660_open_fuzzy(path.c_str(), kFuzz), path, -1,
                                          static_cast<uint64_t>(sectors) * kSector);
}

} // namespace

namespace {

std::unique_ptr<Disc> OpenImageFile(const std::string &path, const std::string &ext)
{
    if (ext == ".cue")
        return OpenCue(path, path);
    if (ext == ".bin") {
        // A BIN file named directly is read through the cue sheet beside it.
        if (char *cue = cdio_is_binfile(path.c_str())) {
            const std::string cuePath = cue;
            std::free(cue);
            if (::access(cuePath.c_str(), R_OK) == 0)
                return OpenCue(cuePath, path);
        }
    }
    switch (CheckNrg(path)) {
    case NrgCheck::Sound:
        return OpenNrg(path);
    case NrgCheck::Damaged:
        throw ToolError(kBadIsoFs, path + ": damaged NRG image");
    case NrgCheck::NotNrg:
        if (ext == ".nrg")
            throw ToolError(kBadIsoFs, path + ": no NRG footer");
        break;
    }
    return OpenPlainImage(path, path);
}

} // namespace

std::unique_ptr<Disc> Disc::OpenImage(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw ToolError(kFileNotFound, path + ": no such file");
    if (!S_ISREG(st.st_mode))
        throw ToolError(kUnsupported, path + ": not an image file");
    const std::string ext = LowerExtension(path);
    if (ext == ".gi")
        throw ToolError(kUnsupported, path + ": RecordNow! Global images are not supported");
    return OpenImageFile(path, ext);
}

std::unique_ptr<Disc> Disc::OpenDevice(const std::string &device)
{
    return std::make_unique<CdioDisc>(cdio_open(device.c_str(), DRIVER_DEVICE), device, kNotPs2Disc,
                                      true);
}

std::optional<std::string> StartupFromSystemCnf(const std::string &text)
{
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || !EqualsNoCase(Trim(line.substr(0, eq)), "BOOT2"))
            continue;
        std::string value = Trim(line.substr(eq + 1));
        if (value.size() < 7 || !EqualsNoCase(value.substr(0, 7), "CDROM0:"))
            return std::nullopt;
        value = value.substr(7);
        const size_t slash = value.find_last_of("\\/");
        if (slash != std::string::npos)
            value = value.substr(slash + 1);
        const size_t semicolon = value.find(';');
        if (semicolon != std::string::npos)
            value.resize(semicolon);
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

void SilenceCdioLog()
{
    cdio_log_set_handler([](cdio_log_level_t, const char *) {});
}

} // namespace garvo
