// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TSplit.h"

#include "base/nKTdlg.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Checks how style keys are turned into file names and how the dividing frame reacts to its style
// set box. The name test calls a plain function and therefore needs no fixture; the frame tests
// use the dialog fixture as it is. The last test compares a picture of the frame with a stored
// one.
class DivideDrawing : public testsupport::DialogTest {};

TEST(StyleFileNames, KeysBecomeNamesInsideTheFolderAndStayApart) {
    struct Case {
        const char* label;
        std::vector<std::string> keys;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"plain names and numbers stay", {"12", "3", "roads"}, {"12", "3", "roads"}},
        {"separators are replaced", {"a/b", "c\\d", "e:f"}, {"a_b", "c_d", "e_f"}},
        {"no climbing out or hiding", {"..", "../x", ".hidden", "a..b"}, {"__", "___x", "_hidden", "a__b"}},
        {"control characters and empty keys", {"tab\there", ""}, {"tab_here", "_"}},
        {"keys that come out alike are kept apart", {"a/b", "a_b", "a\\b"}, {"a_b", "a_b_2", "a_b_3"}},
    };
    // Each row is passed in one call, because the suffixes _2 and _3 depend on which names were
    // already given out within the same list.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(StyleFileNames(each.keys), each.names);
    }
    // Both keys begin with 200 or more x and are cut to the same text, the second before its
    // two-byte last letter is reached. The cut is measured in bytes.
    const std::vector<std::string> names =
        StyleFileNames({std::string(300, 'x'), std::string(200, 'x') + "\xC3\xA9"});
    EXPECT_LE(names[0].size(), 120u);
    EXPECT_EQ(names[1], names[0] + "_2") << "cut names that meet are kept apart too";
}

TEST_F(DivideDrawing, TheStyleSetChoiceFollowsTheBox) {
    TSplit frame;
    EXPECT_FALSE(frame.Button3->isEnabled());
    frame.SetStyleSet("names.stl");
    frame.CheckBox1->setChecked(true);
    // In Qt setChecked does not emit clicked, so the test calls the click handler itself.
    frame.CheckBox1Click();
    EXPECT_TRUE(frame.Button3->isEnabled());
    EXPECT_EQ(frame.Label3->text(), "names.stl");
    frame.CheckBox1->setChecked(false);
    frame.CheckBox1Click();
    EXPECT_FALSE(frame.Button3->isEnabled());
    // Unticking clears the name as well, so ticking the box again does not bring the old style set
    // back by itself.
    EXPECT_EQ(frame.Label3->text(), "") << "the style set is forgotten";
    frame.ComboBox1->setCurrentIndex(2);
    EXPECT_EQ(frame.ComboBox1->currentText(), "shp");
}

TEST_F(DivideDrawing, FrameLooksAsBefore) {
    auto* frame = new TSplit;
    frame->SetSource("roads.dra");
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Divide DRA file"),
                                          std::string(KTX_VECTORTOOLS_TEST_DATA) + "/divide_drawing.png"),
              "");
}

} // namespace
