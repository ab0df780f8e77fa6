// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/bReadDRA.h"

#include "base/LogBook.h"
#include "base/bbase.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "styles/TStyleRec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int64_t HeaderBytes = 24;
constexpr int64_t EntryBytes = 13;
constexpr size_t ReadBufferBytes = 1 << 16;
constexpr long double LargestExtent = 21474836.0L;
constexpr int NewerVariantMark = 100;
// The header's object count is 16 bits wide.
constexpr int LargestCount = 65535;

std::string g_lastError;

void NoteFault(const std::string& path, const std::string& fault) {
    g_lastError = FileNameOf(path) + ": " + fault;
}

TlogBook& Log() {
    static TlogBook book;
    return book;
}

// The open files whose last object came through a linked drawing.
std::vector<const draFileRec*>& ReadThroughLinks() {
    static std::vector<const draFileRec*> files;
    return files;
}

void ForgetLinkReading(const draFileRec* rec) {
    auto& files = ReadThroughLinks();
    files.erase(std::remove(files.begin(), files.end(), rec), files.end());
}

// Refuses a change at a position of a file that is read through a linked drawing.
bool RefusedWhileLinked(const draFileRec& rec, const std::string& what) {
    if (rec.linked == nullptr) {
        return false;
    }
    const std::string line = FileNameOf(rec.path) + ": " + what +
                             " refused: the objects are read through the linked drawing " +
                             FileNameOf(rec.linked->path) + ", whose positions are not this file's";
    g_lastError = line;
    Log().Add(line);
    return true;
}

// Little-endian field readers and writers over byte buffers.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
int16_t I16(const uint8_t* p) {
    return static_cast<int16_t>(U16(p));
}
int32_t I32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutI32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(u >> (8 * i));
    }
}

class Bytes {
public:
    void U8(uint8_t v) { m_data.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) {
            U8(static_cast<uint8_t>(u >> (8 * i)));
        }
    }
    void Raw(const uint8_t* p, size_t n) { m_data.insert(m_data.end(), p, p + n); }
    void Raw(const std::string& s) { Raw(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
    void Zeros(size_t n) { m_data.insert(m_data.end(), n, 0); }
    void Real(const Real48& r) { Raw(r.Bytes().data(), 6); }
    size_t Size() const { return m_data.size(); }
    std::vector<uint8_t>& Data() { return m_data; }

private:
    std::vector<uint8_t> m_data;
};

int32_t RoundedHundredths(long double value) {
    const long double scaled = std::nearbyint(value * 100.0L);
    return static_cast<int32_t>(std::clamp(scaled, -2147483647.0L, 2147483647.0L));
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
    PutI32(out + 2, header.headerLength);
    PutI32(out + 6, header.minX);
    PutI32(out + 10, header.minY);
    PutI32(out + 14, maxX);
    PutI32(out + 18, maxY);
    PutU16(out + 22, header.count);
}

void DecodeHeader(const uint8_t* in, draFileHeader& header) {
    header.version = in[0];
    header.flag = in[1];
    header.headerLength = I32(in + 2);
    header.minX = I32(in + 6);
    header.minY = I32(in + 10);
    header.maxX = I32(in + 14);
    header.maxY = I32(in + 18);
    header.count = U16(in + 22);
}

bool ReadFileAt(draFileRec* rec, int64_t position, void* target, int64_t count) {
    if (position < 0 || count < 0 || position + count > rec->fileLength) {
        return false;
    }
    auto* out = static_cast<uint8_t*>(target);
    if (count > static_cast<int64_t>(ReadBufferBytes)) {
        return platform::ReadHandleAt(rec->file, out, count, position) == count;
    }
    const int64_t bufferEnd = rec->bufferStart + static_cast<int64_t>(rec->buffer.size());
    if (position < rec->bufferStart || position + count > bufferEnd) {
        const int64_t wanted = std::min<int64_t>(ReadBufferBytes, rec->fileLength - position);
        rec->buffer.resize(static_cast<size_t>(wanted));
        const int64_t got = platform::ReadHandleAt(rec->file, rec->buffer.data(), wanted, position);
        rec->buffer.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
        rec->bufferStart = position;
        if (got < count) {
            return false;
        }
    }
    std::memcpy(out, rec->buffer.data() + (position - rec->bufferStart), static_cast<size_t>(count));
    return true;
}

bool WriteFileAt(draFileRec* rec, int64_t position, const void* data, int64_t count) {
    rec->buffer.clear();
    if (!platform::WriteHandleAt(rec->file, data, count, position)) {
        return false;
    }
    rec->fileLength = std::max(rec->fileLength, position + count);
    return true;
}

std::string ToDisk(const std::string& text) {
    return platform::Utf8ToWindows1252(text);
}
std::string FromDisk(const uint8_t* p, size_t n) {
    return platform::Windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(p), n));
}

