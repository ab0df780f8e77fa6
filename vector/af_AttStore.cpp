// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/af_AttStore.h"

#include <iterator>

namespace {

// A small tree (an object's own settings) stays in its first block; a large document grows
// into blocks of the largest size, which the general heap still serves from its own pool.
constexpr size_t kFirstBlockBytes = 1024;
constexpr size_t kLargestBlockBytes = 64 * 1024;

constexpr size_t kBlockHeaderBytes = 16;

} // namespace

TattStore::TattStore(size_t nodeBytes) : m_nodeBytes(nodeBytes), m_nextBlockBytes(kFirstBlockBytes) {}

TattStore::~TattStore() {
    FreeAll();
}

void TattStore::FreeAll() {
    for (Block* block = m_blocks; block != nullptr;) {
        Block* next = block->next;
        ::operator delete(block);
        block = next;
    }
    m_blocks = nullptr;
    m_free = m_end = nullptr;
    m_nextBlockBytes = kFirstBlockBytes;
    m_freeNodes = nullptr;
    std::fill(std::begin(m_freeLists), std::end(m_freeLists), nullptr);
    m_reusing = true;
}

void* TattStore::Carve(size_t bytes) {
    if (static_cast<size_t>(m_end - m_free) < bytes) {
        const size_t blockBytes = std::max(m_nextBlockBytes, bytes + kBlockHeaderBytes);
        auto* block = static_cast<Block*>(::operator new(blockBytes));
        block->next = m_blocks;
        m_blocks = block;
        m_free = reinterpret_cast<std::byte*>(block) + kBlockHeaderBytes;
        m_end = reinterpret_cast<std::byte*>(block) + blockBytes;
        m_nextBlockBytes = std::min(m_nextBlockBytes * 2, kLargestBlockBytes);
    }
    void* room = m_free;
    m_free += bytes;
    return room;
}
