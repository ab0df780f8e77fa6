// SPDX-License-Identifier: GPL-3.0-or-later
// The menu parts built from the files of the program folder: the Help menu, the web sites, the
// utilities and "menu.ini" menus, the Library menu and the distributor's About item.
#include "app/nMenu.h"
#include "app/nMenu_parts.h"

#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nTypes.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace {

// Fills menus from what lies on disk: manuals and fact sheets, web site lists, utilities from INI
// files, library documents and a distributor's banner. The builders create their items through
// NewItem, which puts a path or address in the hint, a number in the tag and the shared draw and
// measure handlers on the item. They meet in MenuTargets(), which holds the menus to fill and the
// separatorPending flag that AddUtilityItem uses up. Later, UtilityCommandLine and
// RunUtilityCommand turn a utility's hint into a started program.
bool FolderThere(const std::string& path) {
    const platform::FileStatus status = platform::StatPath(platform::NativePath(path));
    return status.exists && status.isFolder;
}

// Changes the ASCII letters only, so the bytes of multi-byte characters stay whole; an accented
// capital keeps its case.
std::string LowerCase(std::string text) {
    for (char& each : text)
        if (each >= 'A' && each <= 'Z')
            each = static_cast<char>(each - 'A' + 'a');
    return text;
}

// Alphabetical order without regard to case, as file lists show names.
void SortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string lowerA = LowerCase(a), lowerB = LowerCase(b);
        // Names that differ only in case fall back to the exact text, so their order is fixed:
        // "Map.pdf" comes before "map.pdf".
        return lowerA != lowerB ? lowerA < lowerB : a < b;
    });
}

// `end` must be given in lower case, as only the text is lowered. The length test comes first
// because the subtraction is unsigned and would wrap for a shorter text.
bool EndsWithNoCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && LowerCase(text.substr(text.size() - end.size())) == end;
}

// An item for a builder: caption, hint and Tag, the handlers of the unit's targets and the click
// handler, parented to the owner (or the menu).
QAction* NewItem(QMenu* menu, const std::string& caption, const std::string& hint, int32_t tag,
                 const TMenuClickHandler& click, QObject* owner) {
    auto* item = new QAction(QString::fromStdString(caption), owner != nullptr ? owner : menu);
    SetMenuHint(item, hint);
    SetMenuTag(item, tag);
    SetMenuDrawHandler(item, MenuTargets().paint);
    SetMenuMeasureHandler(item, MenuTargets().measure);
    // Without a handler, as for separators, none is set.
    if (click)
        SetMenuClickHandler(item, click);
    return item;
}

// A sub-menu for a builder, with the targets' handlers on its item.
TOwnerDrawMenu* NewSubMenu(QMenu* parent, const std::string& caption) {
    auto* subMenu = new TOwnerDrawMenu(QString::fromStdString(caption), parent);
    SetMenuDrawHandler(subMenu->menuAction(), MenuTargets().paint);
    SetMenuMeasureHandler(subMenu->menuAction(), MenuTargets().measure);
    return subMenu;
}

// A position outside the list, -1 or the item count included, makes the "before" item null, and
// insertAction then appends. In a menu of three items, 1 puts the new one second and 3 puts it
// last.
void InsertAt(QMenu* menu, int position, QAction* item) {
    const QList<QAction*> items = menu->actions();
    menu->insertAction(position >= 0 && position < items.size() ? items[position] : nullptr, item);
}

// -1 when the menu does not hold the item. The cast only satisfies indexOf; nothing is changed.
int PositionOf(QMenu* menu, const QAction* item) {
    return static_cast<int>(menu->actions().indexOf(const_cast<QAction*>(item)));
}

// Removes every item of the menu from the position on; the menu's own items and sub-menus are
// freed, items of other owners only taken out.
void RemoveItemsFrom(QMenu* menu, int position) {
    // Works on a copy of the list and from the end, so the removals do not shift the positions
    // still to come.
    const QList<QAction*> items = menu->actions();
    for (int index = static_cast<int>(items.size()) - 1; index >= position && index >= 0; --index) {
        QAction* item = items[index];
        menu->removeAction(item);
        // A QMenu owns its menuAction(), so deleting the sub-menu frees the item too; deleting the
        // item as well would free it twice.
        if (QMenu* subMenu = item->menu(); subMenu != nullptr && subMenu->menuAction() == item)
            delete subMenu;
        else
            delete item;
    }
}

