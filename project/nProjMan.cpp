// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nProjMan.h"

#include "app/MapCommands.h"
#include "app/nMapFrame.h"
#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nDefault_recent.h"
#include "base/nKTdlg.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "layout/nDlgLeg.h"
#include "links/nDataOpt.h"
#include "live/TliveLay.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "prefs/ngProject.h"
#include "project/nDlgExt.h"
#include "project/nDlgFlist.h"
#include "project/nDlgGaz.h"
#include "project/nDlgProj.h"
#include "project/nDlgUnits.h"
#include "project/nLayMan.h"
#include "project/nProjTemplate.h"
#include "styles/nStyles.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>

#include <optional>

namespace {

// Runs the project manager as a modal dialog over the map frame's working copy of the project and
// edits that file in place. OpenProjectManager snapshots the file and the live drawing, shows a
// TProjMan in a shell, and puts both snapshots back unless the shell ends with mrOk. Inside the
// frame, the upper tab row picks a group, the lower row is refilled with that group's pages, and
// ShowPage makes each page on its first visit. Pages may write as they are freed, so the frame has
// to be deleted before the outcome is handled.
constexpr int kTabsHeight = 24;
// Two tab rows of kTabsHeight: 2 x 24 = 48.
constexpr int kPagesTop = 48;
constexpr int kSmallPageWidth = 410;
// Includes the tab rows: PlacePage takes kPagesTop off it, so a small page is 310 - 48 = 262 high
// before scaling.
constexpr int kSmallPageHeight = 310;
constexpr int kMapProject = 0;
constexpr int kPageProject = 4;
constexpr int kTemplateChanged = 1170;

// Indexed by group; the index is also the tag of the upper tab and the value in the group column
// of kPages.
constexpr const char* kGroupCaptions[] = {"Project information", "Components"};

struct TpageRow {
    // Also the tag of the page's lower tab, which is how a click finds its way back to the page.
    int code;
    const char* caption;
    int group;
    // 0 every project, 1 not pages, 2 map projects only, 3 unless project style sets are
    // suppressed.
    int offered;
};

// The pages in the order of their tabs.
constexpr TpageRow kPages[] = {
    {kPageDescription, "Description", 0, 0},
    {kPageExtent, "Extent", 0, 1},
    {kPageProjection, "Projection", 0, 1},
    {kPageUnits, "Units", 0, 0},
    {kPageQuery, "Query", 0, 1},
    {kPageLayers, "Layers", 1, 0},
    {kPageStyleSet, "Project style set", 1, 3},
    {kPageLegend, "Project legend", 1, 0},
    {kPageNavigation, "Navigation", 1, 2},
    {kPageTemplate, "Page template", 1, 2},
    {kPageFiles, "Files", 1, 0},
};

// Decides by the row's offered rule. Under rule 3 only the exact value "yes" hides the page, and
// the preference is read again each time the tabs are built.
bool Offered(const TpageRow& row, int projectKind) {
    switch (row.offered) {
    case 1:
        return projectKind != kPageProject;
    case 2:
        return projectKind == kMapProject;
    case 3:
        return ReadPreference("Editing:Suppress project style sets") != "yes";
    default:
        return true;
    }
}

// Tests the number, not the group column of kPages. A page added to group 0 needs a code from 1 to
// 9, or ShowPage would remember it as the last page of the Components group.
bool IsInformationPage(int code) {
    return code >= 1 && code <= 9;
}

// The keys that tie the project to its page template, read as the main window reads them.
struct TtemplateKeys {
    std::string templateName;
    std::string screenForTemplate;
    std::string templateActive;
    bool operator==(const TtemplateKeys&) const = default;
};

// The defaults make a missing key equal to its written default: a project without "template
// active" and one that says "no" compare as unchanged, so no template command is sent for them.
TtemplateKeys TemplateKeysOf(const std::string& project) {
    TtemplateKeys keys;
    IniTextOr(project, "Project", "template", keys.templateName, "");
    IniTextOr(project, "Project", "screen for template", keys.screenForTemplate, "no");
    IniTextOr(project, "Project", "template active", keys.templateActive, "no");
    return keys;
}

// The manager has no Cancel button, so the shell leaves Escape alone: here it closes the
// manager as the close box does, which puts the project back.
class EscapeCloses : public QObject {
public:
    // The shell is the parent and frees the filter, so the caller keeps no pointer to it.
    explicit EscapeCloses(TKTdlg* shell) : QObject(shell), m_shell(shell) { shell->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_shell && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only a bare Escape counts. Returning true afterwards keeps the key from the shell's
            // own handling.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                m_shell->close();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TKTdlg* m_shell;
};

} // namespace

// Keeps the table's order. For a page project (kind 4), group 0 shrinks to Description and Units,
// and group 1 loses Navigation and Page template.
std::vector<TprojectManagerTab> ProjectManagerTabs(int group, int projectKind) {
    std::vector<TprojectManagerTab> tabs;
    for (const TpageRow& row : kPages)
        if (row.group == group && Offered(row, projectKind))
            tabs.push_back({row.code, row.caption});
    return tabs;
}

// Builds only the empty tab rows, in unscaled sizes that the last call scales together.
// ProjectFile is not set yet, so no page can be loaded here; the caller sets it and then calls
// TabsChange.
TProjMan::TProjMan(QWidget* owner, TMapFrame* mapFrame, int projectKind)
    : QWidget(owner), m_projectKind(projectKind), m_mapFrame(mapFrame) {
    setObjectName(QStringLiteral("ProjMan"));
    resize(kSmallPageWidth, kSmallPageHeight + kPagesTop);
    Tabs = new TownerDrawTabs(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->setGeometry(0, 0, kSmallPageWidth, kTabsHeight);
    for (int group = 0; group < 2; ++group)
        Tabs->AddTaggedTab(kGroupCaptions[group], group);
    // Connected after the group tabs are added, so that filling the row cannot ask for a page
    // before there is a project file.
    Tabs->OnChange = [this](int) { TabsChange(); };
    Tabs2 = new TownerDrawTabs(this);
    Tabs2->setObjectName(QStringLiteral("Tabs2"));
    Tabs2->setGeometry(0, kTabsHeight, kSmallPageWidth, kTabsHeight);
    Tabs2->OnChange = [this](int index) { Tabs2Change(index); };
    MarkAsFrame(this);
    ScaleControl(this);
}

// Frees the pages by hand because Qt would delete them as children only after this body and after
// the frame's own members are gone, too late for the final flush to cover what they write.
TProjMan::~TProjMan() {
    // Each page writes what it keeps until it is freed: the notes, the units.
    delete DescriptionPage;
    delete ExtentPage;
    delete ProjectionPage;
    delete UnitsPage;
    delete QueryPage;
    delete LayersPage;
    delete FilesPage;
    delete TemplatePage;
    delete NavigationPage;
    SaveLegendPage();
    if (StyleSetPage)
        StyleSetPage->SaveStyleSet();
    delete StyleSetPage;
    FlushIniCache();
}

// Gives null both for a page not visited yet and for an unknown code. ShowPage uses it to hide the
// pages that exist and to see whether one must be made.
QWidget* TProjMan::PageFrame(int code) const {
    switch (code) {
    case kPageDescription:
        return DescriptionPage;
    case kPageExtent:
        return ExtentPage;
    case kPageProjection:
        return ProjectionPage;
    case kPageUnits:
        return UnitsPage;
    case kPageQuery:
        return QueryPage;
    case kPageLayers:
        return LayersPage;
    case kPageFiles:
        return FilesPage;
    case kPageTemplate:
        return TemplatePage;
    case kPageStyleSet:
        return StyleSetPage;
    case kPageNavigation:
        return NavigationPage;
    case kPageLegend:
        return LegendPage;
    default:
        return nullptr;
    }
}

// Refills the lower row for the selected group and returns to the page last shown in that group.
// With no upper tab selected, group 0 is taken.
void TProjMan::TabsChange() {
    const int group = Tabs->SelectedTab() < 0 ? 0 : Tabs->TagOfTab(Tabs->SelectedTab());
    {
        // Emptying and refilling the row changes its current tab; with signals blocked, this shows
        // no page along the way.
        const QSignalBlocker quiet(Tabs2);
        while (Tabs2->count() > 0)
            Tabs2->removeTab(0);
        for (const TprojectManagerTab& tab : ProjectManagerTabs(group, m_projectKind))
            Tabs2->AddTaggedTab(tab.caption, tab.code);
    }
    int last = group == 0 ? m_lastInformationPage : m_lastComponentsPage;
    int index = Tabs2->IndexOfTabTag(last);
    // The remembered page may not be offered for this kind of project, so the first tab stands in.
    // An empty row leaves the index at -1 and no page is shown.
    if (index < 0 && Tabs2->count() > 0)
        index = 0;
    Tabs2->SelectQuietly(index);
    if (index >= 0)
        ShowPage(Tabs2->TagOfTab(index));
}

void TProjMan::Tabs2Change(int index) {
    if (index < 0)
        return;
    Tabs2->SelectQuietly(index);
    ShowPage(Tabs2->TagOfTab(index));
}

// Hides the pages that exist, then makes the wanted one if needed and places it. Later visits
// reuse the same page with its unsaved state, except for the legend, which is made anew.
void TProjMan::ShowPage(int code) {
    // Set before anything is placed, because PlacePage reads it to choose the page's size.
    m_currentPage = code;
    const int tab = Tabs2->IndexOfTabTag(code);
    if (tab >= 0)
        Tabs2->SelectQuietly(tab);
    for (const TpageRow& row : kPages)
        if (QWidget* page = PageFrame(row.code))
            page->hide();
    if (IsInformationPage(code))
        m_lastInformationPage = code;
    else
        m_lastComponentsPage = code;
    if (code == kPageLegend) {
        // Each visit starts from what the project holds: the style set page's changes are
        // written first, and a legend page of an earlier visit is written back and replaced.
        if (StyleSetPage)
            StyleSetPage->SaveStyleSet();
        SaveLegendPage();
        LegendPage = new TDlgLeg(this, ProjectFile, "legend", StyleSetOfProject(ProjectFile));
        // Lets the legend page ask for a new fit when its own size changes; the frame and the
        // shell then follow through PlacePage.
        LegendPage->refit = [this] {
            if (LegendPage)
                PlacePage(LegendPage);
        };
    }
    // The legend page was made just above, so it is found here and needs no case in the switch.
    QWidget* page = PageFrame(code);
    if (page == nullptr) {
        switch (code) {
        case kPageDescription:
            DescriptionPage = new TdlgProj(this);
            DescriptionPage->Load(ProjectFile);
            page = DescriptionPage;
            break;
        case kPageExtent:
            ExtentPage = new TDlgExt(this);
            ExtentPage->Load(ProjectFile);
            page = ExtentPage;
            break;
        case kPageProjection:
            ProjectionPage = new TgProject(this);
            ProjectionPage->Load(ProjectFile, "projection");
            ProjectionPage->SetMode(2);
            page = ProjectionPage;
            break;
        case kPageUnits:
            UnitsPage = new TDlgUnits(this, ProjectFile);
            // The live layer's project gets the same units.
            UnitsPage->SetSecondFile(TempFolder() + "KTlive1.geo");
            page = UnitsPage;
            break;
        case kPageQuery:
            QueryPage = new TDataOpt(this);
            QueryPage->Load(ProjectFile);
            page = QueryPage;
            break;
        case kPageLayers:
            LayersPage = new TLayMan(this);
            ScaleControl(LayersPage);
            LayersPage->Load(ProjectFile);
            LayersPage->SetMapFrame(m_mapFrame);
            page = LayersPage;
            break;
        case kPageFiles:
            FilesPage = new TDlgFlist(this);
            FilesPage->Load(ProjectFile);
            page = FilesPage;
            break;
        case kPageStyleSet: {
            std::string styleSet;
            std::string projectName;
            IniText(ProjectFile, "Map", "style set", styleSet);
            IniTextOr(ProjectFile, "project", "filename", projectName, "");
            StyleSetPage = new TStyles(this, 0, 0, styleSet);
            StyleSetPage->SetProjectPath(projectName);
            page = StyleSetPage;
            break;
        }
        case kPageNavigation:
            NavigationPage = new TDlgGaz(this);
            NavigationPage->Load(ProjectFile);
            page = NavigationPage;
            break;
        case kPageTemplate:
            TemplatePage = new TProjTemplate(this);
            TemplatePage->Load(ProjectFile);
            page = TemplatePage;
            break;
        default:
            return;
        }
    }
    PlacePage(page);
}

// Fits the frame around the page, not the page into the frame. A page with its own size of 600 by
// 400 gives, unscaled, a frame of 600 by 448; the others get the fixed 410 by 262 and a frame of
// 410 by 310.
void TProjMan::PlacePage(QWidget* page) {
    ScaleControl(page);
    const int code = m_currentPage;
    const bool ownSize =
        code == kPageProjection || code == kPageLayers || code == kPageFiles || code == kPageTemplate || code == kPageStyleSet ||
        code == kPageLegend;
    const int pageWidth = ownSize ? page->width() : ScaledPixels(kSmallPageWidth);
    const int pageHeight =
        ownSize ? page->height() : ScaledPixels(kSmallPageHeight) - ScaledPixels(kPagesTop);
    resize(pageWidth, pageHeight + ScaledPixels(kPagesTop));
    Tabs->setGeometry(0, 0, pageWidth, ScaledPixels(kTabsHeight));
    Tabs2->setGeometry(0, ScaledPixels(kTabsHeight), pageWidth, ScaledPixels(kTabsHeight));
    // Pending events run here, after the frame and tab rows have their new size but before the
    // page is moved into place.
    QCoreApplication::processEvents();
    page->setParent(this);
    page->setGeometry(0, ScaledPixels(kPagesTop), pageWidth, pageHeight);
    page->show();
    // Comes last, since the shell takes its size from the frame's finished one.
    if (Refit)
        Refit();
}

// Writes the legend to the project and frees its page. Without a page it does nothing, so ShowPage
// and the destructor can both call it freely.
void TProjMan::SaveLegendPage() {
    if (!LegendPage)
        return;
    // Must precede the save, so that the font flags are in the legend that is written.
    LegendPage->TakeFontFlags();
    LegendPage->Legend().SaveToIni(ProjectFile, "legend");
    delete LegendPage;
    // PageFrame would otherwise hand out the freed page.
    LegendPage = nullptr;
}

// The datum and projection are written here and not in the destructor, and before the modal result
// is set. The other pages need no call, because the frame's destructor sees to them.
void TProjMan::OnOK() {
    if (ProjectionPage) {
        ProjectionPage->SaveDatum(ProjectFile, "datum");
        ProjectionPage->SaveProjection();
    }
    if (Shell)
        Shell->SetModalResult(mrOk);
}

namespace {

// The live drawing as it was when the manager opened: unchanged files are left alone; a layer
// moved in while the manager was open goes out again with its undo entries, and a live layer
// that was empty is cleared.
void PutLiveDrawingBack(TliveLay& live, const std::optional<std::string>& before, int undoEntries) {
    // An empty live layer counts as no value, the same as in the snapshot, so empty before and
    // empty now compare equal.
    const std::optional<std::string> now =
        live.HasContent() ? platform::ReadWholeFile(live.LiveDrawing()) : std::optional<std::string>();
    if (now == before)
        return;
    if (!before) {
        live.Clear();
        return;
    }
    // On failure the undo entries stay, since the drawing they belong to is still the changed one.
    if (!platform::ReplaceFileContent(live.LiveDrawing(), *before)) {
        ShowError("Project manager: the live layer " + live.LiveDrawing() + " could not be put back");
        return;
    }
    while (UndoEntryCount() > undoEntries)
        UndoDropLast();
    // The position is measured against the drawing's size in bytes. With 500 bytes put back, a
    // selection at 620 or at 500 lies past the end and is dropped, while one at 300 stays.
    if (live.currentPosition >= static_cast<int64_t>(before->size()))
        live.Deselect();
}

} // namespace

// Returns true only for OK. It also returns false when there is no working copy or a snapshot
// cannot be taken, in which case the manager is not shown at all.
bool OpenProjectManager(TMapFrame* mapFrame) {
    if (mapFrame == nullptr || mapFrame->workingCopy.empty())
        return false;
    const std::string working = mapFrame->workingCopy;
    const std::string backup = TempFolder() + "pm.geo";
    // The snapshot is taken from the file's raw bytes, so cached settings have to be settled
    // first.
    FlushIniCache();
    platform::RemoveFile(backup);
    // The project is put back from this copy in memory; the backup file is written beside it and
    // removed at the end.
    const std::optional<std::string> saved = platform::ReadWholeFile(working);
    if (!saved || !platform::ReplaceFileContent(backup, *saved)) {
        ShowError("Project manager: " + backup + " could not be written");
        return false;
    }
    // The layers page can move a layer into the live layer: its drawing is kept beside the
    // project's copy, so that a close other than OK puts both back.
    TliveLay* live = mapFrame->LiveLayer();
    const std::string liveBackup = TempFolder() + "pm.dra";
    platform::RemoveFile(liveBackup);
    std::optional<std::string> liveBefore;
    if (live && live->HasContent()) {
        liveBefore = platform::ReadWholeFile(live->LiveDrawing());
        if (!liveBefore || !platform::ReplaceFileContent(liveBackup, *liveBefore)) {
            ShowError("Project manager: " + liveBackup + " could not be written");
            platform::RemoveFile(backup);
            return false;
        }
    }
    // Counted before any page exists, so that entries above this number are those added while the
    // manager was open.
    const int undoEntries = UndoEntryCount();
    const TtemplateKeys before = TemplateKeysOf(working);
    bool accepted = false;
    {
        TKTdlg shell;
        std::string title;
        IniText(working, "project", "title", title);
        shell.setWindowTitle(QString::fromStdString("Project manager: " + title));
        auto* frame = new TProjMan(&shell, mapFrame, ProjectKind(working));
        shell.PlaceFrame(frame);
        // The file, shell and refit hook must be set before TabsChange, which at once loads and
        // places the first page.
        frame->ProjectFile = working;
        frame->Shell = &shell;
        frame->Refit = [&shell] { shell.RefitFrame(); };
        // Opens on the Components group. The quiet selection does not show a page itself; the
        // explicit TabsChange does.
        frame->Tabs->SelectQuietly(1);
        frame->TabsChange();
        shell.OnOK = [frame](QObject*) { frame->OnOK(); };
        shell.CancelBut->hide();
        new EscapeCloses(&shell);
        shell.exec();
        accepted = shell.ModalResult() == mrOk;
        // Must happen before the project is put back, or the pages' last writes would land on the
        // restored file. The frame leaves the shell's children when deleted, so the shell does not
        // free it again.
        delete frame; // the pages save what they keep when they are freed
    }
    FlushIniCache();
    if (accepted) {
        // Sent only when one of the three template keys differs from its value before the manager
        // opened.
        if (TemplateKeysOf(working) != before)
            SendCommand(kTemplateChanged, 0);
    } else {
        if (!platform::ReplaceFileContent(working, *saved))
            ShowError("Project manager: " + working + " could not be put back; the changes are kept");
        FlushIniCache();
        // The units page changed the program-wide units as the user chose; they follow the
        // project as it was put back.
        LoadUnitSettings(working, "units", true);
        // Follows the project's restore, so a layer moved into the live layer is back in the
        // project before it is taken out of the live drawing.
        if (live)
            PutLiveDrawingBack(*live, liveBefore, undoEntries);
    }
    FlushIniCache();
    PostCommand(kRedraw, 0);
    platform::RemoveFile(backup);
    platform::RemoveFile(liveBackup);
    return accepted;
}
