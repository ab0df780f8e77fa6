// SPDX-License-Identifier: GPL-3.0-or-later
// The join of a data layer to its table, and the look-up file of its styles.
#include "render/ndbLink.h"

#include "base/DateTime.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "data/ColumnTypes.h"
#include "data/nDataRead.h"
#include "platform/FileSystem.h"
#include "styles/nStyleFile.h"

#include <cmath>
#include <cstdlib>

namespace {

// Ties the ids of a drawn layer to the records of a table and works out a style or size for each.
// The link, data and size columns are chosen by name first; a lookup by key then finds a record
// through a lower-case cache and leaves it as the current record, which the field text is read
// from. Styles come from the filter when one is set, otherwise from a number taken from the data
// column. Writing the look-up file joins all this: one pass over the table gathers a style per
// key, a second over the file rewrites its id lines.
constexpr const char* kLookUpHeader = "[look up]";

// A whole number as text reads it: leading blanks, a sign and digits; anything else is 0.
int32_t WholeNumberOf(const std::string& text) {
    const std::string trimmed = BasicTrimBlanks(text);
    char* end = nullptr;
    const long value = std::strtol(trimmed.c_str(), &end, 10);
    // Text must be a number to its very end: "12" gives 12, but "12a" and an empty string give 0.
    if (end == trimmed.c_str() || *end != '\0')
        return 0;
    return static_cast<int32_t>(value);
}

double RealOf(const std::string& text) {
    const std::string trimmed = BasicTrimBlanks(text);
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    // Unlike the whole number reading, a tail after the number is ignored: "12.5 m" gives 12.5.
    // Only text that does not start with a number gives 0.
    return end == trimmed.c_str() ? 0 : value;
}

// The lines of a look-up file as the writer reads them back: a carriage return or a line feed
// ends a line, characters of code 20 are dropped, empty lines are dropped.
std::vector<std::string> LookUpLines(const std::string& content) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : content) {
        if (c == '\r' || c == '\n') {
            if (!line.empty())
                lines.push_back(std::move(line));
            // The move leaves the string in an unspecified state, so it is cleared before the next
            // line is gathered. For a "\r\n" pair the second character finds it empty and adds
            // nothing.
            line.clear();
        } else if (c != 20) {
            line += c;
        }
    }
    // A last line without a line end still counts.
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

} // namespace

std::string DayMonthNameYear(double date) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    // Guards the index into the month names; a date that decodes to no valid month gives empty
    // text. The day has no leading zero, as in "5 Mar 2020".
    if (month < 1 || month > 12)
        return "";
    return std::to_string(day) + " " + kMonths[month - 1] + " " + std::to_string(year);
}

TdbLink::TdbLink(nDataRead::TdataRead* reader) : m_reader(reader) {}

TdbLink::~TdbLink() = default;

int TdbLink::ColumnIndex(const std::string& name) const {
    return m_reader == nullptr ? -1 : m_reader->ColumnIndex(name);
}

void TdbLink::ColumnName(int column, std::string& name) const {
    if (m_reader == nullptr) {
        name = "unknown";
        return;
    }
    m_reader->ColumnName(column, name);
}

int TdbLink::KindOf(int column) const {
    return m_reader == nullptr || column < 0 ? 0 : m_reader->ColumnKind(column);
}

// Does not drop the key cache itself: the next key lookup sees that the column differs from the
// cached one and refills it.
bool TdbLink::SetLinkColumn(const std::string& name) {
    m_keyColumn = ColumnIndex(name);
    return m_keyColumn >= 0;
}

bool TdbLink::SetDataColumn(const std::string& name) {
    m_dataColumn = ColumnIndex(name);
    // The kind is kept beside the column so that the per-record switches need not ask for it
    // again; both must change together. A name that is not found leaves a negative column, which
    // the style methods test for.
    m_dataKind = KindOf(m_dataColumn);
    return m_dataColumn >= 0;
}

bool TdbLink::SetSizeColumn(const std::string& name) {
    m_sizeColumn = ColumnIndex(name);
    m_sizeKind = KindOf(m_sizeColumn);
    return m_sizeColumn >= 0;
}

