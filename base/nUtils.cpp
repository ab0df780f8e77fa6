// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nUtils.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "platform/Locale.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "platform/Screen.h"
#include "platform/SpecialFolders.h"
#include "vector/btypes.h"

#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVariant>

#include <algorithm>
#include <cmath>

// Shared helpers for the desktop user interface: command messages to the main window, numbers to
// and from text, tags on Qt list entries, owner drawing of lists and tabs, screen measures,
// colours, stored paths and bitmaps. Most are free functions working on their arguments, but some
// meet through process-wide variables: the message numbers must be registered before commands are
// posted or sent, the calibration and scaling values steer the pixel measures, and
// `ItemTextOverride` carries a text into the next list item drawn. Drawing code selects pens and
// brushes on the passed device context, and the helpers rely on what is selected there.
uint32_t InternalCommandMessage = 0;
uint32_t OutsideCommandMessage = 0;

double ScreenScalingFactor = 0.999;
// This and the border width are asked from the platform during static initialisation, so those two
// platform calls must work without an application object.
int SystemCaptionHeight = platform::CaptionHeight();
int SystemBorderWidth = platform::BorderWidth();
// A percentage: `ZoomedPixelsPerMM` divides by 100, so 100 means no zoom.
double TextMagnification = 100;
// Used as a flag, any value but 0 being on. `PixelsPerMM` uses the calibration only if this, the
// millimetres and the pixels are all non-zero, which also keeps it from dividing by zero.
double ScreenCalibrationOn = 0;
double ScreenCalibrationMM = 0;
int32_t ScreenCalibrationPixels = 0;
bool DraftMode = false;
bool GreyDrawing = false;
int DrawingOutputMode = 0;
bool DbaseOemText = true;
// One-shot replacement for the text of the next list or combo item. The item drawing functions
// clear it once they have read it; an empty string means no replacement, so an item cannot be
// overridden with an empty text.
std::string ItemTextOverride;

namespace {

platform::WindowId g_mainForm = 0;

// The stored main form may be unset or its window already destroyed, so the handle is checked at
// each use and commands then go to the application window.
platform::WindowId CommandTarget() {
    if (g_mainForm != 0 && platform::IsWindow(g_mainForm))
        return g_mainForm;
    return platform::ApplicationWindow();
}

} // namespace

// ---- internal command messages

void RegisterCommandMessages() {
    // Until this has run both message numbers are 0, so it must come before the first
    // `PostCommand` or `SendCommand`.
    InternalCommandMessage = platform::RegisterWindowMessage("wm_kartolo");
    OutsideCommandMessage = platform::RegisterWindowMessage("wm_kartolo_command");
}

void SetMainFormWindow(platform::WindowId window) {
    g_mainForm = window;
}

platform::WindowId MainFormWindow() {
    return g_mainForm;
}

bool PostCommand(int32_t command, intptr_t argument) {
    // The command number travels as a 32-bit signed value widened to wParam, as -1 and -2 must
    // arrive as themselves.
    return platform::PostMessage(CommandTarget(), InternalCommandMessage,
                                 static_cast<platform::MessageParam>(static_cast<intptr_t>(command)),
                                 argument);
}

// Without an application the command is dropped silently; the caller gets no sign of it.
void SendCommand(int32_t command, intptr_t argument) {
    if (!platform::ApplicationExists())
        return;
    platform::SendMessage(CommandTarget(), InternalCommandMessage,
                          static_cast<platform::MessageParam>(static_cast<intptr_t>(command)), argument);
}

// ---- numbers

std::string FormatReal(int decimals, double x) {
    // Zero or a positive count is a fixed number of decimals; a negative one is an upper limit,
    // with the number of decimals chosen from the value.
    if (decimals >= 0)
        return FormatFixed(x, decimals);
    // With decimals -3, 2.5 has `DecimalsOf` 1 and gives "2.5", while 2.123456 needs 6 and is held
    // to 3. The need is measured at ten decimals before the limit applies, so 1.00001 gives
    // "1.000". `DecimalsOf` comes back to `FormatReal` with a positive count, which ends the
    // recursion.
    return FormatFixed(x, std::min(-decimals, DecimalsOf(x)));
}

// Formats the value with the full number of decimals and takes off the trailing zeros: 1.25 with a
// maximum of 3 becomes "1.250", one zero, so 2 are needed. A fraction too small to show, such as
// 0.00001 at 3 decimals, gives 0.
int DecimalsNeeded(int maxDecimals, double x) {
    if (maxDecimals <= 0 || x == std::trunc(x))
        return 0;
    const std::string text = FormatReal(maxDecimals, x);
    int zeros = 0;
    // The scan stops at the decimal point, as that is no '0', and the bound on `zeros` keeps the
    // result from going below 0.
    for (auto at = text.rbegin(); at != text.rend() && *at == '0' && zeros < maxDecimals; ++at)
        ++zeros;
    return maxDecimals - zeros;
}

