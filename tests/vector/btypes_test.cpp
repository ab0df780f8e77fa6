// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/btypes.h"

#include "tests/vector/ObjectText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the drawing object record and what hangs on it: its vertex list, its extents, its text
// blocks, the chain of string cells, and the appender that fills a record from stored 13-byte
// entries. In the vertex list next owns the following vertex, while previous and last are plain
// pointers, so the tests follow both directions after a change. Extents are compared exactly, as
// numbers or as stored bytes, since a rounding difference would count as a failure. Where two ways
// lead to one result, such as appending singly or in a run, the plainer way supplies the expected
// values.
void ExpectExtents(const gobRec& obj, long double minx, long double miny, long double maxx,
                   long double maxy) {
    EXPECT_EQ(static_cast<long double>(obj.xmin), minx);
    EXPECT_EQ(static_cast<long double>(obj.ymin), miny);
    EXPECT_EQ(static_cast<long double>(obj.xmax), maxx);
    EXPECT_EQ(static_cast<long double>(obj.ymax), maxy);
}

TEST(ObjectFlagsAndKinds, HaveTheStoredValues) {
    // The vertex flags are single bits and can be combined: 144 on a vertex is NodePenUp and
    // NodeKeep together. Drawings hold the numbers themselves, so a changed value would give
    // existing files another meaning.
    EXPECT_EQ(NodePenUp, 128);
    EXPECT_EQ(NodeLabelEntry, 64);
    EXPECT_EQ(NodeFixed, 32);
    EXPECT_EQ(NodeKeep, 16);
    EXPECT_EQ(NodeLooseEnd, 1);
    EXPECT_EQ(ObjectSeveralParts, 128);
    EXPECT_EQ(ObjectWritten, 2);
    const struct {
        int kind;
        int value;
    } kinds[] = {{ObjectDeleted, 0},
                 {ObjectLine, 1},
                 {ObjectPolygon, 2},
                 {ObjectPoint, 3},
                 {ObjectText, 4},
                 {ObjectArrow, 5},
                 {ObjectPolygonApart, 6},
                 {ObjectEmbeddedFile, 9},
                 {ObjectNote, 12},
                 {ObjectLinkedDrawing, 13},
                 {ObjectEmbeddedStyleSet, 14},
                 {ObjectPicture, 18},
                 {ObjectCircle, 19},
                 {ObjectNode, 20},
                 {ObjectNodeLine, 21},
                 {ObjectDataLabel, 24},
                 {ObjectPointWithSymbol, 97}};
    for (const auto& row : kinds)
        EXPECT_EQ(row.kind, row.value);
    EXPECT_EQ(sizeof(gobRec::params), 13u);
    EXPECT_EQ(sizeof(StyleRecordBytes), 180u);
}

TEST(ObjectRecord, NewResetAndClearSetTheirOwnEmptyExtents) {
    auto obj = NewObjectRecord();
    // Empty extents are inverted, the minimum above the maximum, so that the first vertex replaces
    // both. A new or cleared record uses eight nines and a reset one nine nines, and code that
    // tests for empty extents must expect either.
    ExpectExtents(*obj, 99999999, 99999999, -99999999, -99999999);
    EXPECT_EQ(obj->placement, 1);
    EXPECT_EQ(obj->size, 100);
    EXPECT_EQ(obj->count, 0);

    obj->kind = ObjectLine;
    // ObjectSeveralParts and ObjectWritten together, 128 + 2.
    obj->flags = 0x82;
    obj->styleNumber = 255;
    obj->ownStyle = std::make_unique<StyleRecordBytes>();
    SetObjectString(obj->name, "road");
    SetObjectString(obj->id, "A1");
    SetObjectString(obj->extra, "symbol");
    obj->params[3] = 7;
    AddObjectNode(obj.get(), 1, 2);
    AddObjectNode(obj.get(), 3, 4);

    // Clearing drops the vertices, the flags and the extents. What describes the object, such as
    // the name of this line, stays.
    ClearObjectNodes(obj.get());
    EXPECT_EQ(obj->count, 0);
    EXPECT_EQ(obj->first, nullptr);
    EXPECT_EQ(obj->last, nullptr);
    EXPECT_EQ(obj->flags, 0);
    ExpectExtents(*obj, 99999999, 99999999, -99999999, -99999999);
    EXPECT_EQ(GetObjectString(obj->name), "road"); // a line keeps its name

    AddObjectNode(obj.get(), 1, 2);
    // The reset goes further than clearing: texts, own style, params and kind go as well.
    // Placement and size return to 1 and 100, not to zero.
    ResetObjectRecord(obj.get());
    ExpectExtents(*obj, 999999999, 999999999, -999999999, -999999999);
    EXPECT_EQ(obj->kind, 0);
    EXPECT_TRUE(obj->name.empty());
    EXPECT_TRUE(obj->id.empty());
    EXPECT_TRUE(obj->extra.empty());
    EXPECT_EQ(obj->ownStyle, nullptr);
    EXPECT_EQ(obj->params[3], 0);
    EXPECT_EQ(obj->styleNumber, 0);
    EXPECT_EQ(obj->count, 0);
    EXPECT_EQ(obj->placement, 1);
    EXPECT_EQ(obj->size, 100);

    // Takes the owning pointer by reference and leaves it null, so the second call below is a call
    // on null.
    FreeObjectRecord(obj);
    EXPECT_EQ(obj, nullptr);
    FreeObjectRecord(obj); // nil allowed
    ResetObjectRecord(nullptr);
    ClearObjectNodes(nullptr);
    // False here means that no vertex was added, the same answer as for a point merged into the
    // last one.
    EXPECT_FALSE(AddObjectNode(nullptr, 1, 1));
}

