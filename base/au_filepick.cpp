// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/au_filepick.h"

#include "base/SizingBar.h"
#include "base/aError.h"
#include "base/af_Base.h"
#include "base/af_Lingua.h"
#include "base/bbase.h"
#include "base/nFilePick2.h"
#include "base/nOS.h"
#include "base/nUtils.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"

#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

namespace {

// Starting size only: LayoutControls works from the actual width and height, and from these
// numbers nothing but the splitter's first place, 480 / 2 = 240, is kept.
constexpr int kDesignedWidth = 480;
constexpr int kDesignedHeight = 340;
constexpr int kButtonRow = 32;
constexpr int kTopLines = 44; // type list with its label, folder line
// Least width in pixels of the left tree, the type list and the text lines, and the least distance
// of the splitter from either side of the form.
constexpr int kSmallestPart = 40;
// Milliseconds between the last rename in the folder tree and the refresh that follows it.
constexpr int kRenameRefreshDelay = 500;

// What a node of the right-hand tree stands for, kept in its data.
constexpr int kKindRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1; // the name on disk, for renaming
// Detail lines under a file are kInfoNode, so the rename and expand handlers, which act on
// kFileNode alone, pass them by.
enum NodeKind : int { kFolderNode = 0, kFileNode = 1, kInfoNode = 2 };

constexpr platform::ColourRef kSilver = platform::RgbColour(192, 192, 192);
constexpr platform::ColourRef kBlack = platform::RgbColour(0, 0, 0);
constexpr platform::ColourRef kWhite = platform::RgbColour(255, 255, 255);
// The selected row in file mode.
constexpr platform::ColourRef kFileModeSelection = platform::RgbColour(172, 200, 234);
constexpr platform::ColourRef kFileModeSelectionText = platform::RgbColour(0, 0, 255);

// A push button in a dialog is auto-default unless told otherwise and would take the Enter key
// when focused; with that off, Enter stays with the button made default explicitly, here OK.
QPushButton* MakeButton(QWidget* parent, const char* name, const std::string& caption) {
    auto* button = new QPushButton(QString::fromStdString(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setAutoDefault(false);
    return button;
}

// Compares without regard to case and includes the dot: for the type "dra", "Plan.DRA" matches,
// while "xdra" does not, and "dra" is shorter than ".dra" and fails on the size test before
// compare could be given a wrapped-around offset.
bool EndsWithType(const std::string& name, const std::string& type) {
    const std::string ending = "." + LowerText(type);
    const std::string lower = LowerText(name);
    return lower.size() >= ending.size() &&
           lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
}

// Paths are looked up without regard to case when not found as written, so a change of case
// alone goes through a passing name.
bool RenameInFolder(const std::string& folder, const std::string& from, const std::string& to) {
    // Names that differ in more than case take one direct rename.
    if (LowerText(from) != LowerText(to))
        return platform::RenamePath(folder + from, folder + to);
    // "Plan.dra" to "plan.dra" goes by way of ".Plan.dra.renaming" in the same folder.
    const std::string passing = folder + "." + from + ".renaming";
    // An entry that already bears the passing name stops the rename before anything has been
    // moved.
    if (platform::StatPath(passing, false).exists || !platform::RenamePath(folder + from, passing))
        return false;
    if (platform::RenamePath(passing, folder + to))
        return true;
    // The second step failed with the file under its passing name, so the old name is put back
    // before failure is reported.
    platform::RenamePath(passing, folder + from);
    return false;
}

} // namespace

// Builds the controls first and fills them last. SetFolder at the end changes the tree's current
// item, which runs ShellTreeChanged, and that reads or writes the labels, the type list and both
// trees, so all of them must exist by then.
TFilePick::TFilePick(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FilePick"));
    setModal(true);
    resize(kDesignedWidth, kDesignedHeight);
    SharedBase(); // the dictionary comes with the library base
    // The fallback for an empty folder, which is also what current_path gives below when it fails.
    m_lastFolder = "/";

    Label1 = new QLabel(QString::fromStdString(Word("Choose file type")), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    TypeList = new QComboBox(this);
    TypeList->setObjectName(QStringLiteral("TypeList"));
    // Reached by a choice in the list; SetTypes blocks this signal while it refills the list and
    // does the same two updates once itself.
    QObject::connect(TypeList, &QComboBox::currentIndexChanged, this, [this] {
        UpdateCaption();
        ShellTreeChanged();
    });
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));

    shellModel = new QFileSystemModel(this);
    // No files in this filter: the left tree holds folders alone, hidden ones included, and files
    // are listed by ShellTreeChanged on the right.
    shellModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    shellModel->setReadOnly(false); // folders may be renamed in the tree
    shellModel->setRootPath(QStringLiteral("/"));
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setModel(shellModel);
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    for (int column = 1; column < shellModel->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    // Must come after setModel, which gives the view a new selection model; a connection made to
    // an earlier one would not hear of later changes.
    QObject::connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this] { ShellTreeChanged(); });
    Timer1 = new QTimer(this);
    // Every further rename starts the wait again, so a quick series ends in one refresh.
    Timer1->setSingleShot(true);
    Timer1->setInterval(kRenameRefreshDelay);
    // The signal's first argument is the directory that holds the renamed folder, not the folder
    // itself.
    QObject::connect(shellModel, &QFileSystemModel::fileRenamed, this, [this](const QString& path) {
        m_renamedParent = path.toStdString();
        Timer1->start();
    });
    QObject::connect(Timer1, &QTimer::timeout, this, [this] {
        // The index is looked up from the path when the timer fires, because the folder may have
        // gone during the wait; the right-hand list is rebuilt in either case.
        const QModelIndex parent = shellModel->index(QString::fromStdString(m_renamedParent));
        if (parent.isValid())
            shellModel->fetchMore(parent);
        ShellTreeChanged();
    });

