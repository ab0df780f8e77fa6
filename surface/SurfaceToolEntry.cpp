// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/SurfaceToolEntry.h"

#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "surface/nSurface.h"
#include "surface/nsDlgContour.h"
#include "vector/btypes.h"
#include "vector/nVector.h"
#include "vectortools/LinePolygonRoutines.h"

// Derives new files from a surface: a grid with scaled heights, or the polygons on either side of
// one contour level. The grid is copied cell by cell straight into the target. The polygons pass
// through a chain of work files, and the target is created only once that chain has succeeded.
// Each polygon is then named and styled by the surface's height at its label point.
bool MultiplyAltitudes(const std::string& source, const std::string& target, double factor) {
    Tsurface from;
    if (!from.Open(source) || from.Kind() != Tsurface::kGrid)
        return false;
    Tsurface to;
    if (!to.CreateGrid(target, from.Columns(), from.XMin(), from.YMin(), from.CellWidth(), from.CellHeight(),
                       from.Rows(), from.NullValue()))
        return false;
    const double nullValue = from.NullValue();
    bool written = true;
    for (int32_t row = 0; row < from.Rows(); ++row)
        for (int32_t column = 0; column < from.Columns(); ++column) {
            const double value = from.CellValue(column, row);
            // The null value is recognised by exact equality and copied unscaled. The call stands
            // before `written`, so the remaining cells are still set after a failure.
            written = to.SetCellValue(column, row, value == nullValue ? value : value * factor) && written;
        }
    // A grid whose cells did not all go in is not closed into the target's place.
    return written && to.Close();
}

std::string ContourPolygonName(double heightAtLabel, double z, int& style) {
    const std::string level = FormatReal(DecimalsOf(z), z) + " m";
    // A height equal to z counts as under: at z 10, a height of 12 gives style 1 and a height of
    // 10 gives style 0.
    style = heightAtLabel > z ? 1 : 0;
    return (style == 1 ? "over " : "under ") + level;
}

bool MakeSingleContourPolygons(const std::string& source, const std::string& target, double z) {
    const std::string contour = TempFolder() + "contour.dra";
    const std::string joined = TempFolder() + "contour1.dra";
    // The polygons wait in a work file of their own, so a failed step leaves the target as it was.
    const std::string built = TempFolder() + "contour2.dra";
    const auto cleanUp = [&] {
        platform::RemoveFile(contour);
        platform::RemoveFile(joined);
        platform::RemoveFile(built);
    };
    // Each step reads the file the one before it wrote, and the first failure stops the chain. The
    // last step writes its polygons over the traced contour, so from here on `contour` names the
    // finished polygons.
    bool written = ContourAtLevel(source, contour, z) && TidyLineJunctions(contour, joined, false, 0, 0) &&
                   LinesToPolygons(joined, built, TlinesToPolygonsSettings{}) &&
                   EnsurePolygonLabelsInside(built, contour);
    if (!written) {
        cleanUp();
        return false;
    }
    Tsurface surface;
    Tvector polygons;
    std::unique_ptr<Tvector> output;
    written = surface.Open(source) && polygons.Open(contour);
    if (written) {
        output = Tvector::CreateOutput(target);
        gobRecPtr object = NewObjectRecord();
        while (written && polygons.ReadObject(object.get())) {
            // The label point is the middle of the extent plus the label's offset: an extent from
            // 0 to 10 with an offset of 2 gives 7.
            const double x =
                (object->xmin.ToDouble() + object->xmax.ToDouble()) / 2 + object->labelDx.ToDouble();
            const double y =
                (object->ymin.ToDouble() + object->ymax.ToDouble()) / 2 + object->labelDy.ToDouble();
            int style = 0;
            SetObjectString(object->name, ContourPolygonName(surface.HeightAt(x, y), z, style));
            object->styleNumber = style;
            // The style is also stored in the first four parameter bytes, lowest byte first: style
            // 1 gives 1, 0, 0, 0.
            for (int byte = 0; byte < 4; ++byte)
                object->params[byte] = static_cast<uint8_t>(static_cast<uint32_t>(style) >> (8 * byte));
            written = output->WriteObject(object.get());
        }
        polygons.Close();
        // Close comes first in the expression, so the output is closed even after a failed write.
        written = output->Close() && written;
    }
    cleanUp();
    return written;
}
