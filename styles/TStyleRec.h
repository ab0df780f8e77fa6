// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Real48.h"
#include "platform/ByteOrder.h"
#include "vector/btypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The 180-byte style of the older drawing layer: how a polygon is filled and edged, how a line
// is drawn, which point symbol stands at a point and how labels look. Style set files (".stl")
// and the style block of drawing files hold these records; objects with their own style carry
// one (`gobRec::ownStyle`, the same 180 bytes).
//
// The record is held as its bytes, exactly as stored, so every byte read from a file is written
// back unchanged; the accessors below read and write each field at its offset and width,
// little-endian. Colours are 32-bit values red + 256 × green + 65536 × blue. Lengths "in 1/100
// mm" are unsigned 16-bit hundredths of a millimetre. Sizes in mm are millimetres on paper; a
// negative line width or symbol size is its absolute value in metres on the ground. Reals are
// the 6-byte reals of the older geometry (base/Real48). Names are a length byte and at most 13
// (name) or 24 (font) Windows-1252 characters on disk, UTF-8 here; longer texts are cut.

// Byte offsets of the fields.
namespace StyleOffset {
constexpr size_t Signature = 0;               // 0xED, then '<'
constexpr size_t RecordSize = 2;              // int32: 180, or 240 when a 60-byte name follows
constexpr size_t Name = 6;                    // 14 bytes
constexpr size_t SymbolOrientation = 20;      // symbols of a symbol line, `SymbolOrientation`
constexpr size_t RightEdgeEffect = 21;        // `EdgeEffect`
constexpr size_t RightEdgeLine = 22;          // `EdgeLine`
constexpr size_t LeftEdgeEffect = 23;         // `EdgeEffect`
constexpr size_t LeftEdgeLine = 24;           // `EdgeLine`
constexpr size_t CentreLine = 25;             // 0 none, 1-5 on top, 6-10 below (`EdgeLine` + 0 / + 5)
constexpr size_t LineFlags = 26;              // `LineFlag` bits
constexpr size_t EdgeEffectWidth = 27;        // 1/100 mm
constexpr size_t HatchLineWidth = 29;         // 1/100 mm
constexpr size_t GapLength = 31;              // 1/100 mm; the offset of a zig-zag line
constexpr size_t DotLength = 33;              // 1/100 mm
constexpr size_t DashLength = 35;             // 1/100 mm; the pitch of a zig-zag line
constexpr size_t LineColour = 37;             // colour
constexpr size_t LineWidth = 41;              // real, mm
constexpr size_t LinePatternLength = 47;      // real, mm; shown by the editor, not used in drawing
constexpr size_t LineType = 53;               // `LineType`
constexpr size_t LabelLines = 54;             // 0 or 1
constexpr size_t SymbolColour = 55;           // colour; also the secondary colour of a custom hatch
constexpr size_t SymbolCode = 59;             // built-in code, or set symbol code (255: see 172)
constexpr size_t SymbolSize = 60;             // real, mm
constexpr size_t SymbolLabelFlags = 66;       // bit 0: the symbol has no label
constexpr size_t LabelColour = 67;            // colour
constexpr size_t LabelHeight = 71;            // real, mm
constexpr size_t Font = 77;                   // 25 bytes
constexpr size_t FillEdgeEffect = 102;        // 0 none, 10 fuzzy; else tens kind, units width
constexpr size_t HatchSpacing = 103;          // 1/100 mm, hatch or pattern spacing
constexpr size_t CustomHatchCode = 105;       // 100 × hatch group + pattern number
constexpr size_t Percentage = 107;            // kept within 20 to 80 by `ReadStyle`
constexpr size_t Bold = 108;                  // 0 or 1
constexpr size_t Italic = 109;                // 0 or 1
constexpr size_t Variant = 110;               // 44 bytes, see below
constexpr size_t FillColour = 154;            // colour
constexpr size_t FillType = 158;              // `FillType`
constexpr size_t LabelPolygons = 159;         // 0 or 1
constexpr size_t Arrow = 160;                 // low 6 bits type 0-11, top 2 bits fill
constexpr size_t LabelBackground = 161;       // `LabelBackground`
constexpr size_t LabelBackgroundColour = 162; // colour
constexpr size_t TextOption = 166;            // `TextOption`
constexpr size_t SymbolFlags = 167;           // `SymbolFlag` bits
constexpr size_t Reserved = 168;              // 4 bytes, written 0 in style sets (see drawing files)
constexpr size_t SetSymbolCodeHigh = 172;     // uint16: set symbol code when offset 59 holds 255
constexpr size_t BackgroundTint = 174;        // percent 0 to 100
constexpr size_t FillFlags = 175;             // `FillFlag` bits
constexpr size_t BackgroundColour = 176;      // red, green, blue and a fourth byte 0

// The variant block at 110 to 153 serves three uses, told apart by the other fields.
// Pattern fill (fill type 200):
constexpr size_t PatternMultiplier = 110; // tenths: 10 means 1.0
constexpr size_t PatternBits = 122;       // 16 rows of 2 bytes from the top, MSB leftmost; 0 = paint
constexpr size_t PatternBitsBytes = 32;
// A symbol from a symbol set (`SymbolFromSet`):
constexpr size_t SymbolSetCode = 118; // int32
// The own style of a point object:
constexpr size_t OwnSymbolSource = 110;   // `OwnSymbolSource`
constexpr size_t OwnSymbolColoured = 115; // set: the old symbol takes the symbol colour
constexpr size_t OwnSymbolFile = 116;     // length byte and the file name, to byte 153
constexpr size_t OwnSymbolFileBytes = 38;
} // namespace StyleOffset

