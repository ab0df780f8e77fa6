// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ad_base.h"

#include <gtest/gtest.h>

namespace {

// Checks the column list Tcolumns and its entries, TcolumnRec. A column's type code drives most of
// the behaviour: SetType resets limits, rules and the default value, and the conversions between
// values and text go by it. DefinitionText writes a column as one line of key=value parts and
// ParseDefinition reads such a line into a column slot, which the round-trip test uses to compare
// the two. The remaining tests cover unique names, growing and shrinking the list, edits through
// dotted paths and what Assign carries over.
TEST(Tcolumns, TypeAndRuleNames) {
    EXPECT_EQ(Tcolumns::TypeFromName("Double"), 6);
    EXPECT_EQ(Tcolumns::TypeFromName("DATE"), 9);
    EXPECT_EQ(Tcolumns::TypeFromName("boolean"), 5);
    EXPECT_EQ(Tcolumns::TypeFromName("web page"), 1);
    EXPECT_EQ(Tcolumns::TypeName(18), "web page");
    EXPECT_EQ(Tcolumns::TypeFromName("integer"), 3);
    EXPECT_EQ(Tcolumns::TypeFromName("something"), 1);
    EXPECT_EQ(Tcolumns::TypeName(77), "unknown");
    EXPECT_EQ(Tcolumns::DefaultWidth(21), 255);
    EXPECT_EQ(Tcolumns::DefaultWidth(77), 40);
    EXPECT_EQ(Tcolumns::RuleFromName("caption"), 4);
    EXPECT_EQ(Tcolumns::RuleName(4), "Caption");
    EXPECT_EQ(Tcolumns::RuleFromName(""), 2);
    EXPECT_EQ(Tcolumns::RuleFromName("Weighted Average"), 62);
    EXPECT_EQ(Tcolumns::RuleName(3000), "");
    EXPECT_EQ(Tcolumns::DefaultValueOfType(9), TVariant::Date(Today()));
    EXPECT_TRUE(Tcolumns::DefaultValueOfType(15).IsNull());
}

TEST(Tcolumns, NamesStayUniqueThroughRenamesCountsAndAssignments) {
    Tcolumns columns;
    ASSERT_TRUE(columns.AddNamedColumn("A"));
    ASSERT_TRUE(columns.AddNamedColumn("B"));
    // The list is not told about this rename, so AddNamedColumn has to check the names as they are
    // now and not as they were when added.
    columns.Column(0)->name = "C"; // renamed through the column handed out
    EXPECT_FALSE(columns.AddNamedColumn("C"));
    EXPECT_TRUE(columns.AddNamedColumn("A")); // the old name is free again
    // The list was C, B, A. Cutting it to one column leaves C, which frees B but keeps C taken.
    columns.SetCount(1);
    EXPECT_TRUE(columns.AddNamedColumn("B"));
    EXPECT_FALSE(columns.AddNamedColumn("C"));

    Tcolumns copy;
    copy.Assign(columns);
    EXPECT_FALSE(copy.AddNamedColumn("B"));
    copy.Clear();
    EXPECT_TRUE(copy.AddNamedColumn("B"));
    // Clearing the copy and adding to it must not reach the source, which still holds C and B.
    EXPECT_EQ(columns.Count(), 2);
}

TEST(Tcolumns, ListRules) {
    Tcolumns columns;
    EXPECT_TRUE(columns.AddNamedColumn("ID"));
    EXPECT_FALSE(columns.AddNamedColumn("ID"));
    // Adding compares names exactly, so "id" may stand beside "ID". IndexOfName ignores case and
    // returns the first match, which is why "iD" gives 0.
    EXPECT_TRUE(columns.AddNamedColumn("id"));
    EXPECT_EQ(columns.IndexOfName("iD"), 0);
    EXPECT_EQ(columns.Column(1)->displayOrder, 1);
    EXPECT_EQ(columns.Column(1)->owner, &columns);
    // The list has two columns here. Asking for index 3 returns nullptr but also grows the list to
    // reach that index, so the count of 4 below depends on this call coming first.
    EXPECT_EQ(columns.Column(3), nullptr);
    EXPECT_EQ(columns.Count(), 4);
    columns.SetCount(1);
    EXPECT_EQ(columns.Count(), 1);
    columns.SetCount(3);
    // Columns added by SetCount are named "new" and take their index as display order.
    EXPECT_EQ(columns.Column(2)->name, "new");
    EXPECT_EQ(columns.Column(2)->displayOrder, 2);
}

TEST(TcolumnRec, SetTypeResetsRulesAndKeepsWidth) {
    TcolumnRec column;
    column.cutRule = 3;
    column.min = 5;
    column.max = 7;
    column.SetType(6);
    // SetType discards the cut rule and the maximum set above, but leaves the minimum of 5 alone.
    EXPECT_EQ(column.cutRule, 99);
    EXPECT_EQ(column.width, 8);
    EXPECT_DOUBLE_EQ(column.min, 5);
    EXPECT_DOUBLE_EQ(column.max, 1000000);
    column.width = 20;
    column.SetType(3);
    // A width set by hand survives the change to type 3. Type 1 is different: it replaces the 20
    // with 65000.
    EXPECT_EQ(column.width, 20);
    column.SetType(1);
    EXPECT_EQ(column.width, 65000);
    column.SetType(55);
    // The bitmap exists only while the type needs one: type 55 creates it and the change to type 9
    // drops it.
    EXPECT_NE(column.bitmap, nullptr);
    column.SetType(9);
    EXPECT_EQ(column.bitmap, nullptr);
    EXPECT_EQ(column.defaultValue, TVariant::Date(Today()));
}

TEST(Tcolumns, ValueTexts) {
    Tcolumns columns;
    columns.SetCount(1);
    TcolumnRec& c = *columns.Column(0);
    // The format is set through a free function and not on the list, and the expected text of the
    // date row depends on it.
    SetShortDateFormat("dd/mm/yyyy", '/');
    struct Row {
        int type;
        TVariant value;
        const char* text;
    };
    // For type 3, 2.5 gives "2". For type 6, 1.005 gives "1.00" because the nearest double lies
    // slightly below 1.005. A null boolean counts as "no", and type 15 yields no text whatever the
    // value.
    const Row rows[] = {
        {1, TVariant::Text("abc"), "abc"},
        {3, TVariant::Real(2.5), "2"},
        {3, TVariant::Text("7"), "7"},
        {5, TVariant(), "no"},
        {5, TVariant::Boolean(true), "yes"},
        {6, TVariant::Real(1.005), "1.00"},
        {9, TVariant::Date(EncodeDate(2024, 3, 7)), "07/03/2024"},
        {10, TVariant::Date(EncodeTime(13, 4, 5)), "13:04:05"},
        {15, TVariant::Text("x"), ""},
    };
    for (const Row& row : rows) {
        c.SetType(row.type);
        EXPECT_EQ(columns.ValueText(0, row.value), row.text) << row.type;
    }
    c.SetType(3);
    // ValueToText lets the conversion error out, while ValueText turns the same bad value into
    // "0". Callers that must notice bad data need the first one.
    EXPECT_THROW(columns.ValueToText(c, TVariant::Text("abc")), TVariantError);
    EXPECT_EQ(columns.ValueText(0, TVariant::Text("abc")), "0");
}

TEST(Tcolumns, TextToValues) {
    Tcolumns columns;
    columns.SetCount(1);
    TcolumnRec& c = *columns.Column(0);
    struct Row {
        int type;
        const char* text;
        TVariant value;
    };
    // Whole numbers round halves to even, so 2.5 gives 2 and 3.5 gives 4. Type 4 drops the sign.
    // Only the exact word "yes" is true. Dates may be a day number or a formatted date. Text that
    // cannot be read gives 0 for numbers and today for dates, never an error.
    const Row rows[] = {
        {1, "abc", TVariant::Text("abc")},
        {3, "2.5", TVariant::Integer(2)},
        {3, "3.5", TVariant::Integer(4)},
        {3, "x", TVariant::Integer(0)},
        {4, "-3", TVariant::Integer(3)},
        {5, "yes", TVariant::Boolean(true)},
        {5, "Yes", TVariant::Boolean(false)},
        {6, "1.25", TVariant::Real(1.25)},
        {6, "bad", TVariant::Real(0)},
        {9, "45000", TVariant::Date(45000)},
        {9, "07/03/2024", TVariant::Date(EncodeDate(2024, 3, 7))},
        {9, "not a date", TVariant::Date(Today())},
        {15, "x", TVariant()},
    };
    for (const Row& row : rows) {
        c.SetType(row.type);
        EXPECT_EQ(columns.TextToValue(0, row.text), row.value) << row.type << " " << row.text;
    }
}

TEST(Tcolumns, DefinitionTextsOfSimpleColumns) {
    Tcolumns columns;
    columns.SetCount(2);
    TcolumnRec& text = *columns.Column(0);
    text.name = "NAME";
    text.SetType(1);
    // Zero decimals and a maximum of 100 are what ParseDefinition assumes when a key is absent, so
    // DefinitionText leaves both out.
    text.decimals = 0;
    text.max = 100;
    EXPECT_EQ(columns.DefinitionText(0), "NAME,type=text string");
    TcolumnRec& area = *columns.Column(1);
    area.name = "AREA";
    area.SetType(6);
    area.decimals = 3;
    area.unit = "m2";
    // The maximum is printed with the column's own number of decimals, so 3 decimals give
    // 1000000.000.
    EXPECT_EQ(columns.DefinitionText(1), "AREA,type=decimal number,dec places=3,max=1000000.000,unit=m2");
    EXPECT_EQ(columns.DefinitionTextSep(1, ";"),
              "AREA;type=decimal number;dec places=3;max=1000000.000;unit=m2");
}

// Written, parsed again and compared on what the text carries.
void ExpectSame(const TcolumnRec& a, const TcolumnRec& b, const std::string& label) {
    EXPECT_EQ(a.name, b.name) << label;
    // Several codes share a name ("integer", "text string"); they come back as the code that
    // name reads as.
    EXPECT_EQ(Tcolumns::TypeFromName(Tcolumns::TypeName(a.type)), b.type) << label;
    EXPECT_EQ(a.decimals, b.decimals) << label;
    EXPECT_DOUBLE_EQ(a.max, b.max) << label;
    EXPECT_DOUBLE_EQ(a.min, b.min) << label;
    // Width is compared for these two types only. The width of 30 that the round trip gives type
    // 24 is therefore not checked.
    if (a.type == 1 || a.type == 25) {
        EXPECT_EQ(a.width, b.width) << label;
    }
    EXPECT_EQ(a.unit, b.unit) << label;
    EXPECT_EQ(a.newRule, b.newRule) << label;
    EXPECT_EQ(a.cutRule, b.cutRule) << label;
    EXPECT_EQ(a.roundRule, b.roundRule) << label;
    EXPECT_EQ(a.calculated, b.calculated) << label;
    EXPECT_EQ(a.areaRelated, b.areaRelated) << label;
    EXPECT_DOUBLE_EQ(a.areax, b.areax) << label;
    EXPECT_EQ(a.pickList.kind, b.pickList.kind) << label;
    EXPECT_EQ(a.pickList.choices, b.pickList.choices) << label;
    EXPECT_EQ(a.pickList.pickFile, b.pickList.pickFile) << label;
    EXPECT_EQ(a.pickList.pickTable, b.pickList.pickTable) << label;
    EXPECT_EQ(a.pickList.pickField, b.pickList.pickField) << label;
    EXPECT_EQ(a.pickList.sorted, b.pickList.sorted) << label;
    // Defaults of types 9, 10 and 11 are left out of the comparison, as are null defaults.
    if (!a.defaultValue.IsNull() && a.type != 9 && a.type != 10 && a.type != 11) {
        EXPECT_EQ(a.defaultValue, b.defaultValue) << label;
    }
}

TEST(Tcolumns, DefinitionTextRoundTripsEveryType) {
    const int types[] = {1,  2,  3,  4,  5,  6,  9,  10, 11, 15, 18, 19, 20, 21,
                         22, 24, 25, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60};
    // 28 types times 3 variants make 84 round trips. Variant 0 keeps what SetType gives, variant 1
    // changes the general settings and variant 2 the pick list. For types without a branch for
    // variant 2 it repeats variant 0.
    for (int type : types) {
        for (int variant = 0; variant < 3; ++variant) {
            Tcolumns columns;
            // Slot 0 holds the column that is written and slot 1 receives the parsed text.
            columns.SetCount(2);
            TcolumnRec& c = *columns.Column(0);
            c.name = "COL";
            c.SetType(type);
            std::string label = std::to_string(type) + "/" + std::to_string(variant);
            if (variant == 1) {
                // Only type 6 gets decimals here, and only types 3 and 6 get a negative minimum.
                c.decimals = type == 6 ? 4 : 0;
                c.max = 100;
                c.min = type == 3 || type == 6 ? -5 : 0;
                c.unit = "m";
                c.newRule = 3;
                c.cutRule = 51;
                c.roundRule = 201;
                c.calculated = true;
                c.areaRelated = true;
                c.areax = 0.25;
                if (type == 3)
                    c.defaultValue = TVariant::Integer(12);
                if (type == 6)
                    c.defaultValue = TVariant::Real(1.5);
                if (type == 5)
                    c.defaultValue = TVariant::Boolean(true);
                if (type == 1)
                    c.defaultValue = TVariant::Text("abc");
            }
            if (variant == 2 && (type == 1 || type == 24 || type == 25)) {
                c.width = 30;
                c.pickList.kind = 2;
                // These choices need quoting to survive: one contains the separator, one has
                // spaces at both ends and one is empty.
                c.pickList.choices = {"one", "two, three", " four ", ""};
                c.pickList.sorted = true;
            } else if (variant == 2 && type == 20) {
                c.pickList.kind = 1; // not written for this type
            }
            // This runs after the block above and overrides it for type 25: the list now comes
            // from a file, so the fixed choices are cleared while the width and the sorted flag
            // stay.
            if (variant == 2 && type == 25) {
                c.pickList.kind = 1;
                c.pickList.choices.clear();
                c.pickList.pickFile = "f.dbf";
                c.pickList.pickTable = "t";
                c.pickList.pickField = "F";
            }
            if (variant == 2 && type == 24) {
                c.pickList.kind = 3;
                c.pickList.choices = {"x"};
            }
            const std::string text = columns.DefinitionText(0);
            // The parsed column gets the name COL although slot 0 already has it. ParseDefinition
            // does not apply the uniqueness check of AddNamedColumn.
            columns.ParseDefinition(1, text);
            // The kind set above is not part of the text, so it is put back to 0 before comparing
            // with the parsed column.
            if (type == 20 && variant == 2)
                c.pickList.kind = 0;
            ExpectSame(c, *columns.Column(1), label + " " + text);
        }
    }
}

TEST(Tcolumns, ParseDefinitionDefaultsAndSubtypes) {
    Tcolumns columns;
    columns.SetCount(1);
    columns.ParseDefinition(0, "CODE");
    // The same reference is read after each later ParseDefinition, so the test relies on the
    // record being refilled in place.
    const TcolumnRec& c = *columns.Column(0);
    EXPECT_EQ(c.name, "CODE");
    EXPECT_EQ(c.caption, "CODE");
    EXPECT_EQ(c.type, 1);
    EXPECT_EQ(c.decimals, 0);
    EXPECT_DOUBLE_EQ(c.max, 100);
    EXPECT_EQ(c.objectKind, -1);
    columns.ParseDefinition(0, "S,type=style,object=line,visible=no,condition=a>1,condition1=b");
    EXPECT_EQ(c.subtype, 2);
    EXPECT_EQ(c.objectKind, 2);
    EXPECT_TRUE(c.hidden);
    ASSERT_NE(c.conditions, nullptr);
    // Conditions are collected in the order of their keys: "condition" first, then "condition1".
    EXPECT_EQ(c.conditions->items, (std::vector<std::string>{"a>1", "b"}));
    columns.ParseDefinition(0, "F,type=filename,ext=txt,unit=no");
    EXPECT_EQ(c.subtype, 3);
    // For a filename column the extension is kept in unit, and the later "unit=no" must not
    // overwrite it.
    EXPECT_EQ(c.unit, "txt");
    // Older texts list choices without quotes.
    columns.ParseDefinition(0, "P,pick list=fixed,pick choice=a,b,c");
    EXPECT_EQ(c.pickList.choices, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Tcolumns, PathValuesAndProperties) {
    Tcolumns columns;
    columns.AddNamedColumn("A");
    columns.AddNamedColumn("B");
    // A number in front of the dot counts from 1, so "2" means Column(1).
    columns.SetPathValue("2.caption", "Second");
    EXPECT_EQ(columns.Column(1)->caption, "Second");
    // A name that is not in the list adds a column of that name before the value is set. A
    // mistyped name would therefore create a column.
    columns.SetPathValue("NEWCOL.width", "12");
    ASSERT_EQ(columns.Count(), 3);
    EXPECT_EQ(columns.Column(2)->name, "NEWCOL");
    EXPECT_EQ(columns.Column(2)->width, 12);
    // Column names in paths are matched without regard to case, so "a" finds A and no fourth
    // column appears.
    columns.SetPathValue("a.type", "decimal number");
    EXPECT_EQ(columns.Column(0)->type, 6);
    EXPECT_EQ(columns.Column(0)->decimals, 2);
    columns.Column(0)->decimals = 0;
    columns.SetPathValue("a.type", "decimal number");
    // With decimals at 0, choosing the decimal type gives 3, whereas the first change above ended
    // with 2.
    EXPECT_EQ(columns.Column(0)->decimals, 3);
    columns.SetPathValue("b.pick list.type", "cumulative");
    // The quotes keep the comma inside "y,z", so two choices result and not three.
    columns.SetPathValue("b.pick list.pick choice", "x,\"y,z\"");
    EXPECT_EQ(columns.Column(1)->pickList.kind, 3);
    EXPECT_EQ(columns.Column(1)->pickList.choices, (std::vector<std::string>{"x", "y,z"}));
    // An unknown key is ignored without an error. An unreadable number is not: it sets the maximum
    // to 0.
    columns.SetPathValue("b.unknown key", "1");
    columns.SetPathValue("b.max", "x");
    EXPECT_DOUBLE_EQ(columns.Column(1)->max, 0);
}

TEST(Tcolumns, CopyCloneAndAssign) {
    Tcolumns source;
    source.AddNamedColumn("X");
    TcolumnRec& x = *source.Column(0);
    x.SetType(6);
    x.decimals = 4;
    x.subtype = 3;
    x.pickList.kind = 2;
    x.pickList.choices = {"a"};
    Tcolumns target;
    target.Assign(source);
    ASSERT_EQ(target.Count(), 1);
    const TcolumnRec& copy = *target.Column(0);
    // The copied record must point to its new list, or it would keep referring to the source.
    EXPECT_EQ(copy.owner, &target);
    EXPECT_EQ(copy.decimals, 4);
    EXPECT_EQ(copy.caption, "X");
    // Assign is not a full copy: decimals and pick list are carried over, but the subtype of 3
    // comes out as 0.
    EXPECT_EQ(copy.subtype, 0);
    EXPECT_EQ(copy.defaultValue, TVariant::Real(0));
    EXPECT_EQ(copy.pickList.choices, x.pickList.choices);
}

} // namespace
