// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_DXFin.h"

#include "base/bbase.h"
#include "vector/af_Read.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t KindPoint = 1;
constexpr int32_t KindLine = 2;
constexpr int32_t KindPolygon = 6;
constexpr int32_t KindText = 20;

// Group pairs of an ASCII DXF file, with one pair of look-ahead.
class TpairReader {
public:
    explicit TpairReader(af_Read::Tread& file) : m_file(file) {}

    bool Next() {
        if (m_pushed) {
            m_pushed = false;
            return true;
        }
        m_read = false;
        if (!m_file.ReadLine(m_codeLine)) {
            return false;
        }
        if (!m_file.ReadLine(m_raw) && m_raw.empty() && m_file.AtEnd()) {
            // A code without its value ends the file.
            return false;
        }
        m_read = true;
        bool ok = false;
        code = dxf::ParseInteger(m_codeLine, &ok);
        if (!ok) {
            code = -1;
        }
        std::string_view trimmed = dxf::TrimControl(m_raw);
        if (trimmed.size() > dxf::MaxValueLength) {
            trimmed = trimmed.substr(0, dxf::MaxValueLength);
        }
        value.assign(trimmed);
        // Entity names compare in lower case; the coordinates of groups 10 and 20 read the same
        // in either case.
        if (code == 0) {
            for (char& c : value) {
                if (c >= 'A' && c <= 'Z') {
                    c = static_cast<char>(c - 'A' + 'a');
                }
            }
        }
        return true;
    }
    // Gives the group read last once more; after the end of the file there is none.
    void PushBack() { m_pushed = m_read; }
    double Real() const { return dxf::ParseReal(value); }
    int32_t Integer() const { return dxf::ParseInteger(value); }
    std::string Text() const { return dxf::TextFromFile(value); }

    int code = 0;
    std::string value;

private:
    af_Read::Tread& m_file;
    std::string m_codeLine;
    std::string m_raw;
    bool m_pushed = false;
    bool m_read = false;
};

void AddLayer(std::vector<std::string>& layers, const std::string& name) {
    const auto at = std::lower_bound(layers.begin(), layers.end(), name);
    if (at == layers.end() || *at != name) {
        layers.insert(at, name);
    }
}

void CloseRing(Txyvalues& chain) {
    if (!chain.empty() && (chain.front().x != chain.back().x || chain.front().y != chain.back().y)) {
        chain.push_back(chain.front());
    }
}

// Reads the groups of one entity up to the next group 0, which is left for the caller.
void ReadEntity(TpairReader& groups, const std::string& name, Tentity& entity) {
    const bool lightPolyline = name == "lwpolyline";
    const bool circle = name == "circle";
    double x = 0;
    bool haveX = false;
    int32_t vertexCount = -1;
    int32_t flags = 0;
    double x2 = 0, y2 = 0;
    bool haveStart = false, haveEnd = false, haveY = false;
    double radius = 0;
    while (groups.Next()) {
        if (groups.code == 0) {
            groups.PushBack();
            break;
        }
        switch (groups.code) {
        case 1:
            entity.text = groups.Text();
            break;
        case 2:
            entity.blockName = groups.Text();
            break;
        case 8:
            entity.layer = groups.Text();
            break;
        case 10:
            x = groups.Real();
            haveX = true;
            break;
        case 20:
            if (lightPolyline) {
                if (haveX && (vertexCount < 0 || static_cast<int32_t>(entity.chain.size()) < vertexCount)) {
                    entity.chain.push_back({x, groups.Real()});
                }
            } else {
                entity.x = x;
                entity.y = groups.Real();
                haveStart = haveX;
                haveY = true;
            }
            break;
        case 11:
            x2 = groups.Real();
            break;
        case 21:
            y2 = groups.Real();
            haveEnd = true;
            break;
        case 40:
            if (circle) {
                radius = groups.Real();
            } else {
                entity.height = groups.Real();
            }
            break;
        case 41:
            entity.scaleX = groups.Real();
            break;
        case 42:
            entity.scaleY = groups.Real();
            break;
        case 50:
            entity.angle = groups.Real();
            break;
        case 70:
            flags = groups.Integer();
            break;
        case 90:
            vertexCount = groups.Integer();
            break;
        default:
            break;
        }
    }
    const bool start = haveStart && haveY;
    if (name == "point" && start) {
        entity.kind = KindPoint;
        entity.chain = {{entity.x, entity.y}};
    } else if (name == "line" && start && haveEnd) {
        entity.kind = KindLine;
        entity.chain = {{entity.x, entity.y}, {x2, y2}};
    } else if (name == "lwpolyline" && !entity.chain.empty()) {
        entity.kind = (flags & 1) != 0 ? KindPolygon : KindLine;
        if (entity.kind == KindPolygon) {
            CloseRing(entity.chain);
        }
    } else if (name == "circle" && start) {
        entity.kind = KindLine;
        dxf::CirclePoints(entity.x, entity.y, radius, [&](double px, double py) {
            entity.chain.push_back({px, py});
        });
    } else if (name == "text" && start) {
        entity.kind = KindText;
        entity.chain = {{entity.x, entity.y}};
    } else if (name == "insert" && !entity.blockName.empty()) {
        entity.kind = TdxfIn::InsertKind;
    } else if (name == "polyline") {
        entity.kind = (flags & 64) != 0 ? 0 : ((flags & 1) != 0 ? KindPolygon : KindLine);
    }
}

