// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "layout/nFrame.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabBar;
class QTabWidget;
class TDlgColour;
class TDlgFont2;
class TKTdlg;

// The frame editor: designs the map frame of a page's map box (border and collar, grid,
// graticule, scale bars, texts). It edits one `Tframerec` in memory; every page writes its
// changes straight into the record, and nothing reaches a file before OK, apart from saving a
// definition (".fra", section "Frame" in the page templates folder). Loading a definition
// replaces every field of the record, the preview ones included, and makes the pages again.

// A choice list: captions with the values they stand for. The stored value selects its row
// (none when it is not among them); a choice calls `onChoose` with the value.
QComboBox* MakeValueList(QWidget* owner, const std::vector<std::pair<std::string, int32_t>>& rows, int32_t stored,
                         std::function<void(int32_t)> onChoose);
// A paper size edit: the value in the paper size unit, a change typed while it has the focus
// parsed and handed on in millimetres.
QLineEdit* MakePaperSizeEdit(QWidget* owner, double millimetres, std::function<void(double)> onChange);

// The rows of the page lists (their captions as shown and the values stored).
std::vector<std::pair<std::string, int32_t>> GridIntervalRows();
std::vector<std::pair<std::string, int32_t>> HeavyLineRows();

class TDlgFrame : public QWidget {
public:
    TDlgFrame(QWidget* owner, TKTdlg* dialog, const std::string& pageFile, const std::string& boxSection);
    ~TDlgFrame() override;

    Tframerec& Record() { return *m_record; }
    // The page of the number (1 border .. 5 text), made when first asked for.
    QWidget* Page(int number);
    void CollarClick();
    void LoadDefinitionClick();
    void SaveDefinitionClick();
    // Refreshes the tint, width and border colour controls from the record.
    void ShowBorder();

    QTabWidget* Tabs = nullptr;
    QLineEdit* WidthEdit = nullptr;
    QComboBox* TintList = nullptr;
    TDlgColour* BorderColour = nullptr;
    QCheckBox* CollarBox = nullptr;

private:
    void MakeTabs();

    TKTdlg* m_dialog;
    std::string m_pageFile;
    std::string m_boxSection;
    std::unique_ptr<Tframerec> m_record;
    std::array<QWidget*, 6> m_pages{};
    TColorRef m_borderColour = 0;
};

// Grid, Lat/Long, Scale bars and Text pages; Text holds the Title, Corner text and Other text
// pages.
QWidget* MakeGridPage(QWidget* owner, Tframerec& record);
QWidget* MakeGraticulePage(QWidget* owner, Tframerec& record);
QWidget* MakeScaleBarPage(QWidget* owner, Tframerec& record);
QWidget* MakeTextPage(QWidget* owner, Tframerec& record);

// Shows the editor ("Frame editor") on the box; the record's preview centre and scale take the
// given ones and its preview size the box's. OK saves the record into the box section.
bool OpenFrameEditor(const std::string& pageFile, const std::string& boxSection, double scale, double centreY,
                     double centreX, double boxHeightMM, double boxWidthMM);
