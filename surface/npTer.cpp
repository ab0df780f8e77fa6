// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/npTer.h"

#include "base/bbase.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>

namespace npTer {

namespace {

// Turns a height grid into a drawing of contour lines. TraceContours cuts the grid into sub-cells
// of two triangles, finds where each level crosses their edges and collects the segments in one
// temporary file per level. ChainLevelInto then reads each file back, lets TlevelChains join the
// segments and writes the chains as lines named after the level. Between the stages points are
// whole hundredths, so equal ends can be matched exactly. LoadTerrain has to run before the height
// range is set, because it overwrites it.
constexpr double kFeetPerMetre = 3 / 0.914401828;
// Two points of two 4-byte coordinates each.
constexpr int kSegmentBytes = 16;
// Segments a level holds in memory before they are appended to its file.
constexpr size_t kBufferedSegments = 4096;

uint64_t Key(const chainrec& point) {
    // The casts to unsigned keep a negative y from spilling its sign bits into the half of x: (1,
    // -1) gives 0x00000001FFFFFFFF. Different points get different keys, so a lookup needs no
    // further comparison.
    return (static_cast<uint64_t>(static_cast<uint32_t>(point.x)) << 32) | static_cast<uint32_t>(point.y);
}

// Limits coordinates to about 21,474,836 either side of zero, the most that hundredths in 32 bits
// can hold. TraceContours tests the grid's bounds with it, which covers the crossings inside them,
// so Quantised does not overflow. NaN fails the comparison and is refused.
bool FitsChainPoint(double value) {
    const double scaled = std::fabs(value) * 100;
    return scaled < static_cast<double>(std::numeric_limits<int32_t>::max());
}

int32_t Quantised(double value) {
    // Rounds to the nearest hundredth rather than cutting off: -2.507 becomes -251.
    return static_cast<int32_t>(std::lround(value * 100));
}

// Writes the low byte first whatever the machine's own order, so 258 is stored as 2, 1, 0, 0.
// GetInt32 must read in the same order.
void PutInt32(uint8_t* bytes, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        bytes[k] = static_cast<uint8_t>(bits >> (8 * k));
}

int32_t GetInt32(const uint8_t* bytes) {
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k)
        bits |= static_cast<uint32_t>(bytes[k]) << (8 * k);
    return static_cast<int32_t>(bits);
}

// The segments of one level on their way to its file.
struct LevelFile {
    std::string text;
    std::string path;
    std::vector<uint8_t> pending;
    // False until the first flush, which creates the file or empties an old one; later flushes
    // open it again and append.
    bool created = false;
    // Stays set once a flush has failed; TraceContours reads it after the last flush.
    bool failed = false;

    void Add(const chainrec& p, const chainrec& q) {
        const size_t at = pending.size();
        pending.resize(at + kSegmentBytes);
        PutInt32(&pending[at], p.x);
        PutInt32(&pending[at + 4], p.y);
        PutInt32(&pending[at + 8], q.x);
        PutInt32(&pending[at + 12], q.y);
        if (pending.size() >= kBufferedSegments * kSegmentBytes)
            Flush();
    }
    void Flush() {
        if (pending.empty())
            return;
        platform::FileHandle file(path, created ? platform::OpenMode::ReadWrite
                                                : platform::OpenMode::CreateTruncate);
        created = true;
        // The tests run in order: open, move to the end, write. After one failure further writes
        // are skipped, but the buffer is still cleared so that it cannot grow without limit.
        failed = failed || !file.IsOpen() ||
                 !platform::SeekHandle(file.Get(), platform::HandleLength(file.Get())) ||
                 !platform::WriteHandle(file.Get(), pending.data(), static_cast<int64_t>(pending.size()));
        pending.clear();
    }
};

void RemoveLevelFiles() {
    // The folder is joined to the names without a separator, so TempFolder has to end in one.
    // Files are matched by extension alone, in any case, whichever run left them there.
    const std::string folder = TempFolder();
    for (const std::string& name : platform::FolderEntries(folder))
        if (name.size() > 4 && platform::LowerAscii(name.substr(name.size() - 4)) == ".bxx")
            platform::RemoveFile(folder + name);
}

// The chains of one level, with their end points indexed so that a segment or a chain finds the
// chains it meets without a scan of them all.
class TlevelChains {
public:
    void Attach(const chainrec& p, const chainrec& q);
    void Join();
    const std::vector<std::deque<chainrec>>& Chains() const { return m_chains; }

private:
    using Index = std::unordered_multimap<uint64_t, int32_t>;
    static void Remove(Index& index, const chainrec& point, int32_t chain);
    // The lowest chain above `after` with an end of the index at the point; -1 when none.
    int32_t Lowest(const Index& index, const chainrec& point, int32_t after) const;

