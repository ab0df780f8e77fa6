// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Trasvec.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "platform/FileSystem.h"
#include "raster/BitmapPixels.h"
#include "vectortools/Tsegments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr QRgb kWhite = 0xFFFFFF;

// Row y of the image as one byte a pixel, 1 for black (colour 0).
void BlackRow(const QImage& image, int y, uint8_t* cells, std::vector<QRgb>& colours) {
    const int width = image.width();
    const QImage::Format format = image.format();
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB) {
        const QList<QRgb> table = image.colorTable();
        const auto blackAt = [&](int index) {
            return index < table.size() ? (table[index] & 0xFFFFFF) == 0 : true;
        };
        const uint8_t blackOf[2] = {static_cast<uint8_t>(blackAt(0)), static_cast<uint8_t>(blackAt(1))};
        const uchar* line = image.constScanLine(y);
        const bool msbFirst = format == QImage::Format_Mono;
        for (int x = 0; x < width; ++x) {
            const int bit = msbFirst ? (line[x >> 3] >> (7 - (x & 7))) & 1 : (line[x >> 3] >> (x & 7)) & 1;
            cells[x] = blackOf[bit];
        }
        return;
    }
    bitmappixels::ColourRow(image, y, colours);
    for (int x = 0; x < width; ++x)
        cells[x] = (colours[static_cast<size_t>(x)] & 0xFFFFFF) == 0 ? 1 : 0;
}

std::vector<uint8_t> BlackCells(const QImage& image) {
    const size_t width = static_cast<size_t>(image.width());
    std::vector<uint8_t> cells(width * static_cast<size_t>(image.height()));
    std::vector<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        BlackRow(image, y, cells.data() + static_cast<size_t>(y) * width, colours);
    return cells;
}

// Writes the cells back: a pixel that became black is set black, one that was black and is no
// longer becomes white; pixels of other colours that stayed white here keep their colour.
void WriteBlackCells(QImage& image, const std::vector<uint8_t>& cells) {
    const int width = image.width();
    const bool indexed = bitmappixels::IsIndexed(image);
    const int blackIndex = indexed ? bitmappixels::NearestIndexOf(image, qRgb(0, 0, 0)) : 0;
    const int whiteIndex = indexed ? bitmappixels::NearestIndexOf(image, kWhite | 0xFF000000u) : 0;
    std::vector<uint8_t> before(static_cast<size_t>(width));
    std::vector<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        BlackRow(image, y, before.data(), colours);
        const uint8_t* after = cells.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            if (before[static_cast<size_t>(x)] == after[x])
                continue;
            if (after[x])
                bitmappixels::SetPixelValue(image, x, y, qRgb(0, 0, 0), blackIndex);
            else
                bitmappixels::SetPixelValue(image, x, y, kWhite | 0xFF000000u, whiteIndex);
        }
    }
}

// A run of black pixels in one row, both ends included.
struct Run {
    int32_t start = 0;
    int32_t end = 0;
    float centre = 0;
};

int RoundedCentre(float centre) {
    return static_cast<int>(std::nearbyint(centre));
}

// The thinning of one image held as black cells, one row of runs at a time.
class Thinner {
public:
    Thinner(std::vector<uint8_t>& cells, int width, int height)
        : m_cells(cells), m_width(width), m_height(height) {}

    // The row scan; false when it was aborted.
    bool ScanRows() {
        for (int row = 0; row <= m_height; ++row) {
            if (!ProgressPercent(static_cast<double>(row) / std::max(m_height, 1) * 100))
                return false;
            FindRuns(row);
            for (const Run& run : m_current)
                std::fill(Cell(run.start, row), Cell(run.end, row) + 1, 0);
            if (row > 0)
                RedrawPreviousRow(row);
            std::swap(m_twoBack, m_previous);
            std::swap(m_previous, m_current);
        }
        return true;
    }

