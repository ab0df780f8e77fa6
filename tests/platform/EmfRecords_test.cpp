// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EmfRecords.h"

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The bytes of one record as its writer made them, and a view of them.
template <typename Record> std::vector<uint8_t> BytesOf(const Record& record) {
    ByteWriter out;
    record.Write(out);
    return out.Bytes();
}

// The bytes must form a record that RecordViewOf accepts, because its result is dereferenced
// directly.
EmfRecordView ViewOf(const std::vector<uint8_t>& bytes) {
    return *RecordViewOf(bytes);
}

} // namespace

TEST(EmfRecords, RecordsAreWholeWordsAndReadBackAsWritten) {
    testsupport::QtTestApp();
    // The first polygon uses the extremes of a signed 16-bit coordinate. The second has 70000,
    // which fits only the 32-bit record kind.
    EmrPoly small{EmrPolygon16, {1, 2, 3, 4}, {{1, 2}, {-3, 4}, {32767, -32768}}};
    EmrPoly wide{EmrPolyline, {0, 0, 9, 9}, {{70000, -70000}, {5, 6}}};
    for (const EmrPoly& poly : {small, wide}) {
        const std::vector<uint8_t> bytes = BytesOf(poly);
        EXPECT_EQ(bytes.size() % 4, 0u);
        // The second word of a record holds its whole length in bytes, header included.
        EXPECT_EQ(ReadU32LE(bytes.data() + 4), bytes.size());
        const auto back = EmrPoly::Read(ViewOf(bytes));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->points, poly.points);
        EXPECT_EQ(back->bounds, poly.bounds);
    }
    // The 28 bytes are type and size (8), bounds (16) and the point count (4); three points add
    // 12.
    EXPECT_EQ(BytesOf(small).size(), 28u + 3 * 4) << "16-bit points take four bytes";

    const EmrPolyPoly rings{EmrPolyPolygon16, {}, {3, 2}, {{0, 0}, {4, 0}, {0, 4}, {1, 1}, {2, 2}}};
    // The temporary bytes last until the end of the full expression, so Read is done with them
    // before they are destroyed.
    const auto ringsBack = EmrPolyPoly::Read(ViewOf(BytesOf(rings)));
    ASSERT_TRUE(ringsBack);
    EXPECT_EQ(ringsBack->counts, rings.counts);
    EXPECT_EQ(ringsBack->points, rings.points);

    EmrCreateFontRecord font;
    font.handle = 3;
    font.font.height = -35;
    font.font.escapement = 900;
    font.font.weight = 700;
    font.font.italic = true;
    font.font.face = "Arial Narrow Extra Condensed Very Long Face";
    auto fontBack = EmrCreateFontRecord::Read(ViewOf(BytesOf(font)));
    ASSERT_TRUE(fontBack);
    EXPECT_EQ(fontBack->handle, 3u);
    EXPECT_EQ(fontBack->font.face, font.font.face.substr(0, 31)) << "the face keeps room for its terminator";
    // The faces differ by the cut to 31 characters, so both are cleared to let one comparison
    // cover the remaining fields.
    fontBack->font.face.clear();
    font.font.face.clear();
    EXPECT_EQ(fontBack->font, font.font);

    EmrTextRecord text;
    text.reference = {12, -7};
    // Seven characters but eleven bytes in UTF-8, so the seven advances match the count of UTF-16
    // units and not the string's byte length.
    text.text = "Grüße ✓";
    text.advances = {1, 2, 3, 4, 5, 6, 7};
    const auto textBack = EmrTextRecord::Read(ViewOf(BytesOf(text)));
    ASSERT_TRUE(textBack);
    EXPECT_EQ(textBack->text, text.text);
    EXPECT_EQ(textBack->advances, text.advances);
    EXPECT_EQ(textBack->reference, text.reference);

    const EmrExtCreatePenRecord pen{
        4, EmfPenGeometric | EmfPenDash | EmfPenCapFlat, 25, EmfBrushSolid, 0x123456, 0, {}};
    const auto penBack = EmrExtCreatePenRecord::Read(ViewOf(BytesOf(pen)));
    ASSERT_TRUE(penBack);
    // No join flag was given, and that reads back as a round join.
    EXPECT_EQ(PenSpecOf(*penBack), (PenSpec{PenStyle::Dash, 25, 0x123456, PenCap::Flat, PenJoin::Round}));

    const EmrClipRegionRecord region{1, {{0, 0, 5, 5}, {10, 10, 20, 30}}};
    const auto regionBack = EmrClipRegionRecord::Read(ViewOf(BytesOf(region)));
    ASSERT_TRUE(regionBack);
    EXPECT_EQ(regionBack->rectangles, region.rectangles);

    const EmrTransformRecord modify{EmrModifyWorldTransform, {0.5f, 1, -1, 0.5f, 7, 8}, 2};
    const auto modifyBack = EmrTransformRecord::Read(ViewOf(BytesOf(modify)));
    ASSERT_TRUE(modifyBack);
    EXPECT_EQ(modifyBack->transform, modify.transform);
    EXPECT_EQ(modifyBack->mode, 2u);
}

