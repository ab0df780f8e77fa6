// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/Tvpf.h"

#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"
#include "vector/nVectorFile.h"

#include <bit>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

// Bytes read as text up to the terminator, never past `limit`; false when the limit came first.
bool ReadTextUpTo(Tvpf& table, char terminator, int64_t limit, std::string& text) {
    // The terminator is consumed but not stored, so the next read starts right after it. On false
    // the text holds what was read before the limit.
    text.clear();
    while (table.Position() < limit) {
        const char c = static_cast<char>(table.ReadChar());
        if (c == terminator)
            return true;
        text.push_back(c);
    }
    return false;
}

std::string LowerText(std::string text) {
    // `tolower` is undefined for negative values, which a plain char above 127 can be, hence the
    // cast through unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A join table name as a header may give it: letters, digits, "_" and "." only, no "..", not
// starting with a point, so that it names a file of the coverage folder itself.
bool IsPlainTableName(const std::string& name) {
    if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos)
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
            return false;
    return true;
}

// The file of the coverage folder, when it exists there (its case looked up) and resolves to a
// place inside that folder (a symbolic link out of it is refused).
std::string FileInFolder(const std::string& folder, const std::string& name) {
    const std::string path = platform::NativePath(folder + name);
    const platform::FileStatus status = platform::StatPath(path);
    if (!status.exists || status.isFolder)
        return {};
    std::error_code error;
    // Both sides are resolved before they are compared, so a coverage folder that is itself
    // reached through a link still matches its files.
    const auto resolvedFolder = std::filesystem::weakly_canonical(platform::NativePath(folder), error);
    if (error)
        return {};
    const auto resolvedFile = std::filesystem::weakly_canonical(path, error);
    // Only the direct parent is accepted: a link that leads to a subfolder of the coverage folder
    // is refused as well.
    if (error || resolvedFile.parent_path() != resolvedFolder.lexically_normal().native())
        return {};
    return path;
}

// Builds the value from the last byte down, whatever the byte order of the machine: the bytes 34
// 12 (hex) with width 2 give 0x12, then 0x1234. The width must be 0 to 4.
uint32_t LittleEndian(const uint8_t* bytes, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

Tvpf::Tvpf() = default;
Tvpf::~Tvpf() = default;

bool Tvpf::ReadInt32(int32_t& value) {
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4))
        return false;
    value = static_cast<int32_t>(LittleEndian(bytes, 4));
    return true;
}

bool Tvpf::ReadFloat(float& value) {
    int32_t bits = 0;
    if (!ReadInt32(bits))
        return false;
    // Takes over the bit pattern and does not convert the number: the integer 0x3F800000 becomes
    // 1.0.
    value = std::bit_cast<float>(bits);
    return true;
}

