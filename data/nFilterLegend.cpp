// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nFilterLegend.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFileUtils.h"
#include "base/nUtils.h"
#include "data/FilterFile.h"
#include "styles/TStyleRec.h"
#include "styles/nMeta.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleSample.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ff = filterfile;

namespace {

constexpr const char* kLegend = "legend";
constexpr const char* kFootnote = "footnote";
constexpr double kDefaultWidth = 85; // millimetres
constexpr double kDefaultFontHeight = 3.5;
constexpr double kDefaultTitleHeight = 4.5;
constexpr double kDefaultSymbolSize = 3;
constexpr double kDefaultLineWidth = 0.2;
// The page gets the same number as its `Scale`, so the painter counts in tenths of a millimetre.
// Many of its expressions have this factor folded in: `Units(5 * f)` is half of f millimetres and
// `Units(25 * f)` is 2.5 f millimetres. Changing this constant alone would leave those expressions
// behind.
constexpr double kUnitsPerMM = 10;
constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;
constexpr int kGradedSteps = 5; // a transition of graded lines: four lines between two bands
// A legend larger than this on either side (100 m of paper) is no legend anyone can print or
// view; it is refused rather than drawn row by row.
constexpr double kLargestLegendMM = 100000;

enum class Kind { Polygons, Lines, Symbols, All };
enum class ColourMode { None, Colours, Graded };

// Logical units are tenths of a millimetre, rounded half to even.
int Units(double x) {
    // A half goes to the even neighbour under the default rounding mode: with f = 3.5, 5 f = 17.5
    // gives 18, but 15 f = 52.5 gives 52. Sums of rounded parts can therefore differ by a unit
    // from the rounded sum.
    return static_cast<int>(std::nearbyint(x));
}

std::string Text(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& fallback) {
    std::string text;
    IniTextOr(file, section, key, text, fallback);
    return text;
}

std::string Lower(const std::string& file, const std::string& section, const std::string& key) {
    std::string text;
    IniLower(file, section, key, text);
    return text;
}

// A colour key; black when it is missing or negative.
platform::ColourRef ColourOrBlack(const std::string& file, const std::string& section,
                                  const std::string& key) {
    const int32_t colour = IniColour(file, section, key);
    return colour < 0 ? 0 : static_cast<platform::ColourRef>(colour);
}

// A mode that matches none of the tests counts as `All`, the kind that shows polygon and symbol
// together. The text is compared in lower case, so the case used in the file does not matter.
Kind KindOf(const std::string& file) {
    const std::string mode = Lower(file, ff::kFilter, ff::kMode);
    if (mode == "none" || mode == ff::kPolygonsOnly || mode == ff::kFillsOnly)
        return Kind::Polygons;
    if (mode == ff::kLinesOnly)
        return Kind::Lines;
    if (mode == ff::kSymbolsOnly)
        return Kind::Symbols;
    return Kind::All;
}

// Grading counts only when colours are switched on as well; a graded flag on its own leaves the
// bands drawn from their styles.
ColourMode ColourModeOf(const std::string& file) {
    if (Lower(file, ff::kFilter, ff::kColours) != "yes")
        return ColourMode::None;
    return Lower(file, ff::kFilter, ff::kGradedColours) == "yes" ? ColourMode::Graded : ColourMode::Colours;
}

int SampleKindOf(Kind kind) {
    switch (kind) {
    case Kind::Polygons:
        return SamplePolygon;
    case Kind::Lines:
        return SampleLine;
    case Kind::Symbols:
        return SamplePoint;
    case Kind::All:
        break;
    }
    return SamplePolygonAndSymbol;
}

double SymbolSizeOf(const std::string& file, const std::string& section) {
    return IniDoubleOr(file, section, ff::kSymbolSize, kDefaultSymbolSize);
}

// The space above an item in millimetres; 0 when missing or not above 0.
double SpaceOf(const std::string& file, const std::string& section) {
    // 0.0 has to stay the first argument: `std::max` returns its first argument when the
    // comparison is false, so a NaN from the file also ends up as 0.
    return std::max(0.0, IniDoubleOr(file, section, "space", 0));
}

// The file's own width wins, then the user's preference, then the default. A file width of 0 with
// a preference of 120 gives 120; an unreadable or non-positive preference gives 85. The width only
// sets the page size: the painter places everything by the font height and does not wrap captions
// to fit.
double LegendWidth(const std::string& file) {
    double width = IniDoubleOr(file, kLegend, "width", 0);
    if (width <= 0) {
        double preference = 0;
        if (!ParseReal(ReadPreference("Miscellaneous:width for legends"), preference))
            preference = 0;
        width = preference > 0 ? preference : kDefaultWidth;
    }
    return width;
}

// The legend's items from the bottom up: the undefined entry when included, then the bands.
struct Titem {
    // The section of the filter file from which the item's caption, colour, style, size and space
    // are read.
    std::string section;
    bool band = false;
    // Stays 0 for the undefined entry, which keeps it out of the neighbour arithmetic of the
    // graded samples.
    int number = 0; // of a band, from 1
};

// All measures are in millimetres. Both the size query and the drawing take them from `LayoutOf`,
// so the size reported and the page drawn agree for the same file contents.
struct Tlayout {
    // The item font's height, from which the row heights, sample sizes, margins and line pitch are
    // derived.
    double f = kDefaultFontHeight;
    double titleHeight = kDefaultTitleHeight;
    double width = kDefaultWidth;
    double height = 0;
    int bands = 0;
    Kind kind = Kind::All;
    ColourMode colourMode = ColourMode::None;
    bool undefinedIncluded = true;
    bool footnoteIncluded = false;
    std::vector<Titem> items;
};

// The row an item takes, in millimetres, without the space above it.
double RowHeight(const Tlayout& layout, const std::string& file, const std::string& section) {
    // Must stay equal to f / 2 plus the painter's `Row`, or the items would run into the title or
    // leave a gap under it. With f = 3.5 and a symbol size of 3 the row is max(7, 7.5) + 1.75 =
    // 9.25 mm; for the other kinds it is 2.5 f = 8.75 mm.
    if (layout.kind == Kind::Symbols)
        return std::max(2 * layout.f, 2.5 * SymbolSizeOf(file, section)) + layout.f / 2;
    return 2.5 * layout.f;
}

// Reads the file once for the measures and the item list. The kind has to be set before the height
// is summed, because `RowHeight` depends on it.
Tlayout LayoutOf(const std::string& file) {
    Tlayout layout;
    layout.width = LegendWidth(file);
    // A height that is not above 0 is taken as missing.
    layout.f = IniDoubleOr(file, kLegend, "font height", kDefaultFontHeight);
    // Written as a negation so that NaN, which fails every comparison, falls back to the default
    // too.
    if (!(layout.f > 0))
        layout.f = kDefaultFontHeight;
    layout.titleHeight = IniDoubleOr(file, kLegend, "title height", kDefaultTitleHeight);
    if (!(layout.titleHeight > 0))
        layout.titleHeight = kDefaultTitleHeight;
    // Each band has a section in the file: a count above the file's size in bytes is no count
    // the file can mean, and the legend shows no bands.
    const int32_t bands = IniColour(file, ff::kFilter, ff::kBands);
    layout.bands = bands > 0 && bands <= SizeOfFile(file) ? bands : 0;
    layout.kind = KindOf(file);
    layout.colourMode = ColourModeOf(file);
    // The two flags have opposite defaults: the undefined entry stays unless the file says "no",
    // while the footnote needs an explicit "yes".
    layout.undefinedIncluded = Lower(file, kLegend, "include undefined") != "no";
    layout.footnoteIncluded = Lower(file, kLegend, "include footnote") == "yes";
    if (layout.undefinedIncluded)
        layout.items.push_back({ff::kUndefined, false, 0});
    // Items are drawn in list order from the bottom, so band 1 is the lowest band and the last
    // band ends up right under the title.
    for (int n = 1; n <= layout.bands; ++n)
        layout.items.push_back({ff::BandSection(n), true, n});

    // Every item's row and the space above it; the footnote takes 2.5 f.
    double height = 2 * layout.f + layout.titleHeight;
    // With the default fonts, the undefined entry, two bands, no extra spaces and no symbols-only
    // mode, this gives 11.5 + 3 * 8.75 = 37.75 mm.
    for (const Titem& item : layout.items)
        height += RowHeight(layout, file, item.section) + SpaceOf(file, item.section);
    if (layout.footnoteIncluded)
        height += 2.5 * layout.f;
    layout.height = height;
    return layout;
}

platform::FontSpec FontOf(double heightMM, const std::string& face, bool bold, bool italic) {
    platform::FontSpec font;
    font.height = Units(kUnitsPerMM * heightMM);
    font.weight = bold ? kBoldWeight : kNormalWeight;
    font.italic = italic;
    font.face = face;
    return font;
}

// Splits at each bar and keeps empty parts: "a||b" gives "a", "" and "b". An empty caption gives
// one empty line, so the result has at least one element, which `WriteLines` relies on.
std::vector<std::string> CaptionLines(const std::string& caption) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t bar = caption.find('|', start);
        lines.push_back(caption.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return lines;
}

// Draws the legend in a coordinate system whose y grows upwards, with a cursor climbing from the
// bottom edge. The file name, style set, device context and layout are held by reference and must
// outlive the painter. `Draw` sets the margins, the item font and the working style that the other
// methods use, so it is the only entry point.
class TlegendPainter {
public:
    TlegendPainter(const std::string& file, const std::string& styleSet, bool fillsOnly,
                   platform::DeviceContext& dc, const Tlayout& layout)
        : m_file(file), m_styleSet(styleSet), m_fillsOnly(fillsOnly), m_dc(dc), m_layout(layout) {}

