// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nEquate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Tsurface;

// A new ".ter" grid whose every node is a formula over the heights of several surfaces at that
// node, such as A - B, A GREATEST B or (A + B) / 2.
//
// The surface added i-th (from 0) is the variable of the single letter "A" + i; only declared
// letters may appear in the formula. A node where a surface the formula names has no value
// (outside its extent, or its null value there), or where the formula cannot be evaluated, gets
// the output's null value -999.
class TsData {
public:
    static constexpr double kUnset = 9.9e32;
    static constexpr float kNullValue = -999.0F;
    // Letters "A" to "Z".
    static constexpr int kMaxSurfaces = 26;

    TsData();
    ~TsData();
    TsData(const TsData&) = delete;
    TsData& operator=(const TsData&) = delete;

    // Opens the file as a surface, appends it, declares its letter, widens the extent by the
    // surface's and lowers the cell width to its x cell width when smaller. A file that does not
    // open still takes its letter but neither widens the extent nor changes the cell width.
    // False when all letters are taken.
    bool AddSurface(const std::string& file);
    // Frees the surfaces, empties the evaluator's tables, clears extent and cell width.
    void Clear();
    // Parses the formula (upper-cased); true when it is valid.
    bool SetFormula(const std::string& formula);
    bool FormulaValid() const { return m_equate.Valid; }
    const std::string& FormulaError() const { return m_equate.ErrorText; }
    // The height the formula gives at the ground point (rule above).
    double ValueAt(double x, double y);
    // Writes the combined grid: trunc(width / cell) + 1 columns and trunc(height / cell) + 1 rows
    // from (min x, min y). False, writing nothing, when the window is narrower or lower than
    // one cell, the formula is not valid or the write fails. The surfaces are let go before the
    // new grid takes its name (the combiner is cleared after a write).
    bool WriteGrid(const std::string& file);

    size_t SurfaceCount() const { return m_surfaces.size(); }

    double minX = kUnset, minY = kUnset, maxX = -kUnset, maxY = -kUnset;
    double cellWidth = kUnset;
    // In place of a formula: each node takes the height of the first surface, in the order
    // added, that has a value there (the keyword "FIRST VALID" of the dialogue).
    bool firstValid = false;

private:
    std::vector<std::unique_ptr<Tsurface>> m_surfaces;
    std::vector<int> m_variables; // the evaluator's index of each surface's letter
    std::vector<char> m_named;    // per surface: its letter appears in the formula
    TEquate m_equate;
};

// `TsDataDlg`: the "Combine surfaces" frame: the file list with letters, the formula with its
// validity mark, the letters and terms that write into it.
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QStackedWidget;
class TsManage1;

class TsDataDlg : public QWidget {
public:
    explicit TsDataDlg(QWidget* owner = nullptr);

    // 0 Settings, 1 Files.
    void SelectTab(int tab);
    // Reads the formula box into the combiner and shows whether it is valid.
    void FormulaChange();
    void AddText(const std::string& text);
    // "Create new combined surface": asks for a ".ter" and writes the combined grid there.
    void CreateClick();
    bool Valid() const { return firstValid || Data.FormulaValid(); }

    TsData Data;
    bool firstValid = false;
    // Set when a grid was written to the chosen target.
    bool written = false;
    std::string target;

    QTabBar* Tabs = nullptr;
    QStackedWidget* Pages = nullptr;
    TsManage1* FilePage = nullptr;
    QLineEdit* FormulaEdit = nullptr;
    QListWidget* SurfaceList = nullptr;
    QListWidget* TermList = nullptr;
    QWidget* Mark = nullptr;
    QPushButton* CreateButton = nullptr;
    QPushButton* HelpButton = nullptr;
};

// Runs the "Combine surfaces" dialogue; true when a combined grid was written.
bool OpenCombineDialog();

// Combines the surfaces of the list into the target over the window of columns x rows nodes,
// cell apart, from (min x, min y). False, the target untouched, when the formula is not valid
// or nothing could be written.
bool CombineSurfaces(const std::string& target, const std::vector<std::string>& files, int32_t columns,
                     const std::string& formula, int32_t rows, double cellWidth, double minY, double minX);
