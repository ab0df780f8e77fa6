// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/TInformant.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nScale.h"
#include "base/nTypes.h"
#include "base/nUnits.h"
#include "links/TCursorOver.h"
#include "links/ThitManager.h"
#include "render/dPaint.h"
#include "surface/nsTer.h"
#include "tests/support/DialogFixture.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <string>

namespace {

// The project has three layers on one drawing, and just the first is set to show its objects.
// Tests change the project file before SetProject, which builds the rows from it.
class InformantTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_project = m_folder.file("map.geo");
        const std::string drawing = m_folder.file("woods.dra");
        Tvector writer;
        ASSERT_TRUE(writer.CreateFile(drawing));
        // The figures give round measures: the polygon is 100 by 100, an area of 10000, and the
        // line is 100 long. The rows are checked against these.
        for (const auto& [kind, text, id] :
             {std::tuple<uint8_t, const char*, const char*>{
                  ObjectPolygon, "100 100, 100 200, 200 200, 200 100, 100 100", "A12"},
              {ObjectLine, "300 100, 400 100", "L3"}}) {
            gobRecPtr object = ObjectFromText(kind, text);
            SetObjectString(object->id, id);
            // The extents are worked out from the points before the object is written, so that the
            // drawing holds matching ones.
            RecalcObjectExtents(object.get());
            ASSERT_TRUE(writer.WriteObject(object.get()));
        }
        ASSERT_TRUE(writer.Close());
        IniWriteText(m_project, "Map", "layers", "3");
        for (int i = 1; i <= 3; ++i) {
            const std::string section = "Map-layer " + std::to_string(i);
            IniWriteText(m_project, section, "file type", "dra");
            IniWriteText(m_project, section, "files", "1");
            IniWriteText(m_project, section, "file 1", drawing);
        }
        IniWriteText(m_project, "Map-layer 1", "name", "Woods");
        IniWriteText(m_project, "Map-layer 1", "show cursor over", "yes");
        WriteTexts({{"A12", "Oak wood"}, {"L3", "Hedge"}});
    }
    // Create starts the file afresh, so the records given replace the earlier ones. A failed
    // ASSERT in here leaves this helper but not the test that called it.
    void WriteTexts(const std::vector<std::pair<std::string, std::string>>& records) {
        THitRecordFile file;
        ASSERT_TRUE(file.Create(TempFolder() + "layer1.dat"));
        for (const auto& [id, text] : records)
            ASSERT_TRUE(file.Write(id, text));
        ASSERT_TRUE(file.Close());
    }
    // The row counts the layers shown, not the layers of the map. It must exist, since item gives
    // null past the end of the list.
    std::string Row(TCursorOver& panel, int row) {
        return panel.Informant().layers->item(row)->text().toStdString();
    }

    std::string m_project;
    ThitManager m_hits;
};

TEST_F(InformantTest, RowsNameTheObjectUnderThePointerAndChangeOnlyWithIt) {
    TCursorOver panel(m_hits);
    TInformant& informant = panel.Informant();
    informant.SetProject(m_project);
    ASSERT_EQ(informant.cursorOverLayers.size(), 1u);
    EXPECT_EQ(Row(panel, 0), "Woods");

    informant.PointerEvent(10, 150, 150, 1);
    EXPECT_EQ(Row(panel, 0), "Woods: A12,  Area: " + AreaTextWithUnit(10000) + ",  Oak wood");
    // The text file is read again only when the object changes.
    WriteTexts({{"A12", "Pine wood"}, {"L3", "Hedge"}});
    // This is another point of the same polygon, so the row keeps "Oak wood" although the file now
    // says "Pine wood".
    informant.PointerEvent(10, 160, 170, 1);
    EXPECT_EQ(Row(panel, 0), "Woods: A12,  Area: " + AreaTextWithUnit(10000) + ",  Oak wood");
    // The pointer is one unit above the line at y = 100 and still finds it, so a hit needs no
    // exact match.
    informant.PointerEvent(10, 350, 101, 1);
    EXPECT_EQ(Row(panel, 0), "Woods: L3,  Length: " + GroundLengthTextWithUnit(100) + ",  Hedge");
    informant.PointerEvent(10, 600, 600, 1);
    EXPECT_EQ(Row(panel, 0), "Woods");
    // The pointer left the polygon and came back, which counts as a change, so the new text is
    // read.
    informant.PointerEvent(10, 150, 150, 1);
    EXPECT_EQ(Row(panel, 0), "Woods: A12,  Area: " + AreaTextWithUnit(10000) + ",  Pine wood");
}

