// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgSelect.h"

#include "actions/nAction.h"
#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nFileUtils.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "data/ndDataEdit.h"
#include "data/ndDataFind.h"
#include "links/nDataOpt.h"
#include "live/TliveLay.h"
#include "live/nFindDlg.h"
#include "live/nGobActions.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "prefs/nFastTree.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <sstream>

namespace {

// Shows the live layer's selection as a list among tabbed pages and turns clicks into changes to
// the drawing, undo entries and commands. RefreshList builds the rows from the selection, and each
// row carries the index of its record, through which Delete, Remove and Edit find their object.
// Group actions take drawing positions from the rows and work through files in the temporary
// folder, where "last action.dra" holds what an undo puts back. Bind has to come before work on
// the selection, and Release before the layer goes.
constexpr int32_t kLiveRepaint = 8637;
constexpr int32_t kZoomToLiveObjects = 1165;
constexpr int32_t kEditLoadedObject = 60;
constexpr int32_t kEditObjectCommand = 8513;
constexpr int kListColumnLayout = 3;
constexpr int kSavePickerSlot = 5;
constexpr int kTabHeight = 25;
constexpr int kMinimumPageHeight = 200;
// The catalogue's kind code for the actions it offers on the live layer.
constexpr int kLiveLayerActions = -1;
// Its result joins the live drawing; the group it ran on stays.
constexpr int kActionKeepingTheGroup = 3813;

// The tab table: caption, page, shown only with a selection.
constexpr struct {
    const char* caption;
    int page;
    bool needsSelection;
} kTabs[] = {
    {"Selection", kSelectionPage, true}, {"Find", kFindPage, false}, {"Options", kOptionsPage, false},
    {"Actions", kActionsPage, true},     {"Data", kDataPage, true},  {"Statistics", kStatisticsPage, true},
};

// The name is appended as it stands, so the temporary folder's path has to end in a separator.
std::string WorkFile(const char* name) {
    return TempFolder() + name;
}

std::string TreeFile() {
    return ConfigFolder + "temp.tre";
}

} // namespace

// Makes the controls that exist from the start. The tabs stay empty until BuildTabs runs, and the
// data, find and options pages are made by ShowPage on their first visit.
TDlgSelect::TDlgSelect(QWidget* parent) : QWidget(parent) {
    resize(400, 260);
    Tabs = new TownerDrawTabs(this);
    Tabs->OnChange = [this](int index) { ShowPage(Tabs->TagOfTab(index)); };
    selection = new QListWidget(this);
    SetOwnerDrawnRows(selection, ScaledPixels(18),
                      [this](TDC& dc, int index, const TRect& rectangle, int state) {
                          TListItemInfo info;
                          QListWidgetItem* item = selection->item(index);
                          if (item == nullptr)
                              return;
                          info.text = item->text().toStdString();
                          info.index = index;
                          info.tag = item->data(Qt::UserRole).toInt();
                          DrawListItemByKind(dc, info, rectangle, state, kListColumnLayout);
                      });
    QObject::connect(selection, &QListWidget::itemClicked, [this] { SelectionClick(); });
    QObject::connect(selection, &QListWidget::itemDoubleClicked, [this] { SelectionDoubleClick(); });
    auto button = [this](const char* caption, std::function<void()> click) {
        auto* made = new QPushButton(QString::fromUtf8(caption), this);
        QObject::connect(made, &QPushButton::clicked, [click] { click(); });
        return made;
    };
    DelBut = button("Delete", [this] { DelButClick(); });
    RemBut = button("Remove from selection", [this] { RemButClick(true); });
    EditBut = button("Edit", [this] { EditButClick(); });
    zoomBut = button("Zoom to", [this] { ZoomButClick(); });
    Button3 = button("Execute action", [] {});
    UndoBut = button("Undo last action", [this] { UndoLastAction(); });
    // These start disabled because no row is chosen yet; SelectionClick switches the first three
    // with the current row.
    for (QPushButton* disabled : {DelBut, RemBut, EditBut, Button3})
        disabled->setEnabled(false);
    Stats = new QPlainTextEdit(this);
    Stats->setReadOnly(true);
    Actions = new QListWidget(this);
    Actions->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    QObject::connect(Timer1, &QTimer::timeout, [this] { Timer1Timer(); });
    ScaleControl(this);
    m_showCodes = LowerText(ReadPreference("Miscellaneous:Show action codes on action list")) == "yes";
    tree = new TFastTree(this);
    tree->OnSelected = [this](TFastTree& outline) {
        // Heading lines are written to the tree file without a number, so a value of 0 is taken as
        // no action.
        if (outline.SelectedValue != 0)
            RunGroupAction(outline.SelectedValue);
    };
    BuildActionTree();
}

