// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/GenerateDuplicates.h"

#include "base/bbase.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "platform/ByteOrder.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <algorithm>
#include <memory>

namespace {

// Copies a drawing onto a grid that starts at the centre of the source's extents and grows to the
// right and upwards. Spacings are turned into metres once and all positions are computed from
// those steps, while label values stay in the chosen unit. Grid lines are written first, then the
// object copies, then the labels. Write failures are collected in one flag and do not stop the
// run. This constant caps the decimals of the label values.
constexpr int kMaxLabelDecimals = 10;
constexpr int16_t kRowLabelAngle = 900; // tenths of a degree

// The spacing in metres and the label origin (a ground ordinate in metres) in the unit.
double SpacingInMetres(TduplicateUnit unit, double spacing) {
    // Imperial units go through yards: 6 feet are 2 yards, 2 miles are 3520 yards. OrdinateInUnit
    // is the inverse and needs the same factors, or label values would not match the positions.
    switch (unit) {
    case TduplicateUnit::Kilometres:
        return spacing * 1000;
    case TduplicateUnit::Yards:
        return YardsToMetres(spacing);
    case TduplicateUnit::Feet:
        return YardsToMetres(spacing / 3);
    case TduplicateUnit::Miles:
        return YardsToMetres(spacing * 1760);
    default:
        return spacing;
    }
}

double OrdinateInUnit(TduplicateUnit unit, double metres) {
    switch (unit) {
    case TduplicateUnit::Kilometres:
        return metres / 1000;
    case TduplicateUnit::Yards:
        return MetresToYards(metres);
    case TduplicateUnit::Feet:
        return MetresToYards(metres) * 3;
    case TduplicateUnit::Miles:
        return MetresToYards(metres) / 1760;
    default:
        return metres;
    }
}

// One line through the points; the inner ones are kept points, the ends carry no flag.
bool WriteGridLine(Tvector& out, const std::vector<std::pair<double, double>>& points) {
    gobRecPtr line = NewObjectRecord();
    line->kind = ObjectLine;
    for (size_t k = 0; k < points.size(); ++k) {
        // Of four points, the second and third are kept points. With one or two points there is no
        // inner one.
        const bool inner = k > 0 && k + 1 < points.size();
        AddObjectNodeFlagged(line.get(), inner ? NodeKeep : 0, points[k].first, points[k].second);
    }
    return out.WriteObject(line.get());
}

bool WriteLabel(Tvector& out, const std::string& text, double x, double y, double height, int16_t angle) {
    gobRecPtr label = NewObjectRecord();
    label->kind = ObjectText;
    SetObjectString(label->name, text);
    label->angle = angle;
    Real48(height).ToBytes(label->params.data());
    // The angle is stored both in the record and in the parameters, where it follows the six bytes
    // of the height.
    platform::WriteI16LE(label->params.data() + 6, angle);
    AddObjectNodeFlagged(label.get(), 0, x, y);
    return out.WriteObject(label.get());
}

// The copy takes the original's vertices moved by (dx, dy); flags stay as they were.
void MoveCopy(const gobRec& original, gobRec& copy, double dx, double dy) {
    // Positions are computed from the original each time, so one copy can be reused for all cells
    // without offsets or rounding adding up. The copy must have the original's vertex chain; the
    // walk ends with the shorter of the two.
    gobNodeRec* to = copy.first.get();
    for (const gobNodeRec* from = original.first.get(); from && to;
         from = from->next.get(), to = to->next.get()) {
        to->x = Real48(from->x.ToDouble() + dx);
        to->y = Real48(from->y.ToDouble() + dy);
    }
    // The extents are stored in the record and have to move along with the vertices.
    copy.xmin = Real48(original.xmin.ToDouble() + dx);
    copy.xmax = Real48(original.xmax.ToDouble() + dx);
    copy.ymin = Real48(original.ymin.ToDouble() + dy);
    copy.ymax = Real48(original.ymax.ToDouble() + dy);
}

} // namespace

TduplicateUnit DuplicateUnitOfText(const std::string& text) {
    const std::string unit = LowerText(text);
    if (unit == "kilometres")
        return TduplicateUnit::Kilometres;
    if (unit == "yards")
        return TduplicateUnit::Yards;
    if (unit == "feet")
        return TduplicateUnit::Feet;
    if (unit == "miles")
        return TduplicateUnit::Miles;
    return TduplicateUnit::Metres;
}

// These are the label suffixes, not the words DuplicateUnitOfText accepts: "Km", "yds" and "ft"
// would be read there as metres.
const char* DuplicateUnitName(TduplicateUnit unit) {
    switch (unit) {
    case TduplicateUnit::Kilometres:
        return "Km";
    case TduplicateUnit::Yards:
        return "yds";
    case TduplicateUnit::Feet:
        return "ft";
    case TduplicateUnit::Miles:
        return "miles";
    default:
        return "m";
    }
}

