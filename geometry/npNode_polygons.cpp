// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npNode.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/ByteOrder.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"

#include <algorithm>

namespace {

// Two 4-byte block sizes and the 2-byte style number, 4 + 4 + 2; the name block starts right
// behind them.
constexpr size_t AttributesHeadBytes = 10;

// The polygons are written here first and replace the target at the end.
std::string DraftName(const std::string& pointsFileName) {
    return pointsFileName + ".dra";
}

} // namespace

// Takes each active link in turn and traces the ring on its right and then on its left, unless an
// earlier walk has already covered that side. Finished rings go to a draft file, so the target is
// touched only once all reading is over.
bool Tnet::FormPolygons(const std::string& target) {
    const TpassCount passes("polygon forming");
    if (!m_loaded) {
        return Fail("forming polygons", "no network is loaded");
    }
    if (!ProgressPoll()) {
        return false;
    }
    polygonsWritten = 0;
    if (!OpenPoints()) {
        return false;
    }
    // Has to run before any tracing: a walk would otherwise go out along a dangle and back again.
    // It returns nothing, so a fault shows only in `m_fault`.
    RemoveDangles();
    if (!m_fault.empty()) {
        ClosePoints();
        return false;
    }
    ProgressStage("Forming polygons");
    const std::string draft = DraftName(pointsFileName);
    // Must come before the draft is created: creating it would overwrite such a target, and the
    // clean-up would then delete it.
    if (SameFileOnDisk(draft, target)) {
        ClosePoints();
        return Fail("forming polygons", "the target is the network's own work file");
    }
    draFileRecPtr writer;
    if (!CreateDrawingFile(writer, draft)) {
        ClosePoints();
        return Fail("forming polygons", LastDrawingFileError());
    }
    if (!m_attributesFile.Open(attributesFileName, false) || !m_indexFile.Open(indexFileName, false)) {
        CloseDrawingFile(writer);
        ClosePoints();
        DeleteFileIfThere(draft);
        return Fail("forming polygons", "the attributes files cannot be read in " + TempFolder());
    }
    for (netLinkRec& link : links) {
        link.leftWalked = false;
        link.rightWalked = false;
    }
    auto object = NewObjectRecord();
    object->kind = ObjectPolygon;
    int32_t polygon = 0;
    bool aborted = false;
    const auto count = static_cast<double>(links.size());
    // The answers of `BuildLoop` are not looked at; a fault ends the loop through `m_fault`. After
    // an abort the remaining links are merely passed over.
    for (size_t i = 0; i < links.size() && m_fault.empty(); ++i) {
        if (!aborted && !ProgressFraction(static_cast<double>(i), count)) {
            aborted = true;
        }
        if (aborted || !links[i].active) {
            continue;
        }
        const auto link = static_cast<int32_t>(i);
        object->styleNumber = links[i].style;
        if (!links[i].rightWalked) {
            // The number is used up even when the ring is not written, so the numbers of the
            // written polygons can have gaps.
            BuildLoop(link, true, polygon++, *object, writer.get());
        }
        // Asked only after the right side has been built, because one walk can cover both sides: a
        // link joining two otherwise separate rings is run there and back within the same loop.
        if (m_fault.empty() && !links[i].leftWalked) {
            BuildLoop(link, false, polygon++, *object, writer.get());
        }
    }
    CloseDrawingFile(writer);
    m_attributesFile.Close();
    m_indexFile.Close();
    ClosePoints();
    // Closing the draft can itself fail, and that must be known before the draft may replace the
    // target. An earlier fault takes precedence.
    const std::string closeFault = LastDrawingFileError();
    if (m_fault.empty() && !closeFault.empty()) {
        Fail("forming polygons", closeFault);
    }
    // After an abort a source that is also the target stays whole: its polygons are not all
    // there yet.
    bool replaced = m_fault.empty() && !(aborted && SameFileOnDisk(target, sourcePath));
    if (replaced && !ReplaceFileByCopy(draft, target)) {
        replaced = Fail("replacing the target", "the target cannot be written: " + target);
    }
    DeleteFileIfThere(draft);
    // After an abort the answer is false even where the partial result has replaced the target.
    return replaced && !aborted;
}

