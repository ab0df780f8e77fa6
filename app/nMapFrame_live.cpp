// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's bridges to its live layer: making it with the controls, the live repaint, the
// live-layer commands of the dispatcher and the restore of a live layer an earlier run left.
#include "app/nMapFrame.h"

#include "app/MapCommands.h"
#include "app/nGrid.h"
#include "app/nMapPanel.h"
#include "app/nMenu.h"
#include "app/nTracker.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nIniList.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "live/Tinherit.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nLiveFields.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/WindowMessages.h"
#include "project/nManage.h"
#include "project/nProjectLayers.h"
#include "vector/bReadDRA.h"
#include "vector/nVector.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>

namespace {

// Creates the map frame's live drawing layer, carries out the commands that change it, and moves
// drawings between it and the project's layers. BuildLiveLayer makes m_live, which the commands
// and repaints work on. A command enters through LiveCommand, changes m_live and, where the
// picture must follow, goes on to RefreshLive, which redraws the layer and chooses the picture the
// panel shows. SaveLiveAsLayer turns the live content into a file and a project layer;
// MoveLayerToLive goes the other way and hands a layer with a data table to LoadLiveWithData.
constexpr int kLivePickerSlot = 5;
constexpr size_t kFileNameBuffer = 255;

// Turns a global atom into the file name it carries and deletes the atom, so the caller must keep
// the returned text and call this once per atom. An atom outside 1 to 65535, or one without a
// name, gives an empty string.
std::string AtomFileName(int32_t atom) {
    // The range is checked before the cast to 16 bits, which would otherwise turn 65537 into 1 and
    // read and delete an unrelated atom.
    if (atom <= 0 || atom > UINT16_MAX)
        return {};
    const auto id = static_cast<uint16_t>(atom);
    std::string text = platform::GlobalGetAtomName(id).value_or("");
    // At most 254 bytes are kept, the buffer size less one for a terminator: a name of 300 bytes
    // loses its last 46.
    if (text.size() > kFileNameBuffer - 1)
        text.resize(kFileNameBuffer - 1);
    platform::GlobalDeleteAtom(id);
    return text;
}

int AskYesNo(const std::string& caption, const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    return platform::ShowMessageBox(request);
}

// The second argument is a full sentence telling the user what was kept. Both callers return right
// after this without clearing, which is what makes that sentence true.
void ShowSaveFailure(const std::string& file, const std::string& kept) {
    platform::MessageBoxRequest request;
    request.caption = "Save";
    request.text = file + " could not be written; the file stays as it was. " + kept;
    request.icon = platform::MessageIcon::Warning;
    platform::ShowMessageBox(request);
}

} // namespace

// Makes the live layer and gives it the frame's number, project, panel, view centre and scale. The
// editing state and the callbacks come last, when m_live is already set up.
void TMapFrame::BuildLiveLayer() {
    m_live = std::make_unique<TliveLay>();
    m_live->SetNumber(frameNumber);
    m_live->parentProject = workingCopy;
    m_live->selectSnap = true;
    m_live->SetLiveTable(OpenLiveTable());
    m_live->panel = m_panel.data();
    m_live->pickTolerance = 3;
    m_live->centreX = CentreX();
    m_live->centreY = CentreY();
    m_live->metresPerPixel = MetresPerPixel();
    // The same companion path goes to the ini file here and to the panel below, so both name one
    // line drawing.
    IniWriteText(processIni, "process", "lines", m_live->LineCompanion());
    if (m_panel) {
        m_panel->lineDrawing = m_live->LineCompanion();
        m_panel->afterHit = [this] { RefreshLive(); };
    }
    BuildEditingState();
    ConnectLiveCallbacks();
}

