// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDlgLabel.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nKTdlg.h"
#include "base/nLanguage.h"
#include "base/nUnits.h"
#include "data/nDataRead.h"
#include "data/nDlgChart.h"
#include "data/ndDataPick.h"
#include "styles/nStlFont.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace {

// Label kinds are numbered by text id: a kind's tag is its id minus 8659. Text 8659 itself is the
// heading over the list, so the kinds run from 8660 (tag 1) upwards, and "no label" at 8688 gets
// tag 29.
constexpr int kFirstKindId = 8659;
constexpr int kNoLabelId = 8688;
constexpr int kFirstGridId = 8681;
constexpr int kLastGridId = 8683;
constexpr int kLinkedTableSlot = 5;
constexpr const char* kJustifications[] = {"Unchanged", "Left", "Centre", "Right"};

// Works on its own copy of the text, because TakeFirstField takes the field it returns off the
// front; the loop ends when nothing is left. Empty text gives no fields.
std::vector<std::string> FieldsOf(std::string text) {
    std::vector<std::string> fields;
    while (!text.empty())
        fields.push_back(TakeFirstField(text));
    return fields;
}

} // namespace

// The kinds that draw on a linked table. Refresh shows the column list for them, and
// LabelListClick first makes sure that the layer has a database file.
bool IsDataLabelKind(int kind) {
    return kind == kLabelDataValue || kind == kLabelDataTable || kind == kLabelDataChart;
}

// Builds the rows in list order: "no label" first, then the ids from 8660 to 8687. An id without
// text is left out, so a row number says nothing about the kind; the tag does, and it stays the
// same whichever rows are missing.
std::vector<TlabelKindItem> LabelKindItems(bool nationalGrid) {
    std::vector<TlabelKindItem> items;
    const auto add = [&items](int id) {
        const std::string text = TextOfId(id);
        if (!text.empty())
            items.push_back({text, id - kFirstKindId});
    };
    add(kNoLabelId);
    for (int id = kFirstKindId + 1; id < kNoLabelId; ++id) {
        // Ids 8681 to 8683 (tags 22 to 24) are offered only when the national grid is in use.
        if (id >= kFirstGridId && id <= kLastGridId && !nationalGrid)
            continue;
        add(id);
    }
    return items;
}

// Turns the stored label text back into a tag. Empty text means that the layer has no choice yet
// and gives the preferred kind. Text that matches no row gives 0, a tag LabelKindItems never hands
// out, which SetKind then turns into the first row.
int LabelKindOfText(const std::vector<TlabelKindItem>& items, const std::string& text, int preferredKind) {
    if (text.empty())
        return preferredKind;
    int kind = 0;
    for (const TlabelKindItem& item : items)
        if (item.text == text)
            kind = item.tag;
    return kind;
}

// The words kept in the project file, in the same order as the rows of separatorBox. LoadLayer and
// separatorBoxChange convert by position, so both lists must change together: row 2 shows "slash
// /" and is stored as "slash".
const std::vector<std::string>& LabelSeparatorWords() {
    static const std::vector<std::string> words = {"line",  "comma", "slash", "dash",
                                                   "colon", "stop",  "space"};
    return words;
}