bool IsOneOf(int kind, std::initializer_list<int> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Kinds whose payload has a name field that can carry an own style.
bool TakesOwnStyle(int kind) {
    return IsOneOf(kind, {1, 2, 3, 4, 5, 6, 12, 16, 17, 18, 19, 20, 21, 22, 24, 97, 98});
}

// The name field in short form: one length byte (at most 253) and the characters.
void ShortField(Bytes& out, const std::string& disk) {
    const size_t length = std::min<size_t>(disk.size(), 253);
    out.U8(static_cast<uint8_t>(length));
    out.Raw(reinterpret_cast<const uint8_t*>(disk.data()), length);
}

// The name field in long form; with an own style the style's 180 bytes end one byte before
// the field's end.
void LongField(Bytes& out, const std::string& disk, const StyleRecordBytes* style) {
    const size_t limit = style != nullptr ? 65535 - 255 : 65535;
    const size_t characters = std::min(disk.size(), limit);
    const size_t length = characters + (style != nullptr ? 255 : 0);
    out.U8(255);
    out.U16(static_cast<uint16_t>(length));
    out.Raw(reinterpret_cast<const uint8_t*>(disk.data()), characters);
    out.U8(0);
    if (style != nullptr) {
        // field size is length + 4: 3 + characters + 1 written so far
        out.Zeros(length + 4 - 4 - characters - 180 - 1);
        out.Raw(style->data(), StyleRecordSize);
        out.U8(0);
    }
}

// The name in a tagged list: items of an int32 tag; tag 1 holds the name and tag 2 bytes to
// skip, each after an int32 length; any other tag is a word of its own.
std::string TaggedListName(const uint8_t* list, size_t size) {
    std::string name;
    size_t at = 0;
    while (at + 4 <= size) {
        const int32_t tag = I32(list + at);
        at += 4;
        if (tag != 1 && tag != 2) {
            continue;
        }
        if (at + 4 > size) {
            break;
        }
        const int64_t length = I32(list + at);
        at += 4;
        if (length < 0 || static_cast<size_t>(length) > size - at) {
            break;
        }
        if (tag == 1) {
            name = FromDisk(list + at, static_cast<size_t>(length));
        }
        at += static_cast<size_t>(length);
    }
    return name;
}

// Reads a name field at offset within the payload; false when it runs past the end.
bool ReadNameField(const std::vector<uint8_t>& payload, size_t& offset, std::string& name,
                   bool ownStyleExpected, StyleRecordBytes* style) {
    if (offset >= payload.size()) {
        return false;
    }
    const uint8_t* p = payload.data() + offset;
    const size_t left = payload.size() - offset;
    const uint8_t first = p[0];
    if (first <= 253) {
        if (left < 1u + first) {
            return false;
        }
        if (first > 0 && p[1] == 254) {
            name = TaggedListName(p + 2, first - 1u);
        } else {
            name = FromDisk(p + 1, first);
        }
        offset += 1u + first;
        if (ownStyleExpected && style != nullptr) {
            style->fill(0);
        }
        return true;
    }
    if (left < 3) {
        return false;
    }
    const size_t length = U16(p + 1);
    if (first == 254) {
        if (left < length + 3) {
            return false;
        }
        name = TaggedListName(p + 3, length);
        offset += length + 3;
        if (ownStyleExpected && style != nullptr) {
            style->fill(0);
        }
        return true;
    }
    if (left < length + 4) {
        return false;
    }
    size_t characters = length;
    if (ownStyleExpected && length >= 255) {
        characters = length - 255;
        if (style != nullptr) {
            std::memcpy(style->data(), p + length + 3 - StyleRecordSize, StyleRecordSize);
        }
        if (length == 255) {
            name = " ";
            offset += length + 4;
            return true;
        }
    } else if (ownStyleExpected && style != nullptr) {
        style->fill(0);
    }
    const uint8_t* text = p + 3;
    const size_t end = static_cast<size_t>(std::find(text, text + characters, 0) - text);
    name = FromDisk(text, end);
    offset += length + 4;
    return true;
}

std::string ProgramFolderPath(const std::string& path) {
    // Stored relative paths (no drive, not rooted) belong to the program folder.
    if (path.empty() || path.find(':') != std::string::npos || path[0] == '/' || path[0] == '\\') {
        return path;
    }
    return BaseFolder + path;
}

// The vertices leave the extents alone: the record's stored extents replace them once it is read.
void AppendEntries(gobRec* obj, const std::vector<uint8_t>& payload, size_t offset, int64_t entries,
                   uint8_t version) {
    for (int64_t i = 0; i < entries && offset + EntryBytes <= payload.size(); ++i, offset += EntryBytes) {
        const uint8_t* entry = payload.data() + offset;
        const uint8_t flag = entry[12];
        if (version >= 238 && (flag & NodeLabelEntry) != 0) {
            obj->labelDx = static_cast<long double>(I32(entry)) / 100.0L;
            obj->labelDy = static_cast<long double>(I32(entry + 4)) / 100.0L;
            obj->angle = I16(entry + 8);
            obj->placement = entry[10];
            obj->size = entry[11];
            continue;
        }
        AddObjectNodeKeepingExtents(obj, version == 237 ? 0 : flag, Real48::FromBytes(entry),
                                    Real48::FromBytes(entry + 6));
    }
}

int32_t ParamInt(const gobRec* obj, int at) {
    return I32(obj->params.data() + at);
}

bool ExemptFromBox(int kind, uint8_t version) {
    if (version < 239) {
        return IsOneOf(kind, {5, 14, 17, 20, 99});
    }
    return IsOneOf(kind, {3, 5, 14, 17, 20, 21, 97, 99});
}

bool SkippedKind(int kind) {
    return kind == 7 || kind == 8 || kind == 10 || kind == 23 || (kind >= 25 && kind <= 96) || kind == 98 ||
           kind > 99;
}

// Decodes the payload of one record into obj; false for a record whose fields do not fit it.
bool DecodePayload(gobRec* obj, int kind, uint8_t version, int64_t recordPosition,
                   const std::vector<uint8_t>& payload, size_t vertexOffset) {
    const size_t size = payload.size();
    auto style = std::make_unique<StyleRecordBytes>();
    bool ownStyle = false;
    std::string name, id;
    size_t at = 0;
    auto need = [&](size_t bytes) { return at + bytes <= size; };
    auto styleByte = [&](uint8_t byte) {
        obj->styleNumber = byte;
        if (byte == 254 && IsOneOf(kind, {1, 2, 3, 6, 97})) {
            obj->styleNumber = ParamInt(obj, 0);
        }
        ownStyle = byte == 255 || (byte == 254 && obj->styleNumber == 65535);
    };
    const bool vertexOffsetFits = vertexOffset <= size;
    const int64_t entries = vertexOffsetFits ? static_cast<int64_t>(size - vertexOffset) / EntryBytes : 0;

    switch (kind) {
    case 1:
    case 2:
    case 6:
    case 19:
    case 21:
    case 22:
    case 24:
    case 3:
    case 12:
    case 20:
    case 97: {
        const bool pointLike = IsOneOf(kind, {3, 12, 20, 97});
        if (!need(pointLike ? 11 : 10)) {
            return false;
        }
        obj->flags = payload[1];
        std::copy(payload.begin() + 2, payload.begin() + 10, obj->params.begin());
        styleByte(payload[0]);
        at = 10;
        if (pointLike) {
            obj->placement = payload[at++];
        }
        if (!ReadNameField(payload, at, name, ownStyle, style.get()) ||
            !ReadNameField(payload, at, id, false, nullptr)) {
            return false;
        }
        if (!vertexOffsetFits) {
            return false;
        }
        if (kind == 97) {
            if (vertexOffset + 6 > size) {
                return false;
            }
            const int64_t blockSize = I32(payload.data() + vertexOffset);
            if (blockSize < 6 || blockSize > static_cast<int64_t>(size - vertexOffset)) {
                return false;
            }
            obj->extra.assign(payload.begin() + static_cast<std::ptrdiff_t>(vertexOffset + 6),
                              payload.begin() + static_cast<std::ptrdiff_t>(vertexOffset + blockSize));
            std::fill_n(obj->extra.begin(), std::min<size_t>(4, obj->extra.size()), 0);
            AppendEntries(obj, payload, vertexOffset + static_cast<size_t>(blockSize), 2, version);
            obj->kind = ObjectPoint;
        } else {
            AppendEntries(obj, payload, vertexOffset, entries, version);
        }
        if (kind == 20) {
            PutI32(obj->params.data() + 4, static_cast<int32_t>(recordPosition));
        }
        break;
    }
    case 4:
    case 5:
        if (!need(kind == 4 ? 11 : 3)) {
            return false;
        }
        obj->flags = payload[1];
        obj->placement = payload[2];
        styleByte(payload[0]);
        at = 3;
        if (kind == 4) {
            std::copy(payload.begin() + 3, payload.begin() + 11, obj->params.begin());
            at = 11;
        }
        if (!ReadNameField(payload, at, name, ownStyle, style.get()) || !vertexOffsetFits) {
            return false;
        }
        AppendEntries(obj, payload, vertexOffset, entries, version);
        break;
    case 9: {
        if (!need(10)) {
            return false;
        }
        obj->styleNumber = U16(payload.data());
        const int64_t dataSize = I32(payload.data() + 2);
        obj->labelDx = static_cast<long double>(I32(payload.data() + 6));
        if (dataSize < 0 || dataSize > static_cast<int64_t>(size - 10)) {
            return false;
        }
        obj->name.assign(BlockSlotBytes, 0);
        obj->name.insert(obj->name.end(), payload.begin() + 10, payload.begin() + 10 + dataSize);
        PutI32(obj->params.data(), static_cast<int32_t>(dataSize));
        id = "embedded file";
        break;
    }
    case 11:
    case 99:
        if (!need(8)) {
            return false;
        }
        std::copy(payload.begin(), payload.begin() + 6, obj->params.begin());
        obj->styleNumber = payload[6];
        obj->flags = payload[7];
        break;
    case 13:
        if (!ReadNameField(payload, at, name, false, nullptr)) {
            return false;
        }
        if (!payload.empty() && payload[0] <= 253) {
            name = ProgramFolderPath(name);
        }
        break;
    case 14:
        obj->name.assign(BlockSlotBytes, 0);
        obj->name.insert(obj->name.end(), payload.begin(), payload.end());
        PutI32(obj->params.data(), static_cast<int32_t>(size));
        break;
    case 15:
    case 17:
    case 18:
        if (!need(8)) {
            return false;
        }
        std::copy(payload.begin(), payload.begin() + 6, obj->params.begin());
        obj->flags = payload[7];
        styleByte(payload[6]);
        at = 8;
        if (!ReadNameField(payload, at, name, ownStyle && kind != 15, style.get())) {
            return false;
        }
        if (kind == 18 && payload[8] <= 253) {
            name = ProgramFolderPath(name);
        }
        if (kind != 15 && !ReadNameField(payload, at, id, false, nullptr)) {
            return false;
        }
        if (kind == 17 && vertexOffsetFits) {
            AppendEntries(obj, payload, vertexOffset, entries, version);
        }
        break;
    case 16: {
        if (!need(14)) {
            return false;
        }
        styleByte(payload[0]);
        std::copy(payload.begin() + 1, payload.begin() + 14, obj->params.begin());
        at = 14;
        if (!ReadNameField(payload, at, name, ownStyle, style.get()) || !vertexOffsetFits) {
            return false;
        }
        const int64_t extraSize = ParamInt(obj, 0);
        if (extraSize < 0 || extraSize > static_cast<int64_t>(size - vertexOffset)) {
            return false;
        }
        obj->extra.assign(BlockSlotBytes, 0);
        obj->extra.insert(obj->extra.end(), payload.begin() + static_cast<std::ptrdiff_t>(vertexOffset),
                          payload.begin() + static_cast<std::ptrdiff_t>(vertexOffset + extraSize));
        const size_t vertexAt = vertexOffset + static_cast<size_t>(extraSize);
        if (vertexAt + 12 <= size) {
            AddObjectNode(obj, Real48::FromBytes(payload.data() + vertexAt),
                          Real48::FromBytes(payload.data() + vertexAt + 6));
        }
        break;
    }
    default:
        return false;
    }

    if (ownStyle) {
        obj->styleNumber = TakeDrawingStyleNumber(*style);
        obj->ownStyle = std::move(style);
    }
    if (kind != 9 && kind != 14) {
        SetObjectString(obj->name, name);
    }
    SetObjectString(obj->id, id);

    // A ring of three vertices is a line drawn there and back.
    if ((obj->kind == 1 || obj->kind == 2) && obj->count == 3 && !RealsDiffer(obj->first->x, obj->last->x) &&
        !RealsDiffer(obj->first->y, obj->last->y)) {
        obj->kind = ObjectLine;
        DeleteObjectNode(obj, obj->last);
    }
    // The name slot of an embedded file or style set is its data, not a text.
    if (kind != 9 && kind != 14) {
        if (name.empty()) {
            SetObjectString(obj->name, id);
            name = id;
        } else if (id.empty()) {
            SetObjectString(obj->id, name);
        }
        if (obj->styleNumber == 65535) {
            obj->styleNumber = 0;
        }
    }
    if (obj->kind == ObjectPoint && name.rfind("%%", 0) == 0) {
        const size_t close = name.find("%%", 2);
        if (close != std::string::npos) {
            SetObjectString(obj->extra, name.substr(2, close - 2));
            SetObjectString(obj->name, name.substr(close + 2));
        }
    }
    return true;
}

bool OpenForReading(draFileRecPtr& rec, const std::string& path, bool repair);

bool IsLiveRecordAt(int file, int64_t position, int64_t length) {
    uint8_t bytes[2];
    return position >= HeaderBytes && position + HeaderBytes <= length &&
           platform::ReadHandleAt(file, bytes, 2, position) == 2 && bytes[0] >= 237 && bytes[1] != 0;
}

// Walks the records from the first by their lengths; stops at a record that is incomplete, has
// a version byte below 237 or a length that does not advance. Calls visit(position, header).
template <typename Visit> void WalkRecords(int file, int64_t length, Visit visit) {
    int64_t position = HeaderBytes;
    uint8_t bytes[HeaderBytes];
    while (position + HeaderBytes <= length &&
           platform::ReadHandleAt(file, bytes, HeaderBytes, position) == HeaderBytes) {
        const int64_t recordLength = I32(bytes + 2);
        if (bytes[0] < 237 || recordLength < HeaderBytes || recordLength > length - position) {
            return;
        }
        visit(position, bytes);
        position += recordLength;
    }
}

bool RecordCountsAsObject(const uint8_t* header) {
    return header[1] != ObjectDeleted;
}

} // namespace

