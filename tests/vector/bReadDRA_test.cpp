// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/bReadDRA.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA_records.h"

#include "DrawingBytes.h"
#include "NewerDrawingSample.h"
#include "ObjectText.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>


namespace {

// Tests the drawing file reader and writer by writing objects built in memory and comparing both
// the raw bytes and the objects read back. Expected records are assembled byte by byte, so the
// layout is checked apart from the code that writes it. A table of cases drives one parameterised
// test; the single tests after it cover repair, appending, deletion, links, embedded styles, block
// writes and number conversion. File tests create or open a drawing, move through it by the
// record's position, and close it, since closing brings the header's count and extents up to date.
// Each works in a temporary folder of its own.
std::string Name(const gobRec& obj) {
    return GetObjectLongString(obj.name);
}
// An object written with a name but an empty id comes back with the name here: the "lake" polygon
// gives "lake" for both. Tests that collect ids can therefore still recognise an object for which
// only a name was set.
std::string Id(const gobRec& obj) {
    return GetObjectLongString(obj.id);
}

// One record as the layout gives it: the record header and the payload, the vertex offset
// stated by the case.
std::string Record(int kind, int minX, int minY, int maxX, int maxY, int vertexOffset,
                   const std::string& payload) {
    // The record header takes 24 bytes: two single bytes, the int32 length, four int32 extents and
    // the 16-bit vertex offset (1 + 1 + 4 + 16 + 2). The stored length covers header and payload
    // together, so an empty payload gives 24, and the next record starts that many bytes further
    // on.
    DrawingBytes record;
    record.u8(240).u8(kind).i32(24 + static_cast<int64_t>(payload.size()));
    record.i32(minX).i32(minY).i32(maxX).i32(maxY).u16(vertexOffset);
    return record.bytes + payload;
}

// Joins two little-endian bytes: FF FF gives 255 | 255 << 8 = 65535. The casts to uint8_t matter
// where char is signed, since a byte above 127 would otherwise extend its sign into the result.
// The index is not checked, so at + 1 must lie inside the string.
int U16At(const std::string& bytes, size_t at) {
    return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8;
}

// Has the same 24-byte shape as a record header, with the object count in the last two bytes. The
// extents therefore start at offset 6, the count sits at offset 22 and the first record at 24,
// which are the positions the tests index directly.
std::string FileHeader(int flag, int minX, int minY, int maxX, int maxY, int count) {
    DrawingBytes header;
    header.u8(240).u8(flag).i32(24).i32(minX).i32(minY).i32(maxX).i32(maxY).u16(count);
    return header.bytes;
}

// Returns an empty list both for a file that does not open and for one without objects, so a test
// that must tell them apart has to open the file itself. Opening can repair a drawing that was not
// closed, so calling this may change the file on disk.
std::vector<gobRecPtr> ReadAll(const std::string& path) {
    std::vector<gobRecPtr> objects;
    draFileRecPtr rec;
    if (!OpenDrawingFile(rec, path)) {
        return objects;
    }
    auto obj = NewObjectRecord();
    while (ReadDrawingObject(rec.get(), obj.get())) {
        objects.push_back(std::move(obj));
        // The object just read now belongs to the list and its pointer has been moved from, so the
        // next read needs a new record to fill.
        obj = NewObjectRecord();
    }
    CloseDrawingFile(rec);
    return objects;
}

// The ASSERT macros need a function returning void and leave only this helper, not the calling
// test. After a failed write the test goes on with whatever is in the file, though it is already
// marked as failed. The writer may change the objects passed in, which is why they are not const.
void WriteAll(const std::string& path, const std::vector<gobRec*>& objects) {
    draFileRecPtr rec;
    ASSERT_TRUE(CreateDrawingFile(rec, path));
    for (gobRec* obj : objects) {
        ASSERT_TRUE(WriteDrawingObject(rec.get(), obj)) << int(obj->kind);
    }
    CloseDrawingFile(rec);
}

// Raw data in an object block starts after BlockSlotBytes leading bytes, which stay zero here.
// Tests that compare a whole block with the one read back therefore compare this leading part as
// well as the data.
ObjectBlock DataBlock(const std::string& bytes) {
    ObjectBlock block(BlockSlotBytes + bytes.size(), 0);
    std::memcpy(block.data() + BlockSlotBytes, bytes.data(), bytes.size());
    return block;
}

// Gives an object without vertices. Such objects are written with zero extents in their record and
// do not widen the extents in the file header, as the rows for kinds 13, 15 and 18 show.
gobRecPtr OfKind(uint8_t kind) {
    auto obj = NewObjectRecord();
    obj->kind = kind;
    return obj;
}

// One row of the table. The object comes from a function rather than being stored, so each run
// starts from a fresh one; writing can alter an object, for example its style number when it
// carries its own style.
struct GoldenCase {
    const char* label;
    std::function<gobRecPtr()> make;
    // The record expected for the object: kind, extents, vertex offset and payload.
    std::function<std::string()> record;
    // Header extents (hundredths) after closing the file.
    int minX, minY, maxX, maxY;
    // What reading gives back: kind, vertex count, name and id.
    int readKind, readCount;
    // These may differ from what was set: an empty id reads as the name, a node reads as its
    // number, and an embedded file reports a fixed id text.
    std::string readName, readId;
};

// Takes ownership of the object and hands it back, so a call can wrap ObjectFromText directly in a
// row. An empty id is passed on as empty; the repetition of the name shows up only in the file and
// in what is read.
gobRecPtr Named(gobRecPtr obj, const std::string& name, const std::string& id, int style) {
    SetObjectString(obj->name, name);
    SetObjectString(obj->id, id);
    obj->styleNumber = style;
    return obj;
}

const std::vector<GoldenCase>& GoldenCases() {
    // A static inside the function is built on first use. The suite below asks for the number of
    // rows while test programs are still initialising their globals, and this way the table is
    // complete by then whatever the order of initialisation.
    static const std::vector<GoldenCase> cases = {
        {"line", [] { return Named(ObjectFromText(1, "1 2, 3 4"), "road", "R1", 7); },
         [] {
             DrawingBytes p;
             p.u8(7).u8(2).zeros(8).shortName("road").shortName("R1").u8(0);
             p.vertex(1, 2, 16).vertex(3, 4, 16).label(0, 0, 0, 1, 100);
             // The vertex offset counts from the start of the payload, not of the record: ten
             // bytes of style and parameters, 5 for "road" with its length byte, 3 for "R1" and
             // one zero byte make 19. The first vertex follows directly.
             return Record(1, 100, 200, 300, 400, 19, p.bytes);
         },
         100, 200, 300, 400, 1, 2, "road", "R1"},
        {"polygon kept apart is written as a polygon",
         [] { return Named(ObjectFromText(6, "0 0, 0 1, 1 1, 0 0"), "lake", "", 300); },
         [] {
             // No id: the id field repeats the name; style 300 is escaped into the parameters.
             DrawingBytes p;
             // A style number too large for the single style byte is stored as 254 there and as an
             // int32 at payload offset 2, over the first four parameter bytes. The leading part
             // keeps its ten bytes, so the names do not move: 10 + 5 + 5 + 1 gives the offset 21.
             p.u8(254).u8(0).i32(300).zeros(4).shortName("lake").shortName("lake").u8(0);
             p.vertex(0, 0, 0).vertex(0, 1, 0).vertex(1, 1, 0).vertex(0, 0, 0).label(0, 0, 0, 1, 100);
             return Record(2, 0, 0, 100, 100, 21, p.bytes);
         },
         0, 0, 100, 100, 2, 4, "lake", "lake"},
        {"point with symbol name and escaped style",
         [] {
             auto obj = Named(ObjectFromText(3, "10 20"), "well", "W", 1000);
             SetObjectString(obj->extra, "cross");
             obj->placement = 2;
             return obj;
         },
         [] {
             DrawingBytes p;
             // The symbol name has no field of its own: it travels in front of the name between
             // double percent signs, and reading must split it off again to return "well". The
             // placement byte stands before the names, so the offset is 10 + 1 + 14 + 2 + 1 = 28.
             p.u8(254).u8(0).i32(1000).zeros(4).u8(2).shortName("%%cross%%well").shortName("W").u8(0);
             p.vertex(10, 20, 0).label(0, 0, 0, 2, 100);
             return Record(3, 1000, 2000, 1000, 2000, 12 + 14 + 2, p.bytes);
         },
         1000, 2000, 1001, 2001, 3, 1, "well", "W"},
        {"text",
         [] {
             auto obj = Named(ObjectFromText(4, "5 5, 6 5"), "Hello", "", 3);
             // A text keeps its first six parameter bytes as a Real48 and the next two as a
             // little-endian 16-bit number. The bytes 44 and 1 set below make 44 + 1 * 256 = 300,
             // the value expected in the record.
             Real48(2.5).ToBytes(obj->params.data());
             obj->params[6] = 44;
             obj->params[7] = 1;
             obj->placement = 3;
             return obj;
         },
         [] {
             DrawingBytes p;
             // A text record has neither an id field nor a label after its vertices. The offset is
             // 3 single bytes, 6 for the Real48, 2 for the 16-bit number and 6 for "Hello", 17 in
             // all, and reading fills the id from the name.
             p.u8(3).u8(0).u8(3).r6(2.5).u16(300).shortName("Hello");
             p.vertex(5, 5, 0).vertex(6, 5, 0);
             return Record(4, 500, 500, 600, 500, 17, p.bytes);
         },
         500, 500, 600, 501, 4, 2, "Hello", "Hello"},
        {"arrow", [] { return Named(ObjectFromText(5, "0 0, 2 2"), "a", "", 4); },
         [] {
             DrawingBytes p;
             p.u8(4).u8(0).u8(1).shortName("a").vertex(0, 0, 0).vertex(2, 2, 0);
             return Record(5, 0, 0, 200, 200, 5, p.bytes);
         },
         0, 0, 200, 200, 5, 2, "a", "a"},
        {"embedded file",
         [] {
             auto obj = NewObjectRecord();
             obj->kind = 9;
             obj->name = DataBlock("PK\x03\x04zz");
             obj->styleNumber = 65536;
             obj->labelDx = 7.6;
             return obj;
         },
         [] {
             DrawingBytes p;
             // The data length 6 and the label offset 7.6, rounded to 8, stand before the raw
             // bytes. With the leading 16-bit number that is 2 + 4 + 4 = 10 bytes, so the offset
             // field points at the data, as there are no vertices.
             p.u16(1).i32(6).i32(8).text("PK\x03\x04zz");
             return Record(9, 0, 0, 0, 0, 10, p.bytes);
         },
         999999999, 999999999, -999999999, -999999999, 9, 0, "", "embedded file"},
        {"kind 11",
         [] {
             auto o = NewObjectRecord();
             o->kind = 11;
             o->params = {1, 2, 3, 4, 5, 6};
             o->styleNumber = 9;
             o->flags = 4;
             return o;
         },
         [] {
             DrawingBytes p;
             p.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(9).u8(4);
             return Record(11, 0, 0, 0, 0, 8, p.bytes);
         },
         999999999, 999999999, -999999999, -999999999, 11, 0, "", ""},
        {"note writes its first vertex only",
         [] { return Named(ObjectFromText(12, "1 1, 2 2"), "n", "N", 258); },
         [] {
             DrawingBytes p;
             // A note has one byte for its style and no escape for larger numbers: 258 is stored
             // as 258 & 255 = 2, and that is what comes back.
             p.u8(2).u8(0).zeros(8).u8(1).shortName("n").shortName("N").u8(0).vertex(1, 1, 0);
             // The extents are those of the object in memory, so they still reach 200 although the
             // vertex at 2 2 is not written. The offset is ten leading bytes, the placement byte,
             // 2 + 2 for the names and one zero byte.
             return Record(12, 100, 100, 200, 200, 12 + 2 + 2, p.bytes);
         },
         100, 100, 200, 200, 12, 1, "n", "N"},
        {"linked drawing", [] { return Named(OfKind(13), "/nowhere/other.dra", "", 0); },
         [] {
             DrawingBytes p;
             // The path is the whole payload: 18 characters and their length byte give 19. No
             // drawing exists at that path, so reading hands back the link record itself instead
             // of the objects of a linked file.
             p.shortName("/nowhere/other.dra");
             return Record(13, 0, 0, 0, 0, 19, p.bytes);
         },
         999999999, 999999999, -999999999, -999999999, 13, 0, "/nowhere/other.dra", "/nowhere/other.dra"},
        {"embedded style set",
         [] {
             auto o = NewObjectRecord();
             o->kind = 14;
             // The length 6 must be given, because the data contains zero bytes and a plain C
             // string would end at the first of them. The same holds for the other style data in
             // these tests.
             o->name = DataBlock(std::string("\xED<\x06\0\0\0", 6));
             return o;
         },
         [] { return Record(14, 0, 0, 0, 0, 0, std::string("\xED<\x06\0\0\0", 6)); }, 999999999, 999999999,
         -999999999, -999999999, 14, 0, "", ""},
        {"kind 15",
         [] {
             auto o = Named(OfKind(15), "fifteen", "", 5);
             o->params = {9, 8, 7, 6, 5, 4};
             return o;
         },
         [] {
             DrawingBytes p;
             p.u8(9).u8(8).u8(7).u8(6).u8(5).u8(4).u8(5).u8(0).shortName("fifteen");
             return Record(15, 0, 0, 0, 0, 16, p.bytes);
         },
         999999999, 999999999, -999999999, -999999999, 15, 0, "fifteen", "fifteen"},
        {"kind 16 takes the size of its block, not of its parameters",
         [] {
             auto obj = Named(ObjectFromText(16, "3 3, 4 4"), "s", "", 2);
             obj->extra = DataBlock("abc");
             obj->params[0] = 200; // a stale size, as a copied object may carry
             obj->params[8] = 77;
             return obj;
         },
         [] {
             DrawingBytes p;
             // The size field is taken from the block, 3 bytes for "abc", and replaces the stale
             // 200 in the first four parameter bytes. Parameters start at payload offset 1 here,
             // so the 77 set at index 8 lands at offset 9.
             p.u8(2).i32(3).zeros(4).u8(77).zeros(4).shortName("s").text("abc");
             p.vertex(3, 3, 0).vertex(4, 4, 0);
             // The offset 16 points at the start of the block, and the vertices follow its three
             // bytes at 19. Two vertices are written, but reading this kind returns one.
             return Record(16, 300, 300, 400, 400, 16, p.bytes);
         },
         300, 300, 400, 400, 16, 1, "s", "s"},
        {"kind 17", [] { return Named(ObjectFromText(17, "1 0, 2 0"), "k", "K", 1); },
         [] {
             DrawingBytes p;
             p.zeros(6).u8(1).u8(0).shortName("k").shortName("K").vertex(1, 0, 0).vertex(2, 0, 0);
             return Record(17, 100, 0, 200, 0, 12, p.bytes);
         },
         100, 0, 200, 1, 17, 2, "k", "K"},
        {"picture", [] { return Named(OfKind(18), "c:\\maps\\p.emf", "P", 0); },
         [] {
             DrawingBytes p;
             p.zeros(6).u8(0).u8(0).shortName("c:\\maps\\p.emf").shortName("P");
             return Record(18, 0, 0, 0, 0, 8 + 14 + 2, p.bytes);
         },
         999999999, 999999999, -999999999, -999999999, 18, 0, "c:\\maps\\p.emf", "P"},
        {"circle has the extents of its radius",
         [] { return Named(ObjectFromText(19, "10 10, 12 10"), "c", "", 1); },
         [] {
             DrawingBytes p;
             p.u8(1)
                 .u8(0)
                 .zeros(8)
                 .shortName("c")
                 .shortName("c")
                 .u8(0)
                 .vertex(10, 10, 0)
                 .vertex(12, 10, 0)
                 .label(0, 0, 0, 1, 100);
             // The first vertex is the centre and the second lies on the circle: from 10 10 to 12
             // 10 the radius is 2, so the box runs from 8 to 12 in both directions. Taking the
             // extents from the vertices alone would give a flat box from 10 to 12.
             return Record(19, 800, 800, 1200, 1200, 15, p.bytes);
         },
         800, 800, 1200, 1200, 19, 2, "c", "c"},
        {"node is named after its number",
         [] {
             auto obj = Named(ObjectFromText(20, "1 1"), "", "", 0);
             // With name and id both empty, the writer forms them from the number in the
             // parameters, so 42 is stored as the text "42" in both fields as well as in the
             // parameter bytes.
             obj->params[0] = 42;
             return obj;
         },
         [] {
             DrawingBytes p;
             p.u8(0).u8(0).u8(42).zeros(7).u8(1).shortName("42").shortName("42").u8(0).vertex(1, 1, 0).label(
                 0, 0, 0, 1, 100);
             return Record(20, 100, 100, 100, 100, 12 + 6, p.bytes);
         },
         100, 100, 101, 101, 20, 1, "42", "42"},
        {"line with two node numbers is named after them",
         [] {
             auto obj = Named(ObjectFromText(21, "0 0, 1 0"), "", "", 0);
             // The two node numbers occupy four bytes each, at parameter offsets 0 and 4. The name
             // is formed from both with a space between them, giving "3 4".
             obj->params[0] = 3;
             obj->params[4] = 4;
             return obj;
         },
         [] {
             DrawingBytes p;
             p.u8(0).u8(0).u8(3).zeros(3).u8(4).zeros(3).shortName("3 4").shortName("3 4").u8(0);
             p.vertex(0, 0, 0).vertex(1, 0, 0).label(0, 0, 0, 1, 100);
             return Record(21, 0, 0, 100, 0, 19, p.bytes);
         },
         0, 0, 100, 1, 21, 2, "3 4", "3 4"},
        {"kind 22 with a label offset",
         [] {
             auto obj = Named(ObjectFromText(22, "0 0, 1 1"), "t", "T", 6);
             obj->labelDx = 1.5;
             obj->labelDy = -2.25;
             obj->angle = -450;
             obj->size = 80;
             return obj;
         },
         [] {
             DrawingBytes p;
             // Label offsets are stored in hundredths like coordinates, so 1.5 becomes 150 and
             // -2.25 becomes -225, while the angle and the size are stored as they are.
             p.u8(6).u8(0).zeros(8).shortName("t").shortName("T").u8(0).vertex(0, 0, 0).vertex(1, 1, 0).label(
                 150, -225, -450, 1, 80);
             return Record(22, 0, 0, 100, 100, 15, p.bytes);
         },
         0, 0, 100, 100, 22, 2, "t", "T"},
        {"data label", [] { return Named(ObjectFromText(24, "2 2"), "font=Arial,size=3", "", 0); },
         [] {
             DrawingBytes p;
             p.u8(0)
                 .u8(0)
                 .zeros(8)
                 .shortName("font=Arial,size=3")
                 .shortName("font=Arial,size=3")
                 .u8(0)
                 .vertex(2, 2, 0)
                 .label(0, 0, 0, 1, 100);
             // The text has 17 characters and appears as both name and id, each with a length
             // byte: 2 * 18 = 36, plus the ten leading bytes and the zero byte.
             return Record(24, 200, 200, 200, 200, 11 + 36, p.bytes);
         },
         200, 200, 201, 201, 24, 1, "font=Arial,size=3", "font=Arial,size=3"},
        {"point with embedded symbol becomes kind 97",
         [] {
             auto obj = Named(ObjectFromText(3, "4 5"), "sym", "S", 2);
             DrawingBytes block;
             // The block is laid out by hand instead of through DataBlock: 4 + 2 + 4 + 5 = 15
             // bytes, its leading four zero bytes included.
             block.zeros(4).u16(0xEDCF).i32(1).zeros(5);
             obj->extra.assign(block.bytes.begin(), block.bytes.end());
             return obj;
         },
         [] {
             DrawingBytes p;
             p.u8(2).u8(0).zeros(8).u8(1).shortName("sym").shortName("S").u8(0);
             // The symbol's length field counts itself and the 16-bit number after it as well as
             // the block: 4 + 2 + 15 = 21. The whole block goes into the file, including its four
             // leading zero bytes.
             p.i32(6 + 15).u16(1).zeros(4).u16(0xEDCF).i32(1).zeros(5);
             p.vertex(4, 5, 0).label(0, 0, 0, 1, 100);
             // Kind 97 exists only in the file: the object is a point in memory before writing and
             // again after reading. The offset 18 leads to the symbol data, with the vertex 21
             // bytes further on.
             return Record(97, 400, 500, 400, 500, 12 + 4 + 2, p.bytes);
         },
         400, 500, 401, 501, 3, 1, "sym", "S"},
        {"kind 99 carries zero extents",
         [] {
             auto o = NewObjectRecord();
             o->kind = 99;
             o->styleNumber = 1;
             return o;
         },
         [] {
             DrawingBytes p;
             p.zeros(6).u8(1).u8(0);
             return Record(99, 0, 0, 0, 0, 8, p.bytes);
         },
         999999999, 999999999, -999999999, -999999999, 99, 0, "", ""},
    };
    return cases;
}

// The parameter is an index into the table and not the case itself, so the test instances stay
// cheap to copy and the row is looked up when the test runs.
class DrawingGolden : public ::testing::TestWithParam<size_t> {};

// Checks each row in both directions. The file must equal the expected header and record byte for
// byte, which fixes the layout, and reading that file must then give back the object, apart from
// the losses the row or the kind allows for.
TEST_P(DrawingGolden, WritesTheLayoutAndReadsBack) {
    const GoldenCase& c = GoldenCases()[GetParam()];
    SCOPED_TRACE(c.label);
    testsupport::TempFolder folder;
    const std::string path = folder.file("golden.dra");
    auto obj = c.make();
    WriteAll(path, {obj.get()});
    const int flag = obj->kind == ObjectNote ? 136 : 8;
    // A box without width or height is stored one hundredth larger in the file header, while the
    // record keeps its exact extents. The rows already state the larger maximum, so the additions
    // change nothing for them and matter only for a row that gives equal values.
    EXPECT_EQ(folder.read("golden.dra"),
              FileHeader(flag, c.minX, c.minY, c.maxX + (c.maxX == c.minX), c.maxY + (c.maxY == c.minY), 1) +
                  c.record());

    auto objects = ReadAll(path);
    ASSERT_EQ(objects.size(), 1u);
    const gobRec& back = *objects[0];
    EXPECT_EQ(back.kind, c.readKind);
    EXPECT_EQ(back.count, c.readCount);
    // Kinds 9 and 14 hold raw data in the name block, which cannot be compared as text. Their
    // blocks are compared whole further down instead.
    if (c.readKind != 9 && c.readKind != 14) {
        EXPECT_EQ(Name(back), c.readName);
    }
    EXPECT_EQ(Id(back), c.readId);
    if (c.readKind != 9 && c.readKind != 14) {
        // A note keeps only the low byte of its style number.
        EXPECT_EQ(back.styleNumber, c.readKind == ObjectNote ? obj->styleNumber & 0xFF : obj->styleNumber);
        EXPECT_EQ(back.placement, obj->placement);
    }
    EXPECT_EQ(back.angle, obj->angle);
    // An embedded file keeps its label offset in whole units.
    EXPECT_EQ(static_cast<long double>(back.labelDx),
              c.readKind == 9 ? std::nearbyint(static_cast<long double>(obj->labelDx))
                              : static_cast<long double>(obj->labelDx));
    const auto written = VerticesOf(*obj);
    const auto read = VerticesOf(back);
    // The loop runs over the vertices read, not those written, because a note and kind 16 return
    // fewer than they were given. The number itself has already been checked against the row.
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].x, written[i].x);
        EXPECT_EQ(read[i].y, written[i].y);
        EXPECT_EQ(read[i].flag, written[i].flag);
    }
    if (c.readKind == 9 || c.readKind == 14) {
        EXPECT_EQ(back.name, obj->name);
    }
    if (obj->kind == ObjectPoint || obj->kind == 16) {
        EXPECT_EQ(back.extra, obj->extra);
    }
}

