// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/ngProject.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "geodesy/ngLL.h"
#include "platform/Profile.h"
#include "tests/geodesy/GeodesyFixtures.h"
#include "tests/support/DialogFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Tests the projection editor TgProject on the two files it works with: "projections.ini", which
// lists the datums, ellipsoids and projections on offer, and a target file whose sections it loads
// and writes. A test calls Load, picks a code or a datum, saves with SaveProjection or SaveDatum
// and then reads the target back. Entries in the settings are numbered sections with a count
// beside them, and adding or deleting one must keep the two in step. The third datum names an
// ellipsoid that is not listed, for the fallback case.
constexpr char kSettings[] = "[datums]\ndatums=3\n"
                             "[datum 1]\nname=OSGB 1936\nlocation=Great Britain\nellipsoid=Airy 1830\n"
                             "[datum 2]\nname=WGS84\nlocation=Global\nellipsoid=WGS 84\n"
                             "[datum 3]\nname=Local\nlocation=Island\nellipsoid=Unlisted\n"
                             "[ellipsoids]\nellipsoids=2\n"
                             "ellipsoid 1=WGS 84,6378137.000,298.257223563\n"
                             "ellipsoid 2=Airy 1830,6377563.396,299.324964600\n"
                             "[projections]\nprojections=2\n"
                             "[projection 1]\nname=one\nprojection code=63\nzone=31\n"
                             "[projection 2]\nname=two\nprojection code=61\n";

class ProjectionEditorTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_settings = m_folder.write("projections.ini", kSettings);
        // The target starts without a projection section, so that Load has to fall back on its
        // defaults.
        m_target = m_folder.write("map.geo", "[Map]\nlayers=0\n");
    }
    std::vector<std::string> Keys(const std::string& section) {
        std::vector<std::string> keys;
        // Each line is "key=value"; only the part before the "=" is kept, and sorting makes the
        // order in the file irrelevant.
        for (const std::string& line : platform::GetPrivateProfileSection(section, m_target))
            keys.push_back(line.substr(0, line.find('=')));
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    std::string Value(const std::string& section, const std::string& key) {
        return platform::ReadProfileValue(m_target, section, key).value_or("<missing>");
    }
    // Finds the row by the code stored in its user data, since a row number says nothing about the
    // code. If no row has it, the assertion fails but leaves only this function, and the calling
    // test goes on.
    static void Choose(TgProject& editor, int code) {
        for (int i = 0; i < editor.ProjectionList->count(); ++i)
            if (editor.ProjectionList->item(i)->data(Qt::UserRole).toInt() == code)
                editor.ProjectionList->setCurrentRow(i);
        ASSERT_EQ(editor.ChosenCode(), code);
    }

    std::string m_settings, m_target;
};

TEST_F(ProjectionEditorTest, ATargetWithoutProjectionShowsTheNationalGridAndWgs84) {
    TgProject editor;
    editor.Load(m_target, "projection");
    EXPECT_EQ(editor.ChosenCode(), 0);
    ASSERT_NE(editor.DatumList->currentItem(), nullptr);
    // List entries read "name: location", the same form in which the datum is written to the
    // target.
    EXPECT_EQ(editor.DatumList->currentItem()->text(), "WGS84: Global");
    // Tab 1 holds the projection and tab 0 the datum.
    EXPECT_EQ(editor.Tabs->currentIndex(), 1);
    EXPECT_EQ(editor.NameEdit->text(), "unnamed");
    EXPECT_EQ(editor.ScaleFactor->text(), "1.000000");
}

// The section is deleted before it is written: only the keys of the chosen code are left.
TEST_F(ProjectionEditorTest, SavingWritesTheKeysOfTheChosenCodeOnly) {
    // Two keys that no row below expects; the first save must already have removed them.
    IniWriteText(m_target, "projection", "matrix", "old.mtx");
    IniWriteText(m_target, "projection", "state zone", "Alabama, East");
    // Written for every code in the table; the rows add what is particular to theirs.
    const std::vector<std::string> common = {"datum", "name", "projection", "projection code"};
    const struct {
        int code;
        std::vector<std::string> extra;
    } rows[] = {
        {62,
         {"easting", "latitude", "longitude", "north parallel", "northing", "scale factor",
          "south parallel"}},
        {65,
         {"easting", "latitude", "longitude", "north parallel", "northing", "scale factor",
          "south parallel"}},
        {61, {"easting", "latitude", "longitude", "northing", "scale factor"}},
        {63, {"southern utm", "zone"}},
        {64, {}},
        {0, {}},
    };
    for (const auto& row : rows) {
        // Each round loads what the one before saved, so leftovers would show: 61 comes after 65
        // and must lose both parallels.
        TgProject editor;
        editor.Load(m_target, "projection");
        Choose(editor, row.code);
        // These three are set for each code, even where they do not apply, so the keys found
        // depend on the code and not on which controls were filled in.
        editor.NorthParallel->setText("52.5");
        editor.ZoneList->setCurrentRow(29);
        editor.SouthernBox->setChecked(true);
        editor.SaveProjection();
        std::vector<std::string> expected = common;
        expected.insert(expected.end(), row.extra.begin(), row.extra.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Keys("projection"), expected) << row.code;
        EXPECT_EQ(Value("projection", "projection code"), std::to_string(row.code));
        EXPECT_EQ(Value("projection", "datum"), "WGS84: Global");
        if (row.code == 63) {
            // Rows count from 0 and zones from 1, so row 29 is zone 30.
            EXPECT_EQ(Value("projection", "zone"), "30");
            EXPECT_EQ(Value("projection", "southern utm"), "yes");
        }
        if (row.code == 62)
            EXPECT_EQ(Value("projection", "north parallel"), "52.5");
    }
    // What was saved loads again.
    TgProject editor;
    editor.Load(m_target, "projection");
    // The last row of the table saved code 0.
    EXPECT_EQ(editor.ChosenCode(), 0);
}

