// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFilePick.h"

#include "base/SizingBar.h"
#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nFileList.h"
#include "base/nFilePick2.h"
#include "base/nScale.h"
#include "base/nTypes.h"
#include "base/nTypes_colours.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// The design, in pixels at 96 dpi.
constexpr int kDesignedWidth = 394;
constexpr int kDesignedHeight = 305;
constexpr int kHeaderHeight = 16;
constexpr int kTypeRowHeight = 16;
// Caps the height of the type list in LayoutControls: 4 types give 4 * 16 + 6 = 70 design pixels,
// while 12 types stop at 9 * 16 + 6 = 150 and the rest are reached by scrolling.
constexpr int kMaxTypeRows = 9;
constexpr int kPathHeight = 20;
constexpr int kFolderPathGrowth = 8; // the path line of the folder modes
constexpr int kCountHeight = 20;
constexpr int kDefaultSplitter = 200;
constexpr int kPreviewRows = 8; // rows a file's preview spans
constexpr int kSplitterWidth = 3;
constexpr int kSmallestPart = 40; // the splitter leaves each side at least this
// Mode 7 without a folder tree: its lists are as wide as the tree and this much more.
constexpr int kFixedFolderExtraWidth = 120;
constexpr int kNewFolderNameLimit = 80;
constexpr int kTimer1Interval = 50;

constexpr platform::ColourRef kHeaderColour = platform::RgbColour(0, 128, 128);
constexpr platform::ColourRef kWhite = platform::RgbColour(255, 255, 255);
constexpr platform::ColourRef kBlack = platform::RgbColour(0, 0, 0);

// Builds a coloured label as a child of `parent`, which therefore owns and deletes it. The
// background shows only because autoFillBackground is on; without it the palette's Window colour
// would not be painted.
QLabel* MakePanel(QWidget* parent, const char* name, const char* text, platform::ColourRef background,
                  platform::ColourRef foreground) {
    auto* panel = new QLabel(QString::fromUtf8(text), parent);
    panel->setObjectName(QString::fromUtf8(name));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, platform::QColorOf(background));
    palette.setColor(QPalette::WindowText, platform::QColorOf(foreground));
    panel->setPalette(palette);
    return panel;
}

// Climbs from an information line to the file node it belongs to. A top-level node gives itself,
// null gives null.
QTreeWidgetItem* TopLevelOf(QTreeWidgetItem* node) {
    while (node != nullptr && node->parent() != nullptr)
        node = node->parent();
    return node;
}

// Orders names without regard to case and falls back to the exact text on a tie, so "A.dra" and
// "a.dra" stand side by side yet still differ. Equal names end up adjacent, which the std::unique
// step in ListFiles depends on.
bool NameLess(const std::string& first, const std::string& second) {
    const std::string a = LowerText(first);
    const std::string b = LowerText(second);
    return a != b ? a < b : first < second;
}

} // namespace

// ---- rules

std::string ModeCaption(int mode, bool severalFiles, const std::string& filter, int32_t code) {
    // A comma marks a combined filter: "dra" counts as one type, "dra,txt" and "*" do not and get
    // the general wording.
    const bool oneType = filter != "*" && filter.find(',') == std::string::npos;
    switch (mode) {
    case kPickFile:
    case kPickFilesOfFixedFolder:
        if (severalFiles)
            return oneType ? "Choose files of type \"" + filter + "\"" : "Choose files";
        return oneType ? "Choose " + FileTypeFilter(code) : "Choose file";
    case kPickSaveName:
        return filter != "*" ? "Save " + FileTypeFilter(code) : "Save file as";
    case kPickOrNameFile:
        return "Choose or name a file";
    case kPickFolderShowingFiles:
        return "Choose directory";
    default:
        // The empty text tells SetModeCaption to leave the present caption alone, which keeps the
        // one SetTypes gave the folder modes.
        return {};
    }
}

// Puts the filter in place of whatever follows the last dot of the name, or appends it when the
// name has no dot. With filter "dra", "plan" and "plan.txt" both become "plan.dra".
std::string TypedNameOf(const std::string& text, const std::string& filter, bool addExtension) {
    if (!addExtension)
        return text;
    const size_t nameStart = text.find_last_of("/\\");
    const size_t dot = text.rfind('.');
    // Only a dot after the last separator belongs to the name. In "a.b/plan" the dot is part of a
    // folder, so the result is "a.b/plan.dra" and not "a.dra".
    if (dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart))
        return text.substr(0, dot + 1) + filter;
    return text + "." + filter;
}

