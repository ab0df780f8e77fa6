// SPDX-License-Identifier: GPL-3.0-or-later
// Shrunk views of a large image: averaged through column sums that every row of the window adds
// into, or, when blocks stretch straight, sampled from the rows under the canvas rows' centres.
#include "raster/LargeBitmap.h"

#include "base/aError.h"
#include "base/nTypes.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>

namespace {

// The half-tone shrink of a window streamed through it row by row from the top. Canvas pixel
// (x, y) is the rounded mean of the window pixels from column x * columns / width up to, not
// including, (x + 1) * columns / width, and rows likewise: the spans of the platform's half-tone
// stretch, so that the result is that of stretching the whole window at once, whatever blocks
// its rows are read in. Each row adds its samples into per-column sums; a completed canvas row is
// made from them and they start again. Sums of 16 bits serve spans of up to 257 rows and are added
// twice as fast as those of 32.
template <typename Sum> class RowAverager {
public:
    // Rows are added from the first row of canvas row `firstLine` on.
    RowAverager(int columns, int rows, int width, int height, int pixelBytes, bool redFirst,
                int firstLine = 0)
        : m_rows(rows), m_height(height), m_pixelBytes(pixelBytes), m_redFirst(redFirst),
          m_sums(static_cast<size_t>(columns) * static_cast<size_t>(pixelBytes), 0),
          m_columnEnds(static_cast<size_t>(width)), m_line(firstLine) {
        for (int x = 0; x < width; ++x)
            m_columnEnds[static_cast<size_t>(x)] = static_cast<int>(int64_t{x + 1} * columns / width);
        m_row = m_rowStart = FirstRowOf(firstLine, rows, height);
        m_rowEnd = RowEnd(firstLine);
    }

    // The first window row canvas row `line` of `height` takes in.
    static int FirstRowOf(int line, int rows, int height) {
        return static_cast<int>(int64_t{line} * rows / height);
    }

    // Adds the samples of columns first .. first + count - 1 of the window, of the row in hand.
    void Add(int first, int count, const uint8_t* bytes) {
        Sum* sums = m_sums.data() + static_cast<size_t>(first) * static_cast<size_t>(m_pixelBytes);
        const size_t samples = static_cast<size_t>(count) * static_cast<size_t>(m_pixelBytes);
        for (size_t i = 0; i < samples; ++i)
            sums[i] += bytes[i];
    }

    // Ends the row in hand; true when it completed a canvas row, which `WriteLine` then gives.
    bool EndRow() { return ++m_row == m_rowEnd; }

    // The completed canvas row as opaque 32-bit colour, and the sums cleared for the next.
    void WriteLine(uint8_t* out) {
        auto* to = reinterpret_cast<uint32_t*>(out);
        const int red = m_redFirst ? 0 : 2, blue = m_redFirst ? 2 : 0;
        const auto rowsIn = static_cast<uint64_t>(m_rowEnd - m_rowStart);
        const size_t pixelBytes = static_cast<size_t>(m_pixelBytes);
        int first = 0;
        for (size_t x = 0; x < m_columnEnds.size(); ++x) {
            const int end = m_columnEnds[x];
            uint64_t total[3] = {0, 0, 0};
            for (const Sum* sums = m_sums.data() + static_cast<size_t>(first) * pixelBytes;
                 sums < m_sums.data() + static_cast<size_t>(end) * pixelBytes; sums += pixelBytes) {
                total[0] += sums[0];
                total[1] += sums[1];
                total[2] += sums[2];
            }
            const uint64_t count = static_cast<uint64_t>(end - first) * rowsIn, half = count / 2;
            to[x] = 0xFF000000u | static_cast<uint32_t>(((total[red] + half) / count) << 16) |
                    static_cast<uint32_t>(((total[1] + half) / count) << 8) |
                    static_cast<uint32_t>((total[blue] + half) / count);
            first = end;
        }
        std::fill(m_sums.begin(), m_sums.end(), 0);
        m_rowStart = m_row;
        m_rowEnd = RowEnd(++m_line);
    }

private:
    int RowEnd(int line) const { return static_cast<int>(int64_t{line + 1} * m_rows / m_height); }

    int m_rows, m_height, m_pixelBytes;
    bool m_redFirst;
    std::vector<Sum> m_sums;
    std::vector<int> m_columnEnds;
    int m_line = 0;
    int m_row = 0, m_rowStart = 0, m_rowEnd = 0;
};

// The black-on-white (keep black: each canvas pixel the AND of the pixels it takes in) or
// white-on-black (keep white: the OR) shrink of a window of 32-bit colour rows streamed through
// it from the top, over the same spans as `RowAverager`, so that no row of the window is left
// out of the canvas row it lies under.
class RowCombiner {
public:
    RowCombiner(int columns, int rows, int width, int height, bool keepBlack)
        : m_rows(rows), m_height(height), m_start(keepBlack ? 0xFFFFFFFFu : 0xFF000000u),
          m_keepBlack(keepBlack), m_columns(static_cast<size_t>(columns), m_start),
          m_columnEnds(static_cast<size_t>(width)) {
        for (int x = 0; x < width; ++x)
            m_columnEnds[static_cast<size_t>(x)] = static_cast<int>(int64_t{x + 1} * columns / width);
        m_rowEnd = RowEnd(0);
    }
    // Columns first .. first + count - 1 of the row in hand, as 32-bit colour.
    void Add(int first, int count, const uint8_t* bytes) {
        uint32_t* combined = m_columns.data() + first;
        for (int i = 0; i < count; ++i) {
            uint32_t pixel;
            std::memcpy(&pixel, bytes + 4 * static_cast<size_t>(i), 4);
            combined[i] = m_keepBlack ? combined[i] & pixel : combined[i] | pixel;
        }
    }
    bool EndRow() { return ++m_row == m_rowEnd; }
    void WriteLine(uint8_t* out) {
        auto* to = reinterpret_cast<uint32_t*>(out);
        int first = 0;
        for (size_t x = 0; x < m_columnEnds.size(); ++x) {
            uint32_t value = m_start;
            for (int column = first; column < m_columnEnds[x]; ++column)
                value = m_keepBlack ? value & m_columns[static_cast<size_t>(column)]
                                    : value | m_columns[static_cast<size_t>(column)];
            to[x] = value | 0xFF000000u;
            first = m_columnEnds[x];
        }
        std::fill(m_columns.begin(), m_columns.end(), m_start);
        m_rowEnd = RowEnd(++m_line);
    }

private:
    int RowEnd(int line) const { return static_cast<int>(int64_t{line + 1} * m_rows / m_height); }