TEST(EmfRecords, CountsAndOffsetsThatLeaveTheRecordAreRefused) {
    testsupport::QtTestApp();
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        size_t patchAt;
        uint32_t value;
    };
    EmrTextRecord text;
    text.text = "abc";
    text.advances = {1, 2, 3};
    EmrCommentRecord comment;
    comment.data = {1, 2, 3, 4};
    // Each row names the offset of one count or offset word and the value to put there. In the
    // polylines, offset 24 is the point count; 0xFFFFFFFF points of eight bytes plus the 28 before
    // them would wrap to 20 in 32-bit arithmetic and seem to fit. Likewise 0x40000000 ring counts
    // of four bytes would wrap to 0. Offset 28 of the ring record is the total point count, set to
    // 3 while its only ring has 2.
    const std::vector<Case> cases = {
        {"more points than bytes", BytesOf(EmrPoly{EmrPolyline16, {}, {{1, 1}, {2, 2}}}), 24, 1000},
        {"a point count near 2^32", BytesOf(EmrPoly{EmrPolyline, {}, {{1, 1}, {2, 2}}}), 24, 0xFFFFFFFF},
        {"ring counts that do not add up", BytesOf(EmrPolyPoly{EmrPolyPolygon16, {}, {2}, {{0, 0}, {1, 1}}}),
         28, 3},
        {"more rings than bytes", BytesOf(EmrPolyPoly{EmrPolyPolygon16, {}, {2}, {{0, 0}, {1, 1}}}), 24,
         0x40000000},
        {"a string past the end", BytesOf(text), 48, 4000},
        {"advances past the end", BytesOf(text), 72, 0xFFFFFFF0},
        {"comment data past the end", BytesOf(comment), 8, 5},
        {"a region of more rectangles than it holds", BytesOf(EmrClipRegionRecord{5, {{0, 0, 1, 1}}}), 24, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        // The untouched record has to pass first, so that the refusal after the patch can only
        // come from the changed word.
        ASSERT_TRUE(EmfRecordWellFormed(ViewOf(bytes))) << c.label;
        WriteU32LE(bytes.data() + c.patchAt, c.value);
        EXPECT_FALSE(EmfRecordWellFormed(ViewOf(bytes))) << c.label;
    }
    // A record cut short before its fixed fields.
    std::vector<uint8_t> shortPen = BytesOf(EmrCreatePenRecord{1, 0, 1, 0});
    // A whole pen record takes 28 bytes. The size word is lowered to 20 along with the data, so
    // the record still agrees with its own length and is refused for its missing fields.
    shortPen.resize(20);
    WriteU32LE(shortPen.data() + 4, 20);
    EXPECT_FALSE(EmfRecordWellFormed(ViewOf(shortPen)));
}

