// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nGwb.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "links/nHtmHead.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A page head with the given tags (each a whole tag text) and a body after it.
std::string Page(const std::vector<std::string>& tags, const std::string& after = "") {
    // Each tag gets a line of its own inside the head, while the text in "after" lands in the
    // body, where a GEO tag must not count.
    std::string page = "<HTML>\n<HEAD>\n";
    for (const std::string& tag : tags)
        page += tag + "\n";
    return page + "</HEAD>\n<BODY>" + after + "</BODY></HTML>\n";
}

std::string Meta(const std::string& name, const std::string& content) {
    // The content goes in as it is, so it must not hold a double quote, which would end the
    // attribute early.
    return "<META NAME=\"" + name + "\" CONTENT=\"" + content + "\">";
}

// A page placed at the point and dated the ISO date.
std::string DatedPage(const std::string& reference, const std::string& date) {
    return Page({Meta("GEO REFERENCE", reference), Meta("GEO DATETIME", date)});
}

TEST(GeoPageHead, TagsInAnySpacingAndLetterCase) {
    testsupport::TempFolder folder;
    // The first label names the row in failure messages; label_ is the label expected from the
    // page.
    struct Row {
        const char* label;
        std::string page;
        bool placed, latLong;
        double x, y, z;
        const char* label_;
        int priority;
        const char* feature;
    };
    // An unreadable number counts as 0 and does not undo the placing: "x1, 20" is placed at 0, 20.
    // For latitude and longitude the head keeps the written order, so x is the latitude 52 and y
    // the longitude -3; the store swaps them later. Without a label tag the title serves, and
    // without a title the file name.
    const Row rows[] = {
        {"reference without z", Page({Meta("GEO REFERENCE", "100, 200"), "<TITLE>Floods</TITLE>"}), true, false,
         100, 200, 0, "Floods", 0, "default"},
        {"blanks and case", Page({"<meta  name = \"geo reference\"   content= \"1.5,2.5, 7\" >",
                                  "<Meta Name='GEO LABEL' Content='High water'>",
                                  "<META NAME=\"GEO PRIORITY\" CONTENT=\"4\">",
                                  "<META NAME=\"GEO FEATURE\" CONTENT=\"rivers\">"}),
         true, false, 1.5, 2.5, 7, "High water", 4, "rivers"},
        {"lat/long", Page({Meta("GEO LATLONG", "52, -3")}), true, true, 52, -3, 0, "page.htm", 0, "default"},
        {"not a number", Page({Meta("GEO REFERENCE", "x1, 20"), Meta("GEO PRIORITY", "high")}), true, false, 0,
         20, 0, "page.htm", 0, "default"},
        {"no position", Page({"<TITLE>Notes</TITLE>"}), false, false, 0, 0, 0, "Notes", 0, "default"},
        {"after the head", Page({}, Meta("GEO REFERENCE", "5, 6")), false, false, 0, 0, 0, "page.htm", 0,
         "default"},
    };
    for (const Row& row : rows) {
        // Each row overwrites the same file, which is why the fallback label is "page.htm"
        // throughout.
        const std::string path = folder.write("page.htm", row.page);
        Thtm head;
        ASSERT_TRUE(head.OpenFile(path)) << row.label;
        // The values are read after closing: what was parsed stays in the object.
        head.CloseFile();
        EXPECT_EQ(head.placed, row.placed) << row.label;
        EXPECT_EQ(head.latLong, row.latLong) << row.label;
        EXPECT_DOUBLE_EQ(head.x, row.x) << row.label;
        EXPECT_DOUBLE_EQ(head.y, row.y) << row.label;
        EXPECT_DOUBLE_EQ(head.z, row.z) << row.label;
        EXPECT_EQ(head.label, row.label_) << row.label;
        EXPECT_EQ(head.priority, row.priority) << row.label;
        EXPECT_EQ(head.feature, row.feature) << row.label;
    }
    // Unrecognised tags are kept in reading order.
    Thtm head;
    ASSERT_TRUE(head.OpenFile(folder.write("page.htm", Page({"<LINK rel=x>", Meta("GEO REFERENCE", "1,2")}))));
    // The recognised reference is taken out, and nothing from the closing head tag onward is kept.
    EXPECT_EQ(head.bodyLines, (std::vector<std::string>{"<HTML>", "<HEAD>", "<LINK rel=x>"}));
}

