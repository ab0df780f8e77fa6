// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npPolyCell.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "platform/FileHandle.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/bgeom.h"
#include "vector/nHit.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

namespace {

constexpr double ArmBearingMatch = 1e-4;
// About 50 MB of link vertices are kept in memory; beyond, link records are read from the file.
constexpr size_t KeptVertexBudget = 4'000'000;

// A line's name as a single-precision value: `NoLinkValue` unless the whole name is a number
// that a single holds.
float NameValue(const std::string& name) {
    double number = 0;
    if (!ParseReal(name, number) || !std::isfinite(number) || std::fabs(number) > FLT_MAX)
        return NoLinkValue;
    return static_cast<float>(number);
}

std::string TextAfterBar(const std::string& text) {
    const size_t bar = text.find('|');
    return bar == std::string::npos ? std::string() : text.substr(bar + 1);
}

std::string TextFromBar(const std::string& text) {
    const size_t bar = text.find('|');
    return bar == std::string::npos ? std::string() : text.substr(bar);
}

void SetNameAndId(gobRec* object, const std::string& text) {
    SetObjectString(object->id, text);
    SetObjectString(object->name, text);
}

// The copy of the loaded drawing in the builder's own work folder, written straight there as
// its other work files are: it goes with the builder, so it needs no temporary name and no
// flush to disk. A copy cut short is removed; a whole one takes the file's permissions.
void CopyWorkFile(const std::string& from, const std::string& to) {
    platform::FileHandle in(from, platform::OpenMode::Read);
    if (!in)
        return;
    // A read that fails ends short of the length the file had when opened.
    const int64_t length = platform::HandleLength(in.Get());
    int64_t copied = 0;
    {
        platform::FileHandle out(to, platform::OpenMode::CreateTruncate);
        if (!out)
            return;
        // A block of a megabyte, or the whole file when it is smaller: most drawings copied
        // are, and a buffer is zeroed when it is made.
        std::vector<char> buffer(static_cast<size_t>(std::clamp<int64_t>(length, 1, int64_t{1} << 20)));
        while (copied < length) {
            const int64_t count = platform::ReadHandle(
                in.Get(), buffer.data(), std::min(static_cast<int64_t>(buffer.size()), length - copied));
            if (count <= 0 || !platform::WriteHandle(out.Get(), buffer.data(), count))
                break;
            copied += count;
        }
    }
    if (length < 0 || copied != length) {
        DeleteFileIfThere(to);
        return;
    }
    // With the loaded file's permissions, as a copy of it: a read-only file stays read-only.
    std::error_code ignored;
    const auto permissions = std::filesystem::status(platform::NativePath(from), ignored).permissions();
    if (!ignored)
        std::filesystem::permissions(platform::NativePath(to), permissions, ignored);
}

// The piece's length as the single `ObjectLength` gives (its extended sum of the segments'
// lengths, stored as a 6-byte real), summed in double where that gives the same 6-byte real.
// Each segment's length in double is within 3 2^-53 of the exact one, relative, so the double
// sum of n is within (n + 2) 2^-53 of the exact sum, and the extended sum within (n + 4) 2^-64:
// the two differ by less than (n + 3) 2^-53. When the interval of (n + 8) 2^-51 round the
// double sum rounds to one 6-byte real, so does the extended sum (rounding never reverses an
// order); else the piece is measured as before.
float LinkLength(const gobRec& piece) {
    if (piece.count < 2 || (piece.kind != ObjectLine && piece.kind != ObjectPolygon))
        return static_cast<float>(static_cast<long double>(ObjectLength(&piece)));
    double sum = 0;
    int segments = 0;
    for (const gobNodeRec* v = piece.first.get(); v->next != nullptr; v = v->next.get()) {
        if ((v->flag & NodePenUp) != 0)
            continue;
        const double dx = v->next->x.ToDouble() - v->x.ToDouble();
        const double dy = v->next->y.ToDouble() - v->y.ToDouble();
        sum += std::sqrt(dx * dx + dy * dy);
        ++segments;
    }
    const double slack = sum * (segments + 8) * 0x1p-51;
    const Real48 low(sum - slack), high(sum + slack);
    if (low.Bytes() == high.Bytes())
        return static_cast<float>(low.ToDouble());
    return static_cast<float>(static_cast<long double>(ObjectLength(&piece)));
}

} // namespace