    // The indexes refer to chains by their position here, so a chain used up by a join is left as
    // an empty deque and not erased.
    std::vector<std::deque<chainrec>> m_chains;
    // Each chain that is not empty has one entry for its first point here and one for its last
    // point in m_ends. Whoever changes an end has to update both the chain and the index.
    Index m_starts;
    Index m_ends;
};

void TlevelChains::Remove(Index& index, const chainrec& point, int32_t chain) {
    // Several chains may share the point, so only this chain's entry may go; erasing by key would
    // lose the others. It has to be called while the point is still the chain's end.
    const auto range = index.equal_range(Key(point));
    for (auto at = range.first; at != range.second; ++at)
        if (at->second == chain) {
            index.erase(at);
            return;
        }
}

int32_t TlevelChains::Lowest(const Index& index, const chainrec& point, int32_t after) const {
    int32_t lowest = -1;
    const auto range = index.equal_range(Key(point));
    // Equal keys come back in no dependable order, so every entry at the point is compared to find
    // the lowest chain.
    for (auto at = range.first; at != range.second; ++at)
        if (at->second > after && (lowest < 0 || at->second < lowest))
            lowest = at->second;
    return lowest;
}

void TlevelChains::Attach(const chainrec& p, const chainrec& q) {
    // The first chain that fits, and within it the first rule: p its first point, q its first
    // point, p its last point, q its last point.
    const int32_t candidates[4] = {Lowest(m_starts, p, -1), Lowest(m_starts, q, -1), Lowest(m_ends, p, -1),
                                   Lowest(m_ends, q, -1)};
    int rule = -1;
    // The strict comparison lets the earlier rule win when one chain fits twice: if chain 2 meets
    // both rule 1 and rule 3, rule 1 is used.
    for (int k = 0; k < 4; ++k)
        if (candidates[k] >= 0 && (rule < 0 || candidates[k] < candidates[rule]))
            rule = k;
    // A segment that touches no chain end starts a chain of its own. One that touches two chains
    // extends only one of them here, and Join merges them later.
    if (rule < 0) {
        const auto chain = static_cast<int32_t>(m_chains.size());
        m_chains.push_back({p, q});
        m_starts.emplace(Key(p), chain);
        m_ends.emplace(Key(q), chain);
        return;
    }
    const int32_t chain = candidates[rule];
    std::deque<chainrec>& points = m_chains[static_cast<size_t>(chain)];
    // Rules 0 and 2 matched p, so q is the new point; the other two matched q. For chain A-B and
    // segment B-C, rule 2 applies and the chain becomes A-B-C.
    const chainrec& added = rule == 0 || rule == 2 ? q : p;
    if (rule < 2) {
        // The old end is taken out of the index before the push, since front() gives a different
        // point afterwards.
        Remove(m_starts, points.front(), chain);
        points.push_front(added);
        m_starts.emplace(Key(added), chain);
    } else {
        Remove(m_ends, points.back(), chain);
        points.push_back(added);
        m_ends.emplace(Key(added), chain);
    }
}

// Merges chains that share an end until a whole pass finds nothing to join. Each join empties one
// chain, so the loop comes to an end.
void TlevelChains::Join() {
    bool joined = true;
    while (joined) {
        joined = false;
        for (int32_t i = 0; i < static_cast<int32_t>(m_chains.size()); ++i) {
            while (!m_chains[static_cast<size_t>(i)].empty()) {
                // Only chains above i are searched, so a closed chain, whose first and last points
                // are equal, does not find itself.
                std::deque<chainrec>& first = m_chains[static_cast<size_t>(i)];
                // The rules in their order: i's end is j's start, j's end is i's start, both
                // start at one point, both end at one point; the lowest j above i wins.
                const int32_t candidates[4] = {
                    Lowest(m_starts, first.back(), i), Lowest(m_ends, first.front(), i),
                    Lowest(m_starts, first.front(), i), Lowest(m_ends, first.back(), i)};
                int rule = -1;
                for (int k = 0; k < 4; ++k)
                    if (candidates[k] >= 0 && (rule < 0 || candidates[k] < candidates[rule]))
                        rule = k;
                if (rule < 0)
                    break;
                const int32_t j = candidates[rule];
                std::deque<chainrec>& second = m_chains[static_cast<size_t>(j)];
                // All four index entries go before the points are moved, because they are looked
                // up by the present ends. The surviving chain is entered again with its new ends.
                Remove(m_starts, first.front(), i);
                Remove(m_ends, first.back(), i);
                Remove(m_starts, second.front(), j);
                Remove(m_ends, second.back(), j);
                joined = true;
                if (rule == 0) {
                    // The shared point is kept once: A-B-C and C-D give A-B-C-D.
                    first.insert(first.end(), second.begin() + 1, second.end());
                    second.clear();
                    m_starts.emplace(Key(first.front()), i);
                    m_ends.emplace(Key(first.back()), i);
                    // Here i is the chain that grew, so its new end is tried at once for another
                    // partner.
                    continue;
                }
                // In the remaining rules the result is kept in j: with i as C-D and j as A-B-C, j
                // becomes A-B-C-D.
                if (rule == 1) {
                    second.insert(second.end(), first.begin() + 1, first.end());
                } else if (rule == 2) {
                    // i reversed, less the shared start, in front of j.
                    second.insert(second.begin(), first.rbegin(), first.rend() - 1);
                } else {
                    // i reversed, less the shared end, behind j.
                    second.insert(second.end(), first.rbegin() + 1, first.rend());
                }
                // Emptying i ends its inner loop. As j lies above i, the same pass still reaches
                // the merged chain.
                first.clear();
                m_starts.emplace(Key(second.front()), j);
                m_ends.emplace(Key(second.back()), j);
            }
        }
    }
}

struct Crossing {
    double x = 0;
    double y = 0;
    // Set to NaN once the crossing has been used as the second end of a segment.
    double level = 0;
};

} // namespace

