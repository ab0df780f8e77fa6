// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadNTF.h"

#include "base/bbase.h"
#include "formats/bTile.h"
#include "platform/FileHandle.h"
#include "platform/Profile.h"
#include "vector/nVector.h"

#include <algorithm>
#include <array>

namespace {

// Positions of the data-set name in the database header line (0-based, end excluded).
constexpr size_t kNameStart = 2;
// With the start at 2, the name covers columns 2 to 21, at most 20 characters.
constexpr size_t kNameEnd = 22;

} // namespace

std::string NtfDataSetName(const std::string& path) {
    platform::FileHandle file(path, platform::OpenMode::Read);
    if (!file)
        return {};
    // Lines end at a line feed; carriage returns and the end-of-file mark (26) are not part of
    // a line, as for every text line the program reads. The first line is skipped byte by byte,
    // so a file without line breaks costs reading, never memory.
    std::array<char, 4096> buffer{};
    int line = 1;
    size_t column = 0;
    std::string field;
    for (;;) {
        const int64_t got = platform::ReadHandle(file.Get(), buffer.data(), buffer.size());
        // End of file and a read error leave the loop alike, and the text collected so far is
        // returned.
        if (got <= 0)
            break;
        for (int64_t i = 0; i < got; ++i) {
            const char c = buffer[static_cast<size_t>(i)];
            if (c == '\n') {
                if (++line > 2)
                    return LowerText(BasicTrimBlanks(field));
                column = 0;
                continue;
            }
            // Skipped characters do not advance the column, so a stray carriage return cannot
            // shift the name's position.
            if (c == '\r' || c == 26 || line != 2)
                continue;
            if (column >= kNameStart && column < kNameEnd)
                field += c;
            if (++column >= kNameEnd)
                return LowerText(BasicTrimBlanks(field));
        }
    }
    return LowerText(BasicTrimBlanks(field));
}

// Matches a part anywhere in the name, with case significant, so callers pass lower-cased text.
// The table order decides when several parts occur: "meridian_con" gives 7, not 9, because
// "meridian" is tried before "_con".
int NtfProductOfName(const std::string& name) {
    static const struct {
        const char* part;
        int product;
    } products[] = {{"oscar_asset", 12}, {"oscar_traffic", 11}, {"code_point", 5}, {"address", 4},
                    {"boundary", 10},    {"strat", 6},          {"meridian", 7},   {"_dtm", 3},
                    {"_con", 9},         {"largescale", 13},    {"land-line", 8}};
    for (const auto& row : products) {
        if (name.find(row.part) != std::string::npos) {
            return row.product;
        }
    }
    return 0;
}

int NtfProductOfFile(const std::string& path) {
    return NtfProductOfName(NtfDataSetName(path));
}

int DefaultNtfStyle(int featureCode) {
    switch (featureCode) {
    case 11:
    case 13:
        return 7;
    case 26:
        return 25;
    case 49:
        return 26;
    case 69:
        return 35;
    case 321:
    case 323:
        return 22;
    case 377:
    case 378:
    case 388:
    case 389:
    case 1211:
        return 20;
    case 379:
    case 380:
        return 29;
    case 382:
        return 34;
    case 384:
    case 385:
    case 386:
        return 28;
    case 387:
    case 390:
        return 24;
    case 392:
        return 31;
    default:
        // Codes without an entry keep their last three digits: 1005 gives 5, while 45 stays 45.
        return featureCode % 1000;
    }
}

// The styles path is put together once, here. The folder and file name are joined without a
// separator, so ConfigFolder has to end in one.
TreadNTF::TreadNTF() : stylesFile(ConfigFolder + "features.ini"), m_work(NewObjectRecord()) {}

// The comparison is of the path's text, so the same file under another spelling is opened again.
// The early return also leaves the read position where it was.
void TreadNTF::OpenNtfFile(const std::string& fileName) {
    if (!fileName.empty() && fileName == Path() && IsOpen()) {
        return;
    }
    OpenFile(fileName);
}

