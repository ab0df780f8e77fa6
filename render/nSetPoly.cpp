// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nSetPoly.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nLanguage.h"
#include "platform/Profile.h"
#include "styles/nDlgColour.h"
#include "styles/nStyleSample.h"
#include "vector/btypes.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Quick styles start as default style 0, take the kind's stored values from the configuration file
// on top, and are edited through a list whose rows carry numeric tags. `Items` hands out the tags,
// `ApplyChoice` turns a tag into fields of the style record and `SelectedTag` goes the other way,
// so a change to the tag scheme has to be made in all three. A `TSetPoly` edits its
// `workingStyle`, which must be filled before `Setup` looks for the row to select. Nothing here
// writes the edited style back by itself: `SaveQuickStyle` does that when it is called.
constexpr const char* kSection = "ombrin";
constexpr int kLine = 1;
constexpr int kPolygon = 2;
constexpr int kSymbol = 3;
constexpr int kArrow = 5;
// The three width tags must stay consecutive, because `ApplyChoice` uses tag - kThin as the index
// into `kWidths`: 211 gives index 1, a width of 0.7. They must also stay clear of the numbers in
// `kLineTypes`, which are tags of the same list.
constexpr int32_t kThin = 210;
constexpr int32_t kMedium = 211;
constexpr int32_t kThick = 212;
// Lies outside the symbol numbers of the list, so the heading row cannot be mistaken for a symbol.
constexpr int32_t kHeading = 1000;
// Serves both the three plain line rows and the three outline runs of the polygon list;
// `OutlineClass` answers an index into it.
constexpr long double kWidths[] = {0.2L, 0.7L, 1.2L};
constexpr int kLineTypes[] = {1,  2,  3,  4,  5,  6,  7,  8,  35, 38, 39, 40, 42, 43,
                              44, 45, 61, 31, 32, 62, 63, 64, 65, 66, 67, 68, 69, 70};
// The order is that of the rows within one outline run. Each value has to stay below 10, since the
// polygon tag keeps the fill type in its last decimal digit.
constexpr int kFillTypes[] = {6, 9, 7, 0, 1, 2, 3, 4, 5, 8};
constexpr int kDefaultSymbolSize = 4;
constexpr int kListHeightRoom = 16;
constexpr int kFrameShrink = 30;
constexpr int kRowHeight = 16;
constexpr int kPolygonTextWidth = 78;
constexpr int kSampleLeft = 80;
constexpr int kMenuSampleInset = 24;

// Leaves the field alone when the stored value is negative, so the caller loads it with the
// default style's colour first. A stored 0 counts as a colour.
void ReadColour(const std::string& file, const char* key, uint32_t& field) {
    const int32_t value = IniColour(file, kSection, key);
    if (value >= 0)
        field = static_cast<uint32_t>(value);
}

// Works like `ReadColour`, but 0 is refused as well; the symbol size, for which a stored 0 has a
// meaning, needs its own test in `QuickStyle`.
void ReadReal(const std::string& file, const char* key, long double& field) {
    const double value = IniReal(file, kSection, key);
    if (value > 0)
        field = value;
}

// A code for which the name function gives no text is shown as its number, so that its row is not
// blank: 61 without a name reads "61".
std::string Named(void (*name)(int, std::string&), int code) {
    std::string text;
    name(code, text);
    return text.empty() ? std::to_string(code) : text;
}

// The arrow byte holds other bits beside the type, which the mask takes away here and
// `SetArrowType` preserves.
int ArrowType(const TStyleRec& style) {
    return style.Byte(StyleOffset::Arrow) & kArrowTypeMask;
}

// Bits outside the mask are carried over from the old byte, so choosing another arrow type does
// not disturb them.
void SetArrowType(TStyleRec& style, int type) {
    const uint8_t fill = style.Byte(StyleOffset::Arrow) & ~kArrowTypeMask;
    style.SetByte(StyleOffset::Arrow, static_cast<uint8_t>(fill | (type & kArrowTypeMask)));
}

} // namespace

int OutlineClass(long double lineWidth) {
    // Compared with the widths the list writes, as the style record stores them: exactly.
    const auto stored = [](long double width) {
        TStyleRec record;
        record.SetLineWidth(width);
        return record.LineWidth();
    };
    if (lineWidth == stored(kWidths[1]))
        return 1;
    if (lineWidth == stored(kWidths[2]))
        return 2;
    // Any other width counts as thin: a polygon with fill type 3 and a width of 0.5 therefore
    // selects the row with tag 3, although that row stands for 0.2.
    return 0;
}

