// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_Data.h"

#include <algorithm>
#include <cctype>

namespace {

// Turns an attribute table into point objects by matching lower-cased column headings to the x, y
// and caption roles. `Open` has to succeed before `NextRow` gives anything; each `NextRow` then
// overwrites the public fields with one row. `Close` drops the table but leaves those fields and
// the column numbers as they were until the next successful opening of a file.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool OneOf(const std::string& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* candidate) { return name == candidate; });
}

} // namespace

TvecData::TvecData() = default;

TvecData::~TvecData() {
    Close();
}

bool TvecData::Open(const std::string& fileName, const std::string& tableName) {
    Close();
    auto table = std::make_unique<nDataRead::TdataRead>();
    if (!table->Open(fileName))
        return false;
    table->SelectTable(tableName);
    rowCount = table->RecordCount();
    xColumn = yColumn = captionColumn = -1;
    row = 0;
    latLong = false;
    for (int column = 0; column < table->ColumnCount(); ++column) {
        std::string name;
        table->ColumnName(column, name);
        name = Lower(name);
        // A role is filled while its column is still -1, so the first match wins: with the
        // headings "Long", "X" and "Lat", x is column 0, "X" is passed over and y is column 2.
        if (xColumn < 0 && OneOf(name, {"x", "easting", "long", "longitude"})) {
            xColumn = column;
            latLong = latLong || OneOf(name, {"long", "longitude"});
        } else if (yColumn < 0 && OneOf(name, {"y", "northing", "lat", "latitude"})) {
            yColumn = column;
            latLong = latLong || OneOf(name, {"lat", "latitude"});
        } else if (captionColumn < 0 && OneOf(name, {"caption", "name", "label", "id"})) {
            captionColumn = column;
        }
    }
    if (xColumn < 0 || yColumn < 0)
        return false;
    // The member takes the table once both coordinate columns are known, so `IsOpen` stays false
    // after a failed `Open`.
    m_table = std::move(table);
    return true;
}

bool TvecData::NextRow() {
    if (!m_table || row >= rowCount)
        return false;
    x = m_table->GetReal(xColumn, row);
    y = m_table->GetReal(yColumn, row);
    if (captionColumn >= 0)
        m_table->GetText(captionColumn, row, idText);
    else
        idText = std::to_string(row);
    ++row;
    // `row` has already moved on, so the first of 4 rows reports 0.25 and the last 1.
    progress = static_cast<double>(row) / rowCount;
    return true;
}

void TvecData::Close() {
    if (m_table)
        m_table->Close();
    m_table.reset();
}
