// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataEdit.h"

#include "base/OwnerDrawItems.h"
#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nScale.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/nCSV.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "data/ndDataCalc.h"
#include "data/ndDataFind.h"
#include "data/ndDataRec.h"
#include "data/ndDataTab.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"

#include <QPushButton>

#include <exception>

namespace {

// Runs the attribute table editor as a modal dialog and carries the edits back to where they came
// from. The entry routines at the end choose a route by file kind and meet in RunEditor, which
// hosts a TDataEdit, gives it a working copy or a lent reader, and saves after OK. The frame
// creates its grid, record and column pages when they are first shown; they share one reader, one
// TDataFind and the remembered row m_row. A CSV file passes through two tables: table.dbf is
// copied to edit.dbf, edited there, saved back to table.dbf and exported from it.
constexpr int kTabsHeight = 25;
constexpr int kPickerSlot = 5;

std::string WorkingCopy() {
    return TempFolder() + "edit.dbf";
}

// The closing slash is kept, so "/data/roads.dbf" gives "/data/" and "/roads.dbf" gives "/" rather
// than an empty text. A bare name has no folder part and gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// A target that exists and that this user could not remove or replace.
bool HeldElsewhere(const std::string& target) {
    // The folder counts as well as the file, because a rename over the target changes the folder's
    // entries. A target that does not exist yet passes here, and any trouble with it shows up in
    // the save itself.
    return FileIsThere(target) && (!platform::IsWritable(target) || !platform::IsWritable(FolderOf(target)));
}

int ConfigSize(const char* key, int fallback) {
    return IniColourOr(PathOfConfigFile(), "defaults", key, fallback);
}

// Says why a save failed; nothing when the save told the user itself.
void TellSaveFailure(const std::string& reason) {
    if (!reason.empty())
        OsTellUser("The changes could not be saved: " + reason + ". The editor stays open with them.");
}

// Writes the dBase work table of a CSV file back over it, in the form the file was read: with a
// line of column names exactly when the file had one.
bool WriteCsvBack(const std::string& workTable, const std::string& csv, bool withHeader,
                  std::string& reason) {
    // The table is read again from disk through its own object, so this must run after SaveTo has
    // written the work table.
    ndDBF::Tdbf table;
    if (!table.OpenTable(workTable) || !table.IsOpen()) {
        reason = FileNameOf(workTable) + " cannot be read";
        return false;
    }
    if (!table.ExportCsv(csv, withHeader)) {
        reason = csv + " could not be written; it stays as it was";
        return false;
    }
    return true;
}

// Whether the CSV file's first line holds its column names, by the rule its loading follows.
bool CsvHasHeader(const std::string& csv) {
    // A CSV file that cannot be opened counts as having no header line.
    nCSV::Tcsv probe;
    return probe.OpenCsv(csv) && probe.HasHeader;
}

struct EditorOptions {
    // Opens the table for looking only: cells, rows and columns stay as they are and OK writes
    // nothing; "Save as..." still saves a copy.
    bool readOnly = false;
    // Run on OK once the table was saved to its file; false, with the reason, keeps the editor
    // open.
    std::function<bool(std::string& reason)> afterSave;
};

bool RunEditor(const std::string& file, const std::string& caption, nDataRead::TdataRead* reader, int mode,
               const EditorOptions& options);

} // namespace

TDataEdit::TDataEdit(QWidget* parent) : QWidget(parent) {
    resize(468, 301);
    // m_ownReader holds ownership, while m_reader is the pointer the pages and the find use. They
    // are the same object until SetReader lends another one.
    m_ownReader = std::make_unique<nDataRead::TdataRead>();
    m_reader = m_ownReader.get();
    Tabs = new TownerDrawTabs(this);
    Tabs->setGeometry(0, 0, 468, kTabsHeight);
    Tabs->OnChange = [this](int index) { ShowPage(Tabs->TagOfTab(index)); };
    Button1 = new QPushButton("Save as..", this);
    Button1->setGeometry(468 - 80, 1, 78, 22);
    Button1->hide();
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    m_find = new TDataFind(this);
    m_find->hide();
    m_find->SetReader(m_reader);
}