bool GenerateDuplicates(const std::string& source, const std::string& target, const TduplicateGrid& grid) {
    Tvector in;
    if (!in.Open(source))
        return false;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    in.GetExtents(xmin, ymin, xmax, ymax);
    const double cx = (xmin + xmax) / 2;
    const double cy = (ymin + ymax) / 2;
    const int columnDecimals = std::min(DecimalsOf(grid.columnSpacing), kMaxLabelDecimals);
    const int rowDecimals = std::min(DecimalsOf(grid.rowSpacing), kMaxLabelDecimals);
    const double columnStep = SpacingInMetres(grid.unit, grid.columnSpacing);
    const double rowStep = SpacingInMetres(grid.unit, grid.rowSpacing);
    // The grid origin in the chosen unit, used only for label values; a centre at 500000 m gives
    // 500 for kilometres.
    const double originX = OrdinateInUnit(grid.unit, cx);
    const double originY = OrdinateInUnit(grid.unit, cy);

    Tvector out;
    if (!out.CreateFile(target))
        return false;
    bool written = true;
    // A horizontal line has one vertex per column, so a single column gives no line. With the
    // centre at x 500 and a step of 100, three columns give vertices at 500, 600 and 700.
    if (grid.horizontalLines && grid.columns >= 2) {
        for (int r = 0; r < grid.rows; ++r) {
            std::vector<std::pair<double, double>> points;
            for (int k = 0; k < grid.columns; ++k)
                points.emplace_back(cx + k * columnStep, cy + r * rowStep);
            // The call stands before the flag, so a line is still written after an earlier failure
            // while the flag stays false.
            written = WriteGridLine(out, points) && written;
        }
    }
    if (grid.verticalLines && grid.rows >= 2) {
        for (int k = 0; k < grid.columns; ++k) {
            std::vector<std::pair<double, double>> points;
            for (int r = 0; r < grid.rows; ++r)
                points.emplace_back(cx + k * columnStep, cy + r * rowStep);
            written = WriteGridLine(out, points) && written;
        }
    }

    TprogressScope progress("Generate duplicate objects", 1);
    for (gobRecPtr object = NewObjectRecord(); in.ReadObject(object.get());) {
        // Stopping ends only the copying; the labels and the closing of the target still follow.
        if (!ProgressPoll())
            break;
        ProgressPercent(in.PercentDone());
        // One clone serves all cells of this object. Cell (0, 0) has no offset and so repeats the
        // object in its own place; with steps of 100 and 50, column 2 and row 1 move it by (200,
        // 50).
        gobRecPtr copy = CloneObject(object.get());
        for (int k = 0; k < grid.columns; ++k) {
            for (int r = 0; r < grid.rows; ++r) {
                MoveCopy(*object, *copy, k * columnStep, r * rowStep);
                written = out.WriteObject(copy.get()) && written;
            }
        }
    }
    in.Close();

    if (grid.labels) {
        // The default is a third of the step in metres: columns 300 m apart put the row labels 100
        // m left of the extents.
        const double xOffset = grid.labelXOffset > 0 ? grid.labelXOffset : columnStep / 3;
        const double yOffset = grid.labelYOffset > 0 ? grid.labelYOffset : rowStep / 3;
        // At least 1, because a step of 0 would keep the label loops from ending.
        const int frequency = std::max(1, grid.labelFrequency);
        const double height = grid.labelHeight > 0 ? grid.labelHeight : std::min(columnStep, rowStep) / 12;
        const std::string unitName = std::string(" ") + DuplicateUnitName(grid.unit);
        for (int k = 0; k < grid.columns; k += frequency) {
            // Value and position use different measures. With kilometres, a spacing of 2 and the
            // centre at x 500000 m, column 3 stands at 506000 m and is labelled 506, or 6 when
            // labels are zero-based.
            const double value = k * grid.columnSpacing + (grid.zeroBasedLabels ? 0 : originX);
            written = WriteLabel(out, FormatReal(columnDecimals, value) + unitName, cx + k * columnStep,
                                 ymin - yOffset, height, 0) &&
                      written;
        }
        for (int r = 0; r < grid.rows; r += frequency) {
            const double value = r * grid.rowSpacing + (grid.zeroBasedLabels ? 0 : originY);
            // Row labels stand left of the source's extents, turned by 90 degrees, each at the
            // height of its row's origin; column labels stand below the extents.
            written = WriteLabel(out, FormatReal(rowDecimals, value) + unitName, xmin - xOffset,
                                 cy + r * rowStep, height, kRowLabelAngle) &&
                      written;
        }
    }
    // Close comes first so that the target is closed even when an earlier write failed.
    return out.Close() && written;
}
