// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFileList.h"

#include "base/DateTime.h"
#include "base/ProcessRequest.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nDefault_paths.h"
#include "base/nFileUtils.h"
#include "base/nLanguage.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cstdio>

namespace {

// Fills a tree of files step by step as its nodes are opened: a file node gets lines about its
// size, date and type, its details node gets the contents of a results file, and a preview node
// gets a picture painted in slices across the rows below it. ExpandFileNode picks the step from
// the node's depth and from what it already holds. Details and pictures come from ProcessRequest,
// driven by an ini file in the temporary folder. TFileList ties this to a widget; its SetFolder
// must run before nodes are opened, since file names are appended directly to the folder.
constexpr int kFileSizeText = 9846;
constexpr int kBytesText = 9116;
constexpr int kDateText = 9346;
constexpr int kFileTypeText = 9848;
constexpr int kDetailsText = 9847;
constexpr const char* kPreviewNode = "Preview";
// The data of a "Preview" node: its picture; of its rows: their number from 1.
constexpr int kPictureRole = Qt::UserRole + 1;
constexpr int kPreviewRowRole = Qt::UserRole + 2;
constexpr int kPreviewMargin = 16;
constexpr int kDesignedWidth = 300;
constexpr int kDesignedHeight = 200;
constexpr int kPanelHeight = 16;
constexpr int kFolderShownLength = 40;

struct FileKind {
    const char* extension;
    const char* kind;
};

// Extensions stand here in lower case and without the dot, because FileKindText lowers the name's
// extension before an exact comparison.
const FileKind kKinds[] = {
    {"bmp", "Windows bitmap"},
    {"dra", "Kartolo vector file"},
    {"qbb", "Quarrybook file"},
    {"loc", "Kartolo ASCII vector file"},
    {"tif", "Tagged Image File Format (raster)"},
    {"ntf", "Ordnance Survey"},
    {"geo", "Kartolo project"},
    {"ter", "Kartolo terrain"},
    {"shp", "ArcView Shape file"},
    {"mif", "MapInfo interchange format"},
    {"dxf", "AutoCad Data eXchange Format"},
    {"emf", "Enhanced Metafile"},
    {"jpg", "JPEG compressed raster image"},
    {"rst", "Idrisi raster image"},
};

std::string DayMonthYearPadded(TDateTime date) {
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year);
    return text;
}

// The item's constructor appends it to the node, which then owns it.
void AddLine(QTreeWidgetItem* node, const std::string& text) {
    auto* line = new QTreeWidgetItem(node);
    line->setText(0, QString::fromStdString(text));
}

// Both kinds of request are written to this one file, so each sets its own type and file name
// before ProcessRequest runs.
std::string RequestFileName() {
    return TempFolder() + "request.ini";
}

// Counts the ancestors: a file is at level 0, its details node at 1, a preview node at 2. The node
// must not be null.
int LevelOf(const QTreeWidgetItem* node) {
    int level = 0;
    for (const QTreeWidgetItem* up = node->parent(); up != nullptr; up = up->parent())
        ++level;
    return level;
}

// The null test comes first because LevelOf reads the node's parent.
bool IsPreviewNode(const QTreeWidgetItem* node) {
    return node != nullptr && LevelOf(node) == 2 && node->text(0) == QLatin1String(kPreviewNode);
}

// Paints the numbered rows under a "Preview" node as slices of its picture.
class PreviewRowPainter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Items without a row number give 0 here and are painted the ordinary way below.
        const int row = index.data(kPreviewRowRole).toInt();
        const QImage picture = index.parent().data(kPictureRole).value<QImage>();
        if (row < 1 || picture.isNull() || index.parent().data().toString() != QLatin1String(kPreviewNode)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        // The picture is as tall as all the rows together, so without the clip each row would
        // paint over its neighbours.
        painter->setClipRect(option.rect);
        painter->fillRect(QRect(kPreviewMargin, option.rect.top(),
                                std::max(0, option.rect.left() - kPreviewMargin), option.rect.height()),
                          platform::QColorOf(BaseWhite));
        painter->drawImage(QPoint(option.rect.left(), option.rect.top() - (row - 1) * option.rect.height()),
                           picture);
        painter->restore();
    }
};

} // namespace

// Gives an empty text for a name without a dot or with an unlisted extension; AddFileInfo then
// leaves out the type line and the details node.
std::string FileKindText(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos)
        return {};
    // The whole text after the first dot: "map.old.dra" asks for the kind "old.dra".
    const std::string extension = LowerText(name.substr(dot + 1));
    for (const FileKind& kind : kKinds) {
        if (extension == kind.extension)
            return kind.kind;
    }
    return {};
}

