// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nEMFpanel.h"

#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nLanguage.h"
#include "base/nOS.h"
#include "base/nUnits.h"
#include "layout/nPrintBase2.h"
#include "platform/PrinterList.h"
#include "platform/Profile.h"
#include "styles/nEmf.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kDesignedWidth = 330;
constexpr int kDesignedHeight = 330;
// ListBox1 starts at y 225, so a frame cut to this height ends exactly where the hidden list of
// panel types would begin.
constexpr int kBlankPanelClientHeight = 225;
constexpr int kRowHeight = 18;
constexpr int kGeneralSlot = 5;
constexpr int kLandscapeTextId = 107;
constexpr int kPortraitTextId = 108;
constexpr int kNoMatch = -1;
// Sides of 10000 mm or more are never looked up among the sheets.
constexpr double kLargestMatchedSide = 10000;

// The sides are already tenths of a millimetre, so they go straight to TagOfTenths without the
// rounding done for sizes in millimetres.
struct TbuiltInSheet {
    const char* name;
    int width; // tenths of a millimetre
    int height;
};

// A0 is kept at 1188 mm high, as the list has always had it.
constexpr TbuiltInSheet kBuiltInSheets[] = {
    {"A4", 2100, 2970}, {"A3", 2970, 4200}, {"A2", 4200, 5940}, {"A1", 5940, 8410}, {"A0", 8410, 11880},
};

// The order must match TpanelType, because AskPanelSize returns the selected row number as the
// panel type.
constexpr const char* kPanelTypes[] = {
    "Blank panel",
    "With main map frame",
    "With calibrated main map frame",
    "With square main map frame",
    "With square calibrate main map frame",
};

// Each side is clamped before packing, so an oversized width cannot spill into the bits of the
// height. A4 portrait, 2100 by 2970, becomes 2970 * 65536 + 2100 = 194644020. A height of 32768
// tenths or more sets the top bit and makes the tag negative, which is why the tag is taken apart
// as an unsigned number.
int TagOfTenths(int64_t width, int64_t height) {
    const auto low = static_cast<uint32_t>(std::clamp<int64_t>(width, 0, 0xFFFF));
    const auto high = static_cast<uint32_t>(std::clamp<int64_t>(height, 0, 0xFFFF));
    return static_cast<int32_t>(low | (high << 16));
}

int64_t TenthsOf(double millimetres) {
    const double tenths = std::nearbyint(millimetres * 10);
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0
    // instead of reaching the integer cast.
    if (!(tenths > 0))
        return 0;
    // The cap is tested on the double, so infinity and huge sizes never reach the cast, where they
    // would be undefined behaviour.
    return tenths >= 0xFFFF ? 0xFFFF : static_cast<int64_t>(tenths);
}

// A whole number field of a stored sheet; anything else reads 0.
int64_t FieldInteger(const std::string& field) {
    const std::string text = BasicTrimBlanks(field);
    if (text.empty())
        return 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole field must be a number: "2100" gives 2100, but "2100x" gives 0. An overflowing
    // number stays at the limit strtoll returns, and for a sheet side TagOfTenths then clamps it.
    return *end == '\0' ? value : 0;
}

// Quotes inside the name are dropped, not doubled, so the only quotes in the field are the two
// that enclose it.
std::string QuotedWhenNeeded(const std::string& name) {
    if (name.find_first_of(",\"") == std::string::npos)
        return name;
    std::string quoted = "\"";
    for (char c : name) {
        if (c != '"')
            quoted += c;
    }
    return quoted + "\"";
}

// AcceptOK writes this path, and MakeBlankPanel copies and deletes it, so they must share one
// definition.
std::string PanelFile() {
    return TempFolder() + "panel.emf";
}

std::string SizeInUnit(double millimetres) {
    return FormatFixed(MillimetresToPaperSizeUnit(millimetres), 2);
}

// A text that is no number returns false and leaves the output as it was.
bool ParseTypedSize(const QLineEdit* edit, double& millimetres) {
    double value = 0;
    if (!nOS::OS().TryTextToReal(edit->text().toStdString(), value))
        return false;
    millimetres = PaperSizeUnitToMillimetres(value);
    return true;
}

} // namespace

int32_t SheetSizeTag(double widthMm, double heightMm) {
    return TagOfTenths(TenthsOf(widthMm), TenthsOf(heightMm));
}

