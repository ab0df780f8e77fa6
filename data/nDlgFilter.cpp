// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDlgFilter.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "data/FilterFile.h"
#include "data/nDataRead.h"
#include "data/nDlgBands.h"
#include "data/nFiltLeg.h"
#include "platform/FileSystem.h"
#include "styles/TStyleRec.h"
#include "styles/nDlgColour.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleSample.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace ff = filterfile;
using nDataRead::TdataRead;

namespace {

// Edits a data filter, which gives each band of a data column, plus the undefined value, its own
// style or colour and size. The filter file is the shared state: controls write to it as they
// change, ScanData rebuilds the entries from it and the data, and the bands and legend pages work
// on the same file. Loading must set the column kind before scanning, since the kind decides how
// bands are formed and which pages exist. Entries run from the lowest band up with the undefined
// entry last, while the grid shows the bands in reverse. Because edits reach the file before OK,
// the opening function keeps a copy to restore on Cancel.
constexpr int32_t kWhite = 16777215;
// Colours hold red in the lowest byte and green in the next, so full green is 255 * 256 = 65280.
constexpr int32_t kRed = 255;
constexpr int32_t kGreen = 65280;
constexpr int kMissing = -1; // what the integer reads give for a missing key

// The position in this table is the mode index used throughout. The selection box normally offers
// the first four; the fifth is added only for a filter that already has that mode.
const char* const kModeTexts[] = {"Polygons, lines, and symbols", "Polygons only", "Lines only",
                                  "Symbols only", "fills only"};
// Turns a mode index into a sample kind: 0 mixed styles, 1 lines, 2 polygon fills, 3 symbols.
// Lines and polygons swap places between the two numberings, so mode 2 is kind 1.
const int kSampleKindOfMode[] = {0, 2, 1, 3, 2};
constexpr int kTypeRowHeight = 28;
constexpr double kTypeSampleSymbolSize = 5.0; // mm
constexpr double kGridMillimetresPerPixel = 0.3;
constexpr int kFillsOnlyMode = 4;

// The comparison ignores case. A missing mode, read as "none", counts as polygons only, while an
// unknown text falls back to mode 0.
int ModeIndexOf(const std::string& mode) {
    const std::string lower = LowerText(mode);
    if (lower == ff::kFillsOnly)
        return 4;
    if (lower == ff::kSymbolsOnly)
        return 3;
    if (lower == ff::kLinesOnly)
        return 2;
    if (lower == ff::kPolygonsOnly || lower == "none")
        return 1;
    return 0;
}

// The numbers have gaps, so a list position is not a type: position 9 is type 31. The box
// therefore carries the type as item data, which is what gets saved and drawn.
std::vector<int> LineTypes() {
    std::vector<int> types;
    for (int t = 0; t <= 8; ++t)
        types.push_back(t);
    for (int t : {31, 32, 33, 34, 35, 38, 39, 40, 42, 43, 44, 45, 61, 62, 63, 64})
        types.push_back(t);
    return types;
}

std::vector<int> SymbolTypes() {
    std::vector<int> types;
    for (int t = 0; t <= 33; ++t)
        types.push_back(t);
    types.push_back(99);
    return types;
}

// Gives band i of n an equal share of the way from black towards white: four bands get levels 0,
// 64, 128 and 191. The same level goes into all three colour bytes. n must not be zero.
int32_t Grey(int i, int n) {
    const int level = static_cast<int>(std::nearbyint(255.0 * i / n));
    return level + 256 * level + 65536 * level;
}

// A missing key reads as the text "none", so a key that really holds "none" also counts as
// missing.
bool Missing(const std::string& file, const std::string& section, const std::string& key) {
    std::string text;
    IniText(file, section, key, text);
    return text == "none";
}

std::string Fixed(double x, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
    return buffer;
}

} // namespace

