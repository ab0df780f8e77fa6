// SPDX-License-Identifier: GPL-3.0-or-later
// The large image: opening, reading blocks of rows, colour adjustment and drawing the view.
#include "raster/LargeBitmap.h"

#include "base/aError.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "base/nTypes.h"
#include "platform/ByteOrder.h"
#include "platform/DibRows.h"
#include "platform/FileSystem.h"
#include "platform/StretchPixels.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"
#include "raster/ab_BMP.h"
#include "raster/nBlend.h"

#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

using platform::CanvasRect;
using platform::ColourRef;
using platform::DeviceContext;

// Opens an image, reads its rows in blocks, adjusts their colours and draws the view given by
// centre and zoom onto a canvas. Open chooses between a bitmap file read by offset, a row reader,
// and a view reader that needs no block buffer. DrawView turns centre and zoom into a window of
// pixels and passes it to the view reader, to one of the shrinking routines, or block by block
// through ReadRowBlock, BlockImage and DrawBlock. The single buffer holds one block, bottom row
// first, so a block is drawn before the next is read. Open resets the drawing options, so they are
// set after it.
constexpr ColourRef kWhite = platform::RgbColour(255, 255, 255);
constexpr ColourRef kLightGrey = platform::RgbColour(192, 192, 192); // the base library's light grey
constexpr ColourRef kShadowGrey = platform::RgbColour(128, 128, 128);
constexpr int kShadowPixels = 12;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitfields = 3;
// Run-length images are decoded whole: up to 256 MB of pixels.
constexpr int kRunLengthAllocationMegabytes = 256;
constexpr uint32_t kGreenMask565 = 0x07E0;

int Rounded(double value) {
    // The clamp to 2^29 keeps the cast defined and leaves room for adding offsets in int. In the
    // default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(std::clamp(value, -double(1 << 29), double(1 << 29))));
}

// A colour reference as a colour of a bitmap's colour table.
QRgb TableColour(ColourRef colour) {
    return qRgb(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
}

// The image's own bitmap format for its depth.
QImage::Format FormatOfDepth(int bits) {
    switch (bits) {
    case 1:
    case 4:
    case 8:
        return QImage::Format_Indexed8;
    case 15:
        return QImage::Format_RGB555;
    case 16:
        return QImage::Format_RGB16;
    case 24:
        return QImage::Format_RGB888;
    default:
        return QImage::Format_RGB32;
    }
}

// The format of a block of delivered rows: palette indices unpacked to one byte, the 16-bit
// layouts, blue-green-red bytes, or 32-bit colour.
QImage::Format BlockFormatOfDepth(int bits) {
    switch (bits) {
    case 15:
        return QImage::Format_RGB555;
    case 16:
        return QImage::Format_RGB16;
    case 24:
    case 32:
        // Colour blocks are made in the canvas's own format, so that stretching them needs no
        // conversion first.
        return QImage::Format_RGB32;
    default:
        return QImage::Format_Indexed8;
    }
}

bool DrawsThroughReader(int32_t kind) {
    return kind == FileTypeTiff || kind == FileTypeJpeg || kind == FileTypeIdrisiRaster ||
           kind == FileTypeIdrisiImage || kind == FileTypeOrthoquad;
}

} // namespace

