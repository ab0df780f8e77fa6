// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nDlgLeg.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/Profile.h"
#include "styles/nMeta.h"
#include "styles/nStyleFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Loads a legend from an ini section, lays it out, draws it and saves it back or as a metafile.
// Lengths are kept in millimetres and turned into canvas units only when drawing or comparing text
// widths. Measuring and drawing are coupled: MeasureItem leaves the number of caption lines in
// lineCount, and DrawItem and DrawItemText rely on it, so an item is measured right before it is
// drawn. TotalHeight repeats the vertical steps of DrawLegend to size the page, and WriteEmf joins
// the two.
constexpr double kUnitsPerMM = 10;

// Rounds to the nearest tenth of a millimetre: 2.44 mm becomes 24 units.
int Units(double mm) {
    return static_cast<int>(std::lround(mm * kUnitsPerMM));
}

bool YesText(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniLower(file, section, key, value);
    return value == "yes";
}

// Only the text "none" brings the fallback; an empty value is kept as it is.
std::string TextOr(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& fallback) {
    std::string value;
    IniText(file, section, key, value);
    return value == "none" ? fallback : value;
}

int32_t NonNegativeColour(const std::string& file, const std::string& section, const std::string& key) {
    const int32_t colour = IniColour(file, section, key);
    return colour < 0 ? 0 : colour;
}

// Lengths come from files: a value past a few metres of paper would only make the drawing
// huge, so it is held at that bound.
constexpr double kLongestLength = 10000;

// Limits upwards only: 12000 becomes 10000, infinity and NaN become 0, and negative numbers pass
// unchanged.
double Bounded(double value) {
    if (!std::isfinite(value))
        return 0;
    return std::min(value, kLongestLength);
}

// A value below 1 is replaced by the fallback, not raised to 1: 0.5 with fallback 3 gives 3. NaN
// takes the same way, since Bounded has turned it into 0.
double AtLeastOne(double value, double fallback) {
    value = Bounded(value);
    return value < 1 ? fallback : value;
}

platform::FontSpec LegendFont(const std::string& face, double sizeMM, bool bold, bool italic) {
    platform::FontSpec font;
    font.height = Units(sizeMM); // cell height
    font.weight = bold ? 700 : 400;
    font.italic = italic;
    font.face = face;
    return font;
}

const char* YesNo(bool flag) {
    return flag ? "yes" : "no";
}

} // namespace

int32_t LegendKindOfWord(const std::string& word) {
    if (word == "line")
        return LegendLine;
    if (word == "polygon")
        return LegendPolygon;
    return LegendPoint;
}

std::string LegendWordOfKind(int32_t kind) {
    if (kind == LegendLine)
        return "line";
    if (kind == LegendPolygon)
        return "polygon";
    return "point";
}

// Takes kind and style off the front and keeps the remainder as the caption: "polygon,12,Lake"
// gives kind 2, style 12 and "Lake". Text that is no number gives style 0, and the cast keeps the
// low 16 bits, so 65537 becomes 1.
TlegEntry ParseLegendItem(const std::string& value) {
    std::string rest = value;
    TlegEntry entry;
    entry.kind = LegendKindOfWord(TakeFirstField(rest));
    const std::string number = TakeFirstField(rest);
    entry.style = static_cast<uint16_t>(std::strtol(number.c_str(), nullptr, 10));
    entry.caption = rest;
    return entry;
}

std::string LegendCaptionPart(const std::string& stored) {
    const size_t bar = stored.find('|');
    return bar == std::string::npos ? stored : stored.substr(0, bar);
}

// Splits at the first bar, so "Road|A1|x" has the label "A1|x". A bar with nothing after it gives
// an empty label; "Abc" stands in only when there is no bar.
std::string LegendLabelPart(const std::string& stored) {
    const size_t bar = stored.find('|');
    return bar == std::string::npos ? std::string("Abc") : stored.substr(bar + 1);
}

Tleg::Tleg(const std::string& file, const std::string& sectionName, const std::string& styleSet)
    : iniFile(file), section(sectionName), styleSetFile(styleSet) {
    const int32_t count = IniCountWithin(file, section, IniColourOr(file, section, "items", 0));
    for (int32_t n = 1; n <= count; ++n) {
        std::string value;
        IniText(file, section, "item " + std::to_string(n), value);
        // A missing item still becomes an entry, a point with style 0 and no caption, so the items
        // after it keep their positions.
        if (value == "none")
            value.clear();
        items.push_back(ParseLegendItem(value));
    }
    font = TextOr(file, section, "font", "Arial");
    bold = YesText(file, section, "bold");
    italic = YesText(file, section, "italic");
    fontColour = NonNegativeColour(file, section, "font colour");
    fontSize = AtLeastOne(IniReal(file, section, "font size"), 3);
    title = TextOr(file, section, "title", "");
    titleFont = TextOr(file, section, "title font", "Arial");
    titleBold = YesText(file, section, "title bold");
    titleItalic = YesText(file, section, "title italic");
    titleFontColour = NonNegativeColour(file, section, "title font colour");
    titleFontSize = AtLeastOne(IniReal(file, section, "title font size"), 3.5);
    width = AtLeastOne(IniReal(file, section, "width"), 65);
    std::string marginText;
    IniText(file, section, "margin", marginText);
    // The default is written before the margin is read, so file and object agree. A stored margin
    // of 0 is kept, because Bounded has no lower limit.
    if (marginText == "none")
        IniWriteReal6(file, section, "margin", 2.5);
    margin = Bounded(IniReal(file, section, "margin"));
}

