// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TdlgRefpt.h"

#include "base/NumberFormat.h"
#include "platform/Profile.h"
#include "raster/ImageFacts.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace {

// Ties an image to the ground through reference points, each pairing an image position with a
// world position. Points come from a drawing or from the control file, and adding, moving or
// deleting one is written through to that file when it is set. SetImage has to come before a
// drawing is loaded, because its extent turns ground positions into pixels. Fit stores a shift,
// scale and rotation in Similarity, which TransformPoint then applies, so Fit must run again after
// the points change.
constexpr const char* kRefSection = "ref";

// Results of one measuring pass. The centroid fields hold plain sums until MeasurePoints divides
// them by `used`; sinSum and cosSum add up each point's turn as a unit vector.
struct FitPass {
    double imageCentroidX = 0, imageCentroidY = 0;
    double worldCentroidX = 0, worldCentroidY = 0;
    double sinSum = 0, cosSum = 0;
    double imageSpread = 0; // Si: summed distances from the image centroid
    double worldSpread = 0; // Sw: summed distances from the world centroid
    int used = 0;
};

// Step 2 of the fit over the points in use, from their fit image positions or, in the
// refinement passes, from their transformed positions.
FitPass MeasurePoints(const std::vector<refPt>& points, bool transformed) {
    FitPass pass;
    auto imageOf = [transformed](const refPt& point) {
        return transformed ? std::pair{point.transformedX, point.transformedY}
                           : std::pair{point.fitImageX, point.fitImageY};
    };
    for (const refPt& point : points) {
        if (point.ignore)
            continue;
        auto [x, y] = imageOf(point);
        pass.imageCentroidX += x;
        pass.imageCentroidY += y;
        pass.worldCentroidX += point.worldX;
        pass.worldCentroidY += point.worldY;
        ++pass.used;
    }
    // Without this return the divisions below would be by zero; callers see `used` 0.
    if (pass.used == 0)
        return pass;
    pass.imageCentroidX /= pass.used;
    pass.imageCentroidY /= pass.used;
    pass.worldCentroidX /= pass.used;
    pass.worldCentroidY /= pass.used;
    // A second loop is needed because distances and bearings are taken from the centroids, known
    // only now.
    for (const refPt& point : points) {
        if (point.ignore)
            continue;
        auto [x, y] = imageOf(point);
        const double imageDx = x - pass.imageCentroidX, imageDy = y - pass.imageCentroidY;
        const double worldDx = point.worldX - pass.worldCentroidX,
                     worldDy = point.worldY - pass.worldCentroidY;
        const double imageDistance = std::hypot(imageDx, imageDy);
        const double worldDistance = std::hypot(worldDx, worldDy);
        pass.imageSpread += imageDistance;
        pass.worldSpread += worldDistance;
        // A point on either centroid has no bearing there; it would pull the mean turn anywhere.
        if (imageDistance > 0 && worldDistance > 0) {
            // Bearings are atan2(dx, dy), measured from the +y axis towards +x. An image offset
            // (0, 10) has bearing 0 and a world offset (5, 0) pi/2, so the turn is pi/2.
            // TransformByFit relies on the same convention.
            const double turn = std::atan2(worldDx, worldDy) - std::atan2(imageDx, imageDy);
            pass.sinSum += std::sin(turn);
            pass.cosSum += std::cos(turn);
        }
    }
    return pass;
}

// The centroid of identical positions may differ from them in the last bits, so "one position"
// is a spread below rounding, not exactly 0.
bool HasSpread(const FitPass& pass) {
    const double magnitude = 1.0 + std::fabs(pass.imageCentroidX) + std::fabs(pass.imageCentroidY);
    // The tolerance grows with the coordinates and the number of points: two points around (1000,
    // 1000) need a spread above about 4e-9.
    return pass.imageSpread > 1e-12 * magnitude * pass.used;
}

std::string Real6(double value) {
    return FormatFixed(value, 6);
}

