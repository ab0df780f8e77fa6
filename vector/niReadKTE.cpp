// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/niReadKTE.h"

#include "base/DateTime.h"
#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "data/nIniFile.h"
#include "data/ndDBF.h"
#include "geometry/ag_Trig.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>

using nDataRead::TdataRead;

namespace {

// Reads and writes drawing objects as an ini-style text file with a header and numbered object
// sections. For reading, ReadHeader loads the file and ReadObject then takes one section per call,
// scaling coordinates to metres and copying field values into an attribute table. For writing,
// CreateFile comes first, WriteObject puts the objects into a staging file, and Finish completes
// the header and appends the staged text, because the object count and the extents are known only
// then. Both directions share the object counter, the extents and the attribute table, whose path
// has to be set before ReadHeader or CreateFile.
constexpr double EmptyExtent = 9.9e32;
// Metres in a yard; a foot is taken as a third of it, about 0.3048006.
constexpr double Yard = 0.914401828;

// Pale yellow, for a note whose stored colour is negative.
constexpr int32_t PaleYellow = 255 + 256 * 255 + 65536 * 220;
// Red is the low byte, then green, then blue: 65535 is 255,255,0. Used for a note that has no
// colour key.
constexpr int32_t Yellow = 255 + 256 * 255;

// Numbers start at 1. HighestObjectSection looks for the same prefix, so the two change together.
std::string ObjectSection(int32_t n) {
    return "object " + std::to_string(n);
}

// Takes off one enclosing pair only; a lone quote stays as it is.
std::string WithoutQuotes(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

// A file name in `folder` that no file holds yet: two writers at once each get their own
// staging file.
std::string UnusedName(const std::string& folder, const std::string& stem, const std::string& extension) {
    // The random number keeps separate processes apart and the counter separate calls within one
    // process. The name is only tested here; the file comes into being when the caller opens it.
    static const unsigned run = std::random_device{}();
    static std::atomic<unsigned> counter{0};
    for (;;) {
        const std::string path = folder + stem + "-" + std::to_string(run) + "-" +
                                 std::to_string(counter.fetch_add(1)) + extension;
        if (!FileIsThere(path)) {
            return path;
        }
    }
}

// Ends in a backslash, so a file name can be appended directly.
std::string StagingFolder() {
    std::string folder = TempDataFolder.empty() ? TempFolder() : TempDataFolder;
    AddBackslash(folder);
    return folder;
}

// The stream gets the buffer before it opens (a file buffer takes one only then).
void OpenForWriting(std::ofstream& file, std::vector<char>& buffer, const std::string& path,
                    const std::string& shownName) {
    constexpr size_t BufferBytes = 1 << 20;
    buffer.resize(BufferBytes);
    // The stream goes on using this memory until it is closed, so the buffer must live as long as
    // the stream and must not be resized while it is open.
    file.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    file.open(platform::NativePath(path), std::ios::binary | std::ios::trunc);
    if (!file) {
        throw KteWriteError("Cannot create the file " + shownName);
    }
}

void PutLine(std::ofstream& file, const std::string& line, const std::string& path) {
    // The stream is binary, so the line end is written out in full. Output is buffered, and a full
    // disk may show only on a later line, on flush or on close; Finish therefore checks again.
    file << line << "\r\n";
    if (!file) {
        throw KteWriteError("Cannot write the file " + path);
    }
}

// Null means that the kind has no name in this format, and WriteObject then leaves the object out.
const char* TypeName(const gobRec& obj, int parts) {
    switch (obj.kind) {
    case ObjectLine:
        return "line";
    case ObjectPolygon:
        return parts > 1 ? "complex polygon" : "polygon";
    case ObjectPoint:
        return "point";
    case ObjectText:
        return "text";
    case ObjectArrow:
        return "arrow";
    case ObjectNote:
        return "note";
    default:
        return nullptr;
    }
}

const char* JustificationName(uint8_t placement) {
    switch (placement) {
    case 0:
        return "left";
    case 1:
        return "centre";
    case 2:
        return "right";
    case 3:
        return "stretched";
    default:
        return "curved";
    }
}

// Parts of a polygon: each ends at a pen-up vertex or at the last vertex.
int CountParts(const gobRec& obj) {
    int parts = 0;
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        // A last vertex that also carries pen-up counts once: five vertices with pen-up on the
        // third and fifth make 2 parts. The loop in WriteObject splits by the same rule, so the
        // announced number of loops matches the sections written.
        if ((vertex->flag & NodePenUp) != 0 || vertex->next == nullptr) {
            ++parts;
        }
    }
    return parts;
}

// The first six bytes hold the text height as a Real48, so the angle starts at byte 6.
int16_t StoredTextAngle(const gobRec& obj) {
    return platform::ReadI16LE(obj.params.data() + 6);
}

// Tenths of a degree, clockwise: the stored angle, or for an unrotated two-vertex text the
// direction of its baseline.
long TextRotation(const gobRec& obj) {
    long tenths = StoredTextAngle(obj);
    // The count of 2 is what makes it valid to follow first and its next without null tests.
    if (tenths == 0 && obj.count == 2) {
        const gobNodeRec& a = *obj.first;
        const gobNodeRec& b = *obj.first->next;
        const long double angle =
            SharedTrig().AngleExt(static_cast<long double>(a.y) - static_cast<long double>(b.y),
                                  static_cast<long double>(b.x) - static_cast<long double>(a.x));
        // Radians to tenths of a degree: a quarter turn of pi / 2 gives 900, which WriteObject
        // writes as 90.0.
        tenths = std::lrint(static_cast<double>(angle * 1800.0L / 3.14159265358979323846L));
    }
    return tenths;
}

// The same parameter bytes hold the height of a text, so this makes sense for a note only.
int32_t StoredColour(const gobRec& obj) {
    return platform::ReadI32LE(obj.params.data());
}

void StoreColour(gobRec& obj, int32_t colour) {
    platform::WriteI32LE(obj.params.data(), colour);
}

std::string ColourText(int32_t colour) {
    return std::to_string(colour & 0xFF) + "," + std::to_string((colour >> 8) & 0xFF) + "," +
           std::to_string((colour >> 16) & 0xFF);
}

// Dates are written "d/m/yyyy"; a file from elsewhere may hold the system's short date form.
bool ParseFileDate(const std::string& text, TDateTime& date) {
    // The order decides ambiguous text: 3/4/2020 is 3 April whatever the system's own order is.
    return DayMonthYearToDate(text, date) || TextToDate(text, date);
}

// Field lines of the header: "S,NAME,width", "R,NAME,decimals", "I,NAME", "D,NAME",
// "B,NAME".
std::string FieldLine(TdataRead& table, int column) {
    std::string name;
    table.ColumnName(column, name);
    const std::string letter = table.ColumnLetter(column);
    if (letter == "C") {
        return "S," + name + "," + std::to_string(table.ColumnWidth(column));
    }
    if (letter == "D") {
        return "D," + name;
    }
    if (letter == "L") {
        return "B," + name;
    }
    const int places = table.ColumnDecimals(column);
    return places > 0 ? "R," + name + "," + std::to_string(places) : "I," + name;
}

// Adds the column of one header field line to the reader's table; false for an
// unknown type letter.
bool AddFieldColumn(ndDBF::TdbfMake& make, const std::string& fieldText) {
    std::string rest = fieldText;
    const std::string letter = platform::LowerAscii(SplitFirstComma(rest));
    const std::string name = SplitFirstComma(rest);
    // The third item is the width for an s field and the number of decimals for an r field; the
    // other types ignore it.
    const int size = LeadingInteger(SplitFirstComma(rest));
    if (letter.empty() || name.empty()) {
        return false;
    }
    // Only the first letter of the type counts, in either case.
    switch (letter[0]) {
    case 'b':
        make.AddField(name, 'L', 1, 0);
        return true;
    case 'd':
        make.AddField(name, 'D', 8, 0);
        return true;
    case 'i':
        make.AddField(name, 'N', 12, 0);
        return true;
    case 'r':
        make.AddField(name, 'N', 15, size);
        return true;
    case 's':
        make.AddField(name, 'C', size, 0);
        return true;
    default:
        return false;
    }
}

// The in-memory ini file decodes the file's 8-bit text when it loads it.
std::string IniString(const TmyIniFile& ini, const std::string& section, const std::string& key,
                      const std::string& defaultValue) {
    std::string value;
    ini.ReadString(section, key, value, defaultValue);
    return value;
}

} // namespace

