// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgUnits.h"

#include "app/MapCommands.h"
#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "base/nUtils.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Lets the user choose measurement units, decimal places, the latitude and longitude format and,
// on request, a list of map scales. The choices live in shared unit settings such as LinearUnit
// and AreaDecimals: the constructor loads them from the settings file and shows them in combo
// boxes, and the change handlers put the selected row back into them. The destructor saves the
// settings, along with the scales if these were shown. Row numbers are the stored values, except
// for the latitude and longitude format, which is stored as row plus 100.
constexpr int kDesignedWidth = 410;
constexpr int kDesignedHeight = 250;
constexpr int kScalesWidth = 100;
constexpr int kRowHeight = 18;
// The projection code of a latitude and longitude project.
constexpr int kDegreesProjection = 100;

constexpr const char* kLinearUnits[] = {"metres", "Kms", "yds", "feet", "miles"};
constexpr const char* kAreaUnits[] = {"sq. metres", "hectares",  "sq. Kms", "sq. yards",
                                      "acres",      "sq. miles", "sq. feet"};
constexpr const char* kPaperUnits[] = {"mms", "points", "inches"};
constexpr const char* kPaperSizeUnits[] = {"mms", "inches"};
// The entries' spacing is as the program has always shown it.
constexpr const char* kLatLongFormats[] = {"Lat/Long  Degrees, Minutes, decimal seconds",
                                           "Lat/Long  Degrees, and decimal minutes",
                                           "Lat/Long  Decimal degrees",
                                           "Long/Lat  Degrees, Minutes, decimal seconds",
                                           "Long/Lat   Degrees, and decimal minutes",
                                           "Long/Lat   Decimal degrees"};

// Signals are blocked while the list is rebuilt, since clearing and adding entries would otherwise
// report changes of the current row that no user made.
void Fill(TownerDrawCombo* list, std::initializer_list<std::string> entries, int current) {
    list->blockSignals(true);
    list->clear();
    for (const std::string& entry : entries)
        list->addItem(QString::fromStdString(entry));
    // A stored value outside the list selects nothing instead of a wrong row; with four entries, 0
    // to 3 are accepted and 7 gives -1.
    list->setCurrentIndex(current >= 0 && current < list->count() ? current : -1);
    list->blockSignals(false);
}

// Does the same as Fill for a fixed array of names, whose length N is deduced from the argument.
template <size_t N> void FillWith(TownerDrawCombo* list, const char* const (&names)[N], int current) {
    list->blockSignals(true);
    list->clear();
    for (const char* name : names)
        list->addItem(QString::fromLatin1(name));
    list->setCurrentIndex(current >= 0 && current < list->count() ? current : -1);
    list->blockSignals(false);
}

// Shows "degrees" in each row and disables the list. Keeping as many rows as the real unit list
// lets the stored unit stay selected as a valid row, so it is not lost while degrees are shown.
void FillDegrees(TownerDrawCombo* list, int entries, int current) {
    list->blockSignals(true);
    list->clear();
    for (int i = 0; i < entries; ++i)
        list->addItem(QStringLiteral("degrees"));
    list->setCurrentIndex(current >= 0 && current < entries ? current : -1);
    list->blockSignals(false);
    list->setEnabled(false);
}

QLabel* Caption(QWidget* owner, const std::string& text, int left, int top, int width) {
    auto* label = new QLabel(QString::fromStdString(text), owner);
    label->setGeometry(left, top, width, 16);
    return label;
}

void MarkProjectChanged() {
    PostCommand(kProjectChanged, 0);
}

} // namespace

// Tries the strictest reading first: a whole number, then the same without commas, then a real
// number rounded to the nearest whole. So "25,000" gives 25000 and "2500.6" gives 2501. Blank or
// unreadable lines return false.
bool ScaleOfLine(const std::string& line, int32_t& scale) {
    const std::string text = BasicTrimBlanks(line);
    if (text.empty())
        return false;
    if (ParseInteger(text, scale))
        return true;
    std::string withoutCommas = text;
    withoutCommas.erase(std::remove(withoutCommas.begin(), withoutCommas.end(), ','), withoutCommas.end());
    if (ParseInteger(withoutCommas, scale))
        return true;
    double real = 0;
    // The limit keeps the rounded value within 32 bits. Written as a negated "less than", the test
    // also turns down a value that is not a number, for which every comparison is false.
    if (!ParseReal(text, real) || !(std::fabs(real) < 2147483647.0))
        return false;
    scale = static_cast<int32_t>(std::lround(real));
    return true;
}

