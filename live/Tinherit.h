// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nDataRead {
class TdataRead;
}

// The data rules of the live layer: what happens to the live table's records when live polygons
// are made, amended, cut, joined or deleted, for users who number their polygons
// hierarchically. The rules come from one rule file ("data rules.ini" in the program folder):
// [settings] "current" names the rule set S (default "default"); [S] holds "use" (the rules are
// off unless it is "yes"), "link" (the table's link column, default "ID"), "default join"
// (default "first"), "default new" (default "0") and "delete data" (default "no"); the sections
// [S-new], [S-cut], [S-join], [S-amend] and [S-delete] hold one rule per column, keyed by the
// column's name.
//
// An ID has three levels: leading decimal digits, one lower-case letter and decimal digits, as
// in "12b3". A new top-level polygon gets the next free level 1 ("8a1" after "7b2"); the pieces
// of a cut polygon get the next free level 3 under their parent's first two levels.
//
// The ID list holds the link texts of the table's records, sorted by plain text order (so
// "10a1" lies before "9a1"), and follows every record made, cut or deleted through the rules.
// The table reader is the live layer's; the rules never own it. Without a table every record
// operation does nothing.
class Tinherit {
public:
    // Reads the rule set named by the file; a missing file leaves the rules off for good.
    explicit Tinherit(const std::string& ruleFile);

    bool Use() const { return m_use; }
    // Switches the rules and writes S "use"; without a rule file they stay off.
    void SetUse(bool on);
    // Takes the table and, with the rules on, checks the table and the live drawing against
    // each other: duplicate records, duplicate, invalid and unrecorded polygon ids and records
    // without polygons are each shown as one list. Nothing is changed.
    void SetTable(const std::string& drawingFile, nDataRead::TdataRead* reader);

    // The next free id under the parent (an empty parent: the next top level), split into its
    // levels. The id is not added to the list.
    void NewId(const std::string& parentId, std::string& level1, std::string& level2, std::string& level3,
               std::string& id) const;
    // A record for a new top-level polygon of the area (square metres), filled by the "-new"
    // rules; its id (also given back in `id`). Empty without a table.
    std::string NewRecord(std::string& id, double area);
    // A record for a piece cut from the parent record, filled by the "-cut" rules; `id` the
    // piece's new id (empty without a table or a parent record).
    void CutRecord(int32_t parentRecord, std::string& id, double area);
    void AmendRecord(int32_t record, double area);
    // `AmendRecord` for every object of the drawing file whose id has a record.
    void AmendFromDrawing(const std::string& file);
    // By "delete data": the record deleted (and its id forgotten), or its columns written by the
    // "-delete" rules.
    void DeleteRecord(int32_t record);
    void DeleteEditedRecord();
    // Takes back the record `NewRecord` or `CutRecord` made last: its id leaves the list and its
    // record is deleted. Nothing when no record was made since the last undo.
    void UndoNewRecord();

    // True to go on with joining the two polygons: both records exist and agree in every
    // "match" column, or the user says Yes to the mismatch.
    bool JoinCheck(const std::string& firstId, const std::string& secondId);
    // The first record takes the "-join" rules' values; the second is then deleted by
    // `DeleteRecord`. A missing record is reported and nothing is changed.
    void Join(const std::string& firstId, const std::string& secondId, double area1, double area2);
    // After a cut: the pieces (polygons of the pieces file) find the whole polygon they came
    // from by an interior point, and are written to the output with their ids, captions and
    // style numbers; the first piece of each recorded whole keeps its id and record, the others
    // get child ids and records, pieces of no whole get new top-level records. Other objects
    // pass unchanged. False when a file cannot be read or the output cannot be written.
    bool Cut(const std::string& wholeFile, const std::string& piecesFile, const std::string& outputFile);

    // Even-odd rule per chain: inside the first chain and inside none of the others.
    static bool InsidePolygon(const TpolyXyValues& chains, double x, double y);
    // The three levels of an id, split as the text runs (digits, then up to the next digit,
    // then the rest); true when all three are there and well formed.
    static bool SplitId(const std::string& id, std::string& level1, std::string& level2, std::string& level3);

    // Shows the text in the message list under the caption "Error".
    void ShowFaults(const std::string& text);

    const std::vector<std::string>& IdList() const { return m_ids; }
    // The id of the object under edit, noted when its edit begins.
    std::string editedId;

private:
    std::string RuleSection(const std::string& suffix) const { return m_setName + "-" + suffix; }
    // The column's rule of the section; the fallback when it has none.
    std::string Rule(const std::string& suffix, const std::string& column, const std::string& fallback) const;
    int32_t RecordOf(const std::string& id) const;
    bool Listed(const std::string& id) const;
    void AddId(const std::string& id);
    void RemoveId(const std::string& id);
    void WriteArea(int column, int32_t record, double value);
    // Asks Yes/No under the caption; true for Yes.
    static bool Ask(const std::string& caption, const std::string& text);

    std::string m_ruleFile;
    bool m_haveFile = false;
    bool m_use = false;
    std::string m_setName = "default";
    std::string m_linkName = "ID";
    std::string m_defaultJoin = "first";
    std::string m_defaultNew = "0";
    bool m_deleteData = false;
    int m_link = -1;
    nDataRead::TdataRead* m_table = nullptr;
    std::vector<std::string> m_ids; // sorted
    std::vector<std::string> m_faults;
    std::string m_lastMade; // the id of the record made last, for its undo
};

// One polygon of a cut: a whole polygon or one of its pieces.
struct Tpolyrec {
    int parent = -1; // index of the whole polygon a piece came from
    std::vector<int> pieces;
    int32_t styleNumber = 0;
    std::string id;
    std::string caption;
    TpolyXyValues chains; // the first the outline, the others holes
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double area = 0; // square metres
    double interiorX = 0, interiorY = 0;
};
