// SPDX-License-Identifier: GPL-3.0-or-later
// The store of an attribute tree: rooms handed out again, the sweep that frees a whole tree, and
// trees that give back what they took.
#include "vector/af_AttStore.h"

#include "tests/support/TempFolder.h"
#include "tests/vector/AttributeSample.h"
#include "tests/vector/AttributeTrees.h"
#include "vector/af_Att.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using attsample::ExpectSameTree;

namespace {

// Checks how the memory behind an attribute tree is handed out, reused and freed. The first tests
// call TattStore directly: a room is taken and given back with the size it was taken for, and a
// teardown begins the sweep, visits the nodes and then frees the lot. The later ones work through
// Tatt and TattFile, whose trees draw on such stores. The memory tests go by
// TattStore::BytesHeld(), a static count shared between stores, so they note it beforehand and
// compare with that figure rather than with zero.
constexpr size_t kNodeBytes = 96;

TEST(TattStoreRooms, RoomsGivenBackAreHandedOutAgainBySize) {
    TattStore store(kNodeBytes);
    void* node = store.TakeNode();
    store.GiveBackNode(node);
    EXPECT_EQ(store.TakeNode(), node);

    // Capacity, not the wanted count, decides reuse: 3 and 4 both ask for a list of 4, so the one
    // given back serves 4, while 5 needs more room and gets another.
    void* list = store.TakeList(TattStore::ListCapacityFor(3));
    store.GiveBackList(list, TattStore::ListCapacityFor(3));
    EXPECT_NE(store.TakeList(TattStore::ListCapacityFor(5)), list);
    EXPECT_EQ(store.TakeList(TattStore::ListCapacityFor(4)), list);

    // A value cell serves any value it holds; a larger one gets a cell of its own.
    uint8_t* value = store.TakeValue(100);
    ASSERT_GE(TattStore::ValueCapacity(value), 100u);
    store.GiveBackValue(value, 100);
    EXPECT_NE(store.TakeValue(200), value);
    EXPECT_EQ(store.TakeValue(90), value);
}

TEST(TattStoreRooms, ListCapacitiesArePowersOfTwoThenExact) {
    struct Row {
        int wanted;
        int capacity;
    };
    // Up to 64 the wanted count is rounded up to a power of two, 33 to 64, and above 64 it is
    // taken as it is. Zero still gets room for one entry.
    const Row rows[] = {{0, 1}, {1, 1}, {3, 4}, {4, 4}, {33, 64}, {64, 64}, {65, 65}, {1000, 1000}};
    for (const Row& row : rows)
        EXPECT_EQ(TattStore::ListCapacityFor(row.wanted), row.capacity) << row.wanted;
}

TEST(TattStoreRooms, TheSweepVisitsEveryNodeRoomOnce) {
    TattStore store(kNodeBytes);
    std::set<void*> taken;
    // Enough rooms for several node blocks.
    for (int i = 0; i < 5000; ++i)
        taken.insert(store.TakeNode());
    // The room stays in the set after it is given back: the sweep has to visit free rooms as well
    // as those in use.
    void* givenBack = *taken.begin();
    store.GiveBackNode(givenBack);
    std::vector<void*> filled;
    // BeginSweep calls back for the rooms that are free at that moment, here the single one given
    // back, before ForEachNode goes over them along with the others.
    store.BeginSweep([&filled](void* room) { filled.push_back(room); });
    EXPECT_EQ(filled, std::vector<void*>{givenBack});
    std::set<void*> visited;
    store.ForEachNode([&visited](void* room) { EXPECT_TRUE(visited.insert(room).second); });
    EXPECT_EQ(visited, taken);
    EXPECT_TRUE(store.Sweeping());
    store.FreeAll();
    EXPECT_FALSE(store.Sweeping());
    int left = 0;
    store.ForEachNode([&left](void*) { ++left; });
    EXPECT_EQ(left, 0);
}

TEST(TattStoreMemory, AStoreGivesBackAllItHeld) {
    const int64_t before = TattStore::BytesHeld();
    {
        TattStore store(kNodeBytes);
        // The nodes are not given back; the end of the store has to free their blocks.
        for (int i = 0; i < 3000; ++i)
            store.TakeNode();
        // Cells of the heap too, which go back one by one: a long child list and a long value.
        const int wide = TattStore::ListCapacityFor(500);
        void* list = store.TakeList(wide);
        uint8_t* value = store.TakeValue(TattStore::kLargestPooledValue + 1);
        // A lower bound only: 3000 * 96 + 500 * 8 is 292000 bytes for the nodes and the child
        // list, and the value cell comes on top.
        EXPECT_GT(TattStore::BytesHeld(), before + 3000 * static_cast<int64_t>(kNodeBytes) + 500 * 8);
        store.GiveBackList(list, wide);
        store.GiveBackValue(value, TattStore::kLargestPooledValue + 1);
    }
    EXPECT_EQ(TattStore::BytesHeld(), before);
}

// A tree of `objects` objects as the vector layer writes them: a few settings and a list each.
void BuildObjects(Tatt& root, int objects) {
    Tatt& layer = root.Child(root.AddNamed("layer 1"));
    for (int n = 0; n < objects; ++n) {
        Tatt& ob = layer.Child(layer.AddNamed("ob"));
        ob.WriteText("private.id", "F" + std::to_string(n));
        ob.WriteText("private.caption", "a caption long enough for a cell of its own " + std::to_string(n));
        ob.WriteInteger("private.kind", n % 7);
        Txyvalues ring(5 + n % 40);
        for (size_t i = 0; i < ring.size(); ++i)
            ring[i] = {static_cast<double>(n), static_cast<double>(i) + 0.5};
        TattFile::WriteXyList(ob, "xy", ring);
    }
    // A child list and a value beyond what the blocks hold.
    Tatt& wide = root.Child(root.AddNamed("wide"));
    for (int i = 0; i < 3 * TattStore::kLargestPooledList; ++i)
        wide.Child(wide.AddChild()).SetInteger(i);
    root.Child(root.AddNamed("picture"))
        .SetBytes(AttType::Bytes, std::string(3 * TattStore::kLargestPooledValue, 'p'));
}

TEST(TattStoreMemory, TreesGiveBackWhatTheyTookWhenClearedOrDestroyed) {
    const int64_t before = TattStore::BytesHeld();
    {
        Tatt root;
        BuildObjects(root, 2000);
        EXPECT_GT(TattStore::BytesHeld(), before);
        // The root is still alive here, so Clear alone has to bring the count back. The second
        // build is left for the destructor.
        root.Clear();
        EXPECT_EQ(TattStore::BytesHeld(), before);
        BuildObjects(root, 2000);
    }
    EXPECT_EQ(TattStore::BytesHeld(), before);
}

TEST(TattStoreMemory, LoadAndClearCyclesHoldNoMoreThanOneDocument) {
    testsupport::TempFolder folder;
    const std::string text = folder.file("doc.ktxml");
    const std::string binary = folder.file("doc.vector");
    {
        // The files are written in a scope of their own, so the tree they come from is gone before
        // the count is noted.
        TattFile file;
        BuildObjects(file.document, 3000);
        ASSERT_TRUE(file.SaveXml(text));
        ASSERT_TRUE(file.SaveBinary(binary));
    }
    const int64_t before = TattStore::BytesHeld();
    TattFile file;
    ASSERT_TRUE(file.LoadXml(text));
    const int64_t oneDocument = TattStore::BytesHeld() - before;
    EXPECT_GT(oneDocument, 0);
    for (int cycle = 0; cycle < 8; ++cycle) {
        // The first cycle loads over a document that is still there, with no Clear before it, so
        // the old one must not stay held. Even cycles read the XML form, odd ones the binary form.
        ASSERT_TRUE(cycle % 2 == 0 ? file.LoadXml(text) : file.LoadBinary(binary));
        EXPECT_LE(TattStore::BytesHeld() - before, oneDocument) << cycle;
        file.Clear();
        EXPECT_EQ(TattStore::BytesHeld(), before) << cycle;
    }
}

TEST(TattStoreMemory, AnInnerNodeRefilledAgainAndAgainStopsGrowing) {
    Tatt root;
    Tatt& settings = root.Child(root.AddNamed("settings"));
    const auto refill = [&settings](int round) {
        // Clearing an inner node returns its rooms to a tree that lives on, so the count would
        // grow if they were not used again.
        settings.Clear();
        for (int i = 0; i < 500; ++i) {
            Tatt& entry = settings.Child(settings.AddNamed("entry " + std::to_string(i)));
            // Lengths run from 10 to 59 and shift by one each round. With 500 entries each length
            // comes up ten times in a round, so the demand by size stays the same while the entry
            // that has it changes.
            entry.SetText(std::string(static_cast<size_t>(10 + (i + round) % 50), 'v'));
            entry.WriteDouble("weight", i * 0.5);
        }
    };
    // The values change their sizes from round to round: after a few rounds the rooms given back
    // serve every new one.
    for (int round = 0; round < 60; ++round)
        refill(round);
    const int64_t settled = TattStore::BytesHeld();
    for (int round = 60; round < 200; ++round)
        refill(round);
    EXPECT_EQ(TattStore::BytesHeld(), settled);
}

TEST(TattStoreNodes, AttachedNodesOutliveTheTreeThatLetsThemGo) {
    auto owner = std::make_unique<Tatt>();
    Tatt& kept = owner->Child(owner->AddNamed("kept"));
    kept.SetText("still here with a text longer than a node holds");
    kept.WriteInteger("inner", 5);
    {
        Tatt list;
        // Attaching lends a node to a second tree. The owner is hung below own as well, although
        // it already holds kept, so the destruction of list meets both nodes and must free
        // neither.
        list.AttachChild(kept);
        Tatt& own = list.Child(list.AddNamed("own"));
        own.AttachChild(*owner);
        EXPECT_EQ(list.Child(0).AsText(), "still here with a text longer than a node holds");
    }
    EXPECT_EQ(kept.AsText(), "still here with a text longer than a node holds");
    EXPECT_EQ(kept.ReadInteger("inner", 0), 5);
    EXPECT_EQ(kept.Parent(), owner.get());
}

TEST(TattStoreNodes, NodesKeepTheirPlaceWhileTheTreeGrows) {
    Tatt root;
    std::vector<Tatt*> children;
    for (int i = 0; i < 300; ++i) {
        Tatt& child = root.Child(root.AddNamed("c" + std::to_string(i)));
        child.SetInteger(i);
        children.push_back(&child);
    }
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(&root.Child(i), children[static_cast<size_t>(i)]);
        EXPECT_EQ(children[static_cast<size_t>(i)]->AsInteger(), i);
    }
}

