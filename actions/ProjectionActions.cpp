// SPDX-License-Identifier: GPL-3.0-or-later
// The projection actions: vector files between WGS84 latitude/longitude and a project grid,
// projection files made from a step, and world maps, conic maps and globes with their outlines
// and graticules.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/npWait.h"
#include "geodesy/ngGlobe.h"
#include "geodesy/ngGlobeMap.h"
#include "geodesy/ngReproject.h"
#include "platform/FileSystem.h"
#include "platform/StagedFileSet.h"

#include <filesystem>

namespace {

// Modes of the global projection engine.
constexpr int kMapMode = 0;
// For the outline alone, Globe skips the latitude and longitude keys.
constexpr int kOutlineMode = 1;
// The only mode in which the grid key is read; the others pass 0 as spacing.
constexpr int kGraticuleMode = 2;

bool IsNone(const std::string& text) {
    return text.empty() || text == "none";
}

// Without a progress window nobody can have pressed stop, so the answer is then false. The pointer
// is tested first for that reason.
bool ProgressAborted() {
    return ProgressWindow() != nullptr && ProgressWindow()->aborted;
}

// Also fills step.failure, so callers return kActionFailed without a text of their own.
bool TargetIsGiven(TactionStep& step) {
    if (!IsNone(step.target))
        return true;
    step.failure = std::to_string(step.code) + ": no target was given";
    return false;
}

// The engine writes its map under ".<stem>.worldmap.<extension>" beside the target, so that the
// writer stays that of the target's file type; only a whole map that the user did not stop is
// put in place of the target, together with the side files a writer made beside it.
class StagedMap {
public:
    // For the target "maps/world.dra" the folder is "maps/", the stem "world", the prefix
    // ".world.worldmap" and the staged file "maps/.world.worldmap.dra".
    explicit StagedMap(const std::string& target) {
        const std::filesystem::path path(platform::NativePath(target));
        m_folder = path.parent_path().string();
        // The slash is added only to a real folder; for a bare "world.dra" it would turn the
        // staged name into a path at the root.
        if (!m_folder.empty())
            m_folder += '/';
        m_stem = path.stem().string();
        m_prefix = "." + m_stem + ".worldmap";
        m_target = path.string();
        m_temporary = m_folder + m_prefix + path.extension().string();
        // Clears what an interrupted earlier run left under this prefix. Otherwise Commit would
        // take those files for side files of the new map and put them in place.
        Abandon();
    }
    // Covers every early return of StagedWrite, and a failed Commit too, since m_committed is then
    // still false.
    ~StagedMap() {
        if (!m_committed)
            Abandon();
    }
    // Not copyable, because the destructor of an uncommitted copy would delete the staged files
    // while the other object still needs them.
    StagedMap(const StagedMap&) = delete;
    StagedMap& operator=(const StagedMap&) = delete;

    const std::string& Path() const { return m_temporary; }

    // Collects the map and its side files in one list, so that ReplaceTogether handles them as a
    // set and the object only counts as committed when that succeeds.
    bool Commit() {
        std::vector<std::pair<std::string, std::string>> renames{{m_temporary, m_target}};
        // The map itself is already in the list and is skipped. A side file keeps what follows the
        // prefix: ".world.worldmap.ini" loses its first 15 characters and becomes "world.ini"
        // beside the target.
        for (const std::string& name : Written())
            if (m_folder + name != m_temporary)
                renames.emplace_back(m_folder + name, m_folder + m_stem + name.substr(m_prefix.size()));
        m_committed = platform::ReplaceTogether(renames);
        return m_committed;
    }

private:
    void Abandon() {
        for (const std::string& name : Written())
            platform::RemoveFile(m_folder + name);
    }
    // Gives bare names without the folder, which both callers add again. The folder is read afresh
    // on each call, so files that the writer made after construction are found.
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        // An empty folder means the current one. The dot after the prefix keeps a name like
        // ".world.worldmap2.dra" out, and names ending in ".part" are neither removed nor put in
        // place.
        for (const std::string& name : platform::FolderEntries(m_folder.empty() ? "." : m_folder))
            if (name.rfind(m_prefix + ".", 0) == 0 && !name.ends_with(".part"))
                names.push_back(name);
        return names;
    }