// Read as stored: the comment cut of the typed reads would end an address at its "//".
std::string ManualPage() {
    return platform::ReadProfileValue(PathOfConfigFile(), "application", kManualPageKey).value_or("");
}

QAction* NewDownloadItem(QMenu* menu, const std::string& caption, const TMenuClickHandler& click,
                         QObject* owner) {
    // The address from the configuration file becomes the hint. Without one the item still
    // appears, but greyed.
    const std::string page = ManualPage();
    QAction* item = NewItem(menu, caption, page, 0, click, owner);
    item->setEnabled(!page.empty());
    return item;
}

} // namespace

TWebSiteLine SplitWebSiteLine(const std::string& line) {
    TWebSiteLine result;
    // SplitCommaField works on a copy: it fills the address, and what it leaves in `rest` becomes
    // the caption, so the caption can only be taken after the call.
    std::string rest = line;
    SplitCommaField(rest, result.address);
    result.caption = rest;
    return result;
}

std::optional<std::vector<std::string>> ReadMenuTextFile(const std::string& path) {
    const std::optional<std::string> bytes = platform::ReadWholeFile(platform::NativePath(path));
    // No value means the file could not be read, while an empty file is still a result; the web
    // site builders report only the first as a failure.
    if (!bytes)
        return std::nullopt;
    return platform::SplitLines(platform::DecodeTextBytes(*bytes), platform::LineEnds::AnyBreak);
}

std::vector<TMenuFileSection> ReadMenuFile(const std::string& path) {
    std::vector<TMenuFileSection> sections;
    const std::string file = platform::NativePath(path);
    for (const std::string& name : platform::GetPrivateProfileSectionNames(file)) {
        TMenuFileSection section{name, {}};
        for (const std::string& line : platform::GetPrivateProfileSection(name, file)) {
            // The first "=" divides the line, so a value may contain more of them: "Calc = calc
            // /x=1" gives "Calc" and "calc /x=1". Lines without one are dropped.
            const size_t equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            section.entries.emplace_back(
                platform::Trim(line.substr(0, equals), platform::kControlsAndBlank),
                platform::Trim(line.substr(equals + 1), platform::kControlsAndBlank));
        }
        // A section without entries is kept and becomes an empty menu in AddMenuFileMenus.
        sections.push_back(std::move(section));
    }
    return sections;
}

// ---- Help menu

void BuildHelpMenu(QMenu* helpMenu, const TMenuClickHandler& click, QObject* owner) {
    const std::string folder = BaseFolder;
    // The PDF is preferred and the .lfn file is the second choice. When neither exists, `manual`
    // still names the .lfn path, so haveManual has to be asked before the path is used.
    std::string manual = folder + "manual/manual.pdf";
    if (!FileIsThere(manual))
        manual = folder + "manual/manual.lfn";
    const bool haveManual = FileIsThere(manual);
    // The next free place from the top: the items made here stand in order above those the menu
    // already has.
    int next = 0;
    if (haveManual) {
        QAction* item = NewItem(helpMenu, "Manual", manual, 0, click, owner);
        item->setObjectName(QStringLiteral("manualitem"));
        InsertAt(helpMenu, next++, item);
    }
    // Offered when there is no manual and also when the one found is not a PDF, so an .lfn manual
    // gets both items.
    if (!haveManual || FileTypeOf(manual) != FileTypePdf) {
        QAction* item = NewDownloadItem(helpMenu, "Download manual as PDF file", click, owner);
        item->setObjectName(QStringLiteral("manualdownloaditem"));
        InsertAt(helpMenu, next++, item);
    }
    const std::string manual3D = folder + "manual/manual3D.pdf";
    // Either way exactly one 3D item results, opening the local file or leading to the download
    // page.
    QAction* item3D = FileIsThere(manual3D)
                          ? NewItem(helpMenu, "3D Manual", manual3D, 0, click, owner)
                          : NewDownloadItem(helpMenu, "Download manual for 3D functions", click, owner);
    item3D->setObjectName(QStringLiteral("manual3Ditem"));
    InsertAt(helpMenu, next++, item3D);

    const std::string sheets = folder + "fact sheets/";
    if (FolderThere(sheets)) {
        std::vector<std::string> names;
        for (const std::string& name : platform::FolderEntries(platform::NativePath(sheets)))
            if (EndsWithNoCase(name, ".pdf") && FileIsThere(sheets + name))
                names.push_back(name);
        SortNames(names);
        // No sub-menu is made for a folder without PDF files, so an empty one does not appear.
        if (!names.empty()) {
            TOwnerDrawMenu* subMenu = NewSubMenu(helpMenu, "Fact sheets");
            // Cuts the four characters of ".pdf" for the caption: "Scales.pdf" shows as "Scales",
            // while the hint keeps the full path.
            for (const std::string& name : names)
                subMenu->addAction(
                    NewItem(subMenu, name.substr(0, name.size() - 4), sheets + name, 1, click, owner));
            InsertAt(helpMenu, next++, subMenu->menuAction());
        }
    }
    // Goes to the fixed place 1 and not to `next`, right below the first item.
    if (const std::string start = folder + "getting started.lfn"; FileIsThere(start))
        InsertAt(helpMenu, 1, NewItem(helpMenu, "Getting started", start, 1, click, owner));
    // Also goes to place 1 and so pushes "Getting started" down. With every file there and a PDF
    // manual, the top reads Manual, Shortcuts etc, Getting started, 3D Manual, Fact sheets.
    if (const std::string shortcuts = folder + "shortcuts.lfn"; FileIsThere(shortcuts))
        InsertAt(helpMenu, 1, NewItem(helpMenu, "Shortcuts etc", shortcuts, 2, click, owner));
}

