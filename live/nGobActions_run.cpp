// SPDX-License-Identifier: GPL-3.0-or-later
// Catalogue actions run on a file as one-step scripts, and the "Live layer actions" dialog.
#include "live/nGobActions.h"

#include "actions/nAction.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "live/TliveLay.h"
#include "live/nBufDlg.h"
#include "live/nDlgFind.h"
#include "live/nDlgNumber.h"
#include "live/nLiveFields.h"
#include "live/npLabels.h"
#include "live/npStretch.h"
#include "platform/FileSystem.h"
#include "raster/ImageFacts.h"
#include "styles/nStyleLib.h"
#include "styles/nStyles.h"

#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace {

// Runs a catalogue action on a file by writing a one-step script, adding what the action needs,
// and running it. RunActionOnFile settles the target, hands over to RunCatalogueAction for the
// steps of the number, then keeps or drops a result that went to the temporary folder. Both
// dialogs pick a number with a TGobActions frame and end in RunActionOnFile. The script path and
// the temporary file names are fixed, so one run has to finish before the next begins.
constexpr int kPickerSlot = 5;
constexpr int32_t kRedraw = 8637;

std::string ProcessFile(const std::string& extension) {
    return TempFolder() + "process." + extension;
}

// The world file beside an image of the extension ("tif" "tfw", "jpg" "jgw", "bmp" "bpw");
// empty for other extensions.
std::string WorldExtension(const std::string& extension) {
    if (extension == "tif")
        return "tfw";
    if (extension == "jpg")
        return "jgw";
    if (extension == "bmp")
        return "bpw";
    return {};
}

// Swaps the last three characters, so the path must end in a three-letter extension: "process.tif"
// with "tfw" gives "process.tfw". A path shorter than three characters becomes the ending alone.
std::string WithLastThree(const std::string& path, const std::string& ending) {
    return path.size() >= 3 ? path.substr(0, path.size() - 3) + ending : ending;
}

// Nonzero means there is a result to keep. Zero covers failure and a cancelled question, but also
// actions whose outcome is not in the target, so that the caller does not ask where to save it.
int RunCatalogueAction(int number, const std::string& source, const std::string& target, TliveLay* live) {
    switch (number) {
    case 3201: {
        const std::string styles = live ? StyleSetOfProject(live->parentProject) : DefaultStyleSetPath();
        const int style = ChooseStyle(styles);
        // A negative style means none was chosen; nothing has been written yet at this point.
        if (style < 0)
            return false;
        WriteOneStepScript(number, source, target);
        SetScriptStepInteger("style", style);
        return RunOneStepScript() == 1;
    }
    case 3217:
    case 3807:
        WriteOneStepScript(number, source, target);
        // The table's file and link column go into the step only when a live layer with a table is
        // there; otherwise the script runs as first written.
        if (live && live->LiveTable()) {
            std::string link;
            LiveLinkColumnName(link);
            SetScriptStepText("data file", live->LiveTable()->FileName);
            SetScriptStepText("link", link);
        }
        return RunOneStepScript() == 1;
    case 3405:
        return MultiplyVectors(source, target);
    case 3406:
        return ShiftVectors(source, target);
    case 3407:
        return RotateVectors(source, target);
    case 3500:
        return AmendLabelsAndIDs(source, target, live);
    case 3507:
        WriteOneStepScript(number, source, target);
        // The question gets the script's path and step name, so the script has to be written
        // before it is asked.
        if (!AskLabelNumbering(OneStepScriptPath, "step 1"))
            return false;
        return RunOneStepScript() == 1;
    case 3812:
        WriteOneStepScript(number, source, target);
        if (!AskBufferZones(OneStepScriptPath, "step 1"))
            return false;
        return RunOneStepScript() == 1;
    // This action ignores the target passed in and writes to a text file the user names first.
    case 3504: {
        std::string list;
        if (!ChooseSaveFile(kPickerSlot, list, "txt"))
            return false;
        WriteOneStepScript(number, source, list);
        RunOneStepScript();
        // The list is the result; there is no drawing to keep.
        return false;
    }
    // Returns false whatever the run reports, so the user is not asked to keep a drawing.
    case 3632:
        WriteOneStepScript(number, source, target);
        SetScriptStepText("layers file", ConfigFolder + "data layers.txt");
        RunOneStepScript();
        return false;
    case 3813: {
        if (!live)
            return false;
        // The output replaces the live drawing, so the script reads from a temporary drawing
        // instead. If that cannot be written, the run is left out and the live drawing stays as it
        // was.
        const std::string unselected = TempFolder() + "nothit.dra";
        WriteOneStepScript(number, source, live->LiveDrawing());
        if (!live->WriteUnselected(unselected))
            return false;
        // The step was written with the given file as its source; here the temporary drawing takes
        // that place and the given file becomes the cutter.
        SetScriptStepText("source", unselected);
        SetScriptStepText("cutter", source);
        const bool done = RunOneStepScript() == 1;
        // The temporary drawing is removed and a redraw posted whether or not the run succeeded.
        DeleteFileIfThere(unselected);
        PostCommand(kRedraw, 0);
        return done;
    }
    case 3610: {
        if (!live) {
            WriteOneStepScript(number, source, target);
            if (!AskFindCriteria(nullptr, OneStepScriptPath, "step 1"))
                return false;
            return RunOneStepScript() == 1;
        }
        // On the live layer the find reports what it found, which becomes the selection.
        const std::string report = TempFolder() + "hits.txt";
        WriteOneStepScript(number, source, report);
        if (!AskFindCriteria(live->LiveTable(), OneStepScriptPath, "step 1"))
            return false;
        if (RunOneStepScript() == 1) {
            // The report must be read before it is deleted. When the run does not report 1, the
            // selection is not touched.
            live->ReadHitFile(report, 0);
            DeleteFileIfThere(report);
            PostCommand(kRedraw, 0);
        }
        // The live drawing itself is unchanged.
        return false;
    }
    default:
        // Every other action asks in its own parameter dialogue.
        WriteOneStepScript(number, source, target);
        if (!ShowActionParameters(number, 1))
            return false;
        return RunOneStepScript() == 1;
    }
}

} // namespace