// Reads the length, the byte order character, a separator, two texts ending in ";" and then the
// column definitions, each ending in ":". `headerRead` turns true only at the very end, so after
// any early return the record readers refuse the table, even if some columns were already stored.
void Tvpf::ReadHeader() {
    columns.clear();
    joins.clear();
    recordSize = 0;
    variableCount = 0;
    headerRead = false;
    int32_t headerLength = 0;
    if (!ReadInt32(headerLength) || headerLength < 0 || headerLength > FileSize() - 4) {
        Report("the header length runs past the end of the file");
        return;
    }
    // The length does not count its own 4 bytes: a header length of 100 puts the first record at
    // byte 104.
    dataStart = static_cast<int64_t>(headerLength) + 4;
    // The byte order character and the separator.
    ReadChar();
    ReadChar();
    std::string text;
    // Both texts are read only to get past them; the second overwrites the first and neither is
    // kept.
    if (!ReadTextUpTo(*this, ';', dataStart, text) || !ReadTextUpTo(*this, ';', dataStart, text)) {
        Report("the table header is cut short");
        return;
    }
    // Stops one byte before the records, leaving that byte for the closing ";". With a length of
    // 100 the definitions end by byte 103 and the ";" is byte 103.
    while (Position() < static_cast<int64_t>(headerLength) + 3) {
        std::string definition;
        if (!ReadTextUpTo(*this, ':', dataStart, definition)) {
            Report("a column definition runs past the header");
            return;
        }
        const size_t equals = definition.find('=');
        // Refuses "id=" as well as a text without "=", which also guarantees that the type letter
        // and the `substr` after it are within the text.
        if (equals == std::string::npos || equals + 1 >= definition.size()) {
            Report("a column definition has no type");
            return;
        }
        TvCol column;
        column.name = LowerText(definition.substr(0, equals));
        column.join = column.name.find('.') != std::string::npos;
        column.type = definition[equals + 1];
        const std::string rest = definition.substr(equals + 2);
        // ",count,key,..." after the type letter.
        const size_t countStart = rest.find(',') == 0 ? 1 : 0;
        const size_t countEnd = rest.find(',', countStart);
        const std::string count = rest.substr(countStart, countEnd - countStart);
        if (count == "*") {
            ++variableCount;
        } else {
            // A count that is no number, is negative or exceeds the file size leaves -1, the value
            // "*" has too, but does not raise `variableCount`.
            char* end = nullptr;
            const long value = std::strtol(count.c_str(), &end, 10);
            if (end != count.c_str() && value >= 0 && value <= FileSize())
                column.count = static_cast<int32_t>(value);
        }
        if (countEnd != std::string::npos && countEnd + 1 < rest.size())
            column.keyType = rest[countEnd + 1];
        switch (column.type) {
        case 'I':
            column.byteSize = 4;
            break;
        case 'S':
            column.byteSize = 2;
            break;
        case 'T':
            column.byteSize = column.count > 0 ? column.count : 0;
            break;
        default:
            column.byteSize = 0;
            break;
        }
        // The sum covers I, S and fixed-length T columns; other types add 0, so it is the full
        // record length only for tables made of those three.
        recordSize += column.byteSize;
        columns.push_back(std::move(column));
    }
    if (!ReadTextUpTo(*this, ';', dataStart, text)) {
        Report("the table header is cut short");
        return;
    }
    // Leaves the table at its first record, where `ReadObject` of the derived classes starts.
    Seek(dataStart);
    headerRead = true;
}

// Needs the columns from `ReadHeader`. Each join column gets an entry even when its name is
// refused or its files are absent, so that the entries keep the order of the join columns; a null
// table or index then tells `ReadFeatureName` to do nothing.
void Tvpf::OpenJoinTables() {
    joins.clear();
    for (TvCol& column : columns) {
        if (!column.join)
            continue;
        // One byte holds indexes 0 to 254, as 255 means no join; later entries are still added but
        // cannot be told apart by this field.
        column.joinIndex = joins.size() < VpfNoJoin ? static_cast<uint8_t>(joins.size()) : VpfNoJoin;
        TvJoin& entry = joins.emplace_back();
        // Cuts the last four characters, to which "t" gives the table and "x" its index:
        // "roadl.lft_id" becomes "roadl.lf", then "roadl.lft" and "roadl.lfx". A name of four
        // characters or fewer becomes empty and is refused below.
        entry.name = column.name.size() > 4 ? column.name.substr(0, column.name.size() - 4) : std::string();
        if (!IsPlainTableName(entry.name)) {
            LogVectorLine(Path() + ": the join table named by column \"" + column.name + "\" was not opened");
            continue;
        }
        const std::string table = FileInFolder(coverageFolder, entry.name + "t");
        if (!table.empty()) {
            entry.table = std::make_unique<Tvpf>();
            // A table that opens but has a broken header is dropped like an absent one.
            if (!entry.table->OpenFile(table) || !entry.table->headerRead)
                entry.table.reset();
        }
        const std::string index = FileInFolder(coverageFolder, entry.name + "x");
        if (!index.empty()) {
            entry.index = std::make_unique<niRead::Tread>();
            if (!entry.index->OpenFile(index))
                entry.index.reset();
        }
    }
}