// The VERTEX records of a POLYLINE up to its SEQEND.
void ReadVertices(TpairReader& groups, Tentity& entity) {
    while (groups.Next()) {
        if (groups.code != 0) {
            continue;
        }
        if (groups.value == "vertex") {
            Tentity vertex;
            ReadEntity(groups, "vertex", vertex);
            entity.chain.push_back({vertex.x, vertex.y});
            continue;
        }
        if (groups.value != "seqend") {
            groups.PushBack();
        }
        return;
    }
}

bool BoxesOverlapStrictly(double aMinX, double aMinY, double aMaxX, double aMaxY, double x1, double y1,
                          double x2, double y2) {
    return aMinX < x2 && aMaxX > x1 && aMinY < y2 && aMaxY > y1;
}

} // namespace

std::unique_ptr<TdxfIn> TdxfIn::CreateReader(const std::string& path) {
    std::unique_ptr<TdxfIn> reader(new TdxfIn());
    reader->Parse(path);
    reader->Rewind();
    return reader;
}

void TdxfIn::Log(const std::string& line) {
    if (!m_quiet) {
        m_log.push_back(FileNameOf(m_fileName) + ": " + line);
    }
}

void TdxfIn::Parse(const std::string& path) {
    m_fileName = path;
    af_Read::Tread file;
    if (!file.Open(path)) {
        return;
    }
    m_open = true;
    TpairReader groups(file);
    std::string section;
    int32_t block = -1;
    double insertX = 0, insertY = 0, scale = 1;
    bool ended = false;
    while (groups.Next()) {
        if (groups.code == 2 && section.empty()) {
            section = LowerText(groups.value);
            continue;
        }
        if (groups.code == 9 && section == "header") {
            const std::string variable = LowerText(groups.value);
            while (groups.Next() && groups.code != 9 && groups.code != 0) {
                if (variable == "$insbase" && groups.code == 10) {
                    insertX = groups.Real();
                } else if (variable == "$insbase" && groups.code == 20) {
                    insertY = groups.Real();
                } else if (variable == "$dimlfac" && groups.code == 40) {
                    scale = groups.Real();
                }
            }
            groups.PushBack();
            continue;
        }
        if (groups.code != 0) {
            continue;
        }
        const std::string name = groups.value;
        if (name == "endsec") {
            section.clear();
            block = -1;
            continue;
        }
        if (name == "eof") {
            ended = true;
            break;
        }
        if (section == "blocks" && name == "block") {
            Tblock record;
            while (groups.Next() && groups.code != 0) {
                if (groups.code == 2) {
                    record.name = groups.Text();
                } else if (groups.code == 10) {
                    record.baseX = groups.Real();
                } else if (groups.code == 20) {
                    record.baseY = groups.Real();
                }
            }
            groups.PushBack();
            m_blocks.push_back(std::move(record));
            block = static_cast<int32_t>(m_blocks.size()) - 1;
            continue;
        }
        if (section == "blocks" && name == "endblk") {
            block = -1;
            continue;
        }
        if (section != "blocks" && section != "entities") {
            continue;
        }
        if (name != "point" && name != "line" && name != "polyline" && name != "lwpolyline" &&
            name != "circle" && name != "text" && name != "insert") {
            continue;
        }
        Tentity entity;
        entity.block = block;
        ReadEntity(groups, name, entity);
        if (name == "polyline") {
            ReadVertices(groups, entity);
            if (entity.kind == KindPolygon) {
                CloseRing(entity.chain);
            }
            if (entity.chain.empty()) {
                entity.kind = 0;
            }
        }
        if (entity.kind == 0) {
            continue;
        }
        AddLayer(m_layers, entity.layer);
        const auto index = static_cast<int32_t>(m_entities.size());
        if (block >= 0) {
            m_blocks[static_cast<size_t>(block)].entities.push_back(index);
        } else {
            m_topLevel.push_back(index);
        }
        m_entities.push_back(std::move(entity));
    }
    // A drawing ends with its EOF group: one that runs out before it was cut short.
    if (!ended) {
        Log("reading stopped at byte " + std::to_string(file.Position()) + ": the file ends without its EOF group");
    }
    m_global = dxf::TdxfPlacement::Insert(0, 0, insertX, insertY, scale, scale, 0);
    WeighBlocks();
}

