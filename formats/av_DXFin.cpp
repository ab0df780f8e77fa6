// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_DXFin.h"

#include "base/bbase.h"
#include "formats/DxfHatch.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads a DXF drawing as a stream of placed shapes, with inserted blocks expanded. A first pass,
// ReadThrough, collects the blocks, layers, header base point and extent; later passes start at
// the first entity outside blocks and fetch such entities one by one through NextTopLevel. Each
// goes to a Twalk, which returns it or, for an insert, the entities of its block with their
// placement. The walk keeps pointers to the entity it was given, so it must be run to its end
// before the next one is read. WeighBlocks must precede any walk, since block lookup and the
// limits on expansion rest on it.
constexpr int32_t KindPoint = 1;
constexpr int32_t KindLine = 2;
constexpr int32_t KindPolygon = 6;
constexpr int32_t KindText = 20;

// The entity names read; the others are passed over.
enum class EntityName { Point, Line, Polyline, LwPolyline, Circle, Text, Insert, Hatch, Vertex, Other };

// The comparison is exact and the table in lower case, so the name must arrive in lower case.
// VERTEX is left out on purpose of the table's callers: it gives Other, and only ReadVertices asks
// for that kind.
EntityName EntityNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, EntityName> names[] = {
        {"point", EntityName::Point},       {"line", EntityName::Line},
        {"polyline", EntityName::Polyline}, {"lwpolyline", EntityName::LwPolyline},
        {"circle", EntityName::Circle},     {"text", EntityName::Text},
        {"insert", EntityName::Insert},     {"hatch", EntityName::Hatch},
    };
    for (const auto& [text, entity] : names) {
        if (name == text) {
            return entity;
        }
    }
    return EntityName::Other;
}

// The binary search needs the list sorted; inserting at the position found keeps it so and free of
// duplicates.
void AddLayer(std::vector<std::string>& layers, const std::string& name) {
    const auto at = std::lower_bound(layers.begin(), layers.end(), name);
    if (at == layers.end() || *at != name) {
        layers.insert(at, name);
    }
}

// Compares the ends exactly and repeats the first point only when they differ: (0,0) (4,0) (4,3)
// gains a fourth point (0,0). A closed ring, a single point and an empty chain stay as they are.
void CloseRing(Txyvalues& chain) {
    if (!chain.empty() && (chain.front().x != chain.back().x || chain.front().y != chain.back().y)) {
        chain.push_back(chain.front());
    }
}

// The boundary paths of a HATCH up to the next group 0, which is left for the caller: a polygon
// of one chain per path.
void ReadHatch(dxf::TgroupReader& groups, Tentity& entity) {
    dxf::ThatchBoundary boundary;
    while (groups.Next()) {
        if (groups.code == 0) {
            // Group 0 opens the next entity. Without putting it back, the caller would pass over
            // that entity.
            groups.PushBack();
            break;
        }
        if (groups.code == 8) {
            entity.layer = groups.Text();
        }
        // The group code decides whether the value is read as a real or a whole number; the
        // argument not in use is passed as 0.
        const dxf::ValueType type = dxf::BinaryValueType(groups.code);
        if (type == dxf::ValueType::Real) {
            boundary.Take(groups.code, groups.Real(), 0);
        } else if (type != dxf::ValueType::Text) {
            boundary.Take(groups.code, 0, groups.Integer());
        }
    }
    TpolyXyValues rings = boundary.Rings();
    // Without a ring the kind stays 0, and NextTopLevel drops the entity.
    if (rings.empty()) {
        return;
    }
    entity.kind = KindPolygon;
    entity.chain = std::move(rings.front());
    entity.moreChains.assign(std::make_move_iterator(rings.begin() + 1),
                             std::make_move_iterator(rings.end()));
}