TEST(ObjectRecord, ClearingAnEmbeddedFileFreesItsDataBlock) {
    auto obj = NewObjectRecord();
    obj->kind = ObjectEmbeddedFile;
    // For an embedded file the name carries its data and not a label, so clearing the vertices has
    // to empty it, whereas the line in the test above kept its name.
    obj->name.assign(BlockSlotBytes + 3, 9);
    ClearObjectNodes(obj.get());
    EXPECT_TRUE(obj->name.empty());
}

// Both ways of appending merge alike; only the reader's way leaves the extents as they were.
TEST(ObjectRecord, AppendingMergesEqualPointsAndReplacesTheFlag) {
    for (const bool growsExtents : {true, false}) {
        // Both functions have the same signature, so one body can test them in turn.
        auto add = growsExtents ? AddObjectNodeFlagged : AddObjectNodeKeepingExtents;
        auto obj = NewObjectRecord();
        obj->kind = ObjectLine;
        // True means a new vertex. The next point is 1e-11 away, within the tolerance of 1e-10, so
        // it merges and answers false, and its flag replaces the old one: 32, where combining
        // would give 48.
        EXPECT_TRUE(add(obj.get(), 16, 1, 1));
        EXPECT_FALSE(add(obj.get(), 32, 1, 1 + 1e-11));
        EXPECT_TRUE(add(obj.get(), 0, 2, 1));
        ASSERT_EQ(obj->count, 2);
        EXPECT_EQ(obj->first->flag, 32);
        EXPECT_EQ(obj->first->next.get(), obj->last);
        EXPECT_EQ(obj->last->previous, obj->first.get());
        if (growsExtents)
            ExpectExtents(*obj, 1, 1, 2, 1);
        else
            ExpectExtents(*obj, 99999999, 99999999, -99999999, -99999999);
    }
}

