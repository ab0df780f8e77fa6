// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/af_Tiff.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "platform/ByteOrder.h"
#include "platform/FileHandle.h"
#include "raster/TiffFile.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace af_Tiff {

namespace {

// No block buffer beyond this, and none larger than the file's bytes could decode to: stored
// data as it is, compressed data by the largest expansion of the usual codecs (an LZW code
// stands for at most 4096 bytes).
constexpr int64_t kLargestBlockBytes = int64_t{1} << 30;
// Floor of the limit that DescribeLayout derives from the file's size, so that a tiny file may
// still have blocks of up to 16 MiB in total.
constexpr int64_t kSmallestBlockLimit = int64_t{16} << 20;
constexpr int64_t kCompressedExpansion = 4096;
constexpr int kUncompressed = 1;
// Decoded pixels of a compressed image are at most this many times its file's bytes, beyond the
// size any image may have.
constexpr int64_t kLargestCompressionRatio = 1000;
// Decoded images up to 64 MiB are exempt from the compression ratio test, since a blank page can
// shrink by far more than 1000 to 1.
constexpr int64_t kPlainImageBytes = int64_t{64} << 20;
// Rows measured between two calls of the progress window.
constexpr int kRowsBetweenProgress = 256;
// Both ends are included: MaxSampleValue passes over samples from 32000 to 33000 when it looks for
// the largest one.
constexpr uint16_t kIgnoredSamplesFrom = 32000;
constexpr uint16_t kIgnoredSamplesTo = 33000;

// The clamp comes before the cast because converting a double outside the range of uint8_t is
// undefined. A NaN would pass through the clamp, so callers must give a number; ScaledFloat
// filters its samples for that reason.
uint8_t Rounded(double value) {
    return static_cast<uint8_t>(std::clamp(std::nearbyint(value), 0.0, 255.0));
}

// A 16-bit sample on the 8-bit scale of the image's largest sample; samples above it (in the
// rows and columns the search leaves out) stay white rather than wrapping round.
uint8_t Scaled(uint16_t value, uint16_t largest) {
    // A largest sample of 0 would divide by zero. It arises when the search meets no counted
    // sample above 0, for instance in an image of fewer than four rows, where no row is searched.
    if (largest == 0)
        return value == 0 ? 0 : 255;
    // With a largest sample of 4095, the value 2048 gives 127.53 and becomes 128; 5000 gives 311
    // and is held at 255.
    return Rounded(static_cast<double>(value) / largest * 255);
}

// Needs at least two entries, because the step divides by entries - 1. Sixteen entries from 0 to
// 255 rise by 17 each, so entry 5 is 85; with start and end exchanged, entry 5 is 170.
std::vector<TiffPaletteEntry> GreyRamp(int entries, double start, double end) {
    std::vector<TiffPaletteEntry> ramp(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        const uint8_t level = Rounded(start + (end - start) * i / (entries - 1));
        ramp[static_cast<size_t>(i)] = {level, level, level, 0};
    }
    return ramp;
}

} // namespace

// The codes are the values of the TIFF compression tag. A code without a case of its own, such as
// JPEG, gets the general word, so the result is text for display and not a test of what can be
// decoded.
std::string CompressionName(int code) {
    switch (code) {
    case 1:
        return "uncompressed";
    case 2:
        return "CCITT group 3";
    case 3:
        return "Facsimile compatible CCITT group 3";
    case 4:
        return "Facsimile compatible CCITT group 4";
    case 5:
        return "LZW";
    case 32773:
        return "PackBits";
    default:
        return "compressed";
    }
}

// libtiff's side of the reader: the handle and the block buffers.
struct TreadTiff::Codec {
    // Members are destroyed in reverse order, so the TIFF object goes before the file handle it
    // was opened on. Keep this order of declaration.
    platform::FileHandle file;
    std::unique_ptr<tifffile::TiffFile> tiff;
    bool tiled = false;
    int planes = 1;
    int64_t blockBytes = 0;    // one strip or one tile
    int64_t planeRowBytes = 0; // one row of one plane as stored
    int64_t tileRowBytes = 0;
    int64_t rawRowBytes = 0; // one row of every sample, interleaved
    // buffers[plane * tilesAcross + tile], one buffer per plane for strips.
    std::vector<std::vector<uint8_t>> buffers;
    // A row gathered from tiles, per plane, and the interleaved row.
    std::vector<std::vector<uint8_t>> planeRows;
    // Where the current row starts in each plane. RawRow sets these pointers anew for each row;
    // they point into buffers or planeRows and go stale when another block is decoded.
    std::vector<const uint8_t*> planeStarts;
    // Filled only for separate planes, where RawRow interleaves the samples; a single plane is
    // read where it lies.
    std::vector<uint8_t> raw;
    // One row in its delivered form, overwritten by the next converted row. A caller that keeps a
    // span from ReadLine must copy it before asking for another row.
    std::vector<uint8_t> delivered;
};

TreadTiff::TreadTiff() : TreadTiff(true) {}
TreadTiff::TreadTiff(bool largestSampleAtOpen) : m_largestSampleAtOpen(largestSampleAtOpen) {}
TreadTiff::~TreadTiff() = default;

bool TreadTiff::IsOpen() const {
    return m_codec != nullptr;
}

// Drops the file and its buffers but leaves the size, extent and other description as they were;
// Open calls ResetDescription as well to clear those.
void TreadTiff::Close() {
    m_codec.reset();
    m_block = -1;
}

