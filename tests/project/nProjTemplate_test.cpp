// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nProjTemplate.h"

#include "base/OwnerDrawItems.h"
#include "base/bbase.h"
#include "base/nUnits.h"
#include "layout/nFrame.h"
#include "layout/nPageTemplates.h"
#include "tests/project/LaySetUpFixture.h"
#include "tests/project/ProjectDialogFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <memory>

namespace {

// Checks how a project's page template is found, listed and edited. A stored value is first
// resolved to a file, the templates folder is then searched for pages with a map box, and the
// TProjTemplate frame combines both in its list, labels and preview. The frame is loaded from a
// project file and writes later choices straight back to it, so the tests compare its controls
// with the keys on disk. The page below has two map boxes, and only the second gives a size.
constexpr char kLandscapePage[] = "[project]\r\ntype=page\r\npaper width=297\r\npaper height=210\r\n"
                                  "[Map]\r\nboxes=2\r\n"
                                  "[Map-box 1]\r\ntype=map\r\nfilename=elsewhere.geo\r\n"
                                  "[Map-box 2]\r\ntype=map\r\nleft mm=15\r\ntop mm=15\r\n"
                                  "width mm=267\r\nheight mm=180\r\n";

// BaseFolder and ConfigFolder are globals shared by the whole test program. The fixture points
// both at a temporary folder and restores them afterwards, so other tests do not see the change.
class TemplatePageTest : public projecttest::LaySetUpTest {
protected:
    void SetUp() override {
        LaySetUpTest::SetUp();
        // The old values must be saved before the next lines replace them, or TearDown would
        // restore the temporary folder.
        m_savedBase = BaseFolder;
        m_savedConfig = ConfigFolder;
        BaseFolder = m_program.path();
        ConfigFolder = m_program.path();
    }
    void TearDown() override {
        BaseFolder = m_savedBase;
        ConfigFolder = m_savedConfig;
        LaySetUpTest::TearDown();
    }
    std::vector<std::string> Items(const TProjTemplate& page) {
        std::vector<std::string> items;
        for (int i = 0; i < page.ComboBox1->count(); ++i)
            items.push_back(page.ComboBox1->itemText(i).toStdString());
        return items;
    }

    // m_program stands in for the program's own folder, with its "templates" subfolder;
    // m_elsewhere holds templates kept outside it.
    testsupport::TempFolder m_program;
    testsupport::TempFolder m_elsewhere;

private:
    std::string m_savedBase;
    std::string m_savedConfig;
};

TEST_F(TemplatePageTest, TemplateValuesResolveToTheirFiles) {
    const std::string page = m_elsewhere.write("sheets/landscape.ptp", kLandscapePage);
    // A bare name becomes a .geo file in the templates folder. No such file is written here, so
    // the path is built without needing it to exist. An empty value and "none" both mean no
    // template.
    const struct {
        const char* value;
        std::string path;
    } rows[] = {
        {"A4 landscape", m_program.path() + "templates/A4 landscape.geo"},
        {"", ""},
        {"none", ""},
    };
    for (const auto& row : rows) {
        const std::string project = Project(std::string("[Project]\r\ntemplate=") + row.value + "\r\n");
        EXPECT_EQ(ProjectTemplatePath(project), row.path) << row.value;
    }
    // A value that is already a full path comes back unchanged, with its own extension.
    const std::string project = Project("[Project]\r\ntemplate=" + page + "\r\n");
    EXPECT_EQ(ProjectTemplatePath(project), page);
}

TEST_F(TemplatePageTest, TheTemplatesFolderOffersItsPagesWithAMapBox) {
    // Each file tests one rule. Blank has a box, but of type text. A3 portrait has its map box
    // third, with the first two sections absent and the type spelt "Map". notes.txt has the wrong
    // extension. In late the map box is number 2 while "boxes" says 1.
    m_program.write("templates/A4 landscape.geo", kLandscapePage);
    m_program.write("templates/Blank.geo", "[project]\r\ntype=page\r\n[Map]\r\nboxes=1\r\n"
                                           "[Map-box 1]\r\ntype=text\r\n");
    m_program.write("templates/A3 portrait.geo", "[Map]\r\nboxes=3\r\n[Map-box 3]\r\ntype=Map\r\n");
    m_program.write("templates/notes.txt", "[Map]\r\nboxes=1\r\n[Map-box 1]\r\ntype=map\r\n");
    m_program.write("templates/late.geo", "[Map]\r\nboxes=1\r\n[Map-box 2]\r\ntype=map\r\n");
    EXPECT_EQ(ListPageTemplates(),
              (std::vector<std::string>{"A3 portrait", "A4 landscape", "Blank", "late"}));
    EXPECT_EQ(ListTemplatesWithMap(), (std::vector<std::string>{"A3 portrait", "A4 landscape"}))
        << "boxes past [Map] \"boxes\" do not count";

    const std::string project = Project("[Project]\r\ntemplate=A4 landscape\r\ntemplate active=yes\r\n");
    TProjTemplate frame;
    frame.Load(project);
    const std::string landscape = m_program.path() + "templates/A4 landscape.geo";
    const std::string portrait = m_program.path() + "templates/A3 portrait.geo";
    // The list holds full paths, while the project stores the bare name "A4 landscape"; the entry
    // added for the project is the resolved path.
    EXPECT_EQ(Items(frame), (std::vector<std::string>{portrait, landscape, landscape}))
        << "the project's own template is added even when listed";
    EXPECT_EQ(frame.SelectedTemplate(), landscape);
    frame.ComboBox1->setCurrentIndex(0);
    // The handler is called directly after the index is set. It stores the full path, so the key
    // changes from a bare name to a path.
    frame.ComboBox1Change();
    EXPECT_EQ(Key(project, "Project", "template"), portrait);
}

TEST_F(TemplatePageTest, ATemplateOutsideTheTemplatesFolderIsListedAndItsKeysShown) {
    const std::string page = m_elsewhere.write("landscape.ptp", kLandscapePage);
    const std::string project = Project("[Project]\r\ntemplate=" + page +
                                        "\r\ntemplate active=yes\r\nscreen for template=yes\r\n"
                                        "[Printer]\r\nscale=25000\r\n");
    // An arbitrary value that matches no width in the template, so a load that left its own width
    // behind would show.
    MainMapWidth = 42;
    // Held by pointer so that the test can destroy the frame midway and check that its preview
    // file goes with it.
    auto frame = std::make_unique<TProjTemplate>();
    frame->Load(project);
    EXPECT_DOUBLE_EQ(MainMapWidth, 42) << "the map frame's main-map width is restored";
    EXPECT_EQ(Items(*frame), std::vector<std::string>{page});
    EXPECT_EQ(frame->SelectedTemplate(), page);
    EXPECT_TRUE(frame->CheckBox1->isChecked());
    EXPECT_TRUE(frame->CheckBox2->isChecked());
    EXPECT_TRUE(frame->CheckBox2->isEnabled());
    EXPECT_EQ(frame->Label1->text().toStdString(), "Sheet width: " + PaperSizeTextWithUnit(297));
    EXPECT_EQ(frame->Label3->text().toStdString(), "Sheet height: " + PaperSizeTextWithUnit(210));
    // The map size comes from box 2, 267 by 180 mm. Box 1 is also a map box, but it names a file
    // of its own and has no size.
    EXPECT_EQ(frame->Label4->text().toStdString(), "Map width: " + PaperSizeTextWithUnit(267));
    EXPECT_EQ(frame->Label5->text().toStdString(), "Map height: " + PaperSizeTextWithUnit(180));
    EXPECT_TRUE(std::filesystem::exists(TempFolder() + "preview.emf")) << "the preview is rendered";
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + "temp.geo")) << "the composed page is removed";
    EXPECT_EQ(Bytes(page), kLandscapePage) << "the template itself is never written";
    frame.reset();
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + "preview.emf")) << "freeing the page removes it";
}

