// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_Vector2.h"

#include "base/aError.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "base/nTypes.h"
#include "data/ad_base.h"
#include "platform/FileSystem.h"
#include "raster/ab_File.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace {

// The size of an image held as the bytes of its file, through the raster file front: the kinds
// whose image lies in one file (bitmaps, TIFF, JPEG, orthophotos, ECW, JPEG 2000, MrSID). The
// bytes go into a file of the temporary folder for the time of the reading. False for other
// kinds and for bytes it cannot read.
bool ImageSizeOfBytes(const std::string& bytes, int32_t format, int32_t& width, int32_t& height) {
    if (format != FileTypeBitmap && format != FileTypeTiff && format != FileTypeJpeg &&
        format != FileTypeOrthoquad && format != FileTypeEcw && format != FileTypeJpeg2000 &&
        format != FileTypeMrSid)
        return false;
    // The count gives each call its own temporary name: layerimage1, layerimage2 and so on. It is
    // a plain static, so calls have to come from one thread.
    static int unpacked = 0;
    const std::string file = TempFolder() + "layerimage" + std::to_string(++unpacked) + "." +
                             nOS::OS().ExtensionOfFileType(format);
    if (!platform::ReplaceFileContent(file, bytes))
        return false;
    bool known = false;
    {
        // The block ends the image object's life before the temporary file is deleted, so a handle
        // it may hold does not stand in the way.
        TbitmapFile image;
        image.OpenFile(file);
        // Sizes of 0 count as unknown, because TakeDocument divides by the width. Width and height
        // are set in that case too, so the result has to be looked at first.
        known = !image.OpenFailed && image.Width > 0 && image.Height > 0;
        width = image.Width;
        height = image.Height;
    }
    DeleteFileIfThere(file);
    return known;
}

// The ellipsoid that WriteProjection leaves out and ReadProjection assumes when none is stored;
// changing it would change the meaning of existing files.
constexpr const char* Wgs84 = "WGS 1984";

// Serves both directions: NameOfKind writes the name, KindOfName looks for it at the start of a
// node name. None of the names begins with another one, so the order of the rows does not matter.
struct KindName {
    int32_t kind;
    const char* name;
};

// Kinds the reader recognises by the beginning of an object node's name; arrows and notes are
// written and read under their own names.
constexpr KindName KindNames[] = {
    {VecKind::Point, "point"}, {VecKind::Polygon, "polygon"}, {VecKind::Line, "line"},
    {VecKind::Text, "text"},   {VecKind::Arrow, "arrow"},     {VecKind::Note, "note"},
};
// Objects of any other kind are written under this name and read back with kind 0.
constexpr const char* OtherKindName = "object";

// A word of the "text justify" value. Centre stands in both tables, since the position of the word
// tells the two directions apart.
struct AlignmentWord {
    int32_t value;
    const char* word;
};
constexpr AlignmentWord HorizontalWords[] = {{VecAlign::Left, "left"},
                                             {VecAlign::Right, "right"},
                                             {VecAlign::Centre, "centre"},
                                             {VecAlign::Stretch, "stretch"}};
constexpr AlignmentWord VerticalWords[] = {
    {VecAlign::Top, "top"}, {VecAlign::Centre, "centre"}, {VecAlign::Bottom, "bottom"}};

// For a text shorter than start, compare sees fewer characters and gives nonzero, so no length
// check is needed.
bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// A whole number in the characters from `from` (0-based) for at most `count` characters,
// blanks trimmed; false when they hold no number.
bool NumberAt(const std::string& text, size_t from, size_t count, int32_t& value) {
    // substr throws when it starts beyond the end of the text, so short names leave here.
    if (from >= text.size())
        return false;
    std::string part = text.substr(from, count);
    const size_t first = part.find_first_not_of(' ');
    const size_t last = part.find_last_not_of(' ');
    if (first == std::string::npos)
        return false;
    part = part.substr(first, last - first + 1);
    // from_chars stops at the first character that is no digit, so the end is compared too: "31"
    // is taken, "31N" is refused, although value may already hold 31.
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return error == std::errc() && end == part.data() + part.size();
}

// An extent without width and height shrinks to two numbers, which ReadExtent spreads over both
// corners again. The comparison is exact, so a box with the slightest size keeps four.
void WriteExtent(Tatt& node, const std::string& path, double minX, double minY, double maxX, double maxY) {
    if (minX == maxX && minY == maxY)
        TattFile::WriteDoubleList(node, path, {minX, minY});
    else
        TattFile::WriteDoubleList(node, path, {minX, minY, maxX, maxY});
}

// Four values: the box; two: a point. False otherwise.
bool ReadExtent(const Tatt& node, const std::string& path, double& minX, double& minY, double& maxX,
                double& maxY) {
    Tdlist values;
    // On false the four outputs keep what the caller put there, so a node without an extent leaves
    // the earlier values standing.
    if (!TattFile::ReadDoubleList(node, path, values))
        return false;
    if (values.size() >= 4) {
        minX = values[0];
        minY = values[1];
        maxX = values[2];
        maxY = values[3];
        return true;
    }
    if (values.size() >= 2) {
        minX = maxX = values[0];
        minY = maxY = values[1];
        return true;
    }
    return false;
}

// The bounds of all rings; false when they hold no point.
bool RingBounds(const TpolyXyValues& rings, double& minX, double& minY, double& maxX, double& maxY) {
    bool found = false;
    for (const Txyvalues& ring : rings) {
        for (const TxyRec& point : ring) {
            // The first point starts the box; growing it from the caller's values would mix in an
            // extent that may be out of date. Without points those values stay, which both callers
            // use as the fallback.
            if (!found) {
                minX = maxX = point.x;
                minY = maxY = point.y;
                found = true;
                continue;
            }
            minX = std::min(minX, point.x);
            minY = std::min(minY, point.y);
            maxX = std::max(maxX, point.x);
            maxY = std::max(maxY, point.y);
        }
    }
    return found;
}

