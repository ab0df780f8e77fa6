// SPDX-License-Identifier: GPL-3.0-or-later
// Finds described by an action's step section, and the warning of a find that failed.
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "data/nDataRead.h"
#include "live/nFind.h"
#include "platform/MessageService.h"
#include "vector/nVector.h"

#include <memory>

namespace {

// Writes the found objects of the source into the target drawing. The drawing writer puts a new
// file over an old one only once it is complete, so a failed or killed run leaves the old target.
bool WriteFoundObjects(const Tfound& found, const std::string& target) {
    // The source is opened before the target is created, so an unreadable source ends the call
    // with the target untouched.
    Tvector reader;
    if (!reader.Open(found.fileName))
        return false;
    Tvector writer;
    if (!writer.CreateFile(target))
        return false;
    gobRecPtr object = NewObjectRecord();
    // One failed object makes the result false, but the loop goes on with the remaining ones.
    bool whole = true;
    for (const int32_t position : found.foundPositions) {
        // One record serves all objects and is reset so that nothing of the previous one stays in
        // it.
        ResetObjectRecord(object.get());
        reader.Seek(position);
        // The tests run from left to right: a record that could not be read, or that was not read
        // at the wanted position, is never written.
        if (!reader.ReadObject(object.get()) || reader.position != position ||
            !writer.WriteObject(object.get()))
            whole = false;
    }
    writer.Close();
    return whole;
}

// Writes the keys that ReportedPositions in the find dialog reads back: "objects" holds the count,
// and "address 1", "address 2" and so on hold the file positions. Renaming one here breaks that
// reading.
void WriteReport(const Tfind& find, const std::string& target, const std::string& reportSection) {
    IniWriteInteger(target, reportSection, "objects", find.foundCount);
    // The numbers start at 1 and run on from file to file, so no two hits share a key.
    int n = 0;
    for (const Tfound& file : find.files) {
        for (const ThitRec& hit : file.hits) {
            ++n;
            IniWriteText(target, reportSection, "object " + std::to_string(n), hit.id);
            IniWriteInteger(target, reportSection, "address " + std::to_string(n), hit.position);
        }
    }
}

} // namespace

// Sets up the engine from the step's keys, runs it once and returns the engine's answer. The type
// of the target decides whether objects or a report are written.
bool FindByActionStep(const std::string& parameterFile, const std::string& section, const std::string& target,
                      const std::string& reportSection) {
    Tfind find;
    // WriteReport lists the hit records, which the engine collects with this switch on.
    find.hitList = true;
    std::string source;
    IniText(parameterFile, section, "source", source);
    find.AddFile(source);
    // A missing key gives 0 and the loop is skipped. Reference files are numbered from 1: "file
    // 1", "file 2".
    const int referenceFiles = IniColourOr(parameterFile, section, "files", 0);
    for (int n = 1; n <= referenceFiles; ++n) {
        std::string file;
        IniText(parameterFile, section, "file " + std::to_string(n), file);
        find.AddReferencesFromFile(file, false);
    }
    // Declared outside the block because the engine gets a plain pointer to it, which must stay
    // valid until Find has run.
    std::unique_ptr<nDataRead::TdataRead> reader;
    if (IniYesNo(parameterFile, section, "data find", false)) {
        reader = std::make_unique<nDataRead::TdataRead>();
        std::string dataFile, table;
        IniText(parameterFile, section, "data file", dataFile);
        IniText(parameterFile, section, "data table", table);
        reader->Open(dataFile);
        // The table is selected before the key column is set, since the column number refers to
        // that table.
        reader->SelectTable(table);
        reader->SetKeyColumn(IniColourOr(parameterFile, section, "data link", 0));
        find.SetDataReader(reader.get());
    }
    std::string criteria;
    IniLongText(parameterFile, section, "criteria", criteria);
    // The word "none" stands for no criteria at all.
    if (criteria == "none")
        criteria.clear();
    // Keep this after the reader is set: KeyCode gives -1 for a "data:" key without a reader.
    find.SetCriteria(criteria);
    std::string rule;
    IniLowerOr(parameterFile, section, "combination", rule, "and");
    // -1 marks an unknown rule. The test below relies on the four combination codes not being
    // negative.
    int32_t combination = -1;
    if (rule == "or")
        combination = CombineOr;
    else if (rule == "and")
        combination = CombineAnd;
    else if (rule == "not")
        combination = CombineNot;
    else if (rule == "xor")
        combination = CombineXor;
    // An unknown rule ends here, before the search, so the target is not touched.
    if (combination < 0)
        return false;
    const bool found = find.Find(combination, true);
    if (FileTypeOf(target) == FileTypeDrawing) {
        // A drawing target is only written when something was found: nothing found leaves it as
        // it was (no report keys are written into a drawing).
        if (found)
            WriteFoundObjects(find.files.front(), target);
    } else if (!find.aborted) {
        // The report is also written when nothing was found, with "objects" as 0, so a reader can
        // tell that from an aborted run, which writes none.
        WriteReport(find, target, reportSection);
    }
    return found;
}

std::string FailedFindText(const std::string& parameterFile, const std::string& section) {
    std::string criteria;
    IniLongText(parameterFile, section, "criteria", criteria);
    std::string text = "criteria = " + criteria;
    // The rule matters when several criteria are combined, which the comma shows. "id=5,area>=10"
    // gets a second line with the rule; "id=5" alone does not.
    if (criteria.find(',') != std::string::npos) {
        std::string rule;
        IniTextOr(parameterFile, section, "combination", rule, "and");
        text += "\rcriteria combination rule = " + rule;
    }
    const int files = IniColourOr(parameterFile, section, "files", 0);
    if (files > 0) {
        // Two line ends leave an empty line between the criteria and the files.
        text += "\r\r";
        for (int n = 1; n <= files; ++n) {
            std::string file;
            IniText(parameterFile, section, "file " + std::to_string(n), file);
            text += "file = " + file + "\r";
        }
    }
    return text;
}

// No parent window is passed in, so the foreground window is asked to own the box.
void ShowFailedFind(const std::string& parameterFile, const std::string& section) {
    platform::MessageBoxRequest request;
    request.caption = "Failed find";
    request.text = FailedFindText(parameterFile, section);
    request.icon = platform::MessageIcon::Warning;
    request.modality = platform::MessageModality::System;
    request.ownerIsForeground = true;
    platform::ShowMessageBox(request);
}