int DecimalsOf(double x) {
    return DecimalsNeeded(10, x);
}

// Fewer decimals the larger the value: up to 5 below 10, 3 below 100, 1 below 1000 and none from
// there on. 12.3456 has magnitude 1 and gets 3 decimals; 250.04 has magnitude 2, rounds to "250.0"
// and gets 0.
int DisplayDecimals(double x) {
    int magnitude = 0;
    if (x > 0) {
        double whole = std::trunc(x);
        while (whole >= 10) {
            whole = std::trunc(whole / 10);
            ++magnitude;
        }
    }
    switch (magnitude) {
    case 0:
        return DecimalsNeeded(5, x);
    case 1:
        return DecimalsNeeded(3, x);
    case 2:
        return DecimalsNeeded(1, x);
    default:
        return 0;
    }
}

std::string IntegerWithThousandsSeparator(int64_t n, char separator) {
    const bool negative = n < 0;
    std::string digits = std::to_string(n);
    // The sign comes off the text, not the number, because the smallest 64-bit value has no
    // positive counterpart. It also keeps the minus out of the grouping, so -123456 gives
    // "-123,456" and not "-,123,456".
    if (negative)
        digits.erase(0, 1);
    std::string text;
    const int length = static_cast<int>(digits.size());
    for (int i = 0; i < length; ++i) {
        // A separator goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567 that is at i = 1 (6 left) and i = 4 (3 left).
        if (i > 0 && (length - i) % 3 == 0)
            text.push_back(separator);
        text.push_back(digits[i]);
    }
    return negative ? "-" + text : text;
}

std::string IntegerWithThousands(int64_t n) {
    return IntegerWithThousandsSeparator(n, platform::LocaleThousandsSeparator());
}

// Text that does not parse gives 0, which the caller cannot tell from a real 0; `EditTextInteger`
// reports the difference.
int32_t ParseInteger(const std::string& text) {
    int32_t value = 0;
    return ParseInteger(platform::Trim(text, platform::kWhiteSpace), value) ? value : 0;
}

double ParseReal(const std::string& text) {
    double value = 0;
    return ParseReal(platform::Trim(text, platform::kWhiteSpace), value) ? value : 0;
}

// Reads a number while it is being typed. `x` is written only on success, so the caller's value
// survives an empty, unfinished or malformed text.
bool EditTextReal(const std::string& text, char decimalSeparator, double& x) {
    // A text ending in the decimal separator, such as "12.", counts as still being typed and is
    // not taken over yet.
    if (text.empty() || text.back() == decimalSeparator)
        return false;
    double value = 0;
    if (!ParseReal(platform::Trim(text, platform::kWhiteSpace), value))
        return false;
    x = value;
    return true;
}

bool EditTextInteger(const std::string& text, int32_t& n) {
    if (text.empty())
        return false;
    int32_t value = 0;
    if (!ParseInteger(platform::Trim(text, platform::kWhiteSpace), value))
        return false;
    n = value;
    return true;
}

// Only the field with the keyboard focus is read, so a text change in a field the user is not in
// leaves `x` alone.
bool EditReal(QLineEdit* control, double& x) {
    if (!control || !control->hasFocus())
        return false;
    return EditTextReal(control->text().toStdString(), platform::LocaleDecimalSeparator(), x);
}

bool EditInteger(QLineEdit* control, int32_t& n) {
    if (!control || !control->hasFocus())
        return false;
    return EditTextInteger(control->text().toStdString(), n);
}

// ---- tags

namespace {
// Tags and node pointers live in item data under roles of their own, away from the roles Qt uses
// for display. List and combo boxes share the tag role; the tree uses the other.
constexpr int kTagRole = Qt::UserRole + 1;
constexpr int kNodeRole = Qt::UserRole + 2;
} // namespace

int AddTagged(QListWidget* list, const std::string& text, int tag) {
    if (!list)
        return -1;
    // Constructing the item with the list as parent both appends it and hands its ownership to the
    // list, so it is not deleted here.
    auto* item = new QListWidgetItem(QString::fromStdString(text), list);
    item->setData(kTagRole, tag);
    return list->count() - 1;
}

void SetTagAt(QListWidget* list, int index, int tag) {
    if (list && index >= 0 && index < list->count())
        list->item(index)->setData(kTagRole, tag);
}

// -1 means no such entry or no list. An entry that never got a tag gives 0, the integer value of
// an empty QVariant, so a tag of 0 does not prove that one was set.
int TagAt(const QListWidget* list, int index) {
    if (!list || index < 0 || index >= list->count())
        return -1;
    return list->item(index)->data(kTagRole).toInt();
}

// With duplicate tags the first entry wins. A null list fails the loop condition and gives -1.
int IndexOfTag(const QListWidget* list, int tag) {
    for (int i = 0; list && i < list->count(); ++i) {
        if (TagAt(list, i) == tag)
            return i;
    }
    return -1;
}

