// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/btypes.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr long double EqualTolerance = 1e-10L;

void SetEmptyExtents(gobRec& obj, long double bound) {
    obj.xmin = bound;
    obj.ymin = bound;
    obj.xmax = -bound;
    obj.ymax = -bound;
}

void GrowExtents(gobRec& obj, long double x, long double y) {
    if (x < obj.xmin)
        obj.xmin = x;
    if (x > obj.xmax)
        obj.xmax = x;
    if (y < obj.ymin)
        obj.ymin = y;
    if (y > obj.ymax)
        obj.ymax = y;
}

bool SamePoint(const gobNodeRec& vertex, Real48 x, Real48 y) {
    return !RealsDiffer(vertex.x, x) && !RealsDiffer(vertex.y, y);
}

// Frees a vertex chain one vertex at a time: letting the unique pointers unwind each other
// would recurse once per vertex.
void FreeChain(std::unique_ptr<gobNodeRec>& head) {
    while (head) {
        head = std::move(head->next);
    }
}

void FreeVertices(gobRec& obj) {
    FreeChain(obj.first);
    obj.last = nullptr;
    obj.count = 0;
}

std::unique_ptr<gobNodeRec> NewVertex(uint8_t flag, Real48 x, Real48 y) {
    std::unique_ptr<gobNodeRec> vertex(new (std::nothrow) gobNodeRec);
    if (vertex) {
        vertex->x = x;
        vertex->y = y;
        vertex->flag = flag;
    }
    return vertex;
}

void MakeTextBlock(ObjectBlock& block, const char* text, size_t length, uint8_t lengthByte) {
    block.assign(length + 6, 0);
    block[BlockSlotBytes] = lengthByte;
    std::memcpy(block.data() + BlockSlotBytes + 1, text, length);
}

// Byte length of the first `characters` code points of a UTF-8 text, so that a cut never
// splits a character.
size_t PrefixBytes(const char* text, size_t length, size_t characters) {
    size_t position = 0;
    size_t seen = 0;
    while (position < length) {
        const auto byte = static_cast<unsigned char>(text[position]);
        if ((byte & 0xC0) != 0x80) {
            if (seen == characters) {
                break;
            }
            ++seen;
        }
        ++position;
    }
    return position;
}

} // namespace

gobRec::~gobRec() {
    FreeChain(first);
}

gobRecPtr NewObjectRecord() {
    auto obj = std::make_unique<gobRec>();
    SetEmptyExtents(*obj, EmptyObjectExtent);
    obj->placement = 1;
    obj->size = 100;
    return obj;
}

void ResetObjectRecord(gobRec* obj) {
    if (obj == nullptr) {
        return;
    }
    FreeGlobalString(obj->name);
    FreeGlobalString(obj->id);
    obj->ownStyle.reset();
    FreeGlobalString(obj->extra);
    FreeVertices(*obj);
    obj->kind = 0;
    obj->labelDx = 0;
    obj->labelDy = 0;
    obj->angle = 0;
    obj->styleNumber = 0;
    obj->flags = 0;
    obj->params.fill(0);
    SetEmptyExtents(*obj, ResetObjectExtent);
    obj->placement = 1;
    obj->size = 100;
}

void FreeObjectRecord(gobRecPtr& obj) {
    ResetObjectRecord(obj.get());
    obj.reset();
}

void ClearObjectNodes(gobRec* obj) {
    if (obj == nullptr) {
        return;
    }
    FreeVertices(*obj);
    if (obj->kind == ObjectEmbeddedFile || obj->kind == ObjectEmbeddedStyleSet) {
        FreeGlobalString(obj->name);
    }
    SetEmptyExtents(*obj, EmptyObjectExtent);
    obj->flags = 0;
}

bool AddObjectNode(gobRec* obj, Real48 x, Real48 y) {
    return AddObjectNodeFlagged(obj, 0, x, y);
}

bool AddObjectNodeFlagged(gobRec* obj, uint8_t flag, Real48 x, Real48 y) {
    if (obj == nullptr) {
        return false;
    }
    if (obj->last != nullptr && SamePoint(*obj->last, x, y)) {
        obj->last->flag = flag;
        return false;
    }
    auto vertex = NewVertex(flag, x, y);
    if (!vertex) {
        return false;
    }
    // A point symbol keeps the extents of its first vertex: later vertices place its label.
    if (!(obj->kind == ObjectPoint && obj->count > 0)) {
        GrowExtents(*obj, x, y);
    }
    gobNodeRec* added = vertex.get();
    added->previous = obj->last;
    if (obj->last != nullptr) {
        obj->last->next = std::move(vertex);
    } else {
        obj->first = std::move(vertex);
    }
    obj->last = added;
    ++obj->count;
    return true;
}