// The extents hold the bytes the value encodes to, as if the vertex's value were stored again:
// a zero of any stray mantissa or sign bits becomes the plain zero.
TEST(ObjectRecord, ExtentsAreTheVertexValuesStoredAgain) {
    // A fixed seed, so each run uses the same values and a failure can be repeated.
    std::mt19937_64 random(2122);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    auto obj = NewObjectRecord();
    obj->kind = ObjectLine;
    // A zero first byte, the exponent, makes the whole number zero whatever the other five bytes
    // hold.
    const uint8_t strayZero[6] = {0, 0x12, 0x34, 0x56, 0x78, 0x9A};
    const Real48 zero = Real48::FromBytes(strayZero);
    std::vector<Real48> xs{zero}, ys{-0.0};
    for (int index = 0; index < 200; ++index) {
        xs.push_back(value(random));
        // Keeps y within ±10 while x goes up to a million, so the two axes have different
        // exponents and a mix-up would show.
        ys.push_back(value(random) / 1e5);
    }
    for (size_t index = 0; index < xs.size(); ++index)
        AddObjectNode(obj.get(), xs[index], ys[index]);
    // Finds the extreme in long double and encodes the winner anew as Real48, which gives the
    // expected bytes without using the record's own comparison. The start of ±1e30 lies outside
    // all values used.
    auto extreme = [](const std::vector<Real48>& values, bool lowest) {
        long double best = lowest ? 1e30L : -1e30L;
        for (const Real48& v : values)
            best = lowest ? std::min(best, static_cast<long double>(v))
                          : std::max(best, static_cast<long double>(v));
        return Real48(best).Bytes();
    };
    EXPECT_EQ(obj->xmin.Bytes(), extreme(xs, true));
    EXPECT_EQ(obj->xmax.Bytes(), extreme(xs, false));
    EXPECT_EQ(obj->ymin.Bytes(), extreme(ys, true));
    EXPECT_EQ(obj->ymax.Bytes(), extreme(ys, false));

    // With nothing but zeros, the stray zero is itself the extreme. Copying its bytes into the
    // extents would fail here, although the numeric value is the same.
    auto zeros = NewObjectRecord();
    zeros->kind = ObjectLine;
    AddObjectNode(zeros.get(), zero, zero);
    EXPECT_EQ(zeros->xmin.Bytes(), Real48().Bytes());
    EXPECT_EQ(zeros->ymax.Bytes(), Real48().Bytes());
}

TEST(ObjectRecord, APointKeepsTheExtentsOfItsFirstVertex) {
    auto obj = NewObjectRecord();
    // The later vertices (9, 1) and (-3, 8) join the list but leave the extents at 5, 5. For this
    // kind the extents mark the place of the point and not the reach of its vertices.
    obj->kind = ObjectPoint;
    AddObjectNode(obj.get(), 5, 5);
    AddObjectNode(obj.get(), 9, 1);
    AddObjectNode(obj.get(), -3, 8);
    EXPECT_EQ(obj->count, 3);
    ExpectExtents(*obj, 5, 5, 5, 5);
}

TEST(ObjectRecord, InsertingFollowsTheMergeRules) {
    auto obj = NewObjectRecord();
    obj->kind = ObjectLine;
    // Inserting never starts a list: an empty record stays empty and the answer is null. The first
    // vertex has to come from one of the appending functions.
    EXPECT_EQ(InsertObjectNode(obj.get(), nullptr, 0, 1, 1), nullptr); // empty: nothing
    EXPECT_EQ(obj->count, 0);

    auto square = ObjectFromText(ObjectLine, "0 0, 10 0, 10 10");
    // Behind the last vertex, a point equal to the first ORs into the first: the ring closes.
    EXPECT_EQ(InsertObjectNode(square.get(), square->last, 16, 0, 0), square->last);
    EXPECT_EQ(square->count, 3);
    // Inserting combines flags where appending replaces them.
    EXPECT_EQ(square->first->flag, 16);
    // At the front as well.
    EXPECT_EQ(InsertObjectNode(square.get(), nullptr, 1, 0, 0), nullptr);
    // 16 | 1 = 17. The call returned null although it merged, because it returns the vertex it was
    // told to insert behind, and that was null. So null does not by itself mean that nothing
    // happened.
    EXPECT_EQ(square->first->flag, 17);
    // Equal to "after" or to its successor: ORed there.
    gobNodeRec* second = square->first->next.get();
    EXPECT_EQ(InsertObjectNode(square.get(), second, 32, 10, 0), second);
    EXPECT_EQ(second->flag, 32);
    EXPECT_EQ(InsertObjectNode(square.get(), square->first.get(), 128, 10, 0), square->first.get());
    // 32 | 128 = 160. This time the flag went to the successor of the vertex passed in, yet the
    // call returned the one passed in, so the returned vertex is not always the one that changed.
    EXPECT_EQ(second->flag, 160);
    EXPECT_EQ(square->count, 3);

    // A new point in the middle, at the front and at the end; extents grow.
    gobNodeRec* middle = InsertObjectNode(square.get(), second, 4, 12, 5);
    ASSERT_NE(middle, nullptr);
    // A vertex put in the middle touches four links: its own two, the next of the one before and
    // the previous of the one behind.
    EXPECT_EQ(middle->previous, second);
    EXPECT_EQ(middle->next.get(), square->last);
    EXPECT_EQ(square->last->previous, middle);
    // Null as the position means in front of the first vertex; the record's first pointer then
    // owns the new one.
    gobNodeRec* front = InsertObjectNode(square.get(), nullptr, 0, -1, -1);
    EXPECT_EQ(square->first.get(), front);
    EXPECT_EQ(front->next->previous, front);
    gobNodeRec* end = InsertObjectNode(square.get(), square->last, 0, 20, 20);
    EXPECT_EQ(square->last, end);
    // Three corners and three true insertions; the four merged points added nothing.
    EXPECT_EQ(square->count, 6);
    ExpectExtents(*square, -1, -1, 20, 20);
    const auto vertices = VerticesOf(*square);
    ASSERT_EQ(vertices.size(), 6u);
    // The order is now (-1, -1), (0, 0), (10, 0), (12, 5), so index 3 is the vertex put in the
    // middle.
    EXPECT_EQ(vertices[3].x, 12);
}

