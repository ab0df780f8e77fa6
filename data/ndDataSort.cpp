// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataSort.h"

#include "base/OwnerDrawItems.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "platform/FileSystem.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <cctype>
#include <numeric>
#include <optional>

namespace {

// Reorders a whole table by one column and lets the user pick that column in a dialog. The frame's
// list holds one row per column, and after OK the chosen row and the tick go to SortTableOnColumn.
// That function reads the display texts, gets a record order from SortedRecordOrder and has the
// reader write the records in that order to a temporary file, whose bytes then take the place of
// the table's own file. The reader is closed for the replacement and opened again, so record
// numbers held from before mean other records afterwards.
constexpr size_t kPaddedNumber = 20;

// Padding makes text comparison work for whole numbers: "9" becomes 19 zeros and "9", which sorts
// before 18 zeros and "10". A text already 20 characters long is left as it is.
std::string SortKey(std::string text, bool numeric) {
    if (numeric && text.size() < kPaddedNumber)
        text.insert(0, kPaddedNumber - text.size(), '0');
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// The texts "b", "A", "a" give the keys "b", "a", "a": ascending is 2, 1, 0 and descending 0, 1,
// 2.
std::vector<int32_t> SortedRecordOrder(const std::vector<std::string>& texts, bool numeric, bool ascending) {
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts)
        keys.push_back(SortKey(text, numeric));
    std::vector<int32_t> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    // Each new key goes before the equal keys already in the list: equal keys in reverse
    // record order.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const int compared = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
        return compared < 0 || (compared == 0 && a > b);
    });
    if (!ascending)
        std::reverse(order.begin(), order.end());
    return order;
}

bool SortTableOnColumn(nDataRead::TdataRead& reader, int column, bool ascending) {
    if (column < 0 || column >= reader.ColumnCount())
        return false;
    const int32_t records = reader.RecordCount();
    std::vector<std::string> texts(static_cast<size_t>(records));
    for (int32_t record = 0; record < records; ++record)
        reader.GetDisplayText(column, record, texts[static_cast<size_t>(record)]);
    // Only a column with the letter "N" is padded; others compare as they are shown.
    const std::vector<int32_t> order =
        SortedRecordOrder(texts, reader.ColumnLetter(column) == "N", ascending);
    const std::string sorted = TempFolder() + "temp.dbf";
    // Leaves before Close, so after a failed extract the reader still has its table open.
    if (!reader.ExtractRecords(sorted, order))
        return false;
    // Copied before Close, because Open and SelectTable need both names afterwards.
    const std::string file = reader.FileName;
    const std::string table = reader.TableName;
    reader.Close();
    // The sorted copy replaces the table through a temporary file beside it and a rename, so
    // that a failure or a kill leaves the old table whole.
    const std::optional<std::string> bytes = platform::ReadWholeFile(sorted);
    // An unreadable copy gives no bytes, and the replacement is then not attempted.
    const bool replaced = bytes && platform::ReplaceFileContent(file, *bytes);
    platform::RemoveFileAsWritten(sorted);
    // Reached on success and failure alike, since the caller goes on using the reader.
    reader.Open(file);
    reader.SelectTable(table);
    return replaced;
}

TDataSort::TDataSort(QWidget* parent) : QWidget(parent) {
    resize(220, 200);
    Label1 = new QLabel("Field to sort on", this);
    Label1->setGeometry(8, 4, 200, 16);
    List = new QListWidget(this);
    List->setGeometry(8, 22, 204, 148);
    SetOwnerDrawnRows(List, 16, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        if (index < 0 || index >= List->count())
            return;
        const TListItemInfo item{List->item(index)->text().toStdString(), index, TagAt(List, index), true,
                                 false};
        DrawListEntry(dc, "TListBox", item, rectangle, state);
    });
    CheckBox1 = new QCheckBox("Ascending order", this);
    CheckBox1->setGeometry(8, 176, 200, 20);
    // Unticked at the start, so OK without a change sorts in descending order.
    CheckBox1->setChecked(false);
}

// No column is skipped, so a list row equals its column number; SortTable relies on this.
void TDataSort::SetReader(nDataRead::TdataRead* reader) {
    m_reader = reader;
    List->clear();
    if (reader == nullptr)
        return;
    std::string name;
    for (int column = 0; column < reader->ColumnCount(); ++column) {
        reader->ColumnName(column, name);
        AddTagged(List, name, column);
    }
    if (List->count() > 0)
        List->setCurrentRow(0);
}

bool TDataSort::SortTable() {
    if (m_reader == nullptr || List->currentRow() < 0)
        return false;
    return SortTableOnColumn(*m_reader, List->currentRow(), CheckBox1->isChecked());
}

bool SortTableDialog(nDataRead::TdataRead& reader) {
    TKTdlg dialog;
    dialog.setWindowTitle("Sort");
    auto* frame = new TDataSort;
    frame->SetReader(&reader);
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return false;
    return frame->SortTable();
}