TDataEdit::~TDataEdit() {
    // Pages hold the reader; they go first, then a reader the frame still holds is closed.
    delete m_grid;
    delete m_record;
    delete m_column;
    m_grid = nullptr;
    m_record = nullptr;
    m_column = nullptr;
    if (m_reader != nullptr)
        m_reader->Close();
}

void TDataEdit::SetReader(nDataRead::TdataRead* reader) {
    // From here on the reader is borrowed. The empty m_ownReader is also how OpenCopy later knows
    // that it has to create a reader again. The find and the pages still point at the freed reader
    // until the lines below have run.
    m_ownReader.reset();
    m_reader = reader;
    m_find->SetReader(reader);
    RebindPages();
}

void TDataEdit::RebindPages() {
    if (m_grid != nullptr)
        m_grid->Bind(m_reader);
    ColumnsChanged();
}

void TDataEdit::DetachReader() {
    m_reader = nullptr;
}

void TDataEdit::Reload() {
    if (m_reader == nullptr)
        return;
    // Both names are copied before Close, so that opening again does not depend on what the reader
    // keeps after closing.
    const std::string file = m_reader->FileName;
    const std::string table = m_reader->TableName;
    m_reader->Close();
    m_reader->Open(file);
    m_reader->SelectTable(table);
    if (m_grid != nullptr)
        m_grid->Bind(m_reader);
}

bool TDataEdit::OpenCopy(const std::string& file) {
    m_fileName = file;
    if (m_ownReader == nullptr) {
        m_ownReader = std::make_unique<nDataRead::TdataRead>();
        m_reader = m_ownReader.get();
        m_find->SetReader(m_reader);
    }
    // The reader may still have edit.dbf open from an earlier call, so it is closed before that
    // file is overwritten.
    m_reader->Close();
    if (!OsCopyFile(file, WorkingCopy()))
        return false;
    if (!m_reader->Open(WorkingCopy()))
        return false;
    // A dBase copy is opened without a table name, so the first table listed is taken. With an
    // empty list no table is selected.
    if (!m_reader->Tables.empty())
        m_reader->SelectTable(m_reader->Tables.front());
    RebindPages();
    return true;
}

void TDataEdit::SetMode(int mode) {
    m_mode = mode;
    while (Tabs->count() > 0)
        Tabs->removeTab(0);
    Tabs->AddTaggedTab("Table", 1);
    Tabs->AddTaggedTab("Record", 2);
    // The column page's tools all write into the column.
    if (!m_readOnly)
        Tabs->AddTaggedTab("Column", 3);
    if (mode == 4 && m_grid != nullptr)
        m_grid->HideTray();
    // SetMode puts the editor back on the grid page, then marks the tab that belongs to m_page so
    // that strip and page agree.
    ShowPage(1);
    Tabs->SelectQuietly(Tabs->IndexOfTabTag(m_page));
}

void TDataEdit::PlacePage(QWidget* page, bool announce) {
    // A page without a "tag" property reads as 0 here, and so is not announced.
    if (announce && OnPageShown && page->property("tag").toInt() > 0)
        OnPageShown(page);
    page->setParent(this);
    const int top = ScaledPixels(kTabsHeight);
    // A frame lower than the tab strip gets a page of height 0 instead of a negative one.
    page->setGeometry(0, top, width(), std::max(0, height() - top));
}

