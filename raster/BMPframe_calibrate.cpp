// SPDX-License-Identifier: GPL-3.0-or-later
// What the calibration view stores: calibrations by clicks, the turn of a scan into the grid and
// extracts.
#include "raster/BMPframe.h"

#include "base/aError.h"
#include "base/nFilePick.h"
#include "base/nTypes.h"
#include "base/npWait.h"
#include "data/ndDataPick.h"
#include "layout/nValue.h"
#include "raster/BMPcalib.h"
#include "raster/ImageCalibration.h"
#include "raster/LargeBitmap.h"
#include "raster/TransformTarget.h"
#include "raster/nbBitmap.h"

#include <QLabel>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// Turns clicks and dragged boxes in the view into stored calibrations, turned scans and extracts.
// PointsClick picks the path by m_kind; the two-click kinds keep their progress in m_step (0 first
// point, 1 second point, 10 dialog open) and their first point as flag 0. The calibration paths
// end in SaveCalibration, which writes to m_image and opens the view again. MakeExtract is a path
// of its own that stores no calibration.
constexpr int kImageSlot = 5;
constexpr int kDefaultDpi = 300;
constexpr double kInchesPerMetre = 39.370078740157480317;
constexpr int kTrailerTechnique = 1;
constexpr int kWorldFileTechnique = 2;
constexpr int kGeoTiffTechnique = 3;

bool IsTiff(const std::string& image) {
    return FileTypeOf(image) == FileTypeTiff;
}

// Tests the name, where IsTiff asks for the file type: "scan.TIF" passes and "scan.tiff" does not.
bool EndsWithTif(const std::string& image) {
    return image.size() >= 4 && QString::fromStdString(image.substr(image.size() - 4)).toLower() == ".tif";
}

// The name less its last four characters, then the ending.
std::string Renamed(const std::string& image, const std::string& ending) {
    // "scan.tif" with the ending "x.tif" becomes "scanx.tif". A name shorter than four characters
    // is dropped whole and the ending alone remains.
    return image.substr(0, image.size() >= 4 ? image.size() - 4 : 0) + ending;
}

} // namespace

int TBMPframe::ChooseCalibrationTechnique() {
    TTaggedList items = {{"As part of the file (Kartolo calibration)", kTrailerTechnique},
                         {"As a separate \"world file\"", kWorldFileTechnique}};
    if (IsTiff(m_image))
        items.push_back({"As a baseline GeoTiff file", kGeoTiffTechnique});
    int tag = kTrailerTechnique;
    if (!PickFromList("Choose calibration technique", items, tag))
        return -1;
    return tag;
}

bool TBMPframe::SaveCalibration(double leftX, double topY, double pixelSize) {
    // The negated comparison also turns away a pixel size that is NaN, before the user is asked or
    // a file is touched.
    if (!(pixelSize > 0) || !std::isfinite(leftX) || !std::isfinite(topY) || !std::isfinite(pixelSize))
        return false;
    // The answer is kept for later calls. A cancelled choice leaves -1, so the next calibration
    // asks again.
    if (m_technique < 0)
        m_technique = ChooseCalibrationTechnique();
    if (m_technique < 0)
        return false;
    // Read while the view is open, because both are 0 after CloseView.
    const int width = ImageWidth();
    const int height = ImageHeight();
    bool stored = false;
    if (!IsTiff(m_image)) {
        // The trailer takes a map scale: dots per metre of paper times ground metres per pixel. At
        // 300 dpi there are about 11811 dots per metre, so pixels of 2 m give a scale of about
        // 1:23622.
        const int dpi = m_large && m_large->Dpi() > 0 ? m_large->Dpi() : kDefaultDpi;
        stored =
            m_technique == kWorldFileTechnique
                ? WriteWorldFileText(m_image, leftX, topY, pixelSize)
                : WriteCalibrationTrailer(m_image, dpi, dpi * pixelSize * kInchesPerMetre, leftX, topY, 0);
    } else if (m_technique == kWorldFileTechnique && EndsWithTif(m_image)) {
        CloseView();
        stored = WriteWorldFile(m_image, leftX, topY - height * pixelSize, leftX + width * pixelSize, topY,
                                pixelSize);
    } else {
        // The TIFF is written anew beside itself and then takes the old name in one rename, so
        // the old image stays whole until the new one is complete.
        Tmapbits bits;
        bits.LoadImage(m_image);
        // The view may have the image itself open when no copy could be made, so it lets go before
        // the rename replaces the file.
        CloseView();
        if (!bits.LoadFailed()) {
            bits.SetMetresPerPixel(pixelSize);
            bits.SetLeft(leftX);
            bits.SetBottom(topY - bits.height() * pixelSize);
            const std::string fresh = Renamed(m_image, "x.tif");
            std::error_code failed;
            if (bits.SaveImage(fresh, m_technique)) {
                std::filesystem::rename(fresh, m_image, failed);
                // The world file was saved under the temporary name as well and has to follow the
                // image to its final name; if that fails, the store counts as failed.
                if (!failed && m_technique == kWorldFileTechnique)
                    std::filesystem::rename(Renamed(m_image, "x.tfw"), Renamed(m_image, ".tfw"), failed);
                stored = !failed;
            }
        }
    }
    if (stored && m_technique != kWorldFileTechnique && WorldFileExists(m_image)) {
        // A world file is read before any other calibration, so an old one left beside the
        // image would go on placing it where it was.
        std::error_code failed;
        // remove returns false when it deleted nothing, so the calibration counts as stored only
        // if the old world file is really gone.
        stored = std::filesystem::remove(WorldFileName(m_image), failed) && !failed;
    }
    // Done after a failure too, since the TIFF branches have closed the view. It comes before
    // OnCalibrationSaved, so the host sees the new placement.
    ReopenView();
    if (!stored) {
        ShowError(m_image + ": the calibration could not be stored");
        return false;
    }
    if (OnCalibrationSaved)
        OnCalibrationSaved(*this);
    return true;
}

