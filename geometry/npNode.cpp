// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npNode.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace {

// Turns the lines and polygon rings of a drawing file into a network of nodes joined by links,
// keeping the links' points in a work file on disk. `Load` walks each object's vertices: `AddNode`
// finds or makes a node at a keep vertex, and `StartLink` and `FinishLink` cut one link between
// two of them, hung on its nodes by arms sorted by bearing. Dangle removal and boundary dissolving
// then work on that network. They switch nodes and links to inactive instead of erasing them,
// because nodes, arms and links refer to each other by position. The first fault is kept in
// `m_fault`, and most steps report it by returning false.
constexpr double TwoPi = 2 * std::numbers::pi;
// Arms leaving a node closer than this (radians) run in the same direction.
constexpr double SameDirection = 0.0001;
// A point is stored as x then y, each an 8-byte little-endian double. `AppendPoints` and
// `ReadPoints` must agree on this layout.
constexpr size_t PointBytes = 16;
// Buffered appends are written out once this many bytes wait.
constexpr size_t FlushBytes = 1 << 20;
// Cell numbers beyond this would not fit the 64-bit keys: the nodes are then searched in turn.
constexpr double LargestCell = 1e15;

// With dx as the first argument the angle is 0 towards +y and grows clockwise. (1, 0) gives pi/2
// and (-1, 0) gives -pi/2, which `AddArm` stores as 3pi/2.
double Bearing(double dx, double dy) {
    return std::atan2(dx, dy);
}

double PathLength(const Txyvalues& points) {
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    }
    return length;
}

// The work-file name: the file name of the source with its last three characters replaced.
std::string WorkFileName(const std::string& source, const char* ending) {
    const std::string name = FileNameOf(source);
    return TempFolder() + name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + ending;
}

// A string block as it goes into the attributes file: its handle slot written as zeros.
void AppendBlock(platform::ByteWriter& out, const ObjectBlock& block) {
    // The minimum covers a block shorter than its slot, such as an empty one. Zeros and raw bytes
    // together always make up `block.size()`, the size `RecordInputPolygon` writes ahead of the
    // block.
    const size_t slot = std::min(block.size(), BlockSlotBytes);
    out.Zeros(slot);
    out.Raw(block.data() + slot, block.size() - slot);
}

} // namespace

// ---- work files

bool Tnet::WorkFile::Create(const std::string& path) {
    pending.clear();
    length = 0;
    handle.Reset(platform::OpenFileHandle(path, platform::OpenMode::CreateTruncate));
    return handle.IsOpen();
}

// The length is taken from the file itself, so appends continue behind what it already holds.
// Bytes still waiting from an earlier use are dropped, not written.
bool Tnet::WorkFile::Open(const std::string& path, bool forWriting) {
    pending.clear();
    handle.Reset(platform::OpenFileHandle(path, forWriting ? platform::OpenMode::ReadWrite
                                                           : platform::OpenMode::Read));
    length = handle.IsOpen() ? platform::HandleLength(handle.Get()) : 0;
    return handle.IsOpen() && length >= 0;
}

// `length` counts the waiting bytes too, so before an append it is the offset the new record will
// have; callers rely on that. True may only mean the bytes are buffered: a failing write can first
// show at a later append, `Flush` or `Close`.
bool Tnet::WorkFile::Append(const std::vector<uint8_t>& bytes) {
    if (!handle.IsOpen()) {
        return false;
    }
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    length += static_cast<int64_t>(bytes.size());
    return pending.size() < FlushBytes || Flush();
}

bool Tnet::WorkFile::Flush() {
    if (pending.empty()) {
        return true;
    }
    // The waiting bytes are the tail of the counted length: with a length of 5000 and 1200 bytes
    // waiting, they go to offset 3800.
    const int64_t at = length - static_cast<int64_t>(pending.size());
    const bool written = handle.IsOpen() && platform::WriteHandleAt(handle.Get(), pending.data(),
                                                                    static_cast<int64_t>(pending.size()), at);
    pending.clear();
    return written;
}

