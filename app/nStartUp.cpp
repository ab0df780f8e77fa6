// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nStartUp.h"

#include "app/basicwin.h"
#include "app/nInstall.h"
#include "app/nMenuCommand.h"
#include "app/nMenuStrip.h"
#include "app/nScreenConfig.h"
#include "base/aError.h"
#include "base/af_OS.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nOS.h"
#include "base/nUtils.h"
#include "data/nDatabase.h"
#include "layout/nPrintBase2.h"
#include "links/nAccessServer.h"
#include "platform/DeadRunLeftovers.h"
#include "platform/FileSystem.h"
#include "platform/InputQuery.h"
#include "platform/MessageService.h"
#include "platform/WindowMessages.h"
#include "prefs/nInstance.h"

#include <QApplication>

#include <exception>

namespace {

// Starts the program as a list of guarded steps, runs the message loop and closes down again.
// RunProgram owns the shared state and the window pointer; the steps hold references to both, so
// what one step sets, such as the main ini path or the window, is there for the later ones. The
// order of the list is therefore part of the logic, and the step numbers are just labels for
// messages and results. A step that fails names its own exit, and RunProgram turns that exit into
// a close-down and an exit code.
const char* const kInstallationName = "ktx";

std::vector<std::string> Message(const std::string& text) {
    return {text};
}

// Step 6: the installation check, which may change the main ini path and the parameter.
std::vector<std::string> InstallationStepMessage(const TstartState& state) {
    // The text is put together when the step is about to run, so the box shows the ini path set in
    // step 5 and the parameter before the check can change them.
    return {"step 6", "step 6.1", "step 6.2", "step 6.3: \n" + state.mainIni + "\n" + state.parameter};
}

} // namespace

std::string StepMarkerOf(const std::string& programFile) {
    // The program file of this system has no extension letters to replace: "ktx" gets "ktx.bug".
    const size_t folderEnd = programFile.find_last_of("/\\");
    const size_t dot = programFile.rfind('.');
    // A dot counts just when it comes after the last folder separator. "/opt/ktx.d/ktx" has its
    // dot in a folder name and becomes "/opt/ktx.d/ktx.bug", while "/opt/ktx.exe" becomes
    // "/opt/ktx.bug".
    const bool hasExtension = dot != std::string::npos && (folderEnd == std::string::npos || dot > folderEnd);
    return (hasExtension ? programFile.substr(0, dot) : programFile) + ".bug";
}