draFileRec::draFileRec() = default;
draFileRec::~draFileRec() {
    ForgetLinkReading(this);
    if (file >= 0) {
        platform::CloseHandle(file);
    }
}

std::string LastDrawingFileError() {
    return g_lastError;
}

const std::vector<std::string>& DrawingFileLogLines() {
    return Log().Lines();
}

void ClearDrawingFileLogLines() {
    Log().Clear();
}

draFileRecPtr NewDrawingFileRec() {
    return std::make_unique<draFileRec>();
}

void FreeDrawingFileRec(draFileRecPtr& rec) {
    rec.reset();
}

bool ReadDrawingHeader(int file, uint8_t* buffer) {
    return file >= 0 && platform::ReadHandleAt(file, buffer, HeaderBytes, 0) == HeaderBytes;
}

bool CreateDrawingFile(draFileRecPtr& rec, const std::string& path) {
    rec.reset();
    g_lastError.clear();
    if (!PathIsUsable(path)) {
        NoteFault(path, "the path cannot be used");
        return false;
    }
    DeleteFileIfThere(path);
    auto created = NewDrawingFileRec();
    created->path = path;
    created->file = platform::OpenFileHandle(path, platform::OpenMode::CreateTruncate);
    if (created->file < 0) {
        NoteFault(path, "the file cannot be created");
        return false;
    }
    created->writing = true;
    uint8_t header[HeaderBytes];
    EncodeHeader(created->header, header);
    if (!WriteFileAt(created.get(), 0, header, HeaderBytes)) {
        NoteFault(path, "the header cannot be written");
        return false;
    }
    created->position = HeaderBytes;
    rec = std::move(created);
    return true;
}