    void Draw() {
        const double f = m_layout.f;
        // With f = 3.5 the samples run from x = 18 to x = 158.
        m_left = Units(5 * f);
        m_right = m_left + Units(40 * f);
        int cursor = Units(5 * f);
        m_dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
        m_dc.SetTextAlign(platform::AlignLeft | platform::AlignTop);

        const int titleFontHeight = DrawTitle();
        // The rows start above the bottom margin by the title font's height, or by 0.6 of it when
        // graded. With the default fonts the cursor is 18 + 45 = 63 or 18 + 27 = 45; the page
        // height is the same, so a graded legend has more room under its title.
        cursor += m_layout.colourMode == ColourMode::Graded ? Units(0.6 * titleFontHeight) : titleFontHeight;

        // Set before the footnote is written, since `WriteLines` uses this font and colour for the
        // footnote as well as the captions.
        m_itemFont =
            FontOf(f, Text(m_file, kLegend, "font", "Arial"), Lower(m_file, kLegend, "bold") == "yes",
                   Lower(m_file, kLegend, "italic") == "yes");
        m_itemColour = ColourOrBlack(m_file, kLegend, "font colour");

        // The footnote takes the lowest row, under every item.
        if (m_layout.footnoteIncluded) {
            // Passed as a single line, so a bar in the footnote is written as it stands and does
            // not split it.
            WriteLines({Text(m_file, kFootnote, ff::kCaption, "")}, m_left, cursor + Units(5 * f),
                       cursor + Units(25 * f));
            cursor += Units(25 * f);
        }

        // The base for every coloured or graded sample: `LineStyle`, `SymbolStyle` and the polygon
        // sample copy it and replace only the attributes that the filter file gives.
        ReadStyle(m_working, m_styleSet, 0);
        if (m_fillsOnly)
            m_working = FillsOnlyStyle(m_working);

        for (size_t i = 0; i < m_layout.items.size(); ++i) {
            const Titem& item = m_layout.items[i];
            DrawItem(item, cursor);
            // The item's extra space opens above it, between it and the next item.
            cursor += Units(kUnitsPerMM * (f / 2 + Row(item))) + SpaceUnits(item.section);
        }
        m_dc.RemoveClip();
    }

private:
    double Row(const Titem& item) const {
        if (m_layout.kind == Kind::Symbols)
            return std::max(2 * m_layout.f, 2.5 * SymbolSizeOf(m_file, item.section));
        return 2 * m_layout.f;
    }

