// SPDX-License-Identifier: GPL-3.0-or-later
// Data layers prepared before a project is drawn: look-up, labels and data files.
#include "render/nLookUp.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nOS.h"
#include "base/nTypes.h"
#include "data/ColumnTypes.h"
#include "data/nDataRead.h"
#include "data/nIniFile.h"
#include "platform/FileSystem.h"
#include "render/ProjectFile.h"
#include "render/dPaint.h"
#include "render/ndbLink.h"
#include "vector/nVector.h"

#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Compared as a whole line, case included, so it has to stay identical to the header that
// WriteLayerIdList writes.
constexpr const char* kLookUpHeader = "[look up]";

// Expects text already in lower case; PrepareDataLayers reads the label with IniLower for this
// reason.
bool IsDataLabelKind(const std::string& lowerLabel) {
    return lowerLabel == "data value" || lowerLabel == "data table" || lowerLabel == "data chart";
}

// One file for the whole drawing, not one per layer: PrepareDataLayers deletes it at the start,
// and each FillDataUsed call adds its column names.
std::string DataUsedFile() {
    return TempFolder() + "dataused.ini";
}

// The id lines of a look-up file: every line after "[look up]". The header is found by its
// text, so a file without an [extent] block loses no id.
std::vector<std::string> IdLinesOf(const std::string& content) {
    std::vector<std::string> lines;
    std::string line;
    bool inIds = false;
    // Either line-break character ends a line, and the added one flushes the last. For "[extent]",
    // "min x=1", "[look up]", "12=0" only "12=0" is returned, because inIds is still false for the
    // lines before the header.
    for (char c : content + "\n") {
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty()) {
            if (inIds)
                lines.push_back(line);
            else if (line == kLookUpHeader)
                inIds = true;
        }
        line.clear();
    }
    return lines;
}

// Saves a changed in-memory ini file in place; false when it cannot be written.
bool SaveIniFile(TmyIniFile& file) {
    // Nothing is written for an unchanged file, and that counts as success.
    if (!file.Changed)
        return true;
    try {
        file.SaveAs(file.FileName);
        file.Changed = false;
        return true;
    } catch (const std::exception&) {
        // The flag is cleared on failure too, so the false returned here is the only report of it;
        // a second call would find nothing to save.
        file.Changed = false;
        return false;
    }
}

// "12=0" gives "12"; a line without an equals sign is returned whole, since substr then runs to
// the end.
std::string KeyOf(const std::string& line) {
    return line.substr(0, line.find('='));
}

// The labels file of a data-label layer, written from the ids of its look-up file.
bool WriteLabelsFile(TdbLink& link, const std::string& projectFile, const std::string& section,
                     const std::string& kind, bool withSize, const std::string& lookUpFile,
                     const std::string& labelsFile) {
    // Reads the wanted column names, keeps those the table has, and writes one line per id.
    // PrepareDataLayer calls it after the look-up file is finished, so both files list the same
    // ids.
    std::string list;
    IniText(projectFile, section, "data labels", list);
    if (list == "none" || list.empty()) {
        // With no columns chosen, a labels file left from an earlier drawing must go, or its old
        // labels could be taken for current ones. This counts as success.
        DeleteFileIfThere(labelsFile);
        return true;
    }
    struct Column {
        int index;
        std::string alias;
    };
    std::vector<Column> columns;
    while (!list.empty()) {
        std::string name;
        // Takes one name off the front of the list each time round, which is what ends the loop.
        nOS::Tos::SplitCommaField(list, name);
        const int index = link.ColumnIndex(name);
        // A name the table does not have is dropped, so the items count written below covers only
        // columns that really supply a field.
        if (index < 0)
            continue;
        std::string alias;
        IniText(projectFile, section, "Alias-" + name, alias);
        if (alias == "none" || alias.empty())
            alias = name;
        columns.push_back({index, alias});
    }

    const std::optional<std::string> lookUp = platform::ReadWholeFile(lookUpFile);
    if (!lookUp)
        return false;
    std::string content = "[labels]\r\nitems=" + std::to_string(columns.size()) + "\r\n";
    // Tables and charts need the column name beside each field, plain values do not. With aliases
    // Pop and Area, id 12 gives "12=Pop~500|Area~30" for a table and "12=500|30" for a data value.
    const bool table = kind != "data value";
    std::string field;
    for (const std::string& line : IdLinesOf(*lookUp)) {
        const std::string key = KeyOf(line);
        // FieldText is given only a column, so the record it reads depends on this call coming
        // first.
        link.FindKey(key);
        content += key + "=";
        for (size_t i = 0; i < columns.size(); ++i) {
            link.FieldText(columns[i].index, field);
            if (i > 0)
                content += "|";
            content += table ? columns[i].alias + "~" + field : field;
        }
        content += "\r\n";
        // The size follows as its own entry, rounded to a whole number: a size of 7.6 for id 12
        // becomes "12-size=8".
        if (withSize)
            content +=
                key + "-size=" + std::to_string(static_cast<long long>(std::nearbyint(link.SizeOfKey(key)))) +
                "\r\n";
    }
    return platform::ReplaceFileContent(labelsFile, content);
}