// Reads the groups of one entity up to the next group 0, which is left for the caller.
void ReadEntity(dxf::TgroupReader& groups, EntityName name, Tentity& entity) {
    const bool lightPolyline = name == EntityName::LwPolyline;
    const bool circle = name == EntityName::Circle;
    double x = 0;
    bool haveX = false;
    // -1 stands for no count given, in which case each vertex of a light polyline is taken.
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
                // A vertex is complete only with its y, so it is added here. With a count of 3 in
                // group 90, a fourth pair is ignored.
                if (haveX && (vertexCount < 0 || static_cast<int32_t>(entity.chain.size()) < vertexCount)) {
                    entity.chain.push_back({x, groups.Real()});
                }
            } else {
                entity.x = x;
                entity.y = groups.Real();
                // The start point counts only if an x came before this y; x alone would silently
                // stand at 0.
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
            // One code with two uses: the flag bits of a polyline and the column count of an
            // insert. Both are stored, and the kind of entity decides which one is looked at.
            flags = groups.Integer();
            entity.array.columns = flags;
            break;
        case 71:
            entity.array.rows = groups.Integer();
            break;
        case 44:
            entity.array.columnSpacing = groups.Real();
            break;
        case 45:
            entity.array.rowSpacing = groups.Real();
            break;
        case 90:
            vertexCount = groups.Integer();
            break;
        default:
            break;
        }
    }
    const bool start = haveStart && haveY;
    if (name == EntityName::Point && start) {
        entity.kind = KindPoint;
        entity.chain = {{entity.x, entity.y}};
    } else if (name == EntityName::Line && start && haveEnd) {
        entity.kind = KindLine;
        entity.chain = {{entity.x, entity.y}, {x2, y2}};
    } else if (name == EntityName::LwPolyline && !entity.chain.empty()) {
        // Bit 1 means closed, which makes a polygon; its ring is then closed with a repeated point
        // like that of other polygons.
        entity.kind = (flags & 1) != 0 ? KindPolygon : KindLine;
        if (entity.kind == KindPolygon) {
            CloseRing(entity.chain);
        }
    } else if (name == EntityName::Circle && start) {
        entity.kind = KindLine;
        dxf::CirclePoints(entity.x, entity.y, radius, [&](double px, double py) {
            entity.chain.push_back({px, py});
        });
    } else if (name == EntityName::Text && start) {
        entity.kind = KindText;
        entity.chain = {{entity.x, entity.y}};
    } else if (name == EntityName::Insert && !entity.blockName.empty()) {
        entity.kind = TdxfIn::InsertKind;
    } else if (name == EntityName::Polyline) {
        // Bit 64 outranks bit 1: flags 65 give kind 0, flags 1 a polygon, flags 8 a line. The
        // chain is still empty here, as the vertices follow as records of their own.
        entity.kind = (flags & 64) != 0 ? 0 : ((flags & 1) != 0 ? KindPolygon : KindLine);
    }
}

// The VERTEX records of a POLYLINE up to its SEQEND.
void ReadVertices(dxf::TgroupReader& groups, Tentity& entity) {
    while (groups.Next()) {
        // Groups left over before the first vertex belong to no vertex and are skipped.
        if (groups.code != 0) {
            continue;
        }
        if (groups.value == "vertex") {
            Tentity vertex;
            ReadEntity(groups, EntityName::Vertex, vertex);
            entity.chain.push_back({vertex.x, vertex.y});
            continue;
        }
        if (groups.value != "seqend") {
            // Another entity without a SEQEND before it also ends the list, and is put back so
            // that it is read in its turn. A SEQEND itself is used up.
            groups.PushBack();
        }
        return;
    }
}

// Boxes that only touch do not overlap: a shape ending at x = 10 is outside a window starting
// there. The corners must be given as minimum, then maximum.
bool BoxesOverlapStrictly(double aMinX, double aMinY, double aMaxX, double aMaxY, double x1, double y1,
                          double x2, double y2) {
    return aMinX < x2 && aMaxX > x1 && aMinY < y2 && aMaxY > y1;
}

} // namespace

// None is the state in which the next group 2 names a section, so an empty name leaves the reader
// waiting for one. Other covers sections whose entities are skipped.
TdxfIn::Section TdxfIn::SectionNamed(const std::string& name) {
    if (name.empty()) {
        return Section::None;
    }
    if (name == "header") {
        return Section::Header;
    }
    if (name == "blocks") {
        return Section::Blocks;
    }
    return name == "entities" ? Section::Entities : Section::Other;
}