TDlgSelect::~TDlgSelect() = default;

// Fills the action tree from a cached text file and writes that file anew only when it no longer
// fits. Both ways end in LoadTreeFile, so the tree shows what is on disk.
void TDlgSelect::BuildActionTree() {
    const platform::FileStatus cached = platform::StatPath(TreeFile());
    const platform::FileStatus program = platform::StatPath(platform::ProgramFilePath());
    std::string withNumbers;
    IniTextOr(PathOfConfigFile(), "default", "with numbers", withNumbers, "yes");
    // The cache serves only when it is newer than the program file and was written with the same
    // choice about codes. With "yes" stored and the codes now switched off, the comparison is true
    // == false and the file is rebuilt.
    if (cached.exists && cached.modifiedNanoseconds > program.modifiedNanoseconds &&
        (LowerText(withNumbers) == "yes") == m_showCodes) {
        LoadTreeFile(TreeFile());
        return;
    }
    PassiveWaitStart("Updating live layer actions");
    Actions->clear();
    std::vector<TgroupActionEntry> offered = {{kDeleteGroupAction, "Delete group"},
                                              {kSaveGroupAction, "Save group as.."},
                                              {kExportGroupAction, "Export group as list"},
                                              {kAmendLabelsAction, "Amend labels and IDs"}};
    for (const auto& [code, title] : FillActionList(kLiveLayerActions, 0))
        offered.push_back({code, title});
    for (const TgroupActionEntry& action : offered)
        AddActionToList(Actions, action.number, action.title);
    platform::ReplaceFileContent(TreeFile(), ActionTreeText(offered, m_showCodes));
    ProgressClose();
    LoadTreeFile(TreeFile());
    // Written after the tree file, so the stored word describes the file that the next start will
    // find.
    IniWriteText(PathOfConfigFile(), "default", "with numbers", m_showCodes ? "yes" : "no");
}

void TDlgSelect::LoadTreeFile(const std::string& file) {
    tree->Load(file, false);
    tree->ExpandAll();
}

void TDlgSelect::Bind(TliveLay* live) {
    m_live = live;
}

std::vector<int> TDlgSelect::TabTags() const {
    std::vector<int> tags;
    for (int i = 0; i < Tabs->count(); ++i)
        tags.push_back(Tabs->TagOfTab(i));
    return tags;
}

// Rebuilds the tab row from kTabs, leaving out pages that need a selection when there is none. The
// value -1 matches no tab, so ShowPage falls back to the first one: "Selection" with objects
// selected, "Find" without.
void TDlgSelect::BuildTabs(int keepPage) {
    const bool any = m_live && !m_live->selection.empty();
    while (Tabs->count() > 0)
        Tabs->removeTab(0);
    for (const auto& tab : kTabs)
        if (any || !tab.needsSelection)
            Tabs->AddTaggedTab(tab.caption, tab.page);
    ShowPage(keepPage);
}