gobNodeRec* InsertObjectNode(gobRec* obj, gobNodeRec* after, uint8_t flag, Real48 x, Real48 y) {
    if (obj == nullptr || (obj->first == nullptr && after == nullptr)) {
        return nullptr;
    }
    // Closing a ring at either end marks the first vertex instead of adding a duplicate.
    if (obj->first != nullptr && SamePoint(*obj->first, x, y) && (after == nullptr || after == obj->last)) {
        obj->first->flag |= flag;
        return after;
    }
    if (after != nullptr) {
        if (SamePoint(*after, x, y)) {
            after->flag |= flag;
            return after;
        }
        if (after->next != nullptr && SamePoint(*after->next, x, y)) {
            after->next->flag |= flag;
            return after;
        }
    }
    auto vertex = NewVertex(flag, x, y);
    if (!vertex) {
        return nullptr;
    }
    GrowExtents(*obj, x, y);
    gobNodeRec* added = vertex.get();
    if (after == nullptr) {
        vertex->next = std::move(obj->first);
        if (vertex->next != nullptr) {
            vertex->next->previous = added;
        } else {
            obj->last = added;
        }
        obj->first = std::move(vertex);
    } else {
        vertex->next = std::move(after->next);
        vertex->previous = after;
        if (vertex->next != nullptr) {
            vertex->next->previous = added;
        } else {
            obj->last = added;
        }
        after->next = std::move(vertex);
    }
    ++obj->count;
    return added;
}

void DeleteObjectNode(gobRec* obj, gobNodeRec* vertex) {
    if (obj == nullptr || vertex == nullptr) {
        return;
    }
    gobNodeRec* before = vertex->previous;
    std::unique_ptr<gobNodeRec>& owner = before != nullptr ? before->next : obj->first;
    if (owner.get() != vertex) {
        return; // not a vertex of this object
    }
    std::unique_ptr<gobNodeRec> removed = std::move(owner);
    owner = std::move(removed->next);
    if (owner != nullptr) {
        owner->previous = before;
    } else {
        obj->last = before;
    }
    --obj->count;
}

bool RealsDiffer(Real48 a, Real48 b) {
    return std::fabs(static_cast<long double>(a) - static_cast<long double>(b)) > EqualTolerance;
}

void SetObjectString(ObjectBlock& block, const std::string& text) {
    if (text.size() >= 255) {
        SetLongObjectString(block, text.c_str());
        return;
    }
    FreeGlobalString(block);
    if (text.empty()) {
        return;
    }
    MakeTextBlock(block, text.data(), text.size(), static_cast<uint8_t>(text.size()));
}

void SetLongObjectString(ObjectBlock& block, const char* text) {
    FreeGlobalString(block);
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    MakeTextBlock(block, text != nullptr ? text : "", length,
                  static_cast<uint8_t>(length < 255 ? length : 255));
}

std::string GetObjectString(const ObjectBlock& block) {
    const std::string whole = GetObjectLongString(block);
    return whole.substr(0, PrefixBytes(whole.data(), whole.size(), 255));
}

std::string GetObjectLongString(const ObjectBlock& block) {
    if (block.size() <= BlockSlotBytes + 1) {
        return {};
    }
    const char* characters = reinterpret_cast<const char*>(block.data() + BlockSlotBytes + 1);
    const size_t room = block.size() - BlockSlotBytes - 1;
    const uint8_t lengthByte = block[BlockSlotBytes];
    if (lengthByte < 255) {
        return std::string(characters, lengthByte < room ? lengthByte : room);
    }
    return std::string(characters, strnlen(characters, room));
}

const char* ObjectStringChars(const ObjectBlock& block) {
    if (block.size() <= BlockSlotBytes + 1) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(block.data() + BlockSlotBytes + 1);
}

void FreeGlobalString(ObjectBlock& block) {
    block.clear();
    block.shrink_to_fit();
}

TStringCell* AppendStringCell(TStringChain& chain, TStringCell* previous, const std::string& text) {
    auto cell = std::make_unique<TStringCell>();
    SetObjectString(cell->text, text);
    TStringCell* added = cell.get();
    std::unique_ptr<TStringCell>& place = previous != nullptr ? previous->next : chain;
    cell->next = std::move(place);
    place = std::move(cell);
    return added;
}

void FreeStringChain(TStringChain& chain) {
    while (chain) {
        chain = std::move(chain->next);
    }
}