    std::string m_folder, m_stem, m_prefix, m_target, m_temporary;
    bool m_committed = false;
};

// Runs one write of the engine into the staged target and puts it in place when whole.
template <typename Write> int StagedWrite(TactionStep& step, Write write) {
    // The target is tested before StagedMap is built, as its constructor already removes files in
    // the target's folder.
    if (!TargetIsGiven(step))
        return kActionFailed;
    StagedMap staged(step.target);
    std::string error;
    if (!write(staged.Path(), error)) {
        step.failure = std::to_string(step.code) + ": " + error;
        return kActionFailed;
    }
    // Asked after the write, because a write that the user stopped may still return true; leaving
    // here lets the destructor drop the staged files.
    if (ProgressAborted()) {
        step.failure = std::to_string(step.code) + ": cancelled; " + step.target + " was left as it was";
        return kActionFailed;
    }
    if (!staged.Commit()) {
        step.failure = std::to_string(step.code) + ": the map could not take the place of " + step.target;
        return kActionFailed;
    }
    return kActionDone;
}

double GridSpacing(const TactionStep& step) {
    // Not above 0 (also missing) draws every 15 degrees; the engine takes care of that.
    return step.Real("grid");
}

// Both directions share this path and differ only in the function passed in, which gets source,
// target and projection text in that order.
int Reproject(TactionStep& step,
              bool (*convert)(const std::string&, const std::string&, const std::string&)) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    // The log is emptied first, so that the last line read after a failure belongs to this
    // conversion and not to an earlier step.
    ClearReprojectionLogLines();
    if (convert(step.source, step.target, step.Text("projection")))
        return kActionDone;
    const auto& log = ReprojectionLogLines();
    // The last log line is taken as the reason; with an empty log the text falls back to the
    // target's name and "was not written".
    step.failure =
        std::to_string(step.code) + ": " + (log.empty() ? step.target + " was not written" : log.back());
    return kActionFailed;
}

int WgsToProjection(TactionStep& step) {
    return Reproject(step, LatLongFileToGridSpec);
}

int ProjectionToWgs(TactionStep& step) {
    return Reproject(step, GridFileToLatLongSpec);
}

// The projection file is the step's own section copied to the target under the name "datum", so
// the keys written in the step become the projection's definition.
int CreateProjectionFile(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    IniCopySection(step.scriptFile, step.section, step.target, "datum");
    return kActionDone;
}

// The box is fixed to the whole world, longitude -180 to 180 and latitude -90 to 90, which is why
// these rows ask for no extent.
int WorldMap(TactionStep& step, int mode) {
    const std::string projection = LowerText(step.Text("projection"));
    const double grid = mode == kGraticuleMode ? GridSpacing(step) : 0;
    // Capturing by reference is fine here, since StagedWrite calls the lambda before it returns
    // and does not keep it.
    return StagedWrite(step, [&](const std::string& target, std::string& error) {
        return ProjectWithGlobeBox(step.source, target, projection, -180, -90, 180, 90, grid, mode, error);
    });
}

int ConicMap(TactionStep& step, int mode) {
    // Only "yes", in any case, selects bonne; every other value gives the plain conic projection.
    const std::string projection = LowerText(step.Text("bonne")) == "yes" ? "bonne" : "conic";
    // The engine takes the box as west, south, east, north, so min y is read before max x. A limit
    // read under the wrong key would still compile.
    const double west = step.Real("min x"), south = step.Real("min y"), east = step.Real("max x"),
                 north = step.Real("max y");
    const double grid = mode == kGraticuleMode ? GridSpacing(step) : 0;
    return StagedWrite(step, [&](const std::string& target, std::string& error) {
        return ProjectWithGlobeBox(step.source, target, projection, west, south, east, north, grid, mode,
                                   error);
    });
}

