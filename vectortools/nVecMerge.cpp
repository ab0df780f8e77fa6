// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nVecMerge.h"

#include "base/bbase.h"
#include "base/nTypes.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "platform/FileSystem.h"
#include "vector/nVector.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

// One column of the merged table. MergeTables writes it out as name, width, letter, decimals,
// which is not the order of the members.
struct Tcolumn {
    std::string name;
    std::string letter;
    int width = 0;
    int decimals = 0;
};

std::string WithLastThree(const std::string& path, const std::string& extension) {
    return path.size() >= 3 ? path.substr(0, path.size() - 3) + extension : path + extension;
}

// Ignores case, so "TOWN.DBF" is a table. Any other ending, or none, counts as a drawing.
int32_t CodeOfExtension(const std::string& path) {
    const std::string extension = LowerText(std::filesystem::path(path).extension().string());
    if (extension == ".shp")
        return FileTypeShape;
    if (extension == ".dxf")
        return FileTypeDxf;
    if (extension == ".dbf")
        return FileTypeDbase;
    return FileTypeDrawing;
}

// A name beside the target that no reader takes for it.
std::string StagingName(const std::string& target) {
    // Stays in the target's folder so that the final rename does not cross file systems:
    // "/maps/town.dbf" is built as "/maps/.merge.town.dbf".
    const std::filesystem::path path(target);
    return (path.parent_path() / (".merge." + path.filename().string())).string();
}

} // namespace

TvecMerge::TvecMerge(const std::string& target, const std::vector<std::string>& inputs, bool renumber)
    : m_target(target), m_targetCode(CodeOfExtension(target)), m_inputs(inputs), m_renumber(renumber) {}

// The target's extension decides between tables and drawings. With no inputs it returns before the
// target is touched.
bool TvecMerge::Merge() {
    if (m_inputs.empty())
        return false;
    m_counter = 0;
    return m_targetCode == FileTypeDbase ? MergeTables() : MergeVectors();
}

bool TvecMerge::MergeVectors() {
    Tvector output;
    if (!output.CreateFile(m_target))
        return false;
    // One record is reused for all objects of all inputs.
    gobRecPtr obj = NewObjectRecord();
    const size_t count = m_inputs.size();
    for (size_t i = 0; i < count; ++i) {
        if (!ProgressFraction(static_cast<double>(i), static_cast<double>(count)) || !ProgressPoll())
            break;
        Tvector input;
        // An input that cannot be opened is skipped and does not make the merge fail.
        if (!input.Open(m_inputs[i]))
            continue;
        while (input.ReadObject(obj.get())) {
            if (!ProgressPoll())
                break;
            // The counter runs on across the inputs: files of three and two objects get the ids 0
            // to 2 and 3 to 4.
            if (m_renumber)
                SetObjectString(obj->id, std::to_string(m_counter));
            output.WriteObject(obj.get());
            ++m_counter;
        }
        input.Close();
    }
    return output.Close();
}

// Works in two passes: the first gathers the columns of all inputs, the second copies the records.
// The result is built in a staging file, so an existing target is replaced only at the end.
bool TvecMerge::MergeTables() {
    std::vector<Tcolumn> columns;
    // Must be the first column, because the new number is written to column 0 further down.
    if (m_renumber)
        columns.push_back({"KT_ID", "C", 10, 0});
    for (const std::string& input : m_inputs) {
        nDataRead::TdataRead table;
        if (!FileIsThere(input) || !table.Open(input))
            continue;
        for (int column = 0; column < table.ColumnCount(); ++column) {
            std::string name;
            table.ColumnName(column, name);
            // Names are matched without regard to case, and the first table to use a name sets its
            // type and width. NAME, AREA followed by area, CODE gives NAME, AREA, CODE after
            // KT_ID.
            const bool known = std::any_of(columns.begin(), columns.end(), [&](const Tcolumn& each) {
                return LowerText(each.name) == LowerText(name);
            });
            if (!known)
                columns.push_back({name, table.ColumnLetter(column), table.ColumnWidth(column),
                                   table.ColumnDecimals(column)});
        }
    }
    std::string fieldList;
    // Each column becomes one line, for example "KT_ID,10,C,0".
    for (const Tcolumn& column : columns)
        fieldList += column.name + "," + std::to_string(column.width) + "," + column.letter + "," +
                     std::to_string(column.decimals) + "\r\n";
    const std::string definition = TempFolder() + "def.txt";
    const std::string staging = StagingName(m_target);
    // Clears a staging file left by an earlier run.
    platform::RemoveFile(staging);
    const bool made =
        platform::ReplaceFileContent(definition, fieldList) && CreateDataTable(staging, "", definition);
    platform::RemoveFile(definition);
    if (!made)
        return false;
    bool written = true;
    {
        // The enclosing block ends the life of this table before the staging file is renamed or
        // removed.
        nDataRead::TdataRead target;
        if (!target.Open(staging)) {
            platform::RemoveFile(staging);
            return false;
        }
        const size_t count = m_inputs.size();
        for (size_t i = 0; i < count; ++i) {
            if (!ProgressFraction(static_cast<double>(i), static_cast<double>(count)) || !ProgressPoll())
                break;
            nDataRead::TdataRead input;
            if (!FileIsThere(m_inputs[i]) || !input.Open(m_inputs[i]))
                continue;
            // Maps each input column to its place in the target, worked out once per input and not
            // for every record.
            std::vector<int> matched;
            for (int column = 0; column < input.ColumnCount(); ++column) {
                std::string name;
                input.ColumnName(column, name);
                matched.push_back(target.ColumnIndex(name));
            }
            for (int32_t record = 0; record < input.RecordCount(); ++record) {
                const int32_t added = target.AppendRecord();
                // Leaves only this input's loop, but written stays false, so the target will not
                // be replaced.
                if (added < 0) {
                    written = false;
                    break;
                }
                for (int column = 0; column < input.ColumnCount(); ++column) {
                    if (matched[static_cast<size_t>(column)] < 0)
                        continue;
                    std::string text;
                    input.GetText(column, record, text);
                    // SetText stands before "&& written" so that the remaining cells are still
                    // written after one has failed.
                    written = target.SetText(matched[static_cast<size_t>(column)], added, text) && written;
                }
                // Comes after the copying, so it overwrites a KT_ID brought in from an input.
                if (m_renumber)
                    written = target.SetText(0, added, std::to_string(added)) && written;
            }
        }
    }
    if (!written || !platform::ReplaceByRename(staging, m_target)) {
        platform::RemoveFile(staging);
        return false;
    }
    return true;
}

// Drawings and tables are merged in the same order and both renumbered, which keeps objects and
// records in step.
bool MergeConvertedFiles(const std::vector<std::string>& drawings, const std::string& target,
                         const std::string& tableName) {
    bool merged = TvecMerge(target, drawings, true).Merge();
    if (!tableName.empty()) {
        std::vector<std::string> tables;
        for (const std::string& drawing : drawings)
            tables.push_back(WithLastThree(drawing, "dbf"));
        // The table merge is called first in the expression, so it runs even when the drawings
        // could not be merged; the result is true only if both succeeded.
        merged = TvecMerge(tableName, tables, true).Merge() && merged;
    }
    return merged;
}