constexpr uint8_t kStyleSignature0 = 0xED;
constexpr uint8_t kStyleSignature1 = '<';
constexpr int32_t kStyleRecordOnly = 180;  // a slot holding the record alone
constexpr int32_t kStyleRecordNamed = 240; // a slot of the record and a 60-byte name
constexpr size_t kStyleSlotNameBytes = 60; // length byte and at most 59 characters
constexpr size_t kStyleNameBytes = 14;     // length byte and at most 13 characters
constexpr size_t kStyleFontBytes = 25;     // length byte and at most 24 characters

enum FillType : uint8_t {
    FillVertical = 0,
    FillHorizontal = 1,
    FillLeftDiagonal = 2,
    FillRightDiagonal = 3,
    FillSquareHatch = 4,
    FillDiamondHatch = 5,
    FillOpaque = 6,
    FillTranslucent = 7,
    FillEmpty = 8,
    FillSemiTranslucent = 9,
    FillPattern = 200,
    FillCustomHatch = 201,
};

enum LineType : uint8_t {
    LineSolid = 0,
    LineDotted = 1,
    LineDashed = 2,
    LineDashDot = 3,
    LineDashDotDot = 4,
    LineNone = 5,
    LineOfSymbols = 6,
    LineZigZag = 10,
};

// The kinds of the edge lines (offsets 22 and 24); the centre line uses 1-5 on top, 6-10 below.
enum EdgeLine : uint8_t {
    EdgeLineNone = 0,
    EdgeLineSolid = 1,
    EdgeLineDotted = 2,
    EdgeLineDashed = 3,
    EdgeLineDashDot = 4,
    EdgeLineDashDotDot = 5,
};

enum EdgeEffect : uint8_t {
    EdgeEffectNone = 0,
    EdgeEffectBand = 1,
    EdgeEffectPaleBand = 2,
    EdgeEffectHatchedBand = 3,
    EdgeEffectEmbankment = 4,
    EdgeEffectVariableEmbankment = 5,
    EdgeEffectFeathered = 6,
};

enum SymbolOrientation : uint8_t {
    SymbolUpright = 0,
    SymbolBaselineAlongLine = 1,
    SymbolAxisAlongLine = 2,
    SymbolBaselinePreferUpright = 3,
    SymbolOnVerticesOnly = 4,
    SymbolOrientationOther = 255, // found in stored styles; kept by the editors
};

