// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/bPoly.h"

#include "tests/vector/ObjectText.h"
#include "vector/bgeom.h"

#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

const char* const Square = "0 0, 0 10, 10 10, 10 0, 0 0";
const char* const SquareWithIsland = "0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2";

TEST(WindingTest, SquareAndIsland) {
    auto square = ObjectFromText(ObjectPolygon, Square);
    EXPECT_TRUE(PointInObjectWinding(square.get(), 5, 5));
    EXPECT_FALSE(PointInObjectWinding(square.get(), 15, 5));
    auto island = ObjectFromText(ObjectPolygon, SquareWithIsland);
    EXPECT_FALSE(PointInObjectWinding(island.get(), 3, 3));
    EXPECT_TRUE(PointInObjectWinding(island.get(), 5, 5));
    EXPECT_TRUE(PointInFirstRing(island.get(), 3, 3));
    // A second outline beside the first: a point in it is inside.
    auto two = ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0; 20 0, 20 10, 30 10, 30 0, 20 0");
    EXPECT_TRUE(PointInObjectWinding(two.get(), 25, 5));
    EXPECT_FALSE(PointInObjectWinding(two.get(), 15, 5));
    EXPECT_FALSE(PointInFirstRing(two.get(), 25, 5));
    EXPECT_TRUE(PointInRing(square.get(), 5, 5));
}

TEST(WindingTest, MarginAndBoundary) {
    auto square = ObjectFromText(ObjectPolygon, Square);
    EXPECT_TRUE(PointInObjectMargin(square.get(), 10.5, 5, 1));
    EXPECT_TRUE(LastTestOnBoundary());
    EXPECT_TRUE(PointInObjectMargin(square.get(), 5, 5, 1));
    EXPECT_FALSE(LastTestOnBoundary());
    EXPECT_FALSE(PointInObjectMargin(square.get(), 12, 5, 1));
    // Close to the island's edge counts as the boundary too.
    auto island = ObjectFromText(ObjectPolygon, SquareWithIsland);
    EXPECT_TRUE(PointInObjectMargin(island.get(), 3, 4.2, 0.5));
    EXPECT_TRUE(LastTestOnBoundary());
    auto three = ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10");
    EXPECT_FALSE(PointInObjectWinding(three.get(), 2, 5));
    EXPECT_FALSE(PointInObjectMargin(three.get(), 2, 5, 1));
    EXPECT_FALSE(PointInFirstRing(three.get(), 2, 5));
    EXPECT_FALSE(PointInObjectWinding(nullptr, 0, 0));
}

TEST(Orientation, ClockwiseReverseAndClose) {
    auto square = ObjectFromText(ObjectPolygon, Square);
    EXPECT_TRUE(IsClockwise(square.get()));
    ReverseNodes(square.get());
    EXPECT_FALSE(IsClockwise(square.get()));
    const auto reversed = VerticesOf(*square);
    EXPECT_EQ(reversed[1].x, 10);
    EXPECT_EQ(reversed[1].y, 0);
    EXPECT_EQ(square->first->previous, nullptr);
    EXPECT_EQ(square->last->next, nullptr);
    EXPECT_EQ(square->last->previous->next.get(), square->last);

    auto open = ObjectFromText(ObjectPolygon, "0 0, 10 0, 10 10, 0 10");
    EXPECT_TRUE(ClosePolygon(open.get()));
    const auto closed = VerticesOf(*open);
    ASSERT_EQ(closed.size(), 5u);
    // The closing copy had flag 16 and, reversed, stands first.
    EXPECT_EQ(closed.front().flag, 16);
    EXPECT_EQ(closed.front().x, 0);
    EXPECT_EQ(closed[1].x, 0);
    EXPECT_EQ(closed[1].y, 10);
    EXPECT_TRUE(IsClockwise(open.get()));
    EXPECT_FALSE(ClosePolygon(open.get())); // already closed and clockwise
    EXPECT_EQ(open->count, 5);
}

