// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayStyle.h"
#include "project/nDlgStyle.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "data/nDataRead.h"
#include "data/nDlgLabel.h"
#include "data/nDlgLink.h"
#include "data/ndDataPick.h"
#include "platform/FileSystem.h"
#include "render/nLookUp.h"
#include "styles/nLstStLT.h"
#include "styles/nStyleLib.h"
#include "vector/bReadDRA.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// The kinds of entries of the style-set list, kept as their tags.
enum SetEntry : int { kProjectSet = 0, kChooseFile = 1, kLibrarySet = 2, kEmbeddedSet = 3 };

// FillSetBox puts this before a library set's name. LoadLayer compares rows with it, and
// SetBoxClick cuts off its length to get the bare name back.
constexpr const char* kLibraryPrefix = "Library: ";
constexpr int kPickerSlot = 1;
constexpr int kLinkedTableSlot = 5;

// With no separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text counts as
// the name. Only the last dot is cut: "sets/a.b.stl" gives "a.b".
std::string FileNameWithoutExtension(const std::string& path) {
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The style list can only load a set from a file of its own, so a set embedded in a layer file is
// extracted to this path first. The destructor removes it.
std::string EmbeddedCopy() {
    return TempFolder() + "embedded.stl";
}

} // namespace

// Turns the stored "style choice" into a choice code or a style number, ignoring case for the
// words. "data" without a database falls back to internal. Texts of up to three characters are
// numbers clamped to the set: "12" with 10 styles gives 9, and with an empty set the upper bound
// stays 0. Longer unknown texts, "1000" among them, mean internal.
int StyleChoiceOfText(const std::string& text, bool databaseExists, int styleCount) {
    const std::string lower = LowerText(text);
    if (lower == "none" || lower == "internal")
        return kChoiceInternal;
    if (lower == "condition")
        return kChoiceCondition;
    if (lower == "look up")
        return kChoiceLookUp;
    if (lower == "data")
        return databaseExists ? kChoiceData : kChoiceInternal;
    if (text.size() <= 3)
        return std::clamp(ParseInteger(text), 0, std::max(styleCount - 1, 0));
    return kChoiceInternal;
}

// The inverse of StyleChoiceOfText: style 7 is stored as "7". Style numbers have to stay below
// 1000, both to remain apart from the special choices and to fit the three characters the reader
// accepts.
std::string StyleChoiceText(int choice) {
    switch (choice) {
    case kChoiceInternal:
        return "internal";
    case kChoiceCondition:
        return "condition";
    case kChoiceData:
        return "data";
    case kChoiceLookUp:
        return "look up";
    default:
        return std::to_string(choice);
    }
}

// Builds only the fixed controls and reads no project. LoadLayer fills them and needs the project
// file, and Files for an embedded set, to be in place by then. The link, look-up, style list,
// label and options children are made on demand, so code that touches them has to allow for null.
TLayStyle::TLayStyle(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("LayStyle"));
    Tabs = new TownerDrawTabs(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->AddTaggedTab("Style set", kTabStyleSet);
    Tabs->AddTaggedTab("Assign according to...", kTabAssign);
    Tabs->AddTaggedTab("Labels", kTabLabels);
    Tabs->AddTaggedTab("Options", kTabOptions);
    // Selected before OnChange is set, because TabsChange ends in ShowTab, which uses controls
    // that are only created further down.
    Tabs->SelectQuietly(0);
    Tabs->OnChange = [this](int index) { TabsChange(index); };

    SetLabel = new QLabel(this);
    SetBox = new QListWidget(this);
    SetBox->setObjectName(QStringLiteral("SetBox"));
    SetOwnerDrawnRows(
        SetBox, ScaledPixels(16), [this](TDC& dc, int index, const TRect& rectangle, int state) {
            DrawListEntry(dc, "TListBox",
                          {SetBox->item(index)->text().toStdString(), index, TagAt(SetBox, index)}, rectangle,
                          state);
        });
    Choosefilebut = new QPushButton(this);
    ChosenLabel = new QLabel(this);
    ChosenLabel->setObjectName(QStringLiteral("ChosenLabel"));
    EditEmbedBut = new QPushButton(this);
    ChangeEmbedBut = new QPushButton(this);
    OptionsLabel = new QLabel(this);
    StyleBox = new QListWidget(this);
    StyleBox->setObjectName(QStringLiteral("StyleBox"));
    SetOwnerDrawnRows(
        StyleBox, ScaledPixels(16), [this](TDC& dc, int index, const TRect& rectangle, int state) {
            DrawListEntry(dc, "TListBox",
                          {StyleBox->item(index)->text().toStdString(), index, TagAt(StyleBox, index)},
                          rectangle, state);
        });
    StyleListLabel = new QLabel(QStringLiteral("Choose style"), this);
    StyleListLabel->hide();

    // itemClicked comes from the user's mouse and not from setCurrentRow, so code that selects a
    // row must call the handler itself, as LoadLayer does with SetBoxClick. A double click on
    // StyleBox delivers the plain click first.
    QObject::connect(SetBox, &QListWidget::itemClicked, this, [this] { SetBoxClick(); });
    QObject::connect(StyleBox, &QListWidget::itemClicked, this, [this] { StyleBoxClick(); });
    QObject::connect(StyleBox, &QListWidget::itemDoubleClicked, this, [this] { StyleBoxDblClick(); });
    QObject::connect(Choosefilebut, &QPushButton::clicked, this, [this] { ChoosefilebutClick(); });
    QObject::connect(ChangeEmbedBut, &QPushButton::clicked, this, [this] { ChangeEmbedClick(); });
    QObject::connect(EditEmbedBut, &QPushButton::clicked, this, [this] { EditEmbedClick(); });
    resize(ScaledPixels(340), ScaledPixels(266));
}

