// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_GML.h"

#include "base/NumberFormat.h"
#include "platform/PlainText.h"
#include "vector/af_Read.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <set>

namespace av_GML {

namespace {

// Reads vector features from GML with osgb tags, held whole in memory. Open loads the stream,
// collects the class names line by line and finds the extents; after that each ReadObject call
// gives the next feature that passes the filters. ReadMember looks for a member's opening tag,
// ReadFeature fills the object up to the matching closing tag, and both take tags and texts in
// turn from ReadTag. They share m_position, so a read moves the place where the next one starts,
// and m_coordinates, which holds the pairs of the latest coordinate list.
constexpr double ExtentStart = 2147483647.0;

const char* const MemberTags[] = {"<osgb:boundaryMember>", "<osgb:topographicMember>",
                                  "<osgb:cartographicMember>"};

bool IsOneOf(std::string_view tag, std::initializer_list<std::string_view> tags) {
    for (const std::string_view each : tags) {
        if (tag == each)
            return true;
    }
    return false;
}

// Replaces the five named entities in a single pass from left to right. Replaced text is not
// looked at again, so "&amp;lt;" becomes "&lt;" and not "<". Other entities, such as numeric ones,
// are copied as they stand.
std::string DecodeEntities(std::string_view text) {
    if (text.find('&') == std::string_view::npos)
        return std::string(text);
    static const std::pair<const char*, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [name, character] : entities) {
                const std::string_view entity(name);
                if (text.substr(i).starts_with(entity)) {
                    decoded += character;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            decoded += text[i++];
    }
    return decoded;
}

// The text of a line after an opening tag at its start, up to the next "<".
std::string TextAfter(std::string_view line, std::string_view tag) {
    // The caller must have found the tag at the start of the line, since substr throws when the
    // tag is longer than the line. With no "<" behind it, the whole rest of the line is the text.
    const std::string_view rest = line.substr(tag.size());
    return DecodeEntities(rest.substr(0, rest.find('<')));
}

// A coordinate as the general number reader gives it (read in extended precision, then rounded
// to a double). Up to nineteen digits with an optional sign and fraction are read here: their
// whole number and the power of ten are exact in extended precision, so the quotient is the
// correctly rounded extended value the general reader finds too.
double CoordinateValue(std::string_view text) {
    static constexpr long double kPowersOfTen[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                                   1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                                   1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L};
    static_assert(std::numeric_limits<long double>::digits >= 64);
    // Digits on both sides of the point go into one whole number, and fraction counts those behind
    // it: "-123.45" gives 12345 with a fraction of 2, so 12345 / 100, negated, is -123.45. A
    // leading "+" or a blank stops the scan early and leaves the text to the general reader.
    const bool negative = !text.empty() && text[0] == '-';
    size_t at = negative ? 1 : 0;
    uint64_t whole = 0;
    size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        whole = whole * 10 + static_cast<uint64_t>(text[at] - '0');
        ++at;
        ++digits;
    }
    size_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            whole = whole * 10 + static_cast<uint64_t>(text[at] - '0');
            ++at;
            ++fraction;
        }
        // Clearing the count sends a number that ends in its point, such as "12.", to the general
        // reader.
        if (fraction == 0)
            digits = 0;
    }
    // Nineteen digits cannot overflow 64 bits.
    if (at != text.size() || digits == 0 || digits + fraction > 19)
        return static_cast<double>(NumberOrZero(std::string(text)));
    const long double quotient = static_cast<long double>(whole) / kPowersOfTen[fraction];
    return static_cast<double>(negative ? -quotient : quotient);
}

// Joins the parts with points and leaves out an empty group or term: "Land", "" and "Outline" give
// "Land.Outline".
std::string ClassOf(const std::string& theme, const std::string& group, const std::string& term) {
    std::string joined = theme;
    if (!group.empty())
        joined += "." + group;
    if (!term.empty())
        joined += "." + term;
    return joined;
}

} // namespace

bool Tgml::Open(const std::string& fileName) {
    af_Read::Tread file;
    file.windowLimit = 0;
    if (!file.Open(fileName))
        return false;
    m_stream.assign(static_cast<size_t>(file.Size()), '\0');
    file.ReadBytes(m_stream.data(), file.Size());
    // The class scan works on the text directly and leaves m_position alone. ReadQueryExtent does
    // move it, so the position must be set to the start before, and is left where the first
    // ReadObject is to go on.
    BuildClassList(m_stream);
    m_position = 0;
    ReadQueryExtent();
    return true;
}

