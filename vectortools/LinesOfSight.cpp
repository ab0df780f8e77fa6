// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/LinesOfSight.h"

#include "base/bbase.h"
#include "base/nUtils.h"
#include "geometry/npIntersect.h"
#include "vector/nVector.h"
#include "vector/nVectorFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Casts a fan of rays from one point, cuts them at the obstacle line work and turns the pieces
// into lines or one closed polygon. The stages hand over through work files: WriteRays makes the
// rays, the intersector splits them against a copy of the obstacles, and the pieces are read back
// into the target. The order of the pieces becomes the vertex order of the polygon, so the rays
// must be written in angular order. Each failure after the range is settled leaves through Fail,
// which logs the step and gives false.
constexpr int32_t DefaultSamples = 360;

bool Fail(const std::string& file, const std::string& step) {
    LogVectorLine(file + ": lines of sight: " + step + " failed");
    return false;
}

// Removes the work files however the run ends.
struct TworkFiles {
    std::string rays = TempFolder() + "lines.dra";
    std::string pieces = TempFolder() + "lines1.dra";
    std::string obstacles = TempFolder() + "sightobstacles.dra";
    ~TworkFiles() {
        DeleteFileIfThere(rays);
        DeleteFileIfThere(pieces);
        DeleteFileIfThere(obstacles);
    }
};

bool WriteRays(const std::string& path, int32_t samples, double x, double y, double range) {
    Tvector output;
    if (!output.CreateFile(path))
        return false;
    gobRecPtr ray = NewObjectRecord();
    bool written = true;
    for (int32_t i = 1; i <= samples; ++i) {
        // Sine goes to x and cosine to y, so 4 samples give 90, 180, 270 and 360 degrees: east,
        // south, west and north. The angle is computed afresh from i, so rounding does not build
        // up from ray to ray.
        const long double angle = 2 * std::numbers::pi_v<long double> * i / samples;
        // One record serves all the rays, so the two vertices of the ray before must go first.
        ClearObjectNodes(ray.get());
        ray->kind = ObjectLine;
        AddObjectNodeFlagged(ray.get(), NodeKeep, Real48(x), Real48(y));
        AddObjectNodeFlagged(ray.get(), NodeKeep, Real48(static_cast<double>(x + range * std::sin(angle))),
                             Real48(static_cast<double>(y + range * std::cos(angle))));
        // The write stands before the &&, so a failed ray does not stop the later ones but still
        // makes the result false.
        written = output.WriteObject(ray.get()) && written;
    }
    return output.Close() && written;
}

} // namespace

bool LinesOfSight(const std::string& obstacles, const std::string& target, int32_t samples, double x,
                  double y, double range, bool asPolygon) {
    // Written as a negation so that a NaN range is replaced too, which a test for range <= 0 would
    // let through. Obstacles 300 wide and 200 high give a range of 300.
    if (!(range > 0)) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        VectorFileExtents(obstacles, minX, minY, maxX, maxY);
        range = std::max(maxX - minX, maxY - minY);
    }
    if (samples <= 0)
        samples = DefaultSamples;
    // Declared before the intersector, the output and the reader, so it is destroyed after them
    // and deletes the files once they are gone, on early returns too.
    const TworkFiles work;
    if (!WriteRays(work.rays, samples, x, y, range))
        return Fail(work.rays, "writing the rays");
    // The intersector rewrites its cutter file: it gets a copy.
    if (!CopyFileChecked(obstacles, work.obstacles))
        return Fail(obstacles, "copying the obstacles");
    {
        Tintersect intersector;
        if (!intersector.SplitAgainstFile(work.rays, work.obstacles, work.pieces))
            return Fail(work.pieces, "cutting the rays at the obstacles");
    }

    std::unique_ptr<Tvector> output = Tvector::CreateOutput(target);
    if (!output)
        return Fail(target, "creating the target");
    Tvector pieces;
    if (!pieces.Open(work.pieces))
        return Fail(work.pieces, "reading the ray pieces");
    gobRecPtr piece = NewObjectRecord();
    gobRecPtr result = NewObjectRecord();
    result->kind = asPolygon ? ObjectPolygon : ObjectLine;
    bool written = true;
    while (pieces.ReadObject(piece.get())) {
        // A piece with fewer than two vertices has no end to use, and the two references below
        // need both vertices.
        if (piece->first == nullptr || piece->first->next == nullptr)
            continue;
        const gobNodeRec& first = *piece->first;
        const gobNodeRec& second = *piece->first->next;
        if (asPolygon) {
            // Only the second vertex of the piece joins the ring; the polygon itself is written
            // after the loop, once all ends are gathered.
            AddObjectNodeFlagged(result.get(), 0, second.x, second.y);
            continue;
        }
        ClearObjectNodes(result.get());
        result->kind = ObjectLine;
        AddObjectNodeFlagged(result.get(), NodeKeep, first.x, first.y);
        AddObjectNodeFlagged(result.get(), NodeKeep, second.x, second.y);
        written = output->WriteObject(result.get()) && written;
    }
    pieces.Close();
    if (asPolygon && result->first != nullptr) {
        // Repeating the first vertex closes the ring, so 4 ray ends give 5 vertices. The first and
        // the closing vertex carry NodeKeep, those between them flag 0.
        const Real48 firstX = result->first->x, firstY = result->first->y;
        AddObjectNodeFlagged(result.get(), NodeKeep, firstX, firstY);
        result->first->flag = NodeKeep;
        written = output->WriteObject(result.get()) && written;
    }
    // Close stands first so that the target is closed even when an earlier write failed.
    if (!output->Close() || !written)
        return Fail(target, "writing the lines of sight");
    DebugCopy(target, "radial.dra");
    return true;
}
