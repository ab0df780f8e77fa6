// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/nBlend.h"

#include <QWidget>

#include <string>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabBar;
class TBMPframe;

// `TBlendDlg`: the "Blend bitmaps" frame. Calibrated images are stacked as layers of a blend
// (the first the base the others are placed on), each later layer with an intensity and a
// transparent colour; the "View" tab shows the composite.
class TBlendDlg : public QWidget {
public:
    explicit TBlendDlg(QWidget* owner = nullptr);
    ~TBlendDlg() override;

    // The composite written to "tempblend.bmp" in the temporary folder.
    void ComposeToTemp();
    void SelectTab(int tab);
    void UpdateControls();

    // The buttons' work; `AddLayer` after the file choice (false when the blend refused it).
    bool AddLayer(const std::string& image);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void TrackBar1Change();
    void TransparencyClick(int choice); // 1 none, 2 white, 3 black, 4 other colour

    nBlend::Tblend Blend;
    QTabBar* Tabs = nullptr;
    QListWidget* layerList = nullptr;
    QPushButton* Button1 = nullptr; // Add layer
    QPushButton* Button2 = nullptr; // Delete layer
    QPushButton* Button3 = nullptr; // Move down
    QPushButton* Button4 = nullptr; // Move up
    QLabel* IntensityLabel = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* TransparencyLabel = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QWidget* PaintBox1 = nullptr;
    TBMPframe* ViewFrame = nullptr;
    QWidget* Settings = nullptr; // the controls of tabs 0 and 1

    // The colour the swatch shows.
    QColor SwatchColour() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Exchange(int a, int b);
    int Selected() const;
    bool m_updating = false;
};

// Action 7602: the "Blend bitmaps" dialogue; on OK with two layers or more the composite is
// written to the target (asked for when empty) in the format its extension names. False when
// nothing was written.
bool BlendBitmaps(const std::string& target);
