// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/au_styleSet2.h"

#include "base/af_Base.h"
#include "base/af_Lingua.h"
#include "base/nOS.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "platform/TextCodec.h"
#include "render/ap_Symbols.h"
#include "styles/StyleValueText.h"
#include "styles/Tclip.h"

#include <cmath>
#include <exception>

namespace {

// Cuts at the first dot only, so nested keys travel down one level per call: "caption.font.height"
// gives head "caption" and rest "font.height". A key without a dot comes back whole in head with
// rest empty, which the callers use to tell their own keys from those of a sub-part.
void SplitKey(const std::string& key, std::string& head, std::string& rest) {
    rest = key;
    nOS::Tos::SplitField(rest, '.', head);
}

// Column numbers of "fields" keys beyond this make no columns: a style text cannot ask for a
// list of millions of empty places.
constexpr int kMostColumnNumber = 1024;
constexpr double kPi = 3.14159265358979323846;

// Owned here for the whole program and filled by the first call of Translucent.
std::unique_ptr<Ttranslucent> SharedTranslucent;

} // namespace

// ---- the translucency painter

Ttranslucent::Ttranslucent()
    : m_pixel(1, 1, QImage::Format_RGB888),
      m_pixelCanvas(std::make_unique<platform::PainterCanvas>(&m_pixel)) {}

// Stores the opacity in the member rather than passing it on, because Paint reads it from there;
// the value therefore stays in force for later direct calls of Paint.
void Ttranslucent::FillRect(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                            int opacityPercent, TColour colour) {
    opacity = opacityPercent;
    Paint(canvas, colour, std::abs(rectangle.Height()), std::abs(rectangle.Width()), rectangle.top,
          rectangle.left);
}

void Ttranslucent::Paint(platform::DeviceContext& canvas, TColour colour, int height, int width, int top,
                         int left) {
    // Mode 0 colours a one-pixel canvas and lets the blender stretch it over the whole area at the
    // stored opacity, so no bitmap of the area's size is needed. A mode other than 0 and 1 paints
    // nothing.
    if (mode == 0) {
        m_pixelCanvas->SetPixel(0, 0, colour);
        m_blender.Blend(canvas, left, opacity, 1, 1, 0, 0, *m_pixelCanvas, height, width, top);
    } else if (mode == 1) {
        // Mode 1 ignores the opacity: the mask mix combines the colour with the pixels already
        // there. The brush in use before is kept so that it can be selected again at the end.
        const platform::BrushSpec brush =
            canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, colour});
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        canvas.SetMixMode(platform::MixMaskPen);
        canvas.Rectangle(left, top, left + width + 1, top + height + 1);
        platform::PenSpec pen = canvas.Pen();
        pen.style = platform::PenStyle::Solid;
        canvas.SelectPen(pen);
        // Without this, whatever is drawn next on the same canvas would still be masked into the
        // pixels beneath instead of replacing them.
        canvas.SetMixMode(platform::MixCopyPen);
        canvas.SelectBrush(brush);
    }
}

// All callers get the same painter, so a mode or opacity set through this reference is still set
// for the next one.
Ttranslucent& Translucent() {
    if (!SharedTranslucent)
        SharedTranslucent = std::make_unique<Ttranslucent>();
    return *SharedTranslucent;
}

// ---- symbols

Tsymbol2::Tsymbol2() {
    Reset();
}

// An index of -1 means that Draw paints nothing. The default name is not looked up here; the index
// changes only when a "type" key arrives.
void Tsymbol2::Reset() {
    name = "basic.solid circle";
    index = -1;
    size = StyleMan().defaultSymbolSize;
    rotation = 0;
    colour = 0;
    coloured = false;
    fontName = "Arial";
    character = "?";
    lastPixelSize = 0;
}

void Tsymbol2::SetKey(const std::string& key, const std::string& value) {
    if (key == "type") {
        name = value;
        // The lookup happens at once, so the shared symbols must already hold the named symbol
        // when the key is read.
        index = SharedSymbols().Find(value);
    } else if (key == "size") {
        size = LeadingReal(value);
    } else if (key == "rotation") {
        rotation = LeadingReal(value);
    } else if (key == "colour") {
        colour = StyleMan().ColourByName(value);
    } else if (key == "coloured") {
        // Only the exact word "yes" turns this on, unlike the font switches, which go through
        // SwitchIsOn.
        coloured = value == "yes";
    } else if (key == "font") {
        fontName = value;
    } else if (key == "character") {
        character = value;
    }
}