TreadKTE::TreadKTE() = default;

TreadKTE::~TreadKTE() {
    if (writing) {
        try {
            // Destroying the object in the middle of an export completes the file instead of
            // dropping it. Finish can throw, and an exception leaving a destructor would end the
            // program, so the error is only traced.
            Finish();
        } catch (const std::exception& error) {
            TraceMessage(error.what());
        }
    }
    // Finish has already released the table of an export; what is left here is a table opened for
    // reading.
    if (m_attributes) {
        m_attributes->Close();
    }
}

// ---- reading

bool TreadKTE::ReadHeader(const std::string& name) {
    if (name.empty() || name == "none" || !FileIsThere(name)) {
        return false;
    }
    fileName = name;
    m_ini = std::make_unique<TmyIniFile>(name);
    objects = m_ini->ReadInteger("header", "objects", 0);
    const std::string units =
        platform::LowerAscii(TrimControlChars(IniString(*m_ini, "header", "units", "metres")));
    // Any unit other than yards or feet counts as metres. The factor must be set before the
    // extents below and before the first vertex.
    unitFactor = units == "yards" ? Yard : units == "feet" ? Yard / 3.0 : 1.0;
    minX = m_ini->ReadFloat("header", "min x", 0) * unitFactor;
    minY = m_ini->ReadFloat("header", "min y", 0) * unitFactor;
    maxX = m_ini->ReadFloat("header", "max x", 0) * unitFactor;
    maxY = m_ini->ReadFloat("header", "max y", 0) * unitFactor;
    objectsDone = 0;
    // Counts are held to what the file holds before anything loops over them: each object has a
    // section of its own (a missing one would read as an empty point), each field a key of the
    // header (a missing one gives no column).
    objects = std::min(objects, HighestObjectSection());
    std::vector<std::string> headerKeys;
    m_ini->ReadKeys("header", headerKeys);
    const int fieldCount =
        std::min<int64_t>(m_ini->ReadInteger("header", "fields", 0), static_cast<int64_t>(headerKeys.size()));
    if (fieldCount > 0 && !attributeTable.empty()) {
        OpenAttributeTableForReading(fieldCount);
    }
    return objects > 0;
}

