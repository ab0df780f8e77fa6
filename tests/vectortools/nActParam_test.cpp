// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nActParam.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "platform/Screen.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ActionParameters : public testsupport::DialogTest {
protected:
    // Reads back from the file itself, so the tests check what was stored and not what the dialog
    // holds.
    std::string Key(const std::string& file, const std::string& section, const std::string& key) {
        std::string value;
        IniText(file, section, key, value);
        return value;
    }
};

// The rows follow their entries; OK writes the values and makes them the next defaults.
TEST_F(ActionParameters, RowsShowTheEntriesAndOkWritesTheValuesAndTheNewDefaults) {
    // An entry is label, key, type letter and default, separated by commas. What follows depends
    // on the letter: R may name a unit, and L lists its choices, with the default as an index into
    // them counted from 0.
    const std::string catalogue =
        m_folder.write("codes.ini", "[Action 3203]\nparams=4\nparam 1=Snap distance,snap,R,1,metres\n"
                                    "param 2=Units,units,L,0,metres,kilometres,yards,feet,miles\n"
                                    "param 3=Remove lines,lines,B,no\nparam 4=Name,name,S,abc\n");
    const std::string script = m_folder.file("script.txt");
    // The handler has to be in place before EditActionParameters is called, because that call does
    // not return until the dialog is closed.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        EXPECT_EQ(shell->windowTitle(), "Tidy");
        auto* frame = dynamic_cast<TActParam*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->Rows.size(), 4u);
        // The record is const but the widgets it points to are not, so the text can still be
        // changed through it.
        const fieldRec& snap = frame->Rows[0];
        EXPECT_EQ(snap.edit->text(), "1");
        EXPECT_EQ(snap.edit->width(), 150);
        ASSERT_NE(snap.unitLabel, nullptr);
        EXPECT_EQ(snap.unitLabel->text(), "metres");
        EXPECT_EQ(frame->Rows[1].list->currentText(), "metres");
        EXPECT_FALSE(frame->Rows[2].check->isChecked());
        snap.edit->setText("2.5");
        // Index 3 counts from 0: metres, kilometres, yards, feet.
        frame->Rows[1].list->setCurrentIndex(3);
        frame->Rows[2].check->setChecked(true);
        // The click comes last, as OK takes over what the rows hold at that moment.
        shell->OKBut->click();
    });
    EXPECT_TRUE(EditActionParameters(3203, "Tidy", catalogue, script, "step 1"));
    EXPECT_EQ(Key(script, "step 1", "code"), "3203");
    // The step gets the number with six decimals, while the catalogue below keeps the text as
    // typed, 2.5.
    EXPECT_EQ(Key(script, "step 1", "snap"), "2.500000");
    // The step stores the chosen word, the catalogue its index 3, followed by the full list of
    // choices.
    EXPECT_EQ(Key(script, "step 1", "units"), "feet");
    EXPECT_EQ(Key(script, "step 1", "lines"), "yes");
    // A row the user left alone is written too, with its default.
    EXPECT_EQ(Key(script, "step 1", "name"), "abc");
    // The rewritten entry ends with the new value; the unit is not repeated after it.
    EXPECT_EQ(Key(catalogue, "Action 3203", "param 1"), "Snap distance,snap,R,2.5");
    EXPECT_EQ(Key(catalogue, "Action 3203", "param 2"), "Units,units,L,3,metres,kilometres,yards,feet,miles");
    EXPECT_EQ(Key(catalogue, "Action 3203", "param 3"), "Remove lines,lines,B,yes");
}

TEST_F(ActionParameters, WithoutEntriesNothingIsAskedAndCancelWritesOnlyTheCode) {
    const std::string catalogue = m_folder.write("codes.ini", "[Action 3202]\nparam 1=Minimum,min,R,0\n");
    const std::string script = m_folder.file("script.txt");
    // The catalogue has no section for 3999, so no dialog opens and no handler is needed. The
    // result is still true and the step still gets its code.
    EXPECT_TRUE(EditActionParameters(3999, "None", catalogue, script, "step 1"));
    EXPECT_EQ(Key(script, "step 1", "code"), "3999");

    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    // The code is in the script even though the user cancels, so a section with a code does not
    // prove that its parameters were confirmed.
    EXPECT_FALSE(EditActionParameters(3202, "Remove", catalogue, script, "results"));
    EXPECT_EQ(Key(script, "results", "code"), "3202");
    // The step has no value of its own here: reading it gives none and not the catalogue's default
    // 0.
    EXPECT_EQ(Key(script, "results", "min"), "none");
    EXPECT_EQ(Key(catalogue, "Action 3202", "param 1"), "Minimum,min,R,0");
}