bool ReadPair(const Tatt& node, const std::string& path, double& x, double& y) {
    Txyvalues list;
    if (!TattFile::ReadXyList(node, path, list) || list.empty())
        return false;
    x = list.front().x;
    y = list.front().y;
    return true;
}

std::string JustifyText(int32_t horizontal, int32_t vertical) {
    std::string text;
    for (const AlignmentWord& word : HorizontalWords) {
        if (word.value == horizontal)
            text = std::string(word.word) + " ";
    }
    // A base-line text matches no word here and ends in a blank, such as "left ". ReadJustify then
    // finds an empty second part and sets the base line again.
    for (const AlignmentWord& word : VerticalWords) {
        if (word.value == vertical)
            text += word.word;
    }
    return text;
}

// Words that are not alignment words leave the entry's value as it is; a text without a
// vertical word stands on the base line, which the writer gives no word.
void ReadJustify(const std::string& text, TobRec& entry) {
    const size_t blank = text.find(' ');
    const std::string horizontal = text.substr(0, blank);
    const std::string vertical = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    for (const AlignmentWord& word : HorizontalWords) {
        if (horizontal == word.word)
            entry.SetHJustify(word.value);
    }
    if (vertical.empty()) {
        entry.SetVJustify(VecAlign::BaseLine);
        return;
    }
    for (const AlignmentWord& word : VerticalWords) {
        if (vertical == word.word)
            entry.SetVJustify(word.value);
    }
}

// The number behind the name plays no part: "polygon 12" gives the polygon kind. A name that
// begins with none of the words, "object 3" for one, gives 0.
int32_t KindOfName(const std::string& name) {
    for (const KindName& kind : KindNames) {
        if (StartsWith(name, kind.name))
            return kind.kind;
    }
    return 0;
}

const char* NameOfKind(int32_t kind) {
    for (const KindName& entry : KindNames) {
        if (entry.kind == kind)
            return entry.name;
    }
    return OtherKindName;
}

// Builds the rings of polygons made of shared chains (see `BuildPolygonsFromChains`).
class TringBuilder {
public:
    // `chainsOfEntry`: the chains that name the entry on either side, in chain order.
    TringBuilder(const Tchains& chains, const std::vector<int>& chainsOfEntry, TobRec& entry, int32_t number)
        : m_chains(chains), m_entry(entry), m_collected(chainsOfEntry) {
        // The two done lists run parallel to m_collected, so position c in them stands for chain
        // m_collected[c], not for chain c of the layer.
        for (int i : m_collected) {
            const TchainRec& chain = chains.Item(i);
            // A chain runs forward round the polygon on its right and backward round the one on
            // its left; the other direction counts as walked already.
            m_forwardDone.push_back(chain.right != number);
            // A chain with the same entry on both sides stays open both ways and can be walked
            // twice.
            m_backwardDone.push_back(chain.left != number);
        }
        // Each chain is walked at most once each way, so no true ring needs more joins.
        m_joinLimit = static_cast<int32_t>(2 * m_collected.size());
    }

    void Build() {
        // Walk marks the chains it passes through, so later turns of this loop start from those
        // still left over.
        for (size_t c = 0; c < m_collected.size(); ++c) {
            if (!m_forwardDone[c])
                Walk(c, true);
            if (!m_backwardDone[c])
                Walk(c, false);
        }
    }

private:
    Txyvalues PointsOf(size_t c, bool forward) const {
        // A copy, because the reversal must not reach the shared chain, which the neighbouring
        // polygon needs in its own direction.
        Txyvalues points = m_chains.Item(m_collected[c]).points;
        if (!forward)
            std::reverse(points.begin(), points.end());
        return points;
    }

    // Walks the chain, then on along chains that continue the ring, without recursion.
    void Walk(size_t c, bool forward) {
        const Ttrig& trig = SharedTrig();
        while (true) {
            const Txyvalues points = PointsOf(c, forward);
            if (!m_ring.empty()) {
                SharedUtil().AppendXyList(m_ring, points);
                ++m_joins;
            } else {
                m_ring = points;
                m_start = points.empty() ? TxyRec{} : points.front();
                m_joins = 0;
            }
            (forward ? m_forwardDone : m_backwardDone)[c] = true;
            // A ring closes when its end is back at its start; a single point would meet that test
            // at once, hence the size check.
            if (m_ring.size() > 1 && trig.SamePoint(m_ring.back(), m_start)) {
                Complete();
                return;
            }
            // Ends a walk whose chains keep joining without coming back to the start. With 3
            // chains the limit is 6 joins.
            if (m_joins >= m_joinLimit) {
                ErrorBeep();
                return;
            }
            if (c + 1 == m_collected.size() || m_ring.empty())
                return;
            if (!NextChain(c, forward))
                return;
        }
    }

    // Looks for a direction not yet walked that begins where the ring now ends: the front of a
    // chain for forward, its back for backward. The first match in list order is taken. On success
    // c and forward are replaced for the next turn of Walk, which marks the direction as done; on
    // false they are unchanged.
    bool NextChain(size_t& c, bool& forward) const {
        const Ttrig& trig = SharedTrig();
        const TxyRec end = m_ring.back();
        for (size_t d = 0; d < m_collected.size(); ++d) {
            const Txyvalues& points = m_chains.Item(m_collected[d]).points;
            if (points.empty())
                continue;
            if (!m_forwardDone[d] && trig.SamePoint(points.front(), end)) {
                c = d;
                forward = true;
                return true;
            }
            if (!m_backwardDone[d] && trig.SamePoint(points.back(), end)) {
                c = d;
                forward = false;
                return true;
            }
        }
        return false;
    }

