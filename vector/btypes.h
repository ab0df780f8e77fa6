// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Real48.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The drawing object of the older generation (`gobRec`) with its doubly linked vertex list
// (`gobNodeRec`), its text and data blocks, and the routines that build, fill, reset and free it.
// Coordinates, extents and label offsets are 6-byte reals.
//
// Ownership: a record owns its vertices (each vertex owns the one after it; `previous` and
// `last` only point), its name and id blocks, its own style and its extra data. A block is a
// byte vector; an empty vector is the nil block. Freeing an object frees everything it owns.
//
// Text block layout: a 4-byte slot (the place of the block's allocation handle, kept zero
// here), one length byte, the text bytes (UTF-8 in memory), a zero byte. Texts of up to 254
// bytes use the short form (length byte = byte count); longer ones the long form (length byte
// 255, the text up to the zero byte). A long text is kept whole: the 16-bit block size of the
// stored form is a concern of the file writers, not of the memory block.
//
// Data blocks (the name slot of kinds 9 and 14, the extra data of kind 16) and the embedded
// symbol block of a point start with the same 4-byte slot, followed by their bytes; an embedded
// symbol block carries the marker 0xEDCF at byte 4 and its 32-bit size at byte 6.

using ObjectBlock = std::vector<uint8_t>;

constexpr size_t BlockSlotBytes = 4;
constexpr uint16_t EmbeddedSymbolMarker = 0xEDCF;

// The 180-byte style record an object may carry; its fields belong to the style subsystem,
// the store carries its bytes.
constexpr size_t StyleRecordSize = 180;
using StyleRecordBytes = std::array<uint8_t, StyleRecordSize>;

// Object kinds. The kinds named by their record layout only (7, 8, 10, 11, 15, 16, 17, 22, 98 and
// 99) have no further meaning here: drawing files carry them unchanged.
enum : uint8_t {
    ObjectDeleted = 0,
    ObjectLine = 1,
    ObjectPolygon = 2,
    ObjectPoint = 3,
    ObjectText = 4,
    ObjectArrow = 5,
    ObjectPolygonApart = 6,
    ObjectBare7 = 7,       // no payload
    ObjectHeaderLike8 = 8, // laid out like the file header; skipped by readers
    ObjectEmbeddedFile = 9,
    ObjectBare10 = 10,       // no payload
    ObjectParameters11 = 11, // six parameter bytes, style, flags
    ObjectNote = 12,
    ObjectLinkedDrawing = 13,
    ObjectEmbeddedStyleSet = 14,
    ObjectNamedParameters15 = 15, // six parameter bytes, style, flags, a short name
    ObjectExtraData16 = 16,       // style, thirteen parameter bytes, name, extra data, one point
    ObjectNamedVertices17 = 17,   // six parameter bytes, style, flags, name, id, vertices
    ObjectPicture = 18,
    ObjectCircle = 19,
    ObjectNode = 20,
    ObjectNodeLine = 21,
    ObjectLineLike22 = 22, // laid out as a line
    ObjectDataLabel = 24,
    ObjectPointWithSymbol = 97,
    ObjectNumberedVertices98 = 98, // laid out as a line; each vertex flag is 56 + its index
    ObjectParameters99 = 99,       // as kind 11
};

// Vertex flag bits.
enum : uint8_t {
    NodeLooseEnd = 0x01,   // bit 0: loose line end, only inside one run of the line intersector
    NodeKeep = 0x10,       // bit 4: end vertex of a part, junction or inserted point
    NodeFixed = 0x20,      // bit 5: fixed
    NodeLabelEntry = 0x40, // bit 6: never on a vertex; marks the label entry in drawing files
    NodePenUp = 0x80,      // bit 7: the part ends here; the step to the next vertex is a jump
};

// Object flag bits.
enum : uint8_t {
    ObjectWritten = 0x02,      // bit 1: set on lines and polygons written to a drawing file
    ObjectSeveralParts = 0x80, // bit 7: some vertex ends a part
};

// Extents of an object without vertices: after `NewObjectRecord` and `ClearObjectNodes`,
// and after `ResetObjectRecord`. Both are inverted (min above max).
constexpr long double EmptyObjectExtent = 99999999.0L;
constexpr long double ResetObjectExtent = 999999999.0L;

struct gobNodeRec {
    Real48 x;
    Real48 y;
    uint8_t flag = 0;
    std::unique_ptr<gobNodeRec> next;
    gobNodeRec* previous = nullptr;