    int m_rows, m_height;
    uint32_t m_start;
    bool m_keepBlack;
    std::vector<uint32_t> m_columns;
    std::vector<int> m_columnEnds;
    int m_line = 0, m_row = 0, m_rowEnd = 0;
};

// Delivered rows of any depth added into an averager: 24- and 32-bit rows as they are, palette
// indices and 16-bit pixels turned into 32-bit colour first.
class DeliveredRows {
public:
    DeliveredRows(int bitsPerPixel, int firstColumn, int columns, const QList<QRgb>& palette)
        : m_bits(bitsPerPixel), m_firstColumn(firstColumn), m_columns(columns), m_palette(palette) {
        if (Converted()) {
            m_indices.resize(static_cast<size_t>(columns));
            m_colours.resize(static_cast<size_t>(columns));
            m_packed.resize(2 * static_cast<size_t>(columns));
        }
    }
    bool Converted() const { return m_bits != 24 && m_bits != 32; }
    int PixelBytes() const { return Converted() ? 4 : m_bits / 8; }

    template <typename Accumulator> void Add(Accumulator& averager, const uint8_t* row) {
        if (!Converted()) {
            averager.Add(0, m_columns,
                         row + static_cast<size_t>(m_firstColumn) * static_cast<size_t>(m_bits / 8));
        } else if (m_bits <= 8) {
            ColumnsToLine(row, m_bits, m_firstColumn, m_columns, m_indices.data(), QImage::Format_Indexed8);
            for (size_t x = 0; x < m_colours.size(); ++x)
                m_colours[x] = m_indices[x] < m_palette.size() ? m_palette[m_indices[x]] : 0xFF000000u;
            averager.Add(0, m_columns, reinterpret_cast<const uint8_t*>(m_colours.data()));
        } else {
            const QImage::Format format = m_bits == 15 ? QImage::Format_RGB555 : QImage::Format_RGB16;
            ColumnsToLine(row, m_bits, m_firstColumn, m_columns, m_packed.data(), format);
            const QImage line =
                QImage(m_packed.data(), m_columns, 1, static_cast<qsizetype>(m_packed.size()), format)
                    .convertToFormat(QImage::Format_RGB32);
            averager.Add(0, m_columns, line.constBits());
        }
    }

private:
    int m_bits, m_firstColumn, m_columns;
    const QList<QRgb>& m_palette;
    std::vector<uint8_t> m_indices;
    std::vector<uint32_t> m_colours;
    std::vector<uint8_t> m_packed;
};

// Bitmap file windows of at least this many bytes are averaged in bands of canvas rows at once.
constexpr int64_t kBytesForBands = int64_t{32} << 20;
constexpr unsigned kMostBands = 4;

// The strip of averaged canvas rows waiting to be drawn: at most a block's bytes.
class Strip {
public:
    explicit Strip(int width)
        : m_image(width,
                  static_cast<int>(
                      std::clamp<int64_t>(TLargeBitmap::kBlockBytes / (4 * int64_t{width}), 1, 1 << 16)),
                  QImage::Format_RGB32) {}
    bool IsNull() const { return m_image.isNull(); }
    uint8_t* NextLine() { return m_image.scanLine(m_filled); }
    // Counts the line written; true when the strip is full.
    bool LineWritten() { return ++m_filled == m_image.height(); }
    int Filled() const { return m_filled; }
    // The filled rows (sharing the strip's pixels), and the strip emptied for the next rows.
    QImage FilledRows() const {
        return QImage(m_image.constBits(), m_image.width(), m_filled, m_image.bytesPerLine(),
                      QImage::Format_RGB32);
    }
    void Empty() { m_filled = 0; }

private:
    QImage m_image;
    int m_filled = 0;
};

} // namespace

