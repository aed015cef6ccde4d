// Opening a disc: which container an image file is and where its data track lies.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "cuesheet.h"
#include "disc.h"
#include "nrg.h"
#include "status.h"

namespace garvo {
namespace {

namespace fs = std::filesystem;

// The result keeps its leading dot, and is empty for a path without an extension.
std::string LowerExtension(const std::string &path)
{
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// what names the image in messages and can differ from path, as when a cue sheet's data file is
// opened. Only a missing file gives kFileNotFound; other failures give kUnknown.
File OpenOrThrow(const std::string &path, const std::string &what)
{
    File::Error error = File::Error::None;
    std::string why;
    File file = File::OpenRead(path, &error, &why);
    if (!file.IsOpen())
        throw ToolError(error == File::Error::Missing ? kFileNotFound : kUnknown, what + ": " + why);
    return file;
}

uint64_t SizeOf(const File &file, const std::string &what)
{
    const std::optional<uint64_t> size = file.Size();
    if (!size)
        throw ToolError(kBadIsoFs, what + ": its size cannot be read");
    return *size;
}

// The layouts a data track's sectors may have; stride and data offset.
constexpr TrackLayout kLayouts[] = {{0, 2048, 0}, {0, 2352, 16}, {0, 2352, 24}, {0, 2336, 8}};

// A failed or short read means no descriptor rather than an error, so probing past the end of a
// small file is harmless.
bool HasDescriptorAt(const File &file, uint64_t offset)
{
    char sector[kSector];
    return file.ReadAt(offset, sector, kSector, nullptr) == static_cast<long long>(kSector) &&
           IsVolumeDescriptor(sector);
}

// The layout under which the track at start holds a volume descriptor at sector 16.
std::optional<TrackLayout> ProbeLayout(const File &file, uint64_t start)
{
    for (TrackLayout layout : kLayouts) {
        layout.start = start;
        // The first matching layout wins. For a track at 0 with stride 2352 and data offset 16,
        // the descriptor is looked for at 16 * 2352 + 16 = 37648.
        if (HasDescriptorAt(file, start + 16 * uint64_t(layout.stride) + layout.data))
            return layout;
    }
    return std::nullopt;
}

std::unique_ptr<Disc> OpenTrack(File file, TrackLayout layout, uint64_t trackBytes, const std::string &what)
{
    const uint64_t sectors = trackBytes / layout.stride;
    // Converts bytes in the file to bytes of user data: 2352000 bytes at stride 2352 are 1000
    // sectors, so 2048000 bytes. An incomplete last sector is dropped, except in a plain layout,
    // which keeps the file's exact size.
    const uint64_t bytes = layout.Plain() ? trackBytes : sectors * kSector;
    return std::make_unique<Disc>(std::move(file), layout, bytes, what);
}

// Raw sectors of a cue sheet's mode: where their user data starts.
std::optional<TrackLayout> CueLayout(const std::string &mode)
{
    // The comparisons rely on ReadCueSheet having put the mode in capitals. The start stays 0
    // here; OpenCue fills it in.
    if (mode == "MODE1/2048")
        return TrackLayout{0, 2048, 0};
    if (mode == "MODE1/2352")
        return TrackLayout{0, 2352, 16};
    if (mode == "MODE2/2352")
        return TrackLayout{0, 2352, 24};
    if (mode == "MODE2/2336")
        return TrackLayout{0, 2336, 8};
    return std::nullopt;
}

// The data file's existence and type are checked before it is opened, and the mode before its size
// is read. From there on the cue sheet alone fixes the layout; nothing is probed.
std::unique_ptr<Disc> OpenCue(const std::string &cuePath, const std::string &what)
{
    const std::optional<CueTrack> track = ReadCueSheet(cuePath);
    if (!track)
        throw ToolError(kBadIsoFs, what + ": not a cue sheet with a data track");
    std::error_code error;
    const fs::file_status status = fs::status(track->bin, error);
    if (!fs::exists(status))
        throw ToolError(kFileNotFound, what + ": its data file " + track->bin + " is missing");
    // A pipe or a device would be read without end, or wait for a writer for ever.
    if (!fs::is_regular_file(status))
        throw ToolError(kUnsupported, what + ": its data file " + track->bin + " is not a plain file");
    // Must precede CueLayout, which has no layout for AUDIO and would lead to kBadIsoFs instead of
    // kNotPs2Disc.
    if (track->mode == "AUDIO")
        throw ToolError(kNotPs2Disc, what + ": an audio disc");
    std::optional<TrackLayout> layout = CueLayout(track->mode);
    if (!layout)
        throw ToolError(kBadIsoFs, what + ": track mode " + track->mode + " is not a data track");
    File file = OpenOrThrow(track->bin, what);
    const uint64_t size = SizeOf(file, what);
    // The start frame counts sectors of this track's own stride: INDEX 01 at 00:02:00 is 150
    // sectors, or 352800 bytes at 2352.
    layout->start = track->startFrame * layout->stride;
    // Without this check the unsigned subtraction below would wrap to a huge track length.
    if (layout->start > size)
        throw ToolError(kBadIsoFs, what + ": the track starts past the end of its data file");
    return OpenTrack(std::move(file), *layout, size - layout->start, what);
}

std::unique_ptr<Disc> OpenNrg(File file, const NrgTrack &track, const std::string &what)
{
    if (track.audio)
        throw ToolError(kNotPs2Disc, what + ": an audio disc");
    // The sector layout is found by probing the track's data, as only the offset, length and audio
    // flag are taken from the NrgTrack.
    const std::optional<TrackLayout> layout = ProbeLayout(file, track.offset);
    if (!layout)
        throw ToolError(kBadIsoFs, what + ": no readable ISO 9660 file system");
    return OpenTrack(std::move(file), *layout, track.length, what);
}

// The cue sheet beside a BIN file of the same name, if there is one.
std::optional<std::string> CueBeside(const std::string &binPath)
{
    // Tries three spellings because file names may be case-sensitive. The first regular file wins,
    // and errors count as not found.
    for (const char *ext : {".cue", ".CUE", ".Cue"}) {
        fs::path cue(binPath);
        cue.replace_extension(ext);
        std::error_code error;
        if (fs::is_regular_file(cue, error))
            return cue.string();
    }
    return std::nullopt;
}

// Only .cue and a .bin with a cue sheet beside it are chosen by name. Everything else, including a
// lone .bin, is checked for an NRG footer whatever its extension, and without one is read as plain
// 2048-byte sectors.
std::unique_ptr<Disc> OpenImageFile(const std::string &path, const std::string &ext)
{
    if (ext == ".cue")
        return OpenCue(path, path);
    // Messages keep naming the BIN file the caller asked for, not the cue sheet found beside it.
    if (ext == ".bin")
        if (const std::optional<std::string> cue = CueBeside(path))
            return OpenCue(*cue, path);
    File file = OpenOrThrow(path, path);
    NrgTrack track;
    switch (CheckNrg(file, &track)) {
    case NrgCheck::Sound:
        return OpenNrg(std::move(file), track, path);
    case NrgCheck::Damaged:
        throw ToolError(kBadIsoFs, path + ": damaged NRG image");
    case NrgCheck::NotNrg:
        // Here the extension matters: a file called .nrg without a footer is an error, while
        // others fall through to the plain case.
        if (ext == ".nrg")
            throw ToolError(kBadIsoFs, path + ": no NRG footer");
        break;
    }
    const uint64_t size = SizeOf(file, path);
    return OpenTrack(std::move(file), TrackLayout{}, size, path);
}

} // namespace

// The type is checked before anything is opened, so a folder, pipe or device is turned away
// without a read.
std::unique_ptr<Disc> Disc::OpenImage(const std::string &path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        throw ToolError(kFileNotFound, path + ": no such file");
    if (!fs::is_regular_file(status))
        throw ToolError(kUnsupported, path + ": not an image file");
    const std::string ext = LowerExtension(path);
    if (ext == ".gi")
        throw ToolError(kUnsupported, path + ": RecordNow! Global images are not supported");
    return OpenImageFile(path, ext);
}

std::unique_ptr<Disc> Disc::OpenDevice(const std::string &device)
{
    std::string why;
    File file = File::OpenRead(device, nullptr, &why);
    // Every failure to open is reported as a missing disc, with the system's reason in brackets.
    if (!file.IsOpen())
        throw ToolError(kNotPs2Disc, device + " no disc in the drive (" + why + ")");
    const std::optional<uint64_t> size = file.Size();
    // Sector 16 holds the first volume descriptor, so a data disc needs at least sectors 0 to 16,
    // or 34816 bytes.
    if (!size || *size < 17 * kSector)
        throw ToolError(kNotPs2Disc, device + " no data disc in the drive");
    return std::make_unique<Disc>(std::move(file), TrackLayout{}, *size, device);
}

} // namespace garvo
