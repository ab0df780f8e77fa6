// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;

// The topology settings of a vector source, kept in one section of a settings file and written
// at every change (there is nothing to confirm):
//   "repair"                         "yes": repair the topology; anything else: assume it perfect
//   "Automatic snap"                 "no": the snap distance below is used; else it is worked out
//   "snap distance"                  ground metres, 6 decimals (missing, 0 or less reads 0.25)
//   "automatically subtract islands" "no": vector islands stay; else they are subtracted
// The snap distance is shown and typed in the current linear unit.
class TDlgRepair : public QWidget {
public:
    TDlgRepair(QWidget* owner, const std::string& section, const std::string& settingsFile);

    // The snap panel only for repairing, its distance only without the automatic distance.
    void UpdateEnabling();

    QRadioButton* PerfectButton = nullptr;
    QRadioButton* RepairButton = nullptr;
    QFrame* SnapPanel = nullptr;
    QCheckBox* AutomaticBox = nullptr;
    QLabel* DistanceLabel = nullptr;
    QLineEdit* DistanceEdit = nullptr;
    QLabel* UnitLabel = nullptr;
    QCheckBox* IslandsBox = nullptr;

private:
    std::string m_section;
    std::string m_file;
};