// Unreadable lines are skipped and the rest numbered without gaps: "5000", "abc", "25,000" are
// stored as "scale 1" = 5000 and "scale 2" = 25000, with "scales" = 2.
void SaveScaleLines(const std::string& file, const std::vector<std::string>& lines) {
    int count = 0;
    for (const std::string& line : lines) {
        int32_t scale = 0;
        if (!ScaleOfLine(line, scale))
            continue;
        ++count;
        IniWriteInteger(file, "scales", "scale " + std::to_string(count), scale);
    }
    // Written after the loop, when the number of accepted lines is known; it is written even when
    // that is 0.
    IniWriteInteger(file, "scales", "scales", count);
}

TDlgUnits::TDlgUnits(QWidget* owner, const std::string& settingsFile) : QWidget(owner), m_file(settingsFile) {
    setObjectName(QStringLiteral("DlgUnits"));
    resize(kDesignedWidth, kDesignedHeight);
    // Has to run before the lists are filled, because they take their selected rows from the
    // settings it loads.
    LoadUnitSettings(m_file, "units", true);

    // Caption takes left before top, while AddList takes top before left.
    Caption(this, TextOfId(9687, "Unit for linear measurement"), 8, 8, 220);
    Linear = AddList(24, 8, 220, "Linear");
    Caption(this, TextOfId(9689, "Linear dec. places"), 240, 8, 160);
    LinearDec = AddList(24, 240, 80, "LinearDec");
    Caption(this, TextOfId(9688, "Unit for area"), 8, 56, 220);
    AreaBox = AddList(72, 8, 220, "AreaBox");
    Caption(this, TextOfId(9690, "Dec. places for areas"), 240, 56, 160);
    AreaDec = AddList(72, 240, 80, "AreaDec");
    Caption(this, TextOfId(9691, "for line thicknesses etc"), 8, 104, 190);
    Style = AddList(120, 8, 190, "Style");
    Caption(this, TextOfId(9692, "for paper size"), 210, 104, 190);
    Paper = AddList(120, 210, 190, "Paper");
    Caption(this, "Latitde and longitude format for cursor", 8, 156, 392);
    ComboBox1 = AddList(172, 8, 392, "ComboBox1");

    // In a latitude and longitude project the linear and area units cannot be chosen; the other
    // lists work as usual.
    if (ProjectionCode == kDegreesProjection) {
        FillDegrees(Linear, static_cast<int>(std::size(kLinearUnits)), LinearUnit);
        FillDegrees(AreaBox, static_cast<int>(std::size(kAreaUnits)), AreaUnit);
    } else {
        FillWith(Linear, kLinearUnits, LinearUnit);
        FillWith(AreaBox, kAreaUnits, AreaUnit);
    }
    Fill(LinearDec, {"0", "1", "2", "3"}, LinearDecimals);
    Fill(AreaDec, {"0", "1", "2", "3", "4"}, AreaDecimals);
    FillWith(Style, kPaperUnits, PaperUnit);
    FillWith(Paper, kPaperSizeUnits, PaperSizeUnit);
    // Formats are stored from 100 upwards: 102 selects row 2, "Lat/Long  Decimal degrees".
    // ComboBox1Change adds the 100 back.
    FillWith(ComboBox1, kLatLongFormats, LatLongFormat - 100);

    ScalesLabel = Caption(this, "Scales  1:", kDesignedWidth + 4, 8, kScalesWidth - 8);
    ScalesLabel->setObjectName(QStringLiteral("ScalesLabel"));
    ScalesLabel->hide();
    ScalesMemo = new QPlainTextEdit(this);
    ScalesMemo->setObjectName(QStringLiteral("ScalesMemo"));
    // Lies to the right of the designed width, in the strip that ShowScales adds to the page.
    ScalesMemo->setGeometry(kDesignedWidth + 4, 24, kScalesWidth - 8, kDesignedHeight - 32);
    ScalesMemo->hide();

    // Connected only after the lists are filled, so opening the page does not mark the project as
    // changed.
    QObject::connect(Linear, &QComboBox::currentIndexChanged, this, [this] { LinearChange(); });
    QObject::connect(LinearDec, &QComboBox::currentIndexChanged, this, [this] { LinearDecChange(); });
    QObject::connect(AreaBox, &QComboBox::currentIndexChanged, this, [this] { AreaBoxChange(); });
    QObject::connect(AreaDec, &QComboBox::currentIndexChanged, this, [this] { AreaDecChange(); });
    QObject::connect(Style, &QComboBox::currentIndexChanged, this, [this] { StyleChange(); });
    QObject::connect(Paper, &QComboBox::currentIndexChanged, this, [this] { PaperChange(); });
    QObject::connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

TDlgUnits::~TDlgUnits() {
    SaveUnitSettings(m_file, "Units");
    // The memo is filled only by ShowScales. Saving it unshown would find no readable line and set
    // the stored count to 0.
    if (m_scalesShown)
        SaveScales();
    // The second file is optional and receives the unit settings but not the scales.
    if (!m_secondFile.empty())
        SaveUnitSettings(m_secondFile, "Units");
    // Stays last, so that the flush comes after all the writes above.
    FlushIniCache();
}

TownerDrawCombo* TDlgUnits::AddList(int top, int left, int width, const char* name) {
    auto* list = new TownerDrawCombo(this);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(left, top, width, 22);
    // The callback asks the list for its text and enabled state at each drawing, so refilling or
    // disabling the list needs no new callback.
    list->SetOwnerDrawnRows(ScaledPixels(kRowHeight),
                            [list](TDC& dc, int index, const TRect& rectangle, int state) {
                                TListItemInfo item;
                                item.text = list->itemText(index).toStdString();
                                item.index = index;
                                item.enabled = list->isEnabled();
                                DrawComboItem(dc, item, rectangle, state);
                            });
    return list;
}

void TDlgUnits::ShowScales(bool flag) {
    // Works once and in one direction: false does not hide the scales again, and a second true
    // must not widen the page again or overwrite what the user has typed.
    if (!flag || m_scalesShown)
        return;
    m_scalesShown = true;
    resize(width() + ScaledPixels(kScalesWidth), height());
    std::string lines;
    // The break goes before every scale but the first, so the memo does not end in an empty line.
    for (const std::string& scale : ScaleList())
        lines += (lines.empty() ? "" : "\n") + scale;
    ScalesMemo->setPlainText(QString::fromStdString(lines));
    ScalesLabel->show();
    ScalesMemo->show();
}

void TDlgUnits::SaveScales() {
    std::vector<std::string> lines;
    // Blank lines are passed on as they are, since SaveScaleLines drops whatever is not a number.
    const QStringList memoLines = ScalesMemo->toPlainText().split('\n');
    for (const QString& line : memoLines)
        lines.push_back(line.toStdString());
    SaveScaleLines(m_file, lines);
}

void TDlgUnits::LinearChange() {
    // An index of -1 means that nothing is selected; the unit then keeps its earlier value. The
    // other handlers test for the same reason.
    if (Linear->currentIndex() >= 0)
        LinearUnit = Linear->currentIndex();
    MarkProjectChanged();
}

void TDlgUnits::LinearDecChange() {
    if (LinearDec->currentIndex() >= 0)
        LinearDecimals = LinearDec->currentIndex();
    // The decimal places for lengths are written to the file at once, whereas the other handlers
    // leave their value to the destructor.
    IniWriteInteger(m_file, "units", "linear dec places", LinearDecimals);
    MarkProjectChanged();
}

void TDlgUnits::AreaBoxChange() {
    if (AreaBox->currentIndex() >= 0)
        AreaUnit = AreaBox->currentIndex();
    MarkProjectChanged();
}

void TDlgUnits::AreaDecChange() {
    if (AreaDec->currentIndex() >= 0)
        AreaDecimals = AreaDec->currentIndex();
    MarkProjectChanged();
}

void TDlgUnits::StyleChange() {
    if (Style->currentIndex() >= 0)
        PaperUnit = Style->currentIndex();
    MarkProjectChanged();
}

void TDlgUnits::PaperChange() {
    if (Paper->currentIndex() >= 0)
        PaperSizeUnit = Paper->currentIndex();
    MarkProjectChanged();
}

void TDlgUnits::ComboBox1Change() {
    // Row 0 is stored as 100 and row 5 as 105, the reverse of the subtraction in the constructor.
    if (ComboBox1->currentIndex() >= 0)
        LatLongFormat = ComboBox1->currentIndex() + 100;
}
