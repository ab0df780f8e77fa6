// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nStlName.h"

#include "base/nUtils.h"
#include "styles/nLstStyle.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>

namespace {

// Edits the name of one style and copies ticked groups of its fields into other styles of the set.
// The tick boxes become a bit mask, the range controls become a first and last style number, and
// for those numbers the matching byte spans of the raw record are copied. The page keeps plain
// pointers to the style and the tree, so both must outlive their use here, and Apply does nothing
// until both are set. Moving, inserting and deleting are left to the host's callbacks; the count
// and index setters then bring the buttons into line.
struct TfieldSpan {
    size_t offset;
    size_t bytes;
};

// Both records share one layout, so a span is read and written at the same offset. Nothing checks
// the bounds: offset plus bytes must stay inside the record.
void CopySpans(const TStyleRec& from, TStyleRec& to, std::initializer_list<TfieldSpan> spans) {
    for (const TfieldSpan& span : spans)
        std::memcpy(to.bytes.data() + span.offset, from.bytes.data() + span.offset, span.bytes);
}

// Sizes in bytes as the fields lie in the record, not the sizes of the C++ types that hold their
// values; a real, for one, takes 6 bytes there.
constexpr size_t kColourBytes = 4;
constexpr size_t kRealBytes = 6;
constexpr int kNameLength = 12;

} // namespace

// The groups are independent bits, so a mask of 5 copies fill (1) and label (4) and leaves line,
// symbol and arrow bytes as they were. A mask of 0 changes nothing.
void CopyStyleGroups(const TStyleRec& from, TStyleRec& to, int groups) {
    namespace at = StyleOffset;
    if (groups & kGroupFill)
        CopySpans(from, to,
                  {{at::FillColour, kColourBytes},
                   {at::FillType, 2},
                   {at::BackgroundTint, 1},
                   {at::BackgroundColour, kColourBytes}});
    if (groups & kGroupLine)
        CopySpans(from, to,
                  {{at::LineColour, kColourBytes},
                   {at::LineWidth, kRealBytes},
                   {at::LinePatternLength, kRealBytes},
                   {at::LineType, 2}});
    if (groups & kGroupLabel)
        CopySpans(from, to,
                  {{at::Font, kStyleFontBytes},
                   {at::LabelColour, kColourBytes},
                   {at::LabelHeight, kRealBytes},
                   {at::Bold, 1},
                   {at::Italic, 1},
                   {at::LabelBackground, 1},
                   {at::LabelBackgroundColour, kColourBytes}});
    if (groups & kGroupSymbol) {
        // The label flags byte is left out of these spans because just one of its bits may be
        // copied; a whole-byte copy would overwrite the target's other seven. With 0x06 in the
        // target and 0x01 in the source the result is 0x07.
        CopySpans(from, to,
                  {{at::SymbolSize, kRealBytes}, {at::SymbolColour, kColourBytes}, {at::SymbolCode, 1}});
        // The no-label flag is bit 0 of its byte; the other bits belong to nobody here.
        const uint8_t flags = static_cast<uint8_t>((to.Byte(at::SymbolLabelFlags) & ~1u) |
                                                   (from.Byte(at::SymbolLabelFlags) & 1u));
        to.SetByte(at::SymbolLabelFlags, flags);
    }
    if (groups & kGroupArrow)
        CopySpans(from, to, {{at::Arrow, 1}});
}

// With 10 styles, "3" to "20" gives 3 to 9, and "5" to "2" gives 5 to 2, which the caller's loop
// runs zero times. With no styles the first branch gives 0 to -1, also empty.
TstyleRange ApplyRange(bool allStyles, const std::string& start, const std::string& finish, int count) {
    if (allStyles)
        return {0, count - 1};
    // The start is raised to 0 and the end is lowered to the last style, but the two are not
    // swapped when typed in reverse.
    TstyleRange range{std::max(ParseInteger(start), 0), std::min(ParseInteger(finish), count - 1)};
    return range;
}