int Globe(TactionStep& step, int mode) {
    // The outline of a globe in this projection is the same circle from any viewpoint, so 0, 0
    // will do and row 5221 needs no position.
    const double latitude = mode == kOutlineMode ? 0 : step.Real("latitude");
    const double longitude = mode == kOutlineMode ? 0 : step.Real("longitude");
    const double grid = mode == kGraticuleMode ? GridSpacing(step) : 0;
    return StagedWrite(step, [&](const std::string& target, std::string& error) {
        return ProjectWithOrthographic(step.source, target, mode, grid, latitude, longitude, error);
    });
}

// A table row holds a function that takes only the step, so the mode is fixed at compile time:
// Run<Globe, kGraticuleMode> is a function of its own that calls Globe(step, 2).
template <int (*Draw)(TactionStep&, int), int Mode> int Run(TactionStep& step) {
    return Draw(step, Mode);
}

// The step is unnamed because the dialogue takes nothing from it; the signature is needed to fit
// the .run member.
int GlobeDialogue(TactionStep&) {
    GlobeDialog();
    return kActionDone;
}

// Used by both conversions and by the three world map rows, so a key added here shows up in all
// five.
constexpr const char* kConvertLines = "source=  !required\ntarget=  !required\nprojection=  !required";
constexpr const char* kConicLines =
    "source=  !required\ntarget=  !required\nbonne=yes  !optional, default=no\n"
    "min x=  !required\nmin y=  !required\nmax x=  !required\nmax y=  !required";

// The map, extent and grid rows of each kind call one drawing function and differ only in the mode
// given to Run.
constexpr TactionEntry kRows[] = {
    {.code = 5101,
     .title = "WGS84 to XY",
     .updated = "5/2/2001",
     .parameterLines = kConvertLines,
     .run = WgsToProjection},
    {.code = 5102,
     .title = "XY to WGS84",
     .updated = "5/2/2001",
     .parameterLines = kConvertLines,
     .run = ProjectionToWgs},
    {.code = 5103,
     .title = "Create projection file",
     .updated = "5/2/2001",
     .parameterLines = "see manual",
     .run = CreateProjectionFile},
    {.code = 5201,
     .title = "Create world map",
     .updated = "5/2/2001",
     .parameterLines = kConvertLines,
     .run = Run<WorldMap, kMapMode>},
    {.code = 5202,
     .title = "Create world map extent",
     .updated = "5/2/2001",
     .parameterLines = kConvertLines,
     .run = Run<WorldMap, kOutlineMode>},
    {.code = 5203,
     .title = "Create world map grid",
     .updated = "5/2/2001",
     .parameterLines = kConvertLines,
     .run = Run<WorldMap, kGraticuleMode>},
    {.code = 5210,
     .title = "Create conic map",
     .updated = "5/2/2001",
     .parameterLines = kConicLines,
     .run = Run<ConicMap, kMapMode>},
    {.code = 5211,
     .title = "Create conic map extent",
     .updated = "5/2/2001",
     .parameterLines = kConicLines,
     .run = Run<ConicMap, kOutlineMode>},
    {.code = 5212,
     .title = "Create conic map grid",
     .updated = "5/2/2001",
     .parameterLines = kConicLines,
     .run = Run<ConicMap, kGraticuleMode>},
    {.code = 5220,
     .title = "Create globe",
     .updated = "5/2/2001",
     .parameterLines = "source=  !required\ntarget=  !required\nlatitude=  !required\nlongitude=  !required",
     .run = Run<Globe, kMapMode>},
    {.code = 5221,
     .title = "Create globe extent",
     .updated = "5/2/2001",
     .parameterLines = "source=  !required\ntarget=  !required",
     .run = Run<Globe, kOutlineMode>},
    {.code = 5222,
     .title = "Create globe grid",
     .updated = "5/2/2001",
     .parameterLines =
         "source=  !required\ntarget=  !required\ngrid=  !optional, default=15\nlatitude=  !required\n"
         "longitude=  !required",
     .run = Run<Globe, kGraticuleMode>},
    {.code = 5230, .title = "Globe dialogue box", .updated = "3/3/2001", .run = GlobeDialogue},
};

} // namespace

// Hands out a view of the static table, not a copy, so it costs nothing to call repeatedly.
std::span<const TactionEntry> ProjectionActions() {
    return kRows;
}