// Makes the next record current in m_record. Callers must go by the return value to detect the
// end: type -1 comes back with true for a record that was too long, and with false when nothing
// more can be read.
bool TreadNTF::NextRecord() {
    // The put-back record is still in m_record, so clearing the flag is enough to deliver it
    // again. One record can be held this way.
    if (m_putBack) {
        m_putBack = false;
        return true;
    }
    // Taken before any line is read, because it identifies this record in the log check below.
    m_recordStart = Position();
    // NTF files hold no empty lines: one is the rest of a line end split by a seek, or damage,
    // and is passed over.
    auto nextLine = [this](std::string& line) {
        while (!AtEnd()) {
            ReadLine(line);
            if (!line.empty()) {
                return true;
            }
        }
        return false;
    };
    if (!ReadNtfRecord(nextLine, m_record, m_line)) {
        // Clears the previous record, so that code looking at m_record after the end does not take
        // it for a new one.
        m_record.type = -1;
        m_record.data.clear();
        return false;
    }
    if (m_record.tooLong) {
        // Passed over as a record of no known type; the objects it would have carried are
        // missing, and the log says why, once for each such record of the file.
        if (m_tooLongReported.path != Path()) {
            // The starts are offsets within one file and mean nothing for another, so they are
            // dropped when the path changes.
            m_tooLongReported.path = Path();
            m_tooLongReported.starts.clear();
        }
        // The insertion reports true just the first time a start is seen, which keeps the extent
        // and collection passes from logging it again.
        if (m_tooLongReported.starts.insert(m_recordStart).second) {
            Report(NtfRecordTooLongText(m_record));
        }
        m_record.type = -1;
    }
    return true;
}

// The put-back flag must go before the jump, or NextRecord would hand out the record from the old
// position.
void TreadNTF::SeekRecord(int64_t position) {
    m_putBack = false;
    Seek(position);
}

// Works in stages: reset, size from the sheet name, header records up to the stopping type, then
// the optional passes over the objects. Each pass seeks back to m_afterHeader, so the caller's
// first ReadObject starts at the first record after the header.
void TreadNTF::ReadHeader() {
    attributes.clear();
    m_lineIndex.clear();
    codeLists.clear();
    areaCodeList = -1;
    collections.clear();
    featureClasses.clear();
    m_polygons.clear();
    // Dropping the cached styles makes the next lookups read the styles file again.
    m_styles.clear();
    product = 0;
    level = 0;
    levelText.clear();
    version = 0;
    dataVersion = 0;
    structure = 0;
    profile = false;
    dataSetName.clear();
    form = NtfCoordinateForm{};
    sizeX = sizeY = 0;
    headerMinX = headerMinY = headerMaxX = headerMaxY = 0;
    gridColumns = gridRows = 0;
    cellWidth = cellHeight = 0;
    heights.clear();
    m_putBack = false;

    // The sheet name gives the size of the data; the folder is dropped first.
    std::string sheet = FileNameOf(Path());
    // Cuts four characters, so "tq28.ntf" becomes "tq28"; a shorter name becomes empty.
    sheet.resize(sheet.size() >= 4 ? sheet.size() - 4 : 0);
    Real48 x1, y1, x2, y2;
    sheetNotRecognised = !SheetExtents(sheet, x1, y1, x2, y2);
    // The corners are read just after a successful lookup, since they have no set value otherwise.
    if (!sheetNotRecognised) {
        sizeX = static_cast<double>(x2) - static_cast<double>(x1);
        sizeY = static_cast<double>(y2) - static_cast<double>(y1);
    }

    int stopType = NtfSectionHeader;
    bool stop = false;
    while (!stop && NextRecord()) {
        // Level 5 is an elevation model, whose header runs on to the grid header. The section
        // header is then still read on the way, which matters because ReadGridHeader may add to
        // its origin.
        if (m_record.type == NtfVolumeHeader && NtfFieldInteger(m_record.data, 55, 55) == 5) {
            stopType = NtfGridHeader;
        }
        ReadHeaderRecord(stopType, stop);
    }
    m_afterHeader = Position();
    m_extentX = form.originX;
    m_extentY = form.originY;

    if ((product == 8 || product == 9) && sheetNotRecognised) {
        // The extents of data not named after its sheet come from one pass over its objects.
        double minX = 9.9e32, minY = 9.9e32, maxX = -9.9e32, maxY = -9.9e32;
        auto obj = NewObjectRecord();
        while (ReadObject(obj.get())) {
            minX = std::min(minX, static_cast<double>(obj->xmin));
            minY = std::min(minY, static_cast<double>(obj->ymin));
            maxX = std::max(maxX, static_cast<double>(obj->xmax));
            maxY = std::max(maxY, static_cast<double>(obj->ymax));
        }
        // Without objects the minimum stays at 9.9e32, above the maximum, and the origin and zero
        // size set earlier remain.
        if (minX <= maxX) {
            m_extentX = minX;
            m_extentY = minY;
            sizeX = maxX - minX;
            sizeY = maxY - minY;
        }
        SeekRecord(m_afterHeader);
    }
    // Structure 2 is set by an "AC" code list in the header, so this test has to follow the header
    // loop.
    if (structure == 2 && !headerOnly) {
        ScanCollections();
        SeekRecord(m_afterHeader);
    }
}