    // Files the closed ring under the entry and leaves m_ring empty, which is the sign by which
    // Walk starts a new ring.
    void Complete() {
        const Ttrig& trig = SharedTrig();
        // Turned to a signed area that is not negative, so the comparison with the leading ring
        // weighs sizes and not directions.
        if (trig.SignedArea(m_ring) < 0)
            std::reverse(m_ring.begin(), m_ring.end());
        TpolyXyValues& rings = m_entry.rings;
        rings.push_back(std::move(m_ring));
        m_ring.clear();
        // The ring of the largest area leads; the one it displaces becomes a hole.
        if (rings.size() > 1 && trig.SignedArea(rings.front()) < trig.SignedArea(rings.back())) {
            // With areas 4 and then 10, the ring of 10 moves to the front and the ring of 4 is
            // reversed, giving -4.
            std::swap(rings.front(), rings.back());
            std::reverse(rings.back().begin(), rings.back().end());
        }
    }

    const Tchains& m_chains;
    TobRec& m_entry;
    std::vector<int> m_collected;
    std::vector<bool> m_forwardDone;
    std::vector<bool> m_backwardDone;
    Txyvalues m_ring;
    TxyRec m_start;
    int32_t m_joins = 0;
    int32_t m_joinLimit = 0;
};

// Gives entries without rings the ones their chains enclose. Left and right of a chain are
// positions in the object list, so reordering that list beforehand would tie chains to the wrong
// objects.
void BuildPolygonsFromChains(const Tchains& chains, TobList& objects) {
    // The chains of each entry, found in one pass over the chains.
    std::vector<std::vector<int>> chainsOf(static_cast<size_t>(objects.Count()));
    for (int i = 0; i < chains.Count(); ++i) {
        const TchainRec& chain = chains.Item(i);
        for (int32_t side : {chain.left, chain.right}) {
            // Negative numbers mean no entry on that side, and numbers past the list are ignored.
            // With entry 5 on both sides the chain would be added twice in a row; comparing with
            // the last index added prevents that.
            if (side >= 0 && side < objects.Count() && (chainsOf[side].empty() || chainsOf[side].back() != i))
                chainsOf[static_cast<size_t>(side)].push_back(i);
        }
    }
    for (int n = 0; n < objects.Count(); ++n) {
        TobRec& entry = objects.Item(n);
        // Rings read from the node take precedence over the chains. Entries of other kinds have at
        // least the single point ReadObjectNode gives them, so polygons are what remains.
        if (!entry.rings.empty())
            continue;
        TringBuilder(chains, chainsOf[static_cast<size_t>(n)], entry, n).Build();
        if (!entry.rings.empty()) {
            SharedTrig().ListBounds(entry.minX, entry.minY, entry.maxX, entry.maxY, entry.rings.front());
        }
    }
}

// Fills one entry from its node. The kind comes first because it decides which of the later values
// are read; values missing from the node take the defaults that WriteObjectNode leaves out.
void ReadObjectNode(const Tatt& node, int n, bool layerHasChains, TobRec& entry) {
    entry.kind = KindOfName(node.name);
    entry.SetId(TattFile::ReadText(node, "id", std::to_string(n)));
    const bool hasExtent = ReadExtent(node, "extent", entry.minX, entry.minY, entry.maxX, entry.maxY);
    if (entry.kind == VecKind::Polygon && layerHasChains)
        TattFile::ReadIntLists(node, "chains", entry.chainNumbers);
    TattFile::ReadChains(node, "xy", entry.rings);
    // WriteObjectNode leaves out single points, so the vertex is made again from the minimum
    // corner of the extent. A polygon stays empty here, which is how BuildPolygonsFromChains knows
    // it has to build the rings.
    if (entry.kind != VecKind::Polygon && entry.rings.empty())
        entry.rings.push_back({TxyRec{entry.minX, entry.minY}});
    // Just the first ring is measured; ReadObjectInBox therefore goes over all rings itself.
    if (!hasExtent && !entry.rings.empty())
        SharedTrig().ListBounds(entry.minX, entry.minY, entry.maxX, entry.maxY, entry.rings.front());
    double x = 0, y = 0;
    if (ReadPair(node, "label", x, y)) {
        entry.SetLabelX(x);
        entry.SetLabelY(y);
    }
    if (ReadPair(node, "tip", x, y)) {
        entry.SetTipX(x);
        entry.SetTipY(y);
    }
    entry.SetLabelRotation(TattFile::ReadDouble(node, "label rotation", 0));
    entry.sourceId = TattFile::ReadText(node, "sid", "");
    entry.SetCaption(TattFile::ReadText(node, "caption", ""));
    entry.dataId = TattFile::ReadText(node, "dataid", "");
    entry.SetStyle(TattFile::ReadText(node, "style", "default"));
    if (entry.kind == VecKind::Line)
        entry.SetCurved(TattFile::ReadBoolean(node, "curved", false));
    if (entry.kind == VecKind::Text) {
        entry.SetTextHeight(TattFile::ReadDouble(node, "text height", entry.TextHeight()));
        ReadJustify(TattFile::ReadText(node, "text justify", "centre centre"), entry);
    }
    // The children go one by one into the entry's public node, without the enclosing "attributes"
    // node; WriteObjectNode puts that back.
    if (const Tatt* attributes = node.Find("attributes")) {
        Tatt& target = entry.Public();
        for (int i = 0; i < attributes->Count(); ++i)
            target.Child(target.AddChild()).Assign(attributes->Child(i));
    }
}

