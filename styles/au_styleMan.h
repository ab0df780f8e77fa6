// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>
#include <vector>

// The style manager of key=value styles, its named colour list and the font record that the
// font part of a style starts from.
//
// `TstyleMan` converts millimetres on paper into pixels of the current output, turns the words
// in which key=value styles name their options into codes (and codes back into words), resolves
// colour texts, and holds the defaults every style part starts with. There is one manager,
// made on first use (`StyleMan`) and kept for the run; drawings that change its pixels per
// millimetre, pen width override or output rectangle restore them when they are done.
//
// Colours are colour references: red in the low byte, then green, then blue. Words are
// compared exactly (case and blanks count), except symbol names, which are lower-cased first.
// Unknown words never fail: each lookup answers its table's default.

using TColour = platform::ColourRef;

// The colour reference that stands for no colour (the value -1 of a colour field).
constexpr TColour kNoColour = 0xFFFFFFFFu;

// One named colour of the colour list, with the variant used when printing.
struct TcolourRec {
    std::string name;
    TColour colour = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t tint = 100;
    TColour printColour = 0;
    uint8_t printRed = 0;
    uint8_t printGreen = 0;
    uint8_t printBlue = 0;
    uint8_t printTint = 100;
};

// The user's colour words, read from a colour file: one line per colour, the name up to the
// first "=" (it may be quoted), then comma-separated items key=value with integer values:
// "red", "green", "blue", "tint" (screen and print alike), "value" (a whole colour reference),
// and the same keys after "print." for the print variant alone. Items are lower-cased before
// they are read; unknown keys are ignored and later items override earlier ones. A tint below
// 100 moves the colour toward white by that percent. Components beyond 0..255 are held to it.
class TcolourMan {
public:
    // False, the list left empty, when the file cannot be read.
    bool LoadFromFile(const std::string& path);
    // Clears the list and makes one entry per line, blank lines included.
    void LoadLines(const std::vector<std::string>& lines);
    void Clear() { m_entries.clear(); }
    int Count() const { return static_cast<int>(m_entries.size()); }
    // The first entry whose name equals the text exactly; -1 when none.
    int IndexOf(const std::string& name) const;
    // The colour (or print colour) of an entry; light grey with the found flag false for an
    // index out of range.
    TColour ColourAt(int index, bool print);
    // A named entry's colour; else a text holding a comma read as red,green,blue integers;
    // else light grey, with the found flag false.
    TColour ColourOf(const std::string& text, bool print);
    const std::vector<TcolourRec>& Entries() const { return m_entries; }

    bool found = false;

private:
    std::vector<TcolourRec> m_entries;
};

// A font of key=value styles: justifications are the codes of the justification words, sizes
// are in the style's size units, percents are of the height.
class Tfontrec {
public:
    // Makes the manager when there is none, then `Reset`.
    Tfontrec();
    // Justifications 0, colours the manager's default colour, outline 4 %, shadow 6 %, no
    // translucency or looseness, line space 100 %, shadow intensity 30 %, height 3.5, no
    // rotation, no style flags, the manager's default font and its sample text.
    void Reset();
    // Copies every field, the texts included.
    void Assign(const Tfontrec& other);

    int horizontalJustification = 0;
    int verticalJustification = 0;
    TColour colour = 0;
    TColour outlineColour = 0;
    double outlinePercent = 4;
    double shadowPercent = 6;
    int translucency = 0;
    int looseness = 0;
    int lineSpace = 100;
    int shadowIntensity = 30;
    double height = 3.5;
    double rotation = 0; // degrees
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool outline = false;
    bool shadow = false;
    std::string fontName;
    std::string text;
};

class TstyleMan {
public:
    // Sets the defaults, loads "default.colours" from the program folder (or "colours.default"
    // there when the first is missing; nothing when neither is there) and records the screen
    // rectangle as the output rectangle.
    TstyleMan();

    // Millimetres on paper to pixels: rounded (halves to even), and 1 where that gives 0.
    int MmToPixels(double millimetres) const;

    // Words to codes. Line types (unknown or empty: 19, none; the found flag is always set),
    // fill types (empty: -1 with the found flag set; unknown: 0, empty fill, found flag clear),
    // line ends (0), line effects (0), symbol alignments (0), justifications (1), panel types
    // (0), panel pointer types (0), caption types (0), label choices (1), size units (0, metres
    // on the ground). The found flag tells whether the word was known.
    int LineTypeByName(const std::string& word);
    int FillTypeByName(const std::string& word);
    int LineEndByName(const std::string& word);
    int LineEffectByName(const std::string& word);
    int SymbolAlignmentByName(const std::string& word);
    int JustificationByName(const std::string& word);
    int PanelTypeByName(const std::string& word);
    int PointerTypeByName(const std::string& word);
    int CaptionTypeByName(const std::string& word);
    int LabelChoiceByName(const std::string& word);
    int UnitsByName(const std::string& word);

    // Codes to words; an unknown code gives the word of the table's default (line and caption
    // types "none", fill types and symbols an empty text).
    std::string LineTypeName(int code) const;
    std::string FillTypeName(int code) const;
    std::string SymbolAlignmentName(int code) const;
    std::string JustificationName(int code) const;
    std::string PanelTypeName(int code) const;
    std::string PointerTypeName(int code) const;
    std::string CaptionTypeName(int code) const;
    std::string SymbolName(int code) const;

    // The built-in symbol of the name, lower-cased first; 2000 for a name holding "." (a
    // symbol of a symbol set); 3 (solid square) with the found flag clear for an unknown name.
    int SymbolCode(const std::string& name);

    // A colour text: a word of the colour list, a red,green,blue triple, a whole number or a
    // built-in colour word, optionally followed by ":" and a tint percent that moves the colour
    // toward white (100 or more: unchanged, 0 or less: white). Unknown words give light grey.
    TColour ColourByName(const std::string& text);
    // The built-in reading: three comma-separated integers, a whole number, or a colour word
    // with an optional ":" and tint. Starts from light grey and a tint of 100.
    void ParseColour(const std::string& text, TColour& colour, int& tint) const;

    double pixelsPerMM = 4.0;
    bool found = false;
    bool printColours = false;
    TcolourMan colours;
    TColour defaultColour = 0;
    TColour defaultFillColour = platform::RgbColour(220, 220, 220);
    int defaultFillTint = 100;
    int defaultTranslucency = 40;
    std::string defaultFont = "Arial";
    std::string sampleText = "Abc";
    std::string defaultWords = "unnamed";
    double defaultSymbolSize = 4.0;
    // When not 0, every simple line is drawn with this pen width (pixels).
    int penWidthOverride = 0;
    // Where translucent bands may reach; the drawing rectangle of the layer being drawn.
    platform::CanvasRect outputRect;
};

// The one manager, made on first use.
TstyleMan& StyleMan();
// True once the manager exists.
bool StyleManMade();
// Frees the manager (tests start afresh with it).
void FreeStyleMan();

// Light grey, the colour of unknown colour words.
constexpr TColour kLightGrey = platform::RgbColour(220, 220, 220);