// Gives the highest number, not the number of sections, so a gap in the numbering does not cut off
// the objects after it.
int32_t TreadKTE::HighestObjectSection() const {
    const std::string prefix = "object "; // as ObjectSection names them
    int32_t highest = 0;
    for (const TobjectString& name : m_ini->SectionNames) {
        const std::string lower = platform::LowerAscii(name.text);
        int32_t n = 0;
        if (lower.compare(0, prefix.size(), prefix) == 0 && ParseInteger(lower.substr(prefix.size()), n) &&
            std::to_string(n) == lower.substr(prefix.size())) {
            highest = std::max(highest, n);
        }
    }
    return highest;
}

void TreadKTE::OpenAttributeTableForReading(int fieldCount) {
    ndDBF::TdbfMake make;
    // Column 0 holds the object's id, which is why the loops over fields in this code start at
    // column 1.
    make.AddField("ID", 'C', 15, 0);
    for (int k = 1; k <= fieldCount; ++k) {
        AddFieldColumn(make, IniString(*m_ini, "header", "field " + std::to_string(k), ""));
    }
    // Without the table the import goes on; the objects are then read without attributes.
    if (!make.MakeTable(attributeTable)) {
        TraceMessage("Cannot make the attribute table " + attributeTable + ": " + make.LastError());
        return;
    }
    m_attributes = std::make_unique<TdataRead>();
    m_attributes->Open(attributeTable);
    if (m_attributes->SourceKind == 0 || m_attributes->ColumnCount() == 0) {
        // A null table is the sign for no attributes that ReadObject tests, so one that did not
        // open must not stay.
        m_attributes.reset();
    }
}

