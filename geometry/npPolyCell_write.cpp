// SPDX-License-Identifier: GPL-3.0-or-later
// The output modes of the polygon builder.
#include "geometry/npPolyCell.h"

#include "base/nDefault.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "platform/TextCodec.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"

#include <cmath>
#include <memory>

namespace {

// Modes that take attributes from the source polygon under each cell.
bool ModeUsesSourcePolygons(int32_t mode) {
    return mode == 5 || mode == 7 || mode == 8 || mode == 9;
}

// Values of this size and above were no number at all.
constexpr double LargestNamedValue = 999999999;

std::string ValueName(float value) {
    const double v = value;
    // A float cannot hold 999999999; the nearest one is 1000000000. A link given that number
    // therefore already lies above the limit and is named null.
    if (v > LargestNamedValue)
        return "null";
    // Whole values pass 0 as the first argument and others 3, so 12 and 12.5 are formatted
    // differently.
    return FormatReal(v == std::trunc(v) ? 0 : 3, v);
}

void TakeSourceAttributes(const IDrec& source, gobRec* polygon) {
    SetObjectString(polygon->name, source.name);
    SetObjectString(polygon->id, source.id);
    polygon->styleNumber = source.style;
}

} // namespace

// One of these lives through a whole WritePolygons run and is passed by reference, so the ids go
// on from polygon to polygon instead of starting again.
struct Tpolycell::NewNames {
    TnewObjectIds ids;
    // Read once a run: the rule is a setting, not something that changes under a write.
    bool ruleRead = false;
    std::string label;
};

void Tpolycell::MarkStepsUsed(const cellRec& cell) {
    // The step range includes both ends. A link marked here is not written again among the unused
    // lines at the end of WritePolygons.
    for (int32_t s = cell.firstStep; s <= cell.lastStep; ++s)
        Links[static_cast<size_t>(Steps[static_cast<size_t>(s)].link)].used = 1;
}

// Makes the links around a refused cell forget it. Each side is compared on its own, so the
// neighbour on the other side is kept, and a link with this cell on both sides loses both.
void Tpolycell::DetachCell(int32_t index) {
    const cellRec& cell = Cells[static_cast<size_t>(index)];
    for (int32_t s = cell.firstStep; s <= cell.lastStep; ++s) {
        cellLinkRec& link = Links[static_cast<size_t>(Steps[static_cast<size_t>(s)].link)];
        if (link.leftCell == index)
            link.leftCell = -1;
        if (link.rightCell == index)
            link.rightCell = -1;
    }
}

bool Tpolycell::FindSourcePolygon(Tvector& reader, gobRec* polygon) {
    long double x = 0, y = 0;
    ObjectLabelPoint(polygon, x, y);
    gobRecPtr source = NewObjectRecord();
    // The reader is shared by all cells of a run, so each search has to start again at the
    // beginning of the file. The first match in file order wins.
    reader.Rewind();
    bool found = false;
    // The found test stands before the read, so the matching record is still in source when its
    // attributes are copied below.
    while (!found && reader.ReadObject(source.get()))
        found = source->kind == ObjectPolygon &&
                PointInObject(source.get(), static_cast<double>(x), static_cast<double>(y));
    if (!found) {
        // A source too thin to hold the cell's label point may still have its own inside.
        reader.Rewind();
        while (!found && reader.ReadObject(source.get())) {
            long double sx = 0, sy = 0;
            // The reverse of the first test: here the source's label point must lie in the cell. A
            // source for which no label point can be had is passed over.
            found = source->kind == ObjectPolygon && ObjectLabelPoint(source.get(), sx, sy) &&
                    PointInObject(polygon, static_cast<double>(sx), static_cast<double>(sy));
        }
    }
    if (found)
        CopyObjectAttributes(source.get(), polygon);
    return found;
}