// Needed before each reuse: an entity moved into m_blockEntities leaves its old object with
// unspecified content. The scales go back to 1, not 0, as an insert may omit them.
void Tentity::Clear() {
    kind = 0;
    block = -1;
    layer.clear();
    text.clear();
    chain.clear();
    moreChains.clear();
    height = 0;
    angle = 0;
    blockName.clear();
    x = 0;
    y = 0;
    scaleX = 1;
    scaleY = 1;
    array = dxf::TinsertArray{};
}

// A reader is returned even when the file does not open; it then yields no objects. Rewind comes
// second because its walk copies the weights that ReadThrough computes.
std::unique_ptr<TdxfIn> TdxfIn::CreateReader(const std::string& path) {
    std::unique_ptr<TdxfIn> reader(new TdxfIn());
    reader->ReadThrough(path);
    reader->Rewind();
    return reader;
}

void TdxfIn::Log(const std::string& line) {
    m_log.push_back(FileNameOf(m_fileName) + ": " + line);
}

// Walks that only measure the extent are quiet, so that what they meet is logged by the reading
// walk and not twice.
void TdxfIn::Twalk::Log(const std::string& line) {
    if (!m_quiet) {
        m_owner.Log(line);
    }
}

// The placement each entity outside blocks starts from, made of the header's $INSBASE with scale 1
// and angle 0. It must be built again whenever that point changes.
dxf::TdxfPlacement TdxfIn::HeaderPlacement() const {
    return dxf::TdxfPlacement::Insert(0, 0, m_insertX, m_insertY, 1, 1, 0);
}

void TdxfIn::ReadThrough(const std::string& path) {
    m_fileName = path;
    Tpass pass(true);
    if (!pass.lines.Open(path)) {
        return;
    }
    m_open = true;
    // The extent is found on the way, once the entities outside blocks begin: the blocks and the
    // header read by then are those of the whole file, unless more of them stand behind.
    Twalk walk(*this, true);
    bool started = false;
    size_t blocksAtStart = 0;
    double insertX = 0, insertY = 0;
    Tentity entity;
    Tresolved next;
    while (NextTopLevel(pass, entity)) {
        ++m_topLevelCount;
        if (!started) {
            started = true;
            // The walk looks blocks up in the index made here. Blocks read later are not in it
            // until the next weighing, so this walk cannot reach them.
            WeighBlocks();
            m_global = HeaderPlacement();
            blocksAtStart = m_blocks.size();
            insertX = m_insertX;
            insertY = m_insertY;
            walk.Restart();
        }
        walk.Begin(entity);
        // Drained before the next round, which overwrites the entity the walk points to.
        while (walk.Next(next)) {
            m_extent.Add(next);
        }
    }
    // A drawing ends with its EOF group: one that runs out before it was cut short.
    if (!pass.ended) {
        Log("reading stopped at byte " + std::to_string(pass.lines.Position()) +
            ": the file ends without its EOF group");
    }
    // A block or base point found after the first entity makes the extent gathered so far
    // doubtful. The weights are then computed again and GetExtents measures anew. With no entity
    // at all nothing was gathered, so the empty extent stands, but the weighing is still due.
    const bool changed = m_blocks.size() != blocksAtStart || m_insertX != insertX || m_insertY != insertY;
    if (!started || changed) {
        WeighBlocks();
        m_global = HeaderPlacement();
    }
    m_extentValid = !started || !changed;
    // The extent depends on how far inserts were expanded, so the limit it was found under is kept
    // for comparison.
    m_extentLimit = expansionLimit;
}

bool TdxfIn::StartPass(Tpass& pass) {
    if (!m_open || m_firstEntity < 0 || !pass.lines.Open(m_fileName)) {
        // Marking the pass as done makes NextTopLevel return false at once, so callers need no
        // check of their own.
        pass.done = true;
        return false;
    }
    pass.groups.Seek(m_firstEntity);
    // The seek lands behind the group that named the section, so the section has to be restored by
    // hand.
    pass.section = m_firstSection;
    pass.block = -1;
    return true;
}