// Copies `count` pixels from `firstColumn` on into one scan line of the given format. The 16-bit
// and blue-green-red cases copy bytes unchanged, so the row must already have that layout; the
// caller sees to it that the row holds all the columns and `out` the result.
void ColumnsToLine(const uint8_t* row, int bitsPerPixel, int firstColumn, int count, uint8_t* out,
                   QImage::Format format) {
    const auto indexAt = [&](int column) -> uint8_t {
        switch (bitsPerPixel) {
        case 1:
            // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted right by 5.
            return static_cast<uint8_t>((row[column >> 3] >> (7 - (column & 7))) & 1);
        case 4:
            // An even column is the high half of its byte: columns 4 and 5 are the high and low
            // halves of byte 2.
            return static_cast<uint8_t>((column & 1) ? row[column >> 1] & 0x0F : row[column >> 1] >> 4);
        default:
            return row[column];
        }
    };
    switch (format) {
    case QImage::Format_Mono:
        // The loop only sets bits, so the line is cleared first, rounded up to whole bytes: 10
        // pixels take 2.
        std::memset(out, 0, (static_cast<size_t>(count) + 7) / 8);
        for (int x = 0; x < count; ++x)
            if (indexAt(firstColumn + x) != 0)
                out[x >> 3] = static_cast<uint8_t>(out[x >> 3] | (0x80 >> (x & 7)));
        break;
    case QImage::Format_Indexed8:
        if (bitsPerPixel == 8)
            std::memcpy(out, row + firstColumn, static_cast<size_t>(count));
        else
            for (int x = 0; x < count; ++x)
                out[x] = indexAt(firstColumn + x);
        break;
    case QImage::Format_RGB555:
    case QImage::Format_RGB16:
        std::memcpy(out, row + 2 * static_cast<size_t>(firstColumn), 2 * static_cast<size_t>(count));
        break;
    case QImage::Format_BGR888:
        std::memcpy(out, row + 3 * static_cast<size_t>(firstColumn), 3 * static_cast<size_t>(count));
        break;
    case QImage::Format_RGB888:
        for (int x = 0; x < count; ++x) {
            const uint8_t* pixel = row + 3 * static_cast<size_t>(firstColumn + x);
            out[3 * x] = pixel[2];
            out[3 * x + 1] = pixel[1];
            out[3 * x + 2] = pixel[0];
        }
        break;
    // 32-bit output from rows of 24 bits, or else of 32. The top byte is forced to 255, as the
    // format expects: blue 0x10, green 0x20 and red 0x30 give 0xFF302010.
    default: {
        auto* to = reinterpret_cast<uint32_t*>(out);
        if (bitsPerPixel == 24) {
            const uint8_t* pixel = row + 3 * static_cast<size_t>(firstColumn);
            for (int x = 0; x < count; ++x, pixel += 3)
                to[x] = 0xFF000000u | (uint32_t{pixel[2]} << 16) | (uint32_t{pixel[1]} << 8) | pixel[0];
        } else {
            for (int x = 0; x < count; ++x)
                to[x] = platform::ReadU32LE(row + 4 * static_cast<size_t>(firstColumn + x)) | 0xFF000000u;
        }
        break;
    }
    }
}

// Where the view lies in the image: the real window in image pixels and its centre.
struct TLargeBitmap::Window {
    // The centre stays exact while the edges are clamped, because DrawView places the image on the
    // canvas by its distance from the centre.
    double centreColumn = 0, centreRow = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
};

TLargeBitmap::TLargeBitmap() = default;

TLargeBitmap::~TLargeBitmap() {
    Close();
}

void TLargeBitmap::ResetOptions() {
    Opacity = 100;
    Intensity = RedPercent = GreenPercent = BluePercent = 100;
    NaturalColours = true;
    Greyscale = false;
    // Mode 2 draws 1-bit images as a plain copy in their two colours; 0 and 1 draw ink in
    // InkColour.
    OneBitMode = 2;
    InkColour = 0;
    OpaqueCopy = false;
    BackgroundFill = false;
    DropShadow = false;
}

// Releases the sources and the buffer but leaves the file name and error text, so Open can set
// m_error and then call this.
void TLargeBitmap::Close() {
    m_open = false;
    m_file.Reset();
    m_reader.reset();
    m_ecw.reset();
    m_mrSid.reset();
    m_header.clear();
    m_block.clear();
    // Clearing alone keeps the capacity; this asks for the block's memory to be given back.
    m_block.shrink_to_fit();
    m_rowsPerBlock = 0;
}

