// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nTypes.h"

#include "base/nOS.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// One expected row of a file type table. CheckRows reads it in both directions, from words to the
// code and from the code to the extension and filter text, once for the free functions and once
// for the methods of nOS::Tos.
struct TypeRow {
    int32_t code;
    // Each word has to give the code both alone and as the extension of a path. An empty list
    // skips that direction, as for code 140: its extension "asc" already leads to 84.
    std::vector<std::string> words;
    // What the code turns back into, which need not be one of the words. Code 28 is found by
    // "ntf_ll" but gives "ntf", and "ntf" leads to code 9, so going there and back can change the
    // code.
    std::string extension;
    std::string filter;
};

// The codes both registries map alike.
const std::vector<TypeRow> kShared = {
    {0, {"*"}, "*", "Any file (*.*)"},
    {3, {"bmp"}, "bmp", "Windows bitmap (*.bmp)"},
    {4, {"tif", "tiff"}, "tif", "Tagged Image File Format (bitmap) (*.tif)"},
    {5, {"jpeg", "jpg"}, "jpg", "JPEG Image (*.jpg)"},
    {6, {"shp"}, "shp", "ArcView Shape file (*.shp)"},
    {7, {"dxf"}, "dxf", "AutoCAD Data Exchange File (*.dxf)"},
    {8, {"mif"}, "mif", "MapInfo Interchage file (*.mif)"},
    {9, {"ntf"}, "ntf", "Ordnance Survey (*.ntf)"},
    {10, {"htm"}, "htm", "Web page (*.htm)"},
    {11, {"ter"}, "ter", "Kartolo Terrain (*.ter)"},
    {12, {"rst"}, "rst", "Idrisi Raster file (*.rst)"},
    {13, {"doq"}, "doq", "USGS Digital Orthoquad (*.doq)"},
    {15, {"dbf"}, "dbf", "dBase/FoxPro data file (*.dbf)"},
    {16, {"mdb"}, "mdb", "MS Access database (*.mdb)"},
    {17, {"geo"}, "geo", "Kartolo project file (*.geo)"},
    {18, {"emf"}, "emf", "Enhanced Metafile (*.emf)"},
    {19, {"rtf"}, "rtf", "Rich Text Format (*.rtf)"},
    {20, {"txt"}, "txt", "ASCII text file (*.txt)"},
    {21, {"mpk"}, "*", "* file (*.*)"},
    {22, {"xy"}, "xy", "Kartolo survey data (*.xy)"},
    {24, {"xls"}, "xls", "Excel spreadsheet (*.xls)"},
    {25, {"zip"}, "zip", "Compressed data (*.zip)"},
    {26, {"pmf"}, "pmf", "Portable Map Format (*.pmf)"},
    {27, {"csv"}, "csv", "Comma separated variables (*.csv)"},
    {28, {"ntf_ll"}, "ntf", "Ordnance Survey Land-Line (*.ntf)"},
    {29, {"ntf_contours"}, "ntf", "Ordnance Survey Contours (*.ntf)"},
    {30, {"ntf_dtm"}, "ntf", "Ordnance Survey DTM (*.ntf)"},
    {31, {"adf", "arcinfo"}, "adf", "ArcInfo coverage (*.adf, arc.*)"},
    {32, {"doc"}, "doc", "Microsoft Word Document (*.doc)"},
    {33, {"pdf"}, "pdf", "Adobe Acrobat (*.pdf)"},
    {34, {"wpt"}, "wpt", "WPT file (*.wpt)"},
    {35, {"dll"}, "dll", "Dynamic Link Library (*.dll)"},
    {36, {"elk"}, "elk", "External Link (*.elk)"},
    {37, {"clp"}, "clp", "Control points (*.clp)"},
    {38, {"rub"}, "rub", "Rubber sheet parameters (*.rub)"},
    {39, {"syb"}, "syb", "Symbols (*.syb)"},
    {40, {"kts"}, "kts", "Old symbols (*.kts)"},
    {41, {"ntf_oscar"}, "ntf", "Ordnance Survey Oscar (*.ntf)"},
    {42, {"log"}, "log", "Data log file (*.log)"},
    {43, {"mtx"}, "mtx", "Transformation matrix (*.mtx)"},
    {44, {"grd"}, "grd", "Arc Grid (*.grd)"},
    {45, {"srf"}, "srf", "Surfer (*.srf)"},
    {46, {"ap_csv"}, "csv", "Address point (*.csv)"},
    {47, {"exe"}, "exe", "EXE file (*.exe)"},
    {48, {"e00"}, "e00", "ArcInfo uncompressed Export file (*.e00)"},
    {49, {"dlg"}, "dlg", "USGS - Digital Line Graph (*.dlg)"},
    {51, {"ini"}, "ini", "Configuration file (*.ini)"},
    {52, {"rt1"}, "rt1", "Tiger-Line (*.rt1)"},
    {53, {"vxp"}, "vxp", "Idrisi vector export (*.vxp)"},
    {54, {"kte"}, "kte", "Kartolo export (*.kte)"},
    {55, {"gwb"}, "gwb", "Sendara (*.gwb)"},
    {56, {"trk"}, "trk", "Garmin PCX5 track (*.trk)"},
    {57, {"mst"}, "mst", "Magellan wappoints (*.mst)"},
    {58, {"mtk"}, "mtk", "Magelland tracks (*.mtk)"},
    {59, {"tra"}, "tra", "Tracker file (*.tra)"},
    {61, {"xyz"}, "xyz", "Surfer surface (*.xyz)"},
    {62, {"dem"}, "*", "USGS DEM (*.*)"},
    {63, {"ddf"}, "ddf", "USGS SDTS (*.ddf)"},
    {64, {"tri"}, "tri", "Kartolo Triangular Network (*.tri)"},
    {65, {"smp"}, "smp", "Idrisi palette (*.smp)"},
    {66, {"lin"}, "lin", "ArcInfo UNGEN (*.lin)"},
    {67, {"map"}, "map", "Kartolo 2.x map assembly (*.map)"},
    {68, {"nes"}, "nes", "USGS Digital Orthoquad (*.nes)"},
    {69, {"ses"}, "ses", "USGS Digital Orthoquad (*.ses)"},
    {70, {"sws"}, "sws", "USGS Digital Orthoquad (*.sws)"},
    {71, {"nws"}, "nws", "USGS Digital Orthoquad (*.nws)"},
    {72, {"gpl"}, "gpl", "GPL file (*.gpl)"},
    {73, {"gml"}, "gml", "Ordnance Survey DNF (*.gml)"},
    {74, {"svg"}, "svg", "Scaleable Vector Graphic (*.svg)"},
    {75, {"bna"}, "bna", "Atlas GIS (*.bna)"},
    {76, {"dat"}, "dat", "Surfer DTM (*.dat)"},
    {77, {"apr"}, "apr", "Lotus Approach (*.apr)"},
    {78, {"img"}, "img", "Idrisi image (*.img)"},
    {79, {"hgt"}, "hgt", "Shuttle Radar DTM (*.hgt)"},
    {80, {"ptp"}, "ptp", "Kartolo Page template (*.ptp)"},
    {81, {"mat"}, "mat", "Kartolo Materials (*.mat)"},
    {82, {"act"}, "act", "Kartolo Action script (*.act)"},
    {83, {"sfb"}, "sfb", "Filter bands (*.sfb)"},
    {84, {"asc"}, "asc", "EDX DEM (*.asc)"},
    {99, {"uxl"}, "uxl", "Kartolo Ux Styles (*.uxl)"},
    {100, {"jp2"}, "jp2", "JPEG 2000 (*.jp2)"},
    {131, {"sid"}, "sid", "MrSid (*.sid)"},
    {140, {}, "asc", "Ordnance Survey Terrain 5 (*.asc)"},
};

