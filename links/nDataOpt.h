// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class TliveLay;

// The options of the "Data query" tool (and, on the main configuration file, of the live layer's
// "Select" tool): the search radius and its unit, whole objects only, the first object only, the
// search order, the redraw after a data change, read-only records and the "snap to" rules. Every
// change the user makes is written at once to the settings file and to the same section of the
// main configuration file; there is no apply step.
class TDataOpt : public QWidget {
public:
    explicit TDataOpt(QWidget* parent = nullptr);

    // Fills the controls from the section of the file; the units follow at the first tick of
    // `UnitsTimer` (`ReadUnits`).
    void Load(const std::string& file);
    void ReadUnits();
    // The heading and the boxes of the "Select" variant (no bottom-up order, no read-only box).
    void SetSelectVariant();

    std::string settingsFile;
    std::string section = "Data query";
    std::function<void()> onChange;

    QLabel* Heading = nullptr;
    QLineEdit* RangeEdit = nullptr;
    QComboBox* UnitsBox = nullptr;
    QCheckBox* ContainedBox = nullptr;
    QCheckBox* FirstOnlyBox = nullptr;
    QCheckBox* BottomUpBox = nullptr;
    QCheckBox* RefreshBox = nullptr;
    QCheckBox* SnapToBox = nullptr;
    QCheckBox* ReadOnlyBox = nullptr;
    QTimer* UnitsTimer = nullptr;

private:
    void WriteBoth(const std::string& key, const std::string& value);
    void Changed();
};

// The map frame's dialog of a tool's query options on the settings file; afterwards the live
// layer's "snap to" switch follows the main configuration file's section.
void ShowDataQueryOptions(TliveLay* live, const std::string& section, const std::string& settingsFile);