void TdxfIn::WeighBlocks() {
    m_blockIndex.clear();
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        // Of two blocks with one name the first is the one inserted.
        m_blockIndex.emplace(UpperText(m_blocks[i].name), static_cast<int32_t>(i));
    }
    std::vector<dxf::TexpansionCost> own(m_blocks.size());
    std::vector<std::vector<int32_t>> inserts(m_blocks.size());
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        for (const int32_t index : m_blocks[i].entities) {
            const Tentity& entity = m_entities[static_cast<size_t>(index)];
            if (entity.kind == InsertKind) {
                inserts[i].push_back(BlockIndex(entity.blockName));
            } else {
                ++own[i].objects;
                own[i].vertices += static_cast<int64_t>(entity.chain.size());
            }
        }
    }
    m_weights.Reset(std::move(own), std::move(inserts));
}

int32_t TdxfIn::BlockIndex(const std::string& name) const {
    const auto found = m_blockIndex.find(UpperText(name));
    return found == m_blockIndex.end() ? -1 : found->second;
}

void TdxfIn::Rewind() {
    m_stack.clear();
    m_stack.push_back({-1, 0, m_global});
    m_expanded = dxf::TexpansionCost{};
    m_weights.Restart();
    m_selfLogged.assign(m_blocks.size(), false);
    m_missingLogged.clear();
    m_returned = 0;
}

bool TdxfIn::NextResolved(Tresolved& next) {
    while (!m_stack.empty()) {
        Frame& frame = m_stack.back();
        const std::vector<int32_t>& list =
            frame.block < 0 ? m_topLevel : m_blocks[static_cast<size_t>(frame.block)].entities;
        if (frame.next >= list.size()) {
            m_stack.pop_back();
            continue;
        }
        const int32_t index = list[frame.next++];
        const Tentity& entity = m_entities[static_cast<size_t>(index)];
        const dxf::TdxfPlacement placement = frame.placement;
        if (entity.kind != InsertKind) {
            if (m_stack.size() > 1) {
                ++m_expanded.objects;
                m_expanded.vertices += static_cast<int64_t>(entity.chain.size());
            }
            next = {index, placement};
            return true;
        }
        if (m_stack.size() > 1) {
            ++m_expanded.objects; // read, whether or not it is expanded
        }
        const int32_t target = BlockIndex(entity.blockName);
        if (target < 0) {
            if (m_missingLogged.insert(UpperText(entity.blockName)).second) {
                Log("block not found: " + entity.blockName);
            }
            continue;
        }
        const bool inside =
            std::any_of(m_stack.begin(), m_stack.end(), [&](const Frame& f) { return f.block == target; });
        if (inside) {
            if (!m_selfLogged[static_cast<size_t>(target)]) {
                Log("block " + entity.blockName + " inserts itself; not expanded again");
                m_selfLogged[static_cast<size_t>(target)] = true;
            }
            continue;
        }
        // The weighing of an insert outside blocks covers its nested inserts; what the blocks
        // made is counted all the same, in case a weighing was short.
        const bool tooDeep = static_cast<int>(m_stack.size()) > dxf::MaxInsertDepth;
        const bool admitted = m_stack.size() == 1 ? m_weights.Admit(target, expansionLimit)
                                                  : !m_expanded.Exceeds(expansionLimit);
        if (tooDeep || !admitted) {
            if (!m_budgetLogged) {
                Log(tooDeep ? "block " + entity.blockName + " not expanded: inserts nested more than " +
                                  std::to_string(dxf::MaxInsertDepth) + " levels deep"
                            : dxf::ExpansionRefusedText(entity.blockName, expansionLimit));
                m_budgetLogged = true;
            }
            continue;
        }
        const Tblock& blockRecord = m_blocks[static_cast<size_t>(target)];
        const dxf::TdxfPlacement insert =
            dxf::TdxfPlacement::Insert(blockRecord.baseX, blockRecord.baseY, entity.x, entity.y,
                                       entity.scaleX, entity.scaleY, entity.angle);
        m_stack.push_back({target, 0, placement.Then(insert)});
    }
    return false;
}

