// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nDataRead {
class TdataRead;
}
namespace platform {
class DeviceContext;
}

// Edits the line work of the live drawing topologically: a vertex that several lines and
// polygons share moves, or is deleted, in all of them at once; a point picked on a shared edge
// becomes a new vertex in both objects of the edge. In move mode the neighbouring vertices up to
// the next kept vertex (a node) follow the moved vertex in proportion to their distance along
// the line, so the shape bends smoothly. Each rewritten object is marked deleted and appended
// again (as the live layer does), its live fields updated, and the whole edit is one entry of
// the undo journal (vertex edit), whose kind-byte patches restore the drawing byte for byte.
//
// The same class repairs the shared vertices of two objects after snapping: the ends of
// stretches they share become kept vertices, and shared vertices on straight stretches go.
class Tedge {
public:
    struct Neighbour {
        double x = 0, y = 0;
        double distance = 0; // along the line from the picked point
    };
    struct Hit {
        int64_t position = 0;
        int32_t hitIndex = 0;    // the hit vertex (edge mode: the first vertex of the hit segment)
        int32_t lastIndex = 0;   // the ring's closing vertex when a kept first vertex was hit
        bool closedLoop = false; // a loop without nodes: no neighbour follows
        std::vector<Neighbour> forward, backward;
    };

    // Finds the lines and polygons of the drawing at the point within the tolerance, reading
    // from the start position when it is at least 1. True when anything was hit.
    bool Pick(const std::string& file, int64_t startPosition, bool moveMode, double x, double y,
              double tolerance);
    // Applies the edit with the picked point taken to (x, y).
    void Apply(double x, double y);
    // Deletes the picked vertex in every hit object. Refused with the default beep when the vertex
    // is kept or move mode is on; false in edge mode.
    bool DeleteVertex();
    // The old course dotted and the new one solid, from the picked point through each list of
    // neighbours; in move mode a small circle round each list's end.
    void DrawRubberBand(platform::DeviceContext& canvas, double metresPerPixel, double viewLeft,
                        double viewBottom, double x, double y);
    // The repair after snapping the second object to the first (or the first to the second).
    void RepairVertices(gobRec* first, gobRec* second);

    bool vertexMode = false;
    bool moveMode = false;
    bool deleting = false;
    bool pickedKept = false;
    std::string file;
    double startX = 0, startY = 0;
    std::vector<Hit> hits;
    nDataRead::TdataRead* tableReader = nullptr;
    // Bottom of the canvas, for turning y upwards; 0 leaves the rows as computed.
    int canvasBottom = 0;

private:
    struct VertexPair {
        gobNodeRec* own = nullptr;
        gobNodeRec* match = nullptr; // nil: no vertex of the other object at that place
    };
    void AddHit(const gobRec& object, int64_t position);
    void ApplyToObject(gobRec& object, const Hit& hit, double x, double y);
    void MatchVertices(gobRec* a, gobRec* b, bool keepPairs);
    void RemoveSpuriousVertices(gobRec* second, gobRec* first);

    std::vector<VertexPair> m_pairs;
};

// The one edge edit of the map frame. Begin makes it (dropping an earlier one) and picks; Draw
// paints its rubber band; End applies it at the point and frees it; Delete deletes the picked
// vertex and frees the edit when that succeeds.
bool EdgeEditBegin(const std::string& file, int64_t startPosition, bool moveMode, nDataRead::TdataRead* table,
                   double tolerance, double x, double y);
void EdgeEditDraw(platform::DeviceContext& canvas, int canvasBottom, double metresPerPixel, double viewLeft,
                  double viewBottom, double x, double y);
void EdgeEditEnd(double x, double y);
bool EdgeEditDelete();
// True while an edge edit is open.
bool EdgeEditActive();
// The open edit, nil when none (for the frame's checks and the tests).
Tedge* CurrentEdgeEdit();