void TDataEdit::ShowPage(int tag) {
    // The sign of the tag carries the announcement: 2 shows the record page and reports it to
    // OnPageShown, -2 shows the same page silently.
    const bool announce = tag > 0;
    m_page = std::abs(tag);
    // A page that has not been shown yet is still null, since each is created on its first visit.
    for (QWidget* page :
         {static_cast<QWidget*>(m_grid), static_cast<QWidget*>(m_record), static_cast<QWidget*>(m_column)}) {
        if (page != nullptr)
            page->hide();
    }
    // OK is disabled on the column page, so the user has to go back to the grid or the record page
    // to close with it.
    if (OKButton != nullptr)
        OKButton->setEnabled(m_page != 3);
    if (m_page == 1) {
        if (m_grid == nullptr) {
            m_grid = new TDataTab(this);
            ScaleControl(m_grid);
            m_grid->FontName = font().family();
            m_grid->LockColumns(ColumnsLocked || m_readOnly);
            m_grid->LockRows(RowsLocked || m_readOnly);
            m_grid->SetEditable(!m_readOnly);
            m_grid->SetFind(m_find);
            m_grid->Bind(m_reader);
            m_grid->SaveButton = RightButton;
            // The remembered row is selected before OnCellMoved is attached below, so that setting
            // up the new grid cannot overwrite m_row.
            m_grid->SelectRow(m_row);
            m_grid->OnCellMoved = [this](TDataTab& page) { RememberRow(&page); };
            m_grid->OnColumnsChanged = [this](TDataTab&) { ColumnsChanged(); };
            if (m_mode == 4)
                m_grid->HideTray();
        }
        PlacePage(m_grid, announce);
        // A find may have shortened the list since the row was remembered. With m_row 12 and 5
        // found records row 4 is selected; with none, row 0. The first row must still go through
        // max, or an empty list would give -1.
        m_grid->SelectRow(std::min(m_row, std::max(0, m_find->RowCount() - 1)));
        m_grid->ScrollToSelected();
        m_grid->show();
    } else if (m_page == 2) {
        if (m_record == nullptr) {
            m_record = new TDataRec(this);
            m_record->FontName = font().family();
            m_record->ReadOnly = m_readOnly;
            m_record->SetFind(m_find);
            // The page gets its parent and size before its editors are built. This is only
            // preparation, so it is not announced; the call after this block does that.
            PlacePage(m_record, false);
            m_record->BuildEditors(m_reader);
            m_record->OnRecordShown = [this](TDataRec& page) { RememberRow(&page); };
        }
        PlacePage(m_record, announce);
        m_record->ShowRecord(m_row);
        m_record->show();
    } else if (m_page == 3) {
        if (m_column == nullptr) {
            m_column = new TDataCalc(this);
            ScaleControl(m_column);
            m_column->SetFind(m_find);
            m_column->SetReader(m_reader);
        }
        PlacePage(m_column, announce);
        // The column page starts from the column selected on the grid, or from column 0 when there
        // is no grid or no selection.
        m_column->SetColumn(m_grid != nullptr ? std::max(0, m_grid->SelectedColumn()) : 0);
        m_column->show();
    }
}

// The pages call this as their selection moves, and ShowPage reads m_row back when another page
// opens. A grid without a selection, which reports a negative row, is remembered as row 0.
void TDataEdit::RememberRow(QWidget* page) {
    if (page == m_grid && m_grid != nullptr)
        m_row = std::max(0, m_grid->SelectedRow());
    else if (page == m_record && m_record != nullptr)
        m_row = m_record->CurrentRow();
}

void TDataEdit::ColumnsChanged() {
    // The record editors are made from the reader's columns, so they are built anew and the
    // current record is shown in them again. Pages not created yet need nothing, as they read the
    // columns when they are made.
    if (m_record != nullptr) {
        m_record->BuildEditors(m_reader);
        m_record->ShowRecord(m_row);
    }
    if (m_column != nullptr)
        m_column->SetReader(m_reader);
}

void TDataEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Tabs->setGeometry(0, 0, width(), ScaledPixels(kTabsHeight));
    Button1->move(width() - Button1->width() - 2, 1);
    // The negative tag lays the current page out for the new size without calling OnPageShown,
    // since the user has not changed pages.
    ShowPage(-m_page);
}

bool TDataEdit::SaveTo(const std::string& target, bool foundOnly) {
    m_saveError.clear();
    if (m_reader == nullptr) {
        m_saveError = "no table is open";
        return false;
    }
    const std::string file = target.empty() ? m_fileName : target;
    if (file.empty()) {
        m_saveError = "the table has no file to be saved to";
        return false;
    }
    // The target is replaced by a rename only after the new table is whole, never deleted
    // first; one that could not be replaced is named to the user.
    if (HeldElsewhere(file)) {
        OsTellUser("\"" + file + "\" is open elsewhere and so changes cannot be saved");
        return false;
    }
    // The log is emptied first so that its last line, used as the reason below, belongs to this
    // save and not to an earlier one.
    ClearDataReadLogLines();
    const bool saved = foundOnly && m_find->FoundSetActive()
                           ? m_reader->ExtractRecords(file, m_find->FoundList())
                           : m_reader->SaveAs(file, m_reader->TableName);
    if (!saved)
        m_saveError = DataReadLogLines().empty() ? file + " could not be written; it stays as it was"
                                                 : DataReadLogLines().back();
    return saved;
}