void TreadKTE::GetExtents(double& outMinX, double& outMinY, double& outMaxX, double& outMaxY) const {
    outMinX = minX;
    outMinY = minY;
    outMaxX = maxX;
    outMaxY = maxY;
}

double TreadKTE::PercentDone() const {
    return objects > 0 ? static_cast<double>(objectsDone) / objects * 100.0 : 0.0;
}

// False means the end, but also an unknown type. In the second case the counter has already moved
// on, and the next call reads the following section.
bool TreadKTE::ReadObject(gobRec* obj) {
    if (obj == nullptr) {
        return false;
    }
    // Comes before the end test, so the caller's record is reset on a false result too.
    ResetObjectRecord(obj);
    if (!m_ini || objectsDone >= objects) {
        return false;
    }
    ++objectsDone;
    const std::string section = ObjectSection(objectsDone);
    const std::string type =
        platform::LowerAscii(TrimControlChars(IniString(*m_ini, section, "type", "point")));
    int loops = 0;
    if (type == "point") {
        obj->kind = ObjectPoint;
    } else if (type == "line") {
        obj->kind = ObjectLine;
    } else if (type == "arrow") {
        obj->kind = ObjectArrow;
    } else if (type == "polygon") {
        obj->kind = ObjectPolygon;
    } else if (type == "complex polygon") {
        obj->kind = ObjectPolygon;
        // If the loops key is missing or below 1, the vertices are read from the object's own
        // section like those of a simple polygon.
        obj->flags |= ObjectSeveralParts;
        loops = m_ini->ReadInteger(section, "loops", 0);
    } else if (type == "text") {
        obj->kind = ObjectText;
    } else if (type == "note") {
        obj->kind = ObjectNote;
    } else {
        return false;
    }
    if (obj->kind == ObjectText) {
        double height = m_ini->ReadFloat(section, "height", 5);
        if (height <= 0) {
            height = 5;
        }
        // Fills the first six parameter bytes, where WriteObject looks for the height.
        Real48(height).ToBytes(obj->params.data());
    } else if (obj->kind == ObjectNote) {
        int32_t colour = m_ini->ReadInteger(section, "colour", Yellow);
        if (colour < 0) {
            colour = PaleYellow;
        }
        StoreColour(*obj, colour);
    }
    const std::string id = IniString(*m_ini, section, "id", "none");
    std::string name = IniString(*m_ini, section, "name", "none");
    // An object without a name takes its id, and one without either is called none.
    if (name == "none") {
        name = id;
    }
    SetObjectString(obj->id, id);
    SetObjectString(obj->name, name);
    obj->styleNumber = std::max(0, m_ini->ReadInteger(section, "style", 0));
    if (loops < 1) {
        ReadVertices(obj, section);
    } else {
        ReadLoops(obj, section, loops);
    }
    // The same three kinds for which WriteObject writes attributes.
    if (m_attributes && (obj->kind == ObjectLine || obj->kind == ObjectPolygon || obj->kind == ObjectPoint)) {
        ReadAttributes(section, id);
    }
    return true;
}

