// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class TemfFrame;

// The "Legend" page of the filter editor: the legend's width, its two fonts, the captions and
// extra spaces of its rows and whether the undefined entry and the footnote appear. Every change
// goes into the filter file at once and the legend metafile is drawn again.
class TFiltLeg : public QWidget {
public:
    // Without a style set the main configuration's set is used.
    TFiltLeg(QWidget* owner, const std::string& styleSet);

    void Bind(const std::string& filterFile);
    // Writes the two include flags and draws the legend again.
    void Refresh();
    // Edits the caption of the section, one memo line per "|"-separated part; true on OK.
    bool EditCaption(const std::string& section);

    void Button1Click(QPushButton* sender); // "Change title font" or "Change legend font"
    void CheckBox1Click();                  // either include box
    void Edit2Change();
    void Button3Click(); // "Save as EMF file"
    void TabsChange(int index);
    void gridMouseDown(int row, int column); // the row as the grid counts it, 0 the header
    // The filter's bands changed in number: the rows follow and the legend is drawn again.
    void SetBandCount(int bands);
    // Fills the grid's cells from the filter file.
    void ShowCells();

    // The section a grid row (from 1) shows, empty past the last row.
    std::string SectionOfRow(int row) const;
    const std::string& PreviewFile() const { return m_preview; }

    bool FillsOnly = false;
    std::function<void()> OnCaptionsChanged;

    QTabBar* Tabs = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Units1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QTableWidget* grid = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    // The preview of the legend, made by `Bind`.
    TemfFrame* view = nullptr;

private:
    void SetRows();
    void WriteFlags();

    std::string m_filter;
    std::string m_styleSet;
    std::string m_preview;
    int m_bands = 0;
    double m_width = 0;
    bool m_bound = false;
};