int AddTagged(QComboBox* list, const std::string& text, int tag) {
    if (!list)
        return -1;
    list->addItem(QString::fromStdString(text));
    // `addItem` appends, so the new entry is the last one and takes the tag there.
    list->setItemData(list->count() - 1, tag, kTagRole);
    return list->count() - 1;
}

void SetTagAt(QComboBox* list, int index, int tag) {
    if (list && index >= 0 && index < list->count())
        list->setItemData(index, tag, kTagRole);
}

int TagAt(const QComboBox* list, int index) {
    if (!list || index < 0 || index >= list->count())
        return -1;
    return list->itemData(index, kTagRole).toInt();
}

int IndexOfTag(const QComboBox* list, int tag) {
    for (int i = 0; list && i < list->count(); ++i) {
        if (TagAt(list, i) == tag)
            return i;
    }
    return -1;
}

// The pointer is stored as a plain integer. The node does not own the object: whoever set it must
// keep it alive as long as `NodeData` may be asked, and must delete it.
void SetNodeData(QTreeWidgetItem* node, void* data) {
    if (node)
        node->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

void* NodeData(const QTreeWidgetItem* node) {
    if (!node)
        return nullptr;
    return reinterpret_cast<void*>(node->data(0, kNodeRole).value<quintptr>());
}

// ---- owner drawing

namespace {

void TextAt(TDC& dc, int x, int y, const std::string& text) {
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.TextOut(x, y, text);
}

void Line(TDC& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// Only chooses the text; the callers clear `ItemTextOverride` themselves right afterwards,
// otherwise the same text would show up in the next item too.
std::string TakeOverride(const std::string& own) {
    std::string text = ItemTextOverride.empty() ? own : ItemTextOverride;
    return text;
}

} // namespace

// Fills with the brush now selected in `dc`, so callers choose the brush first. The null pen keeps
// `Rectangle` from drawing an outline, and the caller's pen is put back at the end.
void FillRect(TDC& dc, const TRect& rectangle) {
    const platform::PenSpec pen = dc.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    dc.Rectangle(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom);
    dc.SelectPen(pen);
}

void DrawTabCaption(TDC& dc, const std::string& caption, const TRect& rectangle, bool selected,
                    bool enabled) {
    FillRect(dc, rectangle);
    if (selected && enabled) {
        // The caller's brush is kept and put back, as the highlight is wanted for this tab only.
        // The highlight stops 2 pixels above the bottom, and the grey line runs along its lower
        // edge.
        const platform::BrushSpec brush = dc.Brush();
        SelectNewBrush(dc, BaseHighlight);
        FillRect(dc, TRect{rectangle.left, rectangle.top, rectangle.right, rectangle.bottom - 2});
        dc.SelectBrush(brush);
        dc.SetTextColour(BaseBlue);
        SelectNewPen(dc, BaseMidGrey);
        Line(dc, rectangle.left, rectangle.bottom - 3, rectangle.right, rectangle.bottom - 3);
        RestoreBlackPen(dc);
    } else {
        dc.SetTextColour(BaseBlack);
    }
    if (!enabled) {
        // A disabled caption looks engraved: white text one pixel down and to the right, then grey
        // text over it. The grey pass goes through `TextAt`, whose transparent background keeps it
        // from wiping out the white one.
        dc.SetTextColour(BaseWhite);
        dc.TextOut(rectangle.left + 5, rectangle.top + 5, caption);
        dc.SetTextColour(BaseMidGrey);
        TextAt(dc, rectangle.left + 4, rectangle.top + 4, caption);
        return;
    }
    dc.TextOut(rectangle.left + 4, rectangle.top + 4, caption);
}

namespace {

// Draws the same three-point stroke twice, the second time one pixel higher, which makes the tick
// two pixels thick with a one-pixel pen. The pen is the one the caller has selected.
void TwoStrokeTick(TDC& dc, const platform::CanvasPoint (&stroke)[3]) {
    dc.Polyline(stroke, 3);
    const platform::CanvasPoint higher[3] = {
        {stroke[0].x, stroke[0].y - 1}, {stroke[1].x, stroke[1].y - 1}, {stroke[2].x, stroke[2].y - 1}};
    dc.Polyline(higher, 3);
}

} // namespace

void DrawTickedTabCaption(TDC& dc, const std::string& caption, const TRect& rectangle, bool selected) {
    FillRect(dc, rectangle);
    if (!selected) {
        dc.SetTextColour(BaseBlack);
        dc.TextOut(rectangle.left + 3, rectangle.top + 3, caption);
        return;
    }
    dc.TextOut(rectangle.left + 6, rectangle.top + 4, caption);
    SelectNewPen(dc, BaseBlue);
    const int l = rectangle.left;
    const int t = rectangle.top;
    TwoStrokeTick(dc, {{l + 3, t + 11}, {l + 5, t + 13}, {l + 9, t + 5}});
    RestoreBlackPen(dc);
}

void DrawTick(TDC& dc, int x, int y) {
    // Each offset is scaled and rounded on its own. At a scaling factor of 1.5 the offsets 2, 7
    // and 9 become 3, 11 and 14; at the initial 0.999 they stay as they are.
    TwoStrokeTick(dc, {{x, y + ScaledPixels(7)},
                       {x + ScaledPixels(2), y + ScaledPixels(9)},
                       {x + ScaledPixels(7), y + ScaledPixels(1)}});
}

// Draws one list row in three steps: colours from the selected and enabled states, then the text
// with its override and '!' mark, then a layout chosen by `kind`. Pen and brush are left selected
// in `dc` on return.
void DrawListItemByKind(TDC& dc, const TListItemInfo& item, const TRect& r, int state, int kind) {
    const bool selected = (state & kItemSelected) != 0;
    const bool grayed = (state & kItemGrayed) != 0;
    TColorRef brush = BaseWhite;
    TColorRef textColour = BaseBlack;
    TColorRef pen = BaseLightGrey;
    if (selected && item.enabled) {
        brush = BaseHighlight;
        textColour = BaseBlue;
        pen = BaseBlue;
    } else if (selected) {
        brush = BaseMidGrey;
        textColour = BaseLightGrey;
        pen = BaseLightGrey;
    }
    // Comes after the selection colours so that a disabled item ends up with the grey text and
    // panel brush whether selected or not; only the pen still depends on the earlier choice.
    if (!item.enabled) {
        textColour = BaseMidGrey;
        brush = BasePanelGrey;
    }
    SelectNewBrush(dc, brush);
    FillRect(dc, r);
    SelectNewPen(dc, pen);
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);

    std::string text = TakeOverride(item.text);
    // Cleared before any drawing, so that each way out of the function leaves no override behind
    // for the next row.
    ItemTextOverride.clear();
    // A leading '!' is a mark and is not shown: it turns the text red, except in a selected row,
    // which keeps its selection colour.
    if (!text.empty() && text[0] == '!') {
        text.erase(0, 1);
        if (!selected)
            textColour = BaseRed;
    }
    dc.SetTextColour(textColour);

    // Multi-select rows get a check box and leave here, so neither the grayed colour nor the
    // layouts below apply to them. Kinds 6, 8 and 9 are exempt and are laid out as in a
    // single-select list.
    if (item.multiSelect && kind != 6 && kind != 8 && kind != 9) {
        dc.TextOut(r.left + 18, r.top + 1, text);
        dc.Rectangle(r.left + 1, r.top + 1, r.left + 15, r.top + 15);
        if (selected)
            DrawTick(dc, r.left + 4, r.top + 3);
        return;
    }
    if (grayed)
        dc.SetTextColour(selected ? BaseMidGrey : BaseLightGrey);

    // Kinds without a case of their own, 0 and 8 among them, draw the plain text from the left
    // edge.
    switch (kind) {
    case 1:
        if (item.tag > 1000 && item.tag < 11000) {
            // `SetTextColour` returns the former colour, which is put back so that the paler tag
            // number does not tint the item text. Only tags from 1001 to 10999 are shown.
            const TColorRef colour = dc.SetTextColour(selected ? BaseWhite : BaseLightGrey);
            dc.TextOut(r.left + 1, r.top + 1, std::to_string(item.tag));
            dc.SetTextColour(colour);
        }
        dc.TextOut(r.left + 36, r.top + 1, text);
        break;
    case 2: {
        std::string rest = text;
        TakeFirstField(rest);
        dc.TextOut(r.left + 1, r.top + 1, FileNameOf(rest));
        break;
    }
    case 3: {
        // Splits the text at each '|' into columns. The list never stays empty, since a text
        // without a bar becomes one part, so `parts.back()` below is valid.
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            const size_t bar = text.find('|', start);
            parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        // The first column starts at the left edge; each middle one begins with a field holding
        // its offset, counted from the left if not negative and from the right otherwise. In a row
        // from 0 to 300, offset 120 draws at 121 and -80 at 220. The last part is left to the
        // right-aligned drawing below, so a text without bars appears at the right.
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            std::string part = parts[i];
            int x = r.left + 1;
            if (i > 0) {
                const int offset = ParseInteger(TakeFirstField(part));
                x = offset >= 0 ? offset + r.left + 1 : r.right + offset;
            }
            dc.TextOut(x, r.top + 1, part);
        }
        const std::string& last = parts.back();
        dc.TextOut(r.right - dc.TextWidth(last), r.top + 1, last);
        break;
    }
    case 4:
        dc.TextOut(r.left + 32, r.top + 1, text);
        break;
    case 5: {
        // Shows the file name up to the first dot; a text without a dot draws nothing.
        const size_t dot = text.find('.');
        if (dot != std::string::npos)
            dc.TextOut(r.left + 1, r.top + 1, FileNameOf(text.substr(0, dot)));
        break;
    }
    case 6:
        // The tag decides the colour here and replaces the selected and '!' colours set earlier;
        // disabled rows keep their grey.
        if (item.enabled)
            dc.SetTextColour(item.tag == 1 ? BaseBlue : BaseBlack);
        dc.TextOut(r.left + 3, r.top + 1, text);
        break;
    case 7:
        // Rows are numbered from 1 for the user while `index` counts from 0.
        dc.TextOut(r.left + 3, r.top + 1, std::to_string(item.index + 1) + "  " + text);
        break;
    case 9:
        dc.TextOut(r.left + 3, r.top + 1, std::to_string(item.index + 1));
        dc.TextOut(r.left + 33, r.top + 1, text);
        break;
    case 10:
        dc.TextOut(r.left + 3, r.top + 1, FileNameOf(text));
        break;
    default:
        dc.TextOut(r.left + 3, r.top + 1, text);
        break;
    }
}