// Writes one entry so that ReadObjectNode gets it back. Values equal to the defaults of the reader
// are left out, so a default changed in one of the two has to be changed in the other.
void WriteObjectNode(Tatt& node, const TobRec& entry, bool layerHasChains, bool writeRingsWithChains) {
    TattFile::WriteText(node, "id", entry.Id());
    WriteExtent(node, "extent", entry.minX, entry.minY, entry.maxX, entry.maxY);
    if (entry.kind == VecKind::Polygon && layerHasChains && !entry.chainNumbers.empty()) {
        TattFile::WriteIntLists(node, "chains", entry.chainNumbers);
        // A reader can rebuild the rings from the layer's chains, so the coordinates are added on
        // request; once present, they are used as they stand.
        if (writeRingsWithChains)
            TattFile::WriteChains(node, "xy", entry.rings);
    } else if (!entry.rings.empty() && entry.rings.front().size() > 1) {
        // Reached for a first ring of two or more points. A single point is left out because the
        // extent already gives its place.
        TattFile::WriteChains(node, "xy", entry.rings);
    }
    if (entry.LabelX() != 0 || entry.LabelY() != 0)
        TattFile::WriteXyList(node, "label", {TxyRec{entry.LabelX(), entry.LabelY()}});
    if (entry.TipX() != 0 || entry.TipY() != 0)
        TattFile::WriteXyList(node, "tip", {TxyRec{entry.TipX(), entry.TipY()}});
    if (entry.LabelRotation() != 0)
        TattFile::WriteDouble(node, "label rotation", entry.LabelRotation());
    if (!entry.sourceId.empty())
        TattFile::WriteText(node, "sid", entry.sourceId);
    if (!entry.Caption().empty())
        TattFile::WriteText(node, "caption", entry.Caption());
    if (!entry.dataId.empty())
        TattFile::WriteText(node, "dataid", entry.dataId);
    const std::string style = entry.Style();
    if (!style.empty() && style != "default")
        TattFile::WriteText(node, "style", style);
    if (entry.kind == VecKind::Line && entry.Curved())
        TattFile::WriteBoolean(node, "curved", true);
    if (entry.kind == VecKind::Text) {
        TattFile::WriteDouble(node, "text height", entry.TextHeight());
        TattFile::WriteText(node, "text justify", JustifyText(entry.HJustify(), entry.VJustify()));
    }
    const Tatt* values = entry.PublicNode();
    if (values != nullptr && values->Count() > 0) {
        Tatt& attributes = node.Child(node.AddNamed("attributes"));
        for (int i = 0; i < values->Count(); ++i)
            attributes.Child(attributes.AddChild()).Assign(values->Child(i));
    }
}

// A node read from a record that did not fit the binary form is left without name, type,
// value and children; the path of the first such node, or empty when there is none.
std::string DamagedPath(const Tatt& node, const std::string& path) {
    // Goes depth first, so the first damaged node in document order is reported. For the third
    // child of the vector node in the first layer the result is "layer 1.vector, child 3"; the
    // number is 1-based, as the node has no name to show.
    for (int i = 0; i < node.Count(); ++i) {
        const Tatt& child = node.Child(i);
        const std::string childPath = path.empty() ? child.name : path + "." + child.name;
        // An empty branch with a name is valid, so a node counts as damaged when all four signs
        // come together.
        if (child.name.empty() && child.type == AttType::Branch && child.Count() == 0 &&
            child.Value().Size() == 0)
            return (path.empty() ? std::string("document") : path) + ", child " + std::to_string(i + 1);
        const std::string inner = DamagedPath(child, childPath);
        if (!inner.empty())
            return inner;
    }
    return {};
}

} // namespace

std::string TktProj::ProjectionName(int32_t code) {
    using namespace KtProjection;
    if (code == Osgb)
        return "OSGB";
    // Codes 1 to 60 are the UTM zones themselves: 31 gives "UTM 31", and ProjectionCode reads the
    // number back.
    if (code >= 1 && code <= 60)
        return "UTM " + std::to_string(code);
    switch (code) {
    case TransverseMercator:
        return "Transverse Mercator";
    case LambertConic:
        return "Lamberts Conic";
    case Mercator:
        return "Mercator";
    case Orthographic:
        return "Orthographic";
    case IrishGrid:
        return "Irish National Grid";
    case None:
        return {};
    case LatLong:
    // Both codes share one name. ReadProjection tells them apart again by ellipsoid and scale
    // factor.
    case LatLongWgs84:
        return "Lat Long";
    default:
        break;
    }
    if (code > UtmSouthBase && code <= UtmSouthBase + 60)
        return "UTM south " + std::to_string(code - UtmSouthBase);
    if (code >= StatePlaneBase && code <= StatePlaneBase + 999)
        return "US State Plane";
    // ProjectionCode knows no "XY", so a code that ends here is read back as None.
    return "XY";
}

int32_t TktProj::ProjectionCode(const std::string& name) {
    using namespace KtProjection;
    if (StartsWith(name, "UTM")) {
        int32_t zone = 0;
        // Characters 11 to 13 hold the zone after "UTM south ", 5 to 7 after "UTM ".
        if (name.find("south") != std::string::npos)
            return NumberAt(name, 10, 3, zone) ? UtmSouthBase + zone : None;
        return NumberAt(name, 4, 3, zone) ? zone : None;
    }
    static const std::pair<const char*, int32_t> names[] = {
        {"OSGB", Osgb},
        {"Transverse Mercator", TransverseMercator},
        {"Lamberts Conic", LambertConic},
        {"Mercator", Mercator},
        {"Orthographic", Orthographic},
        {"Irish National Grid", IrishGrid},
        {"Lat Long", LatLong},
        {"US State Plane", StatePlaneBase},
    };
    // The whole name has to match, capitals included. The table gives LatLong and StatePlaneBase;
    // ReadProjection refines both with further values of the node.
    for (const auto& [text, code] : names) {
        if (name == text)
            return code;
    }
    return None;
}