// The cases depend on record order: the volume header sets the level that the database header
// tests, and the database header sets the product that the section header tests.
void TreadNTF::ReadHeaderRecord(int stopType, bool& stop) {
    const std::string_view data = m_record.data;
    switch (m_record.type) {
    case NtfVolumeHeader:
        // Field positions count from 1 with both ends included, so 55 to 55 is a single character.
        level = static_cast<int>(NtfFieldInteger(data, 55, 55));
        levelText = level == 1 || level == 2 ? "without polygons"
                    : level == 3             ? "node and link data"
                    : level == 5             ? "digital elevation model"
                                             : "unrecognised format";
        structure = 1;
        if (level == 5) {
            product = 3;
            structure = 3;
        }
        // The field counts hundredths: 250 gives version 2.5.
        version = NtfFieldNumber(data, 56, 59) / 100.0;
        break;
    case NtfDatabaseHeader:
        dataSetName = LowerText(NtfFieldText(data, 1, 20));
        // For level 5 the product stays 3, as the volume header set it, whatever the data set is
        // called.
        if (level != 5) {
            product = NtfProductOfName(dataSetName);
        }
        // The profile flag is this reader's own: it names the lines of this file only.
        profile = product == 9 && dataSetName.find("profile") != std::string::npos;
        if (product == 10 || product == 13) {
            dataVersion = static_cast<int>(NtfFieldInteger(data, 97, 100));
        }
        break;
    case NtfFeatureClass:
        // The description starts at position 35 and leaves out the record's last character: with
        // 40 characters of data it is positions 35 to 39. With 35 or fewer it is empty.
        featureClasses.emplace_back(std::string(NtfField(data, 1, 4)),
                                    data.size() > 35 ? NtfText(data.substr(34, data.size() - 35)) : "");
        break;
    case NtfSectionHeader:
        ReadNtfSectionHeader(data, form);
        // These corners are relative to the origin, so ReadNtfSectionHeader must have filled the
        // form first. GetExtents returns them unchanged for the same three products.
        if (product == 7 || product == 10 || product == 13) {
            headerMinX = NtfFieldNumber(data, 75, 84) + form.originX;
            headerMinY = NtfFieldNumber(data, 85, 94) + form.originY;
            headerMaxX = NtfFieldNumber(data, 95, 104) + form.originX;
            headerMaxY = NtfFieldNumber(data, 105, 114) + form.originY;
        }
        break;
    case NtfAttributeDescription: {
        TattDesc& description = attributes.emplace_back();
        description.code = std::string(NtfField(data, 1, 2));
        description.type = data.size() >= 6 ? data[5] : ' ';
        description.width =
            data.size() < 5 || data[4] == ' ' ? -1 : static_cast<int>(NtfFieldInteger(data, 3, 5));
        const std::string_view rest = NtfFieldFrom(data, 11);
        // Without a backslash the search gives npos and the whole rest is taken.
        std::string text = NtfText(rest.substr(0, rest.find('\\')));
        // Must come before the prefix test, which would otherwise strip "RM " from this text and
        // set the rm flag.
        if (text == "RM Version Date") {
            text = "Royal Mail version date";
        }
        if (text.rfind("RM ", 0) == 0) {
            text.erase(0, 3);
            description.rm = true;
        }
        description.description = text;
        break;
    }
    case NtfCodeList: {
        const std::string code(NtfField(data, 11, 12));
        const int index = AddCodeList(code);
        if (code == "AC") {
            structure = 2;
            areaCodeList = index;
        }
        // The reference is taken after AddCodeList, because appending may move the lists in
        // memory.
        TcodeList& list = codeLists[static_cast<size_t>(index)];
        // The count is kept to the pairs the record can hold (each at least two characters).
        const int64_t count =
            std::min<int64_t>(NtfFieldInteger(data, 18, 20), static_cast<int64_t>(data.size() / 2));
        std::string_view rest = NtfFieldFrom(data, 21);
        for (int64_t i = 0; i < count && !rest.empty(); ++i) {
            // Codes and texts alternate, each ended by a backslash: "A\Abbey\C\Castle\" with count
            // 2 gives codes A, C and texts Abbey, Castle. Both lists grow in every round, a text
            // cut off by the record's end being stored empty, so their indexes stay paired.
            for (std::vector<std::string>* target : {&list.codes, &list.texts}) {
                const size_t end = rest.find('\\');
                target->push_back(NtfText(rest.substr(0, end)));
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            }
        }
        break;
    }
    case NtfGridHeader:
        ReadGridHeader();
        break;
    default:
        break;
    }
    // Tested after the switch, so the stopping record itself has been processed.
    stop = m_record.type == stopType;
}