// ---- web sites

bool AddUsefulWebSites(QAction* after, const std::string& urlFile, const TMenuClickHandler& click,
                       QObject* owner) {
    QMenu* menu = MenuHolding(after);
    // An item that is in no menu leaves nothing to build, which does not count as a failure.
    if (menu == nullptr)
        return true;
    TOwnerDrawMenu* subMenu = NewSubMenu(menu, "Useful web sites");
    SetMenuHint(subMenu->menuAction(), "http://");
    InsertAt(menu, PositionOf(menu, after) + 1, subMenu->menuAction());
    // Has to be stored before FillWebSites runs, since that finds the sub-menu through this target
    // and returns at once without it.
    MenuTargets().usefulWebSitesItem = subMenu->menuAction();
    return FillWebSites(urlFile, click, owner);
}

// Can be called again to refresh the list, because it empties the sub-menu first. False means only
// that the file is there but could not be read.
bool FillWebSites(const std::string& urlFile, const TMenuClickHandler& click, QObject* owner) {
    QAction* sites = MenuTargets().usefulWebSitesItem;
    if (sites == nullptr || sites->menu() == nullptr)
        return true;
    QMenu* menu = sites->menu();
    RemoveItemsFrom(menu, 0);
    if (!FileIsThere(urlFile)) {
        // Without a list the item stays visible but greyed; a later call that finds the file
        // enables it again.
        sites->setEnabled(false);
        return true;
    }
    const std::optional<std::vector<std::string>> lines = ReadMenuTextFile(urlFile);
    if (!lines)
        return false;
    for (const std::string& line : *lines) {
        const TWebSiteLine site = SplitWebSiteLine(line);
        menu->addAction(NewItem(menu, site.caption, site.address, 0, click, owner));
    }
    sites->setEnabled(true);
    return true;
}

bool FillHomeSites(QAction* webSiteItem, const std::string& homeFile, const TMenuClickHandler& click,
                   QObject* owner) {
    // Without the file the item keeps its own click handler and hint.
    if (!FileIsThere(homeFile))
        return true;
    const std::optional<std::vector<std::string>> lines = ReadMenuTextFile(homeFile);
    if (!lines)
        return false;
    SetMenuHint(webSiteItem, "http://");
    // The item now opens a sub-menu, so its own click action is taken away and the entries below
    // carry the handler.
    SetMenuClickHandler(webSiteItem, nullptr);
    QMenu* menu = webSiteItem->menu();
    // A sub-menu is made only when the item has none; an existing one is kept and the sites are
    // added at its end.
    if (menu == nullptr) {
        menu = new TOwnerDrawMenu(webSiteItem->text(), MenuHolding(webSiteItem));
        AttachSubMenu(webSiteItem, menu);
    }
    for (const std::string& line : *lines) {
        // Blank lines, such as one at the end of the file, would otherwise give items without a
        // caption.
        if (platform::Trim(line, platform::kControlsAndBlank).empty())
            continue;
        const TWebSiteLine site = SplitWebSiteLine(line);
        menu->addAction(NewItem(menu, site.caption, LowerCase(site.address), 0, click, owner));
    }
    return true;
}