// One data layer: its look-up file styled from the table, and its labels file.
bool PrepareDataLayer(const std::string& projectFile, const std::string& section, int layer,
                      const std::string& labelKind, bool dataLabels, const std::string& sizeColumn,
                      double minX, double minY, double maxX, double maxY) {
    // Three steps that build on each other: the bare id list, the styles put into that same file
    // through the link, and the labels file made from its ids. A failed step stops the later ones
    // but still reaches the Close at the end.
    const std::string lookUpFile = LayerLookUpFile(layer);
    bool written = WriteLayerIdList(projectFile, section, lookUpFile, minX, minY, maxX, maxY);

    nDataRead::TdataRead reader;
    // The link keeps working through this reader, so the reader is declared first and outlives it.
    TdbLink link(&reader);
    link.nullValue = IniReal(projectFile, section, "null value");
    IniText(projectFile, section, "null value", link.nullText);
    reader.Open(ProjectDatabase(projectFile, section));
    std::string table;
    IniText(projectFile, section, "table", table);
    // The table has to be selected before the link is given its columns, which are named within
    // that table.
    reader.SelectTable(table);
    std::string column;
    IniText(projectFile, section, "link column", column);
    link.SetLinkColumn(column);
    IniText(projectFile, section, "data column", column);
    link.SetDataColumn(column);
    link.SetSizeColumn(sizeColumn);

    // An empty path, a path that ends in a separator and so names only a folder, and a missing
    // file all count as no filter. The layer's style file is used then.
    const std::string filter = ReadProjectPath(projectFile, section, "filter");
    const bool noFilter =
        filter.empty() || filter.back() == '/' || filter.back() == '\\' || !FileIsThere(filter);
    if (written && noFilter) {
        std::string styleFile;
        LayerStyleFile(projectFile, section, styleFile);
        link.SetStyleFile(styleFile);
        written = link.WriteLookUp(lookUpFile);
    } else if (written && IniColourOr(filter, "filter", "bands", 0) > 0) {
        // Reached only for an existing filter with at least one band. With no bands neither branch
        // runs, and the ids keep the 0 from WriteLayerIdList.
        link.SetFilter(filter);
        written = link.WriteLookUp(lookUpFile);
    }
    if (written && dataLabels)
        written = WriteLabelsFile(link, projectFile, section, labelKind, sizeColumn != "0", lookUpFile,
                                  LayerLabelsFile(layer));
    reader.Close();
    return written;
}

} // namespace

// The three names must differ, as one layer may use all of them in a single drawing: layer 3 has
// "3.txt", "label3.txt" and "3a.txt" in the temporary folder.
std::string LayerLookUpFile(int layer) {
    return TempFolder() + std::to_string(layer) + ".txt";
}

std::string LayerLabelsFile(int layer) {
    return TempFolder() + "label" + std::to_string(layer) + ".txt";
}

std::string LayerDataFile(int layer) {
    return TempFolder() + std::to_string(layer) + "a.txt";
}

void RecordPairs(nDataRead::TdataRead& reader, int32_t record, std::string& text) {
    text.clear();
    std::string name, field;
    for (int column = 0; column < reader.ColumnCount(); ++column) {
        reader.ColumnName(column, name);
        // Cleared for each column so that text from the column before cannot carry over.
        field.clear();
        reader.GetText(column, record, field);
        // Only a date with text in it is reformatted; a blank one stays blank and is not turned
        // into a day. A record may give "id=12|built=5 Mar 2001".
        if (reader.ColumnKind(column) == ColumnTypeDate && !BasicTrimBlanks(field).empty())
            field = DayMonthNameYear(reader.GetDate(column, record));
        if (column > 0)
            text += "|";
        text += name + "=" + field;
    }
}