void TLargeBitmap::Open(const std::string& fileName) {
    Close();
    m_fileName = fileName;
    m_error.clear();
    ResetOptions();
    m_rowsRead = m_blocksDrawn = 0;
    int32_t width = 0, height = 0, bits = 0;
    m_kind = ImageSizeAndKind(fileName, width, height, bits);
    // Set for bitmap files only; the other kinds are asked for rows by their number from the top.
    m_topDown = m_kind == FileTypeBitmap && ImageTopDown;
    if (width <= 0 || height <= 0) {
        m_error =
            fileName + (m_kind == FileTypeEcw || m_kind == FileTypeMrSid
                            ? ": the image cannot be read: its plugin is not installed or does not read it"
                            : ": the image's size cannot be read");
        // The reader of the kind says why, where it can.
        if (!platform::StatPath(fileName).exists)
            m_error = fileName + ": the file is not there";
        else if (m_kind == FileTypeBitmap)
            OpenBitmapFile();
        else if (DrawsThroughReader(m_kind))
            OpenReader();
        Close();
        return;
    }
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bits;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    m_metresPerPixel = ImageExtent(fileName, xmin, ymin, xmax, ymax);
    m_calibrationSource = ImageCalibrationSource;
    // Written as a negated comparison so that NaN is refused too. Nothing has been opened yet, so
    // there is nothing to close.
    if (!(m_metresPerPixel > 0) || !std::isfinite(m_metresPerPixel)) {
        m_error = fileName + ": the image has no ground extent";
        return;
    }
    m_xmin = xmin;
    m_ymax = ymax;
    // The view starts on the middle of the image: with the left edge at 1000, 400 columns and 0.5
    // m per pixel, CentreX is 1100. Rows run downwards from m_ymax, so the half height is
    // subtracted.
    CentreX = m_xmin + m_width / 2.0 * m_metresPerPixel;
    CentreY = m_ymax - m_height / 2.0 * m_metresPerPixel;
    Zoom = 1.0;

    bool opened = false;
    if (m_kind == FileTypeBitmap)
        opened = OpenBitmapFile();
    else if (DrawsThroughReader(m_kind))
        opened = OpenReader();
    else if (m_kind == FileTypeEcw || m_kind == FileTypeJpeg2000 || m_kind == FileTypeMrSid)
        opened = OpenViewReader();
    else
        m_error = fileName + ": images of this kind are not drawn here";
    if (!opened) {
        Close();
        return;
    }
    m_format = FormatOfDepth(m_bitsPerPixel);
    // 5-5-5 pixels are stored in 16 bits like 5-6-5 ones.
    m_rowLength =
        static_cast<int64_t>(platform::DibRowLength(m_width, m_bitsPerPixel == 15 ? 16 : m_bitsPerPixel));
    if (m_ecw || m_mrSid) {
        // They draw a view at a time through their readers: no block buffer.
        m_open = true;
        return;
    }
    // Whole rows only, and no more than the image has. A row longer than kBlockBytes gives 0,
    // which DrawView turns into a refusal.
    m_rowsPerBlock =
        static_cast<int>(std::min<int64_t>(kBlockBytes / std::max<int64_t>(m_rowLength, 1), m_height));
    if (m_rowsPerBlock <= 0) {
        // Rows longer than the block buffer cannot be drawn; the image still converts.
        ErrorBeep();
    } else {
        m_block.assign(static_cast<size_t>(m_rowsPerBlock) * static_cast<size_t>(m_rowLength), 0);
    }
    m_open = true;
}

bool TLargeBitmap::OpenBitmapFile() {
    ab_BMP::Tbmp bitmap;
    bitmap.Open(m_fileName);
    if (!bitmap.IsOpen()) {
        m_error = bitmap.ErrorText();
        return false;
    }
    const uint32_t compression = bitmap.RowBuffer().Header.info.compression;
    if (compression == kCompressionRle8 || compression == kCompressionRle4) {
        // Run-length rows are decoded once into a plain bitmap file of the temporary folder,
        // which every drawing then reads as it reads any other; it goes when the file is
        // released (it is unlinked as soon as it is open).
        const std::string decoded = DecodeRunLengthFile();
        if (decoded.empty())
            return false;
        // From here on `bitmap` is the decoded file, so header, palette, pixel offset and handle
        // all describe plain rows. m_fileName still names the original, for the messages.
        bitmap.Open(decoded);
        platform::RemoveFile(decoded);
        if (!bitmap.IsOpen()) {
            m_error = m_fileName + ": the decoded rows cannot be read again";
            return false;
        }
    }
    const TbitmapInfoHeader& info = bitmap.RowBuffer().Header.info;
    if (info.compression != kCompressionNone && info.compression != kCompressionBitfields) {
        m_error = m_fileName + ": bitmap files of compression " + std::to_string(info.compression) +
                  " are not drawn";
        return false;
    }
    m_bitsPerPixel = info.bitCount;
    m_pixelOffset = bitmap.PixelDataOffset();
    // Pixels per metre to dots per inch: 11811 gives 11.811 x 25.4, rounded to 300. A header
    // without a resolution counts as 300.
    m_dpi = Rounded(info.xPixelsPerMetre / 1000.0 * 25.4);
    if (m_dpi <= 0)
        m_dpi = 300;
    // 16-bit pixels are 5-5-5 unless the colour masks of the file say 5-6-5.
    if (m_bitsPerPixel == 16) {
        // A depth of 15 stands for 5-5-5 throughout the class, though the pixels take 16 bits. The
        // masks follow the information header directly, and the second of them, green, tells the
        // two layouts apart.
        m_bitsPerPixel = 15;
        uint8_t masks[12] = {};
        if (info.compression == kCompressionBitfields &&
            platform::ReadHandleAt(bitmap.Handle(), masks, 12,
                                   ab_BMP::FileHeaderBytes + ab_BMP::InfoHeaderBytes) == 12 &&
            platform::ReadU32LE(masks + 4) == kGreenMask565)
            m_bitsPerPixel = 16;
    }
    // The information header, its colour counts set to 0, and the palette.
    TbitmapInfoHeader header = info;
    header.size = TbitmapInfoHeader::kBytes;
    header.coloursUsed = header.coloursImportant = 0;
    // The colour masks are not carried over into m_header; m_bitsPerPixel, 15 or 16, keeps the
    // distinction.
    header.compression = kCompressionNone;
    // A full table whatever number of colours the file states, so that each possible index has an
    // entry: 2, 16 or 256 for 1, 4 or 8 bits.
    const int entries = info.bitCount <= 8 ? 1 << info.bitCount : 0;
    m_header.assign(TbitmapInfoHeader::kBytes + 4 * static_cast<size_t>(entries), 0);
    header.ToBytes(m_header.data());
    for (int i = 0; i < entries; ++i) {
        const TpaletteEntry& entry = bitmap.RowBuffer().Header.palette[static_cast<size_t>(i)];
        uint8_t* to = m_header.data() + TbitmapInfoHeader::kBytes + 4 * static_cast<size_t>(i);
        to[0] = entry.blue;
        to[1] = entry.green;
        to[2] = entry.red;
    }
    // A handle of its own lets m_file outlive the local `bitmap`. For decoded run-length rows,
    // whose file name is already removed, it is what keeps the data readable.
    m_file = platform::FileHandle(platform::DuplicateHandle(bitmap.Handle()));
    if (!m_file) {
        m_error = m_fileName + ": the file cannot be kept open";
        return false;
    }
    m_fileSize = platform::HandleLength(m_file.Get());
    return true;
}