// Appends to the vertices already there, so ReadLoops can call it once for each part.
void TreadKTE::ReadVertices(gobRec* obj, const std::string& section) {
    const int n = m_ini->ReadInteger(section, "coordinates", 0);
    if (obj->last != nullptr) {
        // Ends the previous part before a new one starts. On the first call there is no vertex yet
        // and nothing is marked.
        obj->last->flag |= NodePenUp;
    }
    const auto vertex = [&](int k) {
        std::string pair = IniString(*m_ini, section, std::to_string(k), "0,0");
        const size_t comma = pair.find(',');
        double x = 0, y = 0;
        // A coordinate that is no number becomes 0 by itself: "12.5" without a comma gives 12.5,0.
        if (!ParseReal(TrimControlChars(pair.substr(0, comma)), x)) {
            x = 0;
        }
        if (comma == std::string::npos || !ParseReal(TrimControlChars(pair.substr(comma + 1)), y)) {
            y = 0;
        }
        const Real48 rx(x * unitFactor), ry(y * unitFactor);
        // The first and last vertex of each part carry the keep flag, so k has to be the true
        // vertex number, also when a run of missing ones is shortened below.
        if (k == 1 || k == n) {
            AddObjectNodeFlagged(obj, NodeKeep, rx, ry);
        } else {
            AddObjectNode(obj, rx, ry);
        }
    };
    std::vector<std::string> keys;
    m_ini->ReadKeys(section, keys);
    // The ordinary case: the count is in proportion to the keys present, so the loop is bounded by
    // the size of the section.
    if (n <= static_cast<int>(keys.size()) + 1) {
        for (int k = 1; k <= n; ++k) {
            vertex(k);
        }
        return;
    }
    // A count far beyond the keys present: the missing vertices all read as 0,0, and after the
    // first of a run every further one only repeats the last vertex and sets its flag, so each
    // run comes down to its first and last vertex.
    std::vector<int> present;
    for (const std::string& key : keys) {
        int32_t k = 0;
        // Only keys in the exact form that the lambda asks for count; "01" would not be found as
        // vertex 1.
        if (ParseInteger(key, k) && k >= 1 && k <= n && std::to_string(k) == key) {
            present.push_back(k);
        }
    }
    std::sort(present.begin(), present.end());
    // Sorting and removing duplicates gives each vertex once and in ascending order, which the
    // walk over the gaps below relies on.
    present.erase(std::unique(present.begin(), present.end()), present.end());
    // With a count of 1000000 and keys 1, 2 and 5, the runs are 3 to 4 and 6 to 1000000, so seven
    // vertices are read in all. Neighbouring keys give an empty run with first above last.
    const auto missingRun = [&](int first, int last) {
        if (first <= last) {
            vertex(first);
            if (last > first) {
                vertex(last);
            }
        }
    };
    int done = 0;
    for (int k : present) {
        missingRun(done + 1, k - 1);
        vertex(k);
        done = k;
    }
    // The run after the last key present; it ends with vertex n, which receives the keep flag.
    missingRun(done + 1, n);
}

void TreadKTE::ReadLoops(gobRec* obj, const std::string& section, int loops) {
    if (loops <= static_cast<int>(m_ini->SectionNames.size())) {
        // A loop without a section has no coordinates, and reading it only marks the end of the
        // part before it.
        for (int j = 1; j <= loops; ++j) {
            ReadVertices(obj, section + "-loop " + std::to_string(j));
        }
        return;
    }
    // More loops announced than the file has sections: read the loop sections that exist in
    // order; a missing one only ends the part before it, which one pass does for all of them.
    const std::string prefix = platform::LowerAscii(section + "-loop ");
    std::vector<int> present;
    for (const TobjectString& name : m_ini->SectionNames) {
        const std::string lower = platform::LowerAscii(name.text);
        int32_t j = 0;
        if (lower.compare(0, prefix.size(), prefix) == 0 && ParseInteger(lower.substr(prefix.size()), j) &&
            j >= 1 && j <= loops && std::to_string(j) == lower.substr(prefix.size())) {
            present.push_back(j);
        }
    }
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());
    int done = 0;
    for (int j : present) {
        // With 9 loops announced and only sections 1 and 4 present, the gap before 4 ends part 1
        // here, and the missing loops 5 to 9 end part 4 after the loop.
        if (j > done + 1 && obj->last != nullptr) {
            obj->last->flag |= NodePenUp;
        }
        ReadVertices(obj, section + "-loop " + std::to_string(j));
        done = j;
    }
    if (done < loops && obj->last != nullptr) {
        obj->last->flag |= NodePenUp;
    }
}

