// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStlLine.h"

#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "styles/nDlgColour.h"
#include "styles/nStyleSample.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <cmath>
#include <tuple>

namespace {

// Lets the user edit the line part of a style record on two pages: type, colour, width and dash
// pattern on the first, effects beside and along the line on the second. Bind keeps a pointer to
// the caller's style and fills the controls; accepted edits then go straight into that style and
// are reported through OnChange, so the style must outlive its binding. The line page creates the
// edge page when its tab is first chosen, binds it to the same style and reports its changes as
// its own. During Bind, m_binding keeps control signals from being taken for edits.
constexpr int kRowHeight = 32;
constexpr int kReadyDelayMs = 50;
constexpr int kTabHeight = 24;

// The position of an entry is the byte stored in the style, for the right and the left effect
// alike, so reordering or inserting entries would change the meaning of existing styles. "Hatched
// band" is stored as 3.
const char* const kEffects[] = {"None",       "Coloured band",       "Pale coloured band",   "Hatched band",
                                "Embankment", "Variable embankment", "Opaque feathered edge"};
const char* const kSideLines[] = {"none", "solid", "dotted", "dashed", "dash-dot", "dash-dot-dot"};
// Stored by position as well: 0 is no centre line, 1 to 5 lie on top, and 6 to 10 repeat the same
// five patterns below, so the dashed line is 3 on top and 8 below.
const char* const kCentreLines[] = {"none",
                                    "solid line on top",
                                    "dotted line on top",
                                    "dashed line on top",
                                    "dash-dot line on top",
                                    "dash-dot-dot line on top",
                                    "solid line below",
                                    "dotted line below",
                                    "dashed line below",
                                    "dash-dot line below",
                                    "dash-dot-dot line below"};
const char* const kOrientations[] = {
    "Upright", "Symbol baseline follows line", "Symbol vertical axis follows line",
    "Symbol baseline follows line but prefers upright", "Symbols on line vertices only"};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Taking the array by reference lets the compiler deduce N, and adding the entries in array order
// makes the list position equal the table position, which is what TStlEdge::ListChange stores.
template <size_t N> QComboBox* ChoiceList(QWidget* owner, const char* const (&entries)[N]) {
    QComboBox* list = ListStyleCombo(owner);
    for (const char* entry : entries)
        list->addItem(QString::fromUtf8(entry));
    return list;
}

bool OneOf(int value, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

// A type outside a listed set leaves that box disabled. Type 3 gets dash, dot, gap and colour,
// type 7 only the gap, type 5 nothing, and type 10 dash and gap without dot or colour.
TlineTypeControls LineTypeControls(int type) {
    TlineTypeControls controls;
    controls.dash = OneOf(type, {2, 3, 4, 10});
    controls.dot = OneOf(type, {1, 3, 4});
    controls.gap = (type >= 1 && type <= 4) || (type >= 6 && type <= 8) || type == 10;
    controls.colour = type <= 4;
    return controls;
}

// The order is the row order of the line list and must match the captions in the TStlLine
// constructor, which pairs the two by index. The vector is static, so the returned reference stays
// valid.
const std::vector<int>& LineListCodes() {
    static const std::vector<int> codes{LineSolid,      LineDotted, LineDashed,    LineDashDot,
                                        LineDashDotDot, LineNone,   LineOfSymbols, LineZigZag};
    return codes;
}

// ---- the line page

TStlLine::TStlLine(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("StlLine"));
    // A hidden widget gets its resize event just before it is shown, so resizeEvent does not run
    // here, where the control pointers are still null.
    resize(260, 360);
    Tabs = new TownerDrawTabs(this);
    Tabs->AddTaggedTab("Line type", 0);
    Tabs->AddTaggedTab("Effects", 1);
    // The first tab is chosen before OnChange is set, so TabChange cannot run while the controls
    // below do not exist yet.
    Tabs->SelectQuietly(0);
    Tabs->OnChange = [this](int index) { TabChange(index); };
    LineColour = new TDlgColour(this);
    LineList = new QListWidget(this);
    LineList->setObjectName(QStringLiteral("LineList"));
    SetOwnerDrawnRows(LineList, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        LineListDrawItem(dc, index, rectangle, state);
    });
    // One caption for each code of LineListCodes, in the same order. The loop runs to the number
    // of codes, so a code added there without a caption here would read past this array. The code
    // is stored with its row as a tag, and the handlers read the tag rather than take the row
    // number for the line type.
    const char* const names[] = {"Solid line",        "Dotted line", "Dashed line", "Dash-dot line",
                                 "Dash-dot-dot line", "No line",     "Symbol line", "Zig zag line"};
    for (size_t i = 0; i < LineListCodes().size(); ++i)
        AddTagged(LineList, names[i], LineListCodes()[i]);
    LabelBox = new QCheckBox(Q(TextOfId(9334, "Label lines")), this);
    WidthLabel = new QLabel(Q(TextOfId(9330, "Line width")), this);
    WidthEdit = new QLineEdit(this);
    UnitList = new QComboBox(this);
    // Entry 0 is paper and entry 1 is ground, the same numbers as m_unitMode.
    UnitList->addItem(Q(LineWidthUnitName() + " on paper"));
    UnitList->addItem(Q(LengthUnitName() + " on the ground"));
    DashLabel = new QLabel(QStringLiteral("Dash length"), this);
    DashEdit = new QLineEdit(this);
    DashUnit = new QLabel(this);
    DotLabel = new QLabel(QStringLiteral("Dot length"), this);
    DotEdit = new QLineEdit(this);
    DotUnit = new QLabel(this);
    GapLabel = new QLabel(QStringLiteral("Gap length"), this);
    GapEdit = new QLineEdit(this);
    GapUnit = new QLabel(this);
    ReadyTimer.setSingleShot(true);
    ReadyTimer.setInterval(kReadyDelayMs);

