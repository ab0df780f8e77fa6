// SPDX-License-Identifier: GPL-3.0-or-later
// The record layouts of old-variant drawing files: the file header, the vertex and label entries,
// and one reader and one writer per payload layout (name fields through DrawingNameField).
#include "vector/bReadDRA_records.h"

#include "base/NearestEven.h"
#include "base/bbase.h"
#include "platform/TextCodec.h"
#include "styles/TStyleRec.h"
#include "vector/DrawingNameField.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace draRecords {

namespace {

constexpr long double LargestExtent = 21474836.0L;
// Style bytes: 254 announces an int32 style number in the parameter bytes, 255 an own style.
constexpr uint8_t EscapedStyle = 254;
constexpr uint8_t OwnStyleByte = 255;
constexpr int32_t OwnStyleNumber = 65535;
// Names longer than this are written in the long form.
constexpr size_t LongestShortName = 250;
// Kind 98 stores 56 + the index in each vertex flag.
constexpr uint8_t NumberedVertexBase = 56;
// The label entry of versions 238 and above; version 237 records carry no flags at all.
constexpr uint8_t FirstVersionWithLabels = 238;
constexpr uint8_t FirstVersionWithoutFlags = 237;
// A point's name field may carry its symbol name: "%%" symbol "%%" name.
constexpr char SymbolNameMark[] = "%%";

std::string ToDisk(const std::string& text) {
    return platform::Utf8ToWindows1252(text);
}

int32_t ParamInt(const gobRec* obj, int at) {
    return platform::ReadI32LE(obj->params.data() + at);
}

// Kinds whose payload has a name field that can carry an own style.
bool TakesOwnStyle(int kind) {
    return IsOneOf(kind, {ObjectLine, ObjectPolygon, ObjectPoint, ObjectText, ObjectArrow, ObjectPolygonApart,
                          ObjectNote, ObjectExtraData16, ObjectNamedVertices17, ObjectPicture, ObjectCircle,
                          ObjectNode, ObjectNodeLine, ObjectLineLike22, ObjectDataLabel,
                          ObjectPointWithSymbol, ObjectNumberedVertices98});
}

std::string ProgramFolderPath(const std::string& path) {
    // Stored relative paths (no drive, not rooted) belong to the program folder.
    if (path.empty() || path.find(':') != std::string::npos || path[0] == '/' || path[0] == '\\') {
        return path;
    }
    return BaseFolder + path;
}

// ---- reading payloads

// True when the bytes are all ASCII, the same on disk and in memory. `before` bytes of the same
// buffer lie in front of them, so that a short run can be read as the end of a whole word.
inline bool AllAscii(const uint8_t* chars, size_t count, size_t before) {
    constexpr uint64_t highBits = 0x8080808080808080u;
    auto word = [](const uint8_t* at) {
        uint64_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    uint64_t seen = 0;
    size_t done = 0;
    for (; done + 8 <= count; done += 8)
        seen |= word(chars + done);
    if (done < count) {
        if (count >= 8) {
            seen |= word(chars + count - 8);
        } else if (before + count >= 8) {
            // The word ending with the run, less the bytes in front of it (the low ones).
            seen |= word(chars + count - 8) >> (8 * (8 - count));
        } else {
            for (; done < count; ++done)
                seen |= chars[done];
        }
    }
    return (seen & highBits) == 0;
}

// What the name fields of a record gave: the name and the id as views of the payload where a
// field stands as it is in memory (short and plain ASCII, most of them), else of the texts
// decoded beside; and the own style a name field may carry.
struct FieldTexts {
    std::string_view name, id;
    std::string decodedName, decodedId;
    // Made when a name field may carry an own style (most records carry none).
    std::unique_ptr<StyleRecordBytes> style;
    bool ownStyle = false;

    void SetName(std::string text) {
        decodedName = std::move(text);
        name = decodedName;
    }
};

// The name field at `at` of the payload, moving `at` past it; false when it runs past the end.
inline bool ReadNameField(std::span<const uint8_t> payload, size_t& at, std::string_view& text,
                          std::string& decoded, bool withOwnStyle, StyleRecordBytes* style) {
    if (at > payload.size()) {
        return false;
    }
    // Most fields are short and plain ASCII, the same on disk and in memory: taken as they
    // stand (a tagged list starts with a byte above ASCII).
    const uint8_t first = at < payload.size() ? payload[at] : uint8_t{255};
    if (first <= LongestShortDrawingName && at + 1 + first <= payload.size()) {
        const uint8_t* chars = payload.data() + at + 1;
        if (AllAscii(chars, first, at + 1)) {
            text = std::string_view(reinterpret_cast<const char*>(chars), first);
            at += 1 + first;
            return true;
        }
    }
    const size_t size =
        DecodeDrawingNameField(payload.data() + at, payload.size() - at, withOwnStyle, decoded, style);
    text = decoded;
    at += size;
    return size > 0;
}

// The style byte of a payload: 254 takes the number from the parameter bytes (already read) in
// the layouts that have room for it; 255, or 254 with the number 65535, announces an own style.
inline void TakeStyleByte(gobRec* obj, int kind, uint8_t byte, FieldTexts& texts) {
    obj->styleNumber = byte;
    if (byte == EscapedStyle &&
        IsOneOf(kind, {ObjectLine, ObjectPolygon, ObjectPoint, ObjectPolygonApart, ObjectPointWithSymbol})) {
        obj->styleNumber = ParamInt(obj, 0);
    }
    texts.ownStyle = byte == OwnStyleByte || (byte == EscapedStyle && obj->styleNumber == OwnStyleNumber);
}

// One record's payload as the layouts read it. The payload is held as its two words (a span
// held whole would be read back whole, which stalls on the two stores that wrote it).
struct RecordInput {
    gobRec* obj;
    int kind;
    uint8_t version;
    int64_t recordPosition;
    const uint8_t* bytes;
    size_t size;
    size_t vertexOffset;
    TspareVertices* spare;

    std::span<const uint8_t> Payload() const { return {bytes, size}; }
};

// A record's payload being read into an object, and what its fields gave so far.
struct PayloadReader {
    explicit PayloadReader(const RecordInput& input)
        : obj(input.obj), kind(input.kind), version(input.version), recordPosition(input.recordPosition),
          payload(input.Payload()), vertexOffset(input.vertexOffset), spare(input.spare) {}

    gobRec* obj;
    int kind;
    uint8_t version;
    int64_t recordPosition;
    std::span<const uint8_t> payload;
    size_t vertexOffset;
    TspareVertices* spare;
    FieldTexts texts;
    size_t at = 0;

    size_t Size() const { return payload.size(); }
    bool Holds(size_t bytes) const { return at + bytes <= payload.size(); }
    bool VertexOffsetFits() const { return vertexOffset <= payload.size(); }
    int64_t Entries() const {
        return VertexOffsetFits() ? static_cast<int64_t>(payload.size() - vertexOffset) / EntryBytes : 0;
    }
    void StyleByte(uint8_t byte) { TakeStyleByte(obj, kind, byte, texts); }
    void CopyParameters(size_t from, size_t count) {
        std::copy(payload.begin() + static_cast<std::ptrdiff_t>(from),
                  payload.begin() + static_cast<std::ptrdiff_t>(from + count), obj->params.begin());
    }
    bool Name(bool withOwnStyle) {
        if (withOwnStyle && !texts.style)
            texts.style = std::make_unique<StyleRecordBytes>();
        return ReadNameField(payload, at, texts.name, texts.decodedName, withOwnStyle, texts.style.get());
    }
    bool Id() { return ReadNameField(payload, at, texts.id, texts.decodedId, false, nullptr); }
    // The bytes from an offset to the end (or a count of them) in a data block behind its slot.
    void DataBlock(ObjectBlock& block, size_t from, size_t count) const {
        block.assign(BlockSlotBytes, 0);
        block.insert(block.end(), payload.begin() + static_cast<std::ptrdiff_t>(from),
                     payload.begin() + static_cast<std::ptrdiff_t>(from + count));
    }
};

// The entries of a record from the offset (as many as it holds whole, at most `entries`): the
// label entry (bit 6 of its last byte, from version 238 on) sets the label, the others are
// appended as vertices with their flags (version 237 stores none: 0; `flagsKept` is false).
// The vertices leave the extents alone: the record's stored extents replace them once it is read.
// Spare vertices (those of the object read before) are used first.
template <bool WithLabels>
[[gnu::noinline]] void AppendEntriesOf(gobRec* obj, std::span<const uint8_t> payload, size_t offset,
                                       int64_t entries, TspareVertices* spare, bool flagsKept) {
    const int64_t whole =
        static_cast<int64_t>(offset <= payload.size() ? (payload.size() - offset) / EntryBytes : 0);
    TvertexAppender vertices(obj, spare);
    vertices.AddStoredRun(payload.data() + offset, std::min(entries, whole), EntryBytes,
                          [=](const uint8_t* entry) {
                              const uint8_t flag = entry[12];
                              if (!WithLabels)
                                  return flagsKept ? int{flag} : 0;
                              if ((flag & NodeLabelEntry) != 0) {
                                  obj->labelDx.SetWord(HundredthsWord(platform::ReadI32LE(entry)));
                                  obj->labelDy.SetWord(HundredthsWord(platform::ReadI32LE(entry + 4)));
                                  obj->angle = platform::ReadI16LE(entry + 8);
                                  obj->placement = entry[10];
                                  obj->size = entry[11];
                                  return -1;
                              }
                              return int{flag};
                          });
}

void AppendEntries(gobRec* obj, uint8_t version, std::span<const uint8_t> payload, size_t offset,
                   int64_t entries, TspareVertices* spare) {
    if (version >= FirstVersionWithLabels)
        AppendEntriesOf<true>(obj, payload, offset, entries, spare, true);
    else
        AppendEntriesOf<false>(obj, payload, offset, entries, spare, version != FirstVersionWithoutFlags);
}

void AppendEntries(PayloadReader& r, size_t offset, int64_t entries) {
    AppendEntries(r.obj, r.version, r.payload, offset, entries, r.spare);
}

// A ring of three vertices is a line drawn there and back. A line of three whose ends meet is
// read as it was written: its way back is part of it.
inline void ReadRingOfThreeAsLine(gobRec* obj) {
    if (obj->kind == ObjectPolygon && obj->count == 3 && !RealsDiffer(obj->first->x, obj->last->x) &&
        !RealsDiffer(obj->first->y, obj->last->y)) {
        obj->kind = ObjectLine;
        DeleteObjectNode(obj, obj->last);
    }
}

// What every kind gets after its layout: the own style, name and id (each standing in for the
// other when empty), the line a three-vertex polygon really is, and a point's symbol name.
inline void FinishReading(gobRec* obj, int kind, FieldTexts& texts) {
    // The name slot of an embedded file or style set is its data, not a text.
    const bool nameIsData = kind == ObjectEmbeddedFile || kind == ObjectEmbeddedStyleSet;
    if (texts.ownStyle) {
        if (!texts.style)
            texts.style = std::make_unique<StyleRecordBytes>();
        obj->styleNumber = TakeDrawingStyleNumber(*texts.style);
        obj->ownStyle = std::move(texts.style);
    }
    std::string_view& name = texts.name;
    const std::string_view id = texts.id;
    if (!nameIsData) {
        SetObjectText(obj->name, name);
    }
    SetObjectText(obj->id, id);
    ReadRingOfThreeAsLine(obj);
    if (!nameIsData) {
        if (name.empty()) {
            SetObjectText(obj->name, id);
            name = id;
        } else if (id.empty()) {
            SetObjectText(obj->id, name);
        }
        if (obj->styleNumber == OwnStyleNumber) {
            obj->styleNumber = 0;
        }
    }
    if (obj->kind == ObjectPoint && name.starts_with(SymbolNameMark)) {
        const size_t close = name.find(SymbolNameMark, 2);
        if (close != std::string_view::npos) {
            SetObjectText(obj->extra, name.substr(2, close - 2));
            SetObjectText(obj->name, name.substr(close + 2));
        }
    }
}

// Kinds 1, 2, 6, 19, 21, 22, 24: style, flags, eight parameter bytes, name, id, entries.
// Kinds 3, 12, 20, 97 add the placement after the parameters; kind 97 the symbol block before
// its two entries. Most records are of these layouts: read with the payload's fields at hand
// rather than through a reader.
bool ReadStyledRecord(const RecordInput& input, bool withPlacement) {
    gobRec* obj = input.obj;
    const int kind = input.kind;
    const uint8_t* bytes = input.bytes;
    const size_t size = input.size;
    const std::span<const uint8_t> payload(bytes, size);
    const size_t vertexOffset = input.vertexOffset;
    size_t at = withPlacement ? 11 : 10;
    if (size < at) {
        return false;
    }
    obj->flags = bytes[1];
    std::memcpy(obj->params.data(), bytes + 2, 8);
    FieldTexts texts;
    TakeStyleByte(obj, kind, bytes[0], texts);
    if (withPlacement) {
        obj->placement = bytes[10];
    }
    if (texts.ownStyle)
        texts.style = std::make_unique<StyleRecordBytes>();
    if (!ReadNameField(payload, at, texts.name, texts.decodedName, texts.ownStyle, texts.style.get()) ||
        !ReadNameField(payload, at, texts.id, texts.decodedId, false, nullptr) || vertexOffset > size) {
        return false;
    }
    if (kind == ObjectPointWithSymbol) {
        if (vertexOffset + 6 > size) {
            return false;
        }
        const int64_t blockSize = platform::ReadI32LE(bytes + vertexOffset);
        if (blockSize < 6 || blockSize > static_cast<int64_t>(size - vertexOffset)) {
            return false;
        }
        obj->extra.assign(bytes + vertexOffset + 6, bytes + vertexOffset + blockSize);
        std::fill_n(obj->extra.begin(), std::min<size_t>(BlockSlotBytes, obj->extra.size()), 0);
        AppendEntries(obj, input.version, payload, vertexOffset + static_cast<size_t>(blockSize), 2,
                      input.spare);
        obj->kind = ObjectPoint;
    } else {
        AppendEntries(obj, input.version, payload, vertexOffset,
                      static_cast<int64_t>(size - vertexOffset) / EntryBytes, input.spare);
    }
    if (kind == ObjectNode) {
        platform::WriteI32LE(obj->params.data() + 4, static_cast<int32_t>(input.recordPosition));
    }
    FinishReading(obj, kind, texts);
    return true;
}

// Kind 4: style, flags, placement, eight parameter bytes (height and angle), the text, entries.
// Kind 5: style, flags, placement, name, entries.
bool ReadTextOrArrowPayload(PayloadReader& r, bool withParameters) {
    gobRec* obj = r.obj;
    if (!r.Holds(withParameters ? 11 : 3)) {
        return false;
    }
    obj->flags = r.payload[1];
    obj->placement = r.payload[2];
    r.StyleByte(r.payload[0]);
    r.at = 3;
    if (withParameters) {
        r.CopyParameters(3, 8);
        r.at = 11;
    }
    if (!r.Name(r.texts.ownStyle) || !r.VertexOffsetFits()) {
        return false;
    }
    AppendEntries(r, r.vertexOffset, r.Entries());
    return true;
}

// Kind 9: uint16 style number, int32 data size, int32 label dx, the data.
bool ReadEmbeddedFilePayload(PayloadReader& r) {
    gobRec* obj = r.obj;
    if (!r.Holds(10)) {
        return false;
    }
    obj->styleNumber = platform::ReadU16LE(r.payload.data());
    const int64_t dataSize = platform::ReadI32LE(r.payload.data() + 2);
    obj->labelDx = static_cast<long double>(platform::ReadI32LE(r.payload.data() + 6));
    if (dataSize < 0 || dataSize > static_cast<int64_t>(r.Size() - 10)) {
        return false;
    }
    r.DataBlock(obj->name, 10, static_cast<size_t>(dataSize));
    platform::WriteI32LE(obj->params.data(), static_cast<int32_t>(dataSize));
    r.texts.id = "embedded file";
    return true;
}

// Kinds 11 and 99: six parameter bytes, style, flags.
bool ReadParametersPayload(PayloadReader& r) {
    if (!r.Holds(8)) {
        return false;
    }
    r.CopyParameters(0, 6);
    r.obj->styleNumber = r.payload[6];
    r.obj->flags = r.payload[7];
    return true;
}

// Kind 13: the path of the linked drawing.
bool ReadLinkedDrawingPayload(PayloadReader& r) {
    if (!r.Name(false)) {
        return false;
    }
    if (!r.payload.empty() && r.payload[0] <= LongestShortDrawingName) {
        r.texts.SetName(ProgramFolderPath(std::string(r.texts.name)));
    }
    return true;
}

// Kind 14: the style set file's content.
bool ReadStyleSetPayload(PayloadReader& r) {
    r.DataBlock(r.obj->name, 0, r.Size());
    platform::WriteI32LE(r.obj->params.data(), static_cast<int32_t>(r.Size()));
    return true;
}

// Kinds 15, 17, 18: six parameter bytes, style, flags, name; 17 and 18 an id; 17 entries.
bool ReadNamedParametersPayload(PayloadReader& r) {
    gobRec* obj = r.obj;
    if (!r.Holds(8)) {
        return false;
    }
    r.CopyParameters(0, 6);
    obj->flags = r.payload[7];
    r.StyleByte(r.payload[6]);
    r.at = 8;
    if (!r.Name(r.texts.ownStyle && r.kind != ObjectNamedParameters15)) {
        return false;
    }
    if (r.kind == ObjectPicture && r.payload[8] <= LongestShortDrawingName) {
        r.texts.SetName(ProgramFolderPath(std::string(r.texts.name)));
    }
    if (r.kind != ObjectNamedParameters15 && !r.Id()) {
        return false;
    }
    if (r.kind == ObjectNamedVertices17 && r.VertexOffsetFits()) {
        AppendEntries(r, r.vertexOffset, r.Entries());
    }
    return true;
}

// Kind 16: style, thirteen parameter bytes (the first four: the extra data's size), name, the
// extra data, then one point (x and y only).
bool ReadExtraDataPayload(PayloadReader& r) {
    gobRec* obj = r.obj;
    if (!r.Holds(14)) {
        return false;
    }
    r.StyleByte(r.payload[0]);
    r.CopyParameters(1, 13);
    r.at = 14;
    if (!r.Name(r.texts.ownStyle) || !r.VertexOffsetFits()) {
        return false;
    }
    const int64_t extraSize = ParamInt(obj, 0);
    if (extraSize < 0 || extraSize > static_cast<int64_t>(r.Size() - r.vertexOffset)) {
        return false;
    }
    r.DataBlock(obj->extra, r.vertexOffset, static_cast<size_t>(extraSize));
    const size_t vertexAt = r.vertexOffset + static_cast<size_t>(extraSize);
    if (vertexAt + 12 <= r.Size()) {
        AddObjectNode(obj, Real48::FromBytes(r.payload.data() + vertexAt),
                      Real48::FromBytes(r.payload.data() + vertexAt + 6));
    }
    return true;
}

// A layout read through a reader, then finished.
template <bool (*Read)(PayloadReader&)> bool ReadThroughReader(const RecordInput& input) {
    PayloadReader reader(input);
    if (!Read(reader)) {
        return false;
    }
    FinishReading(input.obj, input.kind, reader.texts);
    return true;
}

bool ReadLinePayload(const RecordInput& input) {
    return ReadStyledRecord(input, false);
}
bool ReadPointPayload(const RecordInput& input) {
    return ReadStyledRecord(input, true);
}
bool ReadTextPayload(PayloadReader& r) {
    return ReadTextOrArrowPayload(r, true);
}
bool ReadArrowPayload(PayloadReader& r) {
    return ReadTextOrArrowPayload(r, false);
}
// Kinds 7 and 10 have no payload, and readers pass them over.
bool ReadNoPayload(const RecordInput&) {
    return false;
}

// ---- writing payloads

// One object being laid out as a record payload: its record kind, the style byte and
// parameters as stored, and its name and id fields.
struct PayloadWriter {
    gobRec* obj;
    int recordKind;
    uint8_t style;
    std::array<uint8_t, 13> params;
    std::string name; // on-disk text
    platform::ByteWriter nameField, idField;
    platform::ByteWriter& out;

    // One 13-byte entry a vertex, each appended whole.
    void Vertices(bool firstOnly) {
        std::vector<uint8_t>& bytes = out.Bytes();
        bytes.reserve(bytes.size() +
                      static_cast<size_t>(firstOnly ? 1 : std::max(obj->count, 0)) * EntryBytes);
        int index = 0;
        for (gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get(), ++index) {
            if (recordKind == ObjectNumberedVertices98) {
                vertex->flag = static_cast<uint8_t>(NumberedVertexBase + index);
            }
            std::array<uint8_t, EntryBytes> entry;
            vertex->x.ToBytes(entry.data());
            vertex->y.ToBytes(entry.data() + 6);
            entry[12] = vertex->flag;
            bytes.insert(bytes.end(), entry.begin(), entry.end());
            if (firstOnly) {
                break;
            }
        }
    }
    void LabelEntry() {
        out.I32(RoundedHundredths(obj->labelDx));
        out.I32(RoundedHundredths(obj->labelDy));
        out.U16(static_cast<uint16_t>(obj->angle));
        out.U8(obj->placement);
        out.U8(obj->size);
        out.U8(NodeLabelEntry);
    }
    void Field(const platform::ByteWriter& field) { out.Raw(field.Bytes().data(), field.Size()); }
    void Parameters(size_t count) { out.Raw(params.data(), count); }
};

size_t BlockDataSize(const ObjectBlock& block) {
    return block.size() > BlockSlotBytes ? block.size() - BlockSlotBytes : size_t{0};
}

// The writers give the vertex offset their layout stores in the record header.

// Kinds 1, 2, 19, 21, 22, 24, 98.
size_t WriteLinePayload(PayloadWriter& w) {
    w.out.U8(w.style);
    w.out.U8(w.obj->flags);
    w.Parameters(8);
    w.Field(w.nameField);
    w.Field(w.idField);
    w.out.U8(0);
    const size_t vertexOffset = w.out.Size();
    w.Vertices(false);
    w.LabelEntry();
    return vertexOffset;
}

// Kinds 3, 12, 20, 97: a note keeps its first vertex only and has no label entry; kind 97 puts
// its symbol block before the entries.
size_t WritePointPayload(PayloadWriter& w) {
    w.out.U8(w.style);
    w.out.U8(w.obj->flags);
    w.Parameters(8);
    w.out.U8(w.obj->placement);
    w.Field(w.nameField);
    w.Field(w.idField);
    w.out.U8(0);
    const size_t vertexOffset = w.out.Size();
    if (w.recordKind == ObjectPointWithSymbol) {
        w.out.I32(static_cast<int32_t>(6 + w.obj->extra.size()));
        w.out.U16(1);
        w.out.Raw(w.obj->extra.data(), w.obj->extra.size());
    }
    w.Vertices(w.recordKind == ObjectNote);
    if (w.recordKind != ObjectNote) {
        w.LabelEntry();
    }
    return vertexOffset;
}

// Kind 4.
size_t WriteTextPayload(PayloadWriter& w) {
    w.out.U8(w.style);
    w.out.U8(w.obj->flags);
    w.out.U8(w.obj->placement);
    w.Parameters(8);
    w.Field(w.nameField);
    const size_t vertexOffset = w.out.Size();
    w.Vertices(false);
    return vertexOffset;
}

// Kind 5.
size_t WriteArrowPayload(PayloadWriter& w) {
    w.out.U8(w.style);
    w.out.U8(w.obj->flags);
    w.out.U8(w.obj->placement);
    w.Field(w.nameField);
    const size_t vertexOffset = w.out.Size();
    w.Vertices(false);
    return vertexOffset;
}

// Kind 9: the style number modulo 65535, the data size, the label dx unscaled, the data.
size_t WriteEmbeddedFilePayload(PayloadWriter& w) {
    gobRec* obj = w.obj;
    const size_t size = BlockDataSize(obj->name);
    w.out.U16(static_cast<uint16_t>(obj->styleNumber % 65535));
    w.out.I32(static_cast<int32_t>(size));
    w.out.I32(static_cast<int32_t>(
        std::clamp(std::nearbyint(static_cast<long double>(obj->labelDx)), -2147483647.0L, 2147483647.0L)));
    if (size > 0) {
        w.out.Raw(obj->name.data() + BlockSlotBytes, size);
    }
    platform::WriteI32LE(obj->params.data(), static_cast<int32_t>(size));
    return 10;
}

// Kinds 11 and 99.
size_t WriteParametersPayload(PayloadWriter& w) {
    w.Parameters(6);
    w.out.U8(w.style);
    w.out.U8(w.obj->flags);
    return 8;
}

// Kind 13: the path in short form.
size_t WriteLinkedDrawingPayload(PayloadWriter& w) {
    WriteShortDrawingNameBytes(w.out, w.name);
    return w.out.Size();
}

// Kind 14: the style set file's content; no entries.
size_t WriteStyleSetPayload(PayloadWriter& w) {
    const size_t size = BlockDataSize(w.obj->name);
    if (size > 0) {
        w.out.Raw(w.obj->name.data() + BlockSlotBytes, size);
    }
    platform::WriteI32LE(w.obj->params.data(), static_cast<int32_t>(size));
    return 0;
}

// Kind 15: the name in short form.
size_t WriteNamedParametersPayload(PayloadWriter& w) {
    w.Parameters(6);
    w.out.U8(w.style);
    w.out.U8(w.obj->flags);
    WriteShortDrawingNameBytes(w.out, w.name);
    return w.out.Size();
}

// Kind 16.
size_t WriteExtraDataPayload(PayloadWriter& w) {
    // The size in the parameters may be a copy's: the block at hand decides.
    const size_t size = BlockDataSize(w.obj->extra);
    platform::WriteI32LE(w.params.data(), static_cast<int32_t>(size));
    platform::WriteI32LE(w.obj->params.data(), static_cast<int32_t>(size));
    w.out.U8(w.style);
    w.Parameters(13);
    w.Field(w.nameField);
    const size_t vertexOffset = w.out.Size();
    if (size > 0) {
        w.out.Raw(w.obj->extra.data() + BlockSlotBytes, size);
    }
    w.Vertices(false);
    return vertexOffset;
}

// Kinds 17 and 18; kind 18 has no entries.
size_t WriteNamedVerticesPayload(PayloadWriter& w) {
    w.Parameters(6);
    w.out.U8(w.style);
    w.out.U8(w.obj->flags);
    w.Field(w.nameField);
    w.Field(w.idField);
    const size_t vertexOffset = w.out.Size();
    if (w.recordKind == ObjectNamedVertices17) {
        w.Vertices(false);
    }
    return vertexOffset;
}

size_t WriteNoPayload(PayloadWriter&) {
    return 0;
}

// The payload layouts, one row each: the kinds laid out so, the reader and the writer. Kind 6
// is written as kind 2 and kind 98 passed over by readers, so each meets one side only.
struct RecordLayout {
    std::vector<int> kinds;
    bool (*read)(const RecordInput&);
    size_t (*write)(PayloadWriter&);
};

constexpr int LineLayoutKinds[] = {ObjectLine,      ObjectPolygon,           ObjectPolygonApart,
                                   ObjectCircle,    ObjectNodeLine,          ObjectLineLike22,
                                   ObjectDataLabel, ObjectNumberedVertices98};
constexpr int PointLayoutKinds[] = {ObjectPoint, ObjectNote, ObjectNode, ObjectPointWithSymbol};

const RecordLayout Layouts[] = {
    {{std::begin(LineLayoutKinds), std::end(LineLayoutKinds)}, ReadLinePayload, WriteLinePayload},
    {{std::begin(PointLayoutKinds), std::end(PointLayoutKinds)}, ReadPointPayload, WritePointPayload},
    {{ObjectText}, ReadThroughReader<ReadTextPayload>, WriteTextPayload},
    {{ObjectArrow}, ReadThroughReader<ReadArrowPayload>, WriteArrowPayload},
    {{ObjectBare7, ObjectBare10}, ReadNoPayload, WriteNoPayload},
    {{ObjectEmbeddedFile}, ReadThroughReader<ReadEmbeddedFilePayload>, WriteEmbeddedFilePayload},
    {{ObjectParameters11, ObjectParameters99},
     ReadThroughReader<ReadParametersPayload>,
     WriteParametersPayload},
    {{ObjectLinkedDrawing}, ReadThroughReader<ReadLinkedDrawingPayload>, WriteLinkedDrawingPayload},
    {{ObjectEmbeddedStyleSet}, ReadThroughReader<ReadStyleSetPayload>, WriteStyleSetPayload},
    {{ObjectNamedParameters15}, ReadThroughReader<ReadNamedParametersPayload>, WriteNamedParametersPayload},
    {{ObjectExtraData16}, ReadThroughReader<ReadExtraDataPayload>, WriteExtraDataPayload},
    {{ObjectNamedVertices17, ObjectPicture},
     ReadThroughReader<ReadNamedParametersPayload>,
     WriteNamedVerticesPayload},
};

// The styled layouts (lines and points), which most records have, are read without the table.
enum class StyledLayout : uint8_t { None, Line, Point };
constexpr std::array<StyledLayout, 256> StyledLayouts = [] {
    std::array<StyledLayout, 256> table{};
    for (int kind : LineLayoutKinds)
        table[static_cast<size_t>(kind)] = StyledLayout::Line;
    for (int kind : PointLayoutKinds)
        table[static_cast<size_t>(kind)] = StyledLayout::Point;
    return table;
}();

// The layout of each kind byte, looked up once per record; nil for a kind without one.
const RecordLayout* LayoutOf(int kind) {
    static const auto byKind = [] {
        std::array<const RecordLayout*, 256> table{};
        for (const RecordLayout& layout : Layouts) {
            for (int each : layout.kinds) {
                table[static_cast<size_t>(each)] = &layout;
            }
        }
        return table;
    }();
    return kind >= 0 && kind < 256 ? byKind[static_cast<size_t>(kind)] : nullptr;
}

bool KindIsWritten(int kind) {
    return (kind >= ObjectLine && kind <= ObjectBare7) ||
           (kind >= ObjectEmbeddedFile && kind <= ObjectLineLike22) || kind == ObjectDataLabel ||
           (kind >= ObjectPointWithSymbol && kind <= ObjectParameters99);
}

// Kinds written without vertices.
bool KindNeedsNoVertex(int kind) {
    return IsOneOf(kind, {ObjectEmbeddedFile, ObjectParameters11, ObjectLinkedDrawing, ObjectEmbeddedStyleSet,
                          ObjectNamedParameters15, ObjectExtraData16, ObjectNamedVertices17, ObjectPicture,
                          ObjectParameters99});
}

// Kinds whose records carry zero extents.
bool KindHasNoExtents(int kind) {
    return IsOneOf(kind, {ObjectEmbeddedStyleSet, ObjectNumberedVertices98, ObjectParameters99});
}

// Steps 1 and 2 of writing: the written marks of lines and polygons, a circle's extents.
void PrepareForWriting(gobRec* obj) {
    const int kind = obj->kind;
    if (kind == ObjectLine || kind == ObjectPolygon) {
        obj->flags |= ObjectWritten;
        if (obj->first != nullptr) {
            obj->first->flag |= NodeKeep;
            obj->last->flag |= NodeKeep;
        }
    }
    if (kind == ObjectCircle && obj->count >= 1) {
        const long double radius = static_cast<long double>(obj->last->x) - obj->first->x;
        const long double centreX = obj->first->x, centreY = obj->first->y;
        obj->xmin = centreX - radius;
        obj->xmax = centreX + radius;
        obj->ymin = centreY - radius;
        obj->ymax = centreY + radius;
    }
}

bool FileCanHold(const gobRec* obj) {
    const int kind = obj->kind;
    return KindIsWritten(kind) && !(kind == ObjectPolygon && obj->count < 4) &&
           !(kind == ObjectPolygonApart && obj->count < 4) && !(kind == ObjectLine && obj->count < 2) &&
           !(obj->count == 0 && !KindNeedsNoVertex(kind));
}

} // namespace

bool IsOneOf(int kind, std::initializer_list<int> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

int32_t RoundedHundredths(long double value) {
    // A damaged file may hold a bound that is not a number: it counts as zero rather than as
    // whatever the conversion happens to give.
    if (std::isnan(value))
        return 0;
    const long double scaled = NearestEven(value * 100.0L);
    return static_cast<int32_t>(std::clamp(scaled, -2147483647.0L, 2147483647.0L));
}

int32_t RoundedHundredths(const Real48& stored) {
    // A 6-byte real is never NaN, and its value × 100 is exact in double.
    const double scaled = NearestEvenOfScaled(stored.ToDouble(), 100.0);
    return static_cast<int32_t>(std::clamp(scaled, -2147483647.0, 2147483647.0));
}

void EncodeHeader(const draFileHeader& header, uint8_t* out) {
    int32_t maxX = header.maxX, maxY = header.maxY;
    // A max equal to its min would give an empty box; every stored header gets room of one.
    if (maxX == header.minX) {
        maxX = header.minX + 1;
    }
    if (maxY == header.minY) {
        maxY = header.minY + 1;
    }
    out[0] = header.version;
    out[1] = header.flag;
    platform::WriteI32LE(out + 2, header.headerLength);
    platform::WriteI32LE(out + 6, header.minX);
    platform::WriteI32LE(out + 10, header.minY);
    platform::WriteI32LE(out + 14, maxX);
    platform::WriteI32LE(out + 18, maxY);
    platform::WriteU16LE(out + 22, header.count);
}

void DecodeHeader(const uint8_t* in, draFileHeader& header) {
    header.version = in[0];
    header.flag = in[1];
    header.headerLength = platform::ReadI32LE(in + 2);
    header.minX = platform::ReadI32LE(in + 6);
    header.minY = platform::ReadI32LE(in + 10);
    header.maxX = platform::ReadI32LE(in + 14);
    header.maxY = platform::ReadI32LE(in + 18);
    header.count = platform::ReadU16LE(in + 22);
}

namespace {

// What a styled layout does not set itself, as `ResetObjectKeepingTexts` leaves it: the layout
// sets the style, the flags, the first eight parameter bytes, the name and the id, and the
// extents follow once the record is read (a record not read is read over or reset).
inline void ResetForStyledLayout(gobRec* obj, int kind) {
    if (obj->extra.capacity() > KeptTextRoom)
        FreeGlobalString(obj->extra);
    else
        obj->extra.clear();
    obj->ownStyle.reset();
    if (obj->first != nullptr)
        FreeVertexChain(obj->first);
    obj->last = nullptr;
    obj->count = 0;
    obj->kind = static_cast<uint8_t>(kind);
    obj->labelDx = Real48();
    obj->labelDy = Real48();
    obj->angle = 0;
    obj->params.fill(0);
    obj->placement = 1;
    obj->size = 100;
}

// The record's extents as stored: hundredths from version 239 on, whole units before. The four
// lie side by side in the object, so that the hundredths go in as three words.
inline void SetStoredExtents(gobRec* obj, const uint8_t* header) {
    const int32_t minX = platform::ReadI32LE(header + 6), minY = platform::ReadI32LE(header + 10),
                  maxX = platform::ReadI32LE(header + 14), maxY = platform::ReadI32LE(header + 18);
    if (header[0] < FirstVersionInHundredths) {
        obj->xmin = minX;
        obj->ymin = minY;
        obj->xmax = maxX;
        obj->ymax = maxY;
        return;
    }
    static_assert(offsetof(gobRec, ymin) == offsetof(gobRec, xmin) + sizeof(Real48) &&
                  offsetof(gobRec, xmax) == offsetof(gobRec, ymin) + sizeof(Real48) &&
                  offsetof(gobRec, ymax) == offsetof(gobRec, xmax) + sizeof(Real48));
    uint64_t words[4];
    HundredthsWords(header + 6, words);
    const uint64_t wordMinX = words[0], wordMinY = words[1], wordMaxX = words[2], wordMaxY = words[3];
    // Each word stored on its own: words gathered in memory first would be read back in a
    // wider load than they were written with, which waits for the stores.
    const uint64_t first = wordMinX | wordMinY << 48, second = wordMinY >> 16 | wordMaxX << 32,
                   third = wordMaxX >> 32 | wordMaxY << 16;
    auto* extents = reinterpret_cast<uint8_t*>(&obj->xmin);
    std::memcpy(extents, &first, sizeof first);
    std::memcpy(extents + 8, &second, sizeof second);
    std::memcpy(extents + 16, &third, sizeof third);
}

} // namespace

namespace {

// A text of 1 to 16 plain ASCII characters, the same on disk and in memory, with the words it
// was looked at in, which it is copied from.
struct ShortText {
    const uint8_t* chars;
    size_t length;
    uint64_t head; // the first eight characters, of a text longer than eight
    uint64_t tail; // the eight bytes ending with the text
};

// The short name field at `at` when its text is of 1 to 16 plain ASCII characters. The field
// lies at least ten bytes into the payload, so that the word ending with a short text is the
// payload's.
inline bool TakeShortAscii(const uint8_t* bytes, size_t size, size_t at, ShortText& text) {
    constexpr uint64_t highBits = 0x8080808080808080u;
    const size_t length = bytes[at];
    const uint8_t* chars = bytes + at + 1;
    if (length - 1 >= 16 || at + 1 + length > size)
        return false;
    std::memcpy(&text.tail, chars + length - 8, sizeof text.tail);
    uint64_t seen = text.tail;
    if (length > 8) {
        std::memcpy(&text.head, chars, sizeof text.head);
        seen |= text.head;
    } else {
        seen &= ~uint64_t{0} << (64 - 8 * length);
    }
    text.chars = chars;
    text.length = length;
    return (seen & highBits) == 0;
}

// Sets a block of the text's size (and of room kept) to the text: `SetObjectText`'s bytes.
inline void StoreShortAscii(ObjectBlock& block, const ShortText& text) {
    uint8_t* bytes = block.data();
    uint8_t* chars = bytes + BlockSlotBytes + 1;
    const size_t length = text.length;
    if (length >= 4) {
        // The tail's bytes in front of the text fall on the slot and the length byte, which
        // are written after it.
        std::memcpy(chars + length - 8, &text.tail, sizeof text.tail);
        if (length > 8)
            std::memcpy(chars, &text.head, sizeof text.head);
    } else {
        for (size_t index = 0; index < length; ++index)
            chars[index] = text.chars[index];
    }
    std::memset(bytes, 0, BlockSlotBytes);
    bytes[BlockSlotBytes] = static_cast<uint8_t>(length);
    chars[length] = 0;
}

// The record most files are made of, read as `ReadStyledRecord` and `FinishReading` read it with
// what it does not need left out: a styled layout other than kind 97's, from version 239 on (the
// label entry, extents in hundredths), a style byte below 254 (neither a number in the
// parameters nor an own style), a name and an id of 1 to 16 plain ASCII characters going into
// blocks of their size (the object read before had texts as long, most of the time) and, on a
// point, a name that carries no symbol. The record is looked at before the object is changed:
// false, the object as it was, for a record of another shape.
inline bool ReadUsualStyledRecord(gobRec* obj, int kind, bool withPlacement, int64_t recordPosition,
                                  const uint8_t* bytes, size_t size, size_t vertexOffset,
                                  TspareVertices* spare) {
    const size_t nameAt = withPlacement ? 11 : 10;
    ShortText name, id;
    if (size <= nameAt || bytes[0] >= EscapedStyle || vertexOffset > size ||
        !TakeShortAscii(bytes, size, nameAt, name) || nameAt + 1 + name.length >= size ||
        !TakeShortAscii(bytes, size, nameAt + 1 + name.length, id))
        return false;
    if (obj->name.size() != name.length + 6 || obj->id.size() != id.length + 6 ||
        obj->name.capacity() > KeptTextRoom || obj->id.capacity() > KeptTextRoom)
        return false;
    if (kind == ObjectPoint && name.length >= 2 && name.chars[0] == '%' && name.chars[1] == '%')
        return false;

    ResetForStyledLayout(obj, kind);
    obj->styleNumber = bytes[0];
    obj->flags = bytes[1];
    std::memcpy(obj->params.data(), bytes + 2, 8);
    if (withPlacement)
        obj->placement = bytes[10];
    StoreShortAscii(obj->name, name);
    StoreShortAscii(obj->id, id);
    AppendEntriesOf<true>(obj, std::span<const uint8_t>(bytes, size), vertexOffset,
                          static_cast<int64_t>(size - vertexOffset) / EntryBytes, spare, true);
    if (kind == ObjectNode)
        platform::WriteI32LE(obj->params.data() + 4, static_cast<int32_t>(recordPosition));
    ReadRingOfThreeAsLine(obj);
    return true;
}

// Any record by its kind's layout.
[[gnu::noinline]] bool DecodeByLayout(const RecordInput& input) {
    gobRec* obj = input.obj;
    const int kind = input.kind;
    switch (StyledLayouts[static_cast<size_t>(kind)]) {
    case StyledLayout::Line:
        ResetForStyledLayout(obj, kind);
        return ReadStyledRecord(input, false);
    case StyledLayout::Point:
        ResetForStyledLayout(obj, kind);
        return ReadStyledRecord(input, true);
    case StyledLayout::None:
        break;
    }
    ResetObjectKeepingTexts(obj);
    obj->kind = static_cast<uint8_t>(kind);
    const RecordLayout* layout = LayoutOf(kind);
    return layout != nullptr && layout->read(input);
}

} // namespace

bool DecodeRecord(gobRec* obj, const uint8_t* header, int64_t recordPosition,
                  std::span<const uint8_t> payload, TspareVertices* spare) {
    const uint8_t version = header[0];
    const int kind = header[1];
    const size_t vertexOffset = platform::ReadU16LE(header + 22);
    const StyledLayout styled = StyledLayouts[static_cast<size_t>(kind)];
    const bool usual = styled != StyledLayout::None && kind != ObjectPointWithSymbol &&
                       version >= FirstVersionInHundredths &&
                       ReadUsualStyledRecord(obj, kind, styled == StyledLayout::Point, recordPosition,
                                             payload.data(), payload.size(), vertexOffset, spare);
    if (!usual && !DecodeByLayout(RecordInput{obj, kind, version, recordPosition, payload.data(),
                                              payload.size(), vertexOffset, spare}))
        return false;
    // The stored extents are those of the record, which the vertices read may not reach (a
    // circle, a label), so they are taken as stored.
    SetStoredExtents(obj, header);
    return true;
}

bool EncodeObject(gobRec* obj, EncodedRecord& record) {
    PrepareForWriting(obj);
    if (!FileCanHold(obj)) {
        return false;
    }
    const int kind = obj->kind;
    // Some kinds carry zero extents, and so does an object without vertices whose extents were
    // never set (still inverted): its reset values would not fit after × 100.
    const Real48 minX = obj->xmin, minY = obj->ymin, maxX = obj->xmax, maxY = obj->ymax;
    bool hasExtents = !KindHasNoExtents(kind) && minX <= maxX && minY <= maxY;
    const bool extentsFit = std::fabs(minX) <= LargestExtent && std::fabs(minY) <= LargestExtent &&
                            std::fabs(maxX) <= LargestExtent && std::fabs(maxY) <= LargestExtent;
    if (hasExtents && !extentsFit) {
        if (kind != ObjectEmbeddedFile) {
            return false;
        }
        hasExtents = false;
    }
    if (!hasExtents && kind != ObjectEmbeddedFile && !KindHasNoExtents(kind) && obj->count > 0 &&
        !extentsFit) {
        return false;
    }
    int recordKind = kind == ObjectPolygonApart ? ObjectPolygon : kind;
    if (kind == ObjectPoint && obj->extra.size() >= 6 &&
        platform::ReadU16LE(obj->extra.data() + 4) == EmbeddedSymbolMarker) {
        recordKind = ObjectPointWithSymbol;
    }

    if (kind == ObjectNode) {
        SetObjectString(obj->name, std::to_string(ParamInt(obj, 0)));
    }
    if (kind == ObjectNodeLine && obj->name.empty()) {
        SetObjectString(obj->name, std::to_string(ParamInt(obj, 0)) + " " + std::to_string(ParamInt(obj, 4)));
    }
    const bool ownStyle = obj->ownStyle != nullptr && TakesOwnStyle(kind);
    if (ownStyle) {
        StoreDrawingStyleNumber(*obj->ownStyle, obj->styleNumber);
        obj->styleNumber = OwnStyleNumber;
    }
    const bool nameIsData = kind == ObjectEmbeddedFile || kind == ObjectEmbeddedStyleSet;
    std::string name = nameIsData ? std::string() : ToDisk(GetObjectLongString(obj->name));
    if (recordKind == ObjectPoint && !obj->extra.empty()) {
        name = SymbolNameMark + ToDisk(GetObjectLongString(obj->extra)) + SymbolNameMark + name;
    }
    const std::string idText = ToDisk(GetObjectLongString(obj->id));
    if (kind == ObjectLinkedDrawing && name.size() > LongestShortDrawingName) {
        return false; // a cut path would name another file
    }

    PayloadWriter writer{obj,         recordKind,    static_cast<uint8_t>(obj->styleNumber & 0xFF),
                         obj->params, name,          {},
                         {},          record.payload};
    if (IsOneOf(recordKind, {ObjectLine, ObjectPolygon, ObjectPoint, ObjectPointWithSymbol}) &&
        obj->styleNumber > EscapedStyle) {
        writer.style = EscapedStyle;
        platform::WriteI32LE(writer.params.data(), obj->styleNumber);
    }
    if (ownStyle || name.size() > LongestShortName) {
        WriteLongDrawingNameBytes(writer.nameField, name, ownStyle ? obj->ownStyle.get() : nullptr);
    } else {
        WriteShortDrawingNameBytes(writer.nameField, name);
    }
    if (!idText.empty()) {
        WriteShortDrawingNameBytes(writer.idField, idText);
    } else if (!ownStyle && name.size() <= LongestShortDrawingName) {
        WriteShortDrawingNameBytes(writer.idField, name);
    } else {
        WriteShortDrawingNameBytes(writer.idField, std::string());
    }

    const RecordLayout* layout = LayoutOf(recordKind);
    record.vertexOffset = layout != nullptr ? layout->write(writer) : 0;
    if (record.payload.Size() > static_cast<size_t>(INT32_MAX) - HeaderBytes || record.vertexOffset > 65535) {
        return false;
    }
    record.kind = recordKind;
    record.hasExtents = hasExtents;
    record.minX = hasExtents ? RoundedHundredths(minX) : 0;
    record.minY = hasExtents ? RoundedHundredths(minY) : 0;
    record.maxX = hasExtents ? RoundedHundredths(maxX) : 0;
    record.maxY = hasExtents ? RoundedHundredths(maxY) : 0;
    return true;
}

} // namespace draRecords