// Order matters here. The input polygon's number is read from the starting link before the marking
// loop overwrites it with the output number, and its style must be in place before the trace,
// which can only raise it.
bool Tnet::BuildLoop(int32_t link, bool forward, int32_t polygon, gobRec& object, draFileRec* writer) {
    loopLinks.clear();
    m_walk.clear();
    ClearObjectNodes(&object);
    object.labelDx = 0;
    object.labelDy = 0;
    // Provisional name and id for a ring without an input polygon. Where there is one, its blocks
    // replace both, even if they are empty.
    SetObjectString(object.name, std::to_string(polygon));
    SetObjectString(object.id, std::to_string(polygon));
    const int32_t input = forward ? links[link].rightPolygon : links[link].leftPolygon;
    // Only input polygons have records; a cutter's 0 in a network that kept its cutter links
    // names none when no polygon was read.
    if (!IsNoPolygon(input) && input <= inputPolygonCounter && !TakeInputAttributes(input, object)) {
        return false;
    }
    if (!TraceLoop(link, forward, object)) {
        return false;
    }
    // Every side walked is marked before the ring is judged, so a ring that is then dropped is not
    // traced again from its other links.
    for (const WalkRec& step : m_walk) {
        netLinkRec& walked = links[step.link];
        if (step.forward) {
            walked.rightPolygon = polygon;
            walked.rightWalked = true;
        } else {
            walked.leftPolygon = polygon;
            walked.leftWalked = true;
        }
    }
    CentreLabelInPolygon(&object);
    const bool reversed = ClosePolygon(&object);
    if (reversed && !PassesTwoSidedTest()) {
        return true;
    }
    if (WriteDrawingObject(writer, &object)) {
        ++polygonsWritten;
        return true;
    }
    // The writer refuses a ring too small to be a polygon; anything else is a fault.
    const std::string fault = LastDrawingFileError();
    return fault.empty() || Fail("forming polygons", fault);
}

bool Tnet::TakeInputAttributes(int32_t polygon, gobRec& object) {
    uint8_t entry[4];
    // Index entries are 4 bytes each, so polygon 3 has its offset at byte 12.
    if (!m_indexFile.ReadAt(static_cast<int64_t>(polygon) * 4, entry, 4)) {
        return Fail("forming polygons", "the index file cannot be read: " + indexFileName);
    }
    const int64_t offset = platform::ReadU32LE(entry);
    uint8_t head[AttributesHeadBytes];
    if (!m_attributesFile.ReadAt(offset, head, AttributesHeadBytes)) {
        return Fail("forming polygons", "the attributes file cannot be read: " + attributesFileName);
    }
    const int64_t nameSize = platform::ReadU32LE(head);
    const int64_t idSize = platform::ReadU32LE(head + 4);
    const int64_t blocksAt = offset + static_cast<int64_t>(AttributesHeadBytes);
    // Checked before the buffers are allocated, so damaged sizes cannot ask for more memory than
    // the file holds. The 64-bit sum of two 32-bit sizes cannot overflow.
    if (nameSize + idSize > m_attributesFile.length - blocksAt) {
        return Fail("forming polygons", "the attributes file is damaged: " + attributesFileName);
    }
    object.styleNumber = platform::ReadU16LE(head + 8);
    ObjectBlock name(static_cast<size_t>(nameSize)), id(static_cast<size_t>(idSize));
    if (!m_attributesFile.ReadAt(blocksAt, name.data(), nameSize) ||
        !m_attributesFile.ReadAt(blocksAt + nameSize, id.data(), idSize)) {
        return Fail("forming polygons", "the attributes file cannot be read: " + attributesFileName);
    }
    // Blocks too short to hold a text are no text.
    object.name = name.size() > BlockSlotBytes + 1 ? std::move(name) : ObjectBlock();
    object.id = id.size() > BlockSlotBytes + 1 ? std::move(id) : ObjectBlock();
    return true;
}