// Turns "no colour" into black, so that a coloured symbol hands Draw a real colour. Run it after
// the last key, since a later "colour" key can bring the no-colour value back.
void Tsymbol2::Prepare() {
    if (colour == kNoColour)
        colour = 0;
}

// Takes the size as millimetres whatever the units of the style, and does not round: the default
// size 4 at 4 pixels per millimetre gives 16.
double Tsymbol2::PixelSize() const {
    return StyleMan().pixelsPerMM * size;
}

void Tsymbol2::Draw(platform::DeviceContext& canvas, int x, int y) {
    const double pixels = PixelSize();
    lastPixelSize = pixels;
    Tsymbols& symbols = SharedSymbols();
    const double radians = rotation * kPi / 180;
    // Widened to 64 bits so that -1, passed when the symbol is not coloured, stays distinct from
    // the colour references.
    const int64_t drawnColour = coloured ? static_cast<int64_t>(colour) : -1;
    // An index of -2 draws a character of a font. The definition is written into the scratch
    // symbol of the shared table, which the table draws under index -1, so it has to be defined
    // again right before each drawing.
    if (index == -2) {
        symbols.DefineScratch("1=type=text,font=" + fontName + ",font height=200,x=0,y=0,text=" + character);
        symbols.Draw(canvas, -1, x, y, pixels, radians, drawnColour);
    } else if (index != -1) {
        symbols.Draw(canvas, index, x, y, pixels, radians, drawnColour);
    }
}

// ---- fonts, panels and captions

Tfont2::Tfont2() {
    Reset();
}

// The inherited reset must run first: it sets the shadow intensity to 30, which this class then
// raises to 40. The remaining lines drop what was worked out for an earlier text.
void Tfont2::Reset() {
    Tfontrec::Reset();
    shadowIntensity = 40;
    lines.clear();
    font = platform::FontSpec{};
    outlinePen = platform::PenSpec{};
    letterSpacing = 0;
    secondLetterSpacing = 0;
    lineStep = 0;
}

// Numbers are stored in the units of the style and unknown keys are ignored. Both justifications
// use the same word table, whose answer for an unknown word is 1, while a font without these keys
// keeps 0.
void Tfont2::SetKey(const std::string& key, const std::string& value) {
    TstyleMan& manager = StyleMan();
    if (key == "colour")
        colour = manager.ColourByName(value);
    else if (key == "outline colour")
        outlineColour = manager.ColourByName(value);
    else if (key == "name")
        fontName = value;
    else if (key == "height")
        height = LeadingReal(value);
    else if (key == "bold")
        bold = SwitchIsOn(value);
    else if (key == "italic")
        italic = SwitchIsOn(value);
    else if (key == "underline")
        underline = SwitchIsOn(value);
    else if (key == "outline")
        outline = SwitchIsOn(value);
    else if (key == "shadow")
        shadow = SwitchIsOn(value);
    else if (key == "outline percent")
        outlinePercent = LeadingReal(value);
    else if (key == "shadow percent")
        shadowPercent = LeadingReal(value);
    else if (key == "shadow intensity")
        shadowIntensity = LeadingInteger(value);
    else if (key == "translucency")
        translucency = LeadingInteger(value);
    else if (key == "looseness")
        looseness = LeadingInteger(value);
    else if (key == "line space")
        lineSpace = LeadingInteger(value);
    else if (key == "rotation")
        rotation = LeadingReal(value);
    else if (key == "justifyh")
        horizontalJustification = manager.JustificationByName(value);
    else if (key == "justifyv")
        verticalJustification = manager.JustificationByName(value);
}

Tpanel2::Tpanel2() {
    Reset();
}

void Tpanel2::Reset() {
    colour = platform::RgbColour(255, 255, 255);
    type = 0;
    cornerRadius = 2.0;
    margin = 0.6;
    shadowWidth = 0;
    translucency = 0;
    border.Reset();
}

