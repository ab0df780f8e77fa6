// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nSDTS.h"

#include "base/bbase.h"
#include "formats/TerrainText.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <map>

namespace {

// Reads an SDTS elevation transfer, a set of ISO 8211 module files lying side by side. WalkRecords
// steps through a file by record length; ReadModule uses it to load small modules whole, while
// ReadTransfer uses it on the cell module to note where each row ends. ReadCell then seeks
// straight to a cell from those offsets, so it needs a successful Open first. Failures travel as
// text in m_fault until Open copies them to error.
constexpr char kFieldEnd = 30;
constexpr char kUnitEnd = 31;
// Metres in a foot, about 0.3048006; elevations given in feet are multiplied by it.
constexpr double kFoot = 0.914401828 / 3;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One module read at once: its labels and, for each data record, its items.
struct Tmodule {
    std::vector<std::string> labels;
    std::vector<std::vector<std::string>> records;

    std::string Value(size_t record, const std::string& label) const {
        const auto found = std::find(labels.begin(), labels.end(), label);
        if (found == labels.end() || record >= records.size())
            return {};
        // Two items stand before the labelled values in each record. With the labels MODN, RCID
        // and TITL, TITL has index 2 and its value is item 4.
        const size_t item = static_cast<size_t>(found - labels.begin()) + 2;
        return item < records[record].size() ? Trimmed(records[record][item]) : std::string();
    }
    double Number(size_t record, const std::string& label) const {
        double value = 0;
        // Missing or unreadable text gives 0, so a caller must check any value for which 0 is not
        // acceptable, as ReadTransfer does for the lattice.
        return terraintext::ParseNumber(Value(record, label), value) ? value : 0;
    }
};

// Walks the records of a module file; `visit` gets each record's start and length. False, with
// the fault, when a record length is no number or runs past the end of the file.
template <typename Visit> bool WalkRecords(niRead::Tread& file, std::string& fault, const Visit& visit) {
    int64_t at = 0;
    while (at < file.FileSize()) {
        char digits[5];
        file.Seek(at);
        if (!file.ReadBytes(digits, 5)) {
            fault = file.Path() + ": a record is cut off in its length";
            return false;
        }
        int64_t length = 0;
        for (const char digit : digits) {
            if (!std::isdigit(static_cast<unsigned char>(digit))) {
                fault = file.Path() + ": a record length is no number";
                return false;
            }
            length = length * 10 + (digit - '0');
        }
        // The length includes its own five digits, so 6 is the least that holds any data; the
        // lower bound also makes the walk move forward on each turn.
        if (length < 6 || at + length > file.FileSize()) {
            fault = file.Path() + ": a record runs past the end of the file";
            return false;
        }
        // A visitor that stops the walk gives false without a fault text being set here, so
        // callers that stop early must tell that apart from an error.
        if (!visit(at, length))
            return false;
        at += length;
    }
    return true;
}

std::vector<std::string> Items(const std::string& record) {
    std::vector<std::string> items(1);
    for (const char c : record) {
        if (c == kFieldEnd || c == kUnitEnd)
            items.emplace_back();
        else
            items.back().push_back(c);
    }
    // The mark that ends the record opens one empty item too many. Only that one goes; empty items
    // before it stay, because values are found by position.
    if (items.back().empty())
        items.pop_back();
    return items;
}

bool ReadModule(const std::string& path, Tmodule& module, std::string& fault) {
    niRead::Tread file;
    if (!file.OpenFile(path)) {
        fault = path + ": the module is missing";
        return false;
    }
    bool first = true;
    return WalkRecords(file, fault, [&](int64_t at, int64_t length) {
        std::string record(static_cast<size_t>(length - 5), '\0');
        // Skips the five length digits already checked by WalkRecords, so the items begin with the
        // rest of the leader.
        file.Seek(at + 5);
        file.ReadBytes(record.data(), length - 5);
        std::vector<std::string> items = Items(record);
        if (first) {
            for (size_t i = 0; i + 1 < items.size(); ++i) {
                // In the first record, a field description holds ";&" and its labels follow in the
                // next item. If that next item holds ";&" too, it is another description and there
                // are no labels to take.
                if (items[i].find(";&") == std::string::npos || items[i + 1].find(";&") != std::string::npos)
                    continue;
                std::string labels = items[i + 1];
                size_t start = 0;
                // Splits labels at "!"; the last one has no "!" after it and ends the loop. Labels
                // of several fields run on in one list, in file order.
                for (size_t bang = labels.find('!');; bang = labels.find('!', start)) {
                    module.labels.push_back(
                        Trimmed(labels.substr(start, bang == std::string::npos ? bang : bang - start)));
                    if (bang == std::string::npos)
                        break;
                    start = bang + 1;
                }
            }
            first = false;
        } else {
            module.records.push_back(std::move(items));
        }
        return true;
    });
}

} // namespace