// Each row is named after its label: "point with symbol name" runs as PointWithSymbolName.
std::string RowName(const char* label) {
    std::string name;
    bool wordStart = true;
    for (const char* c = label; *c != '\0'; ++c) {
        // GoogleTest accepts only letters, digits and underscores in a test name and requires the
        // names in a suite to differ. Other characters are dropped and the next one kept is
        // capitalised, so two labels that differ only in punctuation or spacing would collide.
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        wordStart = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DrawingGolden, ::testing::Range<size_t>(0, GoldenCases().size()),
                         [](const auto& info) { return RowName(GoldenCases()[info.param].label); });

// An object with its own style is written with style number 65535, and its real number moves into
// the style record stored inside the name field. Reading has to undo both, returning 12 for the
// line and 3 for the text.
TEST(DrawingFile, OwnStyleTravelsInTheLongNameField) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("own.dra");
    auto line = Named(ObjectFromText(1, "0 0, 1 1"), "", "L", 12);
    line->ownStyle = std::make_unique<StyleRecordBytes>();
    (*line->ownStyle)[0] = 0xAB;
    auto text = Named(ObjectFromText(4, "0 0"), "label", "", 3);
    text->ownStyle = std::make_unique<StyleRecordBytes>();
    WriteAll(path, {line.get(), text.get()});
    // The writer makes this change in the caller's object, not just in the file, so anyone who
    // goes on using the object after writing sees 65535.
    EXPECT_EQ(line->styleNumber, 65535);

    const std::string bytes = folder.read("own.dra");
    // Line: escape byte 254 and the int32 65535; a long field of 3 + 0 + 75 + 180 + 1 bytes.
    EXPECT_EQ(uint8_t(bytes[24 + 24]), 254);
    EXPECT_EQ(bytes.substr(24 + 26, 4), std::string("\xFF\xFF\0\0", 4));
    // 24 bytes of file header, 24 of record header and the ten leading payload bytes put the name
    // field at 58. Its marker byte 255 announces the long form, in which a 16-bit length follows.
    const size_t field = 24 + 24 + 10;
    EXPECT_EQ(uint8_t(bytes[field]), 255);
    // The stored length leaves out the three bytes of marker and length and the zero byte at the
    // end: 0 for the empty name, 75 and 180 make 255. The style record starts after the 75 bytes
    // and keeps the original style number at its offset 172.
    EXPECT_EQ(uint8_t(bytes[field + 1]) | uint8_t(bytes[field + 2]) << 8, 255);
    EXPECT_EQ(uint8_t(bytes[field + 3 + 75]), 0xAB);
    EXPECT_EQ(uint8_t(bytes[field + 3 + 75 + 172]), 12);

    auto objects = ReadAll(path);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->styleNumber, 12);
    ASSERT_NE(objects[0]->ownStyle, nullptr);
    EXPECT_EQ((*objects[0]->ownStyle)[0], 0xAB);
    // An empty name that shares its field with a style comes back as a single space, not as an
    // empty string.
    EXPECT_EQ(Name(*objects[0]), " ");
    EXPECT_EQ(Id(*objects[0]), "L");
    EXPECT_EQ(objects[1]->styleNumber, 3);
    EXPECT_EQ(Name(*objects[1]), "label");
}