// Puts back the values that Open relies on when a tag is absent. The largest possible last tile
// and end column stand for "no window"; the users of these fields limit them to the image's real
// tiles and width.
void TreadTiff::ResetDescription() {
    m_error.clear();
    m_width = m_height = 0;
    m_bitsPerPixel = m_deliveredBits = m_bitsPerSample = m_samplesPerPixel = m_compression = 0;
    m_tileWidth = m_tileLength = 0;
    m_planar = PLANARCONFIG_CONTIG;
    m_photometric = PHOTOMETRIC_RGB;
    m_isGeoTiff = false;
    m_leftX = m_lowerY = m_rightX = m_upperY = 0;
    m_pixelSize = 1;
    m_is48Bit = m_is16BitGrey = m_isGrey = m_whiteIsZero = m_isGreyAlpha = m_isFloatGrey = false;
    m_floatRangeKnown = false;
    m_floatLow = m_floatHigh = 0;
    m_measureAborted = false;
    m_palette.clear();
    m_lineSize = 0;
    m_rowsPerBlock = m_tilesAcross = 0;
    m_block = -1;
    m_blocksDecoded = 0;
    m_firstTile = 0;
    m_lastTile = UINT32_MAX;
    m_firstColumn = 0;
    m_endColumn = INT32_MAX;
    m_maxKnown = false;
    m_maxSample = 0;
}

// Gives the image up after m_codec has been set. It returns false so that DescribeLayout can
// refuse in one statement, and it destroys the codec, so references and TIFF pointers taken from
// it must not be used afterwards.
bool TreadTiff::Refuse(const std::string& fault) {
    m_error = m_fileName + ": " + fault;
    m_codec.reset();
    m_width = 0;
    m_height = 0;
    return false;
}

// Works in a fixed order: open the file, read the tags, choose the delivered layout, size the
// buffers, then build the palette and, if asked, measure the largest sample. There is no return
// value: success shows in IsOpen, and a failure leaves ErrorText-style text in m_error with the
// codec gone.
void TreadTiff::Open(const std::string& fileName) {
    Close();
    ResetDescription();
    m_fileName = fileName;
    auto codec = std::make_unique<Codec>();
    codec->file = platform::FileHandle(fileName, platform::OpenMode::Read);
    if (!codec->file) {
        m_error = fileName + ": the file cannot be opened";
        return;
    }
    const int64_t fileSize = platform::HandleLength(codec->file.Get());
    std::string fault;
    // Read, not mapped: a large image then holds no more memory than the blocks decoded, and a
    // file cut short by another program while it is open gives a read error, not a crash.
    codec->tiff = tifffile::TiffFile::OpenHandle(codec->file.Get(), fileName, "rm", fault);
    if (!codec->tiff) {
        m_error = fileName + ": " + fault;
        return;
    }
    TIFF* tif = codec->tiff->Get();
    // Moving the owner does not move the TIFF object, so tif stays valid. From here on failures go
    // through Refuse, which clears the codec; before this line m_codec is still empty and setting
    // m_error is enough.
    m_codec = std::move(codec);

    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    // The tags are unsigned 32-bit numbers while sizes are kept signed, so this test must come
    // before the casts below.
    if (width > INT32_MAX || height > INT32_MAX) {
        Refuse("the image is too large");
        return;
    }
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
    uint16_t bitsPerSample = 1, samples = 1, compression = kUncompressed, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    m_bitsPerSample = bitsPerSample;
    m_bitsPerPixel = bitsPerSample;
    // Only a file that states its samples per pixel has them multiplied in; otherwise samples
    // keeps its initial 1 and a pixel is one sample. Three samples of 16 bits give 48, the value
    // the layout switch goes by.
    if (TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) == 1)
        m_bitsPerPixel = bitsPerSample * samples;
    m_samplesPerPixel = samples;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    m_compression = compression;
    m_planar = planar;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &m_tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &m_tileLength);
    uint16_t photometric = PHOTOMETRIC_RGB;
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1)
        m_photometric = photometric;
    // JPEG-compressed colour images are stored as luminance and colour differences; libtiff
    // gives them back as red, green and blue when asked.
    if (compression == COMPRESSION_JPEG && m_photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);

    TgeoTiff geo;
    double pixelSize = 1, topY = 0, leftX = 0;
    // Without georeference tags the top edge is set to the height, so at a pixel size of 1 and a
    // left edge of 0 an image of 400 rows spans y from 400 down to 0, one unit a pixel.
    m_isGeoTiff = geo.ReadTags(fileName, pixelSize, topY, leftX);
    if (!m_isGeoTiff)
        topY = m_height;
    m_pixelSize = pixelSize;
    m_leftX = leftX;
    m_upperY = topY;
    m_rightX = leftX + m_width * pixelSize;
    m_lowerY = topY - m_height * pixelSize;

    const bool greyPhotometric =
        m_photometric == PHOTOMETRIC_MINISWHITE || m_photometric == PHOTOMETRIC_MINISBLACK;
    // The layout of the delivered rows.
    switch (sampleFormat == SAMPLEFORMAT_IEEEFP ? 0 : m_bitsPerPixel) {
    // Floating-point samples are sent here whatever their width, so that a 32-bit float is not
    // taken for four colour bytes. A delivered depth of 0 marks a layout that is refused below.
    case 0:
        // Floating-point grey levels come as grey pixels scaled by the image's range.
        m_isFloatGrey = samples == 1 && (bitsPerSample == 32 || bitsPerSample == 64);
        m_bitsPerPixel = 24;
        m_deliveredBits = m_isFloatGrey ? 24 : 0;
        break;
    case 1:
    case 4:
    case 8:
        // Depths up to 8 bits are delivered as palette indices, which needs a single sample: two
        // samples of 4 bits also make 8 bits a pixel but are refused.
        m_deliveredBits = samples == 1 ? m_bitsPerPixel : 0;
        break;
    case 16:
        // Grey levels with an alpha sample are shown as their grey levels.
        m_isGreyAlpha = bitsPerSample == 8 && samples == 2 && greyPhotometric;
        if (m_isGreyAlpha) {
            m_bitsPerPixel = m_deliveredBits = 8;
            break;
        }
        // The kind of layout is recorded before m_bitsPerPixel changes from the stored to the
        // delivered depth. Later code must use m_bitsPerSample and m_samplesPerPixel to find its
        // way in stored rows.
        m_is16BitGrey = bitsPerSample == 16 && samples == 1;
        m_bitsPerPixel = 24;
        m_deliveredBits = m_is16BitGrey ? 24 : 0;
        break;
    case 24:
        m_deliveredBits = bitsPerSample == 8 ? 24 : 0;
        break;
    case 32:
        // Two layouts share this depth: four 8-bit samples, whose colours Deliver reorders, and
        // one 32-bit sample, which it hands over as stored.
        m_deliveredBits =
            (bitsPerSample == 8 && samples == 4) || (bitsPerSample == 32 && samples == 1) ? 32 : 0;
        break;
    case 48:
        m_is48Bit = bitsPerSample == 16 && samples == 3;
        m_bitsPerPixel = 24;
        m_deliveredBits = m_is48Bit ? 24 : 0;
        break;
    default:
        m_deliveredBits = 0;
    }
    // Lab colour is no red, green and blue: nothing is delivered rather than wrong colours.
    if (m_photometric == PHOTOMETRIC_CIELAB || m_photometric == PHOTOMETRIC_ICCLAB ||
        m_photometric == PHOTOMETRIC_ITULAB)
        m_deliveredBits = 0;
    if (m_deliveredBits == 0) {
        Refuse(LayoutName(sampleFormat) + " are not shown");
        return;
    }
    // One-bit images are left out, so black-and-white pictures do not count as grey. The flag also
    // makes Deliver weigh three 8-bit samples into one level when the file calls itself grey.
    m_isGrey = bitsPerSample * samples >= 2 && greyPhotometric;
    m_whiteIsZero = m_photometric == PHOTOMETRIC_MINISWHITE && m_deliveredBits > 0 && m_deliveredBits <= 8;

    // DescribeLayout has already called Refuse when it returns false. It must run before the
    // palette and the largest sample are read, since measuring samples goes through the buffers it
    // allocates.
    if (!DescribeLayout(fileSize))
        return;
    ReadPalette();
    if (m_largestSampleAtOpen && (m_is48Bit || m_is16BitGrey)) {
        // Called for its effect: the value is kept in m_maxSample. An abort by the user during
        // this search makes the whole open fail.
        MaxSampleValue();
        if (m_measureAborted)
            Refuse("reading the image was aborted");
    }
}