void TBMPframe::PointsClick(QPoint position) {
    const QPointF pixel = PixelOfView(position);
    if (m_kind == PointAndScale) {
        TscanQuestion question;
        question.pixelX = pixel.x();
        question.pixelY = pixel.y();
        question.leftX = LeftX();
        question.topY = TopY();
        question.pixelSize = PixelSize();
        question.imageHeight = ImageHeight();
        question.dpi = m_large && m_large->Dpi() > 0 ? m_large->Dpi() : kDefaultDpi;
        if (CalibrateScan(question, PointAndScale))
            SaveCalibration(question.leftX, question.topY, question.pixelSize);
        return;
    }
    // Under the remaining kinds a click in Points mode does nothing.
    if (m_kind != PointsAndDistance && m_kind != PointsWithRotation)
        return;
    if (m_step == 0)
        FirstPointClick(pixel);
    else if (m_kind == PointsAndDistance)
        DistanceClick(pixel);
    else
        SecondRotationPoint(pixel);
}

void TBMPframe::FirstPointClick(QPointF pixel) {
    TscanQuestion question;
    question.pixelX = pixel.x();
    question.pixelY = pixel.y();
    question.leftX = LeftX();
    question.topY = TopY();
    question.pixelSize = PixelSize();
    question.imageHeight = ImageHeight();
    // Set before the dialog opens so that SetMode shows "Enter details" meanwhile.
    m_step = 10;
    SetMode(Points);
    const bool answered = CalibrateScan(question, PointsAndDistance);
    // A cancelled dialog leaves step 0, so the next click is again taken as a first point.
    m_step = 0;
    if (answered) {
        // Old flags go first so that the reference point is flag 0, where DistanceClick and
        // SecondRotationPoint look for it.
        ClearFlags();
        AddFlag("reference point", pixel.x(), pixel.y(), question.WorldX(), question.WorldY());
        m_step = 1;
    }
    SetMode(Points);
}

void TBMPframe::DistanceClick(QPointF pixel) {
    const Tflag& reference = m_flags.front();
    // Two clicks on one spot give no length to measure the pixel size by. The step stays 1, so the
    // next click is another try.
    if (std::hypot(pixel.x() - reference.pixelX, pixel.y() - reference.pixelY) == 0) {
        ShowError("Click on a point away from the reference point");
        return;
    }
    double distance = 0;
    m_step = 10;
    SetMode(Points);
    const bool answered = AskDistance(distance, "Enter distance from reference point", "distance");
    const std::optional<TscanPlacement> placed =
        answered ? PlaceFromDistance(reference, pixel.x(), pixel.y(), distance, ImageHeight()) : std::nullopt;
    // A refused distance keeps the reference point and waits for a new second click; a cancel
    // drops the point and starts over.
    if (!placed) {
        if (answered)
            ShowError("The distance must be greater than 0");
        m_step = answered ? 1 : 0;
        if (!answered)
            ClearFlags();
        SetMode(Points);
        return;
    }
    m_step = 0;
    SetMode(Points);
    // This ends the life of the flag that reference refers to; placed already holds its own
    // values.
    ClearFlags();
    SaveCalibration(placed->leftX, placed->topY, placed->pixelSize);
}

