// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/niImport.h"
#include "vectortools/niImport_copy.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "base/npWait.h"
#include "data/ad_DBF.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "formats/niReadDXF.h"
#include "formats/niReadNTF.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "vector/nVector.h"
#include "vectortools/DissolvePolygons.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace niImport {

namespace {

// The text behind the last Failed or Aborted result, shared by the routines of this namespace. A
// conversion that succeeds clears it, and the next one that ends badly replaces it, so a caller
// has to read it through ImportFaultText before starting another.
std::string g_fault;

// Options arrive as text, and both an empty one and the word "none" mean that nothing was given.
// The comparison is exact, so "None" is taken as a real name.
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
    // The callers open the reader but leave the test of the result to this line. It stands before
    // CreateFile, so a source that cannot be read leaves the target untouched.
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
        // Progress is asked between reading and writing, so on a stop the object just read is not
        // written. The writer is still closed below, and the target then holds the objects written
        // up to that point.
        if (!ProgressPercent(reader.PercentDone())) {
            aborted = true;
            break;
        }
        if (!keep || keep(*obj))
            writer.WriteObject(obj.get());
    }
    // Success depends on the result of Close, not on reaching the end of the loop. It is tested
    // before the stop, because the text for a stop says that the target holds the part converted
    // so far, which is untrue if the file was not placed.
    const bool placed = writer.Close();
    reader.Close();
    if (!placed)
        return Fail(target + ": the file could not be written, it stays as it was");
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
    // The result of Open is not tested here, as CopyObjects looks at reader.open. The path is
    // filled in when Open left it empty, so that the fault text can name the source.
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

// Takes a pass over the whole file. ExportIdrisiVector needs the number before its writer creates
// the file, so it cannot count while copying.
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
    // Opening for reading and writing is the test itself. The handle is closed again at once so
    // that it does not stand in the way of the writer that follows.
    const int handle = platform::OpenFileHandle(target, platform::OpenMode::ReadWrite);
    if (handle < 0)
        return true;
    platform::CloseHandle(handle);
    return false;
}

std::string SideTable(const std::string& path) {
    // Swaps the last three characters, whatever they are, so the extension must have three
    // letters: "roads.shp" gives "roads.dbf". A shorter path comes back unchanged, since size() -
    // 3 would wrap around.
    return path.size() < 3 ? path : path.substr(0, path.size() - 3) + "dbf";
}

} // namespace

const std::string& ImportFaultText() {
    return g_fault;
}

TimportEnd FailImport(const std::string& text) {
    return Fail(text);
}

TimportEnd StopImport(const std::string& text) {
    g_fault = text;
    return TimportEnd::Aborted;
}

TimportEnd DoneImport() {
    g_fault.clear();
    return TimportEnd::Done;
}

TimportEnd ImportDxf(const std::string& source, const std::string& target, const std::string& filter) {
    if (IsNone(filter))
        return CopyFrom(source, target);
    // The list is wrapped in commas so that only whole names match: the filter "ROADS,RIVERS"
    // becomes ",ROADS,RIVERS,", which contains ",ROADS," but not ",ROAD,". The name of each object
    // is looked up in it. Case counts, and a blank after a comma belongs to the name that follows.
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
    // The table follows only a complete conversion, so a stopped or failed one leaves the old
    // table alone.
    if (end != TimportEnd::Done || IsNone(table))
        return end;
    const std::string ownTable = SideTable(source);
    // There is nothing to copy when the table asked for is the shapefile's own, compared without
    // regard to case, or when the shapefile has none. Both count as success.
    if (LowerText(ownTable) == LowerText(table) || !FileIsThere(ownTable))
        return end;
    // The copy replaces the old table in one step: a failed copy leaves it whole.
    if (!platform::CopyFileReplacing(ownTable, table))
        return Fail(table + ": the shapefile's table cannot be copied there");
    return end;
}

TimportEnd ImportMif(const std::string& source, const std::string& target, const std::string& table) {
    Tvector reader;
    // Set ahead of Open, so that the reader has the table's name while it opens the file. CopyFrom
    // makes its reader itself and offers no place for this.
    if (!IsNone(table))
        reader.midTable = table;
    reader.Open(source);
    if (reader.filePath.empty())
        reader.filePath = source;
    return CopyObjects(reader, target, nullptr);
}

