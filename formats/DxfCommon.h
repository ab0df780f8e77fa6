// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What both DXF readers (`TreadDXF`, `TdxfIn`) and both DXF writers (`TreadDXF`, `Tdxf`) share:
// the value types of binary groups, number reading, the placement of block entities, the circle
// outline, the limits of block expansion and the R12 text writer.
//
// Lengths are drawing units, angles degrees in files and radians in `TdxfPlacement`.
namespace dxf {

// The first 22 bytes of a binary DXF file: this text, CR LF, the byte 26 and a zero.
inline constexpr std::string_view BinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
inline constexpr std::string_view BinarySentinelLine = "AutoCAD Binary DXF";

// The longest group value kept; longer values are cut to it.
inline constexpr size_t MaxValueLength = 255;

// Limits of block expansion: inserts nested deeper than this are not expanded, and the blocks
// of one file make at most so many objects (the entities they place and the inserts expanded,
// all levels together) and vertices.
inline constexpr int MaxInsertDepth = 32;
inline constexpr int64_t MaxExpandedObjects = 2'000'000;
inline constexpr int64_t MaxExpandedVertices = 10'000'000;

// Work of block expansion: objects (entities placed, inserts expanded) and their vertices.
struct TexpansionCost {
    int64_t objects = 0;
    int64_t vertices = 0;

    // True when either count is above the other's.
    bool Exceeds(const TexpansionCost& limit) const {
        return objects > limit.objects || vertices > limit.vertices;
    }
};

// The bound of one file's block expansion (`MaxExpandedObjects`, `MaxExpandedVertices`).
inline constexpr TexpansionCost ExpansionLimit{MaxExpandedObjects, MaxExpandedVertices};

// The bound the readers start with: `ExpansionLimit`, unless a process that must answer quickly
// whatever it reads (a fuzz target) lowered it for every reader it makes afterwards.
TexpansionCost DefaultExpansionLimit();
void SetDefaultExpansionLimit(const TexpansionCost& limit);

// The text of a log line for an insert its file's bound does not admit.
std::string ExpansionRefusedText(const std::string& blockName, const TexpansionCost& limit);

// Weighs an insert before it is expanded: what it would make, counted across all levels, against
// what the file's bound leaves. The readers give each block's own work (its entities, without
// its inserts) and the blocks its inserts name; the weighing follows the inserts as the readers
// expand them (a block is not expanded inside itself, nor below `MaxInsertDepth` levels) but
// touches no entity, so that a bomb of blocks, each inserting the next several times, is refused
// before any of it is read. Blocks that cannot reach themselves are weighed level by level, each
// block once per level; one that can is weighed by walking its inserts, and the walks of one file
// together are bounded, so that no file makes the weighing itself slow.
class TblockWeights {
public:
    // `own[i]` is the work of block i's entities; `inserts[i]` the blocks its inserts name, in
    // their order (-1 for a name no block has). Forgets what was admitted.
    void Reset(std::vector<TexpansionCost> own, std::vector<std::vector<int32_t>> inserts);
    // Forgets what was admitted, for reading the file again from its start.
    void Restart();
    // An insert of the block outside any block: true, with its work counted as admitted, when
    // it fits the limit beside what was admitted before.
    bool Admit(int32_t block, const TexpansionCost& limit);
    const TexpansionCost& Admitted() const { return m_admitted; }

private:
    enum class Weighed { NotYet, Known, TooMuch };
    struct Weight {
        Weighed state = Weighed::NotYet;
        TexpansionCost cost;
    };
    // The work of one insert of the block, or TooMuch once it passes `room`.
    Weight Weigh(int32_t block, const TexpansionCost& room);
    // What the entities and inserts of a block that cannot reach itself make when the block is
    // open at the level (1 for an insert outside blocks); counts saturate far above any bound.
    TexpansionCost Contents(int32_t block, int level);
    Weight Walk(int32_t block, const TexpansionCost& room);
    // Marks the blocks from which a block inserted inside itself can be reached.
    void FindCycles();