void TdxfIn::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    if (!m_haveExtents) {
        const auto saved = m_stack;
        const dxf::TexpansionCost savedExpanded = m_expanded;
        const dxf::TblockWeights savedWeights = m_weights;
        const auto savedSelfLogged = m_selfLogged;
        const auto savedMissingLogged = m_missingLogged;
        const int64_t savedReturned = m_returned;
        const bool savedLogged = m_budgetLogged;
        // The walk is done again when the entities are read: its faults are logged then.
        m_quiet = true;
        Rewind();
        bool any = false;
        Tresolved next;
        while (NextResolved(next)) {
            for (TxyRec p : m_entities[static_cast<size_t>(next.entity)].chain) {
                next.placement.Apply(p.x, p.y);
                if (!any) {
                    m_minX = m_maxX = p.x;
                    m_minY = m_maxY = p.y;
                    any = true;
                }
                m_minX = std::min(m_minX, p.x);
                m_minY = std::min(m_minY, p.y);
                m_maxX = std::max(m_maxX, p.x);
                m_maxY = std::max(m_maxY, p.y);
            }
        }
        m_stack = saved;
        m_expanded = savedExpanded;
        m_weights = savedWeights;
        m_selfLogged = savedSelfLogged;
        m_missingLogged = savedMissingLogged;
        m_returned = savedReturned;
        m_budgetLogged = savedLogged;
        m_quiet = false;
        m_haveExtents = true;
    }
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
}

bool TdxfIn::ReadObject(double x1, double y1, double x2, double y2) {
    if (geometry == nullptr) {
        return false;
    }
    Tresolved next;
    while (NextResolved(next)) {
        ++m_returned;
        const Tentity& entity = m_entities[static_cast<size_t>(next.entity)];
        Txyvalues chain = entity.chain;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (size_t i = 0; i < chain.size(); ++i) {
            next.placement.Apply(chain[i].x, chain[i].y);
            if (i == 0) {
                minX = maxX = chain[i].x;
                minY = maxY = chain[i].y;
            }
            minX = std::min(minX, chain[i].x);
            minY = std::min(minY, chain[i].y);
            maxX = std::max(maxX, chain[i].x);
            maxY = std::max(maxY, chain[i].y);
        }
        if (x1 != x2 && !BoxesOverlapStrictly(minX, minY, maxX, maxY, x1, y1, x2, y2)) {
            continue;
        }
        geometry->kind = entity.kind;
        geometry->id = static_cast<int32_t>(m_returned);
        geometry->chains.clear();
        geometry->chains.push_back(std::move(chain));
        geometry->minX = minX;
        geometry->minY = minY;
        geometry->maxX = maxX;
        geometry->maxY = maxY;
        layer = entity.layer;
        idText = entity.layer;
        base = entity.layer;
        caption = entity.kind == KindText ? entity.text : entity.layer;
        textHeight = entity.height * next.placement.LengthScale();
        textAngle = entity.angle;
        return true;
    }
    return false;
}

double TdxfIn::PercentDone() const {
    const size_t total = m_topLevel.size();
    if (total == 0 || m_stack.empty()) {
        return m_stack.empty() ? 100.0 : 0.0;
    }
    return 100.0 * static_cast<double>(m_stack.front().next) / static_cast<double>(total);
}
