// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFileList.h"

#include "base/DateTime.h"
#include "base/bbase.h"
#include "base/nFileUtils.h"
#include "base/nLanguage.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"

#include <QTreeWidgetItem>

#include <cstdio>

namespace {

constexpr int kFileSizeText = 9846;
constexpr int kBytesText = 9116;
constexpr int kDateText = 9346;
constexpr int kFileTypeText = 9848;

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
