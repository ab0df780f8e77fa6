// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Tsegments.h"

#include <chrono>
#include <deque>

namespace {

// Gathers segments into a batch, joins those that share an end into longer lines and writes each
// as one line object. `Add` fills the list and hands a full batch to `Flush`, which joins and
// passes the finished lines to `WriteLine`; `Close` flushes the remainder before it closes the
// output. A failed creation or write sets `m_failed`, after which batches are still joined but
// nothing more is written. The joining time of all objects adds up in this one counter.
double g_joinSeconds = 0;

// Compares the stored words without a tolerance, so two ends meet only when their 6-byte reals are
// identical.
bool Same(const Real48& a, const Real48& b) {
    return a.Word() == b.Word();
}

} // namespace

Tsegments::Tsegments(const std::string& target)
    : m_output(Tvector::CreateOutput(target)), m_object(NewObjectRecord()) {
    m_failed = m_output == nullptr;
    m_segments.reserve(kBatchSize);
}

Tsegments::~Tsegments() {
    Close();
}

void Tsegments::Add(double x1, double y1, double x2, double y2) {
    m_segments.push_back({x1, y1, x2, y2, false});
    if (m_segments.size() >= kBatchSize)
        Flush();
}

void Tsegments::Flush() {
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::vector<Vertex>> lines;
    const size_t count = m_segments.size();
    std::deque<Vertex> line;
    // Every segment before i is used by the time i is reached, so searching from i + 1 misses
    // none. With (0,0)-(1,0), (2,0)-(3,0), (1,0)-(2,0) the first scan adds only the third segment,
    // the second scan can then add the second one, and a third scan adds nothing and ends the
    // line.
    for (size_t i = 0; i < count; ++i) {
        Segment& start = m_segments[i];
        if (start.used)
            continue;
        start.used = true;
        line.assign({{start.x1, start.y1}, {start.x2, start.y2}});
        // Joined segments may free the way for earlier ones of the list: scan again until a
        // whole scan adds nothing.
        for (bool added = true; added;) {
            added = false;
            for (size_t j = i + 1; j < count; ++j) {
                Segment& other = m_segments[j];
                if (other.used)
                    continue;
                const Vertex& last = line.back();
                const Vertex& first = line.front();
                if (Same(other.x1, last.x) && Same(other.y1, last.y))
                    line.push_back({other.x2, other.y2});
                else if (Same(other.x2, last.x) && Same(other.y2, last.y))
                    line.push_back({other.x1, other.y1});
                else if (Same(other.x1, first.x) && Same(other.y1, first.y))
                    line.push_front({other.x2, other.y2});
                else if (Same(other.x2, first.x) && Same(other.y2, first.y))
                    line.push_front({other.x1, other.y1});
                else
                    continue;
                other.used = true;
                added = true;
            }
        }
        lines.emplace_back(line.begin(), line.end());
    }
    // The list is emptied and the time taken before writing, so the counter holds the joining
    // alone.
    m_segments.clear();
    g_joinSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (const auto& joined : lines)
        WriteLine(joined);
}

void Tsegments::WriteLine(const std::vector<Vertex>& line) {
    if (m_failed)
        return;
    gobRec* object = m_object.get();
    ResetObjectRecord(object);
    object->kind = 1;
    // `Flush` starts every line with two vertices, so this subtraction cannot wrap below zero.
    const size_t last = line.size() - 1;
    for (size_t k = 0; k <= last; ++k) {
        const Vertex& vertex = line[k];
        if (k == 0 || k == last) {
            AddObjectNodeFlagged(object, 16, vertex.x, vertex.y);
            continue;
        }
        // A vertex on a straight run between its neighbours (across, along or on the diagonal
        // that rises to the right at equal steps) adds nothing to the line.
        const double dx = line[k - 1].x.ToDouble(), dy = line[k - 1].y.ToDouble();
        const double vx = vertex.x.ToDouble(), vy = vertex.y.ToDouble();
        const double px = line[k + 1].x.ToDouble(), py = line[k + 1].y.ToDouble();
        const bool sameX = dx == vx && px == vx;
        const bool sameY = dy == vy && py == vy;
        const double step = vx - dx;
        // The comparison is exact and needs one step for both axes: (0.5,0.5), (1.5,1.5),
        // (2.5,2.5) loses its middle vertex, while the falling (0.5,2.5), (1.5,1.5), (2.5,0.5)
        // keeps it because y changes by -1 when x changes by 1.
        const bool diagonal = px - vx == step && vy - dy == step && py - vy == step;
        if (!sameX && !sameY && !diagonal)
            AddObjectNodeFlagged(object, 0, vertex.x, vertex.y);
    }
    const std::string number = std::to_string(m_lineCounter);
    SetObjectString(object->name, number);
    SetObjectString(object->id, number);
    if (!m_output->WriteObject(object))
        m_failed = true;
    ++m_lineCounter;
}

double Tsegments::JoinSeconds() {
    return g_joinSeconds;
}

bool Tsegments::Close() {
    // The destructor comes here too; after an explicit close it only gets the earlier result
    // again.
    if (m_closed)
        return !m_failed;
    Flush();
    m_closed = true;
    if (m_output && !m_output->Close())
        m_failed = true;
    return !m_failed;
}