    // The textEdited, clicked and activated signals below fire for user actions alone, but
    // currentRowChanged also fires when Bind selects a row, so LineListChange depends on its
    // m_binding test.
    QObject::connect(LineList, &QListWidget::currentRowChanged, this, [this] { LineListChange(); });
    QObject::connect(LabelBox, &QCheckBox::clicked, this, [this] { LabelClick(); });
    QObject::connect(WidthEdit, &QLineEdit::textEdited, this, [this] { WidthEdited(); });
    QObject::connect(DashEdit, &QLineEdit::textEdited, this, [this] { DashEdited(); });
    QObject::connect(DotEdit, &QLineEdit::textEdited, this, [this] { DotEdited(); });
    QObject::connect(GapEdit, &QLineEdit::textEdited, this, [this] { GapEdited(); });
    QObject::connect(UnitList, &QComboBox::activated, this, [this] { UnitChoiceChange(); });
    // Ends the settling time that Bind starts. Binding again clears m_ready and restarts the
    // timer, so the wait counts from the latest binding.
    QObject::connect(&ReadyTimer, &QTimer::timeout, this, [this] {
        LineList->viewport()->update();
        m_ready = true;
    });
    MarkAsFrame(this);
    ScaleControl(this);
}

// Lays the page out from both ends: tabs and colour control from the top, the five rows of boxes
// from the bottom, and the line list in the height left between them.
void TStlLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = ScaledPixels(4);
    const int w = width() - 2 * side;
    const int row = ScaledPixels(24);
    Tabs->setGeometry(0, 0, width(), ScaledPixels(kTabHeight));
    int y = ScaledPixels(kTabHeight);
    LineColour->setGeometry(side, y, w, LineColour->height());
    y += LineColour->height() + side;
    // Five rows are reserved: the label box, the width and the three lengths. With a row of 24 and
    // a margin of 4 this is 124, so on a page 360 high the label box starts at 236. The list gets
    // at least one row, however low the page is.
    const int below = 5 * row + side;
    LineList->setGeometry(side, y, w, std::max(row, height() - y - below - side));
    y = height() - below;
    LabelBox->setGeometry(side, y, w, row);
    y += row;
    WidthLabel->setGeometry(side, y + 3, w / 4, row - 4);
    WidthEdit->setGeometry(side + w / 4, y, w / 4, row - 2);
    UnitList->setGeometry(side + w / 2 + 4, y, w / 2 - 4, row - 2);
    y += row;
    for (auto [label, edit, unit] :
         {std::tuple{DashLabel, DashEdit, DashUnit}, std::tuple{DotLabel, DotEdit, DotUnit},
          std::tuple{GapLabel, GapEdit, GapUnit}}) {
        label->setGeometry(side, y + 3, w / 2, row - 4);
        edit->setGeometry(side + w / 2, y, w / 4, row - 2);
        unit->setGeometry(side + w / 2 + w / 4 + 4, y + 3, w / 4 - 4, row - 4);
        y += row;
    }
    // The edge page is absent until its tab has been chosen once; TabChange gives it this same
    // rectangle when it creates it.
    if (m_edge != nullptr)
        m_edge->setGeometry(0, ScaledPixels(kTabHeight), width(), height() - ScaledPixels(kTabHeight));
}

