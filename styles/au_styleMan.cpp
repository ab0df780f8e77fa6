// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/au_styleMan.h"

#include "base/nOS.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "platform/Screen.h"
#include "platform/TextCodec.h"
#include "styles/StyleValueText.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

using platform::RgbColour;

namespace {

// Translates the words of style text into codes and colours and back, and holds the settings that
// style drawing shares. Word lookups search fixed tables and report through `found` whether the
// word was listed, so a caller must read that flag before the next lookup. Colours are sought
// first in the list TcolourMan loaded from a file, then among the built-in forms. StyleMan makes
// the single manager on demand, and each Tfontrec fills its defaults from it, so making a font
// record can also make the manager.
struct WordCode {
    int code;
    const char* word;
};

// These codes start at 19, so "none" is 19 here and not 0. Lookups compare the code or the word,
// never the position, so entries may be reordered but not renumbered.
const WordCode kLineTypes[] = {{19, "none"},   {20, "solid"},    {21, "dashed"},
                               {22, "dots"},   {23, "dot dash"}, {24, "dot dot dash"},
                               {25, "symbol"}, {26, "wavy"},     {27, "random wavy"},
                               {28, "custom"}, {30, "arrow"},    {31, "perpendicular arrow"}};

// Codes 12 to 19 are not listed, and FillTypeName answers an empty string for them.
const WordCode kFillTypes[] = {{0, "empty"},
                               {1, "solid"},
                               {2, "left hatch"},
                               {3, "right hatch"},
                               {4, "diamond hatch"},
                               {5, "vertical hatch"},
                               {6, "horizontal hatch"},
                               {7, "cross hatch"},
                               {8, "offset horizontal hatch"},
                               {9, "symbols"},
                               {10, "dots"},
                               {11, "bitmap"},
                               {20, "deciduous"},
                               {21, "conifer"},
                               {22, "orchard"},
                               {23, "mixed woodland"},
                               {24, "pasture"},
                               {25, "rocks"},
                               {26, "marsh"},
                               {27, "sand"}};

// There is no entry for 0, because LineEndByName answers 0 for a word it does not know.
const WordCode kLineEnds[] = {{1, "blob"},         {2, "ring"},       {3, "arrow"},    {4, "squat arrow"},
                              {5, "medium arrow"}, {6, "fine arrow"}, {7, "junction"}, {8, "road junction"},
                              {9, "roundabout"},   {10, "hammerhead"}};

// A word has a meaning only within its own table: "dots" is 26 here, 10 among the fills and 22
// among the line types.
const WordCode kLineEffects[] = {{1, "zigzag"},
                                 {2, "diamonds"},
                                 {3, "zipper"},
                                 {4, "beads"},
                                 {5, "crosses"},
                                 {6, "diagonal crosses"},
                                 {7, "hedge"},
                                 {20, "band"},
                                 {21, "variable band"},
                                 {22, "embankment"},
                                 {23, "variable embankment"},
                                 {24, "lines"},
                                 {25, "random lines"},
                                 {26, "dots"}};

// Code 0 is both "upright" and the answer for an unknown word; only `found` tells the two apart.
const WordCode kSymbolAlignments[] = {{0, "upright"},
                                      {1, "vertical axis follows line"},
                                      {2, "horizontal axis follows line"},
                                      {3, "symbol baseline follows line"},
                                      {4, "upright with baseline on line"}};

// One table serves both directions, so left and right share it with top and bottom. Unknown words
// become 1, "left", and not 0, "centre".
const WordCode kJustifications[] = {{0, "centre"},    {1, "left"}, {2, "right"},
                                    {3, "stretched"}, {4, "top"},  {5, "bottom"}};

const WordCode kPanelTypes[] = {
    {0, "none"}, {1, "elliptical bubble"}, {2, "square panel"}, {3, "round cornered panel"}};

const WordCode kPointerTypes[] = {{0, "none"},        {1, "bubble"}, {2, "simple"},
                                  {3, "sharp arrow"}, {4, "blob"},   {5, "ring"}};

const WordCode kCaptionTypes[] = {{0, "none"}, {1, "normal"},   {2, "split circle"}, {3, "road name"},
                                  {10, "id"},  {11, "caption"}, {12, "data"}};

// Upper and lower case count: "object ID" is matched with capitals, but "object id + area"
// without. Unknown words become 1, the default caption.
const WordCode kLabelChoices[] = {{0, "none"},
                                  {1, "default caption"},
                                  {2, "object ID"},
                                  {3, "area"},
                                  {4, "line length"},
                                  {5, "default caption + area"},
                                  {6, "object id + area"},
                                  {9, "style name"},
                                  {10, "coordinate"},
                                  {11, "Ordnance Survey grid ref (10-figure)"},
                                  {12, "Ordnance Survey grid ref (8-figure)"},
                                  {13, "Ordnance Survey grid ref (6-figure)"},
                                  {14, "Ordnance Survey field number"},
                                  {15, "IACS field reference"}};

// A word outside these four, such as "metres", makes UnitsByName answer 0 with `found` false.
const WordCode kUnits[] = {{1, "feet"}, {2, "mm"}, {3, "inch"}, {4, "point"}};

// SymbolCode lowers the name before it searches, so a word with a capital here would never be
// matched. Code 2000 must stay out of the table, since SymbolCode gives it to names that contain a
// dot.
const WordCode kSymbols[] = {{0, "none"},
                             {1, "solid circle"},
                             {2, "empty circle"},
                             {3, "solid square"},
                             {4, "empty square"},
                             {5, "solid triangle"},
                             {6, "empty triangle"},
                             {7, "solid star"},
                             {8, "empty star"},
                             {9, "arrow"},
                             {10, "narrow arrow 75%"},
                             {11, "narrow arrow 50%"},
                             {12, "narrow arrow 25%"},
                             {13, "arrow head"},
                             {14, "question mark"},
                             {15, "font"},
                             {16, "target"},
                             {17, "diagonal cross"},
                             {100, "deciduous tree"},
                             {101, "deciduous tree group"},
                             {102, "coniferous tree"},
                             {103, "coniferous tree group"},
                             {104, "pasture"},
                             {105, "pasture group"},
                             {106, "rock"},
                             {107, "rock group"},
                             {108, "marsh"},
                             {109, "marsh group"},
                             {110, "radio tower"},
                             {111, "lighthouse"},
                             {112, "wind generator"},
                             {113, "mound"},
                             {114, "airstrip"},
                             {115, "airport"},
                             {116, "heliport"},
                             {117, "lightship"},
                             {118, "windmill"},
                             {119, "battle"},
                             {120, "benchmark"},
                             {121, "flow arrow"},
                             {122, "cross"},
                             {123, "boundary post"},
                             {124, "pylon"},
                             {125, "flow direction"},
                             {1000, "embankment"},
                             {1001, "reverse embankment"}};

struct ColourWord {
    const char* word;
    TColour colour;
};

// Consulted only after the loaded colour list has missed, when reached through ColourByName. Two
// words may share a colour, as "pale blue" and "light cyan" do, because the search goes by word.
const ColourWord kColourWords[] = {{"black", RgbColour(0, 0, 0)},
                                   {"white", RgbColour(255, 255, 255)},
                                   {"red", RgbColour(255, 0, 0)},
                                   {"dark red", RgbColour(128, 0, 0)},
                                   {"green", RgbColour(0, 255, 0)},
                                   {"dark green", RgbColour(0, 128, 0)},
                                   {"light green", RgbColour(220, 255, 220)},
                                   {"blue", RgbColour(0, 0, 255)},
                                   {"dark blue", RgbColour(0, 0, 128)},
                                   {"light blue", RgbColour(220, 240, 255)},
                                   {"pale blue", RgbColour(220, 255, 255)},
                                   {"blue gray", RgbColour(172, 200, 234)},
                                   {"cyan", RgbColour(0, 255, 255)},
                                   {"light cyan", RgbColour(220, 255, 255)},
                                   {"yellow", RgbColour(255, 255, 0)},
                                   {"light yellow", RgbColour(255, 255, 220)},
                                   {"dark yellow", RgbColour(128, 128, 0)},
                                   {"orange", RgbColour(255, 220, 200)},
                                   {"gray", RgbColour(192, 192, 192)},
                                   {"light gray", RgbColour(220, 220, 220)},
                                   {"mid gray", RgbColour(128, 128, 128)},
                                   {"dark gray", RgbColour(64, 64, 64)}};

constexpr TColour kWhite = RgbColour(255, 255, 255);

// Taking the array by reference lets the compiler deduce its length, so a table can grow without a
// separate count. The match is exact, and the pointer returned points into the table itself.
template <size_t N> const WordCode* FindWord(const WordCode (&table)[N], const std::string& word) {
    for (const WordCode& entry : table)
        if (word == entry.word)
            return &entry;
    return nullptr;
}

// If a code were listed twice, the first entry would give the word.
template <size_t N> std::string WordOf(const WordCode (&table)[N], int code, const std::string& fallback) {
    for (const WordCode& entry : table)
        if (entry.code == code)
            return entry.word;
    return fallback;
}

// `found` is written on both outcomes, so the result of an earlier lookup never lingers in it.
template <size_t N>
int CodeOf(const WordCode (&table)[N], const std::string& word, int fallback, bool& found) {
    const WordCode* entry = FindWord(table, word);
    found = entry != nullptr;
    return entry ? entry->code : fallback;
}

// The colour moved toward white by the tint: 100 and more unchanged, 0 and less white.
TColour Tinted(TColour colour, int tint) {
    // Tints above 100 do occur, since the loader accepts values up to 255; they leave the colour
    // as it is.
    if (tint >= 100)
        return colour;
    return BlendColours(kWhite, colour, tint);
}

// Limits the value before narrowing it: 300 becomes 255 and -5 becomes 0, whereas the cast alone
// would turn 300 into 44.
uint8_t ComponentOf(long long value) {
    return static_cast<uint8_t>(std::clamp<long long>(value, 0, 255));
}

// Text that is no whole number counts as 0, so an item like "red=abc" sets red to 0 and is not
// skipped.
long long IntegerOrZero(const std::string& text) {
    return WholeInteger(text).value_or(0);
}

// Owns the one manager; null until StyleMan is first called and again after FreeStyleMan.
std::unique_ptr<TstyleMan> Manager;

} // namespace