bool TreadTiff::DescribeLayout(int64_t fileSize) {
    Codec& codec = *m_codec;
    TIFF* tif = codec.tiff->Get();
    codec.tiled = TIFFIsTiled(tif) != 0;
    // Interleaved samples count as one plane; separate storage has one plane for each sample, and
    // every block then has to be decoded once per plane.
    codec.planes = m_planar == PLANARCONFIG_SEPARATE ? std::max(m_samplesPerPixel, 1) : 1;
    // libtiff's sizes depend on the JPEG colour mode, so they are asked for only now, after Open
    // has set it.
    codec.planeRowBytes = TIFFScanlineSize64(tif);
    // Bits are rounded up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2 bytes. The
    // product is taken in 64 bits because a wide image can exceed 32.
    codec.rawRowBytes = (int64_t{m_width} * m_bitsPerSample * m_samplesPerPixel + 7) / 8;
    if (m_width == 0 || m_height == 0)
        return Refuse("the image has no pixels");
    // RawRow interleaves planes by copying whole bytes, which cannot separate samples that share a
    // byte.
    if (codec.planes > 1 && m_bitsPerSample % 8 != 0)
        return Refuse("separate planes of " + std::to_string(m_bitsPerSample) + "-bit samples are not read");
    int64_t buffers = 0;
    if (codec.tiled) {
        if (m_tileWidth == 0 || m_tileLength == 0)
            return Refuse("the tiles have no size");
        // Rounded up so that a partly filled last tile counts: a width of 1000 with tiles of 256
        // gives 1255 / 256 = 4.
        m_tilesAcross = static_cast<uint32_t>((int64_t{m_width} + m_tileWidth - 1) / m_tileWidth);
        m_rowsPerBlock = m_tileLength;
        codec.blockBytes = TIFFTileSize64(tif);
        codec.tileRowBytes = TIFFTileRowSize64(tif);
        buffers = int64_t{m_tilesAcross} * codec.planes;
    } else {
        m_tileLength = 0;
        uint32_t rowsPerStrip = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        // The TIFF default for rows per strip is the largest 32-bit number and means one strip for
        // the whole image; it becomes the height here. A stated 0 becomes 1, since rows are later
        // divided by this number.
        m_rowsPerBlock = std::clamp<uint32_t>(rowsPerStrip, 1, static_cast<uint32_t>(m_height));
        codec.blockBytes = TIFFStripSize64(tif);
        buffers = codec.planes;
    }
    if (codec.blockBytes <= 0 || codec.planeRowBytes <= 0)
        return Refuse("the image's blocks have no size");
    // Rows are taken from the blocks at whole row lengths: a layout whose rows do not fill its
    // blocks that way (colours stored at a lower resolution than the pixels) is not read.
    const int64_t rowBytes = codec.tiled ? codec.tileRowBytes : codec.planeRowBytes;
    // The least a row of one plane must hold: one sample a pixel for separate planes, all samples
    // otherwise. It is compared with libtiff's own row size, so that reading a full row cannot run
    // past the row's bytes.
    const int64_t storedRow =
        codec.planes > 1 ? (int64_t{m_width} * m_bitsPerSample + 7) / 8 : codec.rawRowBytes;
    if (rowBytes * m_rowsPerBlock > codec.blockBytes || codec.planeRowBytes < storedRow)
        return Refuse("the layout of the image's blocks is not read");
    const int64_t expansion = m_compression == kUncompressed ? 1 : kCompressedExpansion;
    // The comparison by division keeps fileSize * expansion from overflowing. A compressed file of
    // 100 KiB gets 400 MiB, one above 256 KiB gets the full 1 GiB, and an uncompressed file of 1
    // MiB is raised to the floor of 16 MiB.
    const int64_t limit =
        std::min(kLargestBlockBytes, std::max(kSmallestBlockLimit, fileSize > kLargestBlockBytes / expansion
                                                                       ? kLargestBlockBytes
                                                                       : fileSize * expansion));
    // The limit covers all buffers together, because a tiled image holds a whole row of tiles for
    // every plane. Dividing the limit avoids a product that could overflow.
    if (codec.blockBytes > limit / buffers)
        return Refuse("a block of the image is larger than the file can hold");
    if (codec.tiled && codec.tileRowBytes * m_tilesAcross > limit)
        return Refuse("a row of tiles is larger than the file can hold");
    // Every stored block lies within the file: a block past its end is a file cut short.
    const uint32_t blocks = TIFFNumberOfStrips(tif);
    // Blocks of 0 bytes are passed over here, as nothing is stored for them. The offset is
    // compared with the file size first; only then is fileSize - offset, which is unsigned,
    // certain not to wrap round.
    for (uint32_t i = 0; i < blocks; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i);
        const uint64_t bytes = TIFFGetStrileByteCount(tif, i);
        if (bytes > 0 && (offset > static_cast<uint64_t>(fileSize) || bytes > fileSize - offset))
            return Refuse(std::string(codec.tiled ? "tile " : "strip ") + std::to_string(i + 1) + " of " +
                          std::to_string(blocks) + " lies past the end of the file (the file is cut short)");
    }
    // Compressed data expands by a bounded ratio in any real image; pixels beyond it would take
    // minutes to decode from a small file made to do just that.
    const int64_t imageBytes = codec.rawRowBytes * m_height;
    // Dividing the image's bytes avoids an overflow on the file's side. For a file of 100,000
    // bytes, 100,000,000 bytes of pixels pass and 100,001,000 are refused.
    if (m_compression != kUncompressed && imageBytes > kPlainImageBytes &&
        imageBytes / kLargestCompressionRatio > fileSize)
        return Refuse("its " + std::to_string(imageBytes >> 20) + " MB of pixels cannot come from " +
                      std::to_string(fileSize >> 10) + " KB of compressed data");
    codec.buffers.assign(static_cast<size_t>(buffers), {});
    for (auto& buffer : codec.buffers)
        buffer.resize(static_cast<size_t>(codec.blockBytes));
    if (codec.tiled)
        codec.planeRows.assign(static_cast<size_t>(codec.planes),
                               std::vector<uint8_t>(static_cast<size_t>(codec.tileRowBytes * m_tilesAcross)));
    codec.planeStarts.resize(static_cast<size_t>(codec.planes));
    codec.raw.resize(static_cast<size_t>(codec.rawRowBytes));
    // The delivered row can differ in size from the stored one: 100 pixels of 16-bit grey are
    // stored in 200 bytes and delivered in 300, while 1-bit rows stay packed.
    m_lineSize = (int64_t{m_width} * m_deliveredBits + 7) / 8;
    codec.delivered.resize(static_cast<size_t>(m_lineSize));
    return true;
}