    Panel2 = new TSizingBar(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(kDesignedWidth / 2, kTopLines, 3, kDesignedHeight - kTopLines - kButtonRow);
    // The argument is a distance, added to the bar's present place. At a width of 480 the bar
    // stays within 40 to 440. The inner max keeps the upper limit from falling below the lower
    // one, which std::clamp does not allow: at a width of 60 both are 40. LayoutControls then
    // reads the new place from the bar.
    Panel2->OnDrag = [this](int x) {
        Panel2->move(
            std::clamp(Panel2->x() + x, kSmallestPart, std::max(kSmallestPart, width() - kSmallestPart)),
            Panel2->y());
        LayoutControls();
    };

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    QObject::connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        // Opening a folder empties this tree: done after the click has been handled.
        QMetaObject::invokeMethod(
            this, [this, node] { TreeView1Click(node); }, Qt::QueuedConnection);
    });
    QObject::connect(TreeView1, &QTreeWidget::itemExpanded, this,
                     [this](QTreeWidgetItem* node) { TreeView1Expanding(node); });
    // Fires for any change of an item's data, not just an edited text. A rename is recognised by a
    // file node whose text differs from the name stored in kNameRole; code that changes nodes
    // itself blocks the tree's signals so as not to land here.
    QObject::connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) {
        if (node->data(0, kKindRole).toInt() != kFileNode)
            return;
        const std::string name = node->text(0).toStdString();
        if (name != node->data(0, kNameRole).toString().toStdString())
            RenameFileNode(node, name);
    });
    QObject::connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, [this] { PaintRows(); });

    Button1 = MakeButton(this, "Button1", "OK");
    Button1->setDefault(true);
    QObject::connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    Button2 = MakeButton(this, "Button2", "Cancel");
    QObject::connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Button4 = MakeButton(this, "Button4", Word("None"));
    // "None" closes with an answer other than OK.
    QObject::connect(Button4, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    LayoutControls();
    std::error_code error;
    SetFolder(std::filesystem::current_path(error).string());
    SetTypes("*");
}

TFilePick::~TFilePick() = default;

std::string TFilePick::Word(const std::string& word) const {
    std::string text;
    SharedBase().lingua.TranslateWord(word, text);
    return text;
}

