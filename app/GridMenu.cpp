// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GridMenu.h"

#include "app/MapCommands.h"
#include "app/nGrid.h"
#include "app/nMenu.h"
#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/InputQuery.h"
#include "styles/nDlgColour.h"

#include <QAction>

#include <algorithm>
#include <iterator>

namespace {

// Links the grid items of the menus to the shared grid settings, in both directions. A click finds
// its item by name, changes the settings and posts a repaint, while RefreshGridMenu reads the same
// settings back into captions and check marks. Positions in the tables carry meaning: a side item
// and its tag share an index, and a style item's index is the style number itself. Reordering a
// table therefore changes behaviour.
constexpr const char* kSideItems[] = {"ShowGridNone",     "ShowGridAuto",      "ShowGrid1Metre",
                                      "ShowGrid10Metres", "ShowGrid100Metres", "ShowGrid1Km",
                                      "ShowGrid10Km",     "ShowGrid100Km",     "ShowGridCustom"};
// Their tags: the side in metres (none, automatic and custom carry 0).
constexpr int32_t kSideTags[] = {0, 0, 1, 10, 100, 1000, 10000, 100000, 0};
constexpr const char* kStyleItems[] = {"SolidLines",           "DottedLines",
                                       "SpotsAtIntersections", "SolidMajorDottedMinor",
                                       "SolidMajorMinorSpots", "DottedMajorMinorSpots"};

// The array length is deduced, so the tables can grow without a count to maintain. The result is
// -1 for an unknown name.
template <size_t N> int IndexIn(const char* const (&names)[N], const std::string& name) {
    for (size_t i = 0; i < N; ++i)
        if (name == names[i])
            return static_cast<int>(i);
    return -1;
}

// Cancelling, text that is no number, and zero or negative values leave both the side and the
// automatic flag as they were. The number is taken as it is, in the unit grid.side already uses.
void AskCustomSide(TgridSettings& grid) {
    std::string text = FormatFixed(grid.side, 2);
    if (!platform::InputQuery("Enter grid size", "Grid spacing", text))
        return;
    double side = 0;
    if (!ParseReal(text, side) || side <= 0)
        return;
    grid.side = side;
    grid.automatic = false;
}

} // namespace

bool IsGridMenuItem(const std::string& name) {
    return IndexIn(kSideItems, name) >= 0 || IndexIn(kStyleItems, name) >= 0 || name == "GridColour" ||
           name == "NumberGrid" || name == "ShowCentre";
}

void GridMenuClick(const std::string& name, int32_t tag) {
    TgridSettings& grid = GridSettings();
    if (const int side = IndexIn(kSideItems, name); side >= 0) {
        if (name == "ShowGridAuto") {
            // The side is left alone; the flag alone makes RefreshGridMenu mark the automatic
            // item.
            grid.automatic = true;
        } else if (name == "ShowGridCustom") {
            AskCustomSide(grid);
        } else {
            // The side in the project's linear unit: the tag times one metre in that unit.
            grid.side = tag * MetresToLinearUnit(1.0);
            // "ShowGridNone" passes here too: with tag 0 the side becomes 0, which RefreshGridMenu
            // reads as no grid once automatic is off.
            grid.automatic = false;
        }
    } else if (const int style = IndexIn(kStyleItems, name); style >= 0) {
        grid.style = style;
    } else if (name == "GridColour") {
        grid.colour = PickColour(grid.colour, "Choose grid colour");
    } else if (name == "NumberGrid" || name == "ShowCentre") {
        if (name == "NumberGrid")
            grid.label = !grid.label;
        else
            grid.centre = !grid.centre;
        // Both switches are written whichever one changed, so the file holds the pair as it is in
        // memory.
        const std::string file = PathOfConfigFile();
        IniWriteYesNo(file, "defaults", "grid label", grid.label);
        IniWriteYesNo(file, "defaults", "grid centre", grid.centre);
        // The switches ask for a full redraw besides the live repaint posted at the end; side,
        // colour and style post only the latter.
        PostCommand(kRedraw, 0);
    } else {
        // A name that is no grid item posts nothing.
        return;
    }
    PostCommand(kLiveRepaint, 0);
}

void RefreshGridMenu(const std::function<QAction*(const std::string&)>& item) {
    const TgridSettings& grid = GridSettings();
    if (QAction* showGrid = item("ShowGrid"))
        showGrid->setText(QString::fromStdString("Screen grid  [" + GridSideText() + "]"));
    int checkedSide = -1;
    if (grid.automatic) {
        checkedSide = IndexIn(kSideItems, "ShowGridAuto");
    } else if (grid.side <= 0) {
        checkedSide = IndexIn(kSideItems, "ShowGridNone");
    } else {
        // Custom is the fallback, replaced when the side equals a fixed one. In metres, 1000
        // matches index 5, "ShowGrid1Km", while 250 stays custom; a custom entry of 100 marks the
        // 100 metre item.
        checkedSide = IndexIn(kSideItems, "ShowGridCustom");
        // The product is formed exactly as in GridMenuClick, which lets the doubles be compared
        // with ==; change both together. Tags of 0 are passed over, as they name no fixed side.
        for (size_t i = 0; i < std::size(kSideTags); ++i)
            if (kSideTags[i] > 0 && grid.side == kSideTags[i] * MetresToLinearUnit(1.0))
                checkedSide = static_cast<int>(i);
    }
    // Each item is set, not just the chosen one, so the previous mark is cleared. The lookup may
    // return null for an item, which is then skipped.
    for (size_t i = 0; i < std::size(kSideItems); ++i)
        if (QAction* each = item(kSideItems[i]))
            SetMenuChecked(each, static_cast<int>(i) == checkedSide);
    for (size_t i = 0; i < std::size(kStyleItems); ++i)
        if (QAction* each = item(kStyleItems[i]))
            SetMenuChecked(each, static_cast<int>(i) == grid.style);
    if (QAction* number = item("NumberGrid"))
        SetMenuChecked(number, grid.label);
    if (QAction* centre = item("ShowCentre"))
        SetMenuChecked(centre, grid.centre);
}