TimportEnd ImportKte(const std::string& source, const std::string& target, const std::string& table) {
    Tvector reader;
    if (!IsNone(table) && FileIsThere(table))
        reader.SetAttributeTable(table);
    reader.Open(source);
    if (reader.filePath.empty())
        reader.filePath = source;
    return CopyObjects(reader, target, nullptr);
}

TimportEnd ImportDbfPoints(const std::string& source, const std::string& target,
                           const std::string& idColumn) {
    ad_DBF::Tdbf table;
    if (!table.OpenTableFile(source)) {
        NoteUser(source + ": the table cannot be read", "DBF Import failed");
        return Fail(source + ": the table cannot be read");
    }
    // The column asked for comes first. If it is not found, a column called "id" serves, and
    // without that the record number counted from 0.
    int idIndex = IsNone(idColumn) ? -1 : table.FieldIndex(idColumn);
    int xIndex = -1, yIndex = -1;
    for (int column = 0; column < table.FieldTotal(); ++column) {
        const std::string name = LowerText(table.FieldName(column));
        // "x" and "y" win over "long" and "lat" in whichever order they stand: "x" takes the place
        // at once, "long" only while it is free. With "long" in column 1 and "x" in column 4,
        // xIndex goes from 1 to 4.
        if (name == "x" || (name == "long" && xIndex < 0))
            xIndex = column;
        else if (name == "y" || (name == "lat" && yIndex < 0))
            yIndex = column;
        else if (name == "id" && idIndex < 0)
            idIndex = column;
    }
    if (xIndex < 0 || yIndex < 0) {
        NoteUser("X and/or Y column not found", "DBF Import failed");
        return Fail(source + ": X and/or Y column not found");
    }
    Tvector writer;
    if (IsNone(target) || !writer.CreateFile(target))
        return Fail(target + ": the file cannot be made");
    const int32_t records = table.RecordTotal();
    bool aborted = false;
    gobRecPtr obj = NewObjectRecord();
    for (int32_t record = 0; record < records; ++record) {
        if (!ProgressFraction(record, records)) {
            aborted = true;
            break;
        }
        // One object record serves all points, and AddObjectNode adds to the nodes it has. Without
        // the clearing, the third point would carry three nodes.
        ClearObjectNodes(obj.get());
        obj->kind = ObjectPoint;
        const std::string id = idIndex >= 0 ? table.FieldAsText(idIndex, record) : std::to_string(record);
        SetObjectString(obj->name, id);
        SetObjectString(obj->id, id);
        AddObjectNode(obj.get(), table.FieldAsReal(xIndex, record), table.FieldAsReal(yIndex, record));
        writer.WriteObject(obj.get());
    }
    const bool placed = writer.Close();
    table.Close();
    if (!placed)
        return Fail(target + ": the file could not be written, it stays as it was");
    if (aborted) {
        g_fault = "the import was stopped: " + target + " holds only the points made before";
        return TimportEnd::Aborted;
    }
    g_fault.clear();
    return TimportEnd::Done;
}

TimportEnd ImportNtf(const std::string& source, const std::string& target, const std::string& features,
                     const std::string& labelMode, const std::string& idMode, bool asPolygons) {
    TreadNTF reader;
    reader.SetFeatureFilter(IsNone(features) ? std::string() : features);
    const std::string label = LowerText(labelMode);
    // A word other than these four leaves the reader's own mode in force.
    if (label == "all")
        reader.attributeTextMode = 1;
    else if (label == "postcode")
        reader.attributeTextMode = 2;
    else if (label == "street")
        reader.attributeTextMode = 3;
    else if (label == "attribute codes")
        reader.attributeTextMode = 4;
    reader.postcodeAsId = LowerText(idMode) == "postcode";
    reader.OpenNtfFile(source);
    if (!reader.IsOpen())
        return Fail(source + ": the NTF file cannot be read");
    Tvector writer;
    if (IsNone(target) || !writer.CreateFile(target))
        return Fail(target + ": the file cannot be made");
    bool aborted = false;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        if (!ProgressPercent(reader.PercentRead())) {
            aborted = true;
            break;
        }
        writer.WriteObject(obj.get());
    }
    // The target has to be closed here, because PolygonsFromSeeds below takes it as both input and
    // output.
    const bool placed = writer.Close();
    reader.CloseFile();
    if (!placed)
        return Fail(target + ": the file could not be written, it stays as it was");
    if (aborted) {
        g_fault = "the conversion was stopped: " + target + " holds only the objects converted before";
        return TimportEnd::Aborted;
    }
    // The points are the seeds of the polygons, everything else their line work.
    if (asPolygons && !PolygonsFromSeeds(target, target))
        return Fail(source + ": no polygon of the NTF line work holds a seed point; " + target +
                    " keeps the lines and points");
    g_fault.clear();
    return TimportEnd::Done;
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
    // A negative number keeps the writer's own setting, while 0 is a real choice and the one
    // ImportLocations makes.
    return CopyFrom(source, target, nullptr, [decimals](Tvector& writer) {
        if (decimals >= 0)
            writer.decimals = decimals;
    });
}

