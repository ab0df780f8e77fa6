// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/TStyleRec.h"

#include "base/NumberFormat.h"
#include "base/ShortTextField.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nUtils.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

// Fills, corrects, tints and edits style records in place, each function touching its own fields
// at fixed byte offsets so that the other bytes survive. Text settings pass through a key table
// that gives the offset and the conversion of a field. The tint functions read the global
// StyleTint, and DefaultStyle leaves the name it gave in LastStyleName. Storing and taking a
// drawing style number are a pair: both use the word that may also hold a large set symbol code,
// so the second undoes the move made by the first.
int StyleTint = 0;
std::string LastStyleName;

namespace {

struct DefaultRow {
    const char* name;
    uint8_t red, green, blue;
};

// Indexed by the style number modulo 17. "dark gray" is lighter than "mid gray", as it always
// was: stored styles and legends rely on these colours.
constexpr std::array<DefaultRow, 17> kDefaultRows{{
    {"default", 255, 255, 192},
    {"light green", 128, 255, 0},
    {"rich green", 0, 255, 0},
    {"tree green", 0, 128, 0},
    {"dark green", 0, 64, 0},
    {"cream", 255, 255, 232},
    {"pale yellow", 255, 255, 128},
    {"yellow", 255, 255, 0},
    {"pale blue", 128, 255, 255},
    {"light blue", 0, 255, 255},
    {"blue gray 1", 0, 128, 128},
    {"blue gray 2", 0, 64, 128},
    {"rich blue", 0, 0, 255},
    {"dark blue", 0, 0, 128},
    {"light gray", 192, 192, 192},
    {"mid gray", 128, 128, 128},
    {"dark gray", 130, 130, 130},
}};

constexpr int kHighlightStyle = 100;
constexpr int kOutlineStyle = 101;
constexpr uint32_t kWhite = 0xFFFFFF;
// An exponent byte e gives the leading bit the worth 2^(e - 129), so 1.0 is stored with exponent
// byte 129.
constexpr int kReal48Bias = 129;

// Both signature bytes and the drawing-file style number live in fixed places; the helpers
// here touch nothing else.
uint16_t WordAt(const StyleRecordBytes& style, size_t offset) {
    return platform::ReadU16LE(style.data() + offset);
}
void PutWord(StyleRecordBytes& style, size_t offset, uint16_t value) {
    platform::WriteU16LE(style.data() + offset, value);
}

// Both tests are needed: without the set flag, code 255 means a plain label and the word at 172
// holds no symbol code.
bool TakesHighSetSymbol(const StyleRecordBytes& style) {
    return (style[StyleOffset::SymbolFlags] & SymbolFromSet) != 0 &&
           style[StyleOffset::SymbolCode] == kSymbolNone;
}

// value > limit for a positive limit, decoding the real only when its exponent byte allows it:
// every record read for drawing passes here, and decoding costs more than the rest of the read.
bool RealAbove(const TStyleRec& style, size_t offset, long double limit) {
    const uint8_t exponent = style.bytes[offset];
    const bool negative = (style.bytes[offset + 5] & 0x80) != 0;
    // Exponent byte 0 is the value zero. For limit 20, ilogb gives 4 and the threshold is 133: a
    // width of 0.2 has exponent byte 126 and stops here, while 25 has 133, the same as 20 itself,
    // and must be decoded to compare.
    if (exponent == 0 || negative || exponent < kReal48Bias + std::ilogb(limit))
        return false;
    return style.Real(offset) > limit;
}

// Clamping comes before the cast because converting an out-of-range double to an integer is
// undefined. For uint8_t, 300 becomes 255 and -3 becomes 0; halves go to the even neighbour in the
// default rounding mode, so 2.5 gives 2.
template <typename T> T RoundedInto(double value) {
    const double rounded = std::nearbyint(value);
    const double low = static_cast<double>(std::numeric_limits<T>::min());
    const double high = static_cast<double>(std::numeric_limits<T>::max());
    return static_cast<T>(std::clamp(rounded, low, high));
}

// A value of SetStyleKey as a number: "r,g,b" as a colour, otherwise a real.
std::optional<double> KeyNumber(const std::string& value) {
    // The comma alone selects the colour reading, whichever key the value belongs to. One channel
    // that fails to parse rejects the whole value.
    if (value.find(',') != std::string::npos) {
        std::string rest = value;
        int32_t channels[3] = {0, 0, 0};
        for (int32_t& channel : channels) {
            if (!ParseInteger(BasicTrimBlanks(TakeFirstField(rest)), channel))
                return std::nullopt;
        }
        // A double holds every 32-bit integer exactly, so the colour survives the trip through the
        // common return type.
        return static_cast<double>(ColourOf(channels[0], channels[1], channels[2]));
    }
    double number = 0;
    if (!ParseReal(BasicTrimBlanks(value), number))
        return std::nullopt;
    return number;
}

// How a number is converted and how many bytes it fills: Real six, Colour four, Byte one, Word and
// Hundredths two. Hundredths also multiplies by 100 first.
enum class KeyField { Real, Colour, Byte, Word, Hundredths };

// The kind has to match the width of the field at the offset, since a wider setter would overwrite
// the fields that follow it.
struct StyleKey {
    const char* key;
    const char* otherKey; // the spelling of older lists; nullptr when there is none
    size_t offset;
    KeyField kind;
};

constexpr StyleKey kStyleKeys[] = {
    {"label height", "line_height", StyleOffset::LabelHeight, KeyField::Real},
    {"label colour", "label_col", StyleOffset::LabelColour, KeyField::Colour},
    {"fill colour", "fill_colour", StyleOffset::FillColour, KeyField::Colour},
    {"line colour", "line_colour", StyleOffset::LineColour, KeyField::Colour},
    {"line style", "line_style", StyleOffset::LineType, KeyField::Byte},
    {"line width", "line_width", StyleOffset::LineWidth, KeyField::Real},
    {"line gap", "line_gap", StyleOffset::GapLength, KeyField::Hundredths},
    {"line dot", "line_dot", StyleOffset::DotLength, KeyField::Hundredths},
    {"line dash", "line_dash", StyleOffset::DashLength, KeyField::Hundredths},
    {"symbol size", "symbol_size", StyleOffset::SymbolSize, KeyField::Real},
    {"symbol colour", "symb_colour", StyleOffset::SymbolColour, KeyField::Colour},
    {"hatch", nullptr, StyleOffset::CustomHatchCode, KeyField::Word},
    {"hatch gap", "hatch_gap", StyleOffset::HatchSpacing, KeyField::Hundredths},
    {"hatch width", "hatch_wid", StyleOffset::HatchLineWidth, KeyField::Hundredths},
};

} // namespace

