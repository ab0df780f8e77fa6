// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TKTdlg;
namespace nDataRead {
class TdataRead;
}

// The row order that every page of the table editor shares, and the find page that makes it.
//
// Rows count from 0 in the row order; a record is the reader's 0-based record number. With the
// found-set flag off the rows are all records in stored order and the found list is empty; with
// it on the rows are the found list, in its order, even when it is empty (a search that found
// nothing shows no rows). The found list may hold a record more than once.
//
// Conditions by column kind (their codes are the tags of the list items): text 1 equal to,
// 2 starts with, 3 ends with, 4 contains; numbers 10 =, 11 >, 12 >=, 13 <, 14 <=, 15 A <= x < B,
// 16 A < x < B, 17 A < x <= B, 18 A <= x <= B; dates 31 =, 32 <, 33 <=, 34 >, 35 >=, 36 between
// (both dates excluded), 37 between or on; Yes/No 40 true, 41 false.

// The values a search compares with, read once per search from the value boxes.
struct TFindValues {
    std::string first;  // lower-cased text of the first box
    std::string second; // lower-cased text of the second box
    double a = 0;       // the first text as a number (0 when it is none)
    double b = 0;
    TDateTime firstDate = 0; // whole days
    TDateTime secondDate = 0;
};

// Whether a field text (as the reader's `GetText` gives it) meets the condition. Texts compare
// lower-cased; "ends with" tries only the first occurrence of the search text; an empty search
// text meets no "starts", "ends" or "contains" condition. A field or a value that is no number
// counts as 0. A date field is its stored eight digits (yyyymmdd); one that is no valid date
// meets no date condition. Yes/No fields match by their letter: "y" true, "n" false.
bool FindConditionMatches(int code, const std::string& fieldText, const TFindValues& values);

class TDataFind : public QWidget {
public:
    explicit TDataFind(QWidget* parent = nullptr);

    // ---- the row order
    void SetReader(nDataRead::TdataRead* reader);
    nDataRead::TdataRead* Reader() const { return m_reader; }
    void Clear();
    // The record whose key column (the first) equals the text is appended, and the flag goes on;
    // a text that matches no record changes nothing.
    void AddRecordOf(const std::string& text);
    void RemoveAt(int row);
    // The found list replaced, flag on (a caller that moved the records behind it).
    void SetFoundList(std::vector<int32_t> records);
    int32_t RecordOf(int row) const;
    int32_t RowCount() const;
    // The sum of the column's numbers (`TdataRead::GetNumber`) over the rows; 0 with no rows.
    double SumColumn(int column) const;
    bool FoundSetActive() const { return m_found; }
    const std::vector<int32_t>& FoundList() const { return m_foundList; }

    // ---- the search
    // The condition list for the column kind; its first condition is chosen.
    void SetColumnKind(int kind);
    void SelectCondition(int code);
    int Condition() const { return m_condition; }
    // Narrows the found list when it holds entries (from its last entry to its first), else
    // appends every matching record of the table.
    void Search();
    // The find dialog's OK event: the flag goes on and the dialog closes with OK.
    void KeepFoundSet();
    void Button1Click();
    void Button2Click();

    // The find dialog for the column (which becomes the search column), in a dialog shell
    // captioned "Find on" and the column name in double quotes. True when it closed with OK.
    // Afterwards the page is given back to its parent, hidden.
    bool RunFindDialog(int column, const QString& fontName);

    int SearchColumn = 0;
    int KeyColumn = 0;

    QLabel* Label3 = nullptr;
    QListWidget* options = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QDateEdit* DatePick = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QDateEdit* DatePick2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    TFindValues ReadValues() const;

    nDataRead::TdataRead* m_reader = nullptr;
    int m_condition = 0;
    std::vector<int32_t> m_foundList;
    bool m_found = false;
    TKTdlg* m_dialog = nullptr;
};