void TktProj::WriteProjection(Tatt& layerNode, const TprojRec& projection) {
    using namespace KtProjection;
    const int32_t code = projection.ProjectionCode;
    // A missing type is read as "XY", which gives None again.
    if (code != None)
        TattFile::WriteText(layerNode, "type", ProjectionName(code));
    if (projection.EllipsoidName != Wgs84)
        TattFile::WriteText(layerNode, "ellipsoid", projection.EllipsoidName);
    if (projection.ScaleFactor != 1.0)
        TattFile::WriteDouble(layerNode, "scaling", projection.ScaleFactor);
    // These three projections carry a reference point; the same condition stands in ReadProjection
    // and has to change with it.
    if (code == TransverseMercator || code == Orthographic || code == LambertConic) {
        TattFile::WriteDouble(layerNode, "ref long", projection.RefLongitude);
        TattFile::WriteDouble(layerNode, "ref lat", projection.RefLatitude);
        TattFile::WriteDouble(layerNode, "ref x", projection.RefX);
        TattFile::WriteDouble(layerNode, "ref y", projection.RefY);
    }
    if (code == LambertConic) {
        TattFile::WriteDouble(layerNode, "north parallel", projection.NorthParallel);
        TattFile::WriteDouble(layerNode, "south parallel", projection.SouthParallel);
    }
    // StatePlaneBase + 405 is written as "US State Plane" with zone 405, and reading adds the two
    // again.
    if (code >= StatePlaneBase && code <= StatePlaneBase + 999)
        TattFile::WriteInteger(layerNode, "zone", code - StatePlaneBase);
}

bool TktProj::ReadProjection(const Tatt* layerNode, TprojRec& projection) {
    using namespace KtProjection;
    if (layerNode == nullptr)
        return false;
    const Tatt& node = *layerNode;
    int32_t code = ProjectionCode(TattFile::ReadText(node, "type", "XY"));
    projection.EllipsoidName = TattFile::ReadText(node, "ellipsoid", Wgs84);
    projection.ScaleFactor = TattFile::ReadDouble(node, "scaling", 1.0);
    // For other projections the reference values keep what the caller's record held before.
    if (code == TransverseMercator || code == Orthographic || code == LambertConic) {
        projection.RefLongitude = TattFile::ReadDouble(node, "ref long", 0);
        projection.RefLatitude = TattFile::ReadDouble(node, "ref lat", 0);
        projection.RefX = TattFile::ReadDouble(node, "ref x", 0);
        projection.RefY = TattFile::ReadDouble(node, "ref y", 0);
    }
    if (code == LambertConic) {
        projection.NorthParallel = TattFile::ReadDouble(node, "north parallel", 0);
        projection.SouthParallel = TattFile::ReadDouble(node, "south parallel", 0);
    }
    // Ellipsoid and scale factor have to be read by now. Lat Long on another ellipsoid, or with a
    // scale other than 1, keeps the plain LatLong code.
    if (code == LatLong && projection.EllipsoidName == Wgs84 && projection.ScaleFactor == 1.0)
        code = LatLongWgs84;
    if (code == StatePlaneBase)
        code += TattFile::ReadInteger(node, "zone", 0);
    projection.ProjectionCode = code;
    // Comes last because the datum is set up from the ellipsoid name and scale factor read above.
    ac_Datum::SharedDatumMan().SetEllipsoid(projection.Datum, projection.EllipsoidName,
                                            projection.ScaleFactor);
    return true;
}

// The column list exists from the start, so the code below can use layer.columns without testing
// it for null.
TktLayer::TktLayer() : columns(std::make_unique<Tcolumns>()) {}

TktLayer::~TktLayer() = default;

TktFile::TktFile() {
    attributes.name = "attributes";
}

// Saves on destruction when a file name is set, as Start does, and there is a layer; Load leaves
// the name alone. The result and the log go with the object, so a caller who needs them calls Save
// first. Clearing fileName or the layers prevents the writing.
TktFile::~TktFile() {
    if (!fileName.empty() && LayerCount() > 0)
        Save(fileName, textForm);
}

void TktFile::Clear() {
    layers.clear();
    attributes.Clear();
    minX = minY = maxX = maxY = 0;
}

TktLayer& TktFile::AddLayer() {
    // Layers live on the heap behind pointers, so the returned reference stays valid while further
    // layers are added.
    return *layers.emplace_back(std::make_unique<TktLayer>());
}

bool TktFile::Load(const std::string& name, bool text) {
    Clear();
    m_log.clear();
    TattFile document;
    if (text) {
        if (!document.LoadXml(name)) {
            m_log.push_back(document.lastError);
            return false;
        }
        return TakeDocument(document, name);
    }
    platform::MemoryStream stream;
    if (!nOS::OS().FileExists(name) || !stream.LoadFromFile(name))
        return false;
    document.LoadFromStream(stream);
    // The size the tree takes in binary form is held against the bytes of the file; a record that
    // could not be read into the tree makes the two differ. DamagedPath then just finds a name for
    // the log.
    if (document.document.StreamSize() != stream.Size()) {
        const std::string path = DamagedPath(document.document, "");
        m_log.push_back(FileNameOf(name) + ": node " + (path.empty() ? std::string("document") : path) +
                        " is damaged");
        return false;
    }
    return TakeDocument(document, name);
}