// Redraws the live layer first, because either branch below then shows the result. With an editing
// state the work ends there; without one the panel gets its picture here.
void TMapFrame::RefreshLive() {
    if (!m_live)
        return;
    m_live->Redraw();
    // The editing state composes the shown picture: the live layer's over the map while there is
    // anything of it to see, else the map itself, with the digitised points on top.
    if (m_editing) {
        SyncEditingView();
        m_editing->Paint();
        return;
    }
    if (m_panel) {
        // One of these being true is enough for the live picture. With no content, markers, found
        // objects, tracking or grid, the panel shows the plain map picture.
        const bool composed = m_live->HasContent() || m_live->HasMarkers() || m_live->HasFound() ||
                              Tracker().tracking || GridDrawsAnything();
        m_panel->SetShownPicture(composed ? &m_panel->LivePicture() : &m_panel->Picture());
        m_panel->Paint();
    }
}

// Offers the content of a leftover recover.dra. Does nothing while there is no live layer to take
// it or no such file.
void TMapFrame::RecoverLiveLayer() {
    const std::string recover = TempDataFolder + "recover.dra";
    if (!m_live || !FileIsThere(recover))
        return;
    platform::MessageBoxRequest request;
    request.caption = "Warning";
    request.text = "Previous live layer found, do you want to recover it?";
    request.icon = platform::MessageIcon::Warning;
    request.buttons = platform::MessageButtons::YesNo;
    if (platform::ShowMessageBox(request) == platform::AnswerYes) {
        m_live->AddFile(recover);
        TakeInFileExtent(recover, false);
        RefreshLive();
    }
    // Removed after either answer, so the same drawing is not offered again at the next call. It
    // has to follow AddFile, which reads it.
    platform::RemoveFileAsWritten(recover);
}

// Tells the caller whether it may go on: false comes back when the user cancels, and the live
// layer then keeps its content. An empty or absent live layer gives true without a question.
bool TMapFrame::ConfirmClearLive() {
    if (!m_live || !m_live->HasContent())
        return true;
    bool result = true;
    if (IniYesNo(PathOfConfigFile(), "screen", "save on clear", true)) {
        // The content goes to a temporary file before the question, so a Yes needs just a copy of
        // that file to the chosen name. The temporary file is removed whatever the answer.
        const std::string clear = TempFolder() + "clear.dra";
        if (m_live->SaveToFile(clear)) {
            platform::MessageBoxRequest request;
            request.caption = "Confirm";
            request.text = "Do you want to save the live layer?";
            request.icon = platform::MessageIcon::Question;
            request.buttons = platform::MessageButtons::YesNoCancel;
            const int answer = platform::ShowMessageBox(request);
            if (answer == platform::AnswerYes) {
                std::string target;
                if (ChooseSaveFile(kLivePickerSlot, target, "dra"))
                    platform::CopyFileReplacing(clear, target);
            }
            // Cancel leaves this false; Yes and No both clear the layer and set it back to true.
            result = false;
            if (answer != platform::AnswerCancel) {
                m_live->Clear();
                result = true;
            }
        } else {
            m_live->Clear();
        }
        platform::RemoveFileAsWritten(clear);
    } else {
        m_live->Clear();
    }
    return result;
}