TEST(ObjectRecord, DeletingAVertexKeepsTheExtentsAndTheLinks) {
    auto obj = ObjectFromText(ObjectLine, "0 0, 5 5, 10 0");
    // Takes away (10, 0). The remaining points reach only x = 5, but the extents keep xmax = 10:
    // deleting never shrinks them, so afterwards they may be larger than the vertices need.
    DeleteObjectNode(obj.get(), obj->last);
    EXPECT_EQ(obj->count, 2);
    EXPECT_EQ(static_cast<long double>(obj->last->x), 5);
    EXPECT_EQ(obj->last->next, nullptr);
    ExpectExtents(*obj, 0, 0, 10, 5);
    // Deleting the first vertex hands ownership of the rest to the record; the new first must then
    // have no previous.
    DeleteObjectNode(obj.get(), obj->first.get());
    EXPECT_EQ(obj->first.get(), obj->last);
    EXPECT_EQ(obj->last->previous, nullptr);
    // A null vertex is ignored, so one vertex is left for the next line. Deleting that one must
    // clear last as well, or it would point at freed memory.
    DeleteObjectNode(obj.get(), nullptr);
    DeleteObjectNode(obj.get(), obj->first.get());
    EXPECT_EQ(obj->count, 0);
    EXPECT_EQ(obj->last, nullptr);
}

TEST(ObjectRecord, FreesLongVertexListsWithoutRecursion) {
    auto obj = NewObjectRecord();
    // Each vertex owns the next, so plain destruction would nest one call per vertex and a million
    // of them could exhaust the stack. Freeing has to take the list apart in a loop.
    for (int index = 0; index < 1000000; ++index)
        AddObjectNode(obj.get(), index, 0);
    EXPECT_EQ(obj->count, 1000000);
    FreeObjectRecord(obj);
    EXPECT_EQ(obj, nullptr);
}

TEST(ObjectRecord, RealsDifferBeyondTheTolerance) {
    // The tolerance is 1e-10, with these two differences ten times below and ten times above it.
    // Near 1 a Real48 has steps of about 2e-12, so a difference of 1e-11 survives the storing.
    EXPECT_FALSE(RealsDiffer(1.0, 1.0 + 1e-11));
    EXPECT_TRUE(RealsDiffer(1.0, 1.0 + 1e-9));
}

// Pairs whose difference lies close to the tolerance, where double and extended differences can
// round to different sides, answer as the extended difference says.
TEST(ObjectRecord, RealsDifferAsTheExtendedDifferenceNearTheTolerance) {
    std::mt19937_64 random(2121);
    std::uniform_real_distribution<double> base(-50, 50);
    // The steps span the tolerance, from 0.3 to 3 times 1e-10, so that both answers occur.
    std::uniform_real_distribution<double> step(0.3e-10, 3e-10);
    int differing = 0;
    for (int index = 0; index < 200000; ++index) {
        // Every seventh value is made a thousand times smaller, for exponents at which a Real48
        // has much finer steps.
        const Real48 a = base(random) / (index % 7 == 0 ? 1e3 : 1.0);
        // Built on a as it was stored, so that the rounding of a does not add to the step. Even
        // rounds go up and odd rounds down.
        const Real48 b = static_cast<double>(a) + (index % 2 == 0 ? step(random) : -step(random));
        const bool expected = std::fabs(static_cast<long double>(a) - static_cast<long double>(b)) > 1e-10L;
        // Stops at the first wrong pair; going on could print up to 200000 failures.
        ASSERT_EQ(RealsDiffer(a, b), expected) << static_cast<double>(a) << " " << static_cast<double>(b);
        differing += expected ? 1 : 0;
    }
    // Both answers come up often enough for the table to mean something.
    EXPECT_GT(differing, 10000);
    EXPECT_LT(differing, 190000);
}

