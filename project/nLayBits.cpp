// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayBits.h"

#include "base/bPolyIni.h"
#include "base/nLanguage.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "platform/StretchBlt.h"
#include "styles/nDlgColour.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kDesignedWidth = 330;
constexpr int kDesignedHeight = 250;
constexpr int kPreviewColumns = 64;
constexpr int kPreviewRows = 31;
// The top 15 rows of the preview show the ramp unchanged and the 16 below show it processed, for
// comparison.
constexpr int kPlainRows = 15;
constexpr int kSampleWidth = 400;
constexpr int kSampleHeight = 300;
constexpr double kSampleShrink = 1.6;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double x) {
    return static_cast<int>(std::nearbyint(x));
}

// Clamping comes before the conversion, so the result is a valid colour byte for large and
// negative values alike.
int Clamped(double x) {
    return RoundHalfEven(std::clamp(x, 0.0, 255.0));
}

int RedByte(TColorRef c) {
    return static_cast<int>(c & 0xFF);
}

int GreenByte(TColorRef c) {
    return static_cast<int>((c >> 8) & 0xFF);
}

int BlueByte(TColorRef c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

int Channel(int value) {
    return std::clamp(value, 0, 255);
}

// Column i of the preview ramp: blue to red, red to green, green to blue, blue to magenta.
TColorRef RampColour(int i) {
    // Each of the four stretches spans 16 columns in steps of 16. The steps overshoot by one at
    // the joints: column 16 computes red 256 and blue -1, which Channel brings back to 255 and 0.
    int red = 0, green = 0, blue = 0;
    if (i <= 16) {
        red = 16 * i;
        blue = 255 - 16 * i;
    } else if (i <= 32) {
        red = 255 - 16 * (i - 16);
        green = 16 * (i - 16);
    } else if (i <= 48) {
        green = 255 - 16 * (i - 32);
        blue = 16 * (i - 32);
    } else {
        red = 16 * (i - 48);
        blue = 255 - 16 * (i - 48);
    }
    return platform::RgbColour(Channel(red), Channel(green), Channel(blue));
}

// A TColorRef keeps red in its lowest byte while a QRgb keeps blue there, so the channels have to
// be taken apart and reassembled.
QRgb QtRgbOf(TColorRef colour) {
    return qRgb(RedByte(colour), GreenByte(colour), BlueByte(colour));
}

// Gives the number stored as "zoom mode". Grey levels win whatever the other box says; otherwise a
// checked box means 0 and an unchecked one 1.
int ZoomModeOf(const QCheckBox* coloured, const QCheckBox* greyLevels) {
    if (greyLevels->isChecked())
        return 2;
    return coloured->isChecked() ? 0 : 1;
}

// A paint box that hands its painting to the page.
class PreviewBox : public QWidget {
public:
    PreviewBox(QWidget* owner, std::function<void(QImage&)> paint)
        : QWidget(owner), m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // The image is passed by reference, so the paint function may draw on it or replace it.
        // The window colour stays visible wherever the function paints nothing.
        QImage image(size(), QImage::Format_RGB32);
        image.fill(palette().color(QPalette::Window));
        m_paint(image);
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }

private:
    std::function<void(QImage&)> m_paint;
};

} // namespace

// Stores the intensity reversed: 100 percent gives 1.0 and 50 percent gives 1.5. Pale takes 2
// minus this factor, which is again the plain fraction, 1.0 and 0.5.
void Thue::SetIntensity(int percent) {
    factor = (200 - percent) / 100.0;
}

// Scales the channel's distance from white, so a lower intensity makes colours paler rather than
// darker. At 50 percent a channel of 55 becomes 255 - 200 * 0.5 = 155; at 100 percent it stays 55.
int Thue::Pale(int channel) const {
    return Clamped(255 - (255 - channel) * (2 - factor));
}

// The hue percentage is applied to the paled channel. A paled 155 with a hue of 150 gives 232.5,
// rounded to 232; results above 255 are cut to 255.
int Thue::RedOf(int channel) const {
    return Clamped(Pale(channel) * redHue / 100.0);
}

