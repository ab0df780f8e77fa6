// SPDX-License-Identifier: GPL-3.0-or-later
// The attribute tree: nodes, paths, values and the binary form.
#include "vector/af_Att.h"

#include "tests/vector/AttributeSample.h"
#include "tests/vector/AttributeTrees.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using attsample::ExpectSameTree;

namespace {

// Checks the attribute tree in three groups: its binary form, its structure and its values. In the
// binary tests a tree is built in memory, BinaryOf writes it to a stream, and the bytes are
// compared with expected ones, walked by CheckRecord, or passed whole or damaged to ReadBack,
// which fills a second tree. A record holds its size, child count, type, name length, name, value
// length and value, then its children's records; the damaged cases rest on these offsets. The tree
// and value tests work on nodes directly, through paths such as a.b.c with one child per part.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

std::string BinaryOf(const Tatt& node) {
    platform::MemoryStream stream;
    EXPECT_TRUE(node.WriteToStream(stream));
    return stream.Bytes();
}

void ReadBack(const std::string& bytes, Tatt& node) {
    platform::MemoryStream stream(bytes);
    node.ReadFromStream(stream);
}

TEST(TattBinaryForm, RecordLayoutByteForByte) {
    Tatt root;
    Tatt& child = root.Child(root.AddNamed("ab"));
    child.SetInteger(7);
    // The child takes 16 + 2 + 4 + 4 = 26 bytes: four numbers, the name, the value length and the
    // value. The root has no name or value and takes 20, and its size counts the child too, which
    // gives 46.
    const std::string expected =
        Bytes({46, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0, 0, // root
               26, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 4, 0, 0, 0, 7, 0, 0, 0});
    EXPECT_EQ(root.StreamSize(), 46);
    EXPECT_EQ(BinaryOf(root), expected);

    // A node with an empty value and no children takes 20 bytes plus its name.
    Tatt bare;
    bare.name = "caption";
    EXPECT_EQ(bare.StreamSize(), 27);
    EXPECT_EQ(BinaryOf(bare),
              Bytes({27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}) + "caption" + Bytes({0, 0, 0, 0}));
}

// Walks one record as the layout describes it and checks it against the node; the position
// ends past the record.
void CheckRecord(platform::ByteReader& reader, const Tatt& node) {
    SCOPED_TRACE(node.name);
    // The size counts from here, its own four bytes included, and takes in the children; the check
    // at the end relies on the recursion having moved the reader past each of them.
    const size_t start = reader.Position();
    const int32_t size = reader.I32();
    EXPECT_EQ(size, node.StreamSize());
    EXPECT_EQ(reader.I32(), node.Count());
    EXPECT_EQ(reader.I32(), node.type);
    const int32_t nameLength = reader.I32();
    EXPECT_EQ(reader.Text(static_cast<size_t>(nameLength)), node.name);
    const int32_t valueLength = reader.I32();
    EXPECT_EQ(reader.Text(static_cast<size_t>(valueLength)), node.Value().Bytes());
    for (int i = 0; i < node.Count(); ++i)
        CheckRecord(reader, node.Child(i));
    EXPECT_EQ(reader.Position(), start + static_cast<size_t>(size));
}

TEST(TattBinaryForm, EveryTypeCodeWrittenByTheLayoutAndReadBackEqual) {
    Tatt root;
    attsample::BuildEveryTypeTree(root);
    // The value encodings, as the type table gives them.
    struct Row {
        const char* name;
        int32_t type;
        std::string value;
    };
    const Row rows[] = {
        {"caption", 1, "North field"},
        {"count", 3, Bytes({0xd6, 0xff, 0xff, 0xff})},
        {"flags", 4, Bytes({0xff, 0xff})},
        {"surveyed", 5, Bytes({1})},
        {"area", 6, Bytes({0, 0, 0, 0, 0, 0x4a, 0x93, 0x40})},
        {"noon", 10, Bytes({0, 0, 0, 0, 0, 0, 0xe0, 0x3f})},
        {"blob", 15, Bytes({1, 0, 0xff})},
        {"label", 24, Bytes({'S', 0, 't', 0, 'r', 0, 'a', 0, 0xdf, 0, 'e', 0, ' ', 0, 0x16, 4})},
        {"notes", 25, "long text"},
        {"chains", 63, Bytes({7, 0, 0, 0, 0xf8, 0xff, 0xff, 0xff, 9, 0, 0, 0})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Tatt* node = root.Find(row.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->type, row.type);
        EXPECT_EQ(node->Value().Bytes(), row.value);
    }
    EXPECT_EQ(root.Find("xy")->Value().Size(), 48);
    EXPECT_EQ(root.Find("xyz")->Value().Size(), 48);
    EXPECT_EQ(root.Find("extent")->Value().Size(), 32);
    EXPECT_EQ(root.Find("picture")->Value().Bytes().substr(0, 2), "BM");

    const std::string bytes = BinaryOf(root);
    ASSERT_EQ(static_cast<int64_t>(bytes.size()), root.StreamSize());
    platform::ByteReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // This walk reads the bytes without ReadFromStream, so a mistake made alike in writing and
    // reading cannot cancel out.
    CheckRecord(reader, root);
    EXPECT_FALSE(reader.Overrun());

    Tatt back;
    ReadBack(bytes, back);
    ExpectSameTree(root, back);
}

TEST(TattBinaryForm, NamesAndTextsAreWindows1252InTheStream) {
    Tatt root;
    Tatt& node = root.Child(root.AddNamed("Größe"));
    node.SetText("café");
    const std::string bytes = BinaryOf(root);
    // The literal is split because a hex escape takes in as many hex digits as follow: joined up,
    // the e would become part of the escape before it.
    EXPECT_NE(bytes.find("Gr\xf6\xdf"
                         "e"),
              std::string::npos);
    EXPECT_NE(bytes.find("caf\xe9"), std::string::npos);
    Tatt back;
    ReadBack(bytes, back);
    EXPECT_EQ(back.Child(0).name, "Größe");
    EXPECT_EQ(back.Child(0).AsText(), "café");
}

TEST(TattBinaryForm, WritesAtThePositionAndLengthensTheStreamOnce) {
    Tatt node;
    node.name = "n";
    platform::MemoryStream stream(std::string(10, 'x'));
    stream.Seek(4);
    // The record takes 20 + 1 bytes from position 4 and ends at 25, past the 10 bytes the stream
    // had; the four bytes before it stay as they were.
    ASSERT_TRUE(node.WriteToStream(stream));
    EXPECT_EQ(stream.Size(), 25);
    EXPECT_EQ(stream.Position(), 25);
    EXPECT_EQ(stream.Bytes().substr(0, 4), "xxxx");
    // A stream already long enough keeps its length.
    stream.Seek(0);
    ASSERT_TRUE(node.WriteToStream(stream));
    EXPECT_EQ(stream.Size(), 25);
    EXPECT_EQ(stream.Position(), 21);
}

TEST(TattBinaryForm, ShortStreamsLeaveTheNodesThatDoNotFitEmpty) {
    Tatt root;
    attsample::BuildEveryTypeTree(root);
    const std::string bytes = BinaryOf(root);
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        Tatt back;
        // Name and type are set beforehand to show that a failed read clears the node instead of
        // leaving its old content.
        back.name = "stale";
        back.type = 9;
        ReadBack(bytes.substr(0, cut), back);
        // The root's record reaches past every cut: it stays empty.
        EXPECT_EQ(back.name, "");
        EXPECT_EQ(back.type, 0);
        EXPECT_EQ(back.Count(), 0);
    }

    // A child cut short inside a root that fits: the children before it keep their content.
    Tatt parent;
    parent.Child(parent.AddNamed("first")).SetInteger(1);
    parent.Child(parent.AddNamed("second")).SetInteger(2);
    std::string damaged = BinaryOf(parent);
    // Children start at 20, after the root's fixed fields. The first takes 20 + 5 + 4 = 29 bytes,
    // so the second starts at 49, and the byte changed is the lowest of its size, as numbers are
    // stored with the low byte first.
    const size_t second = static_cast<size_t>(20 + parent.Child(0).StreamSize());
    damaged[second] = 100; // the second child's size now reaches past the root's record
    Tatt back;
    ReadBack(damaged, back);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Child(0).AsInteger(), 1);
    EXPECT_EQ(back.Child(1).name, "");
    EXPECT_EQ(back.Child(1).type, 0);
}

