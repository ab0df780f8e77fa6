// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/data/DbfTestTables.h"

#include "data/ndDBF.h"

std::string DbfTest::MakeTable(const std::string& name, const std::string& lines) {
    const std::string list = folder.write(name + ".txt", lines);
    const std::string table = folder.file(name);
    std::string error;
    EXPECT_GT(WriteDbfHeader(table, list, &error), 0) << error;
    return table;
}