    int SpaceUnits(const std::string& section) const { return Units(kUnitsPerMM * SpaceOf(m_file, section)); }

    // Writes the title hanging from the top edge; gives the font's height.
    int DrawTitle() {
        const platform::FontSpec font = FontOf(
            m_layout.titleHeight, Text(m_file, kLegend, "title font", "Arial"),
            Lower(m_file, kLegend, "title bold") != "no", Lower(m_file, kLegend, "title italic") == "yes");
        std::string caption;
        IniText(m_file, kLegend, ff::kCaption, caption);
        // Drawing can write to the filter file here: a caption that reads as "none" is stored as
        // "Legend", so the next reading finds a real caption.
        if (caption == "none") {
            caption = "Legend";
            IniWriteText(m_file, kLegend, ff::kCaption, caption);
        }
        m_dc.SelectFont(font);
        m_dc.SetTextColour(ColourOrBlack(m_file, kLegend, "title colour"));
        m_dc.TextOut(m_left, Units(kUnitsPerMM * m_layout.height), caption);
        return font.height;
    }

    // Starts from the default style and takes over nothing but the fill colour, so the set's
    // borders, symbols and patterns do not show.
    static TStyleRec FillsOnlyStyle(const TStyleRec& fromSet) {
        TStyleRec style;
        DefaultStyle(0, style);
        style.SetFillType(FillOpaque);
        style.SetFillColour(fromSet.FillColour());
        return style;
    }