TEST(TattBinaryForm, ForgedCountsAndLengthsLeaveTheNodeEmpty) {
    Tatt parent;
    Tatt& middle = parent.Child(parent.AddNamed("middle"));
    middle.SetText("abc");
    parent.Child(parent.AddNamed("last")).SetInteger(5);
    const std::string bytes = BinaryOf(parent);
    // The record of middle is the first child's and follows the 20 bytes of the root. Within it
    // the child count is at 4, the name length at 12 and the value length at 16 + 6, after the six
    // letters of the name.
    const size_t middleAt = 20;
    struct Row {
        const char* label;
        size_t offset;
        int32_t value;
    };
    const Row rows[] = {
        {"child count of millions", 4, 5000000},      {"negative child count", 4, -1},
        {"name longer than the record", 12, 1000},    {"negative name length", 12, -3},
        {"value longer than the record", 16 + 6, 90},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string forged = bytes;
        // One field is changed per row and the record's size of 20 + 6 + 3 = 29 stays, so a name
        // of 1000 bytes or a value of 90 cannot fit in it.
        platform::WriteI32LE(reinterpret_cast<uint8_t*>(forged.data()) + middleAt + row.offset, row.value);
        Tatt back;
        ReadBack(forged, back);
        ASSERT_EQ(back.Count(), 2);
        EXPECT_EQ(back.Child(0).name, "");
        EXPECT_EQ(back.Child(0).Count(), 0);
        EXPECT_EQ(back.Child(0).Value().Size(), 0);
        // The record's own size still places the sibling after it.
        EXPECT_EQ(back.Child(1).name, "last");
        EXPECT_EQ(back.Child(1).AsInteger(), 5);
    }
}

