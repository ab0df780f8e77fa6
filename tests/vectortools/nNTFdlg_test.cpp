// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nNTFdlg.h"

#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/NtfFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

using testsupport::NtfFileBuilder;

// A general feature file whose feature codes 0 to 9 are listed in order.
std::string TenFeatureClasses() {
    NtfFileBuilder file;
    file.Volume(2, 210).Database("OSCAR_NETWORK");
    // Codes rise from 0 in steps of one, so a row's place in the list equals its code. The
    // selection tests depend on this.
    for (int code = 0; code < 10; ++code)
        file.FeatureClass(code, "Class " + std::to_string(code));
    return file.Section(0, 0).End().Bytes();
}

std::string Themed() {
    NtfFileBuilder file;
    file.Volume(2).Database("MERIDIAN_01");
    file.FeatureClass(6001, "Motorway");
    return file.Section(0, 0).End().Bytes();
}

std::string HeightGrid() {
    return testsupport::LandrangerGrid();
}

// Each test writes made-up file bytes into the test folder, gives the path to the options frame
// and then looks at its controls or at the keys it saved. Script and Key are the two ends of that
// saving: one writes a script with a single step, the other reads a key of that step back from
// disk.
class NtfOptions : public testsupport::DialogTest {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        return m_folder.write(name, bytes);
    }
    // Every call overwrites the same ntf.act, so keys saved in an earlier round do not carry over
    // into the next.
    std::string Script(const std::string& step) { return m_folder.write("ntf.act", "[step 1]\n" + step); }
    static std::string Key(const std::string& file, const std::string& key) {
        std::string value;
        IniLongText(file, "step 1", key, value);
        return value;
    }
};

// A row names a product and the controls expected for it. The bytes come from a plain function
// pointer, to which lambdas without captures convert, so a file is built only when its row is
// reached. The label count is compared just for rows that offer a label choice.
struct ProductRow {
    const char* label;
    std::string (*bytes)();
    bool featureList;
    const char* listLabel;
    bool labelChoice;
    bool idChoice;
    int labelItems;
};

TEST_F(NtfOptions, EachProductShowsItsOwnControls) {
    const ProductRow rows[] = {
        {"general features", TenFeatureClasses, true, "Feature codes", false, false, 0},
        {"area types", [] { return testsupport::BoundaryLine(2001); }, true, "Area types", false, false, 0},
        {"address points", [] { return testsupport::PostalPoints("ADDRESS_POINT"); }, false, "", true, true,
         4},
        {"postcode points", [] { return testsupport::PostalPoints("CODE_POINT"); }, false, "", true, false,
         4},
        {"themed data", Themed, false, "", true, false, 5},
    };
    for (const ProductRow& row : rows) {
        SCOPED_TRACE(row.label);
        TNTFdlg frame;
        // Qt reports a child widget as visible only when its window is shown, so without this
        // every isVisible check would answer false.
        frame.show();
        // The same content is loaded twice under two paths. A label list that was added to instead
        // of refilled would then hold twice the expected number of items.
        frame.ShowFile(Write("in.ntf", row.bytes()));
        // A new name each time, so that the frame opens each file.
        frame.ShowFile(Write(std::string(row.label) + ".ntf", row.bytes()));
        EXPECT_EQ(frame.FeatureList->isVisible(), row.featureList);
        EXPECT_EQ(frame.Button1->isVisible(), row.featureList);
        if (row.featureList)
            EXPECT_EQ(frame.Label4->text().toStdString(), row.listLabel);
        EXPECT_EQ(frame.ComboBox1->isVisible(), row.labelChoice);
        EXPECT_EQ(frame.Label9->isVisible(), row.labelChoice);
        EXPECT_EQ(frame.ComboBox2->isVisible(), row.idChoice);
        EXPECT_EQ(frame.Label10->isVisible(), row.idChoice);
        if (row.labelChoice) {
            EXPECT_EQ(frame.ComboBox1->count(), row.labelItems);
            EXPECT_EQ(frame.ComboBox1->currentIndex(), 0);
        }
    }
}

TEST_F(NtfOptions, HeaderLabelsAndTheFileIsReadOnlyOnce) {
    TNTFdlg frame;
    const std::string path = Write("oscar.ntf", TenFeatureClasses());
    frame.ShowFile(path);
    EXPECT_EQ(frame.Label1->text().toStdString(), "NTF format: OSCAR_NETWORK");
    EXPECT_EQ(frame.Label2->text().toStdString(), "NTF level: 2  (without polygons)");
    // The builder was given 210 as the version, which the label shows as 2.10.
    EXPECT_EQ(frame.Label3->text().toStdString(), "NTF version: 2.10");
    // The selection serves as a marker: filling the list again would lose it, so finding it after
    // the second call shows that the same path was not read anew.
    frame.FeatureList->item(4)->setSelected(true);
    frame.ShowFile(path);
    EXPECT_EQ(frame.FilesOpened(), 1);
    EXPECT_TRUE(frame.FeatureList->item(4)->isSelected()) << "the list was not filled again";
}

TEST_F(NtfOptions, SelectedFeaturesAreCodesOrAreaTypeNames) {
    TNTFdlg numbered;
    numbered.ShowFile(Write("oscar.ntf", TenFeatureClasses()));
    ASSERT_EQ(numbered.FeatureList->count(), 10);
    // Rows 0, 3 and 7 have the codes 0, 3 and 7, and the result joins them with commas.
    for (int entry : {0, 3, 7})
        numbered.FeatureList->item(entry)->setSelected(true);
    EXPECT_EQ(numbered.SelectedFeatures(), "0,3,7");

    TNTFdlg named;
    named.ShowFile(Write("boundary.ntf", testsupport::BoundaryLine(2001)));
    ASSERT_EQ(named.FeatureList->count(), 2);
    // For area types the frame answers with the name of the entry instead of a number.
    named.FeatureList->item(1)->setSelected(true);
    EXPECT_EQ(named.SelectedFeatures(), "District");
}