    // The earlier clip has to go first, because intersecting can only shrink the region: a second
    // sample elsewhere would otherwise be cut away entirely. The added unit keeps the right and
    // upper edges inside the clip.
    void Clip(int left, int lower, int right, int upper) {
        m_dc.RemoveClip();
        m_dc.IntersectClipRect(left, lower, right + 1, upper + 1);
    }

    void Sample(int kind, const TStyleRec& style, int left, int lower, int right, int upper) {
        DrawStyleSample(&m_dc, m_dc, kind, 0, "", style, TRect{left, lower, right, upper});
    }

    TStyleRec LineStyle(const std::string& section, int lineType) const {
        TStyleRec style = m_working;
        // A missing colour is read as a negative number and becomes 0, black.
        style.SetLineColour(static_cast<uint32_t>(std::max(0, IniColour(m_file, section, ff::kColour))));
        style.SetLineType(static_cast<uint8_t>(std::max(0, lineType)));
        const double size = IniReal(m_file, section, ff::kSize);
        // A missing or non-positive size gets the default width rather than a line of no width.
        style.SetLineWidth(size > 0 ? size : kDefaultLineWidth);
        return style;
    }

    TStyleRec SymbolStyle(const std::string& section, int symbolCode) const {
        TStyleRec style = m_working;
        style.SetSymbolColour(static_cast<uint32_t>(std::max(0, IniColour(m_file, section, ff::kColour))));
        style.SetByte(StyleOffset::SymbolCode, static_cast<uint8_t>(std::max(0, symbolCode)));
        style.SetSymbolSize(SymbolSizeOf(m_file, section));
        return style;
    }

    // The one line type or symbol code that all graded bands share; ungraded bands have their own
    // under the `kType` key of their section.
    int SubType() const { return IniColour(m_file, ff::kFilter, ff::kSubType); }

    platform::ColourRef ColourOfSection(const std::string& section) const {
        return static_cast<platform::ColourRef>(std::max(0, IniColour(m_file, section, ff::kColour)));
    }

    // The item's row starts at `cursor`, with half of f left free below the sample. For f = 3.5
    // and a row of 2 f, the sample reaches from cursor + 18 to cursor + 88.
    void DrawItem(const Titem& item, int cursor) {
        const double f = m_layout.f;
        const int lower = cursor + Units(5 * f);
        const int upper = cursor + Units(kUnitsPerMM * (f / 2 + Row(item)));
        // The undefined entry is always a plain colour sample; the bands keep their grading.
        const bool graded = m_layout.colourMode == ColourMode::Graded && item.band;
        const ColourMode mode = graded                                    ? ColourMode::Graded
                                : m_layout.colourMode == ColourMode::None ? ColourMode::None
                                                                          : ColourMode::Colours;
        // Graded samples are left unclipped here because they reach beyond this rectangle: a ramp
        // fills the row up to its boundaries and graded lines step down into the row below. Those
        // that need a clip set it themselves.
        if (!graded)
            Clip(m_left, lower, m_right, upper);

        const std::string& section = item.section;
        switch (mode) {
        case ColourMode::None: {
            TStyleRec style;
            ReadStyle(style, m_styleSet, std::max(0, IniColour(m_file, section, ff::kStyle)));
            if (m_fillsOnly)
                style = FillsOnlyStyle(style);
            Sample(SampleKindOf(m_layout.kind), style, m_left, lower, m_right, upper);
            break;
        }
        case ColourMode::Colours:
            DrawColourSample(section, lower, upper);
            break;
        case ColourMode::Graded:
            DrawGradedSample(item, cursor, lower, upper);
            break;
        }
        // The caption starts to the right of the sample and would be cut off by its clip.
        m_dc.RemoveClip();

        const std::vector<std::string> lines = CaptionLines(Text(m_file, section, ff::kCaption, ""));
        WriteLines(lines, m_right + Units(10 * f), lower, upper);
        if (graded && m_layout.kind == Kind::Polygons) {
            const int middle = cursor + Units(12.5 * f);
            // A short leader from the ramp to the caption, at the height where the ramp shows the
            // band's own colour. With f = 3.5 it runs from x = 162 to x = 190 and the caption
            // starts at x = 193.
            Line(m_right + Units(f), middle, m_right + Units(9 * f), middle, m_itemColour);
        }
    }