TEST(TattBinaryForm, NestingBeyondTheLimitStaysEmpty) {
    Tatt root;
    Tatt* node = &root;
    for (int level = 0; level < kMaxAttDepth + 5; ++level)
        node = &node->Child(node->AddNamed("n"));
    node->SetInteger(1);
    Tatt back;
    ReadBack(BinaryOf(root), back);
    const Tatt* deepest = &back;
    int depth = 0;
    // A node left empty has no name, so the walk stops there even if the node itself was made.
    while (deepest->Count() > 0 && deepest->Child(0).name == "n") {
        deepest = &deepest->Child(0);
        ++depth;
    }
    EXPECT_EQ(depth, kMaxAttDepth);
}

TEST(TattTree, FindPathEdgeCases) {
    Tatt root;
    EXPECT_EQ(root.FindPath("", false), &root);
    EXPECT_EQ(root.Find("a.b.c"), nullptr);
    Tatt* innermost = root.FindPath("a.b.c", true);
    ASSERT_NE(innermost, nullptr);
    EXPECT_EQ(innermost->name, "c");
    EXPECT_EQ(innermost->Parent()->name, "b");
    EXPECT_EQ(innermost->Parent()->Parent()->Parent(), &root);
    EXPECT_EQ(root.Count(), 1);
    // Components are trimmed, names compared exactly.
    EXPECT_EQ(root.Find(" a . b .c"), innermost);
    root.Child(root.AddNamed("caption")).SetText("x");
    EXPECT_EQ(root.Find("Caption"), nullptr);
    // A second child of the same name is made; the first is always found.
    const int second = root.AddNamed("caption");
    EXPECT_EQ(second, 2);
    EXPECT_EQ(root.Find("caption"), &root.Child(1));
    // Creating below an existing part makes only what is missing.
    root.FindPath("a.b.d", true);
    EXPECT_EQ(root.Find("a.b")->Count(), 2);
}