// Only rows delivered as indices have a palette; for other depths it stays empty. For grey images
// the ramp carries the meaning of the indices, so the row bytes need no inversion when 0 stands
// for white.
void TreadTiff::ReadPalette() {
    if (m_deliveredBits != 1 && m_deliveredBits != 4 && m_deliveredBits != 8)
        return;
    const int entries = 1 << m_deliveredBits;
    switch (m_photometric) {
    case PHOTOMETRIC_MINISWHITE:
        m_palette = GreyRamp(entries, 255, 0);
        return;
    case PHOTOMETRIC_MINISBLACK:
        m_palette = GreyRamp(entries, 0, 255);
        return;
    case PHOTOMETRIC_PALETTE: {
        uint16_t* red = nullptr;
        uint16_t* green = nullptr;
        uint16_t* blue = nullptr;
        if (TIFFGetField(m_codec->tiff->Get(), TIFFTAG_COLORMAP, &red, &green, &blue) != 1 ||
            red == nullptr || green == nullptr || blue == nullptr) {
            TellUser("a");
            return;
        }
        // Colour maps should hold 16-bit values; some writers store 8-bit ones. A map with any
        // value above 255 is taken as 16-bit throughout, so that its dark entries stay dark.
        bool sixteenBit = false;
        for (int i = 0; i < entries; ++i)
            sixteenBit = sixteenBit || red[i] > 255 || green[i] > 255 || blue[i] > 255;
        // A 16-bit map keeps its high byte, so 65535 becomes 255 and 200 becomes 0; in a map with
        // no value above 255 the same 200 stays 200.
        const auto byteOf = [sixteenBit](uint16_t value) {
            return static_cast<uint8_t>(sixteenBit ? value >> 8 : value);
        };
        m_palette.resize(static_cast<size_t>(entries));
        for (int i = 0; i < entries; ++i)
            m_palette[static_cast<size_t>(i)] = {byteOf(red[i]), byteOf(green[i]), byteOf(blue[i]), 0};
        return;
    }
    default:
        m_palette.assign(static_cast<size_t>(entries), TiffPaletteEntry{});
    }
}