void TreadNTF::ReadGridHeader() {
    const std::string_view data = m_record.data;
    // Kept as a member because ReadGridColumn needs the same choice of layout for every data
    // record.
    m_gridZeroForm = !data.empty() && data[0] == '0';
    int64_t columns = 0;
    int64_t rows = 0;
    if (m_gridZeroForm) {
        // This layout replaces the section header's origin, while the other one adds its offsets
        // to it.
        form.originX = NtfFieldNumber(data, 23, 32);
        form.originY = NtfFieldNumber(data, 33, 42);
        columns = NtfFieldInteger(data, 11, 14);
        rows = NtfFieldInteger(data, 15, 18);
        cellWidth = cellHeight = 50;
    } else {
        form.originX += NtfFieldNumber(data, 11, 15);
        form.originY += NtfFieldNumber(data, 16, 20);
        columns = NtfFieldInteger(data, 21, 28);
        rows = NtfFieldInteger(data, 29, 36);
        cellWidth = NtfFieldNumber(data, 37, 40);
        cellHeight = NtfFieldNumber(data, 41, 44);
    }
    // Every height of a column takes at least four characters of the file: a grid the file
    // cannot hold is taken as empty.
    const int64_t fileSize = static_cast<int64_t>(FileSize());
    const int64_t cells = fileSize / 4;
    // Dividing instead of multiplying rows by columns avoids overflow, and rows is known to be
    // positive by then. A file of 4,000,000 bytes allows 1,000,000 cells, so 401 rows can go with
    // at most 2493 columns.
    if (columns <= 0 || rows <= 0 || rows > cells || columns > cells / rows) {
        columns = rows = 0;
    }
    gridColumns = static_cast<int>(columns);
    gridRows = static_cast<int>(rows);
    // Heights stand at grid points, so the size counts the gaps between them: 401 columns 50 apart
    // span 20000.
    sizeX = (columns > 0 ? columns - 1 : 0) * cellWidth;
    sizeY = (rows > 0 ? rows - 1 : 0) * cellHeight;
    heights.assign(static_cast<size_t>(rows), 0.0);
}