TEST(GeoPageHead, DatesInIsoAndInTheProgramsOwnForm) {
    TDateTime date = 0;
    ASSERT_TRUE(ParseGeoDateTime("2026-12-17T10:30:00", date));
    // A date is a count of days with the time as its fraction, so the two parts simply add: 10:30
    // is 0.4375 of a day.
    EXPECT_DOUBLE_EQ(date, EncodeDate(2026, 12, 17) + EncodeTime(10, 30, 0));
    // Blanks around the text, a blank in place of the "T", missing seconds and a closing "Z" are
    // all accepted; the "Z" does not shift the time.
    ASSERT_TRUE(ParseGeoDateTime(" 2026-12-17 08:05Z ", date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2026, 12, 17) + EncodeTime(8, 5, 0));
    ASSERT_TRUE(ParseGeoDateTime("2026-02-03", date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2026, 2, 3));
    // Well formed, but February has no 30th, so the day is checked against its month.
    EXPECT_FALSE(ParseGeoDateTime("2026-02-30", date));
    EXPECT_FALSE(ParseGeoDateTime("soon", date));
    // The program's own form (as the desktop's date form is set).
    ASSERT_TRUE(ParseGeoDateTime(DateToText(EncodeDate(2025, 7, 9)) + " 13:14:15", date));
    // The text was built with DateToText(), so the check holds whichever order of day and month is
    // set.
    EXPECT_DOUBLE_EQ(date, EncodeDate(2025, 7, 9) + EncodeTime(13, 14, 15));
}

// Gives each test its own web folder and a project file that names it. Leave to delete is kept in
// the user's configuration, outside the temporary folder, so its section is cleared both before
// and after a test; otherwise leave given once could reach another test.
class WebStore : public ::testing::Test {
protected:
    void SetUp() override {
        // The closing slash matters: file names are appended to this path directly.
        web = root.path() + "news/";
        std::filesystem::create_directories(web);
        project = root.write("site.geo", "[web]\nweb directory=" + web + "\n");
        platform::DeleteProfileSection(PathOfConfigFile(), "Web page deletion");
    }
    void TearDown() override { platform::DeleteProfileSection(PathOfConfigFile(), "Web page deletion"); }
    // A store of the project's web layer, its clock at noon on 17 December 2026.
    void Load(Tgwb& store, const std::string& settings) {
        // The section and the clock must be set before Load(), which reads the settings and judges
        // the age of the pages.
        store.section = "web";
        store.now = EncodeDate(2026, 12, 17) + EncodeTime(12, 0, 0);
        store.Load(settings);
    }
    // Keeps the order of the store's listing, so comparing the result checks the order as well as
    // the names.
    std::vector<std::string> Listed(const Tgwb& store) {
        std::vector<std::string> names;
        for (const auto& [path, entry] : store.pages)
            names.push_back(std::filesystem::path(path).filename().string());
        return names;
    }
    // The name may include a subfolder, as in "old data/b.htm". A link is followed to its target,
    // so links themselves are checked with is_symlink().
    bool There(const std::string& name) { return std::filesystem::exists(web + name); }

    testsupport::TempFolder root;
    std::string web, project;
};