// Builds the list without running anything. The steps capture both arguments by reference, so the
// caller's variables must outlive the returned list.
std::vector<TstartStep> ProgramStartSteps(TstartState& state, TKartolo*& window) {
    std::vector<TstartStep> steps;
    steps.push_back({"1", "Install: Initialization failed", StartExit::GoOn, [] { return Message("step 1"); },
                     [&state] {
                         af_OS::EnsureNamedOS(kInstallationName, state.programFile);
                         nOS::EnsureOS(state.programFile);
                         InitBaseFolders(state.programFile);
                         return true;
                     }});
    steps.push_back({"1a", "", StartExit::GoOn, nullptr, [] {
                         platform::RegisterWindowMessage("wm_kartolo_command");
                         return true;
                     }});
    steps.push_back({"2", "", StartExit::GoOn, [&state] { return Message("step 2\n" + state.parameter); },
                     [&state] {
                         // Forms are compared in lower case; the text itself keeps its case, as
                         // file names on this system depend on it.
                         SetStartedWithParameters(!state.parameter.empty());
                         // Every stored printer setting is forgotten and rebuilt by the
                         // printer manager.
                         if (LowerText(state.parameter) == "clearprinters") {
                             // The word is used up here, so later steps see no parameter. The
                             // start was already recorded as one with parameters, because that
                             // call comes before the clearing.
                             ClearStoredPrinters();
                             state.parameter.clear();
                         }
                         return true;
                     }});
    // There is no failure text, so a false answer leads to the exit path without a box from the
    // step runner.
    steps.push_back({"3", "", StartExit::CloseDownPath, [] { return Message("step 3"); },
                     [] { return CheckRequiredFiles(); }});
    // The hand-off ends this program when it has started a program left to run once.
    steps.push_back({"4", "", StartExit::HandedOver, [] { return Message("step 4"); },
                     [&state] {
                         // This word is treated as if no parameter had been given, and it must be
                         // gone before the hand-off sees the parameter.
                         if (LowerText(state.parameter) == "etnyzn")
                             state.parameter.clear();
                         try {
                             // The answer is turned round: a hand-off that took place counts as a
                             // failed step, since that is how a step can stop the run. RunProgram
                             // then returns 0, as the work goes on elsewhere.
                             return !InstallerHandOff(state.parameter);
                         } catch (...) {
                             // A hand-off that failed half-way leaves this program to start.
                             state.parameter.clear();
                             // Without this catch the step runner would take the exception for a
                             // failure and leave by the hand-over exit, although no other program
                             // had taken over.
                             return true;
                         }
                     }});
    steps.push_back({"5", "", StartExit::GoOn, [] { return Message("step 5"); },
                     [&state] {
                         ShowErrorCaption = "Kartolo";
                         // No separator is added, so BaseFolder has to end with one. Step 6 and
                         // the later steps use this path, which is why it is set here.
                         state.mainIni = BaseFolder + "ktd.ini";
                         return true;
                     }});
    steps.push_back({"6", "Install: Check installation failed", StartExit::CloseDownPath,
                     [&state] { return InstallationStepMessage(state); },
                     [&state] {
                         CheckInstallation(state.mainIni, state.parameter, state.programFile,
                                           state.stepMessages);
                         // Reaching this line counts as success whatever the check found; just an
                         // exception makes the step fail.
                         return true;
                     }});
    steps.push_back({"7", "Install: printer initialization failed", StartExit::EndAtOnce,
                     [] { return Message("step 7"); },
                     [&state] {
                         // Set before the print manager is created, so that the setting is already
                         // in place while it starts.
                         PrintDiagnostics = state.stepMessages;
                         CreatePrintManager();
                         return true;
                     }});
    steps.push_back({"8", "Install: Get instance failed", StartExit::EndAtOnce,
                     [] { return Message("step 8"); },
                     [&state] {
                         CountInstances(state.mainIni);
                         return true;
                     }});
    // The catalogue is rebuilt once the instance's temporary folder exists.
    steps.push_back({"8a", "", StartExit::GoOn, nullptr, [&state] {
                         RebuildActionCatalogue(state.programFile, state.stepMessages);
                         return true;
                     }});
    steps.push_back({"10", "Install: Start up failed", StartExit::EndAtOnce,
                     [] { return Message("step 10"); },
                     [] {
                         // Preferences have to be loaded before steps 10a and 13b read them.
                         LoadPreferencesAtStart();
                         return true;
                     }});
    steps.push_back({"10a", "", StartExit::GoOn, nullptr, [&state] {
                         // Kept in the shared state because the map frame that needs it is made in
                         // step 12. If the reading throws, the value stays 0.
                         state.cleanScreen =
                             LowerText(ReadPreference("Screen:clean screen")) == "yes" ? 1 : 0;
                         return true;
                     }});
    steps.push_back({"11", "Install: Form creation failed", StartExit::EndAtOnce,
                     [] { return Message("step 11"); },
                     [&window] {
                         // Assigns the caller's pointer through the reference; the later steps and
                         // CloseDown work on this same window.
                         window = new TKartolo();
                         window->FormCreate();
                         CreateMenuStrips(window);
                         return true;
                     }});
    steps.push_back({"12", "Install: Record instance failed", StartExit::EndAtOnce,
                     [] { return Message("step 12"); },
                     [&state, &window] {
                         window->CreateMapFrame(state.cleanScreen);
                         // The handle comes from the window, so the instance cannot be published
                         // before step 11 has created it.
                         PublishInstance(window->MessageHandle());
                         return true;
                     }});
    steps.push_back({"12a", "", StartExit::GoOn, nullptr, [&window] {
                         window->SetConfigFile(PathOfConfigFile());
                         return true;
                     }});
    steps.push_back({"13", "Install: Start window failed", StartExit::EndAtOnce,
                     [] { return Message("step 13"); },
                     [&state, &window] {
                         // Receives the ini path and the parameter as the earlier steps left them,
                         // so a "clearprinters" start arrives here with an empty parameter.
                         window->StartWindow(state.mainIni, state.parameter);
                         return true;
                     }});
    steps.push_back({"13a", "", StartExit::GoOn, nullptr, [] {
                         InitShutdownTrace(BaseFolder);
                         return true;
                     }});
    // Access work later finds its server running; where there is none nothing is started and
    // nothing is said.
    steps.push_back({"13b", "", StartExit::GoOn, nullptr, [] {
                         if (LowerText(ReadPreference("Start up:Load MS Access")) == "yes")
                             StartAccessServer();
                         return true;
                     }});
    return steps;
}