int SheetTagWidth(int32_t tag) {
    return static_cast<int>(static_cast<uint32_t>(tag) & 0xFFFF);
}

// The cast to unsigned keeps the shift from copying the sign bit down, so heights of 32768 tenths
// and more come back positive.
int SheetTagHeight(int32_t tag) {
    return static_cast<int>(static_cast<uint32_t>(tag) >> 16);
}

void ListSheetSizes(TTaggedList& list, bool withExtras) {
    list.clear();
    const std::string config = PathOfConfigFile();
    // The positions of the two extras matter: the frame first selects row 1, the printer paper,
    // and MatchingSheetIndex falls back to entry 0, the custom size.
    if (withExtras) {
        const double customWidth = IniDoubleOr(config, "Printer", "custom width", 210);
        const double customHeight = IniDoubleOr(config, "Printer", "custom height", 210);
        list.push_back({"custom", SheetSizeTag(customWidth, customHeight)});
        double paperWidth = 0;
        double paperHeight = 0;
        // The printer manager's page (its default A4 page without a printer); without the
        // manager, what the print service reports.
        const Tprint* printer = PrintManager();
        if (printer != nullptr) {
            paperWidth = printer->PageWidth;
            paperHeight = printer->PageHeight;
        }
        // The print service is asked only when there is no manager, and it then fills the two
        // sides itself. If it fails too, the entry gets tag 0, which PaperBoxClick takes as "no
        // size known".
        const bool known = printer != nullptr || platform::CurrentPrinterPaperSize(paperWidth, paperHeight);
        list.push_back({"Current printer paper", known ? SheetSizeTag(paperWidth, paperHeight) : 0});
    }
    // A missing, unreadable, zero or negative count all lead to the built-in sheets below.
    const int64_t count = FieldInteger(platform::GetPrivateProfileString("Sheets", "sheets", "", config));
    if (count <= 0) {
        const std::string portrait = TextOfLayoutId(kPortraitTextId);
        const std::string landscape = TextOfLayoutId(kLandscapeTextId);
        for (const TbuiltInSheet& sheet : kBuiltInSheets) {
            list.push_back(
                {std::string(sheet.name) + " " + portrait, TagOfTenths(sheet.width, sheet.height)});
            // Landscape is the same sheet with its sides exchanged, so A4 becomes 2970 by 2100.
            list.push_back(
                {std::string(sheet.name) + " " + landscape, TagOfTenths(sheet.height, sheet.width)});
        }
        return;
    }
    // A damaged count reads no further than the keys the section holds.
    const int stored = IniCountWithin(config, "Sheets", count);
    for (int i = 1; i <= stored; ++i) {
        std::string text =
            platform::GetPrivateProfileString("Sheets", "sheet " + std::to_string(i), "", config);
        // The three fields are taken in separate statements because their order counts: name,
        // width, height. A side that is missing or no whole number becomes 0.
        const std::string name = TakeFirstField(text);
        const int64_t width = FieldInteger(TakeFirstField(text));
        const int64_t height = FieldInteger(TakeFirstField(text));
        list.push_back({name, TagOfTenths(width, height)});
    }
}

void ListPaperChoices(TTaggedList& list) {
    ListSheetSizes(list, true);
}

// Every entry given is stored, so a list made with the extras would save them as ordinary sheets.
// An empty list stores the count 0, which makes ListSheetSizes offer the built-in sizes again.
void SaveSheetSizes(const TTaggedList& list) {
    const std::string config = PathOfConfigFile();
    // The old section goes first; otherwise a shorter list would leave "sheet" keys of the longer
    // one behind.
    platform::DeleteProfileSection(config, "Sheets");
    IniWriteInteger(config, "Sheets", "sheets", static_cast<int64_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        const TTaggedText& entry = list[i];
        // Keys count from 1, as ListSheetSizes reads them, and a line looks like "A4
        // portrait,2100,2970".
        IniWriteText(config, "Sheets", "sheet " + std::to_string(i + 1),
                     QuotedWhenNeeded(entry.text) + "," + std::to_string(SheetTagWidth(entry.tag)) + "," +
                         std::to_string(SheetTagHeight(entry.tag)));
    }
}