double LinkBearing(long double x1, long double y1, long double x2, long double y2) {
    // Kept as a double while brought into range; arms store it as a single.
    double bearing = static_cast<double>(ArcTanYX(x2 - x1, y2 - y1));
    while (bearing < 0)
        bearing += 2 * std::numbers::pi;
    return bearing;
}

Tpolycell::Tpolycell() : SourceReader(std::make_unique<Tvector>()), WorkObject(NewObjectRecord()) {}

Tpolycell::~Tpolycell() {
    ClearLabelSources();
    WorkObject.reset();
    LinkFile.reset();
    PolyFile.reset();
    SourceReader.reset();
    Clear();
    for (const char* suffix : {"orig.dra", "link.dra", "polys.dra", "qwerty.dra"})
        DeleteFileIfThere(WorkFile(suffix));
}

std::string Tpolycell::WorkFile(const std::string& suffix) const {
    const std::string folder = m_workRun.Folder().empty() ? TempFolder() : m_workRun.Folder();
    return folder + FilePrefix + suffix;
}

void Tpolycell::Clear() {
    ClearLabelSources();
    // The links go too, so no arm needs taking off its link first.
    Nodes.clear();
    Links.clear();
    m_arms.clear();
    Steps.clear();
    Cells.clear();
    m_nodeIndex.Clear();
    PolygonsFormed = false;
}

void Tpolycell::ClearLabelSources() {
    LabelPoints.clear();
    LabelSources.clear();
}

bool Tpolycell::LoadLines(const std::string& path) {
    Clear();
    ProgressTitle("Loading lines");
    if (LinkFile)
        LinkFile->Close();
    else
        LinkFile = std::make_unique<Tvector>();
    ForgetLinkGeometry();
    if (!LinkFile->CreateFile(WorkFile("link.dra")))
        return false;
    const std::string copy = WorkFile("orig.dra");
    // A caller may load the copy itself again.
    if (!SameFileOnDisk(path, copy)) {
        DeleteFileIfThere(copy);
        CopyWorkFile(path, copy);
    }
    SourceCopyPath = copy;
    Tvector reader;
    if (!reader.Open(copy))
        return false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    reader.GetExtents(minX, minY, maxX, maxY);
    LinkFile->minX = minX;
    LinkFile->minY = minY;
    LinkFile->maxX = maxX;
    LinkFile->maxY = maxY;
    AutoTolerance = std::max(maxX - minX, maxY - minY) / 100000;
    if (Tolerance == 0)
        Tolerance = AutoTolerance;
    else if (Tolerance == -1)
        Tolerance = 0;
    // Cells of four times the tolerance: a node search (a square of twice the tolerance) mostly
    // stays within one or two of them, and as nodes lie about a tolerance apart a cell holds few.
    // With no tolerance the index is never asked.
    m_nodeIndexCell = Tolerance > 0 ? 4 * Tolerance : std::max(maxX - minX, maxY - minY) / 1024;
    m_nodeIndex = TpointGrid(m_nodeIndexCell);

    gobRecPtr object = NewObjectRecord();
    while (ProgressPercent(reader.PercentDone()) && reader.ReadObject(object.get())) {
        if (object->kind == ObjectLine || object->kind == ObjectPolygon)
            SplitObject(object.get(), reader.position);
    }
    reader.Close();
    PolygonsFormed = false;
    return true;
}

void Tpolycell::SplitObject(gobRec* object, int64_t position) {
    if (CollectSources)
        AddLabelSource(object, position);
    if (object->first == nullptr)
        return;
    object->first->flag |= NodeKeep;
    object->last->flag |= NodeKeep;

    gobRecPtr piece = NewObjectRecord();
    piece->kind = ObjectLine;
    TvertexListBuilder vertices(*piece);
    std::string pairId;
    if (PairIds) {
        const std::string id = GetObjectString(object->id);
        pairId = id.find('|') != std::string::npos ? id : "-1|" + id;
        SetNameAndId(piece.get(), pairId);
    }
    const std::string name = GetObjectString(object->name);
    const float value = NameValue(name);
    const bool cutter = name == "cutter";

    const gobNodeRec* vertex = object->first.get();
    vertices.Add(vertex->flag, vertex->x, vertex->y);
    for (vertex = vertex->next.get(); vertex != nullptr; vertex = vertex->next.get()) {
        vertices.Add(vertex->flag, vertex->x, vertex->y);
        if ((vertex->flag & NodeKeep) == 0)
            continue;
        AddLink(piece.get(), cutter, value);
        if (PairIds)
            SetNameAndId(piece.get(), pairId);
        if ((vertex->flag & NodePenUp) != 0) {
            // The next part starts afresh at its own first vertex.
            vertex = vertex->next.get();
            if (vertex == nullptr)
                break;
        }
        vertices.Add(vertex->flag, vertex->x, vertex->y);
    }
    if (piece->count >= 2)
        AddLink(piece.get(), cutter, value);
}

