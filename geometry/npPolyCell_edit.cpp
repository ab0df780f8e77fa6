// SPDX-License-Identifier: GPL-3.0-or-later
// Editing the network of the polygon builder: pruning, dangling chains, joining and merging.
#include "geometry/npPolyCell.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "vector/bPoly.h"
#include "vector/bgeom.h"

#include <algorithm>
#include <cmath>

namespace {

// Appends the vertices of `tail` from its second on to `head` (its extents grow with them): the
// junction loses its keep mark and the new last vertex gets it.
void JoinVertices(gobRec* head, const gobRec* tail) {
    if (head->last != nullptr)
        head->last->flag = 0;
    if (tail->first == nullptr)
        return;
    // Starting at the tail's second vertex leaves out its copy of the junction: A-B-C joined with
    // C-D-E gives A-B-C-D-E, with C once. The caller must therefore turn both records so that the
    // head ends where the tail starts.
    for (const gobNodeRec* v = tail->first->next.get(); v != nullptr; v = v->next.get())
        AddObjectNodeFlagged(head, v->flag, v->x, v->y);
    if (head->last != nullptr)
        head->last->flag = NodeKeep;
}

// Extents from the vertices, the flags left as they are.
void RecomputeExtents(gobRec* object) {
    if (object->first == nullptr)
        return;
    // The search starts from the first vertex and not from the stored extents, so the box can
    // shrink as well as grow when an end vertex has been moved inward.
    long double minX = object->first->x, minY = object->first->y;
    long double maxX = minX, maxY = minY;
    for (const gobNodeRec* v = object->first.get(); v != nullptr; v = v->next.get()) {
        minX = std::min<long double>(minX, v->x);
        minY = std::min<long double>(minY, v->y);
        maxX = std::max<long double>(maxX, v->x);
        maxY = std::max<long double>(maxY, v->y);
    }
    object->xmin = minX;
    object->ymin = minY;
    object->xmax = maxX;
    object->ymax = maxY;
}

} // namespace

// A link taken out also counts as walked both ways and as used, so a loop that tests just one of
// these marks passes it over too. Its arms stay in the lists of both nodes, which is why code
// going through arms has to test the link's active mark.
void Tpolycell::KillLink(int32_t index) {
    cellLinkRec& link = Links[static_cast<size_t>(index)];
    link.active = 0;
    link.walkedBackward = 1;
    link.walkedForward = 1;
    link.used = 1;
}

// Empties the node's arm list and takes the arms apart without releasing them here. A link's arm
// pointer is cleared only while it still names the arm being dropped, so a link that was given a
// new arm beforehand keeps it; MergeNodes relies on this.
void Tpolycell::FreeNodeArms(int32_t node) {
    cellArmRec* arm = Nodes[static_cast<size_t>(node)].arms;
    Nodes[static_cast<size_t>(node)].arms = nullptr;
    while (arm != nullptr) {
        if (arm->link >= 0 && arm->link < static_cast<int32_t>(Links.size())) {
            cellLinkRec& link = Links[static_cast<size_t>(arm->link)];
            if (link.startArm == arm)
                link.startArm = nullptr;
            if (link.endArm == arm)
                link.endArm = nullptr;
        }
        cellArmRec* next = arm->next;
        arm->next = nullptr;
        arm = next;
    }
}

// Works in two stages. Of the live arms leaving a node at exactly the same bearing, only the first
// in the list survives, whatever their far ends are. After that, links hanging from a node of
// degree 1 are killed, sweep after sweep, or in a single sweep when once is set.
void Tpolycell::PruneLinks(bool once) {
    for (cellNodeRec& node : Nodes) {
        for (cellArmRec* a = node.arms; a != nullptr; a = a->next) {
            if (Links[static_cast<size_t>(a->link)].active == 0)
                continue;
            for (cellArmRec* b = a->next; b != nullptr; b = b->next)
                if (Links[static_cast<size_t>(b->link)].active != 0 && b->bearing == a->bearing)
                    KillLink(b->link);
        }
    }
    bool found = true;
    // Killing the end link of a chain can make the next node a free end. With chain nodes 3-4-5
    // free at 3, one sweep eats through 4, as it is visited later; free at 5, each sweep takes one
    // link. With once set, part of such a chain may therefore remain.
    while (found) {
        found = false;
        for (size_t node = 0; node < Nodes.size(); ++node) {
            if (NodeDegree(static_cast<int32_t>(node)) != 1)
                continue;
            found = true;
            for (const cellArmRec* arm = Nodes[node].arms; arm != nullptr; arm = arm->next)
                KillLink(arm->link);
        }
        if (once)
            break;
    }
    // The cells were traced over links that may now be dead, so WritePolygons has to form them
    // again.
    PolygonsFormed = false;
}

void Tpolycell::PruneDangles() {
    PruneLinks(false);
}