    void CornerPass() {
        for (int y = 0; y < m_height - 1; ++y) {
            for (int x = 0; x < m_width; ++x) {
                if (!Black(x, y))
                    continue;
                if (Black(x, y + 1) && Black(x + 1, y + 1) && !Black(x - 1, y + 2))
                    SetWhite(x, y + 1);
                if (Black(x, y + 1) && Black(x - 1, y + 1) && !Black(x + 1, y + 2))
                    SetWhite(x, y + 1);
                if (Black(x + 1, y) && Black(x + 1, y + 1) && !Black(x + 2, y - 1))
                    SetWhite(x + 1, y);
                if (Black(x - 1, y) && Black(x - 1, y + 1) && !Black(x - 2, y - 1))
                    SetWhite(x - 1, y);
            }
        }
    }

private:
    uint8_t* Cell(int x, int y) { return m_cells.data() + static_cast<size_t>(y) * m_width + x; }
    bool Black(int x, int y) const {
        return x >= 0 && y >= 0 && x < m_width && y < m_height &&
               m_cells[static_cast<size_t>(y) * m_width + x] != 0;
    }
    void SetWhite(int x, int y) {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            *Cell(x, y) = 0;
    }
    void SetBlack(int x, int y) {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            *Cell(x, y) = 1;
    }

    // The row one beyond the last reads as white, which closes the runs of the last row.
    void FindRuns(int row) {
        m_current.clear();
        if (row >= m_height)
            return;
        const uint8_t* cells = Cell(0, row);
        for (int x = 0; x < m_width;) {
            if (!cells[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m_width && cells[x])
                ++x;
            m_current.push_back({start, x - 1, (static_cast<float>(start) + static_cast<float>(x - 1)) / 2});
        }
    }

    // Runs touch when they share a column or meet at a corner.
    static bool Touch(const Run& run, const Run& other) {
        return run.end + 1 >= other.start && other.end >= run.start - 1;
    }

    // The runs of the list that touch the run, from the index on (advanced past runs wholly to
    // its left, which no later run of the row can touch either).
    static std::pair<size_t, size_t> Touching(const std::vector<Run>& runs, size_t& from, const Run& run) {
        while (from < runs.size() && runs[from].end < run.start - 1)
            ++from;
        size_t past = from;
        while (past < runs.size() && Touch(run, runs[past]))
            ++past;
        return {from, past};
    }

    void RedrawPreviousRow(int row) {
        size_t aboveFrom = 0, belowFrom = 0;
        for (const Run& run : m_previous) {
            const auto [aboveFirst, abovePast] = Touching(m_twoBack, aboveFrom, run);
            const auto [belowFirst, belowPast] = Touching(m_current, belowFrom, run);
            const int centre = RoundedCentre(run.centre);
            for (size_t k = belowFirst; k < belowPast; ++k)
                DrawLine(centre, RoundedCentre(m_current[k].centre), row - 1);
            const bool above = aboveFirst < abovePast, below = belowFirst < belowPast;
            if (above && !below) {
                // The run ends its area at the bottom: a bar to each side where the row above
                // reaches no further out than it.
                if (m_twoBack[aboveFirst].start >= run.start)
                    Bar(centre, run.start, row - 1);
                if (m_twoBack[abovePast - 1].end <= run.end)
                    Bar(centre, run.end, row - 1);
            } else if (!above && !below) {
                Bar(run.start, run.end, row - 1);
            }
        }
    }

    void Bar(int from, int to, int row) {
        for (int x = std::min(from, to); x <= std::max(from, to); ++x)
            SetBlack(x, row);
    }

    // A one-pixel line from (fromColumn, row) to (toColumn, row + 1), its first pixel drawn and
    // its last one not, stepping along the longer axis. The painter's hairlines (platform/
    // Hairlines) rasterise a line in a direction of their own and may leave out its first pixel
    // instead, so the lines of two rows are stepped here. A line at most one column across takes
    // one step, which is its first pixel; a longer one moves to the lower row past its middle.
    void DrawLine(int fromColumn, int toColumn, int row) {
        const int across = toColumn - fromColumn;
        const int steps = std::abs(across);
        if (steps <= 1) {
            SetBlack(fromColumn, row);
            return;
        }
        const int direction = across > 0 ? 1 : -1;
        for (int step = 0; step < steps; ++step)
            SetBlack(fromColumn + step * direction, row + (2 * step > steps ? 1 : 0));
    }

    std::vector<uint8_t>& m_cells;
    int m_width;
    int m_height;
    std::vector<Run> m_current, m_previous, m_twoBack;
};

} // namespace

Trasvec::Trasvec() : m_workFile(TempFolder() + "rasvec.dra") {}

Trasvec::~Trasvec() {
    DeleteFileIfThere(m_workFile);
}

