// SPDX-License-Identifier: GPL-3.0-or-later
// The live layer manager dialog.
#include "live/nDlgLive.h"

#include "app/nMapPanel.h"
#include "base/OwnerDrawItems.h"
#include "base/bbase.h"
#include "base/nDefault_recent.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nLanguage.h"
#include "base/nUtils.h"
#include "data/nDlgLabel.h"
#include "data/ndDataPick.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nGobActions.h"
#include "live/nLiveFields.h"
#include "live/nLiveReport.h"
#include "live/nMergeTables.h"
#include "live/nUndo.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <vector>

namespace {

// Runs the frame of the live layer manager. Every tab change ends in TabsChange, which hides all
// controls, shows and places those of the chosen tag, and resizes first the frame and then the
// dialog around it. Load, save and clear are handed on as commands, and BuildTabs then works out
// the tabs and buttons anew from the layer's content. OK and double clicks on a recent file or an
// action meet in Apply, which acts on the tab that shows and closes the dialog. The frame holds
// the layer's log event handler from construction to destruction.
constexpr int kGeneralTag = 1;
constexpr int kReportTag = 2;
constexpr int kActionsTag = 3;
constexpr int kLabelsTag = 6;
constexpr int kDataTag = 7;

constexpr int kFrameWidth = 390;
constexpr int kGeneralHeight = 276;
constexpr int kReportHeight = 220;
// LiveBox starts this far down, so page heights include the tab strip: the report page's 220
// leaves 196 for its controls.
constexpr int kTabsHeight = 24;
// The 26 above the label frame plus a margin of 5 below it; TabsChange adds it to the label
// frame's own height.
constexpr int kLabelsHeight = 31;
constexpr int kRowHeight = 16;
constexpr int kLivePickSlot = 5;
constexpr int kButtonRow = 30;
constexpr int kLabelFrameLeft = 5;
constexpr int kLabelFrameTop = 26;
const char* const kLiveLabelSection = "Map-layer 1";

constexpr int32_t kClearLiveCommand = 1020;
constexpr int32_t kAddFileCommand = 1021;
constexpr int32_t kSaveLiveCommand = 1022;
constexpr int32_t kRecentLoadedCommand = 1152;
constexpr int32_t kRedrawCommand = 8637;
constexpr int32_t kAfterWorkCommand = 1109;
// The rubber-sheet manager over the live drawing (argument 1: without an image).
constexpr int32_t kOpenRubberSheet = 8636;
constexpr int kRubberModalResult = 2;
constexpr int32_t kLiveManagerWork = 8615;
constexpr int32_t kTakeInExtent = 2;

} // namespace

