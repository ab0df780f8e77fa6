// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinate, id, label and buffer zone actions: their catalogue entries and the id and
// caption copies.
#include "actions/ActionCatalogue.h"

#include "tests/actions/ActionFixture.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <sstream>

namespace {

using actiontest::ActionTest;

class TransformAndLabelActions : public ActionTest {};

TEST_F(TransformAndLabelActions, TheCatalogueListsTheirEntries) {
    struct Row {
        int32_t code;
        const char* title;
        const char* updated;
        std::vector<std::string> dialogue;
        const char* lastParameter;
    };
    const Row rows[] = {
        {3405,
         "Multiply coordinates of vectors",
         "5/2/2001",
         {"Centre x,x,R,0", "Centre y,y,R,0", "Factor,factor,R,1"},
         "factor=  !required"},
        {3406,
         "Shift coordinates of vectors",
         "5/2/2001",
         {"Shift x,x,R,0", "Shift y,y,R,0"},
         "y=  !required"},
        {3407,
         "Rotate coordinates of vectors",
         "5/2/2001",
         {"Centre x,x,R,0", "Centre y,y,R,0", "Clockwise rotation,angle,R,0"},
         "angle=  !required"},
        {3507,
         "Generate Display labels based on coordinate",
         "11/2/2001",
         {},
         "rounded to closest=  !optional"},
        {3812,
         "Generate buffer zones",
         "5/2/2001",
         {"Number of buffers,buffers,I,1", "Width of buffer,width,R,0",
          "Orientation of buffer zone,orientation,L,0,right,left,both sides"},
         "keep originals=yes  !optional default yes"},
    };
    ASSERT_TRUE(WriteActionCatalogue(Path("codes.txt")));
    const std::string codes = ConfigFolder + "codes.ini";
    const std::string catalogue = m_folder.read("codes.txt");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const std::string code = std::to_string(row.code);
        // Including the line end in the search pins the whole line, so a title with extra words at
        // its end would not match.
        EXPECT_NE(catalogue.find(code + ",yes," + row.title + "\r\n"), std::string::npos);
        EXPECT_EQ(Read(codes, "live", code), row.title);
        EXPECT_EQ(Read(codes, "vector", code), row.title);
        // An empty dialogue, as for 3507, expects the key to be absent and not "0"; 3405 with its
        // three entries expects "3".
        EXPECT_EQ(Read(codes, "Action " + code, "params"),
                  row.dialogue.empty() ? "(missing)" : std::to_string(row.dialogue.size()));
        // The keys count from 1 while the vector counts from 0, so dialogue[0] is compared with
        // "param 1".
        for (size_t n = 0; n < row.dialogue.size(); ++n)
            EXPECT_EQ(Read(codes, "Action " + code, "param " + std::to_string(n + 1)), row.dialogue[n]);
        ASSERT_TRUE(WriteActionParameterList(row.code, Path("list.txt")));
        std::istringstream list(m_folder.read("list.txt"));
        std::vector<std::string> lines;
        // getline splits at the line feed and leaves the carriage return, which substr cuts off. A
        // line without one is kept whole, because find then gives npos.
        for (std::string line; std::getline(list, line);)
            lines.push_back(line.substr(0, line.find('\r')));
        // Stops before the indexing below can run past a short list.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], std::string("Last updated: ") + row.updated);
        EXPECT_EQ(lines[1], "source=  !required");
        EXPECT_EQ(lines.back(), row.lastParameter);
    }
}

// The two name copies run: ids become captions and captions ids, written to the target.
TEST_F(TransformAndLabelActions, IdsAndCaptionsAreCopiedIntoTheTarget) {
    const std::string source = Path("roads.dra");
    {
        Tvector writer;
        ASSERT_TRUE(writer.CreateFile(source));
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        AddObjectNode(line.get(), 0, 0);
        AddObjectNode(line.get(), 10, 0);
        SetObjectString(line->id, "L1");
        SetObjectString(line->name, "Bridge");
        ASSERT_TRUE(writer.WriteObject(line.get()));
        writer.Close();
    }
    // Joins id and caption of every object without a separator between objects, so a second object
    // would lengthen the string and fail the comparison. The open is checked with EXPECT because
    // ASSERT cannot be used in a lambda that returns a value.
    const auto names = [](const std::string& file) {
        Tvector reader;
        EXPECT_TRUE(reader.Open(file));
        gobRecPtr object = NewObjectRecord();
        std::string both;
        while (reader.ReadObject(object.get()))
            both += GetObjectString(object->id) + "/" + GetObjectString(object->name);
        return both;
    };
    // Both runs start from the same L1/Bridge source. 3502 puts the caption in the id, and 3503
    // puts the id in the caption, so each result shows one value twice.
    ASSERT_EQ(Run({"code=3502\nsource=" + source + "\ntarget=" + Path("ids.dra") + "\n"}), kActionDone);
    EXPECT_EQ(names(Path("ids.dra")), "Bridge/Bridge");
    ASSERT_EQ(Run({"code=3503\nsource=" + source + "\ntarget=" + Path("captions.dra") + "\n"}), kActionDone);
    EXPECT_EQ(names(Path("captions.dra")), "L1/L1");
    EXPECT_EQ(Run({"code=3503\nsource=" + Path("missing.dra") + "\ntarget=" + Path("out.dra") + "\n"}),
              kActionFailed);
}

} // namespace
