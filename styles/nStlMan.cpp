// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStlMan.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nUtils.h"
#include "layout/nValue.h"
#include "platform/MessageService.h"
#include "styles/nLstStLT.h"
#include "styles/nStyPrint.h"
#include "styles/nStyleLib.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Manages a style set through two pages: TstlMan creates, deletes, moves, imports, prints and
// saves styles, and TStlMan1 changes a numbered range of them at once. Both work on a style list
// held in m_list and do nothing while it is null. A click handler first checks the list, the
// selection or the range, then alters the list and moves the selection to a valid style, and
// finally refreshes the page or tells its host. The free functions hold the arithmetic and the
// copying of record bytes, apart from the widgets.
constexpr const char* kDefaultPrintCaption = "Project style set";

struct TbyteSpan {
    size_t offset;
    size_t length;
};

// The record bytes of each group (offsets of the style record).
constexpr TbyteSpan kFillBytes[] = {{154, 4}, {158, 1}, {159, 1}, {176, 4}, {174, 1}, {110, 44}};
// The span of 7 at 20 takes in the symbol orientation, both edge effects, both side lines, the
// centre line and the line flags, bytes 20 to 26.
constexpr TbyteSpan kLineBytes[] = {{37, 4}, {41, 6}, {53, 1}, {47, 6}, {54, 1},
                                    {20, 7}, {27, 2}, {31, 2}, {33, 2}, {35, 2}};
constexpr TbyteSpan kLabelBytes[] = {{67, 4}, {71, 6}, {108, 1}, {109, 1}, {161, 1}, {162, 4}};
constexpr TbyteSpan kSymbolBytes[] = {{60, 6}, {55, 4}, {59, 1}, {66, 1}};

// Copies the bytes to the same offsets in the target. Source and target must be different records,
// as memcpy does not allow overlap.
template <size_t N> void CopySpans(const TStyleRec& source, TStyleRec& target, const TbyteSpan (&spans)[N]) {
    for (const TbyteSpan& span : spans)
        std::memcpy(target.bytes.data() + span.offset, source.bytes.data() + span.offset, span.length);
}

// Takes one bit from the source and keeps the rest of the target byte: target 6, source 1 and bit
// 1 give 7.
void CopyBit(const TStyleRec& source, TStyleRec& target, size_t offset, uint8_t bit) {
    target.SetByte(offset, static_cast<uint8_t>((target.Byte(offset) & ~bit) | (source.Byte(offset) & bit)));
}

QPushButton* Button(QWidget* owner, const char* caption) {
    return new QPushButton(QString::fromUtf8(caption), owner);
}

} // namespace

// Cuts a request down to the free places: with 3 places left, a request for 10 gives 3. A full set
// or a negative request gives 0.
int NewStylesThatFit(int count, int requested) {
    return std::max(0, std::min(requested, kMaxStylesInSet - count));
}

// The groups are bits and can be combined; with none set the target stays as it is. Fill and
// symbol settings share the SymbolFlags byte, so each of them copies only its own bit there and
// leaves the other group's setting alone.
void CopyStyleGroups(const TStyleRec& source, TStyleRec& target, unsigned groups) {
    if ((groups & GroupFill) != 0) {
        CopySpans(source, target, kFillBytes);
        CopyBit(source, target, StyleOffset::SymbolFlags, PatternMaySpill);
    }
    if ((groups & GroupLine) != 0)
        CopySpans(source, target, kLineBytes);
    if ((groups & GroupLabel) != 0) {
        // The font name is not covered by the byte spans of the label group, so it is copied
        // separately.
        target.SetFontName(source.FontName());
        CopySpans(source, target, kLabelBytes);
    }
    if ((groups & GroupSymbol) != 0) {
        CopySpans(source, target, kSymbolBytes);
        CopyBit(source, target, StyleOffset::SymbolFlags, SymbolFromSet);
    }
    if ((groups & GroupArrow) != 0)
        target.SetByte(StyleOffset::Arrow, source.Byte(StyleOffset::Arrow));
}

// Turns the two boxes into zero-based positions, both ends included. False means that one text is
// no integer, and first and last are then unchanged. From 0 to 100 in a set of 40 becomes 0 to 39.
// The start is not limited to the set, so 50 to 100 gives 50 to 39, and callers must treat last
// below first as an empty range.
bool StyleRangeOf(const std::string& fromText, const std::string& toText, int count, int& first, int& last) {
    int32_t from = 0;
    int32_t to = 0;
    if (!ParseInteger(fromText, from) || !ParseInteger(toText, to))
        return false;
    first = std::max(from, 0);
    last = to >= count ? count - 1 : to;
    return true;
}

// ---- "Edit set"