TEST(Orientation, ClosingSeveralPartsOrientsOutlinesAndIslands) {
    // Outline counterclockwise, island clockwise, second outline counterclockwise.
    auto obj = ObjectFromText(ObjectPolygon, "0 0, 10 0, 10 10, 0 10, 0 0; 2 2, 2 4, 4 4, 4 2, 2 2; "
                                             "20 0, 30 0, 30 10, 20 10, 20 0");
    EXPECT_TRUE(ClosePolygon(obj.get()));
    EXPECT_EQ(obj->flags & 0x82, 0x82);
    const auto vertices = VerticesOf(*obj);
    ASSERT_EQ(vertices.size(), 15u);
    // The end mark moved to the new last vertex of each reversed part.
    EXPECT_EQ(vertices[4].flag & NodePenUp, NodePenUp);
    EXPECT_EQ(vertices[0].flag & NodePenUp, 0);
    EXPECT_EQ(vertices[9].flag & NodePenUp, NodePenUp);
    EXPECT_EQ(vertices[14].flag & NodePenUp, 0);
    EXPECT_EQ(vertices[1].x, 0); // outline now runs up the left side first: clockwise
    EXPECT_EQ(vertices[1].y, 10);
    EXPECT_EQ(vertices[6].x, 4); // island stays counterclockwise
    EXPECT_EQ(vertices[6].y, 2);
    EXPECT_EQ(vertices[11].x, 20); // second outline made clockwise
    EXPECT_EQ(vertices[11].y, 10);
    EXPECT_EQ(static_cast<long double>(PolygonArea(obj.get())), 196);
}

TEST(Extents, RecalcSetsEndMarksAndPartsBit) {
    auto obj = ObjectFromText(ObjectLine, "0 0, 3 4; 10 10, 10 13, 12 13");
    obj->flags = 0;
    obj->xmin = 100;
    obj->first->next->next->next->flag = 32;
    RecalcObjectExtents(obj.get());
    const auto vertices = VerticesOf(*obj);
    EXPECT_EQ(vertices[0].flag, 16);
    EXPECT_EQ(vertices[1].flag, 16 | 128);
    EXPECT_EQ(vertices[2].flag, 16);
    EXPECT_EQ(vertices[3].flag, 32);
    EXPECT_EQ(vertices[4].flag, 16);
    EXPECT_EQ(obj->flags, ObjectSeveralParts);
    EXPECT_EQ(static_cast<long double>(obj->xmin), 0);
    EXPECT_EQ(static_cast<long double>(obj->ymax), 13);

    auto empty = NewObjectRecord();
    empty->flags = 0x80;
    RecalcObjectExtents(empty.get());
    EXPECT_NEAR(static_cast<double>(empty->xmin), 9.9e32, 1e21);
    EXPECT_NEAR(static_cast<double>(empty->xmax), -9.9e32, 1e21);
    EXPECT_EQ(empty->flags, 0);
}

TEST(Copies, AttributesAndCloneWithMergedVertices) {
    auto obj = ObjectFromText(ObjectLine, "0 0, 5 5, 10 0");
    obj->last->flag = 16;
    SetObjectString(obj->name, std::string(300, 'n'));
    SetObjectString(obj->id, "id-7");
    obj->styleNumber = 42;
    obj->placement = 3;
    obj->size = 80;
    obj->angle = -450;
    obj->params[12] = 9;
    obj->labelDx = 4;
    obj->ownStyle = std::make_unique<StyleRecordBytes>();
    SetObjectString(obj->extra, "sym");
    auto copy = CloneObject(obj.get());
    EXPECT_EQ(copy->kind, ObjectLine);
    EXPECT_EQ(GetObjectLongString(copy->name), std::string(255, 'n'));
    EXPECT_EQ(GetObjectString(copy->id), "id-7");
    EXPECT_EQ(copy->styleNumber, 42);
    EXPECT_EQ(copy->placement, 3);
    EXPECT_EQ(copy->size, 80);
    EXPECT_EQ(copy->angle, -450);
    EXPECT_EQ(copy->params[12], 9);
    EXPECT_EQ(static_cast<long double>(copy->labelDx), 0);
    EXPECT_EQ(copy->ownStyle, nullptr);
    EXPECT_TRUE(copy->extra.empty());
    EXPECT_EQ(copy->count, 3);
    EXPECT_EQ(copy->last->flag, 16);
    EXPECT_EQ(static_cast<long double>(copy->xmax), 10);
    EXPECT_EQ(CloneObject(nullptr), nullptr);

    // An embedded file's data travels whole, so its size in the parameters stays true.
    auto file = NewObjectRecord();
    file->kind = ObjectEmbeddedFile;
    file->name = {0, 0, 0, 0, 1, 2, 3};
    file->params[0] = 3;
    auto fileCopy = CloneObject(file.get());
    EXPECT_EQ(fileCopy->name, file->name);
}