void Tpanel2::SetKey(const std::string& key, const std::string& value) {
    std::string head, rest;
    SplitKey(key, head, rest);
    // A dotted key belongs to the border or to nobody: with another head it is dropped here and
    // never compared with the panel's own keys.
    if (!rest.empty()) {
        if (head == "border")
            border.SetKey(rest, value);
        return;
    }
    TstyleMan& manager = StyleMan();
    if (key == "colour")
        colour = manager.ColourByName(value);
    else if (key == "type")
        type = manager.PanelTypeByName(value);
    else if (key == "arrow type")
        arrowType = manager.PointerTypeByName(value);
    else if (key == "corner radius")
        cornerRadius = LeadingReal(value);
    else if (key == "margin")
        margin = LeadingReal(value);
    else if (key == "shadow width")
        shadowWidth = LeadingReal(value);
    else if (key == "translucency")
        translucency = LeadingInteger(value);
}

Tcaption2::Tcaption2() {
    Reset();
}

void Tcaption2::Reset() {
    font.Reset();
    panel.Reset();
    type = 1;
    labelChoice = 1;
    verticalAlignment = 50;
    visible = true;
    words = StyleMan().defaultWords;
}

// Receives keys with "caption." already removed. "font.height" goes on to the font as "height" and
// "background.margin" to the panel as "margin"; other dotted keys are dropped.
void Tcaption2::SetKey(const std::string& key, const std::string& value) {
    std::string head, rest;
    SplitKey(key, head, rest);
    if (!rest.empty()) {
        if (head == "font")
            font.SetKey(rest, value);
        else if (head == "background")
            panel.SetKey(rest, value);
        return;
    }
    TstyleMan& manager = StyleMan();
    if (key == "type") {
        type = manager.CaptionTypeByName(value);
    } else if (key == "label choice") {
        labelChoice = manager.LabelChoiceByName(value);
    } else if (key == "visible") {
        // Anything but the exact word "no", an empty value included, leaves the caption visible.
        visible = value != "no";
    } else if (key == "vertical alignment") {
        const std::string trimmed = platform::Trim(value, platform::kWhiteSpace);
        // Accepts a digit, or a sign followed by a digit, so "-5" is read as a number while "top",
        // "+" and an empty value fall back to 50. The casts matter because isdigit is undefined
        // for negative char values, which bytes of non-ASCII text can be.
        const bool number =
            !trimmed.empty() && (std::isdigit(static_cast<unsigned char>(trimmed[0])) ||
                                 ((trimmed[0] == '-' || trimmed[0] == '+') && trimmed.size() > 1 &&
                                  std::isdigit(static_cast<unsigned char>(trimmed[1]))));
        verticalAlignment = number ? LeadingInteger(trimmed) : 50;
    } else if (key == "words") {
        words = value;
    }
}

// ---- the painter: parts, sizes and loading

TstyleDraw2::TstyleDraw2() {
    Translucent();
    // Both functions hold the address of this painter, so parts copied elsewhere would go on
    // measuring and clipping with this object. They read units, canvas and rectangle at each call,
    // so a "units" key that comes late still applies to every part.
    const TsizeConversion toPixels = [this](double size) { return SizeToPixels(size); };
    const TclipHook clip = [this] { ApplyClip(); };
    fill.sizeToPixels = toPixels;
    fill.hatchLine.sizeToPixels = toPixels;
    fill.secondHatchLine.sizeToPixels = toPixels;
    fill.fillSymbol.sizeToPixels = toPixels;
    fill.secondFillSymbol.sizeToPixels = toPixels;
    fill.clipHook = clip;
    line.SetSizeConversion(toPixels);
    symbol.sizeToPixels = toPixels;
    caption.sizeToPixels = toPixels;
    caption.font.sizeToPixels = toPixels;
    caption.font.clipHook = clip;
    caption.panel.sizeToPixels = toPixels;
    textFont.sizeToPixels = toPixels;
    Reset();
}

// Kind 0 stands for "no type given yet" and units 2 for millimetres. The caption context cleared
// at the end belongs to the shared Lingua object, not to this painter.
void TstyleDraw2::Reset() {
    fill.Reset();
    line.Reset();
    symbol.Reset();
    caption.Reset();
    textFont.Reset();
    kind = 0;
    units = 2;
    legendHide = false;
    legendCaption = StyleMan().sampleText;
    legendDescription.clear();
    straightLine = false;
    symbolGroup = false;
    rectangular = true;
    hasSymbol = false;
    base = "default";
    columns.Clear();
    Lingua().ResetCaptionContext();
}

// A set with nothing selected loads as an empty list, which ends as a polygon style with default
// values.
void TstyleDraw2::LoadFromSet(TstyleSet2& set) {
    static const std::vector<std::string> none;
    const TstringKeys* keys = set.CurrentKeys();
    LoadKeys(keys ? keys->items : none);
}