// Rebuilds rows, lines and measures together from the selection. It has to run after records are
// added or dropped, because the rows hold record indexes that would otherwise point at other
// objects.
void TDlgSelect::RefreshList() {
    selection->clear();
    m_lines.clear();
    m_measures.clear();
    if (!m_live)
        return;
    // Indexed by selection record and not by row, so a record that gets no line keeps the measure
    // 0.
    m_measures.assign(m_live->selection.size(), 0);
    if (m_live->selection.empty()) {
        BuildTabs(-1);
        return;
    }
    // Without a selection only "Find" and "Options" stand, so fewer than three tabs means that the
    // pages needing a selection are absent. The current page is kept where it still has a tab.
    if (Tabs->count() < 3)
        BuildTabs(m_page);
    m_lines = SelectionLines(*m_live);
    for (const TselectLine& line : m_lines) {
        m_measures[line.record] = line.measure;
        // The painter draws its last column right-aligned without reading a position; an empty
        // last column lets every column stand at the position it names.
        auto* item = new QListWidgetItem(QString::fromStdString(line.text + "|"), selection);
        // The row number cannot stand in for the record: if record 1 of three has lost its object,
        // row 1 shows record 2.
        item->setData(Qt::UserRole, line.record);
    }
    WriteStatistics();
    RefreshDataPage();
    SelectionClick();
}

// The text goes to the file as well as the widget, because ShowPage fills the statistics page from
// the file again.
void TDlgSelect::WriteStatistics() {
    const std::string text = SelectionStatistics(m_lines);
    platform::ReplaceFileContent(WorkFile("stats.txt"), text);
    Stats->setPlainText(QString::fromStdString(text));
}

// Starts the record search afresh and adds the id of each listed object. The bounds test covers
// lines whose record index lies past the end of the current selection.
void TDlgSelect::RefreshDataPage() {
    if (!dataPage || !m_live || !m_live->LiveTable())
        return;
    dataPage->SetReader(m_live->LiveTable());
    dataPage->Find()->Clear();
    for (const TselectLine& line : m_lines)
        if (line.record < static_cast<int>(m_live->selection.size()))
            dataPage->Find()->AddRecordOf(m_live->selection[line.record].id);
    dataPage->ShowPage(1);
}

// Does nothing while the layer has no data table, so a later visit to the page tries again.
void TDlgSelect::MakeDataPage() {
    if (dataPage || !m_live || !m_live->LiveTable())
        return;
    dataPage = new TDataEdit(this);
    dataPage->SetMode(4);
    RefreshDataPage();
}

void TDlgSelect::MakeFindPage() {
    if (findPage || !m_live)
        return;
    findPage = new TFindDlg(this);
    // The pointer is handed over once, when the page is made, so the window has to set
    // windowButton before the first visit to "Find".
    findPage->findButton = windowButton;
    findPage->OnShowWindow = [this](bool visible) {
        if (QWidget* host = window(); host != this)
            host->setVisible(visible && !SelectionManagerHidden);
    };
    findPage->OnDone = [this] {
        if (m_live) {
            TliveLay& live = *m_live;
            ShowSelectionManager(live, -1);
        }
        PostCommand(kLiveRepaint, 1);
    };
    findPage->Bind(m_live);
}

void TDlgSelect::MakeOptionsPage() {
    if (optionsPage)
        return;
    optionsPage = new TDataOpt(this);
    optionsPage->SetSelectVariant();
    optionsPage->Load(PathOfConfigFile());
    // The live layer holds its own copy of the snap setting; reading the key again after a change
    // keeps the two in step.
    optionsPage->onChange = [this] {
        if (m_live)
            m_live->selectSnap = IniYesNo(PathOfConfigFile(), "Select", "snap to", true);
    };
}

// Turns rows into drawing positions by way of the record index in each row. Rows whose index lies
// outside the selection are passed over, so the result can be shorter than the list.
std::vector<int32_t> TDlgSelect::ListedPositions() const {
    std::vector<int32_t> positions;
    if (!m_live)
        return positions;
    for (int i = 0; i < selection->count(); ++i) {
        const int record = selection->item(i)->data(Qt::UserRole).toInt();
        if (record >= 0 && record < static_cast<int>(m_live->selection.size()))
            positions.push_back(m_live->selection[record].position);
    }
    return positions;
}