bool Tnet::WorkFile::ReadAt(int64_t offset, uint8_t* bytes, int64_t count) const {
    if (!handle.IsOpen() || offset < 0 || count < 0 || offset + count > length) {
        return false;
    }
    // Bytes still in the buffer were never read back: readers flush first.
    return platform::ReadHandleAt(handle.Get(), bytes, count, offset) == count;
}

// The flush must come before the handle is given up, as it writes through it. With nothing waiting
// the result is true, even for a file that is not open.
bool Tnet::WorkFile::Close() {
    const bool flushed = Flush();
    handle.Reset();
    return flushed;
}

// ---- life of the network

Tnet::~Tnet() {
    Release();
}

// The column is multiplied and the row only offset, so swapping the two does not simply give the
// same hash. Unsigned arithmetic wraps, which lets negative cells through without overflow.
size_t Tnet::CellKeyHash::operator()(const CellKey& key) const {
    return static_cast<size_t>(static_cast<uint64_t>(key.column) * 0x9E3779B97F4A7C15ULL ^
                               (static_cast<uint64_t>(key.row) + 0x632BE59BD9B4E019ULL));
}

// Only the first fault is stored and logged, since later ones tend to follow from it. The result
// is always false so that callers can return it directly. `Load` clears the fault again.
bool Tnet::Fail(const std::string& step, const std::string& fault) {
    if (m_fault.empty()) {
        m_fault = fault;
        LineToolLog(sourcePath, step, fault);
    }
    return false;
}

// Closes the work files but leaves them on disk and keeps their names; `Release` deletes them
// afterwards. `m_fault` also stays, so the reason for a failed load outlives the emptied network.
void Tnet::ClearNetwork() {
    nodes.clear();
    nodes.shrink_to_fit();
    links.clear();
    links.shrink_to_fit();
    pointBuffer.clear();
    loopLinks.clear();
    m_walk.clear();
    m_nodeCells.clear();
    m_pointsFile.Close();
    m_attributesFile.Close();
    m_indexFile.Close();
    m_linkOpen = false;
    m_loaded = false;
}

void Tnet::DeleteWorkFiles() {
    for (const std::string* name : {&indexFileName, &attributesFileName, &pointsFileName}) {
        if (!name->empty()) {
            DeleteFileIfThere(*name);
        }
    }
}

void Tnet::Release() {
    ProgressStage("Releasing network");
    const auto count = static_cast<double>(nodes.size());
    for (size_t n = 0; n < nodes.size(); ++n) {
        // The answer is ignored on purpose of the loop: an abort by the user must not stop the
        // freeing halfway.
        ProgressFraction(static_cast<double>(n), count);
        nodes[n].arms.clear();
    }
    ClearNetwork();
    DeleteWorkFiles();
}

// A failure leaves an empty network and `m_loaded` false. An abort by the user is no failure: the
// objects read up to then stay in the network and the result is true.
bool Tnet::Load(const std::string& path) {
    const TpassCount passes("node network");
    ClearNetwork();
    m_fault.clear();
    sourcePath = path;
    pointsFileName = WorkFileName(path, "$$$");
    attributesFileName = WorkFileName(path, "pol");
    indexFileName = WorkFileName(path, "ind");
    if (!DrawingFileExtents(path, xmin, ymin, xmax, ymax)) {
        const std::string fault = LastDrawingFileError();
        return Fail("loading lines", fault.empty() ? "the file cannot be opened" : fault);
    }
    // The tolerance is a ten-millionth of the longer side of the extents: a box of 50000 by 20000
    // gives 0.005. The extents must therefore be known before the first `AddNode`.
    tolerance = std::max(xmax - xmin, ymax - ymin) / 10000000;
    minimumLinkLength = tolerance;
    // Extents without size give a tolerance of 0, by which no cell can be measured. The strict
    // comparison in `AddNode` then matches nothing, so every call makes a new node.
    m_cellsUsable = tolerance > 0 && std::isfinite(tolerance);
    if (!m_attributesFile.Create(attributesFileName) || !m_indexFile.Create(indexFileName) ||
        !m_pointsFile.Create(pointsFileName)) {
        ClearNetwork();
        return Fail("loading lines", "the work files cannot be made in " + TempFolder());
    }
    // Both counters are raised before use, so the first link and the first polygon get number 0.
    currentLink = -1;
    inputPolygonCounter = -1;
    const bool loaded = LoadLines(path);
    // Every work file is closed, whether or not closing another one failed.
    const bool indexClosed = m_indexFile.Close();
    const bool attributesClosed = m_attributesFile.Close();
    const bool pointsClosed = m_pointsFile.Close();
    const bool closed = indexClosed && attributesClosed && pointsClosed;
    if (!loaded || !closed) {
        // This text is logged only when `LoadLines` or a step below it has not already noted a
        // more exact fault.
        Fail("loading lines", "the work files cannot be written in " + TempFolder());
        ClearNetwork();
        return false;
    }
    m_loaded = true;
    return true;
}

