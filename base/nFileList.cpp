// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFileList.h"

#include "base/DateTime.h"
#include "base/bbase.h"
#include "base/nFileUtils.h"
#include "base/bPolyIni.h"
#include "base/bbase_drawing.h"
#include "base/nDefault_paths.h"
#include "base/nLanguage.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cstdio>

namespace {

constexpr int kFileSizeText = 9846;
constexpr int kBytesText = 9116;
constexpr int kDateText = 9346;
constexpr int kFileTypeText = 9848;
constexpr int kDesignedWidth = 300;
constexpr int kDesignedHeight = 200;
constexpr int kPanelHeight = 16;
constexpr int kFolderShownLength = 40;

struct FileKind {
    const char* extension;
    const char* kind;
};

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

void AddLine(QTreeWidgetItem* node, const std::string& text) {
    auto* line = new QTreeWidgetItem(node);
    line->setText(0, QString::fromStdString(text));
}

} // namespace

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
    if (!status.exists || status.isFolder)
        return;
    AddLine(node, TextOfId(kFileSizeText, "File size") + ": " +
                      IntegerWithThousandsSeparator(static_cast<int64_t>(status.size), ',') + " " +
                      TextOfId(kBytesText, "bytes"));
    AddLine(node, TextOfId(kDateText, "Date") + ": " + DayMonthYearPadded(FileDate(folder + name)));
    const std::string kind = FileKindText(name);
    if (!kind.empty())
        AddLine(node, TextOfId(kFileTypeText, "File type") + ": " + kind);
    node->setExpanded(true);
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
    MarkAsFrame(this);
    ScaleControl(this);
}

void TFileList::SetFolder(const std::string& folder) {
    Folder = folder;
    AddBackslash(Folder);
    Panel1->setToolTip(QString::fromStdString(Folder));
    Panel1->setText(QString::fromStdString(ShortenedPath(Folder, kFolderShownLength) + "  "));
    DetailRows = 8;
}

void TFileList::AddFile(const std::string& name) {
    auto* node = new QTreeWidgetItem(fileView, QStringList{QString::fromStdString(name)});
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

int TFileList::FileCount() const {
    return fileView->topLevelItemCount();
}

void TFileList::LoadFromIni(const std::string& file, const std::string& section) {
    std::string directory;
    IniText(file, section, "directory", directory);
    if (directory == "none" || !nOS::OS().FolderExists(directory))
        directory = ReadProjectPath(file, section, "directory");
    SetFolder(directory);
    const int count = IniCountWithin(file, section, IniColour(file, section, "files"));
    for (int k = 1; k <= count; ++k) {
        std::string name;
        IniText(file, section, "file " + std::to_string(k), name);
        AddFile(name);
    }
}

int TFileList::SelectedFile() const {
    const QList<QTreeWidgetItem*> selected = fileView->selectedItems();
    return selected.isEmpty() ? -1 : fileView->indexOfTopLevelItem(selected.front());
}

void TFileList::RemoveFile(int index) {
    if (index >= 0 && index < FileCount())
        delete fileView->takeTopLevelItem(index);
}

void TFileList::NodeClicked(QTreeWidgetItem* node) {
    while (node != nullptr && node->parent() != nullptr)
        node = node->parent();
    if (node == nullptr)
        return;
    fileView->setCurrentItem(node);
    if (OnClick)
        OnClick(*this);
}

void TFileList::NodeExpanded(QTreeWidgetItem* node) {
    if (node == nullptr || node->parent() != nullptr)
        return;
    if (node->childCount() == 0)
        AddFileInfo(Folder, node);
    fileView->setCurrentItem(node);
}

void TFileList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int panel = ScaledPixels(kPanelHeight);
    fileView->setGeometry(0, 0, width(), std::max(0, height() - panel));
    Panel1->setGeometry(0, std::max(0, height() - panel), width(), panel);
}
