// SPDX-License-Identifier: GPL-3.0-or-later
// The legend editor frame, its caption editor and the dialog that hosts it.
#include "layout/nDlgLeg.h"

#include "app/nEMFframe.h"
#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "styles/nDlgFont.h"
#include "styles/nStyleFile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Edits one Tleg held in memory: its item list, caption and title fonts, title, width and margin.
// The constructor loads the legend and builds the item page, while TabChanged builds the other
// pages when they are first opened. A grid row number is also an index into m_legend->items, so
// the handlers change that vector first and then call FillGrid to bring the table back in step.
// Font flags and colours live in members of the frame until TakeFontFlags copies them to the
// legend, which must happen before it is saved or drawn. EditLegend hosts the frame and writes the
// real ini section only after OK.
constexpr int kSampleColumn = 0;
constexpr int kCaptionColumn = 1;
constexpr int kSampleColumnWidth = 64;
constexpr int kRowHeight = 30;
constexpr double kGridUnitsPerMM = 3;
// The values serve both as tab tags and as positions in the page stack. TabChanged hands a tag
// straight to setCurrentIndex, so the pages must be added to the stack in this order.
enum PageIndex { ItemsPage = 0, CaptionFontPage = 1, TitlePage = 2, PreviewPage = 3 };

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string LegendTempIni() {
    return TempFolder() + "legtemp.ini";
}

std::string LegendTempEmf() {
    return TempFolder() + "legtemp.emf";
}

} // namespace

// Tells whether objects drawn with this style carry a label. Lines and polygons have a byte that
// is non-zero when labels are on, but for points bit 0 works the other way round: flags of 0 or 2
// show the label, 1 or 3 hide it. Any other kind has no label.
bool StyleShowsLabel(int32_t kind, const TStyleRec& style) {
    if (kind == LegendLine)
        return style.Byte(StyleOffset::LabelLines) != 0;
    if (kind == LegendPolygon)
        return style.Byte(StyleOffset::LabelPolygons) != 0;
    if (kind == LegendPoint)
        return (style.Byte(StyleOffset::SymbolLabelFlags) & 1) == 0;
    return false;
}

// Both strings are input and output, and they change only when the dialog is closed with OK. If
// the style shows no label, the label field is disabled and objectLabel keeps its old text, so it
// is still there should the item later get a labelled style.
bool EditCaption(std::string& caption, std::string& objectLabel, int32_t kind, const TStyleRec& style) {
    TKTdlg dialog;
    dialog.setWindowTitle("Edit caption");
    auto* frame = new QWidget;
    frame->setObjectName("EditCaptionFrame");
    auto* layout = new QGridLayout(frame);
    auto* captionLabel = new QLabel("Caption", frame);
    auto* captionField = new QLineEdit(Q(caption), frame);
    captionField->setObjectName("Caption");
    auto* labelLabel = new QLabel("Object label", frame);
    auto* labelField = new QLineEdit(Q(objectLabel), frame);
    labelField->setObjectName("ObjectLabel");
    const bool labelled = StyleShowsLabel(kind, style);
    labelLabel->setEnabled(labelled);
    labelField->setEnabled(labelled);
    layout->addWidget(captionLabel, 0, 0);
    layout->addWidget(captionField, 0, 1);
    layout->addWidget(labelLabel, 1, 0);
    layout->addWidget(labelField, 1, 1);
    frame->resize(320, 70);
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return false;
    caption = captionField->text().toStdString();
    if (labelled)
        objectLabel = labelField->text().toStdString();
    return true;
}

