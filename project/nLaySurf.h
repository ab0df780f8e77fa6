// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

#include <QWidget>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

// The "Style" page of a terrain layer: altitude or slope colouring, slope shading, contours
// with their spacing and colour, and paleness. Every change is written at once to the layer's
// section of the project file.
class TLaySurf : public QWidget {
public:
    TLaySurf(QWidget* owner, const std::string& section, const std::string& projectFile);

    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void RadioButton1Click(QRadioButton* button);
    void Edit1Change();
    void TrackBar1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();

    TColorRef LowColour() const { return m_low; }
    TColorRef HighColour() const { return m_high; }
    TColorRef ContourColour() const { return m_contour; }

    QCheckBox* CheckBox1 = nullptr;       // slope shading
    QCheckBox* CheckBox2 = nullptr;       // surface colours
    QCheckBox* CheckBox3 = nullptr;       // show contours
    QRadioButton* RadioButton1 = nullptr; // global default
    QRadioButton* RadioButton2 = nullptr; // local default
    QRadioButton* RadioButton3 = nullptr; // custom
    QRadioButton* RadioButton4 = nullptr; // slope
    QLabel* SpacingLabel = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* UnitLabel = nullptr;
    QLabel* IntensityLabel = nullptr;
    QSlider* TrackBar1 = nullptr;
    QPushButton* Button1 = nullptr; // low
    QPushButton* Button2 = nullptr; // high
    QPushButton* Button3 = nullptr; // contour colour
    QWidget* PaintBox1 = nullptr;
    QWidget* PaintBox2 = nullptr;
    QWidget* PaintBox3 = nullptr;

private:
    void Load();
    void EnableControls();
    void PickAndWrite(TColorRef& colour, const char* key, const std::string& caption, QWidget* swatch);

    std::string m_file;
    std::string m_section;
    TColorRef m_low = 0;
    TColorRef m_high = 0xFFFFFF;
    TColorRef m_contour = 128;
    bool m_loading = false;
};