bool Tnet::LoadLines(const std::string& path) {
    if (!ProgressPoll()) {
        return true;
    }
    ProgressStage("Loading lines");
    draFileRecPtr reader;
    if (!OpenDrawingFile(reader, path)) {
        return Fail("loading lines", LastDrawingFileError());
    }
    TfaultWatch faults;
    auto obj = NewObjectRecord();
    bool written = true;
    while (written && ReadDrawingObject(reader.get(), obj.get())) {
        if (!faults.Check() || !ProgressPercent(DraReaderPercent(reader.get()))) {
            break;
        }
        if (obj->kind != ObjectLine && obj->kind != ObjectPolygon) {
            continue;
        }
        // The id decides, whatever the kind: a ring named "cutter" gets no polygon number and no
        // record in the attributes file. The numbers thus stay in step with the index file, one
        // entry for each counted polygon.
        const bool cutter = GetObjectString(obj->id) == "cutter";
        const bool polygon = obj->kind == ObjectPolygon && !cutter;
        if (polygon) {
            ++inputPolygonCounter;
            written = RecordInputPolygon(*obj);
        }
        bool laterPart = false;
        const gobNodeRec* previous = nullptr;
        for (gobNodeRec* v = obj->first.get(); v != nullptr && written; previous = v, v = v->next.get()) {
            const gobNodeRec* next = v->next.get();
            const bool afterPenUp = previous != nullptr && (previous->flag & NodePenUp) != 0;
            if (afterPenUp) {
                // The first vertex after a pen-up opens a new part. Forcing the keep bit makes it
                // a node and lets it start a link even when the file did not mark it.
                v->flag |= NodeKeep;
            }
            // A keep vertex inside a part ends one link and starts the next. With A, C and E
            // marked, A B C D E gives the links A-B-C and C-D-E, and C is stored in both.
            if ((v->flag & NodeKeep) != 0) {
                const int32_t node = AddNode(v->x, v->y);
                if (previous != nullptr && !afterPenUp) {
                    // The end point must be in the buffer before `FinishLink`, which takes length,
                    // count and stored points from it. `StartLink` then empties the buffer, and
                    // the push at the end of the loop body puts the same vertex in as the next
                    // link's first point.
                    pointBuffer.push_back({static_cast<double>(v->x), static_cast<double>(v->y)});
                    written = FinishLink(node, *previous, *v);
                }
                if ((v->flag & NodePenUp) != 0) {
                    laterPart = true;
                }
                if (next != nullptr && (v->flag & NodePenUp) == 0) {
                    StartLink(node, *obj, *v, laterPart, cutter, polygon);
                }
            }
            if ((v->flag & NodePenUp) == 0) {
                pointBuffer.push_back({static_cast<double>(v->x), static_cast<double>(v->y)});
            }
        }
        // A link that no keep vertex finished (a part or line whose end carries no keep bit)
        // would have no end node: it is not kept.
        DropOpenLink();
    }
    faults.Check();
    CloseDrawingFile(reader);
    if (!faults.Whole()) {
        return Fail("loading lines", faults.Fault());
    }
    return written;
}