bool TktFile::LoadFromStream(platform::MemoryStream& stream) {
    Clear();
    m_log.clear();
    TattFile document;
    const int64_t start = stream.Position();
    document.LoadFromStream(stream);
    // The position is taken before reading, so a document may begin in the middle: from position
    // 100 in a stream of 500 bytes, 400 are expected. It has to reach to the end of the stream.
    if (document.document.StreamSize() != stream.Size() - start) {
        m_log.push_back("stream: node " + DamagedPath(document.document, "") + " is damaged");
        return false;
    }
    return TakeDocument(document, "stream");
}

// Turns the tree into layers, for both load methods. The result tells whether some layer has
// vector objects; a document with images alone fills its layers and still gives false.
bool TktFile::TakeDocument(const TattFile& document, const std::string& where) {
    minX = document.minX;
    minY = document.minY;
    maxX = document.maxX;
    maxY = document.maxY;
    if (document.attributes.Count() > 0)
        attributes.Assign(document.attributes);
    attributes.name = "attributes";
    bool hasObjects = false;
    const Tatt& root = document.document;
    for (int i = 0; i < root.Count(); ++i) {
        const Tatt& node = root.Child(i);
        if (!StartsWith(node.name, "layer"))
            continue;
        TktLayer& layer = AddLayer();
        TktProj::ReadProjection(&node, layer.projection);
        const Tatt* vector = node.Find("vector");
        // An empty vector node leaves layer.objects null, which the other methods take as no
        // objects.
        if (vector != nullptr && vector->Count() > 0) {
            layer.objects = std::make_unique<TobList>();
            TattFile::ReadColumns(node, "attributes.objectdata", *layer.columns);
            if (const Tatt* chains = node.Find("chains")) {
                layer.chains = std::make_unique<Tchains>();
                for (int c = 0; c < chains->Count(); ++c) {
                    const Tatt& chainNode = chains->Child(c);
                    TchainRec& chain = layer.chains->Add();
                    // -1 stands for no object on that side, in line with FillDocument, which
                    // leaves negative numbers out.
                    chain.left = TattFile::ReadInteger(chainNode, "left", -1);
                    chain.right = TattFile::ReadInteger(chainNode, "right", -1);
                    chain.level = TattFile::ReadInteger(chainNode, "level", 0);
                    TattFile::ReadXyList(chainNode, "xy", chain.points);
                }
            }
            ReadExtent(node, "extent", layer.minX, layer.minY, layer.maxX, layer.maxY);
            if (const Tatt* stored = node.Find("private"))
                layer.objects->PrivateNode().Assign(*stored);
            if (const Tatt* stored = node.Find("public"))
                layer.objects->PublicNode().Assign(*stored);
            layer.objects->SetCount(vector->Count());
            for (int n = 0; n < vector->Count(); ++n)
                ReadObjectNode(vector->Child(n), n, layer.chains != nullptr, layer.objects->Item(n));
            // Runs after the loop, because a chain may name objects anywhere in the list.
            if (layer.chains)
                BuildPolygonsFromChains(*layer.chains, *layer.objects);
            hasObjects = true;
        }
        if (node.Find("bitmap") != nullptr) {
            // The image is read from a copy of the node: the document stays as it was loaded.
            Tatt bitmap;
            bitmap.Assign(*node.Find("bitmap"));
            // For a layer with both vector and image, the image's corners replace the extent read
            // above.
            layer.minX = TattFile::ReadDouble(node, "minx", 0);
            layer.minY = TattFile::ReadDouble(node, "miny", 0);
            const double storedMaxX = TattFile::ReadDouble(node, "maxx", 0);
            const double storedMaxY = TattFile::ReadDouble(node, "maxy", 0);
            const std::string format = TattFile::ReadText(node, "format", "");
            if (!format.empty() && format != "bmp") {
                if (format == "file") {
                    // The node names an image file beside the project file; only a plain
                    // name is taken, and only a regular file is read.
                    const std::string imageName = bitmap.AsText();
                    const std::string imagePath = FolderPart(where) + imageName;
                    const platform::FileStatus status = platform::StatPath(imagePath, false);
                    if (!imageName.empty() && FileNameOf(imageName) == imageName && imageName != ".." &&
                        status.exists && !status.isFolder && !status.isSymlink) {
                        layer.imageBytes = platform::ReadWholeFile(imagePath).value_or(std::string());
                        layer.imageFormat = nOS::OS().FileTypeOf(imageName);
                    } else {
                        m_log.push_back(FileNameOf(where) + ": layer " + std::to_string(LayerCount()) +
                                        ": the image file \"" + imageName + "\" is not beside the file");
                    }
                } else {
                    layer.imageFormat = nOS::OS().FileTypeOf("test." + format);
                    layer.imageBytes = TattFile::TakeStream(bitmap).Bytes();
                }
                // The image's own size places it; an image of a kind the raster file front
                // does not read keeps the stored extent.
                int32_t imageWidth = 0, imageHeight = 0;
                if (ImageSizeOfBytes(layer.imageBytes, layer.imageFormat, imageWidth, imageHeight)) {
                    // The width sets the scale for both directions: from 1000 to 1500 over 250
                    // pixels gives 2 metres per pixel, and 100 pixels of height then put maxY 200
                    // above minY. The stored maxy is not used here.
                    layer.metresPerPixel = (storedMaxX - layer.minX) / imageWidth;
                    layer.maxX = layer.minX + imageWidth * layer.metresPerPixel;
                    layer.maxY = layer.minY + imageHeight * layer.metresPerPixel;
                } else {
                    layer.maxX = storedMaxX;
                    layer.maxY = storedMaxY;
                }
            } else {
                layer.picture = TattFile::TakeBitmap(bitmap);
                if (layer.picture && !layer.picture->isNull()) {
                    layer.metresPerPixel = (storedMaxX - layer.minX) / layer.picture->width();
                    layer.maxX = layer.minX + layer.picture->width() * layer.metresPerPixel;
                    layer.maxY = layer.minY + layer.picture->height() * layer.metresPerPixel;
                } else {
                    // A null picture is dropped, so after loading layer.picture is either absent
                    // or usable.
                    layer.picture.reset();
                }
            }
        }
        layer.percent = TattFile::ReadInteger(node, "percent", 100);
    }
    return hasObjects;
}

