// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_ScreenHit.h"

#include "platform/Screen.h"

#include <algorithm>
#include <cmath>

using platform::CanvasPoint;
using platform::CanvasRect;

namespace {

constexpr int kLinePenWidth = 6;

// Half the shoelace sum over the consecutive pairs of the list (not closed implicitly).
double RingArea(const CanvasPoint* points, int count) {
    double sum = 0;
    for (int k = 0; k + 1 < count; ++k)
        sum += static_cast<double>(points[k + 1].x - points[k].x) * (points[k + 1].y + points[k].y) / 2;
    return std::abs(sum);
}

bool InBox(const CanvasRect& box, int x, int y) {
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

} // namespace

TscreenHit::TscreenHit() : m_clip{0, 0, platform::ScreenWidth(), platform::ScreenHeight()} {}

void TscreenHit::Clear() {
    m_regions.clear();
    m_order.clear();
    m_orderCurrent = true;
}

void TscreenHit::SetClip(const CanvasRect& rect) {
    m_clip = rect;
    m_clipper.SetRect(rect.left, rect.top, rect.right, rect.bottom);
}

TpolyRec& TscreenHit::NewRegion(int kind, const std::string& caption, const std::string& idText) {
    TpolyRec& region = m_regions.emplace_back();
    region.index = static_cast<int32_t>(m_regions.size() - 1);
    region.kind = kind;
    region.caption = caption;
    region.idText = idText;
    m_orderCurrent = false;
    return region;
}

int TscreenHit::AddPoint(int x, int y, const std::string& caption, const std::string& idText) {
    TpolyRec& region = NewRegion(1, caption, idText);
    region.pointX = x;
    region.pointY = y;
    region.box = CanvasRect{x - pointTolerance, y - pointTolerance, x + pointTolerance, y + pointTolerance};
    return region.index;
}

int TscreenHit::AddLine(platform::DeviceContext& canvas, const std::vector<CanvasPoint>& points,
                        const std::string& caption, const std::string& idText) {
    TpolyRec& region = NewRegion(2, caption, idText);
    const CanvasPoint origin = canvas.MappingState().windowOrigin;
    region.points.reserve(points.size());
    for (const CanvasPoint& point : points)
        region.points.push_back(CanvasPoint{point.x + origin.x, point.y + origin.y});
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, kLinePenWidth, 0, platform::PenCap::Flat,
                                       platform::PenJoin::Round});
    // The path of the shifted points in logical units lands on the device where the given
    // points are: the region is theirs.
    region.region = std::make_unique<platform::Region>(
        platform::Region::WidenedPolyline(points.data(), static_cast<int>(points.size()), kLinePenWidth));
    region.box = region.region->Box();
    return region.index;
}

int TscreenHit::AddPolygon(const std::vector<CanvasPoint>& points, const std::vector<int>& partSizes,
                           const std::string& caption, const std::string& idText) {
    std::vector<CanvasPoint> clipped = points;
    std::vector<int> sizes = partSizes;
    if (clipped.empty() || !m_clipper.ClipPolygon(clipped, sizes) || clipped.empty())
        return -1;
    TpolyRec& region = NewRegion(6, caption, idText);
    region.points = std::move(clipped);
    region.partSizes = std::move(sizes);
    CanvasRect box{region.points[0].x, region.points[0].y, region.points[0].x, region.points[0].y};
    for (const CanvasPoint& point : region.points) {
        box.left = std::min(box.left, point.x);
        box.top = std::min(box.top, point.y);
        box.right = std::max(box.right, point.x);
        box.bottom = std::max(box.bottom, point.y);
    }
    box.left = std::max(box.left, m_clip.left);
    box.top = std::max(box.top, m_clip.top);
    box.right = std::min(box.right, m_clip.right);
    box.bottom = std::min(box.bottom, m_clip.bottom);
    region.box = box;
    const int count = static_cast<int>(region.points.size());
    if (region.partSizes.size() < 2) {
        region.region = std::make_unique<platform::Region>(
            platform::Region::Polygon(region.points.data(), count, platform::PolyFillMode::Winding));
        region.area = RingArea(region.points.data(), count);
    } else {
        region.region = std::make_unique<platform::Region>(
            platform::Region::PolyPolygon(region.points.data(), region.partSizes.data(),
                                          static_cast<int>(region.partSizes.size()),
                                          platform::PolyFillMode::Alternate));
        int first = 0;
        for (size_t part = 0; part < region.partSizes.size(); ++part) {
            const double area = RingArea(region.points.data() + first, region.partSizes[part]);
            region.area += part == 0 ? area : -area;
            first += region.partSizes[part];
        }
    }
    return region.index;
}

void TscreenHit::BuildOrder() {
    if (m_orderCurrent && m_order.size() == m_regions.size())
        return;
    // Smallest area first; of equal areas the one added later first. A sort keyed so gives the
    // order an insertion of each region before the first of no smaller area would give.
    m_order.resize(m_regions.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = static_cast<int32_t>(i);
    std::sort(m_order.begin(), m_order.end(), [this](int32_t a, int32_t b) {
        const double areaA = m_regions[static_cast<size_t>(a)].area;
        const double areaB = m_regions[static_cast<size_t>(b)].area;
        return areaA != areaB ? areaA < areaB : a > b;
    });
    m_orderCurrent = true;
}

const TpolyRec& TscreenHit::SortedItem(int position) {
    BuildOrder();
    return m_regions[static_cast<size_t>(m_order[static_cast<size_t>(position)])];
}

int TscreenHit::HitTest(int x, int y) {
    BuildOrder();
    for (const int32_t index : m_order) {
        const TpolyRec& region = m_regions[static_cast<size_t>(index)];
        if (!InBox(region.box, x, y))
            continue;
        if (!region.region || region.region->Contains(x, y))
            return index;
    }
    return -1;
}
