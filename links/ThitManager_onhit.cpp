// SPDX-License-Identifier: GPL-3.0-or-later
// The on-hit actions: what the map does with the objects a query found, by the action of the
// highest-ranked layer among them - a report, the objects' records, an Access form, a linked
// document, an outside program with a hit file, a "simple program" per hit - or a note.
#include "links/ThitManager.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "data/ndDataFind.h"
#include "data/ndDataRec.h"
#include "links/nAccForm.h"
#include "links/nDataTableCommand.h"
#include "links/nHitTexts.h"
#include "links/nLinkedProgram.h"
#include "live/TliveLay.h"
#include "live/nLiveFields.h"
#include "render/nNoteShow.h"
#include "styles/nStyleFile.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"
#include "vector/niReadKTE.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Size of the report's frame before it goes into the dialog shell.
constexpr int kReportWidth = 220;
constexpr int kReportHeight = 140;
// The light-blue panel colour of the program's read-only texts.
const QColor kPanelBlue(0xE6, 0xF0, 0xFA);
// The automatic-field kind that marks a key column on a record page.
constexpr int kKeyFieldKind = 3;
// "wm_kartolo_command" requests: save the open project, open a file (its path in an atom).
constexpr intptr_t kSaveProjectRequest = 11;
constexpr intptr_t kOpenFileRequest = 8;

// Asked anew at each call, with true as the fallback, so nothing here has to be refreshed when the
// setting changes.
bool LiveFieldsOn() {
    return IniYesNo(PathOfConfigFile(), "live fields", "use live data", true);
}

// Sources 1 and 2 carry a layer number that HitLayer can turn into a project section. Source 0
// marks hits of the live layer, which have no such section.
bool FromLayer(const ThitRec& hit) {
    return hit.source == 1 || hit.source == 2;
}

// A table opened for a database action, with the column that holds object ids.
struct THitTable {
    // Held by pointer so that the struct can be moved into a map while the reader itself stays at
    // one address.
    std::unique_ptr<nDataRead::TdataRead> reader = std::make_unique<nDataRead::TdataRead>();
    // Stays -1 when the database did not open or has no such column; hits of that layer are then
    // passed over.
    int keyColumn = -1;
    std::string project;
    std::string section;
    std::vector<int32_t> records;
    std::string firstId;
};

// The record page of one record in a dialog shell; the dialog's size is kept in [hit] of the
// main configuration file. True when the page changed a field.
bool ShowRecordPage(nDataRead::TdataRead& reader, int32_t record, int keyColumn, const std::string& caption,
                    bool readOnly, const std::string& settingsFile, const std::string& settingsSection,
                    const std::function<void(QWidget*)>& setHitDialog) {
    TKTdlg shell;
    // The page takes its records from a finder, so a hidden one is given a found list of just this
    // record. ShowRecord(0) below therefore means the first place in that list, not record 0 of
    // the table.
    auto* find = new TDataFind(&shell);
    find->hide();
    find->SetReader(&reader);
    find->SetFoundList({record});
    auto* page = new TDataRec;
    page->ReadOnly = readOnly;
    page->SettingsFile = settingsFile;
    page->SettingsSection = settingsSection;
    page->SetFind(find);
    page->BuildEditors(&reader);
    if (keyColumn >= 0)
        page->MarkAutomaticField(keyColumn, kKeyFieldKind);
    page->ShowRecord(0);
    shell.PlaceFrame(page);
    if (shell.CancelBut)
        shell.CancelBut->hide();
    shell.setWindowTitle(QString::fromStdString(caption + (reader.IsReadOnly() ? " [read-only]" : "")));
    const std::string config = PathOfConfigFile();
    // IniColourOr serves here as a plain number reader. Without a stored size the dialog gets the
    // page's size plus a margin: a page 400 wide gives 410.
    const int width = IniColourOr(config, "hit", "width", page->width() + 10);
    const int height = IniColourOr(config, "hit", "height", page->height() + 20);
    shell.resize(width, height);
    // The callback learns of the dialog only while it runs. The shell is a local object, so the
    // pointer must be taken back with nullptr before this function returns.
    if (setHitDialog)
        setHitDialog(&shell);
    shell.exec();
    if (setHitDialog)
        setHitDialog(nullptr);
    // The size is stored however the dialog was closed, as the result of exec is not looked at.
    IniWriteText(config, "hit", "width", std::to_string(shell.width()));
    IniWriteText(config, "hit", "height", std::to_string(shell.height()));
    return page->Modified;
}

} // namespace