// Covers both sides of the limit for names: 250 characters still fit the form with one length
// byte, 251 do not. The limit for ids differs, as 253 characters still fit the short form.
TEST(DrawingFile, NamesPastTwoHundredFiftyUseTheLongForm) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("names.dra");
    auto shortOne = Named(ObjectFromText(1, "0 0, 1 1"), std::string(250, 'a'), std::string(253, 'i'), 1);
    auto longOne = Named(ObjectFromText(1, "0 0, 1 1"), std::string(251, 'b'), "", 1);
    auto veryLong = Named(ObjectFromText(1, "0 0, 1 1"), std::string(3000, 'c') + "é", "", 1);
    WriteAll(path, {shortOne.get(), longOne.get(), veryLong.get()});
    const std::string bytes = folder.read("names.dra");
    EXPECT_EQ(uint8_t(bytes[24 + 24 + 10]), 250);
    auto objects = ReadAll(path);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(Name(*objects[0]), std::string(250, 'a'));
    EXPECT_EQ(Id(*objects[0]), std::string(253, 'i'));
    EXPECT_EQ(Name(*objects[1]), std::string(251, 'b'));
    EXPECT_EQ(Id(*objects[1]), std::string(251, 'b')); // no id field of that length: the name stands in
    EXPECT_EQ(Name(*objects[2]), std::string(3000, 'c') + "é");
}

// A refused object must leave no trace: the count stays 0 and the position stays at 24, right
// behind the header, so a valid object could still follow.
TEST(DrawingFile, RejectsObjectsItCannotStore) {
    testsupport::TempFolder folder;
    draFileRecPtr rec;
    ASSERT_TRUE(CreateDrawingFile(rec, folder.file("r.dra")));
    struct Row {
        const char* label;
        gobRecPtr obj;
    };
    // Coordinates are stored as int32 hundredths, so the largest is 21474836.47; 21474837 would
    // need 2147483700 and overflow. A polygon needs four vertices, the last closing the ring, and
    // a line needs two.
    Row rows[] = {
        {"beyond 21 474 836", ObjectFromText(1, "0 0, 21474837 0")},
        {"polygon of three", ObjectFromText(2, "0 0, 1 0, 0 0")},
        {"line of one", ObjectFromText(1, "0 0")},
        {"unknown kind", ObjectFromText(8, "0 0")},
        {"point without vertices", NewObjectRecord()},
    };
    rows[4].obj->kind = 3;
    for (Row& row : rows) {
        EXPECT_FALSE(WriteDrawingObject(rec.get(), row.obj.get())) << row.label;
    }
    EXPECT_EQ(rec->header.count, 0);
    EXPECT_EQ(rec->position, 24);
    CloseDrawingFile(rec);
}