namespace {

// Opens the file in the mode, reads and decodes its header; nil with the fault noted when either
// fails. The header bytes stay with the caller for the checks only they make.
draFileRecPtr OpenWithHeader(const std::string& path, platform::OpenMode mode, const char* openFault,
                             uint8_t (&header)[HeaderBytes]) {
    auto opened = NewDrawingFileRec();
    opened->path = path;
    opened->file = platform::OpenFileHandle(path, mode);
    if (opened->file < 0) {
        NoteFault(path, openFault);
        return nullptr;
    }
    opened->fileLength = platform::HandleLength(opened->file);
    if (!ReadDrawingHeader(opened->file, header)) {
        NoteFault(path, "the file header is incomplete");
        return nullptr;
    }
    DecodeHeader(header, opened->header);
    return opened;
}

bool OpenForAppend(draFileRecPtr& rec, const std::string& path, bool mayRewrite) {
    rec.reset();
    g_lastError.clear();
    if (!PathIsUsable(path)) {
        NoteFault(path, "the path cannot be used");
        return false;
    }
    if (!FileIsThere(path)) {
        return CreateDrawingFile(rec, path);
    }
    uint8_t header[HeaderBytes];
    auto opened =
        OpenWithHeader(path, platform::OpenMode::ReadWrite, "the file cannot be opened for writing", header);
    if (!opened)
        return false;
    opened->writing = true;
    uint8_t lastByte = 0;
    const bool endsWithLineFeed =
        opened->fileLength > HeaderBytes &&
        platform::ReadHandleAt(opened->file, &lastByte, 1, opened->fileLength - 1) == 1 && lastByte == 10;
    // A line feed at the end means a text tool touched the file; it is laid out afresh first.
    // Once only: a rewritten file may well end with that byte again.
    if (mayRewrite && endsWithLineFeed && !FileIsThere(BaseFolder + "test.fix")) {
        opened.reset();
        RewriteDrawingFile(path);
        return OpenForAppend(rec, path, false);
    }
    opened->position = HeaderBytes;
    rec = std::move(opened);
    return true;
}

bool OpenForReading(draFileRecPtr& rec, const std::string& path, bool repair) {
    rec.reset();
    g_lastError.clear();
    if (!FileIsThere(path) || !platform::IsRegularFile(path, true)) {
        NoteFault(path, "the file is missing");
        return false;
    }
    uint8_t header[HeaderBytes];
    auto opened = OpenWithHeader(path, platform::OpenMode::Read, "the file cannot be opened", header);
    if (!opened)
        return false;
    if (I32(header + 4) == NewerVariantMark) {
        platform::CloseHandle(opened->file);
        opened->file = -1;
        opened->newReader = std::make_unique<TnewDra>(path);
        opened->header.version = 237;
        opened->header.flag = 3;
        opened->header.minX = RoundedHundredths(opened->newReader->fileMinX);
        opened->header.minY = RoundedHundredths(opened->newReader->fileMinY);
        opened->header.maxX = RoundedHundredths(opened->newReader->fileMaxX);
        opened->header.maxY = RoundedHundredths(opened->newReader->fileMaxY);
        rec = std::move(opened);
        return true;
    }
    const draFileHeader& stored = opened->header;
    if (repair && (stored.minX > stored.maxX || stored.minY > stored.maxY || stored.count == 0)) {
        opened.reset();
        RepairDrawingHeader(path);
        return OpenForReading(rec, path, false);
    }
    if (opened->header.maxX == opened->header.minX) {
        opened->header.maxX += 1;
    }
    if (opened->header.maxY == opened->header.minY) {
        opened->header.maxY += 1;
    }
    opened->position = HeaderBytes;
    rec = std::move(opened);
    return true;
}

} // namespace

bool OpenDrawingForAppend(draFileRecPtr& rec, const std::string& path) {
    return OpenForAppend(rec, path, true);
}

bool OpenDrawingFile(draFileRecPtr& rec, const std::string& path) {
    return OpenForReading(rec, path, true);
}

void CloseDrawingFile(draFileRecPtr& rec) {
    if (rec == nullptr) {
        return;
    }
    if (rec->newReader == nullptr && rec->writing && rec->file >= 0) {
        uint8_t header[HeaderBytes];
        if (rec->noteWritten) {
            rec->header.flag = 136;
        }
        EncodeHeader(rec->header, header);
        WriteFileAt(rec.get(), 0, header, HeaderBytes);
    }
    rec.reset();
}

bool ReadDrawingRecord(draFileRec* rec, gobRec* obj, bool noBoxTest, Real48 x1, Real48 y1, Real48 x2,
                       Real48 y2) {
    if (rec == nullptr || obj == nullptr) {
        return false;
    }
    if (rec->newReader != nullptr) {
        return rec->newReader->ReadObject(obj, noBoxTest, static_cast<double>(static_cast<long double>(x1)),
                                          static_cast<double>(static_cast<long double>(y1)),
                                          static_cast<double>(static_cast<long double>(x2)),
                                          static_cast<double>(static_cast<long double>(y2)));
    }
    const long double boxMinX = x1, boxMinY = y1, boxMaxX = x2, boxMaxY = y2;
    std::vector<uint8_t> payload;
    while (true) {
        ResetObjectRecord(obj);
        const int64_t position = rec->position;
        uint8_t header[HeaderBytes];
        if (!ReadFileAt(rec, position, header, HeaderBytes)) {
            if (position < rec->fileLength) {
                NoteFault(rec->path,
                          "record at " + std::to_string(position) + " runs past the end of the file");
            }
            return false;
        }
        const uint8_t version = header[0];
        const int kind = header[1];
        const int64_t length = I32(header + 2);
        if (version < 237) {
            return false;
        }
        if (length < HeaderBytes || length > rec->fileLength - position) {
            NoteFault(rec->path, "record at " + std::to_string(position) +
                                     (length < HeaderBytes ? " has a length shorter than its header"
                                                           : " runs past the end of the file"));
            return false;
        }
        rec->position = position + length;
        rec->recordPosition = position;
        if (kind == ObjectDeleted || SkippedKind(kind)) {
            continue;
        }
        const long double scale = version >= 239 ? 100.0L : 1.0L;
        const long double minX = I32(header + 6) / scale, minY = I32(header + 10) / scale;
        const long double maxX = I32(header + 14) / scale, maxY = I32(header + 18) / scale;
        if (!noBoxTest && !ExemptFromBox(kind, version) &&
            !(boxMaxX > minX && boxMinX < maxX && boxMaxY > minY && boxMinY < maxY)) {
            continue;
        }
        payload.resize(static_cast<size_t>(length - HeaderBytes));
        if (!ReadFileAt(rec, position + HeaderBytes, payload.data(), length - HeaderBytes)) {
            NoteFault(rec->path, "record at " + std::to_string(position) + " cannot be read");
            return false;
        }
        obj->kind = static_cast<uint8_t>(kind);
        if (!DecodePayload(obj, kind, version, position, payload, U16(header + 22))) {
            // The record's length is sound, so reading goes on after it.
            NoteFault(rec->path, "record at " + std::to_string(position) + " is damaged and was passed over");
            continue;
        }
        // The stored extents are those of the record, which the vertices read may not reach
        // (a circle, a label), so they are taken as stored.
        obj->xmin = minX;
        obj->ymin = minY;
        obj->xmax = maxX;
        obj->ymax = maxY;
        return true;
    }
}