double StoredNumber(const std::string& file, const std::string& section, const char* key) {
    return static_cast<double>(NumberOrZero(platform::GetPrivateProfileString(section, key, "", file)));
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The names of [ref] "refs": split at commas, each trimmed and stripped of enclosing quotes.
std::vector<std::string> SplitRefList(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    // The test includes text.size() so that the field after the last comma is handled too; the
    // final round sets start past the end and stops the loop. A, "B C",,D gives three names: A, B
    // C and D.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        std::string field = text.substr(start, comma - start);
        const size_t first = field.find_first_not_of(" \t");
        const size_t last = field.find_last_not_of(" \t");
        field = first == std::string::npos ? std::string() : field.substr(first, last - first + 1);
        // At least two characters are required, or a lone quote would count as both the opening
        // and the closing one.
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
            field = field.substr(1, field.size() - 2);
        if (!field.empty())
            names.push_back(field);
        start = comma + 1;
    }
    return names;
}

} // namespace

// `fit` is written only on success, so a failed fit keeps the caller's earlier one. Ignored points
// do not count towards the two that are needed.
TfitOutcome FitSimilarity(std::vector<refPt>& points, TsimilarityFit& fit) {
    FitPass pass = MeasurePoints(points, false);
    if (pass.used <= 1)
        return TfitOutcome::TooFewPoints;
    if (!HasSpread(pass))
        return TfitOutcome::NoSpread;

    TsimilarityFit result;
    result.imageCentroidX = pass.imageCentroidX;
    result.imageCentroidY = pass.imageCentroidY;
    result.worldCentroidX = pass.worldCentroidX;
    result.worldCentroidY = pass.worldCentroidY;
    // The mean of the turns as unit vectors: plain averaging of angles reduced into [-pi, pi]
    // takes a half turn for no turn at all.
    result.rotation = (pass.sinSum == 0 && pass.cosSum == 0) ? 0 : std::atan2(pass.sinSum, pass.cosSum);
    // Ratio of summed distances. Image points (0, 0), (10, 0) with world points (100, 100), (100,
    // 120) have spreads 10 and 20, so scale 2, shift (95, 110) and rotation -pi/2.
    result.scale = pass.worldSpread / pass.imageSpread;
    result.shiftX = pass.worldCentroidX - pass.imageCentroidX;
    result.shiftY = pass.worldCentroidY - pass.imageCentroidY;

    // Each round applies shift and scale, measures what error is left and corrects for it.
    // Rotation is left out because turning about the world centroid changes neither the spread nor
    // a centroid lying there.
    for (int refinement = 0; refinement < 4; ++refinement) {
        for (refPt& point : points) {
            const double dx = point.fitImageX + result.shiftX - result.worldCentroidX;
            const double dy = point.fitImageY + result.shiftY - result.worldCentroidY;
            point.transformedX = result.worldCentroidX + dx * result.scale;
            point.transformedY = result.worldCentroidY + dy * result.scale;
        }
        const FitPass again = MeasurePoints(points, true);
        // All world positions in one place give scale 0: the transformed points collapse too.
        if (!HasSpread(again))
            break;
        // The scale correction is additive: when the transformed spread equals the world spread
        // the ratio is 1 and nothing is added.
        result.scale += again.worldSpread / again.imageSpread - 1;
        result.shiftX += result.worldCentroidX - again.imageCentroidX;
        result.shiftY += result.worldCentroidY - again.imageCentroidY;
    }
    fit = result;
    return TfitOutcome::Fitted;
}

void TransformByFit(const std::vector<refPt>& points, const TsimilarityFit& fit, double x, double y,
                    double& worldX, double& worldY) {
    if (points.empty()) {
        worldX = x;
        worldY = y;
        return;
    }
    // One point allows a shift only: image (10, 20) paired with world (500, 600) sends x = 15 to
    // 505. The fit is not read here.
    if (points.size() == 1) {
        worldX = x + points[0].worldX - points[0].fitImageX;
        worldY = y + points[0].worldY - points[0].fitImageY;
        return;
    }
    // The shift comes first, then scaling and turning about the world centroid; the order matters
    // because the fit was measured that way. With the two-point example in FitSimilarity, (10, 0)
    // becomes offset (5, 0), distance 10 and bearing 0, which gives (100, 120).
    const double tx = x + fit.shiftX - fit.worldCentroidX;
    const double ty = y + fit.shiftY - fit.worldCentroidY;
    const double distance = std::hypot(tx, ty) * fit.scale;
    const double bearing = std::atan2(tx, ty) + fit.rotation;
    // Sine goes with x and cosine with y because the bearing starts at the +y axis.
    worldX = fit.worldCentroidX + distance * std::sin(bearing);
    worldY = fit.worldCentroidY + distance * std::cos(bearing);
}