// The order of construction matters: the style names feed both the default caption and the style
// list, the list needs the grid's viewport, and FillGrid needs the grid and all its buttons.
TDlgLeg::TDlgLeg(QWidget* owner, const std::string& iniFile, const std::string& section,
                 const std::string& styleSetFile)
    : QWidget(owner), m_legend(std::make_unique<Tleg>(iniFile, section, styleSetFile)) {
    setObjectName("TDlgLeg");
    resize(420, 360);
    const int32_t styles = StyleCount(styleSetFile);
    // An index in styleNames is used as the style number everywhere else, so a name is added for
    // every style, whatever the read gave. Style numbers are 16 bits wide; beyond 0xFFFF the cast
    // would wrap round to 0 and read the first names again.
    for (int32_t n = 0; n < styles && n <= 0xFFFF; ++n) {
        std::string name;
        ReadStyleName(styleSetFile, static_cast<uint16_t>(n), name);
        styleNames.push_back(name);
    }
    // A caption is stored as caption text, a bar and a sample label. With a first style called
    // Road this gives "Road|Abc", and with no styles at all "|Abc". It matches NewItem, which
    // gives each new item style 0.
    newItemCaption = (styleNames.empty() ? std::string() : styleNames.front()) + "|Abc";
    // The font pages edit these copies through pointers handed to Bind. They are filled here, so
    // TakeFontFlags writes back the loaded values even if no font page is ever opened.
    m_bold = m_legend->bold ? 1 : 0;
    m_italic = m_legend->italic ? 1 : 0;
    m_titleBold = m_legend->titleBold ? 1 : 0;
    m_titleItalic = m_legend->titleItalic ? 1 : 0;
    m_colour = static_cast<TColorRef>(m_legend->fontColour);
    m_titleColour = static_cast<TColorRef>(m_legend->titleFontColour);

    auto* outer = new QVBoxLayout(this);
    tabs = new TownerDrawTabs(this);
    tabs->AddTaggedTab("Legend items", ItemsPage);
    tabs->AddTaggedTab("Caption font", CaptionFontPage);
    tabs->AddTaggedTab("Title", TitlePage);
    tabs->AddTaggedTab("Preview", PreviewPage);
    pages = new QStackedWidget(this);
    outer->addWidget(tabs);
    outer->addWidget(pages, 1);

    // Legend items.
    auto* items = new QWidget(pages);
    auto* itemsLayout = new QVBoxLayout(items);
    grid = new QTableWidget(0, 2, items);
    grid->setObjectName("Grid");
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Both delegates paint from m_legend->items and not from the table's own cells, so a change to
    // an item shows only after the viewport is repainted.
    grid->setItemDelegateForColumn(
        kSampleColumn,
        new TownerDrawDelegate(grid, kRowHeight, [this](TDC& dc, int row, const TRect& r, int state) {
            DrawSampleCell(dc, row, r, state);
        }));
    grid->setItemDelegateForColumn(
        kCaptionColumn,
        new TownerDrawDelegate(grid, kRowHeight, [this](TDC& dc, int row, const TRect& r, int state) {
            DrawCaptionCell(dc, row, r, state);
        }));
    itemsLayout->addWidget(grid, 1);
    auto* buttons = new QGridLayout;
    newPolygon = new QPushButton("New polygon item", items);
    newLine = new QPushButton("New line item", items);
    newPoint = new QPushButton("New point item", items);
    deleteItem = new QPushButton("Delete item", items);
    moveUp = new QPushButton("Move up", items);
    moveDown = new QPushButton("Move down", items);
    buttons->addWidget(newPolygon, 0, 0);
    buttons->addWidget(newLine, 0, 1);
    buttons->addWidget(newPoint, 0, 2);
    buttons->addWidget(deleteItem, 1, 0);
    buttons->addWidget(moveUp, 1, 1);
    buttons->addWidget(moveDown, 1, 2);
    itemsLayout->addLayout(buttons);
    connect(newPolygon, &QPushButton::clicked, this, [this] { NewItem(LegendPolygon); });
    connect(newLine, &QPushButton::clicked, this, [this] { NewItem(LegendLine); });
    connect(newPoint, &QPushButton::clicked, this, [this] { NewItem(LegendPoint); });
    connect(deleteItem, &QPushButton::clicked, this, [this] { DeleteItem(); });
    connect(moveUp, &QPushButton::clicked, this, [this] { MoveItem(-1); });
    connect(moveDown, &QPushButton::clicked, this, [this] { MoveItem(1); });
    connect(grid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { CellClicked(row, column); });
    connect(grid, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });

    // Being a child of the viewport, the list shares the coordinates that visualItemRect returns,
    // so CellClicked can lay it over a cell without converting them.
    styleList = new TownerDrawCombo(grid->viewport());
    styleList->setObjectName("StyleList");
    for (const std::string& name : styleNames)
        styleList->addItem(Q(name));
    // Every style is drawn as the kind of item being edited, so a line item gets line samples for
    // all styles. Without a valid m_editRow there is no kind to draw, and the row is left
    // unpainted.
    styleList->SetOwnerDrawnRows(kRowHeight, [this](TDC& dc, int index, const TRect& r, int state) {
        if (m_editRow < 0 || static_cast<size_t>(m_editRow) >= m_legend->items.size())
            return;
        SelectNewBrush(dc, (state & kItemSelected) != 0 ? BaseHighlight : BaseWhite);
        FillWholeRect(dc, r);
        RestoreWhiteBrush(dc);
        TStyleRec record;
        ReadStyle(record, m_legend->styleSetFile, index);
        // The sample is cut off at the right edge of a narrow row. For a row from 0 to 200 it
        // spans 0 to 64 and the name starts at 68; for a row ending at 50 it stops at 50.
        const TRect sample{r.left, r.top, std::min(r.right, r.left + kSampleColumnWidth), r.bottom};
        m_legend->DrawSample(dc, platform::CanvasRect{sample.left, sample.top, sample.right, sample.bottom},
                             index, m_legend->items[static_cast<size_t>(m_editRow)].kind, record,
                             kGridUnitsPerMM, "Abc");
        dc.SetTextColour(0);
        dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
        dc.SetTextAlign(platform::AlignLeft | platform::AlignTop);
        dc.TextOut(sample.right + 4, r.top + 2, styleNames[static_cast<size_t>(index)]);
    });
    styleList->hide();
    // The activated signal comes only from a choice by the user, and also when the current entry
    // is picked again. The setCurrentIndex call in CellClicked therefore does not count as a
    // choice.
    connect(styleList, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { StyleChosen(index); });
    pages->addWidget(items);

    // These pages stay empty until TabChanged fills them, but they must be in the stack now so
    // that its positions agree with PageIndex.
    m_captionFontPage = new QWidget(pages);
    m_titlePage = new QWidget(pages);
    m_previewPage = new QWidget(pages);
    pages->addWidget(m_captionFontPage);
    pages->addWidget(m_titlePage);
    pages->addWidget(m_previewPage);
    // Set only once the stack holds all four pages, because TabChanged fills and switches them.
    tabs->OnChange = [this](int index) { TabChanged(index); };

    FillGrid();
    // The column widths follow the frame's final size, known once the shell has placed it.
    m_columnTimer = new QTimer(this);
    // Fires once, 100 ms after construction, and replaces the provisional widths set below, which
    // come from the frame's initial size. At a width of 420 the caption column first gets 420 - 70
    // = 350; it never gets less than 40.
    m_columnTimer->setSingleShot(true);
    m_columnTimer->setInterval(100);
    connect(m_columnTimer, &QTimer::timeout, this, [this] {
        grid->setColumnWidth(kSampleColumn, kSampleColumnWidth);
        grid->setColumnWidth(kCaptionColumn, std::max(40, grid->width() - 70));
    });
    m_columnTimer->start();
    grid->setColumnWidth(kSampleColumn, kSampleColumnWidth);
    grid->setColumnWidth(kCaptionColumn, std::max(40, width() - 70));
}

