// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase.h"
#include "platform/ByteOrder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

// A test fixture whose temporary folder (work files of the table classes) lies in its own
// fresh folder, and a helper that makes a table from field-list lines.
class DbfTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedTemp = TempFolder();
        m_savedTempData = TempDataFolder;
        SetTempFolder(folder.file("work/"));
        CreateFolderPath(folder.file("work/"));
        TempDataFolder = folder.file("work/");
    }
    void TearDown() override {
        SetTempFolder(m_savedTemp);
        TempDataFolder = m_savedTempData;
    }

    // Writes the lines as a field list and makes the table; the table's path.
    std::string MakeTable(const std::string& name, const std::string& lines);
    // Four places in the columns NAME (C 10), COUNT (N 5), AREA (N 9.2), WHEN (D), OK (L) and
    // CODE (C 6); "Alpha" and "alpha" share the count 3, and beta's code holds a comma.
    std::string MakePlaces(const std::string& name = "places.dbf");

    testsupport::TempFolder folder;

private:
    std::string m_savedTemp;
    std::string m_savedTempData;
};

// Little-endian integers of a byte text.
inline unsigned Byte(const std::string& bytes, size_t at) {
    return static_cast<unsigned char>(bytes.at(at));
}
inline unsigned Word(const std::string& bytes, size_t at) {
    Byte(bytes, at + 1); // throws past the end
    return platform::ReadU16LE(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}
inline unsigned Long(const std::string& bytes, size_t at) {
    Byte(bytes, at + 3);
    return platform::ReadU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}