void Tpolycell::AddLabelSource(gobRec* object, int64_t position) {
    if (object == nullptr || (object->kind != ObjectPolygon && object->kind != ObjectPoint))
        return;
    if (object->kind == ObjectPolygon)
        CentreLabelInPolygon(object);
    long double x = 0, y = 0;
    if (object->kind == ObjectPoint) {
        if (object->first == nullptr)
            return;
        x = object->first->x;
        y = object->first->y;
        PointSources = true;
    } else {
        ObjectLabelPoint(object, x, y);
    }
    LabelPoints.push_back({static_cast<double>(x), static_cast<double>(y), 0});
    IDrec source;
    source.id = GetObjectString(object->id);
    source.name = GetObjectString(object->name);
    source.style = object->styleNumber;
    source.position = position;
    source.boxArea = static_cast<double>((static_cast<long double>(object->xmax) - object->xmin) *
                                         (static_cast<long double>(object->ymax) - object->ymin));
    LabelSources.push_back(std::move(source));
}

bool Tpolycell::LoadLabelSources(const std::string& path) {
    Tvector reader;
    if (!reader.Open(path))
        return false;
    gobRecPtr object = NewObjectRecord();
    while (reader.ReadObject(object.get()))
        AddLabelSource(object.get(), reader.position);
    reader.Close();
    return true;
}

void Tpolycell::SyncNodeIndex() {
    if (m_nodeIndex.Count() > static_cast<int32_t>(Nodes.size())) {
        m_nodeIndex.Clear();
    }
    for (size_t node = static_cast<size_t>(m_nodeIndex.Count()); node < Nodes.size(); ++node)
        m_nodeIndex.Add(Nodes[node].x, Nodes[node].y);
}

int32_t Tpolycell::FindOrAddNode(Real48& x, Real48& y, bool fixed) {
    const double px = static_cast<double>(x), py = static_cast<double>(y);
    if (Tolerance > 0) {
        SyncNodeIndex();
        // The index answers within the tolerance inclusively, the builder's window is strict:
        // the first node found is the answer unless it lies on the window's edge.
        const auto strictlyNear = [&](int32_t node) {
            const cellNodeRec& candidate = Nodes[static_cast<size_t>(node)];
            return std::fabs(candidate.x - px) < Tolerance && std::fabs(candidate.y - py) < Tolerance;
        };
        int32_t found = m_nodeIndex.FindFirst(px, py, Tolerance);
        if (found >= 0 && !strictlyNear(found)) {
            std::vector<int32_t> near;
            m_nodeIndex.FindAll(px, py, Tolerance, near);
            const auto first = std::find_if(near.begin(), near.end(), strictlyNear);
            found = first == near.end() ? -1 : *first;
        }
        if (found >= 0) {
            x = Nodes[static_cast<size_t>(found)].x;
            y = Nodes[static_cast<size_t>(found)].y;
            return found;
        }
    }
    cellNodeRec node;
    node.x = px;
    node.y = py;
    node.kind = fixed ? NodeFixedKind : NodeOrdinary;
    Nodes.push_back(std::move(node));
    return static_cast<int32_t>(Nodes.size() - 1);
}