TDlgLeg::~TDlgLeg() = default;

// Paints on white whether or not the row is selected, so the sample keeps the same background. The
// style is read from the style set file at each paint, and the label part of the caption serves as
// the sample's text.
void TDlgLeg::DrawSampleCell(TDC& dc, int row, const TRect& r, int) {
    if (row < 0 || static_cast<size_t>(row) >= m_legend->items.size())
        return;
    SelectNewBrush(dc, BaseWhite);
    FillWholeRect(dc, r);
    const TlegEntry& entry = m_legend->items[static_cast<size_t>(row)];
    TStyleRec record;
    ReadStyle(record, m_legend->styleSetFile, entry.style);
    m_legend->DrawSample(dc, platform::CanvasRect{r.left, r.top, r.right, r.bottom}, entry.style, entry.kind,
                         record, kGridUnitsPerMM, LegendLabelPart(entry.caption));
}

// Draws only the caption part; the label part appears in the sample cell. The selection is shown
// here alone, by the highlight brush.
void TDlgLeg::DrawCaptionCell(TDC& dc, int row, const TRect& r, int state) {
    if (row < 0 || static_cast<size_t>(row) >= m_legend->items.size())
        return;
    SelectNewBrush(dc, (state & kItemSelected) != 0 ? BaseHighlight : BaseWhite);
    FillWholeRect(dc, r);
    RestoreWhiteBrush(dc);
    dc.SetTextColour(0);
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.SetTextAlign(platform::AlignLeft | platform::AlignTop);
    dc.TextOut(r.left + 2, r.top + 2, LegendCaptionPart(m_legend->items[static_cast<size_t>(row)].caption));
}

