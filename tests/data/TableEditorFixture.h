// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "tests/base/FilePickFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// The editor pages' world: the picker's folders (FilePickTest) and a small table of places in
// "maps/": NAME (C 10), COUNT (N 5), AREA (N 9.2), WHEN (D), OK (L) and CODE (C 6), five records.
class TableEditorTest : public FilePickTest {
protected:
    // The pages are members of the tests' fixtures: the application comes first.
    TableEditorTest() { QtTestApp(); }

    // One row of the table, with its members in column order.
    struct Place {
        const char* name;
        int count;
        double area;
        TDateTime when;
        bool ok;
        const char* code;
    };

    // Built anew on each call, so a test may change its copy. "Alpha" and "alpha" differ only in
    // case, one count is negative, and neither names, counts nor dates are in sorted order.
    static std::vector<Place> Places() {
        return {
            {"Alpha", 3, 3.25, EncodeDate(2024, 1, 5), true, "A1"},
            {"beta", 12, 0.5, EncodeDate(2023, 11, 30), false, "B2"},
            {"Gamma", 7, 1234.75, EncodeDate(2020, 2, 29), true, "C3"},
            {"alpha", -3, 1, EncodeDate(1999, 12, 31), false, "D4"},
            {"Delta", 20, 10, EncodeDate(2024, 1, 6), true, "E5"},
        };
    }

    std::string MakeTable(const std::string& name, const std::string& fieldLines) {
        // The field list stays beside the table under the full name plus ".txt": places.dbf leaves
        // places.dbf.txt in the same folder.
        const std::string list = m_root.write("maps/" + name + ".txt", fieldLines);
        // Joined without a separator, so Maps() has to end in one.
        const std::string table = Maps() + name;
        std::string error;
        EXPECT_GT(WriteDbfHeader(table, list, &error), 0) << error;
        return table;
    }

    std::string MakePlaces(const std::string& name = "places.dbf") {
        const std::string file =
            MakeTable(name, "NAME,10,C,0\nCOUNT,5,N,0\nAREA,9,N,2\nWHEN,8,D,0\nOK,1,L,0\nCODE,6,C,0\n");
        ndDBF::Tdbf table;
        EXPECT_TRUE(table.OpenTable(file));
        for (const Place& place : Places()) {
            // The index of the new record, which the six writes below need. Their column numbers 0
            // to 5 follow the field list above, so reordering one means reordering the other.
            const int32_t record = table.AppendBlankRecord();
            table.WriteText(0, record, place.name);
            table.WriteInteger(1, record, place.count);
            table.WriteReal(2, record, place.area);
            table.WriteDate(3, record, place.when);
            table.WriteLogical(4, record, place.ok);
            table.WriteText(5, record, place.code);
        }
        return file;
    }

    static std::string Text(nDataRead::TdataRead& reader, int column, int32_t record) {
        // Starts empty, so a reader that leaves it untouched yields an empty text.
        std::string text;
        reader.GetText(column, record, text);
        return text;
    }

    // Collects column 0 in the reader's record order, so a test can compare the order and number
    // of rows in one check.
    static std::vector<std::string> Names(nDataRead::TdataRead& reader) {
        std::vector<std::string> names;
        for (int32_t record = 0; record < reader.RecordCount(); ++record)
            names.push_back(Text(reader, 0, record));
        return names;
    }
};

} // namespace testsupport