    // Vertices are made and freed by the million while drawing files are read: each thread
    // keeps a few thousand freed ones for the next objects instead of returning every one to
    // the heap.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* vertex) noexcept;
    static void operator delete(void* vertex, const std::nothrow_t&) noexcept;
};

struct gobRec {
    gobRec() = default;
    gobRec(const gobRec&) = delete;
    gobRec& operator=(const gobRec&) = delete;
    ~gobRec(); // frees the vertex list without recursion

    uint8_t kind = 0;
    Real48 xmin, ymin, xmax, ymax;
    Real48 labelDx, labelDy; // label position as an offset from the first vertex
    int16_t angle = 0;       // tenths of a degree
    int32_t styleNumber = 0; // 255 or 65535: the object carries its own style
    uint8_t flags = 0;
    uint8_t placement = 0;
    uint8_t size = 0;                 // percent
    std::array<uint8_t, 13> params{}; // kind-specific parameter bytes, carried through
    ObjectBlock name;                 // text block; kinds 9 and 14: the data block
    ObjectBlock id;                   // text block
    std::unique_ptr<StyleRecordBytes> ownStyle;
    ObjectBlock extra; // kind 3: symbol name text block or embedded symbol; 16: data
    int32_t count = 0; // number of vertices
    std::unique_ptr<gobNodeRec> first;
    gobNodeRec* last = nullptr;
};

using gobRecPtr = std::unique_ptr<gobRec>;

// A fresh record: no kind, no vertices, extents ±99 999 999 (inverted), placement 1, size 100.
gobRecPtr NewObjectRecord();
// Frees everything the object owns and zeroes it; extents ±999 999 999, placement 1, size 100.
void ResetObjectRecord(gobRec* obj);
// `ResetObjectRecord` for a reader that fills the object again at once: the name and id blocks
// keep their bytes (the room of large ones is freed all the same), which the reader must set
// or empty before anyone looks at them. Inline (below): it runs once per record read.
inline void ResetObjectKeepingTexts(gobRec* obj);
void FreeObjectRecord(gobRecPtr& obj);
// Frees the vertices (kinds 9 and 14: also the data block); count 0, extents ±99 999 999,
// flags 0. Kind, name, id and style stay.
void ClearObjectNodes(gobRec* obj);

// Appends a vertex. A point equal to the last vertex (within 1e-10 on both axes) is not added:
// the last vertex takes the flag instead and the result is false; but a last vertex that ends a
// part (pen up) is followed by the new vertex, which starts the next part. False also for a nil object
// and when memory runs out. A point symbol's extents are those of its first vertex.
bool AddObjectNode(gobRec* obj, const Real48& x, const Real48& y);
bool AddObjectNodeFlagged(gobRec* obj, uint8_t flag, const Real48& x, const Real48& y);
// The same, leaving the extents as they are: for readers that set them from the record once its
// vertices are read.
bool AddObjectNodeKeepingExtents(gobRec* obj, uint8_t flag, const Real48& x, const Real48& y);
// Frees a chain of vertices one at a time (letting each free the next would recurse once per
// vertex).
void FreeVertexChain(std::unique_ptr<gobNodeRec>& head);

// Vertices taken whole out of an object, so that a reader filling the object again reuses them
// instead of freeing them and making new ones; what is not reused is freed with the stock.
class TspareVertices {
public:
    TspareVertices() = default;
    explicit TspareVertices(gobRec* obj) {
        if (obj != nullptr) {
            m_first = std::move(obj->first);
            obj->last = nullptr;
            obj->count = 0;
        }
    }
    TspareVertices(const TspareVertices&) = delete;
    TspareVertices& operator=(const TspareVertices&) = delete;
    ~TspareVertices() {
        // What is left is freed without recursion.
        if (m_first != nullptr)
            FreeVertexChain(m_first);
    }

    // A spare vertex, unlinked; nil when none is left.
    std::unique_ptr<gobNodeRec> Take() {
        std::unique_ptr<gobNodeRec> vertex = std::move(m_first);
        if (vertex)
            m_first = std::move(vertex->next);
        return vertex;
    }

private:
    friend class TvertexAppender;
    std::unique_ptr<gobNodeRec> m_first;
};