enum LabelBackground : uint8_t {
    LabelTransparent = 0,
    LabelOpaque = 1,
    LabelOpaqueBorder = 2,
    LabelOpaqueShadow = 3,
    LabelSemiTranslucent = 4,
    LabelSemiTranslucentBorder = 5,
    LabelTranslucent = 6,
    LabelTranslucentBorder = 7,
};

enum TextOption : uint8_t {
    TextSolid = 0,
    TextOutline = 1,
    TextTranslucentFill = 2,
    TextOutlineTranslucentFill = 3,
    TextWhiteOutline = 4,
    TextBlackOutline = 5,
    TextLineColourOutline = 6,
};

enum LineFlag : uint8_t {
    LineTransparentGaps = 0x01,
    LineTranslucentDashes = 0x02,
};

enum SymbolFlag : uint8_t {
    PatternMaySpill = 0x01,
    SymbolFromSet = 0x02,
    SymbolTranslucentFills = 0x04,
};

enum FillFlag : uint8_t {
    FillSecondaryOrSymbol = 0x02, // custom hatch: secondary colour; pattern fill: the symbol
    FillOffsetRows = 0x04,
    FillRandomSpacing = 0x08,
    FillDotPattern = 0x10,
    FillSemiTranslucentBackground = 0x20,
    FillOpaqueBackground = 0x40,
};

enum OwnSymbolSource : uint8_t {
    OwnSymbolBuiltIn = 0,
    OwnSymbolOldFile = 1,
    OwnSymbolEmbedded = 2,
};

constexpr uint8_t kSymbolNone = 255; // symbol code "Just a label"; for set symbols: see 172
constexpr uint8_t kArrowTypeMask = 0x3F;

struct TStyleRec {
    StyleRecordBytes bytes{};

    TStyleRec() = default;
    explicit TStyleRec(const StyleRecordBytes& stored) : bytes(stored) {}

    uint8_t Byte(size_t offset) const { return bytes[offset]; }
    void SetByte(size_t offset, uint8_t value) { bytes[offset] = value; }
    uint16_t Word(size_t offset) const { return platform::ReadU16LE(bytes.data() + offset); }
    void SetWord(size_t offset, uint16_t value) { platform::WriteU16LE(bytes.data() + offset, value); }
    uint32_t Colour(size_t offset) const { return platform::ReadU32LE(bytes.data() + offset); }
    void SetColour(size_t offset, uint32_t value) { platform::WriteU32LE(bytes.data() + offset, value); }
    int32_t Int32(size_t offset) const { return platform::ReadI32LE(bytes.data() + offset); }
    void SetInt32(size_t offset, int32_t value) { platform::WriteI32LE(bytes.data() + offset, value); }
    long double Real(size_t offset) const { return DecodeReal48(bytes.data() + offset); }
    void SetReal(size_t offset, long double value) { EncodeReal48(value, bytes.data() + offset); }

    // A record begins with 0xED '<'.
    bool HasSignature() const;
    void SetSignature();

    int32_t RecordSize() const { return Int32(StyleOffset::RecordSize); }
    void SetRecordSize(int32_t size) { SetInt32(StyleOffset::RecordSize, size); }
    std::string Name() const;
    void SetName(const std::string& name); // cut to 13 characters
    std::string FontName() const;
    void SetFontName(const std::string& font); // cut to 24 characters

