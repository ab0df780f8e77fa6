// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngReproject.h"

#include "base/LogBook.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick2.h"
#include "base/nTypes.h"
#include "geodesy/nDatum.h"
#include "geodesy/ngLL.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "platform/StagedFileSet.h"
#include "platform/TextCodec.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

constexpr const char* kNationalGridText = "osgb";
constexpr const char* kDatumSeparator = ": ";
constexpr const char* kScratchStem = "tempconvert";
constexpr int32_t kGpxFileType = 132;
constexpr int32_t kKmlFileType = 133;

TlogBook& Log() {
    static TlogBook book;
    return book;
}

std::string DefaultSettingsFile() {
    return ConfigFolder + kProjectionsFile;
}

// The target is written as ".<stem>.tempconvert.<extension>" beside it, so that the file type
// (and with it the writer) stays that of the target; a writer that makes files beside its main
// one (same stem, other extensions) has them renamed along with it.
class StagedTarget {
public:
    explicit StagedTarget(const std::string& target) {
        const std::filesystem::path path(platform::NativePath(target));
        m_folder = path.parent_path().string();
        if (!m_folder.empty())
            m_folder += '/';
        m_stem = path.stem().string();
        m_prefix = "." + m_stem + "." + kScratchStem;
        m_target = path.string();
        m_temporary = m_folder + m_prefix + path.extension().string();
        // Files of this name that a killed run left are no part of this run: put in place with
        // it they would replace the target's side files, or another file of its stem.
        Abandon();
    }
    ~StagedTarget() {
        if (!m_committed)
            Abandon();
    }
    StagedTarget(const StagedTarget&) = delete;
    StagedTarget& operator=(const StagedTarget&) = delete;

    const std::string& Path() const { return m_temporary; }

    // The main file and its side files are flushed and put in place as one set: a run killed
    // between the renames is completed by the next open of any of them, so the main file never
    // stands beside old side files of its own name.
    bool Commit() {
        std::vector<std::pair<std::string, std::string>> renames{{m_temporary, m_target}};
        for (const std::string& name : Written()) {
            const std::string from = m_folder + name;
            if (from != m_temporary)
                renames.emplace_back(from, m_folder + m_stem + name.substr(m_prefix.size()));
        }
        if (!platform::ReplaceTogether(renames))
            return false;
        m_committed = true;
        return true;
    }

    void Abandon() {
        for (const std::string& name : Written())
            platform::RemoveFile(m_folder + name);
    }

private:
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        for (const std::string& name : platform::FolderEntries(m_folder.empty() ? "." : m_folder)) {
            // A writer's own temporary files (".part") are never the target's side files.
            if ((name.rfind(m_prefix + ".", 0) == 0 || name == m_prefix) && !name.ends_with(".part"))
                names.push_back(name);
        }
        return names;
    }

    std::string m_folder, m_stem, m_prefix, m_target, m_temporary;
    bool m_committed = false;
};

// Moves one vertex in the direction asked; false when the point does not convert.
class VertexMover {
public:
    bool SetUp(int32_t direction, const std::string& settingsFile, const std::string& section) {
        m_direction = direction;
        switch (direction) {
        case kGridToLatLong:
        case kLatLongToGrid:
            // A section without a projection leaves code -1, which converts as the National Grid.
            m_converter.SetUp(settingsFile, section);
            return true;
        case kDatumToWgs84:
            // A section without a datum leaves the record empty: nothing is shifted.
            ReadDatumRec(settingsFile, section, m_shifter.Source, true);
            return true;
        case kWgs84ToDatum:
            ReadDatumRec(settingsFile, section, m_shifter.Target, false);
            return true;
        default:
            return false;
        }
    }

    bool Move(long double& x, long double& y) {
        long double first = 0, second = 0, height = 0;
        switch (m_direction) {
        case kGridToLatLong:
            if (!m_converter.GridToLatLongH(first, second, height, x, y, 0, true))
                return false;
            break;
        case kLatLongToGrid:
            if (!m_converter.LatLongToGrid(first, second, x, y))
                return false;
            break;
        default:
            first = x;
            second = y;
            m_shifter.ConvertDegrees(first, second, height);
            if (!std::isfinite(first) || !std::isfinite(second))
                return false;
            break;
        }
        x = first;
        y = second;
        return true;
    }

private:
    int32_t m_direction = kGridToLatLong;
    TgLL m_converter;
    Tdatum m_shifter;
};

bool MoveVertices(gobRec& object, VertexMover& mover) {
    for (gobNodeRec* vertex = object.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        long double x = vertex->x, y = vertex->y;
        if (!mover.Move(x, y))
            return false;
        vertex->x = x;
        vertex->y = y;
    }
    return true;
}