// A terrain layer's row gives the height, slope and uphill bearing under the pointer at every
// move, and says so off its surface.
TEST_F(InformantTest, TerrainRowsGiveHeightSlopeAndBearingUnderThePointer) {
    const std::string grid = m_folder.file("hills.ter");
    nsTer::Tter writer;
    ASSERT_TRUE(writer.Create(grid, 0, 0, 10, 11, 11, -9999));
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c)
            writer.WriteCell(c, r, 100 + 10.0 * r - 10.0 * c); // rising 1 in 1 to the north-west
    ASSERT_TRUE(writer.Close());
    // These lines turn the second layer from the shared drawing into the terrain. The grid is
    // closed first, so SetProject can open a complete file.
    IniWriteText(m_project, "Map-layer 2", "file type", "ter");
    IniWriteText(m_project, "Map-layer 2", "file 1", grid);
    IniWriteText(m_project, "Map-layer 2", "name", "Hills");
    IniWriteText(m_project, "Map-layer 2", "show cursor over", "yes");
    TCursorOver panel(m_hits);
    TInformant& informant = panel.Informant();
    informant.SetProject(m_project);
    ASSERT_EQ(informant.cursorOverLayers.size(), 2u);
    ASSERT_NE(informant.cursorOverLayers[1].surface, nullptr);
    informant.PointerEvent(10, 40, 60, 1);
    EXPECT_EQ(Row(panel, 1), "Hills: 120.00 metres   slope: 81.0\u00B0  bearing: 315.0\u00B0");
    // The grid has 11 columns of 10 units, so x = 400 lies well past its eastern edge.
    informant.PointerEvent(10, 400, 60, 1);
    EXPECT_EQ(Row(panel, 1), "Hills: off edge of surface");
}

TEST_F(InformantTest, ThePanelHasARowPerCursorOverLayerAndHidesWithout) {
    TCursorOver panel(m_hits);
    IniWriteText(m_project, "Map-layer 2", "show cursor over", "yes");
    IniWriteText(m_project, "Map-layer 3", "show cursor over", "yes");
    // Just the type changes: the file is still the drawing, so the layer counts as terrain but has
    // no surface to read.
    IniWriteText(m_project, "Map-layer 3", "file type", "ter");
    IniWriteText(m_project, "Map-layer 3", "name", "Ground");
    panel.Informant().SetProject(m_project);
    EXPECT_TRUE(panel.isVisible());
    // Layer 1 was switched on in SetUp, which makes three rows, with 6 pixels added for the panel.
    EXPECT_EQ(panel.height(), 3 * ScaledItemHeight() + 6);
    EXPECT_EQ(panel.windowTitle().toStdString(), "CursorOver");
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(panel.Informant().cursorOverLayers[2].fileType, FileTypeTerrain);
    // A terrain layer whose file is no surface is off the edge of its surfaces everywhere.
    panel.Informant().PointerEvent(10, 150, 150, 1);
    EXPECT_EQ(Row(panel, 2), "Ground: off edge of surface");

    for (int i = 1; i <= 3; ++i)
        IniWriteText(m_project, "Map-layer " + std::to_string(i), "show cursor over", "no");
    // A second SetProject replaces the rows instead of adding to them, and a panel left with none
    // hides itself.
    panel.Informant().SetProject(m_project);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.Informant().layers->count(), 0);
}

TEST(CursorOverTexts, RecordsAreIndexedByTheirFirstIdAndAPartRecordIsLeftOut) {
    // A record has a fixed size with two fields, each a length byte followed by its characters,
    // and zeros fill the rest. For "A1" byte 0 is 2, the id is in bytes 1 and 2, and the text's
    // length is at kHitRecordIdBytes.
    auto record = [](const std::string& id, const std::string& text) {
        std::string bytes(kHitRecordBytes, '\0');
        bytes[0] = static_cast<char>(id.size());
        bytes.replace(1, id.size(), id);
        bytes[kHitRecordIdBytes] = static_cast<char>(text.size());
        bytes.replace(kHitRecordIdBytes + 1, text.size(), text);
        return bytes;
    };
    TCursorOverTexts texts;
    std::string bytes = record("A1", "first") + record("A1", "second") + record("B2", "b");
    // A length byte beyond its field is cut at the field's end.
    std::string wild = record("C3", "c");
    wild[0] = static_cast<char>(200);
    // The last record is cut to 30 bytes, as if the file had ended in the middle of it.
    bytes += wild + record("D4", "d").substr(0, 30);
    texts.Index(bytes);
    // Five records go in and three are counted: the second A1 is a duplicate and D4 is incomplete,
    // which leaves A1, B2 and the one with the wild length.
    EXPECT_EQ(texts.Count(), 3u);
    testsupport::TempFolder folder;
    const std::string path = folder.write("layer9.dat", bytes);
    EXPECT_EQ(texts.TextOf(path, "A1"), "first");
    EXPECT_EQ(texts.TextOf(path, "B2"), "b");
    EXPECT_EQ(texts.TextOf(path, "D4"), "");
    // Three lookups in the same file, one of them without a match, cost one read. The earlier
    // Index call worked on bytes in memory and is not counted.
    EXPECT_EQ(texts.Reads(), 1);
    EXPECT_EQ(texts.TextOf(folder.file("missing.dat"), "A1"), "");
}

} // namespace