TstlMan::TstlMan(QWidget* owner) : QWidget(owner) {
    NewButton = Button(this, "Create new styles");
    DeleteButton = Button(this, "Delete style");
    UpButton = Button(this, "Move up");
    DownButton = Button(this, "Move down");
    ImportOverwriteButton = Button(this, "Import style set and overwrite");
    ImportAppendButton = Button(this, "Import style set and append to set");
    PrintButton = Button(this, "Print all or part of the style set");
    SaveAsButton = Button(this, "Save as..");
    SaveAsDefaultButton = Button(this, "Save as default..");
    QObject::connect(NewButton, &QPushButton::clicked, this, [this] { NewStylesClick(); });
    QObject::connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
    QObject::connect(UpButton, &QPushButton::clicked, this, [this] { MoveUpClick(); });
    QObject::connect(DownButton, &QPushButton::clicked, this, [this] { MoveDownClick(); });
    QObject::connect(ImportOverwriteButton, &QPushButton::clicked, this, [this] { ImportOverwriteClick(); });
    QObject::connect(ImportAppendButton, &QPushButton::clicked, this, [this] { ImportAppendClick(); });
    QObject::connect(PrintButton, &QPushButton::clicked, this, [this] { PrintClick(); });
    QObject::connect(SaveAsButton, &QPushButton::clicked, this, [this] { SaveAsClick(); });
    QObject::connect(SaveAsDefaultButton, &QPushButton::clicked, this, [this] { SaveAsDefaultClick(); });
    resize(260, 320);
}

// Nine buttons at steps of 32 from 8: the last one starts at 264 and ends at 290, within the
// initial height of 320.
void TstlMan::resizeEvent(QResizeEvent*) {
    int y = 8;
    for (QPushButton* button : {NewButton, DeleteButton, UpButton, DownButton, ImportOverwriteButton,
                                ImportAppendButton, PrintButton, SaveAsButton, SaveAsDefaultButton}) {
        button->setGeometry(8, y, width() - 16, 26);
        y += 32;
    }
}

// Without a list the count is 0 and the selection -1, which disables these four buttons. Delete
// needs more than one style, so the set cannot be emptied here. The remaining buttons stay enabled
// and depend on the checks in their handlers.
void TstlMan::UpdateButtons() {
    const int count = m_list ? m_list->Count() : 0;
    const int selected = m_list ? m_list->Selected() : -1;
    UpButton->setEnabled(selected > 0);
    DownButton->setEnabled(selected >= 0 && selected < count - 1);
    DeleteButton->setEnabled(count > 1 && selected >= 0);
    NewButton->setEnabled(m_list != nullptr && count < kMaxStylesInSet);
}

// The host is told first, so the buttons reflect any change it makes to the list or the selection
// in its callback.
void TstlMan::Changed() {
    if (OnChange)
        OnChange();
    UpdateButtons();
}

void TstlMan::ShowSetFull() {
    platform::MessageBoxRequest request;
    request.caption = "Style set full";
    request.text = "You cannot have more than 255 styles in a style set";
    request.icon = platform::MessageIcon::Information;
    platform::ShowMessageBox(request);
}

void TstlMan::NewStylesClick() {
    if (m_list == nullptr)
        return;
    // Tested before the question is asked, so the user does not enter a number that cannot be
    // used.
    if (m_list->Count() >= kMaxStylesInSet) {
        ShowSetFull();
        return;
    }
    int count = 1;
    if (!AskInteger(count, "Add new styles", "Number of new styles"))
        return;
    // The limits only bound the entry; AddNewStyles ignores anything below 1 and reduces the rest
    // to the free places.
    AddNewStyles(std::clamp(count, -1, 1000));
}

void TstlMan::AddNewStyles(int requested) {
    if (m_list == nullptr || requested < 1)
        return;
    const int n = NewStylesThatFit(m_list->Count(), requested);
    if (n == 0) {
        ShowSetFull();
        return;
    }
    // New styles go right after the selected one, or to the front when none is selected. Every
    // insertion uses the same position: with style 4 selected and three requested, all go in at 5,
    // and 5 is selected afterwards.
    const int first = std::max(m_list->Selected(), -1) + 1;
    for (int i = 0; i < n; ++i)
        m_list->InsertNew(first);
    m_list->SetSelected(first);
    Changed();
}

void TstlMan::DeleteClick() {
    if (m_list == nullptr || m_list->Count() <= 1 || m_list->Selected() < 0)
        return;
    const int selected = m_list->Selected();
    m_list->DeleteStyle(selected);
    // Selects the style before the deleted one, or the new first style after deleting position 0.
    // The count test above guarantees that one remains.
    m_list->SetSelected(std::max(selected - 1, 0));
    Changed();
}

