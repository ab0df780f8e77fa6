// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's loading of a drawing with its data table into the live layer.
#include "app/nMapFrame.h"

#include "app/MapCommands.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "data/ndDataPick.h"
#include "live/Tinherit.h"
#include "live/TliveLay.h"
#include "live/nDataTemplate.h"
#include "live/nLiveFields.h"
#include "live/nMergeTables.h"

#include <QGuiApplication>

#include <memory>

namespace {

// Loads a drawing and its data table into the live layer together. LoadLiveWithData reads the
// names from a key list, asks for missing ones, and adds the drawing. The table is then merged
// into the live table if the layer already had content, or else replaces it through
// TakeTableAsLiveTable. The link column is settled last, because either path can change the table
// it refers to.
constexpr int kLivePickerSlot = 5;
constexpr int32_t kTakeInExtent = 2;

// The wait cursor for the length of a load.
class TwaitCursor {
public:
    // Qt stacks override cursors, so each set needs one restore. The destructor gives it on every
    // return path, and copying is barred because a copy would restore twice.
    TwaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TwaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TwaitCursor(const TwaitCursor&) = delete;
    TwaitCursor& operator=(const TwaitCursor&) = delete;
};

// The chosen table becomes the live table: copied whole into its place, its columns written as
// the live fields with the link column.
bool TakeTableAsLiveTable(const std::string& database, const std::string& table, const std::string& link) {
    nDataRead::TdataRead source;
    // A source that cannot be opened or copied returns before the configuration is touched, so the
    // stored live fields stay as they were.
    if (!source.Open(database))
        return false;
    if (!table.empty())
        source.SelectTable(table);
    if (!source.SaveAs(LiveTablePath(), "default"))
        return false;
    WriteFieldsFromTable(&source, PathOfConfigFile(), "live fields");
    IniWriteText(PathOfConfigFile(), "live fields", "link", link);
    return true;
}

} // namespace

// Takes items such as "filename=a.dra,database=b.dbf,link=NR". Keys match in any case, unknown
// keys and items without an equals sign are skipped, and a repeated key keeps its last value.
void TMapFrame::LoadLiveWithData(const std::string& keyList) {
    if (!m_live)
        return;
    std::string file, database, table, link;
    std::string items = keyList;
    while (!items.empty()) {
        const std::string item = TakeFirstField(items);
        const size_t equals = item.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = LowerText(item.substr(0, equals));
        // The split is at the first equals sign, so "table=a=b" gives the value "a=b".
        const std::string value = item.substr(equals + 1);
        if (key == "filename")
            file = value;
        else if (key == "database")
            database = value;
        else if (key == "table")
            table = value;
        else if (key == "link")
            link = value;
    }
    if (file.empty() && !ChooseFile(kLivePickerSlot, file, "dra"))
        return;
    if (database.empty() && !ChooseLinkedTable(kLivePickerSlot, database, table, link, false))
        return;
    if (link.empty())
        link = "ID";

    // Set after the pickers, so the dialogs do not run under a wait cursor.
    TwaitCursor wait;
    PreferenceSwitches.useLiveData = true;
    // Must be read before AddFile, which would make an empty layer look as if it had content and
    // send it to the merge.
    const bool hadContent = m_live->HasContent();
    m_live->AddFile(file);
    SendCommand(kLiveRepaint, kTakeInExtent);
    std::string liveLink;
    LiveLinkColumnName(liveLink);
    if (hadContent) {
        if (!MergeLiveData(*m_live, liveLink, link, true, true, "", table, database))
            InformUser("The data of " + database + " could not be merged into the live table");
    } else {
        // The live layer lets go of its table before the file at LiveTablePath is replaced.
        m_live->SetLiveTable(nullptr);
        if (!TakeTableAsLiveTable(database, table, link))
            InformUser("The table of " + database + " could not be made the live table");
        auto reader = std::make_unique<nDataRead::TdataRead>();
        // Ownership passes to the live layer when the table opens; otherwise the unique_ptr frees
        // the reader and the layer stays without a table.
        if (reader->Open(LiveTablePath()))
            m_live->SetLiveTable(reader.release());
    }
    // Read again because replacing the table stores a new link name.
    LiveLinkColumnName(liveLink);
    ResetLiveColumns(nullptr);
    if (nDataRead::TdataRead* reader = m_live->LiveTable()) {
        // A link column that is not found, index -1, falls back to column 0.
        const int column = std::max(0, reader->ColumnIndex(liveLink));
        SetLiveLinkColumn(column);
        reader->SetKeyColumn(column);
    }
    if (m_live->RulesOn())
        m_live->Rules().AmendFromDrawing(m_live->LiveDrawing());
}