// The folder is remembered even when the model has no index for it, and ChosenFolder falls back on
// it when the tree has no current item. Setting the current index refreshes the right-hand list
// through the selection signal, which stays silent if the folder is current already.
void TFilePick::SetFolder(const std::string& folder) {
    std::string path = folder.empty() ? m_lastFolder : WithoutTrailingSeparator(platform::NativePath(folder));
    if (path.empty())
        path = "/";
    m_lastFolder = path;
    const QModelIndex index = shellModel->index(QString::fromStdString(path));
    if (index.isValid()) {
        // Opens each ancestor up to the top so that the folder's row can be seen and scrolled to.
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            ShellTreeView1->expand(parent);
        ShellTreeView1->setCurrentIndex(index);
        ShellTreeView1->scrollTo(index);
    }
    Label2->setText(QString::fromStdString(path));
}

// Row i of the type list stands for m_types[i]; ChosenType relies on this, so both are rebuilt
// together. "*.dra, *" gives the types "dra" and "*".
void TFilePick::SetTypes(const std::string& types) {
    m_types.clear();
    std::string remaining = types;
    while (!remaining.empty()) {
        std::string type = BasicTrimBlanks(TakeFirstField(remaining));
        if (type.rfind("*.", 0) == 0 && type.size() > 2)
            type.erase(0, 2);
        if (!type.empty())
            m_types.push_back(type);
    }
    // Empty input, or nothing but blanks and commas, still leaves one type, so row 0 exists.
    if (m_types.empty())
        m_types.push_back("*");
    // Clearing and refilling would otherwise change the current row and list the folder again
    // midway; the caption and list are updated once below.
    TypeList->blockSignals(true);
    TypeList->clear();
    nOS::Tos& os = nOS::OS();
    for (const std::string& type : m_types)
        TypeList->addItem(QString::fromStdString(os.FilterTextOfFileType(os.FileTypeOf(type))));
    TypeList->setCurrentIndex(0);
    TypeList->blockSignals(false);
    const bool anyFile = m_types.size() == 1 && m_types.front() == "*";
    TypeList->setVisible(!anyFile);
    Label1->setVisible(!anyFile);
    UpdateCaption();
    ShellTreeChanged();
}

// FolderMode is set before SetTypes because the caption and the row colours made there depend on
// it; the constructor made them for file mode.
bool TFilePick::ExecuteChooseFolder() {
    FolderMode = true;
    SaveMode = false;
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    SetTypes("*");
    return exec() == QDialog::Accepted;
}

// Callers append a bare name to the result, so the separator is added on both paths, tree item or
// remembered folder.
std::string TFilePick::ChosenFolder() const {
    std::string folder = shellModel->filePath(ShellTreeView1->currentIndex()).toStdString();
    if (folder.empty())
        folder = m_lastFolder;
    AddBackslash(folder);
    return folder;
}

// The list has no row, and gives -1, when the constructor calls SetFolder before SetTypes; "*"
// then stands in.
std::string TFilePick::ChosenType() const {
    const int row = TypeList->currentIndex();
    return row >= 0 && row < static_cast<int>(m_types.size()) ? m_types[static_cast<size_t>(row)] : "*";
}

void TFilePick::UpdateCaption() {
    setWindowTitle(QString::fromStdString(Word(FolderMode ? "Choose directory" : "Choose file") + ": " +
                                          TypeList->currentText().toStdString()));
}