void TDataEdit::SaveAsTable() {
    std::string name;
    if (!ChooseSaveFile(kPickerSlot, name, "dbf,csv"))
        return;
    if (!SaveTo(name)) {
        TellSaveFailure(m_saveError);
        return;
    }
    // mrAbort closes the dialog with a result other than mrOk. RunEditor then returns false and
    // does not write the edits over the source file as well.
    if (Host != nullptr)
        Host->SetModalResult(mrAbort);
}

void TDataEdit::SaveExtractAs() {
    std::string name;
    if (!ChooseSaveFile(kPickerSlot, name, "dra"))
        return;
    // The last three characters are swapped for the table's extension: "plot.dra" gives
    // "plot.dbf". The picker's name itself is kept for the drawing.
    const std::string table = name.size() >= 3 ? name.substr(0, name.size() - 3) + "dbf" : name;
    if (!SaveTo(table)) {
        TellSaveFailure(m_saveError);
        return;
    }
    // The drawing is taken from extract.dra in the temporary folder. When that file cannot be
    // read, only the table is saved and the dialog still closes.
    const std::optional<std::string> drawing = platform::ReadWholeFile(TempFolder() + "extract.dra");
    if (drawing && !platform::ReplaceFileContent(name, *drawing)) {
        TellSaveFailure(name + " could not be written; it stays as it was");
        return;
    }
    if (Host != nullptr)
        Host->SetModalResult(mrAbort);
}

// Unlike the two saves above, this one leaves the host window open.
void TDataEdit::Button1Click() {
    std::string name;
    if (ChooseSaveFile(kPickerSlot, name, "dbf") && !SaveTo(name))
        TellSaveFailure(m_saveError);
}

// Pages that already exist are changed here, while later ones take the flag from ShowPage. Turning
// it off does not lift a lock set by ColumnsLocked or RowsLocked. The record page builds its
// editors again to take up the flag.
void TDataEdit::SetReadOnly(bool flag) {
    m_readOnly = flag;
    if (m_grid != nullptr) {
        m_grid->SetEditable(!flag);
        m_grid->LockColumns(flag || ColumnsLocked);
        m_grid->LockRows(flag || RowsLocked);
    }
    if (m_record != nullptr) {
        m_record->ReadOnly = flag;
        m_record->BuildEditors(m_reader);
    }
}

namespace {

bool RunEditor(const std::string& file, const std::string& caption, nDataRead::TdataRead* reader, int mode,
               const EditorOptions& options) {
    TKTdlg dialog;
    dialog.SetSizeable(true);
    auto* frame = new TDataEdit;
    frame->Host = &dialog;
    // The locks have to be set before ShowPage creates the grid, and before mode -3 is turned into
    // 3 below.
    frame->ColumnsLocked = frame->RowsLocked = mode == 3 || mode == -3;
    frame->RightButton = dialog.rightBut;
    frame->OKButton = dialog.OKBut;
    frame->CancelButton = dialog.CancelBut;
    if (mode == -3) {
        dialog.rightBut->setText("Save as...");
        dialog.OnRight = [frame](QObject*) { frame->SaveExtractAs(); };
        dialog.rightBut->show();
        mode = 3;
    } else if (mode == 1) {
        dialog.setWindowTitle(QString::fromStdString(caption));
        dialog.rightBut->setText("Save as...");
        dialog.OnRight = [frame](QObject*) { frame->SaveAsTable(); };
        dialog.rightBut->show();
    }
    if (mode == 3)
        dialog.setWindowTitle("Data extract");
    const std::string config = PathOfConfigFile();
    // The size last used is taken from the configuration, with the frame's own size as the
    // fallback. It is stored again below, also after a cancel.
    frame->resize(ConfigSize("data width", frame->width()), ConfigSize("data height", frame->height()));
    dialog.PlaceFrame(frame);
    bool result = false;
    try {
        bool opened = true;
        if (!file.empty())
            opened = frame->OpenCopy(file);
        else
            frame->SetReader(reader);
        if (!opened)
            throw std::runtime_error("the working copy cannot be opened");
        frame->SetReadOnly(options.readOnly);
        frame->ShowPage(1);
        frame->SetMode(mode);
        // A reader that reports itself read-only ends the run here: the user is told and the
        // dialog is never shown.
        if (frame->Reader() != nullptr && frame->Reader()->IsReadOnly()) {
            OsTellUser("The file is read-only");
        } else {
            // A save that fails keeps the editor open with the edits, so that nothing is lost
            // and the user can try again, save elsewhere or cancel.
            for (;;) {
                result = dialog.exec() == mrOk;
                // Cancel and "Save as..." leave with false. With a lent reader there is no file to
                // write, as the edits were made in that reader directly.
                if (!result || file.empty() || options.readOnly)
                    break;
                std::string reason;
                // The whole table is written even while a find is active. With the default
                // argument, OK would reduce the source file to the found records.
                if (frame->SaveTo(file, false)) {
                    if (!options.afterSave || options.afterSave(reason))
                        break;
                } else {
                    reason = frame->SaveError();
                }
                TellSaveFailure(reason);
                result = false;
            }
        }
    } catch (const std::exception&) {
        InformUser("Error in database file");
    }
    IniWriteInteger(config, "defaults", "data width", frame->width());
    IniWriteInteger(config, "defaults", "data height", frame->height());
    // The lent reader belongs to the caller. Without this the frame's destructor would close it.
    if (file.empty())
        frame->DetachReader();
    return result;
}

} // namespace