// Works by lines, not by ReadTag: a tag counts only at the start of a trimmed line, and its text
// must stand on that same line. The class is joined when the member's closing tag is met, from the
// theme, group and term gathered until then.
void Tgml::BuildClassList(const std::string& text) {
    std::set<std::string> classes;
    std::string theme, group, term;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = platform::TrimmedView(std::string_view(text).substr(start, end - start),
                                                            platform::kControlsAndBlank);
        start = end + 1;
        if (line.starts_with("<osgb:topographicMember>") || line.starts_with("<osgb:cartographicMember>")) {
            theme.clear();
            group.clear();
            term.clear();
        } else if (line.starts_with("<osgb:theme>")) {
            // The first theme with a text is kept; for the group and the term below, the last one
            // met counts.
            if (theme.empty())
                theme = TextAfter(line, "<osgb:theme>");
        } else if (line.starts_with("<osgb:descriptiveGroup>")) {
            group = TextAfter(line, "<osgb:descriptiveGroup>");
        } else if (line.starts_with("<osgb:descriptiveTerm>")) {
            term = TextAfter(line, "<osgb:descriptiveTerm>");
        } else if (line.starts_with("</osgb:topographicMember>") ||
                   line.starts_with("</osgb:cartographicMember>") ||
                   line.starts_with("</osgb:boundaryMember>")) {
            // The set drops duplicates and keeps the names sorted, so m_classList comes out in
            // that order.
            classes.insert(ClassOf(theme, group, term));
        }
    }
    m_classList.assign(classes.begin(), classes.end());
}

// Measured by the bytes passed in the stream, not by features; an empty stream gives 0 instead of
// dividing by zero.
double Tgml::PercentDone() const {
    return m_stream.empty() ? 0
                            : 100.0 * static_cast<double>(m_position) / static_cast<double>(m_stream.size());
}

// Gives the next piece of the stream: a tag with its brackets, or the text between two tags.
// "<a>12</a>" comes as "<a>", "12" and "</a>". Tabs and line breaks are dropped wherever they
// stand, so a tag broken over two lines still compares equal; blanks are kept.
bool Tgml::ReadTag(std::string& text) {
    // Bytes that end a run taken in at once: the tag marks and the controls that are dropped.
    static constexpr auto kStops = [] {
        std::array<bool, 256> stops{};
        for (const unsigned char c : {'<', '>', '\t', '\n', '\r'})
            stops[c] = true;
        return stops;
    }();
    text.clear();
    const size_t size = m_stream.size();
    while (m_position < size) {
        const char c = m_stream[m_position];
        if (c == '\t' || c == '\n' || c == '\r') {
            ++m_position;
            continue;
        }
        // A "<" behind gathered text starts the next tag; it is not consumed, so the next call
        // begins with it.
        if (c == '<' && !text.empty())
            return true;
        if (c == '>') {
            text += c;
            ++m_position;
            return true;
        }
        size_t end = m_position + 1;
        while (end < size && !kStops[static_cast<unsigned char>(m_stream[end])])
            ++end;
        text.append(m_stream, m_position, end - m_position);
        m_position = end;
    }
    // The stream may end without a closing mark; what was gathered is still handed out, and the
    // call after that gives false.
    return !text.empty();
}

// Looks ahead before reading: when a tag comes next, the element is empty and the position stays
// put. Otherwise the closing tag would be swallowed, and ReadFeature could miss the end of its
// member.
std::string Tgml::FollowingText() {
    size_t next = m_position;
    while (next < m_stream.size() &&
           (m_stream[next] == '\t' || m_stream[next] == '\n' || m_stream[next] == '\r'))
        ++next;
    if (next >= m_stream.size() || m_stream[next] == '<')
        return {};
    std::string text;
    ReadTag(text);
    return DecodeEntities(text);
}

// Fills m_coordinates from a list of pairs parted by blanks, replacing the previous list. A part
// without a comma ends the list, and the points read before it are kept.
void Tgml::ReadCoordinates() {
    m_coordinates.clear();
    std::string text;
    if (!ReadTag(text))
        return;
    if (text.starts_with("<")) {
        if (!ReadTag(text))
            return;
    }
    const std::string_view pairs = text;
    size_t i = 0;
    while (i < pairs.size()) {
        while (i < pairs.size() && pairs[i] == ' ')
            ++i;
        if (i >= pairs.size())
            break;
        const size_t end = std::min(pairs.find(' ', i), pairs.size());
        const std::string_view part = pairs.substr(i, end - i);
        i = end;
        const size_t comma = part.find(',');
        if (comma == std::string_view::npos)
            break;
        // A second comma ends the y value, so "10,20,5" gives x 10 and y 20 and the third value is
        // ignored.
        const size_t second = part.find(',', comma + 1);
        const std::string_view yText = part.substr(
            comma + 1, second == std::string_view::npos ? std::string_view::npos : second - comma - 1);
        const double x = CoordinateValue(part.substr(0, comma));
        const double y = CoordinateValue(yText);
        // The divisor is applied here, so the extents and the features come out in the same scale.
        m_coordinates.push_back({x / divisor, y / divisor});
    }
}

