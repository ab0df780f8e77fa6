// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/LinePolygonRoutines.h"

#include "base/bbase.h"
#include "geometry/LineToolFiles.h"
#include "geometry/npPolyCell.h"
#include "platform/FileSystem.h"
#include "vector/nHit.h"
#include "vectortools/Tinherit.h"
#include "vectortools/Tpolymake.h"
#include "vectortools/nFileToFile.h"

namespace {

// Loads the source's lines, edits the network, writes the links and relinks their attributes to
// the old lines.
template <typename Edit> bool RebuildLines(const std::string& source, const std::string& target, Edit edit) {
    // Both the network and the later relinking read the old lines from this copy, so the source
    // may also be the target.
    const std::string oldLines = TempFolder() + "oldlines.dra";
    DeleteFileIfThere(oldLines);
    if (!ReplaceFileByCopy(source, oldLines))
        return false;
    const std::string work = TempFolder() + "relinked.dra";
    DeleteFileIfThere(work);
    bool written = false;
    {
        // The inner block destroys the cells before the relinking starts.
        Tpolycell cells;
        if (cells.LoadLines(oldLines)) {
            edit(cells);
            written = cells.WriteLinks(work);
        }
    }
    // The chain stops at the first failure, so the target is replaced only after the links have
    // been written and relinked. Both work files are removed on either outcome.
    written = written && RelinkLineAttributes(oldLines, work) && ReplaceFileByCopy(work, target);
    platform::RemoveFileAsWritten(work);
    platform::RemoveFileAsWritten(oldLines);
    return written;
}

} // namespace

TlinesToPolygonsSettings ImportPolygonSettings() {
    TlinesToPolygonsSettings settings;
    settings.saveUnusedLines = false;
    settings.removeRedundantCorners = true;
    settings.leftRightNaming = true;
    settings.allowSelfContact = false;
    settings.snap = 0;
    settings.islands = true;
    return settings;
}

bool LinesToPolygons(const std::string& source, const std::string& target,
                     const TlinesToPolygonsSettings& settings) {
    Tpolycell cells;
    // Set before LoadLines, so that loading already sees the naming mode and the node tolerance.
    cells.PairIds = settings.leftRightNaming;
    cells.Tolerance = settings.snap;
    if (!cells.LoadLines(source))
        return false;
    cells.SaveUnusedLines = settings.saveUnusedLines;
    cells.AllowSelfContact = settings.allowSelfContact;
    cells.ForegroundStyle = settings.foreground;
    cells.BackgroundStyle = settings.background;
    // Works on the loaded network and must come before WritePolygons, otherwise the outlines would
    // still hold the redundant nodes.
    if (settings.removeRedundantCorners)
        cells.RemoveRedundantNodes();
    // The polygons go to the path the helper hands in, not straight to the target, and the
    // writer's result tells the helper whether it succeeded.
    return WriteTargetThroughWorkFile(
        target, [&](const std::string& work) { return cells.WritePolygons(work, settings.islands ? 3 : 1); });
}

bool TidyLineJunctions(const std::string& source, const std::string& target, bool preservePolygons,
                       double snap, double gap) {
    Tpolymake maker;
    maker.snapTolerance = snap;
    maker.gapDistance = gap;
    maker.writeFrame = false;
    maker.AddLineFile(source);
    maker.preservePolygons = preservePolygons;
    return maker.SaveLines(target);
}

bool RemoveRedundantJunctions(const std::string& source, const std::string& target) {
    return RebuildLines(source, target, [](Tpolycell& cells) { cells.RemoveRedundantNodes(); });
}

bool RemoveFirstDangles(const std::string& source, const std::string& target) {
    // The edit runs once per call, so a link that is left dangling by this pruning stays until the
    // routine is run again on the result.
    return RebuildLines(source, target, [](Tpolycell& cells) { cells.PruneLinks(true); });
}

bool EnsurePolygonLabelsInside(const std::string& source, const std::string& target) {
    if (!FileToFileBegin(source))
        return false;
    while (FileToFileNext()) {
        // A reference to the current object of the pass, so moving the label changes what
        // FileToFileWrite then writes.
        gobRec& object = FileToFileObject();
        if (object.kind == 2)
            CentreLabelInPolygon(&object);
        // Outside the condition on purpose: an object that is not written here would be missing
        // from the target.
        FileToFileWrite();
    }
    // The target is named only at this point, so a failed begin cannot touch it.
    return FileToFileEnd(target);
}