void TktFile::FillDocument(TattFile& document) const {
    if (minX != 0 || minY != 0 || maxX != 0 || maxY != 0) {
        document.document.AddNamed("extent");
        document.minX = minX;
        document.minY = minY;
        document.maxX = maxX;
        document.maxY = maxY;
    }
    // Put here rather than by the document's save step, so that it comes before the layers.
    if (attributes.Count() > 0) {
        Tatt& copy = document.document.Child(document.document.AddNamed("attributes"));
        copy.Assign(attributes);
        copy.name = "attributes";
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        const TktLayer& layer = *layers[i];
        Tatt& node = document.document.Child(document.document.AddNamed("layer " + std::to_string(i + 1)));
        if (layer.columns && layer.columns->Count() > 0)
            TattFile::WriteColumns(node, "attributes.objectdata", *layer.columns);
        if (layer.percent != 100)
            TattFile::WriteInteger(node, "percent", layer.percent);
        TktProj::WriteProjection(node, layer.projection);
        if (layer.objects && layer.objects->Count() > 0) {
            const TobList& objects = *layer.objects;
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            for (int n = 0; n < objects.Count(); ++n) {
                const TobRec& entry = objects.Item(n);
                // The first entry starts the box; beginning with the zeros would draw the origin
                // into it. The layer's own minX to maxY are not used for this.
                x0 = n == 0 ? entry.minX : std::min(x0, entry.minX);
                y0 = n == 0 ? entry.minY : std::min(y0, entry.minY);
                x1 = n == 0 ? entry.maxX : std::max(x1, entry.maxX);
                y1 = n == 0 ? entry.maxY : std::max(y1, entry.maxY);
            }
            WriteExtent(node, "extent", x0, y0, x1, y1);
            if (objects.PrivateNode().Count() > 0)
                node.Child(node.AddNamed("private")).Assign(objects.PrivateNode());
            if (objects.PublicNode().Count() > 0)
                node.Child(node.AddNamed("public")).Assign(objects.PublicNode());
            const bool hasChains = layer.chains && layer.chains->Count() > 0;
            if (hasChains) {
                Tatt& chains = node.Child(node.AddNamed("chains"));
                for (int c = 0; c < layer.chains->Count(); ++c) {
                    const TchainRec& chain = layer.chains->Item(c);
                    Tatt& chainNode = chains.Child(chains.AddNamed("chain " + std::to_string(c)));
                    if (chain.left >= 0)
                        TattFile::WriteInteger(chainNode, "left", chain.left);
                    if (chain.right >= 0)
                        TattFile::WriteInteger(chainNode, "right", chain.right);
                    if (chain.level > 0)
                        TattFile::WriteInteger(chainNode, "level", chain.level);
                    TattFile::WriteXyList(chainNode, "xy", chain.points);
                }
            }
            Tatt& vector = node.Child(node.AddNamed("vector"));
            std::vector<std::pair<std::string, int>> numbers;
            for (int n = 0; n < objects.Count(); ++n) {
                const TobRec& entry = objects.Item(n);
                const std::string kindName = NameOfKind(entry.kind);
                auto counter = std::find_if(numbers.begin(), numbers.end(),
                                            [&](const auto& pair) { return pair.first == kindName; });
                if (counter == numbers.end())
                    counter = numbers.insert(numbers.end(), {kindName, 0});
                Tatt& objectNode =
                    vector.Child(vector.AddNamed(kindName + " " + std::to_string(++counter->second)));
                WriteObjectNode(objectNode, entry, hasChains, layer.writeRingsWithChains);
            }
        }
        // A picture takes precedence over image bytes, so a layer gets at most one bitmap node.
        if (layer.picture && !layer.picture->isNull()) {
            TattFile::WriteDouble(node, "minx", layer.minX);
            TattFile::WriteDouble(node, "miny", layer.minY);
            TattFile::WriteDouble(node, "maxx", layer.minX + layer.picture->width() * layer.metresPerPixel);
            TattFile::WriteDouble(node, "maxy", layer.minY + layer.picture->height() * layer.metresPerPixel);
            node.Child(node.AddNamed("bitmap")).SetBitmap(*layer.picture);
        } else if (layer.imageFormat >= 0) {
            TattFile::WriteDouble(node, "minx", layer.minX);
            TattFile::WriteDouble(node, "miny", layer.minY);
            TattFile::WriteDouble(node, "maxx", layer.maxX);
            TattFile::WriteDouble(node, "maxy", layer.maxY);
            // An image that was loaded from a file beside the project is stored inside it from now
            // on, under its own extension and no longer as "file".
            TattFile::WriteText(node, "format", nOS::OS().ExtensionOfFileType(layer.imageFormat));
            node.Child(node.AddNamed("bitmap")).SetBytes(AttType::Bytes, layer.imageBytes);
        }
    }
}

bool TktFile::Save(const std::string& name, bool text) {
    TattFile document;
    FillDocument(document);
    const bool saved = text ? document.SaveXml(name) : document.SaveBinary(name);
    if (!saved)
        m_log.push_back(document.lastError);
    return saved;
}

bool TktFile::SaveToStream(platform::MemoryStream& stream) {
    TattFile document;
    FillDocument(document);
    return document.SaveToStream(stream);
}

TktVector::TktVector() {
    ac_Datum::SharedDatumMan();
}

TktVector::~TktVector() = default;

