// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// The memory of one attribute tree: room for its nodes, their child lists and their value bytes,
// carved from blocks that the tree's root owns, so that a document of hundreds of thousands of
// nodes costs a few hundred allocations and is freed in one sweep instead of one node at a time.
//
// Cells given back (a node freed, a child list that grew, a value replaced) are kept on a free
// list of their size and handed out again, so a tree that is edited for a long time stays about
// as large as it ever was. Child lists longer than `kLargestPooledList` entries and values longer
// than `kLargestPooledValue` bytes come from the general heap and go back to it at once. The
// store knows nothing of what it holds: the tree constructs and destroys its nodes in the room it
// takes, and frees the blocks only when no node lives in them.
class TattStore {
public:
    // Entries of the longest child list carved from the blocks; longer lists are heap arrays.
    static constexpr int kLargestPooledList = 64;

    // Room for nodes of `nodeBytes` each (a multiple of 8).
    explicit TattStore(size_t nodeBytes);
    // Frees the blocks; the nodes in them must already have been destroyed.
    ~TattStore();
    TattStore(const TattStore&) = delete;
    TattStore& operator=(const TattStore&) = delete;

    // Uninitialised room for one node, 8-byte aligned. Nodes have blocks of their own, so that
    // `ForEachNode` can visit them.
    void* TakeNode() {
        if (Cell* cell = m_freeNodes) {
            m_freeNodes = cell->next;
            return cell;
        }
        if (static_cast<size_t>(m_nodeEnd - m_nodeFree) < m_nodeBytes)
            AddNodeBlock();
        void* room = m_nodeFree;
        m_nodeFree += m_nodeBytes;
        return room;
    }
    void GiveBackNode(void* node) {
        if (m_reusing)
            m_freeNodes = new (node) Cell{m_freeNodes};
    }

    // The capacity a child list gets when it must hold `wanted` entries: a power of two up to
    // `kLargestPooledList`, the wanted count above it.
    static int ListCapacityFor(int wanted) {
        if (wanted > kLargestPooledList)
            return wanted;
        return static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(wanted, 1))));
    }
    // Room for a list of `capacity` pointer-sized entries, a value `ListCapacityFor` gives.
    void* TakeList(int capacity) {
        if (capacity > kLargestPooledList)
            return TakeHeap(static_cast<size_t>(capacity) * sizeof(void*));
        if (m_freeCells != nullptr) {
            Cell*& freeList = m_freeCells->lists[PooledListIndex(capacity)];
            if (Cell* cell = freeList) {
                freeList = cell->next;
                return cell;
            }
        }
        return Carve(static_cast<size_t>(capacity) * sizeof(void*));
    }
    void GiveBackList(void* list, int capacity) {
        if (capacity > kLargestPooledList) {
            GiveBackHeap(list, static_cast<size_t>(capacity) * sizeof(void*));
        } else if (m_reusing && KeepsCells()) {
            Cell*& freeList = m_freeCells->lists[PooledListIndex(capacity)];
            freeList = new (list) Cell{freeList};
        }
    }

    // Bytes of the longest value carved from the blocks; longer values are heap cells.
    static constexpr size_t kLargestPooledValue = 16 * 1024;
    // Room for a value of `size` bytes (at least one), 8-byte aligned: a heap cell when `size` is
    // over `kLargestPooledValue`, else a cell of the blocks. Its capacity, which may be larger, is
    // `ValueCapacity`; a cell holds only values on the same side of that limit.
    uint8_t* TakeValue(size_t size);
    static size_t ValueCapacity(const uint8_t* value) { return HeaderOf(value)->capacity(); }
    // `size`: the size of the value the cell holds. A cell of the blocks is given back without
    // reading it while the whole tree goes.
    void GiveBackValue(uint8_t* value, size_t size) {
        if (size > kLargestPooledValue)
            GiveBackHeap(HeaderOf(value), sizeof(ValueHeader) + HeaderOf(value)->capacity());
        else if (m_reusing)
            KeepValue(value);
    }

    // The whole tree is about to be destroyed, every node in one sweep over the node blocks:
    // `fill` is called with every node room given back, to make a node in it, so that every room
    // holds a node; cells given back from now on are not kept, since `FreeAll` follows (heap lists
    // and values still go back to the heap).
    template <typename Fill> void BeginSweep(Fill fill) {
        for (Cell* cell = m_freeNodes; cell != nullptr;) {
            Cell* next = cell->next;
            fill(static_cast<void*>(cell));
            cell = next;
        }
        m_freeNodes = nullptr;
        m_reusing = false;
        m_sweeping = true;
    }
    bool Sweeping() const { return m_sweeping; }
    // Calls `visit` with the room of every node taken since the blocks were last freed.
    template <typename Visit> void ForEachNode(Visit visit) {
        for (NodeBlock* block = m_nodeBlocks; block != nullptr; block = block->next) {
            std::byte* const end = block == m_nodeBlocks ? m_nodeFree : block->carvedEnd;
            for (std::byte* room = reinterpret_cast<std::byte*>(block) + kBlockHeaderBytes; room < end;
                 room += m_nodeBytes)
                visit(static_cast<void*>(room));
        }
    }
    // Frees every block and starts afresh, empty; every node must have been destroyed.
    void FreeAll();

    // The bytes that all stores of the program hold now, in blocks and in heap cells: how the
    // tests see that a tree gives back what it took.
    static int64_t BytesHeld() { return s_bytesHeld.load(std::memory_order_relaxed); }