void TLargeBitmap::ReportBlockFailure(const Plan& plan, int rows) {
    const af_Tiff::TreadTiff* tiff = m_reader ? m_reader->TiffReader() : nullptr;
    if (tiff != nullptr && !tiff->ErrorText().empty())
        m_error = tiff->ErrorText();
    else
        m_error = m_fileName + ": " + std::to_string(rows) + " rows of the image from row " +
                  std::to_string(plan.firstRow + 1) + " cannot be read" +
                  (m_kind == FileTypeBitmap ? " (the file ends before them)" : "");
    // Drawn again on every pan: said once.
    ShowImageFaultOnce(m_fileName, m_error);
}

// Spans of rows up to this many keep their column sums in 16 bits.
constexpr int64_t kRowsForShortSums = 65535 / 255;

bool TLargeBitmap::DrawAveraged(platform::DeviceContext& canvas, const Plan& plan,
                                const QList<QRgb>& palette) {
    const int64_t rows = plan.endRow - plan.firstRow;
    const int64_t longestSpan = (rows + plan.destination.Height() - 1) / plan.destination.Height();
    return longestSpan <= kRowsForShortSums ? DrawAveragedWith<uint16_t>(canvas, plan, palette)
                                            : DrawAveragedWith<uint32_t>(canvas, plan, palette);
}