// Finds the project file and section that hold the settings of a hit's layer. A hit with
// background 0 uses the open project; with background 2 and layer 5 the file named under
// "map-background 2" is used, with section "Map-layer 5" in it. For a live hit the answer is false
// and both strings are left untouched.
bool ThitManager::HitLayer(const ThitRec& hit, std::string& project, std::string& section) const {
    if (!FromLayer(hit))
        return false;
    project = projectFile;
    if (hit.background > 0) {
        std::string stored;
        IniText(projectFile, "map-background " + std::to_string(hit.background), "filename", stored);
        project = ProjectLocationOf(projectFile, stored);
    }
    section = "Map-layer " + std::to_string(hit.layer);
    return true;
}

// Finds the hit whose layer settings drive the current action. The fallback 0 is also the answer
// for an empty list, so callers must test for hits before they index with it.
size_t ThitManager::FirstHitOfLevel() const {
    for (size_t i = 0; i < hits.size(); ++i)
        if (hits[i].action == level)
            return i;
    return 0;
}

// Besides returning the facts, a successful call leaves the hit's object in workObject, and
// WriteHitFile builds on that. An index out of range gives blank facts; an object that cannot be
// loaded gives the id alone.
THitFacts ThitManager::HitFacts(size_t index) {
    THitFacts facts;
    if (index >= hits.size())
        return facts;
    const ThitRec& hit = hits[index];
    facts.id = hit.id;
    if (!LoadHit(hit))
        return facts;
    // This assignment replaces the whole struct, so the id is passed in again and the source and
    // style fields are filled in only afterwards.
    facts = FactsOfHitObject(*workObject, hit.id, hitFile);
    facts.quarrybook = hit.source == 2;
    std::string project, section;
    if (HitLayer(hit, project, section))
        LayerStyleName(project, hit.layer, facts.style, facts.styleName);
    return facts;
}

// Walks the recording "hitlist.dra" and the hit list side by side: the first recorded object
// belongs to the first hit, and so on. The two must therefore be in the same order, and the loop
// ends with the shorter one.
bool ThitManager::WriteHitExport(const std::string& path, bool label, bool area, bool length, bool style,
                                 bool geometry) {
    Tvector recording;
    if (!recording.Open(TempFolder() + "hitlist.dra"))
        return false;
    try {
        TreadKTE writer;
        writer.CreateFile(path);
        writer.ResetExtents();
        gobRecPtr object = NewObjectRecord();
        for (size_t i = 0; i < hits.size() && recording.ReadObject(object.get()); ++i) {
            const ThitRec& hit = hits[i];
            // Kept as the layer name for hits that do not come from a project layer.
            std::string layerName = "live";
            std::string project, section;
            if ((hit.source == 1 || hit.source == 2) && HitLayer(hit, project, section))
                IniText(project, section, "name", layerName);
            // The keys are joined by commas in a fixed order. With both options on, a polygon gets
            // layer, area and length, a line gets layer and length, and other kinds get the layer
            // alone.
            std::string keys = "layer=" + layerName;
            if (area && object->kind == ObjectPolygon)
                keys += ",area=" + FormatReal(2, PolygonArea(object.get()).ToDouble());
            if (length && (object->kind == ObjectLine || object->kind == ObjectPolygon))
                keys += ",length=" + FormatReal(2, ObjectLength(object.get()).ToDouble());
            writer.WriteObject(object.get(), label, style, geometry, keys);
        }
        writer.Finish();
    } catch (const KteWriteError&) {
        return false;
    }
    return true;
}

