// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The command word "convert file": a file into another by the kinds of both names.
//
// - a drawing (".dra") into ".csv" or ".dbf": the layer's table (`ExportLayerTable`), the options
//   being its column list;
// - a ".dbf" table into ".csv", a ".csv" table into ".dbf";
// - a BMP, TIFF or JPEG image into the image format of the target's name, with a world file
//   that places it where the source's calibration does;
// - any other vector file into any vector file: every object copied into a file of the target's
//   format; a shapefile's attribute table goes along (into a drawing target with an integer
//   column "KT_ID" holding each record's position counted from 0).
// Other pairs do nothing. Every target is written beside itself and renamed into place, so a
// failed conversion leaves the old target whole.

// One column of a layer table: a built-in name ("ID", "CAPTION", "STYLE", "STYLENAME", "AREA",
// "HECTARES", "LENGTH", "X"/"Y" of a "SEED" or "X,Y" name), a style-name column of a style set
// file, a column linked to a data table, or a name the export does not know (empty values).
struct TlayerColumn {
    enum Kind { Id, Caption, Style, StyleName, Area, Hectares, Length, X, Y, Linked, Other };
    Kind kind = Other;
    std::string name;     // the column's name in the target (upper case)
    int decimals = -1;    // "SEED:<n>" and "X,Y:<n>": the decimals given, -1 none
    std::string styleSet; // StyleName: the style set file
    std::string linkKey;  // Linked: "ID", "CAPTION" or "STYLE"
    std::string dataFile; // Linked: the data file, table, key and value columns
    std::string table;
    std::string keyColumn;
    std::string valueColumn;
};

// The columns of an options text: "ID" first, then each ";"-separated column text (cut
// outside double quotes, trimmed). A "SEED" or "X,Y" text gives two columns.
std::vector<TlayerColumn> LayerColumnsOfOptions(const std::string& options);

// The drawing's objects of kinds 1 to 4, one row each in file order, into a ".csv" or ".dbf"
// table; false with the reason when the drawing cannot be read or the target not written.
bool ExportLayerTable(const std::string& drawing, const std::string& target, const std::string& options,
                      std::string* error);

bool ConvertFile(const std::string& source, const std::string& target, const std::string& options,
                 std::string* error);
