// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngGlobe.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the globe projection dialog without a user: the tests fill its edits, render, and then
// look at the controls, the settings file, the recorded messages and the drawings left behind. The
// fixture points the global TempDataFolder at the test's own folder. Tests that build a TgGlobe
// themselves call SetUpKind to fill the controls before they change edits or call Render.
// WriteCountries supplies a small source drawing, and Lines reads a drawing back as vertex lists.
// Settings a test wants the frame to show must be written before the frame is set up.
class GlobeDialogTest : public testsupport::DialogTest {
protected:
    // The old folder is kept because TempDataFolder is global and outlives the test; without the
    // restore in TearDown a later test would inherit this test's folder.
    void SetUp() override {
        DialogTest::SetUp();
        m_savedTemp = TempDataFolder;
        TempDataFolder = m_folder.path();
        m_settings = m_folder.file("globe.ini");
    }
    void TearDown() override {
        TempDataFolder = m_savedTemp;
        DialogTest::TearDown();
    }

    // Three countries, two of them sharing a label.
    std::string WriteCountries() {
        const std::string path = m_folder.file("countries.dra");
        auto writer = Tvector::CreateOutput(path);
        struct Country {
            const char* label;
            const char* id;
            double west, south;
        };
        // France stands under two ids, so a list by label has two rows and a list by id has three.
        // The ids are not written in alphabetical order either, which lets a test see that the
        // rows are sorted.
        for (const Country& country : {Country{"France", "FR", 0, 43}, Country{"Spain", "ES", -9, 36},
                                       Country{"France", "GP", -61, 16}}) {
            gobRecPtr object = NewObjectRecord();
            object->kind = ObjectPolygon;
            SetObjectString(object->name, country.label);
            SetObjectString(object->id, country.id);
            const double w = country.west, s = country.south;
            // The first corner is repeated as the fifth node, which closes the ring. Spain runs
            // from (-9, 36) over (-9, 41), (-4, 41) and (-4, 36) back to (-9, 36).
            for (auto [x, y] : {std::pair{w, s}, {w, s + 5}, {w + 5, s + 5}, {w + 5, s}, {w, s}})
                AddObjectNode(object.get(), x, y);
            // The extents depend on the nodes, so this follows the last AddObjectNode and precedes
            // the write.
            RecalcObjectExtents(object.get());
            writer->WriteObject(object.get());
        }
        writer->Close();
        return path;
    }

    // Gives one list of coordinate pairs per object, in file order. Two drawings without objects
    // would compare equal, so a caller comparing files also has to check that there is something
    // in them.
    static std::vector<std::vector<std::pair<double, double>>> Lines(const std::string& path) {
        std::vector<std::vector<std::pair<double, double>>> lines;
        auto reader = Tvector::CreateOpen(path);
        gobRecPtr object = NewObjectRecord();
        while (reader->ReadObject(object.get())) {
            lines.emplace_back();
            // The raw pointer only walks the chain of nodes the record owns. The coordinates are
            // copied out before the next ReadObject reuses that record.
            for (gobNodeRec* vertex = object->first.get(); vertex; vertex = vertex->next.get())
                lines.back().emplace_back(vertex->x.ToDouble(), vertex->y.ToDouble());
        }
        return lines;
    }

    std::string m_savedTemp;
    std::string m_settings;
};

bool Shown(const QWidget* control) {
    // isVisible would be false for any control of a frame that has not been shown on screen;
    // isHidden still tells which controls the frame itself has hidden.
    return !control->isHidden();
}