    void DrawColourSample(const std::string& section, int lower, int upper) {
        switch (m_layout.kind) {
        case Kind::Polygons: {
            TStyleRec style = m_working;
            style.SetFillType(FillOpaque);
            style.SetFillColour(ColourOfSection(section));
            Sample(SamplePolygon, style, m_left, lower, m_right, upper);
            break;
        }
        case Kind::Lines:
            Sample(SampleLine, LineStyle(section, IniColour(m_file, section, ff::kType)), m_left, lower,
                   m_right, upper);
            break;
        case Kind::Symbols:
            Sample(SamplePoint, SymbolStyle(section, IniColour(m_file, section, ff::kType)), m_left, lower,
                   m_right, upper);
            break;
        case Kind::All:
            break; // colours stand for one object kind only
        }
    }

    void DrawGradedSample(const Titem& item, int cursor, int lower, int upper) {
        const std::string& section = item.section;
        switch (m_layout.kind) {
        case Kind::Lines: {
            Clip(m_left, lower, m_right, upper);
            const TStyleRec own = LineStyle(section, SubType());
            Sample(SampleLine, own, m_left, lower, m_right, upper);
            // The lowest band has no band to step towards, even when the undefined entry lies
            // below it.
            if (item.number <= 1)
                break;
            // The transition towards the band below: four lines stepping down into the gap.
            const std::string below = ff::BandSection(item.number - 1);
            const TStyleRec under = LineStyle(below, SubType());
            const double ownWidth = static_cast<double>(own.LineWidth());
            const double belowWidth = static_cast<double>(under.LineWidth());
            // Each step moves a fifth of a row down and a fifth of the way to the lower band's
            // colour and width. With widths 0.2 above and 0.7 below, the four lines are 0.3, 0.4,
            // 0.5 and 0.6 wide; a fifth step would be the lower band's own line.
            for (int k = 1; k < kGradedSteps; ++k) {
                const int shift = Units(k * 5 * m_layout.f);
                TStyleRec step = own;
                step.SetLineColour(BlendColours(ColourOfSection(section), ColourOfSection(below), 20.0 * k));
                step.SetLineWidth(ownWidth + (belowWidth - ownWidth) * k / kGradedSteps);
                // The clip moves down with each step; under the clip of the band's own sample the
                // shifted lines would be cut.
                Clip(m_left, lower - shift, m_right, upper - shift);
                Sample(SampleLine, step, m_left, lower - shift, m_right, upper - shift);
            }
            break;
        }
        case Kind::Symbols:
            Clip(m_left, lower, m_right, upper);
            Sample(SamplePoint, SymbolStyle(section, SubType()), m_left, lower, m_right, upper);
            break;
        case Kind::Polygons:
            DrawRamp(item, cursor);
            break;
        case Kind::All:
            break;
        }
    }

    // A colour ramp through the band's row: its own colour at the middle, running to the even
    // mix with each neighbouring band at the boundary on that neighbour's side.
    void DrawRamp(const Titem& item, int cursor) {
        const double f = m_layout.f;
        const platform::ColourRef own = ColourOfSection(item.section);
        const int bottom = cursor;
        const int middle = cursor + Units(12.5 * f);
        // Equals the cursor of the next item, extra space included, so this ramp ends where the
        // one above begins. Both reach the even mix of the two colours there, and no seam shows.
        const int top = cursor + Units(25 * f) + SpaceUnits(item.section);
        // Only bands count as neighbours. The lowest and the highest band get no fill on their
        // outer half, since there is no colour to run towards.
        const bool hasBelow = item.number > 1;
        const bool hasAbove = item.number < m_layout.bands;
        if (hasBelow) {
            const platform::ColourRef mix =
                BlendColours(own, ColourOfSection(ff::BandSection(item.number - 1)), 50);
            FillRows(bottom, middle, mix, own);
        }
        if (hasAbove) {
            const platform::ColourRef mix =
                BlendColours(own, ColourOfSection(ff::BandSection(item.number + 1)), 50);
            FillRows(middle, top, own, mix);
        }
        // The side lines cover just the halves that were filled.
        const int from = hasBelow ? bottom : middle;
        const int to = hasAbove ? top : middle;
        Line(m_left, from, m_left, to, 0);
        Line(m_right, from, m_right, to, 0);
        // An outermost band ends at its middle, so a horizontal line closes the ramp there.
        if (!hasBelow || !hasAbove)
            Line(m_left, middle, m_right, middle, 0);
    }