TDlgLabel::TDlgLabel(QWidget* owner, bool nationalGrid) : QWidget(owner) {
    setObjectName(QStringLiteral("DlgLabel"));
    // The widget is not visible yet, so Qt holds the resize event back until it is shown, and
    // resizeEvent finds the controls already made.
    resize(296, 253);
    Tabs = new TownerDrawTabs(this);
    Tabs->AddTaggedTab("Option", kLabelTabOption);
    Tabs->AddTaggedTab("Visibility", kLabelTabVisibility);
    Tabs->SelectQuietly(0);
    Tabs->OnChange = [this](int index) { TabsChange(index); };

    Label1 = new QLabel(QString::fromStdString(TextOfId(kFirstKindId, "Label options")), this);
    LabelList = new QListWidget(this);
    LabelList->setObjectName(QStringLiteral("LabelList"));
    for (const TlabelKindItem& item : LabelKindItems(nationalGrid))
        AddTagged(LabelList, item.text, item.tag);
    // Makes a row painter for one list. It captures the list pointer by value, since the painter
    // outlives this constructor's local names; the lists are children of this widget.
    const auto drawRow = [](QListWidget* list) {
        return [list](TDC& dc, int index, const TRect& rectangle, int state) {
            DrawListEntry(dc, "TListBox",
                          {list->item(index)->text().toStdString(), index, TagAt(list, index)}, rectangle,
                          state);
        };
    };
    SetOwnerDrawnRows(LabelList, ScaledPixels(16), drawRow(LabelList));
    styleBox = new QCheckBox(QStringLiteral("Apply one style of label"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("Show live spots"), this);
    CheckBox1->hide();
    Label2 = new QLabel(QStringLiteral("Choose data fields for label"), this);
    DataBox = new QListWidget(this);
    DataBox->setObjectName(QStringLiteral("DataBox"));
    DataBox->setSelectionMode(QAbstractItemView::MultiSelection);
    SetOwnerDrawnRows(DataBox, ScaledPixels(16), drawRow(DataBox));
    Separator = new QLabel(QStringLiteral("Separator"), this);
    separatorBox = new TownerDrawCombo(this);
    for (const char* entry : {"new line", "comma", "slash /", "dash -", "colon :", "stop .", "space"})
        separatorBox->addItem(QString::fromLatin1(entry));
    separatorBox->SetOwnerDrawnRows(
        ScaledPixels(16), [this](TDC& dc, int index, const TRect& rectangle, int state) {
            DrawListEntry(dc, "TComboBox", {separatorBox->itemText(index).toStdString(), index, 0}, rectangle,
                          state);
        });
    separatorBox->setCurrentIndex(0);
    Label5 = new QLabel(QStringLiteral("Justification"), this);
    JustBox = new QListWidget(this);
    for (const char* entry : kJustifications)
        JustBox->addItem(QString::fromLatin1(entry));
    SetOwnerDrawnRows(JustBox, ScaledPixels(16), drawRow(JustBox));
    Label4 = new QLabel(QStringLiteral("Shift right"), this);
    EditX = new QLineEdit(this);
    Label8 = new QLabel(this);
    Label3 = new QLabel(QStringLiteral("Shift down"), this);
    EditY = new QLineEdit(this);
    Label9 = new QLabel(this);
    Label6 = new QLabel(QStringLiteral("Drop in scale"), this);
    Edit1 = new QLineEdit(QStringLiteral("0"), this);
    Label7 = new QLabel(QStringLiteral("Drop out scale"), this);
    Edit2 = new QLineEdit(QStringLiteral("100000000"), this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    // Fires once, 50 ms after LoadLayer starts it, to select the data columns again without regard
    // to case.
    Timer1->setSingleShot(true);
    // These belong to the data kinds only; Refresh shows them once such a kind is chosen.
    for (QWidget* hidden : std::initializer_list<QWidget*>{Label2, DataBox, Separator, separatorBox})
        hidden->hide();

    // The handlers are connected after the controls have their first contents, so filling them
    // here writes nothing to a project file that is not set yet. The click and activated signals
    // come from the user alone, but textChanged also fires on setText, which is why the edit
    // handlers test m_filling.
    QObject::connect(LabelList, &QListWidget::itemClicked, this, [this] { LabelListClick(); });
    QObject::connect(DataBox, &QListWidget::itemClicked, this, [this] { DataBoxClick(); });
    QObject::connect(styleBox, &QCheckBox::clicked, this, [this] { styleBoxClick(); });
    QObject::connect(JustBox, &QListWidget::itemClicked, this, [this] { JustBoxClick(); });
    QObject::connect(EditX, &QLineEdit::textChanged, this, [this] { EditXChange(); });
    QObject::connect(EditY, &QLineEdit::textChanged, this, [this] { EditYChange(); });
    QObject::connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    QObject::connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    QObject::connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    QObject::connect(separatorBox, QOverload<int>::of(&QComboBox::activated), this,
                     [this] { separatorBoxChange(); });
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    const QString unit = QString::fromStdString(PaperSizeUnitName());
    Label8->setText(unit);
    Label9->setText(unit);
    PlaceControls();
}

TDlgLabel::~TDlgLabel() = default;

std::string TDlgLabel::LayerKey(const std::string& key) const {
    std::string value;
    IniText(m_projectFile, m_section, key, value);
    return value;
}

// Every edit goes through to the project file at once; the frame keeps no list of pending changes.
void TDlgLabel::WriteKey(const std::string& key, const std::string& value) {
    IniWriteText(m_projectFile, m_section, key, value);
}

// With no tab selected the Option page counts as current, so Refresh has a page to show.
int TDlgLabel::SelectedTabTag() const {
    const int index = Tabs->SelectedTab();
    return index < 0 ? kLabelTabOption : Tabs->TagOfTab(index);
}

// Selects by tag, because tab positions shift as the Appearance and chart tabs come and go. It
// does not update the page, so callers that change the page run Refresh afterwards.
void TDlgLabel::SelectTab(int tag) {
    Tabs->SelectQuietly(Tabs->IndexOfTabTag(tag));
}

// Loads one layer into the controls. The project file must be set before, and m_section comes
// first here because LayerKey and WriteKey use it. Loading also writes: SetKind stores the label
// kind, and a ticked style box stores the label style.
void TDlgLabel::LoadLayer(const std::string& section) {
    m_section = section;
    // Keeps the edit handlers from writing the values back while the boxes are being filled.
    m_filling = true;
    // Starts from the default style, so each key that is not set leaves the default value in
    // place.
    DefaultStyle(0, m_style);
    const std::string font = LayerKey("label font");
    if (font != "none")
        m_style.SetFontName(font);
    if (IniYesNo(m_projectFile, section, "label bold", false))
        m_style.SetByte(StyleOffset::Bold, 1);
    if (IniYesNo(m_projectFile, section, "label italic", false))
        m_style.SetByte(StyleOffset::Italic, 1);
    const double size = IniDoubleOr(m_projectFile, section, "label size", 0);
    if (size > 0)
        m_style.SetLabelHeight(size);
    // A negative result means no colour is stored. The test is >= 0 because 0 is a real colour,
    // black, whereas a label size of 0 above counts as not set.
    const int32_t colour = IniColour(m_projectFile, section, "label colour");
    if (colour >= 0)
        m_style.SetLabelColour(static_cast<uint32_t>(colour));
    const int32_t background = IniColour(m_projectFile, section, "label background colour");
    if (background >= 0)
        m_style.SetColour(StyleOffset::LabelBackgroundColour, static_cast<uint32_t>(background));
    const int32_t backgroundKind = IniColour(m_projectFile, section, "label background");
    if (backgroundKind >= 0)
        m_style.SetByte(StyleOffset::LabelBackground, static_cast<uint8_t>(backgroundKind));

    std::string separator;
    IniTextOr(m_projectFile, section, "label separator", separator, "line");
    const auto& words = LabelSeparatorWords();
    const auto word = std::find(words.begin(), words.end(), separator);
    // A word that is not in the list leaves the box on the row it had.
    if (word != words.end()) {
        const QSignalBlocker quiet(separatorBox);
        separatorBox->setCurrentIndex(static_cast<int>(word - words.begin()));
    }

    std::string label = LayerKey("label");
    if (label == "none")
        label.clear();
    // Matches against the rows really shown, so a grid kind stored by a layer is not found when
    // this list was built without the grid kinds.
    std::vector<TlabelKindItem> items;
    for (int i = 0; i < LabelList->count(); ++i)
        items.push_back({LabelList->item(i)->text().toStdString(), TagAt(LabelList, i)});
    SetKind(LabelKindOfText(items, label,
                            ParseInteger(ReadPreference("Editing:Default vector layer label option"))));

    styleBox->setChecked(LayerKey("label style") == "yes");
    EditX->setText(QString::fromStdString(PaperSizeText(IniDoubleOr(m_projectFile, section, "label x", 0))));
    EditY->setText(QString::fromStdString(PaperSizeText(IniDoubleOr(m_projectFile, section, "label y", 0))));
    const std::string justify = LayerKey("label justify");
    // Compares with the stored English words: "Centre" selects row 2, while "none", meaning no
    // stored value, selects "Unchanged".
    for (int i = 0; i < JustBox->count(); ++i)
        if (justify == kJustifications[i] || (i == 0 && justify == "none"))
            JustBox->setCurrentRow(i);
    const std::string dropIn = LayerKey("label drop in scale");
    const std::string dropOut = LayerKey("label drop out scale");
    Edit1->setText(QString::fromStdString(dropIn == "none" ? "0" : dropIn));
    Edit2->setText(QString::fromStdString(dropOut == "none" ? "100000000" : dropOut));
    m_filling = false;
    // setChecked does not emit clicked, so the handler is run by hand. It adds the Appearance tab
    // and also selects it, which is why the Option tab is selected again afterwards.
    if (styleBox->isChecked())
        styleBoxClick();

    SelectTab(kLabelTabOption);
    // Acts as if the user had clicked the row: a data kind whose database file is not there asks
    // for a linked table during loading, and the chart kind moves on to its own tab.
    LabelListClick();
    Refresh();
    Timer1->start();
}

// Selects the row for a tag and stores its text. A negative tag, or one with no row, falls back to
// row 0, normally "no label", and that text then replaces what the layer had stored.
void TDlgLabel::SetKind(int kind) {
    if (kind < 0)
        kind = 0;
    int index = IndexOfTag(LabelList, kind);
    if (index < 0)
        index = 0;
    LabelList->setCurrentRow(index);
    m_kind = TagAt(LabelList, index);
    WriteKey("label", LabelList->item(index)->text().toStdString());
}

// Chooses row 1, the first kind after "no label". Unlike LabelListClick it does not check for a
// linked table.
void TDlgLabel::SelectSecondKind() {
    if (LabelList->count() < 2)
        return;
    LabelList->setCurrentRow(1);
    m_kind = TagAt(LabelList, 1);
    WriteKey("label", LabelList->item(1)->text().toStdString());
    Refresh();
}

// Replaces the column names in DataBox; a null reader just empties it. Clearing also loses the
// selection, which Refresh restores from the "data labels" key when a data kind is chosen.
void TDlgLabel::SetDataReader(nDataRead::TdataRead* reader) {
    m_reader = reader;
    DataBox->clear();
    if (reader != nullptr)
        for (int i = 0; i < reader->ColumnCount(); ++i) {
            std::string name;
            reader->ColumnName(i, name);
            DataBox->addItem(QString::fromStdString(name));
        }
    Refresh();
}

void TDlgLabel::ShowSpotsOption(bool flag) {
    m_showSpots = flag;
    CheckBox1->setText(QStringLiteral("Show live spots"));
    // The spots count as on unless the key says "no". The layer must be loaded before this call,
    // since the key is read from its section.
    CheckBox1->setChecked(LayerKey("spots") != "no");
    Refresh();
}

// Sets every row, so columns not named in "data labels" are deselected too. With "Name,Depth"
// stored, a column called NAME is selected only when ignoreCase is true.
void TDlgLabel::SelectDataColumns(bool ignoreCase) {
    std::string stored = LayerKey("data labels");
    if (stored == "none")
        stored.clear();
    const std::vector<std::string> fields = FieldsOf(stored);
    const QSignalBlocker quiet(DataBox);
    for (int i = 0; i < DataBox->count(); ++i) {
        const std::string name = DataBox->item(i)->text().toStdString();
        const bool named = std::any_of(fields.begin(), fields.end(), [&](const std::string& field) {
            return ignoreCase ? LowerText(field) == LowerText(name) : field == name;
        });
        DataBox->item(i)->setSelected(named);
    }
}

void TDlgLabel::Timer1Timer() {
    Timer1->stop();
    SelectDataColumns(true);
}

// Brings tabs, frames and controls into line with the selected tab and m_kind. It is run after a
// change of tab, kind, reader or size, so it must give the same result when repeated.
void TDlgLabel::Refresh() {
    const int tag = SelectedTabTag();
    // The font frame is made the first time its tab is shown, by which time LoadLayer has filled
    // m_style.
    if (tag == kLabelTabAppearance && AppearanceFrame == nullptr) {
        AppearanceFrame = new TStlFont(this, 3);
        AppearanceFrame->LoadStyle(m_style);
        AppearanceFrame->OnChange = [this](QWidget&) { WriteLabelStyle(); };
    }
    // Made as soon as the chart kind is chosen, perhaps while another tab is showing, so it starts
    // hidden and is shown further down only for its own tab.
    if ((tag == kLabelTabChart || m_kind == kLabelDataChart) && ChartFrame == nullptr) {
        ChartFrame = new TDlgChart(this, m_section, m_projectFile);
        ChartFrame->hide();
    }
    const int top = ScaledPixels(25);
    for (QWidget* frame : std::initializer_list<QWidget*>{AppearanceFrame, ChartFrame}) {
        if (frame)
            frame->setGeometry(0, top, width(), std::max(0, height() - top));
    }
    if (AppearanceFrame)
        AppearanceFrame->setVisible(tag == kLabelTabAppearance && styleBox->isChecked());
    if (ChartFrame)
        ChartFrame->setVisible(tag == kLabelTabChart);

    const bool first = tag == kLabelTabOption;
    const bool data = IsDataLabelKind(m_kind);
    Label2->setVisible(first && data);
    DataBox->setVisible(first && data);
    CheckBox1->setVisible(first && m_showSpots);
    Separator->setVisible(first && m_kind == kLabelDataValue);
    separatorBox->setVisible(first && m_kind == kLabelDataValue);
    for (QWidget* control : std::initializer_list<QWidget*>{LabelList, Label1, styleBox})
        control->setVisible(first);
    if (data) {
        // Shrinks the kind list to make room for the column list. PlaceControls takes the list's
        // present height as given and puts DataBox beneath it, so the height has to be set before
        // that call.
        LabelList->setGeometry(LabelList->x(), LabelList->y(), LabelList->width(), ScaledPixels(65));
        if (LabelList->currentItem())
            LabelList->scrollToItem(LabelList->currentItem(), QAbstractItemView::PositionAtTop);
        // Asks the owner for columns only while the box is empty. If the owner answers with
        // SetDataReader, Refresh runs again inside this call, and a filled box stops a further
        // request.
        if (DataBox->count() == 0 && OnDataRequest)
            OnDataRequest();
        SelectDataColumns(false);
    } else {
        // Without the column list the kinds use the whole page, less 24 units at the bottom for
        // the check boxes.
        LabelList->setGeometry(LabelList->x(), LabelList->y(), LabelList->width(),
                               std::max(0, height() - LabelList->y() - ScaledPixels(24)));
    }
    PlaceControls();
    const bool visibility = tag == kLabelTabVisibility;
    for (QWidget* control : std::initializer_list<QWidget*>{Label5, JustBox, Label4, EditX, Label8, Label3,
                                                            EditY, Label9, Label6, Edit1, Label7, Edit2})
        control->setVisible(visibility);

    // The chart tab exists only while the chart kind is chosen.
    const int chartTab = Tabs->IndexOfTabTag(kLabelTabChart);
    if (m_kind == kLabelDataChart) {
        if (chartTab < 0)
            Tabs->AddTaggedTab("Data chart", kLabelTabChart);
    } else if (chartTab >= 0) {
        // Qt picks another current tab when one is removed. Signals are blocked meanwhile, and the
        // tag is read beforehand so that the same page can be found at its new position; if the
        // chart page itself goes, Option takes its place.
        const QSignalBlocker quiet(Tabs);
        const int selected = SelectedTabTag();
        Tabs->removeTab(chartTab);
        SelectTab(selected == kLabelTabChart ? kLabelTabOption : selected);
    }
}

void TDlgLabel::LabelListClick() {
    const int index = LabelList->currentRow();
    if (index < 0)
        return;
    const int tag = TagAt(LabelList, index);
    if (IsDataLabelKind(tag)) {
        const std::string database = ReadProjectFile(m_projectFile, m_section, "database");
        // A data kind needs a table to read. If the user gives up choosing one, row 1 is selected
        // instead.
        if (database.empty() || !FileIsThere(database)) {
            std::string file, table, linkColumn;
            if (ChooseLinkedTable(kLinkedTableSlot, file, table, linkColumn, false)) {
                WriteKey("database", file);
                WriteKey("table", table);
                WriteKey("link column", linkColumn);
            } else if (LabelList->count() > 1) {
                LabelList->setCurrentRow(1);
            }
        }
    }
    // Read again, because a cancelled table choice may have moved the selection since the start.
    const int chosen = LabelList->currentRow();
    m_kind = TagAt(LabelList, chosen);
    WriteKey("label", LabelList->item(chosen)->text().toStdString());
    Refresh();
    // The order matters: the first Refresh adds the chart tab, only then can SelectTab find it,
    // and the second Refresh shows its frame.
    if (m_kind == kLabelDataChart) {
        SelectTab(kLabelTabChart);
        Refresh();
    }
}

// Stores the names in list order, not in the order of clicking: with columns ID, Name and Depth,
// clicking Depth and then Name gives "Name,Depth". With nothing selected an empty value is stored.
void TDlgLabel::DataBoxClick() {
    std::string names;
    for (int i = 0; i < DataBox->count(); ++i) {
        if (!DataBox->item(i)->isSelected())
            continue;
        if (!names.empty())
            names += ",";
        names += DataBox->item(i)->text().toStdString();
    }
    WriteKey("data labels", names);
}

void TDlgLabel::TabsChange(int index) {
    Tabs->SelectQuietly(index);
    Refresh();
}

// Ticking stores the whole label style and opens the Appearance tab. Unticking only sets "label
// style" to no and removes the tab; the style keys stay in the file, so ticking again after a
// reload brings them back.
void TDlgLabel::styleBoxClick() {
    IniWriteYesNo(m_projectFile, m_section, "label style", styleBox->isChecked());
    if (styleBox->isChecked()) {
        WriteLabelStyle();
        // The tab may be there already when LoadLayer runs this for a second layer.
        if (Tabs->IndexOfTabTag(kLabelTabAppearance) < 0)
            Tabs->AddTaggedTab("Appearance", kLabelTabAppearance);
        SelectTab(kLabelTabAppearance);
    } else {
        const int tab = Tabs->IndexOfTabTag(kLabelTabAppearance);
        if (tab >= 0) {
            const QSignalBlocker quiet(Tabs);
            Tabs->removeTab(tab);
        }
        SelectTab(kLabelTabOption);
    }
    Refresh();
}

// Writes from m_style the same keys that LoadLayer reads into it, so a key added here needs its
// counterpart there.
void TDlgLabel::WriteLabelStyle() {
    WriteKey("label font", m_style.FontName());
    IniWriteYesNo(m_projectFile, m_section, "label bold", m_style.Byte(StyleOffset::Bold) != 0);
    IniWriteYesNo(m_projectFile, m_section, "label italic", m_style.Byte(StyleOffset::Italic) != 0);
    IniWriteReal6(m_projectFile, m_section, "label size", static_cast<double>(m_style.LabelHeight()));
    IniWriteInteger(m_projectFile, m_section, "label background", m_style.Byte(StyleOffset::LabelBackground));
    IniWriteInteger(m_projectFile, m_section, "label colour", m_style.LabelColour());
    IniWriteInteger(m_projectFile, m_section, "label background colour", m_style.LabelBackgroundColour());
}

void TDlgLabel::JustBoxClick() {
    const int row = JustBox->currentRow();
    // Row numbers index kJustifications, which has four entries; -1 means that no row is current.
    if (row >= 0 && row < 4)
        WriteKey("label justify", kJustifications[row]);
}

void TDlgLabel::EditXChange() {
    // Only typing counts: the box must have the focus and no layer may be loading. The text is in
    // the user's paper unit and is converted before it is stored.
    if (!m_filling && EditX->hasFocus())
        IniWriteReal6(m_projectFile, m_section, "label x", ParsePaperSize(EditX->text().toStdString()));
}

void TDlgLabel::EditYChange() {
    if (!m_filling && EditY->hasFocus())
        IniWriteReal6(m_projectFile, m_section, "label y", ParsePaperSize(EditY->text().toStdString()));
}

void TDlgLabel::Edit1Change() {
    int32_t scale = 0;
    // Text that EditInteger does not accept, such as a half-typed number, leaves the stored scale
    // as it was.
    if (!m_filling && EditInteger(Edit1, scale))
        IniWriteInteger(m_projectFile, m_section, "label drop in scale", scale);
}

void TDlgLabel::Edit2Change() {
    int32_t scale = 0;
    if (!m_filling && EditInteger(Edit2, scale))
        IniWriteInteger(m_projectFile, m_section, "label drop out scale", scale);
}

void TDlgLabel::CheckBox1Click() {
    IniWriteYesNo(m_projectFile, m_section, "spots", CheckBox1->isChecked());
}

void TDlgLabel::separatorBoxChange() {
    const int index = separatorBox->currentIndex();
    const auto& words = LabelSeparatorWords();
    if (index >= 0 && index < static_cast<int>(words.size()))
        WriteKey("label separator", words[static_cast<size_t>(index)]);
}

// Places the controls of all pages, which share the same area; Refresh decides which are visible.
// With ScaledPixels(n) equal to n, a height of 253 and a kind list of 65, the list starts at 43,
// Label2 at 108 and DataBox at 124, leaving 253 - 124 - 22 = 107 for the columns.
void TDlgLabel::PlaceControls() {
    const int w = width();
    const int top = ScaledPixels(25);
    Tabs->setGeometry(0, 0, w, ScaledPixels(22));
    Label1->setGeometry(0, top, w, ScaledPixels(16));
    const int listTop = top + ScaledPixels(18);
    // Keeps the height Refresh gave the list, but not less than 30 units.
    const int listHeight = std::max(LabelList->height(), ScaledPixels(30));
    LabelList->setGeometry(0, listTop, w, listHeight);
    Separator->setGeometry(0, listTop - ScaledPixels(20), ScaledPixels(60), ScaledPixels(16));
    separatorBox->setGeometry(ScaledPixels(64), listTop - ScaledPixels(23), ScaledPixels(100),
                              ScaledPixels(20));
    Label2->setGeometry(0, listTop + listHeight, w, ScaledPixels(16));
    const int dataTop = listTop + listHeight + ScaledPixels(16);
    DataBox->setGeometry(0, dataTop, w, std::max(0, height() - dataTop - ScaledPixels(22)));
    styleBox->setGeometry(0, height() - ScaledPixels(20), w / 2 + ScaledPixels(40), ScaledPixels(20));
    CheckBox1->setGeometry(w / 2 + ScaledPixels(44), height() - ScaledPixels(20), w / 2 - ScaledPixels(44),
                           ScaledPixels(20));
    const int half = w / 2;
    Label5->setGeometry(0, top, half, ScaledPixels(16));
    JustBox->setGeometry(0, top + ScaledPixels(18), half - ScaledPixels(4), ScaledPixels(70));
    int y = top;
    // Each shift takes 44 units, its caption above the box: at scale 1 the captions are at 25 and
    // 69 and the boxes at 42 and 86.
    for (auto [label, edit, unit] : {std::tuple<QLabel*, QLineEdit*, QLabel*>{Label4, EditX, Label8},
                                     std::tuple<QLabel*, QLineEdit*, QLabel*>{Label3, EditY, Label9}}) {
        label->setGeometry(half, y, half, ScaledPixels(16));
        edit->setGeometry(half, y + ScaledPixels(17), ScaledPixels(70), ScaledPixels(22));
        unit->setGeometry(half + ScaledPixels(74), y + ScaledPixels(17), ScaledPixels(60), ScaledPixels(22));
        y += ScaledPixels(44);
    }
    // Starts the scale rows at 125 at scale 1, below the justification list, which ends at 113.
    y = top + ScaledPixels(100);
    for (auto [label, edit] :
         {std::pair<QLabel*, QLineEdit*>{Label6, Edit1}, std::pair<QLabel*, QLineEdit*>{Label7, Edit2}}) {
        label->setGeometry(0, y, ScaledPixels(110), ScaledPixels(22));
        edit->setGeometry(ScaledPixels(112), y, ScaledPixels(100), ScaledPixels(22));
        y += ScaledPixels(26);
    }
}

void TDlgLabel::resizeEvent(QResizeEvent*) {
    // Refresh works out the list height for the new size and places the controls again.
    PlaceControls();
    Refresh();
}

// Edits the labels of the live layer in a dialog. The frame writes to liveProjectFile as the user
// works; OK only decides whether the chosen kind is also kept as the default for live labels.
void OpenLiveLabelOptions(const std::string& liveProjectFile) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Live layer labels"));
    auto* frame = new TDlgLabel(&dialog);
    dialog.PlaceFrame(frame);
    frame->SetProjectFile(liveProjectFile);
    frame->LoadLayer("Map-layer 1");
    const std::string section = "Map-layer 1";
    // The live layer reads its data from a fixed table in the temporary folder, so these keys
    // replace whatever link the section had. The link column comes from the configuration file,
    // with "ID" when none is set.
    IniWriteText(liveProjectFile, section, "database", TempFolder() + "KTlive.dbf");
    IniWriteText(liveProjectFile, section, "table", "default");
    std::string link;
    IniTextOr(PathOfConfigFile(), "live fields", "link", link, "ID");
    IniWriteText(liveProjectFile, section, "link column", link);
    frame->ShowSpotsOption(true);
    dialog.exec();
    if (dialog.ModalResult() == mrOk) {
        const int kind = frame->Kind();
        // Kinds from kLabelStyleName to kLabelDataTable, both included, are not kept as the
        // default.
        if (kind < kLabelStyleName || kind > kLabelDataTable) {
            const int row = frame->LabelList->currentRow();
            if (row >= 0)
                IniWriteText(PathOfConfigFile(), "defaults", "live label option",
                             frame->LabelList->item(row)->text().toStdString());
        }
    }
    // The frame is a child of the dialog on the stack. Deleting it first takes it out of the
    // dialog's children, so it is not deleted a second time.
    delete frame;
    // Posted after Cancel as well, because the project file may have changed by then.
    PostCommand(8637, 0);
}
