// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nConvert.h"

#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionScripts.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "platform/MessageService.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives the conversion frame through its lists and buttons, with queued answers in place of real
// pickers and a callback that records a script's text instead of running it. A test fills answers,
// clicks Button3 and compares the questions asked and the scripts handed over with stored texts.
// SetUp must first provide the temp folder and the catalogue entries. Separate tests cover target
// naming, the callback, the opening action and the frame's picture.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not matched again. The searched text must not be empty, or the loop would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The stored file is read byte for byte and not normalised, so it must hold plain line feeds and
// the TEMP/ and ROOT/ forms. A file that cannot be opened reads as empty text.
std::string Expected(const std::string& name) {
    return FileText(std::string(KTX_VECTORTOOLS_TEST_DATA) + "/convert/" + name);
}

class ConversionDialogue : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The temp folder is kept outside the fixture, so the old one is noted here for TearDown
        // to put back.
        m_savedTemp = TempFolder();
        std::filesystem::create_directories(m_folder.path() + "temp");
        std::filesystem::create_directories(m_folder.path() + "data");
        std::filesystem::create_directories(m_folder.path() + "out");
        SetTempFolder(m_folder.path() + "temp/");
        // The catalogue entries of the dialogue's action, as the program writes them.
        DispatchAction(3199, "", "", kActionDialogue);
    }
    void TearDown() override {
        SetTempFolder(m_savedTemp);
        DialogTest::TearDown();
    }

    // The frame with pickers that answer from the lists below and a callback that keeps each
    // script it is handed.
    std::unique_ptr<TConvert> Frame() {
        auto frame = std::make_unique<TConvert>(CatalogueIniPath(), "Action 3199", [this] {
            // The text is copied during the callback, because the frame deletes its layer script
            // afterwards. It is recorded before onRun, so onRun sees a size of 1 during the first
            // run.
            scriptsRun.push_back(Normalised(FileText(PendingWizardScript)));
            scriptNames.push_back(PendingWizardScript);
            if (onRun)
                onRun();
            // RunScriptThroughCallback gives 0 for a null callback even after a 1, so a run has to
            // report its own success here.
            WizardScriptResult = 1;
        });
        // Two things cancel a question and leave name alone: an empty string at the front, which
        // is used up, and an exhausted queue. Otherwise the front answer is handed out and
        // removed, so answers must stand in the order of the questions.
        auto answer = [this](std::string& name) {
            if (answers.empty() || answers.front().empty()) {
                if (!answers.empty())
                    answers.erase(answers.begin());
                return false;
            }
            name = answers.front();
            answers.erase(answers.begin());
            ++choices;
            return true;
        };
        // The question is noted before it is answered, so a cancelled one is recorded too.
        frame->Pickers.chooseFile = [answer, this](int slot, std::string& name, const std::string& types) {
            asked.push_back("file " + std::to_string(slot) + " " + types);
            return answer(name);
        };
        frame->Pickers.chooseOrNameFile = [answer, this](int slot, std::string& name,
                                                         const std::string& types) {
            asked.push_back("file or name " + std::to_string(slot) + " " + types);
            return answer(name);
        };
        frame->Pickers.chooseFolder = [answer, this](int slot, std::string& folder) {
            asked.push_back("folder " + std::to_string(slot));
            return answer(folder);
        };
        frame->Pickers.chooseSaveFolder = [answer, this](int slot, std::string& folder) {
            asked.push_back("save folder " + std::to_string(slot));
            return answer(folder);
        };
        return frame;
    }

    // Rows are found by the type code in their UserRole data. A code that is not listed leaves the
    // current row as it was.
    static void Select(QListWidget* list, int32_t code) {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toInt() == code)
                list->setCurrentRow(row);
    }
    // Qt sends no click for a row set from code, so the click handlers are called directly.
    static void Choose(TConvert& frame, int32_t source, int32_t target) {
        Select(frame.sourcelist, source);
        frame.sourcelistClick();
        Select(frame.targetlist, target);
        frame.targetlistClick();
    }

    // The temp folder lies inside the root, so its longer path is replaced first. With a root of
    // /t/x/, /t/x/temp/list.txt becomes TEMP/list.txt; the other order would give
    // ROOT/temp/list.txt.
    std::string Normalised(const std::string& text) const {
        return Replaced(Replaced(Replaced(text, "\r\n", "\n"), m_folder.path() + "temp/", "TEMP/"),
                        m_folder.path(), "ROOT/");
    }
    std::string Data(const std::string& name) { return m_folder.write("data/" + name, "0\nSECTION\n"); }

    std::vector<std::string> answers;
    std::vector<std::string> asked;
    std::vector<std::string> scriptsRun;
    std::vector<std::string> scriptNames;
    std::function<void()> onRun;
    int choices = 0;