template <typename Sum>
bool TLargeBitmap::DrawAveragedWith(platform::DeviceContext& canvas, const Plan& plan,
                                    const QList<QRgb>& palette) {
    if (m_kind == FileTypeBitmap)
        return DrawAveragedBitmap<Sum>(canvas, plan, palette);
    // TIFF rows of 8-bit colour samples are taken from the decoded tiles as they are stored;
    // colour changes need the delivered rows.
    af_Tiff::TreadTiff* tiff = m_reader && !HasColourChanges() ? m_reader->TiffReader() : nullptr;
    if (tiff != nullptr && !tiff->StoresColourBytes())
        tiff = nullptr;
    const int pixelBytes = tiff != nullptr ? tiff->DeliveredBits() / 8
                                           : DeliveredRows(m_bitsPerPixel, 0, 0, palette).PixelBytes();
    RowAverager<Sum> averager(plan.endColumn - plan.firstColumn, plan.endRow - plan.firstRow,
                              plan.destination.Width(), plan.destination.Height(), pixelBytes,
                              tiff != nullptr);
    return DrawThroughRows(canvas, plan, palette, averager, tiff);
}

bool TLargeBitmap::DrawCombined(platform::DeviceContext& canvas, const Plan& plan, const QList<QRgb>& palette,
                                bool keepBlack) {
    RowCombiner combiner(plan.endColumn - plan.firstColumn, plan.endRow - plan.firstRow,
                         plan.destination.Width(), plan.destination.Height(), keepBlack);
    return DrawThroughRows(canvas, plan, palette, combiner, nullptr);
}

template <typename Accumulator>
bool TLargeBitmap::DrawThroughRows(platform::DeviceContext& canvas, const Plan& plan,
                                   const QList<QRgb>& palette, Accumulator& averager,
                                   af_Tiff::TreadTiff* tiff) {
    const int columns = plan.endColumn - plan.firstColumn;
    const int width = plan.destination.Width();
    DeliveredRows delivered(m_bitsPerPixel, plan.firstColumn, columns, palette);
    const int pixelBytes = tiff != nullptr ? tiff->DeliveredBits() / 8 : delivered.PixelBytes();
    Strip strip(width);
    if (strip.IsNull())
        return false;
    int stripTop = plan.destination.top;
    const auto drawStrip = [&]() {
        if (strip.Filled() == 0)
            return true;
        const bool drawn =
            DrawBlock(canvas, strip.FilledRows(),
                      {plan.destination.left, stripTop, plan.destination.right, stripTop + strip.Filled()},
                      plan.rasterOperation);
        ++m_blocksDrawn;
        stripTop += strip.Filled();
        strip.Empty();
        return drawn;
    };
    const auto endRow = [&]() {
        if (!averager.EndRow())
            return true;
        averager.WriteLine(strip.NextLine());
        return !strip.LineWritten() || drawStrip();
    };
    const auto fail = [&](int rows) {
        drawStrip();
        ReportBlockFailure(plan, rows);
        return false;
    };

    if (tiff != nullptr) {
        const std::function<void(int32_t, int32_t, const uint8_t*)> add = [&](int32_t first, int32_t count,
                                                                              const uint8_t* bytes) {
            const int from = std::max(first, plan.firstColumn);
            const int to = std::min(first + count, plan.endColumn);
            if (to > from)
                averager.Add(from - plan.firstColumn, to - from,
                             bytes + static_cast<size_t>(from - first) * static_cast<size_t>(pixelBytes));
        };
        for (int row = plan.firstRow; row < plan.endRow; ++row) {
            if (!tiff->VisitStoredRow(row, add))
                return fail(1);
            ++m_rowsRead;
            if (!endRow())
                return fail(1);
        }
        return drawStrip();
    }

    for (int row = plan.firstRow; row < plan.endRow;) {
        const int blockEnd = std::min(row + m_rowsPerBlock, plan.endRow);
        if (ReadRowBlock(row, blockEnd, plan.firstColumn, plan.endColumn - 1) <= 0)
            return fail(blockEnd - row);
        for (int r = row; r < blockEnd; ++r) {
            // Rows are kept bottom row first.
            delivered.Add(averager, m_block.data() + static_cast<size_t>(blockEnd - 1 - r) *
                                                         static_cast<size_t>(m_rowLength));
            if (!endRow())
                return fail(blockEnd - row);
        }
        row = blockEnd;
    }
    return drawStrip();
}