TEST(DrawingFile, ReadingFixesUpLinesAndSkipsDeletedRecords) {
    testsupport::TempFolder folder;
    DrawingBytes p;
    p.u8(1).u8(0).zeros(8).shortName("x").shortName("").u8(0).vertex(0, 0, 0).vertex(5, 0, 0).vertex(0, 0, 0);
    // A polygon of three vertices is a line drawn there and back.
    const std::string there = Record(2, 0, 0, 500, 0, 14, p.bytes);
    DrawingBytes q;
    q.u8(1).u8(0).zeros(8).shortName("y").shortName("").u8(0).vertex(0, 0, 0).vertex(5, 0, 0);
    std::string deleted = Record(1, 0, 0, 500, 0, 14, q.bytes);
    // A kind byte of zero marks a record as deleted. Its length stays valid, so reading can step
    // over it to the record behind.
    deleted[1] = 0;
    // A kind 6 record written elsewhere reads back as kind 6.
    DrawingBytes s;
    s.u8(1)
        .u8(0)
        .zeros(8)
        .shortName("z")
        .shortName("")
        .u8(0)
        .vertex(0, 0, 0)
        .vertex(1, 0, 0)
        .vertex(1, 1, 0)
        .vertex(0, 0, 0);
    const std::string apart = Record(6, 0, 0, 100, 100, 14, s.bytes);
    // The header states 2 although three records follow, because a deleted record does not count.
    const std::string path =
        folder.write("fix.dra", FileHeader(8, 0, 0, 500, 100, 2) + there + deleted + apart);
    auto objects = ReadAll(path);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->kind, ObjectLine);
    EXPECT_EQ(objects[0]->count, 2);
    EXPECT_EQ(Id(*objects[0]), "x");
    EXPECT_EQ(objects[1]->kind, 6);
}

TEST(DrawingFile, InterruptedWriteIsRepairedOnOpen) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("unclosed.dra");
    {
        // The scope ends the life of the record without CloseDrawingFile, which leaves the three
        // objects in the file under a header that knows nothing of them.
        draFileRecPtr rec;
        ASSERT_TRUE(CreateDrawingFile(rec, path));
        auto a = ObjectFromText(1, "1 1, 2 2");
        auto b = ObjectFromText(3, "-5 7");
        auto c = ObjectFromText(2, "0 0, 0 9, 9 9, 0 0");
        for (gobRec* obj : {a.get(), b.get(), c.get()}) {
            ASSERT_TRUE(WriteDrawingObject(rec.get(), obj));
        }
        rec.reset(); // dropped without closing: the header keeps its creation values
    }
    // A fourth record cut short by the interruption.
    std::string bytes = folder.read("unclosed.dra");
    DrawingBytes partial;
    // The length claims 200 bytes, but only the 24 of the record header and one of the payload are
    // there. The repair has to notice this from the file size.
    partial.u8(240).u8(1).i32(200).i32(0).i32(0).i32(100).i32(100).u16(14).u8(1);
    bytes += partial.bytes;
    folder.write("unclosed.dra", bytes);

    ClearDrawingFileLogLines();
    draFileRecPtr rec;
    ASSERT_TRUE(OpenDrawingFile(rec, path));
    // Opening rebuilds the header from the whole records: the point at -5 gives minX -500, the
    // polygon gives minY 0 and both maxima of 900. The values 0 to 100 in the torn record must not
    // count.
    EXPECT_EQ(rec->header.count, 3);
    EXPECT_EQ(rec->header.minX, -500);
    EXPECT_EQ(rec->header.minY, 0);
    EXPECT_EQ(rec->header.maxX, 900);
    EXPECT_EQ(rec->header.maxY, 900);
    auto obj = NewObjectRecord();
    int read = 0;
    while (ReadDrawingObject(rec.get(), obj.get())) {
        ++read;
    }
    EXPECT_EQ(read, 3);
    CloseDrawingFile(rec);
    // The repair cut the torn record off, and said so.
    EXPECT_EQ(folder.read("unclosed.dra").size(), bytes.size() - partial.bytes.size());
    ASSERT_EQ(DrawingFileLogLines().size(), 1u);
    EXPECT_NE(DrawingFileLogLines()[0].find("unclosed.dra: the record at"), std::string::npos)
        << DrawingFileLogLines()[0];
}

// While a drawing is being replaced, the new records go elsewhere and readers of the path still
// get the old file. Closing puts the new one in place.
TEST(DrawingFile, CreatingOverADrawingKeepsTheOldOneWholeUntilClosed) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("over.dra");
    auto a = ObjectFromText(1, "0 0, 1 1");
    auto b = ObjectFromText(3, "4 4");
    WriteAll(path, {a.get(), b.get()});
    const std::string old = folder.read("over.dra");

    draFileRecPtr rec;
    ASSERT_TRUE(CreateDrawingFile(rec, path));
    auto c = ObjectFromText(1, "5 5, 6 6, 7 5");
    ASSERT_TRUE(WriteDrawingObject(rec.get(), c.get()));
    EXPECT_EQ(folder.read("over.dra"), old) << "the old drawing is untouched while the new one is written";
    EXPECT_EQ(ReadAll(path).size(), 2u);
    CloseDrawingFile(rec);
    const auto objects = ReadAll(path);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->count, 3);
    EXPECT_EQ(platform::FolderEntries(folder.path()).size(), 1u) << "no temporary file is left";

    // A record dropped without closing still puts its file in place, as it was written.
    ASSERT_TRUE(CreateDrawingFile(rec, path));
    ASSERT_TRUE(WriteDrawingObject(rec.get(), a.get()));
    rec.reset();
    // The zero count has to be checked before ReadAll, because opening the file is what repairs a
    // header left like this.
    EXPECT_EQ(uint8_t(folder.read("over.dra")[22]), 0);
    EXPECT_EQ(ReadAll(path).size(), 1u);
}

TEST(DrawingFile, AppendingCutsATornLastRecordOffFirst) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("torn.dra");
    auto a = ObjectFromText(1, "0 0, 1 1");
    auto b = ObjectFromText(3, "4 4");
    WriteAll(path, {a.get(), b.get()});
    const std::string whole = folder.read("torn.dra");
    // A record header that promises more than the file holds, and a header itself cut short.
    DrawingBytes cutRecord;
    cutRecord.u8(240).u8(1).i32(200).i32(0).i32(0).i32(100).i32(100).u16(14).u8(1);
    // The first tail is 25 bytes of a record that claims 200, the second only 9 bytes, too few
    // even for its header. Both must be cut back to the last whole record before anything is
    // appended.
    for (const std::string& tail : {cutRecord.bytes, cutRecord.bytes.substr(0, 9)}) {
        SCOPED_TRACE(tail.size());
        folder.write("torn.dra", whole + tail);
        ClearDrawingFileLogLines();
        draFileRecPtr rec;
        ASSERT_TRUE(OpenDrawingForAppend(rec, path));
        EXPECT_EQ(rec->fileLength, static_cast<int64_t>(whole.size()));
        // Opening for append does not promise a position at the end, so the tests set it
        // themselves. A write at the position after opening would go over existing records.
        rec->position = rec->fileLength;
        auto c = ObjectFromText(1, "5 5, 6 6");
        ASSERT_TRUE(WriteDrawingObject(rec.get(), c.get()));
        CloseDrawingFile(rec);
        EXPECT_EQ(ReadAll(path).size(), 3u) << "every counted record is read back";
        EXPECT_EQ(uint8_t(folder.read("torn.dra")[22]), 3);
        ASSERT_EQ(DrawingFileLogLines().size(), 1u);
        EXPECT_NE(DrawingFileLogLines()[0].find("torn.dra: the record at " + std::to_string(whole.size())),
                  std::string::npos)
            << DrawingFileLogLines()[0];
    }
    // A damaged record in the middle is no cut: the file stays as it is.
    std::string damaged = whole;
    // This overwrites the first record's leading 240. The file is not cut there, since that would
    // also lose the intact record behind it.
    damaged[24] = 0;
    folder.write("torn.dra", damaged);
    draFileRecPtr rec;
    ASSERT_TRUE(OpenDrawingForAppend(rec, path));
    EXPECT_EQ(rec->fileLength, static_cast<int64_t>(damaged.size()));
    CloseDrawingFile(rec);
}

TEST(DrawingFile, AnAppendAfterAnOutsideChangeOfTheSameLengthStillLooksForATornRecord) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("kept.dra");
    auto a = ObjectFromText(1, "0 0, 1 1");
    auto b = ObjectFromText(3, "4 4");
    WriteAll(path, {a.get(), b.get()});
    std::string bytes = folder.read("kept.dra");
    // Another program leaves the last record promising more than the file holds, at the same
    // length (as a cut write over a longer record would): the note of a whole end no longer holds.
    const size_t last = 24 + static_cast<uint8_t>(bytes[26]);
    bytes[last + 2] = static_cast<char>(0x7f);
    {
        // Opening with both in and out changes the byte in place; out alone would empty the file
        // first. Going through a plain stream matters too, as the drawing code must not learn of
        // the change.
        std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(last + 2));
        out.put(static_cast<char>(0x7f));
    }
    ASSERT_EQ(folder.read("kept.dra").size(), bytes.size());
    draFileRecPtr rec;
    ASSERT_TRUE(OpenDrawingForAppend(rec, path));
    EXPECT_EQ(rec->fileLength, static_cast<int64_t>(last));
    CloseDrawingFile(rec);
}