bool TStyleRec::HasSignature() const {
    return bytes[StyleOffset::Signature] == kStyleSignature0 &&
           bytes[StyleOffset::Signature + 1] == kStyleSignature1;
}

void TStyleRec::SetSignature() {
    bytes[StyleOffset::Signature] = kStyleSignature0;
    bytes[StyleOffset::Signature + 1] = kStyleSignature1;
}

std::string TStyleRec::Name() const {
    return ReadShortTextField(bytes.data() + StyleOffset::Name, kStyleNameBytes);
}

// The 14 bytes include the length byte and end at offset 19, right before the symbol orientation;
// a larger size here would spill into it.
void TStyleRec::SetName(const std::string& name) {
    WriteShortTextField(bytes.data() + StyleOffset::Name, kStyleNameBytes, name);
}

std::string TStyleRec::FontName() const {
    return ReadShortTextField(bytes.data() + StyleOffset::Font, kStyleFontBytes);
}

void TStyleRec::SetFontName(const std::string& font) {
    WriteShortTextField(bytes.data() + StyleOffset::Font, kStyleFontBytes, font);
}

uint32_t TStyleRec::SetSymbolCodeOf() const {
    if (SymbolCode() != kSymbolNone)
        return SymbolCode();
    // A nonzero word in the reserved bytes wins, because after StoreDrawingStyleNumber the word at
    // 172 holds the style number instead of the symbol code.
    const uint16_t moved = Word(StyleOffset::Reserved);
    return moved != 0 ? moved : Word(StyleOffset::SetSymbolCodeHigh);
}

