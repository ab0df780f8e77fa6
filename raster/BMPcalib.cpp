// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/BMPcalib.h"

#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "raster/GroundFields.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

// Two dialog frames that link pixel positions in a scan to ground positions. The first edits a
// copy of the scan's question, keeps its dependent fields in step while the user types, and works
// out the placement when asked for the answer. The second holds an extract as a box of whole
// pixels and shows it both as pixels and as ground coordinates, with typing on either side
// updating the other. The two functions that open the dialogs write the caller's value after OK
// and leave it alone otherwise.
constexpr int kKindAllRows = 1;
constexpr int kKindPixelAndOrdinates = 2;
// Heights that cut the frame off below the rows wanted: 109 ends just above the pixel size row,
// which starts at 112.
constexpr int kFullHeight = 198;
constexpr int kPixelAndOrdinatesHeight = 109;
constexpr int kFirstRowHeight = 31;

QLineEdit* Row(QWidget* frame, const QString& caption, const QString& after, int top) {
    auto* label = new QLabel(caption, frame);
    label->setGeometry(8, top + 3, 190, 16);
    auto* field = new QLineEdit(frame);
    field->setGeometry(200, top, 110, 22);
    if (!after.isEmpty()) {
        auto* unit = new QLabel(after, frame);
        unit->setGeometry(316, top + 3, 110, 16);
    }
    return field;
}

QString Unit() {
    return QString::fromStdString(LengthUnitName());
}

} // namespace

// The kind affects the height alone. The rows below the cut still exist and hold values, so the
// other methods need not ask which kind is shown.
TBMPcalib::TBMPcalib(const TscanQuestion& question, int kind, QWidget* owner)
    : QWidget(owner), m_question(question) {
    ImageX = Row(this, "Image X", "pixels from left", 4);
    ImageY = Row(this, "Image Y", "pixels from bottom", 30);
    XOrdinate = Row(this, "X ordinate", Unit(), 56);
    YOrdinate = Row(this, "Y ordinate", Unit(), 82);
    PixelSize = Row(this, "Metres per pixel", Unit(), 112);
    Dpi = Row(this, "Dots per inch (dpi) of original scan", "", 138);
    Scale = Row(this, "Scale of original paper image  1:", "", 164);
    ImageX->setText(NumberFieldText(question.pixelX, 2));
    ImageY->setText(NumberFieldText(question.pixelY, 2));
    XOrdinate->setText(GroundFieldText(question.WorldX(), 2));
    YOrdinate->setText(GroundFieldText(question.WorldY(), 2));
    PixelSize->setText(GroundFieldText(question.pixelSize, 6));
    Dpi->setText(NumberFieldText(question.dpi, 0));
    Scale->setText(NumberFieldText(ScanScale(question.dpi, question.pixelSize), 3));
    // The two ordinates are left out on purpose: no other field depends on them, and Answer reads
    // them from their text.
    for (QLineEdit* field : {ImageX, ImageY, PixelSize, Dpi, Scale})
        QObject::connect(field, &QLineEdit::textEdited, this, [this, field] { Typed(field); });
    const int height = kind == kKindAllRows             ? kFullHeight
                       : kind == kKindPixelAndOrdinates ? kPixelAndOrdinatesHeight
                                                        : kFirstRowHeight;
    resize(430, height);
}

// The parse result is not looked at, so the fallback works on condition that ParseNumberField
// leaves the value alone when it fails. Length relies on ParseGroundField in the same way.
double TBMPcalib::Number(QLineEdit* field, double fallback) const {
    double value = fallback;
    ParseNumberField(field->text(), value);
    return value;
}

double TBMPcalib::Length(QLineEdit* field, double fallback) const {
    double value = fallback;
    ParseGroundField(field->text(), value);
    return value;
}

// Filling the dependent fields with `setText` does not raise `textEdited`, so these updates cannot
// call each other in a loop.
void TBMPcalib::Typed(QLineEdit* field) {
    TscanQuestion& q = m_question;
    if (field == ImageX) {
        q.pixelX = Number(ImageX, q.pixelX);
        // Replaces an ordinate typed earlier, so the pixel has to be entered before the ground
        // position that belongs to it. Image Y works the same way.
        XOrdinate->setText(GroundFieldText(q.WorldX(), 2));
    } else if (field == ImageY) {
        q.pixelY = Number(ImageY, q.pixelY);
        YOrdinate->setText(GroundFieldText(q.WorldY(), 2));
    } else if (field == PixelSize) {
        const double size = Length(PixelSize, 0);
        // Zero, negative or unreadable sizes are ignored: the stored size and the shown scale stay
        // as they were.
        if (size > 0) {
            q.pixelSize = size;
            Scale->setText(NumberFieldText(ScanScale(q.dpi, size), 3));
        }
    } else if (field == Scale || field == Dpi) {
        // Resolution, pixel size and scale depend on one another, so one has to give way. Typing a
        // scale keeps the resolution and changes the pixel size; typing a resolution keeps the
        // pixel size and changes the scale.
        const double dpi = Number(Dpi, 0);
        const double scale = Number(Scale, 0);
        if (dpi > 0)
            q.dpi = dpi;
        if (field == Scale && scale > 0) {
            q.pixelSize = PixelSizeOfScale(q.dpi, scale);
            PixelSize->setText(GroundFieldText(q.pixelSize, 6));
        } else if (field == Dpi) {
            Scale->setText(NumberFieldText(ScanScale(q.dpi, q.pixelSize), 3));
        }
    }
}