TEST(TattTree, AssignCopiesTheSubtreeAndTheName) {
    Tatt source;
    source.name = "source";
    attsample::BuildEveryTypeTree(source);
    Tatt target;
    target.name = "target";
    target.Child(target.AddNamed("old")).SetInteger(1);
    target.Assign(source);
    EXPECT_EQ(target.name, "source");
    ExpectSameTree(source, target);
    EXPECT_EQ(target.Child(0).Parent(), &target);
    // A source inside the target's own subtree.
    Tatt& branch = *target.Find("private");
    target.Assign(branch);
    EXPECT_EQ(target.name, "private");
    EXPECT_EQ(target.ReadText("id", ""), "P 7");
    EXPECT_DOUBLE_EQ(target.ReadDouble("label.x", 0), 10.125);
}

TEST(TattTree, AttachedChildrenAreLetGoNotFreed) {
    Tatt entry;
    entry.name = "ob";
    entry.WriteInteger("private.kind", 6);
    {
        Tatt objects;
        // The entry lives on the stack and is only lent to objects. Clear and, after the second
        // attach, the destructor must both let go of it without freeing it.
        objects.AttachChild(entry);
        EXPECT_EQ(objects.Count(), 1);
        EXPECT_EQ(objects.Child(0).ReadInteger("private.kind", 0), 6);
        EXPECT_EQ(objects.StreamSize(), 20 + entry.StreamSize());
        objects.Clear();
        EXPECT_EQ(objects.Count(), 0);
        objects.AttachChild(entry);
    }
    EXPECT_EQ(entry.Parent(), nullptr);
    EXPECT_EQ(entry.ReadInteger("private.kind", 0), 6);
}

TEST(TattValues, GettersGiveTheirDefaultsForOtherTypes) {
    Tatt text;
    text.SetText("7");
    // These getters go by the type code and do not parse: the text 7 is no integer, so each gives
    // its own default, such as -1, 0, false or an empty text.
    EXPECT_EQ(text.AsInteger(), -1);
    EXPECT_EQ(text.AsWord(), 0);
    EXPECT_FALSE(text.AsBoolean());
    EXPECT_EQ(text.AsDouble(), -1.0);
    EXPECT_EQ(text.AsDateTime(), 0);
    EXPECT_EQ(text.AsWideText(), u"");
    EXPECT_EQ(text.ItemCount(), 0);
    EXPECT_EQ(text.ItemX(0), -1.0);

    Tatt number;
    number.SetInteger(12);
    // AsText does convert: integers and doubles become text, the latter rounded, but a boolean
    // gives an empty text.
    EXPECT_EQ(number.AsText(), "12");
    number.SetDouble(2.0 / 3.0);
    EXPECT_EQ(number.AsText(), "0.66666667");
    number.SetBoolean(true);
    EXPECT_EQ(number.AsText(), "");
    EXPECT_TRUE(number.AsBoolean());
    // A value too short for its type reads as the default.
    number.SetBytes(AttType::Integer, "\x01");
    EXPECT_EQ(number.AsInteger(), -1);
}