bool Tpolycell::WriteDangles(const std::string& path) {
    Tvector output;
    if (!output.CreateFile(path))
        return false;
    gobRec* chain = output.currentObject.get();
    // The free far end of a chain already written, so that the chain is not written again
    // from there.
    std::vector<uint8_t> endWritten(Nodes.size(), 0);
    // Holds the start node of the last chain that took each link. A link met again under the same
    // start ends the walk, so a loop cannot run for ever, and the marks need no clearing between
    // chains. The initial -1 matches no node.
    std::vector<int32_t> chainMark(Links.size(), -1);
    bool written = false;
    for (size_t start = 0; start < Nodes.size(); ++start) {
        const auto startNode = static_cast<int32_t>(start);
        if (endWritten[start] != 0 || NodeDegree(startNode) != 1)
            continue;
        ClearObjectNodes(chain);
        FreeGlobalString(chain->name);
        FreeGlobalString(chain->id);
        chain->kind = ObjectLine;
        int32_t node = startNode;
        int32_t link = -1;
        for (const cellArmRec* arm = Nodes[start].arms; arm != nullptr; arm = arm->next)
            if (Links[static_cast<size_t>(arm->link)].active != 0)
                link = arm->link;
        while (link >= 0 && chainMark[static_cast<size_t>(link)] != startNode) {
            chainMark[static_cast<size_t>(link)] = startNode;
            const cellLinkRec& current = Links[static_cast<size_t>(link)];
            const bool forward = current.startNode == node;
            AppendLinkToObject(chain, link, forward);
            node = forward ? current.endNode : current.startNode;
            // The chain goes on only through nodes of degree 2. At a junction of three or more
            // links, or at another free end, it is complete.
            if (NodeDegree(node) != 2)
                break;
            int32_t next = -1;
            for (const cellArmRec* arm = Nodes[static_cast<size_t>(node)].arms; arm != nullptr;
                 arm = arm->next)
                if (arm->link != link && Links[static_cast<size_t>(arm->link)].active != 0)
                    next = arm->link;
            link = next;
        }
        // A chain with both ends free would be found from each of them. If it runs from node 2 to
        // node 9, it is written from 2, and 9 is skipped later.
        if (NodeDegree(node) == 1)
            endWritten[static_cast<size_t>(node)] = 1;
        if (output.WriteObject(chain))
            written = true;
    }
    output.Close();
    if (!written)
        DeleteFileIfThere(path);
    return written;
}

bool Tpolycell::MergeAtNode(int32_t n) {
    cellArmRec* first = nullptr;
    cellArmRec* second = nullptr;
    int32_t activeArms = 0;
    for (cellArmRec* arm = Nodes[static_cast<size_t>(n)].arms; arm != nullptr; arm = arm->next) {
        if (Links[static_cast<size_t>(arm->link)].active == 0)
            continue;
        ++activeArms;
        if (first == nullptr)
            first = arm;
        else if (second == nullptr)
            second = arm;
    }
    // Two arms of the same link mean a ring that has this node as its only one; it cannot be
    // joined to itself, so the node stays.
    if (activeArms != 2 || first->link == second->link || !LinkFile)
        return false;
    const int32_t l1 = first->link, l2 = second->link;
    cellLinkRec& link1 = Links[static_cast<size_t>(l1)];
    cellLinkRec& link2 = Links[static_cast<size_t>(l2)];
    gobRec* record1 = LinkFile->currentObject.get();
    gobRec* record2 = WorkObject.get();
    if (!ReadRecordAt(*LinkFile, link1.position, record1) ||
        !ReadRecordAt(*LinkFile, link2.position, record2))
        return false;
    LinkFile->SyncPosition();
    // The joined record gets a new place, so both old records must have been read before the
    // stored position is replaced. It is taken before the write, so that it names the start of the
    // record.
    link1.position = LinkFile->DrawingPosition();

    // An arm's end is 1 where its link ends at the node and 0 where it starts there.
    const bool link1EndsHere = first->end == 1;
    const bool link2EndsHere = second->end == 1;
    cellArmRec* far = link2EndsHere ? link2.startArm : link2.endArm;
    const int32_t farNode = link2EndsHere ? link2.startNode : link2.endNode;
    if (far != nullptr) {
        // The arm at the far node is handed over to L1 and takes the end of L1 that lay at n,
        // since that end now reaches the far node.
        far->link = l1;
        far->end = first->end;
    }
    // L1 keeps its direction in both branches. With n = 7, L1 from 4 to 7 and L2 from 9 to 7, L2
    // is reversed and appended, and L1 runs from 4 to 9. With L1 from 7 to 4 and L2 from 7 to 9,
    // the reversed L2 goes in front, and L1 runs from 9 to 4.
    if (link1EndsHere) {
        // L1 runs into n and L2 on away from it.
        if (link2EndsHere)
            ReverseNodes(record2);
        JoinVertices(record1, record2);
        WriteLinkRecord(record1);
        link1.endNode = farNode;
        link1.endArm = far;
    } else {
        // L2 runs into n and L1 on away from it.
        if (!link2EndsHere)
            ReverseNodes(record2);
        JoinVertices(record2, record1);
        WriteLinkRecord(record2);
        link1.startNode = farNode;
        link1.startArm = far;
    }
    link2.active = 0;
    link2.used = 1;
    // The far arm now belongs to L1; L2 keeps no arm.
    link2.startArm = nullptr;
    link2.endArm = nullptr;
    FreeNodeArms(n);
    PolygonsFormed = false;
    return true;
}