TDlgLive::TDlgLive(QWidget* parent, Tlive& editing)
    : QWidget(parent), m_editing(editing), m_live(editing.live) {
    setObjectName("TDlgLive");
    resize(kFrameWidth, kGeneralHeight);
    Tabs = new TownerDrawTabs(this);
    Tabs->setObjectName("Tabs");
    Tabs->setGeometry(0, 0, kFrameWidth, kTabsHeight - 2);
    Tabs->OnChange = [this](int) { TabsChange(); };
    LiveBox = new QWidget(this);
    LiveBox->setObjectName("LiveBox");

    auto button = [this](const char* name, const std::string& caption) {
        auto* made = new QPushButton(QString::fromStdString(caption), LiveBox);
        made->setObjectName(name);
        return made;
    };
    Label1 = new QLabel("Load recent live layer", LiveBox);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 6, 250, 16);
    RecentList = new QListWidget(LiveBox);
    RecentList->setObjectName("RecentList");
    RecentList->setGeometry(8, 24, kFrameWidth - 16, 112);
    // Rows are drawn with the path alone, while the item text keeps the whole entry with its time.
    // Code that reads an item must therefore cut the path out again with RecentPath.
    SetOwnerDrawnRows(RecentList, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        if (index < 0 || index >= RecentList->count())
            return;
        const TListItemInfo info{RecentPath(RecentList->item(index)->text().toStdString()), index, 0, true,
                                 false};
        DrawListEntry(dc, "TListBox", info, rectangle, state);
    });
    LoadBut = button("LoadBut", TextOfId(1021, "Load file into live layer"));
    LoadWithDataBut = button("LoadWithDataBut", "Load file into live layer with data");
    SaveBut = button("SaveBut", TextOfId(1022, "Save live layer as.."));
    ClearBut = button("ClearBut", TextOfId(1020, "Clear live layer"));
    // Two equal columns with gaps of 8: (390 - 24) / 2 = 183, so the right column starts at 16 +
    // 183 = 199 and ends at 382.
    const int half = (kFrameWidth - 24) / 2;
    LoadBut->setGeometry(8, 144, half, 25);
    LoadWithDataBut->setGeometry(16 + half, 144, half, 25);
    SaveBut->setGeometry(8, 176, half, 25);
    ClearBut->setGeometry(16 + half, 176, half, 25);
    ReportList = new QListWidget(LiveBox);
    ReportList->setObjectName("ReportList");
    if (m_live)
        DrawListAsReport(ReportList, *m_live);
    LaunchReport = button("LaunchReport", "Launch floating report");
    LaunchRubber = button("LaunchRubber", "Launch rubber sheet manager");

    connect(LoadBut, &QPushButton::clicked, this, [this] { LoadButClick(); });
    connect(SaveBut, &QPushButton::clicked, this, [this] { SaveButClick(); });
    connect(ClearBut, &QPushButton::clicked, this, [this] { ClearButClick(); });
    connect(LoadWithDataBut, &QPushButton::clicked, this, [this] { LoadWithDataButClick(); });
    connect(LaunchReport, &QPushButton::clicked, this, [this] { LaunchReportClick(); });
    connect(LaunchRubber, &QPushButton::clicked, this, [this] { LaunchRubberClick(); });
    connect(RecentList, &QListWidget::itemClicked, this, [this] { RecentListClick(); });
    connect(RecentList, &QListWidget::itemDoubleClicked, this, [this] { RecentListDblClick(); });

    LabelFrame = new TDlgLabel(this);
    LabelFrame->setObjectName("LabelFrame");
    LabelFrame->hide();
    if (m_live) {
        // The earlier handler is put aside, not chained: it isn't called while this frame lives,
        // and the destructor puts it back.
        m_previousLogEvent = m_live->logEvent;
        m_live->logEvent = [this] {
            // Changes logged while another tab shows are skipped here, because TabsChange loads
            // the report afresh at each visit to the Report tab.
            if (ShownTag() == kReportTag)
                LoadReport();
        };
    }
    FillRecentList();
    // Must stay last: it enables the buttons and, through TabsChange, shows and hides controls and
    // the label frame, so all of them have to exist by now.
    BuildTabs();
}

TDlgLive::~TDlgLive() {
    // The handler captures this frame, so leaving it on the layer, which outlives the frame, would
    // make the next logged change call into a destroyed object.
    if (m_live)
        m_live->logEvent = m_previousLogEvent;
}

// Only the first comma splits, so commas in the path survive: "10:15,maps/a,b.dra" gives
// "maps/a,b.dra". An entry without a comma is taken whole as the path.
std::string TDlgLive::RecentPath(const std::string& entry) {
    const size_t comma = entry.find(',');
    return comma == std::string::npos ? entry : entry.substr(comma + 1);
}

void TDlgLive::FillRecentList() {
    std::vector<std::string> entries;
    ReadRecentLiveFiles(entries, true);
    RecentList->clear();
    for (const std::string& entry : entries)
        RecentList->addItem(QString::fromStdString(entry));
    // Apply loads whatever row is current on the General tab, so without this an OK with nothing
    // picked could load a file.
    RecentList->setCurrentRow(-1);
    RecentList->clearSelection();
}

void TDlgLive::BuildTabs() {
    // The tab is remembered by tag, since its position may differ after the rebuild; with no tab
    // selected yet, General is used.
    const int shown = Tabs->SelectedTab() >= 0 ? Tabs->TagOfTab(Tabs->SelectedTab()) : kGeneralTag;
    while (Tabs->count() > 0)
        Tabs->removeTab(0);
    const bool content = m_live && m_live->HasContent();
    Tabs->AddTaggedTab(TextOfId(11100, "General"), kGeneralTag);
    Tabs->AddTaggedTab(TextOfId(11200, "Data"), kDataTag);
    Tabs->AddTaggedTab(TextOfId(11101, "Labels"), kLabelsTag);
    if (content) {
        Tabs->AddTaggedTab(TextOfId(11400, "Report"), kReportTag);
        Tabs->AddTaggedTab(TextOfId(11300, "Actions"), kActionsTag);
    }
    SaveBut->setEnabled(content);
    ClearBut->setEnabled(content);
    // When the remembered tab is gone, as Report is after the layer was cleared, the choice falls
    // back to General. The call also refreshes the controls through TabsChange.
    SelectTag(Tabs->IndexOfTabTag(shown) >= 0 ? shown : kGeneralTag);
}

