// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ImageCalibration.h"

#include "base/NumberFormat.h"
#include "base/Real48.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nTypes.h"
#include "formats/bTile.h"
#include "platform/ByteOrder.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"

#include <array>
#include <cmath>
#include <vector>

// Reads and writes the ground position of raster images, either in a world file beside the image
// or in a 50-byte trailer at its end. Reading tries the world file, then the trailer, then a tile
// name, and records in ImageCalibrationSource which of them answered; each read overwrites that
// value. The trailer writers all go through StoreTrailer, which replaces an old version-4 trailer
// and restores the file when a write fails. Positions are held as left edge, top edge and metres
// per pixel, and the other two edges follow from the image size.
int32_t ImageCalibrationSource = CalibrationNone;

namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kMillimetresPerInch = 25.4;
constexpr uint8_t kTrailerMark = 237;
constexpr uint8_t kTrailerVersion = 4;
constexpr int64_t kTrailerBytes = 50;
constexpr int64_t kPositionBlockBytes = 24;
constexpr int64_t kReservedBlockBytes = kTrailerBytes - kPositionBlockBytes;
// Where the 20-byte group of the older versions starts, counted back from the end.
constexpr int64_t kVersion2Group = 65;
// The 20-byte group is followed directly by the version and the mark, which makes 22.
constexpr int64_t kVersion3Group = 22;
constexpr int kSavedDpi = 300;
// At 254 dots per inch a pixel is 0.1 mm wide on paper, so the scale is simply the pixel size
// times 10000.
constexpr int kPrintedDpi = 254;

// The world-file extensions of an image kind: those read, in order; the first is written.
struct WorldFileKind {
    int32_t type;
    std::vector<const char*> extensions;
};