// The default style is loaded before anything else, so fields without a usable stored value, and
// kinds outside the switch, still end up with defined contents.
void QuickStyle(TStyleRec& style, int kind) {
    DefaultStyle(0, style);
    const std::string file = PathOfConfigFile();
    uint32_t colour = 0;
    long double real = 0;
    int32_t integer = 0;
    // Uses the same rule as the colours, below 0 means not given, and reports whether `integer`
    // may be used. Type 0 is valid and gets through.
    const auto readInteger = [&](const char* key) {
        const int32_t value = IniColour(file, kSection, key);
        integer = value;
        return value >= 0;
    };
    switch (kind) {
    case kLine:
        colour = style.LineColour();
        ReadColour(file, "line colour", colour);
        style.SetLineColour(colour);
        if (readInteger("line type"))
            style.SetLineType(static_cast<uint8_t>(integer));
        real = style.LineWidth();
        ReadReal(file, "line width", real);
        style.SetLineWidth(real);
        break;
    // The outline has keys of its own, although it shares the record's line width and line colour
    // with the line kind; the quick line and the quick polygon thus do not overwrite each other.
    case kPolygon:
        colour = style.FillColour();
        ReadColour(file, "fill colour", colour);
        style.SetFillColour(colour);
        if (readInteger("fill type"))
            style.SetByte(StyleOffset::FillType, static_cast<uint8_t>(integer));
        real = style.LineWidth();
        ReadReal(file, "polygon line width", real);
        style.SetLineWidth(real);
        colour = style.LineColour();
        ReadColour(file, "polygon line colour", colour);
        style.SetLineColour(colour);
        break;
    case kSymbol:
        if (readInteger("symbol type"))
            style.SetByte(StyleOffset::SymbolCode, static_cast<uint8_t>(integer));
        real = style.SymbolSize();
        ReadReal(file, "symbol size", real);
        // A size stored as 0 means the standard quick symbol of 4 mm.
        if (platform::ReadProfileValue(file, kSection, "symbol size") &&
            IniReal(file, kSection, "symbol size") == 0)
            real = 0;
        style.SetSymbolSize(real);
        break;
    // An arrow's colour lives in the fill colour of the record, here, in `SaveQuickStyle` and in
    // `Button1Click`.
    case kArrow:
        colour = style.FillColour();
        ReadColour(file, "arrow colour", colour);
        style.SetFillColour(colour);
        if (readInteger("arrow type"))
            SetArrowType(style, integer);
        break;
    default:
        break;
    }
    // Catches the stored 0 from above and also a default style whose symbol size is 0. A negative
    // stored size is ignored earlier and leaves the default style's size.
    if (kind == kSymbol && style.SymbolSize() == 0)
        style.SetSymbolSize(kDefaultSymbolSize);
}

// Has to write the same keys from the same fields that `QuickStyle` reads for the kind; keys of
// the other kinds are left as they are.
void SaveQuickStyle(const TStyleRec& style, int kind) {
    const std::string file = PathOfConfigFile();
    const auto real = [&](const char* key, long double value) {
        IniWriteReal6(file, kSection, key, static_cast<double>(value));
    };
    switch (kind) {
    case kLine:
        IniWriteInteger(file, kSection, "line colour", style.LineColour());
        IniWriteInteger(file, kSection, "line type", style.LineType());
        real("line width", style.LineWidth());
        break;
    case kPolygon:
        IniWriteInteger(file, kSection, "fill colour", style.FillColour());
        IniWriteInteger(file, kSection, "fill type", style.FillType());
        real("polygon line width", style.LineWidth());
        IniWriteInteger(file, kSection, "polygon line colour", style.LineColour());
        break;
    case kSymbol:
        IniWriteInteger(file, kSection, "symbol type", style.SymbolCode());
        real("symbol size", style.SymbolSize());
        break;
    case kArrow:
        IniWriteInteger(file, kSection, "arrow colour", style.FillColour());
        // The type bits alone are stored. The rest of the arrow byte comes from default style 0
        // when the quick style is next read.
        IniWriteInteger(file, kSection, "arrow type", ArrowType(style));
        break;
    default:
        break;
    }
}