// Rows that hold for the free functions but not for the library. Some codes are unknown there,
// such as -10 and 1001. Others exist there with another text or another meaning: 132 is "gpx" here
// and "html" in the library, so a code must not be passed from one registry to the other
// unchecked.
const std::vector<TypeRow> kMainOnly = {
    {-10, {"html"}, "html", "Web page (*.html)"},
    {1, {"dr$", "dra"}, "dra", "Kartolo Drawing file (*.dra)"},
    {2, {"loc"}, "loc", "Kartolo Location file (*.loc)"},
    {14, {"ecw"}, "ecw", "ER Mapper compressed image (*.ecw)"},
    {23, {"stl"}, "stl", "Kartolo style file (*.stl)"},
    {50, {"grs"}, "grs", "LULC - Land Use and Land Cover (*.grs)"},
    {90, {"qbb"}, "qbb", "Quarrybook file (*.qbb)"},
    {101, {"vml"}, "vml", "OS VectorMap Local (*.vml)"},
    {126, {"kmz"}, "kmz", "Google Earth (*.kmz)"},
    {132, {"gpx"}, "gpx", "GPS data (*.gpx)"},
    {133, {"kml"}, "kml", "GoogleEarth vectors (*.kml)"},
    {134, {"xlsx"}, "xlsx", "Excel 2007 spreadsheet (*.xlsx)"},
    {1001, {"dtp"}, "dtp", "Data template (*.dtp)"},
};