// Shapes whose vertices repeat a point must not be mistaken for closed or finished ones. The
// island starts at the outline's last point, and the second line at the first one's end, so only
// the flags tell where a part begins.
TEST(DrawingFile, RingsAndPartsReadBackAsTheyWereWritten) {
    struct Row {
        const char* label;
        uint8_t kind;
        const char* shape;
        uint8_t kindRead;
        size_t verticesRead;
        int partsRead;
    };
    const Row rows[] = {
        {"a line there and back", ObjectLine, "0 0, 10 0, 0 0", ObjectLine, 3, 1},
        {"an island that starts where the outline ends", ObjectPolygon,
         "0 0, 0 10, 10 10, 10 0, 0 0; 0 0, 4 2, 2 4, 0 0", ObjectPolygon, 9, 2},
        {"a second line that starts where the first ends", ObjectLine, "0 0, 5 5; 5 5, 9 0", ObjectLine, 4, 2},
    };
    for (const Row& row : rows) {
        testsupport::TempFolder folder;
        auto obj = ObjectFromText(row.kind, row.shape);
        // The area is taken before writing and compared after reading, because the number of
        // vertices and parts could be right while the island was joined to the wrong ring.
        const double area = static_cast<double>(PolygonArea(obj.get()));
        WriteAll(folder.file("rings.dra"), {obj.get()});
        const auto read = ReadAll(folder.file("rings.dra"));
        ASSERT_EQ(read.size(), 1u) << row.label;
        EXPECT_EQ(read[0]->kind, row.kindRead) << row.label;
        const auto vertices = VerticesOf(*read[0]);
        EXPECT_EQ(vertices.size(), row.verticesRead) << row.label;
        // Each vertex flagged with NodePenUp, except the last, begins another part, so n flags
        // mean n + 1 parts. Writing the condition as v + 1 < size also keeps an empty list from
        // wrapping round to a huge limit.
        int parts = 1;
        for (size_t v = 0; v + 1 < vertices.size(); ++v)
            parts += (vertices[v].flag & NodePenUp) != 0 ? 1 : 0;
        EXPECT_EQ(parts, row.partsRead) << row.label;
        if (row.kindRead == ObjectPolygon) {
            EXPECT_DOUBLE_EQ(static_cast<double>(PolygonArea(read[0].get())), area) << row.label;
        }
    }
}

// Runs once over an existing drawing and once without one. In both cases a write that fails
// partway must leave the path as it was and report the error, instead of leaving half a file.
TEST(DrawingFile, AFailedWriteLeavesTheOldFileOrNone) {
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed);
        testsupport::TempFolder folder;
        const std::string path = folder.file("out.dra");
        auto small = ObjectFromText(1, "0 0, 1 1");
        if (existed)
            WriteAll(path, {small.get()});
        const std::string before = folder.read("out.dra");
        std::string line = "0 0";
        for (int v = 1; v < 400; ++v)
            line += ", " + std::to_string(v) + " " + std::to_string(v % 7);
        auto big = ObjectFromText(1, line);

        bool created = false;
        // The size limit ends with this scope, so the checks below run without it.
        bool allWritten = false;
        {
            const testsupport::FileSizeLimit limit(20000);
            ASSERT_TRUE(limit.Active());
            draFileRecPtr rec;
            created = CreateDrawingFile(rec, path);
            allWritten = created;
            // The write stands before the && so that it runs even after an earlier one has failed;
            // the other way round, the first failure would skip the remaining writes. The close
            // below is ordered the same way, since it must happen in any case.
            for (int i = 0; i < 10 && created; ++i)
                allWritten = WriteDrawingObject(rec.get(), big.get()) && allWritten;
            // The writes are held in blocks: the failure shows by the close at the latest.
            allWritten = CloseDrawingFile(rec) && allWritten;
        }

        ASSERT_TRUE(created);
        EXPECT_FALSE(allWritten);
        EXPECT_EQ(folder.read("out.dra"), before) << "the old file, or none where there was none";
        EXPECT_EQ(platform::StatPath(path).exists, existed);
        EXPECT_NE(LastDrawingFileError().find("out.dra: a write failed"), std::string::npos)
            << LastDrawingFileError();
    }
}

TEST(DrawingFile, AppendingAfterAKilledAppendCountsTheRecordsTheFileHolds) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("killed.dra");
    auto a = ObjectFromText(1, "0 0, 1 1");
    auto b = ObjectFromText(3, "4 4");
    auto c = ObjectFromText(1, "2 2, 3 3");
    WriteAll(path, {a.get(), b.get(), c.get()});
    std::string whole = folder.read("killed.dra");
    // The append was killed after its third record: the header still counts the first two.
    whole[22] = 2;
    DrawingBytes cutRecord;
    cutRecord.u8(240).u8(1).i32(200).i32(0).i32(0).i32(100).i32(100).u16(14).u8(1);
    for (const std::string& tail : {std::string(), cutRecord.bytes}) {
        SCOPED_TRACE(tail.size());
        folder.write("killed.dra", whole + tail);
        draFileRecPtr rec;
        ASSERT_TRUE(OpenDrawingForAppend(rec, path));
        rec->position = rec->fileLength;
        auto d = ObjectFromText(1, "5 5, 6 6");
        ASSERT_TRUE(WriteDrawingObject(rec.get(), d.get()));
        CloseDrawingFile(rec);
        EXPECT_EQ(ReadAll(path).size(), 4u);
        EXPECT_EQ(uint8_t(folder.read("killed.dra")[22]), 4);
    }
}

TEST(DrawingFile, RecountingAndRepairingLeaveNewerVariantFilesAlone) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("new.dra", newerdrawing::SampleFile());
    // Read before ReadAll, so the comparison at the end covers opening as well as recounting and
    // repairing.
    const std::string before = folder.read("new.dra");
    const size_t objects = ReadAll(path).size();
    ASSERT_GT(objects, 0u);
    EXPECT_EQ(RecountDrawingObjects(path), static_cast<int>(objects));
    RepairDrawingHeader(path);
    EXPECT_EQ(folder.read("new.dra"), before);
}

TEST(DrawingFile, NewerVariantBoundsThatAreNotNumbersCountAsZero) {
    testsupport::TempFolder folder;
    const double nan = std::nan("");
    const std::string path =
        folder.write("nan.dra", newerdrawing::NewRecord(100, {nan, -5, 7.5, nan}, 0, "", "") +
                                    newerdrawing::NewRecord(1, {1, 2, 1, 2}, 1, "", newerdrawing::Points({{1, 2}}, false)));
    // The variables start at 1 so that a zero can only come from the call. In the record the first
    // and last bounds are NaN, which must become 0, while -5 and 7.5 pass through.
    double minX = 1, minY = 1, maxX = 1, maxY = 1;
    ASSERT_TRUE(DrawingFileExtents(path, minX, minY, maxX, maxY));
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, -5);
    EXPECT_EQ(maxX, 7.5);
    EXPECT_EQ(maxY, 0);
}

TEST(DrawingFile, BadFilesGiveFalseAndNameTheFault) {
    testsupport::TempFolder folder;
    draFileRecPtr rec;
    EXPECT_FALSE(OpenDrawingFile(rec, folder.file("missing.dra")));
    EXPECT_EQ(rec, nullptr);
    EXPECT_FALSE(OpenDrawingFile(rec, folder.write("short.dra", "\xF0\x08\x18")));
    EXPECT_EQ(LastDrawingFileError(), "short.dra: the file header is incomplete");

    // A record whose length does not advance ends the reading instead of looping.
    DrawingBytes zero;
    // A complete 24-byte record header, 1 + 1 + 4 + 18, with a length of 0. Adding that length
    // would leave the reader at the same place for ever.
    zero.u8(240).u8(1).i32(0).zeros(18);
    ASSERT_TRUE(OpenDrawingFile(rec, folder.write("zero.dra", FileHeader(8, 0, 0, 1, 1, 1) + zero.bytes)));
    auto obj = NewObjectRecord();
    EXPECT_FALSE(ReadDrawingObject(rec.get(), obj.get()));
    EXPECT_EQ(LastDrawingFileError(), "zero.dra: record at 24 has a length shorter than its header");
    CloseDrawingFile(rec);

    // A name field running past its record is passed over; the next record is read.
    DrawingBytes bad;
    // The name claims 200 characters, but the payload ends after three. The record's own length is
    // still right, so the reader can skip to the next record and must not give up on the file.
    bad.u8(1).u8(0).zeros(8).u8(200).text("abc");
    DrawingBytes good;
    good.u8(1).u8(0).zeros(8).shortName("ok").shortName("").u8(0).vertex(0, 0, 0).vertex(1, 1, 0);
    const std::string path = folder.write("damaged.dra", FileHeader(8, 0, 0, 100, 100, 2) +
                                                             Record(1, 0, 0, 100, 100, 14, bad.bytes) +
                                                             Record(1, 0, 0, 100, 100, 14, good.bytes));
    auto objects = ReadAll(path);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(Name(*objects[0]), "ok");
}

// Text, another program's file or a header of the wrong kind, given the drawing extension: not
// read, and above all not "repaired" or cut to a drawing's layout by any of the services.
TEST(DrawingFile, FilesOfAnotherKindAreRefusedAndLeftAsTheyWere) {
    testsupport::TempFolder folder;
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"text", "just some text\nwith a second line that runs on for a while\n"},
        {"json", "{\"type\": \"FeatureCollection\", \"features\": []}"},
        {"header of version 236", FileHeader(8, 0, 0, 1, 1, 0).replace(0, 1, "\xEC") + std::string(30, 'x')},
        {"header of a wrong length",
         FileHeader(8, 0, 0, 1, 1, 0).replace(2, 1, "\x19") + std::string(30, 'x')},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        const std::string path = folder.write("other.dra", each.bytes);
        draFileRecPtr rec;
        EXPECT_FALSE(OpenDrawingFile(rec, path));
        EXPECT_EQ(LastDrawingFileError(), "other.dra: this is not a drawing file");
        EXPECT_FALSE(OpenDrawingForAppend(rec, path));
        RepairDrawingHeader(path);
        EXPECT_EQ(RecountDrawingObjects(path), 0);
        // Compared last, so that it covers every service called above it, including the ones that
        // would rewrite a drawing's header or cut its end.
        EXPECT_EQ(folder.read("other.dra"), each.bytes);
    }
}