bool ReadDrawingObjectFiltered(draFileRec* rec, gobRec* obj, bool noBoxTest, Real48 x1, Real48 y1, Real48 x2,
                               Real48 y2) {
    if (rec == nullptr || obj == nullptr) {
        return false;
    }
    while (true) {
        if (rec->linked != nullptr) {
            if (ReadDrawingRecord(rec->linked.get(), obj, noBoxTest, x1, y1, x2, y2)) {
                return true;
            }
            CloseDrawingFile(rec->linked);
            ForgetLinkReading(rec);
        }
        if (!ReadDrawingRecord(rec, obj, noBoxTest, x1, y1, x2, y2)) {
            return false;
        }
        if (obj->kind != ObjectLinkedDrawing) {
            return true;
        }
        // A link is followed only to a plain file other than this one; the linked drawing's
        // own links are returned as objects, so no chain of links can loop. It is opened
        // without the header repair: following a link never writes to the linked file.
        const std::string linkPath = platform::NativePath(GetObjectLongString(obj->name));
        const std::string self = platform::ResolvedPath(rec->path);
        const std::string target = platform::ResolvedPath(linkPath);
        draFileRecPtr linked;
        if (target.empty() || target == self || !platform::IsRegularFile(linkPath, true) ||
            !OpenForReading(linked, linkPath, false)) {
            return true;
        }
        rec->linked = std::move(linked);
        ReadThroughLinks().push_back(rec);
    }
}

bool ReadDrawingObject(draFileRec* rec, gobRec* obj) {
    return ReadDrawingObjectFiltered(rec, obj, true, 0, 0, 0, 0);
}

bool ReadDrawingObjectInBox(draFileRec* rec, gobRec* obj, Real48 x1, Real48 y1, Real48 x2, Real48 y2) {
    if (rec == nullptr) {
        return false;
    }
    long double minX = x1, minY = y1, maxX = x2, maxY = y2;
    const draFileHeader& header = rec->header;
    // A file in hundredths of a degree: objects on the edge of the box are taken too.
    if (header.minX > -18100 && header.minY >= -9000 && header.maxX < 18100 && header.maxY <= 9000) {
        minX -= 0.01L;
        minY -= 0.01L;
        maxX += 0.01L;
        maxY += 0.01L;
    }
    return ReadDrawingObjectFiltered(rec, obj, false, minX, minY, maxX, maxY);
}