// Knows nothing of what the steps do, so any list can be run. A false answer and an exception are
// treated alike, and an empty list ends as a successful start.
TstartResult RunStartSteps(const std::vector<TstartStep>& steps, bool stepMessages) {
    for (const TstartStep& step : steps) {
        // A step without a message holds an empty function, and calling that would throw, so it is
        // tested first.
        if (stepMessages && step.stepMessage)
            for (const std::string& text : step.stepMessage())
                ShowError(text);
        bool done = false;
        try {
            done = step.work();
        } catch (const std::exception&) {
            done = false;
        } catch (...) {
            // Catches what is not derived from std::exception too, so no kind of throw from a
            // step's work can get past its exit path.
            done = false;
        }
        if (done)
            continue;
        if (!step.failureText.empty())
            ShowError(step.failureText);
        // A step marked GoOn has shown its text, if it has one, and the loop moves on to the next.
        // Any other exit ends the run here, and the steps after it are not started.
        if (step.onFailure != StartExit::GoOn)
            return {step.onFailure, step.number};
    }
    // Also the result when steps have failed but were allowed to go on; their numbers are not
    // kept.
    return {StartExit::GoOn, ""};
}

// The short form serves failures in steps 3 and 6, which come before the print manager of step 7
// and the window of step 11 exist. It removes just the temporary file.
void CloseDown(TKartolo*& window, bool pathOnly) {
    if (!pathOnly) {
        try {
            TraceMessage("close down 3.1");
            // The window goes first, while the databases, the Access server and the print manager
            // it may still use are there. Deleting a null pointer does nothing, and clearing it
            // through the reference keeps the caller from holding a dead window.
            delete window;
            window = nullptr;
            // The scripts' databases close while the program's libraries are all still there.
            CloseAllDatabases();
            StopAccessServer();
            FreePrintManager();
            TraceMessage("close down 6.1");
            TraceMessage("close down 7");
        } catch (...) {
            // Close-down goes on whatever the main window's destruction threw.
        }
    }
    // Outside the guarded part, so the file is removed on both paths and also after an exception
    // above.
    DeleteFileIfThere(platform::SystemTempFolder() + "tempktd.ini");
    TraceMessage("close down 8");
}

int RunProgram(int argc, char** argv) {
    // Qt needs the application object before any widget is made. As a local of this function it is
    // destroyed after CloseDown has deleted the window.
    QApplication application(argc, argv);
    platform::SetMessagePresenter(platform::WidgetMessagePresenter());
    platform::SetInputPresenter(platform::WidgetInputPresenter());
    platform::RemoveWorkbookScratchOfDeadRuns();

    TstartState state;
    state.programFile = platform::ProgramFilePath();
    // Decided once, before the first step, so a marker file added or removed during the start
    // changes nothing.
    state.stepMessages = FileIsThere(StepMarkerOf(state.programFile));
    // QApplication has already taken the options it knows out of argc and argv, so this is the
    // first argument left for the program.
    if (argc > 1)
        state.parameter = argv[1];

    TKartolo* window = nullptr;
    const TstartResult result = RunStartSteps(ProgramStartSteps(state, window), state.stepMessages);
    if (result.exit == StartExit::HandedOver)
        return 0;
    if (result.exit == StartExit::EndAtOnce) {
        FreePrintManager();
        return 1;
    }
    if (result.exit == StartExit::CloseDownPath) {
        CloseDown(window, true);
        return 1;
    }

    if (state.stepMessages)
        ShowError("step 14");
    // A close that came among the events the start pumped has closed the window already: the
    // message loop would wait for a window that is gone.
    if (window->Closed()) {
        CloseDown(window, false);
        return 0;
    }
    // The message loop runs until the main window has closed.
    window->setAttribute(Qt::WA_QuitOnClose, true);
    window->show();
    // Returns once the window is closed. The object itself still exists then and is deleted by
    // CloseDown, and the loop's code becomes the exit code of the process.
    const int code = application.exec();
    CloseDown(window, false);
    return code;
}
