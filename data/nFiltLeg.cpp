// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nFiltLeg.h"

#include "app/nEMFframe.h"
#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "base/nTypes_colours.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "data/FilterFile.h"
#include "data/nFilterLegend.h"
#include "layout/nValue.h"
#include "platform/InputQuery.h"
#include "styles/nDlgFont.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

#include <algorithm>

namespace ff = filterfile;

namespace {

constexpr const char* kLegend = "legend";
constexpr const char* kFootnote = "footnote";
constexpr int kPreviewTab = 0;
constexpr int kItemColumn = 0;
constexpr int kSpaceColumn = 1;
constexpr int kCaptionColumn = 2;

std::string Text(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& fallback) {
    std::string text;
    IniTextOr(file, section, key, text, fallback);
    return text;
}

bool Is(const std::string& file, const std::string& section, const std::string& key, const char* value) {
    std::string text;
    IniLower(file, section, key, text);
    return text == value;
}

std::string JoinLines(const QStringList& lines) {
    std::string joined;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += '|';
        joined += lines[i].toStdString();
    }
    return joined;
}

// The keys of one of the two fonts and their defaults.
struct TfontKeys {
    const char* caption;
    const char* bold;
    const char* italic;
    const char* colour;
    const char* face;
    const char* height;
    double defaultHeight;
    bool boldUnlessNo; // the title is bold unless it says "no"
};

constexpr TfontKeys kTitleFont{
    "Title font", "title bold", "title italic", "title colour", "title font", "title height", 4.5, true};
constexpr TfontKeys kItemFont{"Legend font", "bold",        "italic", "font colour",
                              "font",        "font height", 3.5,      false};

} // namespace

TFiltLeg::TFiltLeg(QWidget* owner, const std::string& styleSet)
    : QWidget(owner), m_styleSet(styleSet.empty() ? StyleSetOfProject(PathOfConfigFile()) : styleSet) {
    Tabs = new QTabBar(this);
    Tabs->addTab("Preview");
    Tabs->addTab("Captions");
    Label2 = new QLabel("Width", this);
    Edit2 = new QLineEdit(this);
    Units1 = new QLabel(QString::fromStdString(PaperSizeUnitName()), this);
    Button1 = new QPushButton("Change title font", this);
    Button2 = new QPushButton("Change legend font", this);
    grid = new QTableWidget(this);
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels(
        {"Item", QString::fromStdString("Extra space\n" + PaperSizeUnitName()), "Caption"});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setMinimumHeight(ScaledPixels(36));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    CheckBox1 = new QCheckBox("Include undefined value", this);
    CheckBox2 = new QCheckBox("Include footnote", this);

    Tabs->setGeometry(0, 0, ScaledPixels(300), ScaledPixels(22));
    Label2->setGeometry(ScaledPixels(4), ScaledPixels(30), ScaledPixels(40), ScaledPixels(20));
    Edit2->setGeometry(ScaledPixels(48), ScaledPixels(28), ScaledPixels(60), ScaledPixels(22));
    Units1->setGeometry(ScaledPixels(112), ScaledPixels(30), ScaledPixels(80), ScaledPixels(20));
    Button1->setGeometry(ScaledPixels(200), ScaledPixels(26), ScaledPixels(140), ScaledPixels(23));
    Button2->setGeometry(ScaledPixels(200), ScaledPixels(52), ScaledPixels(140), ScaledPixels(23));
    CheckBox1->setGeometry(ScaledPixels(4), ScaledPixels(26), ScaledPixels(200), ScaledPixels(16));
    CheckBox2->setGeometry(ScaledPixels(4), ScaledPixels(42), ScaledPixels(200), ScaledPixels(16));

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button1Click(Button2); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { Edit2Change(); });
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) { TabsChange(i); });
    connect(grid, &QTableWidget::cellClicked, this, [this](int r, int c) { gridMouseDown(r + 1, c); });
}