// ---- the colour list

bool TcolourMan::LoadFromFile(const std::string& path) {
    // Cleared before the read, so a file that cannot be read leaves an empty list and not the
    // previous colours.
    Clear();
    const auto bytes = platform::ReadWholeFile(path);
    if (!bytes)
        return false;
    LoadLines(platform::SplitLines(platform::DecodeTextBytes(*bytes), platform::LineEnds::AnyBreak));
    return true;
}

// Reads lines of the form "moss=red=10,green=120,tint=50": the name up to the first equals sign,
// then items parted by commas. The items are handled from left to right, so a later one overrides
// an earlier one.
void TcolourMan::LoadLines(const std::vector<std::string>& lines) {
    Clear();
    m_entries.reserve(lines.size());
    // Every line adds one entry, even one without usable items, so an entry's index is its line's
    // position counted from 0.
    for (const std::string& line : lines) {
        TcolourRec entry;
        std::string rest = line;
        nOS::Tos::SplitField(rest, '=', entry.name);
        while (!rest.empty()) {
            std::string item;
            nOS::Tos::SplitCommaField(rest, item);
            // Only the items are lowered here, so their keys match in either case; the name is not
            // changed.
            item = platform::LowerAscii(item);
            const size_t equals = item.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = platform::Trim(item.substr(0, equals), platform::kWhiteSpace);
            const long long value = IntegerOrZero(item.substr(equals + 1));
            if (key == "red") {
                // A screen key sets the print value as well, so print keys have to come after it:
                // "red=10,print.red=200" prints 200, but the reverse order prints 10.
                entry.red = entry.printRed = ComponentOf(value);
            } else if (key == "green") {
                entry.green = entry.printGreen = ComponentOf(value);
            } else if (key == "blue") {
                entry.blue = entry.printBlue = ComponentOf(value);
            } else if (key == "tint") {
                entry.tint = entry.printTint = ComponentOf(value);
            } else if (key == "value") {
                // A whole colour is split into its parts because the final colour is built from
                // the parts after the loop. A "red" item that follows therefore changes just that
                // part.
                const TColour colour = static_cast<TColour>(value);
                entry.colour = entry.printColour = colour;
                entry.red = entry.printRed = static_cast<uint8_t>(platform::RedOf(colour));
                entry.green = entry.printGreen = static_cast<uint8_t>(platform::GreenOf(colour));
                entry.blue = entry.printBlue = static_cast<uint8_t>(platform::BlueOf(colour));
                // Resets a tint given earlier on the line: "tint=50,value=255" ends with 100,
                // while "value=255,tint=50" keeps 50.
                entry.tint = entry.printTint = 100;
            } else if (key == "print.red") {
                entry.printRed = ComponentOf(value);
            } else if (key == "print.green") {
                entry.printGreen = ComponentOf(value);
            } else if (key == "print.blue") {
                entry.printBlue = ComponentOf(value);
            } else if (key == "print.tint") {
                entry.printTint = ComponentOf(value);
            } else if (key == "print.value") {
                const TColour colour = static_cast<TColour>(value);
                // Works like "value" but leaves the screen colour and its tint alone.
                entry.printColour = colour;
                entry.printRed = static_cast<uint8_t>(platform::RedOf(colour));
                entry.printGreen = static_cast<uint8_t>(platform::GreenOf(colour));
                entry.printBlue = static_cast<uint8_t>(platform::BlueOf(colour));
                entry.printTint = 100;
            }
        }
        // Built once all items are read, so the tint is applied a single time wherever it stood on
        // the line. The stored red, green and blue stay untinted.
        entry.colour = RgbColour(entry.red, entry.green, entry.blue);
        if (entry.tint != 100)
            entry.colour = Tinted(entry.colour, entry.tint);
        entry.printColour = RgbColour(entry.printRed, entry.printGreen, entry.printBlue);
        if (entry.printTint != 100)
            entry.printColour = Tinted(entry.printColour, entry.printTint);
        m_entries.push_back(std::move(entry));
    }
}

