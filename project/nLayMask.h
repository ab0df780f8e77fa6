// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

// The "Mask" page of the layer set-up: masks the layer by the polygons of a drawing file.
// Keys of the layer section: "mask" (0 none, 1 mask out outside, 2 mask out inside, 3 outside
// in pale colours, 4 outside in pale grey), "mask file" and "mask intensity" (0-100, modes 3
// and 4). Every change is written at once.
class TLayMask : public QWidget {
public:
    explicit TLayMask(QWidget* owner = nullptr);

    void SetProjectFile(const std::string& file) { m_file = file; }
    // Loads the keys; a mode of 1-4 without a mask file asks for the file at once.
    void LoadLayer(const std::string& section);

    // Shared by the five mode buttons; the button's tag is its mode.
    void RadioButton1Click(QRadioButton* button);
    // "Choose polygon file": a chosen drawing file is shown and written; cancelled while no file
    // is shown, the mode goes back to "No mask".
    void Button1Click();
    void TrackBar1Change();

    int Mode() const;

    QRadioButton* ModeButtons[5] = {};
    QLabel* FileLabel = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* IntensityLabel = nullptr;
    QLabel* FullLabel = nullptr;
    QLabel* NoneLabel = nullptr;
    QSlider* TrackBar1 = nullptr;

private:
    void SelectMode(int mode);
    void EnableControls();

    std::string m_file;
    std::string m_section;
    std::string m_maskFile;
    bool m_loading = false;
};
