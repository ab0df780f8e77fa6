// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/BitmapCorners.h"

#include "base/nKTdlg.h"
#include "raster/GroundFields.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"

#include <QLabel>
#include <QLineEdit>

// Keeps an image's ground edges and pixel size in step while the user types one of them, then
// saves the result as a calibration trailer. The setters rely on one rule: right is left plus
// width times size, and top is bottom plus height times size. An edit goes from the field through
// Typed to one setter, and Show then refreshes the other fields. The entry function fills the
// starting values, runs the dialog and writes what the frame holds on OK.
void TcornerCalibration::SetMetresPerPixel(double size) {
    metresPerPixel = size;
    rightX = leftX + width * size;
    topY = bottomY + height * size;
}

// Moves the box sideways: the right edge follows at the same pixel size, and the vertical edges
// are not affected.
void TcornerCalibration::SetLeftX(double x) {
    leftX = x;
    rightX = leftX + width * metresPerPixel;
}

void TcornerCalibration::SetBottomY(double y) {
    bottomY = y;
    topY = bottomY + height * metresPerPixel;
}

// Pixels are square, so a new width on the ground also changes the height. With 1000 x 800 pixels,
// left 500 and bottom 100, a right edge of 3000 gives 2.5 metres per pixel and a top of 2100. The
// width must not be 0.
void TcornerCalibration::SetRightX(double x) {
    rightX = x;
    metresPerPixel = (rightX - leftX) / width;
    topY = bottomY + height * metresPerPixel;
}

// The same from the height: for that image a top of 1700 gives 2 metres per pixel and moves the
// right edge to 2500.
void TcornerCalibration::SetTopY(double y) {
    topY = y;
    metresPerPixel = (topY - bottomY) / height;
    rightX = leftX + width * metresPerPixel;
}

namespace {

constexpr int kDecimals = 2;
constexpr int kSizeDecimals = 6;

QLineEdit* Row(QWidget* frame, const char* caption, int top) {
    auto* label = new QLabel(caption, frame);
    label->setGeometry(8, top + 3, 120, 16);
    auto* field = new QLineEdit(frame);
    field->setGeometry(132, top, 150, 22);
    return field;
}

} // namespace

TBMPcalib2::TBMPcalib2(const TcornerCalibration& start, QWidget* owner)
    : QWidget(owner), m_calibration(start) {
    SizeLine = new QLabel(QString::fromStdString(std::to_string(start.width) + " pixels wide x " +
                                                 std::to_string(start.height) + " pixels high"),
                          this);
    SizeLine->setGeometry(8, 8, 274, 16);
    LeftX = Row(this, "Left X", 32);
    BottomY = Row(this, "Bottom Y", 58);
    RightX = Row(this, "Right X", 84);
    TopY = Row(this, "Top Y", 110);
    PixelSize = Row(this, "Metres per pixel", 136);
    // Fills every field, as no field is excepted yet. The connections below use textEdited, which
    // setText does not emit, so a refresh by Show cannot call Typed again.
    Show(nullptr);
    for (QLineEdit* field : {LeftX, BottomY, RightX, TopY, PixelSize})
        QObject::connect(field, &QLineEdit::textEdited, this, [this, field] { Typed(field); });
    resize(290, 166);
}

// Text that does not parse, or a size of 0 or less, leaves the calibration and the other fields
// untouched, so half-typed input does no harm.
void TBMPcalib2::Typed(QLineEdit* field) {
    double value = 0;
    if (field == PixelSize) {
        if (!ParseGroundField(field->text(), value) || value <= 0)
            return;
        m_calibration.SetMetresPerPixel(value);
    } else {
        if (!ParseGroundField(field->text(), value))
            return;
        if (field == LeftX)
            m_calibration.SetLeftX(value);
        else if (field == BottomY)
            m_calibration.SetBottomY(value);
        // A far edge on or beside the near one would give no pixel size: wait for more typing.
        else if (field == RightX && value > m_calibration.leftX)
            m_calibration.SetRightX(value);
        else if (field == TopY && value > m_calibration.bottomY)
            m_calibration.SetTopY(value);
        else
            return;
    }
    // The field being typed into is left out, since rewriting it would reformat the text and move
    // the cursor under the user's hands.
    Show(field);
}

// The fields are a display only. The calibration keeps its own doubles, and those are what gets
// saved, not the text shown.
void TBMPcalib2::Show(QLineEdit* except) {
    const auto put = [except](QLineEdit* field, double metres, int decimals) {
        if (field != except)
            field->setText(GroundFieldText(metres, decimals));
    };
    put(LeftX, m_calibration.leftX, kDecimals);
    put(BottomY, m_calibration.bottomY, kDecimals);
    put(RightX, m_calibration.rightX, kDecimals);
    put(TopY, m_calibration.topY, kDecimals);
    put(PixelSize, m_calibration.metresPerPixel, kSizeDecimals);
}

bool CalibrateBitmapByCorners(const std::string& image) {
    TcornerCalibration start;
    int32_t width = 0, height = 0, bits = 0;
    ImageSizeAndKind(image, width, height, bits);
    if (width <= 0 || height <= 0)
        return false;
    start.width = width;
    start.height = height;
    start.metresPerPixel = ImageExtent(image, start.leftX, start.bottomY, start.rightX, start.topY);
    // Without a usable pixel size the box starts at 1 metre per pixel, which also recomputes the
    // right and top edges.
    if (start.metresPerPixel <= 0)
        start.SetMetresPerPixel(1);
    TKTdlg dialog;
    dialog.setWindowTitle("Calibrate bitmap");
    auto* frame = new TBMPcalib2(start);
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return false;
    // A reference into the frame, so it has to be used while the dialog and its frame still exist.
    const TcornerCalibration& result = frame->Calibration();
    return SaveTrailerCalibration(image, height, result.leftX, result.bottomY, result.metresPerPixel);
}