// Adds the error text to a failed DecodeBlock. Rows are counted from 1 in the message: block 2 of
// 16-row strips in an image of 40 rows is reported as rows 33 to 40.
bool TreadTiff::LoadBlock(int64_t block) {
    if (!DecodeBlock(block)) {
        const std::string& fault = m_codec->tiff->Fault();
        m_error = m_fileName + ": " + (m_codec->tiled ? "the tiles of rows " : "the strip of rows ") +
                  std::to_string(block * m_rowsPerBlock + 1) + " to " +
                  std::to_string(std::min<int64_t>((block + 1) * m_rowsPerBlock, m_height)) +
                  " cannot be decoded" + (fault.empty() ? std::string() : ": " + fault);
        return false;
    }
    return true;
}

// Fills the buffers with one strip, or with the window's tiles of one row of tiles, for each
// plane. Afterwards m_block tells RawRow and VisitStoredRow which block the buffers hold, so
// neighbouring rows are served without decoding again.
bool TreadTiff::DecodeBlock(int64_t block) {
    Codec& codec = *m_codec;
    TIFF* tif = codec.tiff->Get();
    // Cleared before any buffer is overwritten: if a later tile or plane fails, the half-replaced
    // buffers are not taken for a complete block.
    m_block = -1;
    for (int plane = 0; plane < codec.planes; ++plane) {
        const auto sample = static_cast<uint16_t>(plane);
        const auto firstRow = static_cast<uint32_t>(block * m_rowsPerBlock);
        if (codec.tiled) {
            for (uint32_t i = m_firstTile; i <= std::min(m_lastTile, m_tilesAcross - 1); ++i) {
                // libtiff expects pixel coordinates here, not tile numbers, hence the product with
                // the tile width. Tiles outside the window are not decoded and their buffers keep
                // older contents.
                const uint32_t tile = TIFFComputeTile(tif, i * m_tileWidth, firstRow, 0, sample);
                std::vector<uint8_t>& buffer = codec.buffers[plane * m_tilesAcross + i];
                const tmsize_t got = TIFFReadEncodedTile(tif, tile, buffer.data(), codec.blockBytes);
                if (got < 0)
                    return false;
                // A block that decodes to fewer bytes than its full size is completed with zeros;
                // otherwise rows of the block decoded before would show through.
                std::fill(buffer.begin() + got, buffer.end(), 0);
            }
        } else {
            const uint32_t strip = TIFFComputeStrip(tif, firstRow, sample);
            if (strip >= TIFFNumberOfStrips(tif))
                return false;
            std::vector<uint8_t>& buffer = codec.buffers[static_cast<size_t>(plane)];
            const tmsize_t got = TIFFReadEncodedStrip(tif, strip, buffer.data(), codec.blockBytes);
            if (got < 0)
                return false;
            std::fill(buffer.begin() + got, buffer.end(), 0);
        }
    }
    m_block = block;
    ++m_blocksDecoded;
    return true;
}

// Returns the row in its stored sample format, or null when its block cannot be decoded. The
// pointer leads into the codec's buffers and holds only until the next row is asked for. Pixel
// positions count from the image's left edge even under a column window, and columns outside the
// window are not meaningful.
const uint8_t* TreadTiff::RawRow(int row) {
    Codec& codec = *m_codec;
    const int64_t block = row / m_rowsPerBlock;
    const int64_t rowInBlock = row % m_rowsPerBlock;
    if (block != m_block && !LoadBlock(block))
        return nullptr;
    // One row of each plane: straight from the strip, or gathered from the tiles of the block.
    std::vector<const uint8_t*>& planeRows = codec.planeStarts;
    for (int plane = 0; plane < codec.planes; ++plane) {
        if (codec.tiled) {
            std::vector<uint8_t>& gathered = codec.planeRows[static_cast<size_t>(plane)];
            for (uint32_t i = m_firstTile; i <= std::min(m_lastTile, m_tilesAcross - 1); ++i) {
                const uint8_t* tile = codec.buffers[plane * m_tilesAcross + i].data();
                // Each tile goes to its place in the full row, not to the start of the window, so
                // that callers can index by image column. The row of the last tile may reach
                // beyond the image's width, which planeRows has room for.
                std::memcpy(gathered.data() + i * codec.tileRowBytes, tile + rowInBlock * codec.tileRowBytes,
                            static_cast<size_t>(codec.tileRowBytes));
            }
            planeRows[static_cast<size_t>(plane)] = gathered.data();
        } else {
            planeRows[static_cast<size_t>(plane)] =
                codec.buffers[static_cast<size_t>(plane)].data() + rowInBlock * codec.planeRowBytes;
        }
    }
    if (codec.planes == 1)
        return planeRows[0];
    // Separate planes: sample k of pixel x comes from plane k.
    const size_t sampleBytes = static_cast<size_t>(m_bitsPerSample / 8);
    const size_t pixelBytes = sampleBytes * static_cast<size_t>(codec.planes);
    uint8_t* out = codec.raw.data();
    // For three planes of 16-bit samples, sample 1 of pixel 10 goes to byte 10 * 6 + 2 = 62 of the
    // interleaved row and comes from byte 20 of plane 1.
    for (int x = std::max(0, m_firstColumn); x < std::min(m_width, m_endColumn); ++x)
        for (int plane = 0; plane < codec.planes; ++plane)
            std::memcpy(out + static_cast<size_t>(x) * pixelBytes + plane * sampleBytes,
                        planeRows[static_cast<size_t>(plane)] + static_cast<size_t>(x) * sampleBytes,
                        sampleBytes);
    return out;
}