void TFilePick::ShellTreeChanged() {
    const QModelIndex current = ShellTreeView1->currentIndex();
    const std::string folder = ChosenFolder();
    Label2->setText(QString::fromStdString(WithoutTrailingSeparator(folder)));
    // Climbs to the node without a parent, whose text goes to Label3; without a current item the
    // label is emptied.
    QModelIndex drive = current;
    while (drive.isValid() && drive.parent().isValid())
        drive = drive.parent();
    Label3->setText(drive.isValid() ? shellModel->data(drive).toString() : QString());

    // Without this the setData calls below would reach the itemChanged handler: a node already
    // marked as a file but still without its stored name would look renamed.
    const QSignalBlocker blocker(TreeView1);
    TreeView1->clear();
    nOS::Tos& os = nOS::OS();
    const QIcon folderImage = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileImage = style()->standardIcon(QStyle::SP_FileIcon);
    std::vector<std::string> names;
    os.ListFolderNames(folder, names);
    for (const std::string& name : names) {
        auto* node = new QTreeWidgetItem(TreeView1, QStringList{QString::fromStdString(name)});
        node->setIcon(0, folderImage);
        node->setData(0, kKindRole, kFolderNode);
    }
    // Emptied so that no folder name can turn up among the file nodes.
    names.clear();
    os.ListFileNames(folder, ChosenType(), names);
    for (const std::string& name : names) {
        auto* node = new QTreeWidgetItem(TreeView1, QStringList{QString::fromStdString(name)});
        node->setIcon(0, fileImage);
        node->setData(0, kKindRole, kFileNode);
        node->setData(0, kNameRole, QString::fromStdString(name));
        // Items are not editable by default, so on this side files can be renamed and folders
        // cannot.
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        // Shows the expand mark although there are no children yet; TreeView1Expanding adds them
        // on first opening, which spares reading size and date for files nobody opens.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    PaintRows();
}

// Runs from the event queue, after the click. The node may have been deleted by a new listing
// meanwhile, so its pointer is looked up among the present top-level items before anything is read
// from it.
void TFilePick::TreeView1Click(QTreeWidgetItem* node) {
    if (node == nullptr || TreeView1->indexOfTopLevelItem(node) < 0)
        return; // gone with an earlier listing, or a detail line
    if (node->data(0, kKindRole).toInt() == kFolderNode) {
        // "/work/" and "plans" give "/work/plans". The path is built before the call, since moving
        // the tree there clears this list and deletes the node.
        SetFolder(ChosenFolder() + node->text(0).toStdString());
        return;
    }
    TreeView1->setCurrentItem(node);
}

// Fills a file's two detail lines once; with children present it returns, so the values stay as
// first read until the folder is listed again.
void TFilePick::TreeView1Expanding(QTreeWidgetItem* node) {
    if (node == nullptr || node->data(0, kKindRole).toInt() != kFileNode || node->childCount() > 0)
        return;
    const std::string path = ChosenFolder() + node->text(0).toStdString();
    nOS::Tos& os = nOS::OS();
    const QSignalBlocker blocker(TreeView1);
    auto* size = new QTreeWidgetItem(node);
    size->setText(0, QString::fromStdString(Word("File size") + ": " +
                                            std::to_string(os.FileSizeOfName(path)) + " " + Word("bytes")));
    size->setData(0, kKindRole, kInfoNode);
    std::string date;
    os.FileDateText(path, 0, date);
    auto* stamp = new QTreeWidgetItem(node);
    stamp->setText(0, QString::fromStdString(date));
    stamp->setData(0, kKindRole, kInfoNode);
    PaintRows();
}

// The editor has already put the typed text into the node, so each refusal must restore the old
// one through keepOld, and the name on disk is taken from kNameRole rather than from the text.
bool TFilePick::RenameFileNode(QTreeWidgetItem* node, const std::string& newName) {
    if (node == nullptr)
        return false;
    const std::string oldName = node->data(0, kNameRole).toString().toStdString();
    const std::string folder = ChosenFolder();
    const auto keepOld = [node, &oldName, this] {
        const QSignalBlocker blocker(TreeView1);
        node->setText(0, QString::fromStdString(oldName));
        return false;
    };
    std::string name = newName;
    const std::string type = ChosenType();
    // With a type chosen the file must keep it, or it would drop out of the list. For "dra", both
    // "plan" and "plan." become "plan.dra", "plan.DRA" stays, and "plan.txt" becomes
    // "plan.txt.dra". With "*" the name is taken as typed.
    if (type != "*") {
        while (!name.empty() && name.back() == '.')
            name.pop_back();
        if (!EndsWithType(name, type))
            name += "." + type;
    }
    // Refused without a message. Comparing after the type was added means that typing "plan" for
    // "plan.dra" counts as no change. A separator would turn the rename into a move to another
    // folder.
    if (name.empty() || name == oldName || name.find_first_of("/\\") != std::string::npos)
        return keepOld();
    // Another entry of the same name in any case is never replaced: the program looks stored
    // names up without regard to case, so the two could not be told apart afterwards.
    for (const std::string& entry : platform::FolderEntries(folder)) {
        // The file's own entry is skipped, which lets "Plan.dra" become "plan.dra".
        if (entry != oldName && LowerText(entry) == LowerText(name)) {
            ShowError("\"" + folder + name + "\" " + Word("already exists"));
            return keepOld();
        }
    }
    if (!RenameInFolder(folder, oldName, name)) {
        ShowError("\"" + folder + oldName + "\" " + Word("could not be renamed"));
        return keepOld();
    }
    // Text and stored name must end up equal, as their difference is what marks a rename; the text
    // may also have gained a type. Blocked signals keep setText from starting another rename
    // between the two lines.
    const QSignalBlocker blocker(TreeView1);
    node->setText(0, QString::fromStdString(name));
    node->setData(0, kNameRole, QString::fromStdString(name));
    return true;
}

// In folder mode files are greyed and the selected row is drawn black on white, so that nothing on
// the right looks chosen; in file mode rows are black and the selection is coloured.
void TFilePick::PaintRows() {
    const platform::ColourRef selection = FolderMode ? kWhite : kFileModeSelection;
    const platform::ColourRef selectionText = FolderMode ? kBlack : kFileModeSelectionText;
    QPalette palette = TreeView1->palette();
    // Both groups are set so that the selection keeps its colours when the tree loses the focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, platform::QColorOf(selection));
        palette.setColor(group, QPalette::HighlightedText, platform::QColorOf(selectionText));
    }
    TreeView1->setPalette(palette);
    // setForeground also counts as an item change and would call the itemChanged handler for each
    // row.
    const QSignalBlocker blocker(TreeView1);
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TreeView1->topLevelItem(i);
        const bool file = node->data(0, kKindRole).toInt() == kFileNode;
        node->setForeground(0, platform::QColorOf(FolderMode && file ? kSilver : kBlack));
    }
}