// Writes to the file and section passed in, which need not be those the legend was read from. As
// the whole section is replaced, a key that is missing from these lines is lost, so a new setting
// has to be added both here and in the constructor.
bool Tleg::SaveToIni(const std::string& file, const std::string& sectionName) const {
    // The section is replaced in one write, so a failed or killed save leaves the old legend.
    std::vector<std::string> lines;
    lines.push_back("items=" + std::to_string(items.size()));
    for (size_t k = 0; k < items.size(); ++k)
        lines.push_back("item " + std::to_string(k + 1) + "=" + LegendWordOfKind(items[k].kind) + "," +
                        std::to_string(items[k].style) + "," + items[k].caption);
    lines.push_back("font=" + font);
    lines.push_back(std::string("bold=") + YesNo(bold));
    lines.push_back(std::string("italic=") + YesNo(italic));
    lines.push_back("font colour=" + std::to_string(fontColour));
    lines.push_back("font size=" + Real6Text(fontSize));
    lines.push_back("title=" + title);
    lines.push_back("title font=" + titleFont);
    lines.push_back(std::string("title bold=") + YesNo(titleBold));
    lines.push_back(std::string("title italic=") + YesNo(titleItalic));
    lines.push_back("title font colour=" + std::to_string(titleFontColour));
    lines.push_back("title font size=" + Real6Text(titleFontSize));
    lines.push_back("width=" + Real6Text(width));
    lines.push_back("margin=" + Real6Text(margin));
    const bool written = platform::WritePrivateProfileSection(sectionName, lines, file);
    // Flushed whether or not the write succeeded, so that later reads do not rely on values cached
    // before it.
    FlushIniCache();
    return written;
}

void Tleg::SelectItemFont(platform::DeviceContext& canvas) const {
    canvas.SelectFont(LegendFont(font, fontSize, bold, italic));
}

// Room for the caption in canvas units: the width less both margins and 7 font sizes, of which the
// sample takes 6 and the gap 1. The defaults give 65 - 5 - 21 = 39 mm, or 390 units. DrawItem
// starts the text at the same 7 font sizes.
int Tleg::Available() const {
    return static_cast<int>(std::lround((width - 2 * margin - 7 * fontSize) * kUnitsPerMM));
}

// Two blanks in a row yield an empty word, so "a  b" gives "a", "" and "b", while one blank at the
// end adds nothing. MeasureItem and DrawItemText both split with this, which keeps their line
// breaks alike.
std::vector<std::string> Tleg::Words(const std::string& caption) {
    std::vector<std::string> words;
    std::string word;
    for (size_t k = 0; k < caption.size(); ++k) {
        const char c = caption[k];
        if (c == ' ') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
            if (k + 1 == caption.size())
                words.push_back(word);
        }
    }
    return words;
}

// Wraps the caption without drawing it, counts the lines and derives the height. The item font is
// selected first because the widths depend on it; an index outside the list gives the height of a
// plain item and one line.
double Tleg::MeasureItem(platform::DeviceContext& canvas, int index) {
    double h = 2.4 * fontSize;
    lineCount = 1;
    SelectItemFont(canvas);
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return h;
    // Only the part before "|" is drawn beside the sample, so only that part is measured: the
    // line count must be that of the caption the drawing lays out.
    const std::string caption = LegendCaptionPart(items[static_cast<size_t>(index)].caption);
    const int available = Available();
    if (canvas.TextWidth(caption) <= available)
        return h;
    const int blank = canvas.TextWidth(" ");
    int running = 0;
    bool first = true;
    for (const std::string& word : Words(caption)) {
        const int wordWidth = canvas.TextWidth(word);
        if (first) {
            running = wordWidth;
            first = false;
            continue;
        }
        running += blank + wordWidth;
        // A word that no longer fits starts a new line. A single word wider than the room is not
        // split and simply runs over.
        if (running > available) {
            running = wordWidth;
            ++lineCount;
        }
    }
    // The base height of 2.4 font sizes already holds two lines, so it grows only from the third:
    // at font size 3, three lines need 3 * 3.4 = 10.2 mm.
    if (lineCount > 2)
        h = fontSize * (lineCount + 0.4);
    return h;
}