// Left to Qt, child widgets would go in the QWidget base destructor, which runs after the members,
// m_table included, are destroyed. Hence the explicit deletes; either pointer may still be null.
TLayStyle::~TLayStyle() {
    // The frames hold the table: they go first.
    delete LinkFrame;
    delete LabelFrame;
    platform::RemoveFile(EmbeddedCopy());
}

// Opens the layer's database on first need. A failure is not remembered: the next call tries
// again, so a database picked later in the session is found. Null means no database is set or it
// did not open.
nDataRead::TdataRead* TLayStyle::LayerTable() {
    // Once open the table stays for the frame's life: the frames keep pointers to it.
    if (m_table)
        return m_table.get();
    const std::string database = ProjectDatabase(m_projectFile, m_section);
    if (database.empty())
        return nullptr;
    auto reader = std::make_unique<nDataRead::TdataRead>();
    if (!reader->Open(database))
        return nullptr;
    // An empty name or "none" selects nothing, and the reader stays as Open left it.
    const std::string table = LayerKey("table");
    if (!table.empty() && LowerText(table) != "none")
        reader->SelectTable(table);
    m_table = std::move(reader);
    return m_table.get();
}

std::string TLayStyle::LayerKey(const std::string& key) const {
    std::string value;
    IniText(m_projectFile, m_section, key, value);
    return value;
}

// Changes go to the project file at once; this page keeps no pending state to apply or discard
// later.
void TLayStyle::WriteKey(const std::string& key, const std::string& value) {
    IniWriteText(m_projectFile, m_section, key, value);
}

// Tests only that a database is named and its file is present. LayerTable can still return null
// for it when the file does not open.
bool TLayStyle::DatabaseExists() const {
    const std::string database = ReadProjectFile(m_projectFile, m_section, "database");
    return !database.empty() && FileIsThere(database);
}

// Returns the tab's tag, not its position, so it can be compared with the kTab constants. With no
// tab selected the style set page counts as current.
int TLayStyle::SelectedTab() const {
    const int index = Tabs->SelectedTab();
    return index < 0 ? kTabStyleSet : Tabs->TagOfTab(index);
}

void TLayStyle::SetFileType(int32_t code) {
    const int32_t old = m_fileType;
    // The height changes only when the type crosses into or out of code 2, so repeated calls do
    // not add up: 1 to 2 takes 50 scaled pixels off, 2 to 2 does nothing, 2 to 1 puts them back.
    m_fileType = code;
    // Location lists have no options below their lists, so their page is shorter.
    if ((code == 2) != (old == 2))
        resize(width(), height() + (code == 2 ? -ScaledPixels(50) : ScaledPixels(50)));
}

