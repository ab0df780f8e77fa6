// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// The workbooks of tests/support/make_workbooks.py (written by openpyxl and xlwt) and what
// openpyxl and xlrd read in them. The maker needs a python3 with openpyxl, xlwt and xlrd
// (scripts/install-deps installs them); the tests that use it skip without one.
namespace testsupport {

struct OracleLine {
    std::string what; // "cell", "range" or "width"
    std::vector<std::string> fields;
};

// A python3 that imports openpyxl, xlwt and xlrd; empty when there is none.
std::string WorkbookPython();
// Writes places.xlsx and places.xls into the folder; the oracle's lines, or nothing when the
// maker cannot run.
std::optional<std::vector<OracleLine>> MakeWorkbooks(const std::string& folder);
// Runs the Python text with the arguments in the maker's python3; false when it cannot run or
// fails.
bool RunWorkbookScript(const std::string& script, const std::vector<std::string>& arguments);
// What openpyxl reads in an ".xlsx" file.
std::optional<std::vector<OracleLine>> ReadWithOpenpyxl(const std::string& file);

} // namespace testsupport