TEST_F(ProjectionEditorTest, EachCodeShowsItsOwnControls) {
    // What is shown is not the same as what is saved: 62 and 65 hide the scale factor here, yet
    // the test above finds its key in their sections.
    const struct {
        int code;
        bool southern, zone, scale, origin, parallels, matrix;
    } rows[] = {
        {0, false, false, false, false, false, false},   {63, true, true, false, false, false, false},
        {61, false, false, true, true, false, true},     {62, false, false, false, true, true, false},
        {65, false, false, false, true, true, false},    {64, false, false, false, false, false, false},
        {100, false, false, false, false, false, false},
    };
    TgProject editor;
    editor.Load(m_target, "projection");
    // isVisible is true only for widgets on screen, so the editor has to be shown before the table
    // is checked.
    editor.show();
    for (const auto& row : rows) {
        Choose(editor, row.code);
        EXPECT_EQ(editor.SouthernBox->isVisible(), row.southern) << row.code;
        EXPECT_EQ(editor.ZoneList->isVisible(), row.zone) << row.code;
        EXPECT_EQ(editor.ScaleFactor->isVisible(), row.scale) << row.code;
        EXPECT_EQ(editor.OriginEasting->isVisible(), row.origin) << row.code;
        EXPECT_EQ(editor.NorthParallel->isVisible(), row.parallels) << row.code;
        EXPECT_EQ(editor.MatrixBox->isVisible(), row.matrix) << row.code;
        EXPECT_FALSE(editor.CreateButton->isVisible()) << "datum buttons only on the datum tab";
    }
    // On the datum tab the projection controls go and the datum list and its buttons come,
    // whatever code was chosen.
    editor.Tabs->setCurrentIndex(0);
    EXPECT_TRUE(editor.DatumList->isVisible());
    EXPECT_TRUE(editor.CreateButton->isVisible());
    EXPECT_FALSE(editor.ProjectionList->isVisible());
    EXPECT_FALSE(editor.SouthernBox->isVisible());
}

TEST_F(ProjectionEditorTest, SavingTheDatumCopiesItsSectionAndTheMatchingEllipsoidLine) {
    TgProject editor;
    editor.Load(m_target, "projection");
    // Requires exactly one entry with this text, so that a renamed or doubled datum fails here and
    // not in the values below.
    const auto choose = [&](const char* text) {
        const auto found = editor.DatumList->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        editor.DatumList->setCurrentItem(found.front());
    };
    choose("OSGB 1936: Great Britain");
    editor.SaveDatum(m_target, "datum");
    EXPECT_EQ(Value("datum", "name"), "OSGB 1936");
    // The settings name only "Airy 1830"; saving looks the name up among the ellipsoids and writes
    // the whole line in its place.
    EXPECT_EQ(Value("datum", "ellipsoid"), "Airy 1830,6377563.396,299.324964600");
    choose("Local: Island");
    editor.SaveDatum(m_target, "datum");
    EXPECT_EQ(Value("datum", "location"), "Island");
    // "Unlisted" matches no ellipsoid line, so WGS84 is written. The text comes from the program
    // and not from the settings, where the name has a blank and the axis is "6378137.000".
    EXPECT_EQ(Value("datum", "ellipsoid"), "WGS84,6378137,298.257223563");
}