// Chooses one action for the whole hit list. The tests run from special to general: a note in
// front, then the hook, then live records, and only then the action in level. The result is true
// only when a record editor reports a change.
bool ThitManager::DoOnHit() {
    if (hits.empty())
        return false;
    // Only the first hit is tested; a note further down the list does not start this path.
    if (hits.front().kind == ObjectNote) {
        OpenHitNote();
        return false;
    }
    // A hook replaces the built-in actions altogether, and beforeActionHook is not called for it.
    if (onHitHook) {
        onHitHook(*this);
        level = 0;
        return false;
    }
    // One live hit is enough to choose the live table, even in a mixed list; EditLiveHitRecords
    // then skips the hits of project layers.
    if (live && live->LiveTable() && LiveFieldsOn() &&
        std::any_of(hits.begin(), hits.end(), [](const ThitRec& hit) { return hit.source == 0; }))
        return EditLiveHitRecords();
    if (beforeActionHook)
        beforeActionHook(0);
    bool changed = false;
    switch (level) {
    case kOnHitDocument:
        OpenHitDocument();
        break;
    // Both actions share one method because it sorts the hits by their own action, so a mixed list
    // is served in one call.
    case kOnHitDatabase:
    case kOnHitAccessForm:
        changed = EditHitRecords();
        break;
    case kOnHitProgram:
        RunHitProgram();
        break;
    case kOnHitSimpleProgram:
        RunSimpleProgram();
        break;
    // A level without a case of its own ends in the report.
    default:
        ShowHitReport();
        break;
    }
    level = 0;
    return changed;
}

// Loads the hits one after another through HitFacts, so workObject no longer holds its earlier
// object afterwards.
std::string ThitManager::HitReport() {
    std::vector<THitFacts> facts;
    for (size_t i = 0; i < hits.size(); ++i)
        facts.push_back(HitFacts(i));
    return HitReportText(facts);
}

void ThitManager::ShowHitReport() {
    TKTdlg shell;
    shell.setWindowTitle(QString::fromStdString(optionSection));
    auto* frame = new QWidget;
    frame->resize(kReportWidth, kReportHeight);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* memo = new QPlainTextEdit(frame);
    memo->setObjectName("Memo");
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, kPanelBlue);
    memo->setPalette(palette);
    memo->setPlainText(QString::fromStdString(HitReport()));
    layout->addWidget(memo);
    shell.PlaceFrame(frame);
    if (shell.CancelBut)
        shell.CancelBut->hide();
    QPushButton* add = shell.rightBut;
    add->setText("Add to live layer");
    if (shell.OKBut) {
        const QRect ok = shell.OKBut->geometry();
        // The button fills the space left of OK: with OK starting at 100 it begins at 1 and is 96
        // wide, which leaves a small gap.
        add->setGeometry(1, ok.top(), ok.left() - 4, ok.height());
    }
    // Offered only when some hit comes from a project layer, since hits of the live layer are
    // there already.
    add->setVisible(live && std::any_of(hits.begin(), hits.end(), FromLayer));
    // The handler holds the local shell by reference, which works because it runs only inside exec
    // below.
    shell.OnRight = [this, &shell](QObject*) {
        if (!live)
            return;
        // With live fields off this is null, and objects are added without a record.
        nDataRead::TdataRead* table = LiveFieldsOn() ? live->LiveTable() : nullptr;
        const auto addToLive = [&](gobRec& object) {
            // A clone is added because workObject is loaded anew for the next hit.
            gobRecPtr copy = CloneObject(&object);
            live->AddObject(copy.get());
            if (table)
                NewLiveRecord(table, copy.get());
        };
        if (hits.empty())
            addToLive(*workObject);
        for (const ThitRec& hit : hits)
            if (FromLayer(hit) && LoadHit(hit))
                addToLive(*workObject);
        // Told once after all objects are in, not per object.
        if (liveLayerChanged)
            liveLayerChanged();
        // Closes the dialog, so one showing adds the hits at most once.
        shell.SetModalResult(mrOk);
    };
    if (setHitDialog)
        setHitDialog(&shell);
    shell.exec();
    if (setHitDialog)
        setHitDialog(nullptr);
}

