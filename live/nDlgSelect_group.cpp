// SPDX-License-Identifier: GPL-3.0-or-later
// The selection manager's work on the group of selected objects: saving and adding drawing
// files, deleting the group, the list lines with their measures, the statistics, the exported
// list and the action tree file.
#include "live/nDlgSelect.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFileUtils.h"
#include "base/nOS.h"
#include "base/nUnits.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "live/TliveLay.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "styles/nStyleFile.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

// Carries out the selection manager's work on groups of objects, without widgets of its own.
// Objects are named by their position in the live drawing, read one by one from the layer and
// written to a drawing file, a data file or text. Changes to the drawing are bracketed by undo
// calls: the length or header is noted first, and the whole run then becomes a single entry.
// Adding and deleting also keep the layer's selection in step, while the lines and statistics only
// read it.
constexpr int16_t kUndoAdd = 1;
constexpr int16_t kUndoDelete = 2;

// A drawing that has no file yet counts as length 0, so callers can compare lengths before and
// after the first write.
int64_t LiveLength(const TliveLay& live) {
    return FileIsThere(live.LiveDrawing()) ? SizeOfFile(live.LiveDrawing()) : 0;
}

// A field in double quotes; a quote inside is doubled, so that ids and names holding quotes or
// commas stay one field of the list.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        // With the doubling, the text 6" pipe becomes "6"" pipe" in the list.
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

// The group's records go into the data file beside the drawing.
void ExtractGroupData(TliveLay& live, const std::vector<int32_t>& positions, const std::string& file) {
    nDataRead::TdataRead* reader = live.LiveTable();
    if (reader == nullptr || positions.empty() || file.size() < 3)
        return;
    // Swaps the last three characters for "dbf", so "group.dra" gives "group.dbf". The name has to
    // end in a three-letter extension for this to work.
    const std::string dataFile = file.substr(0, file.size() - 3) + "dbf";
    if (FileIsThere(dataFile)) {
        platform::MessageBoxRequest request;
        request.caption = "Data file exists";
        request.text = "Overwrite \"" + dataFile + "\" ?";
        request.icon = platform::MessageIcon::Question;
        request.buttons = platform::MessageButtons::YesNo;
        // Declining leaves the existing data file alone; the drawing has been written by then and
        // stays.
        if (platform::ShowMessageBox(request) != platform::AnswerYes)
            return;
    }
    // The table is searched by key, so the ids are read from the live objects and written one to a
    // line. The list file serves this one extraction and is deleted whether or not it could be
    // written.
    std::string ids;
    for (const int32_t position : positions)
        if (gobRecPtr object = live.ReadObjectAt(position))
            ids += GetObjectString(object->id) + "\r\n";
    const std::string idList = TempFolder() + "idlist.txt";
    if (platform::ReplaceFileContent(idList, ids))
        reader->ExtractByKeyListAll(dataFile, idList, reader->KeyColumn);
    DeleteFileIfThere(idList);
}

} // namespace

bool SaveGroupToFile(TliveLay& live, const std::vector<int32_t>& positions, const std::string& file) {
    Tvector target;
    if (!target.CreateFile(file))
        return false;
    // Positions at which no object can be read are skipped, so the file may hold fewer objects
    // than were asked for and the answer is still true.
    for (const int32_t position : positions)
        if (gobRecPtr object = live.ReadObjectAt(position))
            target.WriteObject(object.get());
    // Closed before returning because callers use the file at once: RunActionOnGroup copies it and
    // hands it to an action.
    target.Close();
    if (PreferenceSwitches.useLiveData)
        ExtractGroupData(live, positions, file);
    return true;
}

int AddObjectsOfFile(TliveLay& live, const std::string& file) {
    if (file.empty() || !FileIsThere(file))
        return 0;
    Tvector source;
    if (!source.Open(file))
        return 0;
    // Taken before the first object is appended; this is the length to which an undo of the
    // addition returns the drawing.
    const int64_t startLength = LiveLength(live);
    // Patches collected before (a deletion in progress) become their own entry first.
    UndoCloseGroup(static_cast<int32_t>(startLength), kUndoAdd);
    int added = 0;
    gobRecPtr object = NewObjectRecord();
    // Each object is appended by the layer itself, so the header's count and extents follow; the
    // run becomes one entry of its own below.
    while (source.ReadObject(object.get())) {
        // The object will start at the present end of the drawing: with a length of 500 its
        // position is 500. With no drawing yet the length is 0, and the first object is taken to
        // start at 24.
        const int64_t position = std::max<int64_t>(LiveLength(live), 24);
        const int64_t before = LiveLength(live);
        live.WriteObject(object.get(), 10);
        // An unchanged length means that nothing was appended, so no selection record is made for
        // a position that holds no object.
        if (LiveLength(live) == before)
            continue;
        live.selection.push_back(LiveHitRecord(*object, position));
        ++added;
    }
    source.Close();
    // Position -1 and kind 0 stand in because the entry covers a run and not one object. The
    // starting length is what describes it.
    if (added > 0)
        UndoRecord(-1, 0, static_cast<int32_t>(startLength), kUndoAdd);
    return added;
}