template <typename Sum>
bool TLargeBitmap::AverageBitmapRows(const Plan& plan, int firstLine, int endLine, uint8_t* lines,
                                     qsizetype bytesPerLine, const QList<QRgb>& palette,
                                     int64_t& rowsRead) const {
    const int columns = plan.endColumn - plan.firstColumn;
    const int rows = plan.endRow - plan.firstRow;
    const int width = plan.destination.Width(), height = plan.destination.Height();
    DeliveredRows delivered(m_bitsPerPixel, plan.firstColumn, columns, palette);
    RowAverager<Sum> averager(columns, rows, width, height, delivered.PixelBytes(), false, firstLine);
    std::vector<uint8_t> buffer(m_block.size());
    const int endRow = plan.firstRow + RowAverager<Sum>::FirstRowOf(endLine, rows, height);
    int line = firstLine;
    for (int row = plan.firstRow + RowAverager<Sum>::FirstRowOf(firstLine, rows, height); row < endRow;) {
        const int blockEnd = std::min(row + m_rowsPerBlock, endRow);
        // Bottom row first, as the block buffer keeps them: one read for a bottom-up file.
        if (!m_topDown) {
            const int64_t bytes = int64_t{blockEnd - row} * m_rowLength;
            if (platform::ReadHandleAt(m_file.Get(), buffer.data(), bytes,
                                       m_pixelOffset + int64_t{m_height - blockEnd} * m_rowLength) != bytes)
                return false;
        } else {
            for (int r = row; r < blockEnd; ++r)
                if (platform::ReadHandleAt(m_file.Get(),
                                           buffer.data() + static_cast<size_t>(blockEnd - 1 - r) *
                                                               static_cast<size_t>(m_rowLength),
                                           m_rowLength,
                                           m_pixelOffset + int64_t{r} * m_rowLength) != m_rowLength)
                    return false;
        }
        rowsRead += blockEnd - row;
        for (int r = row; r < blockEnd; ++r) {
            uint8_t* stored =
                buffer.data() + static_cast<size_t>(blockEnd - 1 - r) * static_cast<size_t>(m_rowLength);
            if (HasColourChanges())
                AdjustRow(stored, plan.firstColumn, plan.endColumn - 1, m_bitsPerPixel);
            delivered.Add(averager, stored);
            if (averager.EndRow())
                averager.WriteLine(lines + static_cast<size_t>(line++) * static_cast<size_t>(bytesPerLine));
        }
        row = blockEnd;
    }
    return line == endLine;
}