std::string TLargeBitmap::DecodeRunLengthFile() {
    QImageReader reader(QString::fromStdString(platform::NativePath(m_fileName)), "BMP");
    reader.setAllocationLimit(kRunLengthAllocationMegabytes);
    const QImage image = reader.read();
    if (image.isNull()) {
        m_error = m_fileName + ": the run-length rows cannot be decoded (" +
                  reader.errorString().toStdString() + ")";
        return {};
    }
    // Counts across all images and is atomic, so that two images decoded at the same time get
    // different file names.
    static std::atomic<int> serial{0};
    // The temporary folder is this instance's own.
    const std::string decoded = TempFolder() + "decoded-" + std::to_string(++serial) + ".bmp";
    ab_BMP::Tbmp writer;
    if (!writer.SaveBitmap(decoded, image)) {
        // A failed save may leave part of a file behind.
        platform::RemoveFile(decoded);
        m_error = m_fileName + ": the decoded rows cannot be written to the temporary folder";
        return {};
    }
    return decoded;
}

bool TLargeBitmap::OpenReader() {
    m_reader = std::make_unique<TbmRead>();
    // The palette file has to be named before Open, since it is loaded here, ahead of the opening.
    if ((m_kind == FileTypeIdrisiRaster || m_kind == FileTypeIdrisiImage) && !PaletteFile.empty())
        m_reader->LoadPaletteFile(PaletteFile);
    if (!m_reader->OpenFile(m_fileName) || !m_reader->OpenKind()) {
        m_error =
            m_reader->ErrorText().empty() ? m_fileName + ": the image does not open" : m_reader->ErrorText();
        return false;
    }
    // Rows come at the depth the reader delivers them (16-bit and 48-bit TIFF samples as 24-bit
    // colour).
    m_width = m_reader->Width();
    m_height = m_reader->Height();
    m_bitsPerPixel = m_reader->BitsPerPixel();
    m_dpi = static_cast<int>(std::nearbyint(m_reader->Resolution()));
    m_header = m_reader->MakeBitmapInfo();
    // A reader whose header carries no palette (an orthophoto's grey levels) still has colours.
    const std::vector<uint8_t>& palette = m_reader->Palette();
    const size_t entries = (m_header.size() - TbitmapInfoHeader::kBytes) / 4;
    // The reader's palette is red, green, blue in threes; the table is blue, green, red and a
    // spare byte. The loop ends with the shorter of the two, so a palette of 48 bytes fills 16
    // entries and leaves the rest.
    for (size_t i = 0; i < entries && 3 * i + 2 < palette.size(); ++i) {
        uint8_t* to = m_header.data() + TbitmapInfoHeader::kBytes + 4 * i;
        to[0] = palette[3 * i + 2];
        to[1] = palette[3 * i + 1];
        to[2] = palette[3 * i];
    }
    return true;
}