// Returns false only when a write was tried and failed. A polygon withheld for want of a label
// returns true, so the run goes on.
bool Tpolycell::EmitPolygon(Tvector& output, int32_t index, gobRec* polygon, NewNames& names) {
    cellRec& cell = Cells[static_cast<size_t>(index)];
    if (LabelSources.empty()) {
        // With PairIds set, the polygon goes out with the name and id it already carries.
        if (!PairIds) {
            const std::string id = names.ids.Next();
            if (!names.ruleRead) {
                names.label = NewObjectLabel();
                names.ruleRead = true;
            }
            SetObjectString(polygon->id, id);
            // A label rule of "id", in upper or lower case, gives the polygon its own new id as
            // its name; any other label is used as the name of every polygon numbered in the run.
            SetObjectString(polygon->name, platform::LowerAscii(names.label) == "id" ? id : names.label);
        }
        const bool written = output.WriteObject(polygon);
        if (written)
            ++PolygonCount;
        MarkStepsUsed(cell);
        return written;
    }
    bool searchFoundNothing = false;
    if (PointSources) {
        // The label is looked up anew by position, and the first point inside the polygon wins.
        // Whatever the cell held before is dropped, so an earlier result cannot survive a search
        // that finds nothing.
        cell.source = -1;
        for (size_t point = 0; point < LabelPoints.size(); ++point)
            if (PointInObject(polygon, LabelPoints[point].x, LabelPoints[point].y)) {
                cell.source = static_cast<int32_t>(point);
                break;
            }
        searchFoundNothing = cell.source < 0;
    }
    const int32_t source = cell.source;
    bool written = true;
    if (source < 0 && !KeepUnlabelled) {
        cell.source = -1;
    } else {
        if (source >= 0 && source < static_cast<int32_t>(LabelSources.size()))
            TakeSourceAttributes(LabelSources[static_cast<size_t>(source)], polygon);
        written = output.WriteObject(polygon);
        if (written)
            ++PolygonCount;
    }
    // When the search found no label, the cell does not claim its links. Unless another cell
    // claims them, they can still go out as unused lines.
    if (!searchFoundNothing)
        MarkStepsUsed(cell);
    return written;
}

bool Tpolycell::EmitPolygonWithSources(Tvector& output, gobRec* polygon) {
    // Both lists bound the loop, because a point is of use only with the source of the same index.
    // Where no point lies inside, the polygon keeps the attributes FindSourcePolygon copied into
    // it.
    for (size_t point = 0; point < LabelPoints.size() && point < LabelSources.size(); ++point)
        if (PointInObject(polygon, LabelPoints[point].x, LabelPoints[point].y)) {
            TakeSourceAttributes(LabelSources[point], polygon);
            break;
        }
    const bool written = output.WriteObject(polygon);
    if (written)
        ++PolygonCount;
    return written;
}