bool KeepProcessResult(const std::string& target, const std::string& extension) {
    const std::string process = ProcessFile(extension);
    if (!platform::CopyFileReplacing(process, target))
        return false;
    const std::string world = WorldExtension(extension);
    if (!world.empty()) {
        const std::string processWorld = WithLastThree(process, world);
        // A missing world file is no failure: the image alone is then the whole result. For a
        // target "map.tif" the companion is copied to "map.tfw".
        if (FileIsThere(processWorld) &&
            !platform::CopyFileReplacing(processWorld, WithLastThree(target, world)))
            return false;
    }
    return true;
}

void RemoveProcessFiles(const std::string& extension) {
    const std::string process = ProcessFile(extension);
    DeleteFileIfThere(process);
    const std::string world = WorldExtension(extension);
    if (!world.empty())
        DeleteFileIfThere(WithLastThree(process, world));
}

// A target given by the caller is used directly, with no question and no clean-up. Only an empty
// target brings in the temporary file.
bool RunActionOnFile(int number, const std::string& source, const std::string& target, TliveLay* live,
                     const std::string& extension) {
    std::string runExtension = extension;
    std::string runTarget = target;
    bool askAfter = false;
    if (runTarget.empty()) {
        // Two actions produce another type than the caller's extension: with "dra" passed in, 4204
        // still runs to "process.txt" and the save question offers "txt".
        if (number == 4204)
            runExtension = "txt";
        else if (number == 4603)
            runExtension = "dra";
        // These two run with an empty target, and nothing is kept or removed afterwards.
        if (number != 3222 && number != 4206) {
            runTarget = ProcessFile(runExtension);
            askAfter = true;
        }
    }
    bool done = RunCatalogueAction(number, source, runTarget, live);
    if (done && askAfter) {
        std::string keep;
        // The copy replaces an existing file whole; a failed copy leaves it and is no success.
        done = ChooseSaveFile(kPickerSlot, keep, runExtension) && KeepProcessResult(keep, runExtension);
    }
    // Runs after success, failure and a cancelled save alike, so no old result stays behind for a
    // later run to pick up.
    if (askAfter)
        RemoveProcessFiles(runExtension);
    return done;
}

int ImageKindOfFile(const std::string& file) {
    switch (FileTypeOf(file)) {
    case 3:
    case 4:
    case 5:
    case 12:
    case 13:
    case 14:
    case 100:
    case 131:
        // The bit depth is read only for the listed image types; any depth other than 1 gives 2.
        return ImageBitDepth(file) == 1 ? 1 : 2;
    default:
        return 0;
    }
}

bool TransformFileWithAction(const std::string& types) {
    std::string file;
    if (!ChooseFile(kPickerSlot, file, types))
        return false;
    TKTdlg shell;
    shell.SetSizeable(true);
    shell.setWindowTitle(QString::fromStdString("Transform \"" + FileNamePart(file) + "\""));
    auto* frame = new TGobActions;
    // The type code and image kind must be set before FillActions, which chooses the entries by
    // them.
    frame->targetCode = FileTypeOf(file);
    frame->imageKind = ImageKindOfFile(file);
    frame->FillActions(nullptr);
    shell.PlaceFrame(frame);
    shell.OKBut->setEnabled(false);
    // OK stays disabled until an entry is clicked. The callbacks refer to the local shell, so they
    // must not be called after this function returns.
    frame->onChoose = [&shell] { shell.OKBut->setEnabled(true); };
    frame->onDoubleClick = [&shell] { shell.SetModalResult(mrOk); };
    if (shell.exec() != mrOk)
        return false;
    const int number = frame->ChosenNumber();
    if (number < 0)
        return false;
    std::string target;
    // This action needs its target beforehand, as the file type is the user's choice; with a
    // target set, RunActionOnFile asks nothing afterwards.
    if (number == 4101 && !ChooseSaveFile(kPickerSlot, target, "bmp,tif,jpg,rst"))
        return false;
    return RunActionOnFile(number, file, target, nullptr, FileTypeExtension(frame->targetCode));
}

bool ShowLiveLayerActions(TliveLay& live) {
    // Made once: the list is built on first use and kept for the life of the program.
    static TKTdlg* shell = nullptr;
    static TGobActions* frame = nullptr;
    if (!shell) {
        shell = new TKTdlg;
        shell->setWindowTitle("Live layer actions");
        shell->SetSizeable(true);
        frame = new TGobActions;
        frame->targetCode = 1;
        frame->FillActions(nullptr);
        shell->PlaceFrame(frame);
        frame->onChoose = [] { shell->OKBut->setEnabled(true); };
        frame->onDoubleClick = [] { shell->SetModalResult(mrOk); };
    }
    // The dialog outlives each showing, so the choice and the button state of the last one are
    // reset here.
    shell->OKBut->setEnabled(false);
    frame->actions->setCurrentItem(nullptr);
    if (shell->exec() != mrOk)
        return false;
    // The number is read before the choice is cleared; afterwards ChosenNumber would give -1.
    const int number = frame->ChosenNumber();
    frame->actions->setCurrentItem(nullptr);
    if (number < 0)
        return false;
    // Source and target are both the live drawing, so the result goes back into it.
    return RunActionOnFile(number, live.LiveDrawing(), live.LiveDrawing(), &live, "dra");
}