void AddFileInfo(const std::string& folder, QTreeWidgetItem* node) {
    if (node == nullptr)
        return;
    const std::string name = node->text(0).toStdString();
    const platform::FileStatus status = platform::StatPath(folder + name);
    // A missing file or a folder gets no lines, so the node stays childless and opening it again
    // repeats the check.
    if (!status.exists || status.isFolder)
        return;
    AddLine(node, TextOfId(kFileSizeText, "File size") + ": " +
                      IntegerWithThousandsSeparator(static_cast<int64_t>(status.size), ',') + " " +
                      TextOfId(kBytesText, "bytes"));
    AddLine(node, TextOfId(kDateText, "Date") + ": " + DayMonthYearPadded(FileDate(folder + name)));
    const std::string kind = FileKindText(name);
    if (!kind.empty()) {
        AddLine(node, TextOfId(kFileTypeText, "File type") + ": " + kind);
        auto* details =
            new QTreeWidgetItem(node, QStringList{QString::fromStdString(TextOfId(kDetailsText, "Details"))});
        // The node has no children yet; the forced indicator lets the user open it, which is what
        // makes ExpandFileNode read the details.
        details->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    node->setExpanded(true);
}

// Asks for a description of the file and turns the results into child nodes. A line starting with
// "*" opens a heading, a lone "+" adds a preview node, and other lines go under the latest
// heading. On false nothing was added, so a later opening tries again.
bool ReadFileDetails(const std::string& folder, QTreeWidgetItem* details, int rows) {
    if (details == nullptr || details->parent() == nullptr)
        return false;
    const std::string request = RequestFileName();
    const std::string results = TempFolder() + "result.txt";
    IniWriteText(request, "process", "type", "1");
    IniWriteText(request, "process", "file name", folder + details->parent()->text(0).toStdString());
    IniWriteText(request, "process", "results", results);
    if (!ProcessRequest(request))
        return false;
    QFile file(QString::fromStdString(results));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Lines that come before the first heading go directly under the details node.
    QTreeWidgetItem* branch = details;
    while (!file.atEnd()) {
        // readLine keeps the line end; left in place, it would stop the comparison with "+" from
        // matching.
        const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
        if (line.startsWith(QLatin1Char('*'))) {
            branch = new QTreeWidgetItem(details, QStringList{line.mid(1)});
        } else if (line == QLatin1String("+")) {
            auto* preview = new QTreeWidgetItem(details, QStringList{QString::fromLatin1(kPreviewNode)});
            // The rows carry no text: they reserve the height over which PreviewRowPainter spreads
            // the picture, so DrawFilePreview needs the same number of rows.
            for (int k = 1; k <= rows; ++k) {
                auto* row = new QTreeWidgetItem(preview);
                row->setData(0, kPreviewRowRole, k);
            }
        } else {
            AddLine(branch, line.toStdString());
        }
    }
    return true;
}

void DrawFilePreview(const std::string& folder, QTreeWidgetItem* preview, int rows, int rowHeight) {
    if (!IsPreviewNode(preview))
        return;
    // The square picture ends one pixel short of the rows: 8 rows of 18 pixels give 143. The lower
    // bound of 1 keeps the image valid when there are no rows.
    const int side = std::max(1, rows * rowHeight - 1);
    QImage picture(side, side, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    picture.fill(platform::QColorOf(BasePanelGrey));
    {
        // The inner block ends this painter before ProcessRequest receives the picture, as an
        // image takes only one active painter at a time.
        QPainter outline(&picture);
        outline.setPen(platform::QColorOf(BasePanelGrey));
        outline.drawRect(0, 0, side - 1, side - 1);
    }
    const std::string request = RequestFileName();
    IniWriteText(request, "process", "type", "2");
    // IsPreviewNode has established level 2, so both parents exist and the upper one is the file
    // node.
    IniWriteText(request, "process", "file name",
                 folder + preview->parent()->parent()->text(0).toStdString());
    IniWriteText(request, "process", "width", std::to_string(side));
    IniWriteText(request, "process", "dc", "0");
    ProcessRequest(request, &picture);
    // The stored picture also marks the preview as done: ExpandFileNode draws only while this role
    // is null.
    preview->setData(0, kPictureRole, picture);
}

// Loads what a node shows the first time it is opened; nodes that already have children or a
// picture are left alone, so repeated calls cost little.
void ExpandFileNode(const std::string& folder, QTreeWidget* tree, QTreeWidgetItem* node, int rows) {
    if (node == nullptr)
        return;
    const int level = LevelOf(node);
    if (level == 0 && node->childCount() == 0) {
        AddFileInfo(folder, node);
    } else if (level == 1 && node->childCount() == 0) {
        ReadFileDetails(folder, node, rows);
    } else if (IsPreviewNode(node) && node->data(0, kPictureRole).isNull()) {
        // The rectangle is empty while the item is not laid out or visible, hence the height
        // estimated from the font.
        int rowHeight = tree->visualItemRect(node).height();
        if (rowHeight <= 0)
            rowHeight = tree->fontMetrics().height() + 2;
        DrawFilePreview(folder, node, rows, rowHeight);
    }
}

void ShowFilePreviews(QTreeWidget* tree) {
    // The view does not take ownership of a delegate; making the tree its parent gets it deleted
    // with the tree.
    tree->setItemDelegate(new PreviewRowPainter(tree));
}

TFileList::TFileList(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("FileList"));
    resize(kDesignedWidth, kDesignedHeight);
    fileView = new QTreeWidget(this);
    fileView->setObjectName(QStringLiteral("fileView"));
    fileView->setHeaderHidden(true);
    fileView->setIndentation(19);
    fileView->setRootIsDecorated(true);
    QPalette colours = fileView->palette();
    colours.setColor(QPalette::Base, platform::QColorOf(BaseWhite));
    colours.setColor(QPalette::Text, platform::QColorOf(BaseBlack));
    colours.setColor(QPalette::Highlight, platform::QColorOf(BaseHighlight));
    colours.setColor(QPalette::HighlightedText, platform::QColorOf(BaseBlack));
    fileView->setPalette(colours);
    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QObject::connect(fileView, &QTreeWidget::itemClicked, this,
                     [this](QTreeWidgetItem* node) { NodeClicked(node); });
    QObject::connect(fileView, &QTreeWidget::itemExpanded, this,
                     [this](QTreeWidgetItem* node) { NodeExpanded(node); });
    ShowFilePreviews(fileView);
    MarkAsFrame(this);
    ScaleControl(this);
}

void TFileList::SetFolder(const std::string& folder) {
    Folder = folder;
    // Must precede any use of the folder, because file names are joined to it without a separator.
    AddBackslash(Folder);
    Panel1->setToolTip(QString::fromStdString(Folder));
    // The label is right-aligned, so the two spaces hold the text off the edge; the tooltip has
    // the full path.
    Panel1->setText(QString::fromStdString(ShortenedPath(Folder, kFolderShownLength) + "  "));
    // This one number sets both the rows made under a preview and the height of its picture, so it
    // must not change between the two steps.
    DetailRows = 8;
}

void TFileList::AddFile(const std::string& name) {
    auto* node = new QTreeWidgetItem(fileView, QStringList{QString::fromStdString(name)});
    // Shows the file as openable before it has children; its lines are added only on expansion.
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

int TFileList::FileCount() const {
    return fileView->topLevelItemCount();
}

// Adds the listed files to those already in the tree, without clearing it or checking that they
// exist.
void TFileList::LoadFromIni(const std::string& file, const std::string& section) {
    std::string directory;
    IniText(file, section, "directory", directory);
    if (directory == "none" || !nOS::OS().FolderExists(directory))
        directory = ReadProjectPath(file, section, "directory");
    SetFolder(directory);
    const int count = IniCountWithin(file, section, IniColour(file, section, "files"));
    // The keys count from 1: "file 1", "file 2" and so on.
    for (int k = 1; k <= count; ++k) {
        std::string name;
        IniText(file, section, "file " + std::to_string(k), name);
        AddFile(name);
    }
}

int TFileList::SelectedFile() const {
    const QList<QTreeWidgetItem*> selected = fileView->selectedItems();
    // Gives -1 when nothing is selected, and also when the selected item is a child, which is not
    // a top-level item.
    return selected.isEmpty() ? -1 : fileView->indexOfTopLevelItem(selected.front());
}

void TFileList::RemoveFile(int index) {
    // Taking the item only detaches it, so it is deleted here along with its children. An index of
    // -1 from SelectedFile is ignored.
    if (index >= 0 && index < FileCount())
        delete fileView->takeTopLevelItem(index);
}

// A click on any line below a file counts as a click on the file: the loop climbs to the top-level
// node.
void TFileList::NodeClicked(QTreeWidgetItem* node) {
    while (node != nullptr && node->parent() != nullptr)
        node = node->parent();
    if (node == nullptr)
        return;
    // Set before OnClick runs, so that the handler finds the clicked file as the current one.
    fileView->setCurrentItem(node);
    if (OnClick)
        OnClick(*this);
}

void TFileList::NodeExpanded(QTreeWidgetItem* node) {
    if (node == nullptr)
        return;
    ExpandFileNode(Folder, fileView, node, DetailRows);
    // Only opening a file makes it current; opening nodes below it leaves the current item as it
    // was.
    if (node->parent() == nullptr)
        fileView->setCurrentItem(node);
}

void TFileList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int panel = ScaledPixels(kPanelHeight);
    // The tree takes what the label strip leaves: at height 200 with a strip of 16 it gets 184.
    // The bound of 0 covers a widget lower than the strip.
    fileView->setGeometry(0, 0, width(), std::max(0, height() - panel));
    Panel1->setGeometry(0, std::max(0, height() - panel), width(), panel);
}