void Tpolycell::RemoveRedundantNodes() {
    ProgressTitle("Removing redundant nodes");
    const auto count = static_cast<int32_t>(Nodes.size());
    // One pass is enough: a merge only hands the far arm to another link, so the number of live
    // arms at the far node does not change.
    for (int32_t node = 0; node < count; ++node) {
        if (!ProgressFraction(node, count))
            break;
        MergeAtNode(node);
    }
}

void Tpolycell::MergeNearNodes() {
    if (!(Tolerance > 0))
        return;
    SyncNodeIndex();
    std::vector<int32_t> near;
    for (size_t i = 0; i < Nodes.size(); ++i) {
        if (Nodes[i].kind == NodeMergedAway)
            continue;
        near.clear();
        m_nodeIndex.FindAll(Nodes[i].x, Nodes[i].y, Tolerance, near);
        std::sort(near.begin(), near.end());
        // Node i absorbs higher numbers only and never moves, so merging does not creep along a
        // row. With tolerance 1 and ordinary nodes at 0, 0.8 and 1.6, the first takes the second,
        // but the third is too far from it and stays. Sorting makes the result independent of the
        // order the index answers in.
        for (const int32_t j : near) {
            const auto other = static_cast<size_t>(j);
            if (other <= i || Nodes[other].kind == NodeMergedAway || Nodes[i].kind == NodeMergedAway)
                continue;
            if (PointNearPoint(Tolerance, Nodes[i].x, Nodes[i].y, Nodes[other].x, Nodes[other].y))
                MergeNodes(static_cast<int32_t>(i), j);
        }
    }
}

void Tpolycell::MergeNodes(int32_t i, int32_t j) {
    // A fixed node keeps its place and its links.
    if (i == j || Nodes[static_cast<size_t>(j)].kind != NodeOrdinary)
        return;
    const double limit = 3 * Tolerance;
    // Collected first: moving an end adds arms at i, which may be j's own list when a link
    // closes on j.
    std::vector<const cellArmRec*> arms;
    for (const cellArmRec* arm = Nodes[static_cast<size_t>(j)].arms; arm != nullptr; arm = arm->next)
        arms.push_back(arm);
    for (const cellArmRec* arm : arms) {
        cellLinkRec& link = Links[static_cast<size_t>(arm->link)];
        const int32_t otherEnd = arm->end == 0 ? link.endNode : link.startNode;
        // A link between the two nodes would become a loop at i. It is dropped if shorter than
        // three tolerances: with tolerance 0.5, a length of 1.2 goes and one of 4 stays as a loop.
        // A link closing on j comes here with its second arm, after its first end has moved to i.
        if (otherEnd == i && link.length < limit) {
            link.active = 0;
            continue;
        }
        cellArmRec* moved = AddArm(i, arm->link, arm->end, arm->bearing);
        if (arm->end == 0) {
            link.startNode = i;
            link.startArm = moved;
        } else {
            link.endNode = i;
            link.endArm = moved;
        }
        // Must follow the change of node numbers, because the new end coordinates and bearings are
        // taken from the nodes the link names.
        RewriteLinkEnds(arm->link);
    }
    Nodes[static_cast<size_t>(j)].kind = NodeMergedAway;
    FreeNodeArms(j);
    PolygonsFormed = false;
}

void Tpolycell::RewriteLinkEnds(int32_t index) {
    cellLinkRec& link = Links[static_cast<size_t>(index)];
    gobRec* record = LinkFile->currentObject.get();
    // With fewer than two vertices there is no neighbour to take a bearing from, and the code
    // below would follow a null pointer.
    if (!ReadRecordAt(*LinkFile, link.position, record) || record->count < 2)
        return;
    const cellNodeRec& start = Nodes[static_cast<size_t>(link.startNode)];
    const cellNodeRec& end = Nodes[static_cast<size_t>(link.endNode)];
    record->first->x = start.x;
    record->first->y = start.y;
    record->last->x = end.x;
    record->last->y = end.y;
    RecomputeExtents(record);
    // The record is overwritten where it stands. That works because only coordinates change and
    // the number of vertices stays the same.
    LinkFile->Seek(link.position);
    WriteLinkRecord(record);
    LinkFile->SyncPosition();
    if (link.startArm != nullptr) {
        link.startArm->bearing = static_cast<float>(
            LinkBearing(record->first->x, record->first->y, record->first->next->x, record->first->next->y));
        // A new bearing can change the arm's place in the order around its node.
        SortArms(link.startNode);
    }
    if (link.endArm != nullptr) {
        link.endArm->bearing = static_cast<float>(LinkBearing(
            record->last->x, record->last->y, record->last->previous->x, record->last->previous->y));
        SortArms(link.endNode);
    }
}