// Rows 0 and 1 have fixed meanings, because SelectSetEntry is called with those numbers elsewhere;
// new entries belong after them. The embedded row is not made here: LoadLayer appends it for a
// layer that uses one.
void TLayStyle::FillSetBox() {
    const QSignalBlocker quiet(SetBox);
    SetBox->clear();
    AddTagged(SetBox, "Use the Project style set", kProjectSet);
    AddTagged(SetBox, "Choose a style file", kChooseFile);
    std::vector<std::string> names;
    ListLibraryStyleSets(names);
    for (const std::string& name : names)
        AddTagged(SetBox, kLibraryPrefix + name, kLibrarySet);
}

// Depends on m_fileType, so SetFileType has to run first. The tag 0 of "All one style" stands for
// any style number, while the other rows carry their exact choice code.
void TLayStyle::FillStyleBox() {
    const QSignalBlocker quiet(StyleBox);
    StyleBox->clear();
    if (m_fileType == 1 || m_fileType == 2)
        AddTagged(StyleBox, "Internal style numbers", kChoiceInternal);
    AddTagged(StyleBox, "Database", kChoiceData);
    AddTagged(StyleBox, "All one style", 0);
    AddTagged(StyleBox, "Look up list", kChoiceLookUp);
}

// currentRow is -1 when nothing is selected; the -1 returned then matches no SetEntry value, so
// callers need no check of their own.
int TLayStyle::SetEntryKind(int index) const {
    return index >= 0 && index < SetBox->count() ? TagAt(SetBox, index) : -1;
}

void TLayStyle::SelectSetEntry(int index) {
    const QSignalBlocker quiet(SetBox);
    SetBox->setCurrentRow(index);
}

// Only moves the highlight; m_choice and the project stay as they are. A choice without a row,
// such as kChoiceCondition, highlights the first row.
void TLayStyle::SelectAssignEntry(int choice) {
    const QSignalBlocker quiet(StyleBox);
    const int index = IndexOfTag(StyleBox, choice);
    StyleBox->setCurrentRow(index >= 0 ? index : 0);
}

// Cutting the middle keeps both the start of the path and the file name readable, and the tooltip
// has it in full. The minimum width covers a label that is still very narrow.
void TLayStyle::ShowChosenFile(const std::string& file) {
    const QFontMetrics metrics(ChosenLabel->font());
    ChosenLabel->setText(metrics.elidedText(QString::fromStdString(file), Qt::ElideMiddle,
                                            std::max(ChosenLabel->width(), ScaledPixels(40))));
    ChosenLabel->setToolTip(QString::fromStdString(file));
}