// The steps run in a fixed order that affects the result: channel percentage, then intensity, then
// grey. A channel of 200 at 150 percent is 300, held at 255; an intensity of 0 makes any channel
// 255. Grey is the plain mean of the three adjusted channels, and the colour's top byte is kept.
ColourRef TLargeBitmap::AdjustColour(ColourRef colour) const {
    int channels[3] = {platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour)};
    const double percents[3] = {RedPercent, GreenPercent, BluePercent};
    for (int i = 0; i < 3; ++i) {
        if (percents[i] != 100)
            channels[i] =
                std::clamp(static_cast<int>(std::nearbyint(channels[i] * percents[i] / 100)), 0, 255);
        // A lower intensity washes the colour towards white.
        if (Intensity != 100)
            channels[i] = std::clamp(
                static_cast<int>(std::nearbyint((100 - Intensity) / 100 * (255 - channels[i]) + channels[i])),
                0, 255);
    }
    if (Greyscale)
        channels[0] = channels[1] = channels[2] = (channels[0] + channels[1] + channels[2]) / 3;
    return (colour & 0xFF000000u) | platform::RgbColour(channels[0], channels[1], channels[2]);
}

// Adjusts the pixels `first` to `last`, both included, in place. Palette images are not touched
// here: their bytes are indices, and DrawingPalette adjusts the colours behind them.
void TLargeBitmap::AdjustRow(uint8_t* row, int first, int last, int bitsPerPixel) const {
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return;
    const size_t pixelBytes = static_cast<size_t>(bitsPerPixel / 8);
    for (int x = first; x <= last; ++x) {
        uint8_t* pixel = row + static_cast<size_t>(x) * pixelBytes;
        const ColourRef adjusted = AdjustColour(platform::RgbColour(pixel[2], pixel[1], pixel[0]));
        pixel[0] = static_cast<uint8_t>(platform::BlueOf(adjusted));
        pixel[1] = static_cast<uint8_t>(platform::GreenOf(adjusted));
        pixel[2] = static_cast<uint8_t>(platform::RedOf(adjusted));
    }
}

bool TLargeBitmap::ReadFileRow(int row, uint8_t* into) {
    if (m_kind == FileTypeBitmap) {
        // Bottom-up files store the last row first: of 100 rows, row 0 is the stored row 99.
        const int64_t stored = m_topDown ? row : m_height - 1 - row;
        return platform::ReadHandleAt(m_file.Get(), into, m_rowLength,
                                      m_pixelOffset + stored * m_rowLength) == m_rowLength;
    }
    // MrSID images give no rows: they are only rendered a window at a time.
    return m_reader && m_reader->ReadRow(row, std::span<uint8_t>(into, static_cast<size_t>(m_rowLength)));
}

// Fills m_block with the rows from `firstRow` up to but not including `endRow` and returns their
// number, or 0 on failure. `lastColumn` is included here, unlike in BlockImage; the columns only
// limit the colour adjustment, while rows are read whole.
int TLargeBitmap::ReadRowBlock(int firstRow, int endRow, int firstColumn, int lastColumn) {
    const int rows = endRow - firstRow;
    if (rows <= 0 || rows > m_rowsPerBlock)
        return 0;
    uint8_t* buffer = m_block.data();
    if (m_kind == FileTypeBitmap && !m_topDown) {
        // The block's rows lie together in the file, bottom row first: one read.
        const int64_t bytes = int64_t{rows} * m_rowLength;
        // Rows 10 to 19 of 100 start at the stored row 80, which is row 19, so the buffer gets the
        // bottom row first without any reordering.
        if (platform::ReadHandleAt(m_file.Get(), buffer, bytes,
                                   m_pixelOffset + int64_t{m_height - endRow} * m_rowLength) != bytes)
            return 0;
    } else {
        // Rows fetched singly are placed from the end of the buffer backwards, giving the same
        // bottom-first layout as the single read above.
        for (int row = firstRow; row < endRow; ++row)
            if (!ReadFileRow(row, buffer + static_cast<size_t>(endRow - 1 - row) *
                                               static_cast<size_t>(m_rowLength)))
                return 0;
    }
    m_rowsRead += rows;
    if (HasColourChanges())
        for (int i = 0; i < rows; ++i)
            AdjustRow(buffer + static_cast<size_t>(i) * static_cast<size_t>(m_rowLength), firstColumn,
                      lastColumn, m_bitsPerPixel);
    return rows;
}