bool WriteDrawingObject(draFileRec* rec, gobRec* obj) {
    if (rec == nullptr || obj == nullptr || !rec->writing || rec->file < 0 || rec->newReader != nullptr) {
        return false;
    }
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
    const bool knownKind =
        (kind >= 1 && kind <= 7) || (kind >= 9 && kind <= 22) || kind == 24 || (kind >= 97 && kind <= 99);
    if (!knownKind || (kind == ObjectPolygon && obj->count < 4) ||
        (kind == ObjectPolygonApart && obj->count < 4) || (kind == ObjectLine && obj->count < 2) ||
        (obj->count == 0 && !IsOneOf(kind, {9, 11, 13, 14, 15, 16, 17, 18, 99}))) {
        return false;
    }
    // Kinds 14, 98 and 99 carry zero extents, and so does an object without vertices whose
    // extents were never set (still inverted): its reset values would not fit after × 100.
    const long double minX = obj->xmin, minY = obj->ymin, maxX = obj->xmax, maxY = obj->ymax;
    bool hasExtents = !IsOneOf(kind, {14, 98, 99}) && minX <= maxX && minY <= maxY;
    const bool extentsFit = std::fabs(minX) <= LargestExtent && std::fabs(minY) <= LargestExtent &&
                            std::fabs(maxX) <= LargestExtent && std::fabs(maxY) <= LargestExtent;
    if (hasExtents && !extentsFit) {
        if (kind != ObjectEmbeddedFile) {
            return false;
        }
        hasExtents = false;
    }
    if (!hasExtents && !IsOneOf(kind, {9, 14, 98, 99}) && obj->count > 0 && !extentsFit) {
        return false;
    }
    int recordKind = kind == ObjectPolygonApart ? ObjectPolygon : kind;
    if (kind == ObjectPoint && obj->extra.size() >= 6 && U16(obj->extra.data() + 4) == EmbeddedSymbolMarker) {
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
        obj->styleNumber = 65535;
    }
    std::string name = kind == 9 || kind == 14 ? std::string() : ToDisk(GetObjectLongString(obj->name));
    if (recordKind == ObjectPoint && !obj->extra.empty()) {
        name = "%%" + ToDisk(GetObjectLongString(obj->extra)) + "%%" + name;
    }
    const std::string idText = ToDisk(GetObjectLongString(obj->id));
    if ((kind == ObjectLinkedDrawing) && name.size() > 253) {
        return false; // a cut path would name another file
    }

    std::array<uint8_t, 13> params = obj->params;
    uint8_t style = static_cast<uint8_t>(obj->styleNumber & 0xFF);
    if (IsOneOf(recordKind, {1, 2, 3, 97}) && obj->styleNumber > 254) {
        style = 254;
        PutI32(params.data(), obj->styleNumber);
    }

    Bytes nameField, idField;
    if (ownStyle || name.size() > 250) {
        LongField(nameField, name, ownStyle ? obj->ownStyle.get() : nullptr);
    } else {
        ShortField(nameField, name);
    }
    if (!idText.empty()) {
        ShortField(idField, idText);
    } else if (!ownStyle && name.size() <= 253) {
        ShortField(idField, name);
    } else {
        ShortField(idField, std::string());
    }

    Bytes payload;
    size_t vertexOffset = 0;
    auto vertices = [&](bool firstOnly) {
        int index = 0;
        for (gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get(), ++index) {
            if (recordKind == 98) {
                vertex->flag = static_cast<uint8_t>(56 + index);
            }
            payload.Real(vertex->x);
            payload.Real(vertex->y);
            payload.U8(vertex->flag);
            if (firstOnly) {
                break;
            }
        }
    };
    auto labelEntry = [&]() {
        payload.I32(RoundedHundredths(obj->labelDx));
        payload.I32(RoundedHundredths(obj->labelDy));
        payload.U16(static_cast<uint16_t>(obj->angle));
        payload.U8(obj->placement);
        payload.U8(obj->size);
        payload.U8(NodeLabelEntry);
    };
    auto addName = [&](Bytes& field) { payload.Raw(field.Data().data(), field.Size()); };
    auto blockData = [](const ObjectBlock& block) {
        return block.size() > BlockSlotBytes ? block.size() - BlockSlotBytes : size_t{0};
    };

    switch (recordKind) {
    case 1:
    case 2:
    case 19:
    case 21:
    case 22:
    case 24:
    case 98:
        payload.U8(style);
        payload.U8(obj->flags);
        payload.Raw(params.data(), 8);
        addName(nameField);
        addName(idField);
        payload.U8(0);
        vertexOffset = payload.Size();
        vertices(false);
        labelEntry();
        break;
    case 3:
    case 12:
    case 20:
    case 97:
        payload.U8(style);
        payload.U8(obj->flags);
        payload.Raw(params.data(), 8);
        payload.U8(obj->placement);
        addName(nameField);
        addName(idField);
        payload.U8(0);
        vertexOffset = payload.Size();
        if (recordKind == 97) {
            payload.I32(static_cast<int32_t>(6 + obj->extra.size()));
            payload.U16(1);
            payload.Raw(obj->extra.data(), obj->extra.size());
        }
        vertices(recordKind == 12);
        if (recordKind != 12) {
            labelEntry();
        }
        break;
    case 4:
        payload.U8(style);
        payload.U8(obj->flags);
        payload.U8(obj->placement);
        payload.Raw(params.data(), 8);
        addName(nameField);
        vertexOffset = payload.Size();
        vertices(false);
        break;
    case 5:
        payload.U8(style);
        payload.U8(obj->flags);
        payload.U8(obj->placement);
        addName(nameField);
        vertexOffset = payload.Size();
        vertices(false);
        break;
    case 9: {
        const size_t size = blockData(obj->name);
        payload.U16(static_cast<uint16_t>(obj->styleNumber % 65535));
        payload.I32(static_cast<int32_t>(size));
        payload.I32(static_cast<int32_t>(std::clamp(std::nearbyint(static_cast<long double>(obj->labelDx)),
                                                    -2147483647.0L, 2147483647.0L)));
        if (size > 0) {
            payload.Raw(obj->name.data() + BlockSlotBytes, size);
        }
        PutI32(obj->params.data(), static_cast<int32_t>(size));
        vertexOffset = 10;
        break;
    }
    case 11:
    case 99:
        payload.Raw(params.data(), 6);
        payload.U8(style);
        payload.U8(obj->flags);
        vertexOffset = 8;
        break;
    case 13:
        ShortField(payload, name);
        vertexOffset = payload.Size();
        break;
    case 14: {
        const size_t size = blockData(obj->name);
        if (size > 0) {
            payload.Raw(obj->name.data() + BlockSlotBytes, size);
        }
        PutI32(obj->params.data(), static_cast<int32_t>(size));
        vertexOffset = 0;
        break;
    }
    case 15:
        payload.Raw(params.data(), 6);
        payload.U8(style);
        payload.U8(obj->flags);
        ShortField(payload, name);
        vertexOffset = payload.Size();
        break;
    case 16: {
        // The size in the parameters may be a copy's: the block at hand decides.
        const size_t size = blockData(obj->extra);
        PutI32(params.data(), static_cast<int32_t>(size));
        PutI32(obj->params.data(), static_cast<int32_t>(size));
        payload.U8(style);
        payload.Raw(params.data(), 13);
        addName(nameField);
        vertexOffset = payload.Size();
        if (size > 0) {
            payload.Raw(obj->extra.data() + BlockSlotBytes, size);
        }
        vertices(false);
        break;
    }
    case 17:
    case 18:
        payload.Raw(params.data(), 6);
        payload.U8(style);
        payload.U8(obj->flags);
        addName(nameField);
        addName(idField);
        vertexOffset = payload.Size();
        if (recordKind == 17) {
            vertices(false);
        }
        break;
    default: // kinds 7 and 10 have no payload
        break;
    }
    if (payload.Size() > static_cast<size_t>(INT32_MAX) - HeaderBytes || vertexOffset > 65535) {
        return false;
    }

    Bytes record;
    record.U8(240);
    record.U8(static_cast<uint8_t>(recordKind));
    record.I32(static_cast<int32_t>(HeaderBytes + payload.Size()));
    const int32_t recordMinX = hasExtents ? RoundedHundredths(minX) : 0;
    const int32_t recordMinY = hasExtents ? RoundedHundredths(minY) : 0;
    const int32_t recordMaxX = hasExtents ? RoundedHundredths(maxX) : 0;
    const int32_t recordMaxY = hasExtents ? RoundedHundredths(maxY) : 0;
    record.I32(recordMinX);
    record.I32(recordMinY);
    record.I32(recordMaxX);
    record.I32(recordMaxY);
    record.U16(static_cast<uint16_t>(vertexOffset));
    record.Raw(payload.Data().data(), payload.Size());
    if (rec->position < rec->fileLength &&
        RefusedWhileLinked(*rec, "writing over the record at " + std::to_string(rec->position))) {
        return false;
    }
    // A record written over a live one replaces it: the count stays.
    const bool replacesLiveRecord = IsLiveRecordAt(rec->file, rec->position, rec->fileLength);
    if (!WriteFileAt(rec, rec->position, record.Data().data(), static_cast<int64_t>(record.Size()))) {
        NoteFault(rec->path, "the record cannot be written");
        return false;
    }
    rec->recordPosition = rec->position;
    rec->position += static_cast<int64_t>(record.Size());
    if (hasExtents) {
        rec->header.minX = std::min(rec->header.minX, recordMinX);
        rec->header.minY = std::min(rec->header.minY, recordMinY);
        rec->header.maxX = std::max(rec->header.maxX, recordMaxX);
        rec->header.maxY = std::max(rec->header.maxY, recordMaxY);
    }
    if (!replacesLiveRecord) {
        rec->header.count = static_cast<uint16_t>(std::min(rec->header.count + 1, LargestCount));
    }
    if (kind == ObjectNote) {
        rec->noteWritten = true;
    }
    return true;
}