private:
    std::string m_savedTemp;
};

struct FormatPair {
    int32_t source;
    int32_t target;
    bool dataBox;
    bool decimals;
};

// The table box opens when exactly one format carries a table: DXF to shape qualifies, shape to
// MIF (both) and drawing to DXF (neither) do not. In these pairs the decimals are open for MIF and
// DXF targets and closed for shape and drawing.
TEST_F(ConversionDialogue, AttributeDataOnlyWhenOneSideCarriesATable) {
    const FormatPair pairs[] = {
        {FileTypeShape, FileTypeMif, false, true}, // both carry tables
        {FileTypeDxf, FileTypeShape, true, false},   {FileTypeShape, FileTypeDxf, true, true},
        {FileTypeDrawing, FileTypeDxf, false, true}, {FileTypeDrawing, FileTypeDrawing, false, false},
    };
    auto frame = Frame();
    EXPECT_EQ(frame->sourcelist->count(), 14);
    EXPECT_EQ(frame->targetlist->count(), 8);
    EXPECT_EQ(frame->sourcelist->item(0)->text().toStdString(), FileTypeFilter(FileTypeDrawing));
    EXPECT_EQ(frame->decplaceBox->count(), 11);
    EXPECT_EQ(frame->decplaceBox->currentText(), "6");
    EXPECT_EQ(frame->ComboBox1->currentText(), "Single file conversion");
    // One frame serves the whole table, so the boxes must switch off again as well as on.
    for (const FormatPair& pair : pairs) {
        Choose(*frame, pair.source, pair.target);
        SCOPED_TRACE(FileTypeExtension(pair.source) + " to " + FileTypeExtension(pair.target));
        EXPECT_EQ(frame->Databox->isEnabled(), pair.dataBox);
        EXPECT_EQ(frame->decplaceBox->isEnabled(), pair.decimals);
        EXPECT_EQ(frame->Label3->isEnabled(), pair.decimals);
    }
    Choose(*frame, FileTypeShape, FileTypeMif);
    EXPECT_EQ(frame->ImportCode(), 3103);
    EXPECT_EQ(frame->ExportCode(), 3154);
}

TEST_F(ConversionDialogue, OneFileBecomesOneConversionStep) {
    auto frame = Frame();
    Choose(*frame, FileTypeDrawing, FileTypeShape);
    frame->Databox->setChecked(true);
    frame->decplaceBox->setCurrentIndex(10);
    // The answers follow the questions: source, then the table because Databox is ticked, then the
    // target, which is a name with no file behind it yet.
    answers = {Data("roads.dra"), Data("roads.dbf"), m_folder.path() + "out/roads.shp"};
    frame->Button3->click();
    EXPECT_EQ(asked, (std::vector<std::string>{"file 5 dra", "file 5 dbf", "file or name 12 shp"}));
    ASSERT_EQ(scriptsRun.size(), 1u);
    EXPECT_EQ(scriptNames[0], TempFolder() + "convert.txt");
    EXPECT_EQ(scriptsRun[0], Expected("single_dra_to_shp.txt"));

    // Again without the table, to 0 decimal places: the step is written afresh.
    frame->Databox->setChecked(false);
    frame->decplaceBox->setCurrentIndex(0);
    // With Databox clear no table is asked for; a table path left in the queue would be taken as
    // the target.
    answers = {Data("roads.dra"), m_folder.path() + "out/roads.shp"};
    frame->Button3->click();
    ASSERT_EQ(scriptsRun.size(), 2u);
    EXPECT_EQ(scriptsRun[1], Expected("single_dra_to_shp_no_table.txt"));
}