// Objects spread round the box 0 0 .. 10 10 of a plane file (coordinates in metres far from
// the lat/long range) and of a lat/long file.
TEST(DrawingFile, ReadsInABoxByTheBoxRules) {
    testsupport::TempFolder folder;
    struct Row {
        const char* name;
        uint8_t kind;
        const char* points;
        bool plane;   // taken from the plane file
        bool latLong; // taken from the lat/long file (widened by 0.01)
    };
    // The two columns differ at the edge. In the plane file an object that only touches the box is
    // left out; in the lat/long file the box reaches to 10.01, so lines starting at 10 and 10.004
    // are taken and one at 10.5 is not. Points, arrows, nodes, node lines and kind 17 are returned
    // wherever they lie.
    const Row rows[] = {
        {"inside", 1, "1 1, 2 2", true, true},
        {"touching the edge", 1, "10 1, 12 2", false, true},
        {"just outside", 1, "10.004 1, 12 2", false, true},
        {"well outside", 1, "10.5 1, 12 2", false, false},
        {"crossing", 2, "-1 -1, -1 11, 11 11, -1 -1", true, true},
        {"point outside is exempt", 3, "50 50", true, true},
        {"text outside is tested", 4, "50 50", false, false},
        {"arrow outside is exempt", 5, "50 50, 51 51", true, true},
        {"node outside is exempt", 20, "50 50", true, true},
        {"node line outside is exempt", 21, "50 50, 51 51", true, true},
        {"kind 17 outside is exempt", 17, "50 50, 51 51", true, true},
        {"circle outside is tested", 19, "50 50, 51 50", false, false},
    };
    for (bool latLong : {false, true}) {
        const std::string path = folder.file(latLong ? "ll.dra" : "plane.dra");
        draFileRecPtr rec;
        ASSERT_TRUE(CreateDrawingFile(rec, path));
        std::vector<gobRecPtr> keep;
        for (const Row& row : rows) {
            auto obj = Named(ObjectFromText(row.kind, row.points), row.name, row.name, 1);
            ASSERT_TRUE(WriteDrawingObject(rec.get(), obj.get())) << row.name;
        }
        // Both files get the same rows; this one distant line is the only difference, and its
        // coordinates make the file count as plane. It has no id, so the set below would show it
        // under its name.
        if (!latLong) {
            auto far = Named(ObjectFromText(1, "100000 100000, 100001 100001"), "far away", "", 1);
            ASSERT_TRUE(WriteDrawingObject(rec.get(), far.get()));
        }
        CloseDrawingFile(rec);

        ASSERT_TRUE(OpenDrawingFile(rec, path));
        std::set<std::string> taken;
        auto obj = NewObjectRecord();
        while (ReadDrawingObjectInBox(rec.get(), obj.get(), 0, 0, 10, 10)) {
            taken.insert(Id(*obj));
        }
        CloseDrawingFile(rec);
        for (const Row& row : rows) {
            EXPECT_EQ(taken.count(row.name) == 1, latLong ? row.latLong : row.plane)
                << row.name << (latLong ? " (lat/long)" : " (plane)");
        }
        EXPECT_EQ(taken.count("far away"), 0u);
    }
}

// A file of two lines, opened for appending.
draFileRecPtr TwoLinesForAppending(const std::string& path) {
    auto a = ObjectFromText(1, "0 0, 1 1");
    auto b = ObjectFromText(1, "2 2, 3 3");
    WriteAll(path, {a.get(), b.get()});
    draFileRecPtr rec;
    EXPECT_TRUE(OpenDrawingForAppend(rec, path));
    return rec;
}

TEST(DrawingFile, DeletingLowersTheCountOnlyForALiveRecord) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("del.dra");
    draFileRecPtr rec = TwoLinesForAppending(path);
    ASSERT_NE(rec, nullptr);
    auto obj = NewObjectRecord();
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
    // The position of the record just read is what the delete functions expect; the position
    // member has already moved on to the next record.
    const int64_t first = rec->recordPosition;
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
    const int64_t second = rec->recordPosition;
    // The return value is the number of objects left. Deleting the same record again, or naming
    // position 0, where the file header is and no record, changes nothing and still gives 1.
    EXPECT_EQ(DeleteDrawingObject(rec.get(), first), 1);
    EXPECT_EQ(DeleteDrawingObject(rec.get(), first), 1);
    EXPECT_EQ(DeleteDrawingObject(rec.get(), 0), 1);
    CloseDrawingFile(rec);
    EXPECT_EQ(ReadAll(path).size(), 1u);
    EXPECT_EQ(RecountDrawingObjects(path), 1);

    DeleteObjectInDrawingFile(path, second);
    DeleteObjectInDrawingFile(path, second);
    EXPECT_EQ(ReadAll(path).size(), 0u);
    const std::string bytes = folder.read("del.dra");
    EXPECT_EQ(uint8_t(bytes[22]), 0);
    EXPECT_EQ(RecountDrawingObjects(path), 0);
}

// An embedded style set counts as an object: two shapes and the set make 3. If writing, recounting
// and repairing disagreed on this, each repair would change a correct header.
TEST(DrawingFile, CountRuleIsTheSameForWritingRecountingAndRepairing) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("count.dra");
    folder.write("s.stl", std::string("\xED<\x08\0\0\0ab", 8));
    auto a = ObjectFromText(1, "0 0, 1 1");
    auto b = ObjectFromText(3, "4 4");
    WriteAll(path, {a.get(), b.get()});
    EmbedStyleSet(path, folder.file("s.stl"));
    const int written = uint8_t(folder.read("count.dra")[22]);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(RecountDrawingObjects(path), 3);
    RepairDrawingHeader(path);
    EXPECT_EQ(uint8_t(folder.read("count.dra")[22]), 3);
}

TEST(DrawingFile, ARecordWrittenOverALiveOneKeepsTheCount) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("inplace.dra");
    draFileRecPtr rec = TwoLinesForAppending(path);
    ASSERT_NE(rec, nullptr);
    auto obj = NewObjectRecord();
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
    obj->styleNumber = 9;
    // Reading moved on to the second record, so the position is set back to overwrite the first.
    // Style 9 still fits the one style byte, so the new record has the same length and the next
    // one stays where it was.
    rec->position = rec->recordPosition;
    ASSERT_TRUE(WriteDrawingObject(rec.get(), obj.get()));
    EXPECT_EQ(rec->header.count, 2);
    // Over a deleted record the write brings an object back: it counts again.
    const int64_t second = rec->position;
    EXPECT_EQ(DeleteDrawingObject(rec.get(), second), 1);
    // The position is at the deleted record with nothing behind it, so the read finds no object.
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()) == false);
    rec->position = second;
    // Has the same vertices and empty names as the line deleted there, so it fills the old place
    // exactly.
    auto b = ObjectFromText(1, "2 2, 3 3");
    ASSERT_TRUE(WriteDrawingObject(rec.get(), b.get()));
    EXPECT_EQ(rec->header.count, 2);
    CloseDrawingFile(rec);
    EXPECT_EQ(uint8_t(folder.read("inplace.dra")[22]), 2);
    EXPECT_EQ(RecountDrawingObjects(path), 2);
    EXPECT_EQ(ReadAll(path).size(), 2u);
}

// 65,536 records of kind 7 (a record header alone): the 16-bit count stops at 65,535 in
// recounting, repairing and writing alike.
TEST(DrawingFile, CountsStopAtTheSixteenBitLimit) {
    testsupport::TempFolder folder;
    std::string bytes = FileHeader(8, 0, 0, 100, 100, 1);
    const std::string record = Record(7, 0, 0, 100, 100, 0, "");
    bytes.reserve(bytes.size() + 65536 * record.size());
    for (int i = 0; i < 65536; ++i)
        bytes += record;
    const std::string path = folder.write("full.dra", bytes);
    // The function returns the true number, 65536, while the header can hold only 65535. Without
    // the stop, 65536 would be stored as 0 and the full file would look empty.
    EXPECT_EQ(RecountDrawingObjects(path), 65536);
    EXPECT_EQ(U16At(folder.read("full.dra"), 22), 65535);
    RepairDrawingHeader(path);
    EXPECT_EQ(U16At(folder.read("full.dra"), 22), 65535);
    draFileRecPtr rec;
    ASSERT_TRUE(OpenDrawingForAppend(rec, path));
    rec->position = rec->fileLength;
    auto point = ObjectFromText(3, "5 5");
    ASSERT_TRUE(WriteDrawingObject(rec.get(), point.get()));
    EXPECT_EQ(rec->header.count, 65535);
    CloseDrawingFile(rec);
    EXPECT_EQ(U16At(folder.read("full.dra"), 22), 65535);
}

// While the objects of a linked file are being read, the record of the main file has two
// positions: that of the link record and that inside the other file. Changes are refused in this
// state, since a position could be applied to the wrong file.
TEST(DrawingFile, NothingIsDeletedOrOverwrittenWhileReadThroughALink) {
    testsupport::TempFolder folder;
    const std::string other = folder.file("other.dra");
    auto inner = Named(ObjectFromText(1, "0 0, 1 1"), "inner", "", 1);
    WriteAll(other, {inner.get()});
    const std::string main = folder.file("main.dra");
    auto before = Named(ObjectFromText(3, "5 5"), "before", "", 1);
    auto link = Named(NewObjectRecord(), other, "", 0);
    link->kind = ObjectLinkedDrawing;
    auto after = Named(ObjectFromText(3, "6 6"), "after", "", 1);
    WriteAll(main, {before.get(), link.get(), after.get()});

    draFileRecPtr rec;
    ASSERT_TRUE(OpenDrawingForAppend(rec, main));
    auto obj = NewObjectRecord();
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
    ASSERT_EQ(Name(*obj), "inner");
    const int64_t linkRecord = rec->recordPosition;
    ASSERT_NE(rec->linked, nullptr);
    EXPECT_EQ(rec->linked->recordPosition, 24);

    ClearDrawingFileLogLines();
    EXPECT_FALSE(DeleteObjectInDrawingFile(main, linkRecord));
    // The linked record is at 24 in its own file, but 24 in the main file is the point "before".
    // Accepting the call would delete an object nobody meant.
    EXPECT_FALSE(DeleteObjectInDrawingFile(main, rec->linked->recordPosition));
    // The result 3 is the unchanged count: the two points and the link record, which counts once
    // however many objects it leads to.
    EXPECT_EQ(DeleteDrawingObject(rec.get(), rec->linked->recordPosition), 3);
    rec->position = rec->linked->recordPosition;
    EXPECT_FALSE(WriteDrawingObject(rec.get(), obj.get()));
    // Each of the four refusals above writes one line.
    ASSERT_EQ(DrawingFileLogLines().size(), 4u);
    EXPECT_NE(DrawingFileLogLines()[0].find("main.dra"), std::string::npos) << DrawingFileLogLines()[0];
    EXPECT_NE(DrawingFileLogLines()[0].find("other.dra"), std::string::npos) << DrawingFileLogLines()[0];
    CloseDrawingFile(rec);

    std::vector<std::string> names;
    for (const auto& object : ReadAll(main))
        names.push_back(Name(*object));
    EXPECT_EQ(names, (std::vector<std::string>{"before", "inner", "after"}));
    // Once nobody reads through the link, the link record itself can go.
    EXPECT_TRUE(DeleteObjectInDrawingFile(main, linkRecord));
    EXPECT_EQ(ReadAll(main).size(), 2u);
}