// Fills the controls from the style and makes it the target of later edits. It can be called again
// with another style; m_ready then drops until the timer has fired once more.
void TStlLine::Bind(TStyleRec& style) {
    m_binding = true;
    m_ready = false;
    m_style = &style;
    // The colour control is given the address of this copy, so it has to be a member and not a
    // local. The callback carries the chosen colour from the copy into the style.
    m_lineColour = style.LineColour();
    LineColour->Bind(TextOfId(9332, "Line colour"), &m_lineColour, [this](TDlgColour&) {
        m_style->SetLineColour(m_lineColour);
        Changed();
    });
    const double width = static_cast<double>(style.LineWidth());
    // The sign of the width selects the unit and is not shown: -2.5 appears as 2.5 with the ground
    // entry chosen, while 0 counts as paper.
    m_unitMode = width < 0 ? 1 : 0;
    WidthEdit->setText(Q(width < 0 ? FormatFixed(-width, 1) : LineWidthText(width)));
    // The ground entry is named again at each binding, so it follows a length unit that was
    // changed after the page was built.
    UnitList->setItemText(1, Q(LengthUnitName() + " on the ground"));
    UnitList->setCurrentIndex(m_unitMode);
    ShowUnits();
    // The lengths are stored in hundredths, so a stored 250 is formatted as 2.5.
    DashEdit->setText(Q(LineWidthText(style.DashLength() / 100.0)));
    DotEdit->setText(Q(LineWidthText(style.DotLength() / 100.0)));
    GapEdit->setText(Q(LineWidthText(style.GapLength() / 100.0)));
    LabelBox->setChecked(style.Byte(StyleOffset::LabelLines) != 0);
    LineList->setCurrentRow(IndexOfTag(LineList, style.LineType()));
    // Keeps an edge page that already exists on the same style; otherwise it would go on writing
    // to the one bound before.
    if (m_edge != nullptr)
        m_edge->Bind(style);
    Enable();
    ReadyTimer.start();
    m_binding = false;
}

// Labels the three lengths with the unit of the width. Only the text changes; the stored lengths
// are not converted.
void TStlLine::ShowUnits() {
    const QString unit = Q(m_unitMode == 1 ? LengthUnitName() : LineWidthUnitName());
    for (QLabel* label : {DashUnit, DotUnit, GapUnit})
        label->setText(unit);
}

// Sets the boxes from the line type in the style, so a new type has to be stored before this runs.
// A disabled box keeps its text and its stored value.
void TStlLine::Enable() {
    if (m_style == nullptr)
        return;
    const int type = m_style->LineType();
    const TlineTypeControls controls = LineTypeControls(type);
    for (QWidget* control : std::initializer_list<QWidget*>{DashLabel, DashEdit, DashUnit})
        control->setEnabled(controls.dash);
    for (QWidget* control : std::initializer_list<QWidget*>{DotLabel, DotEdit, DotUnit})
        control->setEnabled(controls.dot);
    for (QWidget* control : std::initializer_list<QWidget*>{GapLabel, GapEdit, GapUnit})
        control->setEnabled(controls.gap);
    // Zig-zag lines use the dash field as pitch and the gap field as offset, so the captions
    // change in both directions as the type does.
    DashLabel->setText(type == LineZigZag ? QStringLiteral("Pitch") : QStringLiteral("Dash length"));
    GapLabel->setText(type == LineZigZag ? QStringLiteral("Offset") : QStringLiteral("Gap length"));
    LineColour->SetActive(controls.colour);
}

// Every row of the list is a sample drawn with the current style, so a single edit makes all of
// them out of date.
void TStlLine::Changed() {
    LineList->viewport()->update();
    Enable();
    ReportStyleChange(OnChange, *this);
}

void TStlLine::LineListChange() {
    if (m_binding || m_style == nullptr || LineList->currentRow() < 0)
        return;
    m_style->SetLineType(static_cast<uint8_t>(TagAt(LineList, LineList->currentRow())));
    Changed();
}

