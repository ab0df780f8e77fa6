// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nDataToObjects.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "data/ndDataPick.h"
#include "platform/FileSystem.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>

namespace {

// Carries values from a data table onto the objects of a vector file, matching each object's id
// against a key column. The work runs in a fixed order: settle table and link column, open and key
// the data, settle the value column, then stream the objects through one reused record from reader
// to writer. The second entry only fixes the style mode. When source and target are one path, the
// stream goes to a work file that is copied over the target afterwards.
constexpr int kPickerSlot = 5;

bool ProgressAbortedNow() {
    return ProgressWindow() != nullptr && ProgressWindow()->aborted;
}

int StyleOfValue(double value) {
    // The comparison is negated because NaN compares false with everything and so lands here too.
    if (!(value > 0))
        return 0; // negative, zero and no number alike
    // Clamped before rounding, so the result fits an int: 70000 gives 65535, 2.5 gives 3 and 0.4
    // gives 0.
    return static_cast<int>(std::lround(std::min(value, 65535.0)));
}

bool CopyThrough(const std::string& from, const std::string& to) {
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
    return writer.Close() && written;
}

} // namespace

bool ApplyDataToObjects(const std::string& source, const std::string& target, const std::string& dataFile,
                        TdataToObjectsMode mode, const std::string& table, const std::string& linkColumn,
                        const std::string& dataField) {
    const bool sameFile = LowerText(source) == LowerText(target);
    const std::string output = sameFile ? TempFolder() + "style." + ExtensionOf(target) : target;
    std::string file = dataFile, tableName = table, link = linkColumn;
    if (file.empty() && !ChooseLinkedTable(kPickerSlot, file, tableName, link, false))
        return false;
    nDataRead::TdataRead data;
    if (!data.Open(file))
        return false;
    data.SelectTable(tableName);
    const int linkIndex = data.ColumnIndex(link);
    if (linkIndex < 0)
        return false;
    data.SetKeyColumn(linkIndex);
    const int column = dataField.empty() ? ChooseDataColumn(data) : data.ColumnIndex(dataField);
    if (column < 0)
        return false;
    bool written = true;
    {
        // This block ends the lives of reader and writer before the copy below reopens the work
        // file and overwrites the source.
        Tvector reader;
        if (!reader.Open(source))
            return false;
        Tvector writer;
        if (!writer.CreateFile(output))
            return false;
        gobRecPtr object = NewObjectRecord();
        // An abort leaves `written` true, so a shortened result still counts as success and is
        // copied into place.
        while (written && !ProgressAbortedNow() && reader.ReadObject(object.get())) {
            const int32_t record = data.FindRecord(linkIndex, GetObjectString(object->id));
            // Without a matching record the object keeps its old name, whereas style mode resets
            // the style to 0.
            if (mode == kDataToNames && record >= 0) {
                std::string value;
                data.GetText(column, record, value);
                SetObjectString(object->name, value);
            } else if (mode == kDataToStyles) {
                object->styleNumber = record < 0 ? 0 : StyleOfValue(data.GetNumber(column, record));
            }
            written = writer.WriteObject(object.get());
        }
        reader.Close();
        // Close stands first so that it runs even after a failed write.
        written = writer.Close() && written;
    }
    if (sameFile) {
        written = written && CopyThrough(output, target);
        platform::RemoveFileAsWritten(output);
    }
    return written;
}

bool StylesFromData(const std::string& source, const std::string& target, const std::string& dataFile,
                    const std::string& table, const std::string& linkColumn, const std::string& dataField) {
    return ApplyDataToObjects(source, target, dataFile, kDataToStyles, table, linkColumn, dataField);
}
