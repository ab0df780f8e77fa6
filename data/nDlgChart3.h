// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "styles/nEmf.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QTableWidget;
class TDlgFont;
class TemfFrame;
class TownerDrawTabs;

// The text of "legend.ini" [chart] for a chart legend, keys in the order the legend drawing
// reads them: the layer's chart kind ("none" without one), the chart size, the caption and its
// font, the label font, one label per data column of the layer's "data labels" (its "Alias-"
// name when the layer has one), their count, and the layer's data colours as stored.
struct TlegendFont {
    std::string name;
    double heightMm = 0;
    TColorRef colour = 0;
    bool bold = false;
    bool italic = false;
};
std::string ChartLegendIni(const std::string& projectFile, const std::string& section, double chartSizeMm,
                           const std::string& caption, const TlegendFont& captionFont,
                           const TlegendFont& labelFont);

// The "Make legend" frame: the legend picture of a layer's data charts, its size, caption and
// fonts, and the display names of the data columns (written to the layer as "Alias-" keys).
class TDlgChart3 : public QWidget {
public:
    TDlgChart3(QWidget* owner, const std::string& section, const std::string& projectFile);
    ~TDlgChart3() override;

    void ShowPage(int page);
    // Writes "legend.ini" and draws "legend.emf" in the temporary folder; false when the picture
    // could not be drawn or saved.
    bool DrawLegend();
    // Asks for a file, draws and copies the picture there; true when it was saved.
    bool SaveToEmf();
    void TabsChange(int index);
    void gridSetEditText(int row, int column);

    int Labels = 0;
    std::function<void()> OnRefit;

    TownerDrawTabs* Tabs = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TDlgFont* CaptionFont = nullptr;
    QTableWidget* grid = nullptr;
    TDlgFont* LabelFont = nullptr;
    // The preview of the legend picture, made when the "Preview" page first shows.
    TemfFrame* Preview = nullptr;

private:
    TlegendFont FontOf(const TDlgFont& frame, uint8_t bold, uint8_t italic, TColorRef colour) const;

    std::string m_projectFile;
    std::string m_section;
    int m_page = 0;
    bool m_gridLaidOut = false;
    bool m_fillingGrid = false;
    Temf m_metafile;
    uint8_t m_captionBold = 1, m_captionItalic = 0, m_labelBold = 0, m_labelItalic = 0;
    TColorRef m_captionColour = 0, m_labelColour = 0;
};

// The "Make legend" dialog for the layer's charts with the number of data columns.
void OpenLegendBuilder(const std::string& projectFile, const std::string& section, int labels);
