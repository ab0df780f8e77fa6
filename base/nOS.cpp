// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nOS.h"

#include "base/NumberFormat.h"
#include "base/af_OS.h"
#include "base/bOS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/Process.h"
#include "platform/Shell.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <limits>
#include <string_view>

namespace nOS {
namespace {

// The text without the bytes 0 to 32 at its ends (what `TrimControlChars` takes away), as a view.
std::string_view WithoutControlEnds(std::string_view text) {
    // The result points into the caller's text and lives no longer than it. For blank text first
    // runs up to the end, so the empty view still lies inside the input, which the pointer
    // arithmetic in SplitField needs. The unsigned casts keep UTF-8 bytes above 127 from counting
    // as negative and being trimmed.
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
        --last;
    return text.substr(first, last - first);
}

// The one object of the process, made at first use by EnsureOS and destroyed by FreeOS.
std::unique_ptr<Tos> g_os;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string ProgramFolderOf(const std::string& programFilePath) {
    // Two characters are taken as a bare drive, so "C:" becomes "C:/". Otherwise the text is cut
    // after its last separator: "/opt/app/prog" gives "/opt/app/", and a name without a separator
    // gives "./". The result ends in a separator, so names can be appended directly.
    if (programFilePath.size() == 2)
        return programFilePath + "/";
    const size_t cut = programFilePath.find_last_of("/\\");
    return cut == std::string::npos ? "./" : programFilePath.substr(0, cut + 1);
}

// The library registry: the rows it shares with the main registry, and its own.
const TFileTypeRow kLibraryRows[] = {
    {1, "dr$,dra", "dra", "Kartolo 3 Drawing file (*.dra)"},
    {2, "loc", "loc", "Kartolo 3 Location file (*.loc)"},
    {14, "ecw,ncm", "ecw", "ER Mapper compressed image (*.ecw)"},
    {23, "stl", "stl", "Kartolo 3 style file (*.stl)"},
    {50, "grs", "grs", "USGS LULC - Land Use and Land Cover (*.grs)"},
    {85, "xml", "xml", "eXtensible Mark up Language (*.xml)"},
    {86, "uxt", "uxt", "Kartolo Ux Script (*.uxt)"},
    {87, "uxg", "uxg", "Kartolo Ux Drawing (*.uxg)"},
    {LibraryFileTypeUxData, "uxd", "uxd", "Kartolo Ux Data (*.uxd)"},
    {89, "sdf", "sdf", "Kartolo Spatial Data (*.sdf)"},
    {90, "qbb", "qbb", "Quarrybook File (*.qbb)"},
    {91, "qbd", "qbd", "Quarrybook document (*.qbd)"},
    {92, "qbk", "qbk", "Quarrybook Key (*.qbk)"},
    {93, "qba", "qba", "Quarrybook Attributes (*.qba)"},
    {94, "qbp", "qbp", "Quarrybook Palette (*.qbp)"},
    {95, "qbn", "qbn", "Quarrybook Boundary styles (*.qbn)"},
    {96, "qbs", "qbs", "Quarrybook Styles (*.qbs)"},
    {97, "qbw", "qbw", "Quarrybook workspace (*.qbw)"},
    {98, "qbm", "qbm", "Quarrybook macro (*.qbm)"},
    {101, "dra2", "dra2", "Kartolo Drawing file v.2 (*.dra2)"},
    {102, "qbt", "qbt", "Quarrybook Terrain (*.qbt)"},
    {103, "qbtp", "qbtp", "Quarrybook Terrain Project(*.qbtp)"},
    {104, "styles", "styles", "Kartolo 4 Styles (*.styles)"},
    {105, "projection", "projection", "Kartolo projection (*.projection)"},
    {106, "textpanel", "textpanel", "Kartolo text panel (*.textpanel)"},
    {107, "scalebar", "scalebar", "Kartolo scale bar (*.scalebar)"},
    {108, "north", "north", "Kartolo north point (*.north)"},
    {109, "title", "title", "Kartolo simple title (*.title)"},
    {110, "legend", "legend", "Kartolo legend (*.legend)"},
    {111, "word", "word", "Word document panel (*.word)"},
    {112, "image", "image", "Image panel (*.image)"},
    {113, "page", "page", "Kartolo Page template (*.page)"},
    {114, "ps", "ps", "Postscript lines only (*.ps)"},
    {115, "eps", "eps", "Encapsulted Postscript lines only (*.eps)"},
    {116, "vector", "vector", "Kartolo 4 vectors (*.vector)"},
    {117, "layers", "layers", "Kartolo 4 layers (*.layers)"},
    {118, "mapproject", "mapproject", "Kartolo 4 project (*.mapproject)"},
    {119, "multi", "multi", "Multi-point calibration (*.multi)"},
    {120, "surface", "surface", "Kartolo Surface (*.surface)"},
    {121, "palette", "palette", "Kartolo data palette (*.palette)"},
    {122, "dsn", "dsn", "ODBC Data Source (*.dsn)"},
    {123, "datalink", "datalink", "Kartolo data link (*.datalink)"},
    {124, "picklist", "picklist", "Kartolo pick list (*.picklist)"},
    {125, "kml", "kml", "Google Earth (*.kml)"},
    {126, "kmz", "kmz", "Google Earth compressed (*.kmz)"},
    {127, "featurelist", "featurelist", "Feature list (*.featurelist)"},
    {128, "symbol", "symbol", "Kartolo symbol (*.symbol)"},
    {129, "symbols", "symbols", "Kartolo symbols (*.symbols)"},
    {130, "colours", "colours", "Kartolo colours (*.colours)"},
    {132, "html", "html", "Web page (*.html)"},
    {133, "view", "view", "Kartolo view (*.view)"},
    {134, "trinet", "trinet", "Kartolo triangular surface (*.trinet)"},
    {135, "topo", "topo", "Kartolo topological polygons (*.topo)"},
    {136, "ktxml", "ktxml", "Kartolo XML (*.ktxml)"},
    {137, "mdf", "mdf", "MS SQL Server"},
    {138, "myd", "myd", "MYSQL Server"},
    {139, "oracle", "oracle", "Oracle database"},
};

bool SharedWithMain(int32_t code) {
    return (code >= FileTypeAny && code <= FileTypeEdxDem) || code == FileTypeUxStyles ||
           code == FileTypeJpeg2000 || code == FileTypeMrSid || code == FileTypeTerrain5;
}

const std::vector<TFileTypeRow>& LibraryTable() {
    // Built once, at the first call, and shared by later lookups.
    static const std::vector<TFileTypeRow> table = [] {
        std::vector<TFileTypeRow> rows;
        auto ownRow = [](int32_t code) {
            return std::any_of(std::begin(kLibraryRows), std::end(kLibraryRows),
                               [code](const TFileTypeRow& row) { return row.code == code; });
        };
        for (const auto& row : MainFileTypeTable()) {
            // A code with a row in kLibraryRows is skipped here, so the library's own extensions
            // and description replace the main registry's and the code appears once from the two
            // sources.
            if (SharedWithMain(row.code) && !ownRow(row.code))
                rows.push_back(row);
        }
        rows.insert(rows.end(), std::begin(kLibraryRows), std::end(kLibraryRows));
        return rows;
    }();
    return table;
}

bool MatchesMask(const std::string& mask, const std::string& name) {
    // "name." asks for names without an extension, as directory searches read it.
    if (mask.size() >= 2 && mask.back() == '.' && mask != "*.*") {
        // Mask "readme." accepts "README" but not "readme.txt": a dot in the name rules it out,
        // then the mask is compared without its final dot.
        if (name.find('.') != std::string::npos)
            return false;
        return fnmatch(mask.substr(0, mask.size() - 1).c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    }
    // As a plain pattern "*.*" would demand a dot in the name; here it accepts names without one
    // as well.
    if (mask == "*.*")
        return true;
    return fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

std::vector<std::string> SortedEntries(const std::string& folder) {
    std::vector<std::string> names = platform::FolderEntries(platform::NativePath(folder));
    // Gives the listings a fixed order. The comparison is by bytes, so capitals come before small
    // letters.
    std::sort(names.begin(), names.end());
    return names;
}

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// A whole number as text; -0 shows as 0.
std::string WholeText(double x) {
    // nearbyint takes halves to the even neighbour in the default rounding mode, so 2.5 shows as
    // 2. Adding 0.0 turns the -0 that comes from -0.3 into 0.
    return FormatFixed(std::nearbyint(x) + 0.0, 0);
}

std::string AbsoluteFolder(const std::string& line, const std::string& programFolder) {
    // Trimming also removes a carriage return left at the end of a line. An empty line stays
    // empty, which ReadFolderOverrides takes as no folder given.
    std::string folder = TrimControlChars(line);
    if (folder.empty())
        return folder;
    // Stored folders with a drive, and the absolute paths of this system, stand as they are.
    if (folder.find(':') == std::string::npos && !IsSeparator(folder[0]))
        folder = programFolder + folder;
    AddBackslash(folder);
    return folder;
}

} // namespace

Tos::Tos(const std::string& programFilePath) {
    ProgramFolder = ProgramFolderOf(programFilePath);
    VersionCode = VersionCodeOf(0, 0, true); // this system is none of the versions of the table
    // Both folders start as the program's own; ReadFolderOverrides may replace them later.
    TempDataFolder = ProgramFolder;
    ConfigFolder = ProgramFolder;
    // A failure in one lookup skips the ones after it, and those members keep the values they had.
    // The folders above are set outside the block, so they hold in either case.
    try {
        SystemTempFolder = SpecialFolder(platform::FolderTemporary);
        AppDataFolder = SpecialFolder(platform::FolderApplicationData);
        WindowsFolder = SpecialFolder(platform::FolderWindows);
        SystemFolder = SpecialFolder(platform::FolderSystem);
        DocumentsFolder = SpecialFolder(platform::FolderDocuments);
        ProgramFilesFolder = SpecialFolder(platform::FolderProgramFiles);
        StartupFolder = SpecialFolder(platform::FolderStartup);
        DecimalSeparator = platform::LocaleDecimalSeparator();
        ThousandsSeparator = platform::LocaleThousandsSeparator();
    } catch (const std::exception&) {
        // The object goes on with what it has.
    }
}

int32_t Tos::VersionCodeOf(int major, int minor, bool ntFamily) {
    return VersionCodeIn(VersionCodes::Environment, major, minor, ntFamily);
}

std::string Tos::SpecialFolder(int code) const {
    return OsSpecialFolder(code);
}

std::string Tos::ProgramForExtension(const std::string& extension) const {
    // The global function is meant; without the colons the method would call itself. A program
    // that is registered but not on disk counts as none.
    const std::string program = ::ProgramForExtension(extension);
    return FileExists(program) ? program : std::string();
}

// Copies the text character by character and collects what stands between angle brackets as a
// token. "<base>data" gives the program folder followed by "data". An opening bracket without a
// closing one drops the rest of the text, so "a<b" gives "a".
std::string Tos::ExpandPathMacros(const std::string& text) const {
    std::string result;
    std::string token;
    bool inToken = false;
    for (char c : text) {
        if (c == '<') {
            inToken = true; // an open token is discarded
            token.clear();
        } else if (c == '>' && inToken) {
            // A token starting with a dot is looked up as an extension and gives that program's
            // path. An unknown token is put back with its brackets but in capitals, so "<foo>"
            // comes out as "<FOO>".
            inToken = false;
            if (token.empty())
                result += "<>";
            else if (token == "BASE")
                result += ProgramFolder;
            else if (token == "TEMPDIR")
                result += TempDataFolder;
            else if (token == "APPDATA")
                result += AppDataFolder;
            else if (token[0] == '.')
                result += ProgramForExtension(token);
            else if (token == "ACCESS")
                result += ProgramForExtension(".mdb");
            else if (token == "WWW")
                result += ProgramForExtension(".htm");
            else
                result += "<" + token + ">";
        } else if (inToken) {
            // Capitals make the token names case-insensitive; the unsigned cast is needed because
            // toupper is undefined for negative values.
            token += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
            // A closing bracket outside a token also lands here and is kept as text.
            result += c;
        }
    }
    return result;
}

bool Tos::RunHidden(const std::string& program, const std::vector<std::string>& arguments) const {
    // The program path is converted to this system's form, while the arguments are passed on as
    // they stand.
    return platform::StartDetached(platform::NativePath(program), arguments);
}

int32_t Tos::FileTypeOf(const std::string& name) const {
    return FileTypeOrDefault(name, 0);
}

int32_t Tos::FileTypeOrDefault(const std::string& name, int32_t defaultCode) const {
    // Looks in the merged library table, so codes of the library's own rows are found too; an
    // unknown name gives the caller's default.
    return FileTypeInTable(LibraryTable(), name, defaultCode);
}

std::string Tos::ExtensionOfFileType(int32_t code) const {
    return ExtensionInTable(LibraryTable(), code);
}

std::string Tos::FilterTextOfFileType(int32_t code) const {
    return FilterInTable(LibraryTable(), code);
}

std::string Tos::NameWithoutExtension(const std::string& name) {
    // The cut is at the last dot: "map.v2.dra" gives "map.v2". A name without a dot, or with its
    // last dot in front, gives an empty text rather than the name itself.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return name.substr(0, dot);
}

bool Tos::OpenRead(int& handle, const std::string& path) const {
    return OpenToRead(handle, path);
}

bool Tos::OpenReadWrite(int& handle, const std::string& path) const {
    return OpenToWrite(handle, path);
}

bool Tos::CreateNew(int& handle, const std::string& path) const {
    return CreateToWrite(handle, path);
}

bool Tos::CloseFile(int handle) const {
    if (handle < 0)
        return false;
    // Through bbase, so that a line reader bound to this descriptor number cannot outlive it.
    CloseFileHandle(handle);
    // True means that the handle was worth closing; the outcome of the close itself is not
    // reported.
    return true;
}

int64_t Tos::ReadBytes(int handle, void* buffer, int64_t count) const {
    return ::ReadBytes(handle, buffer, count);
}

bool Tos::WriteBytes(int handle, const void* buffer, int64_t count) const {
    return ::WriteBytes(handle, buffer, count);
}

int64_t Tos::FilePosition(int handle) const {
    return PositionOf(handle);
}

int64_t Tos::FileSize(int handle) const {
    return FileLengthOf(handle);
}

bool Tos::Seek(int handle, int64_t offset) const {
    return SeekTo(handle, offset);
}

bool Tos::FileExists(const std::string& path) const {
    return FileIsThere(path);
}

bool Tos::PathExists(const std::string& path) {
    if (path.empty())
        return false;
    // A leading letter is read as a drive letter and that drive is tried first. DriveReady records
    // the outcome in the object, which is why this method is not const. Paths starting with a
    // separator go straight to the usability test.
    if (std::isalpha(static_cast<unsigned char>(path[0])) && !DriveReady(path[0]))
        return false;
    return OsPathIsUsable(path);
}

bool Tos::FolderExists(const std::string& path) const {
    return ::FolderExists(path);
}

bool Tos::MakeFolderPath(const std::string& path) const {
    return ::MakeFolderPath(path);
}

bool Tos::DeleteFile(const std::string& path) const {
    // A missing file answers false, so callers can tell that nothing was deleted.
    if (!FileExists(path))
        return false;
    return platform::RemoveFile(path);
}

bool Tos::CopyFile(const std::string& source, const std::string& target) {
    // PathExists tests here whether the target path is usable, not whether a file is there; that
    // is the next check. Names that differ just in case count as the same file, so such a copy is
    // refused.
    if (!FileExists(source) || !PathExists(target) || LowerText(source) == LowerText(target))
        return false;
    // Copying never replaces knowingly: an existing file or folder of that name ends the call
    // before the replacing copy below is reached.
    if (platform::StatPath(target).exists)
        return false;
    // Checked before copying, so that a full disk is noticed before a partial target is written.
    if (!EnoughDiskSpace(target, FileSizeOfName(source)))
        return false;
    if (!platform::CopyFileReplacing(source, target))
        return false;
    // Makes the copy writable, whatever the state of the source.
    SetArchiveOnly(target);
    return true;
}

bool Tos::EnoughDiskSpace(char drive, int64_t bytes) const {
    return OsEnoughDiskSpace(drive, bytes);
}

bool Tos::EnoughDiskSpace(const std::string& place, int64_t bytes) const {
    return OsEnoughDiskSpace(place, bytes);
}

bool Tos::DriveReady(char drive) {
    // Every drive letter of a stored path lands on this system's one tree; the drive is ready
    // when that file system answers.
    m_driveNotReady = !platform::FreeSpaceAt(std::string(1, drive) + ":\\").has_value();
    return !m_driveNotReady;
}

int64_t Tos::FileSizeOfName(const std::string& path) const {
    // A missing file and an empty one both give 0; callers that need the difference must ask
    // FileExists.
    if (!FileExists(path))
        return 0;
    return static_cast<int64_t>(platform::StatPath(path).size);
}

bool Tos::IsReadOnly(const std::string& path) const {
    return platform::IsReadOnlyFile(path);
}

void Tos::SetArchiveOnly(const std::string& path) const {
    // What changes is that the file becomes writable; a missing file is passed over.
    if (FileExists(path))
        platform::MakeWritable(path);
}

bool Tos::IsReadOnlyFolder(const std::string& folder) const {
    return platform::IsReadOnlyFolder(folder);
}

void Tos::AddBackslash(std::string& folder) {
    ::AddBackslash(folder);
}

bool Tos::ListFiles(const std::string& folder, const std::string& pattern, const std::string& extensions,
                    std::vector<std::string>& list, bool namesOnly) const {
    // Combines the pattern with each extension to make masks, then runs through the folder's names
    // once per mask. Pattern "map" with "dra,loc" gives the masks "map.dra" and "map.loc". The
    // list is therefore grouped in the order of the extensions and sorted by name within each
    // group.
    list.clear();
    // A copy, because AddBackslash changes its argument.
    std::string base = folder;
    AddBackslash(base);
    std::vector<std::string> masks;
    if (extensions.empty()) {
        // The trailing dot makes MatchesMask accept names without an extension, so an empty
        // extension list does not mean every file.
        masks.push_back(pattern + ".");
    } else {
        std::string rest = extensions;
        while (!rest.empty()) {
            std::string item;
            // Takes the first item off the front of rest; the loop ends once nothing is left.
            SplitAtChar(rest, ',', item);
            masks.push_back(pattern + "." + item);
        }
    }
    // The folder is read once, so the masks all see the same set of names.
    const std::vector<std::string> names = SortedEntries(base);
    for (const auto& mask : masks) {
        for (const auto& name : names) {
            // Names starting with a dot are left out, which also covers the entries for the folder
            // itself and its parent. A name that fits two masks is listed once for each.
            if (name.empty() || name[0] == '.' || !MatchesMask(mask, name))
                continue;
            const auto status = platform::StatPath(base + name);
            // An entry can vanish between the listing and this query, hence the test for existence
            // beside the one for folders.
            if (!status.exists || status.isFolder)
                continue;
            list.push_back(namesOnly ? name : base + name);
        }
    }
    return !list.empty();
}

bool Tos::ListFileNames(const std::string& folder, const std::string& extensions,
                        std::vector<std::string>& list) const {
    return ListFiles(folder, "*", extensions, list, true);
}

bool Tos::ListFolders(const std::string& folder, std::vector<std::string>& list, bool fullPaths) const {
    list.clear();
    std::string base = folder;
    AddBackslash(base);
    for (const auto& name : SortedEntries(base)) {
        // Hidden folders are left out as in ListFiles, and files fail the folder test.
        if (name.empty() || name[0] == '.' || !platform::StatPath(base + name).isFolder)
            continue;
        list.push_back(fullPaths ? base + name : name);
    }
    return !list.empty();
}

bool Tos::ListFolderNames(const std::string& folder, std::vector<std::string>& list) const {
    return ListFolders(folder, list, false);
}

TDateTime Tos::FileDateTime(const std::string& path) const {
    const auto status = platform::StatPath(path);
    // 0 stands for a file that is not there.
    if (!status.exists)
        return 0;
    // The file system's stamp counts nanoseconds, while the conversion takes seconds.
    return FromUnixSeconds(static_cast<double>(status.modifiedNanoseconds) / 1e9);
}

void Tos::FileDateText(const std::string& path, int style, std::string& text) const {
    // With a missing file or a style outside 0 to 2 the caller's text stays as it was, so it
    // should be given a value beforehand. Style 2 writes the full month name, style 1 the short
    // one, and style 0 puts the time in front of the short form.
    if (!FileExists(path) || style < 0 || style > 2)
        return;
    const TDateTime stamp = FileDateTime(path);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeDate(stamp, year, month, day);
    DecodeTime(stamp, hour, minute, second, millisecond);
    const std::string dayText = std::to_string(day);
    const std::string yearText = std::to_string(year);
    if (style == 2) {
        text = dayText + " " + kLongMonths[month - 1] + " " + yearText;
        return;
    }
    text = dayText + " " + kShortMonths[month - 1] + " " + yearText;
    if (style == 0) {
        // Hours 0 and 12 both show as 12, told apart by am and pm. A stamp of 14:05 gives "2:05 pm
        // " before the date, with the minute padded to two digits.
        const int twelve = hour % 12 == 0 ? 12 : hour % 12;
        const std::string minutes = (minute < 10 ? "0" : "") + std::to_string(minute);
        text = std::to_string(twelve) + ":" + minutes + (hour < 12 ? " am " : " pm ") + text;
    }
}

// Cuts the first field off the line and leaves the remainder in it, so callers repeat the call
// until the line is empty. With a comma, "a, b" gives the field "a" and leaves "b".
void Tos::SplitField(std::string& line, char separator, std::string& field) {
    field.clear();
    if (line.empty())
        return;
    // The trimming copy is made just when a blank stands at an end, which keeps the common case
    // cheap. It also lets a quote behind leading blanks be recognised below.
    if (line.front() == ' ' || line.back() == ' ')
        line = TrimControlChars(line);
    if (!line.empty() && line[0] == '"') {
        // Separators inside quotes belong to the field. With a comma, the line "a,b",c gives the
        // quoted part first, then drops the separator and leaves c.
        const size_t closing = line.find('"', 1);
        if (closing == std::string::npos || closing + 1 == line.size()) {
            field = line;
            line.clear();
        } else {
            field = line.substr(0, closing + 1);
            line = TrimControlChars(line.substr(closing + 1));
            // A lone separator stays in the line: the caller sees an empty field next.
            if (line.size() > 1 && line[0] == separator)
                line = TrimControlChars(line.substr(1));
        }
    } else {
        // Keys and values are cut by the million while styles are loaded: no copy is made but
        // the two results.
        const size_t cut = line.find(separator);
        const std::string_view whole(line);
        if (cut == std::string::npos) {
            field.assign(WithoutControlEnds(whole));
            line.clear();
        } else {
            // Both views point into line, so the field has to be copied out before line is
            // changed.
            field.assign(WithoutControlEnds(whole.substr(0, cut)));
            const std::string_view rest = WithoutControlEnds(whole.substr(cut + 1));
            // Shortens line in place: the front goes first, then resize drops the trimmed tail.
            // For "key = value" cut at the equals sign, the rest starts at offset 6, so six
            // characters are erased and five remain.
            line.erase(0, static_cast<size_t>(rest.data() - line.data()));
            line.resize(rest.size());
        }
    }
    // Takes the quotes off. The length test covers a lone quote, where size minus 2 would wrap
    // round to a huge count.
    if (!field.empty() && field[0] == '"')
        field = field.size() >= 2 ? field.substr(1, field.size() - 2) : std::string();
}

bool Tos::TextIsTrue(const std::string& text) {
    const std::string lower = LowerText(text);
    // Any other text counts as false, including an empty one.
    return lower == "yes" || lower == "true" || lower == "1" || lower == "y" || lower == "t";
}

std::string Tos::YesNoText(bool flag) {
    return flag ? "yes" : "no";
}

void Tos::SetBit(uint8_t& byte, int bit, bool on) {
    ::SetBit(byte, bit, on);
}

bool Tos::BitIsSet(int value, int bit) {
    return TestBit(value, bit);
}

std::string Tos::TrimBlanks(const std::string& text) {
    return BasicTrimBlanks(text);
}

std::string Tos::NumberText(int decimals, double x, char separator) const {
    if (decimals > 0) {
        std::string text = FormatFixed(x, decimals);
        // FormatFixed writes a point, which is exchanged for the wanted separator.
        std::replace(text.begin(), text.end(), '.', separator);
        return text;
    }
    // Negative decimals divide by ten for each step: -2 turns 12345 into 123.45, shown as "123".
    // The result is a count of hundreds, not a number rounded to hundreds.
    for (int step = decimals; step < 0; ++step)
        x /= 10;
    return WholeText(x);
}

std::string Tos::ShortText(int maxDecimals, double x, char separator) const {
    const int decimals = DecimalsNeeded(maxDecimals, x);
    // When no decimals are needed the number goes to WholeText, so a value that rounds to zero
    // does not show a minus sign.
    if (decimals != 0)
        return NumberText(decimals, x, separator);
    return WholeText(x);
}

std::string Tos::RealToText(int decimals, double x) const {
    return NumberText(decimals, x, DecimalSeparator);
}

std::string Tos::RealToTextPoint(int decimals, double x) const {
    return NumberText(decimals, x, '.');
}

std::string Tos::RealToShortText(int maxDecimals, double x) const {
    return ShortText(maxDecimals, x, DecimalSeparator);
}

std::string Tos::RealToShortTextPoint(int maxDecimals, double x) const {
    return ShortText(maxDecimals, x, '.');
}

int Tos::DecimalsNeeded(int maxDecimals, double x) const {
    // The count of trailing zeros does not depend on the decimal separator.
    return ::DecimalsNeeded(maxDecimals, x);
}

bool Tos::TryTextToReal(const std::string& text, double& x) const {
    if (text.empty())
        return false;
    std::string plain;
    for (char c : text) {
        // Thousands separators are dropped before the decimal separator becomes a point. Where the
        // locale groups with points and uses a decimal comma, "1.234,5" becomes "1234.5"; turning
        // the comma into a point first would make the two indistinguishable.
        if (c == ThousandsSeparator)
            continue;
        plain += c == DecimalSeparator ? '.' : c;
    }
    double value = 0;
    // On failure x keeps the caller's value.
    if (!ParseReal(plain, value))
        return false;
    x = value;
    return true;
}

double Tos::TextToReal(const std::string& text) const {
    double value = 0;
    // A failure gives 0, the same as the text "0"; TryTextToReal tells them apart.
    return TryTextToReal(text, value) ? value : 0;
}

int32_t Tos::TextToInt(const std::string& text) const {
    double value = 0;
    if (!TryTextToReal(text, value))
        return 0;
    // Rounded as a double first, because converting a double outside the range of int32_t is
    // undefined behaviour; the range test has to come before the cast.
    const double rounded = std::nearbyint(value);
    // A value beyond the 32-bit range is no integer text: it reads as a failure.
    if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(rounded);
}

Tos& EnsureOS() {
    // The program path is asked for only when the object is made: `OS()` is called per number
    // text, and the lookup is a system call.
    if (!g_os)
        g_os = std::make_unique<Tos>(platform::ProgramFilePath());
    return *g_os;
}

Tos& EnsureOS(const std::string& programFilePath) {
    // The path counts just when this call creates the object. A program that wants to set it must
    // call this before anything uses OS().
    if (!g_os)
        g_os = std::make_unique<Tos>(programFilePath);
    return *g_os;
}

Tos& OS() {
    return EnsureOS();
}

void FreeOS() {
    // References handed out earlier become invalid. A later OS() makes a new object with the
    // default folders, so overrides have to be read again.
    g_os.reset();
}

// Tries two sources in turn: the two keys of the ini file, then tempdir.txt in the program folder.
// True means that the global configuration and temporary folders were both replaced.
bool ReadFolderOverrides(const std::string& iniFile, Tos& os) {
    std::string config;
    std::string temporary;
    IniText(iniFile, "directories", "configuration", config);
    IniText(iniFile, "directories", "temporary", temporary);
    // The word "none" in either key sends the search on to the text file.
    if (config != "none" && temporary != "none") {
        AddBackslash(config);
        AddBackslash(temporary);
        // The made-up name x.x turns each folder into a file path for the test. Both must be
        // usable, so the pair is taken together or not at all.
        if (PathIsUsable(config + "x.x") && PathIsUsable(temporary + "x.x")) {
            ::ConfigFolder = config;
            ::TempDataFolder = temporary;
            return true;
        }
    }
    const std::string listFile = os.ProgramFolder + "tempdir.txt";
    if (!FileIsThere(listFile))
        return false;
    // A file that cannot be read counts as empty, which leads to two empty folders and the answer
    // false.
    const std::string content = platform::ReadWholeFile(listFile).value_or("");
    const size_t lineEnd = content.find('\n');
    // The first line names the temporary folder and the second the configuration folder; later
    // lines are ignored. Without a line break the whole content is the first line and the second
    // is empty.
    const std::string first = content.substr(0, lineEnd);
    const std::string second = lineEnd == std::string::npos ? std::string() : content.substr(lineEnd + 1);
    const std::string tempFolder = AbsoluteFolder(first, os.ProgramFolder);
    const std::string configFolder = AbsoluteFolder(second.substr(0, second.find('\n')), os.ProgramFolder);
    // A folder must already exist to be taken; none is created here.
    const bool tempTaken = !tempFolder.empty() && IsFolder(tempFolder);
    const bool configTaken = !configFolder.empty() && IsFolder(configFolder);
    // The object takes each valid folder on its own, whereas the globals below change just when
    // both are valid. A false answer can therefore still have changed one member of os.
    if (tempTaken)
        os.TempDataFolder = tempFolder;
    if (configTaken)
        os.ConfigFolder = configFolder;
    if (!tempTaken || !configTaken)
        return false;
    ::TempDataFolder = tempFolder;
    ::ConfigFolder = configFolder;
    return true;
}

} // namespace nOS
