// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nDlgFrame.h"

#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "layout/nEasyPick.h"
#include "layout/nPageTemplates.h"
#include "styles/nDlgColour.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Edits a map frame definition through five tabbed pages that work on one record in memory. A page
// is built when its tab is first shown, and its controls hold references into the record, so the
// record object has to stay the same for the life of the editor. Loading a definition therefore
// fills that object in place, after which the tabs are thrown away and rebuilt. `OpenFrameEditor`
// wraps this in a dialog and writes the record to the page file only on OK.
constexpr int32_t kCollarType = 15;
constexpr int32_t kPlainType = 10;

// Built once, on the first call, and shared afterwards. The caption is the number itself, so a
// stored tint of 7, which is not among the rows, shows no selection and stays in the record until
// the user picks another.
const std::vector<std::pair<std::string, int32_t>>& TintRows() {
    static const std::vector<std::pair<std::string, int32_t>> rows = [] {
        std::vector<std::pair<std::string, int32_t>> made;
        for (int32_t tint : {3, 5, 8, 10, 12, 15, 20, 25, 30, 35, 40, 50, 60, 70, 80, 90, 100})
            made.emplace_back(std::to_string(tint), tint);
        return made;
    }();
    return rows;
}

} // namespace

QComboBox* MakeValueList(QWidget* owner, const std::vector<std::pair<std::string, int32_t>>& rows, int32_t stored,
                         std::function<void(int32_t)> onChoose) {
    auto* list = new QComboBox(owner);
    for (const auto& [caption, value] : rows)
        list->addItem(QString::fromStdString(caption), value);
    // `findData` gives -1 for a value not in the list, and that index clears the selection.
    list->setCurrentIndex(list->findData(stored));
    // `activated` comes only from the user's choice, so setting the index from code, as
    // `ShowBorder` does, never calls `onChoose`.
    QObject::connect(list, &QComboBox::activated, list, [list, onChoose](int row) {
        if (row >= 0 && onChoose)
            onChoose(list->itemData(row).toInt());
    });
    return list;
}

QLineEdit* MakePaperSizeEdit(QWidget* owner, double millimetres, std::function<void(double)> onChange) {
    auto* edit = new QLineEdit(QString::fromStdString(PaperSizeText(millimetres)), owner);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, onChange] {
        bool number = false;
        edit->text().trimmed().toDouble(&number);
        // The focus test ignores text set by code, which would otherwise write a rounded value
        // back into the record. Text that is not a plain number, such as an empty edit or "12 mm",
        // is passed over, and the record keeps its last value.
        if (edit->hasFocus() && number && onChange)
            onChange(ParsePaperSize(edit->text().trimmed().toStdString()));
    });
    return edit;
}