int Thue::GreenOf(int channel) const {
    return Clamped(Pale(channel) * greenHue / 100.0);
}

int Thue::BlueOf(int channel) const {
    return Clamped(Pale(channel) * blueHue / 100.0);
}

TColorRef Thue::GreyOf(TColorRef colour) const {
    // Grey is the plain average of the three paled channels, with the fraction dropped, and the
    // hue percentages play no part. Pure red at full intensity gives 255 / 3 = 85.
    const int grey = (Pale(RedByte(colour)) + Pale(GreenByte(colour)) + Pale(BlueByte(colour))) / 3;
    return platform::RgbColour(grey, grey, grey);
}

TColorRef Thue::Apply(TColorRef colour) const {
    // Grey scale is tested first, so it wins even when normalColours is set as well.
    if (greyScale)
        return GreyOf(colour);
    if (normalColours)
        return colour;
    return platform::RgbColour(RedOf(RedByte(colour)), GreenOf(GreenByte(colour)), BlueOf(BlueByte(colour)));
}

std::string ColourDepthText(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
        return "1 bit (mono)";
    case 4:
        return "4 bit (16 colours)";
    case 8:
        return "8 bit (256 colours)";
    case 16:
        return TextOfId(8473, "16 bit (65000 colours)");
    case 24:
        return "24 bit (16 million colours)";
    case 32:
        return TextOfId(8474, "32 bit colour");
    default:
        return "unknown";
    }
}

QImage ColourPreviewImage(const Thue& hue) {
    QImage image(kPreviewColumns, kPreviewRows, QImage::Format_RGB32);
    for (int column = 0; column < kPreviewColumns; ++column) {
        const TColorRef colour = RampColour(column);
        const TColorRef shown = hue.Apply(colour);
        for (int row = 0; row < kPreviewRows; ++row)
            image.setPixel(column, row, QtRgbOf(row < kPlainRows ? colour : shown));
    }
    return image;
}