TDlgFilter::TDlgFilter(QWidget* owner, const std::string& projectFile, const std::string& layerSection,
                       const std::string& styleSet, TdataRead* reader)
    : QDialog(owner), m_project(projectFile), m_section(layerSection), m_styleSet(styleSet),
      m_reader(reader) {
    setWindowTitle("Data bands");
    resize(460, 520);
    Tabs = new QTabBar(this);
    Tabs->addTab("Filter");
    Tabs->addTab("Legend");
    Tabs->addTab("Numerical bands");
    Tabs->setGeometry(4, 2, 452, 22);
    Label1 = new QLabel(this);
    Label1->setGeometry(8, 28, 444, 18);
    Label2 = new QLabel(this);
    Label2->setGeometry(8, 48, 444, 18);
    Label3 = new QLabel("Apply filter to...", this);
    Label3->setGeometry(8, 72, 110, 20);
    obTypeBox = new QComboBox(this);
    obTypeBox->setGeometry(120, 70, 220, 22);
    // The fills-only mode is left out here; LoadFilter adds it when the file asks for it.
    for (int i = 0; i < 4; ++i)
        obTypeBox->addItem(kModeTexts[i]);
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setGeometry(8, 98, 444, 20);
    CheckBox2 = new QCheckBox(this);
    CheckBox2->setGeometry(8, 120, 220, 20);
    Label4 = new QLabel(this);
    Label4->setGeometry(232, 120, 80, 20);
    auto* types = new TownerDrawCombo(this);
    types->SetOwnerDrawnRows(kTypeRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        GobBoxDrawItem(dc, index, rectangle, state);
    });
    GobBox = types;
    GobBox->setGeometry(312, 118, 140, 22);
    Label5 = new QLabel("Bands", this);
    Label5->setGeometry(8, 144, 60, 20);
    BandList = new QComboBox(this);
    BandList->setGeometry(70, 142, 60, 22);
    // Item i stands for i + 2 bands, the offset that ScanData and BandListChange rely on.
    for (int n = 2; n <= TvalueBands::kMostBands; ++n)
        BandList->addItem(QString::number(n));
    Grid = new QTableWidget(this);
    Grid->setGeometry(8, 170, 444, 300);
    Grid->setColumnCount(2);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(32);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    // Methods of this class count grid rows from 1, with 0 for the header, whereas Qt counts data
    // rows from 0. That is why 1 is added here and in the cellClicked connection.
    Grid->setItemDelegateForColumn(
        1, new TownerDrawDelegate(Grid, 32, [this](TDC& dc, int row, const TRect& rectangle, int state) {
            GridDrawSample(dc, row + 1, rectangle, state);
        }));
    auto* styles = new TownerDrawCombo(this);
    styles->SetOwnerDrawnRows(32, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        SelectNewBrush(dc, (state & kItemSelected) != 0 ? BaseHighlight : BaseWhite);
        FillWholeRect(dc, rectangle);
        RestoreWhiteBrush(dc);
        DrawStyleCell(dc, index, rectangle);
    });
    StyleBox = styles;
    // This box is shown only over a clicked cell, where GridClick places it.
    StyleBox->hide();
    emfBut = new QPushButton("Save as EMF file", this);
    emfBut->setGeometry(8, 484, 140, 26);
    emfBut->hide();
    OKBtn = new QPushButton("OK", this);
    OKBtn->setGeometry(290, 484, 76, 26);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setGeometry(376, 484, 76, 26);
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);

    // The activated and clicked signals come only from the user, so setting boxes from code does
    // not write to the filter file. The tab bar's currentChanged also fires for changes made by
    // code, which is why TabsChange checks m_loading.
    connect(obTypeBox, &QComboBox::activated, this, [this](int i) { obTypeBoxChange(i); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    connect(GobBox, &QComboBox::activated, this, [this](int i) { GobBoxChange(i); });
    connect(BandList, &QComboBox::activated, this, [this](int i) { BandListChange(i); });
    connect(Grid, &QTableWidget::cellClicked, this, [this](int r, int c) { GridClick(r + 1, c); });
    connect(StyleBox, &QComboBox::activated, this, [this](int i) { StyleBoxChange(i); });
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) { TabsChange(i); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(emfBut, &QPushButton::clicked, this, [this] { emfButClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TDlgFilter::~TDlgFilter() = default;

// The undefined entry is not a band, hence the subtraction. Before the first scan the list is
// empty and the result is -1.
int TDlgFilter::BandCount() const {
    return static_cast<int>(m_entries.size()) - 1;
}

// Turns the grid order round so that the highest band is on top. With four bands, row 1 is entry
// 3, row 4 is entry 0 and row 5 is the undefined entry 4.
int TDlgFilter::EntryOfRow(int row) const {
    const int n = BandCount();
    if (row >= n + 1 || row < 1)
        return n; // the last row and, by the row mapping, the header
    return n - row;
}

// Entries count from 0 and band sections from 1, so entry 0 belongs to section 1. The entry after
// the last band uses the undefined section.
std::string TDlgFilter::EntrySection(int entry) const {
    return entry >= BandCount() ? std::string(ff::kUndefined) : ff::BandSection(entry + 1);
}

// Fills the dialog from a filter file. The column and its kind come first because the controls,
// the tabs and the scan depend on them. Without a reader both are -1 and the scan sees no records.
void TDlgFilter::LoadFilter(const std::string& path) {
    m_loading = true;
    m_filter = path;
    std::string columnName;
    IniText(m_project, m_section, "data column", columnName);
    m_column = m_reader ? m_reader->ColumnIndex(columnName) : -1;
    m_kind = m_reader ? m_reader->ColumnKind(m_column) : -1;
    Label1->setText(QString::fromStdString("Filter file: " + path));

    std::string mode;
    IniText(path, ff::kFilter, ff::kMode, mode);
    m_modeIndex = ModeIndexOf(mode);
    // Such a filter offers no choice of mode, so the box gets the fifth text but is hidden
    // together with its labels.
    if (m_modeIndex == 4) {
        obTypeBox->addItem(kModeTexts[4]);
        obTypeBox->hide();
        Label1->hide();
        Label3->hide();
    }
    obTypeBox->setCurrentIndex(m_modeIndex);
    SetSampleKind(kSampleKindOfMode[m_modeIndex]);
    SetColours(IniYesNo(path, ff::kFilter, ff::kColours, false));
    SetGraded(IniYesNo(path, ff::kFilter, ff::kGradedColours, false));
    CheckBox1->setChecked(m_colours);
    CheckBox2->setChecked(m_graded);
    // Text and yes/no columns have no numerical bands. The page must go before ScanData, which
    // takes a third tab as the sign that the bands frame has to be connected.
    if (TextOrYesNo())
        Tabs->removeTab(2);

    ScanData();

    StyleBox->clear();
    const int32_t styles = StyleCount(m_styleSet);
    // Each item's position is its style number. The cell painter and StyleBoxChange use the index
    // directly as a style.
    for (int32_t i = 0; i < styles; ++i)
        StyleBox->addItem(QString::number(i));
    Label5->setVisible(NumberOrDate());
    BandList->setVisible(NumberOrDate());
    m_loading = false;
}

// Creates the frame once and hands it the column's kind and null value before any data is added.
// Later scans reuse the same frame.
void TDlgFilter::EnsureBandsFrame() {
    if (m_bandsFrame)
        return;
    m_bandsFrame = new TDlgBands(this);
    TvalueBands& bands = m_bandsFrame->Bands();
    if (m_kind == 3 || m_kind == 6)
        bands.nullValue = IniDoubleOr(m_project, m_section, "null value", -99);
    bands.dataType = m_kind;
    bands.dateMode = m_kind == 9;
    if (NumberOrDate()) {
        const int count = IniColour(m_filter, ff::kFilter, ff::kBands);
        // Fewer than two bands, which includes a missing key read as -1, becomes four in the file.
        // ScanData reads the count back and builds the bands from it.
        if (count < 2)
            IniWriteInteger(m_filter, ff::kFilter, ff::kBands, 4);
        else
            m_bandsFrame->BuildBands(count);
    }
    m_bandsFrame->setGeometry(0, 25, width() - 2, height() - 55);
    m_bandsFrame->hide();
}

// Rebuilds the entries from the data and the filter file. It runs on loading and again after each
// band change, so an edit not yet in the file would be lost, and references into m_entries do not
// survive it.
void TDlgFilter::ScanData() {
    m_entries.clear();
    m_textValues.clear();
    const int32_t records = m_reader ? m_reader->RecordCount() : 0;
    ProgressStart(this, "Examining data (" + std::to_string(records) + " records)", 1);

    // Collects the distinct texts in order, ignoring case. The lowered keys and the original
    // spellings are parallel arrays with insertions at the same position: "Oak", "ash", "OAK" ends
    // as "ash", "Oak".
    if (m_kind == 1) {
        std::vector<std::string> lowered;
        for (int32_t r = 0; r < records; ++r) {
            // When the progress step returns false the loop ends, and the values gathered so far
            // are used.
            if (!ProgressFraction(r, records))
                break;
            std::string value;
            m_reader->GetText(m_column, r, value);
            const std::string key = LowerText(value);
            const auto at = std::lower_bound(lowered.begin(), lowered.end(), key);
            if (at != lowered.end() && *at == key)
                continue; // the first spelling met stays
            m_textValues.insert(m_textValues.begin() + (at - lowered.begin()), value);
            lowered.insert(at, key);
        }
        // The number of distinct texts is the number of bands. It has to be in the file before the
        // count is read back below.
        IniWriteInteger(m_filter, ff::kFilter, ff::kBands, static_cast<int64_t>(m_textValues.size()));
    }

    EnsureBandsFrame();
    TvalueBands& bands = m_bandsFrame->Bands();
    // This is a plain integer read despite its name; a missing count gives -1 and leaves the bands
    // unbuilt.
    const int fileCount = IniColour(m_filter, ff::kFilter, ff::kBands);
    m_bandsFrame->SetValueCount(0);
    if (fileCount > 1)
        m_bandsFrame->BuildBands(fileCount);
    m_bandsFrame->SetValueCount(records);
    bands.threeDecimals = m_kind == 6;
    bands.graded = m_graded;
    IniTextOr(m_filter, ff::kUndefined, ff::kCaption, bands.undefinedCaption, "undefined");

    if (m_kind == 1) {
        const int n = static_cast<int>(m_textValues.size());
        for (int i = 0; i < n; ++i) {
            TfilterEntry entry;
            entry.name = m_textValues[i];
            const int32_t colour = IniColour(m_filter, ff::BandSection(i + 1), ff::kColour);
            entry.colour = colour == kMissing ? Grey(i, n) : colour;
            // The entry's position ties it to its section: the first text in sorted order uses
            // section 1. A missing colour becomes a grey by position and is not written at this
            // point.
            m_entries.push_back(entry);
        }
    } else if (m_kind == 5) {
        // A colour the file holds wins over the defaults, so that a saved choice is shown.
        const int32_t defaults[] = {kRed, kGreen};
        const char* const names[] = {"no", "yes"};
        for (int i = 0; i < 2; ++i) {
            const int32_t colour = IniColour(m_filter, ff::BandSection(i + 1), ff::kColour);
            m_entries.push_back({names[i], 0, colour == kMissing ? defaults[i] : colour, 0, 0, 0});
        }
    } else {
        for (int32_t r = 0; r < records; ++r) {
            if (!ProgressFraction(r, records))
                break;
            if (m_kind == 9)
                m_bandsFrame->AddDate(m_reader->GetDate(m_column, r));
            else
                m_bandsFrame->AddValue(m_reader->GetReal(m_column, r));
        }
        std::string label = "Variable type: ";
        std::string dataType;
        IniText(m_filter, ff::kFilter, ff::kDataType, dataType);
        label += dataType;
        // Dates get no range in the label. Kind 6 shows three decimals and other numbers none, so
        // 12.3456 appears as 12.346 or as 12.
        if (m_kind != 9) {
            const int decimals = m_kind == 6 ? 3 : 0;
            label += " (min=" + Fixed(bands.DataMinimum(), decimals) +
                     "  max=" + Fixed(bands.DataMaximum(), decimals) + ")";
        }
        Label2->setText(QString::fromStdString(label));
        const int count = bands.BandCount();
        for (int i = 0; i < count; ++i) {
            const std::string section = ff::BandSection(i + 1);
            TfilterEntry entry;
            const int32_t colour = IniColour(m_filter, section, ff::kColour);
            // A band without a stored colour is treated as new: it gets a grey and the frame's own
            // caption. BandCaption counts from 0 but BandValue from 1, so i = 0 pairs
            // BandCaption(0) with BandValue(1) and section 1.
            if (colour == kMissing) {
                entry.colour = Grey(i, count);
                entry.name = m_bandsFrame->BandCaption(i);
                // A stored value is taken by the frame when it reads the file below.
                if (Missing(m_filter, section, ff::kValue))
                    IniWriteReal6(m_filter, section, ff::kValue, m_bandsFrame->BandValue(i + 1));
            } else {
                entry.colour = colour;
                // The value text is only a provisional name; the loop further down replaces it
                // when the section has a caption.
                IniText(m_filter, section, ff::kValue, entry.name);
            }
            m_entries.push_back(entry);
        }
    }
    if (m_kind == 1 || m_kind == 5 || m_kind == 9) {
        std::string dataType;
        IniText(m_filter, ff::kFilter, ff::kDataType, dataType);
        Label2->setText(QString::fromStdString("Variable type: " + dataType));
    }

    // Must be added after the bands, because BandCount, EntryOfRow and EntrySection all take the
    // last entry as the undefined one.
    TfilterEntry undefined;
    undefined.name = m_kind == 5 ? "undefined value" : "undefined";
    const int32_t undefinedColour = IniColour(m_filter, ff::kUndefined, ff::kColour);
    undefined.colour = undefinedColour == kMissing ? kWhite : undefinedColour;
    if (undefinedColour == kMissing)
        IniWriteInteger(m_filter, ff::kUndefined, ff::kColour, kWhite);
    m_entries.push_back(undefined);

    // Completes each entry from its section and writes defaults back where a value is missing or
    // too small, so that other readers of the file find the same values as this dialog.
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        TfilterEntry& entry = m_entries[i];
        const std::string section = EntrySection(i);
        const bool isBand = i < BandCount();
        if (!Missing(m_filter, section, ff::kCaption)) {
            // Bands of a text column keep the data value as their name, because SaveFilter writes
            // that name back as the band's value. A stored caption must not replace it.
            if (m_kind != 1 || !isBand)
                IniText(m_filter, section, ff::kCaption, entry.name);
        } else if (isBand) {
            IniWriteText(m_filter, section, ff::kCaption, entry.name);
        }
        entry.style = IniColour(m_filter, section, ff::kStyle);
        if (entry.style == kMissing) {
            // The default style is the entry's own number, so new bands start with different
            // styles: with four bands they get 0 to 3 and the undefined entry gets 4.
            entry.style = i;
            IniWriteInteger(m_filter, section, ff::kStyle, i);
        }
        entry.size = IniReal(m_filter, section, ff::kSize);
        if (entry.size <= 0) {
            entry.size = 0.2;
            IniWriteReal6(m_filter, section, ff::kSize, entry.size);
        }
        entry.symbolSize = IniReal(m_filter, section, ff::kSymbolSize);
        // The limit itself is replaced too: a stored 0.8 becomes 3, while 0.9 stays.
        if (entry.symbolSize <= 0.8) {
            entry.symbolSize = 3;
            IniWriteReal6(m_filter, section, ff::kSymbolSize, entry.symbolSize);
        }
        entry.type = IniColour(m_filter, section, ff::kType);
        if (entry.type == kMissing) {
            entry.type = 0;
            IniWriteInteger(m_filter, section, ff::kType, 0);
        }
    }
    ProgressClose();

    if (Tabs->count() > 2) {
        // Five bands select item 3. The clamp keeps the index inside the list when the frame has
        // fewer than two bands or more than the list offers.
        BandList->setCurrentIndex(std::clamp(bands.BandCount(), 2, TvalueBands::kMostBands) - 2);
        m_bandsFrame->SetChangeCallback([this](TDlgBands&) { BandsChanged(); });
        // The frame reads the band values from the file here, so the loops above must already have
        // written the missing ones.
        m_bandsFrame->SetFilterFile(m_filter);
    }
    ShowGrid();
    // Starts a single delayed repaint; Timer1Timer stops the timer at its first tick.
    Timer1->start();
}

// Sets only the headings and names. The second column is painted by the delegate through
// GridDrawSample, which reads m_entries each time, so changed colours or sizes need just a
// repaint.
void TDlgFilter::ShowGrid() {
    QString sampleHeader = "Style";
    if (m_colours && m_sampleKind != 0)
        sampleHeader = m_sampleKind == 2 ? "Fill colour" : "Colour and size";
    Grid->setHorizontalHeaderLabels({"Data value", sampleHeader + "\nClick to change"});
    Grid->horizontalHeader()->setMinimumHeight(36);
    Grid->setColumnWidth(1, 95);
    Grid->setColumnWidth(0, std::max(40, Grid->viewport()->width() - 95 - 4));
    const int rows = static_cast<int>(m_entries.size());
    Grid->setRowCount(rows);
    for (int row = 1; row <= rows; ++row) {
        const TfilterEntry& entry = m_entries[EntryOfRow(row)];
        Grid->setItem(row - 1, 0, new QTableWidgetItem(QString::fromStdString(entry.name)));
    }
}

// Writes the state in memory to the filter file. Only the look in use is written, styles or
// colours with their sizes, so the settings of the other look stay in the file for when the user
// switches back.
void TDlgFilter::SaveFilter() {
    int count = BandCount();
    if (m_kind == 5)
        count = 2;
    else if (NumberOrDate() && m_bandsFrame) {
        // For numbers and dates the frame's count is used, since the bands belong to it; the loop
        // below copes with a count that differs from the entries.
        count = m_bandsFrame->Bands().BandCount();
        IniWriteReal6(m_filter, ff::kFilter, ff::kMax, m_bandsFrame->Bands().ScaleMaximum());
    }
    IniWriteText(m_filter, ff::kFilter, ff::kMode, kModeTexts[m_modeIndex]);
    if (m_modeIndex != 0) {
        IniWriteYesNo(m_filter, ff::kFilter, ff::kColours, m_colours);
        IniWriteYesNo(m_filter, ff::kFilter, ff::kGradedColours, m_graded);
        // With graded lines or symbols one type serves the whole filter and is stored here.
        // Without grading each band stores its own type in the loop below.
        if ((m_modeIndex == 2 || m_modeIndex == 3) && m_graded && GobBox->currentIndex() >= 0)
            IniWriteInteger(m_filter, ff::kFilter, ff::kSubType, GobBox->currentData().toInt());
    }
    IniWriteInteger(m_filter, ff::kFilter, ff::kBands, count);
    // The upper limit is included on purpose: the pass with i equal to count writes the undefined
    // section.
    for (int i = 0; i <= count; ++i) {
        const bool isBand = i < count;
        const std::string section = isBand ? ff::BandSection(i + 1) : std::string(ff::kUndefined);
        const int entryIndex = isBand ? i : BandCount();
        // Skips a band that has no matching entry, so its section keeps what the file already
        // holds.
        if (entryIndex < 0 || entryIndex >= static_cast<int>(m_entries.size()))
            continue;
        const TfilterEntry& entry = m_entries[entryIndex];
        if (isBand) {
            if (m_kind == 1)
                IniWriteText(m_filter, section, ff::kValue, entry.name);
            else if (m_kind == 5)
                IniWriteText(m_filter, section, ff::kValue, i == 0 ? "no" : "yes");
            else if (m_bandsFrame)
                IniWriteReal6(m_filter, section, ff::kValue, m_bandsFrame->BandValue(i + 1));
        }
        if (m_modeIndex == 0 || !m_colours) {
            IniWriteInteger(m_filter, section, ff::kStyle, entry.style);
        } else {
            IniWriteInteger(m_filter, section, ff::kColour, entry.colour);
            if (m_modeIndex == 2 || m_modeIndex == 3) {
                IniWriteReal6(m_filter, section, ff::kSize, entry.size);
                IniWriteReal6(m_filter, section, ff::kSymbolSize, entry.symbolSize);
                if (!m_graded)
                    IniWriteInteger(m_filter, section, ff::kType, entry.type);
            }
        }
    }
    // The caption comes from the frame's copy, so that copy must follow edits made on the legend
    // page; CaptionsChanged sees to that.
    if (m_bandsFrame)
        IniWriteText(m_filter, ff::kUndefined, ff::kCaption, m_bandsFrame->Bands().undefinedCaption);
}

// The kind indexes the two text tables and must lie within 0 to 3. Refilling the type box sets it
// back to its first type. UpdateTypeList runs last because it looks at the new kind.
void TDlgFilter::SetSampleKind(int kind) {
    m_sampleKind = kind;
    if (kind == 0) {
        CheckBox1->hide();
        CheckBox2->hide();
    } else {
        const char* colours[] = {"", "Use line colours and sizes rather than styles",
                                 "Use polygon colours rather than styles",
                                 "Use symbol colours and size rather than styles"};
        const char* graded[] = {"", "Graded colours and width", "Graded colours", "Graded colours and size"};
        CheckBox1->setText(colours[kind]);
        CheckBox2->setText(graded[kind]);
        CheckBox1->show();
        CheckBox2->setVisible(!TextOrYesNo());
        CheckBox2->setEnabled(m_colours);
        if ((kind == 1 || kind == 3) && !TextOrYesNo()) {
            GobBox->clear();
            for (int type : kind == 1 ? LineTypes() : SymbolTypes())
                GobBox->addItem(QString::number(type), type);
            GobBox->setCurrentIndex(0);
            Label4->setText(kind == 1 ? "Line type" : "Symbol type");
        }
    }
    UpdateTypeList();
}

void TDlgFilter::DrawStyleCell(TDC& dc, int styleNumber, const TRect& rectangle) {
    TStyleRec style;
    ReadStyle(style, m_styleSet, styleNumber);
    if (m_modeIndex == kFillsOnlyMode) {
        // A fills-only filter shows every band as default style 0 in the band's fill colour.
        TStyleRec fill;
        DefaultStyle(0, fill);
        fill.SetFillColour(style.FillColour());
        style = fill;
    }
    m_samplePainter.canvas = &dc;
    m_samplePainter.rectangle = rectangle;
    m_samplePainter.kind = m_sampleKind;
    m_samplePainter.noBackground = false;
    m_samplePainter.scale = kGridMillimetresPerPixel;
    m_samplePainter.style = &style;
    m_samplePainter.sampleText = "Abc";
    m_samplePainter.DrawStyleSample();
    // The style is a local variable, so the painter must not keep its address after the drawing.
    m_samplePainter.style = nullptr;
}

// Paints the second grid column. Without colours, or with the mixed kind, it shows the entry's
// style; otherwise it starts from default style 0 and lays the entry's colour, size and type over
// it.
void TDlgFilter::GridDrawSample(TDC& dc, int row, const TRect& rectangle, int) {
    if (row < 1 || row > static_cast<int>(m_entries.size()))
        return;
    const int index = EntryOfRow(row);
    const TfilterEntry& entry = m_entries[static_cast<size_t>(index)];
    if (!m_colours || m_sampleKind == 0) {
        DrawStyleCell(dc, entry.style, rectangle);
        return;
    }
    TStyleRec style;
    DefaultStyle(0, style);
    const bool band = index < BandCount();
    m_samplePainter.canvas = &dc;
    m_samplePainter.rectangle = rectangle;
    m_samplePainter.kind = m_sampleKind;
    m_samplePainter.noBackground = false;
    m_samplePainter.scale = kGridMillimetresPerPixel;
    m_samplePainter.style = &style;
    m_samplePainter.graded = m_graded;
    m_samplePainter.colour = entry.colour;
    m_samplePainter.lineWidth = entry.size;
    m_samplePainter.symbolSize = entry.symbolSize;
    // While grading is on, the type chosen in the box applies to the whole grid, and the entries
    // keep their own types for when it is switched off.
    const int type = m_graded && GobBox->currentIndex() >= 0 ? GobBox->currentData().toInt() : entry.type;
    m_samplePainter.lineType = static_cast<uint8_t>(type);
    m_samplePainter.symbolCode = static_cast<uint8_t>(type);
    // -1 means there is no neighbour. With four bands the first has no previous colour and the
    // last no next one; the undefined entry has neither and is never taken as a neighbour.
    m_samplePainter.previousBandColour = band && index > 0 ? m_entries[static_cast<size_t>(index - 1)].colour : -1;
    m_samplePainter.nextBandColour =
        band && index + 1 < BandCount() ? m_entries[static_cast<size_t>(index + 1)].colour : -1;
    m_samplePainter.DrawBandSample();
    m_samplePainter.style = nullptr;
}

void TDlgFilter::GobBoxDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    if (index < 0 || index >= GobBox->count())
        return;
    // Each type is shown by a sample alone, drawn from default style 0.
    TStyleRec sample;
    DefaultStyle(0, sample);
    sample.SetSymbolSize(kTypeSampleSymbolSize);
    DrawTypeSampleRow(dc, rectangle, state, m_sampleKind, GobBox->itemData(index).toInt(), sample);
}

// Changes only the state and the controls, not the file, so LoadFilter can use it with the stored
// value. CheckBox1Click does the writing.
void TDlgFilter::SetColours(bool flag) {
    m_colours = flag;
    CheckBox2->setEnabled(flag);
    UpdateTypeList();
}

void TDlgFilter::SetGraded(bool flag) {
    m_graded = flag;
    UpdateTypeList();
}

// The one place that decides whether the type box shows: lines or symbols, a column with numerical
// bands, colours and grading both on, and the first tab. Call it after changing one of these.
void TDlgFilter::UpdateTypeList() {
    const bool show = (m_sampleKind == 1 || m_sampleKind == 3) && !TextOrYesNo() && m_colours && m_graded &&
                      Tabs->currentIndex() == 0;
    Label4->setVisible(show);
    GobBox->setVisible(show);
}

void TDlgFilter::obTypeBoxChange(int index) {
    if (index < 0 || index > 4)
        return;
    m_modeIndex = index;
    SetSampleKind(kSampleKindOfMode[index]);
    IniWriteText(m_filter, ff::kFilter, ff::kMode, kModeTexts[index]);
    ShowGrid();
}

void TDlgFilter::CheckBox1Click() {
    SetColours(CheckBox1->isChecked());
    IniWriteYesNo(m_filter, ff::kFilter, ff::kColours, m_colours);
    ShowGrid();
}

void TDlgFilter::CheckBox2Click() {
    SetGraded(CheckBox2->isChecked());
    IniWriteYesNo(m_filter, ff::kFilter, ff::kGradedColours, m_graded);
    if (m_bandsFrame) {
        m_bandsFrame->Bands().graded = m_graded;
        // Builds again with the same number of bands so that they take up the new grading flag.
        m_bandsFrame->BuildBands(m_bandsFrame->Bands().BandCount());
    }
    ShowGrid();
}

// Only repaints, since the samples read the type from the box. The choice reaches the file with
// the next SaveFilter.
void TDlgFilter::GobBoxChange(int) {
    Grid->viewport()->update();
}

void TDlgFilter::BandListChange(int index) {
    if (!m_bandsFrame || index < 0)
        return;
    const int chosen = index + 2;
    if (chosen == m_bandsFrame->Bands().BandCount())
        return;
    // The count goes into the file first because the callback leads to ScanData, which reads it
    // from there.
    IniWriteText(m_filter, ff::kFilter, ff::kBands, BandList->itemText(index).toStdString());
    m_bandsFrame->BandList->setCurrentIndex(index);
    // The frame tells its host through the change callback, which runs BandsChanged.
    m_bandsFrame->BandListChange();
}

// The entries are rebuilt before the repaint, and the legend, if it has been opened, gets the
// count as the file now holds it.
void TDlgFilter::BandsChanged() {
    ScanData();
    Grid->viewport()->update();
    if (m_legendFrame)
        m_legendFrame->SetBandCount(IniColour(m_filter, ff::kFilter, ff::kBands));
}

void TDlgFilter::RefreshLegend() {
    if (m_legendFrame)
        m_legendFrame->Refresh();
}

// Creates the legend frame on first use. Its inner tabs call back here because the EMF button
// depends on them too: it shows only on the first inner tab and not for a fills-only filter.
void TDlgFilter::ShowLegendPage(bool visible) {
    if (visible && !m_legendFrame) {
        m_legendFrame = new TFiltLeg(this, m_styleSet);
        m_legendFrame->FillsOnly = m_modeIndex == 4;
        m_legendFrame->OnCaptionsChanged = [this] { CaptionsChanged(); };
        m_legendFrame->setGeometry(0, 25, width() - 2, height() - 55);
        m_legendFrame->Bind(m_filter);
        connect(m_legendFrame->Tabs, &QTabBar::currentChanged, this, [this] { ShowLegendPage(true); });
    }
    if (m_legendFrame)
        m_legendFrame->setVisible(visible);
    emfBut->setVisible(visible && m_legendFrame && m_legendFrame->Tabs->currentIndex() == 0 &&
                       m_modeIndex != 4);
}

void TDlgFilter::emfButClick() {
    if (m_legendFrame)
        m_legendFrame->Button3Click();
}

void TDlgFilter::CaptionsChanged() {
    if (m_bandsFrame)
        IniTextOr(m_filter, ff::kUndefined, ff::kCaption, m_bandsFrame->Bands().undefinedCaption,
                  "undefined");
}

// Takes over captions that the other pages may have changed in the file. Names of text bands are
// data values and are left alone.
void TDlgFilter::RefreshNames() {
    if (m_kind == 1)
        return;
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        const std::string section = EntrySection(i);
        if (!Missing(m_filter, section, ff::kCaption))
            IniText(m_filter, section, ff::kCaption, m_entries[i].name);
    }
    ShowGrid();
}

// Applies the conditions on mode and column kind again instead of simply showing everything, so
// controls that do not suit the filter stay hidden on return to the first tab.
void TDlgFilter::ShowFilterPage(bool visible) {
    Grid->setVisible(visible);
    CheckBox1->setVisible(visible && m_sampleKind != 0);
    Label2->setVisible(visible);
    const bool modes = visible && m_modeIndex != 4;
    Label1->setVisible(modes);
    Label3->setVisible(modes);
    obTypeBox->setVisible(modes);
    const bool numbers = visible && NumberOrDate();
    CheckBox2->setVisible(numbers && m_sampleKind != 0);
    Label5->setVisible(numbers);
    BandList->setVisible(numbers);
    UpdateTypeList();
}

// Returning to the first tab reads the names again, because captions can be edited on the pages
// just left.
void TDlgFilter::TabsChange(int index) {
    if (m_loading)
        return;
    ShowFilterPage(index == 0);
    if (m_bandsFrame)
        m_bandsFrame->setVisible(index == 2);
    ShowLegendPage(index == 1);
    if (index == 0)
        RefreshNames();
}

// A click on a sample opens the choice that suits the current look: the style list over the cell,
// a colour, or a colour with a size. Clicks on the name column do nothing.
void TDlgFilter::GridClick(int row, int column) {
    if (column != 1 || m_entries.empty())
        return;
    const int entryIndex = EntryOfRow(row);
    TfilterEntry& entry = m_entries[entryIndex];
    if (!m_colours || m_sampleKind == 0) {
        // The row is turned back into Qt's count from 0, and the cell position is moved from the
        // grid's viewport to the dialog, which is the parent of the style box.
        const QRect cell = Grid->visualRect(Grid->model()->index(std::max(0, row - 1), 1));
        const QPoint at = Grid->viewport()->mapTo(this, cell.topLeft());
        StyleBox->setGeometry(at.x(), at.y(), cell.width() + 5, cell.height() - 4);
        // Remembers the row for StyleBoxChange, which runs only after the user has chosen from the
        // list.
        m_styleRow = row;
        StyleBox->setCurrentIndex(entry.style);
        StyleBox->show();
        StyleBox->showPopup();
    } else if (m_sampleKind == 2) {
        entry.colour = PickColour(entry.colour, "Choose colour");
        SaveFilter();
        RefreshLegend();
        return;
    } else {
        const bool lines = m_sampleKind == 1;
        const std::string caption = lines ? "Choose line colour and size" : "Choose symbol colour and size";
        const std::string label = lines ? "Line thickness" : "Symbol size";
        // A reference, so the size chosen in the dialog goes straight into the entry: the line
        // width for lines, the symbol size for symbols.
        double& size = lines ? entry.size : entry.symbolSize;
        // With grading on, the type is shared by the bands, so only colour and size are asked for.
        if (m_graded)
            entry.colour = PickColourAndWidth(entry.colour, caption, size, label);
        else
            entry.colour =
                PickColourWidthAndType(entry.colour, caption, size, entry.type, lines ? 1 : 3, label);
        Grid->viewport()->update();
    }
    SaveFilter();
}

// Writes just the one style key instead of saving the whole filter, then refreshes the legend and
// the samples. Nothing happens before a cell has been clicked.
void TDlgFilter::StyleBoxChange(int index) {
    if (m_styleRow < 1 || index < 0)
        return;
    const int entryIndex = EntryOfRow(m_styleRow);
    m_entries[entryIndex].style = index;
    IniWriteInteger(m_filter, EntrySection(entryIndex), ff::kStyle, index);
    StyleBox->hide();
    RefreshLegend();
    Grid->viewport()->update();
}

void TDlgFilter::OKBtnClick() {
    SaveFilter();
    accept();
}

void TDlgFilter::Timer1Timer() {
    Timer1->stop();
    Grid->viewport()->update();
}

// Runs the editor on the real filter file and returns whether it was accepted. The dialog writes
// to the file while it is open, so a cancelled edit has to be undone here from a copy in the
// temporary folder.
bool EditFilterFile(const std::string& projectFile, const std::string& layerSection,
                    const std::string& styleSet, TdataRead* reader, const std::string& filterFile) {
    const std::string backup = TempFolder() + "filter.old";
    // A copy left from an earlier run must go first, because its presence is later taken to mean
    // that the filter file existed when the editor opened.
    DeleteFileIfThere(backup);
    PlainCopyFile(filterFile, backup);
    bool ok = false;
    {
        // The inner block ends the dialog's life before the file is put back.
        TDlgFilter dialog(nullptr, projectFile, layerSection, styleSet, reader);
        dialog.LoadFilter(filterFile);
        ok = dialog.exec() == QDialog::Accepted;
    }
    if (!ok) {
        // The copy replaces the file in one step, so that a failed restore still leaves the
        // edited file rather than none; the backup goes only once it is back.
        if (std::filesystem::exists(platform::NativePath(backup))) {
            if (platform::CopyFileReplacing(platform::NativePath(backup), platform::NativePath(filterFile)))
                DeleteFileIfThere(backup);
        } else {
            DeleteFileIfThere(filterFile); // there was no file when the editor opened
        }
    }
    return ok;
}