TEST_F(ProjectionEditorTest, AMatrixSavedAsAFullPathLoadsAgainWithItsHeaderValues) {
    matrixtest::Header header = matrixtest::NationalGridHeader();
    const std::string matrix = m_folder.write(
        "grid.mtx",
        matrixtest::MatrixBytes(header, {{-0.0703125, 0.875, 1.0 / 512, 20, 10, {}, {400096, -100080, 50}}}));
    {
        TgProject editor;
        editor.Load(m_target, "projection");
        // 61 is the code in the table above that offers a matrix.
        Choose(editor, 61);
        editor.SetMatrix(matrix);
        ASSERT_TRUE(editor.MatrixBox->isChecked());
        // With a matrix in use its header supplies the parameters, so the field is locked, while
        // another file can still be chosen.
        EXPECT_FALSE(editor.ScaleFactor->isEnabled()) << "the matrix gives the parameters";
        EXPECT_TRUE(editor.ChooseFileButton->isEnabled());
        editor.SaveProjection();
    }
    EXPECT_EQ(Value("projection", "matrix"), matrix);
    // A value that contradicts the matrix; after loading, the field must show the one from the
    // header.
    IniWriteText(m_target, "projection", "scale factor", "5");
    TgProject editor;
    editor.Load(m_target, "projection");
    EXPECT_EQ(editor.ChosenCode(), 61);
    EXPECT_TRUE(editor.MatrixBox->isChecked());
    // The file holds the full path, the label only the name.
    EXPECT_EQ(editor.MatrixLabel->text(), "grid.mtx");
    EXPECT_EQ(editor.ScaleFactor->text().toStdString(), FormatFixed(header.scaleFactor, 8));
    // The header keeps angles in radians and the editor shows degrees, so pi / 4 would read as
    // 45.00000000.
    EXPECT_EQ(editor.OriginLatitude->text().toStdString(),
              FormatFixed(header.originLatitude * 180 / std::numbers::pi, 8));
    EXPECT_EQ(editor.OriginEasting->text().toStdString(), std::to_string(header.falseEasting));
    // A matrix that is not there reads as none.
    std::filesystem::remove(matrix);
    TgProject again;
    again.Load(m_target, "projection");
    EXPECT_FALSE(again.MatrixBox->isChecked());
    EXPECT_EQ(again.MatrixLabel->text(), "none");
}

TEST_F(ProjectionEditorTest, DeletingTheSecondOfThreeDatumsRenumbersTheThird) {
    TgProject editor;
    editor.Load(m_target, "projection");
    editor.Tabs->setCurrentIndex(0);
    const auto found = editor.DatumList->findItems("WGS84: Global", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    editor.DatumList->setCurrentItem(found.front());
    // The answer has to be waiting before the click, because deleting asks for confirmation.
    platform::SetNextMessageAnswer(platform::AnswerYes);
    editor.DeleteButton->click();
    // The count drops from 3 to 2, "Local" moves from section 3 to section 2, and the old section
    // 3 goes, so the numbers run on without a gap.
    EXPECT_EQ(platform::GetPrivateProfileString("datums", "datums", "", m_settings), "2");
    EXPECT_EQ(platform::GetPrivateProfileString("datum 2", "name", "", m_settings), "Local");
    EXPECT_FALSE(platform::ProfileSectionExists(m_settings, "datum 3"));
    ASSERT_EQ(editor.DatumList->count(), 2);
    // A fresh editor reads the file again, which shows that the deletion reached it and not just
    // the list on screen.
    TgProject reloaded;
    reloaded.Load(m_target, "projection");
    EXPECT_EQ(reloaded.DatumList->count(), 2);
}

TEST_F(ProjectionEditorTest, TheSettingsFileIsCopiedFromTheProgramFolderWhenMissing) {
    const std::string program = m_folder.path() + "program/";
    std::filesystem::create_directories(program);
    // Moves the file away, so the only copy is in the program folder.
    std::filesystem::rename(m_settings, program + "projections.ini");
    BaseFolder = program;
    // The path returned is that of the new copy in its usual place, not the one in the program
    // folder.
    EXPECT_EQ(ProjectionSettingsFile(), m_settings);
    EXPECT_TRUE(std::filesystem::exists(m_settings));
    std::filesystem::remove(m_settings);
    std::filesystem::remove(program + "projections.ini");
    // With neither file there, the result is an empty string.
    EXPECT_EQ(ProjectionSettingsFile(), "");
}

TEST_F(ProjectionEditorTest, ANewProjectionTakesTheNextNumberOnOk) {
    // Registered before the dialog is opened, as EditProjectionSection returns only after it has
    // been closed.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        EXPECT_EQ(shell->windowTitle(), "Edit projection");
        auto* frame = static_cast<TgProject*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        // Unlike the default-projection page of the settings form, which hides the name, this
        // dialog needs it for the list.
        EXPECT_TRUE(frame->NameEdit->isVisibleTo(frame)) << "the dialog shows the name";
        frame->NameEdit->setText("Coast");
        shell->OKBut->click();
    });
    EXPECT_TRUE(EditProjectionSection("new"));
    // "new" takes the count plus one: with two projections listed the section is "projection 3",
    // and the count becomes 3.
    EXPECT_EQ(platform::GetPrivateProfileString("projections", "projections", "", m_settings), "3");
    EXPECT_EQ(platform::GetPrivateProfileString("projection 3", "name", "", m_settings), "Coast");

    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    // Cancelling returns false and must leave neither a raised count nor an empty section 4
    // behind.
    EXPECT_FALSE(EditProjectionSection("new"));
    EXPECT_EQ(platform::GetPrivateProfileString("projections", "projections", "", m_settings), "3");
    EXPECT_FALSE(platform::ProfileSectionExists(m_settings, "projection 4"));
}

} // namespace