void TreadKTE::ReadAttributes(const std::string& section, const std::string& id) {
    const std::string first = IniString(*m_ini, section, "field 1", "none");
    // An object without a first field, or with the text none in it, gets no record in the table at
    // all.
    if (first == "none") {
        return;
    }
    TdataRead& table = *m_attributes;
    const int record = table.AppendRecord();
    if (record < 0) {
        return;
    }
    table.SetText(0, record, id);
    // Column q takes its value from the key with the same number; the id went into column 0 above.
    for (int q = 1; q < table.ColumnCount(); ++q) {
        const std::string key = "field " + std::to_string(q);
        const std::string letter = table.ColumnLetter(q);
        if (letter == "C") {
            table.SetText(q, record, IniString(*m_ini, section, key, ""));
        } else if (letter == "D") {
            const std::string text = TrimControlChars(IniString(*m_ini, section, key, ""));
            TDateTime date = 0;
            // A blank date stays blank; any other text that is no date takes today's.
            if (!text.empty()) {
                table.SetDate(q, record, ParseFileDate(text, date) ? date : Now());
            }
        } else if (letter == "L") {
            // Only y in either case is true; a missing key or any other text is false.
            table.SetBoolean(q, record,
                             platform::LowerAscii(TrimControlChars(IniString(*m_ini, section, key, "N"))) ==
                                 "y");
        } else if (table.ColumnDecimals(q) > 0) {
            table.SetReal(q, record, m_ini->ReadFloat(section, key, 0));
        } else {
            table.SetInteger(q, record, m_ini->ReadInteger(section, key, 0));
        }
    }
}

// ---- writing

void TreadKTE::CreateFile(const std::string& name) {
    if (writing) {
        // An export still running is completed first, since its streams and paths are about to be
        // replaced.
        Finish();
    }
    fileName = name;
    // Streams a failed export left open.
    m_output.close();
    m_staging.close();
    // The output goes to the target's temporary path, and only Commit in Finish puts it in place
    // under the given name.
    if (!m_target.Open(name)) {
        throw KteWriteError("Cannot create the file " + name);
    }
    m_stagingPath = UnusedName(StagingFolder(), "kte", ".txt");
    try {
        OpenForWriting(m_output, m_outputBuffer, m_target.TemporaryPath(), name);
        OpenForWriting(m_staging, m_stagingBuffer, m_stagingPath, m_stagingPath);
    } catch (...) {
        // Closed before the target is abandoned, so that no open stream holds the temporary file.
        // The flag for writing is still false here, so the destructor does not try to finish this
        // export.
        m_output.close();
        m_target.Abandon();
        throw;
    }
    objectsDone = 0;
    writing = true;
    PutLine(m_output, "[header]", fileName);
    // The field list is known at the start and goes straight into the header; the counts and
    // extents have to wait for Finish.
    if (!attributeTable.empty()) {
        m_attributes = std::make_unique<TdataRead>();
        m_attributes->Open(attributeTable);
        if (m_attributes->SourceKind == 0 || m_attributes->ColumnCount() == 0) {
            m_attributes.reset();
        } else {
            WriteFieldList();
        }
    }
}

void TreadKTE::WriteFieldList() {
    TdataRead& table = *m_attributes;
    // Column 0 is the id, which each object writes under its own key, so it is not counted as a
    // field.
    PutLine(m_output, "fields=" + std::to_string(table.ColumnCount() - 1), fileName);
    for (int column = 1; column < table.ColumnCount(); ++column) {
        PutLine(m_output, "field " + std::to_string(column) + "=" + FieldLine(table, column), fileName);
    }
}

// Belongs before the first object of an export: CreateFile does not touch the extents, and a call
// between objects would start the section numbers at 1 again. The minimum starts above the
// maximum, so the first object sets both.
void TreadKTE::ResetExtents() {
    objectsDone = 0;
    minX = minY = EmptyExtent;
    maxX = maxY = -EmptyExtent;
}

void TreadKTE::StageLine(const std::string& line) {
    PutLine(m_staging, line, m_stagingPath);
}

void TreadKTE::WriteObjectAll(const gobRec* obj) {
    WriteObject(obj, true, true, true, "");
}