// Brings the table in step with m_legend->items and must follow every change to that vector.
// Existing cells are reused and only missing ones are created.
void TDlgLeg::FillGrid() {
    // Remembered before setRowCount, which can move the current cell when it removes rows.
    const int selected = grid->currentRow();
    grid->setRowCount(static_cast<int>(m_legend->items.size()));
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            // Each cell needs an item even though the delegates do the painting: selectedItems in
            // UpdateButtons reports only cells that have one, and CellClicked asks for the
            // rectangle of one.
            if (grid->item(row, column) == nullptr)
                grid->setItem(row, column, new QTableWidgetItem);
        }
        grid->item(row, kCaptionColumn)
            ->setText(Q(LegendCaptionPart(m_legend->items[static_cast<size_t>(row)].caption)));
    }
    // Applies when the current row fell off the end. After deleting row 4 of rows 0 to 4 the count
    // is 4, so row 3 becomes current. With no rows left the target is -1, which leaves no current
    // cell.
    if (selected >= grid->rowCount())
        grid->setCurrentCell(grid->rowCount() - 1, kCaptionColumn);
    // A new style or label may leave the table text unchanged, so the repaint is asked for
    // explicitly.
    grid->viewport()->update();
    UpdateButtons();
}

// A current row can exist with nothing selected, so both are checked before a button is enabled.
// With a single row, both move buttons stay disabled.
void TDlgLeg::UpdateButtons() {
    const int row = grid->currentRow();
    const int rows = grid->rowCount();
    const bool selected = row >= 0 && row < rows && !grid->selectedItems().isEmpty();
    deleteItem->setEnabled(selected);
    moveUp->setEnabled(selected && row > 0);
    moveDown->setEnabled(selected && row < rows - 1);
}

// The item goes to the end of the legend with style 0, and the current row stays where it was.
void TDlgLeg::NewItem(int32_t kind) {
    m_legend->items.push_back(TlegEntry{newItemCaption, kind, 0});
    FillGrid();
}

// The row number stays current after the erase, so the item that followed takes over the
// selection. Deleting row 1 of five leaves row 1 current, now showing the former row 2; deleting
// the last row is handled in FillGrid.
void TDlgLeg::DeleteItem() {
    const int row = grid->currentRow();
    if (row < 0 || static_cast<size_t>(row) >= m_legend->items.size())
        return;
    m_legend->items.erase(m_legend->items.begin() + row);
    FillGrid();
    if (m_legend->items.empty())
        grid->clearSelection();
    UpdateButtons();
}

// Swaps the current item with its neighbour; step is -1 for up and 1 for down. A target outside
// the list changes nothing, so the first item cannot go up nor the last one down.
void TDlgLeg::MoveItem(int step) {
    const int row = grid->currentRow();
    const int target = row + step;
    const int rows = static_cast<int>(m_legend->items.size());
    if (row < 0 || row >= rows || target < 0 || target >= rows)
        return;
    std::swap(m_legend->items[static_cast<size_t>(row)], m_legend->items[static_cast<size_t>(target)]);
    FillGrid();
    // The selection follows the moved item, so repeated clicks carry the same item further.
    grid->setCurrentCell(target, kCaptionColumn);
    UpdateButtons();
}

// Choosing a style replaces the whole stored caption, including any label part, with the style's
// name. A number beyond the known names gives an empty caption, and a negative one is ignored.
void TDlgLeg::ChooseStyle(int row, int styleNumber) {
    if (row < 0 || static_cast<size_t>(row) >= m_legend->items.size() || styleNumber < 0)
        return;
    TlegEntry& entry = m_legend->items[static_cast<size_t>(row)];
    entry.style = static_cast<uint16_t>(styleNumber);
    entry.caption = static_cast<size_t>(styleNumber) < styleNames.size()
                        ? styleNames[static_cast<size_t>(styleNumber)]
                        : std::string();
    FillGrid();
}

