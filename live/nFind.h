// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "links/ThitList.h"
#include "vector/btypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Tvector;
namespace nDataRead {
class TdataRead;
}

// The find engine: searches vector files for the objects that meet a list of criteria written
// as "key operator value" items separated by commas ("id=12*, area>=500, inside all"). Keys are
// the object's id, label, style, area, length and kind, a column of its linked attribute record
// ("data:" + column name), or its spatial relation to a set of reference objects. The criteria
// of one search are combined by one rule (and, or, not, xor, or a list of file positions).
//
// The found objects of each searched file are kept as file positions and kinds (and hit records
// when asked), written to the drawing "found.dra" in the temporary folder and counted by kind.
// Lengths and areas in criteria are in the user's units unless `baseUnits` is set (metres and
// square metres). Bad criteria never fail a search: an unknown key always holds; the find dialog
// checks a text first with `ValidateCriteria`. A file that cannot be opened yields nothing.

enum TfindKey : int32_t {
    FindKeyAlways = 0,
    FindKeyId = 1,
    FindKeyLabel = 2,
    FindKeyStyle = 3,
    FindKeyArea = 4,
    FindKeyLength = 5,
    FindKeyInside = 6,
    FindKeyAllInside = 7,
    FindKeyDistance = 8,
    FindKeyWithin = 9,
    FindKeyOn = 10,
    FindKeyNeighbour = 11,
    FindKeyOnLine = 12,
    FindKeyObjectType = 13,
    // A data column's key is its group plus the column number (counted from 0).
    FindKeyDataText = 1000,
    FindKeyDataYesNo = 2000,
    FindKeyDataNumber = 3000,
    FindKeyDataDate = 4000,
    FindKeyDataOther = 9999,
};

enum TfindOperator : int32_t {
    FindEqual = 0,
    FindLess = 1,
    FindGreater = 2,
    FindLessOrEqual = 3,
    FindGreaterOrEqual = 4,
    FindNotEqual = 5,
};

enum TfindCombination : int32_t {
    CombineAnd = 0,
    CombineOr = 1,
    CombineNot = 2,    // no criterion holds
    CombineListed = 3, // the object's file position is one of `listedPositions`
    CombineXor = 4,    // exactly one criterion holds
};

// One parsed criterion. Texts are lower case; numbers are metres, square metres, day numbers of
// dates or the object-kind number.
struct Tcriteria {
    int32_t key = FindKeyAlways;
    std::string text;
    double number = 0;
    bool yesNo = false;
    int32_t op = FindEqual;
    int32_t all = 0; // 1: the key carried " all" (every reference must satisfy it)
};

// One searched file and what a run found in it.
struct Tfound {
    // As given: on this system the case of a path matters for opening it.
    std::string fileName;
    ThitList hits;
    std::vector<int32_t> foundPositions;
    std::vector<uint8_t> foundKinds;
    // The positions a restricted run is limited to (the positions found by the run before).
    std::vector<int32_t> searchPositions;
};

// A reference object of the spatial keys, with the file position and searched-file index it
// came from (-1 when it is not one of the searched files), so that no object is tested against
// itself.
struct TfindReference {
    int32_t type = 3; // 3 object; 1 a box, stored as a rectangle polygon and then typed 3
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t position = 0;
    int32_t fileIndex = -1;
    gobRecPtr object;
};

class TreferenceGrid;

class Tfind {
public:
    // Deletes an old "found.dra" of the temporary folder and keeps its path.
    Tfind();
    ~Tfind();
    Tfind(const Tfind&) = delete;
    Tfind& operator=(const Tfind&) = delete;

    // Clears the results, the searched files and both position lists.
    void Reset();
    void ClearResults();
    void ClearReferences();
    // The references and the criteria.
    void ClearCriteria();

