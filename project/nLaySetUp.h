// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDlgAttr;
class TKTdlg;
class TLayBits;
class TLayFeat;
class TLayFiles;
class TLayMask;
class TLaySurf;
class TLayStyle;
class TSurfDraw;
class TownerDrawTabs;

// The pages of the layer set-up. A tab's tag is the layer's tag base (layer number x 100) plus
// its page, so the page of a tab is its tag modulo 100.
enum LayerSetUpPage : int {
    kPageVisibility = 0,
    kPageFiles = 1,
    kPageStyle = 2,
    kPageDataLink = 3,
    kPageImageStyle = 4,
    kPageFeatures = 5,
    kPageSettings = 6,
    kPageSurfaceStyle = 7,
    kPageExternalLink = 8,
    kPageMask = 10,
    kPageCursor = 11,
    kPageQuarrybookStyle = 12,
};

struct TlayerSetUpTab {
    std::string caption;
    int page = 0;
    bool operator==(const TlayerSetUpTab&) const = default;
};

// The tabs a layer of the file type gets, in order (none for an external link, whose one page
// shows without tabs).
std::vector<TlayerSetUpTab> LayerSetUpTabs(int32_t fileType);
// The page that "Style" (page 2) stands for with the file type.
int LayerSetUpStylePage(int32_t fileType);
// The page the dialog opens on.
int LayerSetUpFirstPage(int32_t fileType);

// The layer set-up: a tab control over the pages that edit one layer's section [Map-layer N] of
// a project file. Pages are made on their first show and write every change at once; they are
// freed with the set-up or when it switches to another layer.
class TLaySetUp : public QWidget {
public:
    // The file type is the given code for a new layer, else the code of the section's "file type".
    TLaySetUp(QWidget* owner, bool newLayer, int layerNumber, const std::string& projectFile,
              int32_t fileType);
    ~TLaySetUp() override;

    // Switches to another layer of the same project (the project manager's use).
    void SetLayer(int layerNumber);
    void ShowPage(int page);
    void BuildTabs();
    void FreePages();
    // The section's "directory" joined with each "file k", k = 1 ... "files".
    static void ListLayerFiles(std::vector<std::string>& strings, const std::string& projectFile,
                               const std::string& section);

    void TabsChange(int index);
    void FrameResize();
    // The shell's OK: closes it with OK.
    void AcceptOK();
    // The shell's Cancel: a new layer is removed from the project again.
    void CancelNewLayer();

    int CurrentPage() const { return m_currentPage; }
    int TagBase() const { return m_tagBase; }
    int LayerNumber() const { return m_layer; }
    int32_t FileType() const { return m_fileType; }
    const std::string& Section() const { return m_section; }
    // The frame of the page, null while it has not been shown (or the page has none).
    QWidget* PageFrame(int page) const;

    // The project's own path (the edited file may be a copy of it).
    std::string ProjectPath;
    // Set by a host that embeds the set-up: the Visibility page then offers no moves.
    bool Embedded = false;
    // Called by the pages when the layer changed in a way the host shows.
    std::function<void()> OnLayerChanged;
    TKTdlg* Dialog = nullptr;

    TownerDrawTabs* Tabs = nullptr;
    TDlgAttr* AttrPage = nullptr;
    TLayFiles* FilesPage = nullptr;
    TLayBits* BitsPage = nullptr;
    TLaySurf* SurfPage = nullptr;
    TLayMask* MaskPage = nullptr;
    TLayStyle* StylePage = nullptr;
    QWidget* NewStylePage = nullptr;
    TLayFeat* FeatPage = nullptr;
    TSurfDraw* CursorPage = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetSection(int layerNumber);
    void PlacePage(QWidget* page, bool belowTabs) const;
    void LayerMoved(int newNumber);
    void FreeOtherPages();

    std::string m_file;
    std::string m_section;
    int m_layer = 0;
    int m_tagBase = 0;
    int32_t m_fileType = 0;
    bool m_newLayer = false;
    int m_currentPage = -1;
    int m_tabIndex = -1;
};

// The modal "Layer set up" dialog for layer N of the project. An existing layer is edited in a
// copy "temp.geo" of the project in the temporary folder, which replaces the project only when
// the dialog ends with OK; a new layer is edited in place, and Cancel removes it (the close box
// keeps it). False without a dialog when the project has fewer layers than N.
bool LayerSetUp(const std::string& projectFile, int32_t fileType, int layerNumber, bool newLayer);