TEST(TextBlocks, ShortAndLongFormsKeepTheirLayout) {
    ObjectBlock block;
    // An empty text takes no storage at all: the block is empty and there are no characters to
    // point to, yet reading it back gives an empty string.
    SetObjectString(block, "");
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(ObjectStringChars(block), nullptr);
    EXPECT_EQ(GetObjectString(block), "");

    SetObjectString(block, "abc");
    // Four leading bytes, the length byte at index 4, the characters and a closing zero: 4 + 1 + 3
    // + 1 = 9, which makes the block 6 bytes longer than its text.
    ASSERT_EQ(block.size(), 9u);
    EXPECT_EQ(block[4], 3);
    EXPECT_EQ(block[8], 0);
    EXPECT_STREQ(ObjectStringChars(block), "abc");

    const std::string short254(254, 'a');
    // The longest text whose length byte still gives the true length, since 255 marks a longer
    // one.
    SetObjectString(block, short254);
    EXPECT_EQ(block.size(), 260u);
    EXPECT_EQ(block[4], 254);
    EXPECT_EQ(GetObjectString(block), short254);

    std::string long300(300, 'b');
    // A different letter behind position 255, so that the long text is seen to come back with its
    // tail in place and not merely with the right length.
    long300[260] = 'c';
    SetObjectString(block, long300);
    EXPECT_EQ(block.size(), 306u);
    // 255 cannot give the true length of 300. GetObjectString stops after 255 characters, while
    // GetObjectLongString returns the whole text.
    EXPECT_EQ(block[4], 255);
    EXPECT_EQ(GetObjectString(block), long300.substr(0, 255));
    EXPECT_EQ(GetObjectLongString(block), long300);

    // The long setter falls back to the short form when the text fits, with its true length of 5
    // at index 4.
    SetLongObjectString(block, "short");
    EXPECT_EQ(block[4], 5);
    EXPECT_EQ(GetObjectLongString(block), "short");

    FreeGlobalString(block);
    EXPECT_TRUE(block.empty());
}

TEST(TextBlocks, TheShortCutNeverSplitsACharacter) {
    std::string text;
    for (int index = 0; index < 300; ++index)
        text += "\xC3\xA9"; // é
    ObjectBlock block;
    SetObjectString(block, text);
    // 510 bytes are 255 characters of two bytes each: the cut counts characters, not bytes.
    // Cutting at byte 255 would leave half a character at the end.
    EXPECT_EQ(GetObjectString(block), text.substr(0, 510));
    EXPECT_EQ(GetObjectLongString(block), text);
}

TEST(StringCells, ChainKeepsItsOrderAndFreesWhole) {
    TStringChain chain;
    // Without a cell to follow, the new one becomes the head of the chain. The returned pointer is
    // only a reference for later calls, as the chain owns the cell.
    TStringCell* first = AppendStringCell(chain, nullptr, "one");
    TStringCell* third = AppendStringCell(chain, first, "three");
    // Goes directly behind the first cell and so in front of "three", although it was added later.
    AppendStringCell(chain, first, "two");
    EXPECT_EQ(chain.get(), first);
    std::vector<std::string> texts;
    for (TStringCell* cell = chain.get(); cell != nullptr; cell = cell->next.get()) {
        texts.push_back(GetObjectString(cell->text));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three"}));
    // The pointer taken before the insertion still names the same cell: inserting relinks cells
    // and does not move them.
    EXPECT_EQ(first->next->next.get(), third);
    FreeStringChain(chain);
    EXPECT_EQ(chain, nullptr);
}

} // namespace

