// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TDlgRMS.h"

#include "base/NumberFormat.h"
#include "base/nTypes.h"
#include "base/npWait.h"
#include "platform/Profile.h"
#include "raster/ImageFacts.h"
#include "raster/nbBitmap.h"
#include "surface/nDlgCalib.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

// Names new control points, reads points from a drawing or a control-point file, and writes the
// turned and calibrated copy of an image. ReadControlPoints fills refPt records; SaveRectified
// takes such records with a finished fit and uses them to place the image in the world. The
// functions share no state, and SaveRectified hands its failures back as an outcome and a text.
constexpr int32_t kDrawingFileType = 1;

// The size test comes first because std::equal is given no end for `b` and would read past a
// shorter one.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Fields at commas outside double quotes, with the quotes taken out.
std::vector<std::string> SplitOutsideQuotes(const std::string& text) {
    // The text `A,"B,C",D` gives the three fields A, then B,C, then D.
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted) {
            fields.push_back(field);
            field.clear();
        } else
            field += c;
    }
    // The last field has no comma after it, so it is added here. Empty text gives no field at all,
    // while `A,` gives A and an empty field.
    if (!field.empty() || !fields.empty())
        fields.push_back(field);
    return fields;
}

double StoredNumber(const std::string& file, const std::string& section, const char* key) {
    return static_cast<double>(NumberOrZero(platform::GetPrivateProfileString(section, key, "", file)));
}

} // namespace

std::string NextControlPointName(const std::vector<std::string>& taken) {
    // Ends after at most taken.size() + 1 tries, because each n gives a different name.
    for (size_t n = 0;; ++n) {
        std::string name;
        size_t rest = n;
        // The lowest digit comes out first, so each letter goes in at the front. The test at the
        // end lets n = 0 give "A"; n = 26 gives 'A', then 'B' before it: "BA".
        do {
            name.insert(name.begin(), static_cast<char>('A' + rest % 26));
            rest /= 26;
        } while (rest > 0);
        if (std::none_of(taken.begin(), taken.end(),
                         [&name](const std::string& each) { return SameIgnoringCase(each, name); }))
            return name;
    }
}

std::vector<refPt> ReadControlPoints(const std::string& file) {
    std::vector<refPt> points;
    if (FileTypeOf(file) == kDrawingFileType) {
        Tvector reader;
        if (!reader.Open(file))
            return points;
        // One record serves the whole loop, so what a point needs is copied out before the next
        // read.
        for (gobRecPtr object = NewObjectRecord(); reader.ReadObject(object.get());) {
            if (object->kind != 3 || !object->first)
                continue;
            refPt point;
            point.imageX = point.fitImageX = point.worldX = static_cast<double>(object->first->x);
            point.imageY = point.fitImageY = point.worldY = static_cast<double>(object->first->y);
            point.name = GetObjectString(object->id);
            points.push_back(point);
        }
        reader.Close();
        return points;
    }
    if (LowerCase(std::filesystem::path(file).extension().string()) != ".clp")
        return points;
    // The order of "refs" is the order of the points; a section not listed there is not read.
    for (const std::string& name :
         SplitOutsideQuotes(platform::GetPrivateProfileString("ref", "refs", "", file))) {
        refPt point;
        point.name = name;
        point.imageX = point.fitImageX = StoredNumber(file, name, "image x");
        point.imageY = point.fitImageY = StoredNumber(file, name, "image y");
        point.worldX = StoredNumber(file, name, "geo x");
        point.worldY = StoredNumber(file, name, "geo y");
        point.ignore = LowerCase(platform::GetPrivateProfileString(name, "ignore", "", file)) == "yes";
        points.push_back(point);
    }
    return points;
}

TrectifyOutcome SaveRectified(const std::string& image, const std::vector<refPt>& points,
                              const TsimilarityFit& fit, const std::string& target, std::string& error) {
    int32_t width = 0, height = 0, bits = 0;
    ImageSizeAndKind(image, width, height, bits);
    if (width <= 0 || height <= 0) {
        error = image + ": the size of the image cannot be read";
        return TrectifyOutcome::Failed;
    }
    double centreX = 0, centreY = 0;
    TransformByFit(points, fit, width / 2.0, height / 2.0, centreX, centreY);
    const double pixelSize = fit.scale;
    // The negated comparison also turns down a NaN scale, which `pixelSize <= 0` would let
    // through.
    if (!(pixelSize > 0) || !std::isfinite(pixelSize)) {
        error = "The control points give no scale for the image";
        return TrectifyOutcome::Failed;
    }
    const int32_t targetKind = FileTypeOf(target);

    TprogressScope progress("Saving image", 1);
    Tmapbits bitmap;
    bitmap.LoadImage(image);
    if (bitmap.LoadFailed()) {
        error = bitmap.ErrorText().empty() ? image + ": the image cannot be read" : bitmap.ErrorText();
        return TrectifyOutcome::Failed;
    }
    // The turned bitmap is kept in memory: writing it out and reading it back changes nothing.
    if (fit.rotation != 0 && !bitmap.Rotate(1, fit.rotation * 180 / std::numbers::pi)) {
        error = image + ": the image cannot be turned";
        return TrectifyOutcome::Failed;
    }
    bitmap.SetMetresPerPixel(pixelSize);
    // The size is read after the turn, since turning can change it. With centreX 1000, a pixel
    // size of 2 and a width of 400, the left edge is 1000 - 2 * 400 / 2 = 600.
    bitmap.SetLeft(centreX - pixelSize * bitmap.width() / 2);
    bitmap.SetBottom(centreY - pixelSize * bitmap.height() / 2);

    // Asked once the bitmap is ready, so nobody is questioned about an image that cannot be loaded
    // or turned.
    const int option = AskCalibrationOption(targetKind, false);
    if (option == CalibrationCancelled)
        return TrectifyOutcome::Cancelled;
    if (!bitmap.SaveImage(target, option)) {
        error = bitmap.ErrorText().empty() ? target + ": the image cannot be written" : bitmap.ErrorText();
        return TrectifyOutcome::Failed;
    }
    return TrectifyOutcome::Saved;
}