// Passes over other record types until a grid data record comes. Each call overwrites heights, so
// the caller must use one column's values before asking for the next.
bool TreadNTF::ReadGridColumn(int& column) {
    while (NextRecord()) {
        if (m_record.type == NtfVolumeEnd) {
            return false;
        }
        if (m_record.type != NtfGridData) {
            continue;
        }
        const std::string_view data = m_record.data;
        const size_t first = m_gridZeroForm ? 82 : 17;
        const size_t width = m_gridZeroForm ? 4 : 5;
        const double divisor = m_gridZeroForm ? 1 : 10;
        // The file numbers columns from 1; the caller gets them from 0.
        column = static_cast<int>(
            (m_gridZeroForm ? NtfFieldInteger(data, 25, 28) : NtfFieldInteger(data, 1, 10)) - 1);
        for (size_t row = 0; row < heights.size(); ++row) {
            // Row 2 is read from positions 90 to 93 in the zero form and from 27 to 31 in the
            // other, where the value is in tenths: 1234 gives 123.4.
            const size_t at = first + row * width;
            heights[row] = NtfFieldNumber(data, at, at + width - 1) / divisor;
        }
        return true;
    }
    return false;
}

// Does not look for an existing list with the same code, so a repeated code gets a second entry.
// The index holds until ReadHeader clears the lists.
int TreadNTF::AddCodeList(const std::string& attributeCode) {
    TcodeList& list = codeLists.emplace_back();
    list.attributeCode = attributeCode;
    list.description = attributeCode == "AC"   ? "Area code"
                       : attributeCode == "TY" ? "Area type"
                       : attributeCode == "NB" ? "Non-areas"
                                               : "unrecognised";
    return static_cast<int>(codeLists.size() - 1);
}

void TreadNTF::TakeSettings(const Tvector& front) {
    keepFeatureCodes = front.ntfFeatureCodes;
}

// Items are kept as written apart from surrounding blanks, so codes belong here without leading
// zeros. A text holding nothing but commas leaves the selection empty, which selects every
// feature.
void TreadNTF::SetFeatureFilter(const std::string& text) {
    m_selection.clear();
    if (text.empty() || text == "none") {
        return;
    }
    std::string rest = text;
    while (!rest.empty()) {
        const std::string item = BasicTrimBlanks(SplitFirstComma(rest));
        if (!item.empty()) {
            m_selection.push_back(item);
        }
    }
}

bool TreadNTF::IsFeatureSelected(const std::string& code) const {
    if (m_selection.empty()) {
        return true;
    }
    // The code "0021" is compared as "21".
    const std::string bare = WithoutLeadingZeros(BasicTrimBlanks(code));
    return std::find(m_selection.begin(), m_selection.end(), bare) != m_selection.end();
}

// Looks in the cache, then the styles file, then the built-in table, and caches the answer, so a
// later change to the file shows after the next ReadHeader.
int TreadNTF::StyleOfFeature(int featureCode) {
    const auto known = m_styles.find(featureCode);
    if (known != m_styles.end()) {
        return known->second;
    }
    const std::string value =
        platform::GetPrivateProfileString("NTF styles", std::to_string(featureCode), "-1", stylesFile);
    int style = -1;
    try {
        // Text that is no number, or one too large for an int, throws and ends as -1. An entry of
        // -1 in the file therefore also means the built-in style.
        style = std::stoi(value);
    } catch (const std::exception&) {
        style = -1;
    }
    if (style == -1) {
        style = DefaultNtfStyle(featureCode);
    }
    m_styles.emplace(featureCode, style);
    return style;
}

// The source depends on the product: the header's corners, a pass over the objects, or the origin
// and size that ReadHeader worked out. The middle way reads the whole file on each call.
void TreadNTF::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    if (product == 7 || product == 10 || product == 13) {
        minX = headerMinX;
        minY = headerMinY;
        maxX = headerMaxX;
        maxY = headerMaxY;
        return;
    }
    if (product == 4 || product == 5) {
        minX = minY = 9.9e32;
        maxX = maxY = -9.9e32;
        // Remembered so that a caller in the middle of reading objects can go on from there after
        // the pass.
        const int64_t where = Position();
        SeekRecord(m_afterHeader);
        auto obj = NewObjectRecord();
        while (ReadObject(obj.get())) {
            // Objects without vertices are left out. If none has any, the box is returned
            // inverted, with minimum 9.9e32 and maximum -9.9e32.
            if (obj->first) {
                const double x = static_cast<double>(obj->first->x);
                const double y = static_cast<double>(obj->first->y);
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
        SeekRecord(where);
        return;
    }
    minX = m_extentX;
    minY = m_extentY;
    maxX = m_extentX + sizeX;
    maxY = m_extentY + sizeY;
}
