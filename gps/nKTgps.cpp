// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/nKTgps.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nTypes.h"
#include "geodesy/ngChoose.h"
#include "geodesy/ngDatumEdit.h"
#include "geodesy/ngReproject.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "prefs/ngProject.h"

#include <fstream>
#include <vector>

namespace {

// Runs the latitude and longitude utilities by tag: a command asks its questions through a shared
// set of callbacks, then hands the answers to the conversion, datum or projection functions.
// RunGpsUtility picks the handler, and the handlers reach the callbacks through Questions(), so a
// set installed by SetGpsUtilityQuestions serves from the next question on. Single and batch
// vector conversions both end in Convert, which picks the reprojection by tag. A refused question
// ends the command before anything is converted. The default pickers and the folder remembered for
// tag 200 share the slot number held here.
constexpr int kPickerSlot = 5;

// Built on first use, so it does not depend on the order in which static objects are set up. It
// returns a reference because SetGpsUtilityQuestions assigns through it.
TgpsUtilityQuestions& Questions() {
    static TgpsUtilityQuestions questions = DefaultGpsUtilityQuestions();
    return questions;
}

std::string Lower(const std::string& text) {
    return LowerText(text);
}

// With a start position of 0, rfind can match only at the beginning. Both sides are lowered first,
// so "ll_roads" counts as starting with "LL_".
bool StartsWithNoCase(const std::string& text, const char* start) {
    return Lower(text).rfind(Lower(start), 0) == 0;
}

// A list file that cannot be opened gives an empty vector, which ConvertVectorFiles treats as
// nothing chosen.
std::vector<std::string> ListedFiles(const std::string& listFile) {
    std::vector<std::string> files;
    std::ifstream in(listFile);
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the line feed; a CR LF list would otherwise leave a carriage return
        // at the end of the path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Tested after the carriage return is gone, so a line holding nothing else is dropped too.
        if (!line.empty())
            files.push_back(line);
    }
    return files;
}

// Tags 200 and 201 involve one projection, passed as sourceProjection even for 200, where it
// describes the target. Only the default case, which serves 208, reads targetProjection.
bool Convert(int32_t tag, const std::string& source, const std::string& target,
             const std::string& sourceProjection, const std::string& targetProjection) {
    switch (tag) {
    case 200:
        return LatLongFileToGridSpec(source, target, sourceProjection);
    case 201:
        return GridFileToLatLongSpec(source, target, sourceProjection);
    default:
        return GridFileToGrid(source, sourceProjection, target, targetProjection);
    }
}

// 200, 201 and 208.
void ConvertVectorFiles(int32_t tag) {
    std::string projection, targetProjection;
    // The first question fills the same variable for every tag: the target's projection for 200,
    // the source's for 201 and 208.
    if (!Questions().projection(
            tag == 200 ? "Choose target XY map projection" : "Choose source map projection", projection) ||
        projection.empty())
        return;
    const std::string listFile = TempFolder() + "list.txt";
    const bool latLong = tag == 200;
    if (!Questions().files(latLong ? "Choose source Lat/Long files" : "Choose source XY file", listFile,
                           latLong ? "dra,loc,shp,dxf,kml" : "dra,loc,shp,dxf")) {
        platform::RemoveFile(listFile);
        return;
    }
    // The tag is tested first, so 200 and 201 are not asked for a second projection and
    // targetProjection stays empty for them.
    if (tag == 208 && (!Questions().projection("Choose target map projection", targetProjection) ||
                       targetProjection.empty())) {
        platform::RemoveFile(listFile);
        return;
    }
    // The paths are read into memory before the temporary list is deleted; from here on no return
    // has to clean it up.
    const std::vector<std::string> files = ListedFiles(listFile);
    platform::RemoveFile(listFile);
    if (files.empty())
        return;
    if (tag == 200)
        RememberLocation(kPickerSlot, FolderPart(files.front()));
    // One file lets the user name the target; several ask for a folder, and BatchTargetName
    // derives the names.
    if (files.size() == 1) {
        std::string target;
        if (!Questions().target(tag == 201 ? "Choose new Lat/Long file" : "Choose new XY file", target,
                                tag == 201 ? "dra,loc,shp,dxf,gpx" : "dra,loc,shp,dxf"))
            return;
        Convert(tag, files.front(), target, projection, targetProjection);
    } else {
        std::string folder;
        if (!Questions().folder(folder))
            return;
        for (const std::string& file : files)
            Convert(tag, file, BatchTargetName(tag, file, folder), projection, targetProjection);
    }
    if (tag == 200)
        InformUser("done");
}