// The chosen pixel and the ordinates typed for it fix the scan on the ground, and the left and top
// edges follow from that point and the pixel size. An unreadable ordinate falls back to the
// position the question already gives.
TscanQuestion TBMPcalib::Answer() const {
    TscanQuestion answer = m_question;
    const double worldX = Length(XOrdinate, m_question.WorldX());
    const double worldY = Length(YOrdinate, m_question.WorldY());
    const TscanPlacement placed =
        PlaceFromPoint(answer.pixelX, answer.pixelY, worldX, worldY, answer.pixelSize, answer.imageHeight);
    answer.leftX = placed.leftX;
    answer.topY = placed.topY;
    return answer;
}

bool CalibrateScan(TscanQuestion& question, int kind) {
    TKTdlg dialog;
    dialog.setWindowTitle("Calibrate scan");
    auto* frame = new TBMPcalib(question, kind);
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return false;
    question = frame->Answer();
    return true;
}

TBMPextract::TBMPextract(const TextractBox& box, int imageHeight, double pixelSize, double topY, double leftX,
                         QWidget* owner)
    : QWidget(owner), m_box(box), m_height(imageHeight), m_pixelSize(pixelSize), m_topY(topY),
      m_leftX(leftX) {
    LeftX = Row(this, "Left X", "pixels", 4);
    TopY = Row(this, "Top Y", "pixels", 30);
    RightX = Row(this, "Right X", "pixels", 56);
    BottomY = Row(this, "Bottom Y", "pixels", 82);
    West = Row(this, "West", Unit(), 112);
    North = Row(this, "North", Unit(), 138);
    East = Row(this, "East", Unit(), 164);
    South = Row(this, "South", Unit(), 190);
    auto* note = new QLabel("Note: Only whole numbers of pixels allowed", this);
    note->setGeometry(8, 218, 400, 16);
    UnitLine = new QLabel(Unit() + ": " + GroundFieldText(pixelSize, 6), this);
    UnitLine->setGeometry(8, 238, 400, 16);
    // Null means that no field is spared, so all four are filled from the box.
    ShowPixels(nullptr);
    ShowGround(nullptr);
    for (QLineEdit* field : {LeftX, TopY, RightX, BottomY})
        QObject::connect(field, &QLineEdit::textEdited, this, [this] { PixelTyped(); });
    for (QLineEdit* field : {West, North, East, South})
        QObject::connect(field, &QLineEdit::textEdited, this, [this, field] { GroundTyped(field); });
    resize(430, 260);
}

// The box counts rows from the bottom of the image but the fields count from the top, hence the
// subtraction: in an image 1000 high, north 900 shows as top 100.
void TBMPextract::ShowPixels(QLineEdit* except) {
    const auto put = [except](QLineEdit* field, int value) {
        if (field != except)
            field->setText(QString::number(value));
    };
    put(LeftX, m_box.west);
    put(TopY, m_height - m_box.north);
    put(RightX, m_box.east);
    put(BottomY, m_height - m_box.south);
}

void TBMPextract::ShowGround(QLineEdit* except) {
    const TextractGround ground = ExtractGround(m_box, m_pixelSize, m_topY, m_leftX);
    const auto put = [except](QLineEdit* field, double metres) {
        if (field != except)
            field->setText(GroundFieldText(metres, 2));
    };
    put(West, ground.west);
    put(North, ground.north);
    put(East, ground.east);
    put(South, ground.south);
}

// The box changes when all four fields hold whole numbers. While one is empty or reads "12.5", the
// last good box stays, and that is what the dialog would return.
void TBMPextract::PixelTyped() {
    bool ok = true;
    const auto whole = [&ok](QLineEdit* field) {
        bool fine = false;
        const int value = field->text().trimmed().toInt(&fine);
        ok = ok && fine;
        return value;
    };
    const int west = whole(LeftX), top = whole(TopY), east = whole(RightX), bottom = whole(BottomY);
    if (!ok)
        return;
    // The reverse of the subtraction in ShowPixels: top 100 in a height of 1000 becomes north 900.
    m_box = {west, m_height - top, east, m_height - bottom};
    ShowGround(nullptr);
}

void TBMPextract::GroundTyped(QLineEdit* field) {
    double west = 0, north = 0, east = 0, south = 0;
    if (!ParseGroundField(West->text(), west) || !ParseGroundField(North->text(), north) ||
        !ParseGroundField(East->text(), east) || !ParseGroundField(South->text(), south))
        return;
    // Converts the pair on the edited axis alone. The other pair's text is rounded to two
    // decimals, and converting it back could shift edges the user did not touch.
    if (field == West || field == East) {
        m_box.west = ColumnOfX(west, m_leftX, m_pixelSize);
        m_box.east = ColumnOfX(east, m_leftX, m_pixelSize);
    } else {
        m_box.north = RowOfY(north, m_topY, m_pixelSize);
        m_box.south = RowOfY(south, m_topY, m_pixelSize);
    }
    // The pixel fields are refreshed but the ground fields are not, so the text being typed is not
    // rewritten under the cursor. It may therefore differ slightly from the whole-pixel box.
    ShowPixels(nullptr);
}

// Answers false on Cancel with `box` unchanged. After OK the box comes from the frame's stored
// pixels, not from the text in its fields.
bool AskExtractExtent(TextractBox& box, int imageHeight, double pixelSize, double topY, double leftX) {
    TKTdlg dialog;
    dialog.setWindowTitle("Extent of extract");
    auto* frame = new TBMPextract(box, imageHeight, pixelSize, topY, leftX);
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return false;
    box = frame->Box();
    return true;
}
