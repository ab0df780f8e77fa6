// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Real48.h"
#include "vector/nVector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// `Tsegments`: collects short segments between pixel centres and joins them end to end into
// lines of a vector file. Segments are held in batches of at most 10,001; a full batch is joined
// and written at once, so lines never join across a batch. Joining compares coordinates exactly
// (as 6-byte reals) and is quadratic within a batch.
//
// The output is made when the object is (its format from the target's extension) and takes its
// target's place when the object is closed or freed; a target that cannot be written leaves the
// old file and `Close` answers false.
class Tsegments {
public:
    static constexpr size_t kBatchSize = 10001;

    explicit Tsegments(const std::string& target);
    ~Tsegments();
    Tsegments(const Tsegments&) = delete;
    Tsegments& operator=(const Tsegments&) = delete;

    // Appends the segment (x1, y1) to (x2, y2); a batch that is then full is flushed.
    void Add(double x1, double y1, double x2, double y2);
    // Joins the held segments into lines, writes them (named and numbered by the line counter)
    // and empties the list.
    void Flush();
    // Flushes and closes the output; false when it could not be made or written.
    bool Close();

    int32_t LinesWritten() const { return m_lineCounter; }
    // Seconds spent joining segments in `Flush` by every object since the program started (the
    // joining is quadratic within a batch: the benchmark prints its share of the tracing).
    static double JoinSeconds();

private:
    struct Segment {
        Real48 x1, y1, x2, y2;
        bool used = false;
    };
    struct Vertex {
        Real48 x, y;
    };
    void WriteLine(const std::vector<Vertex>& line);

    std::unique_ptr<Tvector> m_output;
    bool m_failed = false;
    bool m_closed = false;
    std::vector<Segment> m_segments;
    int32_t m_lineCounter = 0;
    gobRecPtr m_object;
};