void TreadKTE::WriteObject(const gobRec* obj, bool withName, bool withStyle, bool withCoordinates,
                           const std::string& extraKeys) {
    if (obj == nullptr || !writing) {
        return;
    }
    // Parts are counted only when coordinates are wanted; otherwise a polygon of several parts is
    // written as a plain polygon without loops.
    const int parts = obj->kind == ObjectPolygon && withCoordinates ? CountParts(*obj) : 1;
    const char* type = TypeName(*obj, parts);
    // Leaving before the counter moves keeps the section numbers free of gaps, and the object does
    // not widen the extents.
    if (type == nullptr) {
        return;
    }
    // The extents grow by the box stored in the object, not by its vertices, so they are right
    // only if that box is up to date.
    GrowExtents(static_cast<double>(obj->xmin), static_cast<double>(obj->ymin), minX, minY, maxX, maxY);
    GrowExtents(static_cast<double>(obj->xmax), static_cast<double>(obj->ymax), minX, minY, maxX, maxY);
    ++objectsDone;
    const std::string section = ObjectSection(objectsDone);
    StageLine("");
    StageLine("[" + section + "]");
    StageLine(std::string("type=") + type);
    if (parts > 1) {
        StageLine("loops=" + std::to_string(parts));
    }
    StageLine("id=" + platform::Utf8ToWindows1252(GetObjectString(obj->id)));
    // The extra keys are a comma-separated list: "owner=12",note=a gives the lines owner=12 and
    // note=a. A piece without an equals sign is dropped, and a comma inside quotes separates as
    // well.
    for (size_t from = 0; !extraKeys.empty() && from <= extraKeys.size();) {
        // When no comma is left, the minimum turns the search result into the text's length; the
        // next start then lies beyond it and ends the loop.
        const size_t comma = std::min(extraKeys.find(',', from), extraKeys.size());
        const std::string piece = WithoutQuotes(TrimControlChars(extraKeys.substr(from, comma - from)));
        const size_t equals = piece.find('=');
        if (equals != std::string::npos) {
            StageLine(piece.substr(0, equals) + "=" + platform::Utf8ToWindows1252(piece.substr(equals + 1)));
        }
        from = comma + 1;
    }
    if (withName) {
        StageLine("name=" + platform::Utf8ToWindows1252(GetObjectString(obj->name)));
    }
    if (withStyle) {
        StageLine("style=" + std::to_string(obj->styleNumber));
    }
    if (m_attributes && (obj->kind == ObjectLine || obj->kind == ObjectPolygon || obj->kind == ObjectPoint)) {
        WriteAttributes(*obj);
    }
    if (obj->kind == ObjectText) {
        StageLine("height=" +
                  FormatFixedLong(static_cast<long double>(Real48::FromBytes(obj->params.data())), decimals));
        StageLine(std::string("justification=") + JustificationName(obj->placement));
        const long tenths = TextRotation(*obj);
        // No rotation key means an angle of 0.
        if (tenths != 0) {
            StageLine("rotation=" + FormatFixed(static_cast<double>(tenths) / 10.0, 1));
        }
    } else if (obj->kind == ObjectNote) {
        StageLine("colour=" + ColourText(StoredColour(*obj)));
    }
    if (!withCoordinates) {
        return;
    }
    // A single part stays in the object's own section, where ReadObject looks when there is no
    // loops key.
    if (parts <= 1) {
        WriteVertices(obj->first.get(), nullptr, obj->count);
        return;
    }
    const gobNodeRec* start = obj->first.get();
    for (int j = 1; start != nullptr; ++j) {
        const gobNodeRec* end = start;
        int32_t count = 1;
        // The pen-up vertex still belongs to the part it ends. Five vertices with pen-up on the
        // third give loop 1 with 3 vertices and loop 2 with 2.
        while ((end->flag & NodePenUp) == 0 && end->next != nullptr) {
            end = end->next.get();
            ++count;
        }
        StageLine("");
        StageLine("[" + section + "-loop " + std::to_string(j) + "]");
        WriteVertices(start, end->next.get(), count);
        start = end->next.get();
    }
}

// The vertex at the second pointer is not written; null there means up to the end of the list. The
// count goes out before the vertices, so the caller must have counted the same stretch.
void TreadKTE::WriteVertices(const gobNodeRec* from, const gobNodeRec* to, int32_t count) {
    StageLine("coordinates=" + std::to_string(count));
    // Vertex keys start at 1, as ReadVertices expects.
    int32_t k = 1;
    for (const gobNodeRec* vertex = from; vertex != to && vertex != nullptr;
         vertex = vertex->next.get(), ++k) {
        StageLine(std::to_string(k) + "=" + FormatFixedLong(static_cast<long double>(vertex->x), decimals) +
                  "," + FormatFixedLong(static_cast<long double>(vertex->y), decimals));
    }
}

