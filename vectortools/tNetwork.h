// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/npNode.h"

#include <cstdint>
#include <string>
#include <vector>

// The lines of a drawing file as a road network: the node network's nodes (line ends and
// junctions) and links, with a travel rule and cost per link, the cheapest paths from one start
// node to every other, and routes written as lines with the visited nodes as numbered points.
//
// Costs are ground units of length times the link's cost factor, or the factor alone for a link
// of fixed cost. Paths are found by depth-first relaxation: every link reference of a node in
// stored order, a node relaxed again at once whenever a strictly cheaper path reaches it, so that
// of two paths of equal cost the one found first stays. The relaxation keeps its own stack, so
// a long network cannot exhaust the call stack.
//
// A leg whose destination the start cannot reach, or whose destination is the start itself,
// writes no route line. The user's abort in the progress window makes loading the attributes and
// writing routes do nothing. No messages are shown; faults of the drawing files come back as
// false.

// Direction codes of a link.
enum : int32_t {
    LinkBothWays = 0,
    LinkEndToStart = 1,
    LinkStartToEnd = 2,
};

// Previous node of a node no path has reached, and of the start node.
constexpr int32_t RouteUnreached = -1;
constexpr int32_t RouteStart = -2;

struct TlinkRule {
    int32_t direction = LinkBothWays;
    double cost = 1.0;
    bool fixed = false;
};

struct TrouteRec {
    double distance = 0;
    int32_t previousNode = RouteUnreached;
    int32_t previousLink = 0;
};

// One line of an attributes file: id, direction, cost and an optional "yes" for fixed cost.
struct TlinkAttributes {
    std::string id;
    int32_t direction = LinkBothWays;
    double cost = 1.0;
    bool fixed = false;
};
// Fields separated by commas (a field in double quotes may hold commas; the quotes go), blanks
// round each field trimmed. The direction is the value of its leading digits (0 without any); a
// cost that is not a number keeps the default 1; fixed cost when the rest of the line is "yes"
// in any letter case.
TlinkAttributes ParseLinkAttributes(const std::string& line);

class tNetwork : public Tnet {
public:
    // The network of the file's lines, every link two-way at the cost of its length.
    bool Load(const std::string& path);
    // Applies every line of the attributes file; a missing file changes nothing.
    void LoadAttributes(const std::string& path);
    void SetLinkAttributes(const std::string& id, int32_t direction, bool fixed, double cost);
    // The node nearest to the point, the first in table order on equal distances; -1 without nodes.
    int32_t NearestNode(double x, double y) const;
    // The cheapest paths from the node; kept while the start stays the same.
    void SetStart(int32_t node);
    // The nodes of the list (indices separated by commas) as numbered points, then one route
    // line per leg, from its destination back to its start. False when the target cannot be
    // written or the list names no node of the network.
    bool Route(const std::string& nodeList, const std::string& target);
    bool RouteBetween(int32_t node, const std::string& target);
    // The nodes nearest to the point objects of the destinations file, in file order, the first
    // again at the end with return home, routed in that order.
    bool Circuit(const std::string& destinations, const std::string& target, bool returnHome);

    double TraversalCost(int32_t link) const;

    std::vector<std::string> lineIds;
    std::vector<TlinkRule> linkRules;
    std::vector<TrouteRec> routing;
    int32_t startNode = -1;
    // Relaxations of nodes since the last load.
    int64_t relaxations = 0;

private:
    void Relax(int32_t node);
    bool MayLeave(int32_t link, int32_t node, bool atEnd) const;
    // The route line of the leg ending at the node, from it back to the start; false when the
    // start does not reach it.
    bool TraceLeg(int32_t node, gobRec& line);
};

// The routines of the actions "Find shortest route between two points" and "Find shortest
// circuit". False when the network has no node or the target cannot be written.
bool ShortestRoute(const std::string& source, const std::string& target, const std::string& attributes,
                   double startX, double startY, double endX, double endY);
bool ShortestCircuit(const std::string& source, const std::string& target, const std::string& destinations,
                     bool returnHome, const std::string& attributes);
