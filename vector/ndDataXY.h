// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/nDataRead.h"
#include "vector/btypes.h"
#include "vector/nVectorFile.h"
#include "vector/ndDBFxy.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;

// Point objects from any table source of the table reader (dBase, CSV; Access and Excel where
// this build reads them), the columns chosen by name by the caller, and the frame with which the
// user chooses them.
//
// `TdataVec`: the caller sets `fileName`, then `Open` with the table name and the column names.
// Id and caption of a point come from the reader's key column (`SetIdColumn`). A source that is
// not a dBase table and gets no table name stays closed and reads nothing.
class TdataVec {
public:
    TdataVec();
    ~TdataVec();
    TdataVec(const TdataVec&) = delete;
    TdataVec& operator=(const TdataVec&) = delete;

    void Open(const std::string& table);
    // Positions by name (-1 when absent or nothing is open).
    void SetXColumn(const std::string& name);
    void SetYColumn(const std::string& name);
    void SetIdColumn(const std::string& name);
    // An empty name leaves the style column as it is.
    void SetStyleColumn(const std::string& name);
    // Extents of all points (inverted, ±9.9e32, for a table without records); reading starts
    // again at the first record afterwards.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY);
    // The current record as a point (kind 3); false after the last record.
    bool ReadObject(gobRec* obj);
    double PercentDone() const;
    bool IsOpen() const { return reader != nullptr && reader->SourceKind != 0; }

    std::string fileName;
    std::string tableName;
    std::unique_ptr<nDataRead::TdataRead> reader;
    int xColumn = -1;
    int yColumn = -1;
    int styleColumn = -1;
    int32_t currentRecord = 0;
};

// Point tables for the older vector file front: dBase, Access and Excel tables read through
// `TdataVec` with the front's table name and column names (one point per record, `position`
// the record number), dBase tables written through `TdDBFxy` with the front's decimals and
// point table field list. A table that does not open answers false with a line in the front's
// log.
class TpointTableVectorFile : public TvectorFile {
public:
    bool Open(const std::string& path, const Tvector& front, TvectorPlace place) override;
    bool Create(const std::string& path, const Tvector& front, TvectorPlace place) override;
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const override;
    bool ReadObject(gobRec* obj, TvectorPlace place) override;
    bool WriteObject(gobRec* obj, TvectorPlace place) override;
    double PercentDone() const override;
    void Rewind(TvectorPlace place) override;
    void Seek(int64_t to, TvectorPlace place) override;

private:
    std::unique_ptr<TdataVec> m_reader;
    std::unique_ptr<TdDBFxy> m_writer;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
};

// The frame of the column dialog: the X, Y and style column lists, each starting with "not
// selected". The dialog's OK button is enabled only while X and Y both stand on a column.
class TDataXY : public QWidget {
public:
    explicit TDataXY(QWidget* parent = nullptr);

    // Fills the three lists from the reader's columns (each item tagged with its column kind)
    // and preselects "X" or "LONG", "Y" or "LAT" and "STYLE" (any case).
    void Setup(nDataRead::TdataRead* reader);
    // Enables OK exactly when the X list and the Y list stand above item 0.
    void ComboBox2Change();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QPushButton* OKButton = nullptr;
    nDataRead::TdataRead* Reader = nullptr;
};

// Draws item `index` of one of the frame's lists: "not selected" as a plain list item, a column
// by the column-list painter (its kind's name and its name, coloured by kind).
void ComboBox1DrawItem(const TDataXY& frame, TDC& dc, const QComboBox& control, int index,
                       const TRect& rectangle, int state);

// Shows the column dialog for the table of the file; true when the user pressed OK: the names
// of the chosen X and Y columns and of the style column (empty for "not selected"). Cancel
// leaves the names as they were.
bool ChooseXYColumns(const std::string& file, const std::string& table, std::string& xColumn,
                     std::string& yColumn, std::string& styleColumn);