int TDlgSelect::ChosenLine() const {
    return selection->currentRow();
}

// Switches pages: it settles on a page that has a tab, makes that page if it is missing, then sets
// the visibility of the controls to match. The tab is selected quietly, since OnChange would call
// back into this method.
void TDlgSelect::ShowPage(int page) {
    if (Tabs->IndexOfTabTag(page) < 0)
        page = Tabs->count() > 0 ? Tabs->TagOfTab(0) : kSelectionPage;
    m_page = page;
    Tabs->SelectQuietly(Tabs->IndexOfTabTag(page));
    if (page == kDataPage)
        MakeDataPage();
    if (page == kFindPage)
        MakeFindPage();
    if (page == kOptionsPage)
        MakeOptionsPage();
    if (optionsPage)
        optionsPage->setVisible(page == kOptionsPage);
    if (page == kStatisticsPage)
        Stats->setPlainText(
            QString::fromStdString(platform::ReadWholeFile(WorkFile("stats.txt")).value_or(std::string())));
    selection->setVisible(page == kSelectionPage);
    for (QPushButton* button : {zoomBut, DelBut, EditBut, RemBut})
        button->setVisible(page == kSelectionPage);
    Stats->setVisible(page == kStatisticsPage);
    tree->setVisible(page == kActionsPage);
    UndoBut->setVisible(page == kActionsPage);
    // Whether an undo is on offer depends on the file and not on a flag, so deleting "last
    // action.dra" is enough to withdraw it.
    UndoBut->setEnabled(FileIsThere(WorkFile("last action.dra")));
    Button3->setVisible(false);
    if (dataPage)
        dataPage->setVisible(page == kDataPage);
    if (findPage) {
        findPage->setVisible(page == kFindPage);
        findPage->RebuildList();
    }
    if (windowButton) {
        windowButton->setText(page == kFindPage ? "Find" : "Clear");
        windowButton->setEnabled(page != kFindPage || (findPage && findPage->criteria->currentRow() >= 0));
    }
    // The layout comes before OnFit because it may raise the minimum height, which the window then
    // has to allow for.
    LayoutPage();
    if (OnFit)
        OnFit();
}

// Gives the pages the same rectangle below the tabs; ShowPage decides which one is seen. Pages not
// made yet are skipped.
void TDlgSelect::LayoutPage() {
    const int top = ScaledPixels(kTabHeight);
    Tabs->setGeometry(0, 0, width(), top);
    const QRect area(0, top, width(), std::max(0, height() - top));
    for (QWidget* page :
         std::initializer_list<QWidget*>{selection, Stats, tree, dataPage, findPage, optionsPage})
        if (page)
            page->setGeometry(area);
    if (m_page == kOptionsPage || m_page == kFindPage)
        setMinimumHeight(top + ScaledPixels(kMinimumPageHeight));
}

void TDlgSelect::resizeEvent(QResizeEvent*) {
    LayoutPage();
}

void TDlgSelect::SelectionClick() {
    const bool chosen = ChosenLine() >= 0;
    for (QPushButton* button : {DelBut, EditBut, RemBut})
        button->setEnabled(chosen);
    // RemoveLine only marks records, so after the last row is removed the selection still holds
    // them. With three records and no rows left, this drops all three and returns to the tabs
    // shown without a selection.
    if (selection->count() == 0 && m_live && !m_live->selection.empty())
        ClearSelection(false);
}

void TDlgSelect::SelectionDoubleClick() {
    if (ChosenLine() >= 0)
        PostCommand(kZoomToLiveObjects, ChosenLine());
}

// Sends -1, which cannot be a row, where a double click sends the number of the chosen row.
void TDlgSelect::ZoomButClick() {
    PostCommand(kZoomToLiveObjects, -1);
}

