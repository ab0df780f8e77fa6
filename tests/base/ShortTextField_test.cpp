// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ShortTextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks text fields made of a length byte and Windows-1252 characters: writing cuts and pads to
// the field, and reading trusts neither the length byte nor a large field. In 6 bytes, 5 letters
// fit after the length.
TEST(ShortTextField, WritesALengthByteAndWindows1252CutToTheField) {
    std::vector<uint8_t> field(6, 0xEE);
    WriteShortTextField(field.data(), field.size(), "Größere");
    EXPECT_EQ(field, (std::vector<uint8_t>{5, 'G', 'r', 0xF6, 0xDF, 'e'}));
    EXPECT_EQ(ReadShortTextField(field.data(), field.size()), "Größe");
    WriteShortTextField(field.data(), field.size(), "ab");
    EXPECT_EQ(field, (std::vector<uint8_t>{2, 'a', 'b', 0, 0, 0})) << "the rest of the field is zeroed";
    EXPECT_EQ(CutToShortTextField("Größere", 6), "Größe");
}

TEST(ShortTextField, ALengthPastTheFieldReadsOnlyTheField) {
    const std::vector<uint8_t> field = {250, 'x', 'y', 'z'};
    EXPECT_EQ(ReadShortTextField(field.data(), field.size()), "xyz");
    EXPECT_EQ(ReadShortTextField(field.data(), 0), "");
    // The field has room for 299 characters, but a length byte can count no further than 255.
    std::vector<uint8_t> wide(300, 'w');
    wide[0] = 255;
    EXPECT_EQ(ReadShortTextField(wide.data(), wide.size()).size(), 255u) << "never more than 255 characters";
}