// An existing own style is left untouched, so calling this repeatedly is harmless. The new block
// is a copy owned by the object: later changes to the quick style do not reach it.
void EnsureQuickStyle(gobRec& object) {
    if (object.ownStyle)
        return;
    TStyleRec style;
    QuickStyle(style, object.kind);
    object.ownStyle = std::make_unique<StyleRecordBytes>(style.bytes);
}

std::vector<TSetPoly::Item> TSetPoly::Items(int kind) {
    std::vector<Item> items;
    switch (kind) {
    case kLine:
        items.push_back({TextOfId(kThin, "Thin line"), kThin});
        items.push_back({TextOfId(kMedium, "Medium line"), kMedium});
        items.push_back({TextOfId(kThick, "Thick line"), kThick});
        for (int type : kLineTypes)
            items.push_back({Named(LineTypeName, type), type});
        break;
    case kPolygon: {
        // Without samples of the styles the three runs of fill types are told apart by their
        // outline's name.
        const char* outlines[] = {"thin outline", "medium outline", "thick outline"};
        // The tag packs both choices into one number: fill type 7 with the medium outline becomes
        // 7 + 10 * 1 = 17.
        for (int outline = 0; outline < 3; ++outline)
            for (int fill : kFillTypes)
                items.push_back({Named(FillTypeName, fill) + ", " + outlines[outline], fill + 10 * outline});
        break;
    }
    case kSymbol:
        for (int symbol = 0; symbol <= 7; ++symbol)
            items.push_back({Named(PointSymbolName, symbol), symbol});
        // Symbol 99 belongs to the group before the heading, out of numerical order.
        items.push_back({Named(PointSymbolName, 99), 99});
        items.push_back({"Cartographic symbols", kHeading});
        for (int symbol = 8; symbol <= 33; ++symbol)
            items.push_back({Named(PointSymbolName, symbol), symbol});
        break;
    case kArrow:
        for (int arrow = 0; arrow <= 11; ++arrow)
            items.push_back({Named(ArrowTypeName, arrow), arrow});
        break;
    default:
        break;
    }
    return items;
}

// Changes just the fields that the list offers and leaves the colours alone, which lets the row
// painter apply it to a copy of the working style.
void TSetPoly::ApplyChoice(TStyleRec& style, int kind, int32_t tag) {
    switch (kind) {
    case kLine:
        // The plain widths go with line type 0; any other line type is given the thick width of
        // 1.2.
        if (tag >= kThin && tag <= kThick) {
            style.SetLineType(0);
            style.SetLineWidth(kWidths[tag - kThin]);
        } else {
            style.SetLineType(static_cast<uint8_t>(tag));
            style.SetLineWidth(kWidths[2]);
        }
        break;
    case kPolygon:
        // Undoes the packing of `Items`: tag 17 gives fill type 7 and index 1, a width of 0.7. The
        // clamp keeps the index inside `kWidths` for a tag outside 0 to 29.
        style.SetByte(StyleOffset::FillType, static_cast<uint8_t>(tag % 10));
        style.SetLineWidth(kWidths[std::clamp(tag / 10, 0, 2)]);
        break;
    case kSymbol:
        // The heading of the cartographic symbols is no symbol.
        if (tag != kHeading)
            style.SetByte(StyleOffset::SymbolCode, static_cast<uint8_t>(tag));
        break;
    case kArrow:
        SetArrowType(style, tag);
        break;
    default:
        break;
    }
}

int32_t TSetPoly::SelectedTag(const TStyleRec& style, int kind) {
    switch (kind) {
    case kLine:
        // Line type 0 answers -1, which matches no row: the list opens without a selection for a
        // plain line, whatever its width.
        return style.LineType() == 0 ? -1 : style.LineType();
    case kPolygon:
        return style.FillType() + 10 * OutlineClass(style.LineWidth());
    case kSymbol:
        return style.SymbolCode();
    case kArrow:
        return ArrowType(style);
    default:
        return -1;
    }
}