// The library's side of the same differences. "kml" has code 125 here and 133 in the main
// registry, and code 101 stands for "dra2" here and "vml" there. Codes 1, 2, 23 and 50 keep their
// extension and differ in the filter text alone, while 14 also accepts "ncm".
const std::vector<TypeRow> kLibraryOnly = {
    {1, {"dr$", "dra"}, "dra", "Kartolo 3 Drawing file (*.dra)"},
    {2, {"loc"}, "loc", "Kartolo 3 Location file (*.loc)"},
    {14, {"ecw", "ncm"}, "ecw", "ER Mapper compressed image (*.ecw)"},
    {23, {"stl"}, "stl", "Kartolo 3 style file (*.stl)"},
    {50, {"grs"}, "grs", "USGS LULC - Land Use and Land Cover (*.grs)"},
    {85, {"xml"}, "xml", "eXtensible Mark up Language (*.xml)"},
    {86, {"uxt"}, "uxt", "Kartolo Ux Script (*.uxt)"},
    {87, {"uxg"}, "uxg", "Kartolo Ux Drawing (*.uxg)"},
    {88, {"uxd"}, "uxd", "Kartolo Ux Data (*.uxd)"},
    {89, {"sdf"}, "sdf", "Kartolo Spatial Data (*.sdf)"},
    {90, {"qbb"}, "qbb", "Quarrybook File (*.qbb)"},
    {92, {"qbk"}, "qbk", "Quarrybook Key (*.qbk)"},
    {93, {"qba"}, "qba", "Quarrybook Attributes (*.qba)"},
    {94, {"qbp"}, "qbp", "Quarrybook Palette (*.qbp)"},
    {95, {"qbn"}, "qbn", "Quarrybook Boundary styles (*.qbn)"},
    {96, {"qbs"}, "qbs", "Quarrybook Styles (*.qbs)"},
    {101, {"dra2"}, "dra2", "Kartolo Drawing file v.2 (*.dra2)"},
    {102, {"qbt"}, "qbt", "Quarrybook Terrain (*.qbt)"},
    {103, {"qbtp"}, "qbtp", "Quarrybook Terrain Project(*.qbtp)"},
    {104, {"styles"}, "styles", "Kartolo 4 Styles (*.styles)"},
    {105, {"projection"}, "projection", "Kartolo projection (*.projection)"},
    {106, {"textpanel"}, "textpanel", "Kartolo text panel (*.textpanel)"},
    {107, {"scalebar"}, "scalebar", "Kartolo scale bar (*.scalebar)"},
    {108, {"north"}, "north", "Kartolo north point (*.north)"},
    {109, {"title"}, "title", "Kartolo simple title (*.title)"},
    {110, {"legend"}, "legend", "Kartolo legend (*.legend)"},
    {111, {"word"}, "word", "Word document panel (*.word)"},
    {112, {"image"}, "image", "Image panel (*.image)"},
    {113, {"page"}, "page", "Kartolo Page template (*.page)"},
    {114, {"ps"}, "ps", "Postscript lines only (*.ps)"},
    {115, {"eps"}, "eps", "Encapsulted Postscript lines only (*.eps)"},
    {116, {"vector"}, "vector", "Kartolo 4 vectors (*.vector)"},
    {117, {"layers"}, "layers", "Kartolo 4 layers (*.layers)"},
    {118, {"mapproject"}, "mapproject", "Kartolo 4 project (*.mapproject)"},
    {119, {"multi"}, "multi", "Multi-point calibration (*.multi)"},
    {120, {"surface"}, "surface", "Kartolo Surface (*.surface)"},
    {121, {"palette"}, "palette", "Kartolo data palette (*.palette)"},
    {122, {"dsn"}, "dsn", "ODBC Data Source (*.dsn)"},
    {123, {"datalink"}, "datalink", "Kartolo data link (*.datalink)"},
    {124, {"picklist"}, "picklist", "Kartolo pick list (*.picklist)"},
    {125, {"kml"}, "kml", "Google Earth (*.kml)"},
    {126, {"kmz"}, "kmz", "Google Earth compressed (*.kmz)"},
    {127, {"featurelist"}, "featurelist", "Feature list (*.featurelist)"},
    {128, {"symbol"}, "symbol", "Kartolo symbol (*.symbol)"},
    {129, {"symbols"}, "symbols", "Kartolo symbols (*.symbols)"},
    {130, {"colours"}, "colours", "Kartolo colours (*.colours)"},
    {132, {"html"}, "html", "Web page (*.html)"},
    {133, {"view"}, "view", "Kartolo view (*.view)"},
    {134, {"trinet"}, "trinet", "Kartolo triangular surface (*.trinet)"},
    {135, {"topo"}, "topo", "Kartolo topological polygons (*.topo)"},
    {136, {"ktxml"}, "ktxml", "Kartolo XML (*.ktxml)"},
    {137, {"mdf"}, "mdf", "MS SQL Server"},
    {138, {"myd"}, "myd", "MYSQL Server"},
    {139, {"oracle"}, "oracle", "Oracle database"},
};