bool TypedNameIsAcceptable(const std::string& name) {
    // The last part must exist and must not begin with a dot, so "sub/" and ".dra" are refused.
    // The character test below runs over the whole text, folder part included.
    const std::string file = FileNameOf(name);
    if (file.empty() || file.front() == '.')
        return false;
    for (const char c : name) {
        // Where char is signed, the bytes of non-ASCII UTF-8 letters are negative and would count
        // as control characters in the test below; the cast keeps them acceptable.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || std::string_view("*?\"<>|").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

std::string NewFolderName(const std::string& folder, const std::string& pathLine,
                          const std::string& nameLine) {
    // The name line started as the path line; what the user typed follows it.
    const size_t start = pathLine.size() >= 2 ? pathLine.size() - 2 : 0;
    // The path line ends in two blanks, and counting from before them finds text typed on either
    // side of them. "Path:  /home/a/  " has 17 characters, so reading starts at 15: both "Path:
    // /home/a/new  " and "Path:  /home/a/  new" yield "new". A name line cut shorter than that
    // yields nothing, and the result is the folder itself.
    const std::string typed = start < nameLine.size() ? nameLine.substr(start, kNewFolderNameLimit) : "";
    std::string result = folder + TrimOrEmpty(typed);
    AddBackslash(result);
    return result;
}

// Changes only the tags in `files`; the caller repaints the rows and refreshes the OK button. A
// position outside the list, such as the -1 of FileIndexOf, leaves all ticks as they are.
void ApplyTickClick(TTaggedList& files, int clicked, int shiftBits) {
    const int count = static_cast<int>(files.size());
    if (clicked < 0 || clicked >= count)
        return;
    const auto ticked = [&files](int i) { return files[static_cast<size_t>(i)].tag == 1; };
    const auto tick = [&files](int i, bool on) { files[static_cast<size_t>(i)].tag = on ? 1 : 0; };
    // Shift is tested before Ctrl, so a click with both held extends the range.
    if (shiftBits & ssShift) {
        // The topmost tick at or above the clicked row anchors the range, and everything below the
        // click is cleared. With rows 2 and 5 ticked, a click on 4 leaves 2, 3 and 4 ticked.
        int first = -1;
        for (int i = 0; i <= clicked && first < 0; ++i) {
            if (ticked(i))
                first = i;
        }
        if (first >= 0) {
            for (int i = first; i <= clicked; ++i)
                tick(i, true);
            for (int i = clicked + 1; i < count; ++i)
                tick(i, false);
            return;
        }
        // With no tick at or above the click, the range runs down to the lowest tick instead: rows
        // 5 and 7 ticked and a click on 3 give 3 to 7. With no ticks at all, `last` stays at the
        // clicked row and only that row is ticked.
        int last = clicked;
        for (int i = clicked + 1; i < count; ++i) {
            if (ticked(i))
                last = i;
        }
        for (int i = clicked; i <= last; ++i)
            tick(i, true);
        return;
    }
    if (shiftBits & ssCtrl) {
        tick(clicked, !ticked(clicked));
        return;
    }
    for (int i = 0; i < count; ++i)
        tick(i, i == clicked);
}

// ---- the frame

TFilePickold::TFilePickold(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("FilePickold"));
    resize(kDesignedWidth, kDesignedHeight);

    Panel1 = MakePanel(this, "Panel1", " 1)  Choose file type", kHeaderColour, kWhite);
    TypeList = new QListWidget(this);
    TypeList->setObjectName(QStringLiteral("TypeList"));
    TypeList->setUniformItemSizes(true);
    // The row becomes -1 when the list loses its current row, which is no choice of a type, so
    // such a change is ignored.
    QObject::connect(TypeList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            TypeListClick();
    });

    Panel2 = MakePanel(this, "Panel2", " 2)  Choose folder (directory)", kHeaderColour, kWhite);
    dirModel = new QFileSystemModel(this);
    dirModel->setOption(QFileSystemModel::DontWatchForChanges);
    dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    // The model reads no folders until it has a root path, so without this call the tree would
    // stay empty.
    dirModel->setRootPath(QStringLiteral("/"));
    dirview = new QTreeView(this);
    dirview->setObjectName(QStringLiteral("dirview"));
    dirview->setModel(dirModel);
    dirview->setHeaderHidden(true);
    // Column 0 holds the folder name; the model's further columns are hidden to leave a plain
    // tree.
    for (int column = 1; column < dirModel->columnCount(); ++column)
        dirview->hideColumn(column);
    QObject::connect(dirview->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this] { FolderTreeChanged(); });

    Panel3 = MakePanel(this, "Panel3", " 3)  Choose file", kHeaderColour, kWhite);
    FileCnt = new QLabel(this);
    FileCnt->setObjectName(QStringLiteral("FileCnt"));
    FileView = new QTreeWidget(this);
    FileView->setObjectName(QStringLiteral("FileView"));
    FileView->setHeaderHidden(true);
    FileView->setColumnCount(1);
    FileView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse presses reach the viewport and not the tree widget itself, so the filter has to sit
    // there. It notes the Shift and Ctrl state that FileViewClick needs, as itemClicked does not
    // carry it.
    FileView->viewport()->installEventFilter(this);
    ShowFilePreviews(FileView);
    QObject::connect(FileView, &QTreeWidget::itemClicked, this,
                     [this](QTreeWidgetItem* node) { FileViewClick(node); });
    // Every expanded node is offered to ExpandFileNode, but only a top-level one also becomes the
    // chosen file. With several files, expanding leaves the ticks untouched.
    QObject::connect(FileView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        ExpandFileNode(Folder, FileView, node, kPreviewRows);
        if (node->parent() != nullptr)
            return;
        if (!SeveralFiles)
            SelectFileNode(node);
    });
    // The flag silences this handler while ListFiles and Timer1Timer rebuild or reset the tree,
    // when the rows and Files may not match and PaintRows must not run.
    QObject::connect(FileView, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_updatingSelection)
            return;
        UpdateLines();
        PaintRows();
        UpdateOkButton();
    });

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();
    // textEdited reports only the user's typing. The setText calls in UpdateLines do not raise it,
    // so writing the name line from code does not come back to Edit1Change.
    QObject::connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });

    // The path line shows the folder and takes a folder or file typed into it (Enter).
    DirPanel = new QLineEdit(this);
    DirPanel->setObjectName(QStringLiteral("DirPanel"));
    {
        QPalette palette = DirPanel->palette();
        palette.setColor(QPalette::Base, platform::QColorOf(UiPaleYellow));
        palette.setColor(QPalette::Text, platform::QColorOf(kBlack));
        DirPanel->setPalette(palette);
    }
    DirPanel->installEventFilter(this);

    auto* splitter = new TSizingBar(this);
    splitter->setObjectName(QStringLiteral("Panel4"));
    splitter->setGeometry(kDefaultSplitter, 0, kSplitterWidth, kDesignedHeight);
    splitter->OnDrag = [this](int x) {
        // The drag distance is added to the bar's present place. The inner std::max keeps the
        // upper limit from dropping below the lower one in a very narrow frame, where std::clamp
        // would be undefined. Only the bar moves during the drag; the lists follow in
        // Panel4Released.
        const int left =
            std::clamp(Panel4->x() + x, kSmallestPart, std::max(kSmallestPart, width() - kSmallestPart));
        Panel4->move(left, Panel4->y());
    };
    splitter->OnRelease = [this] { Panel4Released(); };
    Panel4 = splitter;

    Timer1 = new QTimer(this);
    // Each listing starts the timer, and Timer1Timer stops it at once, so it acts as a single
    // delayed step after the rows are built.
    Timer1->setInterval(kTimer1Interval);
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    LayoutControls();
}