// Carries out one live-layer command. The meaning of the argument depends on the command: an atom
// for adding a file, a repaint mode for kLiveRepaint. Unknown commands are ignored.
void TMapFrame::LiveCommand(int32_t command, int32_t argument) {
    if (!m_live)
        return;
    switch (command) {
    case kClearLive:
        if (m_editing)
            m_editing->ClearPoints();
        m_live->Clear();
        RefreshLive();
        m_live->ClearMarkers();
        break;
    case kAddFileToLive: {
        std::string file = AtomFileName(argument);
        // Argument 0 means no name was sent, so the user picks a file. A non-zero atom that yields
        // no name ends at the empty check below without a picker.
        if (argument == 0 && !ChooseFile(kLivePickerSlot, file, "dra,loc"))
            return;
        if (file.empty())
            return;
        m_live->AddFile(file);
        TakeInFileExtent(file, false);
        RefreshLive();
        break;
    }
    case kSaveLiveAsLayer:
        SaveLiveAsLayer();
        break;
    case kClearMarkers:
        m_live->ClearMarkers();
        RefreshLive();
        break;
    case kSaveMarkers: {
        std::string file;
        if (!ChooseSaveFile(kLivePickerSlot, file, "dra"))
            return;
        // The markers are cleared after a successful write, since until then they exist in the
        // live layer alone.
        if (!m_live->SaveMarkers(file)) {
            ShowSaveFailure(file, "The markers are kept.");
            return;
        }
        m_live->ClearMarkers();
        AddLayer(file, true, true);
        break;
    }
    case kLoadMarkers: {
        std::string file;
        if (!ChooseFile(kLivePickerSlot, file, "dra,loc"))
            return;
        m_live->LoadMarkers(file);
        RefreshLive();
        break;
    }
    case kUndoLive:
        m_live->Undo();
        break;
    case kAppendLiveToFile: {
        std::string file;
        if (!ChooseFile(kLivePickerSlot, file, "dra"))
            return;
        if (AskYesNo("Add live layer to", "Append live layer to \"" + file + "\" ?") != platform::AnswerYes)
            return;
        m_live->AppendToFile(file);
        m_live->Clear();
        RebuildLayerManager();
        Redraw();
        break;
    }
    case kLiveRepaint:
        // Argument 2 first widens the view to the live drawing and then falls to the full refresh
        // below. Argument 1 repaints without redrawing the live layer; other values do the full
        // refresh alone.
        if (argument == 2)
            TakeInFileExtent(m_live->LiveDrawing(), false);
        if (argument == 1) {
            if (m_editing) {
                SyncEditingView();
                m_editing->Paint();
            } else if (m_panel) {
                m_panel->Paint();
            }
        } else {
            RefreshLive();
        }
        break;
    default:
        break;
    }
}

// Saves the live content under a chosen name and adds that file to the project. The order matters:
// table and drawing are written before the live layer is cleared, and the layer is entered in the
// project before its data link and name are set. It uses m_live unchecked, so callers must have
// tested it, as LiveCommand does.
void TMapFrame::SaveLiveAsLayer() {
    // The last added file is offered as the name when its type code is 1; otherwise the dialog
    // starts with no name.
    std::string file = FileTypeOf(m_live->LastAddedFile()) == 1 ? m_live->LastAddedFile() : std::string();
    if (!SaveAsNamed(file, "dra,loc,kte"))
        return;
    if (m_live->RulesOn()) {
        // The amend rules bring each record up to date with its polygon before the table is saved.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_live->Rules().AmendFromDrawing(m_live->LiveDrawing());
        QGuiApplication::restoreOverrideCursor();
    }
    const std::string config = PathOfConfigFile();
    std::string table;
    // The link stays "ID" unless a table is written, in which case the live link column's name
    // replaces it.
    std::string link = "ID";
    const int saveMode = static_cast<int>(IniDoubleOr(config, "screen", "save live data", 1));
    if (IniYesNo(config, "live fields", "use live data", true) && (saveMode == 1 || saveMode == 2)) {
        SaveLiveTableBeside(file, m_live->LiveTable(), table);
        if (!table.empty())
            LiveLinkColumnName(link);
    }
    // A failed save counts as a failure when there are objects to lose. With none, the code goes
    // on, and stops further down if the file does not exist.
    const bool saved = m_live->SaveToFile(file);
    if (!saved && m_live->ObjectCount() > 0) {
        // Clearing now would lose the objects that never reached the file.
        ShowSaveFailure(file, "The live layer is kept as it is.");
        return;
    }
    m_live->Clear();
    // The file's content has just changed, so a cached copy of an earlier state must go before the
    // layer is drawn from it.
    SharedCache().DropCopy(file);
    if (!saved && !FileIsThere(file))
        return;
    std::string label;
    IniTextOr(config, "defaults", "live label option", label, "No label");
    const int layer = AddProjectLayer(workingCopy, FolderPart(file), file, label);
    if (layer < 0)
        return;
    AddLayerFile(workingCopy, file, layer);
    if (!table.empty() && FileTypeOf(table) == 15) {
        SetLayerDataLink(workingCopy, layer, table, "", link);
        PostCommand(kDataQueryTool, 0);
    }
    if (keepView)
        TakeInFileExtent(file, false);
    keepView = false;
    const std::string name = FileNameOf(file);
    // Cuts the four characters of a dot and a three-letter extension: "roads.dra" becomes "roads".
    // A name of four characters or fewer is kept whole.
    SetLayerName(workingCopy, name.size() > 4 ? name.substr(0, name.size() - 4) : name, layer);
    RebuildLayerManager();
    Redraw();
}