void Tpolycell::AddLink(gobRec* piece, bool cutter, float value) {
    if (piece->count < 2) {
        ClearObjectNodes(piece);
        return;
    }
    gobNodeRec* first = piece->first.get();
    gobNodeRec* last = piece->last;
    const int32_t a = FindOrAddNode(first->x, first->y, (first->flag & NodeFixed) != 0);
    const double bearingA = LinkBearing(first->x, first->y, first->next->x, first->next->y);
    const int32_t b = FindOrAddNode(last->x, last->y, (last->flag & NodeFixed) != 0);
    const double bearingB = LinkBearing(last->x, last->y, last->previous->x, last->previous->y);
    // A closed piece needs three distinct points besides its closing one.
    if (a == b && piece->count < 4) {
        ClearObjectNodes(piece);
        return;
    }
    int32_t repeat = FindDuplicateLink(b, a, bearingB, bearingA);
    if (repeat < 0)
        repeat = FindDuplicateLink(a, b, bearingA, bearingB);

    // Every record goes behind the last one: a read since the last write left the file
    // elsewhere.
    LinkFile->SyncPosition();
    if (repeat >= 0) {
        cellLinkRec& link = Links[static_cast<size_t>(repeat)];
        link.value = std::min(link.value, value);
        if (PairIds) {
            const std::string pieceId = GetObjectString(piece->id);
            ResetObjectRecord(piece);
            const int64_t end = LinkFile->DrawingPosition();
            ReadRecordAt(*LinkFile, link.position, piece);
            LinkFile->SyncPosition();
            const std::string joined = TextAfterBar(pieceId) + TextFromBar(GetObjectString(piece->id));
            SetNameAndId(piece, joined);
            if (WriteLinkRecord(piece))
                link.position = end;
            // The record read in stands for the line pieces still to come.
            piece->kind = ObjectLine;
        }
        ClearObjectNodes(piece);
        return;
    }

    // A piece the link file refuses (its extents beyond what a drawing file holds) makes no
    // link: the link would name another link's record.
    const int64_t position = LinkFile->DrawingPosition();
    if (!WriteLinkRecord(piece)) {
        ClearObjectNodes(piece);
        return;
    }
    const auto index = static_cast<int32_t>(Links.size());
    Links.emplace_back();
    cellLinkRec& link = Links.back();
    link.startNode = a;
    link.endNode = b;
    link.value = value;
    link.cutter = cutter ? 1 : 0;
    link.position = position;
    link.startArm = AddArm(a, index, 0, static_cast<float>(bearingA));
    link.endArm = AddArm(b, index, 1, static_cast<float>(bearingB));
    if (piece->count == 2) {
        link.middleX = (static_cast<double>(first->x) + static_cast<double>(last->x)) / 2;
        link.middleY = (static_cast<double>(first->y) + static_cast<double>(last->y)) / 2;
    } else {
        const gobNodeRec* middle = first;
        for (int32_t step = 0; step < piece->count / 2; ++step)
            middle = middle->next.get();
        link.middleX = static_cast<double>(middle->x);
        link.middleY = static_cast<double>(middle->y);
    }
    link.length = LinkLength(*piece);
    // The link's kept vertices are those just written.
    if (!m_keptRecords.empty() && m_keptRecords.back().position == position) {
        m_keptRecordOfLink.resize(Links.size(), -1);
        m_keptRecordOfLink[static_cast<size_t>(index)] = static_cast<int32_t>(m_keptRecords.size() - 1);
    }
    ClearObjectNodes(piece);
}

cellArmRec* Tpolycell::AddArm(int32_t node, int32_t link, uint8_t end, float bearing) {
    cellArmRec& arm = m_arms.emplace_back();
    arm.bearing = bearing;
    arm.end = end;
    arm.link = link;
    cellArmRec** tail = &Nodes[static_cast<size_t>(node)].arms;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = &arm;
    SortArms(node);
    return &arm;
}

void Tpolycell::SortArms(int32_t node) {
    // Arms are sorted by insertion into a list of pointers, held on the stack for the few arms a
    // node usually has: this runs once for every arm added.
    constexpr size_t HeldOnStack = 16;
    std::array<cellArmRec*, HeldOnStack> held{};
    std::vector<cellArmRec*> many;
    cellArmRec** list = held.data();
    size_t count = 0;
    for (cellArmRec* arm = Nodes[static_cast<size_t>(node)].arms; arm != nullptr; arm = arm->next) {
        if (count == HeldOnStack && list == held.data())
            many.assign(held.begin(), held.end());
        if (count >= HeldOnStack) {
            many.push_back(nullptr);
            list = many.data();
        }
        // Before the first placed arm whose bearing is not smaller: equal bearings reverse.
        size_t at = 0;
        while (at < count && !(list[at]->bearing >= arm->bearing))
            ++at;
        for (size_t move = count; move > at; --move)
            list[move] = list[move - 1];
        list[at] = arm;
        ++count;
    }
    cellArmRec* sorted = nullptr;
    for (size_t index = count; index > 0; --index) {
        list[index - 1]->next = sorted;
        sorted = list[index - 1];
    }
    Nodes[static_cast<size_t>(node)].arms = sorted;
}

