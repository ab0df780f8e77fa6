// SPDX-License-Identifier: GPL-3.0-or-later
// The imports through the older converters: ArcInfo export files, Digital Line Graphs, land use
// and land cover files and TIGER/Line files.
#include "vectortools/niImport.h"
#include "vectortools/niImport_copy.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "formats/niReadDLG.h"
#include "formats/niReadE00.h"
#include "formats/niReadLULC.h"
#include "formats/niReadTGR.h"
#include "vector/nVector.h"
#include "vectortools/LinePolygonRoutines.h"

namespace niImport {

namespace {

// The match is exact, so "None" or " none" counts as a path.
bool IsNone(const std::string& text) {
    return text.empty() || text == "none";
}

// The copy loop over an opened converter; `keep` decides per object. The writer is closed (its
// trailer written) whatever happened; the reader stays open for the caller.
template <typename Reader, typename Keep>
TimportEnd CopyFromConverter(Reader& reader, const std::string& source, const std::string& target,
                             Keep keep) {
    // The callers don't look at what their open call answers; a source that did not open is caught
    // here, before the target is created.
    if (!reader.IsOpen())
        return FailImport(source + ": the file cannot be read");
    Tvector writer;
    if (IsNone(target) || !writer.CreateFile(target))
        return FailImport(target + ": the file cannot be made");
    bool aborted = false;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        // The stop is tested after the read and before the write, so the object just read is
        // dropped and the target ends with the one before it.
        if (!ProgressPercent(reader.PercentRead())) {
            aborted = true;
            break;
        }
        if (keep(*obj))
            writer.WriteObject(obj.get());
    }
    // Closing comes before the stop is reported, so a stopped copy whose file cannot be completed
    // answers `Failed`, not `Aborted`.
    if (!writer.Close())
        return FailImport(target + ": the file could not be written, it stays as it was");
    if (aborted)
        return StopImport("the conversion was stopped: " + target +
                          " holds only the objects converted before");
    return DoneImport();
}

bool KeepAll(const gobRec&) {
    return true;
}

} // namespace

TimportEnd ImportE00(const std::string& source, const std::string& target, const std::string& table) {
    TreadE00 reader;
    reader.OpenFile(source);
    const TimportEnd end = CopyFromConverter(reader, source, target, KeepAll);
    // The table is written while the reader is still open, and its result is left out of `end`
    // because a coverage may have no PAT.
    if (end == TimportEnd::Done && !IsNone(table))
        reader.WriteAttributeTable(table);
    reader.CloseFile();
    return end;
}

TimportEnd ImportDlg(const std::string& source, const std::string& target, bool points, bool lines,
                     bool polygons) {
    TReadDLG reader;
    reader.OpenFile(source);
    // Objects of any other kind are dropped. With all three flags false the copy still runs and
    // makes a target without objects.
    const TimportEnd end = CopyFromConverter(reader, source, target, [&](const gobRec& obj) {
        return (obj.kind == ObjectLine && lines) || (obj.kind == ObjectPolygon && polygons) ||
               (obj.kind == ObjectPoint && points);
    });
    reader.CloseFile();
    return end;
}

TimportEnd ImportLulc(const std::string& source, const std::string& target, const std::string& report,
                      const std::string& styleFile, bool imperial) {
    TreadLULC reader;
    reader.OpenFile(source);
    const TimportEnd end = CopyFromConverter(reader, source, target, KeepAll);
    reader.CloseFile();
    // A stopped or failed copy ends here, so the report and the style set are not made from part
    // of the source.
    if (end != TimportEnd::Done)
        return end;
    // The target is already closed at this point. A failed report answers `Failed` but leaves the
    // polygons in place, and the style set is then not tried.
    if (!IsNone(report) && !reader.WriteReport(report, imperial))
        return FailImport(report + ": the area report cannot be written");
    if (!IsNone(styleFile) && !reader.WriteStyleFile(reader.mapType, styleFile))
        return FailImport(styleFile + ": the style set of the land use classes cannot be made");
    return end;
}

TimportEnd ImportTiger(const std::string& source, const std::string& target, const std::string& dataType) {
    Ttiger reader;
    // The type is set before the open, so it is known before the first record is read.
    reader.SetDataType(dataType);
    reader.OpenFile(source);
    const TimportEnd end = CopyFromConverter(reader, source, target, KeepAll);
    reader.CloseFile();
    return end;
}

TimportEnd TigerPolygonStep(const std::string& target, const std::string& asPolygons) {
    // Case does not matter here, so "No" joins lines too; an empty text goes to the polygon
    // branch. Both calls get the target as input and output.
    if (LowerText(asPolygons) == "no") {
        if (!RemoveRedundantJunctions(target, target))
            return FailImport(target +
                              ": the lines could not be joined at their junctions; it keeps the lines");
    } else if (!LinesToPolygons(target, target, ImportPolygonSettings())) {
        return FailImport(target + ": no polygon could be built from the lines; it keeps the lines");
    }
    return DoneImport();
}

} // namespace niImport
