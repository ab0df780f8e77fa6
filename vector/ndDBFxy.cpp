// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/ndDBFxy.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"

// Stores points as records of a dBase table and reads them back, one point to a record. Open turns
// the column names into indices, with -1 for a missing column, and reading and writing go through
// those indices, so it has to come first; CreatePointTable ends by calling it. Both directions
// share currentRecord: a read leaves it on the next record, a write on the record just added.
TdDBFxy::TdDBFxy() : table(std::make_unique<ndDBF::Tdbf>()) {}

TdDBFxy::~TdDBFxy() = default;

bool TdDBFxy::Open(const std::string& file) {
    // Forgets the columns of a table opened earlier; the first-column rule for X and Y and the
    // caption rule for Z below both test for -1.
    idColumn = xColumn = yColumn = styleColumn = captionColumn = zColumn = -1;
    table->OpenTable(file);
    for (int column = 0; column < table->ColumnCount(); ++column) {
        const std::string name = table->ColumnName(column);
        if (name == "X" || name == "LONG") {
            if (xColumn < 0)
                xColumn = column;
        } else if (name == "Y" || name == "LAT") {
            if (yColumn < 0)
                yColumn = column;
        } else if (name == "STYLE") {
            styleColumn = column;
        } else if (name == "CAPTION") {
            captionColumn = column;
        } else if (name == "Z") {
            // Works in either order: with Z at 3 and CAPTION at 4 the caption column is first 3,
            // then 4; with CAPTION ahead of Z the test below leaves it alone.
            zColumn = column;
            // Spot heights show their height as caption unless the table has captions.
            if (captionColumn < 0)
                captionColumn = column;
        } else if (name == "ID") {
            idColumn = column;
        }
    }
    ok = xColumn >= 0 && yColumn >= 0;
    return ok;
}

bool TdDBFxy::TableHasXY(const std::string& file) {
    TdDBFxy probe;
    return probe.Open(file);
}

void TdDBFxy::CreatePointTable(const std::string& file, const std::string& fieldListFile) {
    if (fieldListFile.empty()) {
        // The builder keeps the list in a work file of its own name and deletes it.
        ndDBF::TdbfMake make;
        make.AddField("ID", 'C', 15, 0);
        make.AddField("CAPTION", 'C', 25, 0);
        // `decimals` is used here, so a caller must set it before this call.
        make.AddField("X", 'N', 15, decimals);
        make.AddField("Y", 'N', 15, decimals);
        make.AddField("STYLE", 'N', 15, 0);
        make.MakeTable(file);
    } else {
        WriteDbfHeader(file, fieldListFile);
        platform::RemoveFile(platform::NativePath(fieldListFile));
    }
    // Fills the column indices WriteObject needs; whether X and Y were found is left in `ok`.
    Open(file);
}

void TdDBFxy::WriteObject(const gobRec* obj) {
    if (obj == nullptr)
        return;
    // The fields are written into an existing record, so the blank one comes first; a negative
    // number means none was added.
    currentRecord = table->AppendBlankRecord();
    if (currentRecord < 0)
        return;
    // An object without vertices still gets its record, with X and Y left blank.
    if (obj->first != nullptr) {
        if (xColumn >= 0)
            table->WriteReal(xColumn, currentRecord, static_cast<double>(obj->first->x));
        if (yColumn >= 0)
            table->WriteReal(yColumn, currentRecord, static_cast<double>(obj->first->y));
    }
    if (styleColumn >= 0)
        table->WriteInteger(styleColumn, currentRecord, obj->styleNumber);
    if (idColumn >= 0)
        table->WriteText(idColumn, currentRecord, GetObjectString(obj->id));
    if (captionColumn >= 0)
        table->WriteText(captionColumn, currentRecord, GetObjectLongString(obj->name));
}

bool TdDBFxy::ReadObject(gobRec* obj) {
    if (obj == nullptr)
        return false;
    // Done before the end test, so the object is emptied even when the answer is false.
    ResetObjectRecord(obj);
    if (currentRecord >= table->RecordCount())
        return false;
    obj->kind = ObjectPoint;
    const double x = table->ReadReal(xColumn, currentRecord);
    const double y = table->ReadReal(yColumn, currentRecord);
    AddObjectNode(obj, Real48(x), Real48(y));
    // Records count from 0, so the first point of a table without ID and CAPTION is named "0".
    const std::string number = std::to_string(currentRecord);
    SetObjectString(obj->id, idColumn >= 0 ? table->ReadText(idColumn, currentRecord) : number);
    SetObjectString(obj->name, captionColumn >= 0 ? table->ReadText(captionColumn, currentRecord) : number);
    if (styleColumn >= 0)
        obj->styleNumber = table->ReadInteger(styleColumn, currentRecord);
    // The height is not put into the object: a caller takes it from here before the next read
    // replaces it.
    lastZ = zColumn >= 0 ? table->ReadReal(zColumn, currentRecord) : 0;
    ++currentRecord;
    return true;
}

double TdDBFxy::PercentDone() const {
    const int32_t records = table->RecordCount();
    return records > 0 ? 100.0 * currentRecord / records : 0;
}