TEST(Measures, AreaLengthAndMeasuringLeavesTheObject) {
    EXPECT_EQ(static_cast<long double>(PolygonArea(ObjectFromText(ObjectPolygon, Square).get())), 100);
    EXPECT_EQ(static_cast<long double>(PolygonArea(ObjectFromText(ObjectPolygon, SquareWithIsland).get())),
              96);
    EXPECT_EQ(static_cast<long double>(PolygonArea(ObjectFromText(ObjectLine, Square).get())), 0);
    EXPECT_EQ(static_cast<long double>(PolygonArea(nullptr)), 0);

    auto open = ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 1 1");
    const auto before = VerticesOf(*open);
    // The last vertex counts as moved onto the first: the full square.
    EXPECT_EQ(static_cast<long double>(PolygonArea(open.get())), 100);
    const auto after = VerticesOf(*open);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.back().x, 1);
    EXPECT_EQ(after.back().y, 1);

    auto line = ObjectFromText(ObjectLine, "0 0, 3 4; 10 10, 10 13");
    EXPECT_EQ(static_cast<long double>(ObjectLength(line.get())), 8);
    line->kind = ObjectPoint;
    EXPECT_EQ(static_cast<long double>(ObjectLength(line.get())), 0);
}

TEST(Labels, AnchorsByKind) {
    struct Row {
        const char* label;
        uint8_t kind;
        const char* vertices;
        bool withOffset;
        bool result;
        long double x, y;
    };
    const Row rows[] = {
        {"line of five vertices: segment 1 to 2", ObjectLine, "0 0, 2 0, 4 2, 6 0, 8 0", false, true, 3, 1},
        {"line with offset", ObjectLine, "0 0, 2 0, 4 2, 6 0, 8 0", true, true, 4, 3},
        {"line of one vertex", ObjectLine, "1 1", true, false, 0, 0},
        {"polygon: centre of extents", ObjectPolygon, Square, false, true, 5, 5},
        {"polygon with offset", ObjectPolygon, Square, true, true, 6, 7},
        {"point never takes the offset", ObjectPoint, "3 4", true, true, 3, 4},
        {"note never takes the offset", ObjectNote, "3 4", true, true, 3, 4},
        {"text takes the offset anyway", ObjectText, "3 4", false, true, 4, 6},
        {"arrow needs two vertices", ObjectArrow, "3 4", true, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto obj = ObjectFromText(row.kind, row.vertices);
        obj->labelDx = 1;
        obj->labelDy = 2;
        long double x = -1, y = -1;
        EXPECT_EQ(LabelPoint(obj.get(), x, y, row.withOffset), row.result);
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
    }
    long double x = 1, y = 1;
    EXPECT_FALSE(ObjectLabelPoint(nullptr, x, y));
    EXPECT_EQ(x, 0);
}

TEST(Labels, SlideIntoPolygon) {
    // A U shape: the centre of the extents lies in the notch.
    auto shape = ObjectFromText(ObjectPolygon, "0 0, 0 10, 4 10, 4 2, 6 2, 6 10, 10 10, 10 0, 0 0");
    ASSERT_FALSE(PointInObjectWinding(shape.get(), 5, 5));
    EXPECT_TRUE(FitLabelInPolygon(shape.get()));
    const long double labelX = 5 + static_cast<long double>(shape->labelDx);
    EXPECT_TRUE(PointInObjectWinding(shape.get(), labelX, 5));
    EXPECT_LT(labelX, 4);
    EXPECT_EQ(static_cast<long double>(shape->labelDy), 0);

    auto inside = ObjectFromText(ObjectPolygon, Square);
    inside->labelDx = 1;
    EXPECT_TRUE(SlideLabelIntoPolygon(inside.get(), 20));
    EXPECT_EQ(static_cast<long double>(inside->labelDx), 1); // already inside: unchanged

    auto three = ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10");
    three->labelDx = 3;
    EXPECT_FALSE(SlideLabelIntoPolygon(three.get(), 20));
    EXPECT_EQ(static_cast<long double>(three->labelDx), 0);
    EXPECT_TRUE(SlideLabelIntoPolygon(nullptr, 20));
    EXPECT_FALSE(SlideLabelIntoPolygon(three.get(), -5)); // ends whatever the step count
}

// ---- agreement with GEOS on seeded rings

class Geos {
public:
    Geos() : m_context(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(m_context); }
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;

    GEOSCoordSequence* Sequence(const std::vector<PointXYF>& ring) const {
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(m_context, static_cast<unsigned>(ring.size()), 2);
        for (size_t index = 0; index < ring.size(); ++index) {
            GEOSCoordSeq_setXY_r(m_context, sequence, static_cast<unsigned>(index),
                                 static_cast<double>(ring[index].x), static_cast<double>(ring[index].y));
        }
        return sequence;
    }
    bool IsCounterclockwise(const std::vector<PointXYF>& ring) const {
        GEOSCoordSequence* sequence = Sequence(ring);
        char ccw = 0;
        GEOSCoordSeq_isCCW_r(m_context, sequence, &ccw);
        GEOSCoordSeq_destroy_r(m_context, sequence);
        return ccw != 0;
    }
    GEOSGeometry* Polygon(const std::vector<std::vector<PointXYF>>& rings) const {
        GEOSGeometry* shell = GEOSGeom_createLinearRing_r(m_context, Sequence(rings[0]));
        std::vector<GEOSGeometry*> holes;
        for (size_t index = 1; index < rings.size(); ++index) {
            holes.push_back(GEOSGeom_createLinearRing_r(m_context, Sequence(rings[index])));
        }
        return GEOSGeom_createPolygon_r(m_context, shell, holes.data(), static_cast<unsigned>(holes.size()));
    }
    double Area(const GEOSGeometry* geometry) const {
        double area = 0;
        GEOSArea_r(m_context, geometry, &area);
        return area;
    }
    bool Contains(const GEOSGeometry* geometry, double x, double y, double& boundaryDistance) const {
        GEOSGeometry* point = GEOSGeom_createPointFromXY_r(m_context, x, y);
        GEOSGeometry* boundary = GEOSBoundary_r(m_context, geometry);
        GEOSDistance_r(m_context, boundary, point, &boundaryDistance);
        const bool result = GEOSContains_r(m_context, geometry, point) == 1;
        GEOSGeom_destroy_r(m_context, boundary);
        GEOSGeom_destroy_r(m_context, point);
        return result;
    }
    void Destroy(GEOSGeometry* geometry) const { GEOSGeom_destroy_r(m_context, geometry); }

private:
    GEOSContextHandle_t m_context;
};

// A star-shaped ring round (cx, cy): every vertex at its own angle, radius in [rmin, rmax].
std::vector<PointXYF> StarRing(std::mt19937& random, double cx, double cy, double rmin, double rmax,
                               int vertices, bool clockwise) {
    std::uniform_real_distribution<double> radius(rmin, rmax);
    std::vector<PointXYF> ring;
    for (int index = 0; index < vertices; ++index) {
        const double angle = 2 * std::numbers::pi * index / vertices * (clockwise ? -1 : 1);
        const double r = radius(random);
        // Stored as 6-byte reals, as the object will hold them.
        ring.push_back({static_cast<long double>(Real48(cx + r * std::cos(angle))),
                        static_cast<long double>(Real48(cy + r * std::sin(angle))), 0});
    }
    ring.push_back(ring.front());
    return ring;
}

gobRecPtr ObjectFromRings(const std::vector<std::vector<PointXYF>>& rings) {
    auto obj = NewObjectRecord();
    obj->kind = ObjectPolygon;
    for (size_t index = 0; index < rings.size(); ++index) {
        for (const PointXYF& point : rings[index])
            AddObjectNode(obj.get(), point.x, point.y);
        if (index + 1 < rings.size()) {
            obj->last->flag |= NodePenUp;
            obj->flags |= ObjectSeveralParts;
        }
    }
    return obj;
}

std::vector<std::vector<PointXYF>> RingsOf(const gobRec& obj) {
    std::vector<std::vector<PointXYF>> rings(1);
    for (const gobNodeRec* v = obj.first.get(); v != nullptr; v = v->next.get()) {
        rings.back().push_back({v->x, v->y, v->flag});
        if ((v->flag & NodePenUp) != 0 && v->next != nullptr)
            rings.emplace_back();
    }
    return rings;
}

TEST(AgreesWithGeos, OrientationAreaClosingAndContainment) {
    Geos geos;
    std::mt19937 random(4242);
    std::uniform_int_distribution<int> vertexCount(5, 40);
    std::uniform_real_distribution<double> centre(-1000, 1000);
    std::bernoulli_distribution coin(0.5);
    std::uniform_real_distribution<double> offset(-1, 1);
    int pointsCompared = 0;
    for (int polygon = 0; polygon < 300; ++polygon) {
        SCOPED_TRACE(polygon);
        const double cx = centre(random), cy = centre(random);
        std::vector<std::vector<PointXYF>> rings;
        rings.push_back(StarRing(random, cx, cy, 50, 100, vertexCount(random), coin(random)));
        const bool withIsland = coin(random);
        if (withIsland)
            rings.push_back(StarRing(random, cx, cy, 10, 40, vertexCount(random), coin(random)));

        // Orientation of each ring alone.
        for (const auto& ring : rings) {
            std::vector<std::vector<PointXYF>> alone{ring};
            EXPECT_EQ(IsClockwise(ObjectFromRings(alone).get()), !geos.IsCounterclockwise(ring));
        }

        auto obj = ObjectFromRings(rings);
        GEOSGeometry* reference = geos.Polygon(rings);
        const double area = geos.Area(reference);
        EXPECT_NEAR(static_cast<double>(PolygonArea(obj.get())), area, area * 1e-9);

        // Containment away from the boundary.
        for (int probe = 0; probe < 20; ++probe) {
            const double x = cx + 110 * offset(random), y = cy + 110 * offset(random);
            double boundaryDistance = 0;
            const bool inside = geos.Contains(reference, x, y, boundaryDistance);
            if (boundaryDistance < 1e-6)
                continue;
            ++pointsCompared;
            EXPECT_EQ(PointInObjectWinding(obj.get(), Real48(x), Real48(y)), inside) << x << " " << y;
        }

        // Closing orients the outline clockwise and the island counterclockwise, area kept.
        // The rings lose their closing vertex first, to be closed again.
        std::vector<std::vector<PointXYF>> open = rings;
        if (!withIsland)
            open[0].pop_back();
        auto toClose = ObjectFromRings(open);
        ClosePolygon(toClose.get());
        const auto closed = RingsOf(*toClose);
        ASSERT_EQ(closed.size(), rings.size());
        EXPECT_FALSE(geos.IsCounterclockwise(closed[0]));
        if (withIsland) {
            EXPECT_TRUE(geos.IsCounterclockwise(closed[1]));
        }
        for (const auto& ring : closed) {
            EXPECT_EQ(ring.front().x, ring.back().x);
            EXPECT_EQ(ring.front().y, ring.back().y);
        }
        GEOSGeometry* closedReference = geos.Polygon(closed);
        EXPECT_NEAR(geos.Area(closedReference), area, area * 1e-9);
        geos.Destroy(closedReference);
        geos.Destroy(reference);
    }
    EXPECT_GT(pointsCompared, 5000);
}

} // namespace
