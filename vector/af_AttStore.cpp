// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/af_AttStore.h"

#include <iterator>
#include <new>

namespace {

// A small tree (an object's own settings) stays in its first block; a large document grows
// into blocks of the largest size, which the general heap still serves from its own pool.
constexpr size_t kFirstBlockBytes = 128;
constexpr size_t kLargestBlockBytes = 64 * 1024;

// Node blocks are sized for whole nodes: a few in the first, up to about the largest block size.
constexpr size_t kFirstNodeBlockNodes = 4;

} // namespace

std::atomic<int64_t> TattStore::s_bytesHeld{0};

void* TattStore::TakeHeap(size_t bytes) {
    void* room = ::operator new(bytes);
    s_bytesHeld.fetch_add(static_cast<int64_t>(bytes), std::memory_order_relaxed);
    return room;
}

void TattStore::GiveBackHeap(void* room, size_t bytes) {
    s_bytesHeld.fetch_sub(static_cast<int64_t>(bytes), std::memory_order_relaxed);
    ::operator delete(room);
}

TattStore::TattStore(size_t nodeBytes)
    : m_nodeBytes(nodeBytes), m_nextBlockBytes(kFirstBlockBytes),
      m_nextNodeBlockBytes(kBlockHeaderBytes + kFirstNodeBlockNodes * nodeBytes) {}

TattStore::~TattStore() {
    FreeAll();
}

void TattStore::FreeAll() {
    // The oldest block first: the heap then gives back the memory of a whole document in one
    // step at the end, not a step for every block that the newest ones free at its top.
    Block* oldestFirst = nullptr;
    for (Block* block = m_blocks; block != nullptr;) {
        Block* next = block->next;
        block->next = oldestFirst;
        oldestFirst = block;
        block = next;
    }
    for (Block* block = oldestFirst; block != nullptr;) {
        Block* next = block->next;
        GiveBackHeap(block, block->bytes);
        block = next;
    }
    for (NodeBlock* block = m_nodeBlocks; block != nullptr;) {
        NodeBlock* next = block->next;
        GiveBackHeap(block, block->bytes);
        block = next;
    }
    m_blocks = nullptr;
    m_free = m_end = nullptr;
    m_nextBlockBytes = kFirstBlockBytes;
    m_nodeBlocks = nullptr;
    m_nodeFree = m_nodeEnd = nullptr;
    m_nextNodeBlockBytes = kBlockHeaderBytes + kFirstNodeBlockNodes * m_nodeBytes;
    m_sweeping = false;
    m_freeNodes = nullptr;
    m_freeCells.reset();
    m_reusing = true;
}

void TattStore::AddNodeBlock() {
    auto* block = static_cast<NodeBlock*>(TakeHeap(m_nextNodeBlockBytes));
    if (m_nodeBlocks != nullptr)
        m_nodeBlocks->carvedEnd = m_nodeFree;
    block->next = m_nodeBlocks;
    block->carvedEnd = nullptr;
    block->bytes = m_nextNodeBlockBytes;
    m_nodeBlocks = block;
    m_nodeFree = reinterpret_cast<std::byte*>(block) + kBlockHeaderBytes;
    m_nodeEnd = reinterpret_cast<std::byte*>(block) + m_nextNodeBlockBytes;
    const size_t doubled = kBlockHeaderBytes + 2 * (m_nextNodeBlockBytes - kBlockHeaderBytes);
    if (doubled <= kLargestBlockBytes)
        m_nextNodeBlockBytes = doubled;
}

void* TattStore::Carve(size_t bytes) {
    if (static_cast<size_t>(m_end - m_free) < bytes) {
        const size_t blockBytes = std::max(m_nextBlockBytes, bytes + kBlockHeaderBytes);
        auto* block = static_cast<Block*>(TakeHeap(blockBytes));
        block->next = m_blocks;
        block->bytes = blockBytes;
        m_blocks = block;
        m_free = reinterpret_cast<std::byte*>(block) + kBlockHeaderBytes;
        m_end = reinterpret_cast<std::byte*>(block) + blockBytes;
        m_nextBlockBytes = std::min(m_nextBlockBytes * 2, kLargestBlockBytes);
    }
    void* room = m_free;
    m_free += bytes;
    return room;
}

uint8_t* TattStore::TakeValue(size_t size) {
    const size_t capacity = (std::max<size_t>(size, 8) + 7) & ~size_t{7};
    ValueHeader* header = nullptr;
    if (capacity > kLargestPooledValue) {
        header = static_cast<ValueHeader*>(TakeHeap(sizeof(ValueHeader) + capacity));
        header->bits = capacity;
        return reinterpret_cast<uint8_t*>(header + 1);
    }
    // Every cell of the class above the size fits; the first of the class at or below it may.
    const int below = ValueClassAtOrBelow(capacity);
    const int above = std::bit_width(capacity - 1) - 3;
    for (const int valueClass : {above, below}) {
        if (m_freeCells == nullptr)
            break;
        Cell*& freeList = m_freeCells->values[valueClass];
        if (freeList != nullptr && ValueCapacity(reinterpret_cast<uint8_t*>(freeList)) >= capacity) {
            auto* value = reinterpret_cast<uint8_t*>(freeList);
            freeList = freeList->next;
            return value;
        }
    }
    header = static_cast<ValueHeader*>(Carve(sizeof(ValueHeader) + capacity));
    header->bits = capacity;
    return reinterpret_cast<uint8_t*>(header + 1);
}

void TattStore::KeepValue(uint8_t* value) {
    if (!KeepsCells())
        return;
    Cell*& freeList = m_freeCells->values[ValueClassAtOrBelow(HeaderOf(value)->capacity())];
    freeList = new (value) Cell{freeList};
}

bool TattStore::KeepsCells() {
    // Cells are given back while nodes are freed, where no allocation may fail loudly.
    if (m_freeCells == nullptr)
        m_freeCells.reset(new (std::nothrow) FreeCells);
    return m_freeCells != nullptr;
}