// Works in two passes. The first sorts the hits by their own action, collecting ids for the Access
// form and record numbers per database table; the second opens the editors. All lookups are thus
// done before the first dialog appears. Hits with another action are ignored.
bool ThitManager::EditHitRecords() {
    accessIds.clear();
    // Each layer's table is opened for its own hits (two database layers need not share one).
    std::map<std::string, THitTable> tables;
    // The map sorts by key, so this list keeps the order in which the layers were first hit; the
    // dialogs follow it.
    std::vector<std::string> tableOrder;
    std::string accessProject, accessSection;
    for (const ThitRec& hit : hits) {
        std::string project, section;
        if (!HitLayer(hit, project, section))
            continue;
        if (hit.action == kOnHitAccessForm) {
            accessIds.push_back(hit.id);
            accessProject = project;
            accessSection = section;
            continue;
        }
        if (hit.action != kOnHitDatabase)
            continue;
        layerSection = section;
        // Project and section together form the key, because the same section name, such as
        // "Map-layer 3", can occur in two projects.
        const std::string key = project + "\n" + section;
        auto found = tables.find(key);
        if (found == tables.end()) {
            THitTable table;
            table.project = project;
            table.section = section;
            // The password goes into the reader before Open, which takes only the database. The
            // word "none" stands for no password.
            IniTextOr(project, section, "password", table.reader->Password, "");
            if (table.reader->Password == "none")
                table.reader->Password.clear();
            const std::string database = ProjectDatabase(project, section);
            if (!database.empty() && table.reader->Open(database)) {
                std::string tableName;
                IniText(project, section, "table", tableName);
                // With "none" or no name, the reader keeps whatever table it has after Open.
                if (tableName != "none" && !tableName.empty())
                    table.reader->SelectTable(tableName);
                std::string linkColumn;
                IniText(project, section, "link column", linkColumn);
                table.keyColumn = table.reader->ColumnIndex(linkColumn);
            }
            table.firstId = hit.id;
            // The entry is stored even when opening failed, so further hits of the layer find it
            // and do not try again.
            found = tables.emplace(key, std::move(table)).first;
            tableOrder.push_back(key);
        }
        THitTable& table = found->second;
        if (table.keyColumn < 0)
            continue;
        const int32_t record = table.reader->FindRecord(table.keyColumn, hit.id);
        // An id without a record in the table is passed over silently.
        if (record >= 0)
            table.records.push_back(record);
    }
    if (!accessIds.empty()) {
        std::string database = ProjectDatabase(accessProject, accessSection);
        std::string form, code, idColumn;
        IniText(accessProject, accessSection, "access form", form);
        IniTextOr(accessProject, accessSection, "code", code, "");
        IniText(accessProject, accessSection, "access id column", idColumn);
        OpenAccessForm(database, form, IniYesNo(accessProject, accessSection, "access adding allowed", false),
                       IniYesNo(accessProject, accessSection, "access read only", false), accessIds,
                       code == "none" ? std::string() : code, idColumn);
    }
    bool changed = false;
    for (const std::string& key : tableOrder) {
        THitTable& table = tables.at(key);
        if (table.records.size() == 1) {
            changed |=
                ShowRecordPage(*table.reader, table.records.front(), table.keyColumn, "Hit: " + table.firstId,
                               IniYesNo(table.project, table.section, "read only", false), table.project,
                               table.section, setHitDialog);
        } else if (table.records.size() > 1) {
            // Several records are edited as a table of their own: they are copied out, shown by
            // the data table command, and written back by key column only if that command
            // succeeds.
            const std::string extract = TempFolder() + "extract.dbf";
            if (table.reader->ExtractRecords(extract, table.records)) {
                if (holdMap)
                    holdMap(true);
                if (RunDataTableCommand(102, 0, extract)) {
                    table.reader->KeyColumn = table.keyColumn;
                    table.reader->UpdateFromTable(extract);
                }
                if (holdMap)
                    holdMap(false);
            }
            // Deleted in each round because the next table uses the same file name.
            DeleteFileIfThere(extract);
        }
    }
    return changed;
}