// ---- utilities

void AddUtilityItem(QMenu* menu, const std::string& caption, const std::string* path,
                    const TMenuClickHandler& click, QObject* owner) {
    // Comes before the separator is dealt with, so a missing menu does not use up the pending
    // flag.
    if (menu == nullptr)
        return;
    TMenuTargets& targets = MenuTargets();
    // A builder sets the flag and the first item added afterwards draws the line. A group without
    // items therefore leaves no separator of its own behind.
    if (targets.separatorPending) {
        QAction* separator = NewItem(menu, "-", "", 0, nullptr, owner);
        separator->setSeparator(true);
        menu->addAction(separator);
        targets.separatorPending = false;
    }
    std::string hint;
    if (path != nullptr) {
        // A path without ":" counts from the program folder: here, any path that is not
        // absolute. The case of the path is kept (file names here are case-sensitive).
        hint = *path;
        // The opening quote is set aside so that the folder goes inside it: with a program folder
        // "/opt/k/", the text "tools/a" -x in quotes becomes "/opt/k/tools/a" -x, still quoted.
        const bool quoted = !hint.empty() && hint.front() == '"';
        const std::string bare = quoted ? hint.substr(1) : hint;
        // The colon is looked for in the whole text, arguments included, so "tools/a -d:1" stays
        // as it is here. UtilityCommandLine looks at the program word alone and puts the folder in
        // front of it then.
        if (!bare.empty() && bare.find(':') == std::string::npos && bare.front() != '/' &&
            bare.front() != '\\')
            hint = (quoted ? "\"" : "") + BaseFolder + bare;
    }
    menu->addAction(NewItem(menu, caption, hint, 0, click, owner));
}

void AddUtilities(const std::string& mainConfigFile, const TMenuClickHandler& click, QObject* owner) {
    MenuTargets().separatorPending = true;
    for (const std::string& line : platform::GetPrivateProfileSection("utilities", mainConfigFile)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = platform::Trim(line.substr(0, equals), platform::kControlsAndBlank);
        std::string value;
        // The section listing supplies only the keys and their order; the value comes from
        // IniText, and the text after "=" in the listed line is not used.
        IniText(mainConfigFile, "utilities", key, value);
        AddUtilityItem(MenuTargets().utilitiesMenu, key, &value, click, owner);
    }
}

void AddMenuFileMenus(const std::string& menuFile, const TMenuClickHandler& click, QObject* owner) {
    TMenuTargets& targets = MenuTargets();
    targets.separatorPending = true;
    if (targets.menuBar == nullptr)
        return;
    // There may be no utilities menu, and then the new menus keep the handlers they were made
    // with.
    const QAction* utilities =
        targets.utilitiesMenu != nullptr ? targets.utilitiesMenu->menuAction() : nullptr;
    for (const TMenuFileSection& section : ReadMenuFile(menuFile)) {
        auto* menu = new TOwnerDrawMenu(QString::fromStdString(section.name), targets.menuBar);
        QAction* barItem = menu->menuAction();
        SetMenuGroupIndex(barItem, kMenuFileGroup);
        if (utilities != nullptr) {
            // Takes over the handlers of the Utilities title, so the added titles on the bar are
            // drawn and measured the same way.
            SetMenuDrawHandler(barItem, MenuDrawHandler(utilities));
            SetMenuMeasureHandler(barItem, MenuMeasureHandler(utilities));
        }
        targets.menuBar->addMenu(menu);
        // The section's name is the menu's title, each key a caption and each value the command to
        // run.
        for (const auto& [key, value] : section.entries)
            AddUtilityItem(menu, key, &value, click, owner);
    }
}

