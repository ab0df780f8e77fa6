// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/DxfCommon.h"

#include "base/NumberFormat.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace dxf {

namespace {

// Reads DXF group values into numbers and text, places the contents of block inserts, writes R12
// ASCII drawings and decides which inserts may be expanded. Writer calls follow the order of the
// file: `Header`, the entities, `Trailer`; `TakeText` may drain the buffer in between, and
// `ExtentsText` finally replaces the placeholders at `ExtentsOffset`. For expansion,
// `TblockWeights::Reset` stores which block inserts which and marks those that reach a cycle.
// `Admit` then weighs an outermost insert through `Contents`, or through `Walk` when a cycle is
// reachable, and adds what fits to a total that lasts until `Restart`.
bool Within(int code, int low, int high) {
    return code >= low && code <= high;
}

// Placeholders and final extents share this width, so that the real values can overwrite the
// placeholders without moving a byte behind them.
constexpr size_t ExtentsWidth = 15;

// Inserts looked at by all walks of one file together. Only blocks that can insert themselves,
// which no drawing program writes, are walked; their expansion is refused past this.
constexpr int64_t WeighingWalk = 250'000;
// Where counts of work stop growing: far above any bound, far below overflow.
constexpr int64_t Saturated = int64_t{1} << 60;

// Pads on the left only; a text already at or above the width comes back unchanged, never cut.
std::string RightAligned(std::string text, size_t width) {
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

} // namespace

// The ranges do not overlap, so the order of the tests is free. Both ends are inclusive: 1070 is
// an Int16 while 1071 is an Int32. A code in none of them, such as 0, 8 or 1000, is text.
ValueType BinaryValueType(int code) {
    if (Within(code, 310, 319) || code == 1004) {
        return ValueType::Binary;
    }
    if (Within(code, 290, 299)) {
        return ValueType::Byte;
    }
    if (Within(code, 60, 79) || Within(code, 170, 179) || Within(code, 270, 289) || Within(code, 370, 389) ||
        Within(code, 400, 409) || Within(code, 1060, 1070)) {
        return ValueType::Int16;
    }
    if (Within(code, 90, 99) || Within(code, 420, 459) || code == 1071) {
        return ValueType::Int32;
    }
    if (Within(code, 160, 169)) {
        return ValueType::Int64;
    }
    if (Within(code, 10, 59) || Within(code, 110, 149) || Within(code, 210, 239) || Within(code, 460, 469) ||
        Within(code, 1010, 1059)) {
        return ValueType::Real;
    }
    return ValueType::Text;
}

std::string_view TrimControl(std::string_view text) {
    // The cast matters where `char` is signed: a byte such as 0xE9 would otherwise be negative,
    // compare below the blank and be trimmed off as a control character.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

double ParseReal(std::string_view text, bool* ok) {
    text = TrimControl(text);
    // `std::from_chars` accepts a leading minus but no plus, so "+2.5" would fail without this
    // step.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // `from_chars` also reads "inf" and "nan", which `isfinite` turns down. It stops at the first
    // character that does not belong to the number, and the rest is not looked at: "12 mm" gives
    // 12.
    const bool good = !text.empty() && result.ec == std::errc() && std::isfinite(value);
    if (ok != nullptr) {
        *ok = good;
    }
    return good ? value : 0.0;
}

int32_t ParseInteger(std::string_view text, bool* ok) {
    text = TrimControl(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number beyond 32 bits, such as 2147483648, sets an error and gives 0. Reading stops at a
    // decimal point, so "3.7" gives 3.
    const bool good = !text.empty() && result.ec == std::errc();
    if (ok != nullptr) {
        *ok = good;
    }
    return good ? value : 0;
}

std::string TextFromFile(std::string_view bytes) {
    return platform::IsValidUtf8(bytes) ? std::string(bytes) : platform::Windows1252ToUtf8(bytes);
}

TdxfPlacement TdxfPlacement::Insert(double baseX, double baseY, double insertX, double insertY, double scaleX,
                                    double scaleY, double rotationDegrees) {
    const double angle = rotationDegrees * std::numbers::pi / 180.0;
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    TdxfPlacement p;
    p.m_a = cosine * scaleX;
    p.m_b = -sine * scaleY;
    p.m_c = sine * scaleX;
    p.m_d = cosine * scaleY;
    // The shift is chosen so that the base point lands on the insertion point. With base (1, 0),
    // insertion (10, 5), both scales 2 and 90 degrees, a = 0, b = -2, c = 2 and d = 0, hence e =
    // 10 and f = 3; the point (1, 0) then maps to (10, 2 + 3) = (10, 5).
    p.m_e = insertX - (p.m_a * baseX + p.m_b * baseY);
    p.m_f = insertY - (p.m_c * baseX + p.m_d * baseY);
    return p;
}

// The matrix product of this placement and `inner`. It does not commute: swapping the two would
// apply the outer insert first and misplace nested entities. The inner shift passes through the
// outer matrix before the outer shift is added.
TdxfPlacement TdxfPlacement::Then(const TdxfPlacement& inner) const {
    TdxfPlacement p;
    p.m_a = m_a * inner.m_a + m_b * inner.m_c;
    p.m_b = m_a * inner.m_b + m_b * inner.m_d;
    p.m_c = m_c * inner.m_a + m_d * inner.m_c;
    p.m_d = m_c * inner.m_b + m_d * inner.m_d;
    p.m_e = m_a * inner.m_e + m_b * inner.m_f + m_e;
    p.m_f = m_c * inner.m_e + m_d * inner.m_f + m_f;
    return p;
}

void TdxfPlacement::Apply(double& x, double& y) const {
    // `x` is overwritten before `y` is worked out, and `y` needs the old value.
    const double px = x;
    x = m_a * px + m_b * y + m_e;
    y = m_c * px + m_d * y + m_f;
}

// Compares exactly, without a tolerance: a turn by 360 degrees leaves a tiny sine through rounding
// and does not count as identity.
bool TdxfPlacement::IsIdentity() const {
    return m_a == 1 && m_b == 0 && m_c == 0 && m_d == 1 && m_e == 0 && m_f == 0;
}

// The length of the image of the x unit vector. For a single insert that is the absolute x scale,
// so mirroring drops out and a differing y scale has no effect.
double TdxfPlacement::LengthScale() const {
    return std::hypot(m_a, m_c);
}

TdxfPlacement TinsertArray::CopyPlacement(int64_t copy, double baseX, double baseY, double insertX,
                                          double insertY, double scaleX, double scaleY,
                                          double rotationDegrees) const {
    // Counts below 1 become 1, which also keeps the divisions below from dividing by zero. With 3
    // columns, copy 4 is in column 4 % 3 = 1 and row 4 / 3 = 1.
    const int64_t perRow = std::max(columns, 1);
    const double alongX = static_cast<double>(copy % perRow) * columnSpacing;
    const double alongY = static_cast<double>(copy / perRow) * rowSpacing;
    const double angle = rotationDegrees * std::numbers::pi / 180.0;
    // Turns the grid offset by the insert's rotation and leaves the scales out. An offset of 10
    // along the columns and 20 along the rows becomes (-20, 10) at 90 degrees.
    const double offsetX = alongX * std::cos(angle) - alongY * std::sin(angle);
    const double offsetY = alongX * std::sin(angle) + alongY * std::cos(angle);
    return TdxfPlacement::Insert(baseX, baseY, insertX + offsetX, insertY + offsetY, scaleX, scaleY,
                                 rotationDegrees);
}

void CirclePoints(double centreX, double centreY, double radius,
                  const std::function<void(double, double)>& add) {
    // Counting in whole degrees keeps rounding from building up and makes sure 360 is reached, so
    // the last point repeats the first, up to rounding, and closes the outline.
    for (int degrees = 0; degrees <= 360; degrees += 4) {
        const double angle = degrees * std::numbers::pi / 180.0;
        add(centreX + radius * std::sin(angle), centreY + radius * std::cos(angle));
    }
}

std::string LayerNameForFile(std::string_view name) {
    std::string text(name);
    // Works on the UTF-8 bytes before the conversion; the bytes of a multi-byte character are all
    // above 127, so none is mistaken for a blank.
    for (char& c : text) {
        if (c == ' ') {
            c = '_';
        }
    }
    return platform::Utf8ToWindows1252(text);
}

std::string TextForFile(std::string_view text) {
    std::string plain(text);
    for (char& c : plain) {
        // A line break left inside the value would end its line early, and each following code and
        // value line would be read shifted. CR LF becomes two blanks.
        if (c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            c = ' ';
        }
    }
    return platform::Utf8ToWindows1252(plain);
}

std::string ExtentsValue(double value, int decimals) {
    // Drops one decimal at a time until the text fits, so the precision lost is the least
    // possible: twelve digits before the point leave room for two decimals.
    for (int places = std::max(decimals, 0); places >= 0; --places) {
        std::string text = FormatFixed(value, places);
        if (text.size() <= ExtentsWidth) {
            return RightAligned(std::move(text), ExtentsWidth);
        }
    }
    // Exponent form: "-9.87654321e+32" is 15 characters at most with 8 digits behind the point.
    for (int places = 8; places >= 0; --places) {
        // With at most 8 decimals the longest result is 16 characters, as in "-1.00000000e+300",
        // well within the buffer; that value fits with 7 decimals. `to_chars` writes no
        // terminating zero, hence the string is built up to `result.ptr`.
        char buffer[64];
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, places);
        std::string text(buffer, result.ptr);
        if (text.size() <= ExtentsWidth) {
            return RightAligned(std::move(text), ExtentsWidth);
        }
    }
    return RightAligned("0", ExtentsWidth);
}

void TdxfR12Writer::Put(std::string_view line) {
    m_text.append(line);
    m_text.append("\r\n");
}

void TdxfR12Writer::Coordinate(std::string_view code, double value) {
    Put(code);
    Put(FormatFixed(value, m_decimals));
}

void TdxfR12Writer::Header(const std::vector<std::string>& layers) {
    for (const char* line : {"  0", "SECTION", "  2", "HEADER", "  9", "$EXTMIN", " 10"}) {
        Put(line);
    }
    // Taken right after the " 10" line, so it is the offset of the first placeholder's first byte.
    // The lines from here to the last placeholder must match `ExtentsText` byte for byte; a line
    // changed in one place must be changed in the other.
    m_extentsOffset = Written();
    const std::string placeholder = RightAligned(FormatFixed(0, std::max(m_decimals, 0)), ExtentsWidth);
    Put(placeholder);
    Put(" 20");
    Put(placeholder);
    Put("  9");
    Put("$EXTMAX");
    Put(" 10");
    Put(placeholder);
    Put(" 20");
    Put(placeholder);
    Put("  0");
    Put("ENDSEC");
    // Without layers the whole TABLES section is left out rather than written empty.
    if (!layers.empty()) {
        for (const char* line : {"  0", "SECTION", "  2", "TABLES", "  0", "TABLE", "  2", "LAYER", " 70"}) {
            Put(line);
        }
        Put(RightAligned(std::to_string(layers.size()), 6));
        for (const std::string& layer : layers) {
            Put("  0");
            Put("LAYER");
            Put("  2");
            Put(LayerNameForFile(layer));
            for (const char* line : {" 70", "     0", " 62", "     1", "  6", "CONTINUOUS"}) {
                Put(line);
            }
        }
        for (const char* line : {"  0", "ENDTAB", "  0", "ENDSEC"}) {
            Put(line);
        }
    }
    for (const char* line : {"  0", "SECTION", "  2", "ENTITIES"}) {
        Put(line);
    }
}

void TdxfR12Writer::Line(const std::string& layer, double x1, double y1, double x2, double y2) {
    Put("  0");
    Put("LINE");
    Put("  8");
    Put(LayerNameForFile(layer));
    Coordinate(" 10", x1);
    Coordinate(" 20", y1);
    Coordinate(" 11", x2);
    Coordinate(" 21", y2);
}

// No closed flag is written, so a ring must repeat its first point at the end. An empty or
// one-point chain still gives a POLYLINE, with no or one VERTEX.
void TdxfR12Writer::Chain(const std::string& layer, const std::vector<std::pair<double, double>>& points) {
    if (points.size() == 2) {
        Line(layer, points[0].first, points[0].second, points[1].first, points[1].second);
        return;
    }
    const std::string name = LayerNameForFile(layer);
    Put("  0");
    Put("POLYLINE");
    Put("  8");
    Put(name);
    // Group 66 with the value 1 announces that VERTEX records follow, up to the SEQEND.
    Put("  66");
    Put("1");
    for (const auto& [x, y] : points) {
        Put("  0");
        Put("VERTEX");
        Put("  8");
        Put(name);
        Coordinate(" 10", x);
        Coordinate(" 20", y);
        Put(" 30");
        Put("0");
    }
    Put("  0");
    Put("SEQEND");
}

void TdxfR12Writer::Point(const std::string& layer, double x, double y) {
    Put("  0");
    Put("POINT");
    Put("  8");
    Put(LayerNameForFile(layer));
    Coordinate(" 10", x);
    Coordinate(" 20", y);
    Put(" 30");
    Put("0");
}

void TdxfR12Writer::Text(const std::string& layer, double x, double y, double height, const std::string& text,
                         double angleDegrees, int alignment) {
    Put("  0");
    Put("TEXT");
    Put("  8");
    Put(LayerNameForFile(layer));
    Coordinate(" 10", x);
    Coordinate(" 20", y);
    Put(" 30");
    Put("0");
    Coordinate(" 40", height);
    Put("  1");
    Put(TextForFile(text));
    Put(" 50");
    // The angle has two decimals whatever the writer's setting for coordinates.
    Put(FormatFixed(angleDegrees, 2));
    // An aligned text is placed by its second point, groups 11 and 21, so the position is repeated
    // there.
    if (alignment != 0) {
        Put(" 72");
        Put(std::to_string(alignment));
        Coordinate(" 11", x);
        Coordinate(" 21", y);
        Put(" 31");
        Put("0");
    }
    Put("  7");
    Put("STANDARD");
}

// The first ENDSEC closes the ENTITIES section that `Header` left open, so this must come after
// the last entity.
void TdxfR12Writer::Trailer() {
    Put("  0");
    Put("ENDSEC");
    Put("  0");
    Put("EOF");
}

// Depends on `ExtentsValue` filling its 15 characters: four values and the lines between them make
// 97 bytes, whatever the numbers.
std::string TdxfR12Writer::ExtentsText(double minX, double minY, double maxX, double maxY) const {
    return ExtentsValue(minX, m_decimals) + "\r\n 20\r\n" + ExtentsValue(minY, m_decimals) +
           "\r\n  9\r\n$EXTMAX\r\n 10\r\n" + ExtentsValue(maxX, m_decimals) + "\r\n 20\r\n" +
           ExtentsValue(maxY, m_decimals) + "\r\n";
}

std::string TdxfR12Writer::TakeText() {
    // Counted before the buffer is emptied, so `Written` gives the same result before and after
    // the call and offsets stay true to the file.
    m_flushed += static_cast<int64_t>(m_text.size());
    std::string text;
    text.swap(m_text);
    return text;
}

namespace {

// Made on first use, so it does not depend on the order in which static objects are initialised.
// The reference lets the setter change it, while readers of the limit get a copy.
TexpansionCost& DefaultLimit() {
    static TexpansionCost limit = ExpansionLimit;
    return limit;
}

} // namespace

TexpansionCost DefaultExpansionLimit() {
    return DefaultLimit();
}

void SetDefaultExpansionLimit(const TexpansionCost& limit) {
    DefaultLimit() = limit;
}

std::string ExpansionRefusedText(const std::string& blockName, const TexpansionCost& limit) {
    return "block " + blockName + " not expanded: the blocks of one file may make at most " +
           std::to_string(limit.objects) + " objects and " + std::to_string(limit.vertices) + " vertices";
}

void TblockWeights::Reset(std::vector<TexpansionCost> own, std::vector<std::vector<int32_t>> inserts) {
    m_own = std::move(own);
    m_inserts = std::move(inserts);
    // Gives every block a list, empty when none was passed, so later code can index `m_inserts`
    // with any valid block number.
    m_inserts.resize(m_own.size());
    for (std::vector<int32_t>& names : m_inserts) {
        for (int32_t& target : names) {
            // A target past the last block is treated like an unknown name. This has to precede
            // `FindCycles`, which indexes with every target that is not negative.
            if (target >= static_cast<int32_t>(m_own.size())) {
                target = -1;
            }
        }
    }
    FindCycles();
    // Cached contents belong to the old blocks. `Restart` keeps them, since they depend on the
    // blocks alone and not on what was admitted.
    m_contents.clear();
    Restart();
}

void TblockWeights::Restart() {
    // What did not fit a smaller room may fit the whole bound again.
    m_weights.assign(m_own.size(), Weight{});
    m_admitted = TexpansionCost{};
    m_walkLeft = WeighingWalk;
}

void TblockWeights::FindCycles() {
    // A depth-first search without recursion: an insert of a block still being searched closes
    // a cycle, and a block reaches one when any block it inserts does.
    enum : uint8_t { Unseen, Open, Done };
    std::vector<uint8_t> state(m_own.size(), Unseen);
    m_reachesCycle.assign(m_own.size(), false);
    struct Frame {
        int32_t block;
        size_t next;
    };
    std::vector<Frame> frames;
    for (size_t root = 0; root < m_own.size(); ++root) {
        if (state[root] != Unseen) {
            continue;
        }
        state[root] = Open;
        frames.push_back({static_cast<int32_t>(root), 0});
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const auto current = static_cast<size_t>(frame.block);
            const std::vector<int32_t>& names = m_inserts[current];
            if (frame.next >= names.size()) {
                state[current] = Done;
                frames.pop_back();
                // Hands the finding up to the inserting block. If 0 inserts 1, 1 inserts 2 and 2
                // inserts 1, block 2 meets 1 still open and is marked, then 1, then 0, although 0
                // is not itself part of the cycle.
                if (!frames.empty() && m_reachesCycle[current]) {
                    m_reachesCycle[static_cast<size_t>(frames.back().block)] = true;
                }
                continue;
            }
            const int32_t target = names[frame.next++];
            if (target < 0) {
                continue;
            }
            const auto next = static_cast<size_t>(target);
            if (state[next] == Open) {
                m_reachesCycle[current] = true;
            } else if (state[next] == Done) {
                // The mark of a finished block is final, as everything below it has been searched,
                // so it can be taken over without searching again.
                m_reachesCycle[current] = m_reachesCycle[current] || m_reachesCycle[next];
            } else {
                state[next] = Open;
                // `push_back` may move the frames and leave `frame` dangling, so nothing may use
                // it after this; `next` was already advanced above.
                frames.push_back({target, 0});
            }
        }
    }
}

bool TblockWeights::Admit(int32_t block, const TexpansionCost& limit) {
    if (block < 0 || static_cast<size_t>(block) >= m_own.size()) {
        return false;
    }
    // What the limit leaves beside the inserts admitted so far. The limit must not be raised
    // between calls without `Restart`, because refusals are remembered.
    const TexpansionCost room{limit.objects - m_admitted.objects, limit.vertices - m_admitted.vertices};
    Weight& weight = m_weights[static_cast<size_t>(block)];
    // The room only shrinks: a block that did not fit once never fits again.
    if (weight.state == Weighed::NotYet) {
        weight = Weigh(block, room);
    }
    // A known cost is checked again, since the room may have shrunk. With a limit of 100 objects
    // and a block costing 40, two inserts are admitted and the third finds 20 left and is refused,
    // as is every later one.
    if (weight.state == Weighed::TooMuch || weight.cost.Exceeds(room)) {
        weight.state = Weighed::TooMuch;
        return false;
    }
    m_admitted.objects += weight.cost.objects;
    m_admitted.vertices += weight.cost.vertices;
    return true;
}

TblockWeights::Weight TblockWeights::Weigh(int32_t block, const TexpansionCost& room) {
    if (m_reachesCycle[static_cast<size_t>(block)]) {
        return Walk(block, room);
    }
    // The insert itself is one object of work, whatever its block holds.
    TexpansionCost cost = Contents(block, 1);
    // Capped before adding, as `Contents` may go slightly past the cap by counting inserts.
    cost.objects = std::min(cost.objects, Saturated) + 1;
    return {cost.Exceeds(room) ? Weighed::TooMuch : Weighed::Known, cost};
}

// Must not be called for a block that reaches a cycle. A block of 5 entities that inserts a block
// of 3 entities twice gives 5 + 2 * (1 + 3) = 13 objects, and `Weigh` makes that 14 with the outer
// insert.
TexpansionCost TblockWeights::Contents(int32_t block, int level) {
    // Levels run from 1 to `MaxInsertDepth`, so this multiplier keeps the keys of different blocks
    // apart.
    const int64_t key = static_cast<int64_t>(block) * (MaxInsertDepth + 1) + level;
    if (const auto known = m_contents.find(key); known != m_contents.end()) {
        return known->second;
    }
    // No block below this one is open above it (it would reach itself), so only the level
    // limits what opens: the work of a block at a level is the same wherever it is inserted.
    TexpansionCost cost = m_own[static_cast<size_t>(block)];
    for (const int32_t target : m_inserts[static_cast<size_t>(block)]) {
        // An insert costs its reading whether or not it is expanded.
        ++cost.objects;
        if (target >= 0 && level < MaxInsertDepth) {
            const TexpansionCost inner = Contents(target, level + 1);
            // Both terms stay near 2^60 at most, so their sum fits in 64 bits before it is capped.
            cost.objects = std::min(cost.objects + inner.objects, Saturated);
            cost.vertices = std::min(cost.vertices + inner.vertices, Saturated);
        }
    }
    m_contents.emplace(key, cost);
    return cost;
}

TblockWeights::Weight TblockWeights::Walk(int32_t block, const TexpansionCost& room) {
    TexpansionCost cost{1 + m_own[static_cast<size_t>(block)].objects,
                        m_own[static_cast<size_t>(block)].vertices};
    if (cost.Exceeds(room)) {
        return {Weighed::TooMuch, {}};
    }
    struct Frame {
        int32_t block;
        size_t next;
    };
    std::vector<Frame> frames{{block, 0}};
    std::vector<bool>& expanding = m_expanding;
    // Cleared on every walk, because one that gave up early leaves marks behind.
    expanding.assign(m_own.size(), false);
    expanding[static_cast<size_t>(block)] = true;
    while (!frames.empty()) {
        Frame& frame = frames.back();
        const std::vector<int32_t>& names = m_inserts[static_cast<size_t>(frame.block)];
        if (frame.next >= names.size()) {
            // The mark covers only the time the block is on the stack, so it can be expanded again
            // beside itself, though not inside itself.
            expanding[static_cast<size_t>(frame.block)] = false;
            frames.pop_back();
            continue;
        }
        const int32_t target = names[frame.next++];
        ++cost.objects;
        // The budget is shared by all walks since the last `Restart`: once it is spent, any
        // further walk is refused at its first insert. Stopping as soon as the room is passed also
        // keeps the counts small, so no cap is needed here.
        if (--m_walkLeft < 0 || cost.Exceeds(room)) {
            return {Weighed::TooMuch, {}};
        }
        // The number of frames is the level of the open block, so this is the same depth limit as
        // in `Contents`. A skipped insert has still been counted: a block of 2 entities that
        // inserts itself once costs 1 + 2 + 1 = 4 objects.
        if (target < 0 || frames.size() >= static_cast<size_t>(MaxInsertDepth) ||
            expanding[static_cast<size_t>(target)]) {
            continue;
        }
        const TexpansionCost& own = m_own[static_cast<size_t>(target)];
        cost.objects += own.objects;
        cost.vertices += own.vertices;
        if (cost.Exceeds(room)) {
            return {Weighed::TooMuch, {}};
        }
        expanding[static_cast<size_t>(target)] = true;
        frames.push_back({target, 0});
    }
    return {Weighed::Known, cost};
}

} // namespace dxf