// "web interval" 2 weeks: pages 1, 15 and 30 days old under each policy, from the user's own
// configuration (where deleting is allowed).
TEST_F(WebStore, ExpiryByPolicy) {
    // These settings go into the user's own configuration file, which the temporary folder does
    // not cover; the last line of the test removes them again.
    const std::string config = PathOfConfigFile();
    IniWriteText(config, "web", "web directory", web);
    IniWriteText(config, "web", "web interval", "2");
    IniWriteText(config, "web", "web time units", "weeks");
    struct Row {
        const char* policy;
        std::vector<std::string> files;
        bool cached;
    };
    // Expired pages stay on disk under "none" and go at once under "delete". Under "delete after
    // period" b.htm, just past the two weeks, survives while c.htm goes. "cache" puts copies into
    // "old data" and leaves the originals. It has to stay the last row, because the interval 0
    // check below needs c.htm still in the folder.
    const Row rows[] = {
        {"none", {"a.htm", "b.htm", "c.htm"}, false},
        {"delete", {"a.htm"}, false},
        {"delete after period", {"a.htm", "b.htm"}, false},
        {"cache", {"a.htm", "b.htm", "c.htm"}, true},
    };
    for (const Row& row : rows) {
        // The row before may have deleted pages or filled "old data", so every policy starts from
        // a fresh folder.
        std::filesystem::remove_all(web);
        std::filesystem::create_directories(web);
        // With the clock at noon on 17 December the ages are 1.5, 15.5 and 30.5 days against a
        // limit of 14.
        root.write("news/a.htm", DatedPage("1,1", "2026-12-16"));
        root.write("news/b.htm", DatedPage("2,2", "2026-12-02"));
        root.write("news/c.htm", DatedPage("3,3", "2026-11-17"));
        IniWriteText(config, "web", "web on expire", row.policy);
        Tgwb store;
        Load(store, config);
        // The listing is the same under each policy; the policy decides only what becomes of the
        // files.
        EXPECT_EQ(Listed(store), std::vector<std::string>{"a.htm"}) << row.policy;
        std::vector<std::string> files;
        for (const char* name : {"a.htm", "b.htm", "c.htm"})
            if (There(name))
                files.push_back(name);
        EXPECT_EQ(files, row.files) << row.policy;
        EXPECT_EQ(There("old data/b.htm") && There("old data/c.htm"), row.cached) << row.policy;
        EXPECT_FALSE(There("old data/a.htm")) << row.policy;
    }
    IniWriteText(config, "web", "web interval", "0");
    Tgwb keepAll;
    // A page dated 1990 would be expired under any ordinary interval, so its presence shows that 0
    // turns expiry off.
    root.write("news/b.htm", DatedPage("2,2", "1990-01-01"));
    Load(keepAll, config);
    EXPECT_EQ(Listed(keepAll), (std::vector<std::string>{"a.htm", "b.htm", "c.htm"})) << "interval 0 keeps all";
    platform::DeleteProfileSection(config, "web");
}