// The index entry is the 32-bit offset of the polygon's record in the attributes file, so polygon
// n is found at byte 4n of the index. The offset is read before the record is appended, and the
// length check keeps it within 32 bits.
bool Tnet::RecordInputPolygon(const gobRec& obj) {
    if (m_attributesFile.length > std::numeric_limits<uint32_t>::max()) {
        return Fail("loading lines", "the attributes file grew past 4 GB");
    }
    platform::ByteWriter index;
    index.U32(static_cast<uint32_t>(m_attributesFile.length));
    platform::ByteWriter record;
    record.U32(static_cast<uint32_t>(obj.name.size()));
    record.U32(static_cast<uint32_t>(obj.id.size()));
    record.U16(static_cast<uint16_t>(obj.styleNumber & 0xFFFF));
    AppendBlock(record, obj.name);
    AppendBlock(record, obj.id);
    return m_indexFile.Append(index.Bytes()) && m_attributesFile.Append(record.Bytes());
}

// Needs a vertex that has a successor. The link entered here has no end node, arms or points yet;
// `FinishLink` supplies them or the entry is dropped again.
void Tnet::StartLink(int32_t node, const gobRec& obj, const gobNodeRec& vertex, bool laterPart, bool cutter,
                     bool polygon) {
    DropOpenLink();
    duplicateSeen = false;
    ++currentLink;
    const gobNodeRec& next = *vertex.next;
    // Only the bearing is noted here. The arm waits for `FinishLink`, so a link dropped before its
    // end leaves no arm behind on the start node.
    m_startBearing = Bearing(static_cast<double>(next.x) - static_cast<double>(vertex.x),
                             static_cast<double>(next.y) - static_cast<double>(vertex.y));
    netLinkRec link;
    link.startNode = node;
    link.style = static_cast<uint16_t>(obj.styleNumber & 0xFFFF);
    link.leftPolygon = laterPart ? NetLaterPart : NetNoPolygon;
    link.rightPolygon = polygon ? inputPolygonCounter : NetNoPolygon;
    // 0 is also the number of the first input polygon, so a cutter's link is told apart by its
    // flag and not by its sides.
    if (cutter) {
        link.rightPolygon = 0;
        link.leftPolygon = 0;
        link.style = 0;
        link.flags = NetCutterLink;
    }
    // Puts the new link exactly at position `currentLink`, the number its arms will carry.
    links.resize(static_cast<size_t>(currentLink));
    links.push_back(link);
    pointBuffer.clear();
    m_linkOpen = true;
}

// The open link is the last entry and no arm refers to it yet, so it can really be erased and its
// number used again.
void Tnet::DropOpenLink() {
    if (!m_linkOpen) {
        return;
    }
    links.resize(static_cast<size_t>(currentLink));
    --currentLink;
    m_linkOpen = false;
}

bool Tnet::FinishLink(int32_t node, const gobNodeRec& previous, const gobNodeRec& vertex) {
    if (!m_linkOpen) {
        return true; // keep vertices ahead of the first one start no link
    }
    const double length = pointBuffer.size() < 2 ? 0 : PathLength(pointBuffer);
    // Written as a negation so that a length that is not a number is dropped as well. The nodes
    // made for such a link stay in the list, possibly without arms.
    if (pointBuffer.size() < 2 || !(length > minimumLinkLength)) {
        DropOpenLink();
        return true;
    }
    m_linkOpen = false;
    const int32_t index = currentLink;
    const int16_t startArm = AddArm(links[index].startNode, 0, index, m_startBearing);
    // The end arm's bearing looks from the end node back into the link, so the arms of a node all
    // point away from it.
    const int16_t endArm = AddArm(node, 1, index,
                                  Bearing(static_cast<double>(previous.x) - static_cast<double>(vertex.x),
                                          static_cast<double>(previous.y) - static_cast<double>(vertex.y)));
    netLinkRec& link = links[index];
    link.startArm = startArm;
    link.endNode = node;
    link.endArm = endArm;
    link.pointCount = static_cast<int32_t>(pointBuffer.size());
    link.length = length;
    if (!AppendPoints(pointBuffer, link.pointsOffset)) {
        return false;
    }
    // The same stretch digitised a second time (the shared edge of two polygons): the first link
    // keeps it and takes the polygon of the second on its left.
    if (duplicateSeen && duplicateLink >= 0 && duplicateLink != index) {
        const netLinkRec& twin = links[duplicateLink];
        // A twin has a nearly equal bearing at a shared node and the same two end nodes, in either
        // order; the points between are not compared. The test against `index` above keeps a ring
        // whose two arms leave its node in one direction from matching itself.
        const bool sameNodes = (twin.startNode == link.startNode && twin.endNode == link.endNode) ||
                               (twin.startNode == link.endNode && twin.endNode == link.startNode);
        if (sameNodes) {
            RemoveLink(index);
            // The removed link is only inactive, so its right polygon can still be read. If
            // polygon 3 brought the edge first and polygon 7 repeats it, the kept link ends with 3
            // on its right and 7 on its left.
            links[duplicateLink].leftPolygon = links[index].rightPolygon;
        }
    }
    return true;
}