// Has one layout and no '!' mark, check box or grayed state. It uses up the override just as the
// list version does.
void DrawComboItem(TDC& dc, const TListItemInfo& item, const TRect& r, int state) {
    const std::string text = TakeOverride(item.text);
    ItemTextOverride.clear();
    TColorRef brush = BaseWhite;
    TColorRef textColour = BaseBlack;
    TColorRef pen = BaseLightGrey;
    if (state & kItemSelected) {
        brush = BaseHighlight;
        textColour = BaseBlue;
        pen = BaseBlue;
    }
    if (!item.enabled) {
        textColour = BaseMidGrey;
        brush = BasePanelGrey;
    }
    SelectNewBrush(dc, brush);
    SelectNewPen(dc, pen);
    FillRect(dc, r);
    dc.SetTextColour(textColour);
    TextAt(dc, r.left + 1, r.top + 1, text);
}

void DrawListEntry(TDC& dc, const std::string& controlClass, const TListItemInfo& item, const TRect& r,
                   int state) {
    // The class name is compared exactly; any other name is drawn as a combo item.
    if (controlClass == "TListBox")
        DrawListItemByKind(dc, item, r, state, 0);
    else
        DrawComboItem(dc, item, r, state);
}

void DrawListItemText(TDC& dc, const std::string& controlClass, const TListItemInfo& item, const TRect& r,
                      int state, const std::string& text) {
    // Passes the text on through the global, which the drawing call reads and clears. With an
    // empty `text` the item's own text is shown.
    ItemTextOverride = text;
    DrawListEntry(dc, controlClass, item, r, state);
}