int32_t SdtsFormatCode(const std::string& name) {
    static const std::map<std::string, int32_t> codes = {
        {"BI8", 8},     {"BI16", 16},   {"BI24", 24},   {"BI32", 32},   {"BI64", 64},   {"BUI8", 108},
        {"BUI16", 116}, {"BUI24", 124}, {"BUI32", 132}, {"BUI64", 164}, {"BFP32", 232}, {"BFP64", 264}};
    const auto found = codes.find(name);
    // -1 stands for an unknown format, which ReadTransfer rejects together with the formats it has
    // no reader for.
    return found == codes.end() ? -1 : found->second;
}

Tsdts::Tsdts() = default;
Tsdts::~Tsdts() = default;

std::string Tsdts::ModuleName(const std::string& module) const {
    const std::string& name = Path();
    const size_t cut = name.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? "" : name.substr(0, cut + 1);
    const std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
    const size_t dot = file.rfind('.');
    const bool upper = dot != std::string::npos && dot + 1 < file.size() &&
                       std::isupper(static_cast<unsigned char>(file[dot + 1]));
    // A module's name is the first four characters of the opened file, the module and ".ddf", in
    // capitals if the extension begins with one: "data/1234CATD.DDF" leads to "data/1234IDEN.DDF".
    // This matters where file names are case-sensitive.
    std::string tail = module + ".ddf";
    if (upper)
        for (char& c : tail)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folder + file.substr(0, std::min<size_t>(4, file.size())) + tail;
}

bool Tsdts::Open(const std::string& name) {
    if (!OpenFile(name)) {
        error = name + ": the module cannot be opened";
        return false;
    }
    // The file itself may open although its transfer is unusable; ReadHeader returns nothing, so
    // the fault text is the only sign.
    if (!m_fault.empty()) {
        error = m_fault;
        return false;
    }
    return true;
}

void Tsdts::ReadHeader() {
    m_fault.clear();
    ReadTransfer();
}