// Prefers the extent the file declares and otherwise works it out from the features. With neither,
// the extents stay 0.
void Tgml::ReadQueryExtent() {
    m_minX = m_minY = m_maxX = m_maxY = 0;
    std::string tag;
    bool found = false;
    while (ReadTag(tag)) {
        if (tag == "<osgb:queryExtent>") {
            found = true;
            break;
        }
    }
    if (found) {
        while (ReadTag(tag) && tag != "</osgb:queryExtent>") {
            if (tag != "<gml:coordinates>")
                continue;
            ReadCoordinates();
            // Two points are taken as the lower and the upper corner in that order, without
            // sorting them.
            if (m_coordinates.size() == 2) {
                m_minX = m_coordinates[0].x;
                m_minY = m_coordinates[0].y;
                m_maxX = m_coordinates[1].x;
                m_maxY = m_coordinates[1].y;
            } else if (!m_coordinates.empty()) {
                // For another number of points their bounding box is taken. It starts inside out,
                // so the first point replaces the starting values as long as coordinates stay
                // within ExtentStart.
                m_minX = m_minY = ExtentStart;
                m_maxX = m_maxY = -ExtentStart;
                for (const TxyRec& point : m_coordinates) {
                    m_minX = std::min(m_minX, point.x);
                    m_minY = std::min(m_minY, point.y);
                    m_maxX = std::max(m_maxX, point.x);
                    m_maxY = std::max(m_maxY, point.y);
                }
            }
        }
        return;
    }
    // Without a query extent the features themselves give the extents, from the start.
    m_position = 0;
    // This pass goes through ReadObject, so the line, polygon and theme filters in force at this
    // time also decide which features count.
    TvecObject object;
    bool first = true;
    // The callback is taken out during this pass, as ReadMember would otherwise report progress
    // for a reading the caller has not begun; it is put back afterwards.
    const auto report = std::move(progress);
    progress = nullptr;
    while (ReadObject(object)) {
        if (object.ChainCount() == 0)
            continue;
        if (first) {
            m_minX = object.MinX();
            m_minY = object.MinY();
            m_maxX = object.MaxX();
            m_maxY = object.MaxY();
            first = false;
            continue;
        }
        m_minX = std::min(m_minX, object.MinX());
        m_minY = std::min(m_minY, object.MinY());
        m_maxX = std::max(m_maxX, object.MaxX());
        m_maxY = std::max(m_maxY, object.MaxY());
    }
    progress = report;
    // The pass ran to the end of the stream, so without this the first ReadObject would find
    // nothing.
    m_position = 0;
}

void Tgml::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
}