    uint8_t SymbolOrientation() const { return Byte(StyleOffset::SymbolOrientation); }
    uint8_t LineFlags() const { return Byte(StyleOffset::LineFlags); }
    uint16_t EdgeEffectWidth() const { return Word(StyleOffset::EdgeEffectWidth); }
    uint16_t HatchLineWidth() const { return Word(StyleOffset::HatchLineWidth); }
    uint16_t GapLength() const { return Word(StyleOffset::GapLength); }
    uint16_t DotLength() const { return Word(StyleOffset::DotLength); }
    uint16_t DashLength() const { return Word(StyleOffset::DashLength); }
    uint32_t LineColour() const { return Colour(StyleOffset::LineColour); }
    long double LineWidth() const { return Real(StyleOffset::LineWidth); }
    long double LinePatternLength() const { return Real(StyleOffset::LinePatternLength); }
    uint8_t LineType() const { return Byte(StyleOffset::LineType); }
    uint32_t SymbolColour() const { return Colour(StyleOffset::SymbolColour); }
    uint8_t SymbolCode() const { return Byte(StyleOffset::SymbolCode); }
    long double SymbolSize() const { return Real(StyleOffset::SymbolSize); }
    uint32_t LabelColour() const { return Colour(StyleOffset::LabelColour); }
    long double LabelHeight() const { return Real(StyleOffset::LabelHeight); }
    uint16_t HatchSpacing() const { return Word(StyleOffset::HatchSpacing); }
    uint16_t CustomHatchCode() const { return Word(StyleOffset::CustomHatchCode); }
    uint32_t FillColour() const { return Colour(StyleOffset::FillColour); }
    uint8_t FillType() const { return Byte(StyleOffset::FillType); }
    uint32_t LabelBackgroundColour() const { return Colour(StyleOffset::LabelBackgroundColour); }
    uint8_t SymbolFlags() const { return Byte(StyleOffset::SymbolFlags); }
    uint8_t FillFlags() const { return Byte(StyleOffset::FillFlags); }
    uint32_t BackgroundColour() const { return Colour(StyleOffset::BackgroundColour); }

    void SetLineColour(uint32_t colour) { SetColour(StyleOffset::LineColour, colour); }
    void SetLineWidth(long double mm) { SetReal(StyleOffset::LineWidth, mm); }
    void SetLineType(uint8_t type) { SetByte(StyleOffset::LineType, type); }
    void SetSymbolColour(uint32_t colour) { SetColour(StyleOffset::SymbolColour, colour); }
    void SetSymbolSize(long double mm) { SetReal(StyleOffset::SymbolSize, mm); }
    void SetLabelColour(uint32_t colour) { SetColour(StyleOffset::LabelColour, colour); }
    void SetLabelHeight(long double mm) { SetReal(StyleOffset::LabelHeight, mm); }
    void SetFillColour(uint32_t colour) { SetColour(StyleOffset::FillColour, colour); }
    void SetFillType(uint8_t type) { SetByte(StyleOffset::FillType, type); }
    void SetBackgroundColour(uint32_t colour) { SetColour(StyleOffset::BackgroundColour, colour); }

    // A symbol from a symbol set (bit 1 of the symbol flags): the set's code in the variant
    // block and the symbol's code in the set. Codes up to 254 sit in offset 59; larger ones in
    // offset 172 with 255 in offset 59. In memory after a drawing-file write (see
    // `StoreDrawingStyleNumber`) the code sits in the reserved bytes 168-169; `SetSymbolCodeOf`
    // finds it in either place.
    bool UsesSetSymbol() const { return (SymbolFlags() & SymbolFromSet) != 0; }
    int32_t SymbolSetCodeOf() const { return Int32(StyleOffset::SymbolSetCode); }
    uint32_t SetSymbolCodeOf() const;
    void SetSetSymbol(int32_t setCode, uint32_t symbolCode);

    // The 16 rows of a pattern fill, top row first, most significant bit leftmost.
    uint16_t PatternRow(int row) const;
    void SetPatternRow(int row, uint16_t bits);
    // The old symbol file of a point object's own style (source 1), relative to the program
    // folder; at most 37 characters.
    std::string OwnSymbolFileName() const;
    void SetOwnSymbolFileName(const std::string& name);
};

static_assert(sizeof(StyleRecordBytes) == kStyleRecordOnly);