void TBMPframe::SecondRotationPoint(QPointF pixel) {
    const Tflag& first = m_flags.front();
    if (std::hypot(pixel.x() - first.pixelX, pixel.y() - first.pixelY) == 0) {
        ShowError("Click on a point away from the reference point");
        return;
    }
    TscanQuestion question;
    question.pixelX = pixel.x();
    question.pixelY = pixel.y();
    question.leftX = LeftX();
    question.topY = TopY();
    question.pixelSize = PixelSize();
    question.imageHeight = ImageHeight();
    m_step = 10;
    SetMode(Points);
    const bool answered = CalibrateScan(question, PointsAndDistance);
    // Back to 1 whatever the answer, so a cancel keeps the first point and waits for another
    // second one.
    m_step = 1;
    SetMode(Points);
    if (!answered)
        return;
    // Adding a flag may move the list in memory, so first must not be used from here on.
    AddFlag("second point", pixel.x(), pixel.y(), question.WorldX(), question.WorldY());
    RotateAndCalibrate();
}

void TBMPframe::RotateAndCalibrate() {
    if (m_flags.size() < 2)
        return;
    // A copy, because the flags are cleared before the placement is worked out from this point.
    const Tflag first = m_flags[0];
    const std::optional<TrotationPlan> plan = PlanRotation(first, m_flags[1]);
    if (!plan) {
        ShowError("The two points must be apart on the image and on the ground");
        // Only the second point is dropped, so the user can click it again without entering the
        // first anew.
        m_flags.pop_back();
        Redraw();
        return;
    }
    m_step = 0;
    SetMode(Points);
    // Without a turn the image file needs no rewriting of its pixels: the first point and the
    // plan's pixel size fix the placement.
    if (!plan->turn) {
        const TscanPlacement placed = PlaceFromPoint(first.pixelX, first.pixelY, first.worldX, first.worldY,
                                                     plan->pixelSize, ImageHeight());
        ClearFlags();
        SaveCalibration(placed.leftX, placed.topY, placed.pixelSize);
        return;
    }
    const std::string extension = std::filesystem::path(m_image).extension().string();
    const std::string note = "This process require rotating the image by " +
                             QString::number(plan->degrees, 'f', 2).toStdString() + " degrees." +
                             "Do you want to permanently overwrite the original image or create a new file?";
    const std::string target = ChooseTransformTarget(m_image, "*" + extension, note);
    ClearFlags();
    if (target.empty())
        return;
    // PlaceAfterRotation needs the size before the turn as well as after it, and CloseView would
    // make these 0.
    const int width = ImageWidth();
    const int height = ImageHeight();
    CloseView();
    int turnedWidth = 0;
    int turnedHeight = 0;
    bool saved = false;
    {
        TprogressScope progress("Rotating...", 0);
        Tmapbits bits;
        bits.LoadImage(m_image);
        // The order matters: the target is written only once loading and turning have succeeded.
        if (!bits.LoadFailed() && bits.Rotate(1, plan->degrees) && bits.SaveImage(target, 0)) {
            saved = true;
            turnedWidth = bits.width();
            turnedHeight = bits.height();
        }
    }
    if (!saved) {
        ReopenView();
        ShowError(target + " could not be written");
        return;
    }
    const TscanPlacement placed = PlaceAfterRotation(first, *plan, width, height, turnedWidth, turnedHeight);
    // From here the frame works on the turned image, so SaveCalibration reads its size and stores
    // the calibration on it.
    m_image = target;
    ReopenView();
    SaveCalibration(placed.leftX, placed.topY, placed.pixelSize);
}

void TBMPframe::MakeExtract(QPoint start, QPoint end) {
    if (!m_large)
        return;
    const int height = ImageHeight();
    const auto column = [this](int viewX) {
        return static_cast<int>(std::lround(viewX / m_zoom + WindowLeft()));
    };
    const auto row = [this, height](int viewY) {
        // Rows of the box count from the top, unlike PixelOfView. For an image of 100 rows, a view
        // 50 high at zoom 1 and WindowBottom 20, view row 10 is 60 from the bottom and so row 40.
        return height - static_cast<int>(std::lround((view->height() - viewY) / m_zoom + WindowBottom()));
    };
    // Taking the smaller and larger ends makes the box the same whichever way it was dragged.
    TextractBox box{column(std::min(start.x(), end.x())), row(std::min(start.y(), end.y())),
                    column(std::max(start.x(), end.x())), row(std::max(start.y(), end.y()))};
    if (!AskExtractExtent(box, height, PixelSize(), TopY(), LeftX()))
        return;
    std::string file;
    if (!ChooseSaveFile(kImageSlot, file, "*.bmp,*.tif,*.jpg,*.rst"))
        return;
    if (!m_large->SaveExtract(file, box.west, box.north, box.east, box.south))
        ShowError(file + " could not be written");
}
