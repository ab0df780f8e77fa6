// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMenu.h"

#include "tests/app/nMenuFixture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

using menutest::Captions;
using Strings = std::vector<std::string>;

// Runs the functions that fill menus from files and settings, and checks the captions, hints, tags
// and handlers of the items they make. SetUp builds a small menu bar and enters its menus in the
// shared MenuTargets(), because builders such as AddUtilities and AddImageEditor are passed no
// menu. A test writes its files first, then calls the builder, then compares what Captions and
// MenuHint report. Clicks on built items come back through Handler() into m_clicked.
class MenuBuilders : public menutest::MenuFixture {
protected:
    // Counts and indexes in the tests rest on this start: the bar has two menus, Help has two
    // items and Utilities has one sub-menu. An item added here shifts indexes such as bar[2] or
    // m_help->actions()[2].
    void SetUp() override {
        MenuFixture::SetUp();
        m_bar = std::make_unique<TOwnerDrawMenuBar>();
        m_help = AddSubMenu(m_bar.get(), "&Help");
        m_webSite = AddMenuItem(m_help, "Product web site");
        AddMenuItem(m_help, "About");
        m_utilities = AddSubMenu(m_bar.get(), "&Utilities");
        m_bitmaps = AddSubMenu(m_utilities, "Bitmap utilities");
        // Taken by reference so that the assignments reach the shared targets; with a copy the
        // builders would not see these menus.
        TMenuTargets& targets = MenuTargets();
        targets.menuBar = m_bar.get();
        targets.helpMenu = m_help;
        targets.utilitiesMenu = m_utilities;
        targets.bitmapUtilitiesMenu = m_bitmaps;
        // Empty bodies are enough: the tests ask whether an item has a handler, not what it
        // paints, and a lambda makes the stored function test as true.
        targets.paint = [](QAction*, QPainter&, const QRect&, uint32_t) {};
        targets.measure = [](QAction*, QPainter&, int&, int&) {};
        SetOwnerDrawHandlers(m_bar.get(), targets.paint, targets.measure);
    }
    void Click(QAction* item) { m_clicked.push_back(item); }
    // The handler captures this, so it may not be called after the fixture object is gone.
    TMenuClickHandler Handler() {
        return [this](QAction* item) { Click(item); };
    }
    // Mode 0755 gives the file the execute permission that a file from Program alone is expected
    // to lack. The returned full path serves directly as an expected hint.
    std::string Executable(const std::string& name) {
        const std::string path = Program(name, "#!/bin/sh\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // Owns the bar. The raw pointers below were returned by AddSubMenu and AddMenuItem and are not
    // deleted here.
    std::unique_ptr<TOwnerDrawMenuBar> m_bar;
    TOwnerDrawMenu* m_help = nullptr;
    QAction* m_webSite = nullptr;
    TOwnerDrawMenu* m_utilities = nullptr;
    TOwnerDrawMenu* m_bitmaps = nullptr;
    std::vector<QAction*> m_clicked;
};

// One row: the files to create and the complete list of captions expected afterwards, in order,
// including the two items that were in the menu before.
struct HelpCase {
    const char* label;
    Strings files; // in the program folder; a name ending in "/" is a folder
    Strings captions;
};

TEST_F(MenuBuilders, TheHelpMenuListsTheDocumentsThatAreThere) {
    // A missing PDF is replaced by its download item, separately for each manual. With manual.pdf
    // and manual.lfn both there, "Manual" appears once and just the 3D download remains; with
    // manual.lfn alone, both downloads are offered.
    const HelpCase cases[] = {
        {"every file",
         {"manual/manual.pdf", "manual/manual3D.pdf", "fact sheets/b.pdf", "getting started.lfn",
          "shortcuts.lfn"},
         {"Manual", "Shortcuts etc", "Getting started", "3D Manual", "Fact sheets", "Product web site",
          "About"}},
        {"the help book alone",
         {"manual/manual.lfn"},
         {"Manual", "Download manual as PDF file", "Download manual for 3D functions", "Product web site",
          "About"}},
        {"no manual",
         {},
         {"Download manual as PDF file", "Download manual for 3D functions", "Product web site", "About"}},
        {"the PDF wins over the help book",
         {"manual/manual.pdf", "manual/manual.lfn", "getting started.lfn"},
         {"Manual", "Getting started", "Download manual for 3D functions", "Product web site", "About"}},
        {"fact sheets without PDF files",
         {"manual/manual.pdf", "fact sheets/notes.txt"},
         {"Manual", "Download manual for 3D functions", "Product web site", "About"}},
    };
    int row = 0;
    for (const HelpCase& each : cases) {
        // Each row gets its own folder, "row1/", "row2/" and so on, so files of an earlier row
        // cannot add items to a later one.
        const std::string folder = "row" + std::to_string(++row) + "/";
        // BuildHelpMenu is passed no folder, so it is directed through BaseFolder. The closing
        // slash matters, as names are appended to it directly.
        BaseFolder = m_folder.path() + folder;
        // The "no manual" row lists no files, so this file is what brings its folder into being.
        m_folder.write(folder + ".keep", "");
        for (const std::string& file : each.files)
            m_folder.write(folder + file, "x");
        // A new menu for each row keeps the items of the previous row out of the comparison.
        TOwnerDrawMenu help;
        AddMenuItem(&help, "Product web site");
        AddMenuItem(&help, "About");
        BuildHelpMenu(&help, Handler(), nullptr);
        EXPECT_EQ(Captions(&help), each.captions) << each.label;
    }
}

TEST_F(MenuBuilders, HelpItemsCarryTheirNamesHintsAndTags) {
    const std::string manual = Program("manual/manual.lfn");
    Program("fact sheets/Zones.pdf");
    Program("fact sheets/areas.pdf");
    Program("fact sheets/readme.txt");
    const std::string shortcuts = Program("shortcuts.lfn");
    // This address becomes the hint of the download item and is what enables it; the next test
    // leaves it out and finds the item disabled.
    Config("[application]\nmanual web page=https://example.org/manuals\n");
    BuildHelpMenu(m_help, Handler(), nullptr);
    // findChild goes by the QObject name, so this also fixes the object names of the built items,
    // independent of their captions.
    QAction* item = m_help->findChild<QAction*>("manualitem");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(MenuHint(item), manual);
    QAction* download = m_help->findChild<QAction*>("manualdownloaditem");
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(MenuHint(download), "https://example.org/manuals");
    EXPECT_TRUE(download->isEnabled());
    EXPECT_EQ(MenuTag(FindItemByTag(m_help, 2)), 2);
    EXPECT_EQ(MenuHint(FindItemByTag(m_help, 2)), shortcuts);
    // Four items come before it: the manual, the shortcuts and the two downloads, since neither
    // PDF manual exists here.
    QAction* sheets = m_help->actions()[4];
    ASSERT_NE(sheets->menu(), nullptr);
    // Sorted without regard to case: by character code "Zones" would come before "areas". The text
    // file is left out.
    EXPECT_EQ(Captions(sheets->menu()), (Strings{"areas", "Zones"}));
    EXPECT_EQ(MenuTag(sheets->menu()->actions()[0]), 1);
    EXPECT_EQ(MenuHint(sheets->menu()->actions()[0]), BaseFolder + "fact sheets/areas.pdf");
    // Built items are owner-drawn like the rest and run the click handler.
    EXPECT_TRUE(MenuDrawHandler(item));
    EXPECT_TRUE(MenuMeasureHandler(sheets->menu()->actions()[1]));
    item->trigger();
    EXPECT_EQ(m_clicked, (std::vector<QAction*>{item}));
}

TEST_F(MenuBuilders, DownloadItemsWithoutTheMakersPageAreDisabled) {
    BuildHelpMenu(m_help, Handler(), nullptr);
    QAction* download = m_help->findChild<QAction*>("manualdownloaditem");
    ASSERT_NE(download, nullptr);
    EXPECT_FALSE(download->isEnabled());
    EXPECT_FALSE(m_help->findChild<QAction*>("manual3Ditem")->isEnabled());
}

TEST_F(MenuBuilders, UsefulWebSitesComeFromTheLinesOfTheUrlFile) {
    // The first comma ends the address, so a later one stays in the name. Quotes are taken off the
    // address but kept in the name, and the blank line stays as an entry with an empty caption.
    const std::string urls = Program(
        "url.txt", "http://one.example.org, One\r\n\r\n\"https://two.example.org\" , \"Two, or more\"\n");
    ASSERT_TRUE(AddUsefulWebSites(m_webSite, urls, Handler(), nullptr));
    EXPECT_EQ(Captions(m_help), (Strings{"Product web site", "Useful web sites", "About"}));
    // FillWebSites is passed no item; the calls below change the menu of this one, which
    // AddUsefulWebSites entered in the targets.
    QAction* sites = MenuTargets().usefulWebSitesItem;
    ASSERT_NE(sites, nullptr);
    EXPECT_EQ(MenuHint(sites), "http://");
    EXPECT_TRUE(sites->isEnabled());
    EXPECT_EQ(Captions(sites->menu()), (Strings{"One", "", "\"Two, or more\""}));
    EXPECT_EQ(MenuHint(sites->menu()->actions()[0]), "http://one.example.org");
    EXPECT_EQ(MenuHint(sites->menu()->actions()[2]), "https://two.example.org");
    // Filled again after a change; without the file the item is empty and disabled.
    Program("url.txt", "http://three.example.org,Three\n");
    ASSERT_TRUE(FillWebSites(urls, Handler(), nullptr));
    // A refill replaces the old entries instead of adding to them.
    EXPECT_EQ(Captions(sites->menu()), (Strings{"Three"}));
    std::remove(urls.c_str());
    // A missing file still counts as success; it shows in the empty menu and the disabled item.
    ASSERT_TRUE(FillWebSites(urls, Handler(), nullptr));
    EXPECT_TRUE(sites->menu()->actions().isEmpty());
    EXPECT_FALSE(sites->isEnabled());
}

TEST_F(MenuBuilders, HomeSitesMakeTheWebSiteItemASubMenu) {
    SetMenuHint(m_webSite, "https://product.example.org");
    SetMenuClickHandler(m_webSite, Handler());
    // Unlike in the URL file, blank lines give no entry here. The whole address is put in lower
    // case, its path included, so "/Buy" becomes "/buy", while the name "Shop" keeps its capital.
    const std::string home =
        Program("kthome.txt", "HTTPS://Shop.Example.org/Buy,Shop\n\n   \nhttp://news.example.org,News\n");
    ASSERT_TRUE(FillHomeSites(m_webSite, home, Handler(), nullptr));
    EXPECT_EQ(MenuHint(m_webSite), "http://");
    ASSERT_NE(m_webSite->menu(), nullptr);
    EXPECT_EQ(Captions(m_webSite->menu()), (Strings{"Shop", "News"}));
    EXPECT_EQ(MenuHint(m_webSite->menu()->actions()[0]), "https://shop.example.org/buy");
    EXPECT_EQ(MenuParentItem(m_webSite->menu()->actions()[0]), m_webSite);
    // The item had a click handler before the fill. Now that it opens a sub-menu, triggering it
    // must no longer reach that handler.
    m_webSite->trigger();
    EXPECT_TRUE(m_clicked.empty());
}

TEST_F(MenuBuilders, WithoutTheHomeFileTheWebSiteItemKeepsItsAddress) {
    SetMenuHint(m_webSite, "https://product.example.org");
    // A missing file is no failure: the call returns true and leaves the item without a sub-menu.
    ASSERT_TRUE(FillHomeSites(m_webSite, BaseFolder + "kthome.txt", Handler(), nullptr));
    EXPECT_EQ(MenuHint(m_webSite), "https://product.example.org");
    EXPECT_EQ(m_webSite->menu(), nullptr);
}

TEST_F(MenuBuilders, UtilitiesFollowASeparatorInFileOrder) {
    // The text from "//" on is dropped from the value, while the argument "--fast" stays. "Zeta
    // tool" stands before "Alpha" to show that the entries are not sorted.
    Config("[utilities]\nZeta tool=Tools/Zeta.sh --fast // the quick one\nAlpha=/usr/bin/env\n");
    AddUtilities(m_folder.file("ktd.ini"), Handler(), nullptr);
    EXPECT_EQ(Captions(m_utilities), (Strings{"Bitmap utilities", "-", "Zeta tool", "Alpha"}));
    // The program folder goes in front of a relative path; the case of the path stays.
    EXPECT_EQ(MenuHint(m_utilities->actions()[2]), BaseFolder + "Tools/Zeta.sh --fast");
    EXPECT_EQ(MenuHint(m_utilities->actions()[3]), "/usr/bin/env");
    EXPECT_TRUE(MenuDrawHandler(m_utilities->actions()[1]));
}

TEST_F(MenuBuilders, EachMenuFileSectionIsAMenuAndOnlyTheFirstStartsWithASeparator) {
    const std::string menuFile =
        Program("menu.ini", "[Survey]\nImport=import.sh \"a b\"\nCheck=c:\\tools\\check.exe\n"
                            "[Printing]\nPlot=plot.sh\n");
    AddMenuFileMenus(menuFile, Handler(), nullptr);
    const QList<QAction*> bar = m_bar->actions();
    // Two menus from SetUp and one for each of the two sections. It is an ASSERT because the lines
    // below index up to bar[3].
    ASSERT_EQ(bar.size(), 4);
    EXPECT_EQ(bar[2]->text(), "Survey");
    EXPECT_EQ(bar[3]->text(), "Printing");
    EXPECT_EQ(MenuGroupIndex(bar[2]), kMenuFileGroup);
    EXPECT_TRUE(MenuDrawHandler(bar[3]));
    EXPECT_EQ(Captions(bar[2]->menu()), (Strings{"-", "Import", "Check"}));
    EXPECT_EQ(Captions(bar[3]->menu()), (Strings{"Plot"}));
    EXPECT_EQ(MenuHint(bar[2]->menu()->actions()[1]), BaseFolder + "import.sh \"a b\"");
    // A path with a drive letter counts as absolute, so it gets no program folder in front and
    // keeps its backslashes.
    EXPECT_EQ(MenuHint(bar[2]->menu()->actions()[2]), "c:\\tools\\check.exe");
}

TEST_F(MenuBuilders, TheImageEditorItemNamesAnExistingEditor) {
    const std::string editor = Executable("paint-it");
    // The editor's path is the last of the comma-separated parts of the value; the caption shows
    // its file name alone.
    Config("[preferences]\nUtilities:Bitmap editor=file,Programs (*)|*," + editor + "\n");
    AddImageEditor(Handler(), nullptr);
    EXPECT_EQ(Captions(m_bitmaps), (Strings{"-", "Image editor (paint-it)"}));
    EXPECT_EQ(MenuHint(m_bitmaps->actions()[1]), editor);
    Config("[preferences]\nUtilities:Bitmap editor=file,Programs (*)|*," + editor + "-gone\n");
    AddImageEditor(Handler(), nullptr);
    // The path with "-gone" names no file, so the second call adds neither an item nor another
    // separator.
    EXPECT_EQ(m_bitmaps->actions().size(), 2);
}

TEST_F(MenuBuilders, UtilityCommandLinesNeedAnExistingExecutable) {
    const std::string tool = Executable("Tools/Run Me.sh");
    Program("Tools/data.txt");
    struct Case {
        const char* label;
        std::string hint;
        Strings words;
    };
    // The result is the program followed by its arguments, or empty if the program cannot be run.
    // The relative row also has its backslashes turned into slashes: "Tools\Run Me.sh" under the
    // program folder becomes the path in tool.
    const Case cases[] = {
        {"absolute, quoted, with arguments",
         "\"" + tool + "\" one \"two three\"",
         {tool, "one", "two three"}},
        {"relative to the program folder", "\"Tools\\Run Me.sh\" x", {tool, "x"}},
        {"missing program", BaseFolder + "Tools/none.sh", {}},
        {"not executable", BaseFolder + "Tools/data.txt", {}},
        {"a folder", BaseFolder + "Tools", {}},
        {"empty", "", {}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(UtilityCommandLine(each.hint), each.words) << each.label;
    EXPECT_FALSE(RunUtilityCommand(BaseFolder + "Tools/data.txt"));
}

TEST_F(MenuBuilders, TheLibraryMenuListsTheDocumentsOfTheFolder) {
    TOwnerDrawMenu library;
    AddMenuItem(&library, "Library manager");
    AddMenuItem(&library, "old entry");
    // No documents have been written yet, so the menu is left as it was, "old entry" included.
    BuildLibraryMenu(&library, BaseFolder + "library/", Handler(), nullptr);
    EXPECT_EQ(Captions(&library), (Strings{"Library manager", "old entry"}));
    Program("library/Roads.PDF");
    Program("library/about.htm");
    Program("library/notes.txt");
    Program("library/picture.jpg");
    Program("library/letter.doc");
    BuildLibraryMenu(&library, BaseFolder + "library/", Handler(), nullptr);
    // Once documents are found, everything after the first item is replaced. The picture is left
    // out, and "Roads.PDF" comes last because the order ignores case.
    EXPECT_EQ(Captions(&library),
              (Strings{"Library manager", "-", "about.htm", "letter.doc", "notes.txt", "Roads.PDF"}));
    EXPECT_EQ(MenuHint(library.actions()[5]), BaseFolder + "library/Roads.PDF");
    // The folder may also come without its closing slash. Six again, the manager, a separator and
    // four documents, shows that the list is rebuilt and not appended.
    BuildLibraryMenu(&library, BaseFolder + "library", Handler(), nullptr);
    EXPECT_EQ(library.actions().size(), 6);
}

TEST_F(MenuBuilders, TheDistributorsAboutItemShowsItsBanner) {
    AddDistributorAbout(m_help, "Maps Ltd", Handler(), nullptr);
    // Without a banner file no item is added; the two are those from SetUp.
    EXPECT_EQ(m_help->actions().size(), 2);
    const std::string banner = Program("banner.jpg");
    AddDistributorAbout(m_help, "Maps Ltd", Handler(), nullptr);
    ASSERT_EQ(m_help->actions().size(), 3);
    EXPECT_EQ(m_help->actions()[2]->text(), "About Maps Ltd");
    EXPECT_EQ(MenuTag(m_help->actions()[2]), kDistributorAboutTag);
    EXPECT_EQ(MenuHint(m_help->actions()[2]), banner);
    const std::string first = Program("banner1.jpg");
    AddDistributorAbout(m_help, "Maps Ltd", Handler(), nullptr);
    // With both files present banner1.jpg is preferred to banner.jpg. Each successful call appends
    // another item, hence index 3.
    EXPECT_EQ(MenuHint(m_help->actions()[3]), first);
}

} // namespace