void Tvpf::CloseTable() {
    // Destroying the entries also destroys the join tables and indexes they own.
    joins.clear();
    columns.clear();
    headerRead = false;
    CloseFile();
}

bool Tvpf::ReadTriplet(TvCol& column) {
    if (AtEnd())
        return false;
    // The first byte gives the widths, two bits per part from the top, where codes 0, 1, 2, 3 mean
    // 0, 1, 2, 4 bytes. For 0x90 the id takes 2 bytes, the tile 1 and the external id none, a
    // total of 4 with the width byte. A part of no width reads as 0.
    const uint8_t widths = ReadChar();
    uint32_t values[3] = {0, 0, 0};
    int32_t total = 1;
    for (int part = 0; part < 3; ++part) {
        const int code = (widths >> (6 - 2 * part)) & 3;
        const int width = code == 3 ? 4 : code;
        if (width == 0)
            continue;
        uint8_t bytes[4];
        if (!ReadBytes(bytes, width))
            return false;
        values[part] = LittleEndian(bytes, width);
        total += width;
    }
    // Stored only after all parts were read, so a triplet cut short leaves the column's earlier
    // values.
    column.tripletWidth = total;
    column.tripletId = values[0];
    column.tripletTile = values[1];
    column.tripletExternal = values[2];
    return true;
}

bool Tvpf::SkipColumn(const TvCol& column) {
    int64_t bytes = 0;
    int64_t elementSize = 0;
    switch (column.type) {
    case 'T':
        elementSize = 1;
        break;
    case 'S':
        elementSize = 2;
        break;
    case 'I':
    case 'F':
        elementSize = 4;
        break;
    case 'R':
        elementSize = 8;
        break;
    case 'D':
        elementSize = 20;
        break;
    case 'C':
        elementSize = 8;
        break;
    case 'B':
        elementSize = 16;
        break;
    case 'Z':
        elementSize = 12;
        break;
    case 'Y':
        elementSize = 24;
        break;
    case 'K': {
        // The length of a triplet is known only by reading it; the copy takes the values so that
        // the column itself stays unchanged.
        TvCol scratch = column;
        return ReadTriplet(scratch);
    }
    default:
        // Without an element size the start of the next column cannot be found, so the callers end
        // the table.
        return false;
    }
    // A variable-length column carries its element count in the record, as 4 bytes before the
    // elements. The products are 64-bit, so a huge count cannot wrap past the check against the
    // file size.
    if (column.count < 0) {
        int32_t count = 0;
        if (!ReadInt32(count) || count < 0)
            return false;
        bytes = count * elementSize;
    } else {
        bytes = column.count * elementSize;
    }
    if (bytes > FileSize() - Position())
        return false;
    Seek(Position() + bytes);
    return true;
}

// Goes from the feature id to its index entry, from there to the record in the join table, and
// takes the last variable-length text of that record as the name. It needs `OpenJoinTables` first;
// with no entries it returns at once.
void Tvpf::ReadFeatureName(size_t joinIndex, gobRec* object, int32_t featureId) {
    if (joinIndex >= joins.size() || featureId < 0)
        return;
    TvJoin& entry = joins[joinIndex];
    Tvpf* table = entry.table.get();
    niRead::Tread* index = entry.index.get();
    if (table == nullptr || !table->IsOpen() || index == nullptr || table->variableCount < 1)
        return;
    // An entry is 8 bytes, offset then length, so feature 3 has bytes 24 to 31. The id is widened
    // before multiplying to avoid overflow.
    const int64_t entryAt = 8 * static_cast<int64_t>(featureId);
    if (entryAt + 8 > index->FileSize())
        return;
    index->Seek(entryAt);
    uint8_t bytes[8];
    if (!index->ReadBytes(bytes, 8))
        return;
    // Held in 64 bits so that the sum of two large 32-bit values cannot wrap and pass the check
    // below.
    const int64_t offset = LittleEndian(bytes, 4);
    const int64_t length = LittleEndian(bytes + 4, 4);
    const int64_t recordEnd = offset + length;
    // Past the record's id and its 5-character feature code.
    if (offset + 9 > table->FileSize() || recordEnd > table->FileSize())
        return;
    table->Seek(offset + 9);
    std::string text;
    bool any = false;
    // Each text is a 4-byte length followed by its characters, and each one read replaces the one
    // before. A length that would leave the record ends the loop and keeps the last good text.
    for (int32_t column = 0; column < table->variableCount; ++column) {
        int32_t textLength = 0;
        if (!table->ReadInt32(textLength) || textLength < 0 || textLength > recordEnd - table->Position())
            break;
        text.assign(static_cast<size_t>(textLength), '\0');
        if (!table->ReadBytes(text.data(), textLength))
            break;
        any = true;
    }
    if (!any)
        return;
    // "UNK" as the last text gives an empty name, which differs from the early returns that keep
    // the name as it was.
    SetObjectString(object->name, text == "UNK" ? std::string() : text);
}