namespace {

// Entries as drawing files store vertices: x and y as 6-byte reals and a flag, 13 bytes each.
std::vector<uint8_t> StoredEntries(const std::vector<std::array<uint8_t, 13>>& entries) {
    // Joins the entries without gaps, which is why the tests pass 13 as the distance from one
    // entry to the next.
    std::vector<uint8_t> bytes;
    for (const auto& entry : entries)
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    return bytes;
}

// Bytes 0 to 5 hold x, 6 to 11 hold y and 12 the flag.
std::array<uint8_t, 13> Entry(const Real48& x, const Real48& y, uint8_t flag) {
    std::array<uint8_t, 13> entry{};
    x.ToBytes(entry.data());
    y.ToBytes(entry.data() + 6);
    entry[12] = flag;
    return entry;
}

// The object the appender fills from the entries, against the same points appended one by one
// as the other readers append them: every vertex's bytes, flag and links.
void ExpectAppendedAsOneByOne(const std::vector<std::array<uint8_t, 13>>& entries, int spares,
                              const std::string& label) {
    // The reference is built from the same stored bytes and not from the original numbers, so both
    // sides start from identical rounding.
    auto expected = NewObjectRecord();
    for (const auto& entry : entries)
        AddObjectNodeKeepingExtents(expected.get(), entry[12], Real48::FromBytes(entry.data()),
                                    Real48::FromBytes(entry.data() + 6));

    auto obj = NewObjectRecord();
    // These vertices become the spares. Their coordinates occur in no test entry, so a spare that
    // was reused without being overwritten shows in the comparison.
    for (int i = 0; i < spares; ++i)
        AddObjectNode(obj.get(), 1000 + i, -1000 - i);
    // Takes the vertices out of the object, which leaves it empty for the appender.
    TspareVertices spare(obj.get());
    const std::vector<uint8_t> bytes = StoredEntries(entries);
    {
        // The inner block matters: the object shows the new vertices only once the appender is
        // destroyed, so it must end before the counts are compared. With no spares the appender
        // gets a null pointer.
        TvertexAppender vertices(obj.get(), spares > 0 ? &spare : nullptr);
        vertices.AddStoredRun(bytes.data(), static_cast<int64_t>(entries.size()), 13,
                              [](const uint8_t* entry) { return int{entry[12]}; });
    }
    // Must stop the test on a mismatch, as the walk below follows both lists in step.
    ASSERT_EQ(obj->count, expected->count) << label;
    const gobNodeRec* before = nullptr;
    const gobNodeRec* other = expected->first.get();
    for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        ASSERT_NE(other, nullptr) << label;
        EXPECT_EQ(vertex->x.Bytes(), other->x.Bytes()) << label;
        EXPECT_EQ(vertex->y.Bytes(), other->y.Bytes()) << label;
        EXPECT_EQ(vertex->flag, other->flag) << label;
        // The previous pointers are checked against the vertex just visited, because a list that
        // is sound forwards may still be broken backwards.
        EXPECT_EQ(vertex->previous, before) << label;
        before = vertex;
        other = other->next.get();
    }
    // Both lists must end together, and last must be the vertex at which the walk ended.
    EXPECT_EQ(other, nullptr) << label;
    EXPECT_EQ(obj->last, before) << label;
}

} // namespace

