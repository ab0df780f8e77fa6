// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Real48.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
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
// Vertices taken whole out of an object, so that a reader filling the object again reuses them
// instead of freeing them and making new ones; what is not reused is freed with the stock.
class TspareVertices {
public:
    TspareVertices() = default;
    explicit TspareVertices(gobRec* obj);
    TspareVertices(const TspareVertices&) = delete;
    TspareVertices& operator=(const TspareVertices&) = delete;
    ~TspareVertices(); // frees what is left without recursion

    // A spare vertex, unlinked; nil when none is left.
    std::unique_ptr<gobNodeRec> Take() {
        std::unique_ptr<gobNodeRec> vertex = std::move(m_first);
        if (vertex)
            m_first = std::move(vertex->next);
        return vertex;
    }

private:
    std::unique_ptr<gobNodeRec> m_first;
};

// Appends vertices to one object as `AddObjectNodeKeepingExtents` does (the same merging of
// equal points, extents left alone), vertex after vertex of a record, taking spare vertices
// first: the last vertex's values stay decoded between calls.
class TvertexAppender {
public:
    TvertexAppender(gobRec* obj, TspareVertices* spare);
    // A vertex stored as drawing files store it: x and y as 6-byte reals, twelve bytes. The
    // values are decoded from those bytes, not from a copy of them.
    bool AddStored(uint8_t flag, const uint8_t* xy) {
        // Most vertices lie far from the one before in x: y is decoded only when x is near.
        const double valueX = DecodeReal48Double(xy);
        gobNodeRec* last = m_obj->last;
        if (last != nullptr && (last->flag & NodePenUp) == 0 && NearLast(valueX)) {
            const double valueY = DecodeReal48Double(xy + 6);
            if (NearLast(valueY, last->y.ToDouble()) &&
                SameAsLast(Real48::FromBytes(xy), Real48::FromBytes(xy + 6), valueX, valueY)) {
                last->flag = flag;
                return false;
            }
        }
        gobNodeRec* vertex = m_spare != nullptr ? m_spare->Take().release() : nullptr;
        if (vertex == nullptr) {
            vertex = new (std::nothrow) gobNodeRec;
            if (vertex == nullptr)
                return false;
        }
        static_assert(std::is_trivially_copyable_v<Real48>);
        std::memcpy(static_cast<void*>(&vertex->x), xy, 6);
        std::memcpy(static_cast<void*>(&vertex->y), xy + 6, 6);
        vertex->flag = flag;
        vertex->previous = last;
        (last != nullptr ? last->next : m_obj->first).reset(vertex);
        m_obj->last = vertex;
        ++m_obj->count;
        m_lastX = valueX;
        return true;
    }

private:
    // Points farther apart than twice the merging tolerance on either axis always differ.
    static bool NearLast(double value, double lastValue) {
        constexpr double farApart = 2e-10;
        return !(value - lastValue > farApart || lastValue - value > farApart);
    }
    bool NearLast(double valueX) const { return NearLast(valueX, m_lastX); }
    bool SameAsLast(const Real48& x, const Real48& y, double valueX, double valueY) const;

    gobRec* m_obj;
    TspareVertices* m_spare;
    double m_lastX = 0; // of the last vertex
};

// Inserts a vertex behind `after` (nil: at the front). A point equal to the first vertex at the
// front or behind the last vertex, or equal to `after` or to the vertex after it, ORs the flag
// into that vertex and returns `after`. Nil for an empty object with a nil `after`, and when
// memory runs out.
gobNodeRec* InsertObjectNode(gobRec* obj, gobNodeRec* after, uint8_t flag, const Real48& x, const Real48& y);
// Unlinks and frees the vertex; the extents stay as they were.
void DeleteObjectNode(gobRec* obj, gobNodeRec* vertex);
bool RealsDiffer(const Real48& a, const Real48& b);

void SetObjectString(ObjectBlock& block, const std::string& text);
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