bool TvEdge::ReadObject(gobRec* object) {
    if (!headerRead || AtEnd())
        return false;
    ResetObjectRecord(object);
    object->kind = ObjectLine;
    object->styleNumber = 0;
    SetObjectString(object->name, "");
    uint32_t leftFace = 0, rightFace = 0;
    // Records have no length of their own here, so each column must be consumed in full, even if
    // its value is not used, for the next call to start at the next edge.
    for (size_t position = 0; position < columns.size(); ++position) {
        TvCol& column = columns[position];
        bool ok = true;
        if (column.type == 'I' && column.count == 1) {
            int32_t value = 0;
            ok = ReadInt32(value);
            if (ok && value != VpfNullInteger &&
                (column.name.find(".lft") != std::string::npos ||
                 column.name.find(".aft") != std::string::npos)) {
                // Later joins overwrite earlier ones. The style number is the column's position in
                // the header, not its join index, and the name is the part before the point:
                // "roadl" for "roadl.lft_id".
                object->styleNumber = static_cast<int32_t>(position);
                SetObjectString(object->name, column.name.substr(0, column.name.find('.')));
            }
        } else if (column.type == 'K') {
            ok = ReadTriplet(column);
            if (column.name == "right_face")
                rightFace = column.tripletId;
            else if (column.name == "left_face")
                leftFace = column.tripletId;
        } else if (column.type == 'Z') {
            int32_t count = 1;
            if (column.count < 0)
                ok = ReadInt32(count);
            else
                count = column.count;
            // A vertex is three 4-byte floats, so 100 vertices need 1200 bytes. Checking this
            // before the loop keeps a false count from adding nodes up to the end of the file.
            if (ok && (count < 0 || static_cast<int64_t>(count) * 12 > FileSize() - Position()))
                ok = false;
            for (int32_t vertex = 0; ok && vertex < count; ++vertex) {
                float x = 0, y = 0, z = 0;
                // The z value is read to move past it and then dropped.
                ok = ReadFloat(x) && ReadFloat(y) && ReadFloat(z);
                if (ok)
                    AddObjectNode(object, Real48(x), Real48(y));
            }
            // The id is put together here, so the face columns must come before the coordinates; a
            // face read later would stay 0 in it.
            SetObjectString(object->id, std::to_string(leftFace) + "|" + std::to_string(rightFace));
        } else {
            ok = SkipColumn(column);
        }
        if (!ok) {
            Report("an edge record runs past the end of the file");
            // Moving to the end makes the next call return false at `AtEnd`, instead of reading on
            // from the middle of a record.
            Seek(FileSize());
            return false;
        }
    }
    RecalcObjectExtents(object);
    return true;
}