TEST(TattStoreNodes, ValuesOfEverySizeReplaceEachOther) {
    // Across the sizes a node holds itself, a cell of the blocks holds, and the heap holds.
    const size_t sizes[] = {0,
                            1,
                            8,
                            9,
                            16,
                            17,
                            100,
                            8,
                            TattStore::kLargestPooledValue,
                            3,
                            TattStore::kLargestPooledValue + 1,
                            40000,
                            20,
                            TattStore::kLargestPooledValue + 9,
                            0};
    Tatt root;
    Tatt& node = root.Child(root.AddNamed("v"));
    for (size_t round = 0; round < std::size(sizes); ++round) {
        SCOPED_TRACE(sizes[round]);
        std::string bytes(sizes[round], '\0');
        // The letters start one further on in each round, so a size that comes again, such as 8,
        // brings other bytes and a stale value would be noticed.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>('a' + (i + round) % 26);
        node.SetBytes(AttType::Bytes, bytes);
        EXPECT_EQ(node.Value().Bytes(), bytes);
        Tatt copy;
        copy.Assign(root);
        EXPECT_EQ(copy.Child(0).Value().Bytes(), bytes);
    }
    // The last size was 0, so there is nothing to take. Below, TakeValue hands out the 30 bytes
    // and leaves the node's own value empty.
    EXPECT_EQ(node.TakeValue().Bytes(), "");
    node.SetBytes(AttType::Bytes, std::string(30, 'x'));
    EXPECT_EQ(node.TakeValue().Bytes(), std::string(30, 'x'));
    EXPECT_EQ(node.Value().Size(), 0);
}

TEST(TattStoreNodes, TreesWithLongListsAndValuesRoundTrip) {
    TattFile file;
    BuildObjects(file.document, 50);
    attsample::BuildEveryTypeTree(file.document.Child(file.document.AddNamed("every")));
    platform::MemoryStream stream;
    ASSERT_TRUE(file.document.WriteToStream(stream));
    // Writing leaves the position after the record, so the stream is set back before reading.
    stream.Seek(0);
    Tatt back;
    back.ReadFromStream(stream);
    ExpectSameTree(file.document, back);
    Tatt copy;
    copy.Assign(back);
    ExpectSameTree(file.document, copy);
}

} // namespace
