// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/tNetwork.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Without a progress window nothing can be stopped, so the routines also run where no window
// exists.
bool Aborted() {
    return ProgressWindow() != nullptr && ProgressWindow()->aborted;
}

// Text of nothing but white space gives an empty string. The casts are needed because
// `std::isspace` is undefined for negative `char` values.
std::string Trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// Takes the first field off the (trimmed) rest of the line.
std::string TakeField(std::string& rest) {
    // A quoted field may hold commas and keeps its inner blanks: from `"A, 1" , 2` the field is
    // `A, 1` and the rest becomes `2`. Text between the closing quote and the next comma is
    // skipped.
    std::string field;
    size_t next = 0;
    if (!rest.empty() && rest[0] == '"') {
        const size_t closing = rest.find('"', 1);
        // Without a closing quote the whole rest becomes this field, so the fields after it come
        // out empty.
        if (closing == std::string::npos) {
            field = rest.substr(1);
            next = rest.size();
        } else {
            field = rest.substr(1, closing - 1);
            const size_t comma = rest.find(',', closing + 1);
            next = comma == std::string::npos ? rest.size() : comma + 1;
        }
    } else {
        const size_t comma = rest.find(',');
        field = Trimmed(rest.substr(0, comma));
        next = comma == std::string::npos ? rest.size() : comma + 1;
    }
    // Trimming the rest lets the next call find an opening quote at position 0 even when blanks
    // follow the comma.
    rest = Trimmed(rest.substr(next));
    return field;
}

// The handle of a text file read line by line, closed however reading ends.
class TtextFile {
public:
    explicit TtextFile(const std::string& path) { m_open = OpenToRead(m_handle, path); }
    ~TtextFile() {
        if (m_open)
            CloseFileHandle(m_handle);
    }
    TtextFile(const TtextFile&) = delete;
    TtextFile& operator=(const TtextFile&) = delete;
    bool ReadLine(std::string& line) { return m_open && ReadTextLine(m_handle, line); }
    double Fraction() const {
        const int64_t length = m_open ? FileLengthOf(m_handle) : 0;
        // An empty or unopened file counts as fully read, which also avoids dividing by zero.
        return length > 0 ? static_cast<double>(PositionOf(m_handle)) / static_cast<double>(length) : 1.0;
    }

private:
    int m_handle = -1;
    bool m_open = false;
};

// Appends a point, leaving out one equal to the last.
void AddRoutePoint(gobRec& line, double x, double y) {
    AddObjectNode(&line, Real48(x), Real48(y));
}

} // namespace