cellArmRec* Tpolycell::FindArm(int32_t node, double bearing) {
    for (cellArmRec* arm = Nodes[static_cast<size_t>(node)].arms; arm != nullptr; arm = arm->next) {
        // The bearing first: the arm is at hand, its link mostly far off in memory.
        if (std::fabs(arm->bearing - bearing) < ArmBearingMatch &&
            Links[static_cast<size_t>(arm->link)].active != 0)
            return arm;
    }
    return nullptr;
}

int32_t Tpolycell::FindDuplicateLink(int32_t p, int32_t q, double bearingAtP, double bearingAtQ) {
    const cellArmRec* atP = FindArm(p, bearingAtP);
    const cellArmRec* atQ = FindArm(q, bearingAtQ);
    if (atP == nullptr || atQ == nullptr)
        return -1;
    // An arm belongs to one link, so only the link of the arm at p can qualify.
    cellLinkRec& link = Links[static_cast<size_t>(atP->link)];
    if (link.active == 0 || link.startNode != p || link.endNode != q || link.startArm != atP ||
        link.endArm != atQ)
        return -1;
    link.duplicate = 1;
    return atP->link;
}

int32_t Tpolycell::NodeDegree(int32_t node) const {
    int32_t degree = 0;
    for (const cellArmRec* arm = Nodes[static_cast<size_t>(node)].arms; arm != nullptr; arm = arm->next)
        if (Links[static_cast<size_t>(arm->link)].active != 0)
            ++degree;
    return degree;
}

void Tpolycell::RestoreLinks() {
    for (cellLinkRec& link : Links)
        link.active = 1;
    PolygonsFormed = false;
}

bool Tpolycell::ReadRecordAt(Tvector& file, int64_t position, gobRec* object) {
    file.Seek(position);
    // Read past the front, which ends reads while Escape is held: a link's geometry is never
    // cut short by the user's abort.
    return file.DrawingFile() != nullptr && ReadDrawingObject(file.DrawingFile(), object);
}

bool Tpolycell::LinkToObject(int32_t link, gobRec* object) {
    if (link < 0 || link >= static_cast<int32_t>(Links.size()) ||
        Links[static_cast<size_t>(link)].active == 0 || !LinkFile)
        return false;
    return ReadRecordAt(*LinkFile, Links[static_cast<size_t>(link)].position, object);
}

void Tpolycell::ForgetLinkGeometry() {
    m_keptRecords.clear();
    m_keptVertices.clear();
    m_liveKeptVertices = 0;
    m_keptRecordOfLink.clear();
}