double RmsOfResiduals(const std::vector<refPt>& points) {
    int count = 0;
    double sum = 0;
    for (const refPt& point : points) {
        if (point.ignore)
            continue;
        ++count;
        // Residuals up to 0.001 add nothing to the sum but still count in the divisor: 3, 4 and
        // 0.0005 give sqrt(25 / 3), about 2.89.
        if (point.residual > 0.001)
            sum += point.residual * point.residual;
    }
    if (count <= 1 || sum <= 0)
        return 0;
    return std::sqrt(sum / count);
}

// ---- the frame's list and file

void TdlgRefpt::Clear() {
    Points.clear();
    MetresPerPixel = 1.0;
    Selected = 0;
    SetGridRows(1);
}

void TdlgRefpt::SetImage(const std::string& imageFile) {
    ImageFile = imageFile;
    MetresPerPixel = ImageExtent(imageFile, LeftX, LowerY, RightX, UpperY);
    // LoadReferences divides by this value, so an extent without a usable resolution, NaN
    // included, falls back to 1.
    if (!(MetresPerPixel > 0))
        MetresPerPixel = 1.0;
}

void TdlgRefpt::SetControlFile(const std::string& file) {
    // Set before loading, since LoadReferences and AddPoint read and write through ControlFile.
    ControlFile = file;
    DrawingName = platform::GetPrivateProfileString(kRefSection, "dra", "", file);
    LoadReferences(DrawingName);
}

// Appends to Points without clearing them. A drawing that opens is the source of the points;
// otherwise the names and positions stored in the control file are used.
void TdlgRefpt::LoadReferences(const std::string& drawing) {
    std::error_code error;
    if (!drawing.empty() && std::filesystem::is_regular_file(drawing, error)) {
        Tvector reader;
        if (reader.Open(drawing)) {
            std::string names;
            for (gobRecPtr object = NewObjectRecord(); reader.ReadObject(object.get());) {
                if (object->kind != 3 || !object->first)
                    continue;
                const double x = static_cast<double>(object->first->x);
                const double y = static_cast<double>(object->first->y);
                const std::string name = GetObjectString(object->name);
                // A world position edited in an earlier session is what the file holds now.
                double worldX = x, worldY = y;
                if (!ControlFile.empty() && platform::ReadProfileValue(ControlFile, name, "geo x")) {
                    worldX = StoredNumber(ControlFile, name, "geo x");
                    worldY = StoredNumber(ControlFile, name, "geo y");
                }
                // Ground to pixels, with y counted upwards from the lower edge: with LeftX 1000
                // and 2 m per pixel, x = 1500 becomes 250.
                AddPoint(name, (x - LeftX) / MetresPerPixel, (y - LowerY) / MetresPerPixel, worldX, worldY);
                names += (names.empty() ? "" : ",") + name;
            }
            reader.Close();
            if (!ControlFile.empty())
                platform::WritePrivateProfileString(kRefSection, "refs", names, ControlFile);
            return;
        }
    }
    if (ControlFile.empty())
        return;
    // The list is read and split once, before the first round. That matters because AddPoint
    // rewrites "refs" with only the points added so far.
    for (const std::string& name :
         SplitRefList(platform::GetPrivateProfileString(kRefSection, "refs", "", ControlFile))) {
        AddPoint(name, StoredNumber(ControlFile, name, "image x"), StoredNumber(ControlFile, name, "image y"),
                 StoredNumber(ControlFile, name, "geo x"), StoredNumber(ControlFile, name, "geo y"));
    }
}

void TdlgRefpt::SizeRows() {
    int32_t count = 0;
    const std::string text = platform::GetPrivateProfileString(kRefSection, "points", "", ControlFile);
    if (!ParseInteger(text, count) || count <= 0) {
        SetGridRows(2);
        return;
    }
    // The stored count is only a size hint: rows beyond the points loaded would show nothing, and
    // a huge count would make the grid hold millions of empty rows.
    const int32_t loaded = std::max<int32_t>(1, static_cast<int32_t>(Points.size()));
    // One row more than the points: a stored 5000000 with 3 points loaded gives 4 rows, and a
    // stored 2 gives 3.
    SetGridRows(std::min(count, loaded) + 1);
}