// The order matters: the file type decides the rows of StyleBox, the "styles" key decides the row
// of SetBox, SetBoxClick loads that set, and only then can the style choice be checked against the
// number of styles.
void TLayStyle::LoadLayer(const std::string& section) {
    m_section = section;
    const std::string type = LayerKey("file type");
    SetFileType(type == "none" ? 0 : nOS::OS().FileTypeOf("layer." + type));
    if (LabelFrame == nullptr) {
        LabelFrame = new TDlgLabel(this);
        const int margin = ScaledPixels(5);
        const int top = ScaledPixels(25);
        LabelFrame->setGeometry(margin, top, std::max(0, width() - 2 * margin), std::max(0, height() - top));
        LabelFrame->hide();
    }

    FillSetBox();
    FillStyleBox();
    SetLabel->setText(QStringLiteral("Style set options for the layer"));
    Choosefilebut->setText(QStringLiteral("Browse for style file"));
    EditEmbedBut->setText(QStringLiteral("Edit embedded style set"));
    ChangeEmbedBut->setText(QStringLiteral("Change embedded style set"));
    OptionsLabel->setText(QStringLiteral("Options"));
    ChosenLabel->clear();
    // The handler ignores its event, so null is fine. Run here to give ChosenLabel its width
    // before ShowChosenFile shortens a path to it.
    resizeEvent(nullptr);

    std::string styles = LayerKey("styles");
    if (LowerText(styles) == "none")
        styles = "default";
    m_embedded = LowerText(styles) == "embed";
    if (m_embedded) {
        if (!Files.empty())
            ExtractEmbeddedStyles(Files.front(), EmbeddedCopy());
        m_styleSet = EmbeddedCopy();
        SelectSetEntry(AddTagged(SetBox, "Embedded style set", kEmbeddedSet));
    } else if (LowerText(styles) == "default") {
        m_styleSet = StyleSetOfProject(m_projectFile);
        SelectSetEntry(0);
    } else {
        // A stored path may be relative to the project's location. The resolved file is then
        // matched to a library row by its bare name, so "roads.stl" finds "Library: roads";
        // without a match it becomes the chosen file of row 1.
        const std::string file = ResolveProjectPath(styles, ProjectLocation(m_projectFile));
        if (FileIsThere(file)) {
            int library = -1;
            for (int i = 0; i < SetBox->count(); ++i)
                if (SetBox->item(i)->text().toStdString() == kLibraryPrefix + FileNameWithoutExtension(file))
                    library = i;
            if (library >= 0) {
                SelectSetEntry(library);
            } else {
                m_chosenFile = file;
                ShowChosenFile(file);
                SelectSetEntry(1);
            }
            m_styleSet = file;
        } else {
            // The stored file is gone, so the project's set takes over, and SetBoxClick below
            // records "default" in its place.
            SelectSetEntry(0);
        }
    }
    // Applies the selected row as a click would: it writes the "styles" key and creates and loads
    // StyleList, which the style count below relies on.
    SetBoxClick();
    LabelFrame->SetProjectFile(m_projectFile);
    LabelFrame->LoadLayer(m_section);
    // A data kind chosen later may first pick the table: the frame asks again then.
    LabelFrame->OnDataRequest = [this] {
        nDataRead::TdataRead* table = LayerTable();
        if (table && table->ColumnCount() > 0)
            LabelFrame->SetDataReader(table);
    };
    LabelFrame->SetDataReader(LayerTable());

    const int choice = StyleChoiceOfText(LayerKey("style choice"), DatabaseExists(), StyleList->Count());
    if (choice < 1000)
        StyleList->SetSelected(choice);
    SetStyleChoice(choice);
    // Uses m_choice rather than choice, since SetStyleChoice may have fallen back to internal.
    // Values below 1000 are style numbers and share the row tagged 0.
    SelectAssignEntry(m_choice >= 1000 ? m_choice : 0);
    ShowTab();
}

void TLayStyle::SetBoxClick() {
    const int index = SetBox->currentRow();
    switch (SetEntryKind(index)) {
    case kProjectSet:
        SetStyleSet({});
        break;
    case kChooseFile:
        // A file chosen earlier is taken up again without asking; the picker opens only when there
        // is none yet.
        if (!m_chosenFile.empty())
            SetStyleSet(m_chosenFile);
        else
            ChoosefilebutClick();
        break;
    case kLibrarySet:
        // Rebuilds the path from the row's text: "Library: roads" becomes the library folder,
        // "roads" and ".stl".
        SetStyleSet(StyleLibraryFolder() +
                    SetBox->item(index)->text().toStdString().substr(std::string(kLibraryPrefix).size()) +
                    ".stl");
        break;
    case kEmbeddedSet:
        // Does not go through SetStyleSet, which would store the path of the temporary copy in the
        // project instead of the word "embed".
        WriteKey("styles", "embed");
        m_styleSet = EmbeddedCopy();
        EnsureStyleList();
        StyleList->LoadStyleSet(m_styleSet);
        break;
    default:
        break;
    }
    // The row is read again because a cancelled picker may have moved the selection back to the
    // project set.
    const bool choosing = SetEntryKind(SetBox->currentRow()) == kChooseFile;
    Choosefilebut->setEnabled(choosing);
    ChosenLabel->setEnabled(choosing);
    ShowTab();
}

// An empty name means the project's own set: the list loads the file it resolves to, but the layer
// stores "default" and so keeps following the project.
void TLayStyle::SetStyleSet(const std::string& file) {
    m_styleSet = file.empty() ? StyleSetOfProject(m_projectFile) : file;
    WriteKey("styles", file.empty() ? "default" : file);
    EnsureStyleList();
    StyleList->LoadStyleSet(m_styleSet);
}

void TLayStyle::ChoosefilebutClick() {
    std::string file = m_chosenFile;
    if (ChooseFile(kPickerSlot, file, "stl,uxl")) {
        m_chosenFile = file;
        SetStyleSet(file);
        ShowChosenFile(file);
        SelectSetEntry(1);
        Choosefilebut->setEnabled(true);
        // Cancelling with a file chosen earlier leaves everything as it was; without one, the
        // selection returns to the project set, as row 1 would have no file to stand for.
        ChosenLabel->setEnabled(true);
    } else if (m_chosenFile.empty()) {
        SelectSetEntry(0);
        SetStyleSet({});
        Choosefilebut->setEnabled(false);
        ChosenLabel->setEnabled(false);
    }
}