// Appends vertices to one object as `AddObjectNodeKeepingExtents` does (the same merging of
// equal points, extents left alone), run after run of the entries of a record, taking spare
// vertices first.
//
// The spare vertices are filled where they lie, in the order of their chain, which is the
// order they are appended in: their links stay as they are, and the vertices filled join the
// object in one step when the appender goes (the object shows none of them before). Vertices
// made when no spare is left are linked behind the ones filled.
class TvertexAppender {
public:
    TvertexAppender(gobRec* obj, TspareVertices* spare) : m_obj(obj), m_spare(spare), m_last(obj->last) {
        if (spare != nullptr)
            m_next = spare->m_first.get();
    }
    TvertexAppender(const TvertexAppender&) = delete;
    TvertexAppender& operator=(const TvertexAppender&) = delete;
    [[gnu::always_inline]] ~TvertexAppender() { Publish(); }

    // Appends the vertices of `count` entries of `stride` bytes from `entry`, each stored as
    // drawing files store a vertex: x and y as 6-byte reals in its first twelve bytes, decoded
    // from those bytes. `flagOf(entry)` gives the entry's vertex flag, or a negative number for
    // an entry that is no vertex (it is passed over).
    template <typename FlagOf>
    [[gnu::always_inline]] void AddStoredRun(const uint8_t* entry, int64_t count, size_t stride,
                                             FlagOf&& flagOf) {
        static_assert(sizeof(uint64_t) <= 2 * sizeof(Real48));
        while (count > 0) {
            gobNodeRec* last = m_last;
            gobNodeRec* next = m_next;
            int flag = 0;
            if (last == nullptr) {
                // The first vertex has nothing to merge with: it is filled as it stands.
                flag = flagOf(entry);
                if (flag >= 0) {
                    if (next == nullptr) {
                        AddStoredSlowly(entry, static_cast<uint8_t>(flag));
                    } else {
                        m_next = next->next.get();
                        StorePoint(*next, entry);
                        next->flag = static_cast<uint8_t>(flag);
                        next->previous = nullptr;
                        m_last = next;
                        ++m_filled;
                    }
                }
                --count;
                entry += stride;
                continue;
            }
            // The common steps (a spare vertex filled with a point plainly far from the last)
            // call nothing and count nothing, so that the state stays in registers through the
            // run: the vertices filled are the entries gone through less those that were no
            // vertex. Any other entry is left to `AddStoredSlowly`, and the run starts again.
            const int64_t runLength = count;
            const MergeKey key = KeyOf(last);
            uint64_t signAndExponent = key.signAndExponent;
            uint64_t nearFrom = key.nearFrom;
            for (; count > 0; --count, entry += stride) {
                flag = flagOf(entry);
                if (flag < 0) {
                    --m_filled;
                    continue;
                }
                // x is read as a whole word (y follows it), and compared with the last vertex's
                // x by its bits: see `MergeKey`.
                uint64_t word;
                std::memcpy(&word, entry, sizeof word);
                const uint64_t magnitude = word << 16;
                if ((word & SignAndExponent) != signAndExponent || magnitude - nearFrom <= key.nearSpan ||
                    next == nullptr)
                    break;
                gobNodeRec* vertex = next;
                next = vertex->next.get();
                StorePoint(*vertex, word, entry);
                vertex->flag = static_cast<uint8_t>(flag);
                vertex->previous = last;
                last = vertex;
                // Within a run of one sign and exponent only the mantissa moves the key; after
                // a part's end nothing merges.
                nearFrom = magnitude - key.farBeyond;
                if ((flag & NodePenUp) != 0)
                    signAndExponent = NoMerging;
            }
            m_last = last;
            m_next = next;
            m_filled += static_cast<int32_t>(runLength - count);
            if (count == 0)
                return;
            AddStoredSlowly(entry, static_cast<uint8_t>(flag));
            --count;
            entry += stride;
        }
    }

private:
    // Points farther apart than twice the merging tolerance on either axis always differ.
    static constexpr double FarApart = 2e-10;
    // The last vertex's x as its bits, to tell most points far from it without decoding them.
    // A point whose x has the same sign and exponent byte (not 0) differs from it by the
    // difference of the 39-bit mantissas times 2^(exponent - 168), exactly: it lies farther than
    // `FarApart` when that difference exceeds a bound that depends on the exponent alone (one
    // more than the most that is within it, so that the test errs only towards "near"). Any
    // other x, and one near, is looked at decoded. A last vertex that ends a part (or none)
    // merges with nothing.
    //
    // The test is one subtraction and one comparison on the word moved up by 16 bits (the
    // bytes of y above it drop out; of two words of the same sign the sign bits cancel), which
    // holds the exponent byte and the mantissa from bit 16 and the sign in bit 63. A point of
    // such a word m is near the key's k when m - k + farBeyond, taken modulo 2^64, is at most
    // 2 × farBeyond, that is when m - nearFrom <= nearSpan. `FarBeyond` holds that bound in
    // the same bits, at most 2^63 - 2^16: no difference of two such words reaches it, so
    // neither the sum nor twice the bound wraps where it matters.
    struct MergeKey {
        uint64_t signAndExponent;
        uint64_t nearFrom; // k - farBeyond
        uint64_t farBeyond;
        uint64_t nearSpan; // 2 × farBeyond
    };
    static constexpr uint64_t SignAndExponent = uint64_t{1} << 47 | 0xFF;
    // Never a word's sign and exponent; all ones, so that it is compared without a register.
    static constexpr uint64_t NoMerging = ~uint64_t{0};
    static const std::array<uint64_t, 256> FarBeyond; // by exponent byte, in btypes.cpp
    [[gnu::always_inline]] static MergeKey KeyOf(uint64_t word, uint8_t flag) {
        if ((flag & NodePenUp) != 0)
            return {NoMerging, 0, 0, 0};
        const uint64_t farBeyond = FarBeyond[word & 0xFF];
        return {word & SignAndExponent, (word << 16) - farBeyond, farBeyond, 2 * farBeyond};
    }
    [[gnu::always_inline]] static MergeKey KeyOf(const gobNodeRec* last) {
        return last != nullptr ? KeyOf(last->x.Word(), last->flag) : MergeKey{NoMerging, 0, 0, 0};
    }
    // One vertex whose x may equal the last vertex's, or that needs a new vertex.
    void AddStoredSlowly(const uint8_t* xy, uint8_t flag);
    // x and y as stored, in one copy: they lie side by side in the vertex as in the entry.
    static void StorePoint(gobNodeRec& vertex, const uint8_t* xy);
    // The same with the first eight bytes already read.
    static void StorePoint(gobNodeRec& vertex, uint64_t head, const uint8_t* xy);
    // The chain the vertices are filled in: its head is the first vertex filled.
    std::unique_ptr<gobNodeRec>& Chain() { return m_spare != nullptr ? m_spare->m_first : m_made; }
    // Moves the vertices filled to the end of the object; the spare ones left stay spare.
    [[gnu::always_inline]] void Publish() {
        if (m_filled == 0)
            return;
        std::unique_ptr<gobNodeRec>& chain = Chain();
        gobNodeRec* filled = chain.release();
        chain.reset(m_last->next.release());
        (m_obj->last != nullptr ? m_obj->last->next : m_obj->first).reset(filled);
        m_obj->last = m_last;
        m_obj->count += m_filled;
        m_filled = 0;
    }