int MatchingSheetIndex(const TTaggedList& list, double widthMm, double heightMm) {
    // The negated comparisons also turn a NaN side into kNoMatch.
    if (!(widthMm < kLargestMatchedSide) || !(heightMm < kLargestMatchedSide))
        return kNoMatch;
    // Comparing tags compares tenths of a millimetre, so a side of 209.98 mm, which rounds to
    // 2100, still finds a 210 mm sheet. That absorbs the rounding of sizes shown in other units.
    const int32_t tag = SheetSizeTag(widthMm, heightMm);
    int found = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].tag == tag)
            found = static_cast<int>(i);
    }
    // An empty list also gives 0, so the caller has to check the index against the number of rows.
    return found;
}

TEMFpanel::TEMFpanel(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("EMFpanel"));
    resize(kDesignedWidth, kDesignedHeight);
    // The unit settings must be loaded before the unit labels are filled and before the first size
    // is formatted, since both use the paper size unit.
    LoadUnitSettings(PathOfConfigFile(), "units", true);

    PaperBox = new QListWidget(this);
    PaperBox->setObjectName(QStringLiteral("PaperBox"));
    PaperBox->setGeometry(8, 8, 314, 146);
    SetOwnerDrawnRows(PaperBox, ScaledPixels(kRowHeight),
                      [this](TDC& dc, int index, const TRect& rectangle, int state) {
                          PaperBoxDrawItem(dc, index, rectangle, state);
                      });

    auto* widthLabel = new QLabel(QStringLiteral("Width"), this);
    widthLabel->setGeometry(8, 162, 60, 21);
    Width = new QLineEdit(this);
    Width->setObjectName(QStringLiteral("Width"));
    Width->setGeometry(70, 162, 100, 21);
    WidthUnit = new QLabel(this);
    WidthUnit->setGeometry(176, 162, 80, 21);
    auto* heightLabel = new QLabel(QStringLiteral("Height"), this);
    heightLabel->setGeometry(8, 190, 60, 21);
    Height = new QLineEdit(this);
    Height->setObjectName(QStringLiteral("Height"));
    Height->setGeometry(70, 190, 100, 21);
    HeightUnit = new QLabel(this);
    HeightUnit->setGeometry(176, 190, 80, 21);
    const QString unit = QString::fromStdString(PaperSizeUnitName());
    WidthUnit->setText(unit);
    HeightUnit->setText(unit);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 225, 314, 97);
    SetOwnerDrawnRows(ListBox1, ScaledPixels(kRowHeight),
                      [this](TDC& dc, int index, const TRect& rectangle, int state) {
                          ListBox1DrawItem(dc, index, rectangle, state);
                      });
    for (int i = 0; i < static_cast<int>(std::size(kPanelTypes)); ++i)
        AddTagged(ListBox1, kPanelTypes[i], i);

    // PaperBox is filled from m_sheets in the same order, so an index found in m_sheets is also a
    // row of PaperBox.
    ListPaperChoices(m_sheets);
    for (const TTaggedText& entry : m_sheets)
        AddTagged(PaperBox, entry.text, entry.tag);

    // MatchSheet selects rows while the user is typing. Without the flag, that selection would run
    // PaperBoxClick and overwrite the text being typed.
    QObject::connect(PaperBox, &QListWidget::currentRowChanged, this, [this] {
        if (!m_matching)
            PaperBoxClick();
    });
    // textEdited reports only the user's typing. The setText calls in ShowSize do not raise it, so
    // showing a sheet's size does not start a new match.
    QObject::connect(Width, &QLineEdit::textEdited, this, [this] { WidthChange(Width); });
    QObject::connect(Height, &QLineEdit::textEdited, this, [this] { WidthChange(Height); });

    // "Current printer paper" is the second entry of the choices.
    PaperBox->setCurrentRow(1);
    // If the printer paper is unknown, its tag is 0, and both edits stay empty and both sizes 0
    // until the user picks a sheet or types.
    PaperBoxClick();
}

void TEMFpanel::ShowSize() {
    Width->setText(QString::fromStdString(SizeInUnit(PanelWidth)));
    Height->setText(QString::fromStdString(SizeInUnit(PanelHeight)));
}

void TEMFpanel::PaperBoxClick() {
    const int index = PaperBox->currentRow();
    if (index < 0 || index >= PaperBox->count())
        return;
    const int32_t tag = TagAt(PaperBox, index);
    if (tag == 0)
        return;
    // Dividing by 10.0 keeps the tenth: 2975 becomes 297.5 mm.
    PanelWidth = SheetTagWidth(tag) / 10.0;
    PanelHeight = SheetTagHeight(tag) / 10.0;
    ShowSize();
}