bool Tnet::AppendPoints(const Txyvalues& points, uint32_t& offset) {
    if (m_pointsFile.length > std::numeric_limits<uint32_t>::max()) {
        return Fail("loading lines", "the points file grew past 4 GB");
    }
    // Taken before the append, this is the byte where the first point will lie. The check above
    // ensures that it fits into 32 bits.
    offset = static_cast<uint32_t>(m_pointsFile.length);
    platform::ByteWriter out;
    for (const TxyRec& point : points) {
        out.F64(point.x);
        out.F64(point.y);
    }
    if (!m_pointsFile.Append(out.Bytes())) {
        return Fail("writing link points", "the points file cannot be written: " + pointsFileName);
    }
    return true;
}

bool Tnet::ReadPoints(const netLinkRec& link, Txyvalues& points) {
    points.clear();
    // Points may still wait in the buffer, and `ReadAt` looks only at the disk, so they are
    // flushed first.
    if (link.pointCount < 0 || !m_pointsFile.Flush()) {
        return Fail("reading link points", "the points file cannot be read: " + pointsFileName);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(link.pointCount) * PointBytes);
    if (!m_pointsFile.ReadAt(link.pointsOffset, bytes.data(), static_cast<int64_t>(bytes.size()))) {
        return Fail("reading link points", "the points file cannot be read: " + pointsFileName);
    }
    points.resize(static_cast<size_t>(link.pointCount));
    for (size_t i = 0; i < points.size(); ++i) {
        points[i] = {platform::ReadF64LE(&bytes[i * PointBytes]),
                     platform::ReadF64LE(&bytes[i * PointBytes + 8])};
    }
    return true;
}

bool Tnet::OpenPoints() {
    // Opened for writing too, because `MergeLinks` appends the joined points while it reads.
    if (!m_pointsFile.Open(pointsFileName, true)) {
        return Fail("opening link points", "the points file cannot be opened: " + pointsFileName);
    }
    return true;
}

// A number out of range empties the buffer and gives false without noting a fault. The points land
// in `pointBuffer`, which `MergeLinks` and the next call overwrite.
bool Tnet::ReadLinkPoints(int32_t link) {
    if (link < 0 || static_cast<size_t>(link) >= links.size()) {
        pointBuffer.clear();
        return false;
    }
    return ReadPoints(links[link], pointBuffer);
}

void Tnet::ClosePoints() {
    // Closing writes the points still waiting, so a failed write of merged links may show only
    // here.
    if (!m_pointsFile.Close()) {
        Fail("writing link points", "the points file cannot be written: " + pointsFileName);
    }
}

// ---- nodes and arms

bool Tnet::CellOf(double x, double y, CellKey& key) const {
    // Cells twice the tolerance wide: a node within the tolerance on both axes lies in the
    // query's cell or a neighbour, whatever the rounding of the divisions.
    const double column = std::floor(x / (2 * tolerance));
    const double row = std::floor(y / (2 * tolerance));
    // The negated test also turns away values that are not numbers. It must precede the conversion
    // below, which is undefined for a double outside the integer's range.
    if (!(std::fabs(column) < LargestCell && std::fabs(row) < LargestCell)) {
        return false;
    }
    key = {static_cast<int64_t>(column), static_cast<int64_t>(row)};
    return true;
}