    gobRec* m_obj;
    TspareVertices* m_spare;
    std::unique_ptr<gobNodeRec> m_made; // the chain when no spare vertices were given
    gobNodeRec* m_last;                 // the object's last vertex, or the last one filled
    gobNodeRec* m_next = nullptr;       // the next spare vertex to fill
    int32_t m_filled = 0;
};

inline void TvertexAppender::StorePoint(gobNodeRec& vertex, const uint8_t* xy) {
    static_assert(std::is_trivially_copyable_v<Real48> && sizeof(Real48) == 6);
    static_assert(offsetof(gobNodeRec, y) == offsetof(gobNodeRec, x) + sizeof(Real48));
    std::memcpy(static_cast<void*>(&vertex.x), xy, 2 * sizeof(Real48));
}

inline void TvertexAppender::StorePoint(gobNodeRec& vertex, uint64_t head, const uint8_t* xy) {
    static_assert(offsetof(gobNodeRec, y) == offsetof(gobNodeRec, x) + sizeof(Real48));
    auto* point = reinterpret_cast<uint8_t*>(&vertex.x);
    std::memcpy(point, &head, sizeof head);
    std::memcpy(point + sizeof head, xy + sizeof head, 2 * sizeof(Real48) - sizeof head);
}

// Inserts a vertex behind `after` (nil: at the front). A point equal to the first vertex at the
// front or behind the last vertex, or equal to `after` or to the vertex after it, ORs the flag
// into that vertex and returns `after`. Nil for an empty object with a nil `after`, and when
// memory runs out.
gobNodeRec* InsertObjectNode(gobRec* obj, gobNodeRec* after, uint8_t flag, const Real48& x, const Real48& y);
// Unlinks and frees the vertex; the extents stay as they were.
void DeleteObjectNode(gobRec* obj, gobNodeRec* vertex);
bool RealsDiffer(const Real48& a, const Real48& b);