void TStyleRec::SetSetSymbol(int32_t setCode, uint32_t symbolCode) {
    bytes[StyleOffset::SymbolFlags] |= SymbolFromSet;
    SetInt32(StyleOffset::SymbolSetCode, setCode);
    // A code left here by an earlier drawing-file write would otherwise take precedence in
    // SetSymbolCodeOf over the new one.
    SetWord(StyleOffset::Reserved, 0);
    // Code 254 still fits the byte. Code 255 already goes to the word, as 255 in the byte is the
    // mark for looking there; code 300 is stored as byte 255 and word 300, and codes above 65535
    // are held at 65535.
    if (symbolCode < kSymbolNone) {
        SetByte(StyleOffset::SymbolCode, static_cast<uint8_t>(symbolCode));
        SetWord(StyleOffset::SetSymbolCodeHigh, 0);
    } else {
        SetByte(StyleOffset::SymbolCode, kSymbolNone);
        SetWord(StyleOffset::SetSymbolCodeHigh,
                static_cast<uint16_t>(std::min<uint32_t>(symbolCode, 0xFFFF)));
    }
}

uint16_t TStyleRec::PatternRow(int row) const {
    if (row < 0 || row >= 16)
        return 0;
    // Rows are stored high byte first, so the leftmost cell is the first byte's top bit.
    const size_t at = StyleOffset::PatternBits + 2 * static_cast<size_t>(row);
    // Bytes 0x80 0x01 give 0x8001, the leftmost and the rightmost cell. Word() would swap them, as
    // it reads the low byte first.
    return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void TStyleRec::SetPatternRow(int row, uint16_t bits) {
    if (row < 0 || row >= 16)
        return;
    const size_t at = StyleOffset::PatternBits + 2 * static_cast<size_t>(row);
    bytes[at] = static_cast<uint8_t>(bits >> 8);
    bytes[at + 1] = static_cast<uint8_t>(bits & 0xFF);
}

std::string TStyleRec::OwnSymbolFileName() const {
    return ReadShortTextField(bytes.data() + StyleOffset::OwnSymbolFile, StyleOffset::OwnSymbolFileBytes);
}

// The name field covers bytes 116 to 153, which also hold the symbol set code and the pattern
// rows, so a record can carry only one of these uses at a time.
void TStyleRec::SetOwnSymbolFileName(const std::string& name) {
    WriteShortTextField(bytes.data() + StyleOffset::OwnSymbolFile, StyleOffset::OwnSymbolFileBytes, name);
}

void DefaultStyle(int number, TStyleRec& style) {
    // The cast wraps the number into 0 to 255 and keeps the table index from going negative: 256
    // acts as 0, and -1 as 255, which is row 0 since 255 = 15 × 17.
    const int n = static_cast<uint8_t>(number);
    const DefaultRow& row = kDefaultRows[static_cast<size_t>(n % 17)];
    // Clearing comes first, so that fields not set below are 0 whatever the record held before.
    style.bytes.fill(0);
    style.SetSignature();
    style.SetRecordSize(kStyleRecordOnly);
    style.SetName(n == kHighlightStyle ? "highlight" : row.name);
    style.SetFillColour(ColourOf(row.red, row.green, row.blue));
    style.SetLineColour(ColourOf(0, 0, 0));
    style.SetLineType(LineSolid);
    style.SetFillType(FillTranslucent);
    style.SetLineWidth(0.2L);
    // These two numbers override the common settings above, so the branch must stay after them.
    // Highlight keeps the fill of its row, 100 mod 17 = 15, "mid gray"; number 101 keeps the name
    // of row 16, "dark gray", but not its fill.
    if (n == kHighlightStyle) {
        style.SetLineColour(ColourOf(255, 0, 0));
        style.SetLineWidth(0.5L);
    } else if (n == kOutlineStyle) {
        style.SetFillColour(ColourOf(0, 0, 0));
        style.SetLineWidth(0.1L);
        style.SetFillType(FillOpaque);
    }
    style.SetSymbolSize(2.0L);
    style.SetByte(StyleOffset::LabelPolygons, 1);
    style.SetReal(StyleOffset::LinePatternLength, 4.0L);
    style.SetFontName("Arial");
    style.SetLabelHeight(3.0L);
    style.SetWord(StyleOffset::DashLength, 200);
    style.SetWord(StyleOffset::GapLength, 100);
    style.SetWord(StyleOffset::DotLength, 30);
    style.SetColour(StyleOffset::LabelBackgroundColour, kWhite);
    // Read back from the record, so the global holds the name as stored, after any cutting.
    LastStyleName = style.Name();
}

// The former fill, line and tint values are overwritten and not kept, so a caller that needs them
// again has to work on a copy.
void DraftStyle(TStyleRec& style) {
    style.SetFillType(FillOpaque);
    style.SetLineType(LineSolid);
    style.SetLineWidth(0.1L);
    style.SetByte(StyleOffset::BackgroundTint, 0);
}

void PrepareStyleForEditing(TStyleRec& style) {
    const uint8_t orientation = style.SymbolOrientation();
    // Relies on the numeric order of the orientations: 5 to 254 are reset, 255 is kept.
    if (orientation > SymbolOnVerticesOnly && orientation != SymbolOrientationOther)
        style.SetByte(StyleOffset::SymbolOrientation, SymbolUpright);
}

void UpgradeStyleRecord(TStyleRec& style) {
    const uint16_t dash = style.DashLength();
    // The dash length serves as the mark of an old record. 5000 hundredths, 50 mm, still passes
    // and 5001 does not; as the default written below is 200, a second call changes nothing.
    if (dash != 0 && dash <= 5000)
        return;
    style.SetWord(StyleOffset::DashLength, 200);
    style.SetWord(StyleOffset::GapLength, 100);
    style.SetWord(StyleOffset::DotLength, 30);
    // Runs over the five adjacent bytes 21 to 25, so it depends on the edge and centre line fields
    // staying next to each other.
    for (size_t at = StyleOffset::RightEdgeEffect; at <= StyleOffset::CentreLine; ++at)
        style.SetByte(at, 0);
    style.SetByte(StyleOffset::LineFlags, LineTransparentGaps);
    style.SetWord(StyleOffset::EdgeEffectWidth, 500);
    style.SetByte(StyleOffset::SymbolOrientation, SymbolUpright);
    style.SetWord(StyleOffset::HatchLineWidth, 10);
    style.SetByte(StyleOffset::PatternMultiplier, 10);
}

void ClampStyleRecord(TStyleRec& style) {
    for (const auto& [offset, limit] :
         {std::pair{StyleOffset::LineWidth, 20.0L}, std::pair{StyleOffset::LabelHeight, 20.0L},
          std::pair{StyleOffset::SymbolSize, 500.0L}}) {
        // Negative sizes are ground metres and RealAbove answers false for them, so they are left
        // alone. A value equal to the limit is not rewritten either.
        if (RealAbove(style, offset, limit))
            style.SetReal(offset, limit);
    }
    const uint8_t percentage = style.Byte(StyleOffset::Percentage);
    // A value out of range goes to the middle, not to the nearest bound: 19 and 81 both become 50.
    if (percentage < 20 || percentage > 80)
        style.SetByte(StyleOffset::Percentage, 50);
    // Only the red, green and blue bytes count; the fourth byte stays as stored.
    if ((style.BackgroundColour() & 0xFFFFFF) == 0) {
        for (size_t at = StyleOffset::BackgroundColour; at < StyleOffset::BackgroundColour + 3; ++at)
            style.SetByte(at, 255);
    }
    // Compares all four bytes, so colours that differ only in the fourth count as different.
    if (style.LabelBackgroundColour() == style.LabelColour())
        style.SetColour(StyleOffset::LabelBackgroundColour, kWhite);
}

void TintColour(uint32_t& colour) {
    if (StyleTint == 0 || StyleTint == 100)
        return;
    // The sign of the tint selects the greying below; only its size sets the fade, so -40 fades as
    // much as 40.
    colour = BlendColours(colour, kWhite, std::abs(StyleTint));
    if (StyleTint < 0) {
        // Whole-number division drops the remainder: faded channels 255, 128 and 128 add up to 511
        // and give 170 for each.
        const uint32_t grey =
            (platform::RedOf(colour) + platform::GreenOf(colour) + platform::BlueOf(colour)) / 3;
        colour = ColourOf(static_cast<int>(grey), static_cast<int>(grey), static_cast<int>(grey));
    }
}

// Works on the stored colours, so a second call on the same record fades them further. The label
// background is not among the tinted colours.
void ApplyStyleTint(TStyleRec& style) {
    if (StyleTint == 0 || StyleTint == 100)
        return;
    for (size_t offset : {StyleOffset::FillColour, StyleOffset::LineColour, StyleOffset::LabelColour,
                          StyleOffset::SymbolColour, StyleOffset::BackgroundColour}) {
        uint32_t colour = style.Colour(offset);
        TintColour(colour);
        style.SetColour(offset, colour);
    }
}

void SetStyleKey(TStyleRec& style, const std::string& key, const std::string& value) {
    if (key == "name") {
        style.SetName(value);
        return;
    }
    if (key == "font") {
        style.SetFontName(value);
        return;
    }
    // Unlike the numeric keys, these always write: any value other than "yes", even an empty one,
    // clears the flag.
    if (key == "bold" || key == "italic") {
        style.SetByte(key == "bold" ? StyleOffset::Bold : StyleOffset::Italic,
                      platform::LowerAscii(value) == "yes" ? 1 : 0);
        return;
    }
    // Points into the constant table, or stays null for an unknown key. Keys are compared exactly,
    // so upper case does not match.
    const StyleKey* field = nullptr;
    for (const StyleKey& entry : kStyleKeys) {
        if (key == entry.key || (entry.otherKey != nullptr && key == entry.otherKey)) {
            field = &entry;
            break;
        }
    }
    if (field == nullptr)
        return;
    // Parsed before anything is written, so a value that fails leaves the record as it was.
    const std::optional<double> number = KeyNumber(value);
    if (!number)
        return;
    switch (field->kind) {
    case KeyField::Real:
        style.SetReal(field->offset, *number);
        break;
    case KeyField::Colour:
        style.SetColour(field->offset, RoundedInto<uint32_t>(*number));
        break;
    case KeyField::Byte:
        style.SetByte(field->offset, RoundedInto<uint8_t>(*number));
        break;
    case KeyField::Word:
        style.SetWord(field->offset, RoundedInto<uint16_t>(*number));
        break;
    case KeyField::Hundredths:
        // Multiplied before rounding, so that fractions of a millimetre count: "0.3" stores 30.
        // The largest length is 655.35 mm; 700 would be 70000 and is held at 65535.
        style.SetWord(field->offset, RoundedInto<uint16_t>(*number * 100));
        break;
    }
}

void StoreDrawingStyleNumber(StyleRecordBytes& style, int32_t styleNumber) {
    // The symbol code must be moved before the style number overwrites its word. The test for 0
    // protects a code moved by an earlier write: on a second call the word at 172 already holds a
    // style number.
    if (TakesHighSetSymbol(style) && WordAt(style, StyleOffset::Reserved) == 0)
        PutWord(style, StyleOffset::Reserved, WordAt(style, StyleOffset::SetSymbolCodeHigh));
    // Only the low 16 bits are kept, so style number 70000 would be read back as 4464.
    PutWord(style, StyleOffset::SetSymbolCodeHigh, static_cast<uint16_t>(styleNumber & 0xFFFF));
}

int32_t TakeDrawingStyleNumber(StyleRecordBytes& style) {
    // Read before the symbol code is moved back over it. With symbol code 300 and style number 7,
    // storing leaves 300 at 168 and 7 at 172; taking answers 7 and puts 300 back at 172.
    const int32_t styleNumber = WordAt(style, StyleOffset::SetSymbolCodeHigh);
    const uint16_t moved = WordAt(style, StyleOffset::Reserved);
    if (moved != 0 && TakesHighSetSymbol(style)) {
        PutWord(style, StyleOffset::SetSymbolCodeHigh, moved);
        // Cleared so that SetSymbolCodeOf uses the restored word and the next
        // StoreDrawingStyleNumber moves the code again.
        PutWord(style, StyleOffset::Reserved, 0);
    }
    return styleNumber;
}