// One entry of each type letter: the row it builds, what the user does, the value written into
// the step and the entry the catalogue keeps afterwards.
struct TypeCase {
    // The text after "param 1=" in a catalogue that holds this entry alone.
    const char* entry;
    // The number the row carries for its letter: I 0, R 1, S 2, F 3, C 4, L 5, B 6 and V 7.
    int type;
    // Runs before change, while the row still shows the default.
    std::function<void(fieldRec&)> check;
    // Stands in for the user. The file rows are set through their label, because a click on the
    // browse button would not choose a name by itself.
    std::function<void(fieldRec&)> change;
    const char* key;
    // What the step holds under the key. It can differ from the text in the row: 0.25 becomes
    // 0.250000, and the colour 0x0000FF is written in decimal as 255.
    const char* written;
    // The whole entry after OK. The lower-case s comes back as S, and for C the value takes the
    // place of the fourth field. F and V keep their file type and have the name after it, even
    // where there was none before, as in the V case.
    const char* rewritten;
};

TEST_F(ActionParameters, EveryTypeLetterBuildsItsRowAndWritesItsValue) {
    const TypeCase cases[] = {
        {"Columns,columns,I,1", 0,
         [](fieldRec& row) {
             EXPECT_EQ(row.edit->text(), "1");
             EXPECT_EQ(row.edit->width(), 100);
         },
         [](fieldRec& row) { row.edit->setText("7"); }, "columns", "7", "Columns,columns,I,7"},
        {"Snap distance,snap,R,1,metres", 1,
         [](fieldRec& row) {
             EXPECT_EQ(row.edit->text(), "1");
             EXPECT_EQ(row.edit->width(), 150);
             ASSERT_NE(row.unitLabel, nullptr);
             EXPECT_EQ(row.unitLabel->text(), "metres");
         },
         [](fieldRec& row) { row.edit->setText("0.25"); }, "snap", "0.250000", "Snap distance,snap,R,0.25"},
        {"Name,name,s,abc,letters", 2,
         [](fieldRec& row) {
             EXPECT_EQ(row.edit->text(), "abc");
             EXPECT_EQ(row.edit->width(), 350 - 32) << "a text box spans the frame";
         },
         [](fieldRec& row) { row.edit->setText("north, south"); }, "name", "north, south",
         "Name,name,S,north, south"},
        {"Cutter file,cutter,F,dra,old.dra", 3,
         [](fieldRec& row) {
             ASSERT_NE(row.browse, nullptr);
             EXPECT_EQ(row.browse->text(), "Cutter file");
             EXPECT_EQ(row.fileLabel->text(), "old.dra");
         },
         [](fieldRec& row) { row.fileLabel->setText("new.dra"); }, "cutter", "new.dra",
         "Cutter file,cutter,F,dra,new.dra"},
        {"Result file,result,V,txt", 7, [](fieldRec& row) { EXPECT_EQ(row.fileLabel->text(), ""); },
         [](fieldRec& row) { row.fileLabel->setText("out.txt"); }, "result", "out.txt",
         "Result file,result,V,txt,out.txt"},
        {"Line colour,colour,C,Colour of the lines", 4,
         [](fieldRec& row) {
             ASSERT_NE(row.colourChooser, nullptr);
             EXPECT_EQ(row.colour, 0u) << "black at first";
         },
         [](fieldRec& row) { row.colour = 0x0000FF; }, "colour", "255", "Line colour,colour,C,255"},
        {"Units,units,L,0,metres,kilometres,yards,feet,miles", 5,
         [](fieldRec& row) { EXPECT_EQ(row.list->currentText(), "metres"); },
         [](fieldRec& row) { row.list->setCurrentIndex(3); }, "units", "feet",
         "Units,units,L,3,metres,kilometres,yards,feet,miles"},
        {"Remove lines,lines,B,no", 6, [](fieldRec& row) { EXPECT_FALSE(row.check->isChecked()); },
         [](fieldRec& row) { row.check->setChecked(true); }, "lines", "yes", "Remove lines,lines,B,yes"},
    };
    // The script file is not cleared between the cases. That does no harm because each case has
    // its own key, which a new case must keep to.
    for (const TypeCase& each : cases) {
        SCOPED_TRACE(each.entry);
        // Writing the catalogue again removes the entry rewritten by the case before.
        const std::string catalogue =
            m_folder.write("codes.ini", std::string("[Action 3999]\nparam 1=") + each.entry + "\n");
        const std::string script = m_folder.file("script.txt");
        // Capturing by reference works because the dialog opens and closes within this pass of the
        // loop, while the case is still alive.
        testsupport::WhenModalShows([&each](QWidget* modal) {
            auto* shell = static_cast<TKTdlg*>(modal);
            auto* frame = dynamic_cast<TActParam*>(shell->HostedFrame);
            ASSERT_NE(frame, nullptr);
            ASSERT_EQ(frame->Rows.size(), 1u);
            EXPECT_EQ(frame->Rows[0].type, each.type);
            each.check(frame->Rows[0]);
            each.change(frame->Rows[0]);
            shell->OKBut->click();
        });
        EXPECT_TRUE(EditActionParameters(3999, "Types", catalogue, script, "step 1"));
        EXPECT_EQ(Key(script, "step 1", each.key), each.written);
        EXPECT_EQ(Key(catalogue, "Action 3999", "param 1"), each.rewritten);
    }
}