void TLayStyle::EmbedIntoFiles(const std::string& styleSet) {
    for (const std::string& file : Files)
        EmbedStyleSet(file, styleSet);
}

void TLayStyle::ChangeEmbedClick() {
    std::string file;
    if (ChooseFile(kPickerSlot, file, "stl"))
        EmbedIntoFiles(file);
}

// The first file speaks for the whole layer: its set is edited, and the result is embedded in each
// of the Files. If it has no set yet, the user picks one to embed first, and the second check ends
// the job when that did not happen.
void TLayStyle::EditEmbedClick() {
    if (Files.empty())
        return;
    if (!StartsWithStyleSet(Files.front()))
        ChangeEmbedClick();
    if (!StartsWithStyleSet(Files.front()))
        return;
    // Edited in a copy separate from EmbeddedCopy, so a cancelled edit leaves both the layer files
    // and the set in the list untouched.
    const std::string copy = TempFolder() + "temp.stl";
    if (ExtractEmbeddedStyles(Files.front(), copy) && EditEmbeddedStyleSet(copy)) {
        EmbedIntoFiles(copy);
        // The list shows the set as it is embedded now.
        if (m_embedded && ExtractEmbeddedStyles(Files.front(), EmbeddedCopy()) && StyleList != nullptr)
            StyleList->LoadStyleSet(EmbeddedCopy());
    }
    platform::RemoveFile(copy);
}

void TLayStyle::PlaceUnderStyleBox(QWidget* frame) {
    const QRect box = StyleBox->geometry();
    // QRect::bottom is the last row inside the box, so + 1 is the first free one and 3 is the gap.
    // At scale 1 the box spans 43 to 112 and the frame starts at 116.
    const int top = box.bottom() + 1 + 3;
    frame->setGeometry(box.left(), top, box.width(), std::max(0, height() - top));
}

// Stores the choice and prepares the frame it needs. The result can differ from the argument, as a
// cancelled table or look-up file turns it into internal, so callers should read m_choice
// afterwards.
void TLayStyle::SetStyleChoice(int choice) {
    if (choice == kChoiceData) {
        // Without a database the user picks one now. The keys must be written before LinkFrame is
        // made below, because LayerTable reads them back from the project.
        if (ReadProjectFile(m_projectFile, m_section, "database").empty()) {
            std::string file, table, linkColumn;
            if (ChooseLinkedTable(kLinkedTableSlot, file, table, linkColumn, false)) {
                WriteKey("database", file);
                WriteKey("table", table);
                WriteKey("link column", linkColumn);
            } else {
                SelectAssignEntry(kChoiceInternal);
                choice = kChoiceInternal;
            }
        }
    }
    m_choice = choice;
    WriteKey("style choice", StyleChoiceText(choice));

    if (choice == kChoiceData && LinkFrame == nullptr) {
        LinkFrame = new TDlgLink(this, m_projectFile, m_section);
        const std::string filter = ReadProjectFile(m_projectFile, m_section, "filter");
        LinkFrame->SetFilterFile(!filter.empty() && FileIsThere(filter) ? filter : std::string());
        LinkFrame->Bind(LayerTable());
        PlaceUnderStyleBox(LinkFrame);
    }
    if (choice == kChoiceLookUp) {
        if (LookUpFrame == nullptr) {
            LookUpFrame = new TLookUp(this);
            LookUpFrame->projectFile = m_projectFile;
            LookUpFrame->layerSection = m_section;
            PlaceUnderStyleBox(LookUpFrame);
        }
        std::string file = ReadProjectFile(m_projectFile, m_section, "look up");
        if (LowerText(LayerKey("look up")) == "none" || file.empty() || !FileIsThere(file)) {
            file.clear();
            if (LookUpFrame->AskLookUpFile(file) == 1)
                LookUpFrame->NewLookUpFile(file);
        }
        // What counts is whether a usable file exists now, whichever way the questions above
        // ended.
        if (!file.empty() && FileIsThere(file)) {
            LookUpFrame->ShowLookUpFile(file);
        } else {
            // Cleared as well as deleted, so that the visibility and layout code skips it and the
            // next look-up choice builds a new frame. The choice already written above is then
            // overwritten with internal.
            delete LookUpFrame;
            LookUpFrame = nullptr;
            SelectAssignEntry(kChoiceInternal);
            m_choice = kChoiceInternal;
            WriteKey("style choice", StyleChoiceText(m_choice));
        }
    }
    // This also runs from LoadLayer while another tab may be in front, so the frames show only on
    // the assign tab.
    const bool assigning = SelectedTab() == kTabAssign;
    if (LinkFrame)
        LinkFrame->setVisible(assigning && m_choice == kChoiceData);
    if (LookUpFrame)
        LookUpFrame->setVisible(assigning && m_choice == kChoiceLookUp);
}

