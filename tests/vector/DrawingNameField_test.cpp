// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/DrawingNameField.h"

#include "DrawingBytes.h"

#include <gtest/gtest.h>

namespace {

// Checks the reading and writing of a drawing's name field, whose first byte selects the form: a
// plain length, or the mark 254 or 255. `FieldCases` builds one sample of each form with
// `DrawingBytes`, and the parameterised test reads each one whole and then cut short at every
// length. The later tests write fields, check their sizes and marks, and read some back. Names are
// UTF-8 in memory and Windows-1252 in the file, so an accented letter is two bytes on one side and
// one on the other.
std::string TaggedList() {
    DrawingBytes list;
    list.i32(7);                        // a word of its own
    list.i32(2).i32(3).text("xyz");     // passed over
    list.i32(1).i32(4).text("Caf\xE9"); // the name, Windows-1252 on disk
    return list.bytes;
}

// One field and what reading it must give; `ownStyleExpected` is handed to the reader as the
// caller's expectation.
struct FieldCase {
    const char* label;
    std::string field;
    bool ownStyleExpected;
    std::string name;
    int styleByte; // byte 0 of the style read, -1 for none
};

std::vector<FieldCase> FieldCases() {
    std::vector<FieldCase> cases;
    cases.push_back({"Short", DrawingBytes().shortName("road").bytes, false, "road", -1});
    // The length byte counts the 254 mark as well: a list of 27 bytes gives 28.
    cases.push_back({"ShortTagged",
                     DrawingBytes().u8(int(TaggedList().size()) + 1).u8(254).text(TaggedList()).bytes, false,
                     "Café", -1});
    // Here the mark comes first and a 16-bit length follows, counting the list alone.
    cases.push_back({"Tagged", DrawingBytes().u8(254).u16(int(TaggedList().size())).text(TaggedList()).bytes,
                     false, "Café", -1});
    // The final zero byte belongs to the field but not to its count of 4.
    cases.push_back({"Long", DrawingBytes().u8(255).u16(4).text("long").u8(0).bytes, false, "long", -1});
    DrawingBytes styled;
    // The count is the name plus 255 bytes of style area: 3 + 75 + 1 + 179 = 258. The style read
    // begins after the 75 zeros, at 0x5A.
    styled.u8(255).u16(255 + 3).text("abc").zeros(75);
    styled.u8(0x5A).zeros(179).u8(0);
    cases.push_back({"LongWithOwnStyle", styled.bytes, true, "abc", 0x5A});
    DrawingBytes unnamed;
    // With a count of exactly 255 nothing is left for the name, which reads as a single blank.
    unnamed.u8(255).u16(255).zeros(75).u8(0x11).zeros(179).u8(0);
    cases.push_back({"OwnStyleWithoutName", unnamed.bytes, true, " ", 0x11});
    // The short form has no room for a style, so the reader must hand back a zeroed one.
    cases.push_back({"ShortWhereAStyleWasExpected", DrawingBytes().shortName("s").bytes, true, "s", 0});
    return cases;
}

class NameFieldForms : public ::testing::TestWithParam<size_t> {};

TEST_P(NameFieldForms, ReadsTheNameAndEndsAtTheFieldsSize) {
    const FieldCase c = FieldCases()[GetParam()];
    // A second short name follows directly, so a reader that stops a byte early or late would
    // misread "id".
    const std::string bytes = c.field + "\x02id";
    platform::ByteReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::string name, id;
    StyleRecordBytes style{};
    // A filler that no case expects, so a style left unwritten cannot pass for a zeroed one.
    style.fill(0xEE);
    ASSERT_TRUE(ReadDrawingNameField(reader, c.ownStyleExpected, name, &style));
    EXPECT_EQ(name, c.name);
    if (c.styleByte >= 0) {
        EXPECT_EQ(style[0], c.styleByte);
    }
    EXPECT_EQ(reader.Position(), c.field.size());
    ASSERT_TRUE(ReadDrawingNameField(reader, false, id, nullptr));
    EXPECT_EQ(id, "id");

    // Cut anywhere inside, the field is refused and the reader stays where it was.
    for (size_t cut = 0; cut < c.field.size(); ++cut) {
        platform::ByteReader shorter(reinterpret_cast<const uint8_t*>(c.field.data()), cut);
        EXPECT_FALSE(ReadDrawingNameField(shorter, c.ownStyleExpected, name, nullptr)) << cut;
        EXPECT_EQ(shorter.Position(), 0u);
        EXPECT_FALSE(shorter.Overrun());
    }
}

// The labels become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(EveryForm, NameFieldForms, ::testing::Range<size_t>(0, FieldCases().size()),
                         [](const auto& info) { return std::string(FieldCases()[info.param].label); });

TEST(NameField, WritesShortAndLongForms) {
    platform::ByteWriter out;
    WriteShortDrawingName(out, std::string(300, 'a'));
    // Lengths stop at 253, as 254 and 255 are marks: one length byte and 253 letters remain of the
    // 300.
    EXPECT_EQ(out.Size(), 254u);
    EXPECT_EQ(out.Bytes()[0], 253);

    platform::ByteWriter longForm;
    WriteLongDrawingName(longForm, "é" + std::string(299, 'b'));
    // The two-byte "é" becomes one byte, giving 300 counted bytes: 3 + 300 + 1 = 304.
    ASSERT_EQ(longForm.Size(), 304u);
    EXPECT_EQ(longForm.Bytes()[0], 255);
    EXPECT_EQ(longForm.Bytes()[1] | longForm.Bytes()[2] << 8, 300);
    EXPECT_EQ(longForm.Bytes()[3], 0xE9);
    EXPECT_EQ(longForm.Bytes().back(), 0);

    platform::ByteWriter capped;
    WriteLongDrawingName(capped, std::string(100, 'c'), 40);
    // The cap limits the text alone: 3 + 40 + 1.
    EXPECT_EQ(capped.Size(), 44u);

    platform::ByteReader reader(longForm.Bytes());
    std::string name;
    ASSERT_TRUE(ReadDrawingNameField(reader, false, name, nullptr));
    EXPECT_EQ(name, "é" + std::string(299, 'b'));
}

TEST(NameField, TheLongFormCarriesAnOwnStyleThatReadsBack) {
    StyleRecordBytes style{};
    // Neighbouring bytes differ, so a style read back one byte off would not compare equal.
    for (size_t i = 0; i < style.size(); ++i)
        style[i] = static_cast<uint8_t>(i + 1);
    platform::ByteWriter out;
    // This writer takes text already in Windows-1252, so E9 goes in as it stands.
    WriteLongDrawingNameBytes(out, "Caf\xE9", &style);
    // 3 bytes of mark and length, 255 + 4 counted, the final byte.
    ASSERT_EQ(out.Size(), 3u + 259u + 1u);
    EXPECT_EQ(out.Bytes()[1] | out.Bytes()[2] << 8, 259);

    platform::ByteReader reader(out.Bytes());
    std::string name;
    StyleRecordBytes read{};
    ASSERT_TRUE(ReadDrawingNameField(reader, true, name, &read));
    EXPECT_EQ(name, "Café");
    EXPECT_EQ(read, style);
    EXPECT_EQ(reader.Position(), out.Size());

    // A text too long for the field keeps room for the style.
    platform::ByteWriter full;
    WriteLongDrawingNameBytes(full, std::string(70000, 'x'), &style);
    // The 16-bit count tops out at 65535; with 255 of that for the style, 65280 bytes are left for
    // text.
    EXPECT_EQ(full.Size(), 3u + 65535u + 1u);
}

} // namespace