TEST_F(ActionParameters, ManyRowsNeverMakeTheFrameTallerThanTheScreen) {
    // Thirty entries from v1 to v30, far more than a small dialog needs, so that the height limit
    // has something to limit.
    std::string section = "[Action 3998]\n";
    for (int k = 1; k <= 30; ++k)
        section += "param " + std::to_string(k) + "=Value " + std::to_string(k) + ",v" + std::to_string(k) +
                   ",R,1\n";
    const std::string catalogue = m_folder.write("codes.ini", section);
    // The frame is built without its dialog, since only the rows and the height matter here.
    TActParam frame;
    // The catalogue has to be set before BuildRows, which reads the entries from it.
    frame.SetCatalogue(catalogue, 3998);
    ASSERT_TRUE(frame.BuildRows(3998));
    EXPECT_EQ(frame.Rows.size(), 30u);
    // The limit leaves 100 pixels of the screen free, and it must not cost rows: all thirty exist.
    EXPECT_LE(frame.height(), platform::ScreenHeight() - 100);

    // The same file now holds two check boxes; the path in catalogue stays valid for the second
    // frame.
    m_folder.write("codes.ini", "[Action 3998]\nparam 1=A,a,B,no\nparam 2=B,b,B,no\n");
    TActParam small;
    small.SetCatalogue(catalogue, 3998);
    ASSERT_TRUE(small.BuildRows(3998));
    // Two check box rows give exactly 74, so a short frame takes the height its rows need and is
    // not stretched towards the limit.
    EXPECT_EQ(small.height(), 4 + 20 + 20 + 30);
}

TEST_F(ActionParameters, BoxActionsProposeTheSourcesExtents) {
    const std::string source = m_folder.file("box.dra");
    {
        // The inner block ends the writer's life before the dialog reads the extents from the
        // file.
        Tvector out;
        ASSERT_TRUE(out.CreateFile(source));
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        // The two nodes span x from 1 to 5.5 and y from 2 to 7, four different numbers, so a
        // mix-up of the sides would show.
        AddObjectNode(line.get(), 1, 2);
        AddObjectNode(line.get(), 5.5, 7);
        ASSERT_TRUE(out.WriteObject(line.get()));
        ASSERT_TRUE(out.Close());
    }
    // The defaults are 0, which is neither of the values expected in the rows, so these must come
    // from the source.
    const std::string catalogue =
        m_folder.write("codes.ini", "[Action 3301]\nparam 1=Minimum x,min x,R,0,metres\n"
                                    "param 2=Maximum y,max y,R,0,metres\n");
    // The source is taken from the step in the script; EditActionParameters gets no argument for
    // it.
    const std::string script = m_folder.write("script.txt", "[step 1]\nsource=" + source + "\n");
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TActParam*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->Rows[0].edit->text(), "1.000000");
        EXPECT_EQ(frame->Rows[1].edit->text(), "7.000000");
        shell->OKBut->click();
    });
    EXPECT_TRUE(EditActionParameters(3301, "Box", catalogue, script, "step 1"));
    // The four extents are stored as keys of their own in the action's section, including min y
    // and max x, which no entry asks for.
    EXPECT_EQ(Key(catalogue, "Action 3301", "min x"), "1.000000");
    EXPECT_EQ(Key(catalogue, "Action 3301", "min y"), "2.000000");
    EXPECT_EQ(Key(catalogue, "Action 3301", "max x"), "5.500000");
    // The script gets the value through the second entry when OK is pressed, not from the extents
    // directly.
    EXPECT_EQ(Key(script, "step 1", "max y"), "7.000000");
}