void DeleteGroup(TliveLay& live, const std::vector<int32_t>& positions) {
    const int64_t length = LiveLength(live);
    // Kept before the loop, since each deletion may alter the header that an undo has to bring
    // back.
    UndoKeepHeader(live.LiveDrawing());
    bool deleted = false;
    for (const int32_t position : positions) {
        gobRecPtr object = live.ReadObjectAt(position);
        if (!object)
            continue;
        // Each deletion is collected as pending and only closed into an entry after the loop, so
        // one undo brings back the whole group.
        UndoAddPending(position, static_cast<uint8_t>(object->kind));
        live.DeleteObjectAt(position);
        deleted = true;
    }
    // When no position held an object there is nothing to undo, and the pending state is cleared
    // so that it cannot end up in the next entry.
    if (deleted)
        UndoCloseGroup(static_cast<int32_t>(length), kUndoDelete);
    else
        UndoClearPending();
    live.selection.clear();
}

void SelectAllObjects(TliveLay& live) {
    live.selection.clear();
    // The window closes however the selecting ends; an abort keeps what was selected so far.
    const TprogressScope progress("Selecting", 1);
    bool going = true;
    live.ForEachObject([&live, &going](const gobRec& object, int64_t position) {
        // The callback has no way to stop the walk, so after an abort the remaining objects still
        // come by and are ignored here.
        if (!going)
            return;
        live.selection.push_back(LiveHitRecord(object, position));
        // Progress is reported once in 256 objects, as the position's share of the drawing: 5000
        // in a length of 20000 shows 25 percent. The lower bound of 1 avoids a division by zero.
        if (live.selection.size() % 256 == 0)
            going = ProgressPercent(100.0 * static_cast<double>(position) /
                                    std::max<double>(1, LiveLength(live)));
    });
}

std::vector<TselectLine> SelectionLines(TliveLay& live) {
    // One pass over the drawing, however many objects are selected: the records wanted at each
    // position, filled as the objects come by; a record whose object is no longer live gets no
    // line.
    std::unordered_map<int32_t, std::vector<size_t>> wanted;
    // Several records may name the same position, hence a list of indexes for each. Records that
    // RemoveLine has marked as unselected are left out.
    for (size_t i = 0; i < live.selection.size(); ++i)
        if (live.selection[i].selected != 0)
            wanted[live.selection[i].position].push_back(i);
    // One slot for each record returns the lines in selection order, although the objects arrive
    // in drawing order.
    std::vector<std::optional<TselectLine>> byRecord(live.selection.size());
    if (!wanted.empty())
        live.ForEachObject([&](const gobRec& object, int64_t position) {
            const auto found = wanted.find(static_cast<int32_t>(position));
            if (found == wanted.end())
                return;
            TselectLine line;
            line.kind = object.kind;
            std::string measure;
            if (object.kind == ObjectLine) {
                line.measure = static_cast<double>(ObjectLength(&object));
                measure = "|-70," + GroundLengthTextWithUnit(line.measure);
            } else if (object.kind == ObjectPolygon) {
                line.measure = static_cast<double>(PolygonArea(&object));
                measure = "|-70," + AreaTextWithUnit(line.measure);
            }
            // The measure is worked out once for each object; records sharing it differ only in
            // index and id. A point with id A7 and name Mill gives "A7|80,Mill", while lines and
            // polygons have the measure added.
            for (const size_t record : found->second) {
                line.record = static_cast<int>(record);
                line.text = live.selection[record].id + "|80," + GetObjectString(object.name) + measure;
                byRecord[record] = line;
            }
        });
    // Empty slots are squeezed out, but each line keeps its record number. If record 1 of three is
    // gone, the two lines carry 0 and 2.
    std::vector<TselectLine> lines;
    for (std::optional<TselectLine>& line : byRecord)
        if (line)
            lines.push_back(std::move(*line));
    return lines;
}