TStlName::TStlName(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("StlName"));
    Label1 = new QLabel(QStringLiteral("Title"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    UpBut = new QPushButton(QStringLiteral("Move style up"), this);
    DownBut = new QPushButton(QStringLiteral("Move style down"), this);
    InsertBut = new QPushButton(QStringLiteral("Insert style"), this);
    DeleteBut = new QPushButton(QStringLiteral("Delete style"), this);
    ApplyBox = new QGroupBox(QStringLiteral("Apply style settings to other styles"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("Fill settings"), ApplyBox);
    CheckBox2 = new QCheckBox(QStringLiteral("Line settings"), ApplyBox);
    CheckBox3 = new QCheckBox(QStringLiteral("Label settings"), ApplyBox);
    CheckBox4 = new QCheckBox(QStringLiteral("Symbol settings"), ApplyBox);
    CheckBox5 = new QCheckBox(QStringLiteral("Arrow settings"), ApplyBox);
    Label3 = new QLabel(QStringLiteral("Apply to..."), ApplyBox);
    CheckBox6 = new QRadioButton(QStringLiteral("Apply to all styles"), ApplyBox);
    CheckBox7 = new QRadioButton(QStringLiteral("Apply to styles in the range..."), ApplyBox);
    // One of the two radio buttons has to start checked, or Apply would fall through to the typed
    // range without the user having chosen it. Sharing ApplyBox as parent makes the two exclude
    // each other.
    CheckBox6->setChecked(true);
    Start = new QLineEdit(QStringLiteral("0"), ApplyBox);
    Label2 = new QLabel(QStringLiteral(". . ."), ApplyBox);
    Finish = new QLineEdit(ApplyBox);
    ApplyBut = new QPushButton(QStringLiteral("Apply"), ApplyBox);

    // `textEdited` fires for typing but not for `setText`, so showing another style's name does
    // not count as a change to it.
    QObject::connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    QObject::connect(UpBut, &QPushButton::clicked, this, [this] {
        if (OnMoveUp)
            OnMoveUp();
    });
    QObject::connect(DownBut, &QPushButton::clicked, this, [this] {
        if (OnMoveDown)
            OnMoveDown();
    });
    QObject::connect(InsertBut, &QPushButton::clicked, this, [this] {
        if (OnInsert)
            OnInsert();
    });
    QObject::connect(DeleteBut, &QPushButton::clicked, this, [this] {
        if (OnDelete)
            OnDelete();
    });
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{
             CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7})
        QObject::connect(box, &QAbstractButton::clicked, this, [this] { CheckBox1Click(); });
    QObject::connect(ApplyBut, &QPushButton::clicked, this, [this] { ApplyButClick(); });
    resize(274, 314);
    // Needs the controls above to exist. No group is ticked yet, so Apply and its range start out
    // disabled.
    UpdateApplyControls();
}

// Null is allowed: the name field is emptied, and typing and Apply then do nothing.
void TStlName::SetStyle(TStyleRec* style) {
    m_style = style;
    Edit1->setText(style ? QString::fromStdString(style->Name()) : QString());
    UpdateApplyControls();
}

// Puts the last style number into the end field, replacing what was typed there, and goes through
// SetIndex again because the button states depend on the count as well.
void TStlName::SetCount(int count) {
    m_count = count;
    Finish->setText(QString::number(count - 1));
    SetIndex(m_index);
}

// With 3 styles, index 0 disables "up" and index 2 disables "down". Delete is disabled at one
// style, so the set cannot be emptied from here.
void TStlName::SetIndex(int index) {
    m_index = index;
    UpBut->setEnabled(index > 0);
    DownBut->setEnabled(index < m_count - 1);
    DeleteBut->setEnabled(m_count > 1);
}

void TStlName::Edit1Change() {
    if (m_style == nullptr || !Edit1->hasFocus())
        return;
    // Longer text stays visible in the field, but no more than its first 12 bytes reach the
    // record.
    m_style->SetName(Edit1->text().toStdString().substr(0, kNameLength));
    if (OnChange)
        OnChange();
}

int TStlName::TickedGroups() const {
    int groups = 0;
    // The order must follow the bits of TstyleGroup, since box number i becomes bit i: the first
    // gives 1 (fill), the fifth 16 (arrow).
    const QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5};
    for (int i = 0; i < 5; ++i)
        if (boxes[i]->isChecked())
            groups |= 1 << i;
    return groups;
}

void TStlName::UpdateApplyControls() {
    const bool any = TickedGroups() != 0;
    for (QWidget* control : std::initializer_list<QWidget*>{Label3, ApplyBut, CheckBox6, CheckBox7})
        control->setEnabled(any);
    // The number fields need both a ticked group and the range button; the button's choice is kept
    // while it is disabled.
    const bool range = any && CheckBox7->isChecked();
    Start->setEnabled(range);
    Finish->setEnabled(range);
    Label2->setEnabled(range);
}

void TStlName::CheckBox1Click() {
    UpdateApplyControls();
}

void TStlName::ApplyButClick() {
    const int groups = TickedGroups();
    if (m_style == nullptr || m_tree == nullptr || groups == 0)
        return;
    const TstyleRange range = ApplyRange(CheckBox6->isChecked(), Start->text().toStdString(),
                                         Finish->text().toStdString(), m_tree->StyleCount());
    // A copy, because the style being edited may itself lie in the range and would then be source
    // and target of the same `memcpy`.
    const TStyleRec source = *m_style;
    for (int number = range.first; number <= range.last; ++number) {
        // Numbers for which the tree gives no record are skipped, and the loop goes on with the
        // next.
        if (TStyleRec* target = m_tree->StyleRecord(number, true))
            CopyStyleGroups(source, *target, groups);
    }
    m_tree->update();
    m_tree->Tree->viewport()->update();
}

void TStlName::resizeEvent(QResizeEvent*) {
    const int w = width();
    // The right-hand buttons take `w - half`, so an odd width leaves no gap: 275 splits into 137
    // and 138.
    const int half = w / 2;
    Label1->setGeometry(0, 0, w, 16);
    Edit1->setGeometry(0, 18, w, 22);
    UpBut->setGeometry(0, 46, half, 24);
    DownBut->setGeometry(half, 46, w - half, 24);
    InsertBut->setGeometry(0, 72, half, 24);
    DeleteBut->setGeometry(half, 72, w - half, 24);
    ApplyBox->setGeometry(0, 102, w, std::max(0, height() - 102));
    // Five rows of 19 bring y from 20 to 115. The lowest control, the Apply button, then ends at
    // 115 + 57 + 24 = 196 inside the box.
    int y = 20;
    for (QWidget* box :
         std::initializer_list<QWidget*>{CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5}) {
        box->setGeometry(8, y, w - 16, 18);
        y += 19;
    }
    Label3->setGeometry(8, y, w - 16, 16);
    CheckBox6->setGeometry(8, y + 17, w - 16, 18);
    CheckBox7->setGeometry(8, y + 36, w - 16, 18);
    Start->setGeometry(24, y + 57, 50, 22);
    Label2->setGeometry(80, y + 57, 30, 22);
    Finish->setGeometry(112, y + 57, 50, 22);
    ApplyBut->setGeometry(w - 88, y + 57, 80, 24);
}
