// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nUtils.h"

#include <cstdint>
#include <string>

// The feature table of the layer being drawn: the named features of DXF layers (layer names),
// NTF files (feature codes) and web layers, each with the style number the layer's "Features"
// page gave it. One table for the program: the layer painter loads it for a feature-coded layer
// and clears it after the layer; the page empties it after use.
//
// Keys of a layer section (or of [Features] in a feature set file): "Features" the number of
// entries; "Feature <n>" a name (in double quotes, or an NTF code of at least 4 digits), a comma
// and a style number. An entry number up to the count without its key reads as the name "none"
// with style 0, so that features missing from the table stay undrawn.

// Reads the entries 1 to [section] "Features"; a count of 0 or less empties the table. Names are
// cut to 60 characters; a count beyond the entries the section holds is cut to them.
void LoadFeatureTable(const std::string& file, const std::string& section);
// The style of the first entry named exactly so; -1 when the table has entries but none of that
// name; 0 when the table is empty (every feature is drawn with style 0).
int32_t FeatureStyle(const std::string& name);
void ClearFeatureTable();
// The number of entries (for the page and tests).
int FeatureTableSize();

// The feature name of an NTF feature code: the code with leading zeros to 4 digits.
std::string NtfFeatureName(int code);

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The "Features" page of a layer's set-up: the features of the layer's files (DXF layer names,
// NTF feature classes), each switched on or off and given a style of the layer's style set. The
// choice lives in the layer's section (keys above, "styles", and for DXF layers "ignore bounding
// box"); the page writes it when it is freed.
class TLayFeat : public QWidget {
public:
    TLayFeat(QWidget* owner, const std::string& projectFile, const std::string& layerSection);
    ~TLayFeat() override;
    TLayFeat(const TLayFeat&) = delete;
    TLayFeat& operator=(const TLayFeat&) = delete;

    struct Feature {
        std::string name;
        int code = 0; // NTF: the program's feature code
        bool active = true;
        int32_t style = 0;
    };

    // Reads the feature table and style set of the section (of the project or a feature set
    // file) onto the page; the table is emptied afterwards.
    void LoadFeatures(const std::string& file, const std::string& section);
    // Writes the page's choice into the section.
    void SaveFeatures(const std::string& file, const std::string& section);
    // The style set of NTF layers without one: "Ordnance Survey.stl" of the style library when
    // it is there, else the project's.
    std::string DefaultStyleSet() const;

    // A click on a cell: column 1 switches the feature, column 2 of an active feature opens the
    // style list over the cell. Row 0 is the header row.
    void gridSelectCell(int column, int row);
    void styleListClick(int index);
    // Button4 turns every feature on, Button5 every one off.
    void Button4Click(QObject* sender);
    void Button6Click();
    // A style cell: white; an active feature's style read from the page's style set and drawn as
    // a polygon sample (a point sample for web layers) in the cell's left half.
    void DrawStyleCell(TDC& dc, const TRect& rectangle, bool active, int32_t styleNumber) const;

    const std::vector<Feature>& Features() const { return m_features; }
    const std::string& StyleSet() const { return m_styleSet; }
    int32_t FileType() const { return m_fileType; }

    QLabel* Label1 = nullptr;
    QTableWidget* grid = nullptr;
    QComboBox* StyleList = nullptr;
    QPushButton* Button1 = nullptr; // "Change style set"
    QPushButton* Button2 = nullptr; // "Load feature set"
    QPushButton* Button3 = nullptr; // "Save feature set"
    QPushButton* Button4 = nullptr; // "Turn all features On"
    QPushButton* Button5 = nullptr; // "Turn all features Off"
    QPushButton* Button6 = nullptr; // "Set all features to style of first feature"
    QCheckBox* CheckBox1 = nullptr; // "Ignore DXF bounding box", hidden

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillStyleList();
    void RefreshRow(int index);
    void RefreshGrid();

    std::string m_projectFile;
    std::string m_section;
    int32_t m_fileType = 0;
    std::string m_styleSet;
    std::vector<Feature> m_features;
    int m_styleRow = -1;
};