// 204 and 205.
void ConvertDatumFile(int32_t tag) {
    std::string datum;
    if (!Questions().datum(datum) || datum.empty())
        return;
    std::string source;
    if (!Questions().file(tag == 204 ? "Choose source Lat/Long file" : "Choose source WGS84 file", source,
                          "dra,loc,shp,dxf"))
        return;
    // Bitmap and terrain files are turned away here, before a target name is asked for.
    const int32_t type = FileTypeOf(source);
    if (type == FileTypeBitmap || type == FileTypeTerrain)
        return;
    std::string target;
    if (!Questions().target(tag == 204 ? "Name new WGS84 Lat/Long file" : "Choose new Lat/Long file", target,
                            "dra,loc,shp,dxf"))
        return;
    if (tag == 204)
        DatumFileToWgs84(source, target, datum);
    else
        Wgs84FileToDatum(source, target, datum);
}

// The editor works on the scratch section "datum 0", which is then copied to the next free number.
// With a stored count of 4, the count becomes 5 and the lines go to "datum 5". When the editor
// returns false, neither the count nor a numbered section is touched.
void CreateDatum() {
    const std::string settings = ProjectionSettingsFile();
    if (settings.empty())
        return;
    if (EditDatum("datum 0")) {
        const int32_t count = static_cast<int32_t>(IniDoubleOr(settings, "datums", "datums", 0));
        // A negative count is taken as 0, so numbering starts at 1.
        const int32_t number = (count < 0 ? 0 : count) + 1;
        IniWriteInteger(settings, "datums", "datums", number);
        const std::string section = "datum " + std::to_string(number);
        const std::vector<std::string> lines = platform::GetPrivateProfileSection("datum 0", settings);
        // Whatever already stands under the new number is removed first, so the copy starts from
        // an empty section.
        platform::DeleteProfileSection(settings, section);
        platform::WritePrivateProfileSection(section, lines, settings);
        platform::DeleteProfileSection(settings, "datum 0");
    }
}

} // namespace

TgpsUtilityQuestions DefaultGpsUtilityQuestions() {
    TgpsUtilityQuestions questions;
    questions.projection = [](const std::string& title, std::string& section) {
        // The chooser takes the section first and the title second, the reverse of the callback.
        return ChooseProjectionTitled(section, title);
    };
    questions.datum = [](std::string& section) { return ChooseDatum(section); };
    questions.files = [](const std::string&, const std::string& listFile, const std::string& types) {
        return ChooseFiles(kPickerSlot, listFile, types);
    };
    questions.file = [](const std::string&, std::string& name, const std::string& types) {
        return ChooseFile(kPickerSlot, name, types);
    };
    questions.target = [](const std::string&, std::string& name, const std::string& types) {
        return ChooseOrNameFile(kPickerSlot, name, types);
    };
    questions.folder = [](std::string& folder) { return ChooseFolder(kPickerSlot, folder); };
    return questions;
}

// Gaps are filled from the defaults so that the stored set holds no empty function; calling an
// empty std::function throws std::bad_function_call.
void SetGpsUtilityQuestions(TgpsUtilityQuestions questions) {
    const TgpsUtilityQuestions defaults = DefaultGpsUtilityQuestions();
    if (!questions.projection)
        questions.projection = defaults.projection;
    if (!questions.datum)
        questions.datum = defaults.datum;
    if (!questions.files)
        questions.files = defaults.files;
    if (!questions.file)
        questions.file = defaults.file;
    if (!questions.target)
        questions.target = defaults.target;
    if (!questions.folder)
        questions.folder = defaults.folder;
    Questions() = std::move(questions);
}

// With tag 200, "LL_roads.shp" becomes "LL_roads.dra", then "roads.dra", and ends as
// "XY_roads.dra". Dropping the opposite prefix keeps prefixes from piling up when a file is
// converted there and back. Tag 208 adds no prefix.
std::string BatchTargetName(int32_t tag, const std::string& source, const std::string& folder) {
    std::string name = FileNameOf(source);
    // Only the three letters after the dot are cut, so the dot itself survives. A name shorter
    // than three characters becomes just "dra".
    name = (name.size() >= 3 ? name.substr(0, name.size() - 3) : std::string()) + "dra";
    if (tag == 200) {
        if (StartsWithNoCase(name, "LL_"))
            name.erase(0, 3);
        name = "XY_" + name;
    } else if (tag == 201) {
        if (StartsWithNoCase(name, "XY_"))
            name.erase(0, 3);
        name = "LL_" + name;
    }
    return platform::WithTrailingSlash(folder) + name;
}

bool RunGpsUtility(int32_t tag) {
    // Every command reads "projections.ini"; a missing copy comes from the program folder first.
    ProjectionSettingsFile();
    switch (tag) {
    case 200:
    case 201:
    case 208:
        ConvertVectorFiles(tag);
        break;
    case 204:
    case 205:
        ConvertDatumFile(tag);
        break;
    case 202:
        EditProjectionSection("new");
        break;
    case 203: {
        std::string section;
        if (Questions().projection("", section) && !section.empty())
            EditProjectionSection(section);
        break;
    }
    case 206:
        CreateDatum();
        break;
    case 207: {
        std::string section;
        if (Questions().datum(section) && !section.empty())
            EditDatum(section);
        break;
    }
    // An unknown tag does nothing beyond the settings check above.
    default:
        break;
    }
    return false;
}