// Drops the row and its line but only marks the selection record as unselected. Erasing the record
// would shift those behind it, and the indexes held by the remaining rows would be wrong. The
// caller makes sure that the row exists and a layer is bound.
void TDlgSelect::RemoveLine(int line) {
    const int record = selection->item(line)->data(Qt::UserRole).toInt();
    delete selection->takeItem(line);
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].record == record) {
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    if (record >= 0 && record < static_cast<int>(m_live->selection.size()))
        m_live->selection[record].selected = 0;
}

// The pointer leads into the selection's own storage, so it must not be used after records are
// added or cleared.
ThitRec* TDlgSelect::ChosenRecord() const {
    const int line = ChosenLine();
    if (!m_live || line < 0)
        return nullptr;
    const int record = selection->item(line)->data(Qt::UserRole).toInt();
    // The selection may have changed behind the list since its last refresh.
    if (record < 0 || record >= static_cast<int>(m_live->selection.size()))
        return nullptr;
    return &m_live->selection[record];
}

void TDlgSelect::DelButClick() {
    const ThitRec* chosen = ChosenRecord();
    if (chosen == nullptr)
        return;
    // Position and object are fetched first because RemButClick clears the whole selection when
    // this was the last row, which leaves the chosen pointer dangling.
    const int32_t position = chosen->position;
    gobRecPtr object = m_live->ReadObjectAt(position);
    // The length now, not at the last refresh: an undo cuts the drawing back to it, and objects
    // drawn since then must survive that.
    const int64_t length = FileIsThere(m_live->LiveDrawing()) ? SizeOfFile(m_live->LiveDrawing()) : 0;
    // Passing false holds back its repaint; the one posted at the end comes after the object is
    // gone from the drawing.
    RemButClick(false);
    if (!object)
        return;
    // The header has to be kept before the deletion, while it still describes the drawing that an
    // undo returns to.
    UndoKeepHeader(m_live->LiveDrawing());
    m_live->DeleteObjectAt(position);
    UndoRecord(position, static_cast<uint8_t>(object->kind), static_cast<int32_t>(length), 2);
    PostCommand(kLiveRepaint, 0);
}

// Takes the object out of the selection only; the drawing is not touched. The statistics are
// written again here because RemoveLine has changed the lines they are counted from.
void TDlgSelect::RemButClick(bool pressed) {
    const int line = ChosenLine();
    if (!m_live || line < 0)
        return;
    RemoveLine(line);
    WriteStatistics();
    if (pressed)
        PostCommand(kLiveRepaint, 1);
    SelectionClick();
}

// Makes the chosen object the layer's current one, takes it off the list and asks for it to be
// loaded. The edit command itself follows from Timer1Timer, 100 milliseconds later.
void TDlgSelect::EditButClick() {
    const ThitRec* chosen = ChosenRecord();
    if (chosen == nullptr)
        return;
    m_live->currentPosition = chosen->position;
    m_live->RereadCurrent();
    RemoveLine(ChosenLine());
    PostCommand(kEditLoadedObject, 0);
    m_timerTag = 1;
    Timer1->start();
}

void TDlgSelect::Timer1Timer() {
    // The timer repeats by nature, so stopping it first makes it fire once for each press of
    // "Edit".
    Timer1->stop();
    if (m_timerTag != 1)
        return;
    PostCommand(kEditObjectCommand, 0);
    PostCommand(kLiveRepaint, 0);
    if (QWidget* window = this->window(); window != this)
        window->showMinimized();
    m_timerTag = 0;
}

// Empties the selection along with the lines, measures and rows that refer to it, so that no index
// outlives its record. It also deletes "last action.dra", which ends the chance to undo the last
// action.
void TDlgSelect::ClearSelection(bool fromButton) {
    if (!m_live)
        return;
    m_live->selection.clear();
    m_measures.clear();
    m_lines.clear();
    selection->clear();
    DeleteFileIfThere(WorkFile("last action.dra"));
    BuildTabs(-1);
    if (fromButton)
        PostCommand(kLiveRepaint, 1);
}