// Creates the list on first use with the project's set; callers that want another set load it
// afterwards. Each call also brings the selection in line with m_choice: style 4 selects 4, while
// a special or negative choice selects 0.
void TLayStyle::EnsureStyleList() {
    if (StyleList == nullptr) {
        StyleList = new TLstStLT(this);
        StyleList->setObjectName(QStringLiteral("StyleList"));
        StyleList->SetSampleKind(0);
        PlaceUnderStyleBox(StyleList);
        // Moves only the top edge, which makes room for StyleListLabel and leaves the bottom in
        // place.
        StyleList->setGeometry(StyleList->geometry().adjusted(0, ScaledPixels(16), 0, 0));
        StyleList->LoadStyleSet(StyleSetOfProject(m_projectFile));
        StyleList->OnSelect = [this] { StyleListChanged(); };
        StyleList->hide();
    }
    StyleList->SetSelected(std::max(m_choice < 1000 ? m_choice : 0, 0));
}

void TLayStyle::StyleListChanged() {
    const int selected = StyleList->Selected();
    if (selected >= 0)
        SetStyleChoice(selected);
}

// The data check comes first because it can change m_choice. For a style number, the one selected
// in the list is then stored, so project and list agree.
void TLayStyle::UpdateStyleList() {
    checkDataValid();
    const bool shown = SelectedTab() == kTabAssign && m_choice < 1000;
    if (shown)
        EnsureStyleList();
    if (StyleList) {
        StyleList->setVisible(shown);
        StyleListLabel->setVisible(shown);
        if (m_choice < 1000 && StyleList->Selected() >= 0)
            SetStyleChoice(StyleList->Selected());
    }
}

// Takes back whatever depends on a database that is missing: the data choice becomes internal, and
// a label kind that reads data gives way to the second kind.
void TLayStyle::checkDataValid() {
    if (DatabaseExists())
        return;
    if (m_choice == kChoiceData) {
        SelectAssignEntry(kChoiceInternal);
        SetStyleChoice(kChoiceInternal);
    }
    if (LabelFrame != nullptr &&
        (LabelFrame->Kind() == kLabelDataValue || LabelFrame->Kind() == kLabelDataTable))
        LabelFrame->SelectSecondKind();
}

// Works out the visibility of the page's controls from the current tab, the set row and m_choice,
// so handlers that change one of these finish by calling it. The data check runs first, as it may
// alter m_choice.
void TLayStyle::ShowTab() {
    const int tab = SelectedTab();
    if (tab == kTabAssign)
        checkDataValid();
    const bool setTab = tab == kTabStyleSet;
    const bool embedded = SetEntryKind(SetBox->currentRow()) == kEmbeddedSet;
    for (QWidget* control : std::initializer_list<QWidget*>{SetLabel, SetBox, Choosefilebut, ChosenLabel})
        control->setVisible(setTab);
    ChangeEmbedBut->setVisible(setTab && embedded);
    EditEmbedBut->setVisible(setTab && embedded);

    const bool assigning = tab == kTabAssign;
    OptionsLabel->setVisible(assigning);
    StyleBox->setVisible(assigning);
    const bool listShown = assigning && m_choice < 1000;
    if (listShown)
        EnsureStyleList();
    if (StyleList) {
        StyleList->setVisible(listShown);
        StyleListLabel->setVisible(listShown);
    }
    if (LinkFrame)
        LinkFrame->setVisible(assigning && m_choice == kChoiceData);
    if (LookUpFrame)
        LookUpFrame->setVisible(assigning && m_choice == kChoiceLookUp);

    if (LabelFrame)
        LabelFrame->setVisible(tab == kTabLabels);
    if (tab == kTabOptions && OptionsFrame == nullptr) {
        OptionsFrame = new TLayOptions(this);
        const int top = Tabs->geometry().bottom() + 1;
        OptionsFrame->setGeometry(0, top, width(), std::max(0, height() - top));
        // The style file is named after ProjectPath by swapping its last three characters,
        // "map.geo" to "map.stl", which presumes a three-letter extension. The layer's settings
        // still come from m_projectFile.
        std::string own = ProjectPath;
        if (own.size() >= 3)
            own = own.substr(0, own.size() - 3) + "stl";
        OptionsFrame->SetStyleFile(own);
        OptionsFrame->SetProjectFile(m_projectFile);
        OptionsFrame->LoadLayer(m_section);
    }
    if (OptionsFrame)
        OptionsFrame->setVisible(tab == kTabOptions);
}