TEST_F(GlobeDialogTest, EachKindShowsItsOwnControls) {
    struct Case {
        int kind;
        bool centre, observer, altitude;
        const char* centreCaption;
        const char* westCaption;
    };
    const Case cases[] = {
        {GlobeMercator, false, false, false, "Centre of your view", "West"},
        {GlobeOrthographic, true, false, false, "Centre of your view", "West"},
        {GlobeConic, true, true, false, "Extent of view", "West"},
        {GlobePerspective, true, true, true, "Centre of your view", "Longitude"},
    };
    // Both values differ from what the edits would show by themselves, so finding 12.500000 and
    // -20.000000 below proves that the edits were filled from the file.
    IniWriteText(m_settings, "globe", "ortho long", "12.5");
    IniWriteText(m_settings, "globe", "west", "-20");
    for (const Case& c : cases) {
        TgGlobe frame(nullptr, m_settings, "", c.kind);
        frame.SetUpKind();
        EXPECT_EQ(Shown(frame.Edit1), c.centre) << c.kind;
        EXPECT_EQ(Shown(frame.Button2), c.centre) << c.kind;
        EXPECT_EQ(Shown(frame.Edit3), c.observer) << c.kind;
        EXPECT_EQ(Shown(frame.Edit6), c.altitude) << c.kind;
        EXPECT_TRUE(Shown(frame.Preview)) << c.kind;
        EXPECT_EQ(frame.Label3->text().toStdString(), c.centreCaption) << c.kind;
        EXPECT_EQ(frame.Label4->text().toStdString(), c.westCaption) << c.kind;
        EXPECT_EQ(frame.Edit5->text().toStdString(), "15") << c.kind;
        if (c.kind == GlobeOrthographic) {
            EXPECT_EQ(frame.Edit1->text().toStdString(), "12.500000");
        }
        if (c.kind == GlobeConic) {
            EXPECT_EQ(frame.Edit3->text().toStdString(), "-20.000000");
            EXPECT_EQ(frame.Edit1->text().toStdString(), "75.000000");
        }
        if (c.kind == GlobePerspective) {
            EXPECT_EQ(frame.Edit6->text().toStdString(), "12000.00");
        }
    }
}

TEST_F(GlobeDialogTest, GridActionEqualsTheFramesGraticule) {
    TgGlobe frame(nullptr, m_settings, "", GlobeOrthographic);
    frame.SetUpKind();
    frame.Edit1->setText("10");
    frame.Edit2->setText("50");
    // The action below draws the graticule alone, so the frame is given no source drawing and this
    // box is cleared before rendering.
    frame.CheckBox1->setChecked(false);
    frame.Render(400, 400);
    EXPECT_TRUE(platform::RecordedMessages().empty());
    // The render wrote the centre it read.
    EXPECT_EQ(IniDoubleOr(m_settings, "globe", "ortho long", 0), 10);
    EXPECT_EQ(IniDoubleOr(m_settings, "globe", "ortho lat", 0), 50);

    std::string error;
    // The centre is passed latitude first: 50, then 10. The 15 is the value Edit5 shows when
    // nothing is stored.
    ASSERT_TRUE(ProjectWithOrthographic("", m_folder.file("action.dra"), 2, 15, 50, 10, error)) << error;
    const auto action = Lines(m_folder.file("action.dra"));
    // Guards the comparison that follows, which two empty drawings would also pass.
    ASSERT_FALSE(action.empty());
    EXPECT_EQ(action, Lines(frame.DrawingPath()));
    EXPECT_TRUE(FileIsThere(frame.PicturePath()));
}

TEST_F(GlobeDialogTest, TheRadiusEditKeepsOnlyPositiveNumbers) {
    TgGlobe frame(nullptr, m_settings, "", GlobeMercator);
    frame.SetUpKind();
    EXPECT_EQ(frame.Edit7->text().toStdString(), "6378137");
    for (const char* text : {"abc", "-5", "0"}) {
        frame.Edit7->setText(text);
        // setText does not emit textEdited, which Qt reserves for typing, so the signal is sent by
        // hand to reach the frame's handler.
        emit frame.Edit7->textEdited(frame.Edit7->text());
    }
    // Getting the fallback of -1 back shows that none of the three rejected texts was stored, and
    // the map keeps its radius as well.
    EXPECT_EQ(IniDoubleOr(m_settings, "globe", "earth radius", -1), -1);
    EXPECT_EQ(frame.Map().projection.radius, 6378137);
    frame.Edit7->setText("6371000");
    emit frame.Edit7->textEdited(frame.Edit7->text());
    EXPECT_EQ(IniDoubleOr(m_settings, "globe", "earth radius", -1), 6371000);
    EXPECT_EQ(frame.Map().projection.radius, 6371000);
}

TEST_F(GlobeDialogTest, AFailedRenderSaysSo) {
    TgGlobe frame(nullptr, m_settings, m_folder.file("gone.dra"), GlobeMiller);
    frame.SetUpKind();
    frame.Render(400, 400);
    // Stops the test here if the count is wrong, since the next line indexes the first message.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const std::string text = platform::RecordedMessages()[0].request.text;
    EXPECT_NE(text.find("The globe view is incomplete"), std::string::npos) << text;
    EXPECT_NE(text.find("gone.dra"), std::string::npos) << text;
}

