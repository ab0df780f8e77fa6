// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/DissolvePolygons.h"

#include "base/bbase.h"
#include "geometry/LineToolFiles.h"
#include "geometry/npIntersect.h"
#include "geometry/npPolyCell.h"
#include "platform/FileSystem.h"
#include "vector/nVector.h"
#include "vectortools/Tpolymake.h"
#include "vectortools/nDataToObjects.h"
#include "vectortools/nFileToFile.h"

// Rebuilds polygons from line work with Tpolycell, working on files in the temporary folder so
// that the source itself is not changed by the preparation. Dissolving nodes a copy of the source,
// drops shared boundaries and writes the remaining areas; seeding splits the source into seeds and
// lines and keeps the cells that hold a seed. Joining by data value builds on dissolving by name,
// with the object names as carrier of the value.
bool DissolvePolygons(const std::string& source, const std::string& target, int32_t rule) {
    const std::string noded = TempFolder() + "dissolve.dra";
    DeleteFileIfThere(noded);
    if (!ReplaceFileByCopy(source, noded))
        return false;
    bool dissolved = false;
    {
        // Overlapping outlines need a node where they cross for the shared areas to be cells.
        IntersectFileTouching(noded);
        Tpolycell cells;
        cells.CollectSources = true;
        cells.SourceHoldsCell = true;
        if (cells.LoadLines(noded)) {
            // Order matters: dangles go before the boundaries are dissolved, and the polygons are
            // written from what is left.
            cells.PruneDangles();
            dissolved = cells.DissolveBoundaries(rule);
            // Writing does not depend on the dissolve result, so polygons without a common
            // boundary still reach the target.
            WriteTargetThroughWorkFile(target,
                                       [&](const std::string& work) { return cells.WritePolygons(work, 5); });
        }
    }
    platform::RemoveFileAsWritten(noded);
    return dissolved;
}

bool PolygonsFromSeeds(const std::string& source, const std::string& target) {
    const std::string seeds = TempFolder() + "tempseed.dra";
    const std::string lines = TempFolder() + "templines.dra";
    {
        Tvector reader;
        Tvector seedWriter;
        Tvector lineWriter;
        if (!reader.Open(source) || !seedWriter.CreateFile(seeds) || !lineWriter.CreateFile(lines))
            return false;
        gobRecPtr object = NewObjectRecord();
        // Points become seeds; every other kind goes to the line file.
        while (reader.ReadObject(object.get()))
            (object->kind == ObjectPoint ? seedWriter : lineWriter).WriteObject(object.get());
        reader.Close();
        // The first result is stored so that both writers are closed whatever either returns,
        // before the files are removed or read again.
        const bool closed = seedWriter.Close();
        if (!lineWriter.Close() || !closed) {
            platform::RemoveFileAsWritten(seeds);
            platform::RemoveFileAsWritten(lines);
            return false;
        }
    }
    bool written = false;
    {
        Tpolycell cells;
        if (cells.LoadLines(lines) && cells.LoadLabelSources(seeds)) {
            cells.KeepUnlabelled = false;
            written = WriteTargetThroughWorkFile(target, [&](const std::string& work) {
                // The count is tested after writing, so a run in which no cell held a seed counts
                // as failed.
                return cells.WritePolygons(work, 3) && cells.PolygonCount > 0;
            });
        }
    }
    platform::RemoveFileAsWritten(seeds);
    platform::RemoveFileAsWritten(lines);
    return written;
}

// Works in three passes, the last two on the target itself. If objects 12 and 15 both have the
// value "clay", both are named "clay", their common boundary is dissolved, and the merged
// polygon's name is then replaced by its id.
bool JoinSameDataValue(const std::string& source, const std::string& target, const std::string& dataFile,
                       const std::string& table, const std::string& linkColumn,
                       const std::string& dataField) {
    if (!ApplyDataToObjects(source, target, dataFile, kDataToNames, table, linkColumn, dataField))
        return false;
    // Nothing to join leaves the polygons as they were; a target that was not written fails the
    // pass below.
    DissolveSameName(target, target);
    if (!FileToFileBegin(target))
        return false;
    while (FileToFileNext()) {
        gobRec& object = FileToFileObject();
        object.name = object.id;
        FileToFileWrite();
    }
    return FileToFileEnd(target);
}