// Keys apply in list order, so a later one overrides an earlier one. The fallback to polygon (6)
// has to come before Prepare, which chooses the parts to prepare by kind.
void TstyleDraw2::LoadKeys(const std::vector<std::string>& lines) {
    Reset();
    for (const std::string& text : lines)
        SetKeyText(text);
    if (kind == 0)
        kind = 6;
    Prepare();
}

// Text without "=" is skipped. The cut is at the first "=", so "caption.words=a=b" sets the words
// to "a=b".
void TstyleDraw2::SetKeyText(const std::string& text) {
    if (text.find('=') == std::string::npos)
        return;
    std::string value = text;
    std::string key;
    nOS::Tos::SplitField(value, '=', key);
    SetKey(key, value);
}

void TstyleDraw2::SetKey(const std::string& key, const std::string& value) {
    std::string head, rest;
    SplitKey(key, head, rest);
    TstyleMan& manager = StyleMan();
    if (head == "base") {
        base = value;
    } else if (head == "type") {
        // An unknown type word leaves the kind as it was.
        if (value == "polygon") {
            kind = 6;
        } else if (value == "symbol" || value == "point") {
            kind = 1;
        } else if (value == "line") {
            kind = 2;
        } else if (value == "text") {
            kind = 20;
            // Text sizes start as metres on the ground. This overwrites an earlier "units" key, so
            // in a text style that key must follow "type".
            units = 0;
        } else if (value == "compound") {
            kind = 53;
        }
    } else if (head == "fill") {
        fill.SetKey(rest, value);
    } else if (head == "symbol") {
        symbol.SetKey(rest, value);
        // Any symbol key, even an unknown one, marks the style as having a symbol; Prepare checks
        // this for polygons and lines.
        hasSymbol = true;
    } else if (head == "line") {
        line.SetKey(rest, value);
    } else if (head == "caption") {
        if (!rest.empty())
            caption.SetKey(rest, value);
    } else if (head == "font") {
        textFont.SetKey(rest, value);
    } else if (head == "legend") {
        if (rest == "hide")
            legendHide = SwitchIsOn(value);
        else if (rest == "caption")
            legendCaption = value;
        else if (rest == "description")
            legendDescription = value;
        else if (rest == "straight line")
            straightLine = SwitchIsOn(value);
        else if (rest == "symbol group")
            symbolGroup = SwitchIsOn(value);
        else if (rest == "rectangular")
            rectangular = SwitchIsOn(value);
    } else if (head == "units") {
        // An unknown word gives 0, metres on the ground, and not the millimetres that Reset starts
        // with.
        units = manager.UnitsByName(value);
    } else if (head == "fields") {
        // The column is the part before the next dot: "fields.2000.x" gives 2000, above the limit,
        // and is dropped before the columns can grow.
        std::string properties = rest, column;
        nOS::Tos::SplitField(properties, '.', column);
        const auto number = WholeInteger(column);
        if (number && *number > kMostColumnNumber)
            return;
        try {
            columns.SetPathValue(rest, value);
        } catch (const std::exception&) {
            // A value the column cannot take leaves the column as it was.
        }
    }
}

// Goes through text so that a number set by code takes the same path as one read from a style.
void TstyleDraw2::SetKeyReal(const std::string& key, double value) {
    SetKey(key, nOS::OS().RealToTextPoint(4, value));
}

// Must run after the last key and again when keys change later, because it depends on kind and
// hasSymbol. Line ends are switched on for line styles alone, so the outline of a polygon gets
// none.
void TstyleDraw2::Prepare() {
    switch (kind) {
    case 6:
        fill.Prepare();
        if (hasSymbol)
            symbol.Prepare();
        break;
    case 2:
        if (hasSymbol)
            symbol.Prepare();
        break;
    case 1:
        symbol.Prepare();
        break;
    case 20:
        textFont.Prepare();
        break;
    case 53:
        fill.Prepare();
        symbol.Prepare();
        break;
    default:
        break;
    }
    caption.Prepare();
    line.endsOn = kind == 2;
}