// The order is id, direction, cost, fixed: `A12, 1, 2.5, Yes` gives id `A12`, direction 1, cost
// 2.5 and fixed true. Missing fields come out empty, which makes the direction 0, keeps the
// default cost and leaves fixed false.
TlinkAttributes ParseLinkAttributes(const std::string& line) {
    TlinkAttributes attributes;
    std::string rest = Trimmed(line);
    attributes.id = TakeField(rest);
    const std::string direction = TakeField(rest);
    int32_t value = 0;
    // Reading stops at the first character that is no digit, so "12x" gives 12 and "-1" gives 0.
    for (const char c : direction) {
        if (c < '0' || c > '9')
            break;
        // Above 214748363 another digit might overflow, so the value jumps to the largest
        // `int32_t` and stays there for the remaining digits.
        value = value > (std::numeric_limits<int32_t>::max() - 9) / 10 ? std::numeric_limits<int32_t>::max()
                                                                       : value * 10 + (c - '0');
    }
    attributes.direction = value;
    const std::string cost = TakeField(rest);
    double parsed = 0;
    const auto [end, fault] = std::from_chars(cost.data(), cost.data() + cost.size(), parsed);
    // The whole field must be a number: "2.5km" leaves the default cost. `std::from_chars` also
    // accepts "inf" and "nan", hence the test for a finite value.
    if (fault == std::errc() && end == cost.data() + cost.size() && std::isfinite(parsed))
        attributes.cost = parsed;
    // The last field is everything after the third comma, so "yes,1" or a quoted "yes" does not
    // count as fixed.
    std::string fixed = rest;
    std::transform(fixed.begin(), fixed.end(), fixed.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    attributes.fixed = fixed == "yes";
    return attributes;
}

// Reads the file twice: first for the ids of its line objects, then through `Tnet::Load` for nodes
// and links. `SetLinkAttributes` pairs the two by position, so `lineIds` has to stay in the order
// of `links`. The start node and routing of an earlier network are dropped first.
bool tNetwork::Load(const std::string& path) {
    startNode = -1;
    routing.clear();
    linkRules.clear();
    lineIds.clear();
    relaxations = 0;
    {
        Tvector source;
        if (source.Open(path)) {
            gobRecPtr object = NewObjectRecord();
            while (source.ReadObject(object.get()))
                if (object->kind == ObjectLine)
                    lineIds.push_back(GetObjectString(object->id));
            source.Close();
        }
    }
    const bool loaded = Tnet::Load(path);
    // The rules are sized even after a failed load, because the cost and direction lookups index
    // them by link without a check. Loading again therefore discards attributes set before.
    linkRules.assign(links.size(), TlinkRule{});
    return loaded;
}

// Call it after `Load`, which resets the rules, and before `SetStart`, which works out the
// distances from them. A file that does not open gives no lines and leaves the rules as they are.
void tNetwork::LoadAttributes(const std::string& path) {
    if (Aborted())
        return;
    ProgressStage("Loading network attributes");
    TtextFile file(path);
    std::string line;
    while (file.ReadLine(line)) {
        ProgressFraction(file.Fraction(), 1.0);
        const TlinkAttributes attributes = ParseLinkAttributes(line);
        SetLinkAttributes(attributes.id, attributes.direction, attributes.fixed, attributes.cost);
    }
}

// Changes each link whose line has this id, so several lines may share one; of two attribute lines
// with the same id the later wins. Distances already in `routing` are not recalculated.
void tNetwork::SetLinkAttributes(const std::string& id, int32_t direction, bool fixed, double cost) {
    const size_t count = std::min(lineIds.size(), linkRules.size());
    for (size_t link = 0; link < count; ++link)
        if (lineIds[link] == id)
            linkRules[link] = {direction, cost, fixed};
}

// Compares squared distances, which order the nodes the same way without a square root. Of equally
// near nodes the lowest index wins; a network without nodes gives -1.
int32_t tNetwork::NearestNode(double x, double y) const {
    int32_t nearest = -1;
    double best = 0;
    for (size_t node = 0; node < nodes.size(); ++node) {
        const double dx = nodes[node].x - x, dy = nodes[node].y - y;
        const double squared = dx * dx + dy * dy;
        if (nearest < 0 || squared < best) {
            nearest = static_cast<int32_t>(node);
            best = squared;
        }
    }
    return nearest;
}

// The cost is per unit of length unless fixed: a link of length 200 with cost 1.5 counts 300, or
// 1.5 when fixed.
double tNetwork::TraversalCost(int32_t link) const {
    const TlinkRule& rule = linkRules[static_cast<size_t>(link)];
    const double cost = rule.fixed ? rule.cost : rule.cost * links[static_cast<size_t>(link)].length;
    // A negative cost would let a cycle make every path cheaper without end.
    return cost > 0 ? cost : 0;
}

// `atEnd` tells whether the link is left from its end node. A one-way link can be left from one
// side only, and a direction that matches none of the three constants closes it both ways.
bool tNetwork::MayLeave(int32_t link, int32_t node, bool atEnd) const {
    (void)node;
    const int32_t direction = linkRules[static_cast<size_t>(link)].direction;
    return direction == LinkBothWays || (!atEnd && direction == LinkStartToEnd) ||
           (atEnd && direction == LinkEndToStart);
}

// Works out the cheapest way from this node to every node that can be reached, so later traces
// just follow `routing`. Asking for the current start again returns at once and keeps the result.
void tNetwork::SetStart(int32_t node) {
    if (node == startNode || node < 0 || node >= static_cast<int32_t>(nodes.size()))
        return;
    startNode = node;
    routing.assign(nodes.size(), TrouteRec{});
    routing[static_cast<size_t>(node)].previousNode = RouteStart;
    Relax(node);
}

void tNetwork::Relax(int32_t start) {
    // One frame per node on the current path: the node, the link it was reached by and the next
    // of its link references to try. A node reached by a cheaper path is pushed at once, before
    // the next reference of the node below it, as a recursive relaxation would.
    struct Frame {
        int32_t node;
        int32_t via;
        size_t next;
    };
    std::vector<Frame> stack;
    const auto enter = [&](int32_t node, int32_t via) {
        ++relaxations;
        // A node reached by a link with no other link to leave by is a dead end; the start
        // node is searched whatever its degree.
        if (via >= 0 && nodes[static_cast<size_t>(node)].arms.size() < 2)
            return;
        stack.push_back({node, via, 0});
    };
    enter(start, -1);
    while (!stack.empty()) {
        // `enter` may grow the stack and move its frames, so `frame` must not be used after that
        // call.
        Frame& frame = stack.back();
        const nodeRec& at = nodes[static_cast<size_t>(frame.node)];
        if (frame.next >= at.arms.size()) {
            stack.pop_back();
            continue;
        }
        const armRec& arm = at.arms[frame.next++];
        const int32_t link = arm.link;
        // Going straight back over the link just used cannot pay, as costs are not negative. A
        // second link between the same two nodes is still tried.
        if (link == frame.via || link < 0 || link >= static_cast<int32_t>(links.size()) ||
            !links[static_cast<size_t>(link)].active || !MayLeave(link, frame.node, arm.end != 0))
            continue;
        const netLinkRec& record = links[static_cast<size_t>(link)];
        const int32_t other = arm.end != 0 ? record.startNode : record.endNode;
        if (other < 0 || other >= static_cast<int32_t>(nodes.size()))
            continue;
        // The distance is read afresh because a deeper frame may have found a cheaper way to this
        // node since its frame was pushed.
        const double distance = routing[static_cast<size_t>(frame.node)].distance + TraversalCost(link);
        TrouteRec& reached = routing[static_cast<size_t>(other)];
        // A node is searched again when a cheaper way turns up, say 9 after 12, so the nodes
        // beyond it are corrected too. The comparison is strict: at equal cost the first way
        // stays, and cycles that cost nothing come to an end.
        if (reached.previousNode == RouteUnreached || reached.distance > distance) {
            // The start must keep its marker, since `TraceLeg` stops its walk there.
            if (reached.previousNode == RouteStart)
                continue;
            reached = {distance, frame.node, link};
            enter(other, link);
        }
    }
}

// Follows the previous nodes from the destination back to the start, so the line runs from
// destination to start. Gives false when the node was not reached, when a link's points cannot be
// read, or when the node is the start itself. `Route` opens the points before calling it.
bool tNetwork::TraceLeg(int32_t node, gobRec& line) {
    int32_t at = node;
    // A path never passes more links than there are nodes; a longer walk would be a loop.
    size_t steps = 0;
    while (routing[static_cast<size_t>(at)].previousNode != RouteStart) {
        const TrouteRec& route = routing[static_cast<size_t>(at)];
        if (route.previousNode == RouteUnreached || ++steps > nodes.size())
            return false;
        const int32_t link = route.previousLink;
        if (!ReadLinkPoints(link))
            return false;
        // The walk goes from `at` to the previous node. When that is the link's end node, the
        // points are wanted in stored order; otherwise they are added backwards so the line stays
        // continuous.
        const bool stored = route.previousNode == links[static_cast<size_t>(link)].endNode;
        if (stored)
            for (const TxyRec& point : pointBuffer)
                AddRoutePoint(line, point.x, point.y);
        else
            for (auto point = pointBuffer.rbegin(); point != pointBuffer.rend(); ++point)
                AddRoutePoint(line, point->x, point->y);
        at = route.previousNode;
    }
    return steps > 0;
}

// Writes a point for each listed node, then a line for each leg between neighbours in the list.
// The nodes are visited in the order given.
bool tNetwork::Route(const std::string& nodeList, const std::string& target) {
    if (Aborted())
        return false;
    ProgressStage("Plotting route");
    std::vector<int32_t> list;
    for (size_t begin = 0; begin <= nodeList.size();) {
        size_t comma = nodeList.find(',', begin);
        if (comma == std::string::npos)
            comma = nodeList.size();
        const std::string entry = nodeList.substr(begin, comma - begin);
        int32_t node = -1;
        const auto [end, fault] = std::from_chars(entry.data(), entry.data() + entry.size(), node);
        // Entries that are no number or lie outside the network are skipped, so "4,,9" gives nodes
        // 4 and 9. A blank before a number also makes its entry drop out.
        if (fault == std::errc() && node >= 0 && node < static_cast<int32_t>(nodes.size()))
            list.push_back(node);
        begin = comma + 1;
    }
    // Nothing is created for a list without a usable node, so an existing target stays untouched.
    if (list.empty())
        return false;
    if (list.front() != startNode)
        SetStart(list.front());

    Tvector output;
    if (!output.CreateFile(target))
        return false;
    bool written = true;
    gobRecPtr work = NewObjectRecord();
    work->kind = ObjectPoint;
    for (const int32_t node : list) {
        ClearObjectNodes(work.get());
        work->kind = ObjectPoint;
        AddObjectNode(work.get(), Real48(nodes[static_cast<size_t>(node)].x),
                      Real48(nodes[static_cast<size_t>(node)].y));
        SetObjectString(work->name, std::to_string(node));
        // The write stands before `written` in the condition, so the remaining objects are still
        // written after one has failed.
        written = output.WriteObject(work.get()) && written;
    }
    work->kind = ObjectLine;
    if (!OpenPoints()) {
        output.Close();
        return false;
    }
    for (size_t leg = 1; leg < list.size(); ++leg) {
        ClearObjectNodes(work.get());
        work->kind = ObjectLine;
        // A leg that cannot be traced is left out without making the result false; the other legs
        // are still plotted.
        if (TraceLeg(list[leg], *work) && work->count >= 2)
            written = output.WriteObject(work.get()) && written;
        // Each stop becomes the start of the next leg, which rebuilds the routing. For "1,5,9" the
        // start moves from 1 to 5 and remains 5 afterwards, as no leg leaves 9.
        if (leg + 1 < list.size())
            SetStart(list[leg]);
    }
    ClosePoints();
    // `Close` comes first so that the file is closed even when a write failed.
    return output.Close() && written;
}

// Needs a start set by `SetStart`. Putting that start first in the list lets `Route` use the
// routing already worked out.
bool tNetwork::RouteBetween(int32_t node, const std::string& target) {
    if (startNode < 0 || node < 0)
        return false;
    return Route(std::to_string(startNode) + "," + std::to_string(node), target);
}

// Moves each destination point to its nearest node and visits them in file order; no better order
// is sought. Two points at the same node give a leg without a line. If the file does not open, the
// list stays empty and `Route` answers false.
bool tNetwork::Circuit(const std::string& destinations, const std::string& target, bool returnHome) {
    std::string list;
    int32_t first = -1;
    Tvector points;
    if (points.Open(destinations)) {
        gobRecPtr object = NewObjectRecord();
        while (points.ReadObject(object.get())) {
            if (object->kind != ObjectPoint || object->first == nullptr)
                continue;
            const int32_t node = NearestNode(object->first->x.ToDouble(), object->first->y.ToDouble());
            if (node < 0)
                continue;
            if (first < 0)
                first = node;
            list += (list.empty() ? "" : ",") + std::to_string(node);
        }
        points.Close();
    }
    // The first stop is repeated at the end, so stops 4 and 9 become "4,9,4" and the last leg
    // leads home.
    if (returnHome && first >= 0)
        list += "," + std::to_string(first);
    return Route(list, target);
}

bool ShortestRoute(const std::string& source, const std::string& target, const std::string& attributes,
                   double startX, double startY, double endX, double endY) {
    auto network = std::make_unique<tNetwork>();
    network->Load(source);
    const int32_t from = network->NearestNode(startX, startY);
    const int32_t to = network->NearestNode(endX, endY);
    // A load that left no nodes shows up here as -1, before the target is created.
    if (from < 0 || to < 0)
        return false;
    if (!attributes.empty() && FileIsThere(attributes))
        network->LoadAttributes(attributes);
    // The attributes have to be in place by now, because this call fixes the distances. When both
    // positions fall on the same node, the target gets two points and no line.
    network->SetStart(from);
    return network->RouteBetween(to, target);
}

bool ShortestCircuit(const std::string& source, const std::string& target, const std::string& destinations,
                     bool returnHome, const std::string& attributes) {
    auto network = std::make_unique<tNetwork>();
    network->Load(source);
    if (network->nodes.empty())
        return false;
    // Loaded before `Circuit`, whose `Route` call sets the first start and so uses the costs.
    network->LoadAttributes(attributes);
    return network->Circuit(destinations, target, returnHome);
}