TEST(DrawingFile, EmbeddingAStyleSetTwiceKeepsOneRecordAndTheCount) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("styled.dra");
    auto a = Named(ObjectFromText(1, "0 0, 1 1"), "a", "", 1);
    WriteAll(path, {a.get()});
    EXPECT_FALSE(StartsWithStyleSet(path));
    // Two style records of 8 bytes each, then one that does not start a style.
    folder.write("one.stl", std::string("\xED<\x08\0\0\0AA\xED<\x08\0\0\0BB", 16));
    folder.write("two.stl", std::string("\xED<\x08\0\0\0CC\x00\x00\x08\0\0\0DD", 16));
    EmbedStyleSet(path, folder.file("one.stl"));
    EXPECT_TRUE(StartsWithStyleSet(path));
    const size_t onceEmbedded = folder.read("styled.dra").size();
    EXPECT_EQ(uint8_t(folder.read("styled.dra")[22]), 2);
    EmbedStyleSet(path, folder.file("two.stl"));
    const std::string bytes = folder.read("styled.dra");
    EXPECT_EQ(uint8_t(bytes[22]), 2);
    EXPECT_EQ(bytes.size(), onceEmbedded);
    EXPECT_FALSE(FileIsThere(path + ".$$$"));

    auto objects = ReadAll(path);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->kind, ObjectEmbeddedStyleSet);
    EXPECT_EQ(Name(*objects[1]), "a");

    ASSERT_TRUE(ExtractEmbeddedStyles(path, folder.file("out.stl")));
    // Only the first 8 bytes come out, since the second record in the set lacks the marker bytes.
    // Extracting from a file that is no drawing gives false.
    EXPECT_EQ(folder.read("out.stl"), std::string("\xED<\x08\0\0\0CC", 8));
    EXPECT_FALSE(ExtractEmbeddedStyles(folder.file("out.stl"), folder.file("none.stl")));

    // A style record size far beyond the style set gives an empty set, not a huge buffer.
    std::string huge = folder.read("styled.dra");
    // The style set starts at 48, behind the file and record headers, so its length field is at 50
    // to 53. Setting the highest byte to 0x70 turns the length 8 into 1879048200.
    huge[50 + 3] = 0x70;
    folder.write("huge.dra", huge);
    ASSERT_TRUE(ExtractEmbeddedStyles(folder.file("huge.dra"), folder.file("huge.stl")));
    EXPECT_EQ(folder.read("huge.stl"), "");
}

// A link that cannot or must not be followed comes back as a link record, so the caller still sees
// it. That applies to links back to the drawing being read, to missing files and to folders.
TEST(DrawingFile, FollowsLinkedDrawingsOnceAndOnlyToPlainFiles) {
    testsupport::TempFolder folder;
    const std::string other = folder.file("other.dra");
    auto inner = Named(ObjectFromText(1, "0 0, 1 1"), "inner", "", 1);
    auto backLink = Named(NewObjectRecord(), folder.file("main.dra"), "", 0);
    backLink->kind = ObjectLinkedDrawing;
    WriteAll(other, {inner.get(), backLink.get()});
    CreateFolderPath(folder.file("adir.dra"));

    auto before = Named(ObjectFromText(3, "5 5"), "before", "", 1);
    auto link = Named(NewObjectRecord(), other, "", 0);
    link->kind = ObjectLinkedDrawing;
    auto self = Named(NewObjectRecord(), folder.file("main.dra"), "", 0);
    self->kind = ObjectLinkedDrawing;
    auto missing = Named(NewObjectRecord(), folder.file("gone.dra"), "", 0);
    missing->kind = ObjectLinkedDrawing;
    auto notAFile = Named(NewObjectRecord(), folder.file("adir.dra"), "", 0);
    notAFile->kind = ObjectLinkedDrawing;
    auto after = Named(ObjectFromText(3, "6 6"), "after", "", 1);
    WriteAll(folder.file("main.dra"),
             {before.get(), link.get(), self.get(), missing.get(), notAFile.get(), after.get()});

    std::vector<std::string> names;
    for (const auto& obj : ReadAll(folder.file("main.dra"))) {
        names.push_back(obj->kind == ObjectLinkedDrawing ? "link:" + FileNameOf(Name(*obj)) : Name(*obj));
    }
    // The first "link:main.dra" is the link back found inside the other file, and the second is
    // the main file's link to itself. Following either would make the reading go round in circles.
    const std::vector<std::string> expected = {
        "before", "inner", "link:main.dra", "link:main.dra", "link:gone.dra", "link:adir.dra", "after"};
    EXPECT_EQ(names, expected);
}

TEST(DrawingFile, AppendingRewritesAFileEndingInALineFeed) {
    testsupport::TempFolder folder;
    // The temporary folder goes with this test's folder: the next test must not inherit it.
    struct RestoreTempFolder {
        std::string saved = TempFolder();
        // Declared after the folder, this object is destroyed before it, so the earlier setting is
        // back before the test's folder is removed, even when an ASSERT ends the test early.
        ~RestoreTempFolder() { SetTempFolder(saved); }
    } restore;
    SetTempFolder(folder.path());
    const std::string path = folder.file("lf.dra");
    auto a = Named(ObjectFromText(1, "0 0, 1 1"), "a", "", 1);
    WriteAll(path, {a.get()});
    folder.write("lf.dra", folder.read("lf.dra") + "\n");

    draFileRecPtr rec;
    ASSERT_TRUE(OpenDrawingForAppend(rec, path));
    auto obj = NewObjectRecord();
    // Reading to the end leaves the position behind the last record, where the next write goes.
    while (ReadDrawingObject(rec.get(), obj.get())) {
    }
    auto b = Named(ObjectFromText(1, "2 2, 3 3"), "b", "", 1);
    ASSERT_TRUE(WriteDrawingObject(rec.get(), b.get()));
    CloseDrawingFile(rec);
    auto objects = ReadAll(path);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(Name(*objects[1]), "b");
    EXPECT_EQ(folder.read("lf.dra").back(), '@');
    EXPECT_EQ(uint8_t(folder.read("lf.dra")[22]), 2);
}

// The objects are taken over, but the style set embedded in the source is not, so the count is 3
// and not 4. The target's extents grow to hold both drawings: -3 comes from the point, 9 and 8
// from the line "b".
TEST(DrawingFile, AppendsOneDrawingToAnother) {
    testsupport::TempFolder folder;
    auto a = Named(ObjectFromText(1, "0 0, 1 1"), "a", "", 1);
    auto b = Named(ObjectFromText(1, "5 5, 9 8"), "b", "", 1);
    auto c = Named(ObjectFromText(3, "-3 2"), "c", "", 1);
    WriteAll(folder.file("a.dra"), {a.get()});
    WriteAll(folder.file("b.dra"), {b.get(), c.get()});
    folder.write("s.stl", std::string("\xED<\x08\0\0\0ab", 8));
    EmbedStyleSet(folder.file("b.dra"), folder.file("s.stl"));
    AppendDrawingFile(folder.file("b.dra"), folder.file("a.dra"));

    std::vector<std::string> names;
    for (const auto& obj : ReadAll(folder.file("a.dra"))) {
        names.push_back(Name(*obj));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    double minX, minY, maxX, maxY;
    ASSERT_TRUE(DrawingFileExtents(folder.file("a.dra"), minX, minY, maxX, maxY));
    EXPECT_DOUBLE_EQ(minX, -3);
    EXPECT_DOUBLE_EQ(minY, 0);
    EXPECT_DOUBLE_EQ(maxX, 9);
    EXPECT_DOUBLE_EQ(maxY, 8);
    EXPECT_EQ(uint8_t(folder.read("a.dra")[22]), 3);

    // With no target file yet, the result must equal the source byte for byte.
    AppendDrawingFile(folder.file("a.dra"), folder.file("new.dra"));
    EXPECT_EQ(folder.read("new.dra"), folder.read("a.dra"));
}

} // namespace

namespace {

// A line of the vertices given, its first x marking which one it is.
gobRecPtr NumberedLine(int number, int vertices) {
    auto obj = NewObjectRecord();
    obj->kind = ObjectLine;
    for (int v = 0; v < vertices; ++v)
        AddObjectNode(obj.get(), number + v * 0.25, v % 2);
    RecalcObjectExtents(obj.get());
    return obj;
}

} // namespace