TDlgFrame::TDlgFrame(QWidget* owner, TKTdlg* dialog, const std::string& pageFile, const std::string& boxSection)
    : QWidget(owner), m_dialog(dialog), m_pageFile(pageFile), m_boxSection(boxSection),
      m_record(std::make_unique<Tframerec>(pageFile, boxSection)) {
    resize(480, 420);
    std::string stored;
    IniText(pageFile, boxSection, "frame-type", stored);
    // A box whose stored type reads "none" starts with a collar. The type has to be set before
    // `MakeTabs`, since the border page takes its check box from it.
    m_record->type = stored == "none" ? kCollarType : IniColour(pageFile, boxSection, "frame-type");
    auto* layout = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    layout->addWidget(Tabs);
    auto* buttons = new QHBoxLayout;
    auto* load = new QPushButton("Load frame definition from a file", this);
    auto* save = new QPushButton("Save frame definition to a file", this);
    buttons->addWidget(load);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    connect(load, &QPushButton::clicked, this, [this] { LoadDefinitionClick(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveDefinitionClick(); });
    connect(Tabs, &QTabWidget::currentChanged, this, [this](int index) { Page(index + 1); });
    MakeTabs();
}

TDlgFrame::~TDlgFrame() = default;

// Deleting the old holders leaves `WidthEdit` and the other border pointers dangling until the
// closing `Page(1)` sets them anew, so nothing may use them in between.
void TDlgFrame::MakeTabs() {
    // The pages go with their tabs, to be made again from the record.
    std::vector<QWidget*> holders;
    // `QTabWidget::clear` removes the tabs without deleting their widgets, so the holders are
    // collected first and deleted by hand.
    for (int k = 0; k < Tabs->count(); ++k)
        holders.push_back(Tabs->widget(k));
    // Removing and adding tabs changes the current index. With the signals blocked, `Page` is not
    // called while the tabs are only partly built.
    Tabs->blockSignals(true);
    Tabs->clear();
    for (QWidget* holder : holders)
        delete holder;
    // The cached pages were children of the deleted holders; an entry left here would make `Page`
    // return a dead widget.
    m_pages.fill(nullptr);
    const char* const captions[] = {"Border", "Grid", "Lat/Long", "Scale bars", "Text"};
    for (int number = 1; number <= 5; ++number) {
        auto* holder = new QWidget;
        new QVBoxLayout(holder);
        Tabs->addTab(holder, captions[number - 1]);
    }
    Tabs->blockSignals(false);
    Page(1);
}

// Numbers run from 1 to 5, one above the tab index, and slot 0 of `m_pages` stays unused. Any
// other number gives null, including the 0 that results from tab index -1.
QWidget* TDlgFrame::Page(int number) {
    if (number < 1 || number > 5)
        return nullptr;
    if (m_pages[static_cast<size_t>(number)])
        return m_pages[static_cast<size_t>(number)];
    QWidget* holder = Tabs->widget(number - 1);
    QWidget* page = nullptr;
    Tframerec& record = *m_record;
    switch (number) {
    case 1: {
        page = new QWidget(holder);
        auto* form = new QFormLayout(page);
        auto* widthRow = new QWidget(page);
        auto* widthLayout = new QHBoxLayout(widthRow);
        widthLayout->setContentsMargins(0, 0, 0, 0);
        WidthEdit = MakePaperSizeEdit(widthRow, record.borderWidth, [&record](double mm) { record.borderWidth = mm; });
        widthLayout->addWidget(WidthEdit);
        widthLayout->addWidget(new QLabel(QString::fromStdString(PaperSizeUnitName()), widthRow));
        form->addRow("Border width", widthRow);
        TintList = MakeValueList(page, TintRows(), record.tint, [&record](int32_t tint) { record.tint = tint; });
        form->addRow("% Tint", TintList);
        // The colour control works on a `TColorRef` while the record holds an `int32_t`, so this
        // member stands between them and the callback copies it back.
        m_borderColour = static_cast<TColorRef>(record.borderColour);
        BorderColour = new TDlgColour(page);
        // The colour frame places its controls itself: the layout keeps its made size.
        BorderColour->setMinimumSize(BorderColour->size());
        BorderColour->Bind("Border colour", &m_borderColour,
                           [this](TDlgColour&) { m_record->borderColour = static_cast<int32_t>(m_borderColour); });
        form->addRow(BorderColour);
        CollarBox = new QCheckBox("Include collar around frame", page);
        CollarBox->setChecked(record.type == kCollarType);
        form->addRow(CollarBox);
        connect(CollarBox, &QCheckBox::toggled, this, [this] { CollarClick(); });
        // The box was checked before its signal was connected, so the dependent controls are set
        // by this direct call. It comes last because `CollarClick` uses all the controls made
        // above.
        CollarClick();
        break;
    }
    case 2:
        page = MakeGridPage(holder, record);
        break;
    case 3:
        page = MakeGraticulePage(holder, record);
        break;
    case 4:
        page = MakeScaleBarPage(holder, record);
        break;
    case 5:
        page = MakeTextPage(holder, record);
        break;
    default:
        break;
    }
    holder->layout()->addWidget(page);
    m_pages[static_cast<size_t>(number)] = page;
    return page;
}

// Only two types leave this method, 15 and 10. It also runs when the border page is made, so any
// other stored type becomes 10 at that point. The width, tint and colour keep their values while
// they are disabled.
void TDlgFrame::CollarClick() {
    const bool collar = CollarBox->isChecked();
    m_record->type = collar ? kCollarType : kPlainType;
    WidthEdit->setEnabled(collar);
    TintList->setEnabled(collar);
    BorderColour->SetActive(collar);
}

// Does nothing until the border page exists.
void TDlgFrame::ShowBorder() {
    if (!WidthEdit)
        return;
    WidthEdit->setText(QString::fromStdString(PaperSizeText(m_record->borderWidth)));
    TintList->setCurrentIndex(TintList->findData(m_record->tint));
    m_borderColour = static_cast<TColorRef>(m_record->borderColour);
    BorderColour->SetColour(m_borderColour);
    CollarBox->setChecked(m_record->type == kCollarType);
}

void TDlgFrame::LoadDefinitionClick() {
    std::string file;
    if (!PickNamedFile("Choose map frame definition", PageTemplatesFolder(), "fra", file))
        return;
    // The record is filled in place, not replaced, which keeps references to it valid, such as the
    // one `OpenFrameEditor` holds.
    m_record->Load(file, "Frame");
    WidthEdit = nullptr;
    MakeTabs();
    ShowBorder();
}

void TDlgFrame::SaveDefinitionClick() {
    std::string file;
    if (!TypeFileName("Choose or name new map frame definition", PageTemplatesFolder(), "fra", file))
        return;
    // Writes the record as it stands, including changes not yet confirmed with OK in the editor.
    m_record->Save(file);
}

bool OpenFrameEditor(const std::string& pageFile, const std::string& boxSection, double scale, double centreY,
                     double centreX, double boxHeightMM, double boxWidthMM) {
    TKTdlg dialog;
    dialog.setWindowTitle("Frame editor");
    auto* frame = new TDlgFrame(nullptr, &dialog, pageFile, boxSection);
    // The record belongs to the frame, so this reference is good only while the frame lives. The
    // preview values are set after the constructor has filled the record and before the dialog is
    // shown. Note that `centreY` comes before `centreX` in the parameters.
    Tframerec& record = frame->Record();
    record.previewX = centreX;
    record.previewY = centreY;
    record.previewScale = scale;
    record.previewWidth = boxWidthMM;
    record.previewHeight = boxHeightMM;
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return false;
    record.Save(pageFile);
    return true;
}
