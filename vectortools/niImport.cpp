// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/niImport.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "formats/niReadDXF.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "vector/nVector.h"

#include <functional>
#include <memory>
#include <vector>

namespace niImport {

namespace {

std::string g_fault;

bool IsNone(const std::string& text) {
    return text.empty() || text == "none";
}

TimportEnd Fail(const std::string& text) {
    g_fault = text;
    return TimportEnd::Failed;
}

using TkeepObject = std::function<bool(const gobRec&)>;
using TsetUpWriter = std::function<void(Tvector&)>;

// The copy loop the routines share. The writer is set up before its file is made, since the
// writers take their options (kind, decimals, table) when they create their output.
TimportEnd CopyObjects(Tvector& reader, const std::string& target, const TkeepObject& keep,
                       const TsetUpWriter& setUp = nullptr) {
    if (!reader.open)
        return Fail(reader.filePath + ": the file cannot be read");
    Tvector writer;
    if (setUp)
        setUp(writer);
    if (IsNone(target) || !writer.CreateFile(target))
        return Fail(target + ": the file cannot be made");
    bool aborted = false;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        if (!ProgressPercent(reader.PercentDone())) {
            aborted = true;
            break;
        }
        if (!keep || keep(*obj))
            writer.WriteObject(obj.get());
    }
    writer.Close();
    reader.Close();
    if (aborted) {
        g_fault = "the conversion was stopped: " + target + " holds only the objects converted before";
        return TimportEnd::Aborted;
    }
    g_fault.clear();
    return TimportEnd::Done;
}

TimportEnd CopyFrom(const std::string& source, const std::string& target, const TkeepObject& keep = nullptr,
                    const TsetUpWriter& setUp = nullptr) {
    Tvector reader;
    reader.Open(source);
    if (reader.filePath.empty())
        reader.filePath = source;
    return CopyObjects(reader, target, keep, setUp);
}

// The kind of the first object of the file that is a line, polygon or point; 0 when none is.
int FirstObjectKind(const std::string& source) {
    Tvector reader;
    if (!reader.Open(source))
        return 0;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get()))
        if (obj->kind >= ObjectLine && obj->kind <= ObjectPoint)
            return obj->kind;
    return 0;
}

int CountOfKind(const std::string& source, int kind) {
    Tvector reader;
    if (!reader.Open(source))
        return 0;
    int count = 0;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get()))
        if (obj->kind == kind)
            ++count;
    return count;
}

// A target that cannot be opened for writing (a file this user may not write, a folder of that
// name, a folder that takes no new file) is in use: nothing is to be written to it.
bool FileInUse(const std::string& target) {
    if (!PathIsUsable(target))
        return false;
    const platform::FileStatus status = platform::StatPath(target);
    if (!status.exists)
        return IsFolder(FolderPart(target)) && !platform::IsWritable(FolderPart(target));
    if (status.isFolder)
        return true;
    const int handle = platform::OpenFileHandle(target, platform::OpenMode::ReadWrite);
    if (handle < 0)
        return true;
    platform::CloseHandle(handle);
    return false;
}

std::string SideTable(const std::string& path) {
    return path.size() < 3 ? path : path.substr(0, path.size() - 3) + "dbf";
}

} // namespace

const std::string& ImportFaultText() {
    return g_fault;
}

TimportEnd ImportDxf(const std::string& source, const std::string& target, const std::string& filter) {
    if (IsNone(filter))
        return CopyFrom(source, target);
    const std::string layers = "," + filter + ",";
    return CopyFrom(source, target, [&layers](const gobRec& obj) {
        return layers.find("," + GetObjectString(obj.name) + ",") != std::string::npos;
    });
}

bool ListDxfLayers(const std::string& source, const std::string& textFile) {
    TreadDXF reader;
    if (!reader.OpenFile(source)) {
        g_fault = source + ": the DXF file cannot be read";
        return false;
    }
    std::string text;
    for (const std::string& layer : reader.ListLayers())
        text += layer + "\r\n";
    reader.CloseFile();
    if (!platform::ReplaceFileContent(textFile, text)) {
        g_fault = textFile + ": the layer list cannot be written";
        return false;
    }
    g_fault.clear();
    return true;
}