TEST_F(ActionParameters, TheListChooserKeepsOnlyAPartialSelection) {
    const std::string list = m_folder.write("layers.txt", "A\r\nB\r\nC\r\nD\r\nE\r\n");
    const std::string result = m_folder.file("picked.txt");
    struct Case {
        const char* label;
        // Positions in the list counted from 0, so 1 and 3 are B and D.
        std::vector<int> picked;
        // Selects everything by the button; picked is then left empty.
        bool all;
        const char* expected; // nullptr: no result file
    };
    const Case cases[] = {
        {"two of five", {1, 3}, false, "B\r\nD\r\n"},
        {"all five", {}, true, nullptr},
        {"none", {}, false, nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // An old result must not survive: it is either replaced by the selection or removed.
        m_folder.write("picked.txt", "stale\n");
        testsupport::WhenModalShows([&each](QWidget* modal) {
            auto* shell = static_cast<TKTdlg*>(modal);
            EXPECT_EQ(shell->windowTitle(), "Select layers");
            auto* frame = dynamic_cast<TActDlg*>(shell->HostedFrame);
            ASSERT_NE(frame, nullptr);
            ASSERT_EQ(frame->List->count(), 5);
            // Selecting all and then clearing tries both buttons and leaves each case with nothing
            // selected, whatever the list began with.
            frame->selBut->click();
            frame->deSelBut->click();
            if (each.all)
                frame->selBut->click();
            for (const int k : each.picked)
                frame->List->item(k)->setSelected(true);
            shell->OKBut->click();
        });
        // The result is true for each of the three cases, so it says only that OK was pressed.
        // Whether lines were picked shows in the result file. The first argument does not reach
        // the window title, which is checked above.
        EXPECT_TRUE(SelectListLines("ignored", list, result));
        // Selecting all and selecting none end alike, without a file, so a caller cannot tell the
        // two apart from the result.
        if (each.expected)
            EXPECT_EQ(m_folder.read("picked.txt"), each.expected);
        else
            EXPECT_FALSE(FileIsThere(result));
    }
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(SelectListLines("ignored", list, result));
}

TEST_F(ActionParameters, FramesLookAsBefore) {
    const std::string catalogue = m_folder.write(
        "codes.ini",
        "[Action 3220]\nparam 1=Number of columns,columns,I,1\nparam 2=Column spacing,column spacing,R,100\n"
        "param 3=Units,units,L,0,metres,kilometres,yards,feet,miles\n"
        "param 4=With labels,with labels,B,no\nparam 5=Label height,label height,R,10,metres\n");
    auto* frame = new TActParam;
    frame->SetCatalogue(catalogue, 3220);
    ASSERT_TRUE(frame->BuildRows(3220));
    // GoldenMismatch gives an empty text when the picture agrees with the stored one, so a failure
    // prints its description of the difference. A deliberate change to the layout needs a new
    // stored picture.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Generate duplicate objects"),
                                          std::string(KTX_VECTORTOOLS_TEST_DATA) + "/action_parameters.png"),
              "");
    const std::string list = m_folder.write("layers.txt", "ROADS\nRIVERS\nWOODS\n");
    auto* chooser = new TActDlg;
    // The list is loaded straight into the frame, without SelectListLines, so no dialog waits for
    // an answer.
    chooser->LoadList(list);
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(chooser, "Select layers"),
                                          std::string(KTX_VECTORTOOLS_TEST_DATA) + "/select_layers.png"),
              "");
}

} // namespace