// Text that is no number, or is zero, leaves the last stored width in place, so a half-typed entry
// does no harm to the style.
void TStlLine::WidthEdited() {
    double typed = 0;
    const std::string text = WidthEdit->text().toStdString();
    if (m_binding || m_style == nullptr || !TextIsNumber(text, typed) || typed == 0)
        return;
    // The ground branch stores the magnitude with a minus sign, so 2.5 typed in ground mode
    // becomes -2.5. This keeps the sign rule that Bind reads back.
    if (m_unitMode == 0 && typed > 0)
        m_style->SetLineWidth(ParseLineWidth(text));
    else
        m_style->SetLineWidth(-std::fabs(typed));
    Changed();
}

// Shared by the dash, dot and gap boxes, which differ only in the offset of their 16-bit word.
// Text that HundredthsOfThickness rejects leaves the stored word as it was.
void TStlLine::LengthEdited(QLineEdit* box, size_t offset) {
    uint16_t hundredths = 0;
    if (m_binding || m_style == nullptr || !HundredthsOfThickness(box->text().toStdString(), hundredths))
        return;
    m_style->SetWord(offset, hundredths);
    Changed();
}

void TStlLine::DashEdited() {
    LengthEdited(DashEdit, StyleOffset::DashLength);
}

void TStlLine::DotEdited() {
    if (m_ready)
        LengthEdited(DotEdit, StyleOffset::DotLength);
}

void TStlLine::GapEdited() {
    if (m_ready)
        LengthEdited(GapEdit, StyleOffset::GapLength);
}

// Reads the number in the width box again under the new unit instead of converting it: the digits
// stay and the stored sign changes. If the box holds no number, the unit mode and labels still
// change but the width stays.
void TStlLine::UnitChoiceChange() {
    if (!m_ready || m_style == nullptr)
        return;
    m_unitMode = UnitList->currentIndex() == 1 ? 1 : 0;
    const std::string text = WidthEdit->text().toStdString();
    double typed = 0;
    if (TextIsNumber(text, typed)) {
        if (m_unitMode == 1)
            m_style->SetLineWidth(-std::fabs(ParseGroundLength(text)));
        else
            m_style->SetLineWidth(ParseLineWidth(text));
    }
    ShowUnits();
    Changed();
}

void TStlLine::LabelClick() {
    if (m_binding || m_style == nullptr)
        return;
    m_style->SetByte(StyleOffset::LabelLines, LabelBox->isChecked() ? 1 : 0);
    Changed();
}

// Index 1 is the effects tab. Tabs stays visible on both pages, as it is not among the controls
// hidden here.
void TStlLine::TabChange(int index) {
    const bool effects = index == 1;
    for (QWidget* control : LineTypeControlsList())
        control->setVisible(!effects);
    if (!effects) {
        if (m_edge != nullptr)
            m_edge->hide();
        return;
    }
    // The edge page reports to this page, whose Changed repaints the samples and then tells the
    // host, so the host needs only the OnChange of the line page.
    if (m_edge == nullptr) {
        m_edge = new TStlEdge(this);
        m_edge->setGeometry(0, ScaledPixels(kTabHeight), width(), height() - ScaledPixels(kTabHeight));
        m_edge->OnChange = [this](QWidget&) { Changed(); };
    }
    // Bound at each visit, since the line type and the sign of the width may have changed on the
    // first tab and decide what the edge page enables and which unit it shows.
    if (m_style != nullptr)
        m_edge->Bind(*m_style);
    // Qt does not show a child created after its parent became visible, so a new edge page needs
    // this call as much as a hidden one.
    m_edge->show();
}

// The controls that belong to the first tab. One added to that page must be listed here too, or it
// stays visible over the effects.
std::vector<QWidget*> TStlLine::LineTypeControlsList() const {
    return {LineColour, LineList, LabelBox, WidthLabel, WidthEdit, UnitList, DashLabel, DashEdit,
            DashUnit,   DotLabel, DotEdit,  DotUnit,    GapLabel,  GapEdit,  GapUnit};
}