// The row must be used before it is reset. Setting it to -1 afterwards marks that no style is
// being chosen, which also stops the list's painter.
void TDlgLeg::StyleChosen(int index) {
    ChooseStyle(m_editRow, index);
    styleList->hide();
    m_editRow = -1;
}

// Splits the stored caption, lets the user edit both parts and joins them again with a bar, so
// "Road|A1" is edited as "Road" and "A1". The bar is written even when the label is empty. Returns
// false, with the item unchanged, when the row is invalid or the edit is cancelled.
bool TDlgLeg::EditRowCaption(int row) {
    if (row < 0 || static_cast<size_t>(row) >= m_legend->items.size())
        return false;
    TlegEntry& entry = m_legend->items[static_cast<size_t>(row)];
    std::string caption = LegendCaptionPart(entry.caption);
    std::string label = LegendLabelPart(entry.caption);
    TStyleRec record;
    // EditCaption needs the style record to decide whether the label can be edited.
    ReadStyle(record, m_legend->styleSetFile, entry.style);
    if (!EditCaption(caption, label, entry.kind, record))
        return false;
    entry.caption = caption + "|" + label;
    FillGrid();
    return true;
}

// A click in the sample column opens the style list over that cell; a click in the caption column
// opens the caption dialog.
void TDlgLeg::CellClicked(int row, int column) {
    UpdateButtons();
    if (row < 0 || static_cast<size_t>(row) >= m_legend->items.size())
        return;
    if (column == kSampleColumn) {
        // Set before the list is shown, since its painter takes the item's kind from this row and
        // StyleChosen applies the choice to it.
        m_editRow = row;
        const QRect cell = grid->visualItemRect(grid->item(row, kSampleColumn));
        // The list is at least half as wide as the viewport, to leave room for the names beside
        // the samples: a 64 wide cell in a 400 wide viewport gets a list of 200.
        styleList->setGeometry(cell.left(), cell.top(), std::max(cell.width(), grid->viewport()->width() / 2),
                               cell.height());
        styleList->setCurrentIndex(m_legend->items[static_cast<size_t>(row)].style);
        styleList->show();
        styleList->showPopup();
        return;
    }
    EditRowCaption(row);
}

// The reverse of the copying in the constructor. Anything that saves or draws the legend must call
// this first, or it would use old flags and colours.
void TDlgLeg::TakeFontFlags() {
    Tleg& legend = *m_legend;
    legend.bold = m_bold != 0;
    legend.italic = m_italic != 0;
    legend.titleBold = m_titleBold != 0;
    legend.titleItalic = m_titleItalic != 0;
    legend.fontColour = static_cast<int32_t>(m_colour);
    legend.titleFontColour = static_cast<int32_t>(m_titleColour);
}

// Fills an empty page with a font frame, plus the title field for the title font. Flags and
// colours go through the bound members, while the font name and size reach the legend through
// OnChange.
void TDlgLeg::BuildFontPage(QWidget* page, bool titleFont) {
    auto* layout = new QVBoxLayout(page);
    auto* frame = new TDlgFont(page);
    Tleg& legend = *m_legend;
    if (titleFont) {
        m_titleFont = frame;
        frame->Bind(legend.titleFont, &m_titleBold, legend.titleFontSize, &m_titleColour, &m_titleItalic);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("Title (if any)", page));
        titleField = new QLineEdit(Q(legend.title), page);
        titleField->setObjectName("Title");
        row->addWidget(titleField, 1);
        layout->addLayout(row);
        // The title goes straight into the legend at each keystroke, so it needs no copying on OK.
        connect(titleField, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_legend->title = text.toStdString(); });
    } else {
        m_captionFont = frame;
        frame->Bind(legend.font, &m_bold, legend.fontSize, &m_colour, &m_italic);
    }
    frame->OnChange = [this, titleFont](TDlgFont& changed) {
        if (titleFont) {
            m_legend->titleFont = changed.FontName;
            m_legend->titleFontSize = changed.Height;
        } else {
            m_legend->font = changed.FontName;
            m_legend->fontSize = changed.Height;
        }
        TakeFontFlags();
    };
    layout->addWidget(frame);
    layout->addStretch(1);
}