TimportEnd ImportShape(const std::string& source, const std::string& target, const std::string& table) {
    const TimportEnd end = CopyFrom(source, target);
    if (end != TimportEnd::Done || IsNone(table))
        return end;
    const std::string ownTable = SideTable(source);
    if (LowerText(ownTable) == LowerText(table) || !FileIsThere(ownTable))
        return end;
    // The copy replaces the old table in one step: a failed copy leaves it whole.
    if (!platform::CopyFileReplacing(ownTable, table))
        return Fail(table + ": the shapefile's table cannot be copied there");
    return end;
}

TimportEnd ImportMif(const std::string& source, const std::string& target, const std::string& table) {
    Tvector reader;
    if (!IsNone(table))
        reader.midTable = table;
    reader.Open(source);
    if (reader.filePath.empty())
        reader.filePath = source;
    return CopyObjects(reader, target, nullptr);
}

TimportEnd ImportIdrisiVector(const std::string& source, const std::string& target) {
    return CopyFrom(source, target);
}

TimportEnd ImportSurveyXY(const std::string& source, const std::string& target) {
    return CopyFrom(source, target);
}

TimportEnd ImportUngen(const std::string& source, const std::string& target) {
    return CopyFrom(source, target);
}

TimportEnd ImportLocations(const std::string& source, const std::string& target) {
    return CopyVectorFile(source, target, 0);
}

TimportEnd CopyVectorFile(const std::string& source, const std::string& target, int decimals) {
    return CopyFrom(source, target, nullptr, [decimals](Tvector& writer) {
        if (decimals >= 0)
            writer.decimals = decimals;
    });
}

int ShapeExportKind(const std::string& type) {
    const std::string word = LowerText(type);
    if (word == "line")
        return ObjectLine;
    if (word == "point")
        return ObjectPoint;
    return ObjectPolygon;
}

int IdrisiExportKind(const std::string& type) {
    const std::string word = LowerText(type);
    if (word == "polygon")
        return ObjectPolygon;
    if (word == "line")
        return ObjectLine;
    if (word == "none")
        return 0;
    return ObjectPoint;
}

int UngenExportKind(const std::string& type) {
    const std::string word = LowerText(type);
    if (word == "polygon")
        return ObjectPolygon;
    if (word == "line")
        return ObjectLine;
    if (word == "point")
        return ObjectPoint;
    return 0;
}

TimportEnd ExportDxf(const std::string& source, const std::string& target) {
    if (!FileIsThere(source))
        return Fail(source + ": the drawing file does not exist");
    TreadDXF converter;
    if (converter.ExportDrawing(source, target)) {
        g_fault.clear();
        return TimportEnd::Done;
    }
    if (!ProgressPoll()) {
        g_fault = "the export was stopped: " + target + " was left as it was";
        return TimportEnd::Aborted;
    }
    return Fail(target + ": the DXF file cannot be written");
}

TimportEnd ExportShape(const std::string& source, const std::string& target, const std::string& type) {
    if (FileInUse(target)) {
        InformUser("Shape file export failed\r" + target + " is being used");
        return Fail(target + " is being used");
    }
    const int kind = ShapeExportKind(type);
    return CopyFrom(source, target, nullptr, [kind](Tvector& writer) { writer.SetOutputKind(kind); });
}

TimportEnd ExportIdrisiVector(const std::string& source, const std::string& target, const std::string& type) {
    int kind = IdrisiExportKind(type);
    if (kind == 0)
        kind = FirstObjectKind(source);
    const int count = CountOfKind(source, kind);
    return CopyFrom(
        source, target, [kind](const gobRec& obj) { return obj.kind == kind; },
        [kind, count](Tvector& writer) {
            writer.SetOutputKind(kind);
            writer.featureCount = count;
        });
}

TimportEnd ExportUngen(const std::string& source, const std::string& target, const std::string& type,
                       int decimals) {
    int kind = UngenExportKind(type);
    if (kind == 0)
        kind = FirstObjectKind(source);
    return CopyFrom(
        source, target, [kind](const gobRec& obj) { return obj.kind == kind; },
        [kind, decimals](Tvector& writer) {
            writer.SetOutputKind(kind);
            writer.decimals = decimals < 0 ? 6 : decimals;
        });
}

} // namespace niImport