// Follows the face on the right of the walking direction, filling `m_walk` and the object's points
// until the walk is about to enter the first link again from the node it began at.
bool Tnet::TraceLoop(int32_t link, bool forward, gobRec& object) {
    const int32_t start = forward ? links[link].startNode : links[link].endNode;
    int32_t next = forward ? links[link].endNode : links[link].startNode;
    // A link that closes on itself is a whole ring. Its departure arm is simply its other end, so
    // further links at that node are not entered.
    if (next == start) {
        loopLinks.push_back(link);
        const netLinkRec& ring = links[link];
        m_walk.push_back({link, forward, start, forward ? ring.endArm : ring.startArm,
                          forward ? ring.startArm : ring.endArm});
        return AppendLinkPoints(ring, forward, true, object);
    }
    int32_t current = link;
    bool currentForward = forward;
    // Each step of a walk round one face takes another link end, so a walk that runs longer
    // than there are link ends has met a network that does not hang together.
    for (size_t steps = 0; steps <= 2 * links.size(); ++steps) {
        loopLinks.push_back(current);
        if (!AppendLinkPoints(links[current], currentForward, loopLinks.size() == 1, object)) {
            return false;
        }
        const int16_t arrival = currentForward ? links[current].endArm : links[current].startArm;
        const std::vector<armRec>& arms = nodes[next].arms;
        if (arms.empty()) {
            break;
        }
        const int32_t position = ArmIndex(next, arrival);
        // The arm before the arrival arm in clockwise order is the sharpest right turn. With arms
        // at 0, π/2 and π, a walk heading north arrives by the arm at π (index 2) and leaves by
        // index 1, eastward. Index 0 wraps to the last arm.
        const armRec& departure = arms[position == 0 ? arms.size() - 1 : static_cast<size_t>(position) - 1];
        m_walk.push_back({current, currentForward, next, arrival, departure.armId});
        current = departure.link;
        currentForward = departure.end == 0;
        const int32_t node = next;
        next = currentForward ? links[current].endNode : links[current].startNode;
        // The node alone is not enough, since a walk may pass through its start node several times
        // before the face is complete.
        if (node == start && current == link) {
            return true;
        }
    }
    return Fail("forming polygons", "a walk round a face did not return to its start");
}

bool Tnet::AppendLinkPoints(const netLinkRec& link, bool forward, bool first, gobRec& object) {
    Txyvalues points;
    if (!ReadPoints(link, points)) {
        return false;
    }
    if (!forward) {
        std::reverse(points.begin(), points.end());
    }
    // Later links skip their first point, which is the node where the previous link ended. Three
    // links of two points each give 2 + 1 + 1 = 4 points, the last one closing the ring.
    for (size_t i = first ? 0 : 1; i < points.size(); ++i) {
        const bool end = i == 0 || i + 1 == points.size();
        AddObjectNodeFlagged(&object, end ? NodeKeep : 0, points[i].x, points[i].y);
    }
    // A cutter passes on its flag but not its style. Among the others the highest number wins:
    // input style 3 with links of style 2 and 5 gives 5.
    if ((link.flags & NetCutterLink) != 0) {
        object.flags |= NetCutterLink;
    } else if (link.style > object.styleNumber) {
        object.styleNumber = link.style;
    }
    return true;
}

// Decides whether a ring that had to be reversed, the outside of a group, is still written. The
// walk leaves by the arm before its arrival arm; the test wants that to be the arm after it as
// well. With two arms, arrival 0 and departure 1 satisfy both; with three, arrival 0 departs by 2,
// not 1, and the ring is refused. One branching node is therefore enough to reject it.
bool Tnet::PassesTwoSidedTest() const {
    for (const WalkRec& step : m_walk) {
        const std::vector<armRec>& arms = nodes[step.node].arms;
        // A negative index would become a huge value in `size_t` and fail the range test below.
        const auto arrival = static_cast<size_t>(ArmIndex(step.node, step.arrivalArm));
        const auto departure = static_cast<size_t>(ArmIndex(step.node, step.departureArm));
        if (arrival >= arms.size() || departure >= arms.size() || departure != (arrival + 1) % arms.size()) {
            return false;
        }
        // The outside of a single closed link is not written, although both its ends may lie next
        // to each other at the node.
        if (m_walk.size() == 1 && arms[arrival].link == arms[departure].link) {
            return false;
        }
    }
    return !m_walk.empty();
}