// y is the top edge of the text, not its baseline.
void Tleg::DrawTitle(platform::DeviceContext& canvas, double x, double y) {
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    canvas.SetTextAlign(platform::AlignLeft | platform::AlignTop);
    canvas.SelectFont(LegendFont(titleFont, titleFontSize, titleBold, titleItalic));
    canvas.SetTextColour(static_cast<platform::ColourRef>(titleFontColour));
    canvas.TextOut(Units(x), Units(y), title);
}

// Needs the lineCount that MeasureItem set for this same item, and repeats its wrapping with the
// same font, words and room. With a stale count the first line would start at the wrong height.
void Tleg::DrawItemText(platform::DeviceContext& canvas, int index, double x, double y) {
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return;
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    canvas.SetTextAlign(platform::AlignLeft | platform::AlignTop);
    SelectItemFont(canvas);
    canvas.SetTextColour(static_cast<platform::ColourRef>(fontColour));
    const std::string caption = LegendCaptionPart(items[static_cast<size_t>(index)].caption);
    if (lineCount == 1) {
        canvas.TextOut(Units(x), Units(y + 0.5 * fontSize), caption);
        return;
    }
    const int available = Available();
    const int blank = canvas.TextWidth(" ");
    const int left = Units(x);
    // y points up, so the first line starts highest and each further line steps down. With three
    // lines at font size 3 the tops lie at y + 6, y + 3 and y.
    int top = Units(y + fontSize * (lineCount - 1));
    const int lineStep = Units(fontSize);
    int running = 0;
    bool first = true;
    for (const std::string& word : Words(caption)) {
        const int wordWidth = canvas.TextWidth(word);
        if (first) {
            canvas.TextOut(left, top, word);
            running = wordWidth;
            first = false;
            continue;
        }
        // The same test as in MeasureItem; if the two differed, the number of lines drawn would
        // not match the height reserved.
        if (running + blank + wordWidth > available) {
            top -= lineStep;
            canvas.TextOut(left, top, word);
            running = wordWidth;
        } else {
            canvas.TextOut(left + running + blank, top, word);
            running += blank + wordWidth;
        }
    }
}

void Tleg::DrawSample(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle, int styleNumber,
                      int32_t kind, const TStyleRec& record, double unitsPerMM, const std::string& label) {
    // The painter gets a pointer to this local copy, so the caller's record stays untouched; the
    // pointer is cleared below because the copy ends with this call.
    TStyleRec copy = record;
    samplePainter.canvas = &canvas;
    samplePainter.rectangle = rectangle;
    samplePainter.kind = kind;
    samplePainter.noBackground = true;
    // The painter's scale is millimetres per canvas unit, so 10 units per millimetre give 0.1.
    samplePainter.scale = 1 / unitsPerMM;
    samplePainter.style = &copy;
    samplePainter.sampleText = label;
    samplePainter.DrawStyleSample();
    samplePainter.style = nullptr;
    if (unitsPerMM == 3) {
        platform::FontSpec number;
        number.height = 7;
        canvas.SelectFont(number);
        canvas.SetTextColour(platform::RgbColour(192, 192, 192));
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        canvas.SetTextAlign(platform::AlignLeft | platform::AlignTop);
        canvas.TextOut(rectangle.left + 1, rectangle.bottom - 10, std::to_string(styleNumber));
    }
}

// Draws the sample 6 font sizes wide at the left of the slot and the caption 7 font sizes in. Kind
// and style come from the arguments, while label and caption come from the stored item. lineCount
// is put back after the sample because DrawItemText still needs the measured value.
void Tleg::DrawItem(platform::DeviceContext& canvas, int index, int32_t kind, int styleNumber, double x,
                    double y, double /*innerWidth*/, double h) {
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return;
    ResetStyleCache();
    TStyleRec record;
    ReadStyle(record, styleSetFile, styleNumber);
    const std::string label = LegendLabelPart(items[static_cast<size_t>(index)].caption);
    // The 0.4 mm taken off the height keeps the sample clear of the slot above.
    const platform::CanvasRect sample{Units(x), Units(y), Units(x + 6 * fontSize),
                                      Units(y + std::fabs(h) - 0.4)};
    const int savedLines = lineCount;
    DrawSample(canvas, sample, styleNumber, kind, record, kUnitsPerMM, label);
    lineCount = savedLines;
    const double textX = x + 7 * fontSize;
    // With h at 0 or above, the last caption line has its top about 1.3 font sizes over the slot's
    // bottom, 4 mm at font size 3. A negative h places it from the middle of the slot instead: h =
    // -10 gives y + 2.
    const double textY = h >= 0 ? y + std::round(1.3 * fontSize) : y + std::fabs(h) / 2 - fontSize;
    DrawItemText(canvas, index, textX, textY);
}

