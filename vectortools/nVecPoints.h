// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

#include <cstdint>
#include <memory>
#include <string>

class QComboBox;
class QPushButton;
struct gobRec;
namespace nDataRead {
class TdataRead;
}

// Layouts of X and Y texts, by their place in the format list.
enum TangleLayout : int {
    AngleNumber = 0,          // integer or decimal number
    AngleDegMinPacked = 1,    // dddmm.mmm
    AngleDegMinColon = 2,     // ddd:mm.mmm
    AngleDegMinMarks = 3,     // ddd°mm.mmm'
    AngleDegMinSecPacked = 4, // dddmmss.sss
    AngleDegMinSecColon = 5,  // ddd:mm:ss.sss
    AngleDegMinSecMarks = 6,  // ddd°mm'ss.sss"
};

// The text of a coordinate in degrees and minutes (and seconds) as decimal degrees. Any run of
// characters other than digits, "." and a leading "-" separates fields; empty fields (from a
// closing mark) do not count. A "-" before the first digit makes the whole value negative.
// Degrees are whole numbers, minutes and seconds reals; a missing field counts as 0. Layout 0
// reads the text as a plain number.
double ParseAngle(const std::string& text, int layout);

// Whether a direction field keeps its coordinate positive: by its column kind (1 text, 5 yes/no,
// 3 and 6 numbers) the text is not "west", "w", "south" or "s" in any case, the logical value,
// the number above 0; other kinds count as positive.
bool PositiveSideOfField(int kind, const std::string& text, bool logical, double number);

// The page "Choose columns" of a point-table import (dBase, desktop database, workbook or CSV
// tables) and the reader that turns each record into a point symbol: which column holds the ID,
// X, Y, display label and style number, how X and Y are written and which way they point.
class TVecPoints : public QFrame {
public:
    explicit TVecPoints(QWidget* parent = nullptr);
    ~TVecPoints() override;

    // Opens the table and fills the lists with their defaults; false when no table opened.
    bool OpenTable(const std::string& fileName, const std::string& tableName);
    // Opens the table again and keeps the lists' choices.
    bool Reopen(const std::string& fileName, const std::string& tableName);
    // Reads every record as a point, widens the extents by each, and starts again at record 0.
    void ScanExtents(double& xmin, double& ymin, double& xmax, double& ymax);
    // The next record as a point symbol; false when the records are exhausted or Escape is down.
    bool ReadPoint(gobRec* obj);
    int PercentRead() const;
    int32_t CurrentRecord() const { return m_record; }

    // The coordinate text read with the chosen layout.
    double ParseAngle(const std::string& text) const;
    bool PositiveSide(int column, int32_t record);

    QComboBox* IdColumn = nullptr;
    QComboBox* XColumn = nullptr;
    QComboBox* YColumn = nullptr;
    QComboBox* LabelColumn = nullptr;
    QComboBox* StyleColumn = nullptr;
    QComboBox* XDirection = nullptr;
    QComboBox* YDirection = nullptr;
    QComboBox* Format = nullptr;
    QPushButton* PreviewData = nullptr;

private:
    void FillLists();
    double Ordinate(QComboBox* column, QComboBox* direction);

    std::unique_ptr<nDataRead::TdataRead> m_table;
    int32_t m_record = 0;
};