TEST_F(GlobeDialogTest, TheColoursPageListsCountriesAndStoresTheirColours) {
    const std::string source = WriteCountries();
    IniWriteText(m_settings, "globe", "ES", "1,2,3");
    TgGlobe frame(nullptr, m_settings, source, GlobeMercator);
    frame.SetUpKind();
    // The colours page is created when its tab is first shown, so callers must allow for a null
    // pointer until then.
    EXPECT_EQ(frame.ColoursFrame(), nullptr);
    frame.ShowTab(1);
    TgGlobe1* colours = frame.ColoursFrame();
    ASSERT_NE(colours, nullptr);
    EXPECT_TRUE(frame.SettingsPage->isHidden());
    ASSERT_EQ(colours->Rows().size(), 2u); // one row per label
    EXPECT_EQ(colours->Rows()[0].text, "France");
    EXPECT_EQ(colours->Rows()[1].text, "Spain");
    EXPECT_EQ(colours->Rows()[1].colour, platform::RgbColour(1, 2, 3));
    // France has no stored colour and shows the default, while Spain took the "1,2,3" kept under
    // its id.
    EXPECT_EQ(colours->Rows()[0].colour, platform::RgbColour(255, 255, 220));

    // Listing by id splits the France row into FR and GP and puts ES first, although FR comes
    // first in the drawing.
    colours->RadioButton2->setChecked(true);
    ASSERT_EQ(colours->Rows().size(), 3u);
    EXPECT_EQ(colours->Rows()[0].text, "ES");
    EXPECT_EQ(colours->List->count(), 3);

    colours->SetAllColours(platform::RgbColour(9, 8, 7));
    // Colours are stored per id, so the two countries labelled France each get a key of their own.
    for (const char* id : {"ES", "FR", "GP"})
        EXPECT_EQ(IniColourOr(m_settings, "globe", id, 0), static_cast<int32_t>(platform::RgbColour(9, 8, 7)))
            << id;
    EXPECT_EQ(IniColourOr(m_settings, "globe", "colour", -5), -5); // the key itself stays as it was
}

TEST_F(GlobeDialogTest, WithoutTheWorldMapTheDialogOnlyExplains) {
    GlobeDialog();
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(
        platform::RecordedMessages()[0].request.text,
        "This requires the world map file \"llworld.dra\". This file is downloadable from our web site. It "
        "should be placed in the same directory as the program file (ktx.exe)");
}

TEST_F(GlobeDialogTest, RunningTheDialogRendersOnceAndRefreshes) {
    const std::string source = WriteCountries();
    // The handler has to be registered before RunGlobeDialog, which does not return until the
    // modal dialog is closed; the click on OKBut at its end does that.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Global projection");
        EXPECT_EQ(dialog->rightBut->text().toStdString(), "Refresh");
        EXPECT_TRUE(dialog->CancelBut->isHidden());
        auto* frame = dynamic_cast<TgGlobe*>(dialog->HostedFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->Kind(), GlobeCossin);
        dialog->rightBut->click();
        dialog->OKBut->click();
    });
    RunGlobeDialog(m_settings, source, "cossin");
    // The picture and the drawing land in the test's folder because the fixture redirected
    // TempDataFolder.
    EXPECT_TRUE(FileIsThere(m_folder.file("globe.emf")));
    // The sea, the three countries, 23 meridians and 11 parallels.
    EXPECT_EQ(Lines(m_folder.file("globe.dra")).size(), 1u + 3u + 23u + 11u);
}

// The frame of the orthographic kind with its preview rendered, compared with a picture kept
// beside the tests (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(GlobeDialogTest, FrameLooksAsBefore) {
    auto* frame = new TgGlobe(nullptr, m_settings, WriteCountries(), GlobeOrthographic);
    frame->SetUpKind();
    frame->Edit2->setText("30");
    frame->Render(400, 400);
    frame->Label11->setText("countries.dra"); // not the test's own temporary path
    // An empty string means the pictures agree; otherwise the returned text appears in the failure
    // output.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Global projection"),
                                          std::string(KTX_GEODESY_TEST_DATA) + "/globe_view.png"),
              "");
}

} // namespace