// The counterpart of EditHitRecords for objects of the live layer: one record opens as a page,
// several go through an extract table. Here a missing record is created rather than skipped.
bool ThitManager::EditLiveHitRecords() {
    if (!live)
        return false;
    nDataRead::TdataRead* table = live->LiveTable();
    if (!table)
        return false;
    std::string link;
    IniTextOr(PathOfConfigFile(), "live fields", "link", link, "id");
    int column = table->ColumnIndex(link);
    // Falls back to the first column when the configured link column is not in the table.
    if (column < 0)
        column = 0;
    const std::string drawing = TempFolder() + "extract.dra";
    const std::string extract = TempFolder() + "extract.dbf";
    std::vector<int32_t> records;
    std::string firstId;
    {
        Tvector writer;
        // A drawing that cannot be created does not stop the work; the records are still
        // collected.
        const bool writing = writer.CreateFile(drawing);
        for (const ThitRec& hit : hits) {
            if (hit.source != 0 || !LoadHit(hit))
                continue;
            const std::string id = GetObjectString(workObject->id);
            int32_t record = table->FindRecord(column, id);
            // An object drawn without a record gets one now, so that it can be edited like the
            // others.
            if (record < 0)
                record = NewLiveRecord(table, workObject.get());
            if (writing)
                writer.WriteObject(workObject.get());
            if (record < 0)
                continue;
            if (records.empty())
                firstId = hit.id;
            records.push_back(record);
        }
        if (writing)
            writer.Close();
    }
    bool changed = false;
    if (records.size() == 1) {
        changed = ShowRecordPage(*table, records.front(), column, "Hit: " + firstId, false, projectFile,
                                 "live layer", setHitDialog);
    } else if (records.size() > 1 && table->ExtractRecords(extract, records)) {
        if (holdMap)
            holdMap(true);
        if (RunDataTableCommand(102, -1, extract)) {
            table->KeyColumn = column;
            table->UpdateFromTable(extract);
        }
        if (holdMap)
            holdMap(false);
    }
    // Both files are removed on every path from here, including the one where a single record
    // needed no extract.
    DeleteFileIfThere(extract);
    DeleteFileIfThere(drawing);
    return changed;
}

// The link is stored per object: for id 17 the layer's section is asked for "link-17". No link,
// "none" or a missing file ends the call without a message. What is found opens by type: a
// project, a program, or otherwise a note file.
void ThitManager::OpenHitDocument() {
    std::string project, section;
    if (hits.empty() || !HitLayer(hits[FirstHitOfLevel()], project, section))
        return;
    const ThitRec& hit = hits[FirstHitOfLevel()];
    std::string value;
    IniText(project, section, "link-" + hit.id, value);
    if (value.empty() || value == "none")
        return;
    const std::string path = ResolveProjectPath(DocumentOfLinkValue(value), ProjectLocation(project));
    if (!FileIsThere(path))
        return;
    const int32_t type = FileTypeOf(path);
    if (type == FileTypeProject) {
        if (OutsideCommandMessage == 0)
            return;
        // The save is sent and so finishes before the next step, while the open request is only
        // posted. It is handled later, when this call no longer has to be running in the project
        // that gets replaced.
        platform::SendMessage(MainFormWindow(), OutsideCommandMessage, kSaveProjectRequest, -1);
        const uint16_t atom = platform::GlobalAddAtom(path.substr(0, platform::kMaxAtomText));
        // After a successful post the atom must outlive this call for the receiver to read the
        // path, so it is deleted here only when posting fails.
        if (atom != 0 &&
            !platform::PostMessage(MainFormWindow(), OutsideCommandMessage, kOpenFileRequest, atom))
            platform::GlobalDeleteAtom(atom);
    } else if (IsProgramFile(path)) {
        StartLinkedProgram(path, {hit.id});
    } else {
        OpenNoteFile(path, hit.id, NoteKindOfFile(path));
    }
}

// Relies on the first hit being a note, which DoOnHit has tested. LoadHitObject puts it in
// workObject, from which kind and text are read.
void ThitManager::OpenHitNote() {
    if (!LoadHitObject(0))
        return;
    std::string projectName;
    IniTextOr(projectFile, "project", "filename", projectName, "");
    NoteFilesFolder = FolderPart(projectName);
    const int kind = workObject->styleNumber;
    const std::string caption = hits.front().id;
    // For kinds 0 and 11 the name field holds the text itself; for the others it is handed on as
    // the file to open.
    if (kind == 0 || kind == 11)
        ShowNoteText(GetObjectLongString(workObject->name), caption, kind);
    else
        OpenNoteFile(GetObjectLongString(workObject->name), caption, kind);
}