// Built on the first call and kept until the program ends. Because it is a local static, the order
// in which the globals of this program are initialised does not matter to it.
nOS::Tos& Library() {
    static nOS::Tos os("/opt/kartolo/ktx");
    return os;
}

// Gives both registries one shape, so that CheckRows can run the same checks on either. The
// members are plain function pointers, which free functions fit directly.
struct Registry {
    const char* label;
    // Takes a name or word and the code to return when it is not known.
    int32_t (*typeOf)(const std::string&, int32_t);
    std::string (*extension)(int32_t);
    std::string (*filter)(int32_t);
};

const Registry kMain{"main", FileTypeOrDefault, FileTypeExtension, FileTypeFilter};
// Methods need an object and do not fit a plain function pointer. These lambdas capture nothing,
// so they convert to one, and they fetch the object through Library() when they are called.
const Registry kLibrary{
    "library",
    [](const std::string& name, int32_t fallback) { return Library().FileTypeOrDefault(name, fallback); },
    [](int32_t code) { return Library().ExtensionOfFileType(code); },
    [](int32_t code) { return Library().FilterTextOfFileType(code); }};

// Uses EXPECT checks throughout, so one wrong row does not hide the rows after it.
void CheckRows(const Registry& registry, const std::vector<TypeRow>& rows) {
    for (const auto& row : rows) {
        // Adds the registry's label and the code to each failure in this round. Without it, a
        // failure in the shared table would not show which registry was wrong.
        SCOPED_TRACE(std::string(registry.label) + " code " + std::to_string(row.code));
        for (const auto& word : row.words) {
            // The fallback -99 is no code in the tables, so an unknown word cannot pass by chance.
            // It also separates "known as 0" from "not known": the word "*" has to return 0 and
            // not the fallback.
            EXPECT_EQ(registry.typeOf(word, -99), row.code) << word;
            // The same word as an extension behind a folder and a dot. No such file has to exist,
            // since the name alone decides.
            EXPECT_EQ(registry.typeOf("/data/Maps/file." + word, -99), row.code) << word;
        }
        // The way back from the code, which is checked also for rows without words.
        EXPECT_EQ(registry.extension(row.code), row.extension);
        EXPECT_EQ(registry.filter(row.code), row.filter);
    }
}

} // namespace

TEST(FileTypeRegistry, SharedRowsMapAlikeInBothRegistries) {
    CheckRows(kMain, kShared);
    CheckRows(kLibrary, kShared);
}

TEST(FileTypeRegistry, RowsOfTheMainRegistry) {
    CheckRows(kMain, kMainOnly);
}

TEST(FileTypeRegistry, RowsOfTheLibraryRegistry) {
    CheckRows(kLibrary, kLibraryOnly);
}