// Counts and sums by kind from the finished lines, without reading the drawing again. Kinds other
// than polygon, line and point count in the total only: two points and a text give "3 selected
// objects" and "2 points".
std::string SelectionStatistics(const std::vector<TselectLine>& lines) {
    int polygons = 0, lineCount = 0, points = 0;
    double area = 0, length = 0;
    for (const TselectLine& line : lines) {
        if (line.kind == ObjectPolygon) {
            ++polygons;
            area += line.measure;
        } else if (line.kind == ObjectLine) {
            ++lineCount;
            length += line.measure;
        } else if (line.kind == ObjectPoint) {
            ++points;
        }
    }
    std::string text = std::to_string(lines.size()) + " selected objects\r\n";
    if (polygons == 1)
        text += "1 polygon, area: " + AreaTextWithUnit(area) + "\r\n";
    else if (polygons > 1)
        text += std::to_string(polygons) + " polygons, area: " + AreaTextWithUnit(area) + "\r\n";
    if (lineCount == 1)
        text += "1 line, length: " + GroundLengthTextWithUnit(length) + "\r\n";
    else if (lineCount > 1)
        text += std::to_string(lineCount) + " lines, length: " + GroundLengthTextWithUnit(length) + "\r\n";
    if (points == 1)
        text += "1 point\r\n";
    else if (points > 1)
        text += std::to_string(points) + " points\r\n";
    return text;
}

bool ExportGroupAsList(TliveLay& live, const std::vector<int32_t>& positions, const std::string& file) {
    if (positions.empty())
        return false;
    const nOS::Tos& os = nOS::OS();
    std::string text = "id,caption,type,area,length,style,style name\r\n";
    for (const int32_t position : positions) {
        gobRecPtr object = live.ReadObjectAt(position);
        if (!object)
            continue;
        std::string row =
            Quoted(GetObjectString(object->id)) + "," + Quoted(GetObjectString(object->name)) + ",";
        // These kinds fill the type, area and length columns together, with 0 for a measure that
        // does not apply, so that the style columns stay in place.
        switch (object->kind) {
        case ObjectLine:
            row += "line,0," + os.RealToText(2, static_cast<double>(ObjectLength(object.get()))) + ",";
            break;
        case ObjectPolygon:
            row += "polygon," + os.RealToText(2, static_cast<double>(PolygonArea(object.get()))) + ",0,";
            break;
        case ObjectPoint:
            row += "point,0,0,";
            break;
        case ObjectText:
            row += "text,0,0,";
            break;
        default:
            break;
        }
        std::string styleName;
        ReadStyleName(live.styleSetFile, static_cast<uint16_t>(object->styleNumber), styleName);
        row += std::to_string(object->styleNumber) + "," + Quoted(styleName);
        text += row + "\r\n";
    }
    // The rows are gathered in memory and written at once; the answer reports only this write, not
    // objects skipped on the way.
    return platform::ReplaceFileContent(file, text);
}

// Goes through the headings in table order and gathers under each the actions in its range, in the
// order given. Numbers between ranges, such as 3300 or 3400, appear nowhere in the tree.
std::string ActionTreeText(const std::vector<TgroupActionEntry>& actions, bool showCodes) {
    static const struct {
        const char* heading;
        int first;
        int last;
    } kGroups[] = {
        {"Basic operations", 0, 3299},        {"Extent", 3301, 3399},
        {"Transformations", 3401, 3499},      {"IDs and labels", 3500, 3599},
        {"Spatial queries", 3601, 3699},      {"Tidying", 3701, 3799},
        {"Polygon manipulation", 3801, 3899},
    };
    std::string text;
    for (const auto& group : kGroups) {
        std::string lines;
        for (const TgroupActionEntry& action : actions) {
            if (action.number < group.first || action.number > group.last)
                continue;
            const std::string number = std::to_string(action.number);
            // The code is put before the title only for numbers from 1000 up, apart from 3500.
            // With codes on, action 3601 titled "Inside" gives "3601  Inside|3601"; with codes off
            // it gives "Inside|3601". The number after the bar is there both ways, as it tells the
            // tree what to run.
            if (showCodes && action.number >= 1000 && action.number != kAmendLabelsAction)
                lines += "\t" + number + "  " + action.title + "|" + number + "\r\n";
            else
                lines += "\t" + action.title + "|" + number + "\r\n";
        }
        // A heading is written only when it has actions, so the tree shows no empty branches.
        if (!lines.empty())
            text += std::string(group.heading) + "\r\n" + lines;
    }
    return text;
}