// Takes tags until endTag and fills the object as they come, so where a tag is repeated the later
// one mostly wins. Kind -1 remains when no geometry tag is met. If the stream ends first, the
// object keeps what was read so far.
void Tgml::ReadFeature(TvecObject& object, const std::string& endTag) {
    object.idText = "0";
    object.SetKind(-1);
    int32_t chain = 0;
    std::string caption;
    std::string group, term;
    m_theme.clear();
    std::string tagText;
    while (ReadTag(tagText)) {
        // Compared as a view: lengths first, so most tags are told apart without their bytes.
        const std::string_view tag = tagText;
        if (tag == endTag) {
            // A text with nothing to show becomes a point, so that its position is not lost.
            if (object.GetKind() == VecKind::Text && caption.empty())
                object.SetKind(VecKind::Point);
            break;
        }
        if (IsOneOf(tag,
                    {"<osgb:polygon>", "<osgb:polygon broken='true'>", "<osgb:polygon broken=\"true\">"})) {
            object.SetKind(VecKind::Polygon);
        } else if (IsOneOf(tag, {"<osgb:polyline>", "<osgb:polyline broken='true'>",
                                 "<osgb:polyline broken=\"true\">"})) {
            object.SetKind(VecKind::Line);
        } else if (tag == "<osgb:point>") {
            object.SetKind(VecKind::Point);
        } else if (tag == "<osgb:anchorPoint>") {
            object.SetKind(VecKind::Text);
        } else if (tag == "<osgb:descriptiveGroup>") {
            group = FollowingText();
            // The caption depends on the order of the tags: group "Building" and then term
            // "Outline" give "Building,Outline", while a later textString replaces the whole
            // caption.
            caption = group;
        } else if (tag == "<osgb:descriptiveTerm>") {
            term = FollowingText();
            caption += "," + term;
        } else if (const size_t fid = tag.find("fid="); fid != std::string::npos) {
            // fid='osgb1000…'>: the id starts past the quote and the "osgb" prefix and ends
            // before the closing quote and ">".
            const size_t from = fid + 4 + 5;
            object.idText =
                from + 2 <= tag.size() ? std::string(tag.substr(from, tag.size() - 2 - from)) : std::string();
        } else if (tag == "<osgb:featureCode>" || tag == "<osgb:height>") {
            // The text is read only to move past it; the value is not kept.
            FollowingText();
        } else if (tag == "<osgb:theme>") {
            m_theme = FollowingText();
        } else if (tag == "<osgb:textString>") {
            caption = FollowingText();
        } else if (tag == "<osgb:anchorPosition>") {
            int32_t position = 0;
            // The nine positions are a grid of three columns by three rows: position / 3 picks the
            // horizontal and position % 3 the vertical alignment. Position 5 is thus centre and
            // top, 7 right and centre. An unreadable or out of range value leaves both alignments
            // as they were.
            if (ParseInteger(platform::Trim(FollowingText(), platform::kBlank), position) && position >= 0 &&
                position <= 8) {
                object.horizontalAlignment = position <= 2   ? VecAlign::Left
                                             : position <= 5 ? VecAlign::Centre
                                                             : VecAlign::Right;
                const int32_t row = position % 3;
                object.verticalAlignment = row == 0   ? VecAlign::BaseLine
                                           : row == 1 ? VecAlign::Centre
                                                      : VecAlign::Top;
            }
        } else if (tag == "<osgb:orientation>") {
            // The value is in tenths: 900 becomes a rotation of 90.
            object.labelRotation = static_cast<double>(NumberOrZero(FollowingText())) / 10.0;
        } else if (tag == "<gml:coordinates>") {
            ReadCoordinates();
            // Each coordinate list gets a chain of its own, so the several rings of a polygon stay
            // apart.
            TvecChain& walker = object.SelectChain(chain);
            for (const TxyRec& point : m_coordinates)
                walker.AddPoint(point.x, point.y);
            ++chain;
        }
    }
    object.SetCaption(caption);
    // The joined class (theme.group.term) is what the class list holds; the base stays the theme.
    object.SetBase(m_theme);
    object.Recompute();
}

// Skips to the next member that passes the filters, and gives false at the end of the stream. A
// rejected feature has been read in full by then, so the search goes on behind its closing tag.
bool Tgml::ReadMember(TvecObject& object) {
    std::string tag;
    while (ReadTag(tag)) {
        if (!IsOneOf(tag, {MemberTags[0], MemberTags[1], MemberTags[2]}))
            continue;
        object.Clear();
        // The closing tag is built from the opening one: "<osgb:boundaryMember>" gives
        // "</osgb:boundaryMember>".
        ReadFeature(object, "</" + tag.substr(1));
        // Called before the filters, so progress is also reported over long runs of rejected
        // features.
        if (progress)
            progress(*this);
        if (object.GetKind() == VecKind::Line && !includeLines)
            continue;
        if (object.GetKind() == VecKind::Polygon && !includePolygons)
            continue;
        // The theme is looked for inside the filter text, not the other way round, so one filter
        // can name several themes. It relies on m_theme as ReadFeature has just set it.
        if (!themeFilter.empty() && themeFilter.find(m_theme) == std::string::npos)
            continue;
        return true;
    }
    return false;
}

bool Tgml::ReadObject(TvecObject& object) {
    object.Clear();
    return ReadMember(object);
}

av_file::Textent TGmlFormatReader::Extent() const {
    av_file::Textent extent;
    m_reader.GetExtents(extent.minX, extent.minY, extent.maxX, extent.maxY);
    return extent;
}

// The search box is not used: the next feature passing the reader's own filters is handed out
// wherever it lies, so a caller that needs only the box must test the object itself.
bool TGmlFormatReader::NextObjectInBox(TvecObject& current, double /*x1*/, double /*y1*/, double /*x2*/,
                                       double /*y2*/) {
    return m_reader.ReadObject(current);
}

} // namespace av_GML