bool Tter::LoadTerrain(const std::string& file) {
    fileName = file;
    if (!m_surface.Open(file) || m_surface.Kind() != Tsurface::kGrid)
        return false;
    // Starts with the surface's full range in its own units; a caller wanting less, or setting
    // inFeet, replaces both bounds afterwards.
    leastHeight = m_surface.ZMin();
    greatestHeight = m_surface.ZMax();
    return true;
}

bool Tter::HeightAt(double x, double y, double& height) {
    if (m_surface.Kind() != Tsurface::kGrid || !m_surface.TryHeightAt(height, x, y))
        return false;
    // With inFeet set, heights leave here in feet, so the interval and both height bounds have to
    // be in feet as well. A height of 100 becomes about 328.08.
    if (inFeet)
        height *= kFeetPerMetre;
    return true;
}

bool Tter::CornerHeight(int32_t column, int32_t row, int32_t resolution, double& height) {
    // Column and row count sub-cell corners, not grid points. At resolution 4, column 8 is grid
    // column 2 and is read directly, while column 9 lies 2.25 cells from XMin and is interpolated
    // if the row is valid.
    if (column % resolution != 0 || row % resolution != 0)
        return HeightAt(m_surface.XMin() + column * m_surface.CellWidth() / resolution,
                        m_surface.YMin() + row * m_surface.CellHeight() / resolution, height);
    // On a lattice point the bicubic height is the cell itself.
    height = m_surface.CellValue(column / resolution, row / resolution);
    // Tested before the change to feet, as a scaled null value would no longer match.
    if (height == m_surface.NullValue())
        return false;
    if (inFeet)
        height *= kFeetPerMetre;
    return true;
}