QImage MonoSampleBitmap() {
    // Rings about the centre, a grid at the top left and hatching at the bottom right, all in
    // one-pixel lines, so that every way of shrinking the picture looks different.
    QImage image(kSampleWidth, kSampleHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int centreX = kSampleWidth / 2, centreY = kSampleHeight / 2;
    for (int y = 0; y < kSampleHeight; ++y) {
        for (int x = 0; x < kSampleWidth; ++x) {
            const double distance = std::hypot(x - centreX, y - centreY);
            // Rings lie 9 pixels apart within a radius of 120; the distance is rounded first so
            // that each ring closes into a thin line.
            const bool ring = distance < 120 && static_cast<int>(std::lround(distance)) % 9 == 0;
            const bool grid = x < 140 && y < 100 && (x % 7 == 0 || y % 7 == 0);
            const bool hatch = x >= 260 && y >= 200 && (x + y) % 5 == 0;
            if (ring || grid || hatch)
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return image;
}

QImage MonoPreviewImage(int width, int height, int zoomMode, TColorRef colour) {
    // A QImage without width or height is a null image, so each side is at least one pixel.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage sample = MonoSampleBitmap();
    const platform::CanvasRect target{0, 0, width, height};
    // The source rectangle is 1.6 times the target, so the picture always shrinks: a preview 200
    // pixels wide shows 320 sample pixels, and one 250 wide uses all 400.
    const platform::CanvasRect source{0, 0, static_cast<int>(std::lround(width * kSampleShrink)),
                                      static_cast<int>(std::lround(height * kSampleShrink))};
    // Modes 0 and 1 differ only in whether black or white pixels survive the shrinking, and both
    // paint with the layer's colour. Any other mode averages to grey levels and ignores the
    // colour.
    if (zoomMode == 0)
        platform::StretchBlt(image, target, sample, source, platform::StretchMode::KeepBlack,
                             platform::RopTargetAndBrushOrSource, colour);
    else if (zoomMode == 1)
        platform::StretchBlt(image, target, sample, source, platform::StretchMode::KeepWhite,
                             platform::RopTargetAndBrushOrSource, colour);
    else
        platform::StretchBlt(image, target, sample, source, platform::StretchMode::Halftone,
                             platform::RopSourceCopy);
    return image;
}

// Builds the controls for one-bit layers and for deeper ones in overlapping places and hides both
// sets. LoadLayer then shows the set that fits the layer's colour depth.
TLayBits::TLayBits(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("LayBits"));
    resize(kDesignedWidth, kDesignedHeight);
    auto label = [this](const QString& text, int x, int y, int w) {
        auto* created = new QLabel(text, this);
        created->setGeometry(x, y, w, 16);
        return created;
    };
    auto box = [this](const char* name, int x, int y, int w) {
        auto* created = new QCheckBox(this);
        created->setObjectName(QString::fromLatin1(name));
        created->setGeometry(x, y, w, 20);
        return created;
    };
    auto hueBar = [this](const char* name, int y) {
        auto* bar = new QScrollBar(Qt::Horizontal, this);
        bar->setObjectName(QString::fromLatin1(name));
        // 100 is the neutral middle of a hue bar; the labels show the distance from it, -100% to
        // 100%.
        bar->setRange(0, 200);
        bar->setPageStep(10);
        bar->setGeometry(60, y, 200, 17);
        return bar;
    };
    DepthLabel = label({}, 8, 6, 300);
    NormalBox = box("NormalBox", 8, 26, 150);
    GrayBox = box("GrayBox", 170, 26, 150);
    OpaqueBox = box("OpaqueBox", 8, 48, 150);
    IntensityLabel = label({}, 8, 74, 200);
    IntensityBar = new QSlider(Qt::Horizontal, this);
    IntensityBar->setObjectName(QStringLiteral("IntensityBar"));
    IntensityBar->setRange(10, 100);
    IntensityBar->setGeometry(60, 92, 200, 20);
    LowLabel = label(QStringLiteral("Low"), 8, 94, 50);
    HighLabel = label(QStringLiteral("High"), 266, 94, 50);
    RedLabel = label(QString::fromStdString(TextOfId(9339, "Red")), 8, 120, 50);
    GreenLabel = label(QString::fromStdString(TextOfId(9340, "Green")), 8, 140, 50);
    BlueLabel = label(QString::fromStdString(TextOfId(9341, "Blue")), 8, 160, 50);
    redScroll = hueBar("redScroll", 120);
    greenScroll = hueBar("greenScroll", 140);
    blueScroll = hueBar("blueScroll", 160);
    RedPercent = label({}, 266, 120, 50);
    GreenPercent = label({}, 266, 140, 50);
    BluePercent = label({}, 266, 160, 50);
    BlendLabel = label(QStringLiteral("Blend"), 170, 50, 40);
    BlendTrack = new QSlider(Qt::Horizontal, this);
    BlendTrack->setObjectName(QStringLiteral("BlendTrack"));
    BlendTrack->setRange(0, 100);
    BlendTrack->setGeometry(210, 48, 110, 20);
    BWbox = box("BWbox", 8, 74, 300);
    BWbox->setText(QStringLiteral("On zooming out, make coloured pixels"));
    BWline2 = label(QStringLiteral("take precedence over white"), 26, 94, 280);
    ZoomBox = box("ZoomBox", 8, 112, 300);
    ZoomBox->setText(QStringLiteral("On zooming out use gray scale, or.."));
    Preview = new PreviewBox(this, [this](QImage& image) { PaintPreview(image); });
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setGeometry(60, 186, kPreviewColumns, kPreviewRows);
    for (QWidget* control :
         std::initializer_list<QWidget*>{GrayBox, IntensityLabel, IntensityBar, LowLabel, HighLabel, RedLabel,
                                         GreenLabel, BlueLabel, redScroll, greenScroll, blueScroll,
                                         RedPercent, GreenPercent, BluePercent, BWbox, BWline2, ZoomBox})
        control->hide();

    // Connected only after the ranges are set, because raising the slider's minimum to 10 changes
    // its value and would run the handler before a layer is loaded. Sliders and bars also signal
    // changes made by code, which is why the handlers look at m_loading; the check boxes use
    // clicked, which setChecked does not raise.
    QObject::connect(IntensityBar, &QSlider::valueChanged, this, [this] { IntensityBarChange(); });
    QObject::connect(GrayBox, &QCheckBox::clicked, this, [this] { GrayBoxClick(); });
    QObject::connect(NormalBox, &QCheckBox::clicked, this, [this] { NormalBoxClick(); });
    QObject::connect(OpaqueBox, &QCheckBox::clicked, this, [this] { OpaqueBoxClick(); });
    QObject::connect(redScroll, &QScrollBar::valueChanged, this, [this] { redScrollChange(); });
    QObject::connect(greenScroll, &QScrollBar::valueChanged, this, [this] { greenscrollChange(); });
    QObject::connect(blueScroll, &QScrollBar::valueChanged, this, [this] { bluescrollChange(); });
    QObject::connect(BWbox, &QCheckBox::clicked, this, [this] { BWboxClick(); });
    QObject::connect(ZoomBox, &QCheckBox::clicked, this, [this] { ZoomBoxClick(); });
    QObject::connect(BlendTrack, &QSlider::valueChanged, this, [this] { BlendTrackChange(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

// Does nothing while LoadLayer fills the controls, so showing a layer does not write its values
// back. The layer colour does not pass through here; colourchanged writes it directly.
void TLayBits::WriteText(const std::string& key, const std::string& value) {
    if (!m_loading)
        IniWriteText(m_file, m_section, key, value);
}

void TLayBits::LoadLayer(const std::string& section) {
    m_section = section;
    m_loading = true;
    // A negative colour is replaced by 0, black.
    m_colour = std::max<int32_t>(IniColour(m_file, section, "colour"), 0);
    std::string text;
    NormalBox->setText(QString::fromStdString(TextOfId(8475, "Use normal colours")));
    IniLower(m_file, section, "colours", text);
    // Only "processed" clears the box; any other text counts as normal colours. Grayscale and
    // opaque work the other way round, and only "yes" sets them.
    NormalBox->setChecked(text != "processed");
    GrayBox->setText(QString::fromStdString(TextOfId(8576, "Gray scale")));
    IniLower(m_file, section, "grayscale", text);
    GrayBox->setChecked(text == "yes");
    OpaqueBox->setText(QString::fromStdString(TextOfId(9320, "Opaque")));
    IniLower(m_file, section, "opaque", text);
    OpaqueBox->setChecked(text == "yes");
    m_hue.greyScale = GrayBox->isChecked();
    m_hue.normalColours = NormalBox->isChecked();

    m_depth = IniColour(m_file, section, "colour depth");
    DepthLabel->setText(
        QString::fromStdString(TextOfId(8427, "Colour depth") + ": " + ColourDepthText(m_depth)));
    const bool blendVisible = m_depth > 7;
    BlendLabel->setVisible(blendVisible);
    BlendTrack->setVisible(blendVisible);

    if (m_depth == 1) {
        const int32_t zoomMode = IniColour(m_file, section, "zoom mode");
        // The reverse of ZoomModeOf: 0 checks the first box, 1 leaves both clear, and any other
        // number checks the grey scale box.
        BWbox->setChecked(zoomMode == 0);
        ZoomBox->setChecked(zoomMode != 0 && zoomMode != 1);
        BWbox->show();
        BWline2->show();
        ZoomBox->show();
        ColourFrame = new TDlgColour(this);
        ColourFrame->setObjectName(QStringLiteral("ColourFrame"));
        // The frame gets the address of m_colour, so the page must outlive it; being a child of
        // the page, it does.
        ColourFrame->Bind(TextOfId(9138, "Colour"), &m_colour, [this](TDlgColour&) { colourchanged(); });
        ColourFrame->move(ScaledPixels(8), ScaledPixels(136));
        ColourFrame->show();
        // The preview is placed below the colour field, so the field must already have its
        // position.
        PlaceMonoPreview();
        NormalBox->hide();
        // Loading ends before ZoomBoxClick, so that call also stores the mode in its plain form: a
        // stored 7 is rewritten as 2. It greys the controls that do not apply as well.
        m_loading = false;
        ZoomBoxClick();
        updateButtons();
        // One-bit layers stop here, so the intensity, grey scale and hue controls stay hidden for
        // them.
        return;
    }

    int intensity = static_cast<int>(IniDoubleOr(m_file, section, "intensity", 100));
    intensity = std::min(intensity, 100);
    IntensityBar->setValue(intensity);
    // The value is read back from the slider because the slider enforces its range. A stored 5 is
    // shown and used as 10, while the file keeps 5.
    m_hue.SetIntensity(IntensityBar->value());
    ShowIntensityCaption(IntensityBar->value());
    for (QWidget* control : std::initializer_list<QWidget*>{
             GrayBox, IntensityLabel, IntensityBar, LowLabel, HighLabel, RedLabel, GreenLabel, BlueLabel,
             redScroll, greenScroll, blueScroll, RedPercent, GreenPercent, BluePercent})
        control->show();
    // Ties a bar to its label, its key and the member of Thue it drives, so that one loop can load
    // all three hues.
    struct HueRow {
        QScrollBar* bar;
        QLabel* label;
        const char* key;
        int Thue::*channel;
    };
    for (const HueRow& row : {HueRow{redScroll, RedPercent, "red hue", &Thue::redHue},
                              HueRow{greenScroll, GreenPercent, "green hue", &Thue::greenHue},
                              HueRow{blueScroll, BluePercent, "blue hue", &Thue::blueHue}}) {
        row.bar->setValue(static_cast<int>(IniDoubleOr(m_file, section, row.key, 100)));
        row.label->setText(QString::number(row.bar->value() - 100) + "%");
        // HueChanged returns at once during loading, so the label and the hue have to be set here.
        // Both use the bar's value, which limits a stored 250 to 200.
        m_hue.*row.channel = row.bar->value();
    }
    const int version = nOS::OS().VersionCode;
    const bool blendEnabled = blendVisible && version != 95 && version != 96;
    BlendLabel->setEnabled(blendEnabled);
    BlendTrack->setEnabled(blendEnabled);
    BlendTrack->setValue(static_cast<int>(IniDoubleOr(m_file, section, "blend", 100)));
    // Loading must end before the block below, or WriteText would drop the forced "opaque" value.
    m_loading = false;
    if (blendEnabled) {
        // Where blending is available the layer is always opaque: the box is checked and locked,
        // and the setting is stored to agree with it.
        OpaqueBox->setChecked(true);
        OpaqueBox->setEnabled(false);
        WriteText("opaque", "yes");
    }
    updateButtons();
}

void TLayBits::PlaceMonoPreview() {
    // Without the colour field, as on deeper layers and before loading, the preview keeps the
    // fixed place given by the constructor.
    if (!ColourFrame)
        return;
    const int top = ColourFrame->geometry().bottom() + ScaledPixels(6);
    // The minimum of 10 keeps the preview from getting a zero or negative size on a very small
    // page.
    Preview->setGeometry(ScaledPixels(8), top, std::max(width() - ScaledPixels(16), 10),
                         std::max(height() - top - ScaledPixels(4), 10));
}

void TLayBits::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The one-bit preview takes the rest of the page below the colour field.
    PlaceMonoPreview();
}

void TLayBits::ShowIntensityCaption(int percent) {
    IntensityLabel->setText(
        QString::fromStdString(TextOfId(8577, "Colour intensity") + ": " + std::to_string(percent) + "%"));
}

void TLayBits::IntensityBarChange() {
    const int percent = IntensityBar->value();
    ShowIntensityCaption(percent);
    // The caption follows the slider during loading too; storing and repainting are left to real
    // changes.
    if (m_loading)
        return;
    WriteText("intensity", std::to_string(percent));
    m_hue.SetIntensity(percent);
    stylechanged();
}

void TLayBits::HueChanged(QScrollBar* bar, QLabel* label, const char* key, int Thue::*channel) {
    if (m_loading)
        return;
    // Values one step from neutral snap to it, which makes exactly 100 easy to hit: 99 and 101
    // become 100, while 98 stays and shows -2%. The nested call made by setValue does the storing
    // and repainting, so this one just returns.
    if (std::abs(bar->value() - 100) <= 1 && bar->value() != 100) {
        bar->setValue(100); // runs this handler again with the snapped value
        return;
    }
    WriteText(key, std::to_string(bar->value()));
    m_hue.*channel = bar->value();
    label->setText(QString::number(bar->value() - 100) + "%");
    stylechanged();
}

void TLayBits::redScrollChange() {
    HueChanged(redScroll, RedPercent, "red hue", &Thue::redHue);
}

void TLayBits::greenscrollChange() {
    HueChanged(greenScroll, GreenPercent, "green hue", &Thue::greenHue);
}

void TLayBits::bluescrollChange() {
    HueChanged(blueScroll, BluePercent, "blue hue", &Thue::blueHue);
}

void TLayBits::NormalBoxClick() {
    WriteText("colours", NormalBox->isChecked() ? "normal" : "processed");
    m_hue.normalColours = NormalBox->isChecked();
    stylechanged();
    updateButtons();
}

void TLayBits::GrayBoxClick() {
    WriteText("grayscale", GrayBox->isChecked() ? "yes" : "no");
    m_hue.greyScale = GrayBox->isChecked();
    stylechanged();
    updateButtons();
}

void TLayBits::OpaqueBoxClick() {
    WriteText("opaque", OpaqueBox->isChecked() ? "yes" : "no");
}

void TLayBits::BlendTrackChange() {
    WriteText("blend", std::to_string(BlendTrack->value()));
}

void TLayBits::BWboxClick() {
    // Writes only 0 or 1, so it must not run while the grey scale box is checked. ZoomBoxClick
    // ensures that by disabling BWbox.
    WriteText("zoom mode", BWbox->isChecked() ? "0" : "1");
    stylechanged();
}

void TLayBits::ZoomBoxClick() {
    const bool greyLevels = ZoomBox->isChecked();
    BWbox->setEnabled(!greyLevels);
    OpaqueBox->setEnabled(!greyLevels);
    BWline2->setEnabled(!greyLevels);
    if (ColourFrame)
        ColourFrame->SetGreyed(greyLevels);
    if (greyLevels) {
        WriteText("zoom mode", "2");
        stylechanged();
    } else {
        // Leaving grey levels restores the mode from BWbox, which kept its check mark while it was
        // disabled.
        BWboxClick();
    }
}

// Sets which controls can be used from the two colour boxes: normal colours disable all
// processing, and grey scale leaves the intensity but disables the hues. It has to run after each
// change of those boxes.
void TLayBits::updateButtons() {
    const bool normal = NormalBox->isChecked();
    const bool processed = !normal && !GrayBox->isChecked();
    GrayBox->setEnabled(!normal);
    IntensityLabel->setEnabled(!normal);
    IntensityBar->setEnabled(!normal);
    for (QWidget* control : std::initializer_list<QWidget*>{redScroll, greenScroll, blueScroll, LowLabel,
                                                            HighLabel, RedLabel, GreenLabel, BlueLabel})
        control->setEnabled(processed);
    for (QLabel* percent : {RedPercent, GreenPercent, BluePercent})
        percent->setEnabled(redScroll->isEnabled());
    // With normal colours both halves of the ramp would look alike, so the preview is hidden.
    // One-bit layers keep theirs, since it shows the zoom mode instead.
    Preview->setVisible(!(normal && m_depth > 1));
}

void TLayBits::stylechanged() {
    // This only requests a repaint, which reads the current hue, colour and boxes when it runs.
    // Several requests in a row may be merged into one.
    Preview->update();
}

void TLayBits::colourchanged() {
    IniWriteInteger(m_file, m_section, "colour", m_colour);
    stylechanged();
}

void TLayBits::PaintPreview(QImage& image) const {
    if (m_depth == 1) {
        // For one-bit layers the prepared image is replaced by a new one of the same size, so its
        // background fill does not show.
        image = MonoPreviewImage(image.width(), image.height(), ZoomModeOf(BWbox, ZoomBox), m_colour);
        return;
    }
    QPainter painter(&image);
    // The ramp is drawn at its fixed 64 by 31 pixels in the top left corner and is not stretched
    // to a larger box.
    painter.drawImage(0, 0, ColourPreviewImage(m_hue));
}
