// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nUtils.h"
#include "layout/nLegItem.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTimer;
class TDlgBands;
class TFiltLeg;
namespace nDataRead {
class TdataRead;
}

// One entry of the filter editor: a band, or the last entry for the values in no band. Sizes are
// millimetres; the colour is red + 256 x green + 65536 x blue.
struct TfilterEntry {
    std::string name;
    int style = 0;
    int32_t colour = 0;
    int type = 0;
    double size = 0;
    double symbolSize = 0;
};

// The filter editor ("Data bands"): shapes the filter file of a layer's data column. It reads
// the column's values through the layer's table reader, makes one band per distinct text value,
// two bands for a yes/no column or number and date bands through the value bands frame, and
// writes every change into the filter file at once. The project file and layer section give the
// layer's "data column" and "null value"; the style set gives the style numbers.
class TDlgFilter : public QDialog {
public:
    TDlgFilter(QWidget* owner, const std::string& projectFile, const std::string& layerSection,
               const std::string& styleSet, nDataRead::TdataRead* reader);
    ~TDlgFilter() override;

    void LoadFilter(const std::string& path);
    void ScanData();
    void SaveFilter();
    void SetSampleKind(int kind); // 0 all kinds, 1 lines, 2 polygons, 3 symbols
    // A row of the type list for graded lines or symbols: a sample of the type alone.
    void GobBoxDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;
    // The sample cell of a grid row (from 1): the band's style, or its colours.
    void GridDrawSample(TDC& dc, int row, const TRect& rectangle, int state);
    // The sample of a style of the style set, as the grid and the style list show it.
    void DrawStyleCell(TDC& dc, int styleNumber, const TRect& rectangle);
    void SetColours(bool flag);
    void SetGraded(bool flag);
    void BandsChanged();
    void CaptionsChanged();

    void OKBtnClick();
    void GridClick(int row, int column); // the row as the grid counts it, 0 the header
    void StyleBoxChange(int index);
    void obTypeBoxChange(int index);
    void CheckBox1Click();
    void CheckBox2Click();
    void TabsChange(int index);
    void GobBoxChange(int index);
    void BandListChange(int index);
    void Timer1Timer();

    // The entries, bands from band 1 up, the undefined entry last.
    const std::vector<TfilterEntry>& Entries() const { return m_entries; }
    // The entry a grid row (from 1) shows: the highest band in row 1, the undefined entry in the
    // last row.
    int EntryOfRow(int row) const;
    int ModeIndex() const { return m_modeIndex; }
    int SampleKind() const { return m_sampleKind; }
    int ColumnKindCode() const { return m_kind; }
    TDlgBands* BandsFrame() const { return m_bandsFrame; }
    TFiltLeg* LegendFrame() const { return m_legendFrame; }
    void emfButClick();

    QTabBar* Tabs = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* obTypeBox = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* GobBox = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* BandList = nullptr;
    QTableWidget* Grid = nullptr;
    QComboBox* StyleBox = nullptr;
    QPushButton* emfBut = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer1 = nullptr;

private:
    bool TextOrYesNo() const { return m_kind == 1 || m_kind == 5; }
    bool NumberOrDate() const { return !TextOrYesNo(); }
    int BandCount() const;
    std::string EntrySection(int entry) const;
    void ShowGrid();
    void UpdateTypeList();
    void ShowFilterPage(bool visible);
    void RefreshNames();
    void EnsureBandsFrame();
    void ShowLegendPage(bool visible);
    void RefreshLegend();

    std::string m_project, m_section, m_styleSet, m_filter;
    nDataRead::TdataRead* m_reader = nullptr;
    int m_column = -1;
    int m_kind = 0;
    int m_modeIndex = 1;
    int m_sampleKind = 2;
    bool m_colours = false;
    bool m_graded = false;
    bool m_loading = false;
    int m_styleRow = -1;
    std::vector<TfilterEntry> m_entries;
    TlegItem m_samplePainter;
    std::vector<std::string> m_textValues;
    TDlgBands* m_bandsFrame = nullptr; // a child of the dialog
    TFiltLeg* m_legendFrame = nullptr; // a child of the dialog, made when its page first shows
};

// Edits the filter file in the filter editor; the file is copied to "filter.old" in the
// temporary folder first and restored from it unless the dialog ends with OK. True on OK.
bool EditFilterFile(const std::string& projectFile, const std::string& layerSection,
                    const std::string& styleSet, nDataRead::TdataRead* reader, const std::string& filterFile);