void TDlgLive::SelectTag(int tag) {
    Tabs->SelectQuietly(Tabs->IndexOfTabTag(tag));
    TabsChange();
}

int TDlgLive::ShownTag() const {
    if (Tabs->SelectedTab() < 0)
        return 0;
    const int tag = Tabs->TagOfTab(Tabs->SelectedTab());
    const bool content = m_live && m_live->HasContent();
    // The layer can lose its content while the Report and Actions tabs still stand, until the next
    // BuildTabs. Counting them as General meanwhile keeps the log handler and Apply from working
    // on an empty layer.
    if (!content && (tag == kReportTag || tag == kActionsTag))
        return kGeneralTag;
    return tag;
}

void TDlgLive::LoadReport() {
    if (!m_live)
        return;
    // The report passes through a file in the temp folder, under the same name each time.
    const std::string file = TempFolder() + "report.txt";
    m_live->WriteReport(file);
    LoadReportList(ReportList, file);
}

void TDlgLive::TabsChange() {
    const int tag = ShownTag();
    // Direct children only: Qt doesn't show an explicitly hidden child along with its parent, so
    // hiding the inner parts of a list would leave it blank when it is shown again.
    for (QWidget* control : LiveBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        control->hide();
    // The label frame is a child of this frame and not of LiveBox, so the loop above doesn't reach
    // it.
    if (tag != kLabelsTag)
        LabelFrame->hide();
    int height = this->height();
    switch (tag) {
    case kGeneralTag:
        for (QWidget* control : {static_cast<QWidget*>(SaveBut), static_cast<QWidget*>(LoadBut),
                                 static_cast<QWidget*>(LoadWithDataBut), static_cast<QWidget*>(ClearBut),
                                 static_cast<QWidget*>(RecentList), static_cast<QWidget*>(Label1)})
            control->show();
        height = kGeneralHeight;
        break;
    case kReportTag: {
        height = kReportHeight;
        const int width = kFrameWidth;
        const int client = height - kTabsHeight;
        // With 196 for the client area the list is 161 high and ends at 166; the button below it
        // runs from 168 to 193.
        ReportList->setGeometry(5, 5, width - 10, client - 35);
        LaunchReport->setGeometry(width - 185, client - 28, 180, 25);
        ReportList->show();
        LaunchReport->show();
        LoadReport();
        break;
    }
    case kActionsTag: {
        height = kReportHeight;
        const int client = height - kTabsHeight;
        LaunchRubber->setGeometry(kFrameWidth - 185, client - 28, 180, 25);
        LaunchRubber->show();
        ShowActions();
        break;
    }
    case kLabelsTag:
        ShowLabels();
        // Read after ShowLabels, so that it is the height of the label frame as set up for this
        // layer.
        height = LabelFrame->height() + kLabelsHeight;
        break;
    default:
        break;
    }
    resize(kFrameWidth, height);
    LiveBox->setGeometry(0, kTabsHeight, kFrameWidth, height - kTabsHeight);
    update();
    // Null during construction, when BuildTabs already comes through here; OpenLiveLayerManager
    // sets it before it selects the opening tab.
    if (dialog)
        dialog->RefitFrame();
}

void TDlgLive::ShowActions() {
    if (!Actions) {
        // Made as a direct child of LiveBox, so the hiding loop in TabsChange covers it on later
        // tab changes.
        Actions = new TGobActions(LiveBox);
        Actions->setObjectName("Actions");
        Actions->editing = &m_editing;
        Actions->targetCode = 1;
        Actions->onDoubleClick = [this] { Apply(); };
        Actions->FillActions(nullptr);
    }
    const int client = kReportHeight - kTabsHeight;
    // 196 - 30 = 166, which keeps the strip with the rubber sheet button free.
    Actions->setGeometry(0, 0, kFrameWidth, client - kButtonRow);
    Actions->show();
}

void TDlgLive::ShowLabels() {
    // Set again at each visit, so the label frame follows the layer's current project file and
    // live table.
    if (m_live) {
        LabelFrame->SetProjectFile(m_live->ProjectFile());
        LabelFrame->LoadLayer(kLiveLabelSection);
        LabelFrame->ShowSpotsOption(true);
        LabelFrame->SetDataReader(m_live->LiveTable());
    }
    LabelFrame->setGeometry(kLabelFrameLeft, kLabelFrameTop, kFrameWidth - 2 * kLabelFrameLeft,
                            LabelFrame->height());
    LabelFrame->show();
    // LiveBox covers the same area below the tabs, so the label frame has to lie above it.
    LabelFrame->raise();
}

void TDlgLive::Apply() {
    // Acts by the tab that shows: a row still selected in the recent list is ignored on the other
    // tabs, and so is a chosen action away from Actions.
    if (m_live && ShownTag() == kGeneralTag && RecentList->currentRow() >= 0) {
        m_live->AddFile(RecentPath(RecentList->currentItem()->text().toStdString()));
        PostCommand(kRecentLoadedCommand, 0);
    }
    if (m_live && Actions && ShownTag() == kActionsTag && Actions->ChosenNumber() >= 0) {
        // Taken before the action runs; afterwards it would hold the changed drawing and undo
        // would have nothing to go back to.
        UndoSnapshot(m_live->LiveDrawing(), ActionCaption(Actions->ChosenNumber(), 0));
        Actions->RunChosenAction();
    }
    // Reached even when nothing was chosen, so OK closes the dialog and posts both commands in
    // that case too.
    if (dialog)
        dialog->SetModalResult(mrOk);
    PostCommand(kRedrawCommand, 0);
    PostCommand(kAfterWorkCommand, kLiveManagerWork);
}

void TDlgLive::LoadButClick() {
    // 0 asks the main window to pick the file.
    SendCommand(kAddFileCommand, 0);
    // Comes after the command, so that the tabs and the Save and Clear buttons match the content
    // the layer has then.
    BuildTabs();
}

void TDlgLive::SaveButClick() {
    SendCommand(kSaveLiveCommand, m_live ? m_live->Number() : 0);
    BuildTabs();
}

void TDlgLive::ClearButClick() {
    SendCommand(kClearLiveCommand, m_live ? m_live->Number() : 0);
    BuildTabs();
}

void TDlgLive::RecentListClick() {
    if (QListWidgetItem* item = RecentList->currentItem())
        RecentList->setToolTip(QString::fromStdString(RecentPath(item->text().toStdString())));
}

void TDlgLive::RecentListDblClick() {
    RecentListClick();
    Apply();
}

void TDlgLive::LaunchRubberClick() {
    PostCommand(kOpenRubberSheet, 1);
    if (dialog)
        dialog->SetModalResult(kRubberModalResult);
}

void TDlgLive::LaunchReportClick() {
    if (m_live)
        OpenLiveReport(*m_live, m_editing.panel.data(), false);
    if (dialog)
        dialog->SetModalResult(mrOk);
}

void TDlgLive::LoadWithDataButClick() {
    std::string drawing, database, table, link;
    // Cancelling either choice leaves the layer untouched, since loading starts only once both are
    // made.
    if (!ChooseFile(kLivePickSlot, drawing, "dra"))
        return;
    if (!ChooseLinkedTable(kLivePickSlot, database, table, link, false))
        return;
    LoadWithData(drawing, database, table, link);
}

void TDlgLive::LoadWithData(const std::string& drawing, const std::string& database, const std::string& table,
                            const std::string& link) {
    if (!m_live)
        return;
    m_live->AddFile(drawing);
    SendCommand(kRedrawCommand, kTakeInExtent);
    std::string liveLink;
    LiveLinkColumnName(liveLink);
    // The drawing is already in the layer at this point. A failed merge is reported but doesn't
    // take it out again, and the dialog closes as after a success.
    if (!MergeLiveData(*m_live, liveLink, link, true, true, "", table, database))
        InformUser("The data of " + database + " could not be merged into the live table");
    BuildTabs();
    if (dialog)
        dialog->SetModalResult(mrOk);
}

void OpenLiveLayerManager(Tlive& editing, int tag) {
    TKTdlg shell(editing.panel.data());
    shell.setWindowTitle("Live layer manager");
    shell.CancelBut->hide();
    auto* frame = new TDlgLive(nullptr, editing);
    frame->dialog = &shell;
    shell.PlaceFrame(frame);
    // Comes after the frame is placed and knows its dialog, so that the dialog is refitted to the
    // height of the opening tab.
    frame->SelectTag(tag);
    shell.OnOK = [frame](QObject*) { frame->Apply(); };
    shell.exec();
}