    // Fills the unit rows from `start` up to `end`, each blended by its fraction of the way.
    void FillRows(int start, int end, platform::ColourRef startColour, platform::ColourRef endColour) {
        const int span = std::max(1, end - start);
        // The end row is left out: over 44 rows the last one is blended 43/44 of the way. In a
        // full ramp the upper half starts on the row where the lower half stops, so no row is
        // drawn twice.
        for (int y = start; y < end; ++y)
            Line(m_left, y, m_right, y, BlendColours(startColour, endColour, 100.0 * (y - start) / span));
    }

    void Line(int x1, int y1, int x2, int y2, platform::ColourRef colour) {
        m_dc.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, colour});
        m_dc.MoveTo(x1, y1);
        m_dc.LineTo(x2, y2);
    }

    // Writes caption lines downwards, the block centred on the middle of lower .. upper.
    void WriteLines(const std::vector<std::string>& lines, int x, int lower, int upper) {
        const double f = m_layout.f;
        const int pitch = Units(9 * f);
        // Needs at least one line. Two lines with f = 3.5 make a block of 35 + 32 = 67 units;
        // between 18 and 88 the first line hangs from 53 + 33.5 = 86.5, rounded to 86, and the
        // second from 54.
        const int block = Units(10 * f) + pitch * static_cast<int>(lines.size() - 1);
        int y = Units((lower + upper) / 2.0 + block / 2.0);
        m_dc.SelectFont(m_itemFont);
        m_dc.SetTextColour(m_itemColour);
        m_dc.SetTextAlign(platform::AlignLeft | platform::AlignTop);
        for (const std::string& line : lines) {
            m_dc.TextOut(x, y, line);
            y -= pitch;
        }
    }

    const std::string& m_file;
    const std::string& m_styleSet;
    bool m_fillsOnly;
    platform::DeviceContext& m_dc;
    const Tlayout& m_layout;
    TStyleRec m_working;
    platform::FontSpec m_itemFont;
    platform::ColourRef m_itemColour = 0;
    int m_left = 0;
    int m_right = 0;
};

} // namespace

// Measures without drawing and without the size limit, so it can report a size that
// `MakeFilterLegend` refuses.
TfilterLegendSize FilterLegendSize(const std::string& filterFile) {
    const Tlayout layout = LayoutOf(filterFile);
    return {layout.width, layout.height};
}

bool MakeFilterLegend(const std::string& filterFile, const std::string& styleSet,
                      const std::string& metafilePath, bool fillsOnly, std::string* error) {
    const Tlayout layout = LayoutOf(filterFile);
    // The comparisons are phrased as what must hold, so a NaN width or height is refused as well.
    // This comes before the page is created, and `error` may be null here and below.
    if (!(layout.width <= kLargestLegendMM && layout.height <= kLargestLegendMM && layout.height > 0)) {
        if (error)
            *error = "The legend of " + filterFile + " would be too large to draw";
        return false;
    }
    std::unique_ptr<Tmeta> page = Tmeta::CreateForPrinter();
    page->Scale = kUnitsPerMM;
    page->MappingKind = 0;
    page->Width = layout.width;
    page->Height = layout.height;
    {
        // In force only while the samples are drawn; the enclosing block ends it before the page
        // is saved.
        const TdirectSampleScale direct;
        TlegendPainter(filterFile, styleSet, fillsOnly, page->PageCanvas(), layout).Draw();
    }
    if (!page->SavePage(metafilePath)) {
        if (error)
            *error = page->FileError();
        return false;
    }
    return true;
}

std::string FilterLegendPreviewFile() {
    // One fixed name, so every preview shares this path and a newly saved one takes the place of
    // the last. The folder must already end with a separator, as none is added.
    return TempFolder() + "legend.emf";
}