void PaintFormFrame(TDC& dc, const TRect& client, TColorRef formColour, TColorRef colour, bool sizeable) {
    SelectNewBrush(dc, formColour);
    FillRect(dc, client);
    dc.SelectPen(
        platform::PenSpec{sizeable ? platform::PenStyle::Dot : platform::PenStyle::Solid, 1, colour});
    // With a null brush the second rectangle draws only its outline and leaves the area just
    // filled alone. Black pen and white brush are selected at the end, whatever the caller had
    // before.
    dc.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null, 0, platform::HatchStyle::Horizontal});
    dc.Rectangle(client.left, client.top, client.right, client.bottom);
    RestoreBlackPen(dc);
    RestoreWhiteBrush(dc);
}

// ---- labels and text measure

namespace {

// Shortens from the middle: the first 13 bytes stay and the bytes after them go one at a time
// until the measure is below the width less 4 pixels. A text of 20 bytes cut twice becomes 13
// bytes, "..." and the last 5. The measure is passed in so that device contexts and Qt fonts share
// the loop.
template <typename Measure> std::string ShortenText(const std::string& text, int width, Measure measure) {
    if (text.empty())
        return {};
    std::string shown = text;
    bool cut = false;
    // Stopping at 14 bytes keeps position 13 valid for the erase and the insert. A text of 14
    // bytes or fewer is never cut, however narrow the space.
    while (measure(shown) >= width - 4 && shown.size() > 14) {
        shown.erase(13, 1);
        cut = true;
    }
    if (cut)
        shown.insert(13, "...");
    return shown;
}

} // namespace

std::string ShortenToWidth(TDC& dc, const TRect& rectangle, const std::string& text) {
    return ShortenText(text, rectangle.Width(),
                       [&dc](const std::string& shown) { return TextWidthOn(dc, shown); });
}

int TextWidthOn(TDC& dc, const std::string& text) {
    return dc.TextWidth(text);
}

void FitLabelText(QLabel* label, const std::string& text) {
    if (!label)
        return;
    const QFontMetrics metrics(label->font());
    const std::string caption = ShortenText(text, label->width(), [&metrics](const std::string& shown) {
        return metrics.horizontalAdvance(QString::fromStdString(shown));
    });
    label->setText(QString::fromStdString(caption));
    // The full text becomes the tool tip only if the caption was cut. Comparing lengths is not
    // enough, since up to three removed bytes are made up for by the three dots. Otherwise the
    // empty string clears an older tip.
    label->setToolTip(caption.size() < text.size() || caption != text ? QString::fromStdString(text)
                                                                      : QString());
}

// ---- controls and windows