void TFiltLeg::Bind(const std::string& filterFile) {
    m_bound = false;
    m_filter = filterFile;
    m_bands = std::max(0, IniColour(m_filter, ff::kFilter, ff::kBands));
    m_width = FilterLegendSize(m_filter).width;
    Edit2->setText(QString::fromStdString(PaperSizeText(m_width)));
    CheckBox1->setChecked(!Is(m_filter, kLegend, "include undefined", "no"));
    CheckBox2->setChecked(Is(m_filter, kLegend, "include footnote", "yes"));
    if (view == nullptr) {
        view = new TemfFrame(this);
        view->ZoomButtons = false;
    }
    const int viewTop = CheckBox1->y() + ScaledPixels(20);
    view->setGeometry(0, viewTop, width(), std::max(0, height() - viewTop));
    SetRows();
    m_bound = true;
    Refresh();
    TabsChange(Tabs->currentIndex());
}

void TFiltLeg::WriteFlags() {
    IniWriteYesNo(m_filter, kLegend, "include undefined", CheckBox1->isChecked());
    IniWriteYesNo(m_filter, kLegend, "include footnote", CheckBox2->isChecked());
}

void TFiltLeg::Refresh() {
    if (m_filter.empty())
        return;
    WriteFlags();
    const std::string preview = FilterLegendPreviewFile();
    if (MakeFilterLegend(m_filter, m_styleSet, preview, FillsOnly))
        m_preview = preview;
    else
        m_preview.clear();
    if (view != nullptr) {
        view->ZoomButtons = false;
        view->ShowFile(m_preview);
    }
}

void TFiltLeg::SetRows() {
    int rows = m_bands + 2; // header and title
    if (CheckBox1->isChecked())
        ++rows;
    if (CheckBox2->isChecked())
        ++rows;
    grid->setRowCount(rows - 1); // the header row is the widget's own
    ShowCells();
}

std::string TFiltLeg::SectionOfRow(int row) const {
    if (row == 1)
        return kLegend;
    if (row >= 2 && row <= m_bands + 1)
        return ff::BandSection(m_bands + 2 - row);
    int next = m_bands + 2;
    if (CheckBox1->isChecked()) {
        if (row == next)
            return ff::kUndefined;
        ++next;
    }
    if (CheckBox2->isChecked() && row == next)
        return kFootnote;
    return {};
}

void TFiltLeg::ShowCells() {
    const QColor fixed = QColor::fromRgb(platform::RedOf(UiButtonFace), platform::GreenOf(UiButtonFace),
                                         platform::BlueOf(UiButtonFace));
    for (int row = 1; row <= grid->rowCount(); ++row) {
        const std::string section = SectionOfRow(row);
        std::string item;
        if (section == kLegend)
            item = "Title";
        else if (section == ff::kUndefined)
            item = "Null";
        else if (section == kFootnote)
            item = "Note";
        else
            item = std::to_string(m_bands + 2 - row);
        auto* itemCell = new QTableWidgetItem(QString::fromStdString(item));
        itemCell->setBackground(fixed);
        grid->setItem(row - 1, kItemColumn, itemCell);

        std::string space = "none";
        if (section != kLegend)
            IniText(m_filter, section, "space", space);
        space = space == "none" ? std::string() : PaperSizeText(IniReal(m_filter, section, "space"));
        grid->setItem(row - 1, kSpaceColumn, new QTableWidgetItem(QString::fromStdString(space)));

        // A caption stored as a text block is not shown here.
        QString caption;
        if (IniReal(m_filter, section, "data size") <= 0)
            caption = QString::fromStdString(Text(m_filter, section, ff::kCaption, "")).split('|').join('\n');
        grid->setItem(row - 1, kCaptionColumn, new QTableWidgetItem(caption));
        const int lines = std::max<int>(1, static_cast<int>(caption.count('\n')) + 1);
        grid->setRowHeight(row - 1, row == 1 ? ScaledPixels(20) : std::max(ScaledPixels(20), 14 * lines + 6));
    }
}

void TFiltLeg::CheckBox1Click() {
    WriteFlags();
    SetRows();
    if (m_bound)
        Refresh();
}

void TFiltLeg::SetBandCount(int bands) {
    m_bands = std::max(0, bands);
    CheckBox1Click();
}

void TFiltLeg::Edit2Change() {
    if (!m_bound)
        return;
    double value = 0;
    if (!ParseReal(Edit2->text().trimmed().toStdString(), value))
        return; // not a number: ignored
    m_width = PaperSizeUnitToMillimetres(value);
    IniWriteReal6(m_filter, kLegend, "width", m_width);
    Refresh();
}