void TstlMan::MoveUpClick() {
    if (m_list == nullptr || m_list->Selected() <= 0)
        return;
    const int selected = m_list->Selected();
    // The selection moves with the style, so repeated clicks carry the same style further up.
    m_list->SwapStyles(selected, selected - 1);
    m_list->SetSelected(selected - 1);
    m_list->Repaint();
    UpdateButtons();
}

void TstlMan::MoveDownClick() {
    if (m_list == nullptr || m_list->Selected() < 0 || m_list->Selected() >= m_list->Count() - 1)
        return;
    const int selected = m_list->Selected();
    m_list->SwapStyles(selected, selected + 1);
    m_list->SetSelected(selected + 1);
    m_list->Repaint();
    UpdateButtons();
}

void TstlMan::ImportOverwriteClick() {
    std::string path;
    if (ChooseStyleSet(path, notDefault))
        ImportOverwrite(path);
}

void TstlMan::ImportOverwrite(const std::string& path) {
    if (m_list == nullptr)
        return;
    // A failed import and an empty result both stop here, so the selection is set to 0 only when a
    // style exists at that position. A message appears only if the list supplies one.
    if (!m_list->ReplaceStyles(path) || m_list->Count() == 0) {
        if (!m_list->LastError().empty())
            ShowError(m_list->LastError());
        return;
    }
    m_list->SetSelected(0);
    Changed();
}

void TstlMan::ImportAppendClick() {
    std::string path;
    if (ChooseStyleSet(path, notDefault))
        ImportAppend(path);
}

void TstlMan::ImportAppend(const std::string& path) {
    if (m_list == nullptr)
        return;
    if (m_list->Count() >= kMaxStylesInSet) {
        ShowSetFull();
        return;
    }
    m_list->AppendStyleSet(path);
    // A truncated import is reported as a full set, and this takes precedence over the list's own
    // error text, so at most one message is shown.
    if (m_list->Truncated())
        ShowSetFull();
    else if (!m_list->LastError().empty())
        ShowError(m_list->LastError());
    UpdateButtons();
}

void TstlMan::PrintClick() {
    if (m_list == nullptr)
        return;
    // Printing is given a path, not the list, so the current styles are first saved to the list's
    // own file. If that fails, nothing is printed.
    if (!m_list->SaveStyleSet(m_list->Path())) {
        ShowError(m_list->LastError());
        return;
    }
    PrintStyleSet(m_list->Path(), printCaption.empty() ? kDefaultPrintCaption : printCaption);
}

// Shows the error itself, so callers can ignore the result. A missing list or an empty path
// returns false without a message.
bool TstlMan::SaveAs(const std::string& path) {
    if (m_list == nullptr || path.empty())
        return false;
    if (!m_list->SaveStyleSet(path)) {
        ShowError(m_list->LastError());
        return false;
    }
    return true;
}

void TstlMan::SaveAsClick() {
    std::string name;
    if (ChooseSaveFile(kGeneralPickSlot, name, "stl"))
        SaveAs(name);
}

void TstlMan::SaveAsDefaultClick() {
    SaveAs(PathOfStyleLibrary());
}

// ---- "Edit ranges"

TStlMan1::TStlMan1(QWidget* owner) : QWidget(owner) {
    FromLabel = new QLabel(QStringLiteral("From"), this);
    // The upper default of 100 is only a starting value; StyleRangeOf lowers it to the last style
    // of a smaller set.
    FromEdit = new QLineEdit(QStringLiteral("0"), this);
    ToLabel = new QLabel(QStringLiteral("to..."), this);
    ToEdit = new QLineEdit(QStringLiteral("100"), this);
    ApplyLabel = new QLabel(QStringLiteral("Apply settings for...."), this);
    FillBox = new QCheckBox(QStringLiteral("Fill settings"), this);
    LineBox = new QCheckBox(QStringLiteral("Line style settings"), this);
    LabelBox = new QCheckBox(QStringLiteral("Label and text settings"), this);
    SymbolBox = new QCheckBox(QStringLiteral("Symbol settings"), this);
    ArrowBox = new QCheckBox(QStringLiteral("Arrow settings"), this);
    ApplyButton = Button(this, "Apply current style settings to range...");
    GradeFillButton = Button(this, "Grade fill colours across range...");
    GradeLineButton = Button(this, "Grade line colours across range...");
    DeleteRangeButton = Button(this, "Delete all the styles in the range...");
    QObject::connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyClick(); });
    QObject::connect(GradeFillButton, &QPushButton::clicked, this, [this] { GradeFillClick(); });
    QObject::connect(GradeLineButton, &QPushButton::clicked, this, [this] { GradeLineClick(); });
    QObject::connect(DeleteRangeButton, &QPushButton::clicked, this, [this] { DeleteRangeClick(); });
    resize(260, 340);
}