void Tpolycell::KeepGeometry(const gobRec& record, int64_t position) {
    // Records mostly go behind the last one, and so does their entry.
    auto place = m_keptRecords.end();
    if (!m_keptRecords.empty() && m_keptRecords.back().position >= position)
        place = std::lower_bound(m_keptRecords.begin(), m_keptRecords.end(), position,
                                 [](const KeptRecord& kept, int64_t at) { return kept.position < at; });
    const bool known = place != m_keptRecords.end() && place->position == position;
    const auto count = static_cast<size_t>(std::max(record.count, 0));
    if (m_liveKeptVertices + count > KeptVertexBudget) {
        if (known) {
            m_liveKeptVertices -= place->count;
            m_keptRecords.erase(place);
        }
        return;
    }
    if (!known)
        place = m_keptRecords.insert(place, KeptRecord{position, 0, 0, {}});
    KeptRecord& kept = *place;
    m_liveKeptVertices -= kept.count;
    // A record rewritten with no more vertices keeps its stretch; others take a new one, and
    // the stretches left behind are dropped once they outweigh the rest.
    if (count > kept.count || kept.count == 0) {
        if (m_keptVertices.size() - m_liveKeptVertices > m_liveKeptVertices + KeptVertexBudget / 4)
            CompactKeptVertices();
        kept.first = static_cast<uint32_t>(m_keptVertices.size());
        m_keptVertices.resize(m_keptVertices.size() + count);
    }
    // The copy holds what reading the record back gives: the reader merges a vertex into the one
    // before it as adding a vertex does, which a link end snapped onto its node may call for.
    LinkVertex* const start = m_keptVertices.data() + kept.first;
    LinkVertex* into = start;
    double lastX = 0; // of the last vertex kept
    for (const gobNodeRec* v = record.first.get(); v != nullptr; v = v->next.get()) {
        const double x = v->x.ToDouble();
        if (into != start && (into[-1].flag & NodePenUp) == 0 &&
            !(std::fabs(lastX - x) > TvertexListBuilder::SurelyApart) && !RealsDiffer(into[-1].x, v->x) &&
            !RealsDiffer(into[-1].y, v->y)) {
            into[-1].flag = v->flag;
            continue;
        }
        *into++ = {v->x, v->y, v->flag};
        lastX = x;
    }
    kept.count = static_cast<uint32_t>(into - start);
    m_liveKeptVertices += kept.count;
    // As a drawing file reads it back: a record without an id takes its name.
    kept.id = GetObjectString(record.id.empty() ? record.name : record.id);
    DescribeInterior(kept);
}

void Tpolycell::DescribeInterior(KeptRecord& kept) const {
    kept.plainInterior = false;
    if (kept.count < 3)
        return;
    const LinkVertex* interior = m_keptVertices.data() + kept.first + 1;
    const size_t count = kept.count - 2;
    double minX = interior[0].x.ToDouble(), minY = interior[0].y.ToDouble();
    double maxX = minX, maxY = minY;
    size_t minXAt = 0, minYAt = 0, maxXAt = 0, maxYAt = 0;
    double lastX = minX, lastY = minY;
    for (size_t v = 0; v < count; ++v) {
        if ((interior[v].flag & NodePenUp) != 0)
            return;
        const double x = interior[v].x.ToDouble(), y = interior[v].y.ToDouble();
        if (v > 0 && !(std::fabs(x - lastX) > TvertexListBuilder::SurelyApart) &&
            !(std::fabs(y - lastY) > TvertexListBuilder::SurelyApart))
            return;
        lastX = x;
        lastY = y;
        if (x < minX) {
            minX = x;
            minXAt = v;
        }
        if (x > maxX) {
            maxX = x;
            maxXAt = v;
        }
        if (y < minY) {
            minY = y;
            minYAt = v;
        }
        if (y > maxY) {
            maxY = y;
            maxYAt = v;
        }
    }
    kept.interiorExtents = {interior[minXAt].x, interior[minYAt].y, interior[maxXAt].x, interior[maxYAt].y};
    kept.plainInterior = true;
}

void Tpolycell::CompactKeptVertices() {
    std::vector<LinkVertex> compact;
    compact.reserve(m_liveKeptVertices);
    for (KeptRecord& kept : m_keptRecords) {
        const auto from = m_keptVertices.begin() + kept.first;
        kept.first = static_cast<uint32_t>(compact.size());
        compact.insert(compact.end(), from, from + kept.count);
    }
    m_keptVertices = std::move(compact);
}

const Tpolycell::KeptRecord* Tpolycell::KeptRecordOf(int32_t index) {
    const int64_t position = Links[static_cast<size_t>(index)].position;
    const auto link = static_cast<size_t>(index);
    if (link < m_keptRecordOfLink.size()) {
        const int32_t known = m_keptRecordOfLink[link];
        if (known >= 0 && static_cast<size_t>(known) < m_keptRecords.size() &&
            m_keptRecords[static_cast<size_t>(known)].position == position)
            return &m_keptRecords[static_cast<size_t>(known)];
    }
    const auto place =
        std::lower_bound(m_keptRecords.begin(), m_keptRecords.end(), position,
                         [](const KeptRecord& kept, int64_t at) { return kept.position < at; });
    if (place == m_keptRecords.end() || place->position != position)
        return nullptr;
    if (link >= m_keptRecordOfLink.size())
        m_keptRecordOfLink.resize(Links.size(), -1);
    m_keptRecordOfLink[link] = static_cast<int32_t>(place - m_keptRecords.begin());
    return &*place;
}