// Expects dataFile to hold its id list already, as PrepareDataLayers arranges with
// WriteLayerIdList. It walks the table once and replaces the value of each listed id with the full
// record.
bool FillDataUsed(const std::string& dataFile, const std::string& database, const std::string& table,
                  const std::string& keyColumnName) {
    nDataRead::TdataRead reader;
    reader.Open(database);
    reader.SelectTable(table);
    std::string name;
    bool saved = true;
    TmyIniFile used(DataUsedFile());
    for (int column = 0; column < reader.ColumnCount(); ++column) {
        reader.ColumnName(column, name);
        used.WriteString("fields", name, "dummy");
    }
    // The save stands before the && so that it runs whatever the flag holds. The same order in the
    // final return lets the data file be saved even when this one failed.
    saved = SaveIniFile(used) && saved;
    const int keyColumn = reader.ColumnIndex(keyColumnName);
    TmyIniFile data(dataFile);
    const int section = data.IndexOfTrimmedSection("look up");
    // Without the key column or the [look up] section no record can be matched; the file is left
    // as it is and the call can still succeed.
    if (keyColumn >= 0 && section >= 0) {
        // Lower-cased id -> its first entry: one look-up per record, however many ids there are.
        TiniSection& ids = data.Sections[static_cast<size_t>(section)];
        std::unordered_map<std::string, size_t> entryOf;
        // emplace keeps the first of ids that differ only in case. The double bound guards the
        // index into values as well as keys.
        for (size_t i = 0; i < ids.keys.size() && i < ids.values.size(); ++i)
            entryOf.emplace(LowerText(ids.keys[i]), i);
        std::string key, pairs;
        for (int32_t record = 0; record < reader.RecordCount(); ++record) {
            reader.GetDisplayText(keyColumn, record, key);
            const auto found = entryOf.find(LowerText(key));
            if (found == entryOf.end())
                continue;
            RecordPairs(reader, record, pairs);
            // When several records share a key, each overwrites the one before, so the last record
            // in the table stays.
            ids.values[found->second].text = pairs;
            // The value was changed directly in the section, so the flag must be set by hand;
            // SaveIniFile would otherwise write nothing.
            data.Changed = true;
        }
    }
    reader.Close();
    return SaveIniFile(data) && saved;
}

// Goes through the layers one by one. A failure only clears the result, and the loop carries on
// with the next layer.
bool PrepareDataLayers(const std::string& projectFile, double minX, double minY, double maxX, double maxY,
                       double scale) {
    DeleteFileIfThere(DataUsedFile());
    const TmyIniFile project(projectFile);
    // As with a layer's files, the stated count is capped by the highest section present, so an
    // inflated count costs no empty rounds.
    const int layers =
        std::min(ProjectColourOr(project, "map", "layers", 0), HighestNumberedSection(project, "map-layer "));
    bool prepared = true;
    for (int layer = 1; layer <= layers; ++layer) {
        const std::string section = LayerSectionName(layer);
        // Stays in force until ClearAlternate below. The settings read in between, and the files
        // made from them, belong to the alternate picked for this scale.
        SelectAlternate(project, section, scale);
        std::string label;
        IniLower(projectFile, section, "label", label);
        bool dataLabels = IsDataLabelKind(label);
        // "0" stands for no size column; PrepareDataLayer compares against it to decide whether
        // size entries are written.
        std::string sizeColumn = "0";
        if (dataLabels) {
            IniText(projectFile, section, "data chart size", sizeColumn);
            const std::string database = ReadProjectPath(projectFile, section, "database");
            // Without its table the layer gets display labels for this drawing; its setting
            // stays, so that the labels come back once the table is there again.
            if (database.empty() || database == "none" || !FileIsThere(database)) {
                // The layer may still be prepared below if its style choice is "data"; only the
                // labels file is left out.
                dataLabels = false;
                sizeColumn = "0";
            }
        }
        std::string fileType, choice;
        IniText(projectFile, section, "file type", fileType);
        const int32_t type = FileTypeOf(fileType);
        IniLower(projectFile, section, "style choice", choice);
        const bool vector = IsVectorFileType(type);
        if ((choice == "data" || dataLabels) && vector) {
            try {
                if (!PrepareDataLayer(projectFile, section, layer, label, dataLabels, sizeColumn, minX, minY,
                                      maxX, maxY))
                    prepared = false;
            } catch (const std::exception&) {
                // Catching here keeps one bad table from ending the loop, and it also makes sure
                // ClearAlternate is reached.
                prepared = false;
            }
        }
        ClearAlternate();
        if (DrawingOutputMode == 2 && vector) {
            const std::string database = ReadProjectPath(projectFile, section, "database");
            if (database.find('.') != std::string::npos && FileIsThere(database)) {
                // Needs its own copy of the id list, since FillDataUsed overwrites the values with
                // records, while the layer's look-up file must keep its styles.
                const std::string dataFile = LayerDataFile(layer);
                std::string table, linkColumn;
                IniText(projectFile, section, "table", table);
                IniText(projectFile, section, "link column", linkColumn);
                // The || skips FillDataUsed when the id list could not be written, so it never
                // fills an old list.
                if (!WriteLayerIdList(projectFile, section, dataFile, minX, minY, maxX, maxY) ||
                    !FillDataUsed(dataFile, database, table, linkColumn))
                    prepared = false;
            }
        }
    }
    return prepared;
}
