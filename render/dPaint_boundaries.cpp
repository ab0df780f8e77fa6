// SPDX-License-Identifier: GPL-3.0-or-later
// Boundaries of a polygon layer: the shared edges of its polygons, kept in a boundary file beside
// the polygon file and drawn in the layer's boundary styles after the polygons.
#include "render/dPaint.h"

#include "base/bbase.h"
#include "geometry/npPolyCell.h"
#include "platform/FileSystem.h"
#include "styles/nStyleFile.h"
#include "vector/bReadDRA.h"

#include <exception>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

constexpr const char* kNoSide = "-1";

// True when the boundary file is missing or older than the polygon file.
bool BoundaryFileIsStale(const std::string& polygonFile, const std::string& boundaryFile) {
    std::error_code error;
    const auto boundaryTime = std::filesystem::last_write_time(platform::NativePath(boundaryFile), error);
    if (error)
        return true;
    const auto polygonTime = std::filesystem::last_write_time(platform::NativePath(polygonFile), error);
    return !error && boundaryTime < polygonTime;
}

// The style number of one boundary line, or -1 when the line is left out.
int32_t BoundaryLineStyle(const std::string& id, const TvectorFileDrawing& drawing,
                          const std::unordered_map<std::string, int32_t>& polygonStyles) {
    const size_t bar = id.find('|');
    if (bar == std::string::npos || drawing.boundaryMode == 0)
        return drawing.boundaryStyle;
    const std::string left = id.substr(0, bar);
    const std::string right = id.substr(bar + 1);
    if (left.empty() || right.empty() || left == kNoSide || right == kNoSide)
        return drawing.boundaryStyle;
    if (drawing.boundaryMode != 2)
        return drawing.boundaryMinorStyle;
    const auto a = polygonStyles.find(left);
    const auto b = polygonStyles.find(right);
    const bool same = a != polygonStyles.end() && b != polygonStyles.end() && a->second == b->second;
    return same ? drawing.boundaryMinorStyle : drawing.boundaryStyle;
}

} // namespace

std::string BoundaryFileOf(const std::string& polygonFile) {
    if (polygonFile.empty())
        return {};
    std::string boundary = polygonFile;
    boundary.back() = '$';
    return boundary;
}

bool MakeBoundaryFile(const std::string& polygonFile, const std::string& boundaryFile) {
    if (!BoundaryFileIsStale(polygonFile, boundaryFile))
        return true;
    // A polygon file whose boundaries could not be made (in a folder that cannot be written,
    // say) is not loaded again at every redraw, until it changes.
    static std::map<std::string, std::filesystem::file_time_type> failures;
    std::error_code error;
    const auto polygonTime = std::filesystem::last_write_time(platform::NativePath(polygonFile), error);
    if (const auto failed = failures.find(boundaryFile);
        failed != failures.end() && !error && failed->second == polygonTime)
        return false;
    const auto fail = [&]() {
        if (!error)
            failures[boundaryFile] = polygonTime;
        return false;
    };
    // Written as a drawing file beside the target and put in its place whole, so that a reader
    // never meets half a boundary file.
    const std::string written = boundaryFile + ".dra";
    try {
        Tpolycell cells;
        cells.FilePrefix = "boundary";
        cells.PairIds = true;
        if (!cells.LoadLines(polygonFile) || !cells.WriteLinks(written)) {
            platform::RemoveFile(written);
            return fail();
        }
    } catch (const std::exception&) {
        platform::RemoveFile(written);
        return fail();
    }
    if (!platform::ReplaceByRename(written, boundaryFile)) {
        platform::RemoveFile(written);
        return fail();
    }
    failures.erase(boundaryFile);
    return true;
}

void DrawBoundaries(platform::DeviceContext& canvas, const TvectorFileDrawing& drawing,
                    const std::string& boundaryFile,
                    const std::unordered_map<std::string, int32_t>& polygonStyles,
                    const platform::CanvasRect& rect) {
    draFileRecPtr file;
    if (!OpenDrawingFile(file, boundaryFile))
        return;
    auto line = NewObjectRecord();
    TStyleRec style;
    try {
        while (ReadDrawingObjectInBox(file.get(), line.get(), drawing.leftX - 1, drawing.bottomY - 1,
                                      drawing.rightX + 1, drawing.topY + 1)) {
            const int32_t number = BoundaryLineStyle(GetObjectString(line->id), drawing, polygonStyles);
            if (number < 0)
                continue;
            ReadStyle(style, drawing.styleSet, number);
            try {
                DrawLayerObject(canvas, *line, style, LabelDisplay, drawing.leftX, drawing.bottomY,
                                drawing.metresPerPixel, drawing.pixelsPerMM, false, rect, false);
            } catch (const std::exception&) {
                // One line that cannot be drawn does not stop the others.
            }
        }
    } catch (const std::exception&) {
        InformUser("Vector Drawing failed");
    }
    CloseDrawingFile(file);
}