QList<QRgb> TLargeBitmap::FilePalette() const {
    QList<QRgb> palette;
    // m_header must hold at least the information header, or this unsigned subtraction would wrap
    // round.
    const size_t entries = (m_header.size() - TbitmapInfoHeader::kBytes) / 4;
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* entry = m_header.data() + TbitmapInfoHeader::kBytes + 4 * i;
        palette.push_back(qRgb(entry[2], entry[1], entry[0]));
    }
    return palette;
}

QList<QRgb> TLargeBitmap::DrawingPalette() const {
    QList<QRgb> palette = FilePalette();
    const size_t entries = static_cast<size_t>(palette.size());
    // Recolouring the table changes all pixels of a palette image at once, without touching the
    // rows.
    if (HasColourChanges())
        for (QRgb& colour : palette)
            colour =
                TableColour(AdjustColour(platform::RgbColour(qRed(colour), qGreen(colour), qBlue(colour))));
    // Two entries that begin with the same byte cannot tell ink from paper: black and white.
    if (m_bitsPerPixel == 1 && entries == 2 &&
        m_header[TbitmapInfoHeader::kBytes] == m_header[TbitmapInfoHeader::kBytes + 4])
        palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    return palette;
}

QImage TLargeBitmap::BlockImage(int rows, int firstColumn, int lastColumn, const QList<QRgb>& palette) const {
    const int width = lastColumn - firstColumn;
    QImage block(width, rows, BlockFormatOfDepth(m_bitsPerPixel));
    if (block.isNull())
        return block;
    if (m_bitsPerPixel <= 8)
        block.setColorTable(palette);
    for (int y = 0; y < rows; ++y) {
        // Rows are kept bottom row first.
        const uint8_t* row =
            m_block.data() + static_cast<size_t>(rows - 1 - y) * static_cast<size_t>(m_rowLength);
        ColumnsToLine(row, m_bitsPerPixel, firstColumn, width, block.scanLine(y), block.format());
    }
    return block;
}

bool TLargeBitmap::DrawBlock(DeviceContext& canvas, const QImage& block, const CanvasRect& destination,
                             uint32_t rasterOperation) {
    // A block drawn narrower than it is goes through the half-tone stretch (deeper images and
    // plain 1-bit copies); ink drawn from 1-bit images keeps its own stretch so thin lines stay.
    const bool inked = m_bitsPerPixel == 1 && OneBitMode != 2;
    // Kept so that both exits below can restore it; the half-tone mode is meant for this block
    // alone.
    const platform::StretchMode mode = canvas.StretchModeNow();
    if (!inked && !m_stretchStraight && std::abs(destination.Width()) < block.width())
        canvas.SetStretchMode(platform::StretchMode::Halftone);
    // The raster operation applies to opaque drawing only; the translucent branch blends instead
    // and does not use it.
    if (Opacity == 100) {
        canvas.StretchBits(destination.left, destination.top, destination.right, destination.bottom, block,
                           rasterOperation);
    } else {
        // Translucent: the block at the size it is drawn (or its own, when it is drawn larger) is
        // blended over the canvas.
        const bool shrinks =
            std::abs(destination.Width()) < block.width() || std::abs(destination.Height()) < block.height();
        QImage work = shrinks ? platform::StretchedPixels(block, destination.Width(), destination.Height(),
                                                          canvas.StretchModeNow())
                              : block.convertToFormat(QImage::Format_RGB32);
        if (work.isNull()) {
            canvas.SetStretchMode(mode);
            return false;
        }
        platform::PainterCanvas source(&work);
        nBlend::TblendParameters parameters;
        // Percent to a byte: an opacity of 40 gives 102.
        parameters.constantAlpha = static_cast<uint8_t>(std::clamp(Rounded(Opacity * 255 / 100), 0, 255));
        nBlend::CallAlphaBlend(canvas, destination.left, destination.top, destination.Width(),
                               destination.Height(), source, 0, 0, work.width(), work.height(), parameters);
    }
    canvas.SetStretchMode(mode);
    return true;
}