TFilePickold::~TFilePickold() = default;

bool TFilePickold::FolderModes() const {
    return Mode == kPickFolder || Mode == kPickSaveFolder;
}

// Zero stands both for no chosen row and for the combined row, which SetTypes adds with tag 0.
// Callers that must tell them apart look at the row as well.
int32_t TFilePickold::ChosenCode() const {
    const int row = TypeList->currentRow();
    return row >= 0 ? TagAt(TypeList, row) : 0;
}

// The combined row passes its comma list on whole. For the other rows a filter longer than five
// characters lists every file, so "dra,txt" (seven characters) works as a filter only from the
// combined row.
std::string TFilePickold::ListingFilter() const {
    if (TypeList->currentRow() >= 0 && TypeList->currentRow() == m_combinedRow)
        return Filter;
    return Filter.size() > 5 ? "*" : Filter;
}

// An extension is added only when one definite type is chosen; the combined row and "*" leave the
// typed name as it is.
bool TFilePickold::AddsExtension() const {
    return ChosenCode() != 0 && ListingFilter() != "*";
}

// The title is set only on a window around the frame. When the frame is itself the window, the
// caption is just kept in m_caption.
void TFilePickold::ApplyCaption(const std::string& caption) {
    m_caption = caption;
    if (window() != this)
        window()->setWindowTitle(QString::fromStdString(caption));
}

// Falls back in steps: the folder PickerStartFolder gives for the slot, then BaseFolder, then the
// process's current directory. A non-empty `givenFolder` replaces the outcome for display only.
void TFilePickold::SetStartFolder(int slot, const std::string& givenFolder) {
    std::string folder = PickerStartFolder(slot);
    if (!DriveReady(folder) || !IsFolder(folder)) {
        folder = BaseFolder;
        AddBackslash(folder);
    }
    std::error_code error;
    // This changes the current directory of the whole process, even when `givenFolder` is the one
    // shown. The error-code form reports a failure without throwing, and the fallback below then
    // uses the directory the process is already in.
    std::filesystem::current_path(platform::NativePath(folder), error);
    if (error) {
        folder = std::filesystem::current_path(error).string();
        AddBackslash(folder);
    }
    DetailRows = Mode == kPickFilesOfFixedFolder ? 8 : 5;
    ShowFolder(givenFolder.empty() ? folder : givenFolder);
}