// Any word other than "line" and "point" gives polygons, "none" included. The result is never 0,
// so ExportShape does not look into the file for a kind.
int ShapeExportKind(const std::string& type) {
    const std::string word = LowerText(type);
    if (word == "line")
        return ObjectLine;
    if (word == "point")
        return ObjectPoint;
    return ObjectPolygon;
}

// Only "none" gives 0, which tells ExportIdrisiVector to take the kind of the first object in the
// file. Any other unknown word, and an empty text too, means points.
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

// Unlike in IdrisiExportKind, an unknown word gives 0 here, so it leads to the kind of the first
// object in the file.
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
    // ExportDrawing answers false for a stop as well as for a failure, so the progress state is
    // asked once more to tell the two apart.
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
    // No filter is passed: objects of all kinds go to the writer, which knows only the output kind
    // it was given.
    return CopyFrom(source, target, nullptr, [kind](Tvector& writer) { writer.SetOutputKind(kind); });
}

TimportEnd ExportIdrisiVector(const std::string& source, const std::string& target, const std::string& type) {
    // The source is read up to three times: for the kind, for the count and for the copy. Count
    // and filter use the same kind, so featureCount agrees with the objects handed to the writer
    // unless the user stops the copy. A source that cannot be opened gives 0 in the first two
    // passes and is reported by CopyFrom.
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

TimportEnd ExportMif(const std::string& source, const std::string& target, const std::string& database,
                     const std::string& table, const std::string& link, const std::string& coordSys,
                     int decimals) {
    std::string attributes = IsNone(database) ? std::string() : database;
    // An Access or Excel table is read through a dBase copy of it; the caller's file stays.
    const std::string staged = TempFolder() + "mif.dbf";
    bool stagedCopy = false;
    const int32_t type = attributes.empty() ? 0 : FileTypeOf(attributes);
    if (type == FileTypeAccess || type == FileTypeExcel) {
        // A copy left by an earlier export goes first, so that the table read below can only be
        // the one saved now.
        DeleteFileIfThere(staged);
        nDataRead::TdataRead reader;
        if (!reader.Open(attributes))
            return Fail(attributes + ": the database cannot be read");
        if (!IsNone(table))
            reader.SelectTable(table);
        const bool saved = reader.SaveAs(staged, "");
        reader.Close();
        if (!saved)
            return Fail(attributes + ": the table " + table + " cannot be copied for the export");
        attributes = staged;
        stagedCopy = true;
    }
    const TimportEnd end = CopyFrom(source, target, nullptr, [&](Tvector& writer) {
        writer.SetAttributeTable(attributes);
        if (!IsNone(link))
            writer.attributeIdColumn = link;
        if (!IsNone(coordSys))
            writer.coordSys = coordSys;
        if (decimals >= 0)
            writer.decimals = decimals;
    });
    // Waits until CopyFrom has returned, because its writer was given this table. It is done
    // whatever the result, which is why the result is kept in a variable.
    if (stagedCopy)
        DeleteFileIfThere(staged);
    return end;
}

TimportEnd ExportKte(const std::string& source, const std::string& target, const std::string& table,
                     int decimals) {
    return CopyFrom(source, target, nullptr, [&](Tvector& writer) {
        if (!IsNone(table) && FileIsThere(table))
            writer.SetAttributeTable(table);
        if (decimals >= 0)
            writer.decimals = decimals;
    });
}

TimportEnd ExportDbfPoints(const std::string& source, const std::string& target, const std::string& database,
                           const std::string& linkColumn, int decimals) {
    if (decimals < 0)
        decimals = 6;
    Tvector reader;
    if (!reader.Open(source))
        return Fail(source + ": the file cannot be read");
    nDataRead::TdataRead data;
    int link = -1;
    if (!IsNone(database) && FileIsThere(database) && data.Open(database)) {
        // Without a link column no record can be matched to a point, so the database is closed and
        // the export goes on with ID, X and Y alone.
        link = IsNone(linkColumn) ? -1 : data.ColumnIndex(linkColumn);
        if (link < 0)
            data.Close();
    }
    // Each line gives name, width, type and decimals. These three fields come first, which is
    // where the + 3 in the copy loop below comes from; another fixed field here means changing
    // that offset.
    std::string fields =
        "ID,25,C,0\r\nX,15,N," + std::to_string(decimals) + "\r\nY,15,N," + std::to_string(decimals) + "\r\n";
    std::vector<int> carried;
    for (int column = 0; link >= 0 && column < data.ColumnCount(); ++column) {
        // The link column is left out, as the points bring the same value in their ID. With link 0
        // in a database of three columns, carried is {1, 2}, and these two land in fields 3 and 4.
        if (column == link)
            continue;
        std::string line;
        data.ColumnDefinition(column, line);
        fields += line + "\r\n";
        carried.push_back(column);
    }
    const std::string fieldList = TempFolder() + "fields.txt";
    const std::string work = TempFolder() + "points.dbf";
    // The table is built in the temporary folder and copied over the target at the very end, so a
    // stop or an earlier failure leaves the old target as it was.
    const bool made = platform::ReplaceFileContent(fieldList, fields) && WriteDbfHeader(work, fieldList) > 0;
    DeleteFileIfThere(fieldList);
    nDataRead::TdataRead table;
    if (!made || !table.Open(work)) {
        DeleteFileIfThere(work);
        return Fail(target + ": the table cannot be made");
    }
    // The link values of the database once, lower-cased, in record order.
    std::vector<std::string> links;
    // The position in links is the record number, so a record with an empty value must be entered
    // too; leaving one out would shift the later ones onto wrong data.
    for (int32_t record = 0; link >= 0 && record < data.RecordCount(); ++record) {
        std::string value;
        data.GetText(link, record, value);
        links.push_back(LowerText(value));
    }
    bool aborted = false;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        if (!ProgressPercent(reader.PercentDone())) {
            aborted = true;
            break;
        }
        // Only points make a record. The test for a first node must stay ahead of the coordinates,
        // which are read through that pointer.
        if (obj->kind != ObjectPoint || !obj->first)
            continue;
        const std::string id = GetObjectString(obj->id);
        const int32_t record = table.AppendRecord();
        table.SetText(0, record, id);
        table.SetReal(1, record, static_cast<double>(obj->first->x));
        table.SetReal(2, record, static_cast<double>(obj->first->y));
        // Finds the first record whose link value equals the ID without regard to case; later
        // duplicates are not used. A point without a match keeps its record, with ID and
        // coordinates but none of the carried values.
        const auto found = std::find(links.begin(), links.end(), LowerText(id));
        if (found == links.end())
            continue;
        const auto linked = static_cast<int32_t>(found - links.begin());
        for (size_t k = 0; k < carried.size(); ++k) {
            TVariant value;
            data.GetValue(carried[k], linked, value);
            table.SetValue(static_cast<int>(k) + 3, record, value);
        }
    }
    // The table must be closed before the copy below, so that the work file is complete when it is
    // read.
    table.Close();
    data.Close();
    reader.Close();
    if (aborted) {
        DeleteFileIfThere(work);
        g_fault = "the export was stopped: " + target + " was left as it was";
        return TimportEnd::Aborted;
    }
    const bool placed = platform::CopyFileReplacing(work, target);
    DeleteFileIfThere(work);
    if (!placed)
        return Fail(target + ": the table cannot be written");
    g_fault.clear();
    return TimportEnd::Done;
}