void TDlgSelect::WindowButtonClick() {
    if (m_page == kFindPage) {
        if (findPage)
            findPage->RunSearch();
        return;
    }
    ClearSelection(true);
}

void TDlgSelect::RunGroupAction(int number) {
    if (!m_live)
        return;
    // Copied before the switch, since deleting the group empties the selection from which the
    // positions are read.
    const std::vector<int32_t> positions = ListedPositions();
    switch (number) {
    case kDeleteGroupAction:
        SaveGroupToFile(*m_live, positions, WorkFile("last action.dra"));
        DeleteGroup(*m_live, positions);
        PostCommand(kLiveRepaint, 0);
        ClearSelection(false);
        return;
    case kSaveGroupAction: {
        std::string file;
        if (ChooseSaveFile(kSavePickerSlot, file, "dra"))
            SaveGroupToFile(*m_live, positions, file);
        return;
    }
    case kExportGroupAction: {
        std::string file;
        if (ChooseSaveFile(kSavePickerSlot, file, "txt,csv") && !positions.empty())
            ExportGroupAsList(*m_live, positions, file);
        return;
    }
    default:
        RunActionOnGroup(number, positions);
        return;
    }
}

// Writes the group to a work file, lets the action rewrite that file in place and brings the
// result back into the drawing. The window is hidden meanwhile and returns at the end unless the
// user keeps it hidden.
void TDlgSelect::RunActionOnGroup(int number, const std::vector<int32_t>& positions) {
    QWidget* host = window();
    if (host != this)
        host->hide();
    const std::string group = WorkFile("group.dra");
    const std::string lastAction = WorkFile("last action.dra");
    // The group as it was goes to "last action.dra" first, so that the action can be undone.
    const bool ready =
        SaveGroupToFile(*m_live, positions, group) && platform::CopyFileReplacing(group, lastAction);
    if (ready && RunActionOnFile(number, group, group, m_live, "dra")) {
        // DeleteGroup also empties the selection, so the objects added next become the new group.
        // For 3813 it is skipped, and the results join the objects already selected.
        if (number != kActionKeepingTheGroup)
            DeleteGroup(*m_live, positions);
        AddObjectsOfFile(*m_live, group);
        RefreshList();
        DeleteFileIfThere(group);
        SendCommand(kLiveRepaint, 0);
        Actions->setCurrentRow(-1);
        Button3->setEnabled(false);
        UndoBut->setEnabled(true);
    }
    // On failure the group stays selected as it was, and the work files stay for a look.
    if (host != this && !SelectionManagerHidden)
        host->show();
}

// Deletes the objects now listed and appends those saved before the action. The restored objects
// stand at new positions at the end of the drawing, so the list is built again from them.
void TDlgSelect::UndoLastAction() {
    const std::string lastAction = WorkFile("last action.dra");
    if (!m_live || !FileIsThere(lastAction))
        return;
    DeleteGroup(*m_live, ListedPositions());
    AddObjectsOfFile(*m_live, lastAction);
    // Removing the file limits this to one step back: a second call finds nothing and returns.
    DeleteFileIfThere(lastAction);
    // DeleteGroup and AddObjectsOfFile each record an undo entry when they change something; the
    // two drops are meant for that pair.
    UndoDropLast();
    UndoDropLast();
    RefreshList();
    SendCommand(kLiveRepaint, 0);
    Actions->setCurrentRow(-1);
    Button3->setEnabled(false);
    UndoBut->setEnabled(false);
}

// Lets go of the layer: the selection is cleared while the pointer still stands, the data page
// gives up its reader and the find page is deleted. Setting m_live to null comes last and turns
// later calls that test it into no-ops.
void TDlgSelect::Release() {
    tree->Load("", true);
    DeleteFileIfThere(WorkFile("stats.txt"));
    DeleteFileIfThere(WorkFile("last action.dra"));
    if (m_live)
        m_live->selection.clear();
    if (dataPage)
        dataPage->DetachReader();
    delete findPage;
    findPage = nullptr;
    m_live = nullptr;
}