bool Reproject(const std::string& source, const std::string& target, const std::string& section,
               int32_t direction, const std::string& settingsFile, bool confirmed) {
    const std::string sourceName = FileNameOf(source), targetName = FileNameOf(target);
    if (FileTypeOf(source) == kKmlFileType) {
        Log().Add(sourceName + ": KML files cannot be reprojected in this build");
        return false;
    }
    if (FileTypeOf(target) == kGpxFileType) {
        Log().Add(targetName + ": GPX files cannot be written by the reprojection in this build");
        return false;
    }
    if (!confirmed && !ConfirmOverwrite(target))
        return false;
    VertexMover mover;
    if (!mover.SetUp(direction, settingsFile.empty() ? DefaultSettingsFile() : settingsFile, section)) {
        Log().Add(sourceName + ": no reprojection direction " + std::to_string(direction));
        return false;
    }
    Tvector reader, writer;
    if (!reader.Open(source)) {
        Log().Add(sourceName + ": cannot be read for the reprojection");
        return false;
    }
    StagedTarget staged(target);
    if (!writer.CreateFile(staged.Path())) {
        Log().Add(targetName + ": cannot be written");
        return false;
    }
    gobRecPtr object = NewObjectRecord();
    int32_t objects = 0;
    bool whole = true;
    while (whole && reader.ReadObject(object.get())) {
        ++objects;
        if (!MoveVertices(*object, mover)) {
            Log().Add(sourceName + ": object " + std::to_string(objects) +
                      " has a vertex that does not convert");
            whole = false;
        } else {
            if (object->count > 0)
                RecalcObjectExtents(object.get());
            whole = writer.WriteObject(object.get());
            if (!whole)
                Log().Add(targetName + ": object " + std::to_string(objects) + " could not be written");
        }
    }
    // The front stops reading while Escape is held down: the file was not read to its end.
    if (whole && platform::IsKeyDown(platform::KeyEscape)) {
        Log().Add(sourceName + ": reprojection stopped by Escape after " + std::to_string(objects) +
                  " objects");
        whole = false;
    }
    reader.Close();
    writer.Close();
    if (!whole)
        return false;
    if (!staged.Commit()) {
        Log().Add(targetName + ": the converted file could not take its place");
        return false;
    }
    return true;
}

// The section "datum <i>" of the default settings file that a "<name>: <location>" text names,
// or empty.
std::string NamedDatumSection(const std::string& projectionText) {
    const std::string file = DefaultSettingsFile();
    return DatumSectionOf(file, IniColour(file, "datums", "datums"), projectionText);
}

bool ReprojectBySpec(const std::string& source, const std::string& target, const std::string& projectionText,
                     bool toLatLong, bool confirmed) {
    const std::string settings = DefaultSettingsFile();
    if (projectionText.find(kDatumSeparator) != std::string::npos) {
        const std::string datumSection = NamedDatumSection(projectionText);
        if (datumSection.empty()) {
            Log().Add(FileNameOf(source) + ": no datum \"" + projectionText + "\" in " + kProjectionsFile);
            return false;
        }
        return Reproject(source, target, datumSection, toLatLong ? kDatumToWgs84 : kWgs84ToDatum, settings,
                         confirmed);
    }
    const std::string text = platform::LowerAscii(projectionText);
    const std::string section = text == kNationalGridText ? kNationalGridSection : text;
    return Reproject(source, target, section, toLatLong ? kGridToLatLong : kLatLongToGrid, settings,
                     confirmed);
}

} // namespace

bool ReprojectVectorFile(const std::string& source, const std::string& target, const std::string& section,
                         int32_t direction, const std::string& settingsFile) {
    return Reproject(source, target, section, direction, settingsFile, false);
}

bool GridFileToLatLong(const std::string& source, const std::string& target, const std::string& section) {
    return ReprojectVectorFile(source, target, section, kGridToLatLong);
}

bool LatLongFileToGrid(const std::string& source, const std::string& target, const std::string& section) {
    return ReprojectVectorFile(source, target, section, kLatLongToGrid);
}

bool DatumFileToWgs84(const std::string& source, const std::string& target, const std::string& section) {
    return ReprojectVectorFile(source, target, section, kDatumToWgs84);
}

bool Wgs84FileToDatum(const std::string& source, const std::string& target, const std::string& section) {
    return ReprojectVectorFile(source, target, section, kWgs84ToDatum);
}

bool GridFileToLatLongSpec(const std::string& source, const std::string& target,
                           const std::string& projectionText) {
    return ReprojectBySpec(source, target, projectionText, true, false);
}

bool LatLongFileToGridSpec(const std::string& source, const std::string& target,
                           const std::string& projectionText) {
    return ReprojectBySpec(source, target, projectionText, false, false);
}

bool GridFileToGrid(const std::string& source, const std::string& sourceProjectionText,
                    const std::string& target, const std::string& targetSection) {
    if (!ConfirmOverwrite(target))
        return false;
    const std::string scratch = TempFolder() + kScratchStem + "." + FileTypeExtension(FileTypeOf(target));
    DeleteFileIfThere(scratch);
    const bool converted =
        ReprojectBySpec(source, scratch, sourceProjectionText, true, true) &&
        Reproject(scratch, target, targetSection, kLatLongToGrid, DefaultSettingsFile(), true);
    DeleteFileIfThere(scratch);
    return converted;
}

const std::vector<std::string>& ReprojectionLogLines() {
    return Log().Lines();
}

void ClearReprojectionLogLines() {
    Log().Clear();
}