void ShowIfInSet(QWidget* control, int index, const std::bitset<256>& set) {
    if (!control)
        return;
    // An index outside 0 to 255 hides the control; the range is checked first because `test`
    // throws on a position beyond the set.
    control->setVisible(index >= 0 && index <= 255 && set.test(static_cast<size_t>(index)));
}

void PlaceControl(QWidget* control, QWidget* parent, int left, int top, int width, int height) {
    if (!control)
        return;
    // The parent comes first because the geometry is relative to it. Qt hides a widget when its
    // parent changes, so a moved control has to be shown again by the caller.
    control->setParent(parent);
    control->setGeometry(left, top, width, height);
}

void FocusIfVisible(QWidget* control) {
    if (control && control->window() && control->window()->isVisible())
        control->setFocus();
}

void CentreOnScreen(QWidget* form, int width, int height) {
    if (!form)
        return;
    // Uses the size passed in, not the form's own, so it also works before the form has been given
    // that size. The form is moved, not resized.
    form->move((platform::ScreenWidth() - width) / 2, (platform::ScreenHeight() - height) / 2);
}

namespace {

// Holds back the first left-button double-click on one window.
class DoubleClickCatcher : public QObject {
public:
    explicit DoubleClickCatcher(QWidget* window) : m_window(window) {}

    // The held-back event, owned here until `WaitForDoubleClick` releases it. While it is set,
    // further double-clicks pass through.
    std::unique_ptr<QEvent> caught;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::MouseButtonDblClick && !caught &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The event belongs to its sender and ends with this delivery, so a clone is kept;
            // returning true stops the original from reaching the window.
            caught.reset(event->clone());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

} // namespace

// Waits in a nested event loop for at most the system's double-click interval and tells whether a
// left double-click arrived on `window`. Other events are handled meanwhile, so callers can be
// re-entered, and `window` must outlive the wait because it is used after the loop.
bool WaitForDoubleClick(QWidget* window) {
    if (!window || !QCoreApplication::instance())
        return false;
    DoubleClickCatcher catcher(window);
    window->installEventFilter(&catcher);
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // The desktop's interval may change while we wait.
        if (catcher.caught || waited.elapsed() >= QGuiApplication::styleHints()->mouseDoubleClickInterval())
            loop.quit();
    });
    tick.start(5);
    loop.exec();
    // The filter goes before the event is posted again; still installed, with its copy released,
    // it would catch the same click once more.
    window->removeEventFilter(&catcher);
    if (!catcher.caught)
        return false;
    // `postEvent` takes ownership of the event, hence `release`. The window handles the
    // double-click later, when control is back in the event loop.
    QCoreApplication::postEvent(window, catcher.caught.release());
    return true;
}

bool EscapePressed() {
    // As the asynchronous key state answers: a press since the last ask counts, so a quick tap
    // between two polls of a long loop is not lost.
    return platform::KeyPressedSinceLastAsk(platform::KeyEscape);
}

std::vector<std::string> ActivateCommandLine(const std::string& program, const std::string& parameters) {
    // The program is quoted so that blanks in its path do not split it. Parameters that begin with
    // a quote are taken as already quoted and passed on unchanged; others are wrapped as one word,
    // so `view` with `a b.txt` gives "view" "a b.txt".
    std::string line = "\"" + program + "\"";
    if (!parameters.empty()) {
        if (parameters[0] == '"')
            line += " " + parameters;
        else
            line += " \"" + parameters + "\"";
    }
    return platform::SplitCommandLine(line);
}

void ActivateOrRun(const std::string& windowClass, const std::string& program,
                   const std::string& parameters) {
    // A window of the class that can be brought to the top replaces the start; if none is found or
    // raising it fails, the program is started. An empty class always starts it.
    if (!windowClass.empty()) {
        const platform::WindowId window = platform::FindWindowByClass(windowClass);
        if (window != 0 && platform::BringWindowToTop(window))
            return;
    }
    std::vector<std::string> words = ActivateCommandLine(program, parameters);
    if (words.empty())
        return;
    const std::string path = words.front();
    words.erase(words.begin());
    platform::StartDetached(platform::NativePath(path), words);
}

void DoNothing() {}

void IgnoreEvent(void*, intptr_t) {}

// ---- screen measures

double PixelsPerMM() {
    // The user's calibration goes first, then the value in screen.ini, then the logical
    // resolution. 400 pixels measured as 100 mm give 4 pixels per millimetre.
    if (ScreenCalibrationOn != 0 && ScreenCalibrationPixels != 0 && ScreenCalibrationMM != 0)
        return ScreenCalibrationPixels / ScreenCalibrationMM;
    const std::string file = ConfigFolder + "screen.ini";
    const double stored = IniReal(file, "screen", "pixels per mm");
    if (stored > 0)
        return stored;
    // 25.4 millimetres to the inch, so 96 dots per inch give about 3.78. The result is written to
    // the file and read from there next time, so a later change of resolution has no effect while
    // that value stands.
    const double measured = platform::ScreenLogicalDpiY() / 25.4;
    IniWriteReal6(file, "screen", "pixels per mm", measured);
    return measured;
}