void Trasvec::Sharpen() {
    Thin();
}

void Trasvec::Thin() {
    if (!ProgressPoll() || isNull())
        return;
    ProgressStage("Finding raster lines");
    std::vector<uint8_t> cells = BlackCells(*this);
    Thinner thinner(cells, width(), height());
    thinner.ScanRows();
    thinner.CornerPass();
    WriteBlackCells(*this, cells);
}

bool Trasvec::FindLines() {
    Thin();
    return TraceBitmapSegments(*this, m_workFile, Left(), Top(), MetresPerPixel());
}

bool Trasvec::SaveLines(const std::string& target) {
    return platform::CopyFileReplacing(m_workFile, target);
}

bool TraceBitmapSegments(const QImage& bitmap, const std::string& target, double left, double top,
                         double pixelSize) {
    Tsegments segments(target);
    const int width = bitmap.width(), height = bitmap.height();
    const auto centreX = [&](int column) { return left + (column + 0.5) * pixelSize; };
    const auto centreY = [&](int row) { return top - (row + 0.5) * pixelSize; };
    // One white cell each side, so that the neighbour beyond the last column reads white.
    std::vector<uint8_t> here(static_cast<size_t>(width) + 2, 0), below(static_cast<size_t>(width) + 2, 0);
    std::vector<QRgb> colours;
    if (height > 0)
        BlackRow(bitmap, 0, here.data() + 1, colours);
    bool aborted = false;
    for (int row = 0; row < height; ++row) {
        aborted = aborted || !ProgressPercent(static_cast<double>(row) / height * 100);
        const bool last = row == height - 1;
        if (!last)
            BlackRow(bitmap, row + 1, below.data() + 1, colours);
        if (!aborted) {
            const uint8_t* up = here.data() + 1;
            const uint8_t* down = below.data() + 1;
            for (int column = 1; column < width; ++column) {
                if (!up[column])
                    continue;
                if (up[column - 1])
                    segments.Add(centreX(column - 1), centreY(row), centreX(column), centreY(row));
                if (last)
                    continue;
                if (!down[column]) {
                    if (!up[column - 1] && down[column - 1])
                        segments.Add(centreX(column - 1), centreY(row + 1), centreX(column), centreY(row));
                    if (!up[column + 1] && down[column + 1])
                        segments.Add(centreX(column + 1), centreY(row + 1), centreX(column), centreY(row));
                } else {
                    segments.Add(centreX(column), centreY(row + 1), centreX(column), centreY(row));
                }
            }
        }
        std::swap(here, below);
    }
    return segments.Close();
}

namespace {

std::string LoadFault(const Tmapbits& bitmap, const std::string& source) {
    return bitmap.ErrorText().empty() ? source + ": the image cannot be loaded" : bitmap.ErrorText();
}

} // namespace

bool SharpenBitmap(const std::string& source, const std::string& target, bool sourceIsDoq,
                   int calibrationMode, std::string& fault) {
    Trasvec bitmap;
    if (sourceIsDoq)
        bitmap.SetKindFromExtension("doq");
    bitmap.LoadImage(source);
    if (bitmap.LoadFailed() || bitmap.isNull()) {
        fault = LoadFault(bitmap, source);
        return false;
    }
    bitmap.Sharpen();
    if (!bitmap.SaveImage(target, calibrationMode < 0 ? 1 : calibrationMode)) {
        fault = bitmap.ErrorText().empty() ? target + " cannot be written" : bitmap.ErrorText();
        return false;
    }
    return true;
}

bool BitmapToVector(const std::string& source, const std::string& target, bool sourceIsDoq, bool sharpen,
                    std::string& fault) {
    Trasvec bitmap;
    if (sharpen && sourceIsDoq)
        bitmap.SetKindFromExtension("doq");
    bitmap.LoadImage(source);
    if (bitmap.LoadFailed() || bitmap.isNull()) {
        fault = LoadFault(bitmap, source);
        return false;
    }
    bool written = true;
    if (sharpen) {
        if (!ProgressPoll())
            return true;
        written = bitmap.FindLines();
        if (written && ProgressPoll())
            written = bitmap.SaveLines(target);
    } else {
        written = TraceBitmapSegments(bitmap, target, 0, bitmap.height(), 1);
    }
    if (!written)
        fault = target + " cannot be written";
    return written;
}