void TStlLine::LineListDrawItem(TDC& dc, int index, const TRect& r, int state) const {
    if (m_style == nullptr || index < 0 || index >= LineList->count())
        return;
    // Only the right half is highlighted, so the sample on the left keeps its normal background.
    // In a row from 0 to 200 the sample ends at 95 and the text starts at 102.
    const int half = r.left + (r.right - r.left) / 2;
    FillRow(dc, TRect{r.left, r.top, half, r.bottom}, false);
    FillRow(dc, TRect{half, r.top, r.right, r.bottom}, (state & kItemSelected) != 0);
    // The type is changed in a copy, so drawing a row never alters the style being edited.
    TStyleRec sample = *m_style;
    sample.SetLineType(static_cast<uint8_t>(TagAt(LineList, index)));
    DrawStyleSample(&dc, dc, SampleLine, 0, "Abc", sample, TRect{r.left, r.top, half - 5, r.bottom});
    WriteRowText(dc, half + 2, r.top + 4, LineList->item(index)->text().toStdString(), LineList->isEnabled());
}

// ---- the edge effect page

TStlEdge::TStlEdge(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("StlEdge"));
    resize(260, 330);
    RightEffectLabel = new QLabel(QStringLiteral("Right hand effect"), this);
    RightEffectList = ChoiceList(this, kEffects);
    RightLineLabel = new QLabel(QStringLiteral("Right hand line"), this);
    RightLineList = ChoiceList(this, kSideLines);
    CentreLabel = new QLabel(QStringLiteral("Centre line"), this);
    CentreList = ChoiceList(this, kCentreLines);
    LeftEffectLabel = new QLabel(QStringLiteral("Left hand effect"), this);
    LeftEffectList = ChoiceList(this, kEffects);
    LeftLineLabel = new QLabel(QStringLiteral("Left hand line"), this);
    LeftLineList = ChoiceList(this, kSideLines);
    WidthLabel = new QLabel(QStringLiteral("Edge effect width"), this);
    WidthEdit = new QLineEdit(this);
    WidthUnit = new QLabel(this);
    GapsBox = new QCheckBox(QStringLiteral("Transparent gaps in line"), this);
    DashesBox = new QCheckBox(QStringLiteral("Translucent dashes in line"), this);
    OrientationLabel = new QLabel(QStringLiteral("Symbol orientation"), this);
    OrientationList = ChoiceList(this, kOrientations);

    const std::pair<QComboBox*, size_t> lists[] = {
        {RightEffectList, StyleOffset::RightEdgeEffect}, {RightLineList, StyleOffset::RightEdgeLine},
        {LeftEffectList, StyleOffset::LeftEdgeEffect},   {LeftLineList, StyleOffset::LeftEdgeLine},
        {CentreList, StyleOffset::CentreLine},           {OrientationList, StyleOffset::SymbolOrientation}};
    // The lambda needs its own copies: the array is local to the constructor and gone by the time
    // a list is used.
    for (const auto& [list, offset] : lists) {
        QComboBox* chosen = list;
        const size_t at = offset;
        QObject::connect(chosen, &QComboBox::activated, this, [this, chosen, at] { ListChange(chosen, at); });
    }
    QObject::connect(GapsBox, &QCheckBox::clicked, this, [this] { FlagClick(GapsBox, LineTransparentGaps); });
    QObject::connect(DashesBox, &QCheckBox::clicked, this,
                     [this] { FlagClick(DashesBox, LineTranslucentDashes); });
    QObject::connect(WidthEdit, &QLineEdit::textEdited, this, [this] { WidthEdited(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

void TStlEdge::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = ScaledPixels(4);
    const int w = width() - 2 * side;
    const int half = w / 2;
    const int row = ScaledPixels(20);
    int y = side;
    // The parameter names mean columns of the page, not sides of the line: the effect goes in the
    // left column, the matching line in the right. With a row of 20 a pair takes 16 for the labels
    // and 26 for the lists, so y moves on by 42.
    const auto pair = [&](QLabel* leftLabel, QComboBox* leftList, QLabel* rightLabel, QComboBox* rightList) {
        leftLabel->setGeometry(side, y, half - 2, row - 4);
        rightLabel->setGeometry(side + half + 2, y, half - 2, row - 4);
        y += row - 4;
        leftList->setGeometry(side, y, half - 2, row + 2);
        rightList->setGeometry(side + half + 2, y, half - 2, row + 2);
        y += row + 6;
    };
    pair(RightEffectLabel, RightEffectList, RightLineLabel, RightLineList);
    CentreLabel->setGeometry(side, y, w, row - 4);
    y += row - 4;
    CentreList->setGeometry(side, y, w, row + 2);
    y += row + 6;
    pair(LeftEffectLabel, LeftEffectList, LeftLineLabel, LeftLineList);
    WidthLabel->setGeometry(side, y + 3, half, row - 4);
    WidthEdit->setGeometry(side + half, y, w / 4, row + 2);
    WidthUnit->setGeometry(side + half + w / 4 + 4, y + 3, w / 4 - 4, row - 4);
    y += row + 8;
    GapsBox->setGeometry(side, y, w, row);
    y += row;
    DashesBox->setGeometry(side, y, w, row);
    y += row + 4;
    OrientationLabel->setGeometry(side, y, w, row - 4);
    y += row - 4;
    OrientationList->setGeometry(side, y, w, row + 2);
}

// Fills the page and sets its enabling from the line type. The page has no enabling step of its
// own after an edit; it relies on being bound again when the type changes.
void TStlEdge::Bind(TStyleRec& style) {
    m_binding = true;
    m_style = &style;
    // This comes before the lists read their bytes, because it may adjust the style, and the
    // controls have to show the adjusted values.
    PrepareStyleForEditing(style);
    const std::pair<QComboBox*, size_t> lists[] = {
        {RightEffectList, StyleOffset::RightEdgeEffect}, {RightLineList, StyleOffset::RightEdgeLine},
        {LeftEffectList, StyleOffset::LeftEdgeEffect},   {LeftLineList, StyleOffset::LeftEdgeLine},
        {CentreList, StyleOffset::CentreLine},           {OrientationList, StyleOffset::SymbolOrientation}};
    for (const auto& [list, offset] : lists) {
        const int position = style.Byte(offset);
        // A byte beyond the end of its list shows no selection: 9 among the seven effects gives
        // -1. The byte itself stays until the user picks an entry.
        list->setCurrentIndex(position < list->count() ? position : -1);
    }
    WidthEdit->setText(Q(LineWidthText(style.EdgeEffectWidth() / 100.0)));
    // Follows the sign rule of the line width: zero or positive is measured on paper, negative on
    // the ground.
    WidthUnit->setText(Q(style.LineWidth() >= 0 ? LineWidthUnitName() : LengthUnitName()));
    GapsBox->setChecked((style.LineFlags() & LineTransparentGaps) != 0);
    DashesBox->setChecked((style.LineFlags() & LineTranslucentDashes) != 0);

    const int type = style.LineType();
    // Type 0 allows translucent dashes but no transparent gaps; types 1 to 4, 6 and 10 allow both.
    GapsBox->setEnabled(OneOf(type, {1, 2, 3, 4, 6, 10}));
    DashesBox->setEnabled(OneOf(type, {0, 1, 2, 3, 4, 6, 10}));
    const bool sides = type <= 5;
    for (QWidget* control : std::initializer_list<QWidget*>{
             RightEffectLabel, RightEffectList, RightLineLabel, RightLineList, LeftEffectLabel,
             LeftEffectList, LeftLineLabel, LeftLineList, WidthLabel, WidthEdit, WidthUnit})
        control->setEnabled(sides);
    CentreLabel->setEnabled(type <= 6 || type == 10);
    CentreList->setEnabled(type <= 6 || type == 10);
    OrientationLabel->setEnabled(type == LineOfSymbols);
    OrientationList->setEnabled(type == LineOfSymbols);
    m_binding = false;
}

void TStlEdge::Report() {
    ReportStyleChange(OnChange, *this);
}

// The list position is written as the byte at the offset bound to that list in the constructor. A
// list without a selection writes nothing.
void TStlEdge::ListChange(QComboBox* list, size_t offset) {
    if (m_binding || m_style == nullptr || list->currentIndex() < 0)
        return;
    m_style->SetByte(offset, static_cast<uint8_t>(list->currentIndex()));
    Report();
}

void TStlEdge::FlagClick(QCheckBox* box, uint8_t bit) {
    if (m_binding || m_style == nullptr)
        return;
    // The flags are read afresh and only the given bit is changed, so the two boxes do not disturb
    // each other: with both bits set, clearing bit 0 turns 3 into 2.
    const uint8_t flags = m_style->LineFlags();
    m_style->SetByte(StyleOffset::LineFlags, box->isChecked() ? (flags | bit) : (flags & ~bit));
    Report();
}

void TStlEdge::WidthEdited() {
    uint16_t hundredths = 0;
    if (m_binding || m_style == nullptr ||
        !HundredthsOfThickness(WidthEdit->text().toStdString(), hundredths))
        return;
    m_style->SetWord(StyleOffset::EdgeEffectWidth, hundredths);
    Report();
}