void TFilePickold::SetTypes(const std::string& types) {
    // Clearing and filling the list would otherwise raise currentRowChanged for passing rows and
    // list the folder with a half-made filter. TypeListClick is called once, near the end, when
    // all is set.
    m_updatingSelection = true;
    TypeList->blockSignals(true);
    TypeList->clear();
    m_combinedRow = -1;
    std::string combined;
    int combinedCount = 0;
    // Blank input is treated as "*", so the list does not start out empty; empty fields within the
    // text are skipped.
    std::string remaining = BasicTrimBlanks(types).empty() ? std::string("*") : types;
    while (!remaining.empty()) {
        const std::string type = BasicTrimBlanks(TakeFirstField(remaining));
        if (type.empty())
            continue;
        const int32_t code = FileTypeOf(type);
        const int row = AddTagged(TypeList, FileTypeFilter(code), code);
        TypeList->item(row)->setSizeHint(QSize(0, ScaledPixels(kTypeRowHeight)));
        // Only five-character types join the combined filter, each with its last three characters:
        // "abcde" adds "cde". Two such types give a text like "cde,xyz".
        if (type.size() == 5) {
            combined += (combined.empty() ? "" : ",") + type.substr(2, 3);
            ++combinedCount;
        }
    }
    // Decided before the combined row is added, so the type list is hidden when there is nothing
    // to choose between.
    m_singleType = TypeList->count() <= 1;
    int selected = 0;
    if (!DefaultExtension.empty()) {
        // The default extension is preselected when it is among the types; otherwise the first row
        // stays chosen.
        const int row = IndexOfTag(TypeList, FileTypeOf(DefaultExtension));
        if (row >= 0)
            selected = row;
    }
    // The row for all types at once exists only for choosing one existing file, and only when at
    // least two types contribute. Its tag of 0 is what makes ChosenCode and AddsExtension treat it
    // as no single type.
    if (Mode == kPickFile && combinedCount > 1) {
        m_combinedRow = AddTagged(TypeList, combined, 0);
        TypeList->item(m_combinedRow)->setSizeHint(QSize(0, ScaledPixels(kTypeRowHeight)));
    }
    TypeList->setCurrentRow(selected);
    TypeList->blockSignals(false);
    // With several files the choice lives in the tags of Files, so Qt's own selection is switched
    // off and cannot disagree with the ticks.
    FileView->setSelectionMode(SeveralFiles ? QAbstractItemView::NoSelection
                                            : QAbstractItemView::SingleSelection);
    QPalette palette = FileView->palette();
    // Both groups get the same colours, so the chosen row looks the same when the keyboard focus
    // is elsewhere.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, platform::QColorOf(UiHighlights[0]));
        palette.setColor(group, QPalette::HighlightedText, platform::QColorOf(kBlack));
    }
    FileView->setPalette(palette);
    m_updatingSelection = false;

    const bool folders = FolderModes();
    const bool fixedFolder = Mode == kPickFilesOfFixedFolder;
    Panel1->setVisible(!folders && !m_singleType);
    TypeList->setVisible(!folders && !m_singleType);
    Panel2->setVisible(!folders && !fixedFolder);
    dirview->setVisible(!fixedFolder);
    Panel4->setVisible(!folders && !fixedFolder);
    Panel3->setVisible(!folders && !(fixedFolder && m_singleType));
    FileCnt->setVisible(!folders);
    FileView->setVisible(!folders);
    Edit1->setVisible(Mode == kPickSaveFolder);
    // The fixed folder of mode 7 is not the user's to change.
    DirPanel->setReadOnly(fixedFolder);

    const std::string fileHeader = SeveralFiles ? " 2)  Choose files" : " 2)  Choose file";
    // These captions are a first setting. TypeListClick below runs SetModeCaption, which replaces
    // them with FixedCaption or a non-empty ModeCaption; those of the folder modes last because
    // ModeCaption is empty there.
    if (folders) {
        ApplyCaption(!FixedCaption.empty() ? FixedCaption
                     : Mode == kPickFolder ? "Choose directory"
                                           : "Save to directory");
    } else if (fixedFolder) {
        const int32_t code = TagAt(TypeList, 0);
        ApplyCaption(code != 0 ? "Choose file of type \"" + FileTypeExtension(code) + "\"" : "Choose file");
        Panel3->setText(QString::fromStdString(fileHeader));
    } else if (m_singleType) {
        Panel2->setText(QStringLiteral(" 1)  Choose folder (directory)"));
        if (Mode == kPickFile)
            Panel3->setText(QString::fromStdString(fileHeader));
        else if (Mode == kPickSaveName || Mode == kPickOrNameFile)
            Panel3->setText(QStringLiteral(" 2)  Choose or enter file name"));
        else if (Mode == kPickFolderShowingFiles)
            Panel3->setText(QString());
    } else if (Mode == kPickFile) {
        ApplyCaption("Choose file");
    } else if (Mode == kPickSaveName || Mode == kPickOrNameFile) {
        ApplyCaption("Save file as");
        Panel3->setText(QStringLiteral(" 3) Choose or enter file name"));
    } else if (Mode == kPickFolderShowingFiles) {
        ApplyCaption("Choose directory");
    }
    if (Mode == kPickFolderShowingFiles) {
        // PaintRows colours only the top-level rows. The palette gives the grey to lines that have
        // no text colour of their own.
        QPalette grey = FileView->palette();
        grey.setColor(QPalette::Text, platform::QColorOf(UiMidGrey));
        FileView->setPalette(grey);
    }
    if (fixedFolder) {
        // The gap right of the list is kept in design pixels. With a width of 394, the splitter at
        // 200 and scale 1 it is 394 - (198 + 120) = 76, and a frame scaled by 1.5 (591 and 300)
        // gives the same 76. It is worked out here from the present width and splitter place, so
        // SetDivider has an effect on it only when called earlier.
        const double scale = IsFrame(this) ? ScreenScalingFactor : 1.0;
        const double treeWidth = Panel4->x() / scale - 2;
        m_fixedFolderGap = std::max(0.0, width() / scale - (treeWidth + kFixedFolderExtraWidth));
    }

    LayoutControls();
    // The row was set with signals blocked, so the handler is called directly. It sets Filter and
    // lists the folder, and must come after Mode's widgets and m_combinedRow are settled.
    TypeListClick();
    UpdateOkButton();
}

