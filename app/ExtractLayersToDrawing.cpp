// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ExtractLayersToDrawing.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "base/npWait.h"
#include "data/nIniFile.h"
#include "geometry/nTrim.h"
#include "platform/FileSystem.h"
#include "render/dPaint.h"
#include "vector/bgeom.h"
#include "vector/nVector.h"

#include <algorithm>

namespace {

// Part-end mark of the outline's first and last vertex.
constexpr uint8_t kPartEnd = 16;
constexpr int kProgressParts = 4;

// Holds ordered corners, minimum before maximum, as the box tests expect; ExtractLayersToDrawing
// sorts them before filling it.
struct TextractBox {
    double minX, minY, maxX, maxY;
};

// Copies the objects of one file after another into a shared output that the caller opens and
// closes. The box and the written flag last across files, so one instance serves the whole
// extract.
class Textractor {
public:
    Textractor(Tvector& output, const TextractBox& box) : m_output(output), m_box(box) {}

    // Every object of the file that meets the box; false when the user aborted or a write failed.
    bool ExtractFile(const std::string& path) {
        if (!FileIsThere(path))
            return true;
        // A file that cannot be opened counts as empty, like a missing one, and the extract goes
        // on with the next.
        Tvector input;
        if (!input.Open(path))
            return true;
        // One record is reused for each object read, so WriteCut has to finish with it before the
        // next read.
        gobRecPtr obj = NewObjectRecord();
        while (input.ReadObjectInBox(obj.get(), m_box.minX, m_box.minY, m_box.maxX, m_box.maxY)) {
            if (!ProgressPoll()) {
                m_aborted = true;
                return false;
            }
            ProgressPercent(input.PercentDone());
            // A failed write does not end the loop; it clears the flag that the caller reads
            // through Written after the last file.
            if (!WriteCut(*obj))
                m_written = false;
        }
        return true;
    }
    bool Aborted() const { return m_aborted; }
    bool Written() const { return m_written; }

private:
    bool WriteCut(gobRec& obj) {
        const Real48 minX = m_box.minX, minY = m_box.minY, maxX = m_box.maxX, maxY = m_box.maxY;
        switch (obj.kind) {
        case ObjectLine:
            return ClipObjectToFile(m_output, obj, minX, minY, maxX, maxY);
        case ObjectPolygon:
            return TrimToBoxAndWrite(m_output, obj, minX, minY, maxX, maxY);
        default:
            // The count is tested first because an object without vertices has no first vertex to
            // look at. Skipped objects return true, since leaving them out is no write failure.
            if (obj.count == 0 ||
                !PointInBox(obj.first->x, obj.first->y, m_box.minX, m_box.minY, m_box.maxX, m_box.maxY))
                return true;
            return m_output.WriteObject(&obj);
        }
    }

    Tvector& m_output;
    TextractBox m_box;
    bool m_aborted = false;
    bool m_written = true;
};

// Uses the corners as given, not sorted. For (0,0) and (10,5) the line runs (10,5), (0,5), (0,0),
// (10,0) and back to (10,5), which closes it.
bool WriteOutline(Tvector& output, double x1, double y1, double x2, double y2) {
    gobRecPtr outline = NewObjectRecord();
    outline->kind = ObjectLine;
    AddObjectNodeFlagged(outline.get(), kPartEnd, x2, y2);
    AddObjectNodeFlagged(outline.get(), 0, x1, y2);
    AddObjectNodeFlagged(outline.get(), 0, x1, y1);
    AddObjectNodeFlagged(outline.get(), 0, x2, y1);
    AddObjectNodeFlagged(outline.get(), kPartEnd, x2, y2);
    return output.WriteObject(outline.get());
}

// The files of the project's vector layers, in layer and file order, found as the painters find
// them.
std::vector<std::string> VectorLayerFiles(const std::string& projectFile) {
    std::vector<std::string> files;
    const TmyIniFile project(projectFile);
    // A project without the key has 0 layers and gives an empty list. Layers and their files are
    // both numbered from 1.
    const int layers = static_cast<int>(IniDoubleOr(projectFile, "Map", "layers", 0));
    for (int n = 1; n <= layers; ++n) {
        const std::string section = "Map-layer " + std::to_string(n);
        std::string type;
        IniTextOr(projectFile, section, "file type", type, "none");
        // FileTypeOf expects a file name, so the bare type is given a dummy one: "dra" is looked
        // up as "x.dra".
        if (type == "none" || !IsVectorFileType(FileTypeOf("x." + type)))
            continue;
        const int count = static_cast<int>(IniDoubleOr(projectFile, section, "files", 0));
        for (int f = 1; f <= count; ++f)
            files.push_back(LayerFileName(project, projectFile, section, f));
    }
    return files;
}

} // namespace

// Writes the staged drawing, then lets it replace the target only if creating, extracting, closing
// and each write succeeded. The steps are chained through ok, and the cleanup at the end runs
// whatever its value.
bool ExtractLayersToDrawing(const std::string& projectFile, const std::string& extraFile,
                            const std::string& targetFile, double x1, double y1, double x2, double y2) {
    // One drawing file: the staged copy is renamed over it whole, which a file set could not be.
    if (FileTypeOf(targetFile) != FileTypeDrawing)
        return false;
    const TextractBox box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    ProgressStart(nullptr, "Extracting", kProgressParts);
    // The extract is written under a name of its own beside the target and takes the target's
    // place only once it is whole.
    const std::string staging = FolderPart(targetFile) + "~" + FileNamePart(targetFile) + ".extract.dra";
    Tvector output;
    // The outline goes in before any layer object, and only if the staged file could be created.
    bool ok = output.CreateFile(staging) && WriteOutline(output, x1, y1, x2, y2);
    Textractor extractor(output, box);
    if (ok) {
        std::vector<std::string> files = VectorLayerFiles(projectFile);
        if (!extraFile.empty())
            files.push_back(extraFile);
        for (size_t i = 0; i < files.size() && ok; ++i) {
            // Spreads the files over parts 1 to 4: with 10 files, index 0 gives 0 + 1 = 1, index 3
            // gives 12 / 10 + 1 = 2 and index 9 gives 36 / 10 + 1 = 4.
            ProgressSetPart(
                static_cast<int>(std::min<size_t>(i * kProgressParts / files.size() + 1, kProgressParts)));
            ok = extractor.ExtractFile(files[i]);
        }
    }
    // Close stands first so that it runs even after a failure; behind a false ok it would be
    // skipped. It must also come before the rename, so that the file is complete when it takes the
    // target's place.
    ok = output.Close() && ok && extractor.Written();
    ok = ok && platform::ReplaceByRename(staging, targetFile);
    // After a failure this removes the partial drawing; after a successful rename the staged name
    // is already gone.
    DeleteFileIfThere(staging);
    ProgressClose();
    return ok;
}