// Works downwards from the top margin: y falls by each item's height before drawing, because
// DrawItem expects the bottom of the slot. Points get one more font size of space below them.
void Tleg::DrawLegend(platform::DeviceContext& canvas, double height) {
    double y = height - margin;
    if (!title.empty()) {
        DrawTitle(canvas, margin, y);
        y -= titleFontSize + 1;
    }
    for (size_t k = 0; k < items.size(); ++k) {
        const int index = static_cast<int>(k);
        const double h = MeasureItem(canvas, index);
        y -= h;
        DrawItem(canvas, index, items[k].kind, items[k].style, margin, y, width - 2 * margin, h);
        if (items[k].kind == LegendPoint)
            y -= fontSize;
    }
}

// Adds up the same steps as DrawLegend, so a change of spacing has to be made in both. With
// default sizes, a title and one single-line polygon give 2.5 + 4.5 + 7.2 + 2.5 = 16.7 mm; a point
// instead adds 3 mm.
double Tleg::TotalHeight() {
    const std::unique_ptr<Tmeta> measuring = Tmeta::CreateForPrinter();
    measuring->Scale = kUnitsPerMM;
    measuring->Width = width;
    // This page only supplies a canvas for text widths and is never saved, so its height does not
    // matter. Its scale does, because widths are compared in the units used for drawing.
    measuring->Height = 1;
    measuring->MappingKind = 1;
    platform::DeviceContext& canvas = measuring->PageCanvas();
    double total = margin;
    if (!title.empty())
        total += titleFontSize + 1;
    for (size_t k = 0; k < items.size(); ++k) {
        total += MeasureItem(canvas, static_cast<int>(k));
        if (items[k].kind == LegendPoint)
            total += fontSize;
    }
    return total + margin;
}

bool Tleg::WriteEmf(const std::string& targetFile) {
    // Measured first, since the page needs its height before anything is drawn on it.
    const double total = TotalHeight();
    const std::unique_ptr<Tmeta> page = Tmeta::CreateForPrinter();
    page->Scale = kUnitsPerMM;
    page->Width = width;
    page->Height = total;
    page->MappingKind = 0;
    DrawLegend(page->PageCanvas(), total);
    const bool saved = page->SavePage(targetFile);
    fileError = saved ? std::string() : page->FileError();
    return saved;
}

// The page is as high as the one part and has no margins around it. Captions still wrap to the
// room left by Available, so the lines break as in the whole legend. An index outside the list,
// other than -1, draws nothing, and the page is saved all the same.
bool Tleg::WritePartEmf(int index, const std::string& targetFile) {
    double height = titleFontSize + 1;
    if (index != -1) {
        const std::unique_ptr<Tmeta> measuring = Tmeta::CreateForPrinter();
        measuring->Scale = kUnitsPerMM;
        measuring->Width = width;
        measuring->Height = 1;
        measuring->MappingKind = 1;
        height = MeasureItem(measuring->PageCanvas(), index);
    }
    const std::unique_ptr<Tmeta> page = Tmeta::CreateForPrinter();
    page->Scale = kUnitsPerMM;
    page->Width = width;
    page->Height = height;
    page->MappingKind = 0;
    platform::DeviceContext& canvas = page->PageCanvas();
    if (index == -1) {
        // The title hangs from its top edge, so it is placed at the top of the page.
        DrawTitle(canvas, 0, height);
    } else if (index >= 0 && static_cast<size_t>(index) < items.size()) {
        const TlegEntry& entry = items[static_cast<size_t>(index)];
        // Measured again on the canvas that is drawn on, so lineCount belongs to this item and
        // this canvas.
        MeasureItem(canvas, index);
        DrawItem(canvas, index, entry.kind, entry.style, 0, 0, width, height);
    }
    const bool saved = page->SavePage(targetFile);
    fileError = saved ? std::string() : page->FileError();
    return saved;
}

void DrawLegendBox(platform::DeviceContext& canvas, const std::string& iniFile, const std::string& section,
                   const std::string& styleSetFile, double width, double height) {
    Tleg legend(iniFile, section, styleSetFile);
    // The box's width replaces the stored one before anything is measured, so captions wrap to the
    // box. The stored width is not changed in the file.
    legend.width = width;
    legend.DrawLegend(canvas, height);
}

bool MakeLegendEmf(const std::string& iniFile, const std::string& section, const std::string& styleSetFile,
                   const std::string& targetFile, std::string* error) {
    Tleg legend(iniFile, section, styleSetFile);
    if (legend.WriteEmf(targetFile))
        return true;
    // The caller may pass no error string; a failure without a message of its own gets one that
    // names the target file.
    if (error)
        *error = legend.fileError.empty() ? targetFile + ": the legend cannot be written" : legend.fileError;
    return false;
}