// True when a stored row differs from what Deliver gives only in the order of its colour bytes, so
// a caller can use VisitStoredRow and reorder them itself. Grey images are left out because
// Deliver combines their samples.
bool TreadTiff::StoresColourBytes() const {
    return m_codec && m_codec->planes == 1 && m_bitsPerSample == 8 && !m_isGrey &&
           ((m_deliveredBits == 24 && m_samplesPerPixel == 3) ||
            (m_deliveredBits == 32 && m_samplesPerPixel == 4));
}

// Hands over stored pixels in place, without gathering or converting them: one run for a strip,
// one for each tile of the window. The bytes belong to the block buffers and must be used within
// the callback. Separate planes are refused, since no single run holds their complete pixels.
bool TreadTiff::VisitStoredRow(
    int row, const std::function<void(int32_t firstColumn, int32_t columns, const uint8_t* bytes)>& run) {
    if (!m_codec || m_deliveredBits == 0 || row < 0 || row >= m_height || m_codec->planes != 1)
        return false;
    Codec& codec = *m_codec;
    const int64_t block = row / m_rowsPerBlock;
    const int64_t rowInBlock = row % m_rowsPerBlock;
    if (block != m_block && !LoadBlock(block))
        return false;
    const int64_t pixelBits = int64_t{m_bitsPerSample} * m_samplesPerPixel;
    if (!codec.tiled) {
        const int32_t first = std::max(0, m_firstColumn), end = std::min(m_width, m_endColumn);
        if (end > first)
            run(first, end - first,
                codec.buffers[0].data() + rowInBlock * codec.planeRowBytes + first * pixelBits / 8);
        return true;
    }
    for (uint32_t i = m_firstTile; i <= std::min(m_lastTile, m_tilesAcross - 1); ++i) {
        const auto first = static_cast<int32_t>(i * m_tileWidth);
        // The last tile is cut at the image's edge: with a width of 1000 and tiles of 256, the
        // fourth run starts at column 768 and has 232 columns.
        const auto columns = static_cast<int32_t>(std::min<int64_t>(m_tileWidth, m_width - int64_t{first}));
        run(first, columns, codec.buffers[i].data() + rowInBlock * codec.tileRowBytes);
    }
    return true;
}

// Limits decoding and conversion to some columns; a negative first column removes the limit. The
// last column is included in the arguments, while m_endColumn is one past it. With 256-pixel tiles
// and a width of 1000, columns 300 to 600 select tiles 1 and 2 and so deliver columns 256 to 767.
void TreadTiff::SetColumnWindow(int firstColumn, int lastColumn) {
    uint32_t firstTile = 0, lastTile = UINT32_MAX;
    int32_t first = 0, end = INT32_MAX;
    if (firstColumn >= 0 && m_width > 0) {
        // Brought inside the image first, because the clamp on the next line needs its lower bound
        // to be no greater than its upper one.
        first = std::min(firstColumn, m_width - 1);
        end = std::clamp(lastColumn, first, m_width - 1) + 1;
        if (m_tileWidth > 0) {
            firstTile = static_cast<uint32_t>(first) / m_tileWidth;
            lastTile = static_cast<uint32_t>(end - 1) / m_tileWidth;
            // Whole tiles are decoded, so their columns are delivered too.
            first = static_cast<int32_t>(firstTile * m_tileWidth);
            end = static_cast<int32_t>(std::min<int64_t>(m_width, int64_t{lastTile + 1} * m_tileWidth));
        }
    }
    // A block decoded for other tiles than the window's does not serve it.
    if (firstTile < m_firstTile || lastTile > m_lastTile)
        m_block = -1;
    m_firstTile = firstTile;
    m_lastTile = lastTile;
    m_firstColumn = first;
    m_endColumn = end;
}