void TdbLink::SetFilter(const std::string& fileName) {
    filterFile = fileName;
    m_filter.reset();
    // A name without a dot, the empty one included, means no filter, and styles then come from the
    // style number.
    if (fileName.find('.') == std::string::npos)
        return;
    m_filter = std::make_unique<TFilt>();
    m_filter->Load(fileName);
    m_filter->SetNull(nullValue, nullText);
}

void TdbLink::SetStyleFile(const std::string& fileName) {
    styleFile = fileName;
    m_styleNames.clear();
    // The names are read only when a text value first needs them, so setting a file costs no
    // reading.
    m_styleNamesLoaded = false;
}

void TdbLink::FillKeyCache() {
    m_keyCache.clear();
    m_cacheColumn = m_keyColumn;
    if (m_reader == nullptr || m_keyColumn < 0)
        return;
    const int32_t records = m_reader->RecordCount();
    m_keyCache.reserve(static_cast<size_t>(std::max(0, records)));
    std::string text;
    for (int32_t record = 0; record < records; ++record) {
        text.clear();
        m_reader->GetDisplayText(m_keyColumn, record, text);
        // The first record of a key decides.
        m_keyCache.emplace(LowerText(text), record);
    }
}

// Makes the record found the current one, or -1 when the key is unknown, so that field text asked
// for next belongs to this key. Case is ignored: with "Oak" in record 3 and "OAK" in record 7,
// both spellings give 3.
int32_t TdbLink::FindKey(const std::string& key) {
    if (m_cacheColumn != m_keyColumn || m_keyCache.empty())
        FillKeyCache();
    const auto found = m_keyCache.find(LowerText(key));
    m_currentRecord = found == m_keyCache.end() ? -1 : found->second;
    return m_currentRecord;
}

void TdbLink::FieldText(int column, std::string& text) {
    text.clear();
    if (m_reader == nullptr || column < 0 || m_currentRecord < 0)
        return;
    m_reader->GetText(column, m_currentRecord, text);
    // A blank date stays blank.
    if (KindOf(column) == ColumnTypeDate && !BasicTrimBlanks(text).empty())
        text = DayMonthNameYear(m_reader->GetDate(column, m_currentRecord));
}

// Empty text means that no filter is set; a filter without a usable data column gives its
// undefined style instead. Yes/no values are matched as 1 and 0, and dates by their numeric value.
void TdbLink::FilterStyle(int32_t record, std::string& text) {
    text.clear();
    if (!m_filter)
        return;
    if (m_reader == nullptr || m_dataColumn < 0) {
        text = m_filter->UndefinedStyle();
        return;
    }
    switch (m_dataKind) {
    case ColumnTypeText: {
        std::string value;
        m_reader->GetText(m_dataColumn, record, value);
        text = m_filter->StyleForText(value);
        break;
    }
    case ColumnTypeInteger:
        text = m_filter->StyleForNumber(m_reader->GetInteger(m_dataColumn, record));
        break;
    case ColumnTypeYesNo:
        text = m_filter->StyleForNumber(m_reader->GetBoolean(m_dataColumn, record) ? 1 : 0);
        break;
    case ColumnTypeDecimal:
        text = m_filter->StyleForNumber(m_reader->GetReal(m_dataColumn, record));
        break;
    case ColumnTypeDate:
        text = m_filter->StyleForNumber(m_reader->GetDate(m_dataColumn, record));
        break;
    default:
        text = m_filter->UndefinedStyle();
        break;
    }
}

