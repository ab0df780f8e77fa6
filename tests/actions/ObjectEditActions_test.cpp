// SPDX-License-Identifier: GPL-3.0-or-later
// The file-to-file actions run from a script: one table over the codes, each with the keys it
// reads (defaults, "= yes" against "not no"), and its effect on a tiny drawing of a line, a
// square, a point and a text.
#include "actions/ActionCatalogue.h"
#include "platform/ByteOrder.h"
#include "render/nDrawText.h"
#include "tests/actions/ActionFixture.h"
#include "tests/vector/ObjectText.h"
#include "vector/bReadDRA.h"

#include <cmath>
#include <functional>
#include <sstream>

namespace {

using actiontest::ActionTest;
using ObjectList = std::vector<gobRecPtr>;

// Builds one record from a kind and a vertex list such as "0 0, 10 0". The name is the caption
// that Names later reads, the id is what IdsOf reads, and the style number is set directly.
gobRecPtr Make(uint8_t kind, const std::string& vertices, const std::string& name, const std::string& id,
               int style) {
    gobRecPtr object = ObjectFromText(kind, vertices);
    SetObjectString(object->name, name);
    SetObjectString(object->id, id);
    object->styleNumber = style;
    // Only a text gets its params written: 2.0 as a Real48 over their first bytes. The other kinds
    // keep whatever ObjectFromText gave them.
    if (kind == ObjectText)
        Real48(2.0).ToBytes(object->params.data());
    return object;
}

// Drawing writes the sample to disk and Read loads a result back. The free functions below then
// boil the list down to a short string, so that a table row can state its expected outcome as
// plain text.
class ObjectEditActions : public ActionTest {
protected:
    // Uses EXPECT rather than ASSERT because a fatal gtest assertion cannot return from a function
    // that yields a value. A failed write is recorded and the path is returned all the same.
    std::string Drawing(const std::string& name) {
        const std::string path = Path(name);
        draFileRecPtr file;
        EXPECT_TRUE(CreateDrawingFile(file, path));
        for (gobRecPtr& object : Sample())
            EXPECT_TRUE(WriteDrawingObject(file.get(), object.get()));
        EXPECT_TRUE(CloseDrawingFile(file));
        return path;
    }
    // The order is relied upon: LineEnd looks at index 0 for the line, and several table rows look
    // at index 3 for the text. The kinds read 1, 2, 3, 4 and the styles likewise, so a missing or
    // reordered object shows at once.
    static ObjectList Sample() {
        ObjectList objects;
        objects.push_back(Make(ObjectLine, "0 0, 10 0", "Road", "L1", 1));
        objects.push_back(Make(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "Field", "P1", 2));
        objects.push_back(Make(ObjectPoint, "5 5", "12.5", "T1", 3));
        objects.push_back(Make(ObjectText, "1 1", "Label", "X1", 4));
        return objects;
    }
    // A file that cannot be opened gives an empty list, which Kinds shows as empty text and
    // LineEnd as "none".
    static ObjectList Read(const std::string& path) {
        ObjectList objects;
        draFileRecPtr file;
        if (!OpenDrawingFile(file, path))
            return objects;
        // A new record is made for every read because the filled one is moved into the list. The
        // last record, on which the read fails, is dropped.
        for (gobRecPtr object = NewObjectRecord(); ReadDrawingObject(file.get(), object.get());
             object = NewObjectRecord())
            objects.push_back(std::move(object));
        CloseDrawingFile(file);
        return objects;
    }
};

// One digit per object in file order with no separator, so "134" means that the polygon has gone
// and the other three remain.
std::string Kinds(const ObjectList& objects) {
    std::string kinds;
    for (const gobRecPtr& object : objects)
        kinds += std::to_string(object->kind);
    return kinds;
}

// The bar is added only once the text holds something. An empty value in last place therefore
// shows as a trailing bar, as in "one|two|T1|", while an empty first value leaves no mark.
std::string Field(const ObjectList& objects, const std::function<std::string(const gobRec&)>& field) {
    std::string text;
    for (const gobRecPtr& object : objects)
        text += (text.empty() ? "" : "|") + field(*object);
    return text;
}

std::string Names(const ObjectList& objects) {
    return Field(objects, [](const gobRec& o) { return GetObjectString(o.name); });
}
std::string IdsOf(const ObjectList& objects) {
    return Field(objects, [](const gobRec& o) { return GetObjectString(o.id); });
}
std::string Styles(const ObjectList& objects) {
    return Field(objects, [](const gobRec& o) { return std::to_string(o.styleNumber); });
}
// Reports the last vertex of the first object, or "none" when the list is empty or that object has
// no vertices.
std::string LineEnd(const ObjectList& objects) {
    if (objects.empty() || objects[0]->last == nullptr)
        return "none";
    std::ostringstream text;
    // Rounded to a micrometre, so that a sine of a half turn shows as 0.
    const auto shown = [](long double v) { return std::round(static_cast<double>(v) * 1e6) / 1e6 + 0.0; };
    // Adding 0.0 in the lambda turns a negative zero into 0. The stream's default six significant
    // digits then shorten 10.936133 to the 10.9361 that the table expects.
    text << shown(objects[0]->last->x) << " " << shown(objects[0]->last->y);
    return text.str();
}

// A text keeps no id of its own in a drawing file: it reads back as the text's caption ("Label").
TEST_F(ObjectEditActions, EachCodeReadsItsKeysAndCallsItsRoutine) {
    // The keys are appended to the common code, source and target lines, so empty keys test the
    // defaults. The facet reduces the written drawing to the one property that the code should
    // change.
    struct Row {
        int code;
        std::string keys;
        std::function<std::string(const ObjectList&)> facet;
        std::string expected;
    };
    // The numbers follow from the sample. The square's area is 100, so min=100 keeps it and 100.5
    // drops it. The line is 10 long, so min=20 drops it. Code 3207 gives 2 + 5 + 1 points, one for
    // each vertex, and the text. Scaling by 2 about x=10 moves the line's start to 10 + (0 - 10) *
    // 2 = -10 and leaves its end at 10. A turn of 90 about the origin takes 10 0 to 0 -10, so
    // positive angles run clockwise.
    const Row rows[] = {
        {3201, "style=7", Styles, "7|7|7|7"},
        {3202, "min=100", Kinds, "1234"},
        {3202, "min=100.5", Kinds, "134"},
        {3203, "min=20", Kinds, "234"},
        {3204, "points=yes\ntext=Yes\nlines=no", Kinds, "124"},
        {3204, "", Kinds, "1234"},
        {3205, "height=3", [](const ObjectList& o) { return std::to_string(TextObjectHeight(*o[3])); },
         "3.000000"},
        {3207, "", Kinds, "333333334"},
        {3210, "style=2", Kinds, "134"},
        {3210, "style=none", Kinds, "1234"},
        {3213, "objects=2\nobject 1=road\nobject 2=nobody", IdsOf, "L1"},
        {3218, "", [](const ObjectList& o) { return Kinds(o) + " " + LineEnd(o); }, "3234 5 0"},
        {3221, "rotate=90", [](const ObjectList& o) { return std::to_string(TextObjectAngle(*o[3])); },
         "2700"},
        {3221, "rotate=30\nabsolute=YES",
         [](const ObjectList& o) { return std::to_string(TextObjectAngle(*o[3])); }, "600"},
        {3222, "", Kinds, "1233"},
        {3224, "", Kinds, "1243"},
        {3226, "",
         [](const ObjectList& o) { return Kinds(o) + " " + std::to_string(TextObjectHeight(*o[2])); },
         "1244 5.000000"},
        {3228, "", Kinds, "12324"},
        {3229, "stem length=10", Kinds, "1254"},
        {3401, "", LineEnd, "10.9361 0"},
        {3404, "", LineEnd, "3.04801 0"},
        {3405, "x=10\ny=0\nfactor=2",
         [](const ObjectList& o) { return LineEnd(o) + " " + std::to_string(o[0]->first->x); },
         "10 0 -10.000000"},
        {3405, "x=0\ny=0", LineEnd, "10 0"},
        {3406, "x=1\ny=2", LineEnd, "11 2"},
        {3407, "x=0\ny=0\nangle=90", LineEnd, "0 -10"},
        {3408, "min x=0\nmin y=0\nmax x=100\nmax y=100", LineEnd, "100 0"},
        {3501, "format=A#\nfirst=5", IdsOf, "A5|A6|A7|Label"},
        {3501, "format=#-b\nset captions=Yes", Names, "1-b|2-b|3-b|4-b"},
        {3502, "", IdsOf, "Road|Field|12.5|Label"},
        {3503, "", Names, "L1|P1|T1|Label"},
        {3507, "format=0\nseparator=space", Names, "5 0|5 5|5 5|Label"},
        {3507, "format=1\nseparator=,\nrounded to closest=yes", Names, "0,0|0,0|0,0|Label"},
        {3508, "", [](const ObjectList& o) { return std::to_string(o[0]->angle); }, "0"},
        {3509, "", Names, "L1|P1|T1|Label"},
        {3510, "", Names, "Road|Field|Label| "},
        {3712, "", Kinds, "1234"},
        {3715, "", Kinds, "1234"},
        {3814, "", Kinds, "1234"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + " " + row.keys);
        const std::string source = Drawing("source.dra");
        const std::string target = Path("target.dra");
        // Without this, a step that reports success but writes nothing would be judged on the
        // drawing left by the previous row.
        std::filesystem::remove(target);
        // A step that does not finish ends the whole test here, since there would be no result to
        // read. A wrong result below is only recorded, and the next row still runs.
        ASSERT_EQ(Run({"code=" + std::to_string(row.code) + "\nsource=" + source + "\ntarget=" + target +
                       "\n" + row.keys + "\n"}),
                  kActionDone)
            << MessageText;
        EXPECT_EQ(row.facet(Read(target)), row.expected);
    }
}

TEST_F(ObjectEditActions, ANoneTargetWritesBackOntoTheSource) {
    const std::string source = Drawing("source.dra");
    // The sample's styles are 1 to 4, so four nines read from the source can only mean that the
    // step replaced that file.
    ASSERT_EQ(Run({"code=3201\nsource=" + source + "\ntarget=none\nstyle=9\n"}), kActionDone) << MessageText;
    EXPECT_EQ(Styles(Read(source)), "9|9|9|9");
}

// The steps share one source, and the last of them removes objects from it. That step has to stay
// at the end, or the earlier expectations would no longer hold.
TEST_F(ObjectEditActions, ListsAndFilesNamedByTheStep) {
    const std::string source = Drawing("source.dra");
    // Two captions serve four objects: the first two objects take them in file order and the other
    // two are left without.
    Write("captions.txt", "one\ntwo\n");
    ASSERT_EQ(
        Run({"code=3505\nsource=" + source + "\ntarget=" + Path("a.dra") + "\nlist=" + Path("captions.txt")}),
        kActionDone);
    // The point without a caption shows its id; the text has none of its own.
    EXPECT_EQ(Names(Read(Path("a.dra"))), "one|two|T1|");
    // The list has T1 before p1 in lower case, yet the result is P1 and then T1. Ids match without
    // regard to case, and the drawing's own order is kept.
    Write("ids.txt", "T1\np1\n");
    ASSERT_EQ(
        Run({"code=3506\nsource=" + source + "\ntarget=" + Path("b.dra") + "\nlist=" + Path("ids.txt")}),
        kActionDone);
    EXPECT_EQ(IdsOf(Read(Path("b.dra"))), "P1|T1");
    ASSERT_EQ(Run({"code=3504\nsource=" + source + "\ntarget=" + Path("ids.out")}), kActionDone);
    EXPECT_EQ(m_folder.read("ids.out").substr(0, 2), "L1");
    // Merging takes no source key. A count and numbered paths starting at 1 name the inputs, and
    // the same file may appear twice: 4 + 4 = 8 objects.
    ASSERT_EQ(Run({"code=3212\ntarget=" + Path("merged.dra") + "\nfiles=2\nfile 1=" + source +
                   "\nfile 2=" + source}),
              kActionDone);
    EXPECT_EQ(Read(Path("merged.dra")).size(), 8u);
    // A list in a step section of the report file, and the source left with the others.
    const std::string report = Path("report.ini");
    // The section holds the same count and numbered keys that a step would otherwise carry itself.
    // The step below then gives the section's name as its objects value in place of a number.
    IniWriteText(report, "step 7", "objects", "2");
    IniWriteText(report, "step 7", "object 1", "Field");
    IniWriteText(report, "step 7", "object 2", "label");
    ASSERT_EQ(Run({"code=3213\nsource=" + source + "\ntarget=" + Path("c.dra") +
                   "\nobjects=step 7\n"
                   "invalidate=yes"}),
              kActionDone);
    EXPECT_EQ(IdsOf(Read(Path("c.dra"))), "P1|Label");
    // With invalidate=yes the selected objects move rather than copy: the polygon and the text no
    // longer read back from the source.
    EXPECT_EQ(IdsOf(Read(source)), "L1|T1");
}

TEST_F(ObjectEditActions, ASourceThatCannotBeReadFailsTheStep) {
    Write("bad.dra", "not a drawing");
    // The target starts with known text, so the last check shows that a failed read leaves an
    // existing target untouched, neither emptied nor half written.
    const std::string target = Write("target.dra", "old");
    EXPECT_EQ(Run({"code=3814\nsource=" + Path("bad.dra") + "\ntarget=" + target}), kActionFailed);
    EXPECT_EQ(m_folder.read("target.dra"), "old");
}

TEST_F(ObjectEditActions, TheCatalogueListsTheNewRows) {
    for (const int code : {3201, 3204, 3213, 3221, 3401, 3408, 3501, 3510, 3712, 3715, 3814}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(ActionRuns(code));
        // Asking for a title runs nothing, so the ini path and section name given here need not
        // lead to real step data.
        EXPECT_EQ(DispatchAction(code, Path("none.ini"), "x", kActionTitle), kActionDone);
        EXPECT_FALSE(TitleText.empty());
    }
    ASSERT_TRUE(WriteActionParameterList(3204, Path("list.txt")));
    // The list shows each key with its default, two spaces and whether it may be left out. The
    // arrows key is one that the table above never sets.
    EXPECT_NE(m_folder.read("list.txt").find("arrows=yes  !optional"), std::string::npos);
}

} // namespace