// Units 0 and 1 are ground sizes and follow metresPerPixel; the others are paper sizes and follow
// the manager's pixels per millimetre. At 2 metres per pixel, 100 metres give 50 pixels; at 4
// pixels per millimetre, 12 points are 4.23 mm and give 17.
int TstyleDraw2::SizeToPixels(double size) const {
    const TstyleMan& manager = StyleMan();
    // Guards the divisions below: with no scale set, one metre counts as one pixel.
    const double perPixel = metresPerPixel != 0 ? metresPerPixel : 1;
    int pixels = 0;
    switch (units) {
    case 0:
        // The limits keep the conversion to int defined, as a double outside the range of int has
        // no defined result: 5e9 pixels become 1e9.
        pixels = static_cast<int>(std::clamp(std::nearbyint(size / perPixel), -1e9, 1e9));
        break;
    case 1:
        pixels = static_cast<int>(std::clamp(std::nearbyint(size * 0.304800609 / perPixel), -1e9, 1e9));
        break;
    case 3:
        pixels = manager.MmToPixels(size * 25.4);
        break;
    case 4:
        pixels = manager.MmToPixels(size * 25.4 / 72);
        break;
    default:
        pixels = manager.MmToPixels(size);
        break;
    }
    // Matters for ground sizes, since MmToPixels never answers 0: 0.3 metres at 1 metre per pixel
    // rounds to 0 and becomes 1, so thin parts stay visible when zoomed out. A ground size of
    // exactly 0 stays 0.
    if (pixels == 0 && size > 0)
        pixels = 1;
    return pixels;
}

// Narrows the clip region already on the canvas. An empty rectangle is skipped, because
// intersecting with it would shut out all drawing.
void TstyleDraw2::ApplyClip() {
    if (canvas && drawingRect.Width() > 0 && drawingRect.Height() > 0)
        canvas->IntersectClipRect(drawingRect.left, drawingRect.top, drawingRect.right, drawingRect.bottom);
}

// ---- the style set

TstyleSet2::TstyleSet2() {
    SharedBase();
    StyleMan();
    SharedSymbols();
    SharedClip();
}

// A missing or unreadable file is no error: the set then holds just the two lines added below. No
// style is selected afterwards, so call Select before reading keys.
void TstyleSet2::Load(const std::string& path) {
    m_path = path;
    std::vector<std::string> lines;
    if (nOS::OS().FileExists(path)) {
        if (const auto bytes = platform::ReadWholeFile(path))
            lines = platform::SplitLines(platform::DecodeTextBytes(*bytes), platform::LineEnds::AnyBreak);
        // Drops a section heading in brackets, which is not a style.
        if (!lines.empty() && !lines.front().empty() && lines.front()[0] == '[')
            lines.erase(lines.begin());
    }
    // Compares the whole line, so a file that opens with a different "default" line still gets
    // this one put in front.
    if (lines.empty() || lines.front() != "default=type=compound")
        lines.insert(lines.begin(), "default=type=compound");
    lines.push_back("singleedit=");
    // The pointer may lead into a branch of the tree, so it is cleared before the tree is loaded
    // anew.
    m_keys = nullptr;
    m_ownedKeys.reset();
    m_tree.LoadRootLines(lines);
}

// The keys found here stay valid until the next Select or Load. An empty or unknown name leaves
// none, and the hook is still called, after the new state is in place.
void TstyleSet2::Select(const std::string& name) {
    m_currentName = name;
    m_keys = nullptr;
    m_ownedKeys.reset();
    if (name.rfind("generated", 0) == 0) {
        m_ownedKeys = std::make_unique<TstringKeys>();
        // Skips the nine letters of "generated" and one separator:
        // "generated:type=line,legend.hide=yes" becomes the two keys "type=line" and
        // "legend.hide=yes". A name of ten characters or fewer gives an empty list.
        m_ownedKeys->SetCommaText(name.size() > 10 ? name.substr(10) : std::string());
        m_keys = m_ownedKeys.get();
    } else if (TstringBranch* branch = name.empty() ? nullptr : m_tree.FindBranch(name)) {
        m_keys = &branch->keys;
    }
    if (onSelect)
        onSelect(*this);
}

std::vector<std::string> TstyleSet2::StyleNames() const {
    std::vector<std::string> names;
    // The cast serves only to reach Root from a const method; the loop reads names and changes
    // nothing.
    TstringBranch& root = const_cast<TstringTree&>(m_tree).Root();
    for (int i = 0; i < root.ChildCount(); ++i)
        names.push_back(root.ChildName(i));
    return names;
}