int TdlgRefpt::AddPoint(const std::string& name, double imageX, double imageY, double worldX, double worldY) {
    refPt point;
    point.imageX = point.fitImageX = imageX;
    point.imageY = point.fitImageY = imageY;
    point.worldX = worldX;
    point.worldY = worldY;
    point.name = name;
    Points.push_back(point);
    SetGridRows(static_cast<int>(Points.size()) + 1);
    if (!ControlFile.empty()) {
        platform::WritePrivateProfileString(name, "image x", Real6(imageX), ControlFile);
        platform::WritePrivateProfileString(name, "image y", Real6(imageY), ControlFile);
        // A stored "geo x" keeps both ground values as they are in the file, so loading a drawing
        // does not overwrite an edited world position. The image position above is rewritten each
        // time.
        if (!platform::ReadProfileValue(ControlFile, name, "geo x")) {
            platform::WritePrivateProfileString(name, "geo x", Real6(worldX), ControlFile);
            platform::WritePrivateProfileString(name, "geo y", Real6(worldY), ControlFile);
        }
        WriteRefList();
    }
    Repaint();
    return static_cast<int>(Points.size()) - 1;
}

// Moves the image side only; the world position stays. Similarity is not refitted here.
void TdlgRefpt::MovePoint(int index, double imageX, double imageY) {
    if (index < 0 || index >= static_cast<int>(Points.size()))
        return;
    refPt& point = Points[index];
    point.imageX = point.fitImageX = imageX;
    point.imageY = point.fitImageY = imageY;
    Repaint();
    if (!ControlFile.empty()) {
        platform::WritePrivateProfileString(point.name, "image x", Real6(imageX), ControlFile);
        platform::WritePrivateProfileString(point.name, "image y", Real6(imageY), ControlFile);
    }
}

void TdlgRefpt::DeleteSelected() {
    if (Selected < 0 || Selected >= static_cast<int>(Points.size()))
        return;
    // The section is named after the point, so it is deleted while the point still exists; the
    // list is written after the erase so that it no longer holds the name.
    if (!ControlFile.empty())
        platform::DeleteProfileSection(ControlFile, Points[Selected].name);
    Points.erase(Points.begin() + Selected);
    WriteRefList();
    SetGridRows(std::max(1, m_gridRows - 1));
    // Deleting the last of three points moves the selection from 2 to 1. Deleting the only point
    // leaves 0 with an empty list, which the range check at the top handles.
    if (Selected >= static_cast<int>(Points.size()))
        Selected = std::max(0, Selected - 1);
    Repaint();
}

void TdlgRefpt::SelectRow(int index) {
    if (index == Selected)
        return;
    Selected = index;
    Repaint();
}

TfitOutcome TdlgRefpt::Fit() {
    // On any outcome other than Fitted, Similarity keeps its previous values.
    return FitSimilarity(Points, Similarity);
}

void TdlgRefpt::TransformPoint(double x, double y, double& worldX, double& worldY) const {
    TransformByFit(Points, Similarity, x, y, worldX, worldY);
}

double TdlgRefpt::RmsError() {
    Rms = RmsOfResiduals(Points);
    return Rms;
}

void TdlgRefpt::WriteRefList() {
    if (ControlFile.empty())
        return;
    std::string names;
    for (const refPt& point : Points)
        names += (names.empty() ? "" : ",") + point.name;
    // SizeRows reads "points" back as its size hint, and LoadReferences reads "refs" when there is
    // no drawing to load.
    platform::WritePrivateProfileString(kRefSection, "points", std::to_string(Points.size()), ControlFile);
    platform::WritePrivateProfileString(kRefSection, "refs", names, ControlFile);
}

// A name is also the point's section in the control file, so two points sharing one would share
// their stored values. `except` is compared by address and must point into Points to exclude a
// point from the check; null excludes none.
bool TdlgRefpt::NameTaken(const std::string& name, const refPt* except) const {
    return std::any_of(Points.begin(), Points.end(), [&](const refPt& point) {
        return &point != except && SameNameIgnoringCase(point.name, name);
    });
}