// Draws the view of the given size around CentreX and CentreY, offset by Rectangle. It returns
// true when the view misses the image, as there is then nothing to draw, and false when the image
// is not open, the zoom or size is unusable or the drawing fails.
bool TLargeBitmap::DrawView(DeviceContext& canvas, int width, int height) {
    if (!m_open || !(Zoom > 0) || !std::isfinite(Zoom) || width <= 0 || height <= 0)
        return false;
    Window window;
    // The centre in image pixels; rows count downwards from the top edge, hence m_ymax - CentreY.
    window.centreColumn = (CentreX - m_xmin) / m_metresPerPixel;
    window.centreRow = (m_ymax - CentreY) / m_metresPerPixel;
    // Positions far beside the image are held just beside it, where whole numbers still fit.
    const auto near = [](double value, int32_t size) { return std::clamp(value, -2.0, size + 2.0); };
    // Half the view in image pixels on either side: 800 canvas pixels at zoom 2 around column 200
    // reach from 0 to 400.
    window.left = near(window.centreColumn - width / Zoom / 2, m_width);
    window.top = near(std::max(0.0, window.centreRow - height / Zoom / 2), m_height);
    window.right = near(window.centreColumn + width / Zoom / 2, m_width);
    window.bottom = near(std::min<double>(m_height, window.centreRow + height / Zoom / 2), m_height);

    if (BackgroundFill) {
        const platform::BrushSpec brush = canvas.SelectBrush(
            platform::BrushSpec{platform::BrushStyle::Solid, m_bitsPerPixel == 8 ? kWhite : kLightGrey});
        const platform::PenSpec pen = canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
        canvas.Rectangle(Rectangle.left, Rectangle.top, Rectangle.left + width + 1,
                         Rectangle.top + height + 1);
        canvas.SelectPen(pen);
        canvas.SelectBrush(brush);
    }
    // Tested after the background fill, so that a view beside the image is still cleared.
    if (window.right <= 0 || window.left >= m_width || window.bottom <= 0 || window.top >= m_height)
        return true;
    if (m_ecw || m_mrSid)
        return DrawThroughViewReader(canvas, width, height);
    // Without a whole row per block the loop below would not advance.
    if (m_rowsPerBlock <= 0)
        return false;

    const QList<QRgb> palette = DrawingPalette();
    // Partly visible pixels are included, and lastColumn is one past the end: a right edge of
    // 399.5 gives 400. A right edge of exactly 400 gives 401, one column more than needed, unless
    // the image ends before it.
    const int firstColumn = std::max(0, static_cast<int>(std::trunc(window.left)));
    const int firstRow = static_cast<int>(std::trunc(window.top));
    const int lastColumn = std::min(m_width, static_cast<int>(std::trunc(window.right + 1)));
    // Rows are rounded up only when there is a fraction: 399.5 and 400 both give 400.
    int lastRow = static_cast<int>(std::trunc(window.bottom));
    if (window.bottom > lastRow)
        ++lastRow;
    lastRow = std::min(lastRow, m_height);
    if (lastColumn <= firstColumn || lastRow <= firstRow)
        return true;
    // The destination is where the whole pixels of the window fall, so it may reach beyond the
    // view. With a width of 800, zoom 2 and centre column 200.5, column 0 starts at 400 - 401 =
    // -1, half of it out of sight.
    const double halfWidth = width / 2.0, halfHeight = height / 2.0;
    const CanvasRect destination{
        Rounded(halfWidth - (window.centreColumn - firstColumn) * Zoom) + Rectangle.left,
        Rounded(halfHeight - (window.centreRow - firstRow) * Zoom) + Rectangle.top,
        Rounded(halfWidth + (lastColumn - window.centreColumn) * Zoom) + Rectangle.left,
        Rounded(halfHeight + (lastRow - window.centreRow) * Zoom) + Rectangle.top};

    // Stretch mode and raster operation of the image's depth.
    uint32_t operation = platform::RopSourceCopy;
    platform::StretchMode mode = platform::StretchMode::ColourOnColour;
    const platform::BrushSpec brush = canvas.Brush();
    if (m_bitsPerPixel == 1) {
        if (OneBitMode == 0 || OneBitMode == 1) {
            mode =
                OneBitMode == 0 ? platform::StretchMode::BlackOnWhite : platform::StretchMode::WhiteOnBlack;
            operation = platform::RopMaskBrush;
            canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, InkColour});
        } else {
            // Enlarging leaves nothing to average; shrinking averages, so that thin lines turn
            // grey rather than vanish.
            mode = Zoom >= 1 ? platform::StretchMode::BlackOnWhite : platform::StretchMode::Halftone;
        }
    } else if (!OpaqueCopy) {
        // Combined with the canvas by AND: white leaves what is already drawn there and black
        // covers it, so layers below show through.
        operation = platform::RopSourceAnd;
    }
    const platform::StretchMode savedMode = canvas.SetStretchMode(mode);
    // The reader's window includes its last column, hence the - 1.
    if (m_reader)
        m_reader->SetColumnWindow(firstColumn, lastColumn - 1);

    // A view shrunk across and down (by more than the rounding of its edges) is averaged, or,
    // stretching straight in colour-on-colour mode, sampled; ink drawn from 1-bit images keeps
    // its own stretch, which combines the pixels it drops, over every row of the window.
    const std::string& programFolder = nOS::OS().ProgramFolder;
    // Looked up for each view and before any block is drawn, because DrawBlock uses it too. With
    // an empty program folder the marker's name would be looked up in the current folder, so that
    // case counts as absent.
    m_stretchStraight =
        !programFolder.empty() && platform::StatPath(programFolder + kStraightStretchMarker).exists;
    const bool inked = m_bitsPerPixel == 1 && OneBitMode != 2;
    const int windowRows = lastRow - firstRow;
    // (Column sums of 32 bits hold any span of fewer than 2^24 rows.)
    const bool shrunk = destination.Width() > 0 && destination.Width() < lastColumn - firstColumn &&
                        destination.Height() > 0 && destination.Height() <= windowRows &&
                        windowRows / destination.Height() < (1 << 24);
    const Plan plan{firstColumn, lastColumn, firstRow, lastRow, destination, operation};
    const bool averaged = shrunk && !inked && (!m_stretchStraight || mode == platform::StretchMode::Halftone);
    const bool sampled = shrunk && m_stretchStraight && mode == platform::StretchMode::ColourOnColour;
    const bool combined = shrunk && inked;
    // At most one of the three cases holds, and each routine draws the whole window itself.
    bool drawn = true;
    if (averaged)
        drawn = DrawAveraged(canvas, plan, palette);
    else if (sampled)
        drawn = DrawSampled(canvas, plan, palette);
    else if (combined)
        drawn = DrawCombined(canvas, plan, palette, mode == platform::StretchMode::BlackOnWhite);
    // Otherwise each block is stretched onto its share of the destination rows.
    int block = 0;
    int blockTop = destination.top;
    // When one of the routines above has drawn the view, the loop starts at lastRow and does not
    // run.
    for (int row = averaged || sampled || combined ? lastRow : firstRow; row < lastRow;) {
        const int endRow = std::min({row + m_rowsPerBlock, lastRow, m_height});
        ++block;
        // Each lower edge is computed from the top of the destination rather than added up, so
        // rounding errors do not gather. For 1000 rows in blocks of 300 onto 100 canvas rows the
        // edges are 30, 60, 90 and, cut from 120, 100.
        const int blockBottom =
            std::min(destination.bottom,
                     destination.top + Rounded(static_cast<double>(destination.bottom - destination.top) *
                                               block * m_rowsPerBlock / windowRows));
        // A block that gets no destination row is not read: it would draw nothing.
        if (blockBottom > blockTop) {
            const int rows = ReadRowBlock(row, endRow, firstColumn, lastColumn - 1);
            const QImage image = rows > 0 ? BlockImage(rows, firstColumn, lastColumn, palette) : QImage();
            if (image.isNull() ||
                !DrawBlock(canvas, image, {destination.left, blockTop, destination.right, blockBottom},
                           operation)) {
                ReportBlockFailure(plan, endRow - row);
                drawn = false;
                // Leaves the loop rather than the method, so that the stretch mode and brush are
                // still restored below.
                break;
            }
            ++m_blocksDrawn;
            blockTop = blockBottom;
        }
        row = endRow;
    }
    canvas.SetStretchMode(savedMode);
    canvas.SelectBrush(brush);

    if (drawn && DropShadow && m_bitsPerPixel != 8) {
        // The shadow grows with the zoom: 12 pixels at 1, 6 at 0.5. It is drawn as two strips,
        // right of and below the image, both moved by that width and meeting in the corner, so the
        // image itself is not painted over.
        const int shadow = Rounded(Zoom * kShadowPixels);
        const platform::BrushSpec previous =
            canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, kShadowGrey});
        const platform::PenSpec pen = canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
        canvas.Rectangle(destination.right, destination.top + shadow, destination.right + shadow + 1,
                         destination.bottom + shadow + 1);
        canvas.Rectangle(destination.left + shadow, destination.bottom, destination.right + shadow + 1,
                         destination.bottom + shadow + 1);
        canvas.SelectPen(pen);
        canvas.SelectBrush(previous);
    }
    return drawn;
}

void TLargeBitmap::Redraw() {
    // The object is itself the picture drawn on, so its own size is the view's size, and without
    // pixels there is nothing to paint.
    if (isNull())
        return;
    platform::PainterCanvas canvas(this);
    DrawView(canvas, width(), height());
}