TEST(FileTypeRegistry, CodesARegistryDoesNotKnowGiveStarAndAComposedFilter) {
    // All but 500 are codes of the library table that the main registry does not have. They give
    // the star and a text built from it, not an empty string, so a caller always gets a usable
    // filter.
    for (int32_t code : {85, 89, 92, 125, 135, 139, 500}) {
        EXPECT_EQ(FileTypeExtension(code), "*") << code;
        EXPECT_EQ(FileTypeFilter(code), "* file (*.*)") << code;
    }
    // The reverse case: -10 and 1001 belong to the main registry and 500 to neither.
    for (int32_t code : {-10, 1001, 500}) {
        EXPECT_EQ(Library().ExtensionOfFileType(code), "*") << code;
        EXPECT_EQ(Library().FilterTextOfFileType(code), "* file (*.*)") << code;
    }
    // An unknown extension gives 0, the code that "*" has too. The main registry knows "gpx" as
    // 132, but the library gives 0 for it although it uses 132 for "html".
    EXPECT_EQ(FileTypeOf("x.gpx"), 132);
    EXPECT_EQ(Library().FileTypeOf("x.gpx"), 0);
    EXPECT_EQ(Library().FileTypeOf("x.dtp"), 0);
    EXPECT_EQ(FileTypeOf("x.xml"), 0);
}

// A text without a dot is tried as an extension, so "dra" gives 1, while "roads" is none and gives
// 0. Capitals do not matter, and both kinds of slash work. A web address gives 10 even if it ends
// in "html", which as a plain file name gives -10 or 132. A star or nothing after the last dot
// gives 0.
TEST(FileTypeRegistry, NamesAndWords) {
    struct Case {
        const char* name;
        // The two expected codes stand side by side because the registries disagree on some names:
        // "page.html" is -10 in the first and 132 in the second.
        int32_t main;
        int32_t library;
    } cases[] = {
        {"C:\\Maps\\Roads.DRA", 1, 1},
        {"/home/me/maps/ROADS.Dra", 1, 1},
        {"dra", 1, 1},
        {"roads", 0, 0},
        {"sheet.ntf_ll", 28, 28},
        {"ntf_ll", 28, 28},
        {"http://example.org/maps", 10, 10},
        {"http://example.org/page.html", 10, 10},
        {"page.html", -10, 132},
        {"heights.asc", 84, 84},
        {"tracks.gpx", 132, 0},
        {"earth.kml", 133, 125},
        {"image.ncm", 0, 14},
        {"any.*", 0, 0},
        {"trailing.", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileTypeOf(c.name), c.main) << c.name;
        EXPECT_EQ(Library().FileTypeOf(c.name), c.library) << c.name;
    }
    EXPECT_EQ(FileTypeExtension(28), "ntf");
    EXPECT_EQ(FileTypeFilter(140), "Ordnance Survey Terrain 5 (*.asc)");
    // The fallback counts only when the extension is unknown. In the next line "tif" is known, so
    // its code 4 wins over the fallback 7.
    EXPECT_EQ(FileTypeOrDefault("photo.unknown", 4), 4);
    EXPECT_EQ(FileTypeOrDefault("photo.tif", 7), 4);
}

TEST(FileTypeRegistry, OrthoquadHeaderIsFoundWhateverTheExtension) {
    testsupport::TempFolder folder;
    const std::string header = "BEGIN_USGS_DOQ_HEADER rest of the header";
    // The extension is unknown, so the type can come only from the content. The file must
    // therefore exist and be readable, unlike the names in the other tests.
    const std::string odd = folder.write("scan.xyzzy", header);
    // A known extension is not overruled by the content: this file has the same header but stays
    // at 78.
    const std::string img = folder.write("scan.img", header);
    // The text breaks off inside the marker. A beginning that merely agrees as far as it goes is
    // not enough, and the result is 0.
    const std::string shortFile = folder.write("short.xyzzy", "BEGIN_USGS_DOQ");
    const std::string other = folder.write("plain.xyzzy", "something else entirely");
    EXPECT_EQ(FileTypeOf(odd), 13);
    EXPECT_EQ(Library().FileTypeOf(odd), 13);
    EXPECT_EQ(FileTypeOf(img), 78);
    // FileTypeOrDefault does not recognise the header and returns the fallback 4 for the same file
    // that FileTypeOf reports as 13.
    EXPECT_EQ(FileTypeOrDefault(odd, 4), 4);
    EXPECT_EQ(FileTypeOf(shortFile), 0);
    EXPECT_EQ(FileTypeOf(other), 0);
    // A file that cannot be opened gives 0, like one with other content.
    EXPECT_EQ(FileTypeOf(folder.file("missing.xyzzy")), 0);
}

