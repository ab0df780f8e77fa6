// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
namespace nDataRead {
class TdataRead;
}

// Sorting a table on one column, and the sort dialog of the grid page's row menu.

// The new order of the records: the texts are the column's display texts in stored record order
// (padded on the left with "0" to 20 characters first when `numeric`, so that numbers sort by
// that text, not by value); they are ordered without regard to case, equal texts in reverse
// record order; a descending sort is the reverse of the whole ascending order.
std::vector<int32_t> SortedRecordOrder(const std::vector<std::string>& texts, bool numeric, bool ascending);
// Sorts the whole table (a found set is not used): the records are written in the new order into
// "temp.dbf" of the temporary folder, which then replaces the reader's file; the reader is opened
// again on it. True when the table was sorted; on a failure the file is left as it was.
bool SortTableOnColumn(nDataRead::TdataRead& reader, int column, bool ascending);

class TDataSort : public QWidget {
public:
    explicit TDataSort(QWidget* parent = nullptr);
    void SetReader(nDataRead::TdataRead* reader);
    // Sorts on the chosen column in the ticked order.
    bool SortTable();

    QLabel* Label1 = nullptr;
    QListWidget* List = nullptr;
    QCheckBox* CheckBox1 = nullptr;

private:
    nDataRead::TdataRead* m_reader = nullptr;
};

// The dialog "Sort"; true when the table was sorted.
bool SortTableDialog(nDataRead::TdataRead& reader);