// The fields get their text before their signals are connected, so building the page draws
// nothing. TabChanged calls RenewPreview once the page is in place.
void TDlgLeg::BuildPreviewPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    preview = new TemfFrame(page);
    preview->ZoomButtons = false;
    layout->addWidget(preview, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Width of legend", page));
    widthField = new QLineEdit(Q(LineWidthText(m_legend->width)), page);
    widthField->setObjectName("Width");
    row->addWidget(widthField);
    row->addWidget(new QLabel(Q(LineWidthUnitName()), page));
    row->addWidget(new QLabel("Margin", page));
    marginField = new QLineEdit(Q(LineWidthText(m_legend->margin)), page);
    marginField->setObjectName("Margin");
    row->addWidget(marginField);
    row->addWidget(new QLabel(Q(LineWidthUnitName()), page));
    layout->addLayout(row);
    saveEmf = new QPushButton("Save to Enhanced Metafile (*.emf)", page);
    layout->addWidget(saveEmf);
    connect(widthField, &QLineEdit::textChanged, this, [this] { WidthOrMarginChanged(); });
    connect(marginField, &QLineEdit::textChanged, this, [this] { WidthOrMarginChanged(); });
    connect(saveEmf, &QPushButton::clicked, this, [this] { SaveEmfAs(); });
}

// Runs at each keystroke. A field whose text parses to kNoLineWidth leaves the legend's last value
// in force, and the two fields are judged separately, so a half-typed width does not hold back a
// new margin.
void TDlgLeg::WidthOrMarginChanged() {
    if (preview == nullptr)
        return;
    const double width = ParseLineWidth(widthField->text().toStdString());
    const double margin = ParseLineWidth(marginField->text().toStdString());
    if (width != kNoLineWidth)
        m_legend->width = width;
    if (margin != kNoLineWidth)
        m_legend->margin = margin;
    RenewPreview();
}

// Also used by SaveEmfAs, which needs the metafile to be up to date.
void TDlgLeg::RenewPreview() {
    TakeFontFlags();
    // The previews write only these temporary files: the legend's own section is written by the
    // caller, on OK.
    m_legend->SaveToIni(LegendTempIni(), "legend");
    m_legend->WriteEmf(LegendTempEmf());
    if (preview)
        preview->ShowFile(LegendTempEmf());
}

// Draws the legend afresh and copies the temporary metafile to the chosen place. Cancelling the
// file picker leaves everything as it was.
void TDlgLeg::SaveEmfAs() {
    std::string target;
    if (!ChooseSaveFile(5, target, "emf"))
        return;
    RenewPreview();
    if (!platform::CopyFileReplacing(LegendTempEmf(), target))
        ShowError(target + ": the legend cannot be written");
}

// A null frame or preview pointer means that the page has not been built yet, so each page is
// built once and keeps its contents on later visits.
void TDlgLeg::TabChanged(int index) {
    const int tag = tabs->TagOfTab(index);
    if (tag == CaptionFontPage && m_captionFont == nullptr)
        BuildFontPage(m_captionFontPage, false);
    else if (tag == TitlePage && m_titleFont == nullptr)
        BuildFontPage(m_titlePage, true);
    else if (tag == PreviewPage && preview == nullptr)
        BuildPreviewPage(m_previewPage);
    pages->setCurrentIndex(tag);
    // Redrawn at every visit, because items, fonts or title may have changed on the other pages.
    if (tag == PreviewPage)
        RenewPreview();
    // The page just shown may need a different size. The callback is optional; EditLegend sets it.
    if (refit)
        refit();
}

// Returns true only if the user pressed OK and the section was saved, so false can mean either a
// cancel or a failed save. Cancelling drops the edits, which exist only in the frame's Tleg.
bool EditLegend(const std::string& iniFile, const std::string& section, const std::string& styleSetFile) {
    TKTdlg dialog;
    dialog.setWindowTitle("Edit legend");
    auto* frame = new TDlgLeg(nullptr, iniFile, section, styleSetFile);
    dialog.PlaceFrame(frame);
    // The callback holds a reference to the local dialog, so it may be called only while this
    // function is running.
    frame->refit = [&dialog] { dialog.RefitFrame(); };
    if (dialog.exec() != mrOk)
        return false;
    frame->TakeFontFlags();
    return frame->Legend().SaveToIni(iniFile, section);
}