int DeleteDrawingObject(draFileRec* rec, int64_t position) {
    if (rec == nullptr) {
        return 0;
    }
    if (position >= 1 && rec->file >= 0 && rec->writing &&
        IsLiveRecordAt(rec->file, position, rec->fileLength) &&
        !RefusedWhileLinked(*rec, "deleting the object at " + std::to_string(position))) {
        const uint8_t deleted = ObjectDeleted;
        if (WriteFileAt(rec, position + 1, &deleted, 1) && rec->header.count > 0) {
            rec->header.count = static_cast<uint16_t>(rec->header.count - 1);
        }
    }
    return rec->header.count;
}

bool DeleteObjectInDrawingFile(const std::string& path, int64_t position) {
    if (position < 1 || !platform::IsRegularFile(path, true)) {
        return false;
    }
    // The caller's position may be that of an object read through a linked drawing: it is no
    // position of this file, and the record there may be the link itself.
    const std::string target = platform::ResolvedPath(path);
    for (const draFileRec* reading : ReadThroughLinks()) {
        if (platform::ResolvedPath(reading->path) == target &&
            RefusedWhileLinked(*reading, "deleting the object at " + std::to_string(position))) {
            return false;
        }
    }
    const int file = platform::OpenFileHandle(path, platform::OpenMode::ReadWrite);
    if (file < 0) {
        return false;
    }
    const int64_t length = platform::HandleLength(file);
    uint8_t count[2];
    bool deletedOne = false;
    if (IsLiveRecordAt(file, position, length) && platform::ReadHandleAt(file, count, 2, 22) == 2) {
        const uint8_t deleted = ObjectDeleted;
        const uint16_t stored = U16(count);
        deletedOne = platform::WriteHandleAt(file, &deleted, 1, position + 1);
        if (deletedOne && stored > 0) {
            PutU16(count, static_cast<uint16_t>(stored - 1));
            platform::WriteHandleAt(file, count, 2, 22);
        }
    }
    platform::CloseHandle(file);
    return deletedOne;
}

int RecountDrawingObjects(const std::string& path) {
    if (!platform::IsRegularFile(path, true)) {
        return 0;
    }
    const int file = platform::OpenFileHandle(path, platform::OpenMode::ReadWrite);
    if (file < 0) {
        return 0;
    }
    const int64_t length = platform::HandleLength(file);
    int count = 0;
    WalkRecords(file, length, [&](int64_t, const uint8_t* header) {
        if (RecordCountsAsObject(header)) {
            ++count;
        }
    });
    if (length >= HeaderBytes) {
        uint8_t stored[2];
        PutU16(stored, static_cast<uint16_t>(std::min(count, LargestCount)));
        platform::WriteHandleAt(file, stored, 2, 22);
    }
    platform::CloseHandle(file);
    return count;
}

void RepairDrawingHeader(const std::string& path) {
    if (!platform::IsRegularFile(path, true)) {
        return;
    }
    const int file = platform::OpenFileHandle(path, platform::OpenMode::ReadWrite);
    if (file < 0) {
        return;
    }
    const int64_t length = platform::HandleLength(file);
    uint8_t bytes[HeaderBytes];
    if (length >= HeaderBytes && platform::ReadHandleAt(file, bytes, HeaderBytes, 0) == HeaderBytes) {
        draFileHeader header;
        DecodeHeader(bytes, header);
        header.headerLength = HeaderBytes;
        header.minX = header.minY = 999999999;
        header.maxX = header.maxY = -999999999;
        int count = 0;
        // Records cut short by an interrupted write are left out: the walk stops before them.
        WalkRecords(file, length, [&](int64_t, const uint8_t* record) {
            if (!RecordCountsAsObject(record)) {
                return;
            }
            ++count;
            const int32_t minX = I32(record + 6), minY = I32(record + 10), maxX = I32(record + 14),
                          maxY = I32(record + 18);
            const bool zeroExtents = minX == 0 && minY == 0 && maxX == 0 && maxY == 0;
            const int64_t entries = (I32(record + 2) - HeaderBytes - U16(record + 22)) / EntryBytes;
            // The writer gives these records zero extents that are no place on the map.
            if (IsOneOf(record[1], {14, 98, 99}) || (zeroExtents && entries <= 0)) {
                return;
            }
            header.minX = std::min(header.minX, minX);
            header.minY = std::min(header.minY, minY);
            header.maxX = std::max(header.maxX, maxX);
            header.maxY = std::max(header.maxY, maxY);
        });
        header.count = static_cast<uint16_t>(std::min(count, LargestCount));
        EncodeHeader(header, bytes);
        platform::WriteHandleAt(file, bytes, HeaderBytes, 0);
    }
    platform::CloseHandle(file);
}

void RewriteDrawingFile(const std::string& path) {
    if (path.empty()) {
        return;
    }
    const std::string copy = path.substr(0, path.size() - 1) + "x";
    draFileRecPtr source, target;
    if (!OpenForReading(source, path, false) || source->newReader != nullptr) {
        return;
    }
    if (!CreateDrawingFile(target, copy)) {
        return;
    }
    auto obj = NewObjectRecord();
    bool whole = true;
    while (ReadDrawingRecord(source.get(), obj.get(), true, 0, 0, 0, 0)) {
        whole = WriteDrawingObject(target.get(), obj.get()) && whole;
    }
    CloseDrawingFile(source);
    CloseDrawingFile(target);
    // The copy takes the file's place in one step, so that a failed run leaves the file whole.
    if (!platform::RenamePath(copy, path)) {
        DeleteFileIfThere(copy);
    }
}

bool StartsWithStyleSet(const std::string& path) {
    const int file =
        platform::IsRegularFile(path, true) ? platform::OpenFileHandle(path, platform::OpenMode::Read) : -1;
    if (file < 0) {
        return false;
    }
    uint8_t kind = 0;
    const bool read = platform::ReadHandleAt(file, &kind, 1, 25) == 1;
    platform::CloseHandle(file);
    return read && kind == ObjectEmbeddedStyleSet;
}

namespace {

// Length of the first record when it is an embedded style set, else 0.
int64_t LeadingStyleSetLength(int file, int64_t length) {
    uint8_t bytes[6];
    if (length < 2 * HeaderBytes || platform::ReadHandleAt(file, bytes, 6, 24) != 6 ||
        bytes[1] != ObjectEmbeddedStyleSet) {
        return 0;
    }
    const int64_t recordLength = I32(bytes + 2);
    return recordLength >= HeaderBytes && recordLength <= length - HeaderBytes ? recordLength : 0;
}

} // namespace