    void AddFile(const std::string& fileName);
    // The files of a project's [Map-layer N] ("directory" + "file i" for i = 1 .. "files").
    void AddLayerFiles(const std::string& projectFile, int layer, bool clearFirst);
    // The first [Map-layer i] whose "name" is the name, ignoring case; -1 when none.
    static int FindLayerByName(const std::string& projectFile, const std::string& name);

    // Type 1 ignores the object and stores the box as a closed rectangle polygon.
    void AddReference(int32_t type, int32_t position, int32_t fileIndex, const gobRec* object, double x1,
                      double y1, double x2, double y2);
    // Every object of the file becomes a reference; false when the file cannot be opened.
    bool AddReferencesFromFile(const std::string& fileName, bool clearFirst);
    const std::vector<TfindReference>& References() const { return m_references; }

    // Appends the criteria of the text. Lengths and areas are converted as `baseUnits` stands at
    // this call.
    void SetCriteria(const std::string& text);
    void SetDataReader(nDataRead::TdataRead* reader) { m_dataReader = reader; }
    const std::vector<Tcriteria>& Criteria() const { return m_criteria; }

    // Searches the files; true when anything was found. A restricted run revisits only the
    // positions found by the run before. Stopped from the progress window it ends at once,
    // keeps what it found so far, sets `aborted` and answers false.
    bool Run(int32_t combination, bool findAll, bool restricted);
    bool Find(int32_t combination, bool findAll) { return Run(combination, findAll, false); }

    std::vector<Tfound> files;
    // Objects whose position is not listed are never found; empty: no filter.
    std::vector<int32_t> positionFilter;
    std::vector<int32_t> listedPositions;

    int32_t combination = CombineAnd;
    // Search every file and every object; otherwise stop at the first match.
    bool findAll = true;
    bool ownRecord = false; // the searched file's rows are the attribute records (reader's current row)
    bool writeFound = true;
    bool hitList = false;
    bool baseUnits = false;
    std::string foundPath;

    double minX = 9.9e32, minY = 9.9e32, maxX = -9.9e32, maxY = -9.9e32;
    int32_t foundPolygons = 0, foundLines = 0, foundPoints = 0, foundOthers = 0, foundNotes = 0;
    int32_t foundCount = 0;
    int32_t rejectedCount = 0;
    double foundPercentage = 0;
    bool aborted = false;

private:
    struct TobjectContext;
    bool SearchFile(int index, bool restricted, TreferenceGrid* grid);
    bool Passes(const gobRec& object, TobjectContext& context, TreferenceGrid* grid);
    bool Holds(const Tcriteria& criterion, const gobRec& object, TobjectContext& context,
               TreferenceGrid* grid);
    bool HoldsSpatially(const Tcriteria& criterion, const gobRec& object, const TobjectContext& context,
                        TreferenceGrid* grid) const;
    void Record(int index, const gobRec& object, int32_t position);

    nDataRead::TdataRead* m_dataReader = nullptr;
    std::vector<Tcriteria> m_criteria;
    std::vector<TfindReference> m_references;
    int m_fileIndex = -1;
    Tvector* m_writer = nullptr; // of "found.dra", while a run writes it
};

// Checks a criteria text for the find dialog: false for an empty text, a text ending in a comma,
// an unknown key, a missing value or number, a key without operator other than the spatial ones
// that take none, and spatial keys where they are not allowed.
bool ValidateCriteria(nDataRead::TdataRead* reader, const std::string& text, bool spatialAllowed);

// A find described by an action's step section: "source", reference files ("files", "file n"),
// "criteria", "combination", and a data link ("data find", "data file", "data table",
// "data link"). Found objects go into the target drawing, or into the report section of the
// target ini file ("objects", "object n", "address n"). True when anything was found.
bool FindByActionStep(const std::string& parameterFile, const std::string& section, const std::string& target,
                      const std::string& reportSection);
// The warning "Failed find", naming the criteria, the combination rule and the reference files.
void ShowFailedFind(const std::string& parameterFile, const std::string& section);
// Its text.
std::string FailedFindText(const std::string& parameterFile, const std::string& section);