void TFiltLeg::Button1Click(QPushButton* sender) {
    const TfontKeys& keys = sender == Button2 ? kItemFont : kTitleFont;
    uint8_t bold =
        keys.boldUnlessNo ? !Is(m_filter, kLegend, keys.bold, "no") : Is(m_filter, kLegend, keys.bold, "yes");
    uint8_t italic = Is(m_filter, kLegend, keys.italic, "yes");
    TColorRef colour = static_cast<TColorRef>(std::max(0, IniColour(m_filter, kLegend, keys.colour)));
    double height = IniReal(m_filter, kLegend, keys.height);
    if (height == 0)
        height = keys.defaultHeight;

    TKTdlg dialog(this);
    dialog.setWindowTitle(keys.caption);
    auto* frame = new TDlgFont;
    frame->Bind(Text(m_filter, kLegend, keys.face, "Arial"), &bold, height, &colour, &italic);
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return;
    IniWriteYesNo(m_filter, kLegend, keys.bold, bold != 0);
    IniWriteYesNo(m_filter, kLegend, keys.italic, italic != 0);
    IniWriteInteger(m_filter, kLegend, keys.colour, static_cast<int64_t>(colour));
    IniWriteText(m_filter, kLegend, keys.face, frame->FontName);
    IniWriteReal6(m_filter, kLegend, keys.height, frame->Height);
    Refresh();
}

void TFiltLeg::TabsChange(int index) {
    const bool preview = index == kPreviewTab;
    for (QWidget* control :
         {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Units1),
          static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2)})
        control->setVisible(preview);
    grid->setVisible(!preview);
    CheckBox1->setVisible(!preview);
    CheckBox2->setVisible(!preview);
    if (view != nullptr)
        view->setVisible(preview);
    if (preview) {
        if (view != nullptr) {
            const int viewTop = Button2->y() + ScaledPixels(30);
            view->setGeometry(0, viewTop, width(), std::max(0, height() - viewTop));
        }
        Refresh();
        return;
    }
    grid->setGeometry(0, ScaledPixels(60), width(), std::max(0, height() - ScaledPixels(60)));
    CheckBox1->move(CheckBox1->x(), ScaledPixels(26));
    CheckBox2->move(CheckBox2->x(), ScaledPixels(42));
    grid->setColumnWidth(kItemColumn, ScaledPixels(50));
    grid->setColumnWidth(kSpaceColumn, ScaledPixels(70));
    grid->setColumnWidth(kCaptionColumn,
                         std::max(ScaledPixels(40), grid->width() - ScaledPixels(50) - ScaledPixels(70) - 6));
}

void TFiltLeg::Button3Click() {
    if (m_preview.empty())
        return;
    std::string name;
    if (!ChooseSaveFile(5, name, "*.emf"))
        return;
    PlainCopyFile(m_preview, name);
}

void TFiltLeg::gridMouseDown(int row, int column) {
    const std::string section = SectionOfRow(row);
    if (section.empty())
        return;
    if (column == kSpaceColumn && section != kLegend) {
        double space = std::max(0.0, IniReal(m_filter, section, "space"));
        if (!AskPaperLength(space, "Extra space above item", "Space"))
            return;
        IniWriteReal6(m_filter, section, "space", space);
        ShowCells();
        Refresh();
    } else if (column == kCaptionColumn) {
        if (section == kLegend) {
            std::string title = Text(m_filter, kLegend, ff::kCaption, "");
            if (!platform::InputQuery("Enter legend title", "Title", title))
                return;
            IniWriteText(m_filter, kLegend, ff::kCaption, title);
        } else {
            EditCaption(section);
            if (OnCaptionsChanged)
                OnCaptionsChanged();
        }
        ShowCells();
        Refresh();
    }
}

bool TFiltLeg::EditCaption(const std::string& section) {
    TKTdlg dialog(this);
    dialog.setWindowTitle("Edit caption");
    auto* memo = new QPlainTextEdit;
    memo->resize(ScaledPixels(260), ScaledPixels(100));
    memo->setPlainText(
        QString::fromStdString(Text(m_filter, section, ff::kCaption, "")).split('|').join('\n'));
    dialog.PlaceFrame(memo);
    if (dialog.exec() != mrOk)
        return false;
    IniWriteText(m_filter, section, ff::kCaption, JoinLines(memo->toPlainText().split('\n')));
    return true;
}
