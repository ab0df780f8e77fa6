// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ad_base.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nOS.h"

#include <QString>

#include <cmath>

namespace {

// Holds the column model of a table: the rules, pick list and limits of a column, and the
// conversion of values and whole column definitions to text and back. ParseDefinition and
// SetPathValue fill columns from text, and DefinitionTextSep writes a column out, leaving out many
// settings that equal the parser's fallbacks, so the two sides have to agree on those. The two
// constant tables serve the lookups between codes and names in both directions. Tcolumns owns its
// columns and keeps counts of their names, which AddColumn uses to refuse a duplicate and
// KnowNames brings up to date after renames.
struct TypeEntry {
    int code;
    const char* name;
    int width;
};

// The order matters, because TypeFromName takes the first entry whose name fits and several codes
// share a name: "text string" has to meet ColumnTypeText before the narrower text types. The last
// number is the width DefaultWidth gives.
constexpr TypeEntry kTypes[] = {
    {ColumnTypeText, "text string", 65000},
    {ColumnTypeShortInteger, "integer", 2},
    {ColumnTypeInteger, "integer", 4},
    {ColumnTypeUnsigned, "unsigned integer", 2},
    {ColumnTypeYesNo, "Yes/No", 1},
    {ColumnTypeDecimal, "decimal number", 8},
    {ColumnTypeDate, "date", 8},
    {ColumnTypeTime, "time", 8},
    {ColumnTypeDateTime, "date/time", 8},
    {ColumnTypeBinary, "binary", 40},
    {ColumnTypeWebPage, "web page", 40},
    {ColumnTypeText20, "text string", 20},
    {ColumnTypeText40, "text string", 40},
    {ColumnTypeText255, "text string", 255},
    {ColumnTypeChar, "char", 40},
    {ColumnTypeWideText, "text string", 40},
    {ColumnTypeMemo, "memo", 65000},
    {ColumnTypeChoice, "choice", 40},
    {ColumnTypeColour, "colour", 40},
    {ColumnTypePercent, "percent", 40},
    {ColumnTypeFont, "font", 40},
    {ColumnTypeFile, "file", 40},
    {ColumnTypeBitmap, "bitmap", 40},
    {ColumnTypeMultilineText, "multilinetext", 40},
    {ColumnTypeAngle, "angle", 40},
    {ColumnTypeTilt, "tilt", 40},
    {ColumnTypeLongLat, "longlat", 40},
    {ColumnTypeTriplet, "triplet", 40},
};

struct RuleEntry {
    int code;
    const char* name;
};

// RuleFromName compares these names without regard to case, and RuleName writes them into
// definitions. A changed name would make definitions stored with the old one read as RuleDefault.
constexpr RuleEntry kRules[] = {
    {RuleNothing, "nothing"},
    {RuleDefaultDatabase, "default database"},
    {RuleDefault, "default"},
    {RuleId, "id"},
    {RuleCaption, "Caption"},
    {RuleStyle, "style"},
    {RuleSquareMetres, "m2"},
    {RuleHectares, "ha"},
    {RuleSquareKilometres, "km2"},
    {RuleAcres, "acres"},
    {RuleSquareFeet, "ft2"},
    {RuleSquareMiles, "miles2"},
    {RuleSquareMetresTimesDefault, "m2 x default"},
    {RuleHectaresTimesDefault, "ha x default"},
    {RuleSquareKilometresTimesDefault, "km2 x default"},
    {RuleAcresTimesDefault, "acres x default"},
    {RuleSquareFeetTimesDefault, "ft2 x default"},
    {RuleSquareMilesTimesDefault, "miles2 x default"},
    {RuleUnchanged, "unchanged"},
    {RuleProportional, "proportional"},
    {RuleAdd, "add"},
    {RuleAverage, "average"},
    {RuleWeightedAverage, "weighted average"},
    {RuleHighest, "highest"},
    {RuleLowest, "lowest"},
    {RuleToday, "today"},
    {RuleOr, "or"},
    {RuleAnd, "and"},
    {RuleXor, "xor"},
    {RuleAsNew, "as new"},
    {RuleExternal, "external"},
    {RuleRound, "round"},
    {RuleRoundUp, "round up"},
    {RuleRoundDown, "round down"},
};

// Types outside this list that the conversion switches do not name either, such as ColumnTypeChar
// or ColumnTypeColour, have a null default and convert to an empty text.
bool IsTextType(int type) {
    return type == ColumnTypeText || type == ColumnTypeText20 || type == ColumnTypeText40 ||
           type == ColumnTypeText255 || type == ColumnTypeWideText || type == ColumnTypeMemo;
}

// A number with as many decimals as it needs, at most ten.
std::string ShortNumber(double x) {
    std::string text = FormatFixed(x, 10);
    if (text.find('.') != std::string::npos) {
        // The search for a point keeps the zeros of a whole number from being cut. 2.5000000000
        // becomes 2.5, and 100.0000000000 loses its decimals and then its point, which leaves 100.
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

int IntegerOf(const std::string& text) {
    int32_t value = 0;
    return ParseInteger(text, value) ? value : 0;
}

double RealOf(const std::string& text) {
    double value = 0;
    return ParseReal(text, value) ? value : 0;
}

// The text must match in lower case. Other text, "none" included, gives -1, which both callers
// take as no kind found.
int PickKindOf(const std::string& text) {
    if (text == "fixed")
        return PickListFixed;
    if (text == "cumulative")
        return PickListCumulative;
    if (text == "styles")
        return PickListStyles;
    if (text == "text")
        return PickListText;
    if (text == "data")
        return PickListData;
    return -1;
}

// Works on its own copy of the text, from which SplitCommaField takes one choice per round until
// nothing is left. Choices are appended, so a caller that wants a fresh list clears it first.
void SplitChoices(std::string text, std::vector<std::string>& choices) {
    while (!text.empty()) {
        std::string choice;
        nOS::Tos::SplitCommaField(text, choice);
        choices.push_back(choice);
    }
}

// The subtype a type text gives: file name to open, to save, folder, colour name, style.
int SubtypeOf(const std::string& typeText) {
    // The same text also goes through TypeFromName, where these words match no entry and give
    // ColumnTypeText. A file name or style column is therefore a text column told apart by its
    // subtype.
    const std::string lower = LowerText(typeText);
    if (lower == "filename")
        return ColumnSubtypeOpenFile;
    if (lower == "saveas")
        return ColumnSubtypeSaveFile;
    if (lower == "directory")
        return ColumnSubtypeFolder;
    if (lower == "colourname")
        return ColumnSubtypeColourName;
    if (lower == "style")
        return ColumnSubtypeStyle;
    return ColumnSubtypeNone;
}

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

} // namespace

// ---- pick lists

void TpickListRec::Clear() {
    kind = PickListNone;
    choices.clear();
    pickFile.clear();
    pickTable.clear();
    pickField.clear();
    sorted = false;
}

// Copies just the fields that the kind uses; the others stay cleared even if the source has
// something in them. The source must be another record, since Clear runs before it is read.
void TpickListRec::Assign(const TpickListRec& other) {
    Clear();
    kind = other.kind;
    if (kind == PickListData || kind == PickListStyles || kind == PickListText)
        pickFile = other.pickFile;
    if (kind == PickListData) {
        pickTable = other.pickTable;
        pickField = other.pickField;
    }
    if (kind == PickListFixed || kind == PickListCumulative)
        choices = other.choices;
    sorted = other.sorted;
}

// Builds "key=value" items joined by s, in the keys LoadFromKeys reads. A sorted fixed list of Oak
// and Elm with a comma as s gives: pick list=fixed,pick choice="Oak","Elm",pick sorted=yes. A list
// without a kind gives an empty text, even when sorted is set.
std::string TpickListRec::DefinitionTextSep(const std::string& s) const {
    std::string text;
    switch (kind) {
    case PickListData:
        text = "pick list=data" + s + "pick file=" + pickFile + s + "pick table=" + pickTable + s +
               "pick field=" + pickField;
        break;
    case PickListFixed:
        text = "pick list=fixed";
        break;
    case PickListCumulative:
        text = "pick list=cumulative";
        break;
    case PickListStyles:
        text = "pick list=styles" + s + "pick file=" + pickFile;
        break;
    case PickListText:
        text = "pick list=text" + s + "pick file=" + pickFile;
        break;
    default:
        return {};
    }
    // A fixed list writes its choice key even when it has no choices, while a cumulative list
    // without choices leaves the key out.
    if (kind == PickListFixed || (kind == PickListCumulative && !choices.empty())) {
        text += s + "pick choice=";
        for (size_t i = 0; i < choices.size(); ++i)
            text += (i ? s : std::string()) + "\"" + choices[i] + "\"";
    }
    if (sorted)
        text += s + "pick sorted=yes";
    return text;
}

void TpickListRec::LoadFromKeys(const TstringKeys& keys) {
    Clear();
    const int picked = PickKindOf(keys.ReadText("pick list", "none"));
    // An unknown kind leaves PickListNone from Clear in place, and then no file, table or choices
    // are read.
    if (picked > 0)
        kind = picked;
    if (kind == PickListData) {
        pickFile = keys.ReadText("pick file", "");
        pickTable = keys.ReadText("pick table", "");
        pickField = keys.ReadText("pick field", "");
    } else if (kind == PickListFixed || kind == PickListCumulative) {
        // The choices are split from the value as written, each in its own double quotes, so
        // that they come back as they were.
        SplitChoices(keys.RawValue("pick choice", ""), choices);
    } else if (kind == PickListStyles || kind == PickListText) {
        pickFile = keys.ReadText("pick file", "");
    }
    sorted = keys.ReadText("pick sorted", "") == "yes";
}

// ---- columns

TcolumnRec::TcolumnRec() = default;

// Puts the rules, area settings, maximum, default value, gradient and bitmap back to their
// starting state for the new type. It therefore has to run before those are set, as in
// ParseDefinition and CopyColumn. Name, caption, decimals, minimum and pick list are left alone.
void TcolumnRec::SetType(int typeCode) {
    type = typeCode;
    newRule = RuleDefault;
    cutRule = RuleAsNew;
    joinRule = RuleAsNew;
    amendRule = RuleUnchanged;
    roundRule = RuleRound;
    areax = 1;
    areaRelated = false;
    max = 1000000;
    // Plain text and memo columns get the full width whatever they had; another type keeps a width
    // already set and gets 8 in place of 0.
    if (type == ColumnTypeText || type == ColumnTypeMemo)
        width = 65000;
    else if (width == 0)
        width = 8;
    defaultValue = TVariant();
    if (type == ColumnTypeDate)
        defaultValue = TVariant::Date(Today());
    else if (type == ColumnTypeDateTime)
        defaultValue = TVariant::Date(Now());
    gradient = "default";
    bitmap.reset();
    if (type == ColumnTypeBitmap)
        bitmap = std::make_unique<QImage>();
}

// ---- the list

void Tcolumns::SetCount(int count) {
    // Growing or shrinking puts the name counts out of step with the list, so the next KnowNames
    // counts afresh.
    m_namesKnown = false;
    if (count < 0)
        count = 0;
    // Shrinking destroys the columns cut off, and pointers that Column gave for them become
    // invalid.
    if (count < Count()) {
        m_columns.resize(static_cast<size_t>(count));
        return;
    }
    // Growing makes real columns without checking names, unlike Column, which fills the gap with
    // empty slots.
    while (Count() < count) {
        auto column = std::make_unique<TcolumnRec>();
        column->owner = this;
        column->displayOrder = Count();
        m_columns.push_back(std::move(column));
    }
}

// Gives a column for changing; the list keeps ownership. The result can be null even for an index
// inside the list, because slots may be empty, so callers have to test it.
TcolumnRec* Tcolumns::Column(int index) {
    if (index < 0)
        return nullptr;
    if (index >= Count()) {
        // Asking past the end lengthens the list: with 2 columns, index 4 makes 5 slots, of which
        // the last 3 are empty. The const overload leaves the list as it is.
        m_columns.resize(static_cast<size_t>(index) + 1);
        m_namesKnown = false;
        return nullptr;
    }
    // The caller may rename the column it is given. Past one note per column, counting all
    // names again at the next add costs no more than looking at the notes.
    if (m_handedOut.size() >= m_columns.size())
        m_namesKnown = false;
    // The index is noted so that KnowNames can look for a new name there. KnowNames drops the
    // notes, so a rename needs a pointer fetched after the last AddColumn; one made through an
    // older pointer would go unnoticed.
    if (m_namesKnown)
        m_handedOut.push_back(index);
    return m_columns[static_cast<size_t>(index)].get();
}

// This overload hands out no means to rename, so it takes no note for KnowNames.
const TcolumnRec* Tcolumns::Column(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_columns[static_cast<size_t>(index)].get();
}

// Brings m_nameCounts and m_countedNames in line with the present names. While m_namesKnown is
// true, m_countedNames has one entry per slot, holding the name under which that slot was last
// counted. Counts are kept instead of a plain set because renames and SetCount can give several
// columns the same name, and one of them losing it must not free the name for the others.
void Tcolumns::KnowNames() {
    auto countName = [this](const std::string& name, int step) {
        auto found = m_nameCounts.find(name);
        if (step > 0)
            ++m_nameCounts[name];
        else if (found != m_nameCounts.end() && --found->second <= 0)
            m_nameCounts.erase(found);
    };
    if (!m_namesKnown) {
        m_handedOut.clear();
        m_nameCounts.clear();
        m_countedNames.assign(m_columns.size(), std::string());
        // An empty slot keeps an empty text in m_countedNames but adds nothing to the counts, so
        // it does not block a column whose name is empty.
        for (size_t i = 0; i < m_columns.size(); ++i)
            if (m_columns[i]) {
                m_countedNames[i] = m_columns[i]->name;
                countName(m_countedNames[i], 1);
            }
        m_namesKnown = true;
    } else {
        for (int index : m_handedOut) {
            const auto at = static_cast<size_t>(index);
            // An index noted twice does no harm: after the first round the counted name equals the
            // present one and the second is passed over.
            if (at >= m_columns.size() || !m_columns[at] || m_columns[at]->name == m_countedNames[at])
                continue;
            // The old name is counted down before its entry is overwritten, as that entry is the
            // sole record of it. When "B" is renamed to "A" beside an existing "A", the count of
            // "B" goes from 1 to 0 and is erased, and "A" rises to 2.
            countName(m_countedNames[at], -1);
            m_countedNames[at] = m_columns[at]->name;
            countName(m_countedNames[at], 1);
        }
    }
    m_handedOut.clear();
}

// Takes ownership in either case: a refused column is destroyed with the parameter. Names are
// compared exactly here, so "Area" and "area" can stand side by side, although IndexOfName treats
// them as equal and finds the first.
bool Tcolumns::AddColumn(std::unique_ptr<TcolumnRec> column) {
    if (!column)
        return false;
    KnowNames();
    if (m_nameCounts.contains(column->name))
        return false;
    // The counts and m_countedNames grow together with the list, which keeps them valid and spares
    // a full recount at the next add. A long run of adds thus stays cheap.
    ++m_nameCounts[column->name];
    m_countedNames.push_back(column->name);
    column->owner = this;
    // Count is taken before the column joins the list, so the display order equals its index; an
    // order set beforehand is replaced.
    column->displayOrder = Count();
    m_columns.push_back(std::move(column));
    return true;
}

bool Tcolumns::AddNamedColumn(const std::string& name) {
    auto column = std::make_unique<TcolumnRec>();
    column->name = name;
    return AddColumn(std::move(column));
}

std::string Tcolumns::ColumnName(int index) const {
    const TcolumnRec* column = Column(index);
    return column ? column->name : std::string();
}

// The comparison goes through QString because it has to ignore case beyond ASCII letters. Empty
// slots are passed over, and the first of several matching columns wins.
int Tcolumns::IndexOfName(const std::string& name) const {
    const QString wanted = QString::fromStdString(name);
    for (int i = 0; i < Count(); ++i) {
        const TcolumnRec* column = Column(i);
        if (column && QString::fromStdString(column->name).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::string Tcolumns::TypeName(int typeCode) {
    for (const TypeEntry& entry : kTypes)
        if (entry.code == typeCode)
            return entry.name;
    return "unknown";
}

// The words tested first are synonyms missing from the table, except "web page", which is caught
// here so that it reads as plain text. An unknown name also becomes text.
int Tcolumns::TypeFromName(const std::string& name) {
    const std::string lower = LowerText(name);
    if (lower == "boolean")
        return ColumnTypeYesNo;
    if (lower == "decimal" || lower == "double")
        return ColumnTypeDecimal;
    if (lower == "web page")
        return ColumnTypeText;
    for (const TypeEntry& entry : kTypes)
        if (LowerText(entry.name) == lower)
            return entry.code == ColumnTypeShortInteger ? ColumnTypeInteger : entry.code;
    return ColumnTypeText;
}

int Tcolumns::DefaultWidth(int typeCode) {
    for (const TypeEntry& entry : kTypes)
        if (entry.code == typeCode)
            return entry.width;
    return 40;
}

TVariant Tcolumns::DefaultValueOfType(int typeCode) {
    if (IsTextType(typeCode))
        return TVariant::Text("");
    switch (typeCode) {
    case ColumnTypeShortInteger:
    case ColumnTypeInteger:
    case ColumnTypeUnsigned:
    case ColumnTypePercent:
        return TVariant::Integer(0);
    case ColumnTypeYesNo:
        return TVariant::Boolean(false);
    case ColumnTypeDecimal:
        return TVariant::Real(0);
    case ColumnTypeDate:
    case ColumnTypeDateTime:
        return TVariant::Date(Today());
    case ColumnTypeTime:
        return TVariant::Date(TimeOfDayNow());
    default:
        return {};
    }
}

std::string Tcolumns::RuleName(int rule) {
    for (const RuleEntry& entry : kRules)
        if (entry.code == rule)
            return entry.name;
    return {};
}

int Tcolumns::RuleFromName(const std::string& name) {
    const std::string lower = LowerText(name);
    for (const RuleEntry& entry : kRules)
        if (LowerText(entry.name) == lower)
            return entry.code;
    return RuleDefault;
}

// A null value shows as the default of the type, so a null date comes out as today. Errors from
// the conversions pass through to the caller; ValueText is the variant that catches them.
std::string Tcolumns::ValueToText(const TcolumnRec& column, const TVariant& given) const {
    const TVariant value = given.IsNull() ? DefaultValueOfType(column.type) : given;
    const int type = column.type;
    if (IsTextType(type))
        return VarToText(value);
    switch (type) {
    case ColumnTypeShortInteger:
    case ColumnTypeInteger:
    case ColumnTypeUnsigned:
    case ColumnTypePercent:
        return std::to_string(VarToInteger(value));
    case ColumnTypeYesNo:
        return (value.kind == TVariant::Kind::Boolean ? value.flag : VarToBoolean(value)) ? "yes" : "no";
    case ColumnTypeDecimal:
        // With 2 decimals, 3.14159 gives 3.14.
        return FormatFixed(VarToReal(value), column.decimals);
    case ColumnTypeDate:
    case ColumnTypeDateTime: {
        int year = 0;
        int month = 0;
        int day = 0;
        DecodeDate(VarToDate(value), year, month, day);
        // The separator follows the process-wide setting, but the order of day, month and year is
        // fixed: day 5 of month 3 starts with 05, the separator and 03.
        const std::string separator(1, ProcessDateTimeFormats().dateSeparator);
        return TwoDigits(day) + separator + TwoDigits(month) + separator + std::to_string(year);
    }
    case ColumnTypeTime: {
        int hour = 0;
        int minute = 0;
        int second = 0;
        int millisecond = 0;
        DecodeTime(VarToDate(value), hour, minute, second, millisecond);
        return TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second);
    }
    default:
        return {};
    }
}

// A value that does not convert is shown as the default of the column's type, and an empty text is
// the last resort, so a TVariantError does not reach the caller.
std::string Tcolumns::ValueText(int index, const TVariant& value) const {
    const TcolumnRec* column = Column(index);
    if (!column)
        return {};
    try {
        return ValueToText(*column, value);
    } catch (const TVariantError&) {
        try {
            return ValueToText(*column, DefaultValueOfType(column->type));
        } catch (const TVariantError&) {
            return {};
        }
    }
}

TVariant Tcolumns::TextToValue(int index, const std::string& text) const {
    const TcolumnRec* column = Column(index);
    return column ? TextToValueOf(*column, text) : TVariant();
}

// Text that does not fit the type gives a fallback instead of an error: 0 for numbers, false for
// yes/no, the present day or time for dates and times. Callers cannot tell such a fallback from a
// value that was read.
TVariant Tcolumns::TextToValueOf(const TcolumnRec& column, const std::string& text) const {
    const int type = column.type;
    if (IsTextType(type))
        return TVariant::Text(text);
    double number = 0;
    const bool isNumber = ParseReal(text, number);
    switch (type) {
    case ColumnTypeShortInteger:
    case ColumnTypeInteger:
    case ColumnTypePercent:
        // The text is read as a real number first, so "12.7" is accepted and gives 13. In the
        // usual rounding mode a half goes to the even neighbour: "2.5" gives 2 and "3.5" gives 4.
        return TVariant::Integer(isNumber ? static_cast<int64_t>(std::nearbyint(number)) : 0);
    case ColumnTypeUnsigned:
        // The sign is dropped, so "-7" gives 7.
        return TVariant::Integer(isNumber ? std::llabs(static_cast<int64_t>(std::nearbyint(number))) : 0);
    case ColumnTypeYesNo:
        return TVariant::Boolean(text == "yes");
    case ColumnTypeDecimal:
        return TVariant::Real(isNumber ? number : 0);
    case ColumnTypeDate:
    case ColumnTypeTime:
    case ColumnTypeDateTime: {
        // A plain number is taken as the stored date value itself. DefinitionTextSep writes date
        // defaults in that form, so they read back whatever the date format.
        if (isNumber)
            return TVariant::Date(number);
        TDateTime value = 0;
        if (type == ColumnTypeDate) {
            // The format is set before the call, since TextToDate is not given one. It is not put
            // back here afterwards.
            SetShortDateFormat("dd/mm/yyyy", '/');
            return TVariant::Date(TextToDate(text, value) ? value : Today());
        }
        if (type == ColumnTypeTime) {
            SetLongTimeFormat("hh:nn:ss", ':');
            return TVariant::Date(TextToTime(text, value) ? value : TimeOfDayNow());
        }
        const size_t blank = text.find(' ');
        TDateTime time = 0;
        // Without a blank the whole text has to be a date and the time stays 0. With one, both
        // parts must read; a bad time discards the date too and gives the present moment.
        if (TextToDate(text.substr(0, blank), value) &&
            (blank == std::string::npos || TextToTime(text.substr(blank + 1), time)))
            return TVariant::Date(value + time);
        return TVariant::Date(Now());
    }
    default:
        return {};
    }
}

// Writes the name first, without a key, then "key=value" items joined by s. A decimal column Area
// with 2 decimals, a maximum of 100, unit ha and other settings at their fallbacks gives:
// Area,type=decimal number,dec places=2,unit=ha.
std::string Tcolumns::DefinitionTextSep(int index, const std::string& s) const {
    const TcolumnRec* column = Column(index);
    if (!column)
        return {};
    const TcolumnRec& c = *column;
    std::string text = c.name;
    auto add = [&](const std::string& item) { text += s + item; };
    auto isZero = [](const TVariant& v) {
        try {
            return VarToReal(v) == 0;
        } catch (const TVariantError&) {
            return false;
        }
    };
    // "dec places" and "max" are written whenever the parser would not give them back.
    bool decimalsWritten = false;
    bool maxWritten = false;
    if (!c.caption.empty())
        add("caption=" + c.caption);
    add("type=" + TypeName(c.type));
    if (c.gradient != "default")
        add("gradient=" + c.gradient);
    switch (c.type) {
    case ColumnTypeText:
    case ColumnTypeWideText:
    case ColumnTypeMemo:
        if (!c.defaultValue.IsNull() && !VarToText(c.defaultValue).empty())
            add("default=" + VarToText(c.defaultValue));
        if (c.width != DefaultWidth(c.type))
            add("width=" + std::to_string(c.width));
        if (c.pickList.kind != PickListNone)
            add(c.pickList.DefinitionTextSep(","));
        break;
    case ColumnTypeInteger:
        if (c.min != 0)
            add("min=" + FormatFixed(c.min, 0));
        // 100 is the maximum ParseDefinition assumes when the key is missing. A column that just
        // went through SetType has 1000000 and so gets the key written.
        if (c.max != 100)
            add("max=" + FormatFixed(c.max, 0));
        maxWritten = true;
        if (!c.defaultValue.IsNull() && !isZero(c.defaultValue))
            add("default=" + FormatFixed(VarToReal(c.defaultValue), 0));
        break;
    case ColumnTypeYesNo:
        if (!c.defaultValue.IsNull()) {
            bool flag = false;
            try {
                flag = VarToBoolean(c.defaultValue);
            } catch (const TVariantError&) {
            }
            add(flag ? "default=yes" : "default=no");
        }
        break;
    case ColumnTypeDecimal:
        if (c.decimals != 0)
            add("dec places=" + std::to_string(c.decimals));
        decimalsWritten = true;
        if (c.min != 0)
            add("min=" + FormatFixed(c.min, c.decimals));
        if (c.max != 100)
            add("max=" + FormatFixed(c.max, c.decimals));
        maxWritten = true;
        if (!c.defaultValue.IsNull() && !isZero(c.defaultValue))
            add("default=" + FormatFixed(VarToReal(c.defaultValue), c.decimals));
        break;
    case ColumnTypeDate:
    case ColumnTypeTime:
    case ColumnTypeDateTime:
        if (c.min != 0)
            add("min=" + FormatFixed(c.min, 6));
        if (c.max != 100)
            add("max=" + FormatFixed(c.max, 6));
        maxWritten = true;
        if (!c.defaultValue.IsNull() && !isZero(c.defaultValue)) {
            double day = 0;
            try {
                day = VarToDate(c.defaultValue);
            } catch (const TVariantError&) {
            }
            // A default equal to today is left out, so that the definition does not pin it to the
            // day on which it was written.
            if (day != Today())
                add("default=" + FormatFixed(day, 6));
        }
        break;
    case ColumnTypePercent:
        if (!c.defaultValue.IsNull() && !isZero(c.defaultValue))
            add("default=" + FormatFixed(VarToReal(c.defaultValue), 0));
        break;
    default:
        break;
    }
    if (!decimalsWritten && c.decimals != 0)
        add("dec places=" + std::to_string(c.decimals));
    if (!maxWritten && c.max != 100)
        add("max=" + ShortNumber(c.max));
    if (!c.unit.empty())
        add("unit=" + c.unit);
    // The rules are left out when they equal what ParseDefinition assumes for a missing key. A
    // changed fallback there needs the same change here, or stored definitions would change
    // meaning.
    if (c.newRule != RuleDefault)
        add("new rule=" + RuleName(c.newRule));
    if (c.cutRule != RuleAsNew)
        add("cut rule=" + RuleName(c.cutRule));
    if (c.joinRule != RuleAsNew)
        add("join rule=" + RuleName(c.joinRule));
    if (c.amendRule != RuleUnchanged)
        add("amend rule=" + RuleName(c.amendRule));
    // This test is by order, not by inequality: a round rule is written if its code lies above
    // RuleRound.
    if (c.roundRule > RuleRound)
        add("round rule=" + RuleName(c.roundRule));
    if (c.calculated)
        add("calculated=yes");
    if (!c.special.empty())
        add("special=" + c.special);
    if (c.areaRelated) {
        add("area related=yes");
        if (c.areax != 1)
            add("areax=" + ShortNumber(c.areax));
    }
    if (c.conditions) {
        // The first condition has no number and the next is condition1, so three of them become
        // condition, condition1 and condition2. ParseDefinition counts in the same way.
        for (int i = 0; i < c.conditions->Count(); ++i)
            add((i == 0 ? std::string("condition") : "condition" + std::to_string(i)) + "=" +
                c.conditions->items[static_cast<size_t>(i)]);
    }
    return text;
}

// Reads the comma-separated form. Missing keys put most settings back to fallbacks, so this
// replaces a definition more than it amends one. A pick list or conditions the column already has
// stay when the text does not mention them.
void Tcolumns::ParseDefinition(int index, const std::string& text) {
    TcolumnRec* column = Column(index);
    if (!column)
        return;
    TcolumnRec& c = *column;
    TstringKeys keys;
    // A definition starts with the bare name, which gets a key here so that it can be read like
    // the rest: "Area,type=integer" becomes "name=Area,type=integer".
    keys.SetCommaText(text.rfind("name=", 0) == 0 ? text : "name=" + text);
    c.name = keys.ReadText("name", std::to_string(index));
    c.caption = keys.ReadText("caption", c.name);
    const std::string typeText = keys.ReadText("type", "text string");
    // The type comes before the other settings because SetType would overwrite the maximum, area
    // settings and rules read below, and because the default text is converted by type.
    c.SetType(TypeFromName(typeText));
    c.subtype = SubtypeOf(typeText);
    if (c.subtype == ColumnSubtypeStyle) {
        const std::string object = keys.ReadText("object", "");
        // A style column with another or no object text gets 0, which stays distinct from the -1
        // of columns that are not styles.
        c.objectKind = object == "polygon" ? 6 : object == "point" ? 1 : object == "line" ? 2 : 0;
    } else {
        c.objectKind = -1;
    }
    c.decimals = keys.ReadInteger("dec places", 0);
    c.max = keys.ReadReal("max", 100);
    c.displayWidth = keys.ReadInteger("display width", 0);
    c.displayOrder = keys.ReadInteger("display order", 0);
    c.min = keys.ReadReal("min", 0);
    c.areaRelated = keys.ReadYesNo("area related", false);
    c.areax = keys.ReadReal("areax", 1);
    c.width = keys.ReadInteger("width", DefaultWidth(c.type));
    // Open-file and folder columns keep the value of "ext" in the unit field; the other columns
    // read "unit".
    c.unit = keys.ReadText(
        c.subtype == ColumnSubtypeOpenFile || c.subtype == ColumnSubtypeFolder ? "ext" : "unit", "");
    c.defaultValue = TextToValueOf(c, keys.ReadText("default", ""));
    // The fallback text matches no entry of the rule table, so a missing key ends as RuleDefault,
    // the value DefinitionTextSep leaves out.
    c.newRule = RuleFromName(keys.ReadText("new rule", "database default"));
    c.cutRule = RuleFromName(keys.ReadText("cut rule", "as new"));
    c.joinRule = RuleFromName(keys.ReadText("join rule", "as new"));
    c.amendRule = RuleFromName(keys.ReadText("amend rule", "unchanged"));
    c.roundRule = RuleFromName(keys.ReadText("round rule", "round"));
    c.calculated = keys.ReadYesNo("calculated", false);
    c.special = keys.ReadText("special", "");
    c.hidden = !keys.ReadYesNo("visible", true);
    c.readOnly = keys.ReadYesNo("readonly", false);
    c.wantTotal = keys.ReadYesNo("want total", false);
    if (keys.HasKey("pick list"))
        c.pickList.LoadFromKeys(keys);
    if (keys.HasKey("condition")) {
        c.conditions = std::make_unique<TstringKeys>();
        c.conditions->Add(keys.ReadText("condition", ""));
        // Reading stops at the first missing number: with condition, condition1 and condition3
        // present, the last one is not read.
        for (int n = 1; keys.HasKey("condition" + std::to_string(n)); ++n)
            c.conditions->Add(keys.ReadText("condition" + std::to_string(n), ""));
    }
}

// Changes one setting and leaves the others, apart from "type". Keys must match exactly, and an
// unknown key is passed over without a sign to the caller. Numbers that do not read become 0, and
// yes/no settings other than "visible" are true for "yes" alone.
void Tcolumns::SetColumnProperty(int index, const std::string& key, const std::string& value) {
    TcolumnRec* column = Column(index);
    if (!column)
        return;
    TcolumnRec& c = *column;
    if (key == "name")
        c.name = value;
    else if (key == "caption")
        c.caption = value;
    else if (key == "special")
        c.special = value;
    else if (key == "type") {
        // SetType resets the rules, maximum, area settings and default value, so "type" has to be
        // set before those keys. "default" and "value" also depend on it, as their text is
        // converted by the type in force at that time.
        c.SetType(TypeFromName(value));
        const int subtype = SubtypeOf(value);
        // A text that names no subtype leaves the former one in place.
        if (subtype != ColumnSubtypeNone)
            c.subtype = subtype;
        // This full name brings 3 decimals when none are set; the synonyms "decimal" and "double"
        // leave them at 0.
        if (value == "decimal number" && c.decimals == 0)
            c.decimals = 3;
    } else if (key == "object") {
        // Other text keeps the object kind as it was, whereas ParseDefinition would make it 0 for
        // a style column.
        if (value == "polygon")
            c.objectKind = 6;
        else if (value == "point")
            c.objectKind = 1;
        else if (value == "line")
            c.objectKind = 2;
    } else if (key == "dec places")
        c.decimals = IntegerOf(value);
    else if (key == "display width")
        c.displayWidth = IntegerOf(value);
    else if (key == "display order")
        c.displayOrder = IntegerOf(value);
    else if (key == "width")
        c.width = IntegerOf(value);
    else if (key == "min")
        c.min = RealOf(value);
    else if (key == "max")
        c.max = RealOf(value);
    else if (key == "areax")
        c.areax = RealOf(value);
    else if (key == "area related")
        c.areaRelated = value == "yes";
    else if (key == "calculated")
        c.calculated = value == "yes";
    else if (key == "readonly")
        c.readOnly = value == "yes";
    else if (key == "want total")
        c.wantTotal = value == "yes";
    else if (key == "visible")
        c.hidden = value == "no";
    else if (key == "ext" || key == "unit")
        c.unit = value;
    else if (key == "default")
        c.defaultValue = TextToValue(index, value);
    else if (key == "value")
        c.value = TextToValue(index, value);
    else if (key == "new rule")
        c.newRule = RuleFromName(value);
    else if (key == "cut rule")
        c.cutRule = RuleFromName(value);
    else if (key == "join rule")
        c.joinRule = RuleFromName(value);
    else if (key == "amend rule")
        c.amendRule = RuleFromName(value);
    else if (key == "round rule")
        c.roundRule = RuleFromName(value);
    else if (key.find("condition") != std::string::npos) {
        if (!c.conditions)
            c.conditions = std::make_unique<TstringKeys>();
        // The number in the key is not looked at: conditions are appended in the order of the
        // calls, and setting the same key twice adds two.
        c.conditions->Add(value);
    } else if (key == "pick list.type") {
        const int kind = PickKindOf(value);
        // An unknown kind keeps the present one, and so does "none", so a pick list cannot be
        // removed through this key.
        if (kind > PickListNone)
            c.pickList.kind = kind;
    } else if (key == "pick list.pick file")
        c.pickList.pickFile = value;
    else if (key == "pick list.pick table")
        c.pickList.pickTable = value;
    else if (key == "pick list.pick field")
        c.pickList.pickField = value;
    else if (key == "pick list.pick choice")
        SplitChoices(value, c.pickList.choices);
    else if (key == "pick list.pick sorted")
        c.pickList.sorted = value == "yes";
}

// The part before the first point chooses the column and the rest is the key, which may contain
// points itself: "Species.pick list.pick file" sets the pick file of Species. A name is tried
// before a number, so a column called "2" wins over the second column.
void Tcolumns::SetPathValue(const std::string& path, const std::string& value) {
    std::string rest = path;
    std::string first;
    nOS::Tos::SplitField(rest, '.', first);
    int index = IndexOfName(first);
    if (index < 0) {
        int32_t number = 0;
        // Requiring plain digits keeps a signed text such as "-3" a name. Digits too large for the
        // integer also fall through to being a name.
        const bool digits = !first.empty() && first.find_first_not_of("0123456789") == std::string::npos;
        if (digits && ParseInteger(first, number)) {
            // Numbers in a path count from 1: "2.width" addresses index 1. "0.width" gives -1, for
            // which SetColumnProperty does nothing.
            index = number - 1;
        } else {
            // IndexOfName has just found no column of this name, so the add goes through and the
            // new column is the last one.
            AddNamedColumn(first);
            index = Count() - 1;
        }
    }
    SetColumnProperty(index, rest, value);
}

// SetType runs first because it resets many of the fields copied after it. The target's owner is
// not touched, and value and conditions stay as the target has them. Source and target must be
// different records.
void Tcolumns::CopyColumn(const TcolumnRec& source, TcolumnRec& target) const {
    target.SetType(source.type);
    target.width = source.width;
    target.decimals = source.decimals;
    target.displayWidth = source.displayWidth;
    target.displayOrder = source.displayOrder;
    target.cutRule = source.cutRule;
    target.joinRule = source.joinRule;
    target.amendRule = source.amendRule;
    target.newRule = source.newRule;
    target.roundRule = source.roundRule;
    target.min = source.min;
    target.max = source.max;
    target.areaRelated = source.areaRelated;
    target.areax = source.areax;
    target.name = source.name;
    // The copy can differ from its source here and in the default value: an empty caption becomes
    // the name, and a null default becomes the default of the type, which for a date is today.
    target.caption = source.caption.empty() ? source.name : source.caption;
    target.offset = source.offset;
    target.special = source.special;
    target.letter = source.letter;
    target.hidden = source.hidden;
    target.unit = source.unit;
    target.defaultValue =
        source.defaultValue.IsNull() ? DefaultValueOfType(source.type) : source.defaultValue;
    target.gradient = source.gradient;
    target.calculated = source.calculated;
    target.readOnly = source.readOnly;
    target.wantTotal = source.wantTotal;
    target.pickList.Assign(source.pickList);
}

// The clone belongs to the caller and has no owner set by this method; AddColumn or Assign fills
// that in when it joins a list.
std::unique_ptr<TcolumnRec> Tcolumns::CloneColumn(const TcolumnRec& source) const {
    auto column = std::make_unique<TcolumnRec>();
    CopyColumn(source, *column);
    return column;
}

// The list is emptied before the other one is read, so the two must be different lists. Display
// orders come from the source columns instead of being numbered anew as in AddColumn.
void Tcolumns::Assign(const Tcolumns& other) {
    m_columns.clear();
    m_namesKnown = false;
    for (const auto& column : other.m_columns) {
        // An empty slot is carried over as an empty slot, which keeps the indexes of the columns
        // behind it the same in both lists.
        std::unique_ptr<TcolumnRec> clone = column ? CloneColumn(*column) : nullptr;
        if (clone)
            clone->owner = this;
        m_columns.push_back(std::move(clone));
    }
}
