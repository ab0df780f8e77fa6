// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_spagFile.h"

#include "base/LogBook.h"
#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "data/af_strings.h"
#include "geometry/ag_spagMake.h"
#include "platform/PlainText.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <utility>

namespace {

std::string Trimmed(const std::string& text) {
    return platform::Trim(text, platform::kBlankAndTab);
}

// Strips a single surrounding pair. A lone quote character stays as it is, because the size test
// keeps it from counting as both opening and closing quote.
std::string Unquoted(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

// Text that doesn't parse reads as 0 instead of stopping the load, so callers that need a finite
// number test the result themselves.
double RealOf(const std::string& text) {
    double value = 0;
    if (!ParseReal(Trimmed(text), value))
        return 0;
    return value;
}

// Guards the cast to int32_t, which is undefined for a value out of range. NaN and the infinities
// fail, and so do both 2147483647 and -2147483648, since the bound is strict.
bool FitsInteger(double value) {
    return std::isfinite(value) && std::fabs(value) < 2147483647.0;
}

// The key=value pairs of one line of [links], [polygons] or [islands]; a piece without "="
// belongs, with its comma, to the value before it, so that a list of link numbers stays one value.
TstringKeys CommaKeysOf(const std::string& text) {
    TstringKeys keys;
    keys.SetCommaText(text);
    return keys;
}

// The entries of a section in key order. A key given twice reads the first one's value, as the
// profile functions read it. Values are trimmed and, unless kept raw, lose surrounding quotes;
// the attribute sections keep them, as their fields are quoted one by one.
std::vector<std::pair<std::string, std::string>> SectionEntries(const std::string& section,
                                                                const std::string& path, bool raw = false) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& line : platform::GetPrivateProfileSection(section, path)) {
        // Only the first "=" separates key from value, so a value may hold further ones, as the
        // pairs in [links] and [polygons] do.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string value = Trimmed(line.substr(equals + 1));
        entries.emplace_back(Trimmed(line.substr(0, equals)), raw ? value : Unquoted(value));
    }
    // A repeated key keeps its own place in the list and only its value is replaced: 0=a, 1=b, 0=c
    // becomes a, b, a. Callers number links and polygons by position, so dropping the repeat would
    // shift every number after it.
    std::unordered_map<std::string, size_t> first;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto found = first.emplace(LowerText(entries[i].first), i);
        if (!found.second)
            entries[i].second = entries[found.first->second].second;
    }
    return entries;
}

// The shared tolerance is 0 for the time of a load and 1e-7 afterwards, whatever way it ends.
class ExactComparisons {
public:
    ExactComparisons() { SharedTrig().Tolerance = 0; }
    ~ExactComparisons() { SharedTrig().Tolerance = 1e-7; }
    ExactComparisons(const ExactComparisons&) = delete;
    ExactComparisons& operator=(const ExactComparisons&) = delete;
};

// Through the file layer, as the profile functions read the sections: a stored path with "\"
// or in another case names the same file for both.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    // False means the file could not be opened; an empty file answers true and adds no lines.
    int handle = -1;
    if (!OpenToRead(handle, path))
        return false;
    std::string line;
    while (ReadTextLine(handle, line))
        lines.push_back(line);
    CloseFileHandle(handle);
    return true;
}

// One book for the whole process, created on first use. Loads only add to it, so entries from
// several files pile up until `ClearTopologyFileLogLines`.
TlogBook& Log() {
    static TlogBook book;
    return book;
}

} // namespace

const std::vector<std::string>& TopologyFileLogLines() {
    return Log().Lines();
}

void ClearTopologyFileLogLines() {
    Log().Clear();
}

TspagFile::TspagFile() {
    SetUnits("mm");
}

// `UnitScale` is the number of file units in one unit of the topology, and `Load` divides by it:
// with "mm", 2500 becomes 2.5. Unknown text is kept in `Units` but scales like "mm".
void TspagFile::SetUnits(const std::string& text) {
    Units = LowerText(text);
    if (Units == "m")
        UnitScale = 1;
    else if (Units == "km")
        UnitScale = 0.001;
    else if (Units == "micro degrees")
        UnitScale = 1000000;
    else
        UnitScale = 1000;
}

