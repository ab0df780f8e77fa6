// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct gobRec;

// Keeping attributes across a rebuild of line work.
//
// Seed points: `Tinherit` turns every polygon of a file into a point at its inside label
// position carrying the polygon's attributes (points of the file are taken as they are), and
// later gives each polygon of a rebuilt file the attributes of the first seed lying inside it
// (even-odd test). The seeds lie in "seeds.dra" in the temporary folder, deleted when the object
// goes. (The live layer's data rules are another class of the same name, outside this
// namespace.)
//
// Line relinking: `RelinkLineAttributes` gives each line of a rebuilt file the attributes of the
// first old line, in file order, whose first or last vertex equals (exactly) the new line's first
// vertex.
//
// Attributes passed on are those of `CopyObjectAttributes`: kind, name, id, style, flags, label
// angle and attribute bytes; vertices and the label offset stay. Files are rewritten whole
// through a work file in the temporary folder ("inherit.dra", "newlines.dra") and a rename; a
// file that cannot be read or written is left as it was (the routine answers false).
namespace seedpoints {

struct TseedRec {
    double x = 0, y = 0;
    // Of the seed's record in the seeds file.
    int64_t position = 0;
};

class Tinherit {
public:
    Tinherit();
    ~Tinherit();
    Tinherit(const Tinherit&) = delete;
    Tinherit& operator=(const Tinherit&) = delete;

    // Builds the seeds file and list from the polygons and points of the file.
    bool LoadSeeds(const std::string& file);
    // Copies the seeds file to the target (replacing it whole).
    bool CopySeeds(const std::string& target) const;
    // The first seed in list order inside the polygon; -1 when none.
    int32_t FindSeed(const gobRec& polygon) const;
    // Rewrites the file: each polygon takes its seed's attributes; one without is named
    // "unnamed" and dropped when discarding. Other objects are kept. Nothing happens when the
    // progress window was aborted before.
    bool Inherit(const std::string& file, bool discardUnseeded);
    bool InheritKeepAll(const std::string& file) { return Inherit(file, false); }
    bool InheritDiscard(const std::string& file) { return Inherit(file, true); }

    const std::vector<TseedRec>& Seeds() const { return m_seeds; }

private:
    std::string m_seedsFile;
    std::vector<TseedRec> m_seeds;
};

} // namespace seedpoints

// Rewrites the new file in place (see above); false, file unchanged, when either cannot be read
// or the result cannot be written.
bool RelinkLineAttributes(const std::string& oldFile, const std::string& newFile);