void TFilePickold::TypeListClick() {
    const int row = TypeList->currentRow();
    const int32_t code = ChosenCode();
    LastChosenFileType = code;
    // A type with a code filters by its extension. The combined row has code 0, so its own text,
    // the comma list, becomes the filter. Filter must be set before ShowFolder, which lists by it.
    Filter = code != 0 || row < 0 ? FileTypeExtension(code) : TypeList->item(row)->text().toStdString();
    SetModeCaption();
    ShowFolder(Folder);
}

void TFilePickold::SetModeCaption() {
    if (!FixedCaption.empty()) {
        ApplyCaption(FixedCaption);
        return;
    }
    const std::string caption = ModeCaption(Mode, SeveralFiles, Filter, ChosenCode());
    if (!caption.empty())
        ApplyCaption(caption);
}

void TFilePickold::ShowFolder(const std::string& folder) {
    Folder = folder;
    AddBackslash(Folder);
    // With Filter still empty the folder is only stored, and the next TypeListClick lists it. This
    // lets SetStartFolder run before SetTypes. The folder modes have no file list to fill.
    if (!Folder.empty() && !Filter.empty() && !FolderModes())
        ListFiles();
    UpdateLines();
    UpdateOkButton();
}

// Brings a folder into view in the tree. A path the model does not know leaves the tree unchanged.
void TFilePickold::OpenFolderTree(const std::string& folder) {
    std::string path = WithoutTrailingSeparator(platform::NativePath(folder));
    if (path.empty())
        path = "/";
    const QModelIndex index = dirModel->index(QString::fromStdString(path));
    if (!index.isValid())
        return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        dirview->expand(parent);
    // A change of the current row raises currentChanged, so FolderTreeChanged may already have
    // shown the folder and listed its files before this call returns.
    dirview->setCurrentIndex(index);
    dirview->scrollTo(index);
}

void TFilePickold::FolderTreeChanged() {
    if (Mode == kPickFilesOfFixedFolder)
        return;
    std::string path = dirModel->filePath(dirview->currentIndex()).toStdString();
    if (path.empty())
        return;
    AddBackslash(path);
    // The model's path has no trailing separator, so it is added before comparing. Listing the
    // same folder again would throw away the ticks and the selection, so only the lines are
    // refreshed.
    if (path == Folder) {
        UpdateLines();
        return;
    }
    ShowFolder(path);
}

void TFilePickold::ListFiles() {
    m_updatingSelection = true;
    // A timer still running from the previous listing must not fire on the new one before its own
    // delay has passed.
    Timer1->stop();
    FileView->clear();
    Files.clear();
    m_updatingSelection = false;
    const std::string filter = ListingFilter();
    std::vector<std::string> names;
    ListFileNames(Folder, filter, names);
    std::sort(names.begin(), names.end(), NameLess);
    // Removes exact repeats only, which the sort has put next to each other; names that differ in
    // case both stay.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (names.empty()) {
        FileCnt->setText(
            QString::fromStdString(filter == "*" ? " No files found" : " No \"" + filter + "\" files found"));
    } else {
        for (const std::string& name : names) {
            // Files and the top-level nodes are filled in step, so row i of the tree is Files[i].
            // PaintRows and ApplyTickClick index by that, so neither may be sorted or filtered
            // alone.
            Files.push_back({name, 0});
            new QTreeWidgetItem(FileView, QStringList{QString::fromStdString(name)});
        }
        const std::string count = std::to_string(names.size());
        FileCnt->setText(QString::fromStdString(
            filter == "*" ? " " + count + " files" : " " + count + " files of type \"" + filter + "\""));
    }
    // Started for an empty folder too: it shows the name line of the save modes, which must be
    // there to name the first file of a folder.
    Timer1->start();
    PaintRows();
}