private:
    struct Cell {
        Cell* next;
    };
    struct Block {
        Block* next;
        size_t bytes;
    };
    struct NodeBlock {
        NodeBlock* next;
        // Where the rooms taken from the block end (kept when the next block is added).
        std::byte* carvedEnd;
        size_t bytes;
    };
    static constexpr size_t kBlockHeaderBytes = 32;
    static constexpr int kPooledListSizes = 7; // 1, 2, 4, ... 64 entries
    static int PooledListIndex(int capacity) { return std::countr_zero(static_cast<unsigned>(capacity)); }

    // In front of every value cell: its capacity, a multiple of 8.
    struct ValueHeader {
        uint64_t bits;
        size_t capacity() const { return static_cast<size_t>(bits); }
    };
    static ValueHeader* HeaderOf(const uint8_t* value) {
        return reinterpret_cast<ValueHeader*>(const_cast<uint8_t*>(value) - sizeof(ValueHeader));
    }
    // Free value cells by the power of two at or below their capacity: 8 bytes to the largest.
    static constexpr int kValueClasses = 12;
    static int ValueClassAtOrBelow(size_t bytes) { return std::bit_width(bytes) - 4; }

    void* Carve(size_t bytes);
    void AddNodeBlock();
    // Whether the lists of cells given back are there, made with the first cell given back (a
    // small tree that never gives one back has none). Without room for them, cells given back
    // stay unused until the blocks go.
    bool KeepsCells();
    static void* TakeHeap(size_t bytes);
    static void GiveBackHeap(void* room, size_t bytes);
    void KeepValue(uint8_t* value);

    size_t m_nodeBytes;
    Block* m_blocks = nullptr;
    std::byte* m_free = nullptr;
    std::byte* m_end = nullptr;
    size_t m_nextBlockBytes;
    NodeBlock* m_nodeBlocks = nullptr;
    std::byte* m_nodeFree = nullptr;
    std::byte* m_nodeEnd = nullptr;
    size_t m_nextNodeBlockBytes;
    Cell* m_freeNodes = nullptr;
    struct FreeCells {
        Cell* lists[kPooledListSizes] = {};
        Cell* values[kValueClasses] = {};
    };
    std::unique_ptr<FreeCells> m_freeCells;
    bool m_reusing = true;
    bool m_sweeping = false;

    static std::atomic<int64_t> s_bytesHeld;
};