double ZoomedPixelsPerMM() {
    return PixelsPerMM() * TextMagnification / 100;
}

int ScaledPixels(double n) {
    return static_cast<int>(std::lround(n * ScreenScalingFactor));
}

int ScaledBaseFontHeight() {
    return ScaledPixels(11);
}

// ---- colours, extents, angles

TColorRef BlendColours(TColorRef first, TColorRef second, double percent) {
    // NaN is caught first: `clamp` would let it through, as its comparisons are all false, and
    // `lround` has no defined result for it.
    if (std::isnan(percent))
        percent = 0;
    percent = std::clamp(percent, 0.0, 100.0);
    // Moves from `a` towards `b` by the percentage: from 200 to 100 at 25 percent gives 175. 0
    // gives the first colour and 100 the second.
    const auto channel = [percent](int a, int b) {
        const long value = std::lround((b - a) * percent / 100 + a);
        return static_cast<int>(std::min(value, 255L));
    };
    return platform::RgbColour(channel(platform::RedOf(first), platform::RedOf(second)),
                               channel(platform::GreenOf(first), platform::GreenOf(second)),
                               channel(platform::BlueOf(first), platform::BlueOf(second)));
}

// Starts the box inside out, so the first point given to `GrowExtents` sets both minimum and
// maximum. Until then the minimum exceeds the maximum, which marks an empty box.
void ResetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    minX = minY = 9.9e32;
    maxX = maxY = -9.9e32;
}

void GrowExtents(double x, double y, double& minX, double& minY, double& maxX, double& maxY) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
}

// Brings an angle in radians into -pi to pi by whole turns, both ends included: 7 becomes about
// 0.717.
double NormaliseAngle(double angle) {
    constexpr double kHalfTurn = 3.1415926535897932385;
    // Taking turns off an infinite value would never end, so values that are not finite are
    // returned as they came.
    if (!std::isfinite(angle))
        return angle;
    while (angle > kHalfTurn)
        angle -= 2 * kHalfTurn;
    while (angle < -kHalfTurn)
        angle += 2 * kHalfTurn;
    return angle;
}

bool HasBasicKindCode(int kind) {
    return kind == 1 || kind == 2 || kind == 3;
}

bool HasBasicKind(const gobRec* object) {
    return object != nullptr && HasBasicKindCode(object->kind);
}

// ---- files and texts

namespace {

bool IsAbsoluteStoredPath(const std::string& name) {
    // Recognises a drive path by ":\" and a Unix path by its leading slash, as stored names may
    // come from either system.
    return name.find(":\\") != std::string::npos || (!name.empty() && (name[0] == '/'));
}

} // namespace

// Finds a file named in a project. Relative names are joined to the project's folder; an absolute
// path is used if usable, otherwise only its file name is kept and looked for beside the project,
// so "C:\maps\a.bmp" becomes "a.bmp" in that folder.
std::string PathBesideProject(const std::string& projectFile, const std::string& name) {
    std::string project = projectFile;
    std::string stored;
    IniText(projectFile, "project", "filename", stored);
    // The project may record its own file name, which then decides the folder in place of
    // `projectFile`; "none", an empty entry or an unusable path is ignored.
    if (!stored.empty() && stored != "none" && PathIsUsable(stored))
        project = stored;
    const std::string folder = FolderPart(project);
    if (name.empty())
        return folder;
    if (!IsAbsoluteStoredPath(name))
        return folder + name;
    if (PathIsUsable(name))
        return name;
    return folder + FileNameOf(name);
}

// An existing target is replaced, and the caller is not told whether the copy succeeded.
void PlainCopyFile(const std::string& source, const std::string& target) {
    platform::CopyFileReplacing(platform::NativePath(source), platform::NativePath(target));
}

bool NameIsAcceptable(const std::string& text) {
    if (text.empty())
        return false;
    // Read as unsigned, since the bytes of a UTF-8 character are 128 or more and would count as
    // negative, and so as control characters, in a signed char.
    for (const unsigned char c : text) {
        if (c < 32 || c == 127)
            return false;
        if (std::string(":\\*?\"/").find(static_cast<char>(c)) != std::string::npos)
            return false;
    }
    return true;
}

// Cuts the first comma-separated field off `line`, treating commas inside quotes as text. From
// `"a, b", 12` the closing quote leads to the comma after it: `field` becomes `"a, b"` with its
// quotes and `line` becomes `12`. The rest is trimmed, the field is not.
void SplitQuotedField(std::string& line, std::string& field) {
    field.clear();
    if (line.empty())
        return;
    size_t cut = line.find(',');
    const size_t quote = line.find('"');
    // The quote matters only if it comes before the first comma; a later one belongs to a
    // following field. An unclosed quote makes the whole line the field.
    if (quote != std::string::npos && (cut == std::string::npos || quote < cut)) {
        const size_t closing = line.find('"', quote + 1);
        cut = closing == std::string::npos ? std::string::npos : line.find(',', closing + 1);
    }
    if (cut == std::string::npos) {
        // No comma after the quoted part: the whole line is the field (nothing is cut off).
        field = line;
        line.clear();
        return;
    }
    field = line.substr(0, cut);
    line = platform::Trim(line.substr(cut + 1), platform::kWhiteSpace);
}

