// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

#include <QImage>
#include <QWidget>

#include <string>

class QCheckBox;
class QLabel;
class QScrollBar;
class QSlider;
class TDlgColour;

// The colour arithmetic of the image preview: the same keys the map painter applies when it
// draws an image layer. Channels are 0-255; results are rounded to the nearest integer, ties to
// even.
class Thue {
public:
    // Intensity p in per cent (10-100): the factor is (200 - p) / 100.
    void SetIntensity(int percent);
    // The channel moved towards white as the intensity drops: 255 - (255 - v) x p / 100.
    int Pale(int channel) const;
    int RedOf(int channel) const;
    int GreenOf(int channel) const;
    int BlueOf(int channel) const;
    // Grey of the mean of the paled channels.
    TColorRef GreyOf(TColorRef colour) const;
    // The colour as the layer's settings show it.
    TColorRef Apply(TColorRef colour) const;

    double factor = 1.0;
    int redHue = 100;
    int greenHue = 100;
    int blueHue = 100;
    bool greyScale = false;
    bool normalColours = true;
};

// The caption of a colour depth ("8 bit (256 colours)"; "unknown" for a depth without one).
std::string ColourDepthText(int bitsPerPixel);

// The colour preview of an image layer: 64 columns of a colour ramp, rows 0-14 as they are,
// rows 15-30 as the settings show them.
QImage ColourPreviewImage(const Thue& hue);
// The built-in one-bit sample picture (black drawing on white).
QImage MonoSampleBitmap();
// The preview of a one-bit image of the size: the sample shrunk so that a piece of it 1.6 times
// the size fills it, by the zoom mode (0 coloured pixels win, 1 white wins, else grey levels), the
// set pixels in the colour.
QImage MonoPreviewImage(int width, int height, int zoomMode, TColorRef colour);

// The "Style" page of an image layer: colours, grey scale, intensity, hues, opacity and
// blending, and for one-bit images the colour of the set pixels and the zoom mode. Every change
// is written at once to the layer's section of the project file.
class TLayBits : public QWidget {
public:
    explicit TLayBits(QWidget* owner = nullptr);

    void SetProjectFile(const std::string& file) { m_file = file; }
    void LoadLayer(const std::string& section);

    void IntensityBarChange();
    void GrayBoxClick();
    void NormalBoxClick();
    void OpaqueBoxClick();
    void redScrollChange();
    void greenscrollChange();
    void bluescrollChange();
    void BWboxClick();
    void ZoomBoxClick();
    void BlendTrackChange();
    void updateButtons();
    void stylechanged();
    void colourchanged();

    const Thue& Hue() const { return m_hue; }
    int Depth() const { return m_depth; }

    QLabel* DepthLabel = nullptr;
    QCheckBox* NormalBox = nullptr;
    QCheckBox* GrayBox = nullptr;
    QCheckBox* OpaqueBox = nullptr;
    QLabel* IntensityLabel = nullptr;
    QSlider* IntensityBar = nullptr;
    QLabel* LowLabel = nullptr;
    QLabel* HighLabel = nullptr;
    QLabel* RedLabel = nullptr;
    QLabel* GreenLabel = nullptr;
    QLabel* BlueLabel = nullptr;
    QScrollBar* redScroll = nullptr;
    QScrollBar* greenScroll = nullptr;
    QScrollBar* blueScroll = nullptr;
    QLabel* RedPercent = nullptr;
    QLabel* GreenPercent = nullptr;
    QLabel* BluePercent = nullptr;
    QLabel* BlendLabel = nullptr;
    QSlider* BlendTrack = nullptr;
    QCheckBox* BWbox = nullptr;
    QLabel* BWline2 = nullptr;
    QCheckBox* ZoomBox = nullptr;
    TDlgColour* ColourFrame = nullptr;
    QWidget* Preview = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceMonoPreview();
    void HueChanged(QScrollBar* bar, QLabel* label, const char* key, int Thue::*channel);
    void ShowIntensityCaption(int percent);
    void PaintPreview(QImage& image) const;
    void WriteText(const std::string& key, const std::string& value);

    std::string m_file;
    std::string m_section;
    Thue m_hue;
    int m_depth = 0;
    TColorRef m_colour = 0;
    bool m_loading = false;
};
