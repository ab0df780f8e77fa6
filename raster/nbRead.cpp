// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/nbRead.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "platform/ByteOrder.h"
#include "platform/DibRows.h"
#include "platform/PlainText.h"
#include "raster/ImageCalibration.h"
#include "raster/PixelSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Reads raster images of several kinds through one row interface and writes bitmaps back out in
// the kind named by the target file. The file is opened on first need, once, and its kind then
// decides which reader serves the rows; size, depth, palette and extent are copied into common
// fields. Rows are delivered in the layout of Windows bitmaps, colours as blue, green, red, and
// the bitmap loader converts them to Qt's formats. Single pixel queries go through a cache of one
// row. Saving first stores the given calibration in the same fields, from which the writers take
// it.
constexpr platform::ColourRef kWhite = platform::RgbColour(255, 255, 255);
constexpr int32_t kPixelsPerMetre = 10000;
constexpr double kDotsPerInch = 300;
constexpr int kPaletteFileOffset = 18;
// 256 entries of three bytes, red, green, blue: the layout m_palette has throughout.
constexpr int kPaletteFileBytes = 768;

std::vector<uint8_t> GreyRamp() {
    std::vector<uint8_t> ramp(kPaletteFileBytes);
    for (int i = 0; i < 256; ++i)
        ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<uint8_t>(i);
    return ramp;
}

// The table gets exactly `entries` colours, with black where the palette is too short, so that an
// index below `entries` finds a colour.
QList<QRgb> ColourTableOf(const std::vector<uint8_t>& palette, int entries) {
    QList<QRgb> table;
    for (int i = 0; i < entries; ++i) {
        const size_t at = 3 * static_cast<size_t>(i);
        table.push_back(at + 2 < palette.size() ? qRgb(palette[at], palette[at + 1], palette[at + 2])
                                                : qRgb(0, 0, 0));
    }
    return table;
}

// Has to agree with CopyIntoLine, which fills lines of these formats. Four-bit rows are widened to
// a byte a pixel; a depth not listed gives Format_Invalid, which LoadInto refuses.
QImage::Format TargetFormatOf(int bits) {
    switch (bits) {
    case 1:
        return QImage::Format_Mono;
    case 4:
    case 8:
        return QImage::Format_Indexed8;
    case 16:
        return QImage::Format_RGB555;
    case 24:
        return QImage::Format_RGB888;
    case 32:
        return QImage::Format_RGB32;
    default:
        return QImage::Format_Invalid;
    }
}