void AddImageEditor(const TMenuClickHandler& click, QObject* owner) {
    MenuTargets().separatorPending = true;
    const std::string editor = ReadPreference("Utilities:Bitmap editor");
    // Without a usable editor no item is made, and the pending separator passes to the next item
    // added by AddUtilityItem.
    if (editor.empty() || !FileIsThere(editor))
        return;
    // The pointer to the local text is needed during the call only: AddUtilityItem copies the text
    // into the hint.
    AddUtilityItem(MenuTargets().bitmapUtilitiesMenu, "Image editor (" + FileNameOf(editor) + ")", &editor,
                   click, owner);
}

// Splits the hint into the program and its arguments, with the program as a full native path. An
// empty result means there is nothing that can be run.
std::vector<std::string> UtilityCommandLine(const std::string& hint) {
    std::vector<std::string> words = platform::SplitCommandLine(hint);
    if (words.empty())
        return {};
    std::string program = words.front();
    // Only the program word has its backslashes turned; the arguments stay as SplitCommandLine
    // returned them.
    std::replace(program.begin(), program.end(), '\\', '/');
    // A bare name is looked for in the program folder and not along the system's search path:
    // "calc" becomes BaseFolder + "calc".
    if (program.front() != '/' && program.find(':') == std::string::npos)
        program = BaseFolder + program;
    program = platform::NativePath(program);
    const platform::FileStatus status = platform::StatPath(program);
    // The file must exist, must not be a folder and must be accepted by ResolveProgram, so a menu
    // line with a stale path ends here and not in a failed start.
    if (!status.exists || status.isFolder || platform::ResolveProgram(program).empty())
        return {};
    words.front() = program;
    return words;
}

bool RunUtilityCommand(const std::string& hint) {
    const std::vector<std::string> words = UtilityCommandLine(hint);
    if (words.empty())
        return false;
    // The range after the first word is valid even without arguments, since `words` is not empty
    // here; it is then simply an empty list.
    return platform::StartDetached(words.front(), {words.begin() + 1, words.end()});
}

// ---- Library menu and About

void BuildLibraryMenu(QMenu* libraryMenu, const std::string& folder, const TMenuClickHandler& click,
                      QObject* owner) {
    // A missing folder leaves the menu as it was, earlier documents included.
    if (!FolderThere(folder))
        return;
    // Keeps the first item and drops the rest, so a repeated call replaces the earlier separator
    // and documents and does not add to them.
    RemoveItemsFrom(libraryMenu, 1);
    // Ends in a slash, so that a name can be appended directly for the test and for the hint.
    const std::string base = platform::WithTrailingSlash(platform::NativePath(folder));
    std::vector<std::string> names;
    // A name can end in only one of the four extensions, so no document is listed twice.
    for (const std::string& name : platform::FolderEntries(base))
        for (const char* extension : {".pdf", ".htm", ".doc", ".txt"})
            if (EndsWithNoCase(name, extension) && FileIsThere(base + name))
                names.push_back(name);
    // Tested before the separator is added, so a folder without documents leaves just the first
    // item.
    if (names.empty())
        return;
    // The order a folder lists its files in is not stable here; names sort instead.
    SortNames(names);
    QAction* separator = NewItem(libraryMenu, "-", "", 0, nullptr, owner);
    separator->setSeparator(true);
    libraryMenu->addAction(separator);
    for (const std::string& name : names) {
        // The titles of PDF documents and web pages come from a reader the program does not
        // have yet; every document shows its file name.
        libraryMenu->addAction(NewItem(libraryMenu, name, base + name, 0, click, owner));
    }
}

void AddDistributorAbout(QMenu* helpMenu, const std::string& distributorTitle, const TMenuClickHandler& click,
                         QObject* owner) {
    // "banner1.jpg" takes precedence over "banner.jpg"; with neither in the program folder there
    // is no item.
    std::string banner = BaseFolder + "banner1.jpg";
    if (!FileIsThere(banner))
        banner = BaseFolder + "banner.jpg";
    if (!FileIsThere(banner))
        return;
    // Added at the end of the menu. The hint carries the picture's path, and the tag sets the item
    // apart from the Help items that BuildHelpMenu makes.
    helpMenu->addAction(
        NewItem(helpMenu, "About " + distributorTitle, banner, kDistributorAboutTag, click, owner));
}