// The writer holds records and writes them in large blocks: what another reader and the file
// get is the same as record by record, across block edges, around a record larger than a block,
// and when records are read, written over and deleted in an open file.
TEST(DrawingFile, RecordsHeldInBlocksReachTheFileWholeAndInOrder) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("blocks.dra");
    constexpr int Lines = 1500, Vertices = 100, HugeVertices = 85000;
    draFileRecPtr rec;
    ASSERT_TRUE(CreateDrawingFile(rec, path));
    for (int i = 0; i < Lines; ++i) {
        ASSERT_TRUE(
            WriteDrawingObject(rec.get(), NumberedLine(i, i == Lines / 2 ? HugeVertices : Vertices).get()));
    }
    const int64_t end = rec->position;
    // The position already counts the records held in memory, while the file has only the blocks
    // written so far. Nothing existed at the path before, so the new file can be watched there
    // directly.
    EXPECT_LT(platform::StatPath(path).size, end) << "the last block is still held";
    ASSERT_TRUE(FlushDrawingWrites(rec.get()));
    EXPECT_EQ(platform::StatPath(path).size, end);
    EXPECT_EQ(ReadAll(path).size(), static_cast<size_t>(Lines)) << "another reader sees every record";
    // One more write after the flush shows that flushing does not end the writing.
    ASSERT_TRUE(WriteDrawingObject(rec.get(), NumberedLine(Lines, Vertices).get()));
    ASSERT_TRUE(CloseDrawingFile(rec));

    auto objects = ReadAll(path);
    ASSERT_EQ(objects.size(), static_cast<size_t>(Lines + 1));
    for (int i = 0; i <= Lines; ++i) {
        ASSERT_EQ(objects[i]->count, i == Lines / 2 ? HugeVertices : Vertices) << i;
        ASSERT_EQ(static_cast<double>(objects[i]->first->x), i) << i;
        // With 100 vertices the last x is i + 99 * 0.25 = i + 24.75. The line in the middle has
        // 85000 vertices and ends at 750 + 21249.75, which shows that a record larger than a block
        // is whole to its end.
        ASSERT_EQ(static_cast<double>(objects[i]->last->x), i + (objects[i]->count - 1) * 0.25) << i;
    }

    // In an open file: the first record written over with one of its size, the second deleted,
    // one more appended behind the last; the reads in between see the writes held before them.
    ASSERT_TRUE(OpenDrawingForAppend(rec, path));
    auto obj = NewObjectRecord();
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
    rec->position = rec->recordPosition;
    ASSERT_TRUE(WriteDrawingObject(rec.get(), NumberedLine(7000, Vertices).get()));
    const int64_t second = rec->position;
    // The file held 1501 objects, so 1500 remain. The append below brings the number back to 1501.
    EXPECT_EQ(DeleteDrawingObject(rec.get(), second), Lines);
    rec->position = rec->fileLength;
    ASSERT_TRUE(WriteDrawingObject(rec.get(), NumberedLine(8000, Vertices).get()));
    rec->position = 24;
    // Starting again at the first record while changes are still held must show them: the first
    // line now begins at 7000, and the line numbered 1 is skipped in favour of number 2.
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
    EXPECT_EQ(static_cast<double>(obj->first->x), 7000);
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
    EXPECT_EQ(static_cast<double>(obj->first->x), 2) << "the deleted record is passed over";
    ASSERT_TRUE(CloseDrawingFile(rec));
    objects = ReadAll(path);
    ASSERT_EQ(objects.size(), static_cast<size_t>(Lines + 1));
    EXPECT_EQ(static_cast<double>(objects.front()->first->x), 7000);
    EXPECT_EQ(static_cast<double>(objects.back()->first->x), 8000);
    EXPECT_EQ(RecountDrawingObjects(path), Lines + 1);
}

namespace {

// A file of records that differ from one to the next in what a reused object must drop or grow:
// vertex counts up and down, parts, a label offset, names short and long, plain and accented,
// an own style, kinds without vertices. Each has a name, so that no text stands in for another
// when it is read and a second writing gives the same record.
std::vector<gobRecPtr> MixedObjects() {
    std::vector<gobRecPtr> objects;
    objects.push_back(Named(ObjectFromText(1, "0 0, 1.25 3, 2.5 -0.75, 10 10, 11 12, 13 14, 15 16, 17 18"),
                            "Straße", "R1", 7));
    objects.push_back(Named(ObjectFromText(2, "-1234.56 10, -1200 10, -1200 40.01, -1234.56 10"), "block", "P9", 3));
    objects.push_back(Named(ObjectFromText(1, "5 5, 6 6; 6 6, 7 8, 9 9"), "two parts", "", 300));
    objects.push_back(Named(ObjectFromText(3, "42.42 -17.17"), "spot", "S1", 2));
    objects.back()->labelDx = 12.34L;
    objects.back()->labelDy = -0.07L;
    objects.back()->angle = 450;
    objects.push_back(Named(ObjectFromText(1, "1 1, 2 2"), std::string(300, 'n') + "é", "id é", 1));
    auto own = Named(ObjectFromText(1, "0.01 0.02, 0.03 0.04, 0.05 0.06"), "owned", "own", 12);
    own->ownStyle = std::make_unique<StyleRecordBytes>();
    (*own->ownStyle)[3] = 0x5A;
    objects.push_back(std::move(own));
    // This object has no vertices, names or style and comes right after one that has them all, so
    // anything left over from the previous read would show up here.
    auto parameters = OfKind(11);
    parameters->styleNumber = 4;
    objects.push_back(std::move(parameters));
    objects.push_back(Named(ObjectFromText(4, "100 200"), "text", "", 5));
    objects.push_back(Named(ObjectFromText(1, "21474.83 -21474.83, 0 0, 0.01 0.01, -0.01 -0.01"), "edges", "E", 9));
    return objects;
}

} // namespace

TEST(DrawingFile, ReadingIntoOneObjectAndWritingItBackGivesTheSameBytes) {
    testsupport::TempFolder folder;
    const std::string source = folder.file("source.dra");
    const std::string copy = folder.file("copy.dra");
    std::vector<gobRecPtr> made = MixedObjects();
    std::vector<gobRec*> pointers;
    for (auto& obj : made)
        pointers.push_back(obj.get());
    WriteAll(source, pointers);

    // One object for every record, as file-to-file tools read: what each record leaves in it
    // (vertices, texts, style) must not reach the next.
    draFileRecPtr in, out;
    ASSERT_TRUE(OpenDrawingFile(in, source));
    ASSERT_TRUE(CreateDrawingFile(out, copy));
    auto obj = NewObjectRecord();
    size_t read = 0;
    // Reads each record into a new object as the reference. Any difference from the reused object
    // must then come from something an earlier record left in it.
    const auto fresh = ReadAll(source);
    while (ReadDrawingObject(in.get(), obj.get())) {
        ASSERT_LT(read, fresh.size());
        const gobRec& alone = *fresh[read];
        EXPECT_EQ(obj->count, alone.count) << read;
        EXPECT_EQ(obj->name, alone.name) << read;
        EXPECT_EQ(obj->id, alone.id) << read;
        EXPECT_EQ(obj->ownStyle != nullptr, alone.ownStyle != nullptr) << read;
        EXPECT_EQ(obj->xmin.Bytes(), alone.xmin.Bytes()) << read;
        EXPECT_EQ(obj->ymax.Bytes(), alone.ymax.Bytes()) << read;
        EXPECT_EQ(obj->labelDx.Bytes(), alone.labelDx.Bytes()) << read;
        int links = 0;
        const gobNodeRec* before = nullptr;
        // Walks the chain forwards and checks each link back. For an object without vertices the
        // loop does not run, so the checks after it require a null last pointer and a count of 0.
        for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            EXPECT_EQ(vertex->previous, before) << read;
            before = vertex;
            ++links;
        }
        EXPECT_EQ(obj->last, before) << read;
        EXPECT_EQ(links, obj->count) << read;
        ASSERT_TRUE(WriteDrawingObject(out.get(), obj.get())) << read;
        ++read;
    }
    EXPECT_EQ(read, made.size());
    ASSERT_TRUE(CloseDrawingFile(out));
    CloseDrawingFile(in);
    // The byte comparison also catches differences in fields not compared one by one above.
    EXPECT_EQ(folder.read("copy.dra"), folder.read("source.dra"));
}

TEST(DrawingFile, StoredHundredthsReadAsTheExtendedQuotientGives) {
    // Extents and label offsets are read as hundredths divided in double; every stored value
    // must give the bytes the extended division gives. All values near zero, near the largest
    // extent, and a spread between.
    const auto same = [](int32_t v) {
        return Real48(static_cast<long double>(v) / 100.0L).Bytes() == draRecords::HundredthsValue(v).Bytes();
    };
    int differing = 0;
    for (int32_t v = -300000; v <= 300000; ++v)
        differing += same(v) ? 0 : 1;
    for (int32_t v = 2147483647 - 300000; v < 2147483647; ++v)
        differing += (same(v) ? 0 : 1) + (same(-v) ? 0 : 1);
    // The counter is 64 bits wide because adding 7919 near the end would overflow an int32.
    // INT32_MIN is tested on its own below, since it has no positive counterpart in 32 bits.
    for (int64_t v = -2147483647; v <= 2147483647; v += 7919)
        differing += same(static_cast<int32_t>(v)) ? 0 : 1;
    differing += same(INT32_MIN) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(draRecords::HundredthsValue(0).Bytes(), Real48(0).Bytes());
}

TEST(DrawingFile, FourStoredHundredthsConvertAsEachAlone) {
    // A header's four extents are converted together: each must give the word it gives alone,
    // zero in any place among them too.
    int differing = 0;
    const auto check = [&](std::array<int64_t, 4> counts) {
        uint8_t stored[16];
        for (size_t index = 0; index < 4; ++index)
            platform::WriteI32LE(stored + 4 * index, static_cast<int32_t>(counts[index]));
        uint64_t words[4];
        draRecords::HundredthsWords(stored, words);
        for (size_t index = 0; index < 4; ++index)
            differing +=
                words[index] == draRecords::HundredthsWord(static_cast<int32_t>(counts[index])) ? 0 : 1;
    };
    // Four neighbouring numbers slide through zero, which puts it in every place: v = 0 has it
    // first, v = -1 second, v = -2 third and v = -3 fourth.
    for (int64_t v = -100000; v <= 100000; ++v)
        check({v, v + 1, v + 2, v + 3});
    // Mixes signs and sizes within one set of four. The value -1 - v stays within 32 bits for
    // every v, unlike -v: for INT32_MIN it gives INT32_MAX.
    for (int64_t v = INT32_MIN; v <= INT32_MAX; v += 7919)
        check({v, -1 - v, v / 3, v % 3 == 0 ? 0 : -v / 7});
    check({INT32_MIN, INT32_MAX, 0, -1});
    check({0, 0, 0, 0});
    EXPECT_EQ(differing, 0);
}