int32_t TdbLink::StyleNumber(int32_t record) {
    if (m_reader == nullptr || m_dataColumn < 0)
        return 0;
    switch (m_dataKind) {
    case ColumnTypeText: {
        std::string value;
        m_reader->GetText(m_dataColumn, record, value);
        if (!styleFile.empty()) {
            if (!m_styleNamesLoaded) {
                ReadStyleNames(m_styleNames, styleFile);
                for (std::string& name : m_styleNames)
                    name = LowerText(BasicTrimBlanks(name));
                m_styleNamesLoaded = true;
            }
            // Both sides are trimmed and lower-cased, so with the names "Solid" and "Dashed" the
            // value " dashed " gives 1, its position counted from 0. A value that matches no name
            // is read as a number below.
            const std::string lower = LowerText(BasicTrimBlanks(value));
            for (size_t i = 0; i < m_styleNames.size(); ++i)
                if (m_styleNames[i] == lower)
                    return static_cast<int32_t>(i);
        }
        return WholeNumberOf(value);
    }
    case ColumnTypeInteger:
        return m_reader->GetInteger(m_dataColumn, record);
    case ColumnTypeYesNo:
        return m_reader->GetBoolean(m_dataColumn, record) ? 1 : 0;
    case ColumnTypeDecimal:
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4.
        return static_cast<int32_t>(std::nearbyint(m_reader->GetReal(m_dataColumn, record)));
    default:
        return 0;
    }
}

// Also moves the current record to the key's. An unknown key, a missing size column or a kind that
// holds no size gives 0.
double TdbLink::SizeOfKey(const std::string& key) {
    const int32_t record = FindKey(key);
    if (record < 0 || m_reader == nullptr || m_sizeColumn < 0)
        return 0;
    switch (m_sizeKind) {
    case ColumnTypeText: {
        std::string value;
        m_reader->GetText(m_sizeColumn, record, value);
        return RealOf(value);
    }
    case ColumnTypeInteger:
        return m_reader->GetInteger(m_sizeColumn, record);
    case ColumnTypeDecimal:
        return m_reader->GetReal(m_sizeColumn, record);
    default:
        return 0;
    }
}

bool TdbLink::WriteLookUp(const std::string& lookUpFile) {
    Error.clear();
    // Key -> style of its first record; a map, so that a table of many records and a view of
    // many ids cost one pass over each.
    std::unordered_map<std::string, std::string> styles;
    if (m_reader != nullptr && m_keyColumn >= 0) {
        const int32_t records = m_reader->RecordCount();
        styles.reserve(static_cast<size_t>(std::max(0, records)));
        std::string key, style;
        for (int32_t record = 0; record < records; ++record) {
            // The field text is read from the current record, so it has to be set on each turn; a
            // record found earlier by key is no longer current after this method.
            m_currentRecord = record;
            FieldText(m_keyColumn, key);
            if (key.empty())
                continue;
            if (m_filter)
                FilterStyle(record, style);
            else
                style = "style=" + std::to_string(StyleNumber(record));
            // Emplace keeps the entry already there, so later records with the same key change
            // nothing.
            styles.emplace(LowerText(key), style);
        }
    }

    // Has to come before the read: the file is replaced as a whole below, so a change still
    // waiting in the cache would be missing from the content copied.
    FlushIniCache();
    const std::optional<std::string> content = platform::ReadWholeFile(lookUpFile);
    if (!content) {
        Error = lookUpFile + ": the look-up file cannot be read";
        return false;
    }
    std::string written;
    bool inIds = false;
    for (const std::string& line : LookUpLines(*content)) {
        if (!inIds) {
            written += line + "\r\n";
            // Lines up to and including the header are copied as they are; every line after it is
            // taken as an id.
            inIds = line == kLookUpHeader;
            continue;
        }
        // The id is what stands before the "=": ids of any length keep their last characters.
        const size_t equals = line.find('=');
        // The first "=" ends the id, so "Oak=style=3" from an earlier run gives "Oak" again and
        // its style is renewed. A line without "=" is an id as a whole. Ids the table does not
        // hold are left out.
        const std::string id = line.substr(0, equals);
        const auto found = styles.find(LowerText(id));
        if (found != styles.end())
            written += id + "=" + found->second + "\r\n";
    }
    // An "undefined" line from an earlier run was dropped above unless the table has such a key,
    // so repeated runs do not pile these lines up.
    if (m_filter)
        written += "undefined=" + m_filter->UndefinedStyle() + "\r\n";
    if (!platform::ReplaceFileContent(lookUpFile, written)) {
        Error = lookUpFile + ": the look-up file cannot be written";
        return false;
    }
    return true;
}