namespace {

// Removes the work files of a conversion when it ends, whichever way.
struct TworkFiles {
    std::string drawing = TempFolder() + "vec.dra";
    std::string table = TempFolder() + "vec.dbf";
    // ConvertVectorBySection takes the mere presence of vec.dbf as a sign that the import made a
    // table. One left from an earlier run would be attached to the new target, so the files are
    // removed at the start as well.
    TworkFiles() { Remove(); }
    ~TworkFiles() { Remove(); }
    void Remove() const {
        DeleteFileIfThere(drawing);
        DeleteFileIfThere(table);
    }
};

// The file types a sectioned conversion reads, and those it writes.
bool ConvertsFrom(int32_t type) {
    for (int32_t each : {FileTypeDrawing, FileTypeLocation, FileTypeShape, FileTypeDxf, FileTypeMif,
                         FileTypeNtf, FileTypeDbase, FileTypeIdrisiVector, FileTypeExport,
                         FileTypeArcInfoExport, FileTypeDigitalLineGraph, FileTypeLandUse, FileTypeTigerLine})
        if (type == each)
            return true;
    return false;
}

// The formats read only.
bool ConvertsTo(int32_t type) {
    for (int32_t each :
         {FileTypeNtf, FileTypeArcInfoExport, FileTypeDigitalLineGraph, FileTypeLandUse, FileTypeTigerLine})
        if (type == each)
            return false;
    // What is not read-only is writable exactly when it is readable. A new type that goes both
    // ways is added to ConvertsFrom alone, but needs a case in both switches of
    // ConvertVectorBySection.
    return ConvertsFrom(type);
}

TimportEnd CopyWhole(const std::string& from, const std::string& to) {
    if (!FileIsThere(from))
        return Fail(from + " does not exist");
    if (!platform::CopyFileReplacing(from, to))
        return Fail(to + ": the file cannot be written");
    g_fault.clear();
    return TimportEnd::Done;
}

} // namespace

