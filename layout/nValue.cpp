// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nValue.h"

#include "app/nMapFrame.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "base/nUnits.h"
#include "base/NumberFormat.h"
#include "base/nUtils.h"
#include "layout/nScale.h"
#include "platform/Canvas.h"
#include "platform/PlainText.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

// A small frame with a prompt, an edit and a unit name lets the user enter one number, and modal
// dialogs are built around it. The kind given to the constructor decides the unit name, the
// formatting in TextOf and the parsing in ReadValue, so a new kind has to be handled in all three.
// AskValue runs the dialog and reads the frame afterwards; the other Ask functions only choose the
// kind and the decimals.
constexpr int kFrameWidth = 300;
constexpr int kFrameHeight = 37;
constexpr int kScaleBarFrameHeight = 77;
constexpr int kDoubleLineBar = 1;
constexpr int kScaleBarFontHeight = 10;

// The live scale bar of the current map under the value, so that a distance can be judged
// against the map.
class ScaleBarPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The map's scale is read at every repaint, not stored when the frame is made.
    void paintEvent(QPaintEvent*) override {
        platform::PainterCanvas canvas(this);
        DrawValueScaleBar(canvas, width(), height());
    }
};

} // namespace

// The style passed on is positive, so the font height set here is used; a negative one would
// replace it with the screen font.
void DrawValueScaleBar(platform::DeviceContext& canvas, int width, int height) {
    TScaleBarParams params;
    params.fontName = "Arial";
    params.fontHeight = kScaleBarFontHeight;
    params.width = width;
    params.height = height;
    params.top = 0;
    params.unitsPerMM = PixelsPerMM();
    // With 4 pixels per millimetre and 25 metres per pixel, a millimetre of screen covers 100
    // metres, or 100000 millimetres, which gives a scale of 1:100000.
    params.scale = PixelsPerMM() * MapMetresPerPixel * 1000;
    DrawScaleBar(canvas, kDoubleLineBar, 0, params);
}

// The unit name is fetched once, here. A plain number leaves the unit label empty.
TValue::TValue(QWidget* owner, int kind, double value, int decimals)
    : QWidget(owner), m_kind(kind), m_decimals(decimals) {
    resize(kFrameWidth, kFrameHeight);
    Label1 = new QLabel(this);
    Label1->setGeometry(4, 10, 110, 18);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(118, 8, 100, 22);
    Units1 = new QLabel(this);
    Units1->setGeometry(224, 10, 72, 18);
    switch (kind) {
    case ValueGroundDistance:
    case ValueGroundDistanceWithScaleBar:
        Units1->setText(QString::fromStdString(LengthUnitName()));
        break;
    case ValueArea:
        Units1->setText(QString::fromStdString(AreaUnitName()));
        break;
    case ValuePaperLength:
        Units1->setText(QString::fromStdString(PaperSizeUnitName()));
        break;
    default:
        break;
    }
    // The frame grows from 37 to 77 high, and the picture takes the strip below the edit row: 292
    // wide and 38 high.
    if (kind == ValueGroundDistanceWithScaleBar) {
        resize(kFrameWidth, kScaleBarFrameHeight);
        Image1 = new ScaleBarPicture(this);
        Image1->setObjectName("Image1");
        Image1->setGeometry(4, kFrameHeight, kFrameWidth - 8, kScaleBarFrameHeight - kFrameHeight - 2);
    }
    Edit1->setText(QString::fromStdString(TextOf(value)));
}

// The decimals count only for plain numbers; the other kinds leave the format to the units
// functions.
std::string TValue::TextOf(double value) const {
    switch (m_kind) {
    case ValueGroundDistance:
    case ValueGroundDistanceWithScaleBar:
        return GroundLengthText(value);
    case ValueArea:
        return AreaText(value);
    case ValuePaperLength:
        return PaperSizeText(value);
    default:
        return FormatReal(m_decimals, value);
    }
}

// The text is checked before it is converted, and `value` is written only after the check has
// passed, so a refused text leaves the caller's number as it was.
bool TValue::ReadValue(double& value) const {
    const std::string text = Edit1->text().toStdString();
    // Each kind is checked by the reading its own values take: an area, a paper length or a
    // plain number is a whole number text, whatever the ground-length rules would let pass.
    switch (m_kind) {
    case ValueGroundDistance:
    case ValueGroundDistanceWithScaleBar: {
        double metres = 0;
        // This parse serves as the test only; its result is dropped and the value comes from
        // ParseGroundLength.
        if (!TryParseGroundLength(text, metres))
            return false;
        value = ParseGroundLength(text);
        return true;
    }
    default: {
        double number = 0;
        // Blanks around the number are trimmed for the check, while the conversions below get the
        // text as typed.
        if (!ParseReal(platform::Trim(text, platform::kWhiteSpace), number))
            return false;
        if (m_kind == ValueArea)
            value = ParseArea(text);
        else if (m_kind == ValuePaperLength)
            value = ParsePaperSize(text);
        else
            value = ParseReal(text);
        return true;
    }
    }
}

// Cancelling and a text that is not accepted both return false with `value` unchanged, so a caller
// cannot tell them apart.
bool AskValue(double& value, const std::string& caption, const std::string& prompt, int kind, int decimals) {
    TKTdlg dialog;
    dialog.setWindowTitle(QString::fromStdString(caption));
    auto* frame = new TValue(nullptr, kind, value, decimals);
    frame->Label1->setText(QString::fromStdString(prompt));
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return false;
    // The edit is read after the dialog has closed, so the frame must still exist at this point.
    return frame->ReadValue(value);
}

bool AskNumber(double& value, const std::string& caption, const std::string& prompt, int decimals) {
    return AskValue(value, caption, prompt, ValuePlain, decimals);
}

bool AskInteger(int& value, const std::string& caption, const std::string& prompt) {
    // The dialog works on a copy, so the integer changes only on success. A typed 2.6 becomes 3,
    // and halves round away from zero: -2.5 becomes -3.
    double real = value;
    if (!AskValue(real, caption, prompt, ValuePlain, 0))
        return false;
    value = static_cast<int>(std::lround(real));
    return true;
}

// The 0 for decimals has no effect for this kind, nor in the distance, area and paper length calls
// below.
bool AskDistance(double& metres, const std::string& caption, const std::string& prompt) {
    return AskValue(metres, caption, prompt, ValueGroundDistance, 0);
}

bool AskDistanceWithScaleBar(double& metres, const std::string& caption, const std::string& prompt) {
    return AskValue(metres, caption, prompt, ValueGroundDistanceWithScaleBar, 0);
}

bool AskArea(double& squareMetres, const std::string& caption, const std::string& prompt) {
    return AskValue(squareMetres, caption, prompt, ValueArea, 0);
}

bool AskPaperLength(double& millimetres, const std::string& caption, const std::string& prompt) {
    return AskValue(millimetres, caption, prompt, ValuePaperLength, 0);
}
