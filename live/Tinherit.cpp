// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/Tinherit.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/dates.h"
#include "data/nDataRead.h"
#include "live/nKTmessage.h"
#include "platform/MessageService.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <unordered_map>

namespace {

constexpr uint8_t kPolygon = 2;
// A vertex with this bit set is the last one of its chain.
constexpr uint8_t kPenUp = 0x80;
// Read in place of a missing rule, so that a rule of any text (even "none") counts as given.
const std::string kNoRule = std::string(1, '\x01');

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The leading decimal number of the text; 0 when it starts with none.
long long LeadingNumber(const std::string& text) {
    size_t end = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    // At most 18 digits are converted, because a long long holds any 18-digit number while
    // std::stoll throws on larger overflow. "12a3" gives 12.
    return end == 0 ? 0 : std::stoll(text.substr(0, std::min<size_t>(end, 18)));
}

// The index where the closing run of digits begins: 2 for "3a14". It equals the length when the
// text does not end in a digit, and 0 when it is all digits.
size_t TrailingDigitsStart(const std::string& text) {
    size_t start = text.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
        --start;
    return start;
}

// "3a14" gives 14, and a text without closing digits gives 0. Of a longer run only the last 18
// digits are read, so the conversion cannot overflow.
long long TrailingNumber(const std::string& text) {
    const size_t start = TrailingDigitsStart(text);
    if (start == text.size())
        return 0;
    const std::string digits = text.substr(start);
    return std::stoll(digits.substr(digits.size() > 18 ? digits.size() - 18 : 0));
}

// "dd mmmm yyyy".
std::string TodayText() {
    int year = 0, month = 0, day = 0;
    TodayParts(year, month, day);
    char dayText[8];
    std::snprintf(dayText, sizeof dayText, "%02d", day);
    return std::string(dayText) + " " + MonthName(month) + " " + std::to_string(year);
}

// 1234.500000 becomes "1234.5" and 200.000000 becomes "200". The decimal point stops the loop, so
// zeros before it survive.
std::string NumberText(double value) {
    std::string result = FormatFixed(value, 6);
    // Trailing zeros say nothing in a text column.
    while (!result.empty() && result.back() == '0')
        result.pop_back();
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

// Columns of these kinds are read and written as numbers by WriteArea and by the "add" rule of
// Join.
bool IsNumericKind(int kind) {
    return kind == 3 || kind == 6;
}

// Splits the linked vertices into chains at each pen-up flag. Vertices left over after the last
// flag still form a chain, so an object without a closing flag loses nothing.
void ReadChains(const gobRec& object, TpolyXyValues& chains) {
    chains.clear();
    Txyvalues chain;
    for (const gobNodeRec* vertex = object.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        chain.push_back({vertex->x.ToDouble(), vertex->y.ToDouble()});
        if ((vertex->flag & kPenUp) != 0) {
            chains.push_back(std::move(chain));
            chain.clear();
        }
    }
    if (!chain.empty())
        chains.push_back(std::move(chain));
}

// Copies what Cut needs from the reused object record. The parent, the piece list and the interior
// point keep their defaults; Cut relies on the parent starting out negative.
void FillPolyrec(const gobRec& object, Tpolyrec& polygon) {
    polygon.styleNumber = object.styleNumber;
    polygon.id = GetObjectString(object.id);
    polygon.caption = GetObjectString(object.name);
    ReadChains(object, polygon.chains);
    polygon.minX = object.xmin.ToDouble();
    polygon.minY = object.ymin.ToDouble();
    polygon.maxX = object.xmax.ToDouble();
    polygon.maxY = object.ymax.ToDouble();
    polygon.area = PolygonArea(&object).ToDouble();
}

// Even-odd count of one chain, its closing segment included (a closed ring's is empty).
bool ChainContains(const Txyvalues& chain, double x, double y) {
    bool inside = false;
    const size_t n = chain.size();
    for (size_t i = 0; i < n; ++i) {
        const TxyRec& a = chain[i];
        const TxyRec& b = chain[(i + 1) % n];
        // One end of the span is included and the other is not, so a vertex exactly at x counts
        // for one of its two segments and not twice. A vertical segment never spans, which also
        // keeps the division below from dividing by zero.
        const bool spans = (a.x <= x && b.x > x) || (b.x <= x && a.x > x);
        if (!spans)
            continue;
        const double crossing = a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
        // Only crossings above the point count. For (5, 5) in a square from 0 to 10 the top edge
        // crosses at 10 and toggles once, the bottom edge at 0 does not, so the point is inside.
        if (crossing > y)
            inside = !inside;
    }
    return inside;
}

} // namespace

// Without a rule file the members keep their initial values. Otherwise "current" in [settings]
// names the rule set, and the remaining settings are read from the section of that name.
Tinherit::Tinherit(const std::string& ruleFile) : m_ruleFile(ruleFile) {
    m_haveFile = !ruleFile.empty() && FileIsThere(ruleFile);
    if (!m_haveFile)
        return;
    IniTextOr(ruleFile, "settings", "current", m_setName, "default");
    std::string use;
    IniLowerOr(ruleFile, m_setName, "use", use, "no");
    m_use = use == "yes";
    IniTextOr(ruleFile, m_setName, "link", m_linkName, "ID");
    IniTextOr(ruleFile, m_setName, "default join", m_defaultJoin, "first");
    IniTextOr(ruleFile, m_setName, "default new", m_defaultNew, "0");
    std::string deleteData;
    IniLowerOr(ruleFile, m_setName, "delete data", deleteData, "no");
    m_deleteData = deleteData == "yes";
}

// Inheritance cannot be switched on without a rule file. With one, the choice is also saved in the
// current rule set.
void Tinherit::SetUse(bool on) {
    if (!m_haveFile) {
        m_use = false;
        return;
    }
    m_use = on;
    IniWriteText(m_ruleFile, m_setName, "use", on ? "yes" : "no");
}

// Looks up the rule of one column, with the column name as key. AmendRecord passes kNoRule itself
// as the fallback, to tell a column without a rule from one whose rule is an empty text.
std::string Tinherit::Rule(const std::string& suffix, const std::string& column,
                           const std::string& fallback) const {
    std::string rule;
    IniTextOr(m_ruleFile, RuleSection(suffix), column, rule, kNoRule);
    return rule == kNoRule ? fallback : rule;
}

// m_ids must stay sorted as text and free of duplicates for this binary search. AddId and RemoveId
// keep it so, and NewId also relies on IDs with the same prefix being neighbours.
bool Tinherit::Listed(const std::string& id) const {
    return std::binary_search(m_ids.begin(), m_ids.end(), id);
}

void Tinherit::AddId(const std::string& id) {
    const auto at = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (at == m_ids.end() || *at != id)
        m_ids.insert(at, id);
}

void Tinherit::RemoveId(const std::string& id) {
    const auto at = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (at != m_ids.end() && *at == id)
        m_ids.erase(at);
}

// Walks the table from the start and returns the first record with this ID. It gives -1 for an
// empty ID, a missing table or a missing link column, and callers use that as "no record". The
// result is valid only until records are deleted.
int32_t Tinherit::RecordOf(const std::string& id) const {
    if (m_table == nullptr || m_link < 0 || id.empty())
        return -1;
    const int32_t count = m_table->RecordCount();
    std::string text;
    for (int32_t record = 0; record < count; ++record) {
        m_table->GetText(m_link, record, text);
        if (text == id)
            return record;
    }
    return -1;
}

// Starts work on a table and, when inheritance is on, compares it with the drawing and shows each
// kind of mismatch as its own list. Only the pointer is kept, so the reader must stay alive while
// the other methods are used. With inheritance off the ID list stays empty.
void Tinherit::SetTable(const std::string& drawingFile, nDataRead::TdataRead* reader) {
    m_table = reader;
    m_ids.clear();
    m_faults.clear();
    m_lastMade.clear();
    m_link = reader != nullptr ? reader->ColumnIndex(m_linkName) : -1;
    if (!m_use || reader == nullptr)
        return;
    // Shows the collected faults under one heading and empties the list, so that each check below
    // starts afresh. It shows nothing when there are no faults.
    const auto showFaults = [this](const std::string& heading) {
        if (m_faults.empty())
            return;
        std::string text = heading;
        for (const std::string& fault : m_faults)
            text += "\r" + fault;
        ShowFaults(text);
        m_faults.clear();
    };

    std::string link;
    // Without a link column the loop does not run, and the IDs of the drawing are then reported as
    // lacking records. Records with an empty link are passed over.
    for (int32_t record = 0; m_link >= 0 && record < reader->RecordCount(); ++record) {
        reader->GetText(m_link, record, link);
        if (link.empty())
            continue;
        if (Listed(link))
            m_faults.push_back(link);
        else
            AddId(link);
    }
    showFaults("Duplicate data records found:");

    std::vector<std::string> collected;
    std::set<std::string> seen;
    Tvector drawing;
    if (drawing.Open(drawingFile)) {
        gobRecPtr object = NewObjectRecord();
        while (drawing.ReadObject(object.get())) {
            const std::string id = GetObjectString(object->id);
            // The set finds duplicates and serves the last check, while collected keeps each ID
            // once in drawing order for the two checks between.
            if (!seen.insert(id).second)
                m_faults.push_back(id);
            else
                collected.push_back(id);
        }
        drawing.Close();
    }
    showFaults("Duplicate polygon IDs found:");

    std::string level1, level2, level3;
    for (const std::string& id : collected)
        if (!SplitId(id, level1, level2, level3))
            m_faults.push_back(id);
    showFaults("Invalid polygon IDs found:");

    for (const std::string& id : collected)
        if (!Listed(id))
            m_faults.push_back(id);
    showFaults("Data records missing for polygons:");

    for (const std::string& id : m_ids)
        if (seen.count(id) == 0)
            m_faults.push_back(id);
    showFaults("Polygons missing for data records:");
}

// Splits an ID into digits, one small letter and digits: "12b3" gives "12", "b" and "3". "12B3",
// "12bc3" and "12b" are refused. The three parts are filled in even when the result is false.
bool Tinherit::SplitId(const std::string& id, std::string& level1, std::string& level2, std::string& level3) {
    level1.clear();
    level2.clear();
    level3.clear();
    size_t at = 0;
    while (at < id.size() && std::isdigit(static_cast<unsigned char>(id[at])))
        level1 += id[at++];
    while (at < id.size() && !std::isdigit(static_cast<unsigned char>(id[at])))
        level2 += id[at++];
    level3 = id.substr(at);
    return AllDigits(level1) && level2.size() == 1 && level2[0] >= 'a' && level2[0] <= 'z' &&
           AllDigits(level3);
}

// Makes an ID that is not yet listed and returns its three parts too. With a parent it continues
// the parent's series; without one it opens a new first level. It does not list the ID itself: the
// callers do that once the record exists.
void Tinherit::NewId(const std::string& parentId, std::string& level1, std::string& level2,
                     std::string& level3, std::string& id) const {
    if (!parentId.empty()) {
        // The parent without its closing number: "3a2" gives "3a".
        const std::string prefix = parentId.substr(0, TrailingDigitsStart(parentId));
        auto at = std::lower_bound(m_ids.begin(), m_ids.end(), parentId);
        long long number = 0;
        // Moves to the last neighbour with the same prefix and counts on from its number. If the
        // parent is no longer listed and nothing with its prefix follows, its own number is the
        // start.
        if (at != m_ids.end() && at->compare(0, prefix.size(), prefix) == 0) {
            while (at + 1 != m_ids.end() && (at + 1)->compare(0, prefix.size(), prefix) == 0)
                ++at;
            number = TrailingNumber(*at);
        } else {
            number = TrailingNumber(parentId);
        }
        // The text order is not the number order: "3a10" sorts before "3a9", so the last neighbour
        // is "3a9" and the next number, 10, is taken. The loop steps on to "3a11".
        do
            ++number;
        while (Listed(prefix + std::to_string(number)));
        id = prefix + std::to_string(number);
    } else if (m_ids.empty()) {
        id = "1a1";
    } else {
        // The list is sorted as text, so its last entry need not have the largest number and each
        // entry is looked at. "1a1" and "12b3" lead to "13a1".
        long long largest = 0;
        for (const std::string& entry : m_ids)
            largest = std::max(largest, LeadingNumber(entry));
        id = std::to_string(largest + 1) + "a1";
    }
    SplitId(id, level1, level2, level3);
}

void Tinherit::WriteArea(int column, int32_t record, double value) {
    if (IsNumericKind(m_table->ColumnKind(column)))
        m_table->SetReal(column, record, value);
    else
        m_table->SetText(column, record, NumberText(value));
}

// Adds a record for a polygon without a parent and fills its columns by the "new" rules. The ID is
// returned even when there is no table or link column or the record cannot be added, so the
// polygon can still be named.
std::string Tinherit::NewRecord(std::string& id, double area) {
    std::string level1, level2, level3;
    NewId("", level1, level2, level3, id);
    if (m_table == nullptr || m_link < 0)
        return id;
    const int32_t record = m_table->AppendRecordWithText(m_link, id);
    if (record < 0)
        return id;
    std::string name;
    for (int column = 0; column < m_table->ColumnCount(); ++column) {
        if (column == m_link)
            continue;
        m_table->ColumnName(column, name);
        const std::string rule = Rule("new", name, m_defaultNew);
        // Only the comparison uses small letters. A rule that is none of the words below is
        // written to the column as it was typed.
        const std::string word = Lower(rule);
        if (word == "metres")
            WriteArea(column, record, area);
        else if (word == "hectares")
            WriteArea(column, record, area / 10000.0);
        else if (word == "level 1&2 id")
            m_table->SetText(column, record, level1 + level2);
        else if (word == "level 1 id")
            m_table->SetText(column, record, level1);
        else if (word == "level 2 id")
            m_table->SetText(column, record, level2);
        else if (word == "level 3 id")
            m_table->SetText(column, record, level3);
        else
            m_table->SetText(column, record, rule);
    }
    // Reached only when the record was added, so UndoNewRecord never looks for one that was not
    // made.
    AddId(id);
    m_lastMade = id;
    return id;
}

// Adds a record for a further piece of a cut polygon, with an ID from the parent's series. The ID
// comes back empty when there is no table or link column or the parent record is out of range. The
// parent is read again after the new record is added, so adding must not move existing records.
void Tinherit::CutRecord(int32_t parentRecord, std::string& id, double area) {
    id.clear();
    if (m_table == nullptr || m_link < 0 || parentRecord < 0 || parentRecord >= m_table->RecordCount())
        return;
    std::string parentId;
    m_table->GetText(m_link, parentRecord, parentId);
    std::string level1, level2, level3;
    NewId(parentId, level1, level2, level3, id);
    const int32_t record = m_table->AppendRecordWithText(m_link, id);
    if (record < 0)
        return;
    std::string name;
    for (int column = 0; column < m_table->ColumnCount(); ++column) {
        if (column == m_link)
            continue;
        m_table->ColumnName(column, name);
        // A column without a "cut" rule copies the parent. A rule that is none of the words below
        // leaves the new field as it was created, unlike NewRecord, which writes such a rule as
        // text.
        const std::string word = Lower(Rule("cut", name, "parent value"));
        if (word == "new") {
            m_table->SetText(column, record, Rule("new", name, m_defaultNew));
        } else if (word == "metres") {
            WriteArea(column, record, area);
        } else if (word == "hectares") {
            WriteArea(column, record, area / 10000.0);
        } else if (word == "level 3 id") {
            m_table->SetText(column, record, level3);
        } else if (word == "parent value") {
            TVariant value;
            m_table->GetValue(column, parentRecord, value);
            m_table->SetValue(column, record, value);
        }
    }
    AddId(id);
    m_lastMade = id;
}

// Changes only the columns that have an "amend" rule. The two area words write the new area, and
// any other rule is written as its own text.
void Tinherit::AmendRecord(int32_t record, double area) {
    if (m_table == nullptr || record < 0 || record >= m_table->RecordCount())
        return;
    std::string name;
    for (int column = 0; column < m_table->ColumnCount(); ++column) {
        m_table->ColumnName(column, name);
        const std::string rule = Rule("amend", name, kNoRule);
        if (rule == kNoRule)
            continue;
        const std::string word = Lower(rule);
        if (word == "metres")
            WriteArea(column, record, area);
        else if (word == "hectares")
            WriteArea(column, record, area / 10000.0);
        else
            m_table->SetText(column, record, rule);
    }
}

void Tinherit::AmendFromDrawing(const std::string& file) {
    if (m_table == nullptr || m_link < 0)
        return;
    Tvector drawing;
    if (!drawing.Open(file))
        return;
    // One pass over the table instead of one per object; amending never adds or moves records.
    std::unordered_map<std::string, int32_t> records;
    std::string text;
    // Runs backwards so that, of several records with the same ID, the first overwrites the later
    // ones in the map. That is the record RecordOf would find.
    for (int32_t record = m_table->RecordCount() - 1; record >= 0; --record) {
        m_table->GetText(m_link, record, text);
        records[text] = record;
    }
    gobRecPtr object = NewObjectRecord();
    while (drawing.ReadObject(object.get())) {
        const std::string id = GetObjectString(object->id);
        // Objects without an ID are skipped; otherwise they would match a record whose link is
        // empty.
        if (id.empty())
            continue;
        if (const auto found = records.find(id); found != records.end())
            AmendRecord(found->second, PolygonArea(object.get()).ToDouble());
    }
    drawing.Close();
}

// Either removes the record or, when "delete data" is off, keeps it and marks its columns by the
// "delete" rules. A kept record also keeps its ID in the list, so NewId does not give it out
// again.
void Tinherit::DeleteRecord(int32_t record) {
    if (m_table == nullptr || record < 0 || record >= m_table->RecordCount())
        return;
    if (m_deleteData) {
        std::string id;
        // The ID is read first, because after the deletion this number may stand for another
        // record. It leaves the list only if the deletion succeeds.
        if (m_link >= 0)
            m_table->GetText(m_link, record, id);
        if (m_table->DeleteRecord(record))
            RemoveId(id);
        return;
    }
    std::string name, original;
    for (int column = 0; column < m_table->ColumnCount(); ++column) {
        m_table->ColumnName(column, name);
        std::string rule = Rule("delete", name, "as original");
        if (Lower(rule) == "as original")
            continue;
        m_table->GetText(column, record, original);
        // The old value is put in with a separator behind it: the rule "<original>felled" on the
        // value "oak" gives "oak; felled". The 10 and the 6 below are the lengths of the two
        // marks, and only the first occurrence of each is replaced.
        if (const size_t at = rule.find("<original>"); at != std::string::npos)
            rule.replace(at, 10, original + "; ");
        if (const size_t at = rule.find("<date>"); at != std::string::npos)
            rule.replace(at, 6, TodayText());
        m_table->SetText(column, record, rule);
    }
}

void Tinherit::DeleteEditedRecord() {
    // An empty or unknown editedId gives record -1, which DeleteRecord ignores.
    DeleteRecord(RecordOf(editedId));
    editedId.clear();
}

// Takes back the record last made by NewRecord or CutRecord, one step only. It deletes the record
// outright whatever "delete data" says, and the ID becomes free again. The record is looked up by
// its ID because its number may have changed since it was made.
void Tinherit::UndoNewRecord() {
    if (m_lastMade.empty())
        return;
    const int32_t record = RecordOf(m_lastMade);
    if (record >= 0)
        m_table->DeleteRecord(record);
    RemoveId(m_lastMade);
    m_lastMade.clear();
}

bool Tinherit::Ask(const std::string& caption, const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    return platform::ShowMessageBox(request) == platform::AnswerYes;
}

// Asks before a join when the records differ in columns whose rule is "match", one line per
// column. It returns true without asking when they agree. With a record missing the user may still
// go on, and Join then reports what it could not find.
bool Tinherit::JoinCheck(const std::string& firstId, const std::string& secondId) {
    const std::string caption = "Mismatch found: Continue?";
    const int32_t first = RecordOf(firstId);
    const int32_t second = RecordOf(secondId);
    if (first < 0 || second < 0)
        return Ask(caption, "Data records not found");
    std::string lines, name, a, b;
    for (int column = 0; column < m_table->ColumnCount(); ++column) {
        m_table->ColumnName(column, name);
        if (Lower(Rule("join", name, m_defaultJoin)) != "match")
            continue;
        m_table->GetDisplayText(column, first, a);
        m_table->GetDisplayText(column, second, b);
        if (a == b)
            continue;
        if (!lines.empty())
            lines += "\r";
        lines += name + ": \"" + a + "\"   \"" + b + "\"";
    }
    return lines.empty() || Ask(caption, lines);
}

// Merges the second record into the first, column by column, and then hands the second to
// DeleteRecord, so the "delete" rules apply to it. If either record is missing, each missing one
// is reported and the table is left unchanged.
void Tinherit::Join(const std::string& firstId, const std::string& secondId, double area1, double area2) {
    const int32_t first = RecordOf(firstId);
    const int32_t second = RecordOf(secondId);
    if (first < 0 || second < 0) {
        for (const auto& [id, record] : {std::pair{firstId, first}, std::pair{secondId, second}}) {
            if (record >= 0)
                continue;
            platform::MessageBoxRequest request;
            request.caption = "Error";
            request.text = "data for \"" + id + "\" not found";
            request.icon = platform::MessageIcon::Error;
            platform::ShowMessageBox(request);
        }
        return;
    }
    std::string name, a, b;
    for (int column = 0; column < m_table->ColumnCount(); ++column) {
        if (column == m_link)
            continue;
        m_table->ColumnName(column, name);
        const std::string rule = Rule("join", name, m_defaultJoin);
        const std::string word = Lower(rule);
        if (word == "metres") {
            // Uses the areas given by the caller, not the old column values: 12000 and 8000 give
            // 20000, or 2 in hectares.
            WriteArea(column, first, area1 + area2);
        } else if (word == "hectares") {
            WriteArea(column, first, (area1 + area2) / 10000.0);
        } else if (word == "second") {
            TVariant value;
            m_table->GetValue(column, second, value);
            m_table->SetValue(column, first, value);
        } else if (word == "add") {
            // Texts are strung together, "oak" and "ash" giving "oak; ash", and an empty first
            // value takes the second alone. Numbers are summed. Columns of other kinds keep the
            // first record's value.
            const int kind = m_table->ColumnKind(column);
            if (kind == 1) {
                m_table->GetText(column, first, a);
                m_table->GetText(column, second, b);
                m_table->SetText(column, first, a.empty() ? b : a + "; " + b);
            } else if (IsNumericKind(kind)) {
                m_table->SetReal(column, first,
                                 m_table->GetNumber(column, first) + m_table->GetNumber(column, second));
            }
        } else if (word == "new") {
            m_table->SetText(column, first, Rule("new", name, m_defaultNew));
        }
        // "first", "match" and any other rule keep the first record's value.
    }
    // Must come last: the rules above still read the second record, and a deletion may shift the
    // record numbers.
    DeleteRecord(second);
}

// The first chain is the outline and the others are holes, so a point inside any later chain is
// outside the polygon. Without chains nothing is inside.
bool Tinherit::InsidePolygon(const TpolyXyValues& chains, double x, double y) {
    if (chains.empty() || !ChainContains(chains[0], x, y))
        return false;
    for (size_t i = 1; i < chains.size(); ++i)
        if (ChainContains(chains[i], x, y))
            return false;
    return true;
}

// Gives the pieces of cut polygons their IDs and data. It reads the wholes, then matches each
// piece to the whole it lies in, then updates the table, and last copies the pieces file to the
// output with the new IDs. It returns false when a file cannot be opened or created or an object
// cannot be written.
bool Tinherit::Cut(const std::string& wholeFile, const std::string& piecesFile,
                   const std::string& outputFile) {
    std::vector<Tpolyrec> wholes;
    {
        Tvector in;
        if (!in.Open(wholeFile))
            return false;
        gobRecPtr object = NewObjectRecord();
        while (in.ReadObject(object.get())) {
            if (object->kind != kPolygon)
                continue;
            wholes.emplace_back();
            FillPolyrec(*object, wholes.back());
        }
        in.Close();
    }
    // One entry per object of the pieces file; only polygons take part.
    std::vector<Tpolyrec> pieces;
    std::vector<bool> isPolygon;
    {
        Tvector in;
        if (!in.Open(piecesFile))
            return false;
        gobRecPtr object = NewObjectRecord();
        const Ttrig trig;
        while (in.ReadObject(object.get())) {
            // Other objects get an entry too, so that the index equals the object's place in the
            // file. The copying loop at the end depends on this.
            pieces.emplace_back();
            isPolygon.push_back(object->kind == kPolygon);
            Tpolyrec& piece = pieces.back();
            FillPolyrec(*object, piece);
            if (object->kind != kPolygon)
                continue;
            // One point inside the piece decides for all of it, since a piece is expected to lie
            // within a single whole.
            trig.LabelPoint(piece.interiorX, piece.interiorY, piece.chains);
            // The search stops at the first whole that contains the point, because parent is then
            // no longer negative.
            for (size_t w = 0; w < wholes.size() && piece.parent < 0; ++w) {
                Tpolyrec& whole = wholes[w];
                // The bounding box is tested first, to spare most wholes the walk along their
                // chains.
                if (piece.interiorX < whole.minX || piece.interiorX > whole.maxX ||
                    piece.interiorY < whole.minY || piece.interiorY > whole.maxY)
                    continue;
                if (!InsidePolygon(whole.chains, piece.interiorX, piece.interiorY))
                    continue;
                piece.parent = static_cast<int>(w);
                whole.pieces.push_back(static_cast<int>(pieces.size() - 1));
                piece.styleNumber = whole.styleNumber;
            }
        }
        in.Close();
    }

    // Pieces that lie in no whole get records of their own, each under a new first-level number.
    for (size_t p = 0; p < pieces.size(); ++p) {
        if (!isPolygon[p] || pieces[p].parent >= 0)
            continue;
        std::string id;
        NewRecord(id, pieces[p].area);
        pieces[p].id = id;
        pieces[p].caption = id;
    }
    for (const Tpolyrec& whole : wholes) {
        const int32_t record = RecordOf(whole.id);
        // If the whole has no record, its pieces keep the ID and caption they had in the pieces
        // file.
        if (whole.pieces.empty() || record < 0)
            continue;
        for (size_t i = 0; i < whole.pieces.size(); ++i) {
            Tpolyrec& piece = pieces[static_cast<size_t>(whole.pieces[i])];
            // The first piece takes over the ID and record of the whole, and the others get new
            // records. It is amended before the others copy it, so "parent value" columns receive
            // the amended values. A whole "3a1" in three pieces gives "3a1", "3a2" and "3a3" if
            // those are free.
            if (i == 0) {
                piece.id = whole.id;
                AmendRecord(record, piece.area);
            } else {
                CutRecord(record, piece.id, piece.area);
            }
            piece.caption = piece.id;
        }
    }

    Tvector in;
    if (!in.Open(piecesFile))
        return false;
    Tvector out;
    if (!out.CreateFile(outputFile)) {
        in.Close();
        return false;
    }
    bool written = true;
    gobRecPtr object = NewObjectRecord();
    // The second reading returns the objects in the same order, so p finds each one's entry.
    // Objects that are not polygons are copied as they are.
    for (size_t p = 0; in.ReadObject(object.get()); ++p) {
        if (p < pieces.size() && isPolygon[p]) {
            SetObjectString(object->id, pieces[p].id);
            SetObjectString(object->name, pieces[p].caption);
            object->styleNumber = pieces[p].styleNumber;
        }
        // The write stands before the &&, so after one failure the remaining objects are still
        // written while the result stays false.
        written = out.WriteObject(object.get()) && written;
    }
    in.Close();
    out.Close();
    return written;
}

void Tinherit::ShowFaults(const std::string& text) {
    Tmessagenote frame;
    ShowMessageList(&frame, "Error", text);
}