// Runs in two stages: the source is imported into a working drawing, with a table beside it where
// there is one, and that drawing is exported to the target. Each format therefore needs one way in
// and one way out, not a routine for each pair. A drawing as source or target is simply copied in
// its stage.
TimportEnd ConvertVectorBySection(const std::string& scriptFile, const std::string& section) {
    ProgressSetStage(1, 2);
    std::string source, target, sourceData, filter, type, idColumn, linkColumn;
    IniText(scriptFile, section, "source", source);
    IniText(scriptFile, section, "target", target);
    IniText(scriptFile, section, "source data", sourceData);
    IniText(scriptFile, section, "filter", filter);
    IniText(scriptFile, section, "type", type);
    IniText(scriptFile, section, "id column", idColumn);
    IniText(scriptFile, section, "link column", linkColumn);
    int decimals = IniColour(scriptFile, section, "decimal places");
    // A negative number becomes 6 here, so the exports called below never get the negative value
    // that would leave the choice to their writer.
    if (decimals < 0)
        decimals = 6;
    const int32_t from = FileTypeOf(source);
    const int32_t to = FileTypeOf(target);
    // A pair this build cannot convert is refused before any file is touched.
    if (IsNone(source) || !ConvertsFrom(from))
        return Fail(source + ": files of this type cannot be converted here (file type " +
                    std::to_string(from) + ")");
    if (IsNone(target) || !ConvertsTo(to))
        return Fail(target + ": files of this type cannot be written here (file type " + std::to_string(to) +
                    ")");
    // It has to be a named local: its destructor then clears the work files at whichever return
    // ends the routine, while a bare temporary would be gone after this statement.
    const TworkFiles work;
    TimportEnd end = TimportEnd::Done;
    switch (from) {
    case FileTypeDrawing:
        end = CopyWhole(source, work.drawing);
        break;
    case FileTypeLocation:
        end = ImportLocations(source, work.drawing);
        break;
    case FileTypeShape:
        end = ImportShape(source, work.drawing, work.table);
        break;
    case FileTypeDxf:
        end = ImportDxf(source, work.drawing, filter);
        break;
    case FileTypeMif:
        end = ImportMif(source, work.drawing, work.table);
        break;
    case FileTypeNtf: {
        std::string features, labelMode, idMode, asPolygons;
        IniLongText(scriptFile, section, "features", features);
        IniText(scriptFile, section, "address point label", labelMode);
        IniText(scriptFile, section, "address point id", idMode);
        // Read in lower case, so "Yes" counts as well.
        IniLower(scriptFile, section, "as polygons", asPolygons);
        end = ImportNtf(source, work.drawing, features, labelMode, idMode, asPolygons == "yes");
        break;
    }
    case FileTypeDbase:
        end = ImportDbfPoints(source, work.drawing, idColumn);
        break;
    case FileTypeIdrisiVector:
        end = ImportIdrisiVector(source, work.drawing);
        break;
    case FileTypeExport:
        end = ImportKte(source, work.drawing, work.table);
        break;
    case FileTypeArcInfoExport:
        end = ImportE00(source, work.drawing, work.table);
        break;
    case FileTypeDigitalLineGraph: {
        std::string points, lines, polygons;
        IniText(scriptFile, section, "points", points);
        IniText(scriptFile, section, "lines", lines);
        IniText(scriptFile, section, "polygons", polygons);
        // Only the exact word "no" leaves a kind out; any other text keeps it.
        end = ImportDlg(source, work.drawing, points != "no", lines != "no", polygons != "no");
        break;
    }
    case FileTypeLandUse:
        end = ImportLulc(source, work.drawing, "none", "none", false);
        break;
    case FileTypeTigerLine: {
        std::string dataType, asPolygons;
        IniText(scriptFile, section, "data type", dataType);
        IniText(scriptFile, section, "as polygons", asPolygons);
        end = ImportTiger(source, work.drawing, dataType == "none" ? "tract" : dataType);
        if (end == TimportEnd::Done)
            end = TigerPolygonStep(work.drawing, asPolygons);
        break;
    }
    default:
        return Fail(source + ": no import for file type " + std::to_string(from));
    }
    // A stopped import ends here as well. The target has not been touched up to this point, and a
    // partly filled work drawing is not exported.
    if (end != TimportEnd::Done)
        return end;
    // A table made by the import comes before the one named as "source data", which is used only
    // when the import left none. If that copy fails, the conversion goes on without a table.
    bool carriesTable = FileIsThere(work.table);
    if (!carriesTable && !IsNone(sourceData) && FileIsThere(sourceData))
        carriesTable = platform::CopyFileReplacing(sourceData, work.table);
    ProgressSetStage(2, 2);
    switch (to) {
    case FileTypeDrawing:
        end = CopyWhole(work.drawing, target);
        break;
    case FileTypeLocation:
        end = CopyVectorFile(work.drawing, target, decimals);
        break;
    case FileTypeShape:
        end = ExportShape(work.drawing, target, type);
        break;
    case FileTypeDxf:
        end = ExportDxf(work.drawing, target);
        break;
    case FileTypeMif:
        end = ExportMif(work.drawing, target, carriesTable ? work.table : "none", "none", "ID", "none",
                        decimals);
        // The MIF writer has already been given the table, so the last step must not place a copy
        // of it beside the target too.
        carriesTable = false;
        break;
    case FileTypeDbase:
        end = ExportDbfPoints(work.drawing, target, carriesTable ? work.table : "none", linkColumn, decimals);
        // For a target "towns.dbf", SideTable gives "towns.dbf" again. With the flag left set, the
        // last step would overwrite the table just exported with the carried one.
        carriesTable = false;
        break;
    case FileTypeIdrisiVector:
        end = ExportIdrisiVector(work.drawing, target, type);
        break;
    case FileTypeExport:
        end = ExportKte(work.drawing, target, carriesTable ? work.table : "none", decimals);
        carriesTable = false;
        break;
    default:
        return Fail(target + ": no export for file type " + std::to_string(to));
    }
    // The carried table is placed only after a complete export. Where the format has no use for it
    // during the export, it goes beside the target: "roads.dra" gets "roads.dbf".
    if (end != TimportEnd::Done)
        return end;
    // The table the conversion carried becomes the target's own.
    if (carriesTable && !platform::CopyFileReplacing(work.table, SideTable(target)))
        return Fail(SideTable(target) + ": the table cannot be written");
    return end;
}

} // namespace niImport