void TStlMan1::resizeEvent(QResizeEvent*) {
    FromLabel->setGeometry(8, 10, 40, 20);
    FromEdit->setGeometry(50, 8, 50, 22);
    ToLabel->setGeometry(110, 10, 40, 20);
    ToEdit->setGeometry(150, 8, 50, 22);
    ApplyLabel->setGeometry(8, 40, width() - 16, 20);
    int y = 62;
    for (QCheckBox* box : {FillBox, LineBox, LabelBox, SymbolBox, ArrowBox}) {
        box->setGeometry(16, y, width() - 24, 20);
        y += 22;
    }
    y += 8;
    for (QPushButton* button : {ApplyButton, GradeFillButton, GradeLineButton, DeleteRangeButton}) {
        button->setGeometry(8, y, width() - 16, 26);
        y += 32;
    }
}

// A true result also proves that m_list is not null, which the handlers and Done rely on.
bool TStlMan1::Range(int& first, int& last) const {
    return m_list != nullptr && StyleRangeOf(FromEdit->text().toStdString(), ToEdit->text().toStdString(),
                                             m_list->Count(), first, last);
}

void TStlMan1::Done() {
    m_list->Repaint();
    if (OnChange)
        OnChange();
}

void TStlMan1::ApplyClick() {
    int first = 0;
    int last = 0;
    if (!Range(first, last))
        return;
    const TStyleRec* selected = m_list->Record(m_list->Selected());
    if (selected != nullptr) {
        // Copied by value because the selected style may lie inside the range; it would otherwise
        // be source and target of the same memcpy.
        const TStyleRec source = *selected;
        unsigned groups = 0;
        groups |= FillBox->isChecked() ? unsigned{GroupFill} : 0u;
        groups |= LineBox->isChecked() ? unsigned{GroupLine} : 0u;
        groups |= LabelBox->isChecked() ? unsigned{GroupLabel} : 0u;
        groups |= SymbolBox->isChecked() ? unsigned{GroupSymbol} : 0u;
        groups |= ArrowBox->isChecked() ? unsigned{GroupArrow} : 0u;
        for (int i = first; i <= last; ++i)
            if (TStyleRec* target = m_list->Record(i))
                CopyStyleGroups(source, *target, groups);
    }
    // Reached also when no style is selected or no box is ticked; the records are then unchanged,
    // but the list is still repainted and the host told.
    Done();
}

// Blends the colours between the two ends of the range, for whichever colour field the offset
// names. The end styles supply the colours and are not changed themselves.
void TStlMan1::GradeColours(size_t offset) {
    int first = 0;
    int last = 0;
    if (!Range(first, last))
        return;
    const TStyleRec* start = m_list->Record(first);
    const TStyleRec* end = m_list->Record(last);
    // Requiring last above first keeps the divisor below from being zero. Two neighbouring styles
    // have nothing between them, so the loop does not run.
    if (start != nullptr && end != nullptr && last > first) {
        const TColorRef from = start->Colour(offset);
        const TColorRef to = end->Colour(offset);
        // For a range of 10 to 14, styles 11, 12 and 13 get 25, 50 and 75 percent. The factor
        // 100.0 makes this a floating-point division.
        for (int i = first + 1; i < last; ++i)
            if (TStyleRec* style = m_list->Record(i))
                style->SetColour(offset, BlendColours(from, to, 100.0 * (i - first) / (last - first)));
    }
    Done();
}

void TStlMan1::GradeFillClick() {
    GradeColours(StyleOffset::FillColour);
}

void TStlMan1::GradeLineClick() {
    GradeColours(StyleOffset::LineColour);
}

void TStlMan1::DeleteRangeClick() {
    int first = 0;
    int last = 0;
    if (!Range(first, last))
        return;
    // The editor always has a style selected: a range that covers the whole set keeps its
    // first style.
    if (first == 0 && last >= m_list->Count() - 1)
        first = 1;
    if (last >= first) {
        // Read before the deletions, since the correction below compares it with positions in the
        // old numbering.
        int selected = m_list->Selected();
        // Runs from the end so that a deletion does not shift the positions still to be deleted.
        for (int i = last; i >= first; --i)
            m_list->DeleteStyle(i);
        // A selection behind the range moves down by the number deleted: after removing 3 to 5,
        // style 8 is found at 5. A selection inside goes to the style that followed the range, or
        // to the last one left: after removing 3 to 9 of ten styles it becomes 2.
        if (selected > last)
            selected -= last - first + 1;
        else if (selected >= first)
            selected = std::min(first, m_list->Count() - 1);
        // At least one style is left here, so the upper limit is not below 0, as std::clamp
        // requires. A selection of -1 becomes 0.
        m_list->SetSelected(std::clamp(selected, 0, m_list->Count() - 1));
    }
    Done();
}