bool Tpolycell::WriteLinkRecord(gobRec* record) {
    const int64_t position = LinkFile->DrawingFile() ? LinkFile->DrawingFile()->position : -1;
    if (!LinkFile->WriteObject(record))
        return false;
    // The writer marks the ends to keep before it stores them; the copy is taken after.
    KeepGeometry(*record, position);
    return true;
}

void Tpolycell::AppendLinkToObject(gobRec* object, int32_t index, bool forward) {
    TvertexListBuilder vertices(*object);
    AppendLinkVertices(vertices, object, index, forward);
}

void Tpolycell::AppendLinkVertices(TvertexListBuilder& builder, gobRec* object, int32_t index, bool forward) {
    const cellLinkRec& link = Links[static_cast<size_t>(index)];
    const LinkVertex* vertices = nullptr;
    size_t count = 0;
    const std::string* id = nullptr;
    std::vector<LinkVertex> read;
    std::string readId;
    const KeptRecord* kept = KeptRecordOf(index);
    if (kept != nullptr) {
        vertices = m_keptVertices.data() + kept->first;
        count = kept->count;
        id = &kept->id;
    } else {
        gobRec* record = LinkFile->currentObject.get();
        if (!ReadRecordAt(*LinkFile, link.position, record))
            return;
        for (const gobNodeRec* v = record->first.get(); v != nullptr; v = v->next.get())
            read.push_back({v->x, v->y, v->flag});
        readId = GetObjectString(record->id.empty() ? record->name : record->id);
        vertices = read.data();
        count = read.size();
        id = &readId;
    }
    if (count < 2)
        return;
    if (PairIds && object->id.empty()) {
        const size_t bar = id->find('|');
        if (bar != std::string::npos) {
            const std::string side = TrimControlChars(forward ? id->substr(bar + 1) : id->substr(0, bar));
            if (!side.empty())
                SetObjectString(object->id, side);
        }
    }
    const cellNodeRec& start = Nodes[static_cast<size_t>(link.startNode)];
    const cellNodeRec& end = Nodes[static_cast<size_t>(link.endNode)];
    const cellNodeRec& from = forward ? start : end;
    const cellNodeRec& to = forward ? end : start;
    builder.Add(NodeKeep, from.x, from.y);
    // Once the first vertex after the node is a vertex of its own, the others of a plain
    // interior follow it without a comparison each.
    if (count >= 3) {
        const size_t firstInner = forward ? 1 : count - 2;
        const bool added =
            builder.Add(vertices[firstInner].flag, vertices[firstInner].x, vertices[firstInner].y);
        if (added && kept != nullptr && kept->plainInterior) {
            builder.AddDistinct(vertices + (forward ? 2 : count - 3), count - 3, forward ? 1 : -1,
                                kept->interiorExtents);
        } else if (forward) {
            for (size_t v = 2; v + 1 < count; ++v)
                builder.Add(vertices[v].flag, vertices[v].x, vertices[v].y);
        } else {
            for (size_t v = count - 3; v >= 1; --v)
                builder.Add(vertices[v].flag, vertices[v].x, vertices[v].y);
        }
    }
    builder.Add(NodeKeep, to.x, to.y);
}

bool Tpolycell::WriteLinks(const std::string& path) {
    if (Links.empty() || !LinkFile)
        return false;
    Tvector output;
    if (!output.CreateFile(path))
        return false;
    gobRec* record = output.currentObject.get();
    for (const cellLinkRec& link : Links) {
        if (link.active == 0 || !ReadRecordAt(*LinkFile, link.position, record))
            continue;
        if (GetObjectString(record->name).find('|') == std::string::npos)
            SetObjectString(record->name,
                            std::to_string(link.rightCell) + "|" + std::to_string(link.leftCell));
        if (record->count > 1)
            output.WriteObject(record);
    }
    output.Close();
    return true;
}

bool Tpolycell::ReloadLinks() {
    const std::string path = WorkFile("qwerty.dra");
    // Without links no file is written; an older one must not be loaded in its place.
    DeleteFileIfThere(path);
    WriteLinks(path);
    return LoadLines(path);
}