std::string Tter::LevelText(double level) {
    // The text serves twice, as the name of the level's temporary file and as the name of the
    // lines drawn from it.
    return FormatReal(-10, level);
}

int Tter::TraceContours(const std::string& target, int32_t resolution, double interval) {
    // Returns 1 only when the finished drawing has reached the target, and 0 for refused input, a
    // cancelled run or a failed write. Written as a negation, the interval test also refuses NaN.
    if (m_surface.Kind() != Tsurface::kGrid || !(interval > 0) || m_surface.Columns() < 1 ||
        m_surface.Rows() < 1)
        return 0;
    if (!FitsChainPoint(m_surface.XMin()) || !FitsChainPoint(m_surface.XMax()) ||
        !FitsChainPoint(m_surface.YMin()) || !FitsChainPoint(m_surface.YMax()))
        return 0;
    const int32_t n = std::max(resolution, 1);
    std::unique_ptr<TprogressScope> window;
    // A progress window is opened only if the caller has none; otherwise the caller's is retitled.
    if (!ProgressWindow())
        window = std::make_unique<TprogressScope>("Forming contours", 2);
    else
        ProgressTitle("Forming contours");
    ProgressSetStage(1, 2);
    RemoveLevelFiles();

    // Counts sub-cells, not corners: 5 grid columns at n = 2 give 8 sub-cells and 9 corners.
    const int32_t across = (m_surface.Columns() - 1) * n;
    const int32_t up = (m_surface.Rows() - 1) * n;
    const double width = m_surface.CellWidth() / n;
    const double height = m_surface.CellHeight() / n;
    std::vector<LevelFile> levels;
    std::map<double, size_t> levelIndex;
    const auto levelFile = [&](double level) -> LevelFile& {
        // Looking up a double exactly works because a level is computed as k * interval, which
        // gives the same bits for the same k. The returned reference lasts only until the next new
        // level, since push_back may move the vector.
        const auto found = levelIndex.find(level);
        if (found != levelIndex.end())
            return levels[found->second];
        LevelFile file;
        file.text = LevelText(level);
        file.path = TempFolder() + file.text + ".bxx";
        levelIndex.emplace(level, levels.size());
        levels.push_back(std::move(file));
        return levels.back();
    };

    // Heights of the corner rows below and above the current row of sub-cells.
    std::vector<double> below(static_cast<size_t>(across) + 1), above(below.size());
    std::vector<uint8_t> belowKnown(below.size()), aboveKnown(below.size());
    const auto fillRow = [&](int32_t row, std::vector<double>& heights, std::vector<uint8_t>& known) {
        for (int32_t column = 0; column <= across; ++column)
            known[static_cast<size_t>(column)] =
                CornerHeight(column, row, n, heights[static_cast<size_t>(column)]);
    };
    fillRow(0, below, belowKnown);
    std::vector<Crossing> crossings;
    bool aborted = false;
    for (int32_t j = 0; j < up && !aborted; ++j) {
        fillRow(j + 1, above, aboveKnown);
        aborted = !ProgressFraction(j, up);
        // Both sides of a sub-cell edge come from the same product, so that neighbours compute
        // the same crossing on it.
        const double y0 = m_surface.YMin() + j * height;
        const double y1 = m_surface.YMin() + (j + 1) * height;
        for (int32_t i = 0; i < across && !aborted; ++i) {
            const auto at = static_cast<size_t>(i);
            // One unknown corner drops the whole sub-cell, so contours stop at the edge of a hole.
            if (!belowKnown[at] || !belowKnown[at + 1] || !aboveKnown[at] || !aboveKnown[at + 1])
                continue;
            const double h00 = below[at], h10 = below[at + 1], h01 = above[at], h11 = above[at + 1];
            if (std::max({h00, h10, h01, h11}) < leastHeight ||
                std::min({h00, h10, h01, h11}) > greatestHeight)
                continue;
            const double x0 = m_surface.XMin() + i * width;
            const double x1 = m_surface.XMin() + (i + 1) * width;
            // Both triangles contain the diagonal from (x0, y0) to (x1, y1), so a contour leaving
            // one across it enters the other there.
            const double triangles[2][3][3] = {{{x1, y1, h11}, {x0, y1, h01}, {x0, y0, h00}},
                                               {{x1, y0, h10}, {x1, y1, h11}, {x0, y0, h00}}};
            for (const auto& triangle : triangles) {
                crossings.clear();
                for (int edge = 0; edge < 3; ++edge) {
                    const double* a = triangle[edge];
                    const double* b = triangle[(edge + 1) % 3];
                    // Two equal heights have no single crossing point, and the division for t
                    // below would be by zero.
                    if (a[2] == b[2])
                        continue;
                    const double lo = std::min(a[2], b[2]);
                    const double hi = std::max(a[2], b[2]);
                    for (double k = std::ceil(lo / interval);; ++k) {
                        const double level = k * interval;
                        // The lower end of an edge counts and the upper does not: from 10 to 20
                        // with interval 5, the levels are 10 and 15. A flat side at 10 is
                        // therefore traced by a triangle rising from it and not by one falling
                        // away, which avoids drawing it twice.
                        if (!(level < hi))
                            break;
                        // Rounding can put k * interval slightly below lo even though k was
                        // rounded up.
                        if (level < lo)
                            continue;
                        // Goes on instead of stopping, since a higher k may still enter the range.
                        // Both bounds are included.
                        if (level < leastHeight || level > greatestHeight)
                            continue;
                        // Linear position along the edge: level 15 between heights 10 and 20 gives
                        // 0.5, the midpoint.
                        const double t = (level - a[2]) / (b[2] - a[2]);
                        const Crossing crossing{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), level};
                        // Two edges rising from one corner both meet the level at the corner's own
                        // height. Kept twice, that point would pair with itself.
                        const bool seen =
                            std::any_of(crossings.begin(), crossings.end(), [&](const Crossing& c) {
                                return c.x == crossing.x && c.y == crossing.y && c.level == crossing.level;
                            });
                        if (!seen)
                            crossings.push_back(crossing);
                    }
                }
                // Every two crossings of one level make a segment.
                for (size_t first = 0; first < crossings.size(); ++first) {
                    if (std::isnan(crossings[first].level))
                        continue;
                    for (size_t second = first + 1; second < crossings.size(); ++second) {
                        if (crossings[second].level != crossings[first].level)
                            continue;
                        const chainrec p{Quantised(crossings[first].x), Quantised(crossings[first].y)};
                        const chainrec q{Quantised(crossings[second].x), Quantised(crossings[second].y)};
                        // A segment shorter than the hundredths can show shrinks to a point and is
                        // dropped.
                        if (!(p == q))
                            levelFile(crossings[first].level).Add(p, q);
                        // NaN equals no level, so this crossing cannot be paired a second time.
                        crossings[second].level = std::numeric_limits<double>::quiet_NaN();
                        break;
                    }
                }
            }
        }
        // The upper row becomes the lower row of the next pass, so each corner row is computed
        // once; fillRow then overwrites the other buffer.
        std::swap(below, above);
        std::swap(belowKnown, aboveKnown);
    }
    bool failed = aborted;
    for (LevelFile& level : levels) {
        // Writes out what is still below the buffer limit; without it the last segments of a level
        // would be lost.
        level.Flush();
        failed = failed || level.failed;
    }
    // The target has not been touched yet, so a cancelled or failed run leaves an existing drawing
    // as it was.
    if (failed) {
        RemoveLevelFiles();
        return 0;
    }

    ProgressSetStage(2, 2);
    ProgressTitle("Resolving");
    // The drawing is built in the temporary folder and copied over the target only if it was
    // written completely.
    const std::string work = TempFolder() + "templine.dra";
    bool written = false;
    {
        Tvector output;
        written = output.CreateFile(work);
        for (size_t k = 0; k < levels.size() && written; ++k) {
            ProgressFraction(static_cast<double>(k), static_cast<double>(levels.size()));
            written = ChainLevelInto(levels[k].path, levels[k].text, output);
            platform::RemoveFile(levels[k].path);
        }
        // Close stands first so that it also runs when an earlier write has failed.
        written = output.Close() && written;
    }
    RemoveLevelFiles();
    written = written && ReplaceFileByCopy(work, target);
    platform::RemoveFile(work);
    return written ? 1 : 0;
}