void TdxfIn::ReadHeaderVariable(Tpass& pass) {
    dxf::TgroupReader& groups = pass.groups;
    // Copied, because the value changes with the next group while the variable's name is still
    // needed.
    const std::string variable = LowerText(std::string(groups.value));
    while (groups.Next() && groups.code != 9 && groups.code != 0) {
        if (!pass.collect) {
            continue;
        }
        if (variable == "$insbase" && groups.code == 10) {
            m_insertX = groups.Real();
        } else if (variable == "$insbase" && groups.code == 20) {
            m_insertY = groups.Real();
        }
    }
    // The group that ended the loop is the next variable or the end of the section, and the main
    // loop has to see it.
    groups.PushBack();
}

void TdxfIn::ReadBlockRecord(Tpass& pass) {
    dxf::TgroupReader& groups = pass.groups;
    Tblock record;
    while (groups.Next() && groups.code != 0) {
        if (!pass.collect) {
            continue;
        }
        if (groups.code == 2) {
            record.name = groups.Text();
        } else if (groups.code == 10) {
            record.baseX = groups.Real();
        } else if (groups.code == 20) {
            record.baseY = groups.Real();
        }
    }
    groups.PushBack();
    if (pass.collect) {
        m_blocks.push_back(std::move(record));
        pass.block = static_cast<int32_t>(m_blocks.size()) - 1;
    } else {
        pass.block = 0; // its entities are kept already
    }
}

// Returns entities that stand outside a block and stores or skips the others on the way. With
// collect set, blocks, layers and header values are recorded; later passes go through the same
// steps without storing, so both kinds of pass meet the same entities in the same order.
bool TdxfIn::NextTopLevel(Tpass& pass, Tentity& entity) {
    dxf::TgroupReader& groups = pass.groups;
    while (!pass.done && groups.Next()) {
        if (groups.code == 2 && pass.section == Section::None) {
            pass.section = SectionNamed(LowerText(std::string(groups.value)));
            continue;
        }
        if (groups.code == 9 && pass.section == Section::Header) {
            ReadHeaderVariable(pass);
            continue;
        }
        if (groups.code != 0) {
            continue;
        }
        const std::string_view name = groups.value;
        if (name == "endsec") {
            pass.section = Section::None;
            pass.block = -1;
            continue;
        }
        if (name == "eof") {
            // Tells a proper end from a file that merely ran out; both leave the pass done.
            pass.ended = true;
            break;
        }
        if (pass.section == Section::Blocks && name == "block") {
            ReadBlockRecord(pass);
            continue;
        }
        if (pass.section == Section::Blocks && name == "endblk") {
            pass.block = -1;
            continue;
        }
        if (pass.section != Section::Blocks && pass.section != Section::Entities) {
            continue;
        }
        const EntityName kind = EntityNamed(name);
        if (kind == EntityName::Other) {
            continue;
        }
        // Taken before the entity's groups are read, while the current group is still its group 0,
        // which is where later passes must start.
        const int64_t start = groups.GroupStart();
        const Section section = pass.section;
        // Entities of a block go to the scratch object, so the caller's entity only receives what
        // is returned to it.
        Tentity& read = pass.block >= 0 ? pass.scratch : entity;
        read.Clear();
        read.block = pass.block;
        if (kind == EntityName::Hatch) {
            ReadHatch(groups, read);
        } else {
            ReadEntity(groups, kind, read);
        }
        if (kind == EntityName::Polyline) {
            // Read even when the kind is already 0, which carries the reading past the vertices to
            // the end of the polyline. Only now can its ring be closed and an empty one be
            // dropped.
            ReadVertices(groups, read);
            if (read.kind == KindPolygon) {
                CloseRing(read.chain);
            }
            if (read.chain.empty()) {
                read.kind = 0;
            }
        }
        if (read.kind == 0) {
            continue;
        }
        if (pass.collect) {
            AddLayer(m_layers, read.layer);
        }
        if (pass.block >= 0) {
            if (pass.collect) {
                // The index is the size before the push below, so the two statements must keep
                // their order.
                m_blocks[static_cast<size_t>(pass.block)].entities.push_back(
                    static_cast<int32_t>(m_blockEntities.size()));
                m_blockEntities.push_back(std::move(read));
            }
            continue;
        }
        if (pass.collect && m_firstEntity < 0) {
            m_firstEntity = start;
            m_firstSection = section;
        }
        return true;
    }
    pass.done = true;
    return false;
}

