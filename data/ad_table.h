// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DataVariant.h"
#include "data/ad_base.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// A small attribute table held wholly in memory: a typed column model and a list of records,
// each found by a text key (without regard to case). Records keep the order in which they were
// added; the row of every accessor is the position in that order.

// One record: one value per column of the model, in column order.
class Trecord {
public:
    std::vector<TVariant> values;
};

class Ttable {
public:
    Tcolumns Columns;
    // Called by LoadColumns once the columns are read.
    std::function<void(Ttable&)> OnColumnsLoaded;

    void Clear();
    int Count() const { return static_cast<int>(m_records.size()); }
    std::string KeyOf(int row) const;
    // The row of the record with the key; a missing key appends a record holding the columns'
    // default values.
    int FindOrAdd(const std::string& key);
    // A row or column outside the table gives a null value; SetValue then does nothing. A record
    // made before a column was added grows when a value is set for that column.
    void GetValue(int column, int row, TVariant& value) const;
    void SetValue(int column, int row, const TVariant& value);
    // Throws TVariantError when the value is no number.
    double GetReal(int column, int row) const;
    // The value as text by the column's type; never fails.
    void GetText(int column, int row, std::string& text) const;

    // Adds or updates records from key=value lines: a line without "=" is keyed by its line
    // number (from 0) and is wholly the value; a value in braces loses them and a leading
    // "data="; the value's comma fields go to the columns in order.
    void LoadFromLines(const std::vector<std::string>& lines);
    void LoadRecords(const std::vector<std::string>& lines) { LoadFromLines(lines); }
    // The fields of the lines that their column's type cannot hold: a number or date column
    // given a text that is neither, in line order. The loads store such a field as the column
    // model converts it (0 for a number, today for a date) and go on.
    struct CellFault {
        std::string key; // of the record's line
        int column = 0;
        std::string text;   // the field as given
        std::string reason; // "is no whole number"
    };
    std::vector<CellFault> CellFaults(const std::vector<std::string>& lines) const;
    // Clears records and columns and reads an ini-style table file: [columns] one column
    // definition per key, [records] one record per key.
    void LoadFromIni(const std::string& path);
    // Clears records and columns and reads only [columns]; then OnColumnsLoaded.
    void LoadColumns(const std::string& path);

private:
    void ReadColumnSection(const std::string& path);
    // The next field of a record's value, a text column's remaining quotes removed.
    std::string NextField(std::string& value, int column) const;
    void StoreFields(int row, std::string value, int fieldCount);

    std::vector<std::pair<std::string, std::unique_ptr<Trecord>>> m_records;
    std::unordered_map<std::string, int> m_rowOfKey; // keys case-folded
};

namespace ad_DBF {
class Tdbf;
}
namespace ad_Access {
class TAccess;
}
namespace ad_Excel {
class Txls;
}
namespace ad_csv {
class Tcsv;
}

// Imports one table of a data file into a Ttable. The kind is the file's type code: 15 a dBase
// table, 16 a desktop database, 20 and 27 comma-separated text (row 1 the column names), 24 and
// 134 a workbook, 88 an ini-style table file; other kinds import nothing and report nothing.
// dBase, database and text tables keep their column names; a workbook sheet gives columns named
// "0", "1", ... with the header texts as captions. Record keys are "1", "2", ... in source order.
class TtableIE {
public:
    TtableIE();
    ~TtableIE();
    TtableIE(const TtableIE&) = delete;
    TtableIE& operator=(const TtableIE&) = delete;

    std::string FileName;
    std::string TableName;
    int32_t Kind = 0;
    Ttable Table;

    // Remembers the file and opens the reader of its kind.
    void SetFile(const std::string& path);
    // Clears the records and takes the column model of the named table.
    void SetTable(const std::string& name);
    // Every record of the source, keyed "1", "2", ... in source order.
    void ReadRecords();

private:
    std::unique_ptr<ad_DBF::Tdbf> m_dbf;
    std::unique_ptr<ad_Access::TAccess> m_access;
    std::unique_ptr<ad_Excel::Txls> m_xls;
    std::unique_ptr<ad_csv::Tcsv> m_csv;
};
