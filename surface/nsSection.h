// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/npIntersect.h"
#include "surface/nNumList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The section store each surface object makes when it opens a file: an intersection engine, an
// ordered list that accepts duplicates and the sections themselves. Nothing in the program fills
// it yet, so the records of a section are kept as their stored bytes (a distance-and-height entry
// is 23 bytes, a polygon entry 14).
struct TdzSection {
    std::vector<std::array<uint8_t, 23>> dzList;
    std::vector<std::array<uint8_t, 14>> polyList;
    std::vector<float> singles;
};

class Tsection {
public:
    Tsection();
    ~Tsection();
    Tsection(const Tsection&) = delete;
    Tsection& operator=(const Tsection&) = delete;

    // Frees every section.
    void Clear();

    Tintersect& Intersector() { return *m_intersect; }
    TorderedList& Ordered() { return m_ordered; }
    std::vector<TdzSection>& Sections() { return m_sections; }

private:
    std::unique_ptr<Tintersect> m_intersect;
    TorderedList m_ordered{true};
    std::vector<TdzSection> m_sections;
};
