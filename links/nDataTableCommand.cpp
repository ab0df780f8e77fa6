// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nDataTableCommand.h"

#include "base/aError.h"
#include "base/nFilePick.h"
#include "base/nTypes.h"
#include "data/ndData.h"
#include "data/ndDataEdit.h"
#include "data/ndDataPick.h"

namespace {

// Turns a command number and a text argument into a call of the table editor or of a tool on
// tables. The argument is cut and split at its first "|" before the switch, so the codes that use
// it work on the same file and table parts. The codes that let the user choose ignore it and end
// quietly when a chooser returns false.
constexpr size_t kArgumentCut = 255;
constexpr int kTableChooserSlot = 0;
constexpr int kDrawingSlot = 5;

// The user chooses a drawing, its data table and link column, and a dBase file to write; the
// records of the drawing's objects are extracted into it.
void ExtractForChosenDrawing() {
    std::string drawing, dataFile, table, linkColumn, target;
    // The choosers run in this order, and the first to return false ends the command before
    // anything is extracted.
    if (!ChooseFile(kDrawingSlot, drawing, "dra") ||
        !ChooseLinkedTable(kTableChooserSlot, dataFile, table, linkColumn, false) ||
        !ChooseSaveFile(kTableChooserSlot, target, "dbf"))
        return;
    std::string failure;
    if (!ExtractDataForDrawing(drawing, target, dataFile, table, linkColumn, failure))
        ShowError(failure);
}

} // namespace

bool RunDataTableCommand(int code, int mode, const std::string& argument) {
    std::string text = argument;
    if (text.size() > kArgumentCut)
        text.resize(kArgumentCut);
    const size_t bar = text.find('|');
    // Without a bar the count is npos and the whole text is the file. "a.mdb|Roads" gives "a.mdb"
    // and "Roads"; a second bar would stay in the table part.
    const std::string file = text.substr(0, bar);
    const std::string table = bar == std::string::npos ? std::string() : text.substr(bar + 1);
    switch (code) {
    case 0:
        return true;
    case 100: {
        std::string chosen, chosenTable;
        if (ChooseTableToRead(kTableChooserSlot, chosen, chosenTable))
            EditDataFile(chosen, chosenTable, 1);
        return false;
    }
    case 101:
        // The CSV test has to come before the general bar case, which would otherwise take these
        // arguments as well.
        if (bar != std::string::npos && FileTypeOf(table) == FileTypeCsv)
            EditCsvWorkTable(file, table, 1);
        else if (bar != std::string::npos)
            EditDataFile(file, table, 1);
        else if (FileTypeOf(file) == FileTypeDbase)
            EditDbfTable(file, file, 1);
        else
            EditDataFile(file, "", 1);
        return false;
    case 102:
        return EditDbfTable(file, "", mode == -1 ? -3 : 3);
    case 103: {
        std::string drawing;
        if (ChooseFile(kDrawingSlot, drawing, "dra"))
            GenerateDatabaseDialog(drawing);
        return false;
    }
    case 104:
        ExtractForChosenDrawing();
        return false;
    default:
        return false;
    }
}