bool Tpolycell::WritePolygons(const std::string& path, int32_t mode) {
    PolygonCount = 0;
    FindParents = mode >= 3 && mode <= 9;
    // Cells formed by an earlier call are used again. If that call needed no parents, they are
    // found later, when addIslands first asks for them.
    if (!PolygonsFormed) {
        CreatePolygons();
        if (FindParents || FourColour)
            ParentPolygons();
    }
    if (FourColour)
        ColourCells();
    if (Cells.empty() || !PolyFile)
        return false;
    ProgressTitle("Resolving topology");
    std::unique_ptr<Tvector> sourceReader;
    if (ModeUsesSourcePolygons(mode)) {
        sourceReader = std::make_unique<Tvector>();
        sourceReader->Open(SourceCopyPath);
    }
    Tvector output;
    if (!output.CreateFile(path))
        return false;

    // The islands of every cell, found once the cells are parented.
    std::vector<std::vector<int32_t>> islandsOf;
    const auto addIslands = [&](int32_t cell, gobRec* object) {
        if (!Parented)
            ParentPolygons();
        // The list is filled on the first call only: Cells is known not to be empty here, so after
        // the resize this test fails. One pass sorts all counter-clockwise cells under their
        // parents, which saves a search through all cells for each polygon.
        if (islandsOf.empty()) {
            islandsOf.resize(Cells.size());
            for (size_t c = 0; c < Cells.size(); ++c) {
                const int32_t parent = Cells[c].parent;
                if (Cells[c].clockwise == 0 && parent >= 0 && parent < static_cast<int32_t>(Cells.size()))
                    islandsOf[static_cast<size_t>(parent)].push_back(static_cast<int32_t>(c));
            }
        }
        return AddIslandsFrom(cell, object, islandsOf[static_cast<size_t>(cell)]);
    };

    gobRec* polygon = output.currentObject.get();
    NewNames names;
    const auto count = static_cast<int32_t>(Cells.size());
    bool failed = false;
    for (int32_t c = 0; c < count && !failed; ++c) {
        if (!ProgressFraction(c + 1, count))
            continue;
        const cellRec& cell = Cells[static_cast<size_t>(c)];
        if (!ReadRecordAt(*PolyFile, cell.position, polygon) || polygon->count == 0)
            continue;
        // The ends need only meet within the tolerance: with 0.01, ends at x 10.000 and 10.004
        // count as closed if y agrees as well.
        const bool closed =
            std::fabs(static_cast<long double>(polygon->first->x) - polygon->last->x) < Tolerance &&
            std::fabs(static_cast<long double>(polygon->first->y) - polygon->last->y) < Tolerance;
        const bool face = closed && cell.clockwise != 0;
        const int32_t depthStyle = DepthIsOdd(c) ? ForegroundStyle : BackgroundStyle;
        const int32_t reversedDepthStyle = DepthIsOdd(c) ? BackgroundStyle : ForegroundStyle;
        if (ModeUsesSourcePolygons(mode) && !face) {
            DetachCell(c);
            continue;
        }
        // Starts as true so that a cell its mode does not want is no failure; only a refused write
        // ends the loop.
        bool written = true;
        switch (mode) {
        case 0:
            if (closed)
                written = EmitPolygon(output, c, polygon, names);
            break;
        case 1:
            // A polygon that cannot be written is passed over.
            if (face)
                EmitPolygon(output, c, polygon, names);
            break;
        case 2:
            if (closed && cell.clockwise == 0)
                written = EmitPolygon(output, c, polygon, names);
            break;
        case 3:
            if (face) {
                addIslands(c, polygon);
                // With FourColour on, the cell's source number serves as the style; otherwise the
                // style follows from whether the nesting depth is odd.
                polygon->styleNumber = FourColour ? cell.source : depthStyle;
                written = EmitPolygon(output, c, polygon, names);
            }
            break;
        case 4:
            if (face && cell.source >= 0) {
                addIslands(c, polygon);
                polygon->styleNumber = depthStyle;
                written = EmitPolygon(output, c, polygon, names);
            }
            break;
        case 6:
            if (face) {
                float least = NoLinkValue;
                for (int32_t s = cell.firstStep; s <= cell.lastStep; ++s)
                    least =
                        std::min(least, Links[static_cast<size_t>(Steps[static_cast<size_t>(s)].link)].value);
                // addIslands both adds the holes and returns a value that takes part in the
                // minimum. With outline links of 7, 3 and 5 and a result of 4, the polygon is
                // named after 3.
                least = std::min(least, addIslands(c, polygon));
                SetObjectString(polygon->name, ValueName(least));
                written = EmitPolygon(output, c, polygon, names);
            }
            break;
        case 5:
        case 7:
        case 8:
        case 9: {
            // The order matters: the islands must be in the polygon before the label is centred,
            // and the label must be placed before FindSourcePolygon looks up the source under it.
            addIslands(c, polygon);
            CentreLabelInPolygon(polygon);
            const bool sourceFound = sourceReader && FindSourcePolygon(*sourceReader, polygon);
            if (mode == 5) {
                if (sourceFound) {
                    polygon->styleNumber = FourColour ? cell.source : depthStyle;
                    written = EmitPolygonWithSources(output, polygon);
                }
            } else if (mode == 7) {
                // In this mode a cutter cell is written even when no source polygon lies under it.
                if (sourceFound || cell.cutter != 0)
                    written = EmitPolygon(output, c, polygon, names);
            } else if (sourceFound) {
                polygon->styleNumber = mode == 8 ? depthStyle : reversedDepthStyle;
                written = EmitPolygon(output, c, polygon, names);
            }
            break;
        }
        default:
            break;
        }
        failed = !written;
    }

    if (SaveUnusedLines && !failed) {
        // Links that are active and that no written cell claimed go out as lines. After a failed
        // write this is left out, since the output is given up anyway.
        RestoreLinks();
        for (size_t link = 0; link < Links.size(); ++link)
            if (Links[link].active != 0 && Links[link].used == 0 &&
                LinkToObject(static_cast<int32_t>(link), polygon))
                output.WriteObject(polygon);
    }
    output.Close();
    if (sourceReader)
        sourceReader->Close();
    return !failed;
}