void TFilePickold::Timer1Timer() {
    Timer1->stop();
    m_updatingSelection = true;
    // The nodes have no children yet and would show no expander. The forced indicator lets the
    // user open one, and ExpandFileNode then fetches its lines on demand.
    for (int i = 0; i < FileView->topLevelItemCount(); ++i)
        FileView->topLevelItem(i)->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    FileView->clearSelection();
    FileView->setCurrentItem(nullptr);
    m_updatingSelection = false;
    if (Mode == kPickSaveName || Mode == kPickOrNameFile) {
        Edit1->show();
        // The name line takes the keys when the picker opens, not from a folder tree or path
        // line the user is typing in.
        const QWidget* focused = window()->focusWidget();
        if (focused == nullptr || !isAncestorOf(focused))
            Edit1->setFocus();
    }
    // False leaves the name line alone, so a name typed or set since the listing survives this
    // delayed step.
    UpdateLines(false);
    PaintRows();
    UpdateOkButton();
}

// Gives the text of a selected top-level node. A selected information line does not count and
// yields an empty name, which keeps the OK button off in the modes that need a listed file.
std::string TFilePickold::SelectedName() const {
    for (QTreeWidgetItem* node : FileView->selectedItems()) {
        if (node->parent() == nullptr)
            return node->text(0).toStdString();
    }
    return {};
}

// Returns -1 for null and for information lines. The const_cast is there because Qt's lookup takes
// a non-const pointer; the node is not changed.
int TFilePickold::FileIndexOf(const QTreeWidgetItem* node) const {
    if (node == nullptr || node->parent() != nullptr)
        return -1;
    return FileView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
}

void TFilePickold::SelectFileNode(QTreeWidgetItem* node) {
    if (node == nullptr)
        return;
    FileView->setCurrentItem(node);
    node->setSelected(true);
}

void TFilePickold::FileViewClick(QTreeWidgetItem* node) {
    QTreeWidgetItem* file = TopLevelOf(node);
    if (file == nullptr)
        return;
    // MouseShift was stored by eventFilter at the press. Ticking raises no selection signal, so
    // the rows, lines and button are refreshed below for both cases.
    if (SeveralFiles)
        ApplyTickClick(Files, FileIndexOf(file), MouseShift);
    else
        SelectFileNode(file);
    PaintRows();
    UpdateLines();
    UpdateOkButton();
}

void TFilePickold::Edit1Change() {
    if (Mode == kPickSaveName || Mode == kPickOrNameFile) {
        // The comparison uses the completed name without regard to case: typing "plan" with filter
        // "dra" finds "Plan.dra" in the list.
        const std::string typed = LowerText(TypedName());
        QTreeWidgetItem* match = nullptr;
        for (int i = 0; i < FileView->topLevelItemCount() && match == nullptr; ++i) {
            QTreeWidgetItem* node = FileView->topLevelItem(i);
            if (LowerText(node->text(0).toStdString()) == typed)
                match = node;
        }
        // Selecting follows the typed name; the typed text itself stays as the user has it.
        m_updatingName = true;
        // Changing the selection runs itemSelectionChanged at once, and that calls UpdateLines.
        // While m_updatingName is set, UpdateLines stops after the path line and does not put the
        // matched name over the typed one.
        if (match != nullptr) {
            SelectFileNode(match);
        } else {
            FileView->clearSelection();
            FileView->setCurrentItem(nullptr);
        }
        m_updatingName = false;
        UpdateLines(false);
        PaintRows();
    }
    UpdateOkButton();
}

std::string TFilePickold::TypedName() const {
    return TypedNameOf(Edit1->text().toStdString(), Filter, AddsExtension());
}

void TFilePickold::UpdateLines(bool nameLine) {
    const std::string selected = SelectedName();
    const bool namesFile = !SeveralFiles && (Mode == kPickFile || Mode == kPickFilesOfFixedFolder);
    // The two closing blanks are part of the format: NewFolderName steps back over them to find
    // the typed name, so the two must change together. The file name joins the path only when a
    // single existing file is being chosen.
    const std::string path = "Path:  " + Folder + (namesFile ? selected : std::string()) + "  ";
    DirPanel->setText(QString::fromStdString(path));
    if (!nameLine || m_updatingName)
        return;
    if (Mode == kPickSaveFolder) {
        // The name line starts as an exact copy of the path line, and ResultName later compares
        // the two to take out what was added.
        Edit1->setText(QString::fromStdString(path));
    } else if (Mode == kPickSaveName || Mode == kPickOrNameFile) {
        // A file chosen in the list gives its name; otherwise the line keeps what the user typed,
        // in whichever folder, and only a name the picker offered itself follows the type.
        const std::string offered = AddsExtension() ? BaseName + "." + Filter : BaseName;
        const std::string shown = Edit1->text().toStdString();
        if (!selected.empty())
            Edit1->setText(QString::fromStdString(selected));
        else if (shown.empty() || shown == m_offeredName)
            Edit1->setText(QString::fromStdString(offered));
        // Remembering the offer lets the next call tell it from typed text. With BaseName "plan",
        // changing the type from "dra" to "txt" turns "plan.dra" into "plan.txt", while a typed
        // "house.dra" stays.
        m_offeredName = offered;
    }
}