TEST_F(TemplatePageTest, UnassociatedTemplateDisablesTheListAndHidesThePreview) {
    const std::string page = m_elsewhere.write("landscape.ptp", kLandscapePage);
    // The project names a template but has no "template active" key, so the template counts as not
    // in use and the screen option has no effect.
    const std::string project = Project("[Project]\r\ntemplate=" + page + "\r\nscreen for template=yes\r\n");
    const std::string before = Bytes(project);
    TProjTemplate frame;
    frame.Load(project);
    EXPECT_FALSE(frame.CheckBox1->isChecked());
    EXPECT_FALSE(frame.ComboBox1->isEnabled());
    EXPECT_FALSE(frame.Label2->isEnabled());
    EXPECT_FALSE(frame.CheckBox2->isEnabled());
    // The frame is never shown, so isVisible would be false for every child; isVisibleTo asks
    // whether the child would appear if the frame did.
    EXPECT_FALSE(frame.view->isVisibleTo(&frame));
    EXPECT_FALSE(frame.Label1->isVisibleTo(&frame));
    EXPECT_EQ(Bytes(project), before) << "loading writes nothing";

    // Switching the template on writes the key at once and brings back the list and the preview,
    // without another Load.
    frame.CheckBox1->click();
    EXPECT_EQ(Key(project, "Project", "template active"), "yes");
    EXPECT_TRUE(frame.ComboBox1->isEnabled());
    EXPECT_TRUE(frame.view->isVisibleTo(&frame));
}

TEST_F(TemplatePageTest, WithoutATemplateTheScreenAspectCannotBeChosen) {
    const std::string project = Project("[Project]\r\ntemplate active=yes\r\nscreen for template=yes\r\n");
    TProjTemplate frame;
    frame.Load(project);
    EXPECT_EQ(frame.ComboBox1->count(), 0);
    EXPECT_FALSE(frame.CheckBox1->isChecked()) << "no template is selected";
    EXPECT_FALSE(frame.CheckBox2->isChecked());
    // Turning the template on is not enough: with no template chosen the screen option stays
    // disabled and the size label empty.
    frame.CheckBox1->click();
    EXPECT_FALSE(frame.CheckBox2->isEnabled());
    EXPECT_EQ(frame.Label1->text().toStdString(), "");

    const std::string page = m_elsewhere.write("chosen.ptp", kLandscapePage);
    // The answer to the file dialog must be prepared before the click, because the click opens it.
    projecttest::PickFileNext(m_elsewhere.path(), "chosen.ptp");
    frame.Button1->click();
    EXPECT_EQ(Key(project, "Project", "template"), page);
    EXPECT_TRUE(frame.CheckBox2->isEnabled());
    // Choosing the same file again must not add a second entry.
    frame.ChooseTemplate(page);
    EXPECT_EQ(frame.ComboBox1->count(), 1) << "a template is listed once";
}

} // namespace