void TreadKTE::WriteAttributes(const gobRec& obj) {
    TdataRead& table = *m_attributes;
    // Records are matched by the id in column 0. An object without a record gets no field keys and
    // reads back as one without attributes.
    const int record = table.FindRecord(0, GetObjectString(obj.id));
    if (record < 0) {
        return;
    }
    for (int column = 1; column < table.ColumnCount(); ++column) {
        const std::string letter = table.ColumnLetter(column);
        std::string value;
        if (letter == "C") {
            table.GetText(column, record, value);
            value = platform::Utf8ToWindows1252(value);
        } else if (letter == "D") {
            std::string raw;
            table.GetText(column, record, raw);
            // The raw text is tested first so that a blank date is written blank, which
            // ReadAttributes also leaves blank.
            value = TrimControlChars(raw).empty() ? "" : DayMonthYearText(table.GetDate(column, record));
        } else if (letter == "L") {
            value = table.GetBoolean(column, record) ? "Y" : "N";
        } else if (table.ColumnDecimals(column) > 0) {
            // Uses the decimals set for the whole export, not those of the column.
            value = FormatFixed(table.GetReal(column, record), decimals);
        } else {
            value = std::to_string(table.GetInteger(column, record));
        }
        StageLine("field " + std::to_string(column) + "=" + value);
    }
}

// Does nothing when no export is running, so calling it twice does no harm. The result appears
// under its own name only after the last step has succeeded.
void TreadKTE::Finish() {
    if (!writing) {
        return;
    }
    // Cleared first, so that after an exception below neither the destructor nor CreateFile runs
    // this a second time.
    writing = false;
    m_staging.close();
    const std::string stagingPath = m_stagingPath;
    // Deletes the staging file on every way out, exceptions included. The stream that reads it is
    // declared later and so is destroyed earlier, which closes the file before the deletion.
    struct RemoveStaging {
        std::string path;
        ~RemoveStaging() { DeleteFileIfThere(path); }
    } removeStaging{stagingPath};
    if (m_attributes) {
        m_attributes->Close();
        m_attributes.reset();
    }
    // The objects' last block reaches the staging file on closing; an export without it is none.
    if (m_staging.fail()) {
        m_output.close();
        m_target.Abandon();
        throw KteWriteError("Cannot write the staging file " + stagingPath);
    }
    // These keys continue the header section begun in CreateFile, so they must come before the
    // staged object sections.
    PutLine(m_output, "objects=" + std::to_string(objectsDone), fileName);
    PutLine(m_output, "min x=" + FormatFixed(minX, decimals), fileName);
    PutLine(m_output, "min y=" + FormatFixed(minY, decimals), fileName);
    PutLine(m_output, "max x=" + FormatFixed(maxX, decimals), fileName);
    PutLine(m_output, "max y=" + FormatFixed(maxY, decimals), fileName);
    // Vertices are written without conversion, and reading the file back uses a factor of 1.
    PutLine(m_output, "units=metres", fileName);
    std::ifstream staged(platform::NativePath(stagingPath), std::ios::binary);
    if (!staged) {
        m_output.close();
        m_target.Abandon();
        throw KteWriteError("Cannot read the staging file " + stagingPath);
    }
    char buffer[65536];
    // The last block is usually short: read then reports failure, but gcount tells how much
    // arrived. For 100000 bytes the blocks are 65536 and 34464, and the next read brings 0 and
    // ends the loop.
    while (staged.read(buffer, sizeof buffer) || staged.gcount() > 0) {
        m_output.write(buffer, staged.gcount());
        if (!m_output) {
            break;
        }
    }
    // Up to a megabyte may still be in the buffer; only flushing and closing show whether it
    // reached the disk, so both are checked before the commit.
    m_output.flush();
    const bool good = static_cast<bool>(m_output);
    m_output.close();
    if (!good || m_output.fail()) {
        m_target.Abandon();
        throw KteWriteError("Cannot write the file " + fileName);
    }
    if (!m_target.Commit()) {
        throw KteWriteError("Cannot put the file " + fileName + " in place");
    }
}