void AppendDrawingFile(const std::string& source, const std::string& target) {
    if (!FileIsThere(source)) {
        return;
    }
    if (!FileIsThere(target)) {
        CopyFileChecked(source, target);
        return;
    }
    double aMinX = 0, aMinY = 0, aMaxX = 0, aMaxY = 0, bMinX = 0, bMinY = 0, bMaxX = 0, bMaxY = 0;
    if (!DrawingFileExtents(source, aMinX, aMinY, aMaxX, aMaxY) ||
        !DrawingFileExtents(target, bMinX, bMinY, bMaxX, bMaxY)) {
        return;
    }
    const int from = platform::OpenFileHandle(source, platform::OpenMode::Read);
    const int to = platform::OpenFileHandle(target, platform::OpenMode::ReadWrite);
    if (from < 0 || to < 0) {
        if (from >= 0) {
            platform::CloseHandle(from);
        }
        if (to >= 0) {
            platform::CloseHandle(to);
        }
        return;
    }
    const int64_t length = platform::HandleLength(from);
    uint8_t header[HeaderBytes];
    int count = 0;
    if (ReadDrawingHeader(from, header)) {
        count = U16(header + 22);
    }
    const int64_t styleSet = LeadingStyleSetLength(from, length);
    // The style set record left behind was counted in the source's header.
    if (styleSet > 0 && count > 0) {
        --count;
    }
    const int64_t start = HeaderBytes + styleSet;
    AppendBytesFrom(from, to, start, length - start);
    platform::CloseHandle(from);
    platform::CloseHandle(to);

    draFileRecPtr rec;
    if (!OpenForAppend(rec, target, true)) {
        return;
    }
    rec->header.minX = RoundedHundredths(std::min(aMinX, bMinX));
    rec->header.minY = RoundedHundredths(std::min(aMinY, bMinY));
    rec->header.maxX = RoundedHundredths(std::max(aMaxX, bMaxX));
    rec->header.maxY = RoundedHundredths(std::max(aMaxY, bMaxY));
    rec->header.count = static_cast<uint16_t>(std::min(rec->header.count + count, LargestCount));
    CloseDrawingFile(rec);
}

void EmbedStyleSet(const std::string& drawingPath, const std::string& styleSetPath) {
    if (!platform::IsRegularFile(drawingPath, true) || !platform::IsRegularFile(styleSetPath, true)) {
        return;
    }
    const auto styles = platform::ReadWholeFile(styleSetPath);
    const int from = platform::OpenFileHandle(drawingPath, platform::OpenMode::Read);
    if (!styles || from < 0) {
        if (from >= 0) {
            platform::CloseHandle(from);
        }
        return;
    }
    const int64_t length = platform::HandleLength(from);
    uint8_t header[HeaderBytes];
    if (!ReadDrawingHeader(from, header)) {
        platform::CloseHandle(from);
        return;
    }
    const int64_t oldStyleSet = LeadingStyleSetLength(from, length);
    // The new drawing is built beside the old one and takes its place in one step.
    const std::string building = drawingPath + ".$$$";
    draFileRecPtr rec;
    if (!CreateDrawingFile(rec, building)) {
        platform::CloseHandle(from);
        return;
    }
    DecodeHeader(header, rec->header);
    rec->header.headerLength = HeaderBytes;
    // A style set that is replaced leaves the count as it was.
    if (oldStyleSet > 0 && rec->header.count > 0) {
        rec->header.count = static_cast<uint16_t>(rec->header.count - 1);
    }
    auto obj = NewObjectRecord();
    obj->kind = ObjectEmbeddedStyleSet;
    obj->name.assign(BlockSlotBytes, 0);
    obj->name.insert(obj->name.end(), styles->begin(), styles->end());
    bool done = WriteDrawingObject(rec.get(), obj.get());
    const int64_t rest = HeaderBytes + oldStyleSet;
    if (done && length > rest) {
        AppendBytesFrom(from, rec->file, rest, length - rest);
        done = platform::HandleLength(rec->file) == rec->position + (length - rest);
    }
    platform::CloseHandle(from);
    CloseDrawingFile(rec);
    if (!done || !platform::RenamePath(building, drawingPath)) {
        DeleteFileIfThere(building);
    }
}

bool ExtractEmbeddedStyles(const std::string& drawingPath, const std::string& styleSetPath) {
    if (!StartsWithStyleSet(drawingPath)) {
        return false;
    }
    const int file = platform::OpenFileHandle(drawingPath, platform::OpenMode::Read);
    if (file < 0) {
        return false;
    }
    const int64_t length = platform::HandleLength(file);
    const int64_t recordLength = LeadingStyleSetLength(file, length);
    std::string content;
    uint8_t sizeBytes[4];
    if (recordLength >= HeaderBytes + 6 && platform::ReadHandleAt(file, sizeBytes, 4, 50) == 4) {
        const int64_t step = I32(sizeBytes);
        const int64_t end = 48 + recordLength - HeaderBytes;
        // The record size comes from the file: it must fit the style set before it is allocated.
        const bool stepFits = step > 0 && step <= end - 48;
        std::vector<uint8_t> record(stepFits ? static_cast<size_t>(step) : 0);
        for (int64_t at = 48; stepFits && at + step <= end; at += step) {
            if (platform::ReadHandleAt(file, record.data(), step, at) != step || record[0] != 0xED ||
                record[1] != '<') {
                break;
            }
            content.append(reinterpret_cast<const char*>(record.data()), record.size());
        }
    }
    platform::CloseHandle(file);
    platform::ReplaceFileContent(styleSetPath, content);
    return true;
}

bool DrawingFileExtentsReal48(const std::string& path, Real48& minX, Real48& minY, Real48& maxX,
                              Real48& maxY) {
    draFileRecPtr rec;
    if (!OpenDrawingFile(rec, path)) {
        return false;
    }
    // Newer-variant files give their extents in hundredths as well, whatever the version byte.
    const long double scale = rec->header.version >= 239 || rec->newReader != nullptr ? 100.0L : 1.0L;
    minX = rec->header.minX / scale;
    minY = rec->header.minY / scale;
    maxX = rec->header.maxX / scale;
    maxY = rec->header.maxY / scale;
    CloseDrawingFile(rec);
    return true;
}

bool DrawingFileExtents(const std::string& path, double& minX, double& minY, double& maxX, double& maxY) {
    Real48 a, b, c, d;
    if (!DrawingFileExtentsReal48(path, a, b, c, d)) {
        return false;
    }
    minX = static_cast<double>(static_cast<long double>(a));
    minY = static_cast<double>(static_cast<long double>(b));
    maxX = static_cast<double>(static_cast<long double>(c));
    maxY = static_cast<double>(static_cast<long double>(d));
    return true;
}

int DraReaderPercent(const draFileRec* rec) {
    if (rec == nullptr || rec->fileLength <= 0) {
        return 0;
    }
    return static_cast<int>(
        std::nearbyint(static_cast<double>(rec->position) / static_cast<double>(rec->fileLength) * 100.0));
}
