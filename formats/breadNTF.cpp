// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/breadNTF.h"

#include "base/bbase.h"
#include "formats/NtfRecords.h"
#include "formats/bTile.h"
#include "formats/niReadNTF.h"
#include "platform/TextCodec.h"
#include "vector/af_Read.h"

#include <vector>

namespace {

// Reads the header lines of an NTF file into one shared Recognition and answers questions from it.
// NtfRecognise finds the product from the database name, then collects feature classes until the
// first section header gives the origin and sheet size. NtfProductCode, NtfExtents and
// NtfFeatureList run it themselves, while NtfProductName and FixNtfObject use what the last run
// left, so a recognition of another file in between changes their answers.
constexpr const char* kInvalidFormat = "invalid format";

// What the last recognition found. The scale stays from one recognition to the next where a
// product's header does not give one; the sheet size is cleared by each.
struct Recognition {
    int product = 0;
    int subProduct = 0;
    int landUse = 0;
    std::string nameText = kInvalidFormat;
    NtfCoordinateForm form;
    double scale = 2500;
    double sheetSize = 0;
    std::vector<std::string> featureClasses;
};

// One instance, made on first use and handed out by reference, so a change by one function is seen
// by the others.
Recognition& Last() {
    static Recognition recognition;
    return recognition;
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

bool StartsWith(const std::string& text, const char* part) {
    return text.rfind(part, 0) == 0;
}

// The product of an upper-case database name: the tests run in order and the last that holds
// decides.
void SetProductOfName(Recognition& state, const std::string& name, char level) {
    // These are plain ifs without else, so a later match overrides an earlier one. "LAND-FORM_10KH
    // " first becomes 11, then 14 through the "LAND-FORM" row; moving the tests would change
    // products.
    if (Contains(name, "LAND-LINE")) {
        state.product = 3;
    }
    if (Contains(name, "NLUD")) {
        state.product = 3;
        // Land-use data shares product 3 with Land-Line; a landUse other than 0 is what lets
        // FixNtfObject tell them apart.
        state.landUse = level == '3' ? 2 : 1;
    }
    if (Contains(name, "OSCAR")) {
        state.product = 4;
        state.subProduct = Contains(name, "_ASSET")     ? 1
                           : Contains(name, "_NETWORK") ? 2
                           : Contains(name, "_ROUTE")   ? 3
                           : Contains(name, "_TRAFFIC") ? 4
                                                        : 0;
    }
    // Whole-name matches against the 20-character field, so the trailing blanks count: trimming
    // either side would stop the shorter names from matching.
    const struct {
        const char* name;
        int product;
    } exact[] = {{"BOUNDARY-LINE       ", 5},
                 {"OS_ROUTEPLANNER_DATA", 6},
                 {"OS_TRAVELMASTER_DATA", 7},
                 {"OS_LANDRANGER_CONT  ", 8},
                 {"OS_LANDRANGER_DTM   ", 9}};
    for (const auto& row : exact) {
        if (name == row.name) {
            state.product = row.product;
        }
    }
    if (Contains(name, "BASEDATA")) {
        state.product = 10;
    }
    if (name == "LAND-FORM_10KH      ") {
        state.product = 11;
    }
    const struct {
        const char* part;
        int product;
    } parts[] = {{"STRATEGI", 12},
                 {"MERIDIAN", 13},
                 {"LAND-FORM", 14},
                 {"L-F_PROFILE_CON", 14},
                 {"L-F_PROFILE_DTM", 15}};
    for (const auto& row : parts) {
        if (Contains(name, row.part)) {
            state.product = row.product;
        }
    }
    if (StartsWith(name, "ADDRE")) {
        state.product = 20;
    }
    if (StartsWith(name, "DATA_")) {
        state.product = 21;
    }
}

// Product 0, a name that matched nothing, fails here as well.
bool Recognised(int product) {
    return (product >= 1 && product <= 6) || (product >= 8 && product <= 10) ||
           (product >= 12 && product <= 15);
}

// Characters from..to (1-based, both included) of a physical line.
std::string_view Characters(std::string_view line, size_t from, size_t to) {
    return NtfField(line, from, to);
}

// Positions of the fields of a whole line are the data positions plus 2.
double LineNumber(std::string_view line, size_t from, size_t to) {
    return NtfFieldNumber(line, from, to);
}

// The scale and the sheet size from the section header's second line (and, for the products
// whose header goes on, its third).
void SetScaleAndSheet(Recognition& state, const std::string& second, af_Read::Tread& reader) {
    switch (state.product) {
    case 4:
        // The sheet size follows from the kind of OSCAR data; the unknown kind 0 gets size 0,
        // which makes NtfExtents turn to the file name.
        state.sheetSize = state.subProduct == 1 || state.subProduct == 4 ? 5000
                          : state.subProduct == 2                        ? 100000
                          : state.subProduct == 3                        ? 50000
                                                                         : 0;
        return;
    case 8:
        // The sheet size stands in the line itself; the scale is left as it was.
        state.sheetSize = LineNumber(second, 23, 32);
        return;
    case 10:
        state.scale = 625000;
        state.sheetSize = 100000;
        return;
    case 12:
        state.scale = 250000;
        state.sheetSize = 50000;
        return;
    case 13:
        state.scale = 100000;
        state.sheetSize = 20000;
        return;
    default:
        break;
    }
    // The products without a case of their own come here. A second line that does not continue
    // carries no scale, so 1:2500 with 1000 m sheets is assumed.
    if (!NtfLineContinues(second)) {
        state.scale = 2500;
        state.sheetSize = 1000;
        return;
    }
    std::string third;
    if (!reader.AtEnd()) {
        reader.ReadLine(third);
    }
    // The scale decides the sheet: 1250 gives 500 m, 2500 gives 1000 m and 10000 gives 5000 m.
    // Another scale leaves size 0, so the extents come from the file name.
    state.scale = LineNumber(third, 31, 39);
    state.sheetSize = state.scale == 1250    ? 500
                      : state.scale == 2500  ? 1000
                      : state.scale == 10000 ? 5000
                                             : 0;
}

// The extents a sheet name in the file name gives: a 5000 m square named by its 10 km square
// and a quadrant. A name whose first letter names no 500 km square leaves the values.
void SheetNameExtents(const std::string& fileName, double& minX, double& minY, double& maxX, double& maxY) {
    // Twelve characters are more than enough, as the code below looks at the first six at most.
    const std::string name = UpperText(FileNameOf(fileName).substr(0, 12));
    double x = 0;
    double y = 0;
    if (name.empty() || !AddFirstGridLetter(name[0], x, y)) {
        return;
    }
    if (name.size() > 1) {
        // The result is ignored on purpose of form: an unknown second letter adds nothing and the
        // corner stays that of the 500 km square.
        AddSecondGridLetter(name[1], x, y);
    }
    // The third character moves x and the fourth y, each by 10 km steps; a character that is no
    // digit is skipped. "SU12NE" reaches 410000, 120000 here and 415000, 125000 after the
    // quadrant.
    for (size_t i = 2; i < 4 && i < name.size(); ++i) {
        if (name[i] >= '0' && name[i] <= '9') {
            (i == 2 ? x : y) += 10000.0 * (name[i] - '0');
        }
    }
    // Only N and E move the corner; anything else in these places leaves the south or west half.
    if (name.size() > 4 && name[4] == 'N') {
        y += 5000;
    }
    if (name.size() > 5 && name[5] == 'E') {
        x += 5000;
    }
    minX = x;
    minY = y;
    maxX = x + 5000;
    maxY = y + 5000;
}

} // namespace

bool NtfRecognise(const std::string& fileName) {
    Recognition& state = Last();
    // Cleared before the file is opened, so a failed recognition does not leave the product or
    // classes of the file before.
    state.featureClasses.clear();
    state.landUse = 0;
    state.product = 0;
    state.subProduct = 0;
    state.sheetSize = 0;
    state.form = NtfCoordinateForm{};
    state.nameText = kInvalidFormat;

    af_Read::Tread reader;
    if (!reader.Open(fileName)) {
        return false;
    }
    std::string line;
    auto nextLine = [&reader](std::string& text) { return !reader.AtEnd() && (reader.ReadLine(text), true); };
    if (!nextLine(line) || NtfLineType(line) != NtfVolumeHeader || NtfLineContinues(line)) {
        return false;
    }
    // Character 57 of the volume header, or a blank on a shorter line; SetProductOfName uses it
    // for land-use data.
    const char level = line.size() >= 57 ? line[56] : ' ';
    if (!nextLine(line)) {
        return false;
    }
    const std::string name = UpperText(std::string(Characters(line, 3, 22)));
    // The stored text is for display; the product tests get the untrimmed field, because some
    // compare it with its padding.
    state.nameText = NtfText(name);
    SetProductOfName(state, name, level);
    if (!Recognised(state.product)) {
        // The full reset also puts the scale back to 2500. The database name is carried across it
        // so that NtfProductName can still show what an unrecognised file holds.
        const std::string kept = state.nameText;
        state = Recognition{};
        state.nameText = kept;
        return false;
    }

    // Stops at the first section header, so feature classes after it are not collected and later
    // sections do not count. A file without a section header is still recognised, with sheet size
    // 0.
    while (nextLine(line)) {
        const int type = NtfLineType(line);
        if (type == NtfFeatureClass) {
            // The feature code, then the description up to three characters before the end mark.
            const size_t end = line.rfind('%');
            // The index of "%" counts from 0 but character positions count from 1: with the mark
            // at index 60, character 61, the description ends at character 58. Without a mark the
            // whole line is used.
            const size_t last = end == std::string::npos || end < 2 ? line.size() : end - 2;
            std::string text(Characters(line, 3, 6));
            // The description starts at character 37; a shorter line gives the feature code alone.
            if (last >= 37) {
                text += Characters(line, 37, last);
            }
            state.featureClasses.push_back(NtfText(text));
        } else if (type == NtfSectionHeader) {
            // Characters of the line are the data positions plus two.
            ReadNtfSectionHeader(NtfLineData(line), state.form);
            std::string second;
            if (nextLine(second)) {
                SetScaleAndSheet(state, second, reader);
            }
            break;
        }
    }
    return true;
}

int NtfProductCode(const std::string& fileName) {
    return NtfRecognise(fileName) ? Last().product : 0;
}

void NtfProductName(int product, std::string& text) {
    const Recognition& state = Last();
    std::string name;
    switch (product) {
    case 3:
        name = "Land-Line";
        break;
    case 4: {
        static const char* const kinds[] = {"Oscar Asset", "Oscar Network", "Oscar Route", "Oscar Traffic"};
        // The text is input as well as output here: it is read for the unknown kind before the
        // last line overwrites it.
        name = state.subProduct >= 1 && state.subProduct <= 4 ? kinds[state.subProduct - 1] : text;
        break;
    }
    case 5:
        name = "Boundary line";
        break;
    case 8:
    case 14:
        name = "Contours";
        break;
    case 9:
    case 15:
        name = "DTM";
        break;
    case 13:
        name = "Meridian";
        break;
    case 20:
        name = "Address-Point";
        break;
    default:
        name = state.nameText;
        break;
    }
    text = "Ordnance Survey data: " + name;
}

bool NtfExtents(const std::string& fileName, double& minX, double& minY, double& maxX, double& maxY) {
    // Recognition must run first, as it refreshes the state read next; a sheet size of 0 counts as
    // unknown.
    if (NtfRecognise(fileName) && Last().sheetSize > 0) {
        const Recognition& state = Last();
        minX = state.form.originX;
        minY = state.form.originY;
        maxX = state.form.originX + state.sheetSize;
        maxY = state.form.originY + state.sheetSize;
        return true;
    }
    SheetNameExtents(fileName, minX, minY, maxX, maxY);
    return true;
}

bool NtfSheetExtents(const std::string& fileName, Real48& minX, Real48& minY, Real48& maxX, Real48& maxY) {
    // The caller's values are copied in first, so that a file name without a usable first letter
    // hands them back instead of unset numbers.
    double x1 = minX;
    double y1 = minY;
    double x2 = maxX;
    double y2 = maxY;
    NtfExtents(fileName, x1, y1, x2, y2);
    minX = x1;
    minY = y1;
    maxX = x2;
    maxY = y2;
    return true;
}

bool NtfFeatureList(const std::string& fileName, TStringChain& chain, bool full) {
    // Emptied before the file is looked at, so a false result comes with an empty chain.
    chain.reset();
    if (!NtfRecognise(fileName) || Last().product < 1 || Last().product > 4) {
        return false;
    }
    TStringCell* previous = nullptr;
    for (const std::string& text : Last().featureClasses) {
        // The code is four ASCII digits; the cut never splits a character of the description.
        const std::string_view description =
            text.size() > 4 ? std::string_view(text).substr(4) : std::string_view();
        // Both forms cut the description at the same place; the full form keeps the 4 characters
        // of the code in front, hence 4 plus the prefix length.
        const std::string cut =
            full ? text.substr(0, 4 + platform::Utf8PrefixLength(description, 50))
                 : std::string(description.substr(0, platform::Utf8PrefixLength(description, 50)));
        previous = AppendStringCell(chain, previous, cut);
    }
    return true;
}

void FixNtfObject(gobRec* obj) {
    const Recognition& state = Last();
    // Relies on the file of these objects being the last one recognised; for other products the
    // object is left alone.
    if (obj == nullptr || state.product < 1 || state.product > 3) {
        return;
    }
    obj->styleNumber = DefaultNtfStyle(obj->styleNumber);
    if (obj->kind == ObjectPoint && state.landUse == 0) {
        // The name goes into the id before the next line replaces it; the other order would lose
        // it.
        SetObjectString(obj->id, GetObjectString(obj->name));
        SetObjectString(obj->name, " ");
    }
}

void NtfClose() {
    // The product and name stay, so NtfProductName and FixNtfObject still work after this call.
    Last().featureClasses.clear();
}