void TLayStyle::StyleBoxClick() {
    const int index = StyleBox->currentRow();
    if (index < 0)
        return;
    int choice = TagAt(StyleBox, index);
    // "All one style" keeps the style chosen in the list.
    if (choice == 0 && StyleList != nullptr && StyleList->Selected() >= 0)
        choice = StyleList->Selected();
    SetStyleChoice(choice);
    UpdateStyleList();
    ShowTab();
}

// Emptying "database" makes SetStyleChoice ask for a table again. LinkFrame has to be null by
// then, since it is built for the old database and only a missing frame is made anew.
void TLayStyle::StyleBoxDblClick() {
    delete LinkFrame;
    LinkFrame = nullptr;
    WriteKey("database", "");
    SetStyleChoice(kChoiceData);
    ShowTab();
}

void TLayStyle::TabsChange(int index) {
    Tabs->SelectQuietly(index);
    ShowTab();
}

// Frames not made yet are skipped. They get the same geometry where they are created, in
// LoadLayer, SetStyleChoice, EnsureStyleList and ShowTab, so a change of layout must be made there
// too.
void TLayStyle::resizeEvent(QResizeEvent*) {
    const int w = width();
    Tabs->setGeometry(0, 0, w, ScaledPixels(22));
    const int top = ScaledPixels(25);
    const int margin = ScaledPixels(5);
    SetLabel->setGeometry(margin, top, w - 2 * margin, ScaledPixels(16));
    SetBox->setGeometry(margin, top + ScaledPixels(18), w - 2 * margin, ScaledPixels(110));
    const int below = SetBox->geometry().bottom() + ScaledPixels(4);
    Choosefilebut->setGeometry(margin, below, ScaledPixels(150), ScaledPixels(24));
    ChosenLabel->setGeometry(margin + ScaledPixels(155), below, std::max(0, w - ScaledPixels(165)),
                             ScaledPixels(24));
    EditEmbedBut->setGeometry(margin, below + ScaledPixels(28), ScaledPixels(160), ScaledPixels(24));
    ChangeEmbedBut->setGeometry(margin + ScaledPixels(165), below + ScaledPixels(28), ScaledPixels(160),
                                ScaledPixels(24));
    OptionsLabel->setGeometry(margin, top, w - 2 * margin, ScaledPixels(16));
    StyleBox->setGeometry(margin, top + ScaledPixels(18), w - 2 * margin, ScaledPixels(70));
    const QRect box = StyleBox->geometry();
    StyleListLabel->setGeometry(box.left(), box.bottom() + 4, box.width(), ScaledPixels(16));
    for (QWidget* frame : std::initializer_list<QWidget*>{LinkFrame, LookUpFrame})
        if (frame)
            PlaceUnderStyleBox(frame);
    if (StyleList) {
        PlaceUnderStyleBox(StyleList);
        StyleList->setGeometry(StyleList->geometry().adjusted(0, ScaledPixels(16), 0, 0));
    }
    if (LabelFrame)
        LabelFrame->setGeometry(margin, top, std::max(0, w - 2 * margin), std::max(0, height() - top));
    if (OptionsFrame) {
        // Measured from Tabs, whose geometry is set at the top of this method.
        const int optionsTop = Tabs->geometry().bottom() + 1;
        OptionsFrame->setGeometry(0, optionsTop, w, std::max(0, height() - optionsTop));
    }
}