TEST_F(ConversionDialogue, AFolderOfDxfFilesGivesThreeStepsPerFileWithTheChosenLayers) {
    for (const char* name : {"roads.v1.dxf", "roads.v2.dxf", "rivers.dxf"})
        Data(name);
    m_folder.write("data/notes.txt", "not a drawing\n");
    auto frame = Frame();
    Choose(*frame, FileTypeDxf, FileTypeShape);
    frame->ComboBox1->setCurrentIndex(1);
    // The layer choice: the one-step script lists the first file's layers for picking.
    onRun = [this] {
        // The callback runs nothing, so the layer list the first script would produce is written
        // by hand. The temporary stream closes with the statement, which puts the list on disk
        // before the frame goes on.
        if (scriptsRun.size() == 1)
            std::ofstream(TempFolder() + "list.txt") << "ROADS\nRIVERS\n";
    };
    answers = {m_folder.path() + "data/", m_folder.path() + "out/"};
    frame->Button3->click();
    EXPECT_EQ(asked, (std::vector<std::string>{"folder 5", "save folder 12"}));
    ASSERT_EQ(scriptsRun.size(), 2u);
    EXPECT_EQ(scriptsRun[0], Expected("dxf_layers.txt"));
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + "convert1.txt")) << "the layer script is deleted";
    EXPECT_EQ(scriptsRun[1], Expected("folder_dxf_to_shp.txt"));

    // With attribute data each import step also names the table beside its target.
    frame->Databox->setChecked(true);
    answers = {m_folder.path() + "data/", m_folder.path() + "out/"};
    frame->Button3->click();
    ASSERT_EQ(scriptsRun.size(), 4u);
    std::string table;
    // The script file itself is read here, so its paths are real ones and not ROOT/ forms. At
    // three steps a file, steps 1 to 3 belong to rivers, 4 to 6 to roads.v1 and 7 to 9 to
    // roads.v2.
    IniText(scriptNames[3], "step 4", "database", table);
    EXPECT_EQ(table, m_folder.path() + "out/roads.v1.dbf");
    IniText(scriptNames[3], "step 5", "database", table);
    EXPECT_EQ(table, "none") << "only the import steps";
}

TEST_F(ConversionDialogue, AnEmptyFolderOrACancelledChoiceRunsNothing) {
    auto frame = Frame();
    Choose(*frame, FileTypeDxf, FileTypeShape);
    frame->ComboBox1->setCurrentIndex(1);
    // SetUp made the data folder but nothing is in it yet, so both questions are answered and the
    // search finds nothing.
    answers = {m_folder.path() + "data/", m_folder.path() + "out/"};
    frame->Button3->click();
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "No files found");

    // From here the folder holds a drawing, so the folder cases below stop because of the cancel
    // and not for want of files.
    Data("roads.dra");
    Choose(*frame, FileTypeDrawing, FileTypeShape);
    frame->Databox->setChecked(true);
    struct Cancel {
        int mode;
        std::vector<std::string> answers; // an empty answer cancels that choice
    };
    const Cancel cancels[] = {
        {0, {""}},
        {0, {m_folder.path() + "data/roads.dra", ""}},
        {0, {m_folder.path() + "data/roads.dra", m_folder.path() + "data/roads.dbf", ""}},
        {1, {""}},
        {1, {m_folder.path() + "data/", ""}},
    };
    for (const Cancel& cancel : cancels) {
        frame->ComboBox1->setCurrentIndex(cancel.mode);
        answers = cancel.answers;
        frame->Button3->click();
        // An empty queue shows that the questions went on up to the cancelled one; stopping sooner
        // would leave answers behind.
        EXPECT_TRUE(answers.empty());
    }
    EXPECT_TRUE(scriptsRun.empty());
}