void TFilePick::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutControls();
}

// Needs all controls to exist. At 480 by 340 the trees end at 308 and are 264 high; with the bar
// at 240 the right tree starts at 243 and is 237 wide.
void TFilePick::LayoutControls() {
    const int formWidth = width();
    const int formHeight = height();
    Label1->setGeometry(4, 2, 120, 20);
    TypeList->setGeometry(128, 2, std::max(kSmallestPart, formWidth - 132), 20);
    Label2->setGeometry(4, 24, std::max(kSmallestPart, formWidth - 8), 18);
    const int treesBottom = formHeight - kButtonRow;
    // The bar's own position is the one record of the division. Narrowing the form to 200 pulls a
    // bar at 240 to 160, and since it is placed there below, widening the form again does not
    // bring it back.
    const int split =
        std::clamp(Panel2->x(), kSmallestPart, std::max(kSmallestPart, formWidth - kSmallestPart));
    ShellTreeView1->setGeometry(0, kTopLines, split, treesBottom - kTopLines);
    Panel2->setGeometry(split, kTopLines, 3, treesBottom - kTopLines);
    TreeView1->setGeometry(split + 3, kTopLines, formWidth - split - 3, treesBottom - kTopLines);
    // The 260 leaves room for the three buttons: at a width of 480 the label ends at 224 and the
    // leftmost button starts at 240.
    Label3->setGeometry(4, treesBottom + 6, std::max(kSmallestPart, formWidth - 260), 20);
    Button1->setGeometry(formWidth - 80, treesBottom + 4, 75, 25);
    Button2->setGeometry(formWidth - 160, treesBottom + 4, 75, 25);
    Button4->setGeometry(formWidth - 240, treesBottom + 4, 75, 25);
}

// The caller's folder is written on OK alone and stays as it was otherwise. The start folder is
// set before the form is shown, and the form with its file system model lasts for this one call.
bool ChooseFolderWithShellTree(int slot, std::string& folder) {
    TFilePick form(QApplication::activeWindow());
    form.SetFolder(WithoutTrailingSeparator(PickerStartFolder(slot)));
    if (!form.ExecuteChooseFolder())
        return false;
    folder = form.ChosenFolder();
    return true;
}