// Finds for each block what it costs by itself and which blocks it inserts, from which m_weights
// judges whole expansions. A block with two lines and one insert has two objects of its own and
// one entry in its insert list.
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
            const Tentity& entity = m_blockEntities[static_cast<size_t>(index)];
            if (entity.kind == InsertKind) {
                // Looks into the index filled above, so that loop must be finished first. An
                // unknown block is entered as -1.
                inserts[i].push_back(BlockIndex(entity.blockName));
            } else {
                ++own[i].objects;
                own[i].vertices += entity.VertexCount();
            }
        }
    }
    m_weights.Reset(std::move(own), std::move(inserts));
}

// Names are compared in upper case, so Door and DOOR are the same block. -1 means there is none.
int32_t TdxfIn::BlockIndex(const std::string& name) const {
    const auto found = m_blockIndex.find(UpperText(name));
    return found == m_blockIndex.end() ? -1 : found->second;
}

void TdxfIn::Rewind() {
    // A new pass object drops all reading state at once, and restarting the walk drops its
    // pointers into the old entity.
    m_pass = std::make_unique<Tpass>(false);
    StartPass(*m_pass);
    m_walk.Restart();
    m_topLevelRead = 0;
    m_finished = false;
    m_returned = 0;
}

void TdxfIn::Twalk::Restart() {
    m_top = nullptr;
    m_frames.clear();
    // Each walk works on its own copy of the weights, so measuring the extent uses up nothing of
    // the reading's allowance. The copy must be taken after WeighBlocks.
    m_weights = m_owner.m_weights;
    m_weights.Restart();
    m_expanded = dxf::TexpansionCost{};
    m_budgetLogged = false;
    m_selfLogged.assign(m_owner.m_blocks.size(), false);
    m_missingLogged.clear();
}

// Keeps only a pointer: the entity must stay alive and unchanged until Next returns false.
void TdxfIn::Twalk::Begin(const Tentity& entity) {
    m_frames.clear();
    m_top = &entity;
}

// Goes depth first with a stack of frames, one for each block being expanded, so no recursion is
// needed. The entity given to Begin is visited once at depth 1; entities of the block it inserts
// have depth 2, and so on. A frame at the end of its list starts the insert's next copy or is
// removed.
bool TdxfIn::Twalk::Next(Tresolved& next) {
    if (m_top != nullptr) {
        const Tentity& top = *m_top;
        m_top = nullptr;
        if (Visit(top, m_owner.m_global, 1, next)) {
            return true;
        }
    }
    while (!m_frames.empty()) {
        Frame& frame = m_frames.back();
        const std::vector<int32_t>& list = m_owner.m_blocks[static_cast<size_t>(frame.block)].entities;
        if (frame.next >= list.size()) {
            if (!NextCopy(frame)) {
                m_frames.pop_back();
            }
            continue;
        }
        const Tentity& entity = m_owner.m_blockEntities[static_cast<size_t>(list[frame.next++])];
        // Copied, since Visit may add a frame, and growing the list would leave the reference to
        // this one invalid.
        const dxf::TdxfPlacement placement = frame.placement;
        if (Visit(entity, placement, m_frames.size() + 1, next)) {
            return true;
        }
    }
    return false;
}