// The reader's appender tells most points from the last one by the bits of x alone: it must
// merge exactly the points the one-by-one appending merges, on either side of the tolerance, at
// every magnitude, across a change of exponent or sign, for zeros of any stray bits, and after
// a part's end; with the spare vertices too few, just enough or too many.
TEST(VertexAppender, MergesAsAppendingOneByOneDoes) {
    // Builds a Real48 from its bits, for patterns that no conversion from a number gives. The
    // exponent is the lowest byte, so the words below ending in 00 are all zeros, one of them with
    // the sign bit set.
    const auto raw = [](uint64_t word) { return Real48::FromWord(word); };
    struct Case {
        const char* label;
        std::vector<std::array<uint8_t, 13>> entries;
    };
    // No row states a result; the one-by-one way decides what merges. The power-of-two row shows
    // why bits alone can mislead: 1 - 1e-12 and 1 differ in their exponent byte though they are
    // well within the tolerance.
    const std::vector<Case> cases = {
        {"equal points", {Entry(5, 5, 0), Entry(5, 5, 16), Entry(6, 5, 0)}},
        {"within the tolerance",
         {Entry(1, 1, 0), Entry(1 + 1e-10L, 1, 32), Entry(1 + 2e-10L, 1 + 1e-10L, 0)}},
        {"just past it", {Entry(1, 1, 0), Entry(1 + 1.01e-10L, 1, 0), Entry(1 + 3e-10L, 1, 0)}},
        {"near in x only", {Entry(7, 1, 0), Entry(7, 2, 0), Entry(7 + 1e-11L, 3, 0)}},
        {"across a power of two",
         {Entry(1 - 1e-12L, 0, 0), Entry(1, 0, 8), Entry(2 - 1e-11L, 0, 0), Entry(2, 0, 0)}},
        {"across zero", {Entry(-1e-11L, 0, 0), Entry(1e-11L, 0, 4), Entry(0, 0, 2), Entry(-0.0L, 0, 0)}},
        {"zeros of stray bits",
         {Entry(raw(0x0000123456789A00), 0, 0), Entry(raw(0x0000FFFFFFFFFF00), 0, 1),
          Entry(0, raw(0x800000000000), 0)}},
        {"tiny values", {Entry(1e-30L, 1e-30L, 0), Entry(3e-30L, 1e-30L, 2), Entry(1e-20L, 0, 0)}},
        {"large values", {Entry(1e30L, 5, 0), Entry(1e30L, 5, 2), Entry(1e30L * (1 + 1e-11L), 5, 0)}},
        {"after a part's end", {Entry(3, 3, NodePenUp), Entry(3, 3, 0), Entry(3, 3, 0)}},
        {"one vertex", {Entry(9, 9, 0)}},
    };
    // No row has more than four entries, so 12 spares are too many for all of them.
    for (const Case& row : cases)
        for (const int spares : {0, 1, static_cast<int>(row.entries.size()), 12})
            ExpectAppendedAsOneByOne(row.entries, spares,
                                     std::string(row.label) + " " + std::to_string(spares));

    // Runs of points a step of about the tolerance apart, at random magnitudes.
    std::mt19937_64 random(3517);
    // Steps of up to four times the tolerance either way make some neighbours merge and others
    // stay apart. From 1e-12 to 1e12 the same step may exceed the value itself or vanish in its
    // rounding.
    std::uniform_real_distribution<double> magnitude(-12, 12), step(-4e-10, 4e-10);
    for (int run = 0; run < 300; ++run) {
        std::vector<std::array<uint8_t, 13>> entries;
        long double x = std::pow(10.0L, magnitude(random)) * (run % 2 == 0 ? 1 : -1);
        long double y = 1;
        for (int i = 0; i < 12; ++i) {
            // Entries 4 and 9 end a part; the others carry their index as flag, so a vertex that
            // kept the wrong flag can be recognized.
            entries.push_back(Entry(x, y, static_cast<uint8_t>(i % 5 == 4 ? NodePenUp : i)));
            x += step(random);
            // y moves only after every third entry, so many neighbours differ in x alone.
            if (i % 3 == 0)
                y += step(random);
        }
        // Goes through 0 to 12 spares for 12 entries, from none to one for each.
        ExpectAppendedAsOneByOne(entries, run % 13, "run " + std::to_string(run));
    }
}

// Vertices filled from spares join behind those the object has; a spare left over stays with
// the spares and is freed with them.
TEST(VertexAppender, AppendsBehindTheObjectsVerticesAndLeavesUnusedSpares) {
    auto donor = ObjectFromText(ObjectLine, "1 1, 2 2, 3 3, 4 4");
    // Takes over the donor's four vertices. The donor must be left empty, or two owners would hold
    // the same list.
    TspareVertices spare(donor.get());
    EXPECT_EQ(donor->first, nullptr);
    EXPECT_EQ(donor->count, 0);
    auto obj = ObjectFromText(ObjectLine, "0 0");
    const std::vector<uint8_t> bytes = StoredEntries({Entry(5, 6, 0), Entry(7, 8, 16)});
    {
        TvertexAppender vertices(obj.get(), &spare);
        vertices.AddStoredRun(bytes.data(), 2, 13, [](const uint8_t* entry) { return int{entry[12]}; });
        EXPECT_EQ(obj->count, 1); // nothing shows before the appender goes
    }
    const auto vertices = VerticesOf(*obj);
    // The one vertex already there and the two from the run.
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[1].x, 5);
    EXPECT_EQ(vertices[2].y, 8);
    EXPECT_EQ(vertices[2].flag, 16);
    // Two steps back from the end reach the old vertex, so the new ones are linked to it and not
    // only among themselves.
    EXPECT_EQ(obj->last->previous->previous, obj->first.get());
    EXPECT_EQ(obj->last->next, nullptr);
    // Two spares are left: taking them gives them unlinked, then none.
    EXPECT_NE(spare.Take(), nullptr);
    // Four were given and two used, so this is the last one. A vertex taken must not bring others
    // along through its next pointer.
    auto second = spare.Take();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(spare.Take(), nullptr);
}

