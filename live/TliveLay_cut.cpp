// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting and clipping the live drawing with a drawn line or polygon.
#include "live/TliveLay.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/npWait.h"
#include "live/Tinherit.h"
#include "live/nDataTemplate.h"
#include "live/nFind.h"
#include "live/nLiveFields.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vectortools/TPolyCut.h"

#include <filesystem>

namespace {

// Passed to UndoCloseGroup as the kind of the entry, so a cut can be told from the other groups of
// patches.
constexpr int16_t kUndoCut = 4;
// Above this size of the objects to cut the user is shown that the program is busy.
constexpr int64_t kWaitAboveBytes = 300000;
constexpr const char* kCutterSection = "cutter";

// Returns 0 when the size cannot be read, so a missing file falls below the busy threshold instead
// of stopping the cut.
int64_t FileBytes(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}

// More than one vertex is required because a single point has the same first and last vertex and
// would otherwise pass as closed.
bool IsClosed(const gobRec& object) {
    return object.first && object.last && object.count > 1 && !RealsDiffer(object.first->x, object.last->x) &&
           !RealsDiffer(object.first->y, object.last->y);
}

} // namespace

// Searches the live drawing with the cutter's shape and extents and leaves the objects found in
// foundFile, which the cut then reads. Positions and kinds run in parallel, so entry i of both
// describes one object; either pointer may be null when the caller needs just the answer.
bool CollectCutTargets(const std::string& liveDrawing, const gobRec& cutter, const std::string& foundFile,
                       bool lineCutter, std::vector<int32_t>* positions, std::vector<uint8_t>* kinds) {
    // A drawn cutter may come without its extents worked out.
    gobRecPtr reference = CloneObject(&cutter);
    RecalcObjectExtents(reference.get());
    Tfind find;
    find.foundPath = foundFile;
    find.baseUnits = true;
    find.AddFile(liveDrawing);
    find.AddReference(3, -1, -1, reference.get(), reference->xmin.ToDouble(), reference->ymin.ToDouble(),
                      reference->xmax.ToDouble(), reference->ymax.ToDouble());
    find.SetCriteria(lineCutter ? "on" : "inside");
    find.Find(CombineAnd, true);
    if (positions != nullptr)
        *positions = find.files.front().foundPositions;
    if (kinds != nullptr)
        *kinds = find.files.front().foundKinds;
    return find.foundCount > 0;
}

// Works through temporary drawings: the objects found go to path, are cut there in place, get
// their identities in named, and then return to the live drawing. A cut marks the old records
// deleted and appends the pieces; a clip puts named in place of the whole drawing. A clip asked
// for with a cutter that is not a polygon runs as a plain cut.
void TliveLay::CutObjects(const gobRec& cutter, bool clip, bool deselect) {
    const bool clipMode = clip && cutter.kind == ObjectPolygon;
    const std::string path = TempFolder() + "path.dra";
    const std::string custom = TempFolder() + "custom.dra";
    const std::string named = TempFolder() + "named.dra";
    std::vector<int32_t> positions;
    std::vector<uint8_t> kinds;
    const bool found = HasContent() && CollectCutTargets(m_liveDrawing, cutter, path,
                                                         cutter.kind == ObjectLine, &positions, &kinds);
    if (!found) {
        platform::RemoveFileAsWritten(path);
        // A closed cutter that meets nothing becomes a new polygon, while an open one leaves the
        // drawing as it was.
        if (IsClosed(cutter))
            AddCutterAsPolygon(cutter);
        return;
    }
    if (clipMode) {
        // The clip replaces the whole drawing, so only a copy of it can take the clip back.
        if (!UndoSnapshot(m_liveDrawing, "clip")) {
            platform::RemoveFileAsWritten(path);
            return;
        }
    } else {
        // The pending list is emptied first so that the group holds this cut's deletions alone. It
        // is closed before the pieces are appended, so the length stored is that of the drawing
        // without them.
        UndoKeepHeader(m_liveDrawing);
        UndoClearPending();
        for (size_t i = 0; i < positions.size(); ++i) {
            DeleteObjectAt(positions[i]);
            UndoAddPending(positions[i], kinds[i]);
        }
        UndoCloseGroup(static_cast<int32_t>(DrawingLength()), kUndoCut);
    }

    const std::string config = PathOfConfigFile();
    const bool rules = RulesOn();
    // The cut overwrites path, so the rules need a copy of the uncut objects to compare with the
    // pieces. Without rules the live table drops the records of the cut objects here, and of all
    // objects for a clip.
    if (rules)
        platform::CopyFileReplacing(path, custom);
    else if (clipMode)
        ResetLiveColumns(m_liveTable.get());
    else
        DeleteLiveRecordsOf(m_liveTable.get(), path);

    {
        TPolyCut cut;
        cut.insideOnly = clipMode;
        cut.assumeGoodTopology = IniYesNo(config, kCutterSection, "assume good topology", true);
        cut.cutterCells = true;
        // Measured before the cut, because CutByObject writes its result over the same file.
        const bool showWait = FileBytes(path) > kWaitAboveBytes;
        if (showWait)
            PassiveWaitStart("cutting");
        gobRecPtr line = CloneObject(&cutter);
        cut.CutByObject(path, line.get(), path);
        if (showWait)
            ProgressClose();
    }

    // Both branches leave the finished pieces in named, which the steps below rely on.
    if (rules) {
        m_rules->Cut(custom, path, named);
        platform::RemoveFileAsWritten(custom);
    } else {
        RenumberObjects(path, named, IniYesNo(config, kCutterSection, "retain ID", false),
                        IniColourOr(config, kCutterSection, "caption option", 1),
                        IniYesNo(config, kCutterSection, "retain style", true));
        AddLiveRecordsOf(m_liveTable.get(), named);
    }
    if (clipMode) {
        platform::RemoveFileAsWritten(m_liveDrawing);
        platform::CopyFileReplacing(named, m_liveDrawing);
    } else {
        // Appended, so that the cut entry's patches and length still describe the file.
        AppendDrawingFile(named, m_liveDrawing);
    }
    platform::RemoveFileAsWritten(named);
    platform::RemoveFileAsWritten(path);
    if (deselect)
        Deselect();
    Log("cut made");
    if (changeEvent)
        changeEvent();
}

void TliveLay::AddCutterAsPolygon(const gobRec& cutter) {
    gobRecPtr polygon = CloneObject(&cutter);
    polygon->kind = ObjectPolygon;
    RecalcObjectExtents(polygon.get());
    std::string id;
    // With rules on, NewRecord supplies the id from the polygon's area; otherwise a new id is
    // drawn and the live table gets its record below, once the id is in the object.
    if (RulesOn())
        m_rules->NewRecord(id, PolygonArea(polygon.get()).ToDouble());
    else
        id = NewObjectId();
    SetObjectString(polygon->id, id);
    SetObjectString(polygon->name, id);
    if (!RulesOn())
        NewLiveRecord(m_liveTable.get(), polygon.get());
    AddObject(polygon.get());
}
