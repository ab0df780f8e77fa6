// SPDX-License-Identifier: GPL-3.0-or-later
// The large image converted to BMP and cut into extracts.
#include "raster/LargeBitmap.h"

#include "base/nTypes.h"
#include "base/npWait.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "raster/ImageCalibration.h"
#include "raster/ab_BMP.h"

#include <algorithm>
#include <vector>

namespace {

// Writes a large image out in two ways: whole, as a BMP, or as a rectangle cut into an image that
// TbmRead saves with its bounds. The whole image takes one of three routes: the last rendered
// MrSID view, a byte copy when the source is already a bitmap, or a rebuild from decoded rows. The
// rebuild and the extract both pull rows through ReadFileRow, after setting the reader's column
// window to suit. Failures return false, and m_error carries a text for some of them only.
constexpr int64_t kCopyChunkBytes = int64_t{4} << 20;

// The format an extract of an image of the bit count is made in.
QImage::Format ExtractFormatOfDepth(int bits) {
    switch (bits) {
    case 1:
        return QImage::Format_Mono;
    // QImage has no 4-bit format, so these pixels are widened to one index byte each.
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

} // namespace

bool TLargeBitmap::SaveAsBmp(const std::string& target) {
    if (!m_open || !ProgressPoll())
        return false;
    if (m_mrSid) {
        // A MrSID image gives no rows: what its last view rendered is saved.
        if (m_mrSid->Output().isNull()) {
            m_error = m_fileName + ": no view of the image has been drawn to save";
            return false;
        }
        ab_BMP::TbmpWrite writer;
        writer.SetBitmap(m_mrSid->Output());
        return writer.SaveToFile(target);
    }
    // Commit is reached only after every write has succeeded, so each early return below leaves
    // the staged output uncommitted.
    platform::StagedFile out;
    if (!out.Open(target)) {
        m_error = target + ": the file cannot be created";
        return false;
    }
    if (m_kind == FileTypeBitmap) {
        // The file itself, chunk by chunk.
        std::vector<uint8_t> chunk(
            static_cast<size_t>(std::min(kCopyChunkBytes, std::max<int64_t>(m_fileSize, 1))));
        // A 10 MiB file goes in chunks of 4, 4 and 2 MiB. An empty file skips the loop, so the
        // percentage never divides by zero.
        for (int64_t done = 0; done < m_fileSize;) {
            const int64_t wanted = std::min<int64_t>(static_cast<int64_t>(chunk.size()), m_fileSize - done);
            if (!ProgressPercent(static_cast<double>(done) / m_fileSize * 100) ||
                platform::ReadHandleAt(m_file.Get(), chunk.data(), wanted, done) != wanted ||
                !platform::WriteHandle(out.Handle(), chunk.data(), wanted))
                return false;
            done += wanted;
        }
        return out.Commit();
    }
    // The file header, the header block, then the rows at their places from the bottom up. The
    // rows are read from the top, as every reader reads fastest, and each is written where it
    // belongs.
    const int64_t headerBytes = static_cast<int64_t>(m_header.size());
    const int64_t pixelOffset = ab_BMP::FileHeaderBytes + headerBytes;
    const int64_t fileSize = pixelOffset + int64_t{m_height} * m_rowLength;
    // The size field of a BMP has 32 bits, so the 64-bit sum is tested before the casts below. The
    // pixel offset is no larger than the size and fits too.
    if (fileSize > UINT32_MAX) {
        m_error = target + ": the image is too large for a bitmap file";
        return false;
    }
    uint8_t fileHeader[ab_BMP::FileHeaderBytes] = {'B', 'M'};
    platform::WriteU32LE(fileHeader + 2, static_cast<uint32_t>(fileSize));
    platform::WriteU32LE(fileHeader + 10, static_cast<uint32_t>(pixelOffset));
    if (!platform::WriteHandleAt(out.Handle(), fileHeader, ab_BMP::FileHeaderBytes, 0) ||
        !platform::WriteHandleAt(out.Handle(), m_header.data(), headerBytes, ab_BMP::FileHeaderBytes))
        return false;
    // SaveExtract leaves the window at its own columns, while whole rows are needed here.
    if (m_reader)
        m_reader->SetColumnWindow(-1, -1);
    std::vector<uint8_t> row(static_cast<size_t>(m_rowLength));
    for (int y = 0; y < m_height; ++y) {
        if (!ProgressPercent(static_cast<double>(y) / m_height * 100))
            return false;
        // Bytes that ReadFileRow leaves untouched are thus written as zero, not as remains of the
        // previous row.
        std::fill(row.begin(), row.end(), 0);
        if (!ReadFileRow(y, row.data())) {
            m_error = m_fileName + ": row " + std::to_string(y) + " cannot be read";
            return false;
        }
        // With 100 rows, y = 0 lands 99 row lengths past the pixel offset and y = 99 exactly on
        // it.
        if (!platform::WriteHandleAt(out.Handle(), row.data(), m_rowLength,
                                     pixelOffset + int64_t{m_height - 1 - y} * m_rowLength))
            return false;
    }
    m_rowsRead += m_height;
    return out.Commit();
}

// Both corners are inclusive and are clipped to the image. A rectangle wholly outside gives false
// without an error text: in an image 1000 wide, columns 1200 to 1300 become 1200 to 999.
bool TLargeBitmap::SaveExtract(const std::string& target, int firstColumn, int firstRow, int lastColumn,
                               int lastRow) {
    if (!m_open)
        return false;
    ProgressStage("Making extract");
    firstColumn = std::max(0, firstColumn);
    firstRow = std::max(0, firstRow);
    // The last column and row are part of the extract: the last the image has.
    lastColumn = std::min(lastColumn, m_width - 1);
    lastRow = std::min(lastRow, m_height - 1);
    if (lastColumn < firstColumn || lastRow < firstRow)
        return false;
    const int columns = lastColumn - firstColumn + 1;
    const int rows = lastRow - firstRow + 1;
    QImage extract(columns, rows, ExtractFormatOfDepth(m_bitsPerPixel));
    if (extract.isNull()) {
        m_error = target + ": there is not enough memory for the extract";
        return false;
    }
    // Up to 8 bits the extract holds palette indices, which mean nothing without the file's
    // colours.
    if (m_bitsPerPixel <= 8)
        extract.setColorTable(FilePalette());
    if (m_reader)
        m_reader->SetColumnWindow(firstColumn, lastColumn);
    // The buffer spans a full row even for a narrow extract, because ColumnsToLine is given
    // firstColumn to find its pixels.
    std::vector<uint8_t> row(static_cast<size_t>(m_rowLength));
    for (int y = 0; y < rows; ++y) {
        if (!ProgressPercent(static_cast<double>(y) / rows * 100))
            return false;
        if (!ReadFileRow(firstRow + y, row.data())) {
            m_error = m_fileName + ": row " + std::to_string(firstRow + y) + " cannot be read";
            return false;
        }
        ColumnsToLine(row.data(), m_bitsPerPixel, firstColumn, columns, extract.scanLine(y),
                      extract.format());
    }
    m_rowsRead += rows;
    // A trailer-calibrated image gets a trailer, a world-file image a world file, others none.
    const int mode = m_calibrationSource == CalibrationTrailer     ? TbmRead::SaveTrailer
                     : m_calibrationSource == CalibrationWorldFile ? TbmRead::SaveWorldFile
                                                                   : TbmRead::SaveUncalibrated;
    TbmRead writer;
    // The bounds are outer pixel edges, hence the + 1 on the last column and row. With m_xmin 1000
    // and 2 metres per pixel, columns 10 to 19 span 1020 to 1040. Northings fall as rows go down,
    // so lastRow gives the lower bound.
    const bool saved = writer.SaveBitmap(extract, target, m_xmin + m_metresPerPixel * firstColumn,
                                         m_ymax - m_metresPerPixel * (lastRow + 1),
                                         m_xmin + m_metresPerPixel * (lastColumn + 1),
                                         m_ymax - m_metresPerPixel * firstRow, m_metresPerPixel, mode);
    if (!saved)
        m_error = writer.ErrorText();
    return saved;
}

// Open's result is not tested here: SaveAsBmp returns false unless m_open is set. The error text
// goes with the local image, so the caller learns only success or failure.
bool ConvertImageToBmp(const std::string& source, const std::string& target) {
    TLargeBitmap image;
    image.Open(source);
    return image.SaveAsBmp(target);
}