// Returns false when the text is empty or leads to no existing folder; eventFilter then beeps and
// restores the path line. In the other cases the folder has been opened, even if the file named in
// it was not found.
bool TFilePickold::TakeTypedPath() {
    std::string text = BasicTrimBlanks(DirPanel->text().toStdString());
    // The line normally still carries the label UpdateLines writes, so it is taken off first; a
    // path typed without it works too.
    if (text.rfind("Path:", 0) == 0)
        text = BasicTrimBlanks(text.substr(5));
    if (text.empty())
        return false;
    if (text == "~" || text.rfind("~/", 0) == 0)
        text = platform::HomeFolder() + text.substr(1);
    std::string path = platform::NativePath(text);
    // A relative path is taken from the folder being shown, not from the process's current
    // directory.
    if (path.front() != '/')
        path = Folder + path;
    if (IsFolder(path)) {
        AddBackslash(path);
        OpenFolderTree(path);
        // Called in addition to the tree, since the tree reports nothing when the folder is
        // already its current row or is unknown to the model.
        ShowFolder(path);
        return true;
    }
    std::string folder = FolderPart(path);
    if (folder.empty() || !IsFolder(folder))
        return false;
    AddBackslash(folder);
    OpenFolderTree(folder);
    ShowFolder(folder);
    const std::string name = FileNameOf(path);
    if (Mode == kPickSaveName || Mode == kPickOrNameFile) {
        Edit1->setText(QString::fromStdString(name));
        // setText does not raise textEdited, so the matching and the button update are started by
        // hand.
        Edit1Change();
        return true;
    }
    if (SeveralFiles)
        return true;
    const QList<QTreeWidgetItem*> found =
        FileView->findItems(QString::fromStdString(name), Qt::MatchFixedString);
    if (!found.isEmpty())
        FileViewClick(found.front());
    return true;
}

void TFilePickold::PaintRows() {
    for (int i = 0; i < FileView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = FileView->topLevelItem(i);
        platform::ColourRef background = kWhite;
        platform::ColourRef text = kBlack;
        if (Mode == kPickFolderShowingFiles) {
            text = UiLightGrey;
        } else {
            // The tick or the selection decides the colour, depending on how the choice is kept.
            // The index into Files relies on both lists having the same rows.
            const bool marked = SeveralFiles ? Files[static_cast<size_t>(i)].tag == 1 : node->isSelected();
            if (marked)
                background = UiHighlights[0];
        }
        node->setBackground(0, platform::QColorOf(background));
        node->setForeground(0, platform::QColorOf(text));
    }
}

void TFilePickold::UpdateOkButton() {
    // The button is supplied from outside the frame and may not be there yet, so every refresh has
    // to tolerate null.
    if (OkButton == nullptr)
        return;
    bool enabled = false;
    if (SeveralFiles) {
        enabled =
            std::any_of(Files.begin(), Files.end(), [](const TTaggedText& file) { return file.tag == 1; });
    } else if (Mode == kPickSaveName || Mode == kPickOrNameFile) {
        // The completed name is judged, not the raw text, because that is what ResultName returns.
        // It must pass the character rules, and then the whole path must pass OsPathIsUsable.
        const std::string typed = TypedName();
        enabled = TypedNameIsAcceptable(typed) && OsPathIsUsable(Folder + typed);
    } else if (FolderModes() || Mode == kPickFolderShowingFiles) {
        enabled = true;
    } else {
        enabled = !SelectedName().empty();
    }
    OkButton->setEnabled(enabled);
}

std::string TFilePickold::ResultName() const {
    switch (Mode) {
    case kPickSaveName:
    case kPickOrNameFile:
        return Folder + TypedName();
    case kPickFolder:
    case kPickFolderShowingFiles:
        return Folder;
    case kPickSaveFolder:
        return NewFolderName(Folder, DirPanel->text().toStdString(), Edit1->text().toStdString());
    default:
        // With nothing selected this is the bare folder. With several files the selection stays
        // empty as well, and the choice is read through WriteTickedFiles.
        return Folder + SelectedName();
    }
}

// Hands over the ticked files as full paths in the order shown, and returns whether WriteListFile
// succeeded.
bool TFilePickold::WriteTickedFiles(const std::string& listFile) const {
    std::vector<std::string> lines;
    for (const TTaggedText& file : Files) {
        if (file.tag == 1)
            lines.push_back(Folder + file.text);
    }
    return WriteListFile(listFile, lines);
}

void TFilePickold::RememberFolder(int slot) const {
    RememberLocation(slot, Folder);
}

// Sizes are stored in design pixels, independent of the screen's scaling: a width of 591 at a
// factor of 1.5 is saved as 394.
void TFilePickold::SaveSize() const {
    const std::string config = PathOfConfigFile();
    IniWriteInteger(config, "screen", "pick width", std::lround(width() / ScreenScalingFactor));
    IniWriteInteger(config, "screen", "pick height", std::lround(height() / ScreenScalingFactor));
}