// Returns a pointer into a static table, so it stays valid, or null for an image kind that has no
// world file.
const WorldFileKind* KindOf(const std::string& image) {
    static const WorldFileKind kinds[] = {
        {FileTypeBitmap, {"bpw", "bmw"}},
        {FileTypeTiff, {"tfw"}},
        {FileTypeJpeg, {"jgw", "jpw"}},
    };
    const int32_t type = FileTypeOf(image);
    for (const WorldFileKind& kind : kinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

// The image's name up to and including the last "." of its file name, then the extension.
std::string WithExtension(const std::string& image, const char* extension) {
    const size_t nameStart = image.size() - FileNameOf(image).size();
    const size_t dot = image.rfind('.');
    // A dot that belongs to a folder is not an extension: "maps.v2/sheet" gets the new one
    // appended, while "maps.v2/sheet.tif" has its own replaced.
    if (dot == std::string::npos || dot < nameStart)
        return image + "." + extension;
    return image.substr(0, dot + 1) + extension;
}

// The first world file of the kind that exists; empty when none does.
std::string ExistingWorldFile(const std::string& image, const WorldFileKind& kind) {
    for (const char* extension : kind.extensions) {
        const std::string name = WithExtension(image, extension);
        if (FileIsThere(name))
            return name;
    }
    return {};
}

double RealOrZero(const std::string& text) {
    double value = 0;
    return ParseReal(TrimOrEmpty(text), value) ? value : 0;
}

// Line 1 (pixel size), line 5 (left x) and line 6 (top y); missing lines read as 0.
bool ReadWorldFile(const std::string& file, double& pixelSize, double& left, double& top) {
    int handle = -1;
    if (!OpenToRead(handle, file))
        return false;
    std::string lines[6];
    // Stops at the first line that cannot be read; the strings after it stay empty and count as 0.
    for (std::string& line : lines)
        if (!ReadTextLine(handle, line))
            break;
    CloseFileHandle(handle);
    pixelSize = RealOrZero(lines[0]);
    // Written as a negation so that a NaN falls back to 1 too, along with zero and negative sizes.
    if (!(pixelSize > 0))
        pixelSize = 1;
    left = RealOrZero(lines[4]);
    top = RealOrZero(lines[5]);
    return true;
}

// The left edge, the top edge and the pixel size a trailer gives; false when the file does not
// end in a trailer that gives a position.
bool ReadTrailer(int handle, int height, double& left, double& top, double& pixelSize) {
    const int64_t length = platform::HandleLength(handle);
    uint8_t last[2];
    // The last byte is the mark and the one before it the version, which decides how far back the
    // position group starts.
    if (length < 2 || platform::ReadHandleAt(handle, last, 2, length - 2) != 2 || last[1] != kTrailerMark)
        return false;
    const int version = last[0];
    int64_t groupBack = 0;
    switch (version) {
    case 2:
        groupBack = kVersion2Group;
        break;
    case 3:
        groupBack = kVersion3Group;
        break;
    case 4:
        // The reserved block ahead of the position block holds nothing the position needs.
        groupBack = kPositionBlockBytes;
        break;
    default:
        return false;
    }
    uint8_t group[20];
    if (length < groupBack || platform::ReadHandleAt(handle, group, 20, length - groupBack) != 20)
        return false;
    const double x = DecodeReal48Double(group);
    const double y = DecodeReal48Double(group + 6);
    const double scale = DecodeReal48Double(group + 12);
    const int dpi = platform::ReadU16LE(group + 18);
    // No writer stores a dpi of 0, and no pixel size follows from it.
    if (dpi == 0)
        return false;
    // The scale is a map scale denominator: 10000 at 254 dpi gives 10000 / 1000 * 25.4 / 254 = 1
    // metre per pixel.
    pixelSize = scale / 1000 * kMillimetresPerInch / dpi;
    left = x;
    // Versions 2 and 3 hold the lower edge, version 4 the top. A lower edge of 1000 with 200 rows
    // of 2 metres gives a top of 1400.
    top = version == 4 ? y : y + height * pixelSize;
    return true;
}

// The file name without its folder and without its extension.
std::string BareName(const std::string& image) {
    std::string name = FileNameOf(image);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

// Lays out the 26-byte reserved block and then the 24-byte position block, each closed by version
// and mark. The position block holds x, y and scale at 6 bytes each and the dpi in 2; bytes not
// set stay zero. The dpi must fit 16 bits, which StoreTrailer checks first.
std::array<uint8_t, kTrailerBytes> TrailerBlock(int dpi, double scale, double x, double y, double reserved) {
    std::array<uint8_t, kTrailerBytes> block{};
    EncodeReal48Double(reserved, block.data());
    block[24] = kTrailerVersion;
    block[25] = kTrailerMark;
    uint8_t* position = block.data() + kReservedBlockBytes;
    EncodeReal48Double(x, position);
    EncodeReal48Double(y, position + 6);
    EncodeReal48Double(scale, position + 12);
    platform::WriteU16LE(position + 18, static_cast<uint16_t>(dpi));
    position[22] = kTrailerVersion;
    position[23] = kTrailerMark;
    return block;
}

// Where a new version-4 trailer goes: over an old full one (the length is kept), over a lone
// position block, or after the end.
int64_t TrailerOffset(int handle, int64_t length) {
    uint8_t pair[2];
    const auto isVersion4 = [&](int64_t at) {
        return at >= 0 && platform::ReadHandleAt(handle, pair, 2, at) == 2 && pair[0] == kTrailerVersion &&
               pair[1] == kTrailerMark;
    };
    // No version-4 ending means an append at the end, so a trailer of version 2 or 3 stays in the
    // file, with the new one behind it as the one that is read.
    if (length < kPositionBlockBytes || !isVersion4(length - 2))
        return length;
    // Looks for the mark that closes the reserved block. In a file of 1050 bytes it lies at 1024,
    // and the new trailer then starts at 1000; without it the position block alone is replaced
    // from 1026 and the file grows by 26 bytes.
    if (length >= kTrailerBytes && isVersion4(length - kPositionBlockBytes - 2))
        return length - kTrailerBytes;
    return length - kPositionBlockBytes;
}

// The read-only image keeps its bytes; its position may go into a world file beside it.
bool OfferWorldFile(const std::string& image, double left, double top, double pixelSize) {
    platform::MessageBoxRequest request;
    request.caption = ShowErrorCaption;
    request.modality = platform::MessageModality::Task;
    request.ownerIsForeground = true;
    // An image kind without a world file leaves nothing to offer, so the user gets a warning
    // instead of a question.
    if (KindOf(image) == nullptr) {
        request.text = image + " is read-only, so its calibration cannot be stored in it.";
        request.icon = platform::MessageIcon::Warning;
        platform::ShowMessageBox(request);
        return false;
    }
    request.text = image + " is read-only, so its calibration cannot be stored in it.\n"
                           "Store the calibration in a world file beside the image instead?";
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    if (platform::ShowMessageBox(request) != platform::AnswerYes)
        return false;
    // The two zeros stand for the lower and right edges, which WriteWorldFile does not use.
    return WriteWorldFile(image, left, 0, 0, top, pixelSize);
}

bool StoreTrailer(const std::string& image, int dpi, double scale, double x, double y, double reserved,
                  bool tellFailure) {
    if (!FileIsThere(image))
        return false;
    // Checked before anything is written: the dpi is stored in 16 bits and used as a divisor, and
    // a position that is not finite would be of no use to a reader.
    if (dpi < 1 || dpi > 65535 || !std::isfinite(scale) || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(reserved))
        return false;
    // A read-only image is not opened for writing. The pixel size is worked out with the same
    // formula as in ReadTrailer, so the world file gives the position the trailer would have
    // given.
    if (platform::IsReadOnlyFile(image))
        return OfferWorldFile(image, x, y, scale / 1000 * kMillimetresPerInch / dpi);
    platform::FileHandle file(image, platform::OpenMode::ReadWrite);
    if (!file) {
        if (tellFailure)
            ShowError("failed to calibrate file");
        return false;
    }
    const int64_t length = platform::HandleLength(file.Get());
    if (length < 0)
        return false;
    const int64_t offset = TrailerOffset(file.Get(), length);
    // Keeps the bytes about to be overwritten: none for an append, 24 for a lone position block,
    // 50 for a full trailer. If they cannot be read back, nothing is written.
    std::vector<uint8_t> old(static_cast<size_t>(length - offset));
    if (!old.empty() && platform::ReadHandleAt(file.Get(), old.data(), static_cast<int64_t>(old.size()),
                                               offset) != static_cast<int64_t>(old.size()))
        return false;
    const auto block = TrailerBlock(dpi, scale, x, y, reserved);
    if (platform::WriteHandleAt(file.Get(), block.data(), kTrailerBytes, offset) &&
        platform::FlushToDisk(file.Get()))
        return true;
    // A short write (a full disk) must not leave half a trailer for the reader to misread.
    platform::WriteHandleAt(file.Get(), old.data(), static_cast<int64_t>(old.size()), offset);
    // Cuts off what the failed write added past the old end; the line above has put the
    // overwritten bytes back.
    platform::TruncateHandle(file.Get(), length);
    return false;
}

std::string Padded(double x) {
    // Aligns the number to the right in 20 columns; a longer one is kept whole.
    std::string text = FormatFixed(x, 8);
    if (text.size() < 20)
        text.insert(0, 20 - text.size(), ' ');
    return text;
}

} // namespace

// Names the file that a read would use: for a BMP with just a "bmw" beside it that file, and with
// no world file at all the "bpw" name. Empty for other image kinds.
std::string WorldFileName(const std::string& image) {
    const WorldFileKind* kind = KindOf(image);
    if (kind == nullptr)
        return {};
    const std::string existing = ExistingWorldFile(image, *kind);
    return existing.empty() ? WithExtension(image, kind->extensions.front()) : existing;
}

bool WorldFileExists(const std::string& image) {
    const WorldFileKind* kind = KindOf(image);
    return kind != nullptr && !ExistingWorldFile(image, *kind).empty();
}

bool ReadImageCalibration(const std::string& image, double& xmin, double& ymin, double& xmax, double& ymax,
                          int width, int height) {
    return ReadImageCalibrationInUnits(image, xmin, ymin, xmax, ymax, width, height,
                                       PreferenceSwitches.assumeWorldFilesInFeet);
}

bool ReadImageCalibrationInUnits(const std::string& image, double& xmin, double& ymin, double& xmax,
                                 double& ymax, int width, int height, bool worldFilesInFeet) {
    // The pixel extent is set first, so a caller that gets false still has usable edges: 0, 0,
    // width and height.
    xmin = 0;
    ymin = 0;
    xmax = width;
    ymax = height;
    ImageCalibrationSource = CalibrationNone;
    double pixelSize = 1, left = 0, top = 0;
    // Derives the right and lower edges, as rows run down from the top. Left 500, top 1000 and 2
    // metres per pixel on 200 by 100 pixels give a right edge of 900 and a lower edge of 800.
    const auto place = [&](int32_t source) {
        xmin = left;
        ymax = top;
        xmax = left + width * pixelSize;
        ymin = top - height * pixelSize;
        ImageCalibrationSource = source;
        return true;
    };

    if (const WorldFileKind* kind = KindOf(image)) {
        const std::string worldFile = ExistingWorldFile(image, *kind);
        if (!worldFile.empty() && ReadWorldFile(worldFile, pixelSize, left, top)) {
            // The setting concerns world files; the position from a trailer is taken as metres.
            if (worldFilesInFeet) {
                pixelSize *= kMetresPerFoot;
                left *= kMetresPerFoot;
                top *= kMetresPerFoot;
            }
            return place(CalibrationWorldFile);
        }
    }

    // A file that cannot be opened ends the search here, so a tile name counts only for an image
    // that can be read.
    platform::FileHandle file(image, platform::OpenMode::Read);
    if (!file)
        return false;
    if (ReadTrailer(file.Get(), height, left, top, pixelSize))
        return place(CalibrationTrailer);

    // Only a whole tile name replaces the pixel extent.
    Real48 x1, y1, x2, y2;
    if (!SheetExtents(BareName(image), x1, y1, x2, y2))
        return false;
    xmin = x1.ToDouble();
    ymin = y1.ToDouble();
    xmax = x2.ToDouble();
    ymax = y2.ToDouble();
    ImageCalibrationSource = CalibrationTileName;
    return true;
}

bool WriteWorldFile(const std::string& image, double xmin, double /*ymin*/, double /*xmax*/, double ymax,
                    double pixelSize) {
    const WorldFileKind* kind = KindOf(image);
    if (kind == nullptr || !std::isfinite(xmin) || !std::isfinite(ymax) || !std::isfinite(pixelSize))
        return false;
    // The reverse of the conversion in ReadImageCalibrationInUnits, so a file written and read
    // under the same setting gives the same metres.
    if (PreferenceSwitches.assumeWorldFilesInFeet) {
        pixelSize /= kMetresPerFoot;
        xmin /= kMetresPerFoot;
        ymax /= kMetresPerFoot;
    }
    std::string text;
    // The six lines in file order: pixel width, two zero rotation terms, the negative row step
    // because y falls from row to row, then the left and top edges.
    for (double value : {pixelSize, 0.0, 0.0, -pixelSize, xmin, ymax})
        text += Padded(value) + "\r\n";
    // Written under the first extension, which ExistingWorldFile also tries first, so a new "bpw"
    // takes precedence over an older "bmw".
    return platform::ReplaceFileContent(WithExtension(image, kind->extensions.front()), text);
}

bool SaveImageCalibration(const std::string& image, bool asWorldFile, double xmin, double ymin, double xmax,
                          double ymax, double pixelSize) {
    if (!FileIsThere(image))
        return false;
    // For a kind without a world file the request is passed over and the position goes into a
    // trailer.
    if (asWorldFile && KindOf(image) != nullptr)
        return WriteWorldFile(image, xmin, ymin, xmax, ymax, pixelSize);
    // The inverse of the formula in ReadTrailer: 1 metre per pixel at 300 dpi gives a scale of
    // about 11811.
    const double scale = pixelSize * 1000 * kSavedDpi / kMillimetresPerInch;
    return StoreTrailer(image, kSavedDpi, scale, xmin, ymax, 0, false);
}

bool AppendCalibrationTrailer(const std::string& image, int dpi, double scale, double x, double y,
                              double reserved) {
    return StoreTrailer(image, dpi, scale, x, y, reserved, false);
}

// Differs from AppendCalibrationTrailer in one point: an image that cannot be opened for writing
// is reported to the user.
bool WriteCalibrationTrailer(const std::string& image, int dpi, double scale, double x, double y,
                             double reserved) {
    return StoreTrailer(image, dpi, scale, x, y, reserved, true);
}

bool SaveTrailerCalibration(const std::string& image, int height, double leftX, double lowerY,
                            double pixelSize) {
    // The trailer holds the top edge, so the image height is added: a lower edge of 1000 and 200
    // rows of 2 metres give 1400.
    return WriteCalibrationTrailer(image, kPrintedDpi, pixelSize * 10000, leftX, lowerY + height * pixelSize,
                                   0);
}

// Goes by the last four characters of the name, so ".tiff" or ".jpeg" returns false. The numbers
// are written as they come, with six decimals and without the conversion to feet that
// WriteWorldFile makes.
bool WriteWorldFileText(const std::string& image, double leftX, double upperY, double pixelSize) {
    static const std::pair<const char*, const char*> endings[] = {
        {".bmp", "bpw"}, {".tif", "tfw"}, {".jpg", "jgw"}};
    const std::string lower = LowerText(image);
    for (const auto& [ending, extension] : endings) {
        if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ending) != 0)
            continue;
        if (!std::isfinite(leftX) || !std::isfinite(upperY) || !std::isfinite(pixelSize))
            return false;
        const std::string size = FormatFixed(pixelSize, 6);
        const std::string text = size + "\r\n0.000000\r\n0.000000\r\n-" + size + "\r\n" +
                                 FormatFixed(leftX, 6) + "\r\n" + FormatFixed(upperY, 6) + "\r\n";
        // The match is made on a lower-case copy, while the new name is cut from the original, so
        // its spelling is kept up to the dot.
        return platform::ReplaceFileContent(image.substr(0, image.size() - 3) + extension, text);
    }
    return false;
}