// Gives the number of the earliest node within the tolerance on both axes, or of a new one. The
// node keeps the place of the point that made it, and a link's own stored points are not moved
// onto it.
int32_t Tnet::AddNode(double x, double y) {
    auto matches = [&](const nodeRec& node) {
        return std::fabs(node.x - x) < tolerance && std::fabs(node.y - y) < tolerance;
    };
    CellKey key;
    if (m_cellsUsable && !CellOf(x, y, key)) {
        // Coordinates too far out for cells: from here on every node is searched in turn.
        m_cellsUsable = false;
        m_nodeCells.clear();
    }
    int32_t found = -1;
    if (m_cellsUsable) {
        // A match can lie across a cell border, so the cell and its eight neighbours are searched.
        // The lowest number found in them wins, which is the node the search in turn would give.
        for (int64_t dc = -1; dc <= 1; ++dc) {
            for (int64_t dr = -1; dr <= 1; ++dr) {
                const auto cell = m_nodeCells.find({key.column + dc, key.row + dr});
                if (cell == m_nodeCells.end()) {
                    continue;
                }
                // Each cell lists its nodes in list order: its first match is its earliest.
                for (const int32_t n : cell->second) {
                    if (found >= 0 && n > found) {
                        break;
                    }
                    if (matches(nodes[n])) {
                        found = n;
                        break;
                    }
                }
            }
        }
    } else {
        for (size_t n = 0; n < nodes.size() && found < 0; ++n) {
            if (matches(nodes[n])) {
                found = static_cast<int32_t>(n);
            }
        }
    }
    if (found >= 0) {
        return found;
    }
    nodeRec node;
    node.x = x;
    node.y = y;
    nodes.push_back(std::move(node));
    const auto index = static_cast<int32_t>(nodes.size() - 1);
    if (m_cellsUsable) {
        m_nodeCells[key].push_back(index);
    }
    return index;
}

// Keeps the arms in ascending, clockwise order of bearing. The id returned stays valid when other
// arms come and go, while a position in the list does not.
int16_t Tnet::AddArm(int32_t node, uint8_t end, int32_t link, double bearing) {
    while (bearing < 0) {
        bearing += TwoPi;
    }
    nodeRec& at = nodes[node];
    size_t place = 0;
    // With arms at 1.0 and 2.0, a bearing of 1.00005 passes the first, notes its link as a
    // possible duplicate, and is placed between the two. When several arms match, the last one is
    // noted.
    for (; place < at.arms.size() && at.arms[place].bearing - SameDirection <= bearing; ++place) {
        if (std::fabs(bearing - at.arms[place].bearing) < SameDirection) {
            duplicateSeen = true;
            duplicateLink = at.arms[place].link;
        }
    }
    armRec arm;
    // A float is fine enough here: near 2pi its steps are below 0.000001, far under
    // `SameDirection`.
    arm.bearing = static_cast<float>(bearing);
    arm.end = end;
    arm.armId = at.nextArmId;
    arm.link = link;
    at.nextArmId = static_cast<int16_t>(static_cast<uint16_t>(at.nextArmId) + 1);
    at.arms.insert(at.arms.begin() + static_cast<std::ptrdiff_t>(place), arm);
    return arm.armId;
}

// Gives the number of arms when the id is not found, so the caller must check the result before
// using it as a position.
int32_t Tnet::ArmIndex(int32_t node, int16_t armId) const {
    const std::vector<armRec>& arms = nodes[node].arms;
    for (size_t i = 0; i < arms.size(); ++i) {
        if (arms[i].armId == armId) {
            return static_cast<int32_t>(i);
        }
    }
    return static_cast<int32_t>(arms.size());
}

void Tnet::RemoveArm(int32_t node, int16_t armId) {
    nodeRec& at = nodes[node];
    if (at.arms.empty()) {
        at.active = false;
        return;
    }
    size_t i = 0;
    while (i + 1 < at.arms.size() && at.arms[i].armId != armId) {
        ++i;
    }
    at.arms.erase(at.arms.begin() + static_cast<std::ptrdiff_t>(i));
    // A node that loses its last arm goes out of use, but its entry stays so that the numbers of
    // other nodes hold.
    if (at.arms.empty()) {
        at.active = false;
    }
}