// The name must match exactly, case included. When a name occurs twice, the earlier line wins.
int TcolourMan::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name)
            return static_cast<int>(i);
    return -1;
}

TColour TcolourMan::ColourAt(int index, bool print) {
    // Tested before the vector is indexed; light grey is also a possible real colour, so callers
    // need `found` to see the failure.
    if (index < 0 || index >= Count()) {
        found = false;
        return kLightGrey;
    }
    found = true;
    return print ? m_entries[index].printColour : m_entries[index].colour;
}

// Accepts a listed name or three numbers parted by commas. Names are tried first, so a listed name
// that itself contains a comma still works.
TColour TcolourMan::ColourOf(const std::string& text, bool print) {
    found = true;
    const int index = IndexOf(text);
    if (index >= 0)
        return print ? m_entries[index].printColour : m_entries[index].colour;
    if (text.find(',') != std::string::npos) {
        std::string rest = text;
        std::optional<long long> parts[3];
        for (auto& part : parts) {
            std::string field;
            nOS::Tos::SplitCommaField(rest, field);
            part = WholeInteger(field);
        }
        // All three fields must be whole numbers: "10,x,30" falls through to light grey with
        // `found` false. Further fields are ignored.
        if (parts[0] && parts[1] && parts[2])
            return RgbColour(static_cast<int>(*parts[0]), static_cast<int>(*parts[1]),
                             static_cast<int>(*parts[2]));
    }
    found = false;
    return kLightGrey;
}

