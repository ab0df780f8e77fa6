// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QComboBox;
class QPushButton;
namespace nDataRead {
class TdataRead;
}

// Where the properties of a drawing's objects go in a data table: the target column of each
// (-1 for none), the link column holding the objects' ids, and the area and length units by
// their list positions (areas: square metres, hectares, square kilometres, square yards, acres,
// square miles; lengths: metres, kilometres, yards, feet, miles).
struct TupdateTargets {
    int caption = -1;
    int area = -1;
    int length = -1;
    int style = -1;
    int seedX = -1;
    int seedY = -1;
    int link = 0;
    int areaUnit = 0;
    int lengthUnit = 0;
};

// Writes the properties of every object of the drawing, in file order, into the record whose
// link column holds the object's id: the caption as text, a polygon's area and a line's or
// polygon's length in the chosen units, the style number, and the label point's x and y.
// Objects without a record are left out. False when the drawing cannot be read.
bool UpdateTableFromDrawing(nDataRead::TdataRead& table, const std::string& drawing,
                            const TupdateTargets& targets);

// "Update data table from vector file": nine drop-down lists choose the targets; on OK the
// table is updated from the drawing.
class Tupdate : public QWidget {
public:
    Tupdate(const std::string& dataFile, const std::string& table, const std::string& drawing);
    ~Tupdate() override;

    // Shows the dialog; on OK updates the table and answers true.
    bool Run();
    // The targets the lists choose.
    TupdateTargets Targets() const;

    QComboBox* CaptionList = nullptr;
    QComboBox* AreaList = nullptr;
    QComboBox* LengthList = nullptr;
    QComboBox* StyleList = nullptr;
    QComboBox* SeedXList = nullptr;
    QComboBox* SeedYList = nullptr;
    QComboBox* LinkList = nullptr;
    QComboBox* AreaUnitList = nullptr;
    QComboBox* LengthUnitList = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void FillLists(nDataRead::TdataRead& table);

    std::string m_dataFile;
    std::string m_table;
    std::string m_drawing;
};

// "Update table from vector file": a drawing and a table are asked for, then `Tupdate.Run`.
void UpdateTableFromVectorFile();