TEST_F(NtfOptions, OptionsWrittenPerProduct) {
    // The three frames below save into the same step one after another, so each check also shows
    // that a later save replaces the value of an earlier one under the same key.
    const std::string script = Script("source=none\n");
    {
        TNTFdlg themed;
        themed.ShowFile(Write("meridian.ntf", Themed()));
        themed.ComboBox1->setCurrentIndex(3); // "Roads"
        themed.SaveOptions(script, "step 1");
        EXPECT_EQ(Key(script, "as polygons"), "no");
        EXPECT_EQ(Key(script, "features"), "6001,6041,6061,6080");
        // A second choice in the same frame must rewrite both keys: the polygon answer turns from
        // no to yes and the feature codes are replaced, not added to.
        themed.ComboBox1->setCurrentIndex(1);
        themed.SaveOptions(script, "step 1");
        EXPECT_EQ(Key(script, "as polygons"), "yes");
        EXPECT_EQ(Key(script, "features"), "6403,6405,6415,6800,6200");
    }
    {
        TNTFdlg address;
        address.ShowFile(Write("ap.ntf", testsupport::PostalPoints("ADDRESS_POINT")));
        address.ComboBox1->setCurrentIndex(2);
        address.ComboBox2->setCurrentIndex(1);
        address.SaveOptions(script, "step 1");
        EXPECT_EQ(Key(script, "address point label"), "street");
        EXPECT_EQ(Key(script, "address point id"), "postcode");
    }
    {
        TNTFdlg postcode;
        postcode.ShowFile(Write("cp.ntf", testsupport::PostalPoints("CODE_POINT")));
        // Index 2 meant "street" for the address points above, but here it means "attribute
        // codes". What an index stands for depends on the product loaded.
        postcode.ComboBox1->setCurrentIndex(2);
        postcode.SaveOptions(script, "step 1");
        EXPECT_EQ(Key(script, "address point label"), "attribute codes");
    }
}

TEST_F(NtfOptions, OutsideButtonFollowsTheSelection) {
    TNTFdlg frame;
    QPushButton next("Next step >>>");
    // The button starts enabled, so finding it disabled after the file is shown proves that the
    // frame did it, as nothing is selected yet.
    next.setEnabled(true);
    frame.SetOutsideButton(&next);
    frame.ShowFile(Write("oscar.ntf", TenFeatureClasses()));
    EXPECT_FALSE(next.isEnabled());
    frame.FeatureList->item(2)->setSelected(true);
    EXPECT_TRUE(next.isEnabled());
    // Clears the whole selection, which has to disable the outside button again. Button1Click
    // below does the reverse and selects all ten entries.
    frame.Button2Click();
    EXPECT_FALSE(next.isEnabled());
    EXPECT_TRUE(frame.FeatureList->selectedItems().isEmpty());
    frame.Button1Click();
    EXPECT_TRUE(next.isEnabled());
    EXPECT_EQ(frame.FeatureList->selectedItems().size(), 10);
}

TEST_F(NtfOptions, TargetThatDoesNotFitTheFileLeavesOnlyCancel) {
    // The dataAs text is added to the script as it stands, line end included. The fits field gives
    // the expected state of the OK button and, reversed, that of the warning label.
    struct Case {
        const char* label;
        std::string bytes;
        const char* dataAs;
        bool fits;
    };
    const Case cases[] = {
        {"height data, data as missing", HeightGrid(), "", false},
        {"height data as dem", HeightGrid(), "data as=dem\n", true},
        {"features as dem", TenFeatureClasses(), "data as=dem\n", false},
        {"features as none", TenFeatureClasses(), "data as=none\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string script = Script("source=" + Write("in.ntf", c.bytes) + "\n" + c.dataAs);
        // Both values start as the opposite of what is expected, so the checks below fail if the
        // dialogue never opens and the handler never runs.
        bool okEnabled = !c.fits;
        bool invalidShown = c.fits;
        // The handler must be set up before EditNtfParameters is called, because that call does
        // not return until the dialogue closes. The click on Cancel at its end is what closes it.
        testsupport::WhenModalShows([&](QWidget* modal) {
            auto* shell = static_cast<TKTdlg*>(modal);
            EXPECT_EQ(shell->windowTitle(), "NTF import");
            okEnabled = shell->OKBut->isEnabled();
            // Has to be read while the dialogue is open, since a label in a closed window no
            // longer counts as visible.
            invalidShown = static_cast<TNTFdlg*>(shell->HostedFrame)->InvalidLabel->isVisible();
            shell->CancelBut->click();
        });
        // Cancel gives false in every case, also where the target fits. The key then reads as
        // "none" because it was never written to the script.
        EXPECT_FALSE(EditNtfParameters(script, "step 1"));
        EXPECT_EQ(okEnabled, c.fits);
        EXPECT_EQ(invalidShown, !c.fits);
        EXPECT_EQ(Key(script, "features"), "none") << "a cancelled dialogue writes nothing";
    }
}

TEST_F(NtfOptions, PictureOfTheFrame) {
    auto* frame = new TNTFdlg;
    frame->ShowFile(Write("ap.ntf", testsupport::PostalPoints("ADDRESS_POINT")));
    // Compares the frame, drawn inside its dialogue shell with the title that the real dialogue
    // shows, with a stored picture.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "NTF import"),
                                          std::string(KTX_VECTORTOOLS_TEST_DATA) + "/ntf_options.png"),
              "");
}

} // namespace
