// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>

// The memory of one attribute tree: room for its nodes and for their child lists, carved from
// blocks that the tree's root owns, so that a document of hundreds of thousands of nodes costs a
// few hundred allocations and is freed in one sweep instead of one node at a time.
//
// Cells given back (a node freed, a child list that grew) are kept on a free list of their size
// and handed out again, so a tree that is edited for a long time stays as large as it ever was at
// most. Child lists longer than `kLargestPooledList` entries come from the general heap and go
// back to it at once. The store knows nothing of what it holds: the tree constructs and destroys
// its nodes in the room it takes, and frees the blocks only when no node lives in them.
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

    // Uninitialised room for one node, 8-byte aligned.
    void* TakeNode() {
        if (Cell* cell = m_freeNodes) {
            m_freeNodes = cell->next;
            return cell;
        }
        return Carve(m_nodeBytes);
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
            return ::operator new(static_cast<size_t>(capacity) * sizeof(void*));
        Cell*& freeList = m_freeLists[PooledListIndex(capacity)];
        if (Cell* cell = freeList) {
            freeList = cell->next;
            return cell;
        }
        return Carve(static_cast<size_t>(capacity) * sizeof(void*));
    }
    void GiveBackList(void* list, int capacity) {
        if (capacity > kLargestPooledList) {
            ::operator delete(list);
        } else if (m_reusing) {
            Cell*& freeList = m_freeLists[PooledListIndex(capacity)];
            freeList = new (list) Cell{freeList};
        }
    }

    // The whole tree is about to be destroyed: cells given back from now on are not kept, since
    // `FreeAll` follows (heap lists still go back to the heap).
    void StopReuse() { m_reusing = false; }
    // Frees every block and starts afresh, empty; every node must have been destroyed.
    void FreeAll();

private:
    struct Cell {
        Cell* next;
    };
    struct Block {
        Block* next;
    };
    static constexpr int kPooledListSizes = 7; // 1, 2, 4, ... 64 entries
    static int PooledListIndex(int capacity) { return std::countr_zero(static_cast<unsigned>(capacity)); }

    void* Carve(size_t bytes);

    size_t m_nodeBytes;
    Block* m_blocks = nullptr;
    std::byte* m_free = nullptr;
    std::byte* m_end = nullptr;
    size_t m_nextBlockBytes;
    Cell* m_freeNodes = nullptr;
    Cell* m_freeLists[kPooledListSizes] = {};
    bool m_reusing = true;
};