    std::vector<TexpansionCost> m_own;
    std::vector<std::vector<int32_t>> m_inserts;
    std::vector<bool> m_reachesCycle;
    std::unordered_map<int64_t, TexpansionCost> m_contents; // by block and level
    std::vector<Weight> m_weights;
    std::vector<bool> m_expanding; // per block: on the walk's stack
    TexpansionCost m_admitted;
    int64_t m_walkLeft = 0;
};

enum class ValueType { Text, Real, Int16, Int32, Int64, Byte, Binary };
// The value type of a group code in binary DXF, as the published reference lays them out.
ValueType BinaryValueType(int code);

// The number of a group value; the text is read with a point as decimal separator whatever the
// locale, leading and trailing blanks ignored, and a text that is no number gives 0 (`ok`
// false).
double ParseReal(std::string_view text, bool* ok = nullptr);
int32_t ParseInteger(std::string_view text, bool* ok = nullptr);
// Control characters and blanks at both ends removed.
std::string_view TrimControl(std::string_view text);
// A text value as read from a file: UTF-8 when it is valid UTF-8, else Windows-1252.
std::string TextFromFile(std::string_view bytes);

// The placement of an entity of a block: p' = insertion + R(rotation) S(scale) (p - base),
// composed over nested inserts (the outermost applied last).
class TdxfPlacement {
public:
    TdxfPlacement() = default;
    // One insert: base point of its block, insertion point, scales, rotation in degrees
    // (counterclockwise).
    static TdxfPlacement Insert(double baseX, double baseY, double insertX, double insertY, double scaleX,
                                double scaleY, double rotationDegrees);
    // This placement applied after `inner`: the entities of a block inserted inside the block
    // this placement places.
    TdxfPlacement Then(const TdxfPlacement& inner) const;
    void Apply(double& x, double& y) const;
    bool IsIdentity() const;
    // How much a length (a radius, a text height) is scaled: the x scale of the composition.
    double LengthScale() const;

private:
    // x' = a x + b y + e, y' = c x + d y + f.
    double m_a = 1, m_b = 0, m_c = 0, m_d = 1, m_e = 0, m_f = 0;
};

// The copies of an array insert (MINSERT): columns x rows of the block, the grid spacing along
// the insert's own axes (turned by its rotation, not scaled). A plain insert is one copy.
struct TinsertArray {
    int32_t columns = 1;
    int32_t rows = 1;
    double columnSpacing = 0;
    double rowSpacing = 0;

    // At least one copy: counts below 1 read as 1.
    int64_t Copies() const { return int64_t{std::max(columns, 1)} * std::max(rows, 1); }
    // The placement of copy `copy` (row by row) of an insert of the block.
    TdxfPlacement CopyPlacement(int64_t copy, double baseX, double baseY, double insertX, double insertY,
                                double scaleX, double scaleY, double rotationDegrees) const;
};

// The 91 outline points of a circle: at bearings 0, 4, 8 ... 360 degrees from north towards
// east, (cx + r sin a, cy + r cos a).
void CirclePoints(double centreX, double centreY, double radius,
                  const std::function<void(double, double)>& add);

// A layer name as written: every blank replaced by "_".
std::string LayerNameForFile(std::string_view name);
// A text as written: CR, LF and other line breaks become blanks, then Windows-1252.
std::string TextForFile(std::string_view text);
// An extents value right-aligned in 15 characters: with the decimals, fewer decimals when it
// would not fit, else in exponent form.
std::string ExtentsValue(double value, int decimals);

// The lines of an R12 ASCII DXF drawing, for both writers: each line goes to the text buffer
// with CR LF; the owner hands the buffer to its file whenever it likes (`TakeText`) and keeps
// the byte count, so that the extents placeholders can be written over at the end.
class TdxfR12Writer {
public:
    explicit TdxfR12Writer(int decimals) : m_decimals(decimals) {}
    void SetDecimals(int decimals) { m_decimals = decimals; }
    int Decimals() const { return m_decimals; }

    // HEADER with placeholder extents, the LAYER table when layers are given, and the start of
    // ENTITIES.
    void Header(const std::vector<std::string>& layers);
    void Line(const std::string& layer, double x1, double y1, double x2, double y2);
    // A LINE for two points, else a POLYLINE with VERTEX records and SEQEND.
    void Chain(const std::string& layer, const std::vector<std::pair<double, double>>& points);
    void Point(const std::string& layer, double x, double y);
    // The text's alignment is written (groups 72, 11, 21, 31) when it is not 0.
    void Text(const std::string& layer, double x, double y, double height, const std::string& text,
              double angleDegrees, int alignment);
    // ENDSEC and EOF.
    void Trailer();
    // The text written over the placeholders, starting at `ExtentsOffset`.
    std::string ExtentsText(double minX, double minY, double maxX, double maxY) const;

    // Bytes written so far (handed over or not).
    int64_t Written() const { return m_flushed + static_cast<int64_t>(m_text.size()); }
    int64_t ExtentsOffset() const { return m_extentsOffset; }
    // The text collected since the last call, emptied.
    std::string TakeText();
    size_t Pending() const { return m_text.size(); }

private:
    void Put(std::string_view line);
    void Coordinate(std::string_view code, double value);

    int m_decimals;
    std::string m_text;
    int64_t m_flushed = 0;
    int64_t m_extentsOffset = 0;
};

} // namespace dxf