void SetObjectString(ObjectBlock& block, const std::string& text);
// The same from a text in place (a view of the bytes of a record, say).
inline void SetObjectText(ObjectBlock& block, std::string_view text);
void SetLongObjectString(ObjectBlock& block, const char* text);
std::string GetObjectString(const ObjectBlock& block);     // at most 255 characters
std::string GetObjectLongString(const ObjectBlock& block); // the whole text
const char* ObjectStringChars(const ObjectBlock& block);   // nil for the nil block
void FreeGlobalString(ObjectBlock& block);

// A simple list of texts. Each cell owns its text block and the cell after it.
struct TStringCell {
    ObjectBlock text;
    std::unique_ptr<TStringCell> next;
};
using TStringChain = std::unique_ptr<TStringCell>;

// A new cell holding the text, linked behind `previous`; with a nil `previous` it becomes the
// head of `chain`. A cell that followed the place of insertion follows the new cell.
TStringCell* AppendStringCell(TStringChain& chain, TStringCell* previous, const std::string& text);
void FreeStringChain(TStringChain& chain);

// Blocks of larger room than this are freed rather than emptied when a text is set.
constexpr size_t KeptTextRoom = 512;
void SetObjectTextResizing(ObjectBlock& block, std::string_view text);

// Inline for a block that has the size already (a reader setting the text of one record after
// another, most of them as long as the one before): every byte of the block is written.
[[gnu::always_inline]] inline void SetObjectText(ObjectBlock& block, std::string_view text) {
    const size_t length = text.size();
    if (length == 0 || length >= 255 || block.size() != length + 6 || block.capacity() > KeptTextRoom) {
        SetObjectTextResizing(block, text);
        return;
    }
    uint8_t* bytes = block.data();
    std::memset(bytes, 0, BlockSlotBytes);
    bytes[BlockSlotBytes] = static_cast<uint8_t>(length);
    uint8_t* chars = bytes + BlockSlotBytes + 1;
    // Short texts in a few whole-word moves (overlapping where the length is not a multiple).
    if (length >= 8 && length <= 16) {
        uint64_t head, tail;
        std::memcpy(&head, text.data(), 8);
        std::memcpy(&tail, text.data() + length - 8, 8);
        std::memcpy(chars, &head, 8);
        std::memcpy(chars + length - 8, &tail, 8);
    } else if (length >= 4 && length < 8) {
        uint32_t head, tail;
        std::memcpy(&head, text.data(), 4);
        std::memcpy(&tail, text.data() + length - 4, 4);
        std::memcpy(chars, &head, 4);
        std::memcpy(chars + length - 4, &tail, 4);
    } else {
        std::memcpy(chars, text.data(), length);
    }
    bytes[length + BlockSlotBytes + 1] = 0;
}

// The word of a 6-byte real (see `Real48::Word`) holding a value of at most 40 significant bits
// within its range, such as the extents of an empty object: exact, so worked out at compile time.
constexpr uint64_t ExactReal48Word(double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    return (((bits >> 52) & 0x7FF) - 1023 + Real48ExponentBias) |
           ((bits << 12) >> (12 + 52 - Real48MantissaBits)) << 8 | (bits >> 63) << 47;
}

inline void ResetObjectKeepingTexts(gobRec* obj) {
    if (obj == nullptr) {
        return;
    }
    if (obj->name.capacity() > KeptTextRoom)
        FreeGlobalString(obj->name);
    if (obj->id.capacity() > KeptTextRoom)
        FreeGlobalString(obj->id);
    if (obj->extra.capacity() > KeptTextRoom)
        FreeGlobalString(obj->extra);
    else
        obj->extra.clear();
    obj->ownStyle.reset();
    if (obj->first != nullptr)
        FreeVertexChain(obj->first);
    obj->last = nullptr;
    obj->count = 0;
    obj->kind = 0;
    obj->labelDx = Real48();
    obj->labelDy = Real48();
    obj->angle = 0;
    obj->styleNumber = 0;
    obj->flags = 0;
    obj->params.fill(0);
    constexpr uint64_t resetExtent = ExactReal48Word(static_cast<double>(ResetObjectExtent));
    constexpr uint64_t negativeResetExtent = ExactReal48Word(-static_cast<double>(ResetObjectExtent));
    obj->xmin.SetWord(resetExtent);
    obj->ymin.SetWord(resetExtent);
    obj->xmax.SetWord(negativeResetExtent);
    obj->ymax.SetWord(negativeResetExtent);
    obj->placement = 1;
    obj->size = 100;
}
