// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "render/nFilt.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace nDataRead {
class TdataRead;
}

// The join of a data layer to its attribute table: the link column holds the object ids, the
// data column gives each record's style (a style number, the name of a style of the layer's
// style set, or a value that a filter file turns into a key=value style text) and the size
// column the size of its data chart.
//
// The reader is the caller's (opened on the table before the columns are set, closed after);
// the filter belongs to the link. Columns unknown to the table are -1: their fields read empty
// and a link without its key column finds no record.
class TdbLink {
public:
    explicit TdbLink(nDataRead::TdataRead* reader = nullptr);
    ~TdbLink();
    TdbLink(const TdbLink&) = delete;
    TdbLink& operator=(const TdbLink&) = delete;

    void SetReader(nDataRead::TdataRead* reader) { m_reader = reader; }
    nDataRead::TdataRead* Reader() const { return m_reader; }

    // -1 without a reader or such a column.
    int ColumnIndex(const std::string& name) const;
    // "unknown" without a reader.
    void ColumnName(int column, std::string& name) const;
    // True when the table has the column; the data and size columns keep its type code.
    bool SetLinkColumn(const std::string& name);
    bool SetDataColumn(const std::string& name);
    bool SetSizeColumn(const std::string& name);
    // A name without "." is no filter. The old filter goes; a new one takes the link's null
    // value and text.
    void SetFilter(const std::string& fileName);
    void SetStyleFile(const std::string& fileName);

    // The first record whose key field (its display text) equals the key without regard to case;
    // -1 for none. The result becomes the current record.
    int32_t FindKey(const std::string& key);
    // The field of the current record: dates as "d mmm yyyy", others as stored; empty for an
    // unknown column or no current record.
    void FieldText(int column, std::string& text);
    // The record's style text through the filter, by the data column's type code.
    void FilterStyle(int32_t record, std::string& text);
    // The record's style number without a filter.
    int32_t StyleNumber(int32_t record);
    // The chart size of the key's record, 0 when there is none.
    double SizeOfKey(const std::string& key);

    // Rewrites the look-up file: every id line whose id has a record gets that record's style
    // ("style=" and a number, or the filter's text); the others are dropped; with a filter the
    // line "undefined=" and its undefined style ends the file. The header lines up to "[look up]"
    // stay. The file is replaced whole (temporary file and rename); false when it cannot be
    // read or written, the old file then left as it was.
    bool WriteLookUp(const std::string& lookUpFile);

    const TFilt* Filter() const { return m_filter.get(); }
    int KeyColumn() const { return m_keyColumn; }

    double nullValue = -99;
    std::string nullText;
    std::string filterFile;
    std::string styleFile;
    std::string Error;

private:
    int KindOf(int column) const;
    void FillKeyCache();

    nDataRead::TdataRead* m_reader = nullptr;
    std::unique_ptr<TFilt> m_filter;
    int m_keyColumn = -1;
    int m_dataColumn = -1, m_dataKind = 0;
    int m_sizeColumn = -1, m_sizeKind = 0;
    int32_t m_currentRecord = -1;
    std::vector<std::string> m_styleNames;
    bool m_styleNamesLoaded = false;
    // Lower-cased key texts -> their first record, filled from the column `m_cacheColumn`.
    std::unordered_map<std::string, int32_t> m_keyCache;
    int m_cacheColumn = -1;
};

// "d mmm yyyy" of a day number (1 Jan 2000).
std::string DayMonthNameYear(double date);