// Fills the record with default style `number`, taken modulo 256: every byte 0, then the
// signature, record size 180, the name and fill colour of row number mod 17 of the default
// table ("default", "light green", ... "dark gray"), black line of type 0, 0.2 mm wide, fill type
// 7 (translucent), symbol size 2.0 mm, label polygons on, line pattern length 4.0 mm, font
// "Arial", label height 3.0 mm, dash 2.00 mm, gap 1.00 mm, dot 0.30 mm and a white label
// background. Number 100 (the highlight style) is named "highlight" and has a red line 0.5 mm
// wide; number 101 has black line and fill, a 0.1 mm line and fill type 6 (opaque). The name is
// copied to `LastStyleName`.
void DefaultStyle(int number, TStyleRec& style);

// The plain form every style takes while draft mode is on: opaque fill, solid 0.1 mm line, no
// background tint.
void DraftStyle(TStyleRec& style);

// A symbol orientation other than 0 to 4 and 255 becomes 0, before an editor shows the style.
void PrepareStyleForEditing(TStyleRec& style);

// Old records (dash length 0 or above 50 mm) get the dash, gap and dot defaults, no edge effects
// or centre line, transparent gaps, a 5 mm edge effect width, upright symbols, a 0.1 mm hatch
// line and a pattern multiplier of 1.0; other bytes stay.
void UpgradeStyleRecord(TStyleRec& style);

// The limits applied to every style read for drawing: line width and label height at most 20 mm,
// symbol size at most 500 mm (sizes on the ground, negative, stay), the percentage within 20 to
// 80 (else 50), a black background white, and a label background equal to the label colour white.
void ClampStyleRecord(TStyleRec& style);

// The colour tint of the layer being drawn, in percent: positive fades towards white, negative
// fades and greys, 0 (and 100) leave colours as they are. Set by the layer painter before each
// layer; 0 at start.
extern int StyleTint;
// The name of the style last filled by `ReadStyle` or `DefaultStyle` (at most 255 characters),
// for the captions of the object painter.
extern std::string LastStyleName;

// colour := colour faded |StyleTint| percent towards white, then made grey (the whole-number
// mean of its channels) when the tint is negative. Nothing changes with a tint of 0 or 100.
void TintColour(uint32_t& colour);
// TintColour on the fill, line, label, symbol and background colours.
void ApplyStyleTint(TStyleRec& style);

// Sets one field from a key=value setting (the key in lower case), as the style list import and
// the action scripts give them. "name" and "font" take the text (cut to 13 and 24 characters),
// "bold" and "italic" become 1 for "yes" (any case) and 0 otherwise. The other keys take a
// number: "r,g,b" as a colour, otherwise a real with a point as decimal separator; colours are
// stored rounded, reals as 6-byte reals, lengths given in mm as hundredths:
//   "label height" / "line_height", "label colour" / "label_col", "fill colour" /
//   "fill_colour", "line colour" / "line_colour", "line style" / "line_style" (the line type),
//   "line width" / "line_width", "line gap" / "line_gap", "line dot" / "line_dot", "line dash"
//   / "line_dash", "symbol size" / "symbol_size", "symbol colour" / "symb_colour", "hatch" (the
//   custom hatch code), "hatch gap" / "hatch_gap", "hatch width" / "hatch_wid".
// An unknown key, or a value that does not read as a number, changes nothing. Whole-number
// fields keep within their width (a line type of 300 becomes 255, a negative length 0).
void SetStyleKey(TStyleRec& style, const std::string& key, const std::string& value);

// Drawing files keep an own-style object's style number in bytes 172-173 of its style, the bytes
// that hold a set symbol code above 255 elsewhere. The writer calls StoreDrawingStyleNumber: when
// the style takes such a symbol the code moves to the reserved bytes 168-169 first (unless they
// hold one already). The reader calls TakeDrawingStyleNumber: it answers the style number and
// moves a code found in 168-169 back to 172-173. Records with 0 in 168-169 read as before.
void StoreDrawingStyleNumber(StyleRecordBytes& style, int32_t styleNumber);
int32_t TakeDrawingStyleNumber(StyleRecordBytes& style);