// ---- the font record

Tfontrec::Tfontrec() {
    StyleMan();
    Reset();
}

// Takes the colour, font and sample text the manager has at this moment. Changing the manager's
// default colour later does not reach this record until it is reset again.
void Tfontrec::Reset() {
    const TstyleMan& manager = StyleMan();
    horizontalJustification = 0;
    verticalJustification = 0;
    colour = manager.defaultColour;
    outlineColour = manager.defaultColour;
    outlinePercent = 4;
    shadowPercent = 6;
    translucency = 0;
    looseness = 0;
    lineSpace = 100;
    shadowIntensity = 30;
    height = 3.5;
    rotation = 0;
    bold = italic = underline = outline = shadow = false;
    fontName = manager.defaultFont;
    text = manager.sampleText;
}

void Tfontrec::Assign(const Tfontrec& other) {
    *this = other;
}

// ---- the manager

TstyleMan::TstyleMan() {
    // The file name is joined straight on, so the folder must end with its separator.
    const std::string& folder = nOS::OS().ProgramFolder;
    // The second name is tried only if the first file cannot be read. If both fail, the list is
    // empty and ColourByName relies on its built-in forms.
    if (!colours.LoadFromFile(folder + "default.colours"))
        colours.LoadFromFile(folder + "colours.default");
    // Starts as the whole screen, until a drawing such as TstyleLayer::Draw sets its own
    // rectangle.
    outputRect = platform::CanvasRect{0, 0, platform::ScreenWidth(), platform::ScreenHeight()};
}