// ---- bitmaps

void StretchBitmapTo(TDC& dc, const TRect& rectangle, const QImage& bitmap) {
    dc.StretchImage(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom, bitmap);
}

void DrawBitmapFitted(const QImage& bitmap, TDC& dc, const TRect& rectangle, bool clearFirst, TRect& used) {
    // Preset so that a bitmap or rectangle without area, which would lead to a division by zero
    // below, leaves `used` as the whole rectangle.
    used = rectangle;
    if (clearFirst)
        FillRect(dc, rectangle);
    if (bitmap.width() <= 0 || bitmap.height() <= 0 || rectangle.Width() <= 0 || rectangle.Height() <= 0)
        return;
    const double bitmapRatio = static_cast<double>(bitmap.width()) / bitmap.height();
    const double boxRatio = static_cast<double>(rectangle.Width()) / rectangle.Height();
    TRect image = rectangle;
    // The bitmap keeps its proportions: if it is relatively wider than the box it takes the full
    // width, otherwise the full height. A 400 by 200 bitmap in a 100 by 100 box has ratio 2
    // against 1, so its height becomes 50 and 25 pixels stay free above and below.
    const bool fullWidth = bitmapRatio >= boxRatio;
    if (fullWidth) {
        const double height = bitmap.height() / (static_cast<double>(bitmap.width()) / rectangle.Width());
        const int margin = static_cast<int>(std::lround((rectangle.Height() - height) / 2));
        image.top += margin;
        image.bottom -= margin;
    } else {
        const double width = bitmap.width() / (static_cast<double>(bitmap.height()) / rectangle.Height());
        const int margin = static_cast<int>(std::lround((rectangle.Width() - width) / 2));
        image.left += margin;
        image.right -= margin;
    }
    StretchBitmapTo(dc, image, bitmap);
    // Without clearing first, only the two strips beside the image are filled, with the brush now
    // selected, so the image area is painted just once.
    if (!clearFirst) {
        // The strips follow from how the image was fitted, wherever the rectangle lies.
        if (fullWidth) {
            FillRect(dc, TRect{rectangle.left, rectangle.top, rectangle.right, image.top});
            FillRect(dc, TRect{rectangle.left, image.bottom, rectangle.right, rectangle.bottom});
        } else {
            FillRect(dc, TRect{rectangle.left, rectangle.top, image.left, rectangle.bottom});
            FillRect(dc, TRect{image.right, rectangle.top, rectangle.right, rectangle.bottom});
        }
    }
    used = image;
}

void ShowBitmapFile(const std::string& file, TDC& dc, const TRect& rectangle, TRect& used) {
    // The override cursor needs a GUI application, which may be missing here. The answer is kept
    // so that setting and restoring stay paired on Qt's cursor stack.
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Cleared before the file is read, so a missing or unreadable file leaves an empty rectangle,
    // with `used` set to all of it.
    FillRect(dc, rectangle);
    used = rectangle;
    if (FileIsThere(file)) {
        const QImage bitmap(QString::fromStdString(platform::NativePath(file)));
        DrawBitmapFitted(bitmap, dc, rectangle, true, used);
    }
    if (gui)
        QGuiApplication::restoreOverrideCursor();
}

// ---- developer aid

std::string DebugCopyFolder() {
    return platform::UserCacheFolder() + "ktx/debug/";
}

// Puts a copy of a file into the debug folder, under `name` or its own file name, but only if that
// folder exists; this function does not create it.
void DebugCopy(const std::string& file, const std::string& name) {
    // The folder is looked up at the first call and the answer kept for the whole run, so creating
    // or removing it later changes nothing until a restart.
    static int decided = -1;
    if (decided < 0)
        decided = IsFolder(DebugCopyFolder()) ? 1 : 0;
    if (decided == 0 || !FileIsThere(file))
        return;
    std::string target = name.empty() ? FileNameOf(file) : name;
    // A bare name takes the extension the registry gives the file's type; an unknown type
    // gives "*", which no name may hold, so nothing is copied then.
    if (target.find('.') == std::string::npos)
        target += "." + FileTypeExtension(FileTypeOf(file));
    if (!NameIsAcceptable(target))
        return; // the name must stay a name inside the debug folder
    const std::string path = DebugCopyFolder() + target;
    if (PathIsUsable(path)) {
        // The old copy is removed first, so if the new copy fails no stale file is left to be
        // taken for it.
        DeleteFileIfThere(path);
        PlainCopyFile(file, path);
    }
}