// Converts a row from RawRow to the delivered layout. The span covers the full width even under a
// column window; bytes outside the window may be left from earlier rows. Some layouts come back as
// a view of the stored bytes, others in the shared delivered buffer, so either way the span is
// short-lived.
std::span<const uint8_t> TreadTiff::Deliver(const uint8_t* raw) {
    Codec& codec = *m_codec;
    const auto width = static_cast<size_t>(std::min(m_width, m_endColumn));
    const auto firstX = static_cast<size_t>(std::max(0, m_firstColumn));
    uint8_t* out = codec.delivered.data();
    if (m_isGreyAlpha) {
        // Pixels are pairs of grey and alpha, so the even bytes are the levels and the alpha is
        // dropped.
        for (size_t x = firstX; x < width; ++x)
            out[x] = raw[2 * x];
        return codec.delivered;
    }
    if (m_isFloatGrey) {
        for (size_t x = firstX; x < width; ++x) {
            const uint8_t level = ScaledFloat(FloatSample(raw, x));
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = level;
        }
        return codec.delivered;
    }
    if (m_deliveredBits <= 8 || (m_deliveredBits == 32 && m_samplesPerPixel == 1))
        return {raw, static_cast<size_t>(m_lineSize)};
    if (m_is48Bit || m_is16BitGrey) {
        const uint16_t largest = MaxSampleValue();
        // Copied byte by byte because the row need not be aligned for 16-bit access. libtiff has
        // already put the samples in the machine's byte order.
        const auto sampleAt = [raw](size_t i) {
            uint16_t value;
            std::memcpy(&value, raw + 2 * i, 2);
            return value;
        };
        for (size_t x = firstX; x < width; ++x) {
            if (m_is16BitGrey) {
                const uint8_t level = Scaled(sampleAt(x), largest);
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = level;
            } else {
                // Stored order is red, green, blue and delivered order is blue, green, red, so
                // sample 2 of the pixel goes first. One largest value serves all three colours,
                // which keeps their proportions.
                out[3 * x] = Scaled(sampleAt(3 * x + 2), largest);
                out[3 * x + 1] = Scaled(sampleAt(3 * x + 1), largest);
                out[3 * x + 2] = Scaled(sampleAt(3 * x), largest);
            }
        }
        return codec.delivered;
    }
    if (m_deliveredBits == 24 && m_isGrey) {
        for (size_t x = firstX; x < width; ++x) {
            const uint8_t* pixel = raw + 3 * x;
            // The weights add up to 1, so equal samples keep their level; 100, 150 and 200 give
            // 140.75 and become 141.
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] =
                Rounded(0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2]);
        }
        return codec.delivered;
    }
    // Red, green, blue (and a fourth sample) to blue, green, red.
    const size_t pixelBytes = m_deliveredBits == 24 ? 3 : 4;
    for (size_t x = firstX; x < width; ++x) {
        const uint8_t* from = raw + x * pixelBytes;
        uint8_t* to = out + x * pixelBytes;
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        if (pixelBytes == 4)
            to[3] = from[3];
    }
    return codec.delivered;
}

// An empty span means no row: nothing open, a row outside the image, or a block that cannot be
// decoded, in which case m_error names its rows.
std::span<const uint8_t> TreadTiff::ReadLine(int row) {
    if (m_planar == PLANARCONFIG_SEPARATE && m_samplesPerPixel > 1)
        return ReadPlanarLine(row);
    if (!m_codec || m_deliveredBits == 0 || row < 0 || row >= m_height)
        return {};
    // (The range is found before the row is read: finding it reads every block.)
    if (m_isFloatGrey)
        FindFloatRange();
    const uint8_t* raw = RawRow(row);
    return raw == nullptr ? std::span<const uint8_t>() : Deliver(raw);
}

std::span<const uint8_t> TreadTiff::ReadPlanarLine(int row) {
    if (!m_codec || m_deliveredBits == 0 || row < 0 || row >= m_height)
        return {};
    // (The range is found before the row is read: finding it reads every block.)
    if (m_isFloatGrey)
        FindFloatRange();
    const uint8_t* raw = RawRow(row);
    return raw == nullptr ? std::span<const uint8_t>() : Deliver(raw);
}

// Supplies the subject of the sentence Open completes with "are not shown", for example "images of
// 2 samples of 16 bits a pixel". Lab colour is named first because it is refused whatever its
// sample layout.
std::string TreadTiff::LayoutName(int sampleFormat) const {
    if (m_photometric == PHOTOMETRIC_CIELAB || m_photometric == PHOTOMETRIC_ICCLAB ||
        m_photometric == PHOTOMETRIC_ITULAB)
        return "images of CIELab colour";
    const char* kind = sampleFormat == SAMPLEFORMAT_IEEEFP ? " floating-point"
                       : sampleFormat == SAMPLEFORMAT_INT  ? " signed"
                                                           : "";
    return "images of " + std::to_string(m_samplesPerPixel) +
           (m_samplesPerPixel == 1 ? " sample" : " samples") + " of " + std::to_string(m_bitsPerSample) +
           kind + " bits a pixel";
}

// Expects 32-bit samples when they are not 64-bit, which holds because Open accepts no other
// floating-point width.
double TreadTiff::FloatSample(const uint8_t* raw, size_t x) const {
    if (m_bitsPerSample == 64) {
        double value;
        std::memcpy(&value, raw + 8 * x, 8);
        return value;
    }
    float value;
    std::memcpy(&value, raw + 4 * x, 4);
    return value;
}

uint8_t TreadTiff::ScaledFloat(double value) const {
    if (!std::isfinite(value) || !(m_floatHigh > m_floatLow))
        return 0;
    return Rounded((value - m_floatLow) / (m_floatHigh - m_floatLow) * 255);
}

