// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nTransformFile.h"

#include "vector/nVector.h"
#include "vectortools/nFileToFile.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kNoWidth = 0.02;

// The height is rewritten in place as the six-byte real at the start of the parameter bytes, so
// the record must already hold those bytes; a height of 2.5 with factor 2 becomes 5.
void ScaleTextHeight(gobRec& object, double factor) {
    const double height = Real48::FromBytes(object.params.data()).ToDouble();
    Real48(height * factor).ToBytes(object.params.data());
}

} // namespace

bool TransformVectorFile(const std::string& source, const std::string& target, double shiftX, double shiftY,
                         double centreX, double centreY, double angle, double factor) {
    // Has to come before the matrix is built: a factor of 0 there would collapse every vertex onto
    // the centre.
    if (factor == 0)
        factor = 1;
    // A plain shift skips the matrix, so its coordinates pick up no rounding from subtracting and
    // re-adding the centre.
    const bool turns = !(angle == 0 && factor == 1);
    const long double turn = static_cast<long double>(angle) * std::numbers::pi_v<long double> / 180;
    // The factor is folded into both terms. With angle 90 and factor 2 they are 0 and 2, so a
    // vertex 10 north of the centre ends up 20 east of it.
    const long double cosine = std::cos(turn) * factor, sine = std::sin(turn) * factor;
    if (!FileToFileBegin(source))
        return false;
    while (FileToFileNext()) {
        gobRec& object = FileToFileObject();
        for (gobNodeRec* vertex = object.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            // The shift is applied first, so the centre is meant in shifted coordinates.
            long double x = static_cast<long double>(vertex->x) + shiftX;
            long double y = static_cast<long double>(vertex->y) + shiftY;
            if (turns) {
                // Turning the bearing by the angle and scaling the distance is one matrix, worked
                // out once: dx = r sin b, dy = r cos b.
                const long double dx = x - centreX, dy = y - centreY;
                x = centreX + (dx * cosine + dy * sine);
                y = centreY + (dy * cosine - dx * sine);
            }
            vertex->x = x;
            vertex->y = y;
        }
        // Limited to texts because the bytes rewritten here are a height only in their parameters.
        if (factor != 1 && object.kind == ObjectText)
            ScaleTextHeight(object, factor);
        SetExtentsFromVertices(object);
        FileToFileWrite();
    }
    return FileToFileEnd(target);
}

bool ScaleVectorFile(const std::string& source, const std::string& target, double factor) {
    return TransformVectorFile(source, target, 0, 0, 0, 0, 0, factor);
}

// Angle 0 and factor 1 leave just the addition, and text heights stay.
bool ShiftVectorFile(const std::string& source, const std::string& target, double dx, double dy) {
    return TransformVectorFile(source, target, dx, dy, 0, 0, 0, 1);
}

bool RotateVectorFile(const std::string& source, const std::string& target, double centreX, double centreY,
                      double angle) {
    return TransformVectorFile(source, target, 0, 0, centreX, centreY, angle, 1);
}

// Being a scale, the conversion changes text heights along with the coordinates, as do the three
// below.
bool MetresToYards(const std::string& source, const std::string& target) {
    return ScaleVectorFile(source, target, kMetresToYards);
}

bool MetresToFeet(const std::string& source, const std::string& target) {
    return ScaleVectorFile(source, target, kMetresToFeet);
}

bool YardsToMetres(const std::string& source, const std::string& target) {
    return ScaleVectorFile(source, target, kYardsToMetres);
}

bool FeetToMetres(const std::string& source, const std::string& target) {
    return ScaleVectorFile(source, target, kFeetToMetres);
}

bool SqueezeToBox(const std::string& source, const std::string& target, double minX, double minY, double maxX,
                  double maxY) {
    Tvector reader;
    if (!reader.Open(source))
        return false;
    double fileMinX = 0, fileMinY = 0, fileMaxX = 0, fileMaxY = 0;
    // The mapping relies on this reported extent, so a vertex outside it would land outside the
    // box.
    reader.GetExtents(fileMinX, fileMinY, fileMaxX, fileMaxY);
    Tvector writer;
    if (!writer.CreateFile(target))
        return false;
    // An extent without width has no scale onto the box: that axis stays as it is. Drawing files
    // record their extent in hundredths, so a width within two of them counts as none.
    const bool squeezeX = std::fabs(fileMaxX - fileMinX) > kNoWidth;
    const bool squeezeY = std::fabs(fileMaxY - fileMinY) > kNoWidth;
    // The axes scale independently, so shapes may be stretched. An extent of 200 to 300 onto a box
    // of 0 to 50 gives 0.5, and x = 260 goes to 30. The test also keeps a zero width out of the
    // division.
    const long double scaleX = squeezeX ? (static_cast<long double>(maxX) - minX) / (fileMaxX - fileMinX) : 1;
    const long double scaleY = squeezeY ? (static_cast<long double>(maxY) - minY) / (fileMaxY - fileMinY) : 1;
    gobRecPtr object = NewObjectRecord();
    bool written = true;
    // A failed write ends the loop at once, before another object is read.
    while (written && reader.ReadObject(object.get())) {
        for (gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            if (squeezeX)
                vertex->x = minX + (static_cast<long double>(vertex->x) - fileMinX) * scaleX;
            if (squeezeY)
                vertex->y = minY + (static_cast<long double>(vertex->y) - fileMinY) * scaleY;
        }
        SetExtentsFromVertices(*object);
        written = writer.WriteObject(object.get());
    }
    reader.Close();
    // Close stands first so that the writer is closed even after a failed write; the other order
    // would skip it.
    return writer.Close() && written;
}