// Never answers 0: at 4 pixels per millimetre, 0.1 mm is 0.4, which rounds to 0 and becomes 1. A
// width of 0 gives 1 too, so callers that want nothing drawn must test for it before converting.
// Negative lengths keep their sign, -1 mm giving -4.
int TstyleMan::MmToPixels(double millimetres) const {
    const double pixels = std::nearbyint(millimetres * pixelsPerMM);
    // An infinite or undefined product cannot become a whole number, so it counts as one pixel.
    if (!std::isfinite(pixels))
        return 1;
    // Limited first, because converting a double beyond the range of int is undefined in C++.
    const int rounded = static_cast<int>(std::clamp(pixels, -1e9, 1e9));
    return rounded == 0 ? 1 : rounded;
}

int TstyleMan::LineTypeByName(const std::string& word) {
    bool known = false;
    const int code = CodeOf(kLineTypes, word, 19, known);
    // Unlike the other lookups, this one reports every word as found; an unknown word just becomes
    // 19, "none".
    found = true;
    return code;
}

int TstyleMan::FillTypeByName(const std::string& word) {
    // An empty word is accepted as "no fill type given" and answers -1, which differs from 0, the
    // code of "empty". FillTypeName turns -1 back into an empty string, so the value survives a
    // round trip.
    if (word.empty()) {
        found = true;
        return -1;
    }
    return CodeOf(kFillTypes, word, 0, found);
}

int TstyleMan::LineEndByName(const std::string& word) {
    return CodeOf(kLineEnds, word, 0, found);
}

int TstyleMan::LineEffectByName(const std::string& word) {
    return CodeOf(kLineEffects, word, 0, found);
}

int TstyleMan::SymbolAlignmentByName(const std::string& word) {
    return CodeOf(kSymbolAlignments, word, 0, found);
}

// The fallback 1 has to agree with JustificationName, which uses the word of code 1 for codes it
// does not know.
int TstyleMan::JustificationByName(const std::string& word) {
    return CodeOf(kJustifications, word, 1, found);
}

int TstyleMan::PanelTypeByName(const std::string& word) {
    return CodeOf(kPanelTypes, word, 0, found);
}

int TstyleMan::PointerTypeByName(const std::string& word) {
    return CodeOf(kPointerTypes, word, 0, found);
}

int TstyleMan::CaptionTypeByName(const std::string& word) {
    return CodeOf(kCaptionTypes, word, 0, found);
}

int TstyleMan::LabelChoiceByName(const std::string& word) {
    return CodeOf(kLabelChoices, word, 1, found);
}

int TstyleMan::UnitsByName(const std::string& word) {
    return CodeOf(kUnits, word, 0, found);
}

std::string TstyleMan::LineTypeName(int code) const {
    return WordOf(kLineTypes, code, "none");
}

std::string TstyleMan::FillTypeName(int code) const {
    return WordOf(kFillTypes, code, "");
}

// The fallback word is itself looked up by code 0, so its spelling is kept in one place, the
// table.
std::string TstyleMan::SymbolAlignmentName(int code) const {
    return WordOf(kSymbolAlignments, code, WordOf(kSymbolAlignments, 0, ""));
}

std::string TstyleMan::JustificationName(int code) const {
    return WordOf(kJustifications, code, WordOf(kJustifications, 1, ""));
}