int32_t TktVector::ObjectCount() const {
    // TktVector works on the first layer alone. A count of 0 also covers a missing layer or object
    // list, which spares ReadObject those tests.
    if (layers.empty() || !layers.front()->objects)
        return 0;
    return layers.front()->objects->Count();
}

Tcolumns* TktVector::Columns() {
    return layers.empty() ? nullptr : layers.front()->columns.get();
}

// Writes nothing yet: the name and form are kept for the save in ~TktFile, after the objects have
// been added by WriteObject.
void TktVector::Start(const std::string& name, bool text) {
    Clear();
    fileName = name;
    textForm = text;
    TktLayer& layer = AddLayer();
    layer.objects = std::make_unique<TobList>();
}

void TktVector::CreateBinary(const std::string& name) {
    Start(name, false);
}

void TktVector::CreateText(const std::string& name) {
    Start(name, true);
}

bool TktVector::ReadObject(TvecObject& object) {
    if (objectCounter >= ObjectCount())
        return false;
    TktLayer& layer = *layers.front();
    const TobRec& entry = layer.objects->Item(objectCounter);
    object.Clear();
    object.SetKind(entry.kind);
    object.geometry.minX = entry.minX;
    object.geometry.minY = entry.minY;
    object.geometry.maxX = entry.maxX;
    object.geometry.maxY = entry.maxY;
    object.idText = entry.Id();
    object.SetCaption(entry.Caption());
    object.SetBase(entry.Style());
    object.geometry.chains = entry.rings;
    object.labelX = entry.LabelX();
    object.labelY = entry.LabelY();
    object.tipX = entry.TipX();
    object.tipY = entry.TipY();
    object.labelRotation = entry.LabelRotation();
    object.textHeight = entry.TextHeight();
    object.horizontalAlignment = entry.HJustify();
    object.verticalAlignment = entry.VJustify();
    // Points into the entry, is null without attributes, and is good until the object list
    // changes.
    currentAttributes = entry.PublicNode();
    if (layer.columns->Count() > 0) {
        // The definitions are copied once, before the first object changes the defaults. Without
        // them, a value 5 stored by one object would still show for the next object that stores
        // none.
        if (!m_definitions) {
            m_definitions = std::make_unique<Tcolumns>();
            m_definitions->Assign(*layer.columns);
        }
        // Every column of the layer stays; those the object stores take its value as default.
        layer.columns->Assign(*m_definitions);
        const Tatt* values = currentAttributes != nullptr ? currentAttributes->Find("objectdata") : nullptr;
        for (int i = 0; values != nullptr && i < values->Count(); ++i) {
            const int index = layer.columns->IndexOfName(values->Child(i).name);
            if (TcolumnRec* column = index >= 0 ? layer.columns->Column(index) : nullptr)
                column->defaultValue = values->Child(i).GetValue();
        }
    }
    ++objectCounter;
    return true;
}

bool TktVector::ReadObjectInBox(TvecObject& object, double x1, double y1, double x2, double y2) {
    const Ttrig& trig = SharedTrig();
    const double boxMinX = std::min(x1, x2), boxMaxX = std::max(x1, x2);
    const double boxMinY = std::min(y1, y2), boxMaxY = std::max(y1, y2);
    while (objectCounter < ObjectCount()) {
        const TobRec& entry = layers.front()->objects->Item(objectCounter);
        double minX = entry.minX, minY = entry.minY, maxX = entry.maxX, maxY = entry.maxY;
        // Stored extents may cover just the first ring, so the bounds of all rings are used; an
        // entry without points keeps its stored extent.
        RingBounds(entry.rings, minX, minY, maxX, maxY);
        if (trig.BoxesOverlap(minX, minY, maxX, maxY, boxMinX, boxMinY, boxMaxX, boxMaxY))
            return ReadObject(object);
        ++objectCounter;
    }
    return false;
}

void TktVector::WriteObject(TvecObject& object) {
    if (layers.empty())
        AddLayer();
    TktLayer& layer = *layers.front();
    if (!layer.objects)
        layer.objects = std::make_unique<TobList>();
    TobRec& entry = layer.objects->Add();
    entry.kind = object.GetKind();
    entry.minX = object.MinX();
    entry.minY = object.MinY();
    entry.maxX = object.MaxX();
    entry.maxY = object.MaxY();
    // All rings count, so that a part outside the first one is still found in a box.
    RingBounds(object.geometry.chains, entry.minX, entry.minY, entry.maxX, entry.maxY);
    entry.SetId(object.GetIdText());
    entry.SetCaption(object.GetCaption());
    entry.SetStyle(object.GetBase());
    entry.SetLabelX(object.labelX);
    entry.SetLabelY(object.labelY);
    entry.SetTipX(object.tipX);
    entry.SetTipY(object.tipY);
    entry.SetLabelRotation(object.labelRotation);
    entry.SetTextHeight(object.textHeight);
    entry.SetHJustify(object.horizontalAlignment);
    entry.SetVJustify(object.verticalAlignment);
    entry.rings = object.geometry.chains;
    // The columns are taken as they stand now, so their values for this object have to be set
    // before the call. ReadObject looks for the same "objectdata" child.
    if (layer.columns->Count() > 0)
        TattFile::WriteObjectData(entry.Public(), "objectdata", *layer.columns);
    // The first object replaces the file extent: growing from the zeros of Clear would turn x from
    // 500 to 600 into 0 to 600.
    if (layer.objects->Count() == 1) {
        minX = entry.minX;
        minY = entry.minY;
        maxX = entry.maxX;
        maxY = entry.maxY;
    } else {
        minX = std::min(minX, entry.minX);
        minY = std::min(minY, entry.minY);
        maxX = std::max(maxX, entry.maxX);
        maxY = std::max(maxY, entry.maxY);
    }
}
