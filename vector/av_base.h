// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "vector/af_Att.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The object of the newer vector layer and its two chain walkers.
//
// `TvecObject` is the one exchange record between the newer vector file front, the newer
// drawing-file classes, the project vector file, the data-library reader and the format
// readers: its geometry (`shapeRec`, which format classes fill directly through `geometry`), its
// id and caption, its label and tip positions, its text settings and a free attribute tree.
// Texts are UTF-8 in memory; the caption and the base text live in the attribute tree as wide
// texts (children "caption" and "base").
//
// Measures: an object's extent is the extent of its first chain, its area the first chain's area
// less those of all later chains (later chains count as holes of the first), its length the sum
// of all chain lengths. They are recomputed from the chains when asked for while the object is
// stale (after construction and `Recompute`); a caller that changes the chains afterwards calls
// `Recompute`. An object without chains keeps its extent (a raster keeps its record's extent)
// and measures an area and a length of 0.

// Object kinds of the newer layer.
namespace VecKind {
inline constexpr int32_t Point = 1;   // one chain of one point
inline constexpr int32_t Line = 2;    // also an edge of a ring in newer-variant drawing files
inline constexpr int32_t Edge = 5;    // a ring of shared edges of the newer drawing variant
inline constexpr int32_t Polygon = 6; // outer ring first, then its holes; each ring closed
inline constexpr int32_t Text = 20;   // one chain: the anchor point(s)
inline constexpr int32_t Arrow = 21;
inline constexpr int32_t Note = 22;
inline constexpr int32_t EdgePolygon = 52; // a polygon of signed edge numbers
inline constexpr int32_t Raster = 60;      // an embedded bitmap of the newer drawing variant
inline constexpr int32_t Grid = 61;        // an embedded grid of the newer drawing variant
} // namespace VecKind

// Horizontal and vertical alignments of labels and texts.
namespace VecAlign {
inline constexpr int32_t Left = 0;
inline constexpr int32_t Right = 2;
inline constexpr int32_t Centre = 6;
inline constexpr int32_t Stretch = 32;
inline constexpr int32_t Curved = 64;
inline constexpr int32_t Top = 0;
inline constexpr int32_t Bottom = 8;
inline constexpr int32_t BaseLine = 24;
} // namespace VecAlign

// A point of a chain: the coordinates of point `pointIndex` of chain `chainIndex` of the
// geometry it reads; 0 for a place the geometry does not have.
class TvecCoord {
public:
    explicit TvecCoord(const shapeRec& geometry) : m_geometry(&geometry) {}
    double X() const;
    double Y() const;

    int32_t chainIndex = -1;
    int32_t pointIndex = -1;

private:
    const TxyRec* Point() const;
    const shapeRec* m_geometry;
};

// Walks one chain of a geometry at a time and measures it. The measures of the selected chain
// are cached until another chain is selected or a point is added through the walker; a caller
// that changes the chain by other means selects it again after `MarkStale`.
class TvecChain {
public:
    explicit TvecChain(shapeRec& geometry) : m_geometry(&geometry), m_coord(geometry) {}

    // Selects chain n (a negative n selects none). A geometry with fewer chains is lengthened to
    // n + 1 chains, the new ones empty.
    TvecChain& Select(int32_t n);
    int32_t Index() const { return m_index; }
    // Points of the selected chain; 0 when none is selected or the chain no longer exists.
    int32_t PointCount() const;
    // The coordinate accessor at point i of the selected chain.
    const TvecCoord& Coord(int32_t i);
    // Appends to the selected chain (chain 0 when none is selected), lengthening the chain list
    // first when needed.
    void AddPoint(double x, double y);
    void MarkStale() { m_stale = true; }

    double MinX();
    double MinY();
    double MaxX();
    double MaxY();
    double Length();
    // The absolute area of the selected chain; rings are stored closed, so it is complete.
    double Area();
    // Positive when the ring runs clockwise (y up), negative when anticlockwise.
    double SignedArea();

private:
    void Measure();

    shapeRec* m_geometry;
    TvecCoord m_coord;
    bool m_stale = true;
    int32_t m_index = -1;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    double m_signedArea = 0, m_length = 0;
};

// The picture or grid an object of kind 60 or 61 carries. A read raster keeps the handle of the
// file it was read from and the position of its rows or cells, so the pixels are read only when
// wanted; the handle belongs to the reader and is valid while the reader lives. An object that is
// written carries the picture or the cells themselves.
struct TvecRaster {
    int bitmapFile = -1;
    int32_t bitsPerPixel = 0; // 1, 8 or 24
    int32_t rowLength = 0;    // bytes per stored row
    int32_t width = 0;
    int32_t height = 0;
    int64_t bitmapPosition = 0;
    QImage bitmap;

    int gridFile = -1;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t cellSize = 0; // bytes per cell is its absolute value
    std::array<uint8_t, 8> gridValue{};
    int64_t gridPosition = 0;
    std::vector<uint8_t> gridCells;
};

class TvecObject {
public:
    TvecObject();
    TvecObject(const TvecObject&) = delete;
    TvecObject& operator=(const TvecObject&) = delete;

    // Empties the chains, zeroes the extent and the numeric id, clears the id text, the
    // attributes and the raster; base number, label position, rotation and text height 0,
    // alignments centre and base line. The kind and the tip position stay as they were.
    void Clear();

    int32_t GetId() const { return geometry.id; }
    void SetId(int32_t id) { geometry.id = id; }
    int32_t GetKind() const { return geometry.kind; }
    void SetKind(int32_t kind) { geometry.kind = kind; }
    // The id text, or the numeric id in decimal when the id text is empty.
    std::string GetIdText() const;
    // The attribute "caption": empty when absent; setting makes it when missing.
    std::string GetCaption() const;
    void SetCaption(const std::string& caption);
    // The attribute "base", likewise.
    std::string GetBase() const;
    void SetBase(const std::string& base);

    // Chains of the geometry; for kinds 5 and 52 the entries of the edge list.
    int32_t ChainCount() const;
    // The chain walker on chain n (see `TvecChain::Select`).
    TvecChain& SelectChain(int32_t n);
    // Appends a point to chain 0.
    void AddPoint(double x, double y);

    double MinX();
    double MinY();
    double MaxX();
    double MaxY();
    double Area();
    double Length();
    // Marks the measures stale and brings them up to date from the chains.
    void Recompute();

    std::string idText;
    Tatt attributes;
    shapeRec geometry;
    TvecRaster raster;
    int32_t baseNumber = 0;
    double labelX = 0;
    double labelY = 0;
    double tipX = 0;
    double tipY = 0;
    double labelRotation = 0;
    double textHeight = 0;
    int32_t horizontalAlignment = VecAlign::Centre;
    int32_t verticalAlignment = VecAlign::BaseLine;
    uint8_t edgeFlag = 0;
    TiList edgeList;

private:
    void UpdateMeasures();
    std::string WideAttribute(const char* name) const;
    void SetWideAttribute(const char* name, const std::string& text);

    TvecChain m_chain;
    bool m_stale = true;
    double m_length = 0;
    double m_area = 0;
};