// A text set into a block of the right size writes every byte: what the block held before
// shows nowhere; a block of large room is given back first, as when it is emptied.
TEST(TextBlocks, SettingATextOfTheSameLengthWritesEveryByte) {
    for (size_t length = 1; length <= 40; ++length) {
        const std::string text(length, 'x');
        ObjectBlock fresh;
        SetObjectString(fresh, text);
        // Already the right size, the text plus 6 bytes, and filled with 0xEE. Any byte left
        // unwritten, the four leading ones included, would differ from the fresh block.
        ObjectBlock reused(length + 6, 0xEE);
        SetObjectText(reused, text);
        EXPECT_EQ(reused, fresh) << length;
    }
    ObjectBlock large;
    large.reserve(4096);
    // Nine bytes is just the size that "abc" needs, so by size alone the block could be reused;
    // only its capacity gives it away as too large.
    large.assign(9, 0xEE);
    SetObjectText(large, "abc");
    EXPECT_EQ(GetObjectString(large), "abc");
    EXPECT_LE(large.capacity(), 512u);

    // A long text keeps its characters up to a zero byte, whichever way it is given.
    std::string withZero(300, 'z');
    // Position 270 lies past the 255 characters of the short form, so the text is still a long
    // one, and 270 of its 300 characters remain.
    withZero[270] = '\0';
    ObjectBlock fromString, fromView;
    SetObjectString(fromString, withZero);
    SetObjectText(fromView, withZero);
    EXPECT_EQ(fromView, fromString);
    EXPECT_EQ(GetObjectLongString(fromView).size(), 270u);
}

// The reset of a reader that writes the texts again leaves everything else as the full reset.
TEST(ObjectRecord, ResetKeepingTextsIsTheResetLessTheTexts) {
    // Makes the same filled object on each call, as a reset uses it up. The values set here differ
    // from those a reset leaves, so a field that was forgotten shows.
    auto filled = [] {
        auto obj = ObjectFromText(ObjectPolygon, "0 0, 1 0, 1 1, 0 0");
        SetObjectString(obj->name, "name");
        SetObjectString(obj->id, "id");
        obj->extra.assign(20, 3);
        obj->ownStyle = std::make_unique<StyleRecordBytes>();
        obj->labelDx = 4;
        obj->labelDy = 5;
        obj->angle = 6;
        obj->styleNumber = 7;
        obj->flags = 8;
        obj->placement = 9;
        obj->size = 10;
        obj->params.fill(11);
        return obj;
    };
    auto reset = filled();
    ResetObjectRecord(reset.get());
    auto kept = filled();
    ResetObjectKeepingTexts(kept.get());
    EXPECT_EQ(GetObjectString(kept->name), "name");
    EXPECT_EQ(GetObjectString(kept->id), "id");
    // Emptied by hand, so that the texts no longer differ from the full reset; extra and the own
    // style must already be gone without help.
    kept->name.clear();
    kept->id.clear();
    EXPECT_EQ(kept->name, reset->name);
    EXPECT_EQ(kept->extra, reset->extra);
    EXPECT_EQ(kept->ownStyle, nullptr);
    EXPECT_EQ(kept->first, nullptr);
    EXPECT_EQ(kept->last, nullptr);
    EXPECT_EQ(kept->count, 0);
    EXPECT_EQ(kept->kind, reset->kind);
    // Compared by bytes, which is stricter than by value: two zeros with different bits would not
    // pass.
    for (const auto& [a, b] :
         {std::pair{&kept->xmin, &reset->xmin}, std::pair{&kept->ymin, &reset->ymin},
          std::pair{&kept->xmax, &reset->xmax}, std::pair{&kept->ymax, &reset->ymax},
          std::pair{&kept->labelDx, &reset->labelDx}, std::pair{&kept->labelDy, &reset->labelDy}})
        EXPECT_EQ(a->Bytes(), b->Bytes());
    EXPECT_EQ(kept->angle, reset->angle);
    EXPECT_EQ(kept->styleNumber, reset->styleNumber);
    EXPECT_EQ(kept->flags, reset->flags);
    EXPECT_EQ(kept->placement, reset->placement);
    EXPECT_EQ(kept->size, reset->size);
    EXPECT_EQ(kept->params, reset->params);
}
