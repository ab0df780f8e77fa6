// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPainterPath>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

// Paths of straight lines filled into an image of 32-bit pixels as the painter fills them in one
// opaque colour without antialiasing: the same pixels, set to the colour, without the painter's
// work around each path.
//
// The painter rounds the corners to 64ths of a pixel, closes every figure, and fills in each row
// the pixels whose centres lie between the edges where the fill rule says the inside is (the
// edges' crossings of the row found in fixed point, 65,536ths of a pixel, from the row's centre
// and each edge's slope); edges are first cut to the columns of the clip, so that what lies
// beyond them counts as on their edge. A path of more edges than `kMostEdges` is filled by the
// painter another way, which is not followed here, and so are corners beyond the painter's
// fixed-point range and edges of almost no height that run far across: `FillPath` then draws
// nothing and answers false.
//
// Whether the painter would fill a path so is for the caller to know: a solid brush of an opaque
// colour drawn over what is there (no raster operation, no opacity), no antialiasing, an image of
// 32-bit pixels taken as they are, and no clip or a clip of one rectangle of whole pixels.
namespace platform {

struct FillTarget {
    uint32_t* pixels = nullptr; // the top-left pixel of the image
    ptrdiff_t pixelsPerLine = 0;
    QRect device;        // the whole image
    QRect clip;          // the pixels that may be set, within the image
    uint32_t colour = 0; // opaque, 0xAARRGGBB
};

class PolygonFill {
public:
    static constexpr size_t kMostEdges = 32;

    // Fills the path (device pixels, its own fill rule; moves and lines only): true when it was
    // filled (or covers no pixel), false when it is of a kind left to the painter, with nothing
    // drawn.
    bool FillPath(const FillTarget& target, const QPainterPath& path);

private:
    struct Edge {
        int64_t x; // where it crosses the current row, in 65,536ths
        int64_t step;
        int top;
        int bottom;
        int winding;
    };
    struct Corner {
        int64_t x;
        int64_t y;
    };
    bool Corners(const QPainterPath& path);
    void AddEdge(Corner a, Corner b);
    bool CutAt(int64_t& x, int& top, int& bottom, int64_t step, int64_t side, int winding);
    template <bool Upright> void Fill(const FillTarget& target, int insideMask);

    // Kept between paths, so that filling one allocates nothing.
    std::vector<QPointF> m_points;
    std::vector<Corner> m_corners;
    std::vector<size_t> m_figureEnds; // the index of each figure's last corner
    std::vector<Edge> m_edges;
    std::vector<Edge*> m_active;
    int m_top = 0;
    int m_bottom = 0;
    int64_t m_left = 0;
    int64_t m_right = 0;
    bool m_leaveToPainter = false;
};

} // namespace platform