// The value is stored before the callback runs, so a handler that reads `Progress` sees the new
// one.
void TspagFile::SetProgress(int32_t value) {
    Progress = value;
    if (OnProgress)
        OnProgress(value);
}

bool TspagFile::Cancelled() const {
    return OnCancel && OnCancel() == 1;
}

// The previous topology is given up even when the load fails: `Spag` is then null and `Next`
// answers false at once. A successful load starts `Next` again at the first polygon.
bool TspagFile::Open(const std::string& path) {
    Spag = Load(path);
    m_nextPolygon = 0;
    return Spag != nullptr;
}

// Reads the vertices, header and attribute table, then feeds links, polygons and islands to a
// `TspagMake`, in that order because the later ones name links and polygons by position. Polygon
// texts are filled in last, on the finished topology. Members such as `Units`, `Header` and
// `Table` are overwritten along the way, so a refusal further on leaves them holding the refused
// file's values.
std::unique_ptr<Tspag2> TspagFile::Load(const std::string& path) {
    ErrorText.clear();
    // Must outlive `make` and the `Bounds` call, so that the whole build runs with the zero
    // tolerance.
    ExactComparisons exact;
    SetProgress(1);
    const std::string name = FileNameOf(path);
    auto refuse = [&](const std::string& fault) -> std::unique_ptr<Tspag2> {
        ErrorText = name + ": " + fault;
        SetProgress(100);
        return nullptr;
    };
    auto cancelled = [&]() -> std::unique_ptr<Tspag2> {
        ErrorText = name + ": the load was cancelled";
        SetProgress(100);
        return nullptr;
    };

    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return refuse("the file cannot be read");
    Txyvalues vertices;
    // The header must match exactly, and everything after it up to the end of the file is taken as
    // vertices, so this section has to come last. A vertex is known by its position, not its key:
    // 7=1500,2500 as the first line is vertex 0. Blank lines take no number.
    const auto header = std::find(lines.begin(), lines.end(), "[vertices]");
    if (header != lines.end())
        for (auto line = std::next(header); line != lines.end(); ++line) {
            if (Trimmed(*line).empty())
                continue;
            const size_t equals = line->find('=');
            std::string rest = equals == std::string::npos ? *line : line->substr(equals + 1);
            const std::string x = SplitFirstComma(rest);
            vertices.push_back({RealOf(x), RealOf(rest)});
        }

    if (Cancelled())
        return cancelled();
    const auto headerEntries = SectionEntries("header", path);
    // The key must be passed in lower case. The pointer refers into `headerEntries`, and null
    // means the key is absent.
    auto headerValue = [&](const std::string& key) -> const std::string* {
        for (const auto& entry : headerEntries)
            if (LowerText(entry.first) == key)
                return &entry.second;
        return nullptr;
    };
    const std::string* units = headerValue("units");
    // Has to precede the bounds and the links, whose coordinates are divided by `UnitScale`.
    SetUnits(units ? *units : "mm");
    Header = platform::GetPrivateProfileSection("header", path);
    Sections = platform::GetPrivateProfileSectionNames(path);
    // A file without [columns] must not keep the table of an earlier load.
    Table.reset();
    if (platform::ProfileSectionExists(path, "columns")) {
        const auto columns = SectionEntries("columns", path, true);
        auto table = std::make_unique<Ttable>();
        table->Columns.SetCount(static_cast<int>(columns.size()));
        for (size_t c = 0; c < columns.size(); ++c)
            table->Columns.ParseDefinition(static_cast<int>(c), "name=" + columns[c].second);
        const auto records = SectionEntries("records", path, true);
        std::vector<std::string> recordLines;
        for (const auto& [key, value] : records)
            recordLines.push_back(key + "=" + value);
        // Faulty cells don't refuse the load. They are collected from the raw lines, and the log
        // entry is written after `LoadRecords` so that it can quote what the table really stored.
        const auto faults = table->CellFaults(recordLines);
        table->LoadRecords(recordLines);
        for (const Ttable::CellFault& fault : faults) {
            std::string stored;
            table->GetText(fault.column, table->FindOrAdd(fault.key), stored);
            Log().Add(name + ": [records] \"" + fault.key + "\", column \"" +
                      table->Columns.ColumnName(fault.column) + "\": \"" + fault.text + "\" " + fault.reason +
                      "; read as " + stored);
        }
        Table = std::move(table);
    }

    if (Cancelled())
        return cancelled();
    const std::string* projection = headerValue("projection");
    Projection = projection ? *projection : std::string();
    ViewLines.clear();
    if (const std::string* view = headerValue("view")) {
        ViewLines.push_back(*view);
        for (const auto& entry : SectionEntries("context", path))
            ViewLines.push_back(entry.second);
    }
    const std::string* bounds = headerValue("bounds");
    if (!bounds)
        return refuse("[header] has no \"bounds\"");
    std::string boundsRest = *bounds;
    // Only the first two numbers of the bounds are used, as the origin to which every vertex is
    // added.
    const double originX = RealOf(SplitFirstComma(boundsRest)) / UnitScale;
    const double originY = RealOf(SplitFirstComma(boundsRest)) / UnitScale;
    if (!std::isfinite(originX) || !std::isfinite(originY))
        return refuse("[header] \"bounds\": the origin is out of range");

    TspagMake make;
    const auto links = SectionEntries("links", path);
    for (size_t k = 0; k < links.size(); ++k) {
        if (Cancelled())
            return cancelled();
        // Links take progress from 1 to 50: link 50 of 100 gives 24.5, rounded to 25, plus 1 is
        // 26.
        SetProgress(static_cast<int32_t>(std::lround(static_cast<double>(k) / links.size() * 49)) + 1);
        const TstringKeys keys = CommaKeysOf(links[k].second);
        const double start = std::nearbyint(keys.ReadReal("start", 0));
        const double finish = std::nearbyint(keys.ReadReal("finish", 0));
        // Written as a negated condition so that NaN, which fails every comparison, is refused as
        // well. With 10 vertices a finish of 9 passes and 10 doesn't. It also makes the casts and
        // the indexing below valid.
        if (!(start >= 0 && start <= finish && finish < static_cast<double>(vertices.size())))
            return refuse("[links] \"" + links[k].first + "\": the vertices " + NumberText(start) + " to " +
                          NumberText(finish) + " are not among the " + std::to_string(vertices.size()) +
                          " vertices");
        Txyvalues chain;
        for (size_t i = static_cast<size_t>(start); i <= static_cast<size_t>(finish); ++i) {
            // In "mm" with an origin of 4000, a stored x of 2500 becomes 4002.5.
            const TxyRec point{vertices[i].x / UnitScale + originX, vertices[i].y / UnitScale + originY};
            if (!std::isfinite(point.x) || !std::isfinite(point.y))
                return refuse("[links] \"" + links[k].first + "\": vertex " + std::to_string(i) +
                              " is out of range");
            chain.push_back(point);
        }
        make.AddLink(chain, static_cast<int32_t>(k));
    }

    // Signed 1-based link numbers; false (with the fault) for one that names no link.
    auto linkNumbers = [&](const TstringKeys& keys, TiList& numbers, std::string& fault) {
        // Empty fields are skipped, so 3,,-4 gives 3 and -4. With 5 links, -5 is accepted while 0
        // and 6 are faults. The smallest int32_t is ruled out before `std::abs`, which would
        // overflow on it.
        std::string rest = keys.ReadText("links", "");
        while (!rest.empty()) {
            const std::string field = SplitFirstComma(rest);
            if (field.empty())
                continue;
            int32_t number = 0;
            if (!ParseInteger(field, number) || number == 0 ||
                number == std::numeric_limits<int32_t>::min() ||
                std::abs(number) > static_cast<int32_t>(links.size())) {
                fault = "link " + field + " is not among the " + std::to_string(links.size()) + " links";
                return false;
            }
            numbers.push_back(number);
        }
        return true;
    };

    const auto polygons = SectionEntries("polygons", path);
    std::vector<TstringKeys> polygonKeys;
    for (size_t k = 0; k < polygons.size(); ++k) {
        if (Cancelled())
            return cancelled();
        SetProgress(static_cast<int32_t>(std::lround(static_cast<double>(k) / polygons.size() * 40)) + 50);
        // Kept for the pass after `Finish`, which matches these keys to the built polygons by
        // index.
        polygonKeys.push_back(CommaKeysOf(polygons[k].second));
        TiList numbers;
        std::string fault;
        if (!linkNumbers(polygonKeys.back(), numbers, fault))
            return refuse("[polygons] \"" + polygons[k].first + "\": " + fault);
        const double uid = std::nearbyint(polygonKeys.back().ReadReal("uid", 0));
        if (!FitsInteger(uid))
            return refuse("[polygons] \"" + polygons[k].first + "\": the uid is out of range");
        make.AddPolygon(numbers, static_cast<int32_t>(uid));
    }

    const auto islands = SectionEntries("islands", path);
    for (size_t k = 0; k < islands.size(); ++k) {
        if (Cancelled())
            return cancelled();
        const TstringKeys keys = CommaKeysOf(islands[k].second);
        TiList numbers;
        std::string fault;
        if (!linkNumbers(keys, numbers, fault))
            return refuse("[islands] \"" + islands[k].first + "\": " + fault);
        // Both keys hold the 0-based position of a polygon in [polygons], not that polygon's own
        // uid; "uid" wins when both are present, and -1 means no parent.
        double parent = -1;
        if (keys.HasKey("uid"))
            parent = std::nearbyint(keys.ReadReal("uid", -1));
        else if (keys.HasKey("parent"))
            parent = std::nearbyint(keys.ReadReal("parent", -1));
        if (!(parent == -1 || (parent >= 0 && parent < static_cast<double>(polygons.size()))))
            return refuse("[islands] \"" + islands[k].first + "\": polygon " + NumberText(parent) +
                          " is not among the " + std::to_string(polygons.size()) + " polygons");
        make.AddIsland(numbers, static_cast<int32_t>(parent));
    }

    if (Cancelled())
        return cancelled();
    std::unique_ptr<Tspag2> topology = make.Finish();
    SetProgress(95);
    topology->Bounds();
    // Cancelling no longer discards the load here: the topology is returned, and the polygons not
    // yet reached go without their texts.
    for (size_t k = 0; k < polygonKeys.size() && k < topology->Polygons.size(); ++k) {
        if (Cancelled())
            break;
        const TstringKeys& keys = polygonKeys[k];
        Tloop& polygon = topology->Polygons[k];
        polygon.Sid = keys.ReadText("sid", "");
        // A comma can reach this value because a piece without "=" joins the one before it:
        // sid=A,12 is read as A,12 and stored as A!12.
        std::replace(polygon.Sid.begin(), polygon.Sid.end(), ',', '!');
        polygon.Feature = keys.ReadText("feature", "");
        polygon.Caption = keys.ReadText("caption", "");
        polygon.Url = keys.ReadText("url", "");
        if (keys.HasKey("label location")) {
            std::string rest = keys.ReadText("label location", "");
            // Scaled like the vertices, but the origin is not added.
            for (size_t i = 0; i < 4; ++i)
                polygon.labelPlacement[i] = RealOf(SplitFirstComma(rest)) / UnitScale;
        }
    }
    SetProgress(100);
    return topology;
}

// Steps through the polygons in index order, copying the current one into the `Current` members
// and, if set, into `Shape`, whose first chain is then the outer ring and the others its islands.
// Past the end it resets the `Current` members, leaves `Shape` as it was and keeps answering false
// until the next `Open`.
bool TspagFile::Next() {
    if (Spag && m_nextPolygon < Spag->PolygonCount()) {
        const Tloop& polygon = Spag->Polygons[static_cast<size_t>(m_nextPolygon)];
        if (Shape) {
            Shape->kind = 6;
            Shape->chains = polygon.chains;
        }
        CurrentId = polygon.uid;
        CurrentFeature = polygon.Feature;
        CurrentCaption = polygon.Caption;
        ++m_nextPolygon;
        return true;
    }
    CurrentId = -1;
    CurrentFeature.clear();
    CurrentCaption.clear();
    return false;
}