// Entry n - 1 of the map belongs to the n-th record, which `AssignFeatures` uses as the face
// number. The first column is taken as the face id and the last as the ring pointer, hence the
// minimum of two.
void TvFace::LoadFaceMap() {
    faceMap.clear();
    OpenJoinTables();
    if (!headerRead || columns.size() < 2)
        return;
    Seek(dataStart);
    // Only integer columns are read; a record is one integer per column.
    const int64_t recordBytes = 4 * static_cast<int64_t>(columns.size());
    // With four columns a record is 16 bytes. A whole record is known to remain, so the single
    // reads are not checked; a shorter rest at the end is ignored.
    while (FileSize() - Position() >= recordBytes) {
        TfaceFeature feature;
        int32_t value = 0;
        ReadInt32(value); // the face id
        for (size_t position = 1; position + 1 < columns.size(); ++position) {
            ReadInt32(value);
            if (value != VpfNullInteger) {
                // Position 1 is taken as the first join, so the join columns must directly follow
                // the id. If several are set, the last one counts.
                feature.joinIndex = static_cast<int32_t>(position) - 1;
                feature.featureId = value;
            }
        }
        ReadInt32(value); // the ring pointer
        // Added even without a feature, or all later faces would move to a wrong number.
        faceMap.push_back(feature);
    }
}

// Needs `LoadFaceMap` first: with an empty map every polygon is dropped.
bool TvFace::AssignFeatures(const std::string& polygons, const std::string& target) {
    std::unique_ptr<Tvector> in = Tvector::CreateOpen(polygons);
    std::unique_ptr<Tvector> out = Tvector::CreateOutput(target);
    gobRecPtr object = NewObjectRecord();
    while (in->ReadObject(object.get())) {
        if (object->kind == ObjectPolygon) {
            const std::string id = GetObjectString(object->id);
            char* end = nullptr;
            const long face = std::strtol(id.c_str(), &end, 10);
            // Face numbers start at 1, so the id "12" looks up entry 11; an id that does not begin
            // with a number, or lies outside the map, drops the polygon.
            if (end == id.c_str() || face < 1 || static_cast<size_t>(face) > faceMap.size())
                continue;
            const TfaceFeature& feature = faceMap[static_cast<size_t>(face) - 1];
            if (feature.featureId <= 0)
                continue;
            // If the feature's record cannot be found, the polygon is still written, with the name
            // it had.
            ReadFeatureName(static_cast<size_t>(feature.joinIndex), object.get(), feature.featureId);
        }
        out->WriteObject(object.get());
    }
    in->Close();
    return out->Close();
}

bool TvPoints::ReadObject(gobRec* object) {
    if (!headerRead || AtEnd())
        return false;
    ResetObjectRecord(object);
    object->kind = ObjectPoint;
    SetObjectString(object->name, "");
    int32_t pointId = 0;
    int32_t joinIndex = -1, featureId = -1;
    const size_t columnCount = columns.size();
    for (size_t position = 0; position < columnCount; ++position) {
        TvCol& column = columns[position];
        bool ok = true;
        if (column.type == 'I' && column.count == 1) {
            int32_t value = 0;
            ok = ReadInt32(value);
            if (column.name == "id")
                pointId = value;
            else if (position >= 1 && position + 2 < columnCount && value != VpfNullInteger) {
                // The last two columns are left out: with six columns, positions 1 to 3 are joins.
                // Position 1 is the first join entry, and the last one set wins.
                joinIndex = static_cast<int32_t>(position) - 1;
                featureId = value;
            }
        } else if (column.type == 'Z' && column.count == 1) {
            float x = 0, y = 0, z = 0;
            ok = ReadFloat(x) && ReadFloat(y) && ReadFloat(z);
            if (ok) {
                AddObjectNode(object, Real48(x), Real48(y));
                // Uses the id read so far, so the "id" column must come before the coordinate.
                SetObjectString(object->id, std::to_string(pointId));
            }
        } else {
            ok = SkipColumn(column);
        }
        if (!ok) {
            Report("an entity node record runs past the end of the file");
            Seek(FileSize());
            return false;
        }
    }
    // Looked up after the whole record is read, so only the last join set costs a search; the join
    // files have their own read positions and do not disturb this table's.
    if (joinIndex >= 0)
        ReadFeatureName(static_cast<size_t>(joinIndex), object, featureId);
    RecalcObjectExtents(object);
    return true;
}
