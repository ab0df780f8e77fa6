// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "raster/ab_Colour.h"
#include "surface/as_Ter.h"
#include "surface/as_interpolate.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Tvector;

// Contour lines of a ".ter" grid, traced block by block into a drawing file.
//
// `Tterbit` holds one block of heights (cell (c, r) at ground (x + c cell, y + r cell), row 0
// the southern row), splits every cell into two triangles and chains the crossings of a level
// through neighbouring triangles into lines. Cell (c, r) has triangle A (number 2 (c + r (columns
// - 1))) with corners (c, r), (c + 1, r + 1), (c, r + 1) and triangle B (that number + 1) with
// corners (c, r), (c + 1, r), (c + 1, r + 1); edge k of a triangle runs from its corner k to the
// next. Heights are stored 0.00001 below what is given, so no corner lies exactly on a level (a
// cell at a level counts below it); a triangle with a null corner is never crossed. A line is
// followed in one direction from the first triangle of the scan that it crosses.
class Tterbit {
public:
    void SetSize(int32_t columns, int32_t rows, double nullValue);
    void SetOrigin(double x, double y, double cellSize);
    void SetCell(int32_t column, int32_t row, double height);
    // The lines of the level, replacing those of the level before.
    void TraceLevel(double level);
    // Every multiple of the interval strictly above the lowest height and below the highest,
    // from the smallest up, each traced and then handed to the level event. An interval not
    // above 0 traces nothing.
    void TraceAll(double interval);

    std::function<void(Tterbit&)> onLevel;

    const TpolyXyValues& Lines() const { return m_lines; }
    double Level() const { return m_level; }
    double Lowest() const { return m_lowest; }
    double Highest() const { return m_highest; }
    int32_t Columns() const { return m_columns; }
    int32_t Rows() const { return m_rows; }

private:
    struct Crossing {
        TxyRec point;
        int edge = 0;
    };
    bool Listed(int32_t triangle) const;
    // The lowest and highest corner of the triangle; false with a null corner.
    bool Range(int32_t triangle, double& lowest, double& highest) const;
    // Traces the level through the listed triangles, in their order; `state` holds 0 for every
    // triangle and is left so.
    void TraceListed(double level, const std::vector<int32_t>& listed, std::vector<uint8_t>& state);
    // The triangle's two crossings of the level; false when it has fewer.
    bool Crossings(int32_t triangle, Crossing& first, Crossing& second) const;
    void Corners(int32_t triangle, int32_t columns[3], int32_t rows[3]) const;
    // The triangle across the edge and that triangle's number for the shared edge; -1 outside.
    int32_t Neighbour(int32_t triangle, int edge, int& sharedEdge) const;

    std::vector<double> m_heights;
    double m_lowest = 2147483647.0;
    double m_highest = -2147483647.0;
    double m_nullValue = 0;
    double m_level = 0;
    TpolyXyValues m_lines;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    double m_x = 0;
    double m_y = 0;
    double m_cellSize = 1;
};

// Traces a grid file into "tempcontours.dra" in the temporary folder, optionally densified by a
// whole number of samples per cell, and draws a preview image of the grid with its lines when a
// preview width is set. Levels are named with at most 4 decimals, trailing zeros dropped.
//
// The grid and the work file stay open from construction to destruction; `SaveAs` may follow
// every run. A grid that does not open gives a contourer that traces nothing (`IsOpen` false).
class TterContours {
public:
    explicit TterContours(const std::string& gridFile);
    ~TterContours();
    TterContours(const TterContours&) = delete;
    TterContours& operator=(const TterContours&) = delete;

    bool IsOpen() const { return m_open; }
    void RunLevel(double level);
    void RunInterval(double interval);
    // Puts what was traced so far under the name (through a temporary file and a rename, so a
    // failed copy leaves an old file whole) and starts a fresh work file; false when the traced
    // lines could not be written or the name not replaced.
    bool SaveAs(const std::string& fileName);
    // The dense lattice: (columns - 1) x samples + 1 by (rows - 1) x samples + 1 points.
    int32_t DenseColumns() const;
    int32_t DenseRows() const;
    static std::string LevelText(double level);

    int32_t samples = 1;
    int32_t blockSize = 100;
    int32_t previewWidth = 0;
    // Checked before each block; cleared when a run starts.
    bool stop = false;
    double progress = 0;
    std::function<void(Tterbit&)> onLevel;
    std::function<void()> onBlock;

    const QImage& Preview() const { return m_preview; }
    as_Ter::Tter& Grid() { return m_grid; }
    const Tterbit& Bit() const { return m_bit; }
    // Lines written to the work file since it was (re)started.
    int64_t LinesWritten() const { return m_linesWritten; }
    // Whether every line reached the work file so far.
    bool WritesOk() const { return m_writesOk; }

private:
    void Run(bool singleLevel, double value);
    void FillBlock(int32_t firstColumn, int32_t firstRow, int32_t width, int32_t height);
    void DrawBlockPreview(int32_t firstColumn, int32_t firstRow, int32_t width, int32_t height);
    void WriteLevel(Tterbit& bit);
    void StartWorkFile();
    QPointF PreviewPoint(double x, double y) const;

    as_Ter::Tter m_grid;
    bool m_open = false;
    std::unique_ptr<Tinterpolate> m_interpolate;
    std::unique_ptr<Tvector> m_output;
    std::string m_workFile;
    Tterbit m_bit;
    ab_Colour::Tcolour m_colour;
    QImage m_preview;
    int64_t m_linesWritten = 0;
    bool m_writesOk = true;
};

// The contourer of the contour frame that exists now (nullptr when there is none).
TterContours* CurrentContourer();
void SetCurrentContourer(TterContours* contourer);