bool EditDataTable(const std::string& file, const std::string& caption, nDataRead::TdataRead* reader,
                   int mode) {
    return RunEditor(file, caption, reader, mode, {});
}

bool EditCsvWorkTable(const std::string& workTable, const std::string& csv, int mode) {
    // The header is looked up before the editor runs, because the write-back replaces the very
    // file it is read from.
    const bool withHeader = CsvHasHeader(csv);
    EditorOptions options;
    // The captures by reference hold because RunEditor runs the whole dialog before it returns. If
    // the export fails, the editor stays open and the next OK saves the work table again before
    // exporting.
    options.afterSave = [&](std::string& reason) { return WriteCsvBack(workTable, csv, withHeader, reason); };
    return RunEditor(workTable, csv, nullptr, mode, options);
}

bool EditDbfTable(const std::string& file, const std::string& caption, int mode) {
    return EditDataTable(file, caption, nullptr, mode);
}

bool EditDataTableOf(nDataRead::TdataRead& reader, const std::string& caption, int mode) {
    return EditDataTable("", caption, &reader, mode);
}

bool EditDataFile(const std::string& file, const std::string& table, int mode) {
    const int32_t kind = FileTypeOf(file);
    nDataRead::TdataRead reader;
    const auto openForEditing = [&] {
        if (!reader.Open(file))
            return false;
        reader.SelectTable(table);
        if (reader.IsReadOnly()) {
            OsTellUser("This file is read-only");
            return false;
        }
        return true;
    };
    switch (kind) {
    case FileTypeDbase:
        // A dBase file needs no work table of its own: RunEditor copies it to edit.dbf. The reader
        // above stays unopened and the table name is not used.
        return EditDbfTable(file, file, mode);
    case FileTypeAccess:
    case FileTypeCsv: {
        if (!openForEditing())
            return false;
        // This name must differ from edit.dbf, since RunEditor copies this table to that one.
        const std::string work = TempFolder() + "table.dbf";
        if (!reader.SaveAs(work, "")) {
            InformUser("Error in database file");
            return false;
        }
        if (kind == FileTypeCsv) {
            // The work table now holds the data, and the CSV file is released before the
            // write-back replaces it.
            reader.Close();
            return EditCsvWorkTable(work, file, mode);
        }
        // Desktop databases are read only here: the table is shown for looking and saving
        // elsewhere, and no edit is taken that OK would then throw away.
        OsTellUser(FileNameOf(file) +
                   " is a desktop database, which opens read-only: its table can be viewed and saved "
                   "under another name, not changed");
        EditorOptions options;
        options.readOnly = true;
        RunEditor(work, table, nullptr, mode, options);
        // The editor's result is dropped: even after OK nothing was written to the database, so
        // the caller must not take it as changed.
        return false;
    }
    case FileTypeExcel:
    case FileTypeExcel2007:
        if (!openForEditing())
            return false;
        return EditDataTableOf(reader, file, mode);
    default:
        return false;
    }
}
