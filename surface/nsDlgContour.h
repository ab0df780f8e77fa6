// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/as_contour.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The "Define contours" frame: the surface's height range, the contour spacing (or one level)
// and the density (samples per grid cell), and a preview of the lines as they are traced. It
// runs its `TterContours` into a target drawing file, which is written as an old-variant
// drawing file. While the frame exists its contourer is the program's current contourer.
class TdlgContour : public QWidget {
public:
    explicit TdlgContour(QWidget* owner = nullptr);
    ~TdlgContour() override;

    // Opens the grid and shows its lowest and highest height from the header, 2 decimals.
    void SetSurface(const std::string& fileName);
    // Traces the single level (when chosen) or every level at the spacing into the target; true
    // when the target was written. The old target stays when a step fails.
    bool Run(const std::string& target);
    // The single level into the target, whatever the controls say.
    bool RunSingleLevel(const std::string& target, double level);

    // The surface's height range from its header; 0 and 0 without a surface.
    double LowestHeight() const;
    double HighestHeight() const;
    TterContours* Contourer() const { return m_contours.get(); }

    // Called after every traced level.
    std::function<void(Tterbit&)> onLevel;

    QLabel* MinZLabel = nullptr;
    QLabel* MaxZLabel = nullptr;
    QLineEdit* SpacingEdit = nullptr;
    QSpinBox* DensitySpin = nullptr;
    QCheckBox* SingleLevelCheck = nullptr;
    QLineEdit* LevelEdit = nullptr;
    QLabel* PreviewLabel = nullptr;

private:
    bool Trace(bool singleLevel, double value, const std::string& target);

    std::unique_ptr<TterContours> m_contours;
};

// Contours one level of the surface into the target. A level not strictly between the grid's
// lowest and highest height is refused with "<level>metres is out of range of the surface"
// (the level with as many decimals as it needs) and nothing is written. True when the target
// was written.
bool ContourAtLevel(const std::string& surfaceFile, const std::string& targetFile, double level);
