// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nFilePasses.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"
#include "vectortools/nFileToFile.h"

#include <sstream>
#include <unordered_set>

namespace {

// A pass writing every object after `change`, which may answer false to drop it.
template <typename Change>
bool EveryObject(const std::string& source, const std::string& target, Change change) {
    // Begin drops any pass still open, because the pass state is shared. Passes therefore cannot
    // nest, and `change` must not start another one.
    if (!FileToFileBegin(source))
        return false;
    // `change` runs once per object read, in file order, and edits the pass's own record, which is
    // what gets written. CaptionsFromTextList counts on that order.
    while (FileToFileNext())
        if (change(FileToFileObject()))
            FileToFileWrite();
    // Write results are not checked in the loop: the pass remembers a failure, and the end then
    // answers false without replacing the target.
    return FileToFileEnd(target);
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A final line break adds no extra entry, but blank lines inside the text stay as empty ones,
    // so "a", blank, "b" gives three lines and later lines keep their positions.
    for (std::string line; std::getline(stream, line);) {
        // getline cuts at the line feed only, so text with CR LF endings leaves a carriage return
        // that would spoil comparisons and names.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Texts looked up without regard to letter case.
std::unordered_set<std::string> LowerSet(const std::vector<std::string>& texts) {
    std::unordered_set<std::string> set;
    // Whoever looks a text up must lower it as well. Duplicates fall together.
    for (const std::string& text : texts)
        set.insert(LowerText(text));
    return set;
}

// Every object of one vector file into another; the target is replaced whole when it was all
// written (its writer stages it), and stays as it was otherwise.
bool CopyVectorFile(const std::string& from, const std::string& to) {
    Tvector reader;
    if (!reader.Open(from))
        return false;
    Tvector writer;
    if (!writer.CreateFile(to))
        return false;
    gobRecPtr object = NewObjectRecord();
    bool written = true;
    while (written && reader.ReadObject(object.get()))
        written = writer.WriteObject(object.get());
    reader.Close();
    // Close stands first so that the writer is closed even after a failed write.
    return writer.Close() && written;
}

// The work file and the files a multi-file format keeps beside it.
void DeleteVectorFileSet(const std::string& path) {
    // For "extractx.shp" the stem is "extractx", giving "extractx.shx", "extractx.dbf" and so on;
    // the empty entry in the list stands for the path itself.
    const std::string stem = path.substr(0, path.rfind('.'));
    for (const char* extension : {"", ".shx", ".dbf", ".prj", ".mid", ".cpg"})
        platform::RemoveFileAsWritten(*extension == 0 ? path : stem + extension);
}

} // namespace

bool SetAllObjectsStyle(const std::string& source, const std::string& target, int32_t style) {
    return EveryObject(source, target, [style](gobRec& object) {
        object.styleNumber = style;
        return true;
    });
}

bool SetTextHeights(const std::string& source, const std::string& target, double height) {
    return EveryObject(source, target, [height](gobRec& object) {
        // The height occupies the start of a text's parameter bytes in Real48 form. Objects of
        // other kinds are skipped, since their parameters are not to be overwritten.
        if (object.kind == ObjectText)
            Real48(height).ToBytes(object.params.data());
        return true;
    });
}

bool DeleteStyle(const std::string& source, const std::string& target, int32_t style) {
    // Answers true to keep an object: with style 7, one of style 3 stays and one of style 7 goes.
    return EveryObject(source, target,
                       [style](const gobRec& object) { return style < 0 || object.styleNumber != style; });
}

bool TextToPoints(const std::string& source, const std::string& target) {
    return EveryObject(source, target, [](gobRec& object) {
        // A text without vertices has no place for a point and passes through as a text.
        if (object.kind == ObjectText && object.first != nullptr) {
            object.kind = ObjectPoint;
            // Vertices go from the end, so the first one, where the point will lie, survives. The
            // loop ends because each deletion lowers `count`.
            while (object.count > 1)
                DeleteObjectNode(&object, object.last);
            // The extents still describe the text, so they are shrunk to the single vertex.
            object.xmin = object.xmax = object.first->x;
            object.ymin = object.ymax = object.first->y;
        }
        return true;
    });
}

bool CaptionsFromTextList(const std::string& source, const std::string& target, const std::string& listFile) {
    const auto text = platform::ReadWholeFile(listFile);
    if (!text)
        return false;
    const std::vector<std::string> lines = LinesOf(*text);
    // Lives outside the lambda and is captured by reference, so the position carries over from
    // object to object. With two lines and three objects, the third gets an empty name.
    size_t next = 0;
    return EveryObject(source, target, [&](gobRec& object) {
        SetObjectString(object.name, next < lines.size() ? lines[next] : std::string());
        ++next;
        return true;
    });
}

bool ExtractByIdList(const std::string& source, const std::string& target, const std::string& listFile) {
    const auto text = platform::ReadWholeFile(listFile);
    if (!text)
        return false;
    // A set, not a search of the list as sorted: an unsorted list still finds every id.
    const std::unordered_set<std::string> ids = LowerSet(LinesOf(*text));
    return EveryObject(source, target, [&](const gobRec& object) {
        // Blank lines of the list are entries too, so one of them lets through objects whose id
        // reads as empty text.
        return ids.contains(LowerText(GetObjectString(object.id)));
    });
}

bool SwapCaptionsAndIds(const std::string& source, const std::string& target) {
    return EveryObject(source, target, [](gobRec& object) {
        std::swap(object.name, object.id);
        return true;
    });
}

bool RepairBoundingBox(const std::string& source, const std::string& target) {
    return EveryObject(source, target, [](const gobRec&) { return true; });
}

bool BasicTidy(const std::string& source, const std::string& target) {
    return EveryObject(source, target, [](gobRec& object) {
        RecalcObjectExtents(&object);
        return true;
    });
}

bool ExtractByCaptionList(const std::string& source, const std::string& target,
                          const std::vector<std::string>& names, bool invalidate, bool& extracted) {
    // Set before anything can fail, so that an early return does not leave the caller's old value.
    extracted = false;
    const std::unordered_set<std::string> wanted = LowerSet(names);
    // The remainder goes to a work file first: the source changes only once the target is whole.
    const std::string remainderPath = TempFolder() + "extractx." + ExtensionOf(source);
    bool written = true;
    {
        // The block ends the lives of all three files before the source is opened again for
        // replacement.
        Tvector reader;
        if (!reader.Open(source))
            return false;
        Tvector writer;
        if (!writer.CreateFile(target))
            return false;
        Tvector remainder;
        // Created only with `invalidate`; otherwise it stays unopened, and the closing step below
        // passes over it.
        if (invalidate && !remainder.CreateFile(remainderPath))
            return false;
        gobRecPtr object = NewObjectRecord();
        while (written && reader.ReadObject(object.get())) {
            // Each object goes to one side only. Without `invalidate` the ones that do not match
            // are simply read past.
            if (wanted.contains(LowerText(GetObjectString(object->name)))) {
                written = writer.WriteObject(object.get());
                // Set by the match, whatever the write answered, so it has to be read together
                // with the return value.
                extracted = true;
            } else if (invalidate) {
                written = remainder.WriteObject(object.get());
            }
        }
        reader.Close();
        written = writer.Close() && written;
        // Like the writer, the remainder is closed before the earlier result is considered, so a
        // failure elsewhere does not leave it open.
        written = (!invalidate || remainder.Close()) && written;
    }
    // The source gives up its objects only after target and remainder have both closed without
    // error; until then it still holds everything.
    if (written && invalidate)
        written = CopyVectorFile(remainderPath, source);
    // Runs after a failure as well, so the work files do not stay behind.
    if (invalidate)
        DeleteVectorFileSet(remainderPath);
    return written;
}
