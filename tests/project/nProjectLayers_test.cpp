// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nProjectLayers.h"

#include "base/bPolyIni.h"
#include "platform/Profile.h"
#include "tests/project/ProjectFixture.h"

namespace {

using projecttest::ProjectTest;

std::string Key(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

std::vector<std::string> LayerSections(const std::string& file) {
    std::vector<std::string> sections;
    for (const auto& name : platform::GetPrivateProfileSectionNames(file)) {
        if (name.rfind("Map-layer", 0) == 0)
            sections.push_back(name);
    }
    return sections;
}

class ProjectLayersTest : public ProjectTest {};

TEST_F(ProjectLayersTest, FirstLayerOfAProjectWithoutLayerCountIsLayerOne) {
    const std::string project = Project("[project]\r\ntitle=t\r\n");
    const int number = AddProjectLayer(project, "/maps/", "/maps/roads.dra", "No label");
    EXPECT_EQ(number, 1);
    EXPECT_EQ(Key(project, "Map", "layers"), "1");
    EXPECT_EQ(Key(project, "Map-layer 1", "name"), "unknown");
    EXPECT_EQ(Key(project, "Map-layer 1", "directory"), "/maps/");
    EXPECT_EQ(Key(project, "Map-layer 1", "files"), "0");
    EXPECT_EQ(Key(project, "Map-layer 1", "label"), "No label");
}

TEST_F(ProjectLayersTest, NewEntryErasesAStaleSectionAndWritesNoEmptyLabel) {
    const std::string project = Project("[Map]\r\nlayers=1\r\n[Map-layer 1]\r\nname=a\r\n"
                                        "[Map-layer 2]\r\nname=stale\r\nhidden=yes\r\n");
    EXPECT_EQ(AddProjectLayerNoLabel(project, "/d/", "/d/b.dra"), 2);
    EXPECT_EQ(Key(project, "Map", "layers"), "2");
    EXPECT_EQ(Key(project, "Map-layer 2", "hidden"), "none");
    EXPECT_EQ(Key(project, "Map-layer 2", "label"), "none");
    EXPECT_EQ(Key(project, "Map-layer 1", "name"), "a");
}

TEST_F(ProjectLayersTest, SecondFileKeepsStoredTypeAndDepthAndBecomesFileTwo) {
    const std::string project = Project("[Map]\r\nlayers=0\r\n");
    const int number = AddProjectLayerNoLabel(project, "/d/", "/d/a.ecw");
    EXPECT_EQ(AddLayerFile(project, "/d/a.ecw", number), 14);
    EXPECT_EQ(Key(project, "Map-layer 1", "file type"), "ECW");
    EXPECT_EQ(Key(project, "Map-layer 1", "colour depth"), "24");
    // A drawing file added to the same layer answers the stored type and changes neither key.
    EXPECT_EQ(AddLayerFile(project, "/other/b.dra", number), 14);
    EXPECT_EQ(Key(project, "Map-layer 1", "file type"), "ECW");
    EXPECT_EQ(Key(project, "Map-layer 1", "colour depth"), "24");
    EXPECT_EQ(Key(project, "Map-layer 1", "files"), "2");
    EXPECT_EQ(Key(project, "Map-layer 1", "file 1"), "a.ecw");
    EXPECT_EQ(Key(project, "Map-layer 1", "file 2"), "b.dra");
}

TEST_F(ProjectLayersTest, FileTypeIsTheUpperCaseExtensionAndDrawingsGetNoDepth) {
    const std::string project = Project("");
    const int number = AddProjectLayerNoLabel(project, "/d/", "/d/Roads.Dra");
    EXPECT_EQ(AddLayerFile(project, "C:\\maps\\Roads.Dra", number), 1);
    EXPECT_EQ(Key(project, "Map-layer 1", "file type"), "DRA");
    EXPECT_EQ(Key(project, "Map-layer 1", "colour depth"), "none");
    EXPECT_EQ(Key(project, "Map-layer 1", "file 1"), "Roads.Dra");
}

TEST_F(ProjectLayersTest, DataLinkAndNameAreWritten) {
    const std::string project = Project("[Map]\r\nlayers=1\r\n[Map-layer 1]\r\nname=a\r\n");
    SetLayerName(project, "roads", 1);
    SetLayerDataLink(project, 1, "/d/roads.dbf", "roads", "ID");
    EXPECT_EQ(Key(project, "Map-layer 1", "name"), "roads");
    EXPECT_EQ(Key(project, "Map-layer 1", "database"), "/d/roads.dbf");
    EXPECT_EQ(Key(project, "Map-layer 1", "table"), "roads");
    EXPECT_EQ(Key(project, "Map-layer 1", "link column"), "ID");
    EXPECT_EQ(Key(project, "Map-layer 1", "on hit"), "database");
    EXPECT_EQ(Key(project, "Map-layer 1", "hit-able"), "yes");
}

TEST_F(ProjectLayersTest, RemoveAllLayersLeavesCountZeroAndNoLayerSections) {
    const std::string project = Project(projecttest::ThreeLayers());
    RemoveAllLayers(project);
    EXPECT_EQ(Key(project, "Map", "layers"), "0");
    EXPECT_TRUE(LayerSections(project).empty());
    EXPECT_EQ(Key(project, "project", "title"), "Roads");
}

} // namespace