// True only when next holds something to draw. An insert gives false in either case: expanded, it
// adds a frame whose entities follow from Next; refused, it adds nothing and the walk goes on with
// what comes after it.
bool TdxfIn::Twalk::Visit(const Tentity& entity, const dxf::TdxfPlacement& placement, size_t depth,
                          Tresolved& next) {
    if (entity.kind != InsertKind) {
        // Only entities inside blocks count as expansion; one outside blocks is there once however
        // often blocks are inserted.
        if (depth > 1) {
            ++m_expanded.objects;
            m_expanded.vertices += entity.VertexCount();
        }
        next = {&entity, placement};
        return true;
    }
    if (depth > 1) {
        ++m_expanded.objects; // read, whether or not it is expanded
    }
    const int32_t target = m_owner.BlockIndex(entity.blockName);
    if (target < 0) {
        // insert reports whether the name is new, so a missing block is logged once a walk, in
        // whatever case it is written.
        if (m_missingLogged.insert(UpperText(entity.blockName)).second) {
            Log("block not found: " + entity.blockName);
        }
        return false;
    }
    // Looks through the open frames, which catches indirect loops too: if A inserts B and B
    // inserts A, both are open when A comes up again. A block that is finished may be inserted any
    // number of times.
    const bool inside =
        std::any_of(m_frames.begin(), m_frames.end(), [&](const Frame& f) { return f.block == target; });
    if (inside) {
        if (!m_selfLogged[static_cast<size_t>(target)]) {
            Log("block " + entity.blockName + " inserts itself; not expanded again");
            m_selfLogged[static_cast<size_t>(target)] = true;
        }
        return false;
    }
    // The weighing of an insert outside blocks covers its nested inserts; what the blocks made
    // is counted all the same, in case a weighing was short.
    const bool tooDeep = static_cast<int>(depth) > dxf::MaxInsertDepth;
    const bool admitted = depth == 1 ? m_weights.Admit(target, m_owner.expansionLimit)
                                     : !m_expanded.Exceeds(m_owner.expansionLimit);
    if (tooDeep || !admitted) {
        // One line covers all refusals for depth or size in a walk, whichever came first.
        if (!m_budgetLogged) {
            Log(tooDeep ? "block " + entity.blockName + " not expanded: inserts nested more than " +
                              std::to_string(dxf::MaxInsertDepth) + " levels deep"
                        : dxf::ExpansionRefusedText(entity.blockName, m_owner.expansionLimit));
            m_budgetLogged = true;
        }
        return false;
    }
    const Tblock& block = m_owner.m_blocks[static_cast<size_t>(target)];
    const dxf::TdxfPlacement insert = entity.array.CopyPlacement(
        0, block.baseX, block.baseY, entity.x, entity.y, entity.scaleX, entity.scaleY, entity.angle);
    // Starts at the first entity of copy 0. The outer placement is kept apart from the combined
    // one, because the later copies are placed from it again.
    m_frames.push_back({target, 0, placement.Then(insert), &entity, placement, 0});
    return false;
}

// Moves the frame on to the next copy of an insert array, or returns false to have it removed.
// Copies count from 0, so with 6 copies the last one is number 5. A refusal at the limit gives up
// the remaining copies as well.
bool TdxfIn::Twalk::NextCopy(Frame& frame) {
    const Tentity& entity = *frame.insert;
    if (frame.copy + 1 >= entity.array.Copies()) {
        return false;
    }
    // Each copy is one object of work, as each insert is, so that copies of an empty block
    // inside blocks end at the bound too.
    if (m_frames.size() > 1) {
        ++m_expanded.objects;
    }
    // A single frame means that the insert stands outside blocks, where each copy must be admitted
    // by weight just as the first was.
    const bool admitted = m_frames.size() == 1 ? m_weights.Admit(frame.block, m_owner.expansionLimit)
                                               : !m_expanded.Exceeds(m_owner.expansionLimit);
    if (!admitted) {
        if (!m_budgetLogged) {
            Log(dxf::ExpansionRefusedText(entity.blockName, m_owner.expansionLimit));
            m_budgetLogged = true;
        }
        return false;
    }
    ++frame.copy;
    frame.next = 0;
    const Tblock& block = m_owner.m_blocks[static_cast<size_t>(frame.block)];
    // Computed from the outer placement and the copy's number, not from the previous copy, so that
    // errors do not add up.
    frame.placement =
        frame.outer.Then(entity.array.CopyPlacement(frame.copy, block.baseX, block.baseY, entity.x, entity.y,
                                                    entity.scaleX, entity.scaleY, entity.angle));
    return true;
}

// Joins the pass and the walk: the walk is emptied before m_top is overwritten, as the walk points
// to it. An entity that yields nothing, such as an insert of a missing block, just leads on to the
// next.
bool TdxfIn::NextResolved(Tresolved& next) {
    for (;;) {
        if (m_walk.Next(next)) {
            return true;
        }
        if (!NextTopLevel(*m_pass, m_top)) {
            m_finished = true;
            return false;
        }
        ++m_topLevelRead;
        m_walk.Begin(m_top);
    }
}