// Call it only for an active link: the arm ids remain in the entry, and a second call would act on
// the nodes again. Style, polygons and points stay readable.
void Tnet::RemoveLink(int32_t link) {
    netLinkRec& removed = links[link];
    removed.active = false;
    RemoveArm(removed.startNode, removed.startArm);
    RemoveArm(removed.endNode, removed.endArm);
}

// ---- dangles and chains

void Tnet::RemoveDangles() {
    // The points file is opened, and later closed, only when the caller has not opened it already.
    const bool opened = !m_pointsFile.handle.IsOpen();
    if (opened && !OpenPoints()) {
        return;
    }
    const auto count = static_cast<double>(nodes.size());
    // One pass is enough. `ExtendChain` carries the link past nodes with two arms, so barring a
    // fault the far node has another number of arms, and losing one cannot leave it a new dead
    // end.
    for (size_t n = 0; n < nodes.size() && m_fault.empty(); ++n) {
        if (!ProgressFraction(static_cast<double>(n), count)) {
            break;
        }
        const auto node = static_cast<int32_t>(n);
        if (!nodes[n].active || nodes[n].arms.size() != 1) {
            continue;
        }
        // Must run before the link's ends are used, as each merge moves the far end on. Afterwards
        // the whole chain is one link and goes in one step.
        ExtendChain(node);
        const int32_t dangling = nodes[n].arms.front().link;
        netLinkRec& link = links[dangling];
        nodes[n].active = false;
        link.active = false;
        // Sets a dangle apart from links made inactive by `RemoveLink` or `MergeLinks`, which
        // leave the right polygon as it was.
        link.rightPolygon = NetLaterPart;
        if (link.startNode == node) {
            RemoveArm(link.endNode, link.endArm);
        } else {
            RemoveArm(link.startNode, link.startArm);
        }
    }
    if (opened) {
        ClosePoints();
    }
}

// Expects a node with exactly one arm. For a chain 1-2-3-4 where three links meet at 4, the link
// from 1 takes in the other two and then runs from 1 to 4.
void Tnet::ExtendChain(int32_t node) {
    const int32_t link = nodes[node].arms.front().link;
    // Every merge takes a link out of the network, so the walk ends.
    for (size_t merges = 0; merges <= links.size(); ++merges) {
        const netLinkRec& chain = links[link];
        const int32_t far = chain.startNode == node ? chain.endNode : chain.startNode;
        if (far == node || !nodes[far].active || nodes[far].arms.size() != 2) {
            return;
        }
        if (!MergeLinks(link, far)) {
            return;
        }
    }
}