TEST_F(ConversionDialogue, TigerSourcesAskForTheTigerOptions) {
    auto frame = Frame();
    Choose(*frame, FileTypeTigerLine, FileTypeDrawing);
    answers = {Data("county.rt1"), m_folder.path() + "out/county.dra"};
    std::string caption;
    // The click below does not return while the options are open, so the reaction to them is set
    // up first.
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    frame->Button3->click();
    EXPECT_EQ(caption, "Import Tiger line file");
    ASSERT_EQ(scriptsRun.size(), 1u);
    EXPECT_EQ(scriptsRun[0], Expected("single_rt1_to_dra.txt"));

    // Both paths are answered again, so the options dialogue is what stops this run.
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    answers = {Data("county.rt1"), m_folder.path() + "out/county.dra"};
    frame->Button3->click();
    EXPECT_EQ(scriptsRun.size(), 1u) << "cancelled options run nothing";
}

// With the cut at the last dot, roads.v2.dxf keeps its v2. A folder without a closing slash gets
// one, and the source folder is dropped whether written with slashes or backslashes.
TEST(FolderTargetName, CutsTheNameBeforeItsLastDot) {
    EXPECT_EQ(FolderTargetName("/maps/out/", "/maps/in/roads.v2.dxf", "shp"), "/maps/out/roads.v2.shp");
    EXPECT_EQ(FolderTargetName("/maps/out", "/maps/in/roads.dxf", "shp"), "/maps/out/roads.shp");
    EXPECT_EQ(FolderTargetName("/maps/out/", "c:\\in\\old.dxf", "dbf"), "/maps/out/old.dbf");
}

TEST_F(ConversionDialogue, TheCallbackRunsTheScriptAndGivesItsResult) {
    // The result starts at 1, so the 0 below shows that it is reset even without a callback. The
    // script's name is stored all the same.
    PendingWizardScript.clear();
    WizardScriptResult = 1;
    EXPECT_EQ(RunScriptThroughCallback("a.txt", nullptr), 0) << "nothing ran";
    EXPECT_EQ(PendingWizardScript, "a.txt");

    // Unlike the fixture's callback, the one below really runs its script, whose single step with
    // code 1301 deletes the file named in source.
    const std::string doomed = m_folder.write("data/doomed.dra", "x");
    const std::string script = m_folder.write(
        "temp/delete.txt", "[script]\ntype=action\nsteps=1\nno waiting=yes\n[step 1]\ncode=1301\n"
                           "source=" +
                               doomed + "\n");
    EXPECT_EQ(RunScriptThroughCallback(script, [] { TscriptRun().Run(); }), 1);
    EXPECT_FALSE(std::filesystem::exists(doomed));
}

// The action opens the dialogue: "Quit" closes it, there is no Cancel.
TEST_F(ConversionDialogue, ActionOpensTheDialogueUntilQuit) {
    // SetUp wrote these entries, so they are removed to make the action write them itself.
    IniDeleteKey(CatalogueIniPath(), "Action 3199", "");
    // Checks inside the callback prove nothing if no dialogue opens, so this flag records that
    // they were reached.
    bool seen = false;
    testsupport::WhenModalShows([&seen](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        EXPECT_EQ(shell->windowTitle(), "Vector file conversion");
        EXPECT_EQ(shell->OKBut->text(), "Quit");
        EXPECT_FALSE(shell->CancelBut->isVisible());
        auto* frame = dynamic_cast<TConvert*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->sourcelist->count(), 14) << "the catalogue's entries are written when missing";
        seen = true;
        shell->OKBut->click();
    });
    const std::string script = m_folder.write("temp/open.txt", "[step 1]\ncode=3199\n");
    EXPECT_EQ(DispatchAction(3199, script, "step 1", kActionRun), kActionDone);
    EXPECT_TRUE(seen);
}

// The dialogue as the action shows it: "Quit" and no Cancel.
TEST_F(ConversionDialogue, FrameLooksAsBefore) {
    // The shell gets by hand the caption and buttons that the action gives it. No callback is
    // needed, as nothing is converted, and GoldenMismatch returns an empty text when the pictures
    // agree.
    TKTdlg dialog;
    dialog.setWindowTitle("Vector file conversion");
    dialog.CancelBut->hide();
    dialog.OKBut->setText("Quit");
    dialog.PlaceFrame(new TConvert(CatalogueIniPath(), "Action 3199", nullptr));
    EXPECT_EQ(testsupport::GoldenMismatch(Picture(&dialog),
                                          std::string(KTX_VECTORTOOLS_TEST_DATA) + "/vector_conversion.png"),
              "");
}

} // namespace
