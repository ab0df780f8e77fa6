// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nVecDecimal.h"
#include "surface/nVecImport2.h"

#include "base/nTypes.h"
#include "tests/support/DialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives two import wizard pages without a wizard: the tests set fields and edit texts, call the
// change handlers by hand, then read back labels, hidden states and parsed values. The target page
// turns a source name into a target name and switches between one file, a folder and one merged
// file. Its TargetName() does more than return a name, since it also looks at the disk again and
// renews the warnings. The decimals page keeps its optional boxes hidden until a value is set for
// them.
class TargetPage : public testsupport::DialogTest {};

TEST_F(TargetPage, SuggestsTheSourceNameWithTheTargetExtension) {
    const struct {
        const char* label;
        int32_t sourceType;
        // For SDTS the "CATD" goes along with the extension, so 1234CATD.DDF gives 1234.dra. A
        // point in a folder name is no extension: /maps/in.d/roads only gets ".mif" added, and
        // a.b.shp loses just its last part.
        std::string source, extension, expected;
    } rows[] = {
        {"shapefile", FileTypeShape, "/maps/in/roads.shp", "dra", "/maps/in/roads.dra"},
        {"SDTS module", FileTypeSdts, "/maps/sdts/1234CATD.DDF", "dra", "/maps/sdts/1234.dra"},
        {"no point", FileTypeShape, "/maps/in.d/roads", "mif", "/maps/in.d/roads.mif"},
        {"two points", FileTypeShape, "/maps/a.b.shp", "dra", "/maps/a.b.dra"},
    };
    for (const auto& row : rows) {
        TVecImport2 page;
        int notified = 0;
        page.OnChange = [&notified] { ++notified; };
        page.SourceType = row.sourceType;
        page.TargetExtension = row.extension;
        page.SuggestTarget(row.source);
        EXPECT_EQ(page.TargetFile, row.expected) << row.label;
        EXPECT_EQ(page.TargetName(), row.expected) << row.label;
        // One notice per suggestion: the TargetName() call above must not add a second one.
        EXPECT_EQ(notified, 1) << row.label;
    }
}

TEST_F(TargetPage, WarnsOfEveryFileThatWillBeReplaced) {
    const std::string source = m_folder.write("roads.shp", "source");
    TVecImport2 page;
    page.WritesDbase = true;
    page.SuggestTarget(source);
    // No roads.dra exists yet, so there is no warning, while the dBase label shows the plain name
    // of the table to be written.
    EXPECT_TRUE(page.TargetWarning->text().isEmpty());
    EXPECT_EQ(page.DbaseWarning->text().toStdString(), m_folder.file("roads.dbf"));
    m_folder.write("roads.dra", "old drawing");
    m_folder.write("roads.dbf", "old table");
    // Both files appeared after the suggestion, so the labels are out of date until this call
    // looks for them again.
    page.TargetName();
    EXPECT_EQ(page.TargetWarning->text().toStdString(),
              m_folder.file("roads.dra") + " exists and will be over-written");
    EXPECT_EQ(page.DbaseWarning->text().toStdString(),
              m_folder.file("roads.dbf") + " exists and will be over-written");
}

TEST_F(TargetPage, MultipleSourcesGoToAFolderOrOneMergedFile) {
    TVecImport2 page;
    page.TargetFile = "/maps/one.dra";
    page.SetMultiple(true);
    EXPECT_TRUE(page.TargetFile.empty()) << "a change of mode clears the target";
    EXPECT_TRUE(page.PreviewBox->isHidden());
    EXPECT_FALSE(page.MergeRadio->isHidden());
    EXPECT_EQ(page.TargetButton->text().toStdString(), "Choose target directory");
    page.TargetFolder = "/maps/out/";
    EXPECT_EQ(page.TargetName(), "/maps/out/");
    EXPECT_FALSE(page.SingleTarget);
    // Merging turns several sources back into one target file, so the button asks for a filename
    // again and TargetName() returns TargetFile instead of the folder.
    page.MergeRadio->click();
    EXPECT_EQ(page.TargetButton->text().toStdString(), "Choose target filename");
    page.TargetFile = "/maps/all.dra";
    EXPECT_EQ(page.TargetName(), "/maps/all.dra");
    EXPECT_TRUE(page.Merge);
    page.SuggestTarget("/maps/x.shp");
    EXPECT_EQ(page.TargetFile, "/maps/all.dra") << "no suggestion for several sources";
}

TEST_F(TargetPage, ScaleFactorTakesOnlyPositiveNumbers) {
    TVecImport2 page;
    const struct {
        const char* typed;
        double factor;
    } rows[] = {{"2.5", 2.5}, {"0", 2.5}, {"-2", 2.5}, {"abc", 2.5}, {"0.001", 0.001}, {"3,5", 0.001}};
    // The rows share one page and depend on their order: a refused text keeps the factor of the
    // row before, so "3,5" with its comma leaves 0.001.
    for (const auto& row : rows) {
        page.ScaleEdit->setText(row.typed);
        page.Edit1Change();
        EXPECT_EQ(page.ScaleFactor, row.factor) << row.typed;
    }
}

TEST_F(TargetPage, OptionsPageShowsItsBoxesWhenTheWizardSetsThem) {
    TvecDecimal page;
    EXPECT_EQ(page.DecimalsEdit->text().toStdString(), "6");
    EXPECT_TRUE(page.TextHeightEdit->isHidden());
    EXPECT_TRUE(page.NullBox->isHidden());
    page.SetTextHeight(12.6);
    EXPECT_FALSE(page.TextHeightEdit->isHidden());
    EXPECT_FALSE(page.MetresLabel->isHidden());
    // The box shows the height rounded to a whole number, 12.6 as 13, yet a typed 2.5 is taken
    // unrounded further down.
    EXPECT_EQ(page.TextHeightEdit->text().toStdString(), "13");
    page.SetNullValue(-9999);
    EXPECT_FALSE(page.NullLabel->isHidden());
    EXPECT_EQ(page.NullBox->currentText().toStdString(), "-9999");
    page.DecimalsEdit->setText("3");
    page.Edit1Change();
    page.DecimalsEdit->setText("x");
    page.Edit1Change();
    EXPECT_EQ(page.Decimals, 3);
    // Setting the text of this box is enough to change NullValue; no handler is called by hand.
    page.NullBox->setEditText("-32766");
    EXPECT_EQ(page.NullValue, -32766);
    page.TextHeightEdit->setText("2.5");
    page.Edit2Change();
    EXPECT_EQ(page.TextHeight, 2.5);
}

} // namespace
