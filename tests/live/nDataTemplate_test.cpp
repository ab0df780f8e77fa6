// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDataTemplate.h"

#include "base/bPolyIni.h"
#include "data/nDataRead.h"
#include "live/nLiveFields.h"
#include "tests/live/LiveFixture.h"
#include "vector/nVector.h"

#include <memory>

namespace {

using livetest::MakeObject;

// Checks how field definitions travel between the "live fields" section of the configuration, the
// "fields" section of template files and the "default live fields" section, and how
// RenumberObjects copies a drawing with new ids, captions and styles. The tests set up the ini
// keys first, call the function and then read the keys or objects back.
class DataTemplates : public livetest::LiveTest {
protected:
    // Reads one key through IniText. An absent key comes back as "none", which tells it apart from
    // a key that is there but holds an empty text; the test of the smaller table relies on that
    // difference.
    std::string Key(const std::string& file, const std::string& section, const std::string& key) {
        std::string value;
        IniText(file, section, key, value);
        return value;
    }
};

TEST_F(DataTemplates, TemplatesCarryTheFieldsBothWays) {
    IniWriteInteger(Config(), "live fields", "fields", 2);
    IniWriteText(Config(), "live fields", "field 1", "KEY,10,C,0");
    IniWriteText(Config(), "live fields", "field 2", "AREA,12,N,2");
    IniWriteText(Config(), "live fields", "link", "KEY");
    IniWriteText(Config(), "live fields", "automatic area", "AREA");
    const std::string saved = m_folder.file("parish.dtp");
    SaveDataTemplateTo(saved);
    EXPECT_EQ(Key(saved, "fields", "field 2"), "AREA,12,N,2");
    EXPECT_EQ(Key(saved, "fields", "automatic area"), "AREA");

    // This template names neither a link nor an automatic area. The link must fall back to "ID"
    // and the area become empty, because KEY and AREA from the earlier set-up are not columns of
    // the new field list.
    const std::string other = m_folder.write("roads.dtp", "[fields]\nfields=1\nfield 1=ROAD,8,C,0\n");
    ASSERT_TRUE(LoadDataTemplateFrom(other));
    EXPECT_EQ(Key(Config(), "live fields", "fields"), "1");
    EXPECT_EQ(Key(Config(), "live fields", "field 1"), "ROAD,8,C,0");
    EXPECT_EQ(Key(Config(), "live fields", "link"), "ID");
    EXPECT_EQ(Key(Config(), "live fields", "automatic area"), "");

    // A template that counts no fields changes nothing.
    const std::string empty = m_folder.write("empty.dtp", "[fields]\nfield 1=X,1,C,0\n");
    EXPECT_FALSE(LoadDataTemplateFrom(empty));
    EXPECT_EQ(Key(Config(), "live fields", "field 1"), "ROAD,8,C,0");
    EXPECT_FALSE(LoadDataTemplateFrom(m_folder.file("missing.dtp")));
}

TEST_F(DataTemplates, DefaultsAreSavedAndRestoredButNeverFromAnEmptySection) {
    IniWriteInteger(Config(), "live fields", "fields", 1);
    IniWriteText(Config(), "live fields", "field 1", "ID,15,C,0");
    // Nothing has been saved as default yet, so this restore must leave the live fields alone and
    // not replace them with an empty list.
    RestoreDefaultLiveFields();
    EXPECT_EQ(Key(Config(), "live fields", "field 1"), "ID,15,C,0");
    SaveDefaultLiveFields();
    EXPECT_EQ(Key(Config(), "default live fields", "field 1"), "ID,15,C,0");
    // The live field is changed after saving, so that getting ID back proves the restore copied
    // it.
    IniWriteText(Config(), "live fields", "field 1", "OTHER,5,C,0");
    RestoreDefaultLiveFields();
    EXPECT_EQ(Key(Config(), "live fields", "field 1"), "ID,15,C,0");
}

TEST_F(DataTemplates, FieldsWrittenFromASmallerTableDeleteTheKeysBeyondIt) {
    const std::string file =
        m_folder.write("big.dtp", "[fields]\nfields=5\nfield 1=A,1,C,0\nfield 2=B,1,C,0\n"
                                  "field 3=C,1,C,0\nfield 4=D,1,C,0\nfield 5=E,1,C,0\n"
                                  "automatic area=C\n");
    // The live table takes its columns from these keys, so they have to be written before
    // OpenLiveTable is called.
    IniWriteInteger(Config(), "live fields", "fields", 2);
    IniWriteText(Config(), "live fields", "field 1", "ID,15,C,0");
    IniWriteText(Config(), "live fields", "field 2", "COST,10,N,2");
    // The caller owns the table that OpenLiveTable returns.
    const std::unique_ptr<nDataRead::TdataRead> table(OpenLiveTable());
    ASSERT_NE(table, nullptr);
    WriteFieldsFromTable(table.get(), file, "fields");
    EXPECT_EQ(Key(file, "fields", "fields"), "2");
    EXPECT_EQ(Key(file, "fields", "field 1"), "ID,15,C,0");
    // Seven characters cover the name and the width, "COST,10"; the type and decimals are left out
    // of the comparison.
    EXPECT_EQ(Key(file, "fields", "field 2").substr(0, 7), "COST,10");
    for (const char* gone : {"field 3", "field 4", "field 5"})
        EXPECT_EQ(Key(file, "fields", gone), "none") << gone;
    // The old area column C is no longer among the fields, so the key is emptied; unlike the
    // surplus field keys it is not deleted.
    EXPECT_EQ(Key(file, "fields", "automatic area"), "");
}

TEST_F(DataTemplates, RenumberingGivesNewIdsAndKeepsWhatIsAsked) {
    // These settings decide what a new object gets: an id starting with N with no space after it,
    // and the caption "Piece", since the name is not tied to the id.
    IniWriteText(Config(), "New object", "Prefix", "N");
    IniWriteText(Config(), "New object", "Space after prefix", "no");
    IniWriteInteger(Config(), "New object", "Next serial number", 1);
    IniWriteText(Config(), "New object", "name equals ID", "no");
    IniWriteText(Config(), "new object", "name", "Piece");
    const std::string source = m_folder.file("pieces.dra");
    {
        Tvector out;
        ASSERT_TRUE(out.CreateFile(source));
        gobRecPtr kept = MakeObject(ObjectPolygon, "OLD", "0 0, 1 0, 1 1, 0 0", 9);
        SetObjectString(kept->name, "Old caption");
        out.WriteObject(kept.get());
        // The drawing is closed before RenumberObjects opens it as its source.
        out.Close();
    }
    struct Row {
        const char* label;
        bool retainId;
        // As the rows show, 0 takes the configured name, 1 keeps the old caption and 2 uses the id
        // that the object ends up with, whether new or retained.
        int captionOption;
        bool retainStyle;
        const char* id; // "new" for a new one
        const char* caption;
        int style;
    };
    const Row rows[] = {
        {"all new", false, 0, false, "new", "Piece", 0},
        {"old id, old caption, old style", true, 1, true, "OLD", "Old caption", 9},
        {"caption from the new id", false, 2, false, "new", "new", 0},
        {"caption from the kept id", true, 2, false, "OLD", "OLD", 0},
    };
    for (const Row& row : rows) {
        const std::string target = m_folder.file("renumbered.dra");
        ASSERT_TRUE(RenumberObjects(source, target, row.retainId, row.captionOption, row.retainStyle));
        Tvector in;
        ASSERT_TRUE(in.Open(target));
        gobRecPtr object = NewObjectRecord();
        ASSERT_TRUE(in.ReadObject(object.get())) << row.label;
        const std::string id = GetObjectString(object->id);
        // The serial number is set once before the loop and not for each row, so a new id is
        // checked by its prefix and by differing from the old one, not by its exact text.
        if (std::string(row.id) == "new") {
            EXPECT_EQ(id.substr(0, 1), "N") << row.label;
            EXPECT_NE(id, "OLD") << row.label;
        } else {
            EXPECT_EQ(id, row.id) << row.label;
        }
        // A caption of "new" stands for the id just read from the target, which is not known
        // beforehand.
        const std::string caption = std::string(row.caption) == "new" ? id : row.caption;
        EXPECT_EQ(GetObjectString(object->name), caption) << row.label;
        EXPECT_EQ(object->styleNumber, row.style) << row.label;
    }
    EXPECT_FALSE(RenumberObjects(m_folder.file("missing.dra"), m_folder.file("x.dra"), false, 0, false));
}

} // namespace