std::string TstyleMan::PanelTypeName(int code) const {
    return WordOf(kPanelTypes, code, WordOf(kPanelTypes, 0, ""));
}

std::string TstyleMan::PointerTypeName(int code) const {
    return WordOf(kPointerTypes, code, WordOf(kPointerTypes, 0, ""));
}

std::string TstyleMan::CaptionTypeName(int code) const {
    return WordOf(kCaptionTypes, code, "none");
}

// Code 2000 is not listed and gives an empty string, so a name with a dot cannot be recovered from
// its code.
std::string TstyleMan::SymbolName(int code) const {
    return WordOf(kSymbols, code, "");
}

int TstyleMan::SymbolCode(const std::string& name) {
    found = true;
    // A dot anywhere in the name settles the answer before the table is searched, and it counts as
    // found. For example, "tree.bmp" gives 2000 without any check that such a file exists.
    const std::string lower = platform::LowerAscii(name);
    if (lower.find('.') != std::string::npos)
        return 2000;
    const WordCode* entry = FindWord(kSymbols, lower);
    if (entry)
        return entry->code;
    // An unknown name is drawn as 3, "solid square", with `found` false.
    found = false;
    return 3;
}

// Reads a colour with an optional percentage after a colon: "red:40" is red at tint 40, and plain
// "red" is at 100. The manager's own `found` is not changed here, only that of the colour list.
TColour TstyleMan::ColourByName(const std::string& text) {
    int percent = 100;
    std::string word = text;
    const size_t colon = word.find(':');
    if (colon != std::string::npos) {
        percent = LeadingInteger(word.substr(colon + 1));
        word = word.substr(0, colon);
    }
    // The loaded list comes before the built-in words, so a colour file can give "red" another
    // shade. `printColours` chooses between the entry's screen and print colour.
    const TColour listed = colours.ColourOf(word, printColours);
    if (colours.found)
        return Tinted(listed, percent);
    TColour colour = kLightGrey;
    int tint = 100;
    // The colon is already cut off, so this local tint stays 100 and the percentage alone decides
    // the tint.
    ParseColour(word, colour, tint);
    return Tinted(colour, percent);
}

// Tries three forms in order: numbers parted by commas, a single whole number, then a built-in
// word. Text that fits none of them leaves the light grey set at the start.
void TstyleMan::ParseColour(const std::string& text, TColour& colour, int& tint) const {
    colour = kLightGrey;
    tint = 100;
    if (text.find(',') != std::string::npos) {
        std::string rest = text;
        // Less strict than TcolourMan::ColourOf: a field that is no whole number counts as 0, so
        // "10,x,30" gives red 10, green 0 and blue 30.
        int parts[3] = {0, 0, 0};
        for (int& part : parts) {
            std::string field;
            nOS::Tos::SplitCommaField(rest, field);
            part = static_cast<int>(IntegerOrZero(field));
        }
        colour = RgbColour(parts[0], parts[1], parts[2]);
        return;
    }
    if (const auto whole = WholeInteger(text)) {
        colour = static_cast<TColour>(*whole);
        return;
    }
    std::string word = text;
    // Serves callers that pass the text with its colon. Only words get this far, as the two number
    // forms return earlier with the tint at 100.
    const size_t colon = word.find(':');
    if (colon != std::string::npos) {
        tint = LeadingInteger(word.substr(colon + 1));
        word = word.substr(0, colon);
    }
    for (const ColourWord& entry : kColourWords)
        if (word == entry.word) {
            colour = entry.colour;
            return;
        }
}

TstyleMan& StyleMan() {
    // `Manager` stays null while the constructor runs, so nothing called from there may call
    // StyleMan or make a Tfontrec: that would start building another manager.
    if (!Manager)
        Manager = std::make_unique<TstyleMan>();
    return *Manager;
}

// Asks without creating, whereas a call to StyleMan would make the manager just by looking.
bool StyleManMade() {
    return Manager != nullptr;
}

void FreeStyleMan() {
    // References obtained from StyleMan are invalid after this. The next StyleMan call builds a
    // fresh manager, which reads the colour file again and has lost any settings made before.
    Manager.reset();
}