void TdxfIn::Tbox::Add(const Tresolved& resolved) {
    // Further chains (the holes of a hatch) lie inside the first, or widen the box as it does.
    const Tentity& entity = *resolved.entity;
    // Index 0 stands for the main chain and c for further chain c - 1, so one loop covers them
    // all.
    for (size_t c = 0; c <= entity.moreChains.size(); ++c) {
        // The point is taken by value because Apply changes it in place, and the stored entity may
        // be placed again by another insert.
        for (TxyRec p : c == 0 ? entity.chain : entity.moreChains[c - 1]) {
            resolved.placement.Apply(p.x, p.y);
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
}

// Uses a pass and a walk of its own, so the position of a reading under way is not disturbed. When
// the pass cannot start, the extent stays empty.
void TdxfIn::FindExtents() {
    m_extent = Tbox{};
    Tpass pass(false);
    if (!StartPass(pass)) {
        return;
    }
    Twalk walk(*this, true);
    walk.Restart();
    Tentity entity;
    Tresolved next;
    while (NextTopLevel(pass, entity)) {
        walk.Begin(entity);
        while (walk.Next(next)) {
            m_extent.Add(next);
        }
    }
}

void TdxfIn::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    // Settled on the first call and kept: a limit changed afterwards no longer alters the answer.
    // The extent from the first pass serves if it is valid and was found under the present limit.
    if (!m_extentAsked) {
        m_extentAsked = true;
        const bool sameBound = m_extentLimit.objects == expansionLimit.objects &&
                               m_extentLimit.vertices == expansionLimit.vertices;
        if (!m_extentValid || !sameBound) {
            FindExtents();
        }
    }
    minX = m_extent.minX;
    minY = m_extent.minY;
    maxX = m_extent.maxX;
    maxY = m_extent.maxY;
}

bool TdxfIn::ReadObject(double x1, double y1, double x2, double y2) {
    // The caller must have set geometry, which receives the result; without it nothing is read.
    if (geometry == nullptr) {
        return false;
    }
    Tresolved next;
    while (NextResolved(next)) {
        // Counted before the box test, so an object has the same id whatever box is asked for.
        ++m_returned;
        const Tentity& entity = *next.entity;
        TpolyXyValues chains;
        chains.reserve(1 + entity.moreChains.size());
        // Copied before placing, since an entity of a block is stored once and used by each of its
        // inserts.
        chains.push_back(entity.chain);
        chains.insert(chains.end(), entity.moreChains.begin(), entity.moreChains.end());
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool first = true;
        for (Txyvalues& chain : chains) {
            for (TxyRec& p : chain) {
                next.placement.Apply(p.x, p.y);
                if (first) {
                    minX = maxX = p.x;
                    minY = maxY = p.y;
                    first = false;
                }
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        }
        // Equal x values switch the box test off, and each object is returned.
        if (x1 != x2 && !BoxesOverlapStrictly(minX, minY, maxX, maxY, x1, y1, x2, y2)) {
            continue;
        }
        geometry->kind = entity.kind;
        geometry->id = static_cast<int32_t>(m_returned);
        geometry->chains = std::move(chains);
        geometry->minX = minX;
        geometry->minY = minY;
        geometry->maxX = maxX;
        geometry->maxY = maxY;
        layer = entity.layer;
        idText = entity.layer;
        base = entity.layer;
        caption = entity.kind == KindText ? entity.text : entity.layer;
        // The height is stored in the block's own units, so it is scaled as the insert scales
        // lengths.
        textHeight = entity.height * next.placement.LengthScale();
        textAngle = entity.angle;
        return true;
    }
    return false;
}

// Measures progress in entities outside blocks, whose total the first pass counted: 50 of 200 give
// 25. A large insert therefore holds the figure still while it is expanded. Without such entities
// it is 0 until the end is met, then 100.
double TdxfIn::PercentDone() const {
    if (m_finished) {
        return 100.0;
    }
    if (m_topLevelCount == 0) {
        return 0.0;
    }
    return 100.0 * static_cast<double>(m_topLevelRead) / static_cast<double>(m_topLevelCount);
}
