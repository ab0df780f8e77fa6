// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;
class QTableWidget;

namespace nDataRead {
class TdataRead;
}

// Look-up files map object ids to styles (ini text): an optional [extent] block ("min x=",
// "min y=", "max x=", "max y=", 9 decimals), then [look up] with one line per object id, "=" and
// a style (a style number, or a key=value style text); data layers with a filter end with
// "undefined=" and the style of values outside every band.

// The id list of a layer: every object id of the layer's files (those meeting the box, or all
// of them when min x equals max x) once, sorted without regard to case, each followed by "=0",
// under [look up] and after the [extent] block of a box. The file is replaced whole; false (the
// old file kept) when it cannot be written.
bool WriteLayerIdList(const std::string& projectFile, const std::string& layerSection,
                      const std::string& file, double minX, double minY, double maxX, double maxY);

// The look-up list editor of a layer's style page: shows a look-up file as a grid of ids and
// style numbers, writes each change into the file at once, and makes new files from the layer's
// ids. The owner sets the project file and the layer section first.
class TLookUp : public QWidget {
public:
    explicit TLookUp(QWidget* owner = nullptr);

    std::string projectFile;
    std::string layerSection;

    // 1 when a new file is to be made under the chosen name, 2 otherwise (a file chosen or
    // nothing).
    int AskLookUpFile(std::string& file);
    bool WriteIdList(const std::string& file, double minX, double minY, double maxX, double maxY);
    bool NewLookUpFile(const std::string& file);
    // Fills the grid from the file (its first line skipped) and sets the layer's "look up".
    void ShowLookUpFile(const std::string& file);
    const std::string& LookUpFile() const { return m_file; }

    QLabel* Label1 = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* Button2 = nullptr; // "Change file"
    QPushButton* Button3 = nullptr; // "New"

    void Button2Click();
    void Button3Click();
    // Writes the cell's new text into the file, section "look up", key = the row's id.
    void GridSetEditText(int row, int column, const std::string& text);
    // "000": style numbers of up to three digits.
    static std::string GridGetEditMask(int row, int column);

private:
    std::string m_file;
    bool m_filling = false;
};

// Prepares the data layers of a project before it is drawn: for every vector layer styled by
// "data" or labelled by "Data value", "Data table" or "Data chart" the look-up file (the
// temporary folder, the layer number, ".txt") and the labels file ("label", the number, ".txt");
// while an active SVG page is drawn (output mode 2) also the data file (the number and "a.txt")
// and "dataused.ini". The box is the view's extent and the scale picks the layers' alternates.
// A data-label layer whose database cannot be found is labelled with display labels; the project
// is left as it is. False when a temporary file could not be written (the rest is still done).
bool PrepareDataLayers(const std::string& projectFile, double minX, double minY, double maxX, double maxY,
                       double scale);

// The data file: each [look up] id that the table holds gets the whole record (`RecordPairs`),
// and every column name of the table goes into "dataused.ini" [fields] with "dummy". False when
// the data file cannot be written.
bool FillDataUsed(const std::string& dataFile, const std::string& database, const std::string& table,
                  const std::string& keyColumnName);
// "name=field|name=field..." of every column of the record; dates as "d mmm yyyy".
void RecordPairs(nDataRead::TdataRead& reader, int32_t record, std::string& text);

// The temporary files of layer n.
std::string LayerLookUpFile(int layer);
std::string LayerLabelsFile(int layer);
std::string LayerDataFile(int layer);