TEST(EmfRecords, BitmapsReadInEitherRowOrderAndOddKindsAreLeftUndrawn) {
    testsupport::QtTestApp();
    QImage picture(3, 2, QImage::Format_RGB32);
    // All six pixels differ, so swapped rows, columns or colour channels would break the
    // comparison.
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 255, 0));
    picture.setPixel(2, 0, qRgb(0, 0, 255));
    picture.setPixel(0, 1, qRgb(1, 2, 3));
    picture.setPixel(1, 1, qRgb(250, 251, 252));
    picture.setPixel(2, 1, qRgb(9, 9, 9));
    EmrStretchDIBitsRecord record;
    record.destinationSize = {30, 20};
    record.sourceSize = {3, 2};
    record.image = picture;
    std::vector<uint8_t> bytes = BytesOf(record);
    auto back = EmrStretchDIBitsRecord::Read(ViewOf(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->image, picture);
    EXPECT_TRUE(back->bottomUp);

    // The same bitmap written top row first (a negative height) and as 8-bit palette indices.
    std::vector<uint8_t> indexed = bytes;
    ByteWriter bitmap;
    const uint32_t colours[2] = {0x00FF0000, 0x000000FF}; // palette entries are B G R 0
    // A 40-byte bitmap header: width 2, height -2, one plane, 8 bits per pixel. The 16 zero bytes
    // cover compression, image size and both resolutions, so the pixels count as uncompressed.
    bitmap.U32(40);
    bitmap.I32(2);
    bitmap.I32(-2);
    bitmap.U16(1);
    bitmap.U16(8);
    bitmap.Zeros(16);
    bitmap.U32(2); // colours used
    bitmap.U32(0);
    bitmap.U32(colours[0]);
    bitmap.U32(colours[1]);
    // The record's fixed part ends at 80; the header (40) and two palette entries (8) follow,
    // which puts the pixels at 128.
    const uint32_t bitsAt = 80 + static_cast<uint32_t>(bitmap.Size());
    // Each row is two indices padded to four bytes. The explicit length is needed because the data
    // contains zero bytes, where a plain C string would end.
    bitmap.Raw(std::string("\x01\x00\x00\x00\x00\x01\x00\x00", 8));
    indexed.resize(80);
    indexed.insert(indexed.end(), bitmap.Bytes().begin(), bitmap.Bytes().end());
    // The words that describe the layout are brought into line with the new content: record size,
    // then header with palette (48 bytes), pixel offset and pixel length. The header offset stays
    // as written, since the bitmap still begins at 80.
    WriteU32LE(indexed.data() + 4, static_cast<uint32_t>(indexed.size()));
    WriteU32LE(indexed.data() + 52, 48);
    WriteU32LE(indexed.data() + 56, bitsAt);
    WriteU32LE(indexed.data() + 60, 8);
    back = EmrStretchDIBitsRecord::Read(ViewOf(indexed));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->image.size(), QSize(2, 2));
    EXPECT_FALSE(back->bottomUp);
    EXPECT_EQ(back->image.pixel(0, 0), qRgb(0, 0, 255)) << "palette entry 1 on the first row";
    EXPECT_EQ(back->image.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(back->image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(back->image.pixel(1, 1), qRgb(0, 0, 255));

    // Byte 16 of the bitmap header is its compression field. An unsupported coding gives a
    // readable record with a null image, unlike the oversized length below, which makes the record
    // malformed.
    std::vector<uint8_t> compressed = bytes;
    WriteU32LE(compressed.data() + 80 + 16, 1); // run-length coded
    back = EmrStretchDIBitsRecord::Read(ViewOf(compressed));
    ASSERT_TRUE(back) << "a kind not read here is no fault of the file";
    EXPECT_TRUE(back->image.isNull());

    std::vector<uint8_t> short_bits = bytes;
    WriteU32LE(short_bits.data() + 60, 0x7FFFFFFF); // more bits than the record holds
    EXPECT_FALSE(EmfRecordWellFormed(ViewOf(short_bits)));
}