template <typename Sum>
bool TLargeBitmap::DrawAveragedBitmap(platform::DeviceContext& canvas, const Plan& plan,
                                      const QList<QRgb>& palette) {
    const int width = plan.destination.Width(), height = plan.destination.Height();
    // The averaged canvas rows, the view's size at most.
    QImage lines(width, height, QImage::Format_RGB32);
    if (lines.isNull())
        return false;
    uint8_t* pixels = lines.bits();
    const qsizetype bytesPerLine = lines.bytesPerLine();
    // A large window is shared out among threads, each reading its own blocks of the file.
    unsigned bands = 1;
    if (int64_t{plan.endRow - plan.firstRow} * m_rowLength >= kBytesForBands)
        bands = std::clamp(std::thread::hardware_concurrency(), 1u, kMostBands);
    bands = std::min(bands, static_cast<unsigned>(height));
    std::vector<char> averaged(bands, 0);
    std::vector<int64_t> rowsRead(bands, 0);
    const auto lineOfBand = [&](unsigned band) { return static_cast<int>(int64_t{height} * band / bands); };
    const auto average = [&](unsigned band) {
        try {
            averaged[band] = AverageBitmapRows<Sum>(plan, lineOfBand(band), lineOfBand(band + 1), pixels,
                                                    bytesPerLine, palette, rowsRead[band]);
        } catch (const std::exception&) {
            // (A band whose buffers could not be made counts as failed.)
            averaged[band] = false;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned band = 1; band < bands; ++band) {
        try {
            threads.emplace_back(average, band);
        } catch (const std::system_error&) {
            // No thread to spare: the band is averaged here.
            average(band);
        }
    }
    average(0);
    for (std::thread& thread : threads)
        thread.join();
    unsigned whole = 0;
    while (whole < bands && averaged[whole])
        ++whole;
    for (const int64_t read : rowsRead)
        m_rowsRead += read;
    // The bands averaged before the first that failed are drawn.
    const int drawnLines = lineOfBand(whole);
    bool drawn = true;
    if (drawnLines > 0) {
        drawn = DrawBlock(canvas,
                          QImage(lines.constBits(), width, drawnLines, bytesPerLine, QImage::Format_RGB32),
                          {plan.destination.left, plan.destination.top, plan.destination.right,
                           plan.destination.top + drawnLines},
                          plan.rasterOperation);
        ++m_blocksDrawn;
    }
    if (whole < bands || !drawn) {
        ReportBlockFailure(plan, std::min(m_rowsPerBlock, plan.endRow - plan.firstRow));
        return false;
    }
    return true;
}

bool TLargeBitmap::DrawSampled(platform::DeviceContext& canvas, const Plan& plan,
                               const QList<QRgb>& palette) {
    const int64_t rows = plan.endRow - plan.firstRow;
    const int height = plan.destination.Height();
    // A bitmap file's row is read for the window's columns only.
    const int storedBits = m_bitsPerPixel == 15 ? 16 : m_bitsPerPixel;
    const int64_t firstByte = int64_t{plan.firstColumn} * storedBits / 8;
    const int64_t endByte = std::min(m_rowLength, (int64_t{plan.endColumn} * storedBits + 7) / 8);
    const auto readRow = [&](int row, uint8_t* into) {
        if (m_kind != FileTypeBitmap)
            return ReadFileRow(row, into);
        const int64_t stored = m_topDown ? row : m_height - 1 - row;
        return platform::ReadHandleAt(m_file.Get(), into + firstByte, endByte - firstByte,
                                      m_pixelOffset + stored * m_rowLength + firstByte) ==
               endByte - firstByte;
    };
    for (int top = 0; top < height; top += m_rowsPerBlock) {
        const int count = std::min(m_rowsPerBlock, height - top);
        for (int j = 0; j < count; ++j) {
            // The row under the centre of canvas row top + j, kept bottom row first.
            const auto row =
                static_cast<int>(plan.firstRow + (2 * int64_t{top + j} + 1) * rows / (2 * int64_t{height}));
            uint8_t* into =
                m_block.data() + static_cast<size_t>(count - 1 - j) * static_cast<size_t>(m_rowLength);
            if (!readRow(row, into)) {
                ReportBlockFailure(plan, count);
                return false;
            }
            ++m_rowsRead;
            if (HasColourChanges())
                AdjustRow(into, plan.firstColumn, plan.endColumn - 1, m_bitsPerPixel);
        }
        const QImage image = BlockImage(count, plan.firstColumn, plan.endColumn, palette);
        if (image.isNull() || !DrawBlock(canvas, image,
                                         {plan.destination.left, plan.destination.top + top,
                                          plan.destination.right, plan.destination.top + top + count},
                                         plan.rasterOperation)) {
            ReportBlockFailure(plan, count);
            return false;
        }
        ++m_blocksDrawn;
    }
    return true;
}