// Joins the two links meeting at a node with just two arms. `link` survives with its own style and
// polygons, and those of the other link are not carried over. False without a fault means there
// was nothing to merge.
bool Tnet::MergeLinks(int32_t link, int32_t node) {
    nodeRec& at = nodes[node];
    if (!at.active || at.arms.size() != 2) {
        return false;
    }
    netLinkRec& kept = links[link];
    const bool keptStarts = kept.startNode == node;
    const int16_t keptArm = keptStarts ? kept.startArm : kept.endArm;
    const armRec& other = at.arms[0].armId == keptArm ? at.arms[1] : at.arms[0];
    const int32_t mergedIndex = other.link;
    if (mergedIndex == link) {
        return false; // a ring of one link closes here: nothing to merge with
    }
    netLinkRec& merged = links[mergedIndex];
    const bool mergedStarts = merged.startNode == node;
    const int32_t far = mergedStarts ? merged.endNode : merged.startNode;
    const int16_t farArm = mergedStarts ? merged.endArm : merged.startArm;
    // Both links start at the node, or both end there, so their directions clash. With kept N to A
    // and merged N to B, the merged points are turned to run B to N, and the result runs B, N, A.
    const bool reversed = keptStarts == mergedStarts;

    Txyvalues keptPoints, mergedPoints;
    // Both point lists are read before any record changes, so a failed read leaves the network as
    // it was. Empty lists are refused because the joining below skips one point of the kept link.
    if (!ReadPoints(kept, keptPoints) || !ReadPoints(merged, mergedPoints) || keptPoints.empty() ||
        mergedPoints.empty()) {
        return Fail("merging links", "the points file cannot be read: " + pointsFileName);
    }
    if (reversed) {
        std::reverse(mergedPoints.begin(), mergedPoints.end());
    }
    Txyvalues& joined = pointBuffer;
    joined.clear();
    joined.reserve(keptPoints.size() + mergedPoints.size() - 1);
    if (keptStarts) {
        // The merged link's points run into the node; the node's point is kept once, its copy.
        joined = mergedPoints;
        joined.insert(joined.end(), keptPoints.begin() + 1, keptPoints.end());
        kept.startNode = far;
        kept.startArm = farArm;
    } else {
        // The kept link's copy of the node's point is left out, so links of 4 and 3 points join to
        // 6.
        joined.assign(keptPoints.begin(), keptPoints.end() - 1);
        joined.insert(joined.end(), mergedPoints.begin(), mergedPoints.end());
        kept.endNode = far;
        kept.endArm = farArm;
    }
    // The far arm now belongs to the surviving link. Its bearing still holds, since the points at
    // that end have not changed.
    const int32_t farPosition = ArmIndex(far, farArm);
    if (static_cast<size_t>(farPosition) < nodes[far].arms.size()) {
        armRec& arm = nodes[far].arms[farPosition];
        arm.link = link;
        // `end` is 0 at a link's start and 1 at its end. If both links started at the node, the
        // far arm was the merged link's end and is now the kept link's start.
        if (reversed) {
            arm.end = arm.end == 0 ? 1 : 0;
        }
    }
    // `RemoveLink` would also take away the far arm, which is still needed, so the flags are set
    // directly. The node keeps its two arms in the list; only `active` tells that it is out of
    // use.
    merged.active = false;
    at.active = false;
    kept.pointCount = static_cast<int32_t>(joined.size());
    kept.length += merged.length;
    // The joined points go to the end of the file and the link's offset moves there. The two old
    // stretches stay in the file unused.
    return AppendPoints(joined, kept.pointsOffset);
}

// ---- shared boundaries

void Tnet::DissolveSharedBoundaries() {
    // Merging polygon a into b renames a to b on every active link; the renamings are kept as a
    // union of numbers and applied once at the end, which gives the same numbers as renaming the
    // links one removal at a time.
    std::vector<int32_t> merged(static_cast<size_t>(std::max(inputPolygonCounter + 1, 1)));
    std::iota(merged.begin(), merged.end(), 0);
    // A damaged file can name polygons outside the numbers handed out: those are not merged.
    const auto known = [&](int32_t polygon) {
        return polygon >= 0 && static_cast<size_t>(polygon) < merged.size();
    };
    // Follows the renamings to the number that stands for the whole merged group, shortening the
    // chain on the way. Numbers outside the list come back unchanged.
    auto current = [&](int32_t polygon) {
        if (!known(polygon)) {
            return polygon;
        }
        while (merged[polygon] != polygon) {
            merged[polygon] = merged[merged[polygon]];
            polygon = merged[polygon];
        }
        return polygon;
    };
    const auto count = static_cast<double>(links.size());
    for (size_t i = 0; i < links.size(); ++i) {
        ProgressFraction(static_cast<double>(i), count);
        netLinkRec& link = links[i];
        // A link with a polygon on only one side belongs to the outer boundary and stays.
        if (!link.active || IsNoPolygon(link.rightPolygon) || IsNoPolygon(link.leftPolygon)) {
            continue;
        }
        RemoveLink(static_cast<int32_t>(i));
        const int32_t left = current(link.leftPolygon);
        const int32_t right = current(link.rightPolygon);
        // When both sides already stand for the same polygon, the link is still removed but
        // nothing is left to merge; linking a number to itself would add nothing.
        if (left != right && known(left) && known(right)) {
            // After an edge between 1 and 2 and another between 2 and 3, the list holds 1 to 2 and
            // 2 to 3, so `current(1)` gives 3.
            merged[left] = right;
        }
    }
    // Runs only after the last merge, when the final numbers are known. Inactive links keep the
    // numbers they had.
    for (netLinkRec& link : links) {
        if (link.active) {
            link.rightPolygon = current(link.rightPolygon);
            link.leftPolygon = current(link.leftPolygon);
        }
    }
}