void TreadTiff::FindFloatRange() {
    if (m_floatRangeKnown || !m_codec)
        return;
    // Set before the search so that it runs once for an open image, even if it is aborted or meets
    // a block that cannot be decoded; the range found up to then is the one used.
    m_floatRangeKnown = true;
    // Every row and column counts, whatever window the rows are delivered for.
    const uint32_t firstTile = m_firstTile, lastTile = m_lastTile;
    const int32_t firstColumn = m_firstColumn, endColumn = m_endColumn;
    // Removes the column window for the search; the saved fields are put back at the end. Clearing
    // m_block as well makes the first row decode its block for all tiles.
    SetColumnWindow(-1, -1);
    m_block = -1;
    // Starting from opposite infinities lets the first finite sample set both ends. If there is
    // none, low stays above high, the stored range remains 0 to 0 and ScaledFloat gives black.
    double low = INFINITY, high = -INFINITY;
    for (int row = 0; row < m_height; ++row) {
        if (row % kRowsBetweenProgress == 0 && !ProgressFraction(row, m_height)) {
            m_measureAborted = true;
            break;
        }
        const uint8_t* raw = RawRow(row);
        if (raw == nullptr)
            break;
        for (int32_t x = 0; x < m_width; ++x) {
            const double value = FloatSample(raw, static_cast<size_t>(x));
            if (std::isfinite(value)) {
                low = std::min(low, value);
                high = std::max(high, value);
            }
        }
    }
    if (low <= high) {
        m_floatLow = low;
        m_floatHigh = high;
    }
    m_firstTile = firstTile;
    m_lastTile = lastTile;
    m_firstColumn = firstColumn;
    m_endColumn = endColumn;
    // The next row is decoded afresh for the restored window. Rows obtained before the search are
    // stale by now, as it has reused the same buffers.
    m_block = -1;
}

// Only the file's own name is used, so images of the same name in different folders share one
// cache file. The path stored inside tells them apart: the one measured last replaces the other's
// entry.
std::string TreadTiff::MaxCacheFile() const {
    std::string name = FileNameOf(m_fileName);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return TempFolder() + name + ".max";
}

// Finds the value that Scaled maps to white. It is looked for in memory, then in the cache file,
// and only then in the image, which means decoding nearly all of it. The search reuses the block
// buffers, so a row pointer obtained before it no longer holds its row.
uint16_t TreadTiff::MaxSampleValue() {
    if (m_maxKnown || !m_codec || !(m_is48Bit || m_is16BitGrey))
        return m_maxSample;
    // The cache holds the value, then the image's size, modification time and full path.
    const platform::FileStatus status = platform::StatPath(m_fileName);
    const std::string path = platform::NativePath(m_fileName);
    platform::ByteWriter key;
    key.U64(status.size);
    key.I64(status.modifiedNanoseconds);
    key.Raw(path);
    const std::string cacheFile = MaxCacheFile();
    if (const auto cached = platform::ReadWholeFile(cacheFile)) {
        // The size is compared first so that memcmp stays within the cached bytes. A change in the
        // image's size, time or path makes the comparison fail and the image is measured again.
        if (cached->size() == 2 + key.Size() &&
            std::memcmp(cached->data() + 2, key.Bytes().data(), key.Size()) == 0) {
            m_maxSample = platform::ReadU16LE(reinterpret_cast<const uint8_t*>(cached->data()));
            m_maxKnown = true;
            return m_maxSample;
        }
    }
    // Every column counts, whatever window the rows are delivered for.
    const uint32_t firstTile = m_firstTile, lastTile = m_lastTile;
    const int32_t firstColumn = m_firstColumn, endColumn = m_endColumn;
    SetColumnWindow(-1, -1);
    m_block = -1;
    uint16_t largest = 0;
    const int64_t samples = int64_t{m_width} * m_samplesPerPixel;
    bool aborted = false;
    // The first two rows and the last one are left out: an image of 100 rows is searched from row
    // 2 to row 98.
    for (int row = 2; row <= m_height - 2; ++row) {
        // A large image takes a while: the progress window answers, and Abort ends the search.
        if (row % kRowsBetweenProgress == 0 && !ProgressFraction(row, m_height)) {
            aborted = true;
            break;
        }
        const uint8_t* raw = RawRow(row);
        if (raw == nullptr)
            break;
        // Counts samples, not pixels, so in a colour image only the first red and the last blue
        // sample of the row are left out.
        for (int64_t i = 1; i < samples - 1; ++i) {
            uint16_t value;
            std::memcpy(&value, raw + 2 * i, 2);
            if (value >= kIgnoredSamplesFrom && value <= kIgnoredSamplesTo)
                continue;
            largest = std::max(largest, value);
        }
    }
    // Kept in memory even after an abort, so that this open image is not searched again; only the
    // cache file is withheld in that case.
    m_maxSample = largest;
    m_maxKnown = true;
    m_firstTile = firstTile;
    m_lastTile = lastTile;
    m_firstColumn = firstColumn;
    m_endColumn = endColumn;
    m_block = -1;
    // A search cut short is not kept: the next open measures the whole image again.
    if (aborted) {
        m_measureAborted = true;
        return m_maxSample;
    }
    // The value comes first and the key after it, the layout that the reading above expects.
    platform::ByteWriter cache;
    cache.U16(largest);
    cache.Raw(key.Bytes().data(), key.Size());
    platform::ReplaceFileContent(cacheFile, std::string(cache.Bytes().begin(), cache.Bytes().end()));
    return m_maxSample;
}

} // namespace af_Tiff