TSetPoly::TSetPoly(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    polyList = new QListWidget(this);
    Button1 = new QPushButton("Change colour", this);
    Button2 = new QPushButton("Change line colour", this);
    layout->addWidget(polyList);
    layout->addWidget(Button1);
    layout->addWidget(Button2);
    resize(240, 320);
    // The callback may hold `this` because the list is a child of the frame and goes with it.
    SetOwnerDrawnRows(polyList, ScaledPixels(kRowHeight),
                      [this](TDC& dc, int index, const TRect& rectangle, int state) {
                          polyListDrawItem(dc, index, rectangle, state);
                      });
    // Bound to the click and not to a change of the current row, so that the selection made by
    // `Setup` does not alter the style. A polygon outline of 0.5 stays 0.5 until a row is clicked.
    QObject::connect(polyList, &QListWidget::itemClicked, this, [this] { polyListClick(); });
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TSetPoly::Setup(int objectKind) {
    kind = objectKind;
    Button2->setVisible(kind == kPolygon);
    polyList->clear();
    // Taken from `workingStyle` as it stands now; a style assigned after this call would not move
    // the selection.
    const int32_t selected = SelectedTag(workingStyle, kind);
    for (const Item& item : Items(kind)) {
        auto* row = new QListWidgetItem(QString::fromStdString(item.text), polyList);
        row->setData(Qt::UserRole, item.tag);
        // Enabled without being selectable, so the heading keeps its normal look but cannot be
        // picked.
        if (item.tag == kHeading)
            row->setFlags(Qt::ItemIsEnabled);
        if (item.tag == selected)
            polyList->setCurrentItem(row);
    }
    if (kind == kSymbol) {
        Button1->hide();
        // Sized from the first row for at most 20 rows; with rows of 16 pixels that makes 16 * 20
        // + 16 = 336. The 36 rows of the symbol list scroll within it.
        resize(width(), polyList->sizeHintForRow(0) * std::min(polyList->count(), 20) + kListHeightRoom);
    } else {
        // Taken off the current height: the 320 of the constructor becomes 290, and a further
        // `Setup` would take off another 30.
        resize(width(), height() - kFrameShrink);
    }
}

void TSetPoly::polyListClick() {
    const QListWidgetItem* row = polyList->currentItem();
    if (!row)
        return;
    ApplyChoice(workingStyle, kind, row->data(Qt::UserRole).toInt());
    // Repaints the whole list, since the samples of all rows derive from the working style and not
    // just that of the clicked one.
    polyList->viewport()->update();
}

// Lines take their colour from the line colour, the other kinds from the fill colour. Symbols do
// not get here by a click, as `Setup` hides the button for them.
void TSetPoly::Button1Click() {
    if (kind == kLine)
        workingStyle.SetLineColour(PickColour(workingStyle.LineColour(), "Line colour"));
    else
        workingStyle.SetFillColour(PickColour(workingStyle.FillColour(), "Fill colour"));
    polyList->viewport()->update();
}

void TSetPoly::Button2Click() {
    // The question starts from the fill colour, so that an outline matching the fill is one click.
    workingStyle.SetLineColour(PickColour(workingStyle.FillColour(), "Line colour"));
    polyList->viewport()->update();
}

void TSetPoly::polyListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) {
    const QListWidgetItem* row = polyList->item(index);
    if (!row)
        return;
    const int32_t tag = row->data(Qt::UserRole).toInt();
    TListItemInfo item;
    item.text = row->text().toStdString();
    item.index = index;
    item.tag = tag;
    TRect textArea = rectangle;
    // The name ends at 78, short of the sample at 80, so that a long polygon name does not run
    // under the sample.
    if (kind == kPolygon)
        textArea.right = textArea.left + kPolygonTextWidth;
    DrawListEntry(dc, "TListBox", item, textArea, state);
    if (tag == kHeading)
        return;
    // Works on a copy, so painting a row leaves the style being edited unchanged.
    TStyleRec sample = workingStyle;
    ApplyChoice(sample, kind, tag);
    DrawStyleSample(&dc, dc, kind, 0, "Abc", sample,
                    TRect{rectangle.left + kSampleLeft, rectangle.top, rectangle.right, rectangle.bottom});
}

void DrawQuickStyleSample(TDC& canvas, int kind, const TRect& rectangle) {
    const int size = rectangle.bottom - rectangle.top;
    // For a rectangle 20 high with its right edge at 200 the square runs from 156 to 176.
    const TRect square{rectangle.right - kMenuSampleInset - size, rectangle.top,
                       rectangle.right - kMenuSampleInset, rectangle.bottom};
    const platform::BrushSpec oldBrush =
        canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
    FillWholeRect(canvas, square);
    canvas.SelectBrush(oldBrush);
    // Read from the configuration at each call, so a newly stored quick style shows at the next
    // painting.
    TStyleRec style;
    QuickStyle(style, kind);
    DrawStyleSample(&canvas, canvas, kind, 0, "Abc", style, square);
}