// Takes `x` in real pixels of the frame, unlike the stored "divider" value, which Panel4Released
// divides by the scaling factor.
void TFilePickold::SetDivider(int x) {
    Panel4->move(x, Panel4->y());
    LayoutControls();
}

void TFilePickold::Panel4Released() {
    IniWriteInteger(PathOfConfigFile(), "screen", "divider", std::lround(Panel4->x() / ScreenScalingFactor));
    LayoutControls();
}

void TFilePickold::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutControls();
}

bool TFilePickold::eventFilter(QObject* watched, QEvent* event) {
    // Only the modifiers are noted; the press goes on to the tree, which still handles the click
    // itself.
    if (watched == FileView->viewport() && event->type() == QEvent::MouseButtonPress)
        MouseShift = ShiftBits(static_cast<QMouseEvent*>(event)->modifiers());
    // Enter in the path line goes to the typed place, not to the dialog's OK button.
    if (watched == DirPanel && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!TakeTypedPath()) {
                QApplication::beep();
                UpdateLines(false);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFilePickold::LayoutControls() {
    // Laid out in the design's pixels, scaled as the dialog shell scales the placed frame, so
    // that laying out again after scaling gives the places scaling gave.
    const double scale = IsFrame(this) ? ScreenScalingFactor : 1.0;
    // Rounds each length after scaling, so lengths are best added in design pixels before the call
    // where they must meet exactly.
    const auto px = [scale](double n) { return static_cast<int>(std::lround(n * scale)); };
    const int frameWidth = width();
    const int frameHeight = height();
    const bool folders = FolderModes();
    const int pathHeight = px(folders ? kPathHeight + kFolderPathGrowth : kPathHeight);
    const int pathTop = frameHeight - pathHeight;
    const int listsBottom = pathTop - px(2);
    // The folder modes have just the tree and the path line. The name line lies over the path
    // line, 2 design pixels in on each side, and SetTypes shows it only when saving to a folder.
    if (folders) {
        dirview->setGeometry(0, 0, frameWidth, listsBottom);
        DirPanel->setGeometry(0, pathTop, frameWidth, pathHeight);
        Edit1->setGeometry(px(2), pathTop + px(2), frameWidth - px(4), pathHeight - px(4));
        return;
    }
    int top = 0;
    if (!m_singleType) {
        Panel1->setGeometry(0, 0, frameWidth, px(kHeaderHeight));
        const int rows = std::min(TypeList->count(), kMaxTypeRows);
        const int listHeight = px(rows * kTypeRowHeight + 6);
        TypeList->setGeometry(0, px(kHeaderHeight), frameWidth, listHeight);
        top = px(kHeaderHeight) + listHeight + px(2);
    }
    const bool fixedFolder = Mode == kPickFilesOfFixedFolder;
    // A fixed folder with a single type needs no numbered steps, so the list moves up into the
    // space of its hidden header.
    const bool headers = !(fixedFolder && m_singleType);
    const int treeTop = headers ? top + px(kHeaderHeight) : top;
    int treeWidth = 0;
    int listLeft = 0;
    int listWidth = 0;
    if (fixedFolder) {
        // Keeping the gap constant makes the list take up any change in the frame's width, down to
        // its smallest width.
        listWidth = std::max(px(kSmallestPart), frameWidth - px(m_fixedFolderGap));
    } else {
        // At scale 1, a width of 394 and a splitter at 200 give a tree 198 wide and a list from
        // 204 that is 190 wide. The limit is then written back through Panel4's geometry, so a
        // splitter pushed left by a narrow frame stays there when the frame widens again.
        const int split = std::clamp(Panel4->x(), px(kSmallestPart),
                                     std::max(px(kSmallestPart), frameWidth - px(kSmallestPart)));
        treeWidth = split - px(2);
        listLeft = split + px(4);
        listWidth = frameWidth - listLeft;
        Panel2->setGeometry(0, top, treeWidth, px(kHeaderHeight));
        dirview->setGeometry(0, treeTop, treeWidth, listsBottom - treeTop);
        Panel4->setGeometry(split, top, px(kSplitterWidth), listsBottom - top);
    }
    Panel3->setGeometry(listLeft, top, listWidth, px(kHeaderHeight));
    FileCnt->setGeometry(listLeft, treeTop + px(2), listWidth, px(kCountHeight));
    // The 24 design pixels above the list hold the count line: 2 of space, 20 of text and 2 more
    // of space.
    FileView->setGeometry(listLeft, treeTop + px(24), listWidth, listsBottom - treeTop - px(24));
    // The name line sits under the file list and the path line under the tree, so they share one
    // row. In the other modes the path line takes the whole width, or the list's width for a fixed
    // folder.
    if (Mode == kPickSaveName || Mode == kPickOrNameFile) {
        DirPanel->setGeometry(0, pathTop, treeWidth, pathHeight);
        Edit1->setGeometry(listLeft, pathTop, listWidth, pathHeight);
    } else {
        DirPanel->setGeometry(0, pathTop, fixedFolder ? listWidth : frameWidth, pathHeight);
    }
}