// A delivered row into a bitmap row of the format `TargetFormatOf` gives.
void CopyIntoLine(const uint8_t* row, int bits, int width, uchar* line) {
    switch (bits) {
    // Two pixels share a byte, the left one in the high half: 0xA3 gives 10, then 3.
    case 4:
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<uchar>(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
        return;
    case 16:
        // Put together from the low byte first, so the result does not depend on the byte order of
        // the machine: 0x34, 0x12 gives 0x1234.
        for (int x = 0; x < width; ++x)
            reinterpret_cast<quint16*>(line)[x] = static_cast<quint16>(row[2 * x] | row[2 * x + 1] << 8);
        return;
    case 24:
        // RGB888 keeps red first in memory, the delivered row blue, so the outer bytes change
        // places.
        for (int x = 0; x < width; ++x) {
            line[3 * x] = row[3 * x + 2];
            line[3 * x + 1] = row[3 * x + 1];
            line[3 * x + 2] = row[3 * x];
        }
        return;
    case 32:
        for (int x = 0; x < width; ++x)
            reinterpret_cast<QRgb*>(line)[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
        return;
    default:
        // One and eight bits have the same layout on both sides. The length is rounded up to whole
        // bytes, 13 one-bit pixels taking 2, and the row's padding is left out.
        std::memcpy(line, row, (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8);
    }
}

// These are the kinds that OpenKind has a reader for; a kind added to one switch belongs in the
// other.
bool ReadsKind(int32_t kind) {
    switch (kind) {
    case FileTypeTiff:
    case FileTypeJpeg:
    case FileTypeIdrisiRaster:
    case FileTypeIdrisiImage:
    case FileTypeOrthoquad:
    case FileTypeEcw:
    case FileTypeJpeg2000:
        return true;
    default:
        return false;
    }
}

} // namespace

TbmRead::TbmRead() : m_bmpWriter(std::make_unique<TbmpWrite>()) {}

TbmRead::~TbmRead() = default;

// Returns false so that a caller can record the fault and fail in one statement.
bool TbmRead::Refuse(const std::string& fault) {
    m_error = Path() + ": " + fault;
    return false;
}

// Takes the extension without its dot; an unknown one leaves the kind as it was. It belongs before
// the first OpenKind: ReadRow chooses its reader by m_kind, and only the reader of the kind opened
// exists.
bool TbmRead::SetKindFromExtension(const std::string& extension) {
    const std::string lower = LowerText(extension);
    const int32_t kind = lower == "doq" ? FileTypeOrthoquad : FileTypeOf("test." + lower);
    if (kind != 0)
        m_kind = kind;
    return kind != 0;
}

// Opens the file on the first call and afterwards repeats that result, a failure included. The
// methods that need the header call it themselves, so callers need no separate open before them;
// ReadRow does not and relies on an earlier call.
bool TbmRead::OpenKind() {
    // The file's kind cannot change once it was opened; asking its name again on every pixel
    // query would cost more than the query.
    if (m_openTried)
        return m_opened;
    // A kind given for a file named as something this front does not read (an orthophoto
    // named ".dat", say) stays.
    const int32_t named = FileTypeOf(Path());
    // A name of a readable kind overrules a kind given earlier: a file set to orthophoto but named
    // as a TIFF is opened as a TIFF.
    if (named != 0 && (m_kind == 0 || ReadsKind(named)))
        m_kind = named;
    // Set before the attempt, so that a file that cannot be opened is not tried again on every
    // query.
    m_openTried = true;
    m_error.clear();
    switch (m_kind) {
    case FileTypeTiff:
        m_opened = OpenTiff();
        break;
    case FileTypeJpeg:
        m_opened = OpenJpeg();
        break;
    case FileTypeIdrisiRaster:
    case FileTypeIdrisiImage:
        m_opened = OpenIdrisi();
        break;
    case FileTypeOrthoquad:
        m_opened = OpenDoq();
        break;
    case FileTypeEcw:
    case FileTypeJpeg2000:
        m_opened = OpenEcw();
        break;
    default:
        m_opened = Refuse("images of this kind are not read here");
    }
    return m_opened;
}

bool TbmRead::OpenTiff() {
    m_tiff = std::make_unique<af_Tiff::TreadTiff>();
    m_tiff->Open(Path());
    if (!m_tiff->IsOpen()) {
        m_error = m_tiff->ErrorText().empty() ? Path() + ": not a TIFF image" : m_tiff->ErrorText();
        return false;
    }
    m_width = m_tiff->Width();
    m_height = m_tiff->Height();
    // The reader may hand out rows in another depth than the file stores. The row arithmetic works
    // on delivered rows, so that depth wins when it is given.
    m_bitsPerPixel = m_tiff->DeliveredBits() != 0 ? m_tiff->DeliveredBits() : m_tiff->BitsPerPixel();
    m_rowLength = m_tiff->LineSize();
    m_resolution = kDotsPerInch;
    if (m_tiff->IsGeoTiff()) {
        m_xmin = m_tiff->LeftX();
        m_ymin = m_tiff->LowerY();
        m_xmax = m_tiff->RightX();
        m_ymax = m_tiff->UpperY();
        m_metresPerPixel = m_tiff->PixelSize();
        m_source = CalibrationHeader;
    } else {
        ReadImageCalibration(Path(), m_xmin, m_ymin, m_xmax, m_ymax, m_width, m_height);
        // Copied at once, since the global is shared with other images; GetExtent puts it back
        // from this copy.
        m_source = ImageCalibrationSource;
    }
    m_palette.clear();
    // Flattened to three bytes an entry, the layout ColourTableOf expects.
    for (const af_Tiff::TiffPaletteEntry& entry : m_tiff->Palette()) {
        m_palette.push_back(entry.red);
        m_palette.push_back(entry.green);
        m_palette.push_back(entry.blue);
    }
    return true;
}

// One reader serves both ECW and JPEG 2000, so the messages go by m_kind. A missing plugin is
// reported as such only for ECW.
bool TbmRead::OpenEcw() {
    m_ecw = std::make_unique<ab_ECW::Tecw>();
    if (!m_ecw->Open(Path())) {
        if (m_kind == FileTypeEcw && !m_ecw->Available())
            return Refuse("ECW images cannot be read: the ECW plugin is not installed");
        return Refuse(m_kind == FileTypeEcw ? "not an ECW image" : "not a JPEG 2000 image");
    }
    m_width = m_ecw->Width();
    m_height = m_ecw->Height();
    m_bitsPerPixel = 24;
    m_rowLength = m_ecw->Stride();
    m_resolution = kDotsPerInch;
    m_xmin = m_ecw->Xmin();
    m_ymin = m_ecw->Ymin();
    m_xmax = m_ecw->Xmax();
    m_ymax = m_ecw->Ymax();
    m_metresPerPixel = m_ecw->PixelSize();
    m_source = CalibrationHeader;
    return true;
}

// Sets no extent: for a JPEG, GetExtent reads the calibration itself.
bool TbmRead::OpenJpeg() {
    m_jpeg = std::make_unique<ab_jpeg::Tjpeg>();
    if (!m_jpeg->Open(Path())) {
        m_error = m_jpeg->ErrorText();
        return false;
    }
    m_width = m_jpeg->Width();
    m_height = m_jpeg->Height();
    m_bitsPerPixel = 24;
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and
    // get 16.
    m_rowLength = static_cast<int64_t>(platform::DibRowLength(m_width, 24));
    m_resolution = kDotsPerInch;
    return true;
}

// The raster file holds only cells; size, type, value range and extent come from the documentation
// file beside it. All sizes are checked against the file here, before a row is read.
bool TbmRead::OpenIdrisi() {
    const std::string& path = Path();
    if (path.size() < 4)
        return Refuse("no documentation file");
    // The last four characters, dot and extension, are exchanged: "map.rst" becomes "map.rdc". The
    // length test above keeps the subtraction from wrapping.
    const std::string docFile =
        path.substr(0, path.size() - 4) + (m_kind == FileTypeIdrisiRaster ? ".rdc" : ".doc");
    m_idrisi = ab_RST::TidrisiDoc{};
    if (!ab_RST::ReadDocFile(docFile, m_idrisi))
        return Refuse("its documentation file " + FileNameOf(docFile) + " is missing");
    // Widened to 64 bits, as the products of columns, rows and cell sizes below could overflow an
    // int.
    const int64_t columns = m_idrisi.columns;
    const int64_t rows = m_idrisi.rows;
    if (columns <= 0 || rows <= 0)
        return Refuse("its documentation gives no size");
    m_width = m_idrisi.columns;
    m_height = m_idrisi.rows;
    m_bitsPerPixel = m_idrisi.dataType == ab_RST::IdrisiRgb24 ? 24 : 8;
    m_rowLength = static_cast<int64_t>(platform::DibRowLength(m_width, m_bitsPerPixel));
    m_resolution = kDotsPerInch;
    m_nextTextRow = 0;
    if (m_idrisi.binary) {
        // The row length comes from the file, not from the cell type. With 100 columns and 50
        // rows, 20000 bytes give rows of 400, so integer cells have 4 bytes; 10000 bytes give 200
        // and 2-byte cells.
        m_recordLength =
            static_cast<int64_t>(std::llround(static_cast<double>(FileSize()) / static_cast<double>(rows)));
        // "Integer" cells are 16-bit; images the program once wrote hold 32-bit ones, which shows
        // in the length of their rows.
        m_integerBytes = m_recordLength >= 4 * columns ? 4 : 2;
        int64_t cellBytes = 1;
        switch (m_idrisi.dataType) {
        case ab_RST::IdrisiInteger:
            cellBytes = m_integerBytes;
            break;
        case ab_RST::IdrisiReal:
            cellBytes = 4;
            break;
        case ab_RST::IdrisiRgb24:
            cellBytes = 3;
            break;
        default:
            break;
        }
        // The cells must fit in a row, and the last row must end inside the file. The second test
        // is needed because the row length was rounded; it asks only for the last row's cells, not
        // its full length.
        if (columns * cellBytes > m_recordLength ||
            (rows - 1) * m_recordLength + columns * cellBytes > FileSize())
            return Refuse("its rows run past the end of the file");
    } else if (columns * rows > FileSize()) {
        // Each value takes at least one byte of text, so this finds only files that are certainly
        // too short. ReadIdrisiRow still watches for the end.
        return Refuse("it holds fewer values than its documentation gives");
    }
    m_xmin = m_idrisi.minX;
    m_ymin = m_idrisi.minY;
    m_xmax = m_idrisi.maxX;
    m_ymax = m_idrisi.maxY;
    m_metresPerPixel = (m_xmax - m_xmin) / m_width;
    m_source = CalibrationHeader;
    // A palette loaded before the file was opened must survive the opening.
    if (!m_paletteLoaded)
        m_palette = GreyRamp();
    return true;
}

// The header is text and the rows behind it are binary; reading starts at the beginning of the
// file and takes lines until ReadHeaderLines stops asking or the file ends.
bool TbmRead::OpenDoq() {
    m_doq = ab_DOQ::TdoqHeader{};
    Rewind();
    ab_DOQ::ReadHeaderLines(
        [this](std::string& line) {
            if (AtEnd())
                return false;
            ReadLine(line);
            return true;
        },
        m_doq);
    if (m_doq.width <= 0 || m_doq.height <= 0)
        return Refuse("its header gives no size");
    // Divides the bytes after the header by the row length instead of multiplying height by it, so
    // a huge height in the header cannot overflow the test.
    if (m_doq.headerLength < 0 || m_doq.headerLength > FileSize() ||
        (FileSize() - m_doq.headerLength) / m_doq.RowBytes() < m_doq.height)
        return Refuse("its rows run past the end of the file");
    m_width = m_doq.width;
    m_height = m_doq.height;
    m_bitsPerPixel = m_doq.bitCount;
    m_rowLength = static_cast<int64_t>(platform::DibRowLength(m_width, m_bitsPerPixel));
    m_resolution = kDotsPerInch;
    m_metresPerPixel = m_doq.pixelSize;
    m_xmin = m_doq.xmin;
    m_ymin = m_doq.ymin;
    m_xmax = m_doq.xmax;
    m_ymax = m_doq.ymax;
    m_source = CalibrationHeader;
    // Eight-bit photos are grey. For other depths the palette is empty, which the palette methods
    // take as "none".
    m_palette = m_bitsPerPixel == 8 ? GreyRamp() : std::vector<uint8_t>();
    return true;
}

// Fills the four edges and sets the global ImageCalibrationSource to match. If the file cannot be
// opened, the arguments stay as they were.
bool TbmRead::GetExtent(double& xmin, double& ymin, double& xmax, double& ymax) {
    // Cleared first, so that a failure does not leave the source of another image standing.
    ImageCalibrationSource = CalibrationNone;
    if (!OpenKind())
        return false;
    switch (m_kind) {
    case FileTypeTiff:
    case FileTypeIdrisiRaster:
    case FileTypeIdrisiImage:
    case FileTypeOrthoquad:
    case FileTypeEcw:
    case FileTypeJpeg2000:
        xmin = m_xmin;
        ymin = m_ymin;
        xmax = m_xmax;
        ymax = m_ymax;
        // The source stays that of this image, whenever it was opened.
        ImageCalibrationSource = m_source;
        return true;
    case FileTypeJpeg:
        // Read anew on each call. True is returned whatever is found, so the caller learns from
        // ImageCalibrationSource whether the edges mean something.
        ReadImageCalibration(Path(), xmin, ymin, xmax, ymax, m_width, m_height);
        return true;
    default:
        return false;
    }
}

// Delivers one row as 8-bit palette indices or 24-bit colour. Cell values are spread between the
// minimum and maximum of the documentation file. The buffer must hold the row; ReadRow has checked
// that and cleared the padding.
bool TbmRead::ReadIdrisiRow(int row, std::span<uint8_t> buffer) {
    const int columns = m_width;
    const bool grey24 = m_bitsPerPixel == 24;
    const auto put = [&](int x, double value) {
        if (!grey24) {
            buffer[static_cast<size_t>(x)] =
                static_cast<uint8_t>(ab_RST::PaletteIndexOf(value, m_idrisi.minValue, m_idrisi.maxValue));
            return;
        }
        const double percent = ab_RST::GreyPercentOf(value, m_idrisi.minValue, m_idrisi.maxValue);
        // A blend of black and white has three equal parts, so red alone gives the grey.
        const auto grey = static_cast<uint8_t>(platform::RedOf(
            BlendColours(platform::RgbColour(0, 0, 0), platform::RgbColour(255, 255, 255), percent)));
        buffer[3 * static_cast<size_t>(x)] = buffer[3 * static_cast<size_t>(x) + 1] =
            buffer[3 * static_cast<size_t>(x) + 2] = grey;
    };
    if (!m_idrisi.binary) {
        // One value a line; the lines of earlier rows are passed over when the rows are not read
        // in order.
        if (row != m_nextTextRow) {
            // Reading rows in order needs no search; any other row starts again from the top. Row
            // 10 of 100 columns passes over 1000 lines first.
            Rewind();
            std::string skipped;
            for (int64_t line = 0; line < int64_t{row} * columns; ++line) {
                if (AtEnd())
                    return false;
                ReadLine(skipped);
            }
        }
        std::string line;
        for (int x = 0; x < columns; ++x) {
            if (AtEnd())
                return false;
            ReadLine(line);
            double value = 0;
            // A line that is no finite number counts as 0 and still takes its column, so the
            // values after it stay in place.
            if (!ParseReal(platform::Trim(line, platform::kWhiteSpace), value) || !std::isfinite(value))
                value = 0;
            put(x, value);
        }
        m_nextTextRow = row + 1;
        return true;
    }
    const int type = m_idrisi.dataType;
    // Must give the same sizes as OpenIdrisi, whose check against the file rests on them.
    const int cellBytes = type == ab_RST::IdrisiByte      ? 1
                          : type == ab_RST::IdrisiInteger ? m_integerBytes
                          : type == ab_RST::IdrisiReal    ? 4
                                                          : 3;
    m_record.resize(static_cast<size_t>(columns) * static_cast<size_t>(cellBytes));
    // Rows are m_recordLength apart, which can be more than the cells take.
    Seek(int64_t{row} * m_recordLength);
    if (!ReadBytes(m_record.data(), static_cast<int64_t>(m_record.size())))
        return false;
    const uint8_t* cell = m_record.data();
    for (int x = 0; x < columns; ++x, cell += cellBytes) {
        switch (type) {
        case ab_RST::IdrisiByte:
            put(x, cell[0]);
            break;
        case ab_RST::IdrisiInteger:
            // Two-byte cells are signed: FF FF is -1, not 65535. Hence the cast to int16_t before
            // the value is widened.
            put(x,
                cellBytes == 4 ? platform::ReadI32LE(cell) : static_cast<int16_t>(platform::ReadU16LE(cell)));
            break;
        case ab_RST::IdrisiReal: {
            const uint32_t bits = platform::ReadU32LE(cell);
            float value = 0;
            // Copies the bit pattern into the float; a pointer cast would break the aliasing
            // rules.
            std::memcpy(&value, &bits, sizeof value);
            put(x, std::isfinite(value) ? value : 0.0);
            break;
        }
        default:
            // RGB24 cells are stored blue, green, red, as rows are delivered.
            if (grey24)
                std::memcpy(buffer.data() + 3 * static_cast<size_t>(x), cell, 3);
            else
                put(x, cell[0]);
        }
    }
    return true;
}

// The stored rows follow the header without padding, while the delivered row is padded; ReadRow
// has set the whole of it to zero beforehand.
bool TbmRead::ReadDoqRow(int row, std::span<uint8_t> buffer) {
    const int64_t rowBytes = m_doq.RowBytes();
    m_record.resize(static_cast<size_t>(rowBytes));
    Seek(m_doq.headerLength + int64_t{row} * rowBytes);
    if (!ReadBytes(m_record.data(), rowBytes))
        return false;
    if (m_bitsPerPixel == 8) {
        std::memcpy(buffer.data(), m_record.data(), static_cast<size_t>(rowBytes));
        return true;
    }
    // Stored red, green, blue is turned into the blue, green, red of delivered rows.
    for (int x = 0; x < m_width; ++x) {
        const uint8_t* pixel = m_record.data() + 3 * static_cast<size_t>(x);
        uint8_t* out = buffer.data() + 3 * static_cast<size_t>(x);
        out[0] = pixel[2];
        out[1] = pixel[1];
        out[2] = pixel[0];
    }
    return true;
}

// Delivers row `row`, counted from 0, in m_bitsPerPixel. It needs a successful OpenKind and a
// buffer of at least m_rowLength bytes. With a column window, TIFF and JPEG rows fill only that
// part, at its usual place in the row; the rest of the buffer keeps what it held.
bool TbmRead::ReadRow(int row, std::span<uint8_t> buffer) {
    if (!m_opened || row < 0 || row >= m_height || static_cast<int64_t>(buffer.size()) < m_rowLength)
        return false;
    bool read = false;
    switch (m_kind) {
    case FileTypeTiff: {
        const std::span<const uint8_t> line = m_tiff->ReadLine(row);
        if (!line.empty()) {
            size_t from = 0, to = std::min(line.size(), buffer.size());
            if (m_windowFirst >= 0) {
                // The start is rounded down and the end up to whole bytes: one-bit columns 10 to
                // 20 copy bytes 1 and 2, so a few pixels outside the window may come along.
                from = static_cast<size_t>(int64_t{m_windowFirst} * m_bitsPerPixel / 8);
                to = std::min(to, static_cast<size_t>((int64_t{m_windowLast + 1} * m_bitsPerPixel + 7) / 8));
            }
            if (from < to)
                std::memcpy(buffer.data() + from, line.data() + from, to - from);
            read = true;
        }
        break;
    }
    case FileTypeJpeg:
        // The buffer is passed from the first column's place onwards, so that the pixels land
        // where a whole row would have them.
        if (m_windowFirst >= 0)
            read = m_jpeg->ReadLine(row, m_windowFirst,
                                    buffer.subspan(3 * static_cast<size_t>(m_windowFirst)), m_windowLast);
        else
            read = m_jpeg->ReadLine(row, 0, buffer, m_width - 1);
        break;
    case FileTypeIdrisiRaster:
    case FileTypeIdrisiImage: {
        // The padding of the delivered row is zero.
        std::fill(buffer.begin() +
                      std::min<int64_t>(m_rowLength, static_cast<int64_t>(m_width) * (m_bitsPerPixel / 8)),
                  buffer.begin() + m_rowLength, 0);
        read = ReadIdrisiRow(row, buffer);
        break;
    }
    case FileTypeOrthoquad:
        std::fill(buffer.begin(), buffer.begin() + m_rowLength, 0);
        read = ReadDoqRow(row, buffer);
        break;
    case FileTypeEcw:
    case FileTypeJpeg2000:
        // The column window is not applied here; the line is read from the first column to the
        // last.
        read = m_ecw->ReadLines(0, m_width - 1, buffer.data(), 1, row);
        break;
    default:
        break;
    }
    if (read)
        ++m_rowsRead;
    return read;
}

// Both columns are included, and a negative first column turns the window off. With a width of
// 100, a window of 90 to 150 becomes 90 to 99; a last column before the first gives a window of
// one column.
void TbmRead::SetColumnWindow(int firstColumn, int lastColumn) {
    if (firstColumn < 0 || m_width <= 0) {
        m_windowFirst = m_windowLast = -1;
    } else {
        m_windowFirst = std::min(firstColumn, m_width - 1);
        m_windowLast = std::clamp(lastColumn, m_windowFirst, m_width - 1);
    }
    // The one-row cache of the pixel queries holds whole rows only.
    m_cachedRow = -99;
    if (m_tiff)
        m_tiff->SetColumnWindow(m_windowFirst, m_windowLast);
}

// Releases the readers but keeps size, palette, calibration and m_opened. OpenKind will not open
// the file again, so this belongs after the last row is read; GetExtent still answers.
void TbmRead::CloseFormat() {
    if (m_tiff)
        m_tiff->Close();
    if (m_jpeg)
        m_jpeg->Release();
    if (m_ecw)
        m_ecw->Close();
    CloseFile();
    m_cachedRow = -99;
}

// The bitmap is complete only when this returns true. After a cancel or an unreadable row it has
// its full size, but the rows not reached were not filled.
bool TbmRead::LoadInto(QImage& bitmap) {
    if (!ProgressPoll())
        return false;
    ProgressStage("Loading image");
    if (!OpenKind())
        return false;
    // A window left by an earlier caller would leave gaps in the rows.
    SetColumnWindow(-1, -1);
    const QImage::Format format = TargetFormatOf(m_bitsPerPixel);
    if (format == QImage::Format_Invalid)
        return Refuse(std::to_string(m_bitsPerPixel) + "-bit images are not loaded");
    bitmap = QImage(m_width, m_height, format);
    if (bitmap.isNull())
        return Refuse("there is not enough memory for the image");
    // A 1-bit TIFF whose index 0 is white is loaded with its bits turned over, so that its
    // palette is turned over too.
    const bool invertBits = m_kind == FileTypeTiff && m_bitsPerPixel == 1 && m_tiff->WhiteIsZero();
    if (m_bitsPerPixel == 1) {
        // Black and white come first because SetPalette does nothing when the image has no
        // palette.
        bitmap.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        SetPalette(bitmap);
        // Entry 0 becomes entry 1 just as each bit 0 becomes 1 below, so the pixels keep their
        // colours.
        if (invertBits) {
            QList<QRgb> table = bitmap.colorTable();
            std::reverse(table.begin(), table.end());
            bitmap.setColorTable(table);
        }
    } else if (m_bitsPerPixel == 4) {
        bitmap.setColorTable(ColourTableOf(m_palette.empty() ? GreyRamp() : m_palette, 16));
    } else if (m_bitsPerPixel == 8) {
        bitmap.setColorTable(ColourTableOf(m_palette.empty() ? GreyRamp() : m_palette, 256));
    }
    std::vector<uint8_t> row(static_cast<size_t>(std::max<int64_t>(m_rowLength, 4)));
    bool whole = true;
    for (int y = 0; y < m_height; ++y) {
        if (!ProgressPercent(static_cast<double>(y) / m_height * 100)) {
            whole = false;
            break;
        }
        if (!ReadRow(y, row)) {
            whole = Refuse("row " + std::to_string(y) + " cannot be read");
            break;
        }
        if (invertBits)
            for (uint8_t& byte : row)
                byte = static_cast<uint8_t>(~byte);
        CopyIntoLine(row.data(), m_bitsPerPixel, m_width, bitmap.scanLine(y));
    }
    // Reached after a cancel or a failed row too, so the file does not stay open.
    CloseFormat();
    return whole;
}

std::string TbmRead::CompressionName() const {
    return af_Tiff::CompressionName(m_tiff ? m_tiff->Compression() : 0);
}

// Acts only when the bitmap's format suits the depth of the file; otherwise, or without a palette,
// the bitmap keeps its own table.
void TbmRead::SetPalette(QImage& bitmap) const {
    if (m_palette.empty())
        return;
    if (m_bitsPerPixel == 1 &&
        (bitmap.format() == QImage::Format_Mono || bitmap.format() == QImage::Format_MonoLSB))
        bitmap.setColorTable(ColourTableOf(m_palette, 2));
    else if (m_bitsPerPixel == 8 && bitmap.format() == QImage::Format_Indexed8)
        bitmap.setColorTable(ColourTableOf(m_palette, 256));
}

void TbmRead::SetGreyPalette(QImage& bitmap) const {
    if (bitmap.format() == QImage::Format_Indexed8)
        bitmap.setColorTable(ColourTableOf(GreyRamp(), 256));
}

// For kinds that are delivered in full colour the table is left alone.
void TbmRead::ApplyPalette(QImage& bitmap) const {
    switch (m_kind) {
    case FileTypeTiff:
    case FileTypeIdrisiRaster:
    case FileTypeIdrisiImage:
        SetPalette(bitmap);
        break;
    case FileTypeOrthoquad:
        SetGreyPalette(bitmap);
        break;
    default:
        break;
    }
}

// The grey ramp is set first and stays if the file is missing or too short. Works before or after
// opening: OpenIdrisi leaves m_palette alone once m_paletteLoaded is set.
void TbmRead::LoadPaletteFile(const std::string& file) {
    m_palette = GreyRamp();
    m_paletteLoaded = true;
    platform::FileHandle handle(file, platform::OpenMode::Read);
    if (!handle)
        return;
    std::vector<uint8_t> bytes(kPaletteFileBytes);
    if (platform::ReadHandleAt(handle.Get(), bytes.data(), kPaletteFileBytes, kPaletteFileOffset) ==
        kPaletteFileBytes)
        m_palette = std::move(bytes);
}

// Builds a bitmap header followed by its colour table of four bytes an entry: 1024 bytes for 8-bit
// images, 8 for one-bit ones, none above 8 bits.
std::vector<uint8_t> TbmRead::MakeBitmapInfo() const {
    const int entries = m_bitsPerPixel == 1 ? 2 : m_bitsPerPixel == 4 ? 16 : m_bitsPerPixel == 8 ? 256 : 0;
    std::vector<uint8_t> block(TbitmapInfoHeader::kBytes + 4 * static_cast<size_t>(entries), 0);
    TbitmapInfoHeader info;
    info.size = TbitmapInfoHeader::kBytes;
    info.width = m_width;
    info.height = m_height;
    info.planes = 1;
    info.bitCount = static_cast<uint16_t>(m_bitsPerPixel);
    info.xPixelsPerMetre = kPixelsPerMetre;
    info.yPixelsPerMetre = kPixelsPerMetre;
    info.coloursUsed = static_cast<uint32_t>(entries);
    info.coloursImportant = static_cast<uint32_t>(entries);
    info.ToBytes(block.data());
    // For the other kinds the table keeps its size, but its entries stay zero.
    const bool ownPalette =
        m_kind == FileTypeTiff || m_kind == FileTypeIdrisiRaster || m_kind == FileTypeIdrisiImage;
    if (ownPalette)
        for (int i = 0; i < entries && 3 * static_cast<size_t>(i) + 2 < m_palette.size(); ++i) {
            uint8_t* entry = block.data() + TbitmapInfoHeader::kBytes + 4 * static_cast<size_t>(i);
            // Table entries run blue, green, red and a fourth byte that stays 0, so the palette's
            // order is reversed.
            entry[0] = m_palette[3 * static_cast<size_t>(i) + 2];
            entry[1] = m_palette[3 * static_cast<size_t>(i) + 1];
            entry[2] = m_palette[3 * static_cast<size_t>(i)];
        }
    return block;
}

// Opens the file on first use. White stands for a position outside the image, a row that cannot be
// read and a depth not handled below, so white alone does not tell a failure.
platform::ColourRef TbmRead::PixelColour(int x, int y) {
    if (!OpenKind() || x < 0 || x >= m_width || y < 0 || y >= m_height)
        return kWhite;
    // The cache needs whole rows, so a window set by the caller is switched off here and not
    // restored.
    if (m_windowFirst >= 0)
        SetColumnWindow(-1, -1);
    // Queries along one row read it once; jumping between rows costs a read each time.
    if (y != m_cachedRow) {
        m_rowCache.resize(static_cast<size_t>(m_rowLength));
        if (!ReadRow(y, m_rowCache)) {
            // The failed read may have overwritten part of the buffer, so the row held before must
            // not be used again.
            m_cachedRow = -99;
            return kWhite;
        }
        m_cachedRow = y;
    }
    const auto paletteColour = [this](int index) {
        const size_t at = 3 * static_cast<size_t>(index);
        if (at + 2 >= m_palette.size())
            return kWhite;
        return platform::RgbColour(m_palette[at], m_palette[at + 1], m_palette[at + 2]);
    };
    switch (m_bitsPerPixel) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 takes byte 1 shifted by 5.
        return paletteColour((m_rowCache[static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1);
    case 8:
        return paletteColour(m_rowCache[static_cast<size_t>(x)]);
    case 24: {
        // Rows are blue, green, red.
        const uint8_t* pixel = m_rowCache.data() + 3 * static_cast<size_t>(x);
        return platform::RgbColour(pixel[2], pixel[1], pixel[0]);
    }
    default:
        return kWhite;
    }
}

// Copies the 3 by 3 pixels around the position into a small image and samples that, so the whole
// image need not be in memory. Beyond the edges PixelColour supplies white.
platform::ColourRef TbmRead::SampleSmooth(double x, double y) {
    const int ix = static_cast<int>(std::trunc(x));
    const int iy = static_cast<int>(std::trunc(y));
    // Made once and reused, since this runs for every sampled point.
    if (m_work.isNull())
        m_work = QImage(3, 3, QImage::Format_RGB32);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const platform::ColourRef colour = PixelColour(ix - 1 + column, iy - 1 + row);
            m_work.setPixel(
                column, row,
                qRgb(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour)));
        }
    // The pixel asked for is in the middle of the small image, hence the + 1: x = 10.3 copies
    // columns 9 to 11 and samples at 1.3.
    return SampleNearestPixel(&m_work, true, x - std::trunc(x) + 1, y - std::trunc(y) + 1);
}

// Takes the calibration from the fields SaveBitmap has just set. SaveGeoTiff hands it to the
// writer beforehand; a trailer or world file is written only after the image succeeded.
bool TbmRead::SaveTiff(const QImage& bitmap, const std::string& fileName, int mode) {
    af_Tiff::TwriteTiff writer;
    if (mode == SaveGeoTiff) {
        writer.leftX = m_xmin;
        writer.topY = m_ymax;
        writer.pixelSize = m_metresPerPixel;
    }
    const int height = bitmap.height();
    if (!writer.WriteBitmap(fileName, bitmap, [height](int row) {
            return ProgressPercent(static_cast<double>(row) / height * 100);
        })) {
        m_error = writer.ErrorText();
        return false;
    }
    if (mode == SaveTrailer || mode == SaveWorldFile)
        return SaveImageCalibration(fileName, mode == SaveWorldFile, m_xmin, m_ymin, m_xmax, m_ymax,
                                    m_metresPerPixel);
    return true;
}

bool TbmRead::SaveEcw(const QImage& bitmap, const std::string& fileName) {
    ProgressPercent(1);
    ab_ECW::TecwCompress compressor;
    if (!compressor.Available()) {
        m_error = fileName +
                  ": ECW and JPEG 2000 images cannot be written: the ECW compression plugin is not installed";
        return false;
    }
    compressor.SetBitmap(bitmap);
    // Equal left and right edges mean that there is no calibration, and none is passed on.
    if (m_xmin != m_xmax) {
        compressor.LeftX = m_xmin;
        compressor.TopY = m_ymax;
        compressor.CellSize = m_metresPerPixel;
    }
    const int height = bitmap.height();
    // Cancelling goes through the compressor's own flag, which is looked at again after Compress.
    compressor.OnProgress = [&compressor, height](int) {
        if (!ProgressFraction(compressor.CurrentLine(), height))
            compressor.Cancel = true;
    };
    if (!compressor.Compress(fileName)) {
        m_error = fileName + ": the image cannot be compressed (error " +
                  std::to_string(compressor.LastError()) + ")";
        return false;
    }
    // Compress can report success although the user cancelled; such an image does not count as
    // written.
    return !compressor.Cancel;
}

bool TbmRead::SaveIdrisi(const QImage& bitmap, const std::string& fileName) {
    ProgressStage("Saving IDRISI image");
    const ab_RST::TidrisiEdges edges{m_xmin, m_ymin, m_xmax, m_ymax};
    const int height = bitmap.height();
    return ab_RST::WriteImage(fileName, bitmap, edges, Path(), [height](int row) {
        return ProgressPercent(static_cast<double>(row) / height * 100);
    });
}

// Chooses the writer by the target's name, not by the kind of the file read. The calibration given
// here replaces the one held by this object, so an image already opened with its extent in the
// header answers GetExtent with the new values afterwards.
bool TbmRead::SaveBitmap(const QImage& bitmap, const std::string& fileName, double xmin, double ymin,
                         double xmax, double ymax, double metresPerPixel, int mode) {
    m_error.clear();
    if (!ProgressPoll())
        return false;
    if (bitmap.isNull()) {
        m_error = fileName + ": there is no picture to write";
        return false;
    }
    m_xmin = xmin;
    m_ymin = ymin;
    m_xmax = xmax;
    m_ymax = ymax;
    m_metresPerPixel = metresPerPixel;
    // A cheap shared copy: setting a colour table below detaches it, so the caller's bitmap does
    // not change.
    QImage source = bitmap;
    if ((source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB) &&
        source.colorTable().size() < 2)
        source.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});

    // A target of no kind written here gets nothing: writing the last kind under a name that says
    // another would leave a file that no program reads as what it is called.
    const int32_t kind = FileTypeOf(fileName);
    bool written = false;
    // TIFF, IDRISI and ECW return from their case, as their own methods deal with calibration.
    // Bitmap and JPEG files go on to the common end, which adds a trailer or world file.
    switch (kind) {
    case FileTypeBitmap: {
        m_bmpWriter->InvertOneBit = InvertOneBit;
        // The writer is kept between saves, so a cancel from an earlier one must be cleared.
        m_bmpWriter->Cancel = false;
        m_bmpWriter->OnProgress = [](TbmpWrite& writer) {
            if (!ProgressPercent(writer.ProgressPercent))
                writer.Cancel = true;
        };
        m_bmpWriter->SetBitmap(source);
        written = m_bmpWriter->SaveToFile(fileName);
        if (!written)
            m_error = fileName + ": the bitmap file cannot be written";
        break;
    }
    case FileTypeTiff:
        return SaveTiff(source, fileName, mode);
    case FileTypeJpeg: {
        ab_jpeg::Tjpeg jpeg;
        written = jpeg.SaveBitmap(fileName, source);
        if (!written)
            m_error = jpeg.ErrorText();
        break;
    }
    case FileTypeIdrisiRaster:
        written = SaveIdrisi(source, fileName);
        if (!written)
            m_error = fileName + ": the Idrisi image cannot be written";
        return written;
    case FileTypeEcw:
    case FileTypeJpeg2000:
        return SaveEcw(source, fileName);
    default:
        m_error = fileName + ": images are not written in this format";
        return false;
    }
    // After a cancel no calibration is written, even if the image file itself was finished.
    if (!written || !ProgressPoll())
        return false;
    if (mode == SaveTrailer || mode == SaveWorldFile)
        return SaveImageCalibration(fileName, mode == SaveWorldFile, xmin, ymin, xmax, ymax, metresPerPixel);
    return true;
}
