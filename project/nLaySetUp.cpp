// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLaySetUp.h"

#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nIniList.h"
#include "base/nKTdlg.h"
#include "base/nLanguage.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "project/nDlgAttr.h"
#include "project/nLayBits.h"
#include "project/nLayFiles.h"
#include "project/nLayMask.h"
#include "project/nLaySurf.h"
#include "project/nLayStyle.h"
#include "render/nLayFeat.h"
#include "render/nSurfDraw.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <initializer_list>

namespace {

// Builds the tabbed set-up of one map layer and runs it either in a dialog or embedded in another
// page. The layer's file type decides the tabs. ShowPage makes a page when it is first wanted and
// keeps it until the pages are freed, which is also when some of them save their last edits.
// Freeing must therefore come before a section is deleted or renumbered, or before the edited file
// is read. LayerSetUp runs the dialog on a temporary copy for an existing layer, and on the
// project itself for a new one.
constexpr int kDesignedWidth = 340;
constexpr int kDesignedHeight = 290;
constexpr int kPagesTop = 24;
constexpr int kTabsHeight = 22;

bool IsOneOf(int32_t code, std::initializer_list<int32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool IsTableLikeType(int32_t code) {
    return IsOneOf(code, {1, 2, 6, 8, 15, 16, 24});
}

bool IsImageType(int32_t code) {
    return IsOneOf(code, {3, 4, 5, 12, 13, 14, 100, 131});
}

bool IsTerrainType(int32_t code) {
    return code == 11 || code == 64;
}

int32_t FileTypeOfSection(const std::string& file, const std::string& section) {
    std::string type;
    IniText(file, section, "file type", type);
    if (type == "none")
        return 0;
    // FileTypeOf is given a made-up file name, so that the stored type serves as its extension:
    // "dra" is asked for as "layer.dra".
    return nOS::OS().FileTypeOf("layer." + type);
}

std::string SectionOf(int layerNumber) {
    return "Map-layer " + std::to_string(layerNumber);
}

} // namespace

std::vector<TlayerSetUpTab> LayerSetUpTabs(int32_t fileType) {
    std::vector<TlayerSetUpTab> tabs;
    // An external link has a single page and gets neither Visibility nor Files.
    if (fileType == 36)
        return {{"External link", kPageExternalLink}};
    // The order of the pushes is the order of the tabs: type 11 gets Visibility, Files, Style,
    // Cursor and Mask. A type that matches no branch below keeps the common tabs alone.
    tabs.push_back({TextOfId(8470, "Visibility"), kPageVisibility});
    if (fileType != 55)
        tabs.push_back({TextOfId(9137, "Files"), kPageFiles});
    const std::string dataLink = TextOfId(8493, "Data link");
    if (IsTableLikeType(fileType))
        tabs.insert(tabs.end(), {{"Style", kPageStyle}, {dataLink, kPageDataLink}, {"Mask", kPageMask}});
    else if (IsImageType(fileType))
        tabs.insert(tabs.end(), {{"Style", kPageImageStyle}, {"Mask", kPageMask}});
    else if (fileType == 7 || fileType == 9)
        tabs.insert(tabs.end(), {{"Features", kPageFeatures}, {dataLink, kPageDataLink}});
    else if (IsTerrainType(fileType))
        tabs.insert(tabs.end(), {{"Style", kPageSurfaceStyle}, {"Cursor", kPageCursor}, {"Mask", kPageMask}});
    else if (fileType == 55)
        tabs.insert(tabs.end(), {{"Features", kPageFeatures}, {"Settings", kPageSettings}});
    else if (fileType == 90)
        tabs.insert(tabs.end(),
                    {{"Style", kPageQuarrybookStyle}, {dataLink, kPageDataLink}, {"Mask", kPageMask}});
    return tabs;
}

// Turns the general request for kPageStyle into the page that plays this part for the type: type
// 55 gives kPageSettings, type 7 gives kPageFeatures.
int LayerSetUpStylePage(int32_t fileType) {
    if (IsImageType(fileType))
        return kPageImageStyle;
    if (fileType == 7 || fileType == 9)
        return kPageFeatures;
    if (fileType == 36)
        return kPageExternalLink;
    if (fileType == 55)
        return kPageSettings;
    if (fileType == 90)
        return kPageQuarrybookStyle;
    return kPageStyle;
}

// Picks the page the dialog opens with. The types that end at kPageStyle here are resolved further
// by ShowPage through LayerSetUpStylePage.
int LayerSetUpFirstPage(int32_t fileType) {
    if (IsTerrainType(fileType))
        return kPageSurfaceStyle;
    if (fileType == 36)
        return kPageExternalLink;
    return kPageStyle;
}

TLaySetUp::TLaySetUp(QWidget* owner, bool newLayer, int layerNumber, const std::string& projectFile,
                     int32_t fileType)
    : QWidget(owner), m_file(projectFile), m_newLayer(newLayer) {
    setObjectName(QStringLiteral("LaySetUp"));
    resize(kDesignedWidth, kDesignedHeight);
    Tabs = new TownerDrawTabs(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->setGeometry(0, 0, kDesignedWidth, kTabsHeight);
    Tabs->OnChange = [this](int index) { TabsChange(index); };
    MarkAsFrame(this);
    ScaleControl(this);
    // The section comes first, since an existing layer's type is read from it and the tabs need
    // both. The fileType argument counts for a new layer only. No page exists until ShowPage is
    // called.
    SetSection(layerNumber);
    m_fileType = newLayer ? fileType : FileTypeOfSection(m_file, m_section);
    BuildTabs();
}

TLaySetUp::~TLaySetUp() {
    // Deleting the pages here, and not leaving it to the QWidget base, means they go while the
    // members and callbacks of this object still exist.
    FreePages();
}

void TLaySetUp::SetSection(int layerNumber) {
    m_layer = layerNumber;
    m_section = SectionOf(layerNumber);
    // A tab's tag holds layer and page together: page p of layer 3 has the tag 300 + p, and the
    // tag % 100 gives p back. Page numbers must stay below 100.
    m_tagBase = layerNumber * 100;
}

void TLaySetUp::BuildTabs() {
    const QSignalBlocker quiet(Tabs); // removing tabs selects others, which must show nothing
    while (Tabs->count() > 0)
        Tabs->removeTab(0);
    for (const TlayerSetUpTab& tab : LayerSetUpTabs(m_fileType))
        Tabs->AddTaggedTab(tab.caption, m_tagBase + tab.page);
    // No tab is selected after a rebuild; ShowPage selects the one that belongs to its page.
    Tabs->SelectQuietly(-1);
    Tabs->setVisible(m_fileType != 36);
}

// Null means that the page has not been made, has been freed, or has no frame in this class, such
// as the data link page.
QWidget* TLaySetUp::PageFrame(int page) const {
    switch (page) {
    case kPageVisibility:
        return AttrPage;
    case kPageFiles:
        return FilesPage;
    case kPageImageStyle:
        return BitsPage;
    case kPageSurfaceStyle:
        return SurfPage;
    case kPageMask:
        return MaskPage;
    case kPageStyle:
        return StylePage;
    case kPageQuarrybookStyle:
        return NewStylePage;
    case kPageFeatures:
        return FeatPage;
    case kPageCursor:
        return CursorPage;
    default:
        return nullptr;
    }
}

void TLaySetUp::PlacePage(QWidget* page, bool belowTabs) const {
    if (page == nullptr)
        return;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a tab bar 22 high at 0
    // has bottom 21, and the page starts at 22.
    const int top = belowTabs ? Tabs->geometry().bottom() + 1 : ScaledPixels(kPagesTop);
    page->setGeometry(0, top, width(), std::max(0, height() - top));
}

void TLaySetUp::ShowPage(int page) {
    if (page == kPageStyle)
        page = LayerSetUpStylePage(m_fileType);
    // Asking again for the current page does nothing, even if its frame has been freed meanwhile.
    // SetLayer therefore resets m_currentPage before it calls here.
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    for (int known :
         {kPageVisibility, kPageFiles, kPageStyle, kPageImageStyle, kPageSurfaceStyle, kPageMask,
          kPageQuarrybookStyle, kPageFeatures, kPageCursor}) {
        if (QWidget* frame = PageFrame(known))
            frame->hide();
    }
    m_tabIndex = Tabs->IndexOfTabTag(m_tagBase + page);
    Tabs->SelectQuietly(m_tabIndex);

    QWidget* frame = PageFrame(page);
    if (frame == nullptr) {
        switch (page) {
        case kPageVisibility:
            AttrPage = new TDlgAttr(this);
            AttrPage->SetProjectFile(m_file);
            AttrPage->SetFileType(m_fileType);
            AttrPage->LoadLayer(m_section);
            // The page takes a copy of the callback, so OnLayerChanged must be set before the page
            // is first shown.
            AttrPage->OnLayerChanged = OnLayerChanged;
            AttrPage->OnLayerMoved = [this](int newNumber) { LayerMoved(newNumber); };
            // An embedding page such as TLayMan has its own buttons for clearing and moving the
            // layer, so these are hidden.
            if (Embedded) {
                for (QWidget* button :
                     std::initializer_list<QWidget*>{AttrPage->ClearBut, AttrPage->UpBut, AttrPage->DownBut})
                    button->hide();
            }
            frame = AttrPage;
            break;
        case kPageFiles:
            FilesPage = new TLayFiles(this);
            FilesPage->SetProjectFile(m_file);
            FilesPage->OnLayerChanged = OnLayerChanged;
            FilesPage->LoadLayer(m_section);
            frame = FilesPage;
            break;
        case kPageStyle:
            StylePage = new TLayStyle(this);
            ScaleControl(StylePage);
            StylePage->ProjectPath = ProjectPath;
            // The file list, the project file and the size are all in place before LoadLayer reads
            // the section.
            ListLayerFiles(StylePage->Files, m_file, m_section);
            StylePage->SetProjectFile(m_file);
            PlacePage(StylePage, true);
            StylePage->LoadLayer(m_section);
            frame = StylePage;
            break;
        case kPageImageStyle:
            BitsPage = new TLayBits(this);
            BitsPage->SetProjectFile(m_file);
            BitsPage->LoadLayer(m_section);
            frame = BitsPage;
            break;
        case kPageSurfaceStyle:
            SurfPage = new TLaySurf(this, m_section, m_file);
            frame = SurfPage;
            break;
        case kPageMask:
            MaskPage = new TLayMask(this);
            MaskPage->SetProjectFile(m_file);
            frame = MaskPage;
            break;
        case kPageFeatures:
            FeatPage = new TLayFeat(this, m_file, m_section);
            frame = FeatPage;
            break;
        case kPageCursor:
            CursorPage = new TSurfDraw(this, m_file, m_section);
            frame = CursorPage;
            break;
        case kPageQuarrybookStyle:
            NewStylePage = new QWidget(this);
            NewStylePage->setObjectName(QStringLiteral("LayNewStyle"));
            frame = NewStylePage;
            break;
        default:
            // By now the tab is selected and the other frames are hidden, so the area below the
            // tabs stays empty.
            return; // the page has no frame here
        }
        PlacePage(frame, page == kPageQuarrybookStyle || page == kPageStyle);
        frame->show();
        // The mask page may ask for its polygon file at once, so it loads once it shows.
        if (page == kPageMask)
            MaskPage->LoadLayer(m_section);
        return;
    }
    if (page == kPageQuarrybookStyle || page == kPageStyle)
        PlacePage(frame, true);
    frame->show();
    // A Style page that comes back with its assign tab open checks its data again; one that was
    // just made has returned above.
    if (page == kPageStyle && StylePage->Tabs->SelectedTab() >= 0 &&
        StylePage->Tabs->TagOfTab(StylePage->Tabs->SelectedTab()) == kTabAssign)
        StylePage->checkDataValid();
}

void TLaySetUp::FreePages() {
    delete AttrPage; // saves the notes
    // The null pointers make PageFrame report the page as missing, so ShowPage can make a new one.
    // Freeing twice does no harm, as deleting null does nothing.
    AttrPage = nullptr;
    FreeOtherPages();
}

// Leaves out the Visibility page, because LayerMoved runs from that page's own callback and must
// not delete the object that is calling it.
void TLaySetUp::FreeOtherPages() {
    delete FilesPage;
    FilesPage = nullptr;
    delete StylePage;
    StylePage = nullptr;
    delete BitsPage;
    BitsPage = nullptr;
    delete SurfPage;
    SurfPage = nullptr;
    delete MaskPage;
    MaskPage = nullptr;
    delete NewStylePage;
    NewStylePage = nullptr;
    delete FeatPage; // saves the features
    FeatPage = nullptr;
    delete CursorPage;
    CursorPage = nullptr;
}

void TLaySetUp::LayerMoved(int newNumber) {
    // The other pages hold the old section: they are made afresh for the layer where it now is.
    // A cleared layer has nothing left to edit but its Visibility page.
    FreeOtherPages();
    if (newNumber > 0) {
        SetSection(newNumber);
        // The tabs stay and only their tags change: when layer 3 becomes 4, tag 300 + p becomes
        // 400 + p. Without this, ShowPage would look for tags that no tab has.
        for (int i = 0; i < Tabs->count(); ++i)
            Tabs->SetTagOfTab(i, m_tagBase + Tabs->TagOfTab(i) % 100);
        return;
    }
    for (int i = 0; i < Tabs->count(); ++i)
        Tabs->setTabEnabled(i, Tabs->TagOfTab(i) % 100 == kPageVisibility);
}

void TLaySetUp::SetLayer(int layerNumber) {
    const int remembered = m_currentPage;
    // Without this reset, ShowPage would take the remembered page for the one on show and return
    // without making it for the new layer.
    m_currentPage = -1;
    SetSection(layerNumber);
    // The new layer may be of another type, so the type is read before the tabs are built.
    m_fileType = FileTypeOfSection(m_file, m_section);
    FreePages();
    BuildTabs();
    // A page numbered below kPageDataLink stays open across layers; from that number on, the
    // layer's style page is shown instead.
    ShowPage(remembered < kPageDataLink ? remembered : kPageStyle);
}

void TLaySetUp::ListLayerFiles(std::vector<std::string>& strings, const std::string& projectFile,
                               const std::string& section) {
    // Names are appended to what strings already holds, and a count of zero or less adds nothing.
    const int count = IniCountWithin(projectFile, section, IniColour(projectFile, section, "files"));
    if (count <= 0)
        return;
    std::string directory;
    IniText(projectFile, section, "directory", directory);
    for (int k = 1; k <= count; ++k) {
        std::string name;
        IniText(projectFile, section, "file " + std::to_string(k), name);
        // The name is put straight after the directory, so the stored directory has to end with
        // its separator.
        strings.push_back(directory + name);
    }
}

void TLaySetUp::TabsChange(int index) {
    m_tabIndex = index;
    // The remainder drops the layer's part of the tag and leaves the page number.
    ShowPage(Tabs->TagOfTab(index) % 100);
}

void TLaySetUp::FrameResize() {
    Tabs->setGeometry(0, 0, width(), ScaledPixels(kTabsHeight));
    for (int page : {kPageVisibility, kPageFiles, kPageStyle, kPageImageStyle, kPageSurfaceStyle, kPageMask,
                     kPageQuarrybookStyle})
        PlacePage(PageFrame(page), page == kPageQuarrybookStyle || page == kPageStyle);
}

void TLaySetUp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

void TLaySetUp::AcceptOK() {
    // An embedded set-up has no Dialog and nothing to close.
    if (Dialog)
        Dialog->SetModalResult(mrOk);
}

void TLaySetUp::CancelNewLayer() {
    // Cancelling an existing layer needs no undo, because LayerSetUp edits a copy and drops it. A
    // new layer is already in the project and has to be taken out again.
    if (!m_newLayer)
        return;
    // The pages go first: the Visibility page saves its notes into the section when it is freed.
    FreePages();
    // The count key and file are set before IniListDelete, which is given just the number.
    IniListSetCountKey("layers");
    IniListSetFile("Map", "layer", m_file);
    IniListDelete(m_layer);
    FlushIniCache();
}

bool LayerSetUp(const std::string& projectFile, int32_t fileType, int layerNumber, bool newLayer) {
    std::string edited = projectFile;
    const std::string copy = TempFolder() + "temp.geo";
    if (!newLayer) {
        // For an existing layer the number must lie between 1 and the stored count; a negative
        // count is taken as 0, so it refuses all numbers.
        if (layerNumber < 1 || std::max<int32_t>(IniColour(projectFile, "Map", "layers"), 0) < layerNumber)
            return false;
        // A copy left over from an earlier run is removed before the new one is made. If copying
        // fails, the dialog does not open and the project is untouched.
        platform::RemoveFile(copy);
        if (!platform::CopyFileReplacing(projectFile, copy)) {
            ShowError("Layer set up: " + copy + " could not be written");
            return false;
        }
        edited = copy;
    }
    bool accepted = false;
    {
        // The inner block ends the dialog and its pages before the edited copy is read back below.
        TKTdlg dialog;
        std::string caption = TextOfId(4004, "Layer set up");
        if (!newLayer) {
            std::string name;
            IniText(edited, SectionOf(layerNumber), "name", name);
            caption += ": " + name;
        }
        dialog.setWindowTitle(QString::fromStdString(caption));
        QCoreApplication::processEvents();
        auto* frame = new TLaySetUp(&dialog, newLayer, layerNumber, edited, fileType);
        // ProjectPath stays the real project even when the pages edit the temporary copy.
        frame->ProjectPath = projectFile;
        frame->Dialog = &dialog;
        dialog.OnOK = [frame](QObject*) { frame->AcceptOK(); };
        dialog.PlaceFrame(frame);
        frame->ShowPage(LayerSetUpFirstPage(frame->FileType()));
        dialog.OnCancel = [frame](TKTdlg&) { frame->CancelNewLayer(); };
        dialog.exec();
        accepted = dialog.ModalResult() == mrOk;
        // Deleting the frame before the block ends makes the pages write their remaining notes and
        // features into the file, so the copy is complete when it is read. Qt takes a deleted
        // child off its parent, so the dialog does not delete it again.
        delete frame; // the pages write what they keep until they are freed
    }
    // A new layer needs no copying back: its edits are in the project, and CancelNewLayer has
    // removed it if the dialog was cancelled.
    if (newLayer)
        return accepted;
    bool replaced = true;
    if (accepted) {
        const std::optional<std::string> content = platform::ReadWholeFile(copy);
        // The project is replaced as a whole with the content of the copy, and only when the copy
        // could be read.
        replaced = content.has_value() && platform::ReplaceFileContent(projectFile, *content);
        if (!replaced)
            ShowError("Layer set up: " + projectFile + " could not be written; it is as it was");
        FlushIniCache();
    }
    // The copy goes whether the dialog was accepted, was cancelled or could not be saved.
    platform::RemoveFile(copy);
    // An accepted dialog still gives false when the project could not be written.
    return accepted && replaced;
}
