// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/btypes.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr long double EqualTolerance = 1e-10L;

void SetEmptyExtents(gobRec& obj, const Real48& bound, const Real48& negativeBound) {
    obj.xmin = bound;
    obj.ymin = bound;
    obj.xmax = negativeBound;
    obj.ymax = negativeBound;
}

const Real48& EmptyExtent() {
    static const Real48 extent = EmptyObjectExtent;
    return extent;
}

const Real48& NegativeEmptyExtent() {
    static const Real48 extent = -EmptyObjectExtent;
    return extent;
}

// A coordinate as an extent holds it: the same bytes, except that any 6-byte real of exponent
// byte 0 is stored as the plain zero it reads as.
Real48 ExtentOf(const Real48& value) {
    return value.Bytes()[0] == 0 ? Real48() : value;
}

// The vertex's values are given decoded as well, as the caller has them at hand.
void GrowExtents(gobRec& obj, const Real48& x, const Real48& y, double valueX, double valueY) {
    if (valueX < obj.xmin.ToDouble())
        obj.xmin = ExtentOf(x);
    if (valueX > obj.xmax.ToDouble())
        obj.xmax = ExtentOf(x);
    if (valueY < obj.ymin.ToDouble())
        obj.ymin = ExtentOf(y);
    if (valueY > obj.ymax.ToDouble())
        obj.ymax = ExtentOf(y);
}

// Freed vertices of this thread, linked through their first bytes. Address sanitizer builds
// leave it out, so that a vertex used after it was freed is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t KeptVertices = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t KeptVertices = 0;
#else
constexpr size_t KeptVertices = 4096;
#endif
#else
constexpr size_t KeptVertices = 4096;
#endif

struct FreedVertices {
    void* first = nullptr;
    size_t count = 0;
    ~FreedVertices() {
        // Vertices freed after this (by objects that outlive the thread's storage) go straight
        // back to the heap.
        count = KeptVertices;
        while (first != nullptr) {
            void* next = *static_cast<void**>(first);
            ::operator delete(first);
            first = next;
        }
    }
};

thread_local FreedVertices g_freedVertices;

void* TakeFreedVertex() {
    FreedVertices& freed = g_freedVertices;
    void* vertex = freed.first;
    if (vertex != nullptr) {
        freed.first = *static_cast<void**>(vertex);
        --freed.count;
    }
    return vertex;
}

// The difference of two doubles is within a part in 2^53 of the exact one, so it decides alone
// away from the tolerance; near it the extended difference decides, as it always did.
bool DecodedRealsDiffer(double valueA, double valueB, const Real48& a, const Real48& b) {
    const double difference = std::fabs(valueA - valueB);
    if (difference > 2 * static_cast<double>(EqualTolerance))
        return true;
    if (difference < 0.5 * static_cast<double>(EqualTolerance))
        return false;
    return std::fabs(static_cast<long double>(a) - static_cast<long double>(b)) > EqualTolerance;
}

bool SamePoint(const gobNodeRec& vertex, const Real48& x, const Real48& y, double valueX, double valueY) {
    return !DecodedRealsDiffer(vertex.x.ToDouble(), valueX, vertex.x, x) &&
           !DecodedRealsDiffer(vertex.y.ToDouble(), valueY, vertex.y, y);
}

bool SamePoint(const gobNodeRec& vertex, const Real48& x, const Real48& y) {
    return SamePoint(vertex, x, y, x.ToDouble(), y.ToDouble());
}

void FreeChain(std::unique_ptr<gobNodeRec>& head) {
    FreeVertexChain(head);
}

void FreeVertices(gobRec& obj) {
    FreeChain(obj.first);
    obj.last = nullptr;
    obj.count = 0;
}

std::unique_ptr<gobNodeRec> NewVertex(uint8_t flag, const Real48& x, const Real48& y) {
    std::unique_ptr<gobNodeRec> vertex(new (std::nothrow) gobNodeRec);
    if (vertex) {
        vertex->x = x;
        vertex->y = y;
        vertex->flag = flag;
    }
    return vertex;
}