TEST(FileTypeRegistry, ImageCodes) {
    // The range goes past both ends of the dense part of the tables and includes the gaps and
    // negative codes. Of the codes in the tables, 1001 alone lies outside. A new image type has to
    // be added to the list below as well.
    for (int32_t code = -20; code < 200; ++code) {
        // The list is exact, and an extension that suggests a picture is not enough: code 78,
        // "img", and code 18, "emf", have to give false.
        const bool image = code == 3 || code == 4 || code == 5 || code == 12 || code == 13 || code == 14 ||
                           code == 100 || code == 131;
        EXPECT_EQ(IsImageFileType(code), image) << code;
    }
}

TEST(FileTypeRegistry, NameWithoutExtension) {
    // The cut is at the last dot, so the inner one stays in the name.
    EXPECT_EQ(nOS::Tos::NameWithoutExtension("roads.v2.dra"), "roads.v2");
    EXPECT_EQ(nOS::Tos::NameWithoutExtension("/maps/roads.dra"), "/maps/roads");
    // Without a dot the result is empty, not the whole name. A caller who wants the name in that
    // case has to test for it.
    EXPECT_EQ(nOS::Tos::NameWithoutExtension("roads"), "");
    // The last dot is also the first character, so nothing is left in front of it.
    EXPECT_EQ(nOS::Tos::NameWithoutExtension(".profile"), "");
    EXPECT_EQ(nOS::Tos::NameWithoutExtension(""), "");
}

TEST(MapTools, NamesShortNamesAndReadingBack) {
    EXPECT_EQ(ToolName(1), "Zoom to box");
    EXPECT_EQ(ToolName(80), "3D viewpoint");
    // A code without a tool gives an empty name, which the loop at the end uses to pass over such
    // codes.
    EXPECT_EQ(ToolName(14), "");
    EXPECT_EQ(ToolShortName(1), "Zoom");
    EXPECT_EQ(ToolShortName(26), "Flood");
    // The short name is stored separately and cannot be cut from the long one by a rule: 1 is
    // "Zoom to box" and "Zoom", and other tools may use a word of their own.
    EXPECT_EQ(ToolShortName(66), "Select");
    EXPECT_EQ(ToolShortName(99), "");
    struct Case {
        // Capitals are ignored, and several spellings of one tool are accepted: "value measurer"
        // and "value measuere" both give 8. Text that names no tool gives 13, the same as "-",
        // "none" and the empty text, so 13 does not reveal whether the text was understood.
        const char* name;
        int code;
    } cases[] = {
        {"ZOOM TO BOX", 1},
        {"3d VIEWPOINT", 80},
        {"Colour value measurer", 8},
        {"colour value measuere", 8},
        {"Color Value Measuere", 8},
        {"-", 13},
        {"none", 13},
        {"no such tool", 13},
        {"Pencil", 27},
        {"temporary pencil", 28},
        {"", 13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolCodeOf(c.name), c.code) << c.name;
    for (int code = 0; code < 100; ++code) {
        // Reading an empty name back gives 13, which would fail for the codes that have no tool.
        if (!ToolName(code).empty()) {
            // Each name has to lead back to its own code. This also fails if two codes share one
            // name, because ToolCodeOf can return just one of them.
            EXPECT_EQ(ToolCodeOf(ToolName(code)), code) << code;
        }
    }
}

TEST(FileTypeRegistry, ScriptAndDocumentCodesOfTheFamily) {
    EXPECT_EQ(FileTypeOf("run.qbx"), 60);
    EXPECT_EQ(Library().FileTypeOf("run.qbx"), 60);
    // Compares the two registries with each other instead of with a fixed text, so they have to
    // change together.
    EXPECT_EQ(FileTypeExtension(60), Library().ExtensionOfFileType(60));
    // These codes exist in the library but not in the main registry. Their extensions are asked
    // for and then read back.
    for (int32_t code : {91, 97, 98}) {
        const std::string extension = Library().ExtensionOfFileType(code);
        // An unknown code gives "*", which is one character long. The length of 3 therefore shows
        // that the library really has the code before the extension is used below.
        EXPECT_EQ(extension.size(), 3u) << code;
        EXPECT_EQ(Library().FileTypeOf("x." + extension), code);
        // The main registry knows neither the extension nor the code, so it gives 0 in one
        // direction and the star in the other.
        EXPECT_EQ(FileTypeOf("x." + extension), 0);
        EXPECT_EQ(FileTypeExtension(code), "*");
    }
}