bool Tsdts::ReadTransfer() {
    Tmodule iden;
    if (!ReadModule(ModuleName("iden"), iden, m_fault))
        return false;
    title = iden.Value(0, "TITL");
    dataType = iden.Value(0, "DAST");
    isDem = dataType == "DEM";
    // Leaves before the DEM test, so a transfer of another kind opens without a fault and the
    // caller looks at isDem.
    if (onlyIdentification)
        return true;
    if (!isDem) {
        m_fault = Path() + ": the transfer is no DEM";
        return false;
    }
    Tmodule xref, iref, rsdf, ddsh, ddom;
    if (!ReadModule(ModuleName("xref"), xref, m_fault) || !ReadModule(ModuleName("iref"), iref, m_fault) ||
        !ReadModule(ModuleName("rsdf"), rsdf, m_fault) || !ReadModule(ModuleName("ddsh"), ddsh, m_fault) ||
        !ReadModule(ModuleName("ddom"), ddom, m_fault))
        return false;
    utm = xref.Value(0, "RSNM") == "UTM";
    zone = static_cast<int32_t>(xref.Number(0, "ZONE"));
    cellWidth = iref.Number(0, "XHRS");
    cellHeight = iref.Number(0, "YHRS");
    const double rowCount = rsdf.Number(0, "RWXT");
    const double columnCount = rsdf.Number(0, "CLXT");
    xMin = rsdf.Number(0, "X");
    const double northY = rsdf.Number(0, "Y");
    feet = ddsh.Value(0, "UNIT") == "FEET";
    cellFormat = ddsh.Value(0, "FMT");
    for (size_t record = 0; record < ddom.records.size(); ++record) {
        const double value = ddom.Number(record, "DVAL");
        // The record number tells what DVAL means. The two null values stay in file units because
        // ReadCell compares them with raw cells; the height limits are turned into metres, which
        // needs feet to be set beforehand.
        switch (static_cast<int>(ddom.Number(record, "RCID"))) {
        case 1:
            nullValue = value;
            break;
        case 2:
            secondNull = value;
            break;
        case 3:
            zMin = feet ? value * kFoot : value;
            break;
        case 4:
            zMax = feet ? value * kFoot : value;
            break;
        default:
            break;
        }
    }
    const int32_t code = SdtsFormatCode(cellFormat);
    // Of the known formats only BI16 (16) and BFP32 (232) are read, with 2 and 4 bytes to a cell.
    if (code != 16 && code != 232) {
        m_fault = Path() + ": cells of the format \"" + cellFormat + "\" cannot be read";
        return false;
    }
    m_cellWidth = code == 16 ? 2 : 4;
    // Tested as doubles before the casts below, since a count outside int32_t could not be
    // converted. The negated form also turns away NaN.
    if (!(rowCount >= 1 && rowCount <= INT32_MAX && columnCount >= 1 && columnCount <= INT32_MAX) ||
        !(cellWidth > 0) || !(cellHeight > 0)) {
        m_fault = Path() + ": the transfer gives no lattice";
        return false;
    }
    rows = static_cast<int32_t>(rowCount);
    columns = static_cast<int32_t>(columnCount);
    // The extents run between the outer lattice points, so there is one step fewer than rows: 3
    // rows 30 apart with the north at 1000 give yMin 940.
    yMin = northY - (rows - 1) * cellHeight;
    xMax = xMin + (columns - 1) * cellWidth;
    yMax = northY;

    m_cells = std::make_unique<niRead::Tread>();
    const std::string cellModule = ModuleName("cel0");
    if (!m_cells->OpenFile(cellModule)) {
        m_fault = cellModule + ": the cell module is missing";
        return false;
    }
    const int64_t rowBytes = static_cast<int64_t>(columns) * m_cellWidth;
    // Dividing the file size avoids a product that could overflow, and rejects huge counts before
    // any row offsets are stored.
    if (rowBytes > m_cells->FileSize() || rows > m_cells->FileSize() / std::max<int64_t>(rowBytes, 1)) {
        m_fault = cellModule + ": " + std::to_string(rows) + " rows of " + std::to_string(columns) +
                  " cells do not fit the file";
        return false;
    }
    bool first = true;
    const bool walked = WalkRecords(*m_cells, m_fault, [&](int64_t at, int64_t length) {
        // The first record describes the module and holds no cells.
        if (first) {
            first = false;
            return true;
        }
        // Besides its cells a row record needs at least the five length digits and the closing
        // mark.
        if (length - 1 < rowBytes + 5) {
            m_fault = cellModule + ": a row record is shorter than its cells";
            return false;
        }
        // The offset of the closing mark, just past the last cell. A record at 1000 with length
        // 2100 gives 3099; with 1000 two-byte cells the first lies at 1099.
        m_rowEnds.push_back(at + length - 1);
        // Stops once all rows are noted, so a good walk often returns false with no fault; the
        // test below allows for that by also counting the rows.
        return static_cast<int64_t>(m_rowEnds.size()) < rows;
    });
    if (!m_fault.empty() || (!walked && static_cast<int64_t>(m_rowEnds.size()) < rows))
        return false;
    if (static_cast<int64_t>(m_rowEnds.size()) < rows) {
        m_fault = cellModule + ": " + std::to_string(m_rowEnds.size()) + " row records for " +
                  std::to_string(rows) + " rows";
        return false;
    }
    return true;
}

bool Tsdts::ReadCell(double& value, int32_t column, int32_t row) {
    value = 0;
    if (!Inside(column, row) || !m_cells || m_rowEnds.size() < static_cast<size_t>(rows))
        return false;
    // Row records run from north to south but row 0 is the southernmost: with 3 rows, row 0 uses
    // entry 2.
    const int64_t end = m_rowEnds[static_cast<size_t>(rows - 1 - row)];
    // Counts back from the end of the row, so the length of what precedes the cells need not be
    // known. The last column starts one cell before the end.
    m_cells->Seek(end - static_cast<int64_t>(columns - column) * m_cellWidth);
    uint8_t bytes[4];
    if (!m_cells->ReadBytes(bytes, m_cellWidth))
        return false;
    if (m_cellWidth == 2) {
        // Cells are stored high byte first. Going through uint16_t and int16_t restores the sign:
        // FF FE becomes -2.
        value = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] << 8 | bytes[1]));
    } else {
        value = std::bit_cast<float>(static_cast<uint32_t>(bytes[0]) << 24 |
                                     static_cast<uint32_t>(bytes[1]) << 16 |
                                     static_cast<uint32_t>(bytes[2]) << 8 | bytes[3]);
    }
    // Null values are tested before the scaling, as a converted one would no longer match; both
    // kinds come back as nullValue, unscaled.
    if (value == secondNull)
        value = nullValue;
    else if (value != nullValue && feet)
        value *= kFoot;
    return true;
}

bool TerIsSDTSDem(const std::string& name) {
    Tsdts transfer;
    // Must be set before Open, which then reads just the identification module and needs none of
    // the others.
    transfer.onlyIdentification = true;
    return transfer.Open(name) && transfer.isDem;
}