TEST(TattValues, ListItemsWithTheirRules) {
    Tatt list;
    list.SetXyList({{1, 2}, {3, 4}});
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.ItemX(1), 3);
    EXPECT_EQ(list.ItemY(1), 4);
    EXPECT_EQ(list.ItemX(9), 3); // past the end: the last item
    // Only an index past the end falls back to the last item; a negative one gives -1, as does
    // ItemZ on a list without z.
    EXPECT_EQ(list.ItemX(-1), -1.0);
    EXPECT_EQ(list.ItemZ(0), -1.0);
    // With no items there is no last one to fall back to, so an index past the end gives -1 as
    // well.
    list.SetXyList({});
    EXPECT_EQ(list.ItemX(0), -1.0);
    EXPECT_EQ(list.ItemY(5), -1.0);
    list.SetXyzList({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(list.ItemZ(1), 6);
    EXPECT_EQ(list.ItemY(0), 2);
    list.SetIntList({1, 2, 3});
    EXPECT_EQ(list.ItemCount(), 3);
    list.SetDoubleList({1, 2});
    EXPECT_EQ(list.ItemCount(), 2);
}

TEST(TattValues, SetValueConvertsByTheCurrentType) {
    // SetValue can change the type, so each row gives the type expected afterwards: 25 becomes 1
    // and 9 becomes 11. Where a conversion fails the type stays and GetValue gives a null variant,
    // as for 2 to the power of 40, which is beyond 32 bits.
    struct Row {
        const char* label;
        int32_t type;
        TVariant value;
        int32_t typeAfter;
        TVariant valueAfter;
    };
    const TDateTime day = EncodeDate(2020, 2, 29) + EncodeTime(6, 30, 0);
    const Row rows[] = {
        {"text from a number", 1, TVariant::Integer(12), 1, TVariant::Text("12")},
        {"long text becomes text", 25, TVariant::Text("memo"), 1, TVariant::Text("memo")},
        {"integer from a number text", 3, TVariant::Text("41.6"), 3, TVariant::Integer(42)},
        {"integer from a word text fails", 3, TVariant::Text("many"), 3, TVariant()},
        {"integer out of range fails", 3, TVariant::Integer(int64_t{1} << 40), 3, TVariant()},
        {"word", 4, TVariant::Integer(65535), 4, TVariant::Integer(65535)},
        {"negative word fails", 4, TVariant::Integer(-1), 4, TVariant()},
        {"boolean from a text", 5, TVariant::Text("true"), 5, TVariant::Boolean(true)},
        {"double", 6, TVariant::Real(2.5), 6, TVariant::Real(2.5)},
        {"date becomes date-time", 9, TVariant::Date(day), 11, TVariant::Date(day)},
        {"date-time from no date fails", 11, TVariant::Text("soon"), 11, TVariant()},
        {"wide text", 24, TVariant::Text("Жук"), 24, TVariant::Text("Жук")},
        {"a bitmap takes no variant", 55, TVariant::Text("x"), 55, TVariant()},
        {"a null is no number", 6, TVariant(), 6, TVariant()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Tatt node;
        node.type = row.type;
        node.SetValue(row.value);
        EXPECT_EQ(node.type, row.typeAfter);
        EXPECT_EQ(node.GetValue(), row.valueAfter);
    }
}

TEST(TattValues, PathHelpersReadDefaultsForMissingNodesAndGetterDefaultsForOthers) {
    Tatt root;
    root.WriteText("private.caption", "Mill");
    root.WriteInteger("private.hjustify", 3);
    root.WriteDouble("private.textheight", 2.5);
    root.WriteBoolean("private.curved", true);
    EXPECT_EQ(root.ReadText("private.caption", "none"), "Mill");
    EXPECT_EQ(root.ReadInteger("private.hjustify", 0), 3);
    EXPECT_EQ(root.ReadDouble("private.textheight", 5), 2.5);
    EXPECT_TRUE(root.ReadBoolean("private.curved", false));
    EXPECT_EQ(root.ReadText("private.style", "none"), "none");
    // The default passed in counts only when the path finds no node. The caption below is there
    // but holds text, so the result is the getter's own -1 and not 9.
    EXPECT_EQ(root.ReadInteger("private.vjustify", 9), 9);
    EXPECT_EQ(root.ReadInteger("private.caption", 9), -1);
    EXPECT_EQ(root.ReadDouble("private", 9), -1.0);
}

TEST(TattValues, BitmapsAreMadeOnlyWhenTaken) {
    Tatt node;
    node.SetBitmap(attsample::SamplePicture());
    EXPECT_EQ(node.type, AttType::Bitmap);
    // SetBitmap leaves no image in the node; TakeBitmap makes one from the stored value and hands
    // it to the caller, so the pointer is still null afterwards.
    EXPECT_EQ(node.bitmap, nullptr);
    std::unique_ptr<QImage> picture = TattFile::TakeBitmap(node);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(2, 2));
    EXPECT_EQ(picture->pixel(1, 1), qRgb(10, 20, 30));
    EXPECT_EQ(node.bitmap, nullptr);

    platform::MemoryStream value = TattFile::TakeStream(node);
    // TakeBitmap left the bytes in the node, so they can still be taken as a stream, and that
    // empties the value.
    EXPECT_EQ(value.Bytes().substr(0, 2), "BM");
    EXPECT_EQ(node.Value().Size(), 0);
}

} // namespace