// Works from the two texts, not from PanelWidth and PanelHeight, because WidthChange calls it
// before storing the typed side. Both texts must parse. With millimetres as the unit, 210 and 297
// select A4 portrait among the built-in sheets, while 200 and 297 match none of them and fall back
// to the first row.
void TEMFpanel::MatchSheet() {
    double width = 0;
    double height = 0;
    if (!ParseTypedSize(Width, width) || !ParseTypedSize(Height, height))
        return;
    const int index = MatchingSheetIndex(m_sheets, width, height);
    if (index == kNoMatch || index >= PaperBox->count())
        return;
    // setCurrentRow emits its signal before it returns, so raising the flag around this one call
    // is enough.
    m_matching = true;
    PaperBox->setCurrentRow(index);
    m_matching = false;
}

void TEMFpanel::WidthChange(QLineEdit* sender) {
    if (sender == nullptr || !sender->hasFocus())
        return;
    double typed = 0;
    if (!ParseTypedSize(sender, typed))
        return;
    MatchSheet();
    // Only the typed side is stored. The other keeps its value in millimetres rather than being
    // read back from text rounded to two decimals.
    if (sender == Width)
        PanelWidth = typed;
    else
        PanelHeight = typed;
}

void TEMFpanel::AcceptOK(QObject*) {
    // The cast gives null when the frame does not stand in a TKTdlg; the blank panel is then still
    // written, but no dialog is closed.
    auto* dialog = dynamic_cast<TKTdlg*>(window());
    if (BlankPanel && !SaveBlankEmf(PanelFile(), PanelWidth, PanelHeight)) {
        ShowError("The blank panel could not be written to " + PanelFile());
        return;
    }
    if (dialog != nullptr)
        dialog->SetModalResult(mrOk);
}

void TEMFpanel::PaperBoxDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    if (index < 0 || index >= PaperBox->count())
        return;
    const TListItemInfo item{PaperBox->item(index)->text().toStdString(), index, TagAt(PaperBox, index),
                             PaperBox->isEnabled(), false};
    DrawListEntry(dc, "TListBox", item, rectangle, state);
}

void TEMFpanel::ListBox1DrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    if (index < 0 || index >= ListBox1->count())
        return;
    const TListItemInfo item{ListBox1->item(index)->text().toStdString(), index, TagAt(ListBox1, index),
                             ListBox1->isEnabled(), false};
    DrawListEntry(dc, "TListBox", item, rectangle, state);
}

bool AskPanelSize(double& width, double& height, int& panelType) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Sheet or panel size"));
    auto* frame = new TEMFpanel;
    dialog.PlaceFrame(frame);
    frame->ListBox1->setCurrentRow(kWithMainMap);
    dialog.OnOK = [frame](QObject* sender) { frame->AcceptOK(sender); };
    if (dialog.exec() != mrOk)
        return false;
    // The results are set only after OK, so cancelling leaves the caller's values alone. They are
    // read from the frame while the dialog is still in scope.
    width = frame->PanelWidth;
    height = frame->PanelHeight;
    // With no row selected currentRow is -1, which becomes 0, the blank panel.
    panelType = std::max(0, frame->ListBox1->currentRow());
    return true;
}

void MakeBlankPanel(std::string& file) {
    file.clear();
    bool accepted = false;
    {
        // The inner block ends the dialog's life before the save picker opens, so only the
        // accepted flag outlives it.
        TKTdlg dialog;
        dialog.setWindowTitle(QStringLiteral("Sheet or panel size"));
        auto* frame = new TEMFpanel;
        frame->BlankPanel = true;
        frame->resize(frame->width(), kBlankPanelClientHeight);
        frame->ListBox1->hide();
        dialog.PlaceFrame(frame);
        dialog.OnOK = [frame](QObject* sender) { frame->AcceptOK(sender); };
        accepted = dialog.exec() == mrOk;
    }
    if (accepted) {
        std::string name;
        // The order of the tests matters: nothing is copied without a chosen name, and the name is
        // reported only once the copy has succeeded.
        if (ChooseSaveFile(kGeneralSlot, name, "emf") && CopyFileChecked(PanelFile(), name))
            file = name;
    }
    DeleteFileIfThere(PanelFile());
}