bool Tter::ChainLevelInto(const std::string& levelFile, const std::string& levelText, Tvector& output) {
    const std::optional<std::string> bytes = platform::ReadWholeFile(levelFile);
    if (!bytes)
        return true;
    TlevelChains chains;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
    // A cut-off last record is left out.
    for (size_t at = 0; at + kSegmentBytes <= bytes->size(); at += kSegmentBytes)
        chains.Attach({GetInt32(data + at), GetInt32(data + at + 4)},
                      {GetInt32(data + at + 8), GetInt32(data + at + 12)});
    chains.Join();
    bool written = true;
    // One record serves all the chains, so its nodes have to be cleared before each is filled.
    gobRecPtr line = NewObjectRecord();
    for (const std::deque<chainrec>& chain : chains.Chains()) {
        // Skips the empty places that Join leaves behind.
        if (chain.size() < 2)
            continue;
        ClearObjectNodes(line.get());
        line->kind = ObjectLine;
        SetObjectString(line->name, levelText);
        for (size_t k = 0; k < chain.size(); ++k) {
            // Only the two end nodes of a line carry NodeKeep; the coordinates go back from
            // hundredths to units, 1234 to 12.34.
            const uint8_t flag = k == 0 || k + 1 == chain.size() ? NodeKeep : 0;
            AddObjectNodeFlagged(line.get(), flag, Real48(chain[k].x / 100.0), Real48(chain[k].y / 100.0));
        }
        // WriteObject stands before the flag, so the remaining chains are still written after a
        // failure while the result stays false.
        written = output.WriteObject(line.get()) && written;
    }
    return written;
}

// Does for a single level file, in a drawing of its own, what the second stage of TraceContours
// does for them all together.
bool Tter::ChainLevel(const std::string& levelFile, const std::string& levelText,
                      const std::string& drawingFile) {
    Tvector output;
    if (!output.CreateFile(drawingFile))
        return false;
    const bool written = ChainLevelInto(levelFile, levelText, output);
    return output.Close() && written;
}

int SaveTerrainAsContours(const std::string& source, const std::string& target, int32_t resolution,
                          bool inFeet, double greatestHeight, double leastHeight, double interval) {
    Tter tracer;
    if (!tracer.LoadTerrain(source))
        return 0;
    // Set after LoadTerrain, which would otherwise replace the two bounds with the surface's own
    // range. With inFeet the bounds and the interval are taken as feet.
    tracer.inFeet = inFeet;
    tracer.leastHeight = leastHeight;
    tracer.greatestHeight = greatestHeight;
    return tracer.TraceContours(target, resolution, interval);
}

} // namespace npTer