// A folder a project names is not emptied until the user allowed it for that project; a link in
// it is never followed, and a page without a position stays in the folder.
TEST_F(WebStore, AProjectsFolderIsOnlyEmptiedWithTheUsersLeave) {
    // No interval is set here, so the default applies; old.htm, 350 days old, is past it.
    IniWriteText(project, "web", "web on expire", "delete");
    root.write("news/old.htm", DatedPage("1,1", "2026-01-01"));
    root.write("news/unplaced.htm", Page({"<TITLE>Nowhere</TITLE>"}));
    // Lies beside the web folder and is expired as well, so following the link would expose it to
    // deletion.
    const std::string outside = root.write("elsewhere.htm", DatedPage("1,1", "2026-01-01"));
    std::filesystem::create_symlink(outside, web + "linked.htm");
    Tgwb refused;
    Load(refused, project);
    // Without leave the expired page is still dropped from the listing; only the deletion is
    // withheld.
    EXPECT_TRUE(Listed(refused).empty());
    EXPECT_TRUE(There("old.htm")) << "no leave for this project";

    AllowWebFolderDeletion(project, web);
    // The folder is the same, yet another project gets no leave from the one just given.
    EXPECT_FALSE(WebFolderDeletionAllowed(root.write("other.geo", ""), web)) << "leave is per project";
    Tgwb allowed;
    Load(allowed, project);
    EXPECT_FALSE(There("old.htm"));
    EXPECT_TRUE(There("unplaced.htm"));
    // Looks at the link itself; the next check looks at its target.
    EXPECT_TRUE(std::filesystem::is_symlink(web + "linked.htm"));
    EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST_F(WebStore, HitsTheFirstShownPageOfTheListing) {
    // With expiry off the listing does not depend on the age of these undated pages.
    IniWriteText(project, "web", "web interval", "0");
    IniWriteText(project, "web", "web feature-roads", "no");
    // b.htm is written first but listed second, so the order does not come from the order of
    // writing.
    root.write("news/b.htm", Page({Meta("GEO REFERENCE", "100,200"), Meta("GEO FEATURE", "roads")}));
    root.write("news/a.htm", Page({Meta("GEO REFERENCE", "100,200"), Meta("GEO FEATURE", "rivers")}));
    Tgwb store;
    Load(store, project);
    ASSERT_EQ(Listed(store), (std::vector<std::string>{"a.htm", "b.htm"}));
    EXPECT_EQ(store.features, (std::vector<std::pair<std::string, bool>>{{"rivers", true}, {"roads", false}}));
    std::string page;
    EXPECT_FALSE(store.HitTest(100, 200, 5, page)) << "nothing is shown before a drawing";
    // No drawing takes place here, so the flags are set by hand. The hit test goes by this flag
    // alone: b.htm is found below although its feature is switched off.
    for (auto& [path, entry] : store.pages)
        entry->shown = true;
    // The distances are 3 and 2, both under 5. Both pages lie on the same point, so the earlier in
    // the listing wins.
    ASSERT_TRUE(store.HitTest(103, 198, 5, page));
    EXPECT_EQ(std::filesystem::path(page).filename(), "a.htm");
    // The store owns its entries; current only points at one of them.
    EXPECT_EQ(store.current, store.pages[0].second.get());
    // The distance in x is exactly 5, which no longer counts as inside.
    EXPECT_FALSE(store.HitTest(105, 200, 5, page)) << "strictly inside the square";
    store.pages[0].second->shown = false;
    ASSERT_TRUE(store.HitTest(100, 200, 1, page));
    EXPECT_EQ(std::filesystem::path(page).filename(), "b.htm");
}

// Among many pages, a click finds the first of the listing in its square, whatever their x order.
TEST_F(WebStore, AClickAmongManyPagesTakesTheFirstOfTheListing) {
    IniWriteText(project, "web", "web interval", "0");
    // The pages p10 to p49 run from x 400 down to x 10, so the listing order is the reverse of the
    // x order.
    for (int i = 0; i < 40; ++i)
        root.write("news/p" + std::to_string(10 + i) + ".htm",
                   Page({Meta("GEO REFERENCE", std::to_string(400 - i * 10) + ",50")}));
    root.write("news/p90.htm", Page({Meta("GEO REFERENCE", "196,52")}));
    root.write("news/p91.htm", Page({Meta("GEO REFERENCE", "199,49")}));
    Tgwb store;
    Load(store, project);
    for (auto& [path, entry] : store.pages)
        entry->shown = true;
    std::string page;
    // The square spans x 193 to 201 and holds p30 at 200, p90 at 196 and p91 at 199. p90 is
    // nearest, but p30 comes first in the listing.
    ASSERT_TRUE(store.HitTest(197, 50, 4, page));
    EXPECT_EQ(std::filesystem::path(page).filename(), "p30.htm") << "x 200, listed before p90 and p91";
    // Index 20 is p30; once it is hidden the next in the listing, p90, takes the click.
    store.pages[20].second->shown = false;
    ASSERT_TRUE(store.HitTest(197, 50, 4, page));
    EXPECT_EQ(std::filesystem::path(page).filename(), "p90.htm");
    // The largest x is 400, a distance of 5, so a click beyond the end of the pages finds nothing.
    EXPECT_FALSE(store.HitTest(405, 50, 4, page));
    ASSERT_TRUE(store.HitTest(401, 50, 4, page));
    EXPECT_EQ(std::filesystem::path(page).filename(), "p10.htm");
}

// Latitude and longitude are brought into a gridded project's grid; a map in degrees keeps them.
TEST_F(WebStore, LatLongPagesLandInTheProjectsGrid) {
    IniWriteText(project, "web", "web interval", "0");
    root.write("news/a.htm", Page({Meta("GEO LATLONG", "52, -3")}));
    Tgwb degrees;
    Load(degrees, project);
    ASSERT_EQ(degrees.pages.size(), 1u);
    // The store turns the pair round: longitude becomes x and latitude y, as on a map.
    EXPECT_DOUBLE_EQ(degrees.pages[0].second->x, -3);
    EXPECT_DOUBLE_EQ(degrees.pages[0].second->y, 52);

    // The same page file is read again, now under a UTM zone 30 north project, so the projection
    // alone accounts for the change of position.
    IniWriteText(project, "projection", "projection", "Thirty");
    IniWriteText(project, "projection", "projection code", "30");
    IniWriteText(project, "projection", "southern utm", "no");
    Tgwb grid;
    Load(grid, project);
    ASSERT_EQ(grid.pages.size(), 1u);
    // cs2cs -f %.4f EPSG:4326 EPSG:32630 (3° W, 52° N: 500000.0000 5761038.2126)
    EXPECT_NEAR(grid.pages[0].second->x, 500000, 0.05);
    // The tolerance of 0.05 is five centimetres in the grid's metres.
    EXPECT_NEAR(grid.pages[0].second->y, 5761038.2126, 0.05);
}

} // namespace