// An object read again and again (each record of a file in turn) keeps the room of its short
// texts for the next one; large blocks (embedded files, style sets) are freed.
void EmptyBlockKeepingSmallRoom(ObjectBlock& block) {
    if (block.capacity() > KeptTextRoom)
        FreeGlobalString(block);
    else
        block.clear();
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

bool AppendVertex(gobRec* obj, uint8_t flag, const Real48& x, const Real48& y, bool growExtents) {
    if (obj == nullptr) {
        return false;
    }
    const double valueX = x.ToDouble();
    const double valueY = y.ToDouble();
    // The first vertex of a part that starts where the one before ended is a vertex of its own:
    // merged into that part's end it would take the end mark away and join the two parts.
    if (obj->last != nullptr && (obj->last->flag & NodePenUp) == 0 &&
        SamePoint(*obj->last, x, y, valueX, valueY)) {
        obj->last->flag = flag;
        return false;
    }
    auto vertex = NewVertex(flag, x, y);
    if (!vertex) {
        return false;
    }
    // A point symbol keeps the extents of its first vertex: later vertices place its label.
    if (growExtents && !(obj->kind == ObjectPoint && obj->count > 0)) {
        GrowExtents(*obj, x, y, valueX, valueY);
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

} // namespace

void FreeVertexChain(std::unique_ptr<gobNodeRec>& head) {
    while (head) {
        head = std::move(head->next);
    }
}

void* gobNodeRec::operator new(std::size_t size) {
    if (size == sizeof(gobNodeRec))
        if (void* vertex = TakeFreedVertex())
            return vertex;
    return ::operator new(size);
}

void* gobNodeRec::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (size == sizeof(gobNodeRec))
        if (void* vertex = TakeFreedVertex())
            return vertex;
    return ::operator new(size, std::nothrow);
}

void gobNodeRec::operator delete(void* vertex) noexcept {
    if (vertex == nullptr)
        return;
    FreedVertices& freed = g_freedVertices;
    if (freed.count >= KeptVertices) {
        ::operator delete(vertex);
        return;
    }
    *static_cast<void**>(vertex) = freed.first;
    freed.first = vertex;
    ++freed.count;
}

void gobNodeRec::operator delete(void* vertex, const std::nothrow_t&) noexcept {
    gobNodeRec::operator delete(vertex);
}

gobRec::~gobRec() {
    FreeChain(first);
}

gobRecPtr NewObjectRecord() {
    auto obj = std::make_unique<gobRec>();
    SetEmptyExtents(*obj, EmptyExtent(), NegativeEmptyExtent());
    obj->placement = 1;
    obj->size = 100;
    return obj;
}

namespace {

void ResetObjectFields(gobRec& obj) {
    obj.ownStyle.reset();
    EmptyBlockKeepingSmallRoom(obj.extra);
    FreeVertices(obj);
    obj.kind = 0;
    obj.labelDx = Real48();
    obj.labelDy = Real48();
    obj.angle = 0;
    obj.styleNumber = 0;
    obj.flags = 0;
    obj.params.fill(0);
    static const Real48 resetExtent = ResetObjectExtent;
    static const Real48 negativeResetExtent = -ResetObjectExtent;
    SetEmptyExtents(obj, resetExtent, negativeResetExtent);
    obj.placement = 1;
    obj.size = 100;
}

} // namespace

void ResetObjectRecord(gobRec* obj) {
    if (obj == nullptr) {
        return;
    }
    EmptyBlockKeepingSmallRoom(obj->name);
    EmptyBlockKeepingSmallRoom(obj->id);
    ResetObjectFields(*obj);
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
    SetEmptyExtents(*obj, EmptyExtent(), NegativeEmptyExtent());
    obj->flags = 0;
}

bool AddObjectNode(gobRec* obj, const Real48& x, const Real48& y) {
    return AddObjectNodeFlagged(obj, 0, x, y);
}

bool AddObjectNodeFlagged(gobRec* obj, uint8_t flag, const Real48& x, const Real48& y) {
    return AppendVertex(obj, flag, x, y, true);
}

bool AddObjectNodeKeepingExtents(gobRec* obj, uint8_t flag, const Real48& x, const Real48& y) {
    return AppendVertex(obj, flag, x, y, false);
}

// FarApart × 2^(168 - exponent) mantissa steps, rounded down, plus one, in the bits of a word
// moved up by 16 (a mantissa step is bit 24); where that exceeds the largest difference of two
// mantissas (and for exponent 0, the value 0 whatever the mantissa), the bound that every such
// difference stays within, 2^63 - 2^24. Worked out on the double's bits: FarApart is its 53-bit
// significand times 2^(its exponent - 1075).
constinit const std::array<uint64_t, 256> TvertexAppender::FarBeyond = [] {
    const auto bits = std::bit_cast<uint64_t>(FarApart);
    const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
    const int power = static_cast<int>(bits >> 52) - 1075;
    constexpr int stepBit = 24;
    constexpr uint64_t largestSteps = (uint64_t{1} << Real48MantissaBits) - 1;
    const uint64_t unlimited = largestSteps << stepBit;
    std::array<uint64_t, 256> table{};
    for (int exponent = 0; exponent < 256; ++exponent) {
        const int shift = power + 168 - exponent;
        uint64_t limit = 0;
        if (exponent == 0 || shift > 0) {
            limit = unlimited;
        } else if (-shift < 64) {
            const uint64_t steps = significand >> -shift;
            limit = steps >= largestSteps ? unlimited : (steps + 1) << stepBit;
        } else {
            limit = uint64_t{1} << stepBit;
        }
        table[static_cast<size_t>(exponent)] = limit;
    }
    return table;
}();

void TvertexAppender::AddStoredSlowly(const uint8_t* xy, uint8_t flag) {
    gobNodeRec* last = m_last;
    const double valueX = DecodeReal48Double(xy);
    if (last != nullptr && (last->flag & NodePenUp) == 0 &&
        !(std::fabs(valueX - last->x.ToDouble()) > FarApart)) {
        const double valueY = DecodeReal48Double(xy + 6);
        if (!(std::fabs(valueY - last->y.ToDouble()) > FarApart) &&
            SamePoint(*last, Real48::FromBytes(xy), Real48::FromBytes(xy + 6), valueX, valueY)) {
            last->flag = flag;
            return;
        }
    }
    gobNodeRec* vertex = m_next;
    if (vertex != nullptr) {
        m_next = vertex->next.get();
    } else {
        vertex = new (std::nothrow) gobNodeRec;
        if (vertex == nullptr)
            return;
        // No spare vertex is left: the new one ends the chain filled.
        (m_filled > 0 ? last->next : Chain()).reset(vertex);
    }
    StorePoint(*vertex, xy);
    vertex->flag = flag;
    vertex->previous = last;
    m_last = vertex;
    ++m_filled;
}

gobNodeRec* InsertObjectNode(gobRec* obj, gobNodeRec* after, uint8_t flag, const Real48& x, const Real48& y) {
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
    GrowExtents(*obj, x, y, x.ToDouble(), y.ToDouble());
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

bool RealsDiffer(const Real48& a, const Real48& b) {
    return DecodedRealsDiffer(a.ToDouble(), b.ToDouble(), a, b);
}

void SetObjectString(ObjectBlock& block, const std::string& text) {
    if (text.size() >= 255) {
        SetLongObjectString(block, text.c_str());
        return;
    }
    SetObjectText(block, text);
}

void SetObjectTextResizing(ObjectBlock& block, std::string_view text) {
    if (text.size() >= 255) {
        // The long form is kept up to the first zero byte, as for a text given by its characters.
        SetLongObjectString(block, std::string(text).c_str());
        return;
    }
    const size_t length = text.size();
    if (block.capacity() > KeptTextRoom)
        FreeGlobalString(block);
    if (length == 0) {
        block.clear();
        return;
    }
    // Every byte of the block is written below, so a block that has the room keeps its bytes
    // until then (a text of the same length as the one before costs no clearing).
    const size_t size = length + 6;
    if (size > block.capacity()) {
        block.assign(size, 0);
    } else {
        block.resize(size);
    }
    uint8_t* bytes = block.data();
    std::memset(bytes, 0, BlockSlotBytes);
    bytes[BlockSlotBytes] = static_cast<uint8_t>(length);
    std::memcpy(bytes + BlockSlotBytes + 1, text.data(), length);
    bytes[size - 1] = 0;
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
