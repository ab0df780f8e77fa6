// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The map box page of the furniture box dialog. In project mode (an inset map box) it chooses
// the box's project and the centre and scale of its scaled view ("frame-preview x", "y",
// "scale"); in frame mode (the page's main map box) it switches the calibrated frame on or off,
// opens the frame editor and shows the size of the map area.
class TDlgGeo : public QWidget {
public:
    explicit TDlgGeo(QWidget* owner = nullptr);

    // Reads the box section of the file (the section is set first).
    void Setup(const std::string& pageFile);
    void SetMode(bool projectMode);
    void ShowMapArea();

    void ChooseProjectClick();
    // The box's project becomes `file`; the centre and scale edits take the project's view.
    void TakeProject(const std::string& file);
    void ClearFileClick();
    void CalibratedClick();
    void EditFrameClick();

    std::string boxSection;
    std::string projectFile;

    QPushButton* ChooseBut = nullptr;
    QPushButton* ClearBut = nullptr;
    QLabel* ProjectLabel = nullptr;
    QRadioButton* FullExtent = nullptr;
    QRadioButton* ScaledView = nullptr;
    QLineEdit* CentreXEdit = nullptr;
    QLineEdit* CentreYEdit = nullptr;
    QLineEdit* ScaleEdit = nullptr;
    QCheckBox* CalibratedBox = nullptr;
    QPushButton* EditFrameBut = nullptr;
    QLabel* WidthLabel = nullptr;
    QLabel* HeightLabel = nullptr;

private:
    void EnableView();
    void Write(const char* key, const std::string& value);

    std::string m_pageFile;
    bool m_projectMode = true;
};