// Loads the files of a project layer into the live layer, then deletes the layer from the
// project's list. The section is read completely before the deletion, which would take away the
// entries needed here.
void TMapFrame::MoveLayerToLive(int layer) {
    if (!m_live)
        return;
    const std::string section = "Map-layer " + std::to_string(layer);
    std::string type;
    IniTextOr(workingCopy, section, "file type", type, "DRA");
    // The project stores a bare extension, so a dummy name such as "x.DRA" is built for FileTypeOf
    // to classify. Codes 1 and 2 are accepted.
    const int32_t code = FileTypeOf("x." + type);
    if (code != 1 && code != 2) {
        ShowError("This layer cannot be copied into the live layer");
        return;
    }
    std::string label;
    IniTextOr(workingCopy, section, "label", label, "No label");
    // Stored where SaveLiveAsLayer reads its label, so a layer moved here and saved again gets its
    // label back.
    IniWriteText(PathOfConfigFile(), "defaults", "live label option", label);
    FlushIniCache();
    std::string database;
    IniTextOr(workingCopy, section, "database", database, "");
    const int files = static_cast<int>(IniDoubleOr(workingCopy, section, "files", 0));
    // A layer with its table comes in with its data.
    if (!database.empty() && database != "none" && files == 1) {
        std::string table, link;
        IniTextOr(workingCopy, section, "table", table, "");
        IniTextOr(workingCopy, section, "link column", link, "");
        LoadLiveWithData("filename=" + ProjectListFile(workingCopy, section, 1) + ",database=" + database +
                         ",table=" + table + ",link=" + link);
    } else {
        // Reached without a database or when the file count is not 1. A layer with a database and
        // three files therefore brings in three drawings without their data.
        for (int n = 1; n <= files; ++n)
            m_live->AddFile(ProjectListFile(workingCopy, section, n));
    }
    // The list helpers keep the count key and the file between calls, so both must be set before
    // IniListDelete.
    IniListSetCountKey("layers");
    IniListSetFile("Map", "layer", workingCopy);
    IniListDelete(layer);
    RebuildLayerManager();
    PostCommand(kRedraw, 0);
}

// Adds the move item to the panel's popup menu when the project has exactly one layer and its type
// code is 1. That condition is why the item can send the fixed layer number 1.
void TMapFrame::AddMoveToLiveItem() {
    if (!m_panel || !m_panel->popupMenu || IniDoubleOr(workingCopy, "Map", "layers", 0) != 1)
        return;
    std::string type;
    IniTextOr(workingCopy, "Map-layer 1", "file type", type, "");
    if (FileTypeOf("x." + type) != 1)
        return;
    std::string name;
    IniTextOr(workingCopy, "Map-layer 1", "name", name, "");
    QAction* item =
        m_panel->popupMenu->addAction(QString::fromStdString("Move \"" + name + "\" to live layer"));
    // DrawLayerMenuItem reads this tag to choose the drawing mode and the icons.
    SetMenuTag(item, kMoveToLiveTag);
    SetMenuDrawHandler(item, [this](QAction* each, QPainter& canvas, const QRect& rectangle, uint32_t state) {
        DrawLayerMenuItem(each, canvas, rectangle, state);
    });
    SetMenuMeasureHandler(item, [this](QAction* each, QPainter& canvas, int& width, int& height) {
        MeasureLayerMenuItem(each, canvas, width, height);
    });
    QObject::connect(item, &QAction::triggered, [] { PostCommand(kMoveLayerToLive, 1); });
}
